// The selection: who may be selected together, clearing and its lock,
// order, cut, copy and delete with undo, dragging with locked objects and
// the grid, and grouping.
#include "CXSelection.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXRecordingStack.h"
#include "CXControl.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUndoLog.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A control that records what the selection does to it and the messages
// sent to it (not those passed up from its children).
struct Item : CXControl {
    explicit Item(ChunkType t = CT_BUTTON) : type(t) {}
    ChunkType getType() const override { return type; }
    void select() override {
        CXControl::select();
        ++selects;
    }
    void deselect() override {
        setSelected(false);
        ++deselects;
    }
    bool remove() override { return removable; }
    bool cut(bool) override { return ++cuts; }
    bool copy(bool) override { return ++copies; }
    void undo(CXUndoRecord *record) override { undoneKinds.push_back(record->kind); }
    ExecStatus handleMessage(uint16_t, CXTextSpan name, CXArgNode *, bool, bool) override {
        if (messageTarget == this) messages.emplace_back(name.view());
        return ES_NOT_HANDLED;
    }
    ChunkType type;
    int selects = 0, deselects = 0, cuts = 0, copies = 0;
    bool removable = true;
    std::vector<uint32_t> undoneKinds;
    std::vector<std::string> messages;
};

std::string resultText() { return std::string(resultVariable->getText().view()); }

struct SelectionTest : ScriptTest {
    // The owner of the stack, as the dispatcher is: stacks without one hear
    // no messages.
    CXObject top;
    RecordingStack one;
    CXStack two;
    CXSelection sel;
    CXUndoLog log;
    CXClipStore clip;
    CXUndoLog *savedLog = undoLog;
    CXClipStore *savedClip = clipboard;
    const bool savedGrid = gridEnabled;
    const uint16_t savedGridSize = gridSize;
    std::vector<std::unique_ptr<Item>> items;

    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        undoLog = &log;
        clipboard = &clip;
        one.setOwner(&top);
        // Drags move by the pointer's offset unless a test turns the grid on.
        gridEnabled = false;
    }
    void TearDown() override {
        sel.clear(false);
        log.clear();
        undoLog = savedLog;
        clipboard = savedClip;
        gridEnabled = savedGrid;
        gridSize = savedGridSize;
        deleteGlobalVariables();
        ScriptTest::TearDown();
    }
    Item *item(CXObject *owner, ChunkType type = CT_BUTTON, const char *name = "") {
        items.push_back(std::make_unique<Item>(type));
        items.back()->setOwner(owner);
        items.back()->setName(name);
        return items.back().get();
    }
    std::vector<CXObject *> selected() {
        std::vector<CXObject *> out;
        for (CXObject *o = sel.getFirst(); o; o = sel.getNext()) out.push_back(o);
        return out;
    }
};

}  // namespace

TEST_F(SelectionTest, AddKeepsOneStackAndCardsOrStacksAlone) {
    Item *card1 = item(&one, CT_CARD);
    Item *a = item(card1);
    Item *b = item(card1);
    Item *other = item(&two);
    struct Step {
        Item *added;
        std::vector<CXObject *> expected;
    };
    const Step steps[] = {
        {a, {a}},
        {b, {a, b}},             // same stack: added
        {other, {other}},        // another stack: replaces
        {a, {a}},
        {card1, {a, card1}},     // only the first object's kind is looked at
        {card1, {a, card1}},     // already selected: once only
    };
    for (const Step &step : steps) {
        sel.add(step.added);
        EXPECT_EQ(selected(), step.expected);
    }
    EXPECT_EQ(a->messages, (std::vector<std::string>{"selectedObjectChanged", "selectedObjectChanged"}));
    EXPECT_FALSE(other->isSelected());

    sel.selectOnly(card1);
    sel.add(b);  // the first is a card: cleared first
    EXPECT_EQ(selected(), std::vector<CXObject *>{b});
    EXPECT_FALSE(card1->isSelected());
    EXPECT_TRUE(b->isSelected());
}

TEST_F(SelectionTest, AddDropsAFieldsTextSelection) {
    Item field(CT_FIELD);
    selectedField = &field;
    sel.add(item(&one));
    EXPECT_EQ(selectedField, nullptr);
}

TEST_F(SelectionTest, RemoveDeselectsAndForgetLetsGoQuietly) {
    Item *a = item(&one);
    Item *b = item(&one);
    sel.add(a);
    sel.add(b);
    a->messages.clear();
    sel.remove(a);
    EXPECT_EQ(a->deselects, 1);
    EXPECT_EQ(a->messages, std::vector<std::string>{"selectedObjectChanged"});
    sel.remove(a);  // not selected: nothing
    EXPECT_EQ(a->messages.size(), 1u);
    b->messages.clear();
    sel.forget(b);
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_EQ(b->deselects, 0);
    EXPECT_TRUE(b->messages.empty());
}

