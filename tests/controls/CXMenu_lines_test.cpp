// The menu lines that enable, disable, hilite and unhilite rewrite, and
// the items a marked text builds.
#include "CXMenu.h"

#include "CXMenuTestMetrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using menutest::metrics;

// Each case starts from the same text, and a null expected text means that nothing changes. A "("
// disables and stands after the tabs but before a "!" mark. Hiliting turns "!u" into "!r" or puts
// "!c" on a plain line; unhiliting turns "!c" into "!n" and "!r" into "!u". Switching one radio
// line on leaves the other radio lines alone.
TEST(MenuLines, MarksChangeOnTheLinesOfTheRange) {
    const std::string text = "Open\n(Close\n-\n!cBold\n!rLeft\n!uRight\n\tSub";
    // Byte offsets of the lines in text.
    const size_t open = 0, close = 5, separator = 12, bold = 14, left = 21, right = 28, sub = 36;
    const struct Case {
        const char *name;
        // The end is exclusive. A range touching part of a line marks the whole line: 2 to 8
        // covers parts of Open and Close, and an empty range at 16 still marks Bold.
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
    // Bytes 5 to 9 are "Save", so the menu is built from "Open\n(Save". The item's name comes out
    // without the mark, which survives as its disabled state.
    auto menu = CXMenu::build(CXMenu::markLines("Open\nSave", 5, 9, CXMenuLineChange::DISABLE), 6, false, metrics());
    ASSERT_EQ(menu->level(0).items.size(), 2u);
    EXPECT_FALSE(menu->level(0).items[0].isDisabled());
    EXPECT_TRUE(menu->level(0).items[1].isDisabled());
    EXPECT_EQ(menu->level(0).items[1].name, "Save");
}

}  // namespace
