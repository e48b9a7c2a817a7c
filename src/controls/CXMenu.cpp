// Builds a menu from a button's text, one item per line with its marks,
// lays out each level as its menu stack shows it, and answers the picks.
#include "CXMenu.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

constexpr uint8_t MODE_PULLDOWN = 6;
constexpr uint8_t MODE_OPTION = 8;
constexpr uint32_t STYLE_CHECKBOX = 3;
constexpr uint32_t STYLE_RADIO = 4;
constexpr uint32_t STYLE_MENU = 5;
constexpr uint32_t FLAG_DISABLED = 0x1000;
// Room for a check or radio mark beyond the left margin.
constexpr int32_t MARK_ROOM = 13;
constexpr int32_t ACCELERATOR_GAP = 8;
constexpr int32_t SUBMENU_ARROW_ROOM = 16;

// The cast matters: passing a negative char to std::tolower is undefined, and bytes above 127 are
// negative where char is signed.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Replaces the low three bits alone, so the remaining flags survive: 0x20156947 with style 3
// becomes 0x20156943.
void setStyle(CXMenuItem &item, uint32_t style) { item.flags = (item.flags & ~0x7u) | style; }

// The views point into the caller's text, which must outlive them. Empty text gives one empty line
// and a final newline gives a last empty line, so the result has at least one entry.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Whether some line starts with a mark ("!" or "(!"), tabs aside: then every
// ordinary item leaves room for one.
bool anyMarked(const std::vector<std::string_view> &lines) {
    for (std::string_view line : lines) {
        const size_t first = line.find_first_not_of('\t');
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line.rfind("!", 0) == 0 || line.rfind("(!", 0) == 0) return true;
    }
    return false;
}

// The first run of tabs, removed; answers its length.
size_t takeTabs(std::string &line) {
    // The run need not open the line, and its length is the wanted depth: two tabs before "Cut"
    // give 2 and leave "Cut".
    const size_t start = line.find('\t');
    if (start == std::string::npos) return 0;
    size_t end = line.find_first_not_of('\t', start);
    if (end == std::string::npos) end = line.size();
    line.erase(start, end - start);
    return end - start;
}

// mnemonic: { "&&" | other } "&" letter.  Answers the letter's 1-based
// position, 0 when there is none.
uint16_t takeMnemonic(std::string &name) {
    // Erasing one "&" of a pair leaves the other at i, and the loop then steps past it, so it
    // can't be taken for a mnemonic mark. "A&&B&C" becomes "A&BC" and answers 4, the place of C. A
    // lone "&" at the end is removed and answers 0.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '&') continue;
        if (i + 1 < name.size() && name[i + 1] == '&') {
            name.erase(i, 1);
            continue;
        }
        name.erase(i, 1);
        return i < name.size() && i < UINT16_MAX ? uint16_t(i + 1) : 0;
    }
    return 0;
}

// accelerator: { "//" | other } "/" key.  Answers the key as written, 0
// when there is none; a lone "/" at the end stays.
char takeAccelerator(std::string &name) {
    // Works as takeMnemonic does, with "//" standing for a plain slash: "A//B/C" answers C and
    // leaves "A/B". The bound i + 1 keeps the key lookup inside the name.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != '/') continue;
        if (name[i + 1] == '/') {
            name.erase(i, 1);
            continue;
        }
        const char key = name[i + 1];
        name.erase(i, 2);
        return key;
    }
    return 0;
}

} // namespace

// Working state of one build. Each line goes through addLine, which moves to the line's depth and
// appends an item to the deepest open level; a level is measured and placed when it closes. Levels
// close deepest first, so a submenu can still restyle its parent item and widen the level above
// before that one is laid out. Levels are held by index because menu.levels may reallocate as it
// grows.
struct CXMenu::Builder {
    CXMenu &menu;
    const CXMenuMetrics &metrics;
    uint8_t mode;
    uint32_t itemFlags;
    bool marked;
    std::vector<size_t> open; // the open levels, level 0 first

    int32_t width(std::string_view text) const { return metrics.textWidth ? metrics.textWidth(text) : 0; }

    CXMenuLevel &current() { return menu.levels[open.back()]; }

    // The level opens under the last item of the current one.
    void openLevel() {
        CXMenuLevel level;
        level.parentLevel = int32_t(open.back());
        // Needs an item in the current level; moveToDepth checks for one before it opens a level.
        level.parentItem = int32_t(current().items.size() - 1);
        menu.levels.push_back(std::move(level));
        open.push_back(menu.levels.size() - 1);
    }

    // Follows the wanted depth: at most one new level per line, as many
    // closed as it takes.
    void moveToDepth(size_t depth) {
        // The current depth is open.size() - 1. With "A" at level 0, a next line with three tabs
        // lands in level 1. A first line with tabs stays at level 0, having no item to open under.
        if (depth > open.size() - 1 && open.size() - 1 < MENU_MAX_LEVEL && !current().items.empty())
            openLevel();
        while (depth < open.size() - 1) closeLevel();
    }