TEST_F(SelectionTest, ClearDeselectsAllUnlessLocked) {
    Item *a = item(&one);
    Item *b = item(&one);
    sel.add(a);
    sel.add(b);
    log.add(a, CXUndoRecord::moved(1, 1));
    sel.setLock(true);
    sel.clear(true);
    EXPECT_EQ(sel.count(), 2u);
    EXPECT_FALSE(log.isEmpty());
    sel.setLock(false);
    a->messages.clear();
    b->messages.clear();
    sel.clear(true);
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(a->isSelected() || b->isSelected());
    EXPECT_TRUE(a->messages.empty());
    EXPECT_EQ(b->messages, std::vector<std::string>{"selectedObjectChanged"});  // the last deselected
    sel.clear(true);  // empty: no message
    EXPECT_EQ(b->messages.size(), 1u);
}

TEST_F(SelectionTest, KeepsSelectionOrderAndMovesOneToTheFront) {
    Item *a = item(&one, CT_BUTTON, "a");
    Item *b = item(&one, CT_BUTTON, "b");
    Item *c = item(&one, CT_BUTTON, "c");
    for (Item *i : {a, b, c}) sel.add(i);
    sel.makeFirst(c);
    sel.makeFirst(item(&one));  // not selected: nothing
    EXPECT_EQ(selected(), (std::vector<CXObject *>{c, a, b}));
    sel.sortByLayer();  // equal layers keep their order
    EXPECT_EQ(selected(), (std::vector<CXObject *>{c, a, b}));
    CXEvalContext ids;
    sel.listIds(ids);
    ids.ensureText();
    const std::string text(ids.text.view());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.substr(0, text.find('\n')), c->getLongId());
}

TEST_F(SelectionTest, CopyAndCutActOnEveryObject) {
    EXPECT_FALSE(sel.copy());
    EXPECT_FALSE(sel.cut());
    Item *a = item(&one);
    Item *b = item(&one);
    sel.add(a);
    sel.add(b);
    EXPECT_TRUE(sel.copy());
    EXPECT_EQ(a->copies + b->copies, 2);
    EXPECT_EQ(sel.count(), 2u);
    const size_t stackMessages = one.received.size();
    EXPECT_TRUE(sel.cut());
    EXPECT_EQ(a->cuts + b->cuts, 2);
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_FALSE(a->isSelected() || b->isSelected());
    ASSERT_EQ(one.received.size(), stackMessages + 1);
    EXPECT_EQ(one.received.back(), "selectedObjectChanged");
}

