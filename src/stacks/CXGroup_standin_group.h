// Minimal forms of what the group calls in modules that are still being
// written: the per-card hilite of buttons, the font metrics of the title,
// and the stack's count of the cards that carry a background.  Each entry
// does the least the group needs and is named after the operation the full
// module provides; the merge replaces the calls.  Tests may swap entries.
#pragma once

#include <cstdint>

class CXControl;
class CXGroup;
class CXObject;
class CXStack;

struct CXGroupStandins {
    // CXButton::getCardHilite, CXButton::setCardHilite: whether the button
    // is hilited on the card (0: the current card), and setting it.
    bool (*getCardHilite)(CXControl *button, uint32_t cardId);
    void (*setCardHilite)(CXControl *button, uint32_t cardId, bool on);
    // The ascent and descent of the object's effective font
    // (CXObject::getFontAttributes).
    void (*fontMetrics)(CXObject *object, int16_t &ascent, int16_t &descent);
    // CXStack::countObjects for cards with the group as background filter:
    // counts the cards carrying it up to upTo (none: all); true when upTo
    // was met.
    bool (*countCardsCarrying)(CXStack *stack, CXGroup *group, CXObject *upTo, uint16_t &count);
};

extern CXGroupStandins groupStandins;
// The minimal forms, to put entries back after a test swapped them.
extern const CXGroupStandins groupStandinDefaults;
