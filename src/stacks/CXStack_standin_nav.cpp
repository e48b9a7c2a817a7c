// Minimal forms of the field and stack operations that navigation calls
// before those modules are complete (see the header).
#include "CXStack_standin_nav.h"

#include "CXCard.h"
#include "CXStack.h"
#include "CXStartup.h"

#include <algorithm>

namespace {

// No fields hold text yet.
bool cardHoldsText(CXCard *, uint16_t, CXTextSpan, CXObject *) { return false; }

// The card whose text was found last (fields show nothing yet).
CXCard *foundCard = nullptr;
void clearFoundText() { foundCard = nullptr; }
void showFoundText(CXCard *card, CXObject *) { foundCard = card; }
bool hasFoundText() { return foundCard != nullptr; }

CXCard *newCardFromTemplate(CXStack *stack) {
    CXCard *card = templateCard ? new CXCard(*templateCard) : new CXCard;
    card->setOwner(stack);
    // Every card has an id of its stack: 0 would name no card.
    card->setId(stack->newId());
    return card;
}

// The groups among the stack's top-level controls.
void backgrounds(CXStack *stack, std::vector<CXObject *> &out) {
    out.clear();
    CXObject *first = stack->getControls();
    if (!first) return;
    CXObject *c = first;
    do {
        if (c->getType() == CT_GROUP) out.push_back(c);
        c = listNext(c);
    } while (c != first);
}

bool openInMode(CXStack *stack, const CXRect &, int32_t) {
    stack->open();
    return true;
}

// Stacks have no windows to give yet.
bool takeWindow(CXStack *, CXStack *) { return false; }

}  // namespace

const CXNavStandins navStandinDefaults = {
    cardHoldsText,       clearFoundText, showFoundText, hasFoundText,
    newCardFromTemplate, backgrounds,    openInMode,    takeWindow,
};

CXNavStandins navStandins = navStandinDefaults;

void navForgetCard(CXCard *card) {
    if (foundCard == card) foundCard = nullptr;
}

void navResetStandins() { foundCard = nullptr; }
