// Minimal ring of stacks.
#include "CXStackRing.h"

#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"

// Holds stacks in a circular list whose nodes point at them without owning them, so dropping the
// ring frees nodes only. Removal and the membership test share one lookup by pointer, and the two
// emptying loops work from the head until the ring is empty.
CXStackRing::~CXStackRing() { destroyList(head); }

CXStacknode *CXStackRing::find(const CXStack *stack) const {
    if (!head) return nullptr;
    CXStacknode *node = head;
    do {
        if (node->stack == stack) return node;
        node = listNext(node);
    } while (node != head);
    return nullptr;
}

void CXStackRing::add(CXStack *stack) { listAppend(head, new CXStacknode(stack)); }

void CXStackRing::remove(CXStack *stack) {
    if (CXStacknode *node = find(stack)) delete listRemove(head, node);
}

bool CXStackRing::contains(const CXStack *stack) const { return find(stack) != nullptr; }

void CXStackRing::closeAll() {
    while (head) {
        CXStacknode *front = head;
        front->stack->close();
        // A stack that failed to leave the ring must not stall shutdown.
        if (head == front) delete listRemove(head, front);
    }
}

void CXStackRing::destroyAll() {
    if (!head) return;
    bool wasLocked = lockMessages;
    lockMessages = true;
    if (clipboard) clipboard->clear();
    while (head) {
        // The node is out of the ring and freed before its stack is destroyed, so a remove() for
        // that stack during destruction finds nothing.
        CXStacknode *node = listRemove(head, head);
        CXStack *stack = node->stack;
        delete node;
        if (dispatcher) dispatcher->destroyStack(stack, true);
        else delete stack;
    }
    lockMessages = wasLocked;
}
