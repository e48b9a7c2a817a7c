// A menu button's menu: found by name or built from the text, opened and
// closed with its grab, moved through from the keyboard, and its picks
// reported as "menuPick".
#include "CXButton.h"
#include "CXButton_keys.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXMenu.h"
#include "CXMenuWindow.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {


bool pickable(const CXMenuItem &item) { return !item.isSeparator() && !item.isDisabled() && item.height > 0; }

CXTextSpan spanOf(const std::string &text) { return CXTextSpan(text.data(), uint32_t(text.size())); }

} // namespace

bool CXButton::findMenu() {
    if (menuName) {
        if (!namedMenu) {
            CXStack *stack = getStack();
            namedMenu = stack ? stack->findStackByName(spanOf(*menuName)) : nullptr;
            if (namedMenu) namedMenu->addMenuUser(this);
        }
        return namedMenu != nullptr;
    }
    // A cascade item of a built menu holds its submenu's stack.
    if (builtStack) return true;
    if (!text || getStyle() != BS_MENU || isTabbed()) return false;
    if (builtMenu) return true;
    CXMenuMetrics metrics;
    int16_t ascent = 0, descent = 0;
    getFontMetrics(ascent, descent);
    metrics.lineHeight = ascent + descent;
    metrics.leftMargin = leftMargin;
    metrics.rightMargin = rightMargin;
    metrics.macintosh = lookAndFeel == LF_MACINTOSH;
    metrics.border = metrics.macintosh ? 1 : 2;
    metrics.buttonWidth = rect.width;
    metrics.buttonHeight = rect.height;
    metrics.textWidth = [this](std::string_view shown) { return textWidthOf(shown); };
    if (buildsListMenu()) {
        makeListStack();
        return true;
    }
    builtMenu = CXMenu::build(*text, menuMode, (flags & OF_DISABLED) != 0, metrics);
    addMenuAccelerators();
    // The menu shows as stacks of item buttons (a level taller than the
    // screen cut to it and scrolled).
    makeItemStack();
    return true;
}

void CXButton::freeMenu(bool force) {
    if (namedMenu) {
        // An open named menu closes with its grab before it is forgotten.
        endMenu(true, true);
        namedMenu->removeMenuUser(this);
        namedMenu = nullptr;
    }
    if (!(builtMenu || builtStack) || !(text || force)) return;
    endMenu(true, true);
    removeMenuAccelerators();
    builtMenu.reset();
    if (CXStack *stack = builtStack) {
        builtStack = nullptr;
        forgetListMenu();
        if (dispatcher) dispatcher->removeMenuStack(stack);
        delete stack;
    }
}

void CXButton::menuStackGone(CXStack *stack) {
    if (namedMenu != stack) return;
    endMenu(false, true);
    namedMenu = nullptr;
}

bool CXButton::openMenu(bool grab) {
    if (isMenuOpen()) return true;
    CXStack *stack = getStack();
    if ((flags & OF_TRAVERSAL) && !(state & CS_KEY_FOCUS) && stack && stack->getMode() <= CXStack::modeModal) {
        if (CXCard *card = shownCard()) card->setKeyFocus(this);
        // The focus messages ran handlers.
        if (!stillShown()) return false;
    }
    if (!findMenu()) return false;
    if (menuStack()) return openNamedMenu(grab);
    setState(true, BST_MENU_OPEN | BST_ARMED);
    if (!menuObject) menuObject = this;
    if (menuDepth < UINT8_MAX) ++menuDepth;
    ownMenuDepth = menuDepth;
    menuOpenTime = eventTime;
    const bool parentKeepsGrab = menuMode == MM_CASCADE && (flags & BF_AUTO_ARM);
    if (grab && !parentKeepsGrab) {
        // The grab is the server's to refuse (an unmapped window); the menu
        // works from the keyboard without it and nothing retries.
        if (screen && stack && stack->getWindow() != 0) {
            screen->grabPointer(stack->getWindow());
            pointerGrabbed = true;
        }
        // The stack the menu belongs to comes to the front with it.
        if (raiseMenus && stack) {
            if (screen && stack->getWindow() != 0) screen->raiseWindow(stack->getWindow());
            if (openStacks && openStacks->contains(stack)) openStacks->bringToTop(stack);
        }
        if (dispatcher) dispatcher->setMenuOwner(this);
    }
    focusLevel = 0;
    focusItem = -1;
    if (!(state & BST_ENGAGED)) moveMenuFocus(1);
    showMenuLevels(0);
    // The item under the pointer lights at once.
    if (state & BST_ENGAGED) {
        size_t level = 0;
        bool inMenu = false;
        const int32_t item = menuItemUnderPointer(level, inMenu);
        if (item >= 0) {
            focusItem = item;
            redrawMenuWindows();
        }
    }
    redraw(false);
    return true;
}

