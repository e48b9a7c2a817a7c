// Ring and list operations of the intrusive list node.
#include "CXDLlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct CXDLlistTestAccess {
    static CXDLlist *&prev(CXDLlist &e) { return e.prevElement; }
};

namespace {

struct Node : CXDLlist {
    explicit Node(int v, int *destroyed = nullptr) : value(v), destroyedCount(destroyed) {}
    ~Node() override {
        if (destroyedCount) ++*destroyedCount;
    }
    int value;
    int *destroyedCount;
};

// Values from head along next, checking every back link on the way.
std::vector<int> order(Node *head) {
    std::vector<int> out;
    if (!head) return out;
    CXDLlist *e = head;
    do {
        EXPECT_EQ(e->next()->prev(), e);
        out.push_back(static_cast<Node *>(e)->value);
        e = e->next();
    } while (e != head && out.size() < 100);
    return out;
}

using V = std::vector<int>;

TEST(CXDLlist, NewElementIsRingOfOne) {
    Node a(1);
    EXPECT_EQ(a.next(), &a);
    EXPECT_EQ(a.prev(), &a);
}

TEST(CXDLlist, RemoveOnlyHeadAndMiddle) {
    Node a(1), b(2), c(3);
    Node *head = nullptr;
    listAppend(head, &a);
    listAppend(head, &b);
    listAppend(head, &c);
    EXPECT_EQ(order(head), (V{1, 2, 3}));

    listRemove(head, &b);  // not the head: head unchanged
    EXPECT_EQ(head, &a);
    EXPECT_EQ(order(head), (V{1, 3}));
    EXPECT_EQ(b.next(), &b);
    EXPECT_EQ(b.prev(), &b);

    listRemove(head, &a);  // the head: its successor takes over
    EXPECT_EQ(head, &c);
    listRemove(head, &c);  // the only element
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(c.next(), &c);
}

TEST(CXDLlist, AppendWholeRingAndPrepend) {
    Node a(1), b(2), r1(10), r2(11), r3(12);
    Node *head = nullptr;
    listAppend(head, &a);
    EXPECT_EQ(head, &a);
    listAppend(head, &b);
    // Build a ring of three and append it as a whole.
    Node *ring = nullptr;
    listAppend(ring, &r1);
    listAppend(ring, &r2);
    listAppend(ring, &r3);
    listAppend(head, &r1);
    EXPECT_EQ(order(head), (V{1, 2, 10, 11, 12}));

    Node p(0), q(5);
    Node *other = nullptr;
    listPrepend(other, &p);
    EXPECT_EQ(order(other), (V{0}));
    listPrepend(head, &q);
    EXPECT_EQ(order(head), (V{5, 1, 2, 10, 11, 12}));
    (void)listRemove(other, &p);
}

TEST(CXDLlist, MoveToFront) {
    Node a(1), b(2), c(3);
    Node *head = nullptr;
    for (Node *n : {&a, &b, &c}) listAppend(head, n);
    listMoveToFront(head, &a);  // already head: nothing changes
    EXPECT_EQ(order(head), (V{1, 2, 3}));
    listMoveToFront(head, &c);
    EXPECT_EQ(order(head), (V{3, 1, 2}));
}

TEST(CXDLlist, SpliceJoinsAndSplits) {
    Node a(1), b(2);
    a.spliceRings(&b);
    EXPECT_EQ(order(&a), (V{1, 2}));
    a.spliceRings(&b);
    EXPECT_EQ(order(&a), (V{1}));
    EXPECT_EQ(order(&b), (V{2}));

    // Two rings of two join into one; splitting at the same pair undoes it.
    Node c(3), d(4), e(5), f(6);
    c.spliceRings(&d);
    e.spliceRings(&f);
    c.spliceRings(&e);
    EXPECT_EQ(order(&c), (V{3, 4, 5, 6}));
    c.spliceRings(&e);
    EXPECT_EQ(order(&c), (V{3, 4}));
    EXPECT_EQ(order(&e), (V{5, 6}));
}

TEST(CXDLlist, InsertRingAfter) {
    Node a(1), b(2), x(7);
    Node *head = nullptr;
    listAppend(head, &a);
    listAppend(head, &b);
    a.insertRingAfter(&x);  // a lone element goes in alone
    EXPECT_EQ(order(head), (V{1, 7, 2}));

    Node r1(8), r2(9);
    Node *ring = nullptr;
    listAppend(ring, &r1);
    listAppend(ring, &r2);
    b.insertRingAfter(&r1);
    EXPECT_EQ(order(head), (V{1, 7, 2, 8, 9}));
}

TEST(CXDLlist, DestroyUnlinksAndDestroyListEmpties) {
    Node keep(1);
    {
        Node lone(2);  // destroying a lone element touches nothing else
    }
    EXPECT_EQ(keep.next(), &keep);

    int destroyed = 0;
    Node *head = nullptr;
    for (int i = 0; i < 4; ++i) listAppend(head, new Node(i, &destroyed));
    Node *second = listNext(head);
    delete second;  // unlinks itself from the ring
    EXPECT_EQ(order(head), (V{0, 2, 3}));
    EXPECT_EQ(listCount(head), 3u);
    destroyList(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(listCount(head), 0u);
}

TEST(CXDLlist, CheckRingReportsOnlyBrokenLinks) {
    Node a(1), b(2), c(3);
    Node *head = nullptr;
    for (Node *n : {&a, &b, &c}) listAppend(head, n);
    testing::internal::CaptureStderr();
    a.checkRing("sound");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Damage one back link: b.next still leads to c, c.prev no longer to b.
    Node stray(9);
    CXDLlistTestAccess::prev(c) = &stray;
    testing::internal::CaptureStderr();
    a.checkRing("broken");
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.rfind("broken list is bad at " +
                               std::to_string(reinterpret_cast<uintptr_t>(static_cast<CXDLlist *>(&b))), 0),
              0u);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);
    CXDLlistTestAccess::prev(c) = &b;  // repair before the destructors run
}

}  // namespace

