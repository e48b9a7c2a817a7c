// Menu stacks taller than the screen, without a display: where each menu
// mode is kept on a screen of a given size and how far it is cut, the
// items scrolled by moving them, the zones near the cut edges that scroll
// while the pointer rests there, the timer's steps, the focused item
// brought between the arrow strips, the strips drawn, and the full height
// given back on closing.
#include "CXStack.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXControl.h"
#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t MENU_WIDTH = 80;
constexpr int16_t ITEM_HEIGHT = 20;
constexpr int16_t BORDER = 2;
constexpr uint16_t LOOK_WIN95 = 4;

// The fill rectangles and polygons a drawing makes.
struct RecordingDC : CXDC {
    void fillRect(const CXRect &r) override { fills.push_back(r); }
    void fillPolygon(const CXPoint *points, uint16_t count) override {
        polygons.emplace_back(points, points + count);
    }
    std::vector<CXRect> fills;
    std::vector<std::vector<CXPoint>> polygons;
};

// A display without windows of a given size, which the placement of the
// menu modes asks.
struct SizedDisplay : CXUIDC {
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    uint16_t width = 640, height = 480;
};

class MenuScroll : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        dispatcher = new CXDispatch;
        savedScreen = screen;
        screen = &display;
        noUiMode = true;
        savedTool = currentTool;
        currentTool = T_BROWSE;
        savedLook = lookAndFeel;
        savedRepeat = repeatRate;
        savedSync = syncRate;
        // Far apart, so that a timer tells which rate armed it.
        repeatRate = 400;
        syncRate = 9;
    }
    void TearDown() override {
        if (menu && menu->getMode() != 0) menu->close();
        delete menu;
        menu = nullptr;
        delete dispatcher;
        dispatcher = nullptr;
        screen = savedScreen;
        noUiMode = false;
        currentTool = savedTool;
        lookAndFeel = savedLook;
        repeatRate = savedRepeat;
        syncRate = savedSync;
        ScriptTest::TearDown();
    }
    // A menu stack of count items of 20 pixels inside a border of 2.
    void makeMenu(int count) {
        menu = CXStack::makeMenuStack(dispatcher, MENU_WIDTH, uint16_t(2 * BORDER + count * ITEM_HEIGHT));
        for (int i = 0; i < count; ++i) {
            CXButton *item = new CXButton;
            item->setName("Item " + std::to_string(i + 1));
            item->setRect(CXRect{0, int16_t(BORDER + i * ITEM_HEIGHT), MENU_WIDTH, uint16_t(ITEM_HEIGHT)});
            menu->addMenuItem(item);
            items.push_back(item);
        }
    }
    // Opens the menu in the mode over the rectangle and fits it to a screen
    // of that size.
    bool openAndFit(int32_t mode, const CXRect &over, uint16_t width = 640, uint16_t height = 480) {
        display.width = width;
        display.height = height;
        menu->openInMode(over, mode);
        return menu->fitMenuToScreen(over, width, height);
    }
    // A menu of 25 items (504 pixels) cut to 100 pixels on a screen of 116.
    void openCutMenu() {
        makeMenu(25);
        ASSERT_EQ(menu->getRect().height, 504);
        mouseX = 10;
        mouseY = 10;
        ASSERT_TRUE(openAndFit(7, CXRect{10, 10, 0, 0}, 640, 116));
        ASSERT_EQ(menu->getRect().height, 100);
        ASSERT_TRUE(menu->isMenuCut());
    }
    // The menu's internal timers: how many are queued and when the first is
    // due (seconds from now).
    int timers(double *dueIn = nullptr) const {
        int count = 0;
        for (size_t i = 0; i < display.pendingCount(); ++i) {
            const CXPendingMessage &m = display.pendingAt(i);
            if (m.target != menu || std::string(m.message) != "internal") continue;
            if (count++ == 0 && dueIn) *dueIn = m.due - osTimeNow();
        }
        return count;
    }
    void fireTimer() { menu->onTimer(CXTextSpan("internal"), nullptr); }
    CXObject *litItem() const { return menu->getCurrentCard()->getMouseFocusControl(); }

    SizedDisplay display;
    CXUIDC *savedScreen = nullptr;
    CXStack *menu = nullptr;
    std::vector<CXButton *> items;
    uint32_t savedTool = 0;
    uint16_t savedLook = 0;
    uint16_t savedRepeat = 0;
    uint32_t savedSync = 0;
};

