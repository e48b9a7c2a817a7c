// STAND-IN: the seam between the find command and the text field (CXField):
// the defaults call the field's own search and found text; tests may swap
// single entries for forms of their own and put fieldStandinDefaults back.
// Delete this file when those tests use real fields.
#pragma once

#include "CXTypes.h"

#include <cstdint>

class CXCard;
class CXObject;

struct CXFieldStandin {
    // --- Used by the card and card navigation

    // CXField::find on the card's text from offset from: true when the
    // field holds the text, with the found range in start and length.
    bool (*find)(CXObject *field, uint32_t cardId, uint16_t mode, CXTextSpan pattern, uint32_t from,
                 uint32_t &start, uint32_t &length);
    // Whether the piece of find text is in one of the card's fields (in
    // field only, when it is not null) under the find mode.
    bool (*cardHoldsText)(CXCard *card, uint16_t mode, CXTextSpan piece, CXObject *field);
    // CXField::forgetFound: the found text and the found card are forgotten.
    void (*clearFound)();
    // The card holds the found text (the field shows it on its own, through
    // CXField::showFoundText).
    void (*showFound)(CXCard *card, CXObject *field);
    // Whether a find has found text that was not cleared since.
    bool (*hasFound)();
};

extern CXFieldStandin fieldStandin;
extern const CXFieldStandin fieldStandinDefaults;
