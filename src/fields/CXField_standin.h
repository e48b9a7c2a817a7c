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

    // The field's text selection goes; it is no longer selectedField.
    void (*unselectText)(CXObject *field);
    // Deletes the selected text of the field.
    void (*deleteSelection)(CXObject *field);
    // Puts the text (length characters) in place of the selection.
    void (*pasteText)(CXObject *field, const char *text, uint32_t length);
    // Puts the paragraphs (a copy is taken) in place of the selection.
    void (*pasteParagraphs)(CXObject *field, CXParagraph *paragraphs);
    // The field a paragraph belongs to (CXParagraph::getField); null when
    // none.
    CXObject *(*paragraphField)(CXParagraph *paragraph);
};

extern CXFieldStandin fieldStandin;
extern const CXFieldStandin fieldStandinDefaults;