TEST_F(SelectionTest, DeleteRemovesControlsWithUndoAndOnlyDeselectsCards) {
    EXPECT_FALSE(sel.deleteObjects());
    // The undo log owns deleted controls, so these are not fixture items.
    Item *a = new Item;
    Item *b = new Item;
    Item *stuck = item(&one);
    a->setOwner(&one);
    b->setOwner(&one);
    stuck->removable = false;
    for (Item *i : {a, b, stuck}) sel.add(i);
    EXPECT_TRUE(sel.deleteObjects());
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_EQ(log.count(), 2u);
    EXPECT_EQ(a->deselects + b->deselects, 0);  // let go, not deselected
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(stuck->deselects, 1);
    EXPECT_TRUE(log.undo());
    EXPECT_EQ(a->undoneKinds, std::vector<uint32_t>{UK_DELETED});
    EXPECT_EQ(b->undoneKinds, std::vector<uint32_t>{UK_DELETED});

    Item *card = item(&one, CT_CARD);
    sel.add(card);
    EXPECT_TRUE(sel.deleteObjects());
    EXPECT_EQ(card->deselects, 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SelectionTest, DraggingMovesAllButLockedObjectsAndRecordsTheMove) {
    Item *free = item(&one);
    Item *locked = item(&one);
    free->setRect(rectSet(10, 10, 20, 20));
    locked->setRect(rectSet(50, 50, 20, 20));
    locked->setFlag(true, OF_LOCK_LOCATION);
    sel.add(free);
    sel.add(locked);
    sel.startDrag(15, 15);
    sel.dragTo(25, 18);
    EXPECT_EQ(free->getRect().x, 20);
    EXPECT_EQ(free->getRect().y, 13);
    EXPECT_EQ(free->getRect().width, 20);
    EXPECT_EQ(locked->getRect().x, 50);
    EXPECT_TRUE(sel.endDrag());
    ASSERT_EQ(log.count(), 2u);  // the locked one gets its entry too
    for (CXUndonode *e = log.getEntries(); e; e = (listNext(e) == log.getEntries() ? nullptr : listNext(e))) {
        EXPECT_EQ(e->getRecord()->dx, 10);
        EXPECT_EQ(e->getRecord()->dy, 3);
    }

    // Back to where it began: nothing to undo.
    log.clear();
    sel.startDrag(0, 0);
    sel.dragTo(5, 5);
    sel.dragTo(0, 0);
    EXPECT_FALSE(sel.endDrag());
    EXPECT_TRUE(log.isEmpty());

    sel.clear(false);
    EXPECT_FALSE(sel.endDrag());
    sel.dragTo(1, 1);  // empty: nothing
}

TEST_F(SelectionTest, DraggingSnapsTheFirstObjectAndMovesTheOthersAlike) {
    gridEnabled = true;
    gridSize = 8;
    Item *first = item(&one);
    Item *second = item(&one);
    first->setRect(rectSet(8, 8, 10, 10));
    second->setRect(rectSet(30, 5, 10, 10));
    sel.add(first);
    sel.add(second);
    sel.startDrag(10, 10);
    sel.dragTo(13, 21);  // first would go to 11,19; snapped to 8,16
    EXPECT_EQ(first->getRect().x, 8);
    EXPECT_EQ(first->getRect().y, 16);
    EXPECT_EQ(second->getRect().x, 30);
    EXPECT_EQ(second->getRect().y, 13);
    // Far drags clamp to the coordinate range instead of wrapping.
    gridEnabled = false;
    sel.startDrag(-32000, 0);
    sel.dragTo(32000, 0);
    EXPECT_EQ(first->getRect().x, INT16_MAX);
}

// The layer order is the card's: controls selected in another order sort
// bottom first, and a control that is not on the card sorts as layer 0.
TEST_F(SelectionTest, SortByLayerFollowsTheCard) {
    CXCard *card = new CXCard;
    card->setId(1002);
    one.addCard(card);
    std::vector<Item *> onCard;
    for (uint32_t id : {1101u, 1102u, 1103u}) {
        Item *control = item(&one);
        control->setId(id);
        one.appendControl(control);
        control->setOwner(card);
        card->appendControl(control, false);
        onCard.push_back(control);
    }
    Item *loose = item(card);
    loose->setId(1200);
    for (Item *i : {onCard[2], onCard[0], loose, onCard[1]}) sel.add(i);
    sel.sortByLayer();
    EXPECT_EQ(selected(), (std::vector<CXObject *>{loose, onCard[0], onCard[1], onCard[2]}));
    sel.clear(false);
    for (Item *i : onCard) one.removeControl(i);
}

TEST_F(SelectionTest, GroupingNeedsControlsOfOneOwner) {
    CXCard cardObject;
    cardObject.setOwner(&one);
    CXCard *card = &cardObject;
    Item *holder = item(card, CT_GROUP);
    Item *onCard = item(card);
    Item *inGroup = item(holder);
    sel.add(onCard);
    sel.add(inGroup);
    sel.group();
    EXPECT_EQ(resultText(), "Controls don't have the same owner.");
    EXPECT_EQ(selected(), (std::vector<CXObject *>{onCard, inGroup}));
    EXPECT_EQ(inGroup->getOwner(), holder);

    Item *otherCard = item(&one, CT_CARD);
    sel.selectOnly(otherCard);
    sel.group();  // not a control: nothing, and an empty result
    EXPECT_EQ(resultText(), "");
    EXPECT_EQ(selected(), std::vector<CXObject *>{otherCard});

    // The new group goes on the current card of the stack.
    one.addCard(card);
    one.setCurrentCard(card, false, false);
    card->open();
    Item *second = item(card);
    sel.selectOnly(onCard);
    sel.add(second);
    sel.group();
    EXPECT_EQ(resultText(), "");
    std::vector<CXObject *> now = selected();
    ASSERT_EQ(now.size(), 1u);
    std::unique_ptr<CXObject> made(now[0]);
    EXPECT_EQ(made->getType(), CT_GROUP);
    EXPECT_EQ(made->getOwner(), card);
    EXPECT_EQ(onCard->getOwner(), made.get());
    EXPECT_EQ(second->getOwner(), made.get());
    EXPECT_EQ(static_cast<CXGroup *>(made.get())->countChildren(), 2u);
    EXPECT_EQ(one.getControlById(CT_LAYER, made->getId()), made.get()) << "the group is one of the stack's";
    EXPECT_FALSE(onCard->isSelected());
    sel.forget(made.get());
    // The group owns its children now; it leaves the card and the stack
    // before it goes.
    card->removeControl(made.get(), false);
    one.removeControl(made.get());
    card->close();
    one.removeCard(card);
    for (CXObject *child : {static_cast<CXObject *>(onCard), static_cast<CXObject *>(second)})
        for (auto &owned : items)
            if (owned.get() == child) owned.release();
}
