// Menus built from button text: the marks of one line, nesting by tabs,
// the layout of each level, picks, mnemonics and accelerators.
#include "CXMenu.h"

#include "CXMenuTestMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using menutest::CHAR_WIDTH;
using menutest::metrics;

const int32_t ITEM_HEIGHT = metrics().lineHeight + 4;

std::unique_ptr<CXMenu> build(const std::string &text, uint8_t mode = 6, bool disabled = false) {
    return CXMenu::build(text, mode, disabled, metrics());
}

struct LineCase {
    const char *line;
    uint8_t mode;
    const char *name;
    bool separator;
    bool disabled;
    uint16_t mnemonic;
    char accelKey;
    const char *acceleratorText;
};

TEST(MenuText, OneLineMarks) {
    const LineCase cases[] = {
        {"Open", 6, "Open", false, false, 0, 0, ""},
        {"(Close", 6, "Close", false, true, 0, 0, ""},
        {"-", 6, "-", true, true, 0, 0, ""},
        {"(-", 6, "(-", true, true, 0, 0, ""},
        {"--- more", 7, "--- more", true, true, 0, 0, ""},
        {"&File", 6, "File", false, false, 1, 0, ""},
        {"Save &As", 6, "Save As", false, false, 6, 0, ""},
        {"Fish && &Chips", 6, "Fish & Chips", false, false, 8, 0, ""},
        {"A&&B", 6, "A&B", false, false, 0, 0, ""},
        {"Trail&", 6, "Trail", false, false, 0, 0, ""},
        {"Save/s", 6, "Save", false, false, 0, 's', "Ctrl+s"},
        {"Save/S", 6, "Save", false, false, 0, 's', "Ctrl+S"},
        {"and//or", 6, "and/or", false, false, 0, 0, ""},
        {"a//b/q", 6, "a/b", false, false, 0, 'q', "Ctrl+q"},
        {"Save/s", 7, "Save/s", false, false, 0, 0, ""},
        {"Ends/", 6, "Ends/", false, false, 0, 0, ""},
        {"(&Print/p", 6, "Print", false, true, 1, 'p', "Ctrl+p"},
        {"", 6, "", false, false, 0, 0, ""},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        const auto menu = build(c.line, c.mode);
        ASSERT_EQ(menu->getLevels().size(), 1u);
        ASSERT_EQ(menu->level(0).items.size(), 1u);
        const CXMenuItem &item = menu->level(0).items[0];
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.isSeparator(), c.separator);
        EXPECT_EQ(item.isDisabled(), c.disabled);
        EXPECT_EQ(item.mnemonic, c.mnemonic);
        EXPECT_EQ(item.accelKey, c.accelKey);
        EXPECT_EQ(item.acceleratorText, c.acceleratorText);
        EXPECT_EQ(item.flags, c.separator ? MENU_SEPARATOR_FLAGS : MENU_ITEM_FLAGS | (c.disabled ? 0x1000u : 0u));
        EXPECT_EQ(item.height, c.separator ? 2 : ITEM_HEIGHT);
    }
}

TEST(MenuText, MacintoshAcceleratorText) {
    CXMenuMetrics m = metrics();
    m.macintosh = true;
    m.border = 1;
    const auto menu = CXMenu::build("Quit/Q", 6, false, m);
    EXPECT_EQ(menu->level(0).items[0].acceleratorText, "Cmd+Q");
    EXPECT_EQ(menu->level(0).items[0].x, 1);
}

TEST(MenuText, DisabledButtonDisablesEveryItem) {
    const auto menu = build("One\n-\nTwo", 6, true);
    for (const CXMenuItem &item : menu->level(0).items)
        EXPECT_EQ(item.flags, item.isSeparator() ? MENU_SEPARATOR_FLAGS : 0x20157947u) << item.name;
}

// Check and radio marks: one marked line turns every ordinary item into a
// check box item; radio families count the separators of their level.
TEST(MenuText, CheckAndRadioMarks) {
    struct Expect {
        const char *name;
        uint32_t style;
        bool hilited;
        uint16_t family;
    };
    const Expect expected[] = {
        {"Bold", 3, true, 0},  {"Italic", 3, false, 0}, {"Plain", 3, false, 0}, {"-", 7, false, 0},
        {"Left", 4, true, 2},  {"Right", 4, false, 2},  {"-", 7, false, 0},     {"Top", 4, true, 3},
        {"Gone", 3, true, 0},
    };
    const auto menu = build("!cBold\n!nItalic\nPlain\n-\n!rLeft\n!xRight\n-\n!rTop\n(!cGone");
    const auto &items = menu->level(0).items;
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].style(), expected[i].style);
        EXPECT_EQ(items[i].hilited, expected[i].hilited);
        EXPECT_EQ(items[i].family, expected[i].family);
    }
    EXPECT_TRUE(items.back().isDisabled());

    // A mark only in a disabled line still makes room for marks.
    const auto other = build("Plain\n(!cDim");
    EXPECT_EQ(other->level(0).items[0].style(), 3u);
    // A "!" further in a line is no mark; a lone "!" marks the menu but
    // stays a name.
    const auto plain = build("Plain\nBang!");
    EXPECT_EQ(plain->level(0).items[0].style(), 7u);
    const auto lone = build("Plain\n!");
    EXPECT_EQ(lone->level(0).items[0].style(), 3u);
    EXPECT_EQ(lone->level(0).items[1].name, "!");
}

