// Where menu levels open on the screen and how they are hit and scrolled:
// fitting a level onto the screen, cascades beside their item, points
// mapped through a scrolled level; and the menu lines that enable, disable,
// hilite and unhilite rewrite.
#include "CXMenu.h"

#include "CXMenuTestMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using menutest::metrics;

// In a level without separators, item i starts at 2 + 16 * i, the 2 being the border above the
// first item. The expected positions below are built on this.
constexpr int32_t ITEM_HEIGHT = 16;  // line height + 4

// lines(3) gives "Item 1\nItem 2\nItem 3". No newline ends the text, so the menu gets exactly
// count items, and the item at index i is named i + 1.
std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::string("Item ") + std::to_string(i);
    return text;
}

TEST(MenuPlace, FitsOnTheScreen) {
    const struct Case {
        const char *name;
        // A level past an edge is moved back: x = 640 - 100 = 540, y = 480 - 50 = 430. One too
        // large starts at 0, and then its height is cut to the screen while its width stays as
        // asked. A screen size of 0 sets no limit.
        int32_t x, y, width, height, screenWidth, screenHeight;
        CXRect expected;
    } cases[] = {
        {"fits", 10, 20, 100, 50, 640, 480, {10, 20, 100, 50}},
        {"past the right edge", 600, 20, 100, 50, 640, 480, {540, 20, 100, 50}},
        {"past the bottom", 10, 450, 100, 50, 640, 480, {10, 430, 100, 50}},
        {"left of the screen", -30, -5, 100, 50, 640, 480, {0, 0, 100, 50}},
        {"wider than the screen", 50, 0, 700, 50, 640, 480, {0, 0, 700, 50}},
        {"taller than the screen", 10, 100, 100, 900, 640, 480, {10, 0, 100, 480}},
        {"no screen: as asked", 600, 450, 100, 50, 0, 0, {600, 450, 100, 50}},
        // Far beyond 16-bit coordinates: clamped, never wrapped.
        {"huge", 100, 100, 20, 100000, 0, 0, {100, 100, 20, 65535}},
        {"huge on a screen", 100, 100, 20, 100000, 640, 480, {100, 0, 20, 480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes go in as 32-bit values and come out in a 16-bit rectangle. A height of 100000
        // must end at 65535; plain truncation would give 34464.
        const CXRect r = CXMenu::fitOnScreen(c.x, c.y, c.width, c.height, c.screenWidth, c.screenHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(MenuPlace, CascadeOpensBesideItsItem) {
    // Three levels: the top one, then the submenus of File and Edit.
    auto menu = CXMenu::build("File\n\tNew\n\tOpen\nEdit\n\tCut", 6, false, metrics());
    ASSERT_EQ(menu->getLevels().size(), 3u);
    const CXMenuLevel &top = menu->level(0);
    CXMenuShown parent;
    parent.level = 0;
    parent.place = CXRect{100, 50, uint16_t(top.width), uint16_t(top.height)};
    const struct Case {
        const char *name;
        size_t item;
        // The last case leaves only 10 pixels to the right of the parent, so the submenu opens on
        // the left with its right edge at the parent's x of 100.
        int32_t screenWidth;
        // A scrolled parent draws its items higher, so the submenu moves up by the same amount: 50
        // + 16 - 10 = 56 for the second item.
        int32_t scroll;
        int32_t x, y;
    } cases[] = {
        // The submenu's first item lies level with its cascade item.
        {"first item, room on the right", 0, 640, 0, 100 + top.width, 50},
        {"second item", 1, 640, 0, 100 + top.width, 50 + ITEM_HEIGHT},
        {"parent scrolled", 1, 640, 10, 100 + top.width, 50 + ITEM_HEIGHT - 10},
        {"no room on the right", 0, 100 + top.width + 10, 0, 100 - menu->level(1).width, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        parent.scroll = c.scroll;
        const CXRect r = menu->cascadePlace(parent, c.item, c.screenWidth, 480);
        // The size must come from the level that the item's own submenu index names, since File
        // and Edit open different ones.
        const CXMenuLevel &sub = menu->level(size_t(top.items[c.item].submenu));
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.width, sub.width);
        EXPECT_EQ(r.height, sub.height);
    }
}

TEST(MenuPlace, PointsHitItemsThroughTheScroll) {
    // Items 0 to 19 are plain lines, 20 is the separator and 21 the disabled item.
    auto menu = CXMenu::build(lines(20) + "\n-\n(Off", 6, false, metrics());
    const CXMenuLevel &level = menu->level(0);
    CXMenuShown shown;
    // Only five items high, 80 pixels, so the level is cut and most items can be reached only by
    // scrolling.
    shown.place = CXRect{200, 100, uint16_t(level.width), uint16_t(5 * ITEM_HEIGHT)};
    const struct Case {
        const char *name;
        int32_t scroll, x, y;
        // Kept apart from the item: the border, a separator and a disabled item are inside the
        // level yet give -1, while a point off the level gives -1 and false.
        bool inside;
        int32_t item;
    } cases[] = {
        {"first item", 0, 210, 100 + 2 + 1, true, 0},
        {"the border above it", 0, 210, 100, true, -1},
        {"third item", 0, 210, 100 + 2 + 2 * ITEM_HEIGHT + 5, true, 2},
        {"scrolled by one item", ITEM_HEIGHT, 210, 100 + 2 + 5, true, 1},
        {"scrolled to the end", 16 * ITEM_HEIGHT, 210, 100 + 2 + 5, true, 16},
        {"left of the level", 0, 199, 110, false, -1},
        {"below the cut place", 0, 210, 100 + 5 * ITEM_HEIGHT, false, -1},
        {"on the separator", 300, 210, 100 + level.items[20].y + 1 - 300, true, -1},
        {"on the disabled item", 300, 210, 100 + level.items[21].y + 3 - 300, true, -1},
        {"the item above them", 300, 210, 100 + level.items[19].y + 3 - 300, true, 19},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown.scroll = c.scroll;
        bool inside = false;
        // The scroll is added to the point's offset in the level. Scrolled by 256, a point 7
        // pixels down lies at 263, and (263 - 2) / 16 gives item 16.
        EXPECT_EQ(menu->itemAtScreen(shown, c.x, c.y, inside), c.item);
        EXPECT_EQ(inside, c.inside);
    }
}

TEST(MenuPlace, ScrollKeepsAnItemInView) {
    auto menu = CXMenu::build(lines(20), 6, false, metrics());
    CXMenuShown shown;
    shown.place = CXRect{0, 0, 100, uint16_t(4 * ITEM_HEIGHT)};
    // The furthest scroll puts the level's bottom at the bottom of the place, which shows four
    // items.
    const int32_t most = menu->level(0).height - 4 * ITEM_HEIGHT;
    EXPECT_EQ(menu->maxScroll(shown), most);
    const struct Case {
        const char *name;
        int32_t scroll;
        size_t item;
        // The scroll changes only as far as needed. Item 6 ends at 2 + 7 * 16 = 114, so 114 - 64 =
        // 50 just shows it from above; item 3 starts at 2 + 3 * 16 = 50, so coming from below also
        // stops at 50.
        int32_t expected;
    } cases[] = {
        {"already in view", 0, 1, 0},
        {"below: its bottom at the bottom", 0, 6, 2 + 7 * ITEM_HEIGHT - 4 * ITEM_HEIGHT},
        {"above: its top at the top", 10 * ITEM_HEIGHT, 3, 2 + 3 * ITEM_HEIGHT},
        {"the last: its bottom at the bottom", 0, 19, 2 + 20 * ITEM_HEIGHT - 4 * ITEM_HEIGHT},
        {"scrolled past the end: back to the end", most + 50, 19, most},
        {"no such item: kept", 33, 40, 33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown.scroll = c.scroll;
        EXPECT_EQ(menu->scrollToShow(shown, c.item), c.expected);
    }
    CXMenuShown fits = shown;
    // With the whole level showing there is nothing to scroll, so the limit is 0.
    fits.place.height = uint16_t(menu->level(0).height);
    EXPECT_EQ(menu->maxScroll(fits), 0);
}

TEST(MenuPlace, ItemCentreOfTheCurrentItem) {
    auto menu = CXMenu::build("One\nTwo\n-\nThree", 8, false, metrics());
    // Items count from 1 here, as in menuHistory: the first centre is 2 + 8 = 10 and the second
    // 26. The separator takes a number too, so Three is 4. Numbers 0 and 5 name no item and give
    // -1.
    EXPECT_EQ(menu->itemCentre(1, -1), 2 + ITEM_HEIGHT / 2);
    EXPECT_EQ(menu->itemCentre(2, -1), 2 + ITEM_HEIGHT + ITEM_HEIGHT / 2);
    EXPECT_EQ(menu->itemCentre(4, -1), menu->level(0).items[3].y + ITEM_HEIGHT / 2);
    EXPECT_EQ(menu->itemCentre(0, -1), -1);
    EXPECT_EQ(menu->itemCentre(5, -1), -1);
}

TEST(MenuLines, MarksChangeOnTheLinesOfTheRange) {
    const std::string text = "Open\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\tSub";
    // Byte offsets of the lines in text.
    const size_t open = 0, close = 5, separator = 12, bold = 14, left = 21, right = 28, sub = 36;
    const struct Case {
        const char *name;
        // A range need not cover whole lines: bytes 2 to 8 touch Open and Close and mark both, and
        // an empty range still marks the line it lies in.
        size_t start, end;
        CXMenuLineChange change;
        // Null means the text must come back unchanged, as when a disabled line is disabled again.
        const char *expected;
    } cases[] = {
        {"disable one", open, open + 4, CXMenuLineChange::DISABLE, "(Open\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\tSub"},
        {"disable a disabled one", close, close + 6, CXMenuLineChange::DISABLE, nullptr},
        {"enable a disabled one", close, close + 6, CXMenuLineChange::ENABLE, "Open\nClose\n-\n!cBold\n!rLeft\n!uRight\n\tSub"},
        {"a separator stays", separator, separator + 1, CXMenuLineChange::ENABLE, nullptr},
        {"uncheck", bold, bold + 6, CXMenuLineChange::UNHILITE, "Open\n(Close\n-\n!nBold\n!rLeft\n!uRight\n\tSub"},
        {"radio off", left, left + 6, CXMenuLineChange::UNHILITE, "Open\n(Close\n-\n!cBold\n!uLeft\n!uRight\n\tSub"},
        {"radio on", right, right + 7, CXMenuLineChange::HILITE, "Open\n(Close\n-\n!cBold\n!rLeft\n!rRight\n\tSub"},
        {"check a plain line", open, open + 4, CXMenuLineChange::HILITE, "!cOpen\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\tSub"},
        {"check keeps the disabling", close, close + 6, CXMenuLineChange::HILITE, "Open\n(!cClose\n-\n!cBold\n!rLeft\n!uRight\n\tSub"},
        {"unhilite a plain line", open, open + 4, CXMenuLineChange::UNHILITE, nullptr},
        {"tabs stay in front", sub, sub + 4, CXMenuLineChange::DISABLE, "Open\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\t(Sub"},
        {"a range over two lines", open + 2, close + 3, CXMenuLineChange::DISABLE,
         "(Open\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\tSub"},
        {"an empty range in a line", bold + 2, bold + 2, CXMenuLineChange::DISABLE,
         "Open\n(Close\n-\n(!cBold\n!rLeft\n!uRight\n\tSub"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Marks have a fixed order: tabs, then "(", then the "!" mark. So hiliting "(Close" gives
        // "(!cClose". Unhiliting turns "!c" into "!n" and "!r" into "!u", which keeps the item's
        // kind.
        EXPECT_EQ(CXMenu::markLines(text, c.start, c.end, c.change), c.expected ? c.expected : text);
    }
}

TEST(MenuLines, MarkedTextBuildsTheItems) {
    // Bytes 5 to 9 are "Save", so build gets "Open\n(Save". This ties the two together: the mark
    // that markLines writes has to be one that build reads.
    auto menu = CXMenu::build(CXMenu::markLines("Open\nSave", 5, 9, CXMenuLineChange::DISABLE), 6, false, metrics());
    ASSERT_EQ(menu->level(0).items.size(), 2u);
    EXPECT_FALSE(menu->level(0).items[0].isDisabled());
    EXPECT_TRUE(menu->level(0).items[1].isDisabled());
    // The "(" disables the item and must not become part of its name.
    EXPECT_EQ(menu->level(0).items[1].name, "Save");
}

}  // namespace
