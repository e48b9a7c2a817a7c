// Editing controls with the pointer tool, driven through the card as the
// display drives it: the selection handles drawn on the recording device,
// presses on the handles and the resizes they make, selecting and moving,
// copy-dragging, and new buttons, fields, scrollbars, players and images drawn out
// with their tools, with the messages each step sends.
#include "CXControl.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXGraphic.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXPlayer.h"
#include "CXPointerSteps.h"
#include "CXRecordingDC.h"
#include "CXScrollbar.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The card notes "<message> <target>[ <param>];" for each message that
// reaches it.  It has no mouseDown handler: a handled press selects
// nothing.
const char *const cardScript =
    "on noteIt m, p\n"
    "  global trail\n"
    "  put m && the short name of the target after trail\n"
    "  if p is not empty then put \" \" & p after trail\n"
    "  put \";\" after trail\n"
    "end noteIt\n"
    "on mouseUp p\n  noteIt \"mouseUp\", p\nend mouseUp\n"
    "on moveControl\n  noteIt \"moveControl\"\nend moveControl\n"
    "on resizeControl\n  noteIt \"resizeControl\"\nend resizeControl\n"
    "on newButton\n  noteIt \"newButton\"\nend newButton\n"
    "on newField\n  noteIt \"newField\"\nend newField\n"
    "on newScrollbar\n  noteIt \"newScrollbar\"\nend newScrollbar\n"
    "on newPlayer\n  noteIt \"newPlayer\"\nend newPlayer\n"
    "on newImage\n  noteIt \"newImage\"\nend newImage\n";

using Step = PointerStep;

// Fixture with one stack holding one 400 by 300 card, built afresh for each test. The tests drive
// global state such as the current tool, grid, look, templates and modifier keys, so SetUp saves
// or sets those globals and TearDown puts them back. Trail text is the common witness: the card's
// script appends each noted message to a global variable that the tests compare as a whole.
class PointerTool : public ScriptTest {
protected:
    void SetUp() override {
        // The base fixture comes up first here and goes down last in TearDown, so scripts can be
        // compiled and run between the two.
        ScriptTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        // The stack gets the dispatcher as owner and is also entered in its list. TearDown deletes
        // the dispatcher and neither the stack nor the card by itself.
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        defaultStack = savedDefaultStack = stack;
        noUiMode = true;
        card = new CXCard;
        card->setId(1002);
        stack->addCard(card);
        card->setSize(400, 300);
        ASSERT_TRUE(card->setScript(cardScript));
        card->compileScript(false);
        stack->open();
        card->open();
        // Both saved structs are filled by position, so the order of the values here must match
        // the order in which the members are declared below.
        saved = {currentTool, gridEnabled, gridSize, lookAndFeel, drawCentered};
        savedTemplates = {templateButton, templateField, templateScrollbar, templatePlayer, templateImage};
        // The globals are replaced after their old values were saved. All five templates carry the
        // name "made", which is how a control drawn out with a tool shows up in the trail, as in
        // "newField made;".
        templateImage = new CXImage;
        templateImage->setName("made");
        templatePlayer = new CXPlayer;
        templatePlayer->setName("made");
        templateButton = new CXButton;
        templateButton->setName("made");
        templateField = new CXField;
        templateField->setName("made");
        templateScrollbar = new CXScrollbar;
        templateScrollbar->setName("made");
        currentTool = T_POINTER;
        gridEnabled = false;
        // An existing selection is reused. The flag records that this fixture made one, so
        // TearDown deletes that one and leaves a borrowed one in place; the undo log is handled
        // the same way.
        if (!selection) {
            selection = new CXSelection;
            ownSelection = true;
        }
        if (!undoLog) {
            undoLog = new CXUndoLog;
            ownUndoLog = true;
        }
        // Emptied after the stack and card have been opened, so a test begins with nothing noted.
        findOrCreateGlobalVariable("trail")->clear();
    }
    void TearDown() override {
        // Selection and undo log are emptied while the controls they may refer to still exist,
        // before the dispatcher is deleted further down.
        selection->clear(false);
        undoLog->clear();
        currentTool = saved.tool;
        gridEnabled = saved.grid;
        gridSize = saved.gridSize;
        lookAndFeel = saved.look;
        drawCentered = saved.centred;
        // A test may stop at a failed assertion with a key or button still held, so the input
        // state is reset here and not left to the tests.
        modifierState = 0;
        buttonState = 0;
        mouseX = mouseY = 0;
        scriptDragging = false;
        // The templates made by SetUp must be deleted before the pointers are restored; afterwards
        // the same names refer to the saved templates.
        delete templateButton;
        delete templateField;
        delete templateScrollbar;
        templateButton = savedTemplates.button;
        templateField = savedTemplates.field;
        templateScrollbar = savedTemplates.scrollbar;
        delete templatePlayer;
        templatePlayer = savedTemplates.player;
        delete templateImage;
        templateImage = savedTemplates.image;
        delete dispatcher;
        dispatcher = nullptr;
        if (ownSelection) {
            delete selection;
            selection = nullptr;
        }
        if (ownUndoLog) {
            delete undoLog;
            undoLog = nullptr;
        }
        deleteGlobalVariables();
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        ScriptTest::TearDown();
    }