    void addLine(std::string_view source, uint32_t lineNumber) {
        std::string copy(source);
        moveToDepth(takeTabs(copy));
        // Taken after moveToDepth, since opening a level can reallocate menu.levels and leave an
        // earlier reference dangling.
        CXMenuLevel &level = current();
        CXMenuItem item;
        item.line = lineNumber;
        item.flags = itemFlags;
        if (copy.rfind("-", 0) == 0 || copy.rfind("(-", 0) == 0) {
            item.separator = true;
            item.flags = MENU_SEPARATOR_FLAGS;
            item.height = 2;
            item.name = copy;
            // A separator ends a radio family: radio items before the first one in a level get
            // family 1, those after it family 2.
            ++level.familyCounter;
            level.items.push_back(std::move(item));
            return;
        }
        item.height = metrics.lineHeight + 4;
        // A default that gives unmarked items the same room as marked ones; a radio mark below, or
        // a submenu at closing, replaces it.
        if (marked) setStyle(item, STYLE_CHECKBOX);
        // Tested before the "!" marks, so both can apply: "(!cBold" is a disabled, checked "Bold".
        if (copy.rfind("(", 0) == 0) {
            item.flags |= FLAG_DISABLED;
            copy.erase(0, 1);
        }
        if (copy.size() >= 2 && copy[0] == '!') {
            const char mark = copy[1];
            if (mark == 'c') {
                item.hilited = true;
            } else if (mark != 'n') {
                // Letters other than c and n make a radio item, and r alone makes it a hilited
                // one.
                setStyle(item, STYLE_RADIO);
                item.family = level.familyCounter;
                item.hilited = mark == 'r';
            }
            copy.erase(0, 2);
        }
        // Runs once the marks are gone, so they don't count in the letter's position.
        item.mnemonic = takeMnemonic(copy);
        // In other modes a slash stays in the name as written.
        if (mode == MODE_PULLDOWN) {
            if (const char key = takeAccelerator(copy)) {
                // The key is lowered for lookup while the shown text keeps its case: "Save/S"
                // gives 's' and "Ctrl+S", or "Cmd+S" in the Macintosh look.
                item.accelKey = lower(key);
                item.acceleratorText = (metrics.macintosh ? "Cmd+" : "Ctrl+") + std::string(1, key);
            }
        }
        item.name = std::move(copy);
        int32_t shown = width(item.name);
        // A name 30 wide with an accelerator 36 wide needs 30 + 36 + 8 = 74.
        if (!item.acceleratorText.empty()) shown += width(item.acceleratorText) + ACCELERATOR_GAP;
        level.widest = std::max(level.widest, shown);
        level.items.push_back(std::move(item));
    }

    bool hasMarks(const CXMenuLevel &level) const {
        return std::any_of(level.items.begin(), level.items.end(), [](const CXMenuItem &item) {
            return !item.separator && (item.style() == STYLE_CHECKBOX || item.style() == STYLE_RADIO);
        });
    }

    // Lays out the deepest open level and closes it; a submenu makes its
    // parent a cascade item and widens the level above to fit it.
    void closeLevel() {
        const size_t index = open.back();
        open.pop_back();
        CXMenuLevel &level = menu.levels[index];
        int32_t levelWidth = level.widest + metrics.leftMargin + metrics.rightMargin;
        // With margins of 4 and a widest item of 50, the level is 58 wide without marks and 58 + 4
        // + 13 = 75 with them.
        if (hasMarks(level)) levelWidth += metrics.leftMargin + MARK_ROOM;
        if (metrics.macintosh && mode == MODE_OPTION && index == 0)
            levelWidth = std::max(levelWidth, metrics.buttonWidth - metrics.buttonHeight - 12);
        // Leaves space for both borders, so the full level width stays within 16 bits: a border of
        // 2 allows at most 32763 here.
        levelWidth = std::clamp<int32_t>(levelWidth, 0, INT16_MAX - 2 * metrics.border);
        placeItems(level, levelWidth);
        // Level 0 has no parent item to update.
        if (level.parentLevel < 0) return;
        CXMenuLevel &above = menu.levels[size_t(level.parentLevel)];
        CXMenuItem &parent = above.items[size_t(level.parentItem)];
        parent.submenu = int32_t(index);
        // This drops a check or radio style, so the parent no longer counts in hasMarks when its
        // own level closes.
        if (!parent.separator) setStyle(parent, STYLE_MENU);
        above.widest = std::max(above.widest, width(parent.name) + SUBMENU_ARROW_ROOM);
    }

    // Items from the top; a menu taller than 16-bit coordinates hold stops
    // placing items rather than wrapping them to negative places.
    void placeItems(CXMenuLevel &level, int32_t levelWidth) {
        const int32_t border = metrics.border;
        // With a border of 2, an item 16 high, a separator and another such item lie at y 2, 20
        // and 24: the separator takes its height of 2 plus a gap of 2 on either side. The level is
        // then 42 high.
        int64_t y = border;
        for (CXMenuItem &item : level.items) {
            const int32_t gap = item.separator ? 2 : 0;
            const int32_t height = item.height;
            item.x = border;
            item.width = levelWidth;
            if (y + gap + height + border > INT16_MAX) {
                item.y = INT16_MAX;
                item.height = 0;
                // y stays where it was, so items left out add nothing to the level's height.
                continue;
            }
            item.y = int32_t(y + gap);
            y += height + 2 * gap;
        }
        level.width = levelWidth + 2 * border;
        level.height = int32_t(y + border);
    }
};