// The ring walks: forwards from the head, backwards from the last element,
// empty for no head, and a body that unlinks the element it holds still
// visits every other element once.
TEST(CXDLlist, RingWalks) {
    Node a(1), b(2), c(3);
    Node *head = nullptr;
    V forwards, backwards, none;
    for (Node *n : ringOf(head)) none.push_back(n->value);
    EXPECT_TRUE(none.empty());
    listAppend(head, &a);
    listAppend(head, &b);
    listAppend(head, &c);
    for (Node *n : ringOf(head)) forwards.push_back(n->value);
    for (Node *n : ringBackwards(head)) backwards.push_back(n->value);
    EXPECT_EQ(forwards, (V{1, 2, 3}));
    EXPECT_EQ(backwards, (V{3, 2, 1}));
    EXPECT_EQ(listCount(head), 3u);

    V visited;
    for (Node *n : ringOf(head)) {
        visited.push_back(n->value);
        if (n->value == 2) listRemove(head, n);
    }
    EXPECT_EQ(visited, (V{1, 2, 3}));
    EXPECT_EQ(order(head), (V{1, 3}));

    Node one(9);
    Node *single = &one;
    V alone;
    for (Node *n : ringOf(single)) alone.push_back(n->value);
    EXPECT_EQ(alone, V{9});
    std::vector<Node *> copy = ringSnapshot(head);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1], &c);
}

// A body that unlinks the element it holds (any but the one the walk starts
// with), in either direction: every element is visited once and the walk
// ends.  An element appended before the walk reaches the last one is visited
// too (the front scripts' offer relies on it).  The walk is cut off after ten
// elements so that a walk that would never end fails instead of hanging.
TEST(CXDLlist, RingWalksUnlinkingAndAppending) {
    struct Case {
        int unlink;   // the value unlinked when visited; 0: none
        int appendAt; // the value during whose visit 4 is appended; 0: none
        bool backwards;
        V visits;
        V after;
    };
    const Case cases[] = {
        {2, 0, false, {1, 2, 3}, {1, 3}},    {3, 0, false, {1, 2, 3}, {1, 2}},
        {2, 0, true, {3, 2, 1}, {1, 3}},     {1, 0, true, {3, 2, 1}, {2, 3}},
        {0, 1, false, {1, 2, 3, 4}, {1, 2, 3, 4}}, {0, 2, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {2, 1, false, {1, 2, 3, 4}, {1, 3, 4}},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(std::to_string(t.unlink) + "/" + std::to_string(t.appendAt) +
                     (t.backwards ? " backwards" : " forwards"));
        Node a(1), b(2), c(3), d(4);
        Node *head = nullptr;
        for (Node *n : {&a, &b, &c}) listAppend(head, n);
        V visited;
        for (Node *n : t.backwards ? ringBackwards(head) : ringOf(head)) {
            visited.push_back(n->value);
            if (n->value == t.appendAt) listAppend(head, &d);
            if (n->value == t.unlink) listRemove(head, n);
            if (visited.size() == 10) break;
        }
        EXPECT_EQ(visited, t.visits);
        EXPECT_EQ(order(head), t.after);
        if (t.appendAt) listRemove(head, &d);
    }
}
