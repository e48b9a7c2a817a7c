// Minimal forms of what the group calls in modules that are still being
// written: the per-card hilite of buttons, the font metrics of the title,
// the stack's cards, and the start of a pointer-tool selection.  Each entry
// does the least the group needs and is named after the operation the full
// module provides; the merge replaces the calls.  Tests may swap entries.
#pragma once

#include <cstdint>
#include <vector>

class CXCard;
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
    // The cards of the stack in card order (the stack's card ring): the
    // group counts and names the cards that carry it.
    std::vector<CXCard *> (*stackCards)(CXStack *stack);
    // CXControl::beginSelect: a press of the pointer tool starts selecting
    // or dragging the control.
    void (*beginSelect)(CXControl *control);
};

extern CXGroupStandins groupStandins;
// The minimal forms, to put entries back after a test swapped them.
extern const CXGroupStandins groupStandinDefaults;
