// How a menu cut to the screen scrolls at its edges and to its focused
// item, and the menu lines that enable, disable, hilite and unhilite
// rewrite.
#include "CXMenu.h"

#include "CXMenuTestMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using menutest::metrics;


// A menu of 500 pixels in a part of 100, scrolled a step of 16 at a time
// in a band of 8 at either edge.
TEST(MenuPlace, EdgesAndFocusScrollACutMenu) {
    const int32_t shown = 100, full = 500, most = full - shown;
    const struct Case {
        const char *name;
        int32_t scroll, y, expected;
    } edges[] = {
        {"in the bottom band: a step down", 0, 95, 16},
        {"the last row of the bottom band", 32, 99, 48},
        {"just above the bottom band: stays", 32, 91, 32},
        {"in the top band: a step up", 48, 3, 32},
        {"the first row of the top band", 48, 0, 32},
        {"just below the top band: stays", 48, 8, 48},
        {"the top band at the top: stays", 0, 2, 0},
        {"the bottom band near the end: only to the end", most - 5, 97, most},
        {"outside the part: stays", 48, 100, 48},
        {"above the part: stays", 48, -1, 48},
    };
    for (const Case &c : edges) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CXMenu::scrollAtEdge(c.scroll, c.y, shown, full, 16, 8), c.expected);
    }
    EXPECT_EQ(CXMenu::scrollAtEdge(0, 95, 100, 100, 16, 8), 0) << "a menu that fits never scrolls";
    EXPECT_EQ(CXMenu::scrollAtEdge(0, 95, 100, 60, 16, 8), 0) << "nor one shorter than its part";
    const struct Span {
        const char *name;
        int32_t scroll, top, height, expected;
    } spans[] = {
        {"in view: kept", 32, 40, 16, 32},
        {"below: its bottom at the bottom", 0, 130, 16, 46},
        {"above: its top at the top", 200, 150, 16, 150},
        {"the last: scrolled to the end", 0, 484, 16, most},
        {"the first: back to the top", 300, 2, 16, 2},
        {"scrolled past the end: back to it", most + 50, most + 60, 16, most},
        {"taller than the part: its top shown", 0, 200, 150, 200},
    };
    for (const Span &c : spans) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CXMenu::scrollToSpan(c.scroll, c.top, c.height, shown, full), c.expected);
    }
}

TEST(MenuLines, MarksChangeOnTheLinesOfTheRange) {
    const std::string text = "Open\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\tSub";
    // Byte offsets of the lines in text.
    const size_t open = 0, close = 5, separator = 12, bold = 14, left = 21, right = 28, sub = 36;
    const struct Case {
        const char *name;
        size_t start, end;
        CXMenuLineChange change;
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
        EXPECT_EQ(CXMenu::markLines(text, c.start, c.end, c.change), c.expected ? c.expected : text);
    }
}

TEST(MenuLines, MarkedTextBuildsTheItems) {
    auto menu = CXMenu::build(CXMenu::markLines("Open\nSave", 5, 9, CXMenuLineChange::DISABLE), 6, false, metrics());
    ASSERT_EQ(menu->level(0).items.size(), 2u);
    EXPECT_FALSE(menu->level(0).items[0].isDisabled());
    EXPECT_TRUE(menu->level(0).items[1].isDisabled());
    EXPECT_EQ(menu->level(0).items[1].name, "Save");
}

}  // namespace
