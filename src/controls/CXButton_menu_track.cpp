// A built menu on the screen: where each level opens (below a pulldown, at
// the pointer for a popup, over the button with the current item for an
// option menu, beside its item for a cascade), the menu windows of the open
// levels, pointer tracking through them with scrolling of menus taller
// than the screen, and the pulldown hand-over along a menu bar (by the
// pointer, by Left, Right and Tab, and by Alt with a mnemonic).
#include "CXButton.h"

#include "CXCard.h"
#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXMenu.h"
#include "CXMenuWindow.h"
#include "CXObjptr.h"
#include "CXStack.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t LOOK_WIN95 = 4;
// The band at the top and bottom edges of a scrolled menu where the
// pointer scrolls it.
constexpr int32_t SCROLL_BAND = 8;

}  // namespace

void CXButton::menuScreenOrigin(int32_t &x, int32_t &y) const {
    x = y = 0;
    const CXStack *stack = const_cast<CXButton *>(this)->getStack();
    if (!stack) return;
    x = stack->getRect().x;
    y = stack->getRect().y;
}

CXRect CXButton::menuTopPlace() const {
    const CXMenuLevel &top = builtMenu->level(0);
    int32_t originX = 0, originY = 0;
    menuScreenOrigin(originX, originY);
    int32_t screenWidth = 0, screenHeight = 0;
    CXMenuWindow::screenSize(screenWidth, screenHeight);
    int32_t x = originX + rect.x, y = originY + rect.y + rect.height;
    switch (menuMode) {
    case MM_POPUP:
        x = originX + lastMouseX;
        y = originY + lastMouseY;
        break;
    case MM_OPTION:
        if (lookAndFeel != LOOK_WIN95) {
            // Past the indicator and the label: the current item opens over
            // the button's middle.
            if (lookAndFeel != LF_MOTIF && rect.width > rect.height) x += 2;
            x += labelWidth;
            y = originY + rect.y + rect.height / 2 - builtMenu->itemCentre(menuHistory, 0);
        }
        break;
    case MM_CASCADE: x = originX + rect.x + rect.width; y = originY + rect.y; break;
    default: break;
    }
    return CXMenu::fitOnScreen(x, y, top.width, builtMenu->openHeight(0), screenWidth, screenHeight);
}

void CXButton::drawMenuWindow(const CXMenuShown &shown) {
    if (shown.window == 0) return;
    CXMenuWindow::draw(shown.window, [this, &shown](CXDC &dc) { drawMenuLevel(dc, shown); });
}

void CXButton::showMenuLevels(size_t deepest) {
    if (!builtMenu || deepest >= builtMenu->getLevels().size()) return;
    // The chain of levels from the top down to the deepest.
    std::vector<size_t> chain;
    for (int32_t at = int32_t(deepest); at >= 0; at = builtMenu->level(size_t(at)).parentLevel)
        chain.insert(chain.begin(), size_t(at));
    size_t kept = 0;
    while (kept < chain.size() && kept < menuShown.size() && menuShown[kept].level == chain[kept]) ++kept;
    hideMenuLevels(kept);
    int32_t screenWidth = 0, screenHeight = 0;
    CXMenuWindow::screenSize(screenWidth, screenHeight);
    for (size_t i = menuShown.size(); i < chain.size(); ++i) {
        CXMenuShown shown;
        shown.level = chain[i];
        if (i == 0) {
            shown.place = menuTopPlace();
        } else {
            const CXMenuLevel &level = builtMenu->level(chain[i]);
            shown.place = builtMenu->cascadePlace(menuShown.back(), size_t(level.parentItem), screenWidth,
                                                  screenHeight);
        }
        shown.window = CXMenuWindow::open(shown.place, getName().c_str());
        menuShown.push_back(shown);
    }
    redrawMenuWindows();
}

void CXButton::hideMenuLevels(size_t keep) {
    while (menuShown.size() > keep) {
        CXMenuWindow::close(menuShown.back().window);
        menuShown.pop_back();
    }
}

void CXButton::redrawMenuWindows() {
    // The focused item of a shown level stays in view.
    for (CXMenuShown &shown : menuShown)
        if (shown.level == focusLevel && focusItem >= 0)
            shown.scroll = builtMenu->scrollToShow(shown, size_t(focusItem));
    for (const CXMenuShown &shown : menuShown) drawMenuWindow(shown);
}

int32_t CXButton::menuItemUnderPointer(size_t &level, bool &inMenu) {
    level = 0;
    inMenu = false;
    if (!builtMenu) return -1;
    int32_t originX = 0, originY = 0;
    menuScreenOrigin(originX, originY);
    const int32_t x = originX + lastMouseX, y = originY + lastMouseY;
    // The deepest level lies on top of the others.
    for (size_t i = menuShown.size(); i-- > 0;) {
        bool inside = false;
        const int32_t item = builtMenu->itemAtScreen(menuShown[i], x, y, inside);
        if (!inside) continue;
        inMenu = true;
        level = menuShown[i].level;
        return item;
    }
    return -1;
}

