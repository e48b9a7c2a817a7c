// STAND-IN: the operations of the text field (CXField) not built yet: find
// and the found text.  Each entry is the field operation of the same name,
// doing the least its callers need; tests may swap single entries for forms
// of their own and put fieldStandinDefaults back.  Delete this file when
// they land and call the field itself.
#pragma once

#include "CXTypes.h"

#include <cstdint>

class CXCard;
class CXObject;

struct CXFieldStandin {
    // --- Used by the card and card navigation

    // CXField::find with the card id, the search state staying with the
    // find command: true when the field found the text (none do yet).
    bool (*find)(CXObject *field, uint32_t cardId);
    // Whether the piece of find text is in one of the card's fields (in
    // field only, when it is not null) under the find mode (none is yet).
    bool (*cardHoldsText)(CXCard *card, uint16_t mode, CXTextSpan piece, CXObject *field);
    // CXField::clearFound: the found text and the found field are forgotten.
    void (*clearFound)();
    // CXField::showFound: the text found on the card (in the field, when not
    // null) shows and is remembered as found.
    void (*showFound)(CXCard *card, CXObject *field);
    // Whether found text shows (the found field is set).
    bool (*hasFound)();
};

extern CXFieldStandin fieldStandin;
extern const CXFieldStandin fieldStandinDefaults;
