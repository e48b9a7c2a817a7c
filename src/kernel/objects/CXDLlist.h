// The intrusive ring node that every list element of the engine derives from.
// A list is a ring of elements plus one head pointer held by its owner; the
// links live in the elements, so linking and unlinking never allocate.
#pragma once

#include <vector>

class CXDLlist {
public:
    CXDLlist() : nextElement(this), prevElement(this) {}
    // Joins the neighbours to each other; does not update any head pointer,
    // so take a possible head out with removeFromList before destroying it.
    virtual ~CXDLlist();

    CXDLlist(const CXDLlist &) = delete;
    CXDLlist &operator=(const CXDLlist &) = delete;

    CXDLlist *next() const { return nextElement; }
    CXDLlist *prev() const { return prevElement; }

    // Takes this element out of the list whose head is given; returns it as a
    // ring of one.  The head moves on when this element was the head.
    CXDLlist *removeFromList(CXDLlist *&head);
    // Links this element with its whole ring at the end of the list.
    void appendToList(CXDLlist *&head);
    // As appendToList, then this element becomes the head.
    void prependToList(CXDLlist *&head);
    // Makes an element already in the list its head.
    void moveToFront(CXDLlist *&head);
    // Links the ring that begins with first, in its order, right after this.
    void insertRingAfter(CXDLlist *first);
    // Exchanges the prev links of the two elements: joins two rings into one
    // or splits one ring into two.
    void spliceRings(CXDLlist *other);
    // Walks once around the ring and reports every broken back link.
    void checkRing(const char *label) const;

private:
    friend struct CXDLlistTestAccess;  // lets tests damage a ring on purpose
    CXDLlist *nextElement;
    CXDLlist *prevElement;
};

// Typed forms of the list operations, for a list whose elements are all of
// one class T derived from CXDLlist: the head stays typed as T.
template <class T>
T *listNext(const T *element) { return static_cast<T *>(element->next()); }
template <class T>
T *listPrev(const T *element) { return static_cast<T *>(element->prev()); }

template <class T>
T *listRemove(T *&head, T *element) {
    CXDLlist *h = head;
    element->removeFromList(h);
    head = static_cast<T *>(h);
    return element;
}
template <class T>
void listAppend(T *&head, T *element) {
    CXDLlist *h = head;
    element->appendToList(h);
    head = static_cast<T *>(h);
}
template <class T>
void listPrepend(T *&head, T *element) {
    CXDLlist *h = head;
    element->prependToList(h);
    head = static_cast<T *>(h);
}
template <class T>
void listMoveToFront(T *&head, T *element) {
    CXDLlist *h = head;
    element->moveToFront(h);
    head = static_cast<T *>(h);
}

// Destroys every element of a list through its virtual destructor, head
// first, leaving the head null.
template <class T>
void destroyList(T *&head) {
    while (head)
        delete listRemove(head, head);
}

// One walk around a ring, from its head forwards (or from its last element
// backwards): `for (T *e : ringOf(head))`, ending when it comes back to the
// element it started with.  The walk reads each element's link before
// handing the element out, so the body may unlink the element it holds, but
// no other one and never the element the walk started with (the walk would
// not find its end: a walk that may unlink the head counts its steps
// instead).  An element linked in at the end while the walk has not reached
// the last one is visited too.  Walks during which scripts run (and may
// change the ring in any way) take a ringSnapshot instead.
template <class T>
class CXRingRange {
public:
    class iterator {
    public:
        iterator(T *at, T *stop, bool backwards) : at(at), stop(stop), backwards(backwards) {
            step();
        }
        T *operator*() const { return current; }
        iterator &operator++() {
            step();
            return *this;
        }
        bool operator!=(const iterator &other) const { return current != other.current; }

    private:
        void step() {
            current = at;
            if (!at) return;
            T *following = backwards ? listPrev(at) : listNext(at);
            at = following == stop ? nullptr : following;
        }
        T *at;
        T *stop;
        bool backwards;
        T *current = nullptr;
    };

    CXRingRange(T *head, bool backwards) : head(head), backwards(backwards) {}
    iterator begin() const {
        if (!head) return end();
        return backwards ? iterator(listPrev(head), listPrev(head), true) : iterator(head, head, false);
    }
    iterator end() const { return iterator(nullptr, nullptr, backwards); }

private:
    T *head;
    bool backwards;
};

template <class T>
CXRingRange<T> ringOf(T *head) { return CXRingRange<T>(head, false); }
template <class T>
CXRingRange<T> ringBackwards(T *head) { return CXRingRange<T>(head, true); }

// The elements of a ring in order, copied: for walks during which handlers
// may add, remove or delete elements.  Check that an element is still there
// (or still alive) before using it.
template <class T>
std::vector<T *> ringSnapshot(T *head) {
    std::vector<T *> elements;
    for (T *e : ringOf(head)) elements.push_back(e);
    return elements;
}

// Number of elements in a list (0 for an empty one).
template <class T>
unsigned listCount(const T *head) {
    unsigned n = 0;
    for (const T *e : ringOf(head)) {
        (void)e;
        ++n;
    }
    return n;
}