    // A button named name on top of the card; the stack owns it.
    CXButton *button(const char *name, CXRect r) {
        CXButton *b = new CXButton;
        b->setId(stack->newId());
        b->setName(name);
        // The rect is given as x, y, width and height, while rectToText gives left, top, right and
        // bottom. CXRect{100, 100, 100, 50} therefore reads "100,100,200,150" in the expectations.
        b->setRect(r);
        // The control goes into the stack and then onto the card. Taking it off the card at the
        // end of a test case does not delete it, so cases can repeat a name without freeing
        // anything.
        stack->appendControl(b);
        b->setOwner(card);
        card->appendControl(b, false);
        return b;
    }
    // Steps use 'm' for a move, 'p' for a press and 'r' for a release. A release needs no
    // position, as it happens where the pointer was last moved.
    void play(const std::vector<Step> &steps) { playOnCard(card, steps); }
    std::string trail() { return globalText("trail"); }
    void clearTrail() { findOrCreateGlobalVariable("trail")->clear(); }
    // The topmost control of the card.
    CXControl *top() {
        // The object list is a ring, so the entry before the first is the last one, which lies on
        // top. An empty card has no first entry and gives null.
        CXObjptr *last = card->getObjects() ? static_cast<CXObjptr *>(card->getObjects()->prev()) : nullptr;
        CXObject *object = last ? last->getObject() : nullptr;
        // The type is checked before the cast: an object whose type is not above CT_CARD is no
        // control and gives null.
        return object && object->getType() > CT_CARD ? static_cast<CXControl *>(object) : nullptr;
    }
    // Tests that expect a new control compare this count before and after, so controls already on
    // the card do not matter.
    unsigned controlCount() { return card->countReferences(); }
    // The names of the selected objects, in selection order.
    std::string selected() {
        std::string out;
        // The selection keeps the position of the walk itself, since getNext takes no argument.
        // Nothing in the loop may start another walk.
        for (CXObject *o = selection->getFirst(); o; o = selection->getNext())
            out += (out.empty() ? "" : ",") + o->getName();
        return out;
    }
    // The handles the control draws: the device's last filled rects.
    static std::string drawnHandles(CXControl *control, CXRecordingDC &dc) {
        // The recording is cleared first, so it holds this one drawing when the function returns,
        // and a caller can look at the lines around the handles.
        dc.clear();
        control->drawClipped(dc, control->getRect());
        // Searched from the end because the handles come after the control's own drawing. The
        // prefix "fillRects" does not match a single "fillRect" line, and a control without
        // handles gives an empty string.
        for (auto it = dc.lines.rbegin(); it != dc.lines.rend(); ++it)
            if (it->rfind("fillRects", 0) == 0) return *it;
        return "";
    }

    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    // Member order is part of the contract here: SetUp assigns from a plain list of values.
    struct {
        uint32_t tool;
        bool grid;
        uint16_t gridSize;
        uint16_t look;
        bool centred;
    } saved{};
    struct {
        CXButton *button;
        CXField *field;
        CXScrollbar *scrollbar;
        CXPlayer *player;
        CXImage *image;
    } savedTemplates{};
    // These two stay false when the selection or the undo log existed before SetUp, and then
    // TearDown empties it but does not delete it.
    bool ownSelection = false;
    bool ownUndoLog = false;
};

}  // namespace