void CXButton::endMenu(bool dropFocus, bool disarm) {
    if (!isMenuOpen()) return;
    if (pointerGrabbed) {
        if (screen) screen->ungrabPointer();
        pointerGrabbed = false;
    }
    if (dispatcher && dispatcher->getMenuOwner() == this) dispatcher->clearMenuOwner();
    hideMenuLevels(0);
    closeNamedMenu();
    setState(false, BST_MENU_OPEN | (disarm ? BST_ARMED : 0));
    if (dropFocus && !(state & BST_ENGAGED)) focusItem = -1;
    if (menuDepth > 0) --menuDepth;
    ownMenuDepth = 0;
    if (menuObject == this) menuObject = nullptr;
}

void CXButton::closeMenu(bool dropFocus, bool disarm) {
    if (state & CS_POPUP_MENU) {
        CXObject::closePopupMenu(dropFocus);
        return;
    }
    if (!isMenuOpen()) return;
    endMenu(dropFocus, disarm);
    if (stillShown()) redraw(false);
}

void CXButton::closePopupMenu(bool dropFocus) { closeMenu(dropFocus, true); }

void CXButton::moveMenuFocus(int32_t step) {
    if (!builtMenu || focusLevel >= builtMenu->getLevels().size()) return;
    const std::vector<CXMenuItem> &items = builtMenu->level(focusLevel).items;
    const int32_t count = int32_t(items.size());
    int32_t at = focusItem;
    for (int32_t tried = 0; tried < count; ++tried) {
        at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        if (pickable(items[size_t(at)])) {
            focusItem = at;
            return;
        }
    }
}

void CXButton::pickMenuItem(size_t level, int32_t item) {
    closeMenu(true, true);
    if (!stillShown()) return;
    const bool picked = builtMenu && level < builtMenu->getLevels().size() && item >= 0 &&
                        size_t(item) < builtMenu->level(level).items.size() &&
                        pickable(builtMenu->level(level).items[size_t(item)]);
    if (picked) {
        if (level == 0) menuHistory = uint16_t(std::min<int32_t>(item + 1, UINT16_MAX));
        if ((menuMode == MM_OPTION || menuMode == MM_COMBOBOX) && level == 0) {
            label = builtMenu->level(0).items[size_t(item)].name;
            flags |= BF_HAS_LABEL;
            showComboText(*label);
        }
        if (!(state & BST_PICK_DELIVERED)) deliverMenuPick(level, size_t(item));
    } else {
        sendMessageWithText("mouseRelease", "1");
    }
    if (!stillShown()) return;
    setState(false, BST_PICK_DELIVERED);
    if (menuObject == this) menuObject = nullptr;
    redraw(false);
}

void CXButton::deliverMenuPick(size_t level, size_t item) {
    if (!builtMenu) return;
    const std::string path = builtMenu->pickPath(level, item);
    if (level > 0) {
        // The path of a pick from a submenu reaches the top button once,
        // after the menus have closed (at once without a display).
        setState(true, BST_PICK_DELIVERED);
        if (screen) screen->delayMessage(this, "menuPick", path, std::nullopt);
        else sendMessageWithText("menuPick", spanOf(path));
        return;
    }
    sendMenuPick(path);
}

