// Drawing a graphic out on a card with the graphic tool: a press makes the
// graphic, moves and presses shape it (a line or curve by dragging, a
// polygon one press per vertex, a box by its corner), the grid and Shift
// constrain it, the creation buffer is bounded by the device, the pointer
// grab of a polygon is let go, and the new graphic announces itself.
#include "CXGraphic.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXPointerSteps.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A display without a server that reports a maximum point count and counts
// pointer grabs.
class CountingScreen : public CXUIDC {
public:
    uint16_t maxPoints = 1;
    int grabs = 0;
    int ungrabs = 0;
    uint16_t getMaxPoints() override { return maxPoints; }
    void grabPointer(CXWindow) override { ++grabs; }
    void ungrabPointer() override { ++ungrabs; }
};

using Step = PointerStep;

class GraphicCreation : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        defaultStack = savedDefaultStack = stack;
        noUiMode = true;
        card = new CXCard;
        card->setId(1002);
        stack->addCard(card);
        card->setSize(400, 300);
        ASSERT_TRUE(stack->setScript("on newGraphic\n  global gNew\n  put the points of the target into gNew\nend newGraphic\n"));
        savedTemplate = templateGraphic;
        templateGraphic = new CXGraphic;
        savedScreen = screen;
        screen = &display;
        savedTool = currentTool;
        currentTool = T_GRAPHIC;
        savedGrid = gridEnabled;
        gridEnabled = false;
    }
    void TearDown() override {
        currentTool = savedTool;
        screen = savedScreen;
        delete templateGraphic;
        templateGraphic = savedTemplate;
        modifierState = 0;
        buttonState = 0;
        mouseX = mouseY = 0;
        gridEnabled = savedGrid;
        delete dispatcher;
        dispatcher = nullptr;
        deleteGlobalVariables();
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        ScriptTest::TearDown();
    }

    void play(const std::vector<Step> &steps) { playOnCard(card, steps); }
    // The graphic the card made: its topmost control.
    CXGraphic *made() {
        CXObjptr *top = card->getObjects() ? static_cast<CXObjptr *>(card->getObjects()->prev()) : nullptr;
        CXObject *object = top ? top->getObject() : nullptr;
        return object && object->getType() == CT_GRAPHIC ? static_cast<CXGraphic *>(object) : nullptr;
    }

    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    CountingScreen display;
    CXGraphic *savedTemplate = nullptr;
    CXUIDC *savedScreen = nullptr;
    uint32_t savedTool = 0;
    bool savedGrid = false;
};

std::string text(const std::vector<CXPoint> &list) { return pointsToText(list.data(), uint32_t(list.size())); }

}  // namespace

