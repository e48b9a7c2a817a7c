// STAND-IN: the text field (CXField), until the fields are built.  Each entry
// is the field operation of the same name, doing the least its callers
// need; tests may swap single entries for forms of their own and put
// fieldStandinDefaults back.  Delete this file when CXField lands and call
// the field itself.
#pragma once

#include <cstdint>

class CXObject;
class CXParagraph;

struct CXFieldStandin {
    // --- Used by the card and card navigation

    // --- Used by the selection, the clipboard and the other editing lists
};

extern CXFieldStandin fieldStandin;
extern const CXFieldStandin fieldStandinDefaults;
