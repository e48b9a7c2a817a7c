// The cards the user visited (recentCards) and the cards pushed by the push
// command (pushedCards): a ring of card nodes with a current position.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>

class CXCard;
class CXEvalContext;
class CXStack;

// Most entries the recent-card history keeps.
constexpr uint16_t CX_RECENT_LIMIT = 32;

class CXCardnode : public CXDLlist {
public:
    explicit CXCardnode(CXCard *c) : card(c) {}
    CXCard *card;  // not owned
};

// From the head, next leads to older entries and prev to newer ones; the
// ring wraps, so the prev of the newest entry is the oldest.
class CXCardHistory {
public:
    CXCardHistory() = default;
    ~CXCardHistory();
    CXCardHistory(const CXCardHistory &) = delete;
    CXCardHistory &operator=(const CXCardHistory &) = delete;

    // Records a visited card unless it is the one at the current position;
    // the oldest entries go beyond CX_RECENT_LIMIT.
    void addCard(CXCard *card);
    // Drops entries from the oldest end while there are too many.
    void trim();
    // Moves the position -n entries back (n <= 0) or n forth (n > 0),
    // wrapping, and shows that card: it becomes its stack's current card,
    // the stack opens (toplevel when closed) and becomes the default stack.
    // Opening sends messages and so runs scripts.  Nothing (ES_NORMAL) when
    // the history is empty.
    ExecStatus goRelative(int16_t n);
    // Goes to the start entry (true) or the entry after it (false), as
    // goRelative shows a card.  Runs scripts.
    ExecStatus goToEnd(bool start);
    // The card n entries from the position without moving (n <= 0 older,
    // n > 0 newer); null when empty.
    CXCard *getCardAt(int16_t n) const;
    // The short names (listNames) or long ids (listIds) of the entries whose
    // card belongs to the filter stack (every entry without one), newest
    // first, one per line, into the context.  getProperty may run getProp
    // handlers.
    void listNames(CXStack *filter, CXEvalContext &context);
    void listIds(CXStack *filter, CXEvalContext &context);
    // Delete every entry of the card, or of any card of the stack.
    void removeCard(const CXCard *card);
    void removeStack(const CXStack *stack);

    // The pushed-card stack: push makes a new entry the current one (a null
    // card is ignored; no limit); pop takes it off and returns its card, or,
    // when empty, the current card of the first main stack (null when none).
    void push(CXCard *card);
    CXCard *pop();

    uint16_t getCount() const { return count; }
    bool isEmpty() const { return head == nullptr; }

private:
    ExecStatus showHead();
    void listProperty(CXStack *filter, CXEvalContext &context, PropertyCode code);
    // Deletes every node for which matches is true.
    template <class Match>
    void removeMatching(Match matches);

    CXCardnode *head = nullptr;   // the current position
    CXCardnode *start = nullptr;  // the entry marked as the start
    // Number of nodes in the ring (push and pop keep it too, so that the
    // removals never count below zero).
    uint16_t count = 0;
};