// Handles are a third of the shorter side, at most 8 pixels, and are drawn as three along the top,
// two at the sides and three along the bottom. For 100 by 50 at 10,20 the size is 8: the middle
// one starts at 10 + (100 - 8) / 2 = 56 and the right one at 10 + 100 - 8 = 102. For 200 by 18 the
// size is 18 / 3 = 6.
TEST_F(PointerTool, HandlesShrinkOnSmallControls) {
    const struct Case {
        CXRect rect;
        const char *handles;
    } cases[] = {
        {{10, 20, 100, 50},
         "fillRects 10,20,8,8 56,20,8,8 102,20,8,8 10,41,8,8 102,41,8,8 10,62,8,8 56,62,8,8 102,62,8,8"},
        {{0, 0, 30, 30}, "fillRects 0,0,8,8 11,0,8,8 22,0,8,8 0,11,8,8 22,11,8,8 0,22,8,8 11,22,8,8 22,22,8,8"},
        // 12 / 3 = 4: below 8, not below 4.
        {{0, 0, 12, 12}, "fillRects 0,0,4,4 4,0,4,4 8,0,4,4 0,4,4,4 8,4,4,4 0,8,4,4 4,8,4,4 8,8,4,4"},
        // 11 / 3 = 3: the smallest handles.
        {{0, 0, 11, 11}, "fillRects 0,0,3,3 4,0,3,3 8,0,3,3 0,4,3,3 8,4,3,3 0,8,3,3 4,8,3,3 8,8,3,3"},
        // The shorter side decides.
        {{5, 5, 200, 18}, "fillRects 5,5,6,6 102,5,6,6 199,5,6,6 5,11,6,6 199,11,6,6 5,17,6,6 102,17,6,6 199,17,6,6"},
    };
    CXRecordingDC dc;
    for (const Case &c : cases) {
        SCOPED_TRACE(rectToText(c.rect));
        CXButton *b = button("b", c.rect);
        EXPECT_EQ(drawnHandles(b, dc), "") << "an unselected control has no handles";
        selection->selectOnly(b);
        EXPECT_EQ(drawnHandles(b, dc), c.handles);
        selection->clear(false);
    }
}

TEST_F(PointerTool, LockedControlsShowStippledHandlesAndScriptDragsShowNone) {
    CXButton *b = button("b", CXRect{0, 0, 30, 30});
    selection->selectOnly(b);
    CXRecordingDC dc;
    // Kept as the reference: locking the location may change the fill style around the handles but
    // not their places or sizes.
    const std::string solid = drawnHandles(b, dc);
    ASSERT_FALSE(solid.empty());
    b->setFlag(true, OF_LOCK_LOCATION);
    EXPECT_EQ(drawnHandles(b, dc), solid);
    const auto at = std::find(dc.lines.begin(), dc.lines.end(), solid);
    // The lines before and after the handles are read next, so the recording must have one on each
    // side.
    ASSERT_TRUE(at != dc.lines.begin() && at + 1 != dc.lines.end());
    EXPECT_EQ(*(at - 1), "setFillStyle 2 0 0,0") << "stippled while the location is locked";
    EXPECT_EQ(*(at + 1), "setFillStyle 0 0 0,0") << "and solid again afterwards";
    scriptDragging = true;
    EXPECT_EQ(drawnHandles(b, dc), "");
}