std::unique_ptr<CXMenu> CXMenu::build(std::string_view text, uint8_t menuMode, bool buttonDisabled,
                                      const CXMenuMetrics &metrics) {
    auto menu = std::make_unique<CXMenu>();
    const std::vector<std::string_view> lines = splitLines(text);
    // The values follow the member order of Builder. The open list starts with index 0, so level 0
    // must be added before the first line is.
    Builder builder{*menu, metrics, menuMode, MENU_ITEM_FLAGS | (buttonDisabled ? FLAG_DISABLED : 0),
                    anyMarked(lines), {0}};
    menu->levels.emplace_back();
    // Item lines count from 1, empty lines and separators included.
    for (size_t i = 0; i < lines.size(); ++i) builder.addLine(lines[i], uint32_t(i + 1));
    while (!builder.open.empty()) builder.closeLevel();
    return menu;
}

std::string CXMenu::pickPath(size_t levelIndex, size_t itemIndex) const {
    // at() throws std::out_of_range for a bad level or item index. The walk up ends because a
    // parent level is created before its submenus and so has a smaller index. "Open" under "File"
    // gives "File|Open".
    std::string path = levels.at(levelIndex).items.at(itemIndex).name;
    for (const CXMenuLevel *level = &levels[levelIndex]; level->parentLevel >= 0;) {
        const CXMenuLevel &above = levels[size_t(level->parentLevel)];
        path = above.items[size_t(level->parentItem)].name + "|" + path;
        level = &above;
    }
    return path;
}

bool CXMenu::findAccelerator(char key, size_t &levelIndex, size_t &itemIndex) const {
    // Items without an accelerator hold 0, so a zero key would match the first of them.
    if (key == 0) return false;
    // Goes level by level, not in text order; with duplicate keys the first match wins. The
    // outputs are left untouched when nothing matches.
    for (size_t l = 0; l < levels.size(); ++l)
        for (size_t i = 0; i < levels[l].items.size(); ++i)
            if (levels[l].items[i].accelKey == lower(key)) {
                levelIndex = l;
                itemIndex = i;
                return true;
            }
    return false;
}

namespace {

// One line's marks changed; tabs before the marks stay in front.
std::string markLine(std::string_view line, CXMenuLineChange change) {
    // For an empty line or one of tabs alone the search gives npos, and min turns that into the
    // line's length.
    const size_t tabs = std::min(line.find_first_not_of('\t'), line.size());
    std::string marks(line.substr(tabs));
    if (marks.rfind("-", 0) == 0 || marks.rfind("(-", 0) == 0) return std::string(line);
    const bool disabled = !marks.empty() && marks[0] == '(';
    // The "(" is set aside so that the marks start at "!", and put back at the end unless the
    // change is ENABLE. Disabling a disabled line therefore doesn't double it.
    if (disabled) marks.erase(0, 1);
    switch (change) {
    case CXMenuLineChange::ENABLE: break;
    case CXMenuLineChange::DISABLE: marks.insert(0, "("); return std::string(line.substr(0, tabs)) + marks;
    case CXMenuLineChange::HILITE:
    case CXMenuLineChange::UNHILITE: {
        const bool on = change == CXMenuLineChange::HILITE;
        if (marks.size() >= 2 && marks[0] == '!') {
            // Keeps the kind of mark while switching its state: hiliting "(!uLeft" gives
            // "(!rLeft", and unhiliting "!cBold" gives "!nBold". An unmarked line gains "!c" when
            // hilited and stays as it is when unhilited.
            const bool radio = marks[1] != 'c' && marks[1] != 'n';
            marks[1] = radio ? (on ? 'r' : 'u') : (on ? 'c' : 'n');
        } else if (on) {
            marks.insert(0, "!c");
        }
        break;
    }
    }
    return std::string(line.substr(0, tabs)) + (disabled && change != CXMenuLineChange::ENABLE ? "(" : "") + marks;
}

} // namespace

std::string CXMenu::markLines(std::string_view text, size_t start, size_t end, CXMenuLineChange change) {
    std::string out;
    out.reserve(text.size() + 4);
    size_t at = 0;
    for (;;) {
        const size_t newline = text.find('\n', at);
        const size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
        // A line overlaps the range, or the empty range sits in it.
        const bool touched = start < end ? (at < end && lineEnd >= start) : (start >= at && start <= lineEnd);
        // Positions refer to the original text, so marks added to earlier lines don't shift the
        // range for later ones. The result may differ in length, and offsets into the old text may
        // not fit it.
        const std::string_view line = text.substr(at, lineEnd - at);
        out += touched ? markLine(line, change) : std::string(line);
        // Leaves before a newline is added, so the result has as many newlines as the text.
        if (newline == std::string_view::npos) break;
        out += '\n';
        at = newline + 1;
    }
    return out;
}