// Nesting by tabs: every item's pick path, in level order.
TEST(MenuText, NestingByTabs) {
    struct Case {
        const char *text;
        size_t levels;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"File\n\tNew\n\tOpen\nQuit", 2, {"File", "Quit", "File|New", "File|Open"}},
        // No item to hang a submenu on: the line stays at the top.
        {"\tFirst\nSecond", 1, {"First", "Second"}},
        // One level per line at most.
        {"A\n\t\t\tB\nC", 2, {"A", "A|B", "C"}},
        {"A\n\t\t\tB\n\t\t\tC", 3, {"A", "A|B", "A|B|C"}},
        {"A\n\tB\n\t\tC\nD", 3, {"A", "D", "A|B", "A|B|C"}},
        // Tabs further in the line count too (the first run).
        {"A\nx\t\ty", 2, {"A", "A|xy"}},
        {"A\n\tB\n\tC\n\t\tD\n\tE\nF\n\tG", 4, {"A", "F", "A|B", "A|C", "A|E", "A|C|D", "F|G"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto menu = build(c.text);
        ASSERT_EQ(menu->getLevels().size(), c.levels);
        std::vector<std::string> paths;
        for (size_t l = 0; l < menu->getLevels().size(); ++l)
            for (size_t i = 0; i < menu->level(l).items.size(); ++i) paths.push_back(menu->pickPath(l, i));
        std::vector<std::string> want = c.paths;
        std::sort(paths.begin(), paths.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(paths, want);
        // Each submenu hangs from an item that opens it as a cascade.
        for (size_t l = 1; l < menu->getLevels().size(); ++l) {
            const CXMenuLevel &level = menu->level(l);
            const CXMenuItem &parent = menu->level(size_t(level.parentLevel)).items[size_t(level.parentItem)];
            EXPECT_EQ(parent.submenu, int32_t(l));
            EXPECT_EQ(parent.style(), 5u);
        }
    }
}

TEST(MenuText, NestingStopsAtThirtyLevels) {
    std::string text;
    for (int depth = 0; depth < 40; ++depth) text += std::string(size_t(depth), '\t') + "L" + std::to_string(depth) + "\n";
    const auto menu = build(text);
    EXPECT_EQ(menu->getLevels().size(), MENU_MAX_LEVEL + 1);
    // The lines past the limit stay in the deepest level.
    EXPECT_EQ(menu->level(MENU_MAX_LEVEL).items.size(), 40u - MENU_MAX_LEVEL);
}

TEST(MenuLayout, ItemsSeparatorsAndWidths) {
    const CXMenuMetrics m = metrics();
    const auto menu = build("Open/o\n-\nQuit");
    const CXMenuLevel &level = menu->level(0);
    const int32_t widest = int32_t(std::string("Open").size() + std::string("Ctrl+o").size()) * CHAR_WIDTH + 8;
    const int32_t width = widest + m.leftMargin + m.rightMargin;
    EXPECT_EQ(level.width, width + 2 * m.border);
    const int32_t ys[] = {m.border, m.border + ITEM_HEIGHT + 2, m.border + ITEM_HEIGHT + 2 + 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(level.items[i].x, m.border);
        EXPECT_EQ(level.items[i].width, width);
        EXPECT_EQ(level.items[i].y, ys[i]) << i;
    }
    EXPECT_EQ(level.height, ys[2] + ITEM_HEIGHT + m.border);

    // Marks take room beyond the left margin.
    const auto marked = build("!cOpen");
    EXPECT_EQ(marked->level(0).width, 4 * CHAR_WIDTH + 2 * m.leftMargin + 13 + m.rightMargin + 2 * m.border);

    // A parent is widened to show its name and the submenu arrow.
    const auto nested = build("A\n\tChild\nParent\n\tX");
    EXPECT_EQ(nested->level(0).width, 6 * CHAR_WIDTH + 16 + m.leftMargin + m.rightMargin + 2 * m.border);

    // A Macintosh option menu is as wide as its button without the
    // indicator.
    CXMenuMetrics mac = m;
    mac.macintosh = true;
    mac.buttonWidth = 200;
    mac.buttonHeight = 20;
    EXPECT_EQ(CXMenu::build("a", 8, false, mac)->level(0).width, 200 - 20 - 12 + 2 * m.border);
    EXPECT_EQ(CXMenu::build("a", 7, false, mac)->level(0).width, CHAR_WIDTH + m.leftMargin + m.rightMargin + 2 * m.border);
}

// A menu taller than 16-bit coordinates places what fits and never wraps
// an item to a negative or overlapping place.
TEST(MenuLayout, TallMenuDoesNotWrap) {
    std::string text;
    const int lines = 3000;
    for (int i = 0; i < lines; ++i) text += "Item" + std::to_string(i) + "\n";
    const auto menu = build(text);
    const CXMenuLevel &level = menu->level(0);
    ASSERT_EQ(level.items.size(), size_t(lines) + 1);
    EXPECT_LE(level.height, INT16_MAX);
    int32_t bottom = 0;
    size_t placed = 0;
    for (const CXMenuItem &item : level.items) {
        if (item.height == 0) continue;
        ++placed;
        EXPECT_GE(item.y, bottom);
        bottom = item.y + item.height;
    }
    EXPECT_LE(bottom + metrics().border, INT16_MAX);
    EXPECT_EQ(placed, size_t((INT16_MAX - 2 * metrics().border) / ITEM_HEIGHT));
}

TEST(MenuPick, Accelerators) {
    const auto menu = build("&File\n&Edit\n(&Gone\nSub\n\t&Deep/d");
    size_t level = 9, item = 9;
    ASSERT_TRUE(menu->findAccelerator('D', level, item));
    EXPECT_EQ(menu->pickPath(level, item), "Sub|Deep");
    EXPECT_FALSE(menu->findAccelerator('q', level, item));
}

} // namespace