TEST_F(GraphicCreation, EachStyleIsDrawnOutByItsGesture) {
    struct Case {
        const char *what;
        uint8_t style;
        uint16_t maxPoints;
        uint16_t modifiers;
        std::vector<Step> steps;
        const char *points;  // as the newGraphic handler saw them
        const char *rect;
        int grabs;
    };
    const std::vector<Case> cases = {
        {"line: press, drag, release", GS_LINE, 1, 0, {{'p', 10, 10}, {'m', 50, 20}, {'m', 60, 30}, {'r'}},
         "10,10\n60,30", "9,9,61,31", 0},
        {"Shift keeps a line horizontal", GS_LINE, 1, MS_SHIFT, {{'p', 0, 0}, {'m', 100, 10}, {'r'}}, "0,0\n100,0",
         "-1,-1,101,1", 0},
        {"Shift turns a line to 22.5 degrees", GS_LINE, 1, MS_SHIFT, {{'p', 0, 0}, {'m', 100, 30}, {'r'}},
         "0,0\n96,39", "-1,-1,97,40", 0},
        {"polygon closed on its first vertex", GS_POLYGON, 100, 0,
         {{'p', 10, 10}, {'r'}, {'m', 50, 10}, {'p', 50, 10}, {'r'}, {'m', 50, 50}, {'p', 50, 50}, {'r'},
          {'m', 10, 10}, {'p', 10, 10}, {'r'}},
         "10,10\n50,10\n50,50\n10,10", "9,9,51,51", 1},
        {"polygon ended by a double click", GS_POLYGON, 100, 0,
         {{'p', 10, 10}, {'r'}, {'m', 50, 10}, {'p', 50, 10}, {'r'}, {'m', 50, 50}, {'p', 50, 50}, {'r'},
          {'d', 50, 50}},
         "10,10\n50,10\n50,50", "9,9,51,51", 1},
        {"a polygon ends when the device's buffer is full", GS_POLYGON, 1, 0,
         {{'p', 10, 10}, {'m', 50, 10}, {'p', 50, 10}}, "10,10\n50,10", "9,6,51,14", 1},
        {"rectangle by its corner", GS_RECTANGLE, 1, 0, {{'p', 60, 40}, {'m', 20, 10}, {'m', 10, 5}, {'r'}}, "",
         "10,5,60,40", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        templateGraphic->setStyle(c.style);
        display.maxPoints = c.maxPoints;
        display.grabs = display.ungrabs = 0;
        modifierState = c.modifiers;
        if (CXVarCell *cell = findGlobalVariable(CXTextSpan("gNew"))) cell->setText(CXTextSpan("none"));
        play(c.steps);
        CXGraphic *g = made();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(text(g->getPoints()), c.points);
        EXPECT_EQ(rectToText(g->getRect()), c.rect);
        EXPECT_FALSE(g->getStateBit(CS_CREATING));
        EXPECT_EQ(globalText("gNew", "none"), c.points) << "newGraphic was sent once it was drawn";
        EXPECT_EQ(display.grabs, c.grabs);
        EXPECT_EQ(display.ungrabs, c.grabs) << "every grab is let go";
        modifierState = 0;
    }
}

// The buffer of a curve holds what the device draws in one request; a
// device that reports fewer points than a line starts with still gets two.
TEST_F(GraphicCreation, ACurveCollectsPointsUpToTheDevicesLimit) {
    struct Case {
        uint16_t maxPoints;
        size_t kept;
    } cases[] = {{5, 5}, {1, 2}, {300, 41}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maxPoints);
        templateGraphic->setStyle(GS_CURVE);
        display.maxPoints = c.maxPoints;
        std::vector<Step> steps = {{'p', 0, 0}};
        for (int16_t i = 1; i <= 40; ++i) steps.push_back({'m', i, int16_t(i * 2)});
        steps.push_back({'r'});
        play(steps);
        CXGraphic *g = made();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getPoints().size(), c.kept);
        EXPECT_EQ(g->getCreationLimit(), std::max<uint16_t>(c.maxPoints, 2));
    }
}

// The slices property sets how many directions Shift allows.
TEST_F(GraphicCreation, ShiftTurnsALineToOneOfTheSlices) {
    struct Case {
        uint16_t slices;
        const char *points;
    } cases[] = {{16, "0,0\n96,39"}, {4, "0,0\n104,0"}, {2, "0,0\n104,0"}};
    templateGraphic->setStyle(GS_LINE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slices);
        SavedGlobal<uint16_t> slices(paintSlices, c.slices);
        modifierState = MS_SHIFT;
        play({{'p', 0, 0}, {'m', 100, 30}, {'r'}});
        CXGraphic *g = made();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(text(g->getPoints()), c.points);
    }
}

TEST_F(GraphicCreation, TheGridSnapsTheAnchorAndTheMovingPoint) {
    gridEnabled = true;
    SavedGlobal<uint16_t> size(gridSize, uint16_t(10));
    templateGraphic->setStyle(GS_LINE);
    play({{'p', 12, 13}, {'m', 47, 51}, {'r'}});
    CXGraphic *g = made();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(text(g->getPoints()), "10,10\n50,50");
}

// A graphic the template copies starts without the template's points.
TEST_F(GraphicCreation, ANewGraphicStartsWithoutTheTemplatesPoints) {
    templateGraphic->setStyle(GS_LINE);
    ASSERT_TRUE(templateGraphic->setPoints({{1, 1}, {2, 2}, {3, 3}}));
    play({{'p', 100, 100}, {'m', 120, 100}, {'r'}});
    CXGraphic *g = made();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(text(g->getPoints()), "100,100\n120,100");
}

