// Minimal forms of what card navigation, find and the go command call in
// modules that are still being written: fields holding found text and the
// stack's template card, backgrounds, windows and open modes.  Each entry of
// navStandins does the least navigation needs and is named after the
// operation the full module provides; the merge replaces the calls.  Tests
// may swap single entries for forms of their own.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXCard;
class CXObject;
class CXStack;

// Find modes.
enum FindMode : uint16_t { FIND_NORMAL = 1, FIND_WHOLE = 2, FIND_WORDS = 3, FIND_CHARS = 4, FIND_STRING = 5 };

struct CXNavStandins {
    // --- Fields holding found text

    // Whether the piece of find text is in one of the card's fields (in
    // field only, when it is not null) under the find mode.
    bool (*cardHoldsText)(CXCard *card, uint16_t mode, CXTextSpan piece, CXObject *field);
    // Clears the found text and the text selection.
    void (*clearFoundText)();
    // Shows the text found on the card (in the field, when not null).
    void (*showFoundText)(CXCard *card, CXObject *field);
    // Whether found text shows.
    bool (*hasFoundText)();

    // --- The stack (CXStack)

    // A new card copied from the template card, owned by the stack.
    CXCard *(*newCardFromTemplate)(CXStack *stack);
    // The background groups of the stack, in the stack's control order.
    void (*backgrounds)(CXStack *stack, std::vector<CXObject *> &out);
    // openInMode: opens (or re-opens) the stack in the window mode (13:
    // its own); false when it could not open.  Runs scripts.
    bool (*openInMode)(CXStack *stack, const CXRect &rect, int32_t mode);
    // takeWindow: the stack shows in the window of owner; false when it
    // cannot.
    bool (*takeWindow)(CXStack *stack, CXStack *owner);
};

extern CXNavStandins navStandins;
// The minimal forms, to put entries back after a test swapped them.
extern const CXNavStandins navStandinDefaults;

// Forgets the found text when it is on the card (the card goes away).
void navForgetCard(CXCard *card);
// Forgets the found text.
void navResetStandins();
