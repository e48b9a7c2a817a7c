// The undo log: undo and redo of a step, what deleting an entry frees, and
// the walk over the entries while the objects' own undo operations clear,
// extend or shrink the log.
#include "CXUndoLog.h"

#include "CXObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// An object that undoes records the way controls do (a move is reversed and
// negated, a deletion and its restoration swap), notes every call in a
// journal, and forgets its entries when destroyed, as the object base does.
struct UndoProbe : CXObject {
    UndoProbe(const char *label, CXUndoLog &undoLog, std::string &events, std::set<UndoProbe *> &liveSet)
        : log(undoLog), journal(events), live(liveSet) {
        setName(label);
        live.insert(this);
    }
    ~UndoProbe() override {
        log.forget(this);
        journal += "~" + getName() + " ";
        live.erase(this);
    }
    void undo(CXUndoRecord *r) override {
        journal += "undo " + getName() + " ";
        switch (r->kind) {
        case UK_MOVED:
            x -= r->dx;
            r->dx = int16_t(-r->dx);
            break;
        case UK_DELETED: r->kind = UK_RESTORED; break;
        case UK_RESTORED: r->kind = UK_DELETED; break;
        default: break;
        }
        if (duringUndo) duringUndo();
    }
    void freeUndo(CXUndoRecord *) override { journal += "free " + getName() + " "; }

    CXUndoLog &log;
    std::string &journal;
    std::set<UndoProbe *> &live;
    std::function<void()> duringUndo;
    int x = 0;
};

class UndoLogTest : public testing::Test {
public:
    UndoProbe *probe(const char *label) { return new UndoProbe(label, log, journal, live); }
    bool alive(UndoProbe *p) const { return live.count(p) != 0; }
protected:
    void TearDown() override {
        log.clear();
        while (!live.empty()) delete *live.begin();
    }
    // The kinds of the entries in log order.
    std::string kinds() const {
        std::string out;
        const CXUndonode *head = log.getEntries();
        if (!head) return out;
        const CXUndonode *e = head;
        do {
            out += std::to_string(e->getRecord()->kind);
            e = listNext(e);
        } while (e != head);
        return out;
    }

public:
    CXUndoLog log;
    std::string journal;
    std::set<UndoProbe *> live;
};

TEST_F(UndoLogTest, EmptyLogHasNothingToUndo) {
    EXPECT_FALSE(log.undo());
    UndoProbe *a = probe("a");
    log.add(a, CXUndoRecord::moved(1, 1));
    log.clear();
    EXPECT_FALSE(log.undo());
    EXPECT_EQ(journal, "free a ");
}