// Scrolls a level taller than its place while the pointer rests in the band
// at its top or bottom edge: one item height per movement.
bool CXButton::scrollMenuAtPointer(int32_t y) {
    const int32_t x = lastMouseX;
    int32_t originX = 0, originY = 0;
    menuScreenOrigin(originX, originY);
    for (CXMenuShown &shown : menuShown) {
        const int32_t most = builtMenu->maxScroll(shown);
        const int32_t across = originX + x - shown.place.x;
        if (most == 0 || across < 0 || across >= shown.place.width) continue;
        const int32_t local = originY + y - shown.place.y;
        const int32_t step = builtMenu->level(shown.level).items.empty()
                                 ? 1
                                 : std::max<int32_t>(1, builtMenu->level(shown.level).items[0].height);
        int32_t scroll = shown.scroll;
        if (local >= 0 && local < SCROLL_BAND) scroll -= step;
        else if (local < shown.place.height && local >= shown.place.height - SCROLL_BAND) scroll += step;
        scroll = std::clamp(scroll, 0, most);
        if (scroll == shown.scroll) continue;
        shown.scroll = scroll;
        return true;
    }
    return false;
}

bool CXButton::menuMouseMove(int16_t x, int16_t y) {
    lastMouseX = x;
    lastMouseY = y;
    if (!builtMenu) return false;
    const bool scrolled = scrollMenuAtPointer(y);
    size_t level = 0;
    bool inMenu = false;
    const int32_t item = menuItemUnderPointer(level, inMenu);
    if (inMenu) {
        if (scrolled || level != focusLevel || item != focusItem) {
            focusLevel = level;
            focusItem = item;
            const CXMenuItem *over = item >= 0 ? &builtMenu->level(level).items[size_t(item)] : nullptr;
            // Pointing at a cascade item opens its submenu; elsewhere the
            // deeper levels close.
            if (over && over->submenu >= 0) showMenuLevels(size_t(over->submenu));
            else if (item >= 0 || scrolled) showMenuLevels(level);
            if (scrolled) {
                for (const CXMenuShown &shown : menuShown) drawMenuWindow(shown);
            } else {
                redrawMenuWindows();
            }
        }
        sendMessageWithNumbers("mouseMove", x, y);
        return true;
    }
    if (rectContainsPoint(rect, x, y)) return true;
    if (menuMode == MM_PULLDOWN && handOverPulldown(x, y)) return true;
    // Off every menu: no item stays lit in the deepest level.
    if (focusItem >= 0 && !menuShown.empty() && menuShown.back().level == focusLevel &&
        builtMenu->level(focusLevel).items[size_t(focusItem)].submenu < 0) {
        focusItem = -1;
        redrawMenuWindows();
    }
    sendMessageWithNumbers("mouseMove", x, y);
    return false;
}

CXButton *CXButton::pulldownAt(int16_t x, int16_t y) {
    CXCard *card = shownCard();
    if (!card || !rectContainsPoint(card->getRect(), x, y) || !card->getObjects()) return nullptr;
    CXButton *found = nullptr;
    // Searched from the last to the first, as the topmost is hit first.
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *other = CXButton::from(ref->getObject());
        if (!other || other == this || other->menuMode != MM_PULLDOWN || other->owner != owner) continue;
        if (other->menuMouseButton != menuMouseButton || !other->isVisible() || other->getFlag(OF_DISABLED)) continue;
        if (!rectContainsPoint(other->getRect(), x, y) || !other->hasMenu()) continue;
        found = other;
    }
    return found;
}

bool CXButton::handOverPulldown(int16_t x, int16_t y) {
    CXButton *other = pulldownAt(x, y);
    if (!other) return false;
    takeOverMenu(other);
    return true;
}

void CXButton::takeOverMenu(CXButton *other, bool byPointer) {
    // The grab goes with this menu: a mouseDown handler of the other button
    // may open a dialog, which must not find the pointer held.
    closeMenu(true, true);
    setState(false, BST_ENGAGED | CS_PRESSED);
    // Closing a named menu ran its stack's handlers.
    if (!stillShown() || !other->stillShown()) return;
    if (byPointer) {
        other->lastMouseX = lastMouseX;
        other->lastMouseY = lastMouseY;
    }
    // Not engaged, the menu opens with its first item focused.
    other->setState(byPointer, BST_ENGAGED);
    other->sendMessageWithNumber("mouseDown", other->menuMouseButton);
    if (other->stillShown()) other->openMenu(true);
}

CXButton *CXButton::pulldownBeside(bool backwards) {
    CXCard *card = shownCard();
    if (!card || !card->getObjects()) return nullptr;
    // The bar in card order; this button stands in it whatever it is.
    std::vector<CXButton *> bar;
    size_t self = SIZE_MAX;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *other = CXButton::from(ref->getObject());
        if (other == this) {
            self = bar.size();
        } else if (!other || other->menuMode != MM_PULLDOWN || !other->hasMenu() ||
                   other->menuMouseButton != menuMouseButton || !other->isVisible() ||
                   other->getFlag(OF_DISABLED)) {
            continue;
        }
        bar.push_back(other);
    }
    if (self == SIZE_MAX || bar.size() < 2) return nullptr;
    return bar[(self + (backwards ? bar.size() - 1 : 1)) % bar.size()];
}

bool CXButton::moveAlongMenuBar(bool backwards) {
    if (menuMode != MM_PULLDOWN) return false;
    if (CXButton *other = pulldownBeside(backwards)) takeOverMenu(other, false);
    return true;
}

bool CXButton::takeOverByMnemonic(CXTextSpan keyText) {
    if (!(modifierState & MS_ALT) || keyText.empty()) return false;
    // The mnemonics the open stacks' buttons registered, the front first.
    CXButton *other = findOpenStackMnemonic(keyText.text[0]);
    if (!other || other == this || !other->hasMenu() || !other->isVisible() || other->getFlag(OF_DISABLED) ||
        !other->stillShown())
        return false;
    takeOverMenu(other, false);
    return true;
}
