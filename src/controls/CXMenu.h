// A menu built from a button's text: its items in levels (one level per
// submenu) with their marks, mnemonics and accelerators, laid out as the
// menu stacks show them, and the picks made from it.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The flag words of built items: an ordinary item (rectangle, opaque,
// threeD, visible, left-aligned, traversalOn, autoArm, sharedHilite,
// showName, showHilite, armBorder), and a separator (rectangle,
// showBorder, threeD, visible, disabled).
constexpr uint32_t MENU_ITEM_FLAGS = 0x20156947;
constexpr uint32_t MENU_SEPARATOR_FLAGS = 0x1927;
// Submenus nest this deep at most.
constexpr size_t MENU_MAX_LEVEL = 30;

struct CXMenuItem {
    std::string name;
    uint32_t flags = MENU_ITEM_FLAGS;
    bool hilited = false;
    // Radio items: the family number within their level.
    uint16_t family = 0;
    // 1-based position of the mnemonic letter in the name, 0 none.
    uint16_t mnemonic = 0;
    // Lower-cased accelerator key (pulldown menus only), 0 none.
    char accelKey = 0;
    std::string acceleratorText;
    // The 1-based line of the text the item came from.
    uint32_t line = 0;
    // The level the item opens as a cascade, -1 none.
    int32_t submenu = -1;
    // The item's place in its level's menu stack; items that would lie
    // beyond 16-bit coordinates are not placed (height 0) and never hit.
    int32_t x = 0, y = 0, width = 0, height = 0;

    bool separator = false;

    bool isSeparator() const { return separator; }
    bool isDisabled() const { return (flags & 0x1000) != 0; }
    uint32_t style() const { return flags & 0x7; }
};

struct CXMenuLevel {
    // Level 0's parent is the menu button itself (-1, -1).
    int32_t parentLevel = -1;
    int32_t parentItem = -1;
    std::vector<CXMenuItem> items;
    uint16_t familyCounter = 1;
    int32_t widest = 0;
    // The size of the level's menu stack.
    int32_t width = 0, height = 0;
};

// What the menu button tells the builder: its font, margins and look.
struct CXMenuMetrics {
    int32_t lineHeight = 12;
    int32_t leftMargin = 4;
    int32_t rightMargin = 4;
    // 1 in the Macintosh look, 2 in the others.
    int32_t border = 2;
    bool macintosh = false;
    // A list is inset by 2 in the Motif look and 1 in the others.
    // The menu button's size (an option menu in the Macintosh look is at
    // least as wide as the button without its indicator).
    int32_t buttonWidth = 0, buttonHeight = 0;
    std::function<int32_t(std::string_view)> textWidth;
};

// What enable, disable, hilite and unhilite do to menu lines.
enum class CXMenuLineChange { ENABLE, DISABLE, HILITE, UNHILITE };

class CXMenu {
public:
    // The menu text with every line that overlaps the byte range [start,
    // end) changed: disabled lines begin with "(", hilited ones carry a
    // check ("!c") or, for radio lines, "!r"; unhilited "!n" (radio "!u").
    // Separators stay as they are.
    static std::string markLines(std::string_view text, size_t start, size_t end, CXMenuLineChange change);

    // Builds the items of text, one per line, in the menu mode; a disabled
    // menu button gives disabled items.  Never fails: unknown marks stay in
    // the item's name.
    static std::unique_ptr<CXMenu> build(std::string_view text, uint8_t menuMode, bool buttonDisabled,
                                         const CXMenuMetrics &metrics);

    const std::vector<CXMenuLevel> &getLevels() const { return levels; }
    const CXMenuLevel &level(size_t n) const { return levels.at(n); }
    // The text a pick reports: the names of the cascade items above the
    // item and its own, joined by "|".
    std::string pickPath(size_t levelIndex, size_t itemIndex) const;
    // The item of any level with that accelerator key (any case): its
    // level and index, false when none.
    bool findAccelerator(char key, size_t &levelIndex, size_t &itemIndex) const;


private:
    struct Builder;
    std::vector<CXMenuLevel> levels;
};