void CXButton::sendMenuPick(const std::string &pick) {
    const ExecStatus status = sendMessageWithText("menuPick", spanOf(pick));
    if ((status == ES_NOT_HANDLED || status == ES_PASS) && stillShown())
        sendMessageWithNumber("mouseUp", menuMouseButton);
}

bool CXButton::menuMouseUp(uint16_t button) {
    if (button != 0 && menuMouseButton != 0 && button != menuMouseButton) return true;
    setState(false, BST_ENGAGED | CS_PRESSED);
    const bool listMenu = menuMode == MM_OPTION || menuMode == MM_COMBOBOX;
    if (listMenu && eventTime - menuOpenTime < QUICK_MENU_CLICK_MS) return true;
    if (menuMode == MM_PULLDOWN && rectContainsPoint(rect, lastMouseX, lastMouseY)) {
        focusLevel = 0;
        focusItem = -1;
        moveMenuFocus(1);
        return true;
    }
    size_t level = 0;
    bool inMenu = false;
    const int32_t item = menuItemUnderPointer(level, inMenu);
    // A release on a cascade item leaves its submenu open.
    if (item >= 0 && builtMenu->level(level).items[size_t(item)].submenu >= 0) return true;
    pickMenuItem(level, item);
    return true;
}

// Keys while the menu is open: Escape closes, Up and Down move the focus,
// Right and Left go into and out of a submenu and beyond it to the
// pulldown beside, Space and Return pick the focused item, Alt with a
// letter goes to the menu button with that mnemonic, a letter alone picks
// the item with that mnemonic.
bool CXButton::menuKeyDown(CXTextSpan keyText, uint32_t keysym) {
    const CXMenuLevel &level = builtMenu->level(focusLevel);
    switch (keysym) {
    case KEY_ESCAPE:
        closeMenu(true, true);
        return true;
    case KEY_UP:
    case KEY_DOWN:
        moveMenuFocus(keysym == KEY_UP ? -1 : 1);
        showMenuLevels(focusLevel);
        return true;
    case KEY_RIGHT:
    case KEY_TAB:
        if (focusItem >= 0 && level.items[size_t(focusItem)].submenu >= 0) {
            focusLevel = size_t(level.items[size_t(focusItem)].submenu);
            focusItem = -1;
            moveMenuFocus(1);
            showMenuLevels(focusLevel);
            return true;
        }
        return moveAlongMenuBar(false);
    case KEY_LEFT:
        if (level.parentLevel < 0) return moveAlongMenuBar(true);
        focusItem = level.parentItem;
        focusLevel = size_t(level.parentLevel);
        showMenuLevels(focusLevel);
        return true;
    case ' ':
    case KEY_RETURN:
    case KEY_KP_ENTER:
        if (focusItem >= 0 && level.items[size_t(focusItem)].submenu < 0) pickMenuItem(focusLevel, focusItem);
        else closeMenu(false, true);
        return true;
    default:
        break;
    }
    if (keyText.empty() || takeOverByMnemonic(keyText)) return true;
    const int32_t item = builtMenu->findMnemonic(focusLevel, keyText.text[0]);
    // A key naming no item is swallowed.
    if (item >= 0) pickMenuItem(focusLevel, item);
    return true;
}

void CXButton::getHistoryLine(size_t &start, size_t &end) const {
    start = end = 0;
    if (!text) return;
    const std::string &t = *text;
    size_t at = 0;
    for (uint16_t line = 1; line < menuHistory; ++line) {
        const size_t newline = t.find('\n', at);
        if (newline == std::string::npos) return;
        at = newline + 1;
    }
    const size_t newline = t.find('\n', at);
    start = at;
    end = newline == std::string::npos ? t.size() : newline;
}
