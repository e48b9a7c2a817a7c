// The open stacks in window order, front first; also used for the closed
// stacks the main loop destroys.  Minimal form: adding, removing, closing
// and destroying, which start-up, the main loop and shutdown need; window
// order, the top stack, accelerators and mnemonics come with the full ring.
#pragma once

#include "CXDLlist.h"

class CXStack;

class CXStacknode : public CXDLlist {
public:
    explicit CXStacknode(CXStack *s) : stack(s) {}
    CXStack *stack;  // not owned
};

class CXStackRing {
public:
    CXStackRing() = default;
    ~CXStackRing();
    CXStackRing(const CXStackRing &) = delete;
    CXStackRing &operator=(const CXStackRing &) = delete;

    // Appends the stack at the end of the ring.
    void add(CXStack *stack);
    // Takes the stack's node out; nothing when it is absent.
    void remove(CXStack *stack);
    bool isEmpty() const { return head == nullptr; }
    bool contains(const CXStack *stack) const;
    // Closes the front stack until none is left (shutdown).  Closing may send
    // messages and so run scripts.
    void closeAll();
    // Deletes every stack of the ring through the dispatcher, with messages
    // locked, after clearing the clipboard.
    void destroyAll();

private:
    CXStacknode *find(const CXStack *stack) const;
    CXStacknode *head = nullptr;
};