TEST_F(UndoLogTest, UndoRunsEveryEntryInOrderAndASecondUndoRedoes) {
    UndoProbe *a = probe("a");
    UndoProbe *b = probe("b");
    a->x = b->x = 15;  // both were moved by 5 from 10
    log.add(a, CXUndoRecord::moved(5, 2));
    log.add(b, CXUndoRecord::moved(5, 2));
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(b->x, 10);
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(a->x, 15);
    EXPECT_EQ(b->x, 15);
    EXPECT_EQ(journal, "undo a undo b undo a undo b ");
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(UndoLogTest, ClearingFreesEachRecordAndDestroysOnlyDeletedObjects) {
    struct Case {
        uint32_t kind;
        bool destroyed;
    } cases[] = {{UK_MOVED, false},        {UK_RESIZED, false},       {UK_DELETED, true},
                 {UK_RESTORED, false},     {UK_TEXT_DELETED, false},  {UK_TEXT_INSERTED, false},
                 {UK_PAINTED, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        journal.clear();
        UndoProbe *a = probe("a");
        CXUndoRecord *r = new CXUndoRecord(c.kind);
        r->text = "some deleted text";
        log.add(a, r);
        log.clear();
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(alive(a), !c.destroyed);
        EXPECT_EQ(journal, c.destroyed ? "free a ~a " : "free a ");
        if (alive(a)) delete a;
    }
}

TEST_F(UndoLogTest, ForgetDropsEveryEntryOfADestroyedObjectOnly) {
    UndoProbe *a = probe("a");
    UndoProbe *b = probe("b");
    log.add(a, CXUndoRecord::deleted(3));
    log.add(b, CXUndoRecord::moved(1, 1));
    log.add(a, CXUndoRecord::moved(1, 1));
    // a is destroyed by someone else: its deletion entry must not delete it
    // a second time.
    delete a;
    EXPECT_EQ(journal, "free a free a ~a ");
    EXPECT_EQ(kinds(), "0");
    EXPECT_EQ(log.getEntries()->getObject(), b);
    log.forget(nullptr);
    EXPECT_EQ(log.count(), 1u);
}

TEST_F(UndoLogTest, AddWithoutObjectIsRefused) {
    testing::internal::CaptureStderr();
    log.add(nullptr, CXUndoRecord::moved(1, 1));
    log.add(probe("a"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR"), std::string::npos);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(UndoLogTest, AnObjectWithoutUndoOfItsOwnReportsTheRequest) {
    CXObject plain;
    plain.setName("Plain");
    log.add(&plain, CXUndoRecord::moved(1, 1));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(log.undo());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Object: ERROR tried to undo Plain\n");
    log.clear();
}

// The first entry (a deleted control, a) runs an action during its undo;
// b, moved, comes second.  The sanitizer build turns any entry freed under
// the walk into a failure.
TEST_F(UndoLogTest, TheWalkSurvivesUndoOperationsThatChangeTheLog) {
    struct Case {
        const char *name;
        std::function<void(UndoLogTest &, UndoProbe *a, UndoProbe *&b)> action;
        const char *journal;  // of the first undo
        const char *kinds;    // entries left afterwards
        bool aAlive, bAlive;
    } cases[] = {
        // Restoring selects the control, and a selection change clears the
        // log: the step stays, so the next undo deletes it again.
        {"clear", [](UndoLogTest &t, UndoProbe *, UndoProbe *&) { t.log.clear(); }, "undo a undo b ", "30",
         true, true},
        // A script records a new step: it replaces the undone one, whose
        // deletion entry (a, restored meanwhile) does not own a any more.
        {"new step",
         [](UndoLogTest &t, UndoProbe *, UndoProbe *&) {
             t.log.clear();
             t.log.add(t.probe("c"), CXUndoRecord::deleted(1));
         },
         "undo a undo b free a free b ", "2", true, true},
        {"entry added", [](UndoLogTest &t, UndoProbe *a, UndoProbe *&) { t.log.add(a, CXUndoRecord::moved(0, 0)); },
         "undo a undo b ", "300", true, true},
        // b is destroyed before its turn: it is not undone.
        {"later object destroyed",
         [](UndoLogTest &, UndoProbe *, UndoProbe *&b) {
             delete b;
             b = nullptr;
         },
         "undo a free b ~b ", "3", true, false},
        {"running entry forgotten", [](UndoLogTest &t, UndoProbe *a, UndoProbe *&) { t.log.forget(a); },
         "undo a free a undo b ", "0", true, true},
        {"nested undo", [](UndoLogTest &t, UndoProbe *, UndoProbe *&) { EXPECT_FALSE(t.log.undo()); },
         "undo a undo b ", "30", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UndoProbe *a = probe("a");
        UndoProbe *b = probe("b");
        log.add(a, CXUndoRecord::deleted(2));
        log.add(b, CXUndoRecord::moved(1, 1));
        journal.clear();
        bool acted = false;
        a->duringUndo = [&, a] {
            if (acted) return;
            acted = true;
            c.action(*this, a, b);
        };
        ASSERT_TRUE(log.undo());
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(alive(a), c.aAlive);
        EXPECT_EQ(b != nullptr, c.bAlive);
        // Whatever is left can be undone again and cleared.
        log.undo();
        log.clear();
        while (!live.empty()) delete *live.begin();
    }
}

TEST_F(UndoLogTest, RedoneDeletionIsDestroyedWithTheLog) {
    UndoProbe *a = probe("a");
    log.add(a, CXUndoRecord::deleted(4));
    a->duringUndo = [this] { log.clear(); };
    ASSERT_TRUE(log.undo());  // restored: the log no longer owns a
    ASSERT_TRUE(log.undo());  // deleted again: it does
    EXPECT_EQ(kinds(), "2");
    log.clear();
    EXPECT_FALSE(alive(a));
}

}  // namespace
