// Minimal forms of the stack, card and group operations that chunk
// references and the object commands call: card lookups with their
// filters, the card list, card cloning and deletion.  Stacks hold no
// backgrounds, controls or clips yet, so every lookup of those finds none.
// The stack data model, the card and the group replace this file.
#include "CXCard.h"
#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXObject_standins.h"
#include "CXRandom.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUndoLog.h"
#include "CXVarCell.h"

namespace {

// Stack flag bit: objects and text may not be changed.
constexpr uint32_t SF_CANT_MODIFY = 0x40000;
// Lookup modes besides the ordinals: by id, by name or number.
constexpr int32_t CM_BY_ID = 26;
constexpr int32_t CM_NAME_OR_NUMBER = 27;

// Lengths are compared first, so the case-blind comparison runs over a.length bytes and a name
// that merely starts with the text does not match.
bool sameName(CXTextSpan a, const std::string &b) {
    return a.length == b.size() && textEqualNoCase(a.text, b.data(), a.length);
}

// The n-th card (0-based) of the ring from first that passes the filters.
CXCard *nthPassing(CXCard *first, uint32_t n, uint32_t groupId, bool markedOnly) {
    // The cards form a ring with no end mark, so the walk tests the card first and stops on coming
    // back to it; an empty ring has to be caught before that.
    if (!first) return nullptr;
    CXCard *c = first;
    do {
        // Only passing cards use up n. With cards A, B, C where B fails the filter, n = 1 skips B
        // and returns C; n = 2 comes back round to A and gives null.
        if (c->matchesFilter(groupId, markedOnly)) {
            if (n == 0) return c;
            --n;
        }
        c = listNext(c);
    } while (c != first);
    return nullptr;
}

uint32_t countPassing(CXCard *first, uint32_t groupId, bool markedOnly) {
    uint32_t n = 0;
    if (!first) return 0;
    CXCard *c = first;
    do {
        if (c->matchesFilter(groupId, markedOnly)) ++n;
        c = listNext(c);
    } while (c != first);
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stack

// A stack without cards gets one copied from the template card.
static void ensureFirstCard(CXStack *stack) {
    // Without a template card the stack stays empty, so callers still have to check for a null
    // ring afterwards.
    if (stack->getFirstCard() || !templateCard) return;
    CXCard *first = new CXCard(*templateCard);
    // The copy gets an id from this stack in place of the one it took over from the template.
    first->setId(stackNewId(stack));
    stack->addCard(first);
}

// Finds a card by ordinal, position relative to the current card, id, name or number. An empty
// stack is first given a card, so even a plain lookup can change the stack. Null means nothing
// matched.
CXCard *CXStack::findCard(int32_t mode, CXTextSpan text) {
    ensureFirstCard(this);
    if (!cards) return nullptr;
    // The current card is returned whatever the filters say.
    if (mode == CT_THIS || (mode == CM_NAME_OR_NUMBER && sameName(text, "window")))
        return currentCard ? currentCard : cards;
    const uint32_t n = countPassing(cards, backgroundFilter, markedOnly);
    // The ordinal modes are consecutive, so the distance from CT_FIRST is the 0-based index among
    // the passing cards.
    if (mode >= CT_FIRST && mode <= CT_TENTH)
        return nthPassing(cards, uint32_t(mode - CT_FIRST), backgroundFilter, markedOnly);
    switch (mode) {
    case CT_LAST:
        return n ? nthPassing(cards, n - 1, backgroundFilter, markedOnly) : nullptr;
    // The index rounds up to the later card for even counts: 5 passing cards give index 2, the
    // third, and 4 also give index 2, the third.
    case CT_MIDDLE:
        return n ? nthPassing(cards, n / 2, backgroundFilter, markedOnly) : nullptr;
    case CT_ANY:
        return n ? nthPassing(cards, uint32_t(randomInteger(int32_t(n))), backgroundFilter, markedOnly)
                 : nullptr;
    case CT_NEXT:
    case CT_PREV: {
        // The walk starts beside the current card and wraps round the ring, testing the current
        // card last. It is therefore its own next card when no other passes, and null comes back
        // only if it fails as well.
        CXCard *from = currentCard ? currentCard : cards;
        CXCard *c = from;
        do {
            c = mode == CT_NEXT ? listNext(c) : listPrev(c);
            if (c->matchesFilter(backgroundFilter, markedOnly)) return c;
        } while (c != from);
        return nullptr;
    }
    case CM_BY_ID: {
        uint32_t wanted = 0;
        if (!textToUint32(text, wanted)) return nullptr;
        // The current card is matched by id before the filters are looked at; other cards must
        // also pass them.
        if (currentCard && currentCard->getId() == wanted) return currentCard;
        CXCard *c = cards;
        do {
            if (c->getId() == wanted && c->matchesFilter(backgroundFilter, markedOnly)) return c;
            c = listNext(c);
        } while (c != cards);
        return nullptr;
    }
    case CM_NAME_OR_NUMBER: {
        uint32_t number = 0;
        // Text that reads as a number is taken as a position, not a name, so a card named "12" is
        // not found by that name here. Numbers are 1-based among the passing cards: "3" looks up
        // index 2, and "0" finds nothing.
        if (textToUint32(text, number))
            return number ? nthPassing(cards, number - 1, backgroundFilter, markedOnly) : nullptr;
        CXCard *c = cards;
        do {
            if (sameName(text, c->getName()) && c->matchesFilter(backgroundFilter, markedOnly))
                return c;
            c = listNext(c);
        } while (c != cards);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

CXGroup *CXStack::findBackground(int32_t, CXTextSpan) { return nullptr; }
CXObject *CXStack::findClip(int32_t, CXTextSpan, ChunkType) { return nullptr; }
CXObject *CXStack::findObjectByName(ChunkType, CXTextSpan) { return nullptr; }
CXObject *CXStack::getControlById(ChunkType, uint32_t) { return nullptr; }
CXObject *CXStack::getControlByName(ChunkType, CXTextSpan) { return nullptr; }

CXStack *CXStack::findStackByName(CXTextSpan stackName) {
    // Substacks take precedence over stacks of the same name known to the dispatcher.
    if (CXStack *s = findSubstack(stackName)) return s;
    return dispatcher ? dispatcher->findStackByName(stackName) : nullptr;
}

CXStack *CXStack::findSubstackById(uint32_t stackId) {
    // The search starts from the main stack, so a substack can find its siblings too. The main
    // stack itself is not compared.
    CXStack *main = getMainStack();
    if (!main->substacks) return nullptr;
    CXStack *s = main->substacks;
    do {
        if (s->altId == stackId) return s;
        s = listNext(s);
    } while (s != main->substacks);
    return nullptr;
}

CXStack *CXStack::findStackById(uint32_t stackId) {
    // Zero is turned away first, as it would otherwise match a stack whose altId is 0.
    if (stackId == 0) return nullptr;
    if (altId == stackId) return this;
    if (CXStack *s = findSubstackById(stackId)) return s;
    return dispatcher ? dispatcher->findStackById(stackId) : nullptr;
}

// The filter keeps the group's id and not a pointer, so it does not depend on the group staying
// alive. A null group removes the filter, since 0 stands for no group.
void CXStack::setBackgroundFilter(CXGroup *group) { backgroundFilter = group ? group->getId() : 0; }
void CXStack::clearBackgroundFilter() { backgroundFilter = 0; }
void CXStack::setMarkedOnly() { markedOnly = true; }
void CXStack::clearMarkedOnly() { markedOnly = false; }

// Counts substacks or cards up to and including upTo, which gives the object's number; with a null
// upTo the whole ring is counted. Types other than stack and card leave the count at 0.
void CXStack::countObjects(ChunkType type, CXObject *upTo, uint32_t &count) {
    count = 0;
    if (type == CT_STACK) {
        if (!substacks) return;
        CXStack *s = substacks;
        do {
            ++count;
            if (s == upTo) return;
            s = listNext(s);
        } while (s != substacks);
        return;
    }
    if (type != CT_CARD) return;
    ensureFirstCard(this);
    if (!cards) return;
    CXCard *c = cards;
    do {
        // The card is counted before the stop test. An upTo card that fails the filter still ends
        // the walk but adds nothing itself.
        if (c->matchesFilter(backgroundFilter, markedOnly)) ++count;
        if (c == upTo) return;
        c = listNext(c);
    } while (c != cards);
}

// Unlinks the card without deleting it, so the caller still holds it; cut relies on this to pass
// the same object to the clipboard.
void CXStack::removeCard(CXCard *card) {
    if (card == currentCard) {
        // In a ring of one card the next card is the card itself, which means no neighbour can
        // become current.
        currentCard = listNext(card) != card ? listNext(card) : nullptr;
        if (!currentCard && templateCard) {
            CXCard *fresh = new CXCard(*templateCard);
            fresh->setId(stackNewId(this));
            fresh->setOwner(this);
            // The replacement joins the ring before the old card leaves, so the stack does not
            // pass through a state without cards.
            listAppend(cards, fresh);
            currentCard = fresh;
        }
    }
    listRemove(cards, card);
}

bool CXStack::setCurrentCard(CXCard *card, bool, bool) {
    // A card owned by another stack is refused and the current card stays as it was. The two bool
    // arguments have no effect here.
    if (!card || card->getOwner() != this) return false;
    currentCard = card;
    return true;
}

bool CXStack::getCantModify() const { return getFlag(SF_CANT_MODIFY); }
bool CXStack::isUnlocked() const { return true; }

void CXStack::saveToFile(CXTextSpan) {
    if (currentCard) {
        const ExecStatus status = currentCard->sendMessage("saveStackRequest");
        // A handler that deals with the request, or ends in another status such as an error, stops
        // here and leaves the result untouched. Only an unhandled or passed message goes on to set
        // the failure text.
        if (status != ES_NOT_HANDLED && status != ES_PASS) return;
    }
    if (resultVariable) resultVariable->setText(CXTextSpan("Can't save stack"));
}

void CXStack::purgeCardData() {}

// Copies the name, script, flags and rectangle, but not the cards: the new stack starts with one
// made from the template, if there is one.
CXStack *CXStack::cloneStack() {
    CXStack *copy = new CXStack;
    copy->setName(getName());
    copy->setScript(getScript());
    copy->flags = flags;
    copy->rect = rect;
    if (dispatcher) {
        copy->setOwner(dispatcher);
        dispatcher->addStack(copy);
    }
    ensureFirstCard(copy);
    // Sent last, so that a handler finds the stack registered and its first card in place.
    copy->sendMessage("newStack");
    return copy;
}

// ---------------------------------------------------------------------------
// Card

CXCard *CXCard::cloneCard(CXCard *source, bool insert, bool) {
    if (!source) return nullptr;
    CXCard *copy = new CXCard(*source);
    copy->setMarked(false);
    CXStack *stack = defaultStack;
    // Without insertion, or without a default stack, the copy is handed back detached: it gets no
    // new id, joins no stack and sends no message.
    if (!insert || !stack) return copy;
    // The card goes after the current one, which a stack without cards
    // gets first.
    stack->findCard(CT_THIS, CXTextSpan());
    copy->setId(stackNewId(stack));
    stack->addCard(copy);
    copy->sendMessage("newCard");
    return copy;
}

CXObject *CXCard::findControl(int32_t, CXTextSpan, ChunkType, int32_t) { return nullptr; }

bool CXCard::countControls(ChunkType, int32_t, CXObject *, uint32_t &count, bool) {
    count = 0;
    return false;
}

bool CXCard::matchesFilter(uint32_t groupId, bool markedOnly) const {
    // Both filters must pass. A group id other than 0 rejects every card, so lookups under a
    // background filter find none.
    if (markedOnly && !getMarked()) return false;
    return groupId == 0;  // cards carry no backgrounds yet
}

// Whether the card is one of the stack's cards (not a detached copy on the
// clipboard, which keeps the stack as its owner).
static bool isStackCard(const CXStack *stack, const CXCard *card) {
    const CXCard *first = stack->getFirstCard();
    if (!first) return false;
    const CXCard *c = first;
    do {
        if (c == card) return true;
        c = listNext(c);
    } while (c != first);
    return false;
}

bool CXCard::remove() {
    CXObject *up = getOwner();
    CXStack *stack = up && up->getType() == CT_STACK ? static_cast<CXStack *>(up) : nullptr;
    // The stack is tested for null before it is used. Removal is refused for a detached card, one
    // whose runningCount is above 0, a protected card or stack, and a card already being deleted.
    if (!stack || !isStackCard(stack, this) || runningCount > 0 || stack->getCantModify() ||
        getFlag(CF_CANT_DELETE) || getStateBit(CS_BEING_DELETED)) {
        if (execErrors) execErrors->add(313, 0, 0);
        return false;
    }
    // A handler of these messages that deletes the card again is refused
    // rather than sending them again without end.
    setState(true, CS_BEING_DELETED);
    // Both messages go out while the card is still in the stack, so their handlers can still use
    // it.
    sendMessage("closeCard");
    sendMessage("deleteCard");
    setState(false, CS_BEING_DELETED);
    // A handler may have taken the card out already.
    if (getOwner() != stack || !isStackCard(stack, this)) return false;
    // The undo log is cleared only once the removal is certain; a refused deletion leaves it
    // intact.
    if (undoLog) undoLog->clear();
    // Messages are held back while removeCard picks or creates another current card.
    allowMessages(false);
    stack->removeCard(this);
    allowMessages(true);
    return true;
}

bool CXCard::copy(bool clear) {
    if (!clipboard) return false;
    if (clear) clipboard->clear();
    // The clipboard gets a detached clone, so later changes to this card do not reach it.
    clipboard->copyObject(cloneCard(this, false, true), 0);
    return true;
}

bool CXCard::cut(bool clear) {
    // The removal comes before the clearing, so a refused cut keeps what the clipboard held.
    if (!clipboard || !remove()) return false;
    if (clear) clipboard->clear();
    clipboard->copyObject(this, 0);
    return true;
}

CXObject *CXCard::paste() {
    if (!defaultStack || defaultStack->getCantModify()) return nullptr;
    // Inserts a clone and leaves this card as it is, so the same card can be pasted repeatedly.
    return cloneCard(this, true, true);
}

// ---------------------------------------------------------------------------
// Group

CXObject *CXGroup::findControl(int32_t, CXTextSpan, ChunkType) { return nullptr; }