// A press on a handle of a selected 100 x 50 control at 100,100 and the
// moves after it.
TEST_F(PointerTool, DraggingAHandleResizes) {
    // The distance between the press and the edge is kept during the drag. Pressed at 196, the
    // right edge at 200 is 4 away, so a move to 150 puts it at 154. Once the drag crosses the left
    // side at 100 the distance changes sign: a move to 60 puts the new left edge at 56. The
    // smallest side is 8, so a move to 103 gives 108 and not 107. On a grid of 10, 173 + 4 = 177
    // lands on 180.
    const struct Case {
        const char *what;
        int16_t pressX, pressY;
        uint32_t edges;  // held after the press
        std::vector<Step> moves;
        const char *rect;  // after the release
        // With Shift the longer side is cut to the shorter: 176 + 4 = 180 would be 80 by 50, so
        // the width becomes 50. With centring the opposite edge moves as far the other way: 210 on
        // the right gives 90 on the left.
        uint16_t modifiers = 0;
        bool centred = false;
        bool grid = false;
    } cases[] = {
        {"bottom-right corner, grab offsets 1", 199, 149, CS_SIZE_RIGHT | CS_SIZE_BOTTOM, {{'m', 219, 169}},
         "100,100,220,170"},
        {"top-left corner", 100, 100, CS_SIZE_LEFT | CS_SIZE_TOP, {{'m', 90, 95}}, "90,95,200,150"},
        {"right middle", 196, 125, CS_SIZE_RIGHT, {{'m', 150, 125}}, "100,100,154,150"},
        {"bottom middle", 150, 149, CS_SIZE_BOTTOM, {{'m', 10, 160}}, "100,100,200,161"},
        {"the right edge stops one size unit from the left", 196, 125, CS_SIZE_RIGHT, {{'m', 103, 125}},
         "100,100,108,150"},
        {"the left edge stops one size unit from the right", 100, 125, CS_SIZE_LEFT, {{'m', 199, 125}},
         "192,100,200,150"},
        {"dragged past the left side the right handle becomes the left one", 196, 125, CS_SIZE_RIGHT,
         {{'m', 50, 125}, {'m', 60, 125}}, "56,100,100,150"},
        {"dragged past the top the bottom handle becomes the top one", 150, 149, CS_SIZE_BOTTOM,
         {{'m', 150, 50}, {'m', 150, 40}}, "100,39,200,100"},
        {"Shift cuts the longer side", 196, 125, CS_SIZE_RIGHT, {{'m', 176, 125}}, "100,100,150,150", MS_SHIFT},
        {"Shift on the left handle keeps the right side", 100, 125, CS_SIZE_LEFT, {{'m', 120, 125}},
         "150,100,200,150", MS_SHIFT},
        {"drawCentered mirrors the right handle", 196, 125, CS_SIZE_RIGHT, {{'m', 206, 125}}, "90,100,210,150", 0,
         true},
        {"drawCentered mirrors the top handle", 150, 100, CS_SIZE_TOP, {{'m', 150, 90}}, "100,90,200,160", 0, true},
        {"drawCentered never shrinks below a size unit", 196, 125, CS_SIZE_RIGHT, {{'m', 101, 125}},
         "146,100,154,150", 0, true},
        {"the moved edge lands on the grid", 196, 125, CS_SIZE_RIGHT, {{'m', 173, 125}}, "100,100,180,150", 0, false,
         true},
        {"a press on no handle starts no resize", 150, 125, 0, {}, "100,100,200,150"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXButton *b = button("b", CXRect{100, 100, 100, 50});
        selection->selectOnly(b);
        modifierState = c.modifiers;
        drawCentered = c.centred;
        gridEnabled = c.grid;
        gridSize = 10;
        // The pointer is moved to the spot before the press, as on a real display, where a press
        // arrives at a place the pointer has already reached.
        play({{'m', c.pressX, c.pressY}, {'p', c.pressX, c.pressY}});
        // The edges are held in the state bits from the press on, before any move has been made.
        EXPECT_EQ(b->getState() & CS_SIZING, c.edges);
        // Cleared after the press, so the comparison below covers the moves and the release.
        clearTrail();
        play(c.moves);
        play({{'r'}});
        EXPECT_EQ(rectToText(b->getRect()), c.rect);
        // The release must drop the sizing, moving and pressed bits together; one left set would
        // let a later move go on dragging.
        EXPECT_EQ(b->getState() & (CS_SIZING | CS_MOVING | CS_PRESSED), 0u);
        // A resize is reported before the mouseUp, and a press that held no edge reports none. The
        // 1 is the parameter of mouseUp.
        EXPECT_EQ(trail(), c.edges ? "resizeControl b;mouseUp b 1;" : "mouseUp b 1;");
        modifierState = 0;
        selection->clear(false);
        // Taken off the card so that the next case's button is the one control under the pointer.
        card->removeControl(b, false);
    }
}

// A line from top-left to bottom-right whose right handle is dragged past
// its left side runs from top-right to bottom-left.
TEST_F(PointerTool, AHandleDraggedAcrossTheOppositeSideMirrorsAGraphic) {
    CXGraphic *g = new CXGraphic;
    g->setStyle(GS_LINE);
    g->setName("g");
    ASSERT_TRUE(g->setPoints({CXPoint{100, 100}, CXPoint{200, 150}}));
    g->setId(stack->newId());
    stack->appendControl(g);
    g->setOwner(card);
    card->appendControl(g, false);
    selection->selectOnly(g);
    // The bounds are asked of the graphic and not derived from its two points, and the press
    // position and the final check are both measured from them.
    const CXRect r = g->getRect();
    // The right side is exclusive, so the last pixel column inside is x + width - 1. Half the
    // height picks the middle handle, which holds the right edge alone.
    const int16_t right = int16_t(r.x + r.width - 1), middle = int16_t(r.y + r.height / 2);
    play({{'m', right, middle}, {'p', right, middle}});
    ASSERT_EQ(g->getState() & CS_SIZING, CS_SIZE_RIGHT);
    // The first move shrinks the line, the second crosses the left side by 30 pixels and mirrors
    // it, and the third drags on to the left with the handle now on the other side.
    play({{'m', int16_t(right - 20), middle}, {'m', int16_t(r.x - 30), middle}, {'m', int16_t(r.x - 60), middle},
          {'r'}});
    const std::vector<CXPoint> &points = g->getPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_GT(points[0].x, points[1].x) << "mirrored";
    EXPECT_LT(points[0].y, points[1].y) << "not flipped vertically";
    EXPECT_LE(g->getRect().x + g->getRect().width, r.x + 1) << "it now lies left of where it was";
}

TEST_F(PointerTool, ResizingIsUndoneToTheRectBeforeThePress) {
    CXButton *b = button("b", CXRect{100, 100, 100, 50});
    selection->selectOnly(b);
    // Pressed one pixel inside both edges, so 250,170 gives 251,171. Width and height change in
    // one drag and make one undo entry.
    play({{'m', 199, 149}, {'p', 199, 149}, {'m', 250, 170}, {'r'}});
    ASSERT_EQ(rectToText(b->getRect()), "100,100,251,171");
    EXPECT_EQ(undoLog->count(), 1u);
    EXPECT_TRUE(undoLog->undo());
    EXPECT_EQ(rectToText(b->getRect()), "100,100,200,150");
}

TEST_F(PointerTool, ALockedControlOffersNoHandleAndStaysWhenTheSelectionMoves) {
    CXButton *locked = button("locked", CXRect{100, 100, 100, 50});
    CXButton *free = button("free", CXRect{10, 10, 40, 40});
    locked->setFlag(true, OF_LOCK_LOCATION);
    selection->selectOnly(locked);
    selection->add(free);
    // This is where the bottom-right handle would be if the control were not locked. The press
    // falls through to moving the selection, and the 20,20 of the next move reaches the other
    // control.
    play({{'m', 199, 149}, {'p', 199, 149}});
    EXPECT_EQ(locked->getState() & CS_SIZING, 0u) << "no handle to drag";
    play({{'m', 219, 169}, {'r'}});
    EXPECT_EQ(rectToText(locked->getRect()), "100,100,200,150");
    EXPECT_EQ(rectToText(free->getRect()), "30,30,70,70") << "the rest of the selection moves";
}

TEST_F(PointerTool, ClicksSelectAndShiftClicksAddAndRemove) {
    // The clicks form one sequence: each starts from the selection the one before it left, so
    // their order matters.
    const struct Click {
        int16_t x, y;
        uint16_t modifiers;
        const char *selected;
    } clicks[] = {
        {30, 30, 0, "a"},
        {130, 30, MS_SHIFT, "a,b"},   // added at the end
        {30, 30, MS_SHIFT, "b"},      // selected and not on a handle: deselected
        {30, 30, 0, "a"},             // alone
        {130, 30, 0, "b"},
        {130, 30, 0, "b"},            // clicking the selection keeps it
    };
    button("a", CXRect{10, 10, 50, 50});
    button("b", CXRect{110, 10, 50, 50});
    for (const Click &c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " modifiers " << c.modifiers);
        modifierState = c.modifiers;
        // The points lie inside the buttons but off their handles, which take up 8 pixels along
        // the edges of a 50 pixel square.
        play({{'m', c.x, c.y}, {'p', c.x, c.y}, {'r'}});
        EXPECT_EQ(selected(), c.selected);
    }
    EXPECT_EQ(trail().find("moveControl"), std::string::npos) << "clicks in place move nothing";
    EXPECT_EQ(trail().find("resizeControl"), std::string::npos);
}

