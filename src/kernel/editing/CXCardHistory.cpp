// The recent-card history and the pushed cards.
#include "CXCardHistory.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXStack.h"

#include <vector>

CXCardHistory::~CXCardHistory() {
    // Deletes the nodes only; the cards they point to are not owned and live on.
    destroyList(head);
    start = nullptr;
}

void CXCardHistory::addCard(CXCard *card) {
    if (!card) return;
    // Compares with the current position alone, so showing A twice running leaves one entry while
    // A, B, A leaves three.
    if (head && head->card == card) return;
    CXCardnode *node = new CXCardnode(card);
    if (!head) start = node;
    // The node goes in front of the current position, wherever goRelative left it: with C, B, A
    // and the position on B, adding D gives D, B, A, C.
    listPrepend(head, node);
    ++count;
    trim();
}

void CXCardHistory::trim() {
    while (count > CX_RECENT_LIMIT && head) {
        CXCardnode *oldest = listPrev(head);
        // Must be read before the delete, after which the start would be a dangling pointer if
        // this node was marked.
        const bool wasStart = oldest == start;
        delete listRemove(head, oldest);
        --count;
        if (wasStart) start = head;
    }
}

// Needs a non-empty ring, which the callers check. They move the head first, and the position
// stays moved even when the card has no stack and ES_ERROR comes back.
ExecStatus CXCardHistory::showHead() {
    CXCard *card = head->card;
    CXStack *target = card->getStack();
    if (!target) return ES_ERROR;
    if (target != defaultStack && defaultStack && defaultStack->getFlag(SF_HC_STACK)) defaultStack->close();
    // Set before open, so that the stack opens on this card. The default stack changes only after
    // open.
    target->setCurrentCard(card, false, false);
    // Opening in the current mode (toplevel when closed) needs the stack
    // windows; headless, a closed stack opens as a toplevel stack.
    target->open();
    defaultStack = target;
    return ES_NORMAL;
}

ExecStatus CXCardHistory::goRelative(int16_t n) {
    if (!head) return ES_NORMAL;
    // Whole turns of the ring change nothing; int32 keeps -(-32768) exact.
    int32_t steps = (n <= 0 ? -int32_t(n) : int32_t(n)) % int32_t(listCount(head));
    // With five entries, n = 7 leaves two steps along prev and n = -3 takes three along next; n =
    // 0 shows the current card again.
    CXCardnode *node = head;
    while (steps-- > 0) node = n <= 0 ? listNext(node) : listPrev(node);
    head = node;
    return showHead();
}

ExecStatus CXCardHistory::goToEnd(bool toStart) {
    if (!head) return ES_NORMAL;
    // A ring begun by push has no start mark, so the current entry becomes it.
    if (!start) start = head;
    // With a single entry, next wraps to the start itself, so both directions show the same card.
    head = toStart ? start : listNext(start);
    return showHead();
}

CXCard *CXCardHistory::getCardAt(int16_t n) const {
    if (!head) return nullptr;
    int32_t steps = (n <= 0 ? -int32_t(n) : int32_t(n)) % int32_t(listCount(head));
    const CXCardnode *node = head;
    while (steps-- > 0) node = n <= 0 ? listNext(node) : listPrev(node);
    return node->card;
}

void CXCardHistory::listProperty(CXStack *filter, CXEvalContext &context, PropertyCode code) {
    trim();
    context.clear();
    context.setText(CXTextSpan());
    if (!head) return;
    // Collect first: getProp handlers may go to other cards and so change
    // the history under the walk.
    std::vector<CXCard *> cards;
    for (const CXCardnode *node : ringOf<const CXCardnode>(head)) {
        if (!filter || node->card->getStack() == filter) cards.push_back(node->card);
    }
    bool first = true;
    CXEvalContext value;
    for (CXCard *card : cards) {
        value.clear();
        card->getProperty(0, code, value, CXTextSpan(), false);
        value.ensureText();
        context.concat(value.text, CD_LF, first);
        first = false;
    }
}

void CXCardHistory::listNames(CXStack *filter, CXEvalContext &context) {
    listProperty(filter, context, P_SHORT_NAME);
}

void CXCardHistory::listIds(CXStack *filter, CXEvalContext &context) { listProperty(filter, context, P_LONG_ID); }

template <class Match>
void CXCardHistory::removeMatching(Match matches) {
    if (!head) return;
    // Walk by count: the ring shrinks under the walk, the head too.
    unsigned left = listCount(head);
    CXCardnode *node = head;
    while (left-- > 0) {
        CXCardnode *following = listNext(node);
        if (matches(node->card)) {
            // The mark passes to the next older entry, or to none when this was the last node; it
            // must move before the node is deleted.
            if (node == start) start = following != node ? following : nullptr;
            delete listRemove(head, node);
            if (count > 0) --count;
        }
        node = following;
    }
    if (!head) start = nullptr;
}

void CXCardHistory::removeCard(const CXCard *card) {
    removeMatching([card](CXCard *c) { return c == card; });
}

void CXCardHistory::removeStack(const CXStack *stack) {
    removeMatching([stack](CXCard *c) { return c->getStack() == stack; });
}

void CXCardHistory::push(CXCard *card) {
    if (!card) return;
    listPrepend(head, new CXCardnode(card));
    // At 65535 the number stops while the ring still grows, hence the tests for zero before each
    // decrement in pop and removeMatching.
    if (count < UINT16_MAX) ++count;
}

CXCard *CXCardHistory::pop() {
    if (!head) {
        CXStack *first = dispatcher ? dispatcher->getStacks() : nullptr;
        return first ? first->getCurrentCard() : nullptr;
    }
    CXCardnode *node = listRemove(head, head);
    CXCard *card = node->card;
    // listRemove has already moved the head on, so the mark lands on the following entry, or on
    // null when the ring is now empty.
    if (node == start) start = head;
    delete node;
    if (count > 0) --count;
    return card;
}