// Where each menu mode is kept on a 640 by 480 screen: the top at least 8
// and the bottom at most 472.
TEST_F(MenuScroll, OpeningKeepsMenusOnTheScreen) {
    const struct Case {
        const char *name;
        int32_t mode;
        int items;
        CXRect over;        // the button's (or the pointer's) place
        uint16_t look;
        bool kept;          // fitted as a menu (else the display's bound)
        int16_t x, y;
        uint16_t height;
        int32_t scroll;
    } cases[] = {
        {"a pulldown that fits is left alone", 6, 3, {100, 150, 80, 20}, 0, true, 100, 170, 64, 0},
        {"a pulldown passing the bottom is cut there", 6, 80, {100, 150, 80, 20}, 0, true, 100, 170, 302, 0},
        {"a pulldown with little room below goes to the top", 6, 80, {100, 400, 80, 20}, 0, true, 100, 8, 464, 0},
        {"a pulldown off the right edge moves left", 6, 3, {600, 150, 80, 20}, 0, true, 560, 170, 64, 0},
        {"a popup passing the bottom moves up", 7, 10, {200, 400, 0, 0}, 0, true, 200, 268, 204, 0},
        {"a popup taller than the screen is at the top", 7, 80, {200, 300, 0, 0}, 0, true, 200, 8, 464, 0},
        {"a popup above the margin moves down", 7, 3, {200, 2, 0, 0}, 0, true, 200, 8, 64, 0},
        {"a cascade that fits opens on the right", 9, 10, {100, 100, 80, 20}, 0, true, 176, 96, 204, 0},
        {"a cascade without room on the right opens on the left", 9, 10, {560, 100, 80, 20}, 0, true, 484, 96,
         204, 0},
        {"an option menu that fits is the bound's", 8, 3, {100, 150, 80, 20}, 0, false, 100, 150, 64, 0},
        {"a tall option menu is cut, its items scrolled", 8, 80, {100, -1000, 80, 20}, 0, true, 100, 8, 464, 1008},
        {"an option menu just taller than the margins leave is cut", 8, 24, {100, 10, 80, 20}, 0, true, 100, 8, 464,
         0},
        {"an option menu in the Windows 95 look is kept", 8, 80, {100, 150, 80, 20}, LOOK_WIN95, true, 100, 8, 464,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lookAndFeel = c.look;
        mouseX = c.over.x;
        mouseY = c.over.y;
        makeMenu(c.items);
        const uint16_t full = menu->getRect().height;
        EXPECT_EQ(openAndFit(c.mode, c.over), c.kept);
        const CXRect &r = menu->getRect();
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(menu->getMenuScroll(), c.scroll);
        EXPECT_EQ(menu->getFullMenuHeight(), full);
        EXPECT_EQ(menu->isMenuCut(), c.height < full);
        if (c.kept) {
            EXPECT_EQ(menu->getMinHeight(), c.height);
            EXPECT_EQ(menu->getMaxHeight(), c.height);
            EXPECT_EQ(menu->getCurrentCard()->getRect().height, c.height);
        }
        // The items moved with the scroll.
        EXPECT_EQ(items.back()->getRect().y, BORDER + (c.items - 1) * ITEM_HEIGHT - c.scroll);
        menu->close();
        delete menu;
        menu = nullptr;
        items.clear();
    }
}

TEST_F(MenuScroll, ATallOptionMenuKeepsItsCurrentItemOverTheButton) {
    makeMenu(80);
    // Item 60's middle over the button's middle at 140, as the button asks.
    const int32_t offset = menu->menuItemOffset(60, 0);
    const CXRect over{100, int16_t(140 - offset), 80, 20};
    ASSERT_TRUE(openAndFit(8, over));
    const CXRect &item = items[59]->getRect();
    EXPECT_EQ(menu->getRect().y + item.y + item.height / 2, 140);
    EXPECT_GE(item.y, CXStack::menuArrowStrip);
    EXPECT_LE(item.y + item.height, menu->getRect().height - CXStack::menuArrowStrip);
}

TEST_F(MenuScroll, ClosingAndANewRectangleGiveTheScrollBack) {
    makeMenu(80);
    const uint16_t full = menu->getRect().height;
    ASSERT_TRUE(openAndFit(7, CXRect{200, 300, 0, 0}));
    ASSERT_EQ(menu->scrollMenu(200), 200);
    menu->close();
    EXPECT_EQ(menu->getRect().height, full);
    EXPECT_EQ(menu->getMenuScroll(), 0);
    EXPECT_EQ(menu->getFullMenuHeight(), 0);
    EXPECT_EQ(items[0]->getRect().y, BORDER);
    EXPECT_EQ(menu->getCurrentCard()->getRect().height, full);

    // Opened again, it is cut again from its full height.
    ASSERT_TRUE(openAndFit(7, CXRect{200, 300, 0, 0}));
    EXPECT_EQ(menu->getFullMenuHeight(), full);
    ASSERT_EQ(menu->scrollMenu(100), 100);
    menu->setRect(CXRect{200, 8, MENU_WIDTH, 300});
    EXPECT_EQ(menu->getMenuScroll(), 0);
    EXPECT_EQ(items[0]->getRect().y, BORDER);
    EXPECT_FALSE(menu->isMenuCut()) << "the new height is all the menu has";
}

TEST_F(MenuScroll, ScrollingMovesTheItemsWithinTheMenusEnds) {
    openCutMenu();
    const int32_t most = 404;
    const struct Case {
        const char *name;
        int32_t from, by, moved;
    } cases[] = {
        {"down", 0, 60, 60},
        {"up", 100, -40, -40},
        {"up past the top: to the top", 30, -100, -30},
        {"down past the end: to the end", most - 10, 50, 10},
        {"at the end: stays", most, 20, 0},
        {"at the top: stays", 0, -20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        menu->scrollMenu(c.from - menu->getMenuScroll());
        ASSERT_EQ(menu->getMenuScroll(), c.from);
        EXPECT_EQ(menu->scrollMenu(c.by), c.moved);
        EXPECT_EQ(menu->getMenuScroll(), c.from + c.moved);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->getRect().y, BORDER + int32_t(i) * ITEM_HEIGHT - menu->getMenuScroll());
    }
    // Hit testing follows the items: the point at 50 is now over another.
    menu->scrollMenu(-menu->getMenuScroll());
    menu->onMouseMove(10, 50);
    CXObject *before = litItem();
    menu->scrollMenu(40);
    menu->onMouseMove(10, 51);
    EXPECT_NE(litItem(), before);
    EXPECT_EQ(litItem(), items[4]);
}

TEST_F(MenuScroll, AMenuThatFitsNeverScrolls) {
    makeMenu(5);
    ASSERT_TRUE(openAndFit(7, CXRect{200, 100, 0, 0}));
    EXPECT_FALSE(menu->isMenuCut());
    EXPECT_EQ(menu->scrollMenu(20), 0);
    menu->onMouseMove(10, int16_t(menu->getRect().height - BORDER - 1));
    EXPECT_EQ(menu->getMenuScrollState(), CXStack::MENU_SCROLL_NONE);
    EXPECT_EQ(timers(), 0);
    EXPECT_EQ(litItem(), items.back());
}

// A menu of 504 pixels shown in 100: the pointer in the top 8 pixels (when
// scrolled) or above the window, in the bottom 16 (when more lies below) or
// below the window scrolls it, at once by the first item's height and on
// with the timer; the focused item is brought between the arrow strips.
TEST_F(MenuScroll, EdgesAndFocusScrollACutMenu) {
    openCutMenu();
    const int32_t most = 404, step = ITEM_HEIGHT;
    const struct Edge {
        const char *name;
        int32_t scroll;
        int16_t x, y;
        uint8_t state;
        int32_t after;
    } edges[] = {
        {"in the bottom band: down", 0, 10, 90, CXStack::MENU_SCROLL_DOWN, step},
        {"the first row of the bottom band", 40, 10, 84, CXStack::MENU_SCROLL_DOWN, 40 + step},
        {"just above the bottom band: stays", 40, 10, 83, CXStack::MENU_SCROLL_NONE, 40},
        {"below the window: fast down", 40, 10, 130, CXStack::MENU_SCROLL_FAST_DOWN, 40 + step},
        {"in the top band: up", 48, 10, 3, CXStack::MENU_SCROLL_UP, 48 - step},
        {"the last row of the top band", 48, 10, 7, CXStack::MENU_SCROLL_UP, 48 - step},
        {"just below the top band: stays", 48, 10, 8, CXStack::MENU_SCROLL_NONE, 48},
        {"above the window: fast up", 48, 10, -20, CXStack::MENU_SCROLL_FAST_UP, 48 - step},
        {"the top band at the top: stays", 0, 10, 2, CXStack::MENU_SCROLL_NONE, 0},
        {"above the window at the top: stays", 0, 10, -5, CXStack::MENU_SCROLL_NONE, 0},
        {"the bottom band at the end: stays", most, 10, 95, CXStack::MENU_SCROLL_NONE, most},
        {"near the end: only to the end", most - 5, 10, 95, CXStack::MENU_SCROLL_NONE, most},
        {"beside the window: stays", 48, -3, 95, CXStack::MENU_SCROLL_NONE, 48},
        {"right of the window: stays", 48, 80, -20, CXStack::MENU_SCROLL_NONE, 48},
    };
    for (const Edge &c : edges) {
        SCOPED_TRACE(c.name);
        menu->onMouseMove(10, 50);
        menu->scrollMenu(c.scroll - menu->getMenuScroll());
        menu->onMouseMove(c.x, c.y);
        EXPECT_EQ(menu->getMenuScroll(), c.after);
        EXPECT_EQ(menu->getMenuScrollState(), c.state);
        EXPECT_EQ(timers(), c.state == CXStack::MENU_SCROLL_NONE ? 0 : 1);
        if (c.state != CXStack::MENU_SCROLL_NONE) {
            EXPECT_EQ(litItem(), nullptr) << "no item lights while it scrolls";
        }
    }

    const struct Span {
        const char *name;
        int32_t scroll;
        size_t item;  // 0-based
        int32_t expected;
    } spans[] = {
        // (In a look whose focused controls keep their size.)
        {"between the strips: kept", 40, 3, 40},
        {"below: its bottom on the bottom strip", 0, 6, 2 + 7 * ITEM_HEIGHT + 16 - 100},
        {"above: its top under the top strip", 200, 8, 2 + 8 * ITEM_HEIGHT - 16},
        {"the last: scrolled to the end", 0, 24, most},
        {"the first: back to the top", 300, 0, 0},
        {"the second: just under the top strip", 300, 1, 2 + ITEM_HEIGHT - 16},
    };
    lookAndFeel = LOOK_WIN95;
    for (const Span &c : spans) {
        SCOPED_TRACE(c.name);
        menu->onMouseMove(10, 50);
        menu->scrollMenu(c.scroll - menu->getMenuScroll());
        menu->getCurrentCard()->setKeyFocus(items[c.item]);
        menu->scrollMenuToFocus();
        EXPECT_EQ(menu->getMenuScroll(), c.expected);
    }
}

TEST_F(MenuScroll, TheTimerStepsUntilAnEndOrThePointerLeaves) {
    openCutMenu();
    const int32_t step = ITEM_HEIGHT;
    double dueIn = 0;
    menu->onMouseMove(10, 95);
    ASSERT_EQ(menu->getMenuScroll(), step);
    ASSERT_EQ(timers(&dueIn), 1);
    EXPECT_GT(dueIn, 0.2) << "a slow scroll waits the repeat rate";
    fireTimer();
    EXPECT_EQ(menu->getMenuScroll(), 2 * step);
    EXPECT_EQ(timers(), 1);
    // Below the window it goes fast.
    menu->onMouseMove(10, 120);
    EXPECT_EQ(menu->getMenuScrollState(), CXStack::MENU_SCROLL_FAST_DOWN);
    ASSERT_EQ(timers(&dueIn), 1);
    EXPECT_LT(dueIn, 0.1);
    // Back over the items the timer goes and the item there lights.
    menu->onMouseMove(10, 50);
    EXPECT_EQ(menu->getMenuScrollState(), CXStack::MENU_SCROLL_NONE);
    EXPECT_EQ(timers(), 0);
    const int32_t kept = menu->getMenuScroll();
    fireTimer();
    EXPECT_EQ(menu->getMenuScroll(), kept) << "a timer left over does not scroll";
    ASSERT_NE(litItem(), nullptr);
    EXPECT_LE(litItem()->getRect().y, 50);
    EXPECT_GT(litItem()->getRect().y + ITEM_HEIGHT, 50);

    // Resting in the bottom band the menu goes on to its end, where the
    // scrolling stops and the last item lights under the pointer.
    menu->onMouseMove(10, 95);
    for (int i = 0; i < 40 && timers() > 0; ++i) fireTimer();
    EXPECT_EQ(menu->getMenuScroll(), 404);
    EXPECT_EQ(timers(), 0);
    EXPECT_EQ(menu->getMenuScrollState(), CXStack::MENU_SCROLL_NONE);
    EXPECT_EQ(litItem(), items.back());

    // Up the same way, to the top.
    menu->onMouseMove(10, -10);
    for (int i = 0; i < 40 && timers() > 0; ++i) fireTimer();
    EXPECT_EQ(menu->getMenuScroll(), 0);
    EXPECT_EQ(timers(), 0);

    // Outside the browse tool the timer does nothing; closing cancels it.
    menu->onMouseMove(10, 95);
    const int32_t at = menu->getMenuScroll();
    currentTool = T_POINTER;
    fireTimer();
    EXPECT_EQ(menu->getMenuScroll(), at);
    currentTool = T_BROWSE;
    menu->close();
    EXPECT_EQ(timers(), 0);
}

TEST_F(MenuScroll, ArrowStripsShowWhereMoreLies) {
    openCutMenu();
    const struct Case {
        const char *name;
        int32_t scroll;
        bool top, bottom;
    } cases[] = {
        {"at the top: only the bottom arrow", 0, false, true},
        {"in the middle: both", 200, true, true},
        {"at the end: only the top arrow", 404, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        menu->scrollMenu(c.scroll - menu->getMenuScroll());
        RecordingDC dc;
        menu->drawMenuScrollArrows(dc);
        std::vector<int16_t> strips;
        for (const CXRect &r : dc.fills) {
            EXPECT_EQ(r.width, MENU_WIDTH);
            EXPECT_EQ(r.height, CXStack::menuArrowStrip);
            strips.push_back(r.y);
        }
        std::vector<int16_t> expected;
        if (c.top) expected.push_back(0);
        if (c.bottom) expected.push_back(int16_t(100 - CXStack::menuArrowStrip));
        EXPECT_EQ(strips, expected);
        ASSERT_EQ(dc.polygons.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Each arrow lies in its strip and points away from the items.
            const std::vector<CXPoint> &arrow = dc.polygons[i];
            ASSERT_EQ(arrow.size(), 3u);
            for (const CXPoint &p : arrow) {
                EXPECT_GE(p.y, expected[i]);
                EXPECT_LT(p.y, expected[i] + CXStack::menuArrowStrip);
            }
            const bool up = expected[i] == 0;
            EXPECT_EQ(arrow[2].y < arrow[0].y, up);
        }
    }
    // A menu that fits draws none.
    menu->close();
    ASSERT_TRUE(openAndFit(7, CXRect{10, 10, 0, 0}, 640, 1000));
    ASSERT_FALSE(menu->isMenuCut());
    RecordingDC dc;
    menu->drawMenuScrollArrows(dc);
    EXPECT_TRUE(dc.fills.empty());
}

}  // namespace