TEST_F(PointerTool, AControlWhoseMouseDownIsHandledIsNotSelected) {
    CXButton *b = button("b", CXRect{10, 10, 50, 50});
    ASSERT_TRUE(b->setScript("on mouseDown\n  global trail\n  put \"handled;\" after trail\nend mouseDown\n"));
    b->compileScript(false);
    // The point 59,59 is the last pixel inside the button, where a selected one would have its
    // corner handle. The following move would then resize it, and a plain selection would let it
    // be moved.
    play({{'m', 59, 59}, {'p', 59, 59}, {'m', 90, 90}, {'r'}, {'d', 59, 59}});
    EXPECT_TRUE(selection->isEmpty());
    EXPECT_EQ(rectToText(b->getRect()), "10,10,60,60");
    EXPECT_EQ(trail(), "handled;mouseUp b 1;mouseUp b 1;") << "neither a resize nor a move is reported";

    CXButton *c = button("c", CXRect{100, 10, 50, 50});
    // This button has no script and the card handles no mouseDown, so the flag alone keeps it from
    // being selected.
    c->setCantSelect(true);
    play({{'m', 120, 30}, {'p', 120, 30}, {'m', 140, 50}, {'r'}});
    EXPECT_TRUE(selection->isEmpty()) << "cantSelect";
    EXPECT_EQ(rectToText(c->getRect()), "100,10,150,60");
}

