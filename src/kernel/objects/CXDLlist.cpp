// Ring operations of the intrusive list node.
#include "CXDLlist.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

// For a ring of one both links point back at this element, so the two assignments change nothing
// outside it.
CXDLlist::~CXDLlist() {
    prevElement->nextElement = nextElement;
    nextElement->prevElement = prevElement;
}

CXDLlist *CXDLlist::removeFromList(CXDLlist *&head) {
    // The head must be settled while nextElement still shows the old neighbour; a link to itself
    // means the list becomes empty.
    if (head == this)
        head = nextElement == this ? nullptr : nextElement;
    nextElement->prevElement = prevElement;
    prevElement->nextElement = nextElement;
    // Linking to itself makes the element a complete ring again, which appendToList and the
    // destructor rely on.
    nextElement = prevElement = this;
    return this;
}

void CXDLlist::appendToList(CXDLlist *&head) {
    if (!head) {
        head = this;
        return;
    }
    // Both tails are read before any link changes. Appending the ring X Y to A B gives oldLast B
    // and ringLast Y; B then leads to X and Y back to A, for A B X Y.
    CXDLlist *oldLast = head->prevElement;
    CXDLlist *ringLast = prevElement;
    oldLast->nextElement = this;
    ringLast->nextElement = head;
    head->prevElement = ringLast;
    prevElement = oldLast;
}

void CXDLlist::prependToList(CXDLlist *&head) {
    // In a ring the end and the front are the same gap: A B with X appended, read from X, is X A
    // B.
    appendToList(head);
    head = this;
}

void CXDLlist::moveToFront(CXDLlist *&head) {
    if (head == this) return;
    // Appending takes the whole ring along, so the element has to be detached first.
    removeFromList(head);
    prependToList(head);
}

void CXDLlist::insertRingAfter(CXDLlist *first) {
    // With this as A in A B and first heading X Y, the result is A X Y B.
    CXDLlist *last = first->prevElement;
    last->nextElement = nextElement;
    nextElement->prevElement = last;
    first->prevElement = this;
    nextElement = first;
}

void CXDLlist::spliceRings(CXDLlist *other) {
    // With A B and X Y, splicing A and X makes B lead to X and Y to A: one ring. Splicing A and X
    // again separates them.
    CXDLlist *a = prevElement;
    CXDLlist *b = other->prevElement;
    a->nextElement = other;
    b->nextElement = this;
    prevElement = b;
    other->prevElement = a;
}

void CXDLlist::checkRing(const char *label) const {
    // A damaged ring may never lead back here; the walk is bounded so the
    // diagnostic itself cannot hang.
    const CXDLlist *p = this;
    unsigned long steps = 0;
    do {
        if (p->nextElement->prevElement != p)
            std::fprintf(stderr, "%s list is bad at %" PRIuPTR ", this is %" PRIuPTR "\n", label,
                         reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(this));
        p = p->nextElement;
    } while (p != this && ++steps < (1ul << 24));
}
