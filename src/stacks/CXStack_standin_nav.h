// Minimal forms of what card navigation, find, sort, mark and the go, push
// and pop commands call in modules that are still being written: the card's
// lookups, filter test and background messages, fields holding found text,
// the stack's template card and backgrounds, and the recent and pushed card
// histories.  Each entry of navStandins does the least navigation needs and
// is named after the operation the full module provides; the merge replaces
// the calls.  Tests may swap single entries for forms of their own.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXCard;
class CXCardHistory;
class CXObject;
class CXStack;

// Find modes.
enum FindMode : uint16_t { FIND_NORMAL = 1, FIND_WHOLE = 2, FIND_WORDS = 3, FIND_CHARS = 4, FIND_STRING = 5 };

struct CXNavStandins {
    // --- Cards (CXCard)

    // The card's id test and name test (matchesId, matchesName).
    bool (*cardHasId)(CXCard *card, uint32_t cardId);
    bool (*cardHasName)(CXCard *card, CXTextSpan cardName);
    // matchesFilter: marked when markedOnly, and carrying the background of
    // that id when it is not 0.
    bool (*matchesFilter)(CXCard *card, uint32_t backgroundId, bool markedOnly);
    bool (*isMarked)(CXCard *card);
    void (*setMarked)(CXCard *card, bool on);
    // sendBackgroundMessages: the message to every background of the card
    // that is not on otherCard (otherCard may be null); false when a send
    // failed.  Runs scripts.
    bool (*sendBackgroundMessages)(CXCard *card, CXTextSpan message, CXCard *otherCard);
    // Whether the piece of find text is in one of the card's fields (in
    // field only, when it is not null) under the find mode.
    bool (*cardHoldsText)(CXCard *card, uint16_t mode, CXTextSpan piece, CXObject *field);
    // The control counts of the card (countControls).
    uint16_t (*countCardControls)(CXCard *card, ChunkType type, CXObject *upTo);

    // --- The stack (CXStack)

    // A new card copied from the template card, owned by the stack.
    CXCard *(*newCardFromTemplate)(CXStack *stack);
    // The background groups of the stack, in the stack's control order.
    void (*backgrounds)(CXStack *stack, std::vector<CXObject *> &out);
    // Clears the found text and the text selection.
    void (*clearFoundText)();
    // Shows the text found on the card (in the field, when not null).
    void (*showFoundText)(CXCard *card, CXObject *field);
    // Whether found text shows.
    bool (*hasFoundText)();

    // openInMode: opens (or re-opens) the stack in the window mode (13:
    // its own); false when it could not open.  Runs scripts.
    bool (*openInMode)(CXStack *stack, const CXRect &rect, int32_t mode);
    // takeWindow: the stack shows in the window of owner; false when it
    // cannot.
    bool (*takeWindow)(CXStack *stack, CXStack *owner);
    // findSubstackById: the substack of the stack's family with that altId.
    CXStack *(*findSubstackById)(CXStack *stack, uint32_t altId);

    // --- Card histories (CXCardHistory)

    // addCard: the card joins the recent cards (not while lockRecent).
    void (*addRecent)(CXCard *card);
    // goRelative, goToEnd: the stack of the card reached goes to it.
    // Runs scripts.
    void (*goRelative)(CXCardHistory *history, int32_t steps);
    void (*goToEnd)(CXCardHistory *history, bool start);
    // getCardAt: 0 is the last card gone to; null when there is none.
    CXCard *(*getCardAt)(CXCardHistory *history, int32_t index);
    void (*push)(CXCardHistory *history, CXCard *card);
    // pop: the last card pushed, taken off; when there is none, the current
    // card of the first main stack.
    CXCard *(*pop)(CXCardHistory *history);
};

extern CXNavStandins navStandins;
// The minimal forms, to put entries back after a test swapped them.
extern const CXNavStandins navStandinDefaults;

// The minimal form's record of which backgrounds each card carries, which
// the group and card references replace.  The card shows the group as its
// background (in placing order); forget drops every entry of the card.
void navPlaceBackground(CXCard *card, CXObject *group);
void navForgetCard(CXCard *card);
// Empties both minimal histories and the background record.
void navResetStandins();