TEST_F(PointerTool, DraggingMovesTheWholeSelection) {
    // Both buttons shift by the pointer's travel: from 30,30 to 60,45 is 30,15, so a goes from
    // 10,10 to 40,25. On the grid a travel of 13,7 would put a at 23,17, which snaps to 20,20, and
    // b takes the same 10,10. A drag that ends where it began sends no moveControl, even though
    // the controls moved in between.
    const struct Case {
        const char *what;
        std::vector<Step> steps;
        bool grid;
        const char *a, *b;
        const char *trail;
    } cases[] = {
        {"a drag", {{'m', 30, 30}, {'p', 30, 30}, {'m', 40, 35}, {'m', 60, 45}, {'r'}}, false, "40,25,90,75",
         "140,25,190,75", "moveControl a;mouseUp a 1;"},
        {"back to where it started", {{'m', 30, 30}, {'p', 30, 30}, {'m', 60, 45}, {'m', 30, 30}, {'r'}}, false,
         "10,10,60,60", "110,10,160,60", "mouseUp a 1;"},
        {"on the grid: the first object snaps, the others follow", {{'m', 30, 30}, {'p', 30, 30}, {'m', 43, 37}, {'r'}},
         true, "20,20,70,70", "120,20,170,70", "moveControl a;mouseUp a 1;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXButton *a = button("a", CXRect{10, 10, 50, 50});
        CXButton *b = button("b", CXRect{110, 10, 50, 50});
        // Selected with b first, so that the press on a has to bring a to the front of the order.
        selection->selectOnly(b);
        selection->add(a);
        gridEnabled = c.grid;
        gridSize = 10;
        clearTrail();
        play(c.steps);
        EXPECT_EQ(rectToText(a->getRect()), c.a);
        EXPECT_EQ(rectToText(b->getRect()), c.b);
        // One moveControl is sent, to the pressed control; the other one moves without a message
        // of its own.
        EXPECT_EQ(trail(), c.trail);
        EXPECT_EQ(selected(), "a,b") << "the pressed control comes first";
        selection->clear(false);
        card->removeControl(a, false);
        card->removeControl(b, false);
    }
}

TEST_F(PointerTool, TheCopyKeyDragsACopyOfTheSelection) {
    // The copy key is Control in the Motif look and Alt in the Macintosh look, and it counts only
    // when held alone: with Shift or another modifier added the original itself is dragged.
    const struct Case {
        uint16_t look;
        uint16_t modifiers;
        bool copies;
    } cases[] = {
        {LF_MOTIF, MS_CONTROL, true},
        {LF_MACINTOSH, MS_ALT, true},
        {LF_MOTIF, MS_ALT, false},
        {LF_MOTIF, MS_CONTROL | MS_SHIFT, false},
        {LF_MACINTOSH, MS_ALT | MS_CONTROL, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.look << " modifiers " << c.modifiers);
        CXButton *a = button("a", CXRect{10, 10, 50, 50});
        lookAndFeel = c.look;
        modifierState = c.modifiers;
        const unsigned before = controlCount();
        play({{'m', 30, 30}, {'p', 30, 30}, {'m', 60, 50}, {'r'}});
        modifierState = 0;
        if (c.copies) {
            // Asserted, since the lines below take the topmost control to be the copy.
            ASSERT_EQ(controlCount(), before + 1);
            CXControl *copy = top();
            ASSERT_NE(copy, a);
            EXPECT_EQ(rectToText(a->getRect()), "10,10,60,60") << "the original stays";
            // The copy starts one pixel right and down at 11,11 and then takes the pointer's
            // travel of 30,20, which gives 41,31.
            EXPECT_EQ(rectToText(copy->getRect()), "41,31,91,81") << "the copy follows from one pixel off";
            EXPECT_EQ(selection->getFirst(), copy);
            EXPECT_FALSE(a->getStateBit(CS_SELECTED));
            EXPECT_EQ(copy->getState() & (CS_MOVING | CS_PRESSED), 0u);
            card->removeControl(copy, false);
        } else {
            EXPECT_EQ(controlCount(), before);
            EXPECT_NE(rectToText(a->getRect()), "10,10,60,60");
        }
        selection->clear(false);
        card->removeControl(a, false);
    }
}

// The copy of a control inside a group is made in the group, and the
// group hands the pointer to it.
TEST_F(PointerTool, TheCopyKeyDragsACopyOutOfAGroupsChild) {
    CXGroup *group = new CXGroup;
    group->setId(stack->newId());
    CXButton *child = new CXButton;
    child->setId(stack->newId());
    child->setName("child");
    child->setRect(CXRect{10, 10, 50, 50});
    // The child goes into the group, and the group alone is put on the stack and the card, so
    // pointer events reach the child through the group.
    group->appendControl(child);
    stack->appendControl(group);
    group->setOwner(card);
    card->appendControl(group, false);
    lookAndFeel = LF_MOTIF;
    modifierState = MS_CONTROL;
    // A short drag: the pointer stays over the original all along.
    play({{'m', 30, 30}, {'p', 30, 30}, {'m', 35, 35}});
    modifierState = 0;
    // At 35,35 the pointer is over both the original, which spans 10 to 60, and the copy, which
    // spans 16 to 66. The release therefore shows which of them the group hands the pointer to.
    play({{'r'}});
    CXControl *copy = static_cast<CXControl *>(selection->getFirst());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, child);
    EXPECT_EQ(copy->getOwner(), group);
    EXPECT_EQ(rectToText(child->getRect()), "10,10,60,60");
    EXPECT_EQ(rectToText(copy->getRect()), "16,16,66,66");
    EXPECT_EQ(copy->getState() & (CS_MOVING | CS_PRESSED), 0u) << "the release reached the copy";
    EXPECT_EQ(child->getState() & (CS_MOVING | CS_PRESSED), 0u);
    clearTrail();
    // The copy begins at 16, so a press at x 12 can hit the original only.
    play({{'m', 12, 40}, {'p', 12, 40}, {'r'}});
    EXPECT_EQ(selection->getFirst(), child) << "the original, left of the copy, takes presses again";
}