// What happens meanwhile does not leave a graphic half drawn out: a tool
// changed by a handler before the release, and a card closed while a
// polygon holds the pointer.
TEST_F(GraphicCreation, ToolChangesAndClosingEndTheDrawingOut) {
    templateGraphic->setStyle(GS_LINE);
    play({{'p', 10, 10}, {'m', 30, 30}});
    currentTool = T_BROWSE;
    play({{'r'}});
    CXGraphic *line = made();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->getStateBit(CS_CREATING));
    EXPECT_EQ(globalText("gNew", "none"), "10,10\n30,30");

    currentTool = T_GRAPHIC;
    templateGraphic->setStyle(GS_POLYGON);
    display.maxPoints = 100;
    display.grabs = display.ungrabs = 0;
    card->open();
    play({{'p', 10, 10}, {'r'}, {'m', 50, 10}, {'p', 50, 10}, {'r'}, {'m', 70, 70}});
    CXGraphic *polygon = made();
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(display.grabs, 1);
    card->close();
    EXPECT_EQ(display.ungrabs, 1);
    EXPECT_FALSE(polygon->getStateBit(CS_CREATING));
    EXPECT_EQ(text(polygon->getPoints()), "10,10\n50,10") << "the rubber-band point goes";
}

TEST_F(GraphicCreation, AStackThatMayNotBeChangedGetsNoGraphic) {
    stack->setFlag(true, SF_CANT_MODIFY);
    templateGraphic->setStyle(GS_LINE);
    play({{'p', 10, 10}, {'m', 30, 30}, {'r'}});
    EXPECT_EQ(made(), nullptr);
}

// The press that starts a new graphic is its "mouseDown", as for any control
// made with its tool; drawn out, the graphic is selected alone, unless a
// handler took the press or the graphic may not be selected.
TEST_F(GraphicCreation, TheNewGraphicGetsThePressAndIsSelectedOnceDrawn) {
    struct Case {
        const char *what;
        uint8_t style;
        const char *mouseDown;  // the stack's handler
        bool cantSelect;
        bool selected;
    };
    const std::vector<Case> cases = {
        {"a line, the press passed", GS_LINE, "  pass mouseDown\n", false, true},
        {"a rectangle, the press passed", GS_RECTANGLE, "  pass mouseDown\n", false, true},
        {"a polygon, the press passed", GS_POLYGON, "  pass mouseDown\n", false, true},
        {"the press handled", GS_LINE, "", false, false},
        {"cantSelect", GS_LINE, "  pass mouseDown\n", true, false},
    };
    CXGraphic other;
    SavedGlobal<CXSelection *> installed(selection, new CXSelection);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = std::string("on mouseDown\n  global gTrail\n  put \"down,\" after gTrail\n") +
                                   c.mouseDown +
                                   "end mouseDown\n"
                                   "on newGraphic\n  global gTrail\n  put \"new,\" after gTrail\nend newGraphic\n"
                                   "on mouseUp\n  global gTrail\n  put \"up,\" after gTrail\nend mouseUp\n";
        ASSERT_TRUE(stack->setScript(script.c_str()));
        findOrCreateGlobalVariable("gTrail")->clear();
        templateGraphic->setStyle(c.style);
        templateGraphic->setCantSelect(c.cantSelect);
        display.maxPoints = 100;
        selection->selectOnly(&other);
        if (c.style == GS_POLYGON)
            play({{'p', 10, 10}, {'r'}, {'m', 50, 10}, {'p', 50, 10}, {'r'}, {'m', 10, 10}, {'p', 10, 10}, {'r'}});
        else
            play({{'p', 10, 10}, {'m', 30, 30}, {'r'}});
        CXGraphic *g = made();
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->getStateBit(CS_CREATING));
        EXPECT_EQ(globalText("gTrail", ""), "down,new,up,");
        EXPECT_EQ(g->isSelected(), c.selected);
        EXPECT_EQ(other.isSelected(), !c.selected) << "a selected new graphic is selected alone";
    }
    selection->clear(false);
    delete selection;
    templateGraphic->setCantSelect(false);
}