TEST_F(PointerTool, ObjectToolsDrawOutNewControls) {
    // The pressed point is one corner and the pixel under the pointer is included in the other:
    // from 40,30 to 140,80 gives 141,81. Dragged up and left the extra pixel goes on the other
    // side, so a pointer at 40,30 gives 39,29. With the grid the start 43,31 becomes 40,30 and the
    // corner 97,65 becomes 100,70.
    const struct Case {
        const char *what;
        uint32_t tool;
        std::vector<Step> steps;
        const char *rect;
        ChunkType type;
        const char *message;
        bool grid = false;
    } cases[] = {
        {"a button by its corner", T_BUTTON, {{'m', 40, 30}, {'p', 40, 30}, {'m', 90, 60}, {'m', 140, 80}, {'r'}},
         "40,30,141,81", CT_BUTTON, "newButton"},
        {"a click leaves one size unit square", T_BUTTON, {{'m', 40, 30}, {'p', 40, 30}, {'r'}}, "40,30,48,38",
         CT_BUTTON, "newButton"},
        {"dragged up and left the corner flips", T_BUTTON,
         {{'m', 140, 80}, {'p', 140, 80}, {'m', 100, 70}, {'m', 40, 30}, {'r'}}, "39,29,140,80", CT_BUTTON,
         "newButton"},
        {"a field", T_FIELD, {{'m', 20, 20}, {'p', 20, 20}, {'m', 219, 119}, {'r'}}, "20,20,220,120", CT_FIELD,
         "newField"},
        {"a scrollbar", T_SCROLLBAR, {{'m', 300, 20}, {'p', 300, 20}, {'m', 315, 219}, {'r'}}, "300,20,316,220",
         CT_SCROLLBAR, "newScrollbar"},
        {"a player", T_PLAYER, {{'m', 100, 100}, {'p', 100, 100}, {'m', 259, 219}, {'r'}}, "100,100,260,220",
         CT_PLAYER, "newPlayer"},
        {"an image", T_IMAGE, {{'m', 60, 50}, {'p', 60, 50}, {'m', 100, 70}, {'m', 179, 149}, {'r'}},
         "60,50,180,150", CT_IMAGE, "newImage"},
        {"an image dragged up and left", T_IMAGE, {{'m', 160, 150}, {'p', 160, 150}, {'m', 120, 140}, {'m', 60, 100}, {'r'}},
         "59,99,160,150", CT_IMAGE, "newImage"},
        {"the start and the corner land on the grid", T_BUTTON,
         {{'m', 43, 31}, {'p', 43, 31}, {'m', 96, 64}, {'r'}}, "40,30,100,70", CT_BUTTON, "newButton", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        currentTool = c.tool;
        gridEnabled = c.grid;
        gridSize = 10;
        const unsigned before = controlCount();
        clearTrail();
        play(c.steps);
        // Exactly one control per drag, and asserted because the topmost control is examined next.
        ASSERT_EQ(controlCount(), before + 1);
        CXControl *made = top();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), c.type);
        EXPECT_EQ(rectToText(made->getRect()), c.rect);
        // The drag that sizes a new control uses the same bits as a resize, and the release must
        // clear them along with the creating bit.
        EXPECT_EQ(made->getState() & (CS_CREATING | CS_SIZING | CS_PRESSED), 0u);
        EXPECT_EQ(selection->getFirst(), made) << "the new control stays selected";
        EXPECT_EQ(selection->count(), 1u);
        // The control is announced at the release, before its mouseUp. The name comes from the
        // template, which shows that the new control was made from it.
        EXPECT_EQ(trail(), std::string(c.message) + " made;mouseUp made 1;") << "no resizeControl";
        EXPECT_NE(made->getId(), 0u);
        selection->clear(false);
        card->removeControl(made, false);
    }
}

TEST_F(PointerTool, NoControlIsMadeInAStackThatMayNotChange) {
    stack->setFlag(true, SF_CANT_MODIFY);
    currentTool = T_BUTTON;
    play({{'m', 40, 30}, {'p', 40, 30}, {'m', 90, 60}, {'r'}});
    // The card starts empty in each test, so zero means that neither the press nor the drag made
    // anything.
    EXPECT_EQ(controlCount(), 0u);
    // The restriction is lifted again before TearDown takes the stack apart.
    stack->setFlag(false, SF_CANT_MODIFY);
}
