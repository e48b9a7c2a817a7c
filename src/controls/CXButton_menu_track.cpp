// An open menu: its stack (named by menuName or built from the text) opens
// in the button's menu mode over the button (an option menu with its
// current item over the button), the pointer is tracked on its card, and a
// release or a key picks the item control, reported as "menuPick" with its
// label.  The menu bar's update and menu accelerators of built menus are
// here too.
#include "CXButton.h"
#include "CXButton_keys.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXMenu.h"
#include "CXObjptr.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <algorithm>

namespace {

// Accelerators of built menus are Control (Command) keys.
constexpr uint16_t MENU_ACCELERATOR_MODIFIERS = 2;
constexpr uint16_t LOOK_WIN95 = 4;
// The width of an option button's indicator in the Motif look.
constexpr uint16_t OPTION_INDICATOR_MOTIF = 24;

}  // namespace

bool CXButton::openMenuStack(bool grab) {
    CXStack *menu = menuStack();
    CXStack *stack = getStack();
    if (!menu || menu == stack) return false;
    setState(true, BST_MENU_OPEN | BST_ARMED);
    if (!menuObject) menuObject = this;
    if (menuDepth < UINT8_MAX) ++menuDepth;
    ownMenuDepth = menuDepth;
    menuOpenTime = eventTime;
    if (grab && !(menuMode == MM_CASCADE && (flags & BF_AUTO_ARM))) {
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
    int32_t originX = 0, originY = 0;
    menuScreenOrigin(originX, originY);
    CXRect over{int16_t(originX + rect.x), int16_t(originY + rect.y), rect.width, rect.height};
    if (menuMode == MM_OPTION && lookAndFeel != LOOK_WIN95) {
        // The place leaves out the indicator, then the label.
        if (lookAndFeel == LF_MOTIF) {
            if (over.width > OPTION_INDICATOR_MOTIF) over.width = uint16_t(over.width - OPTION_INDICATOR_MOTIF);
        } else if (over.width > over.height) {
            over.width = uint16_t(over.width - over.height);
            over.x = int16_t(over.x + 2);
        }
        over.x = int16_t(over.x + labelWidth);
        over.width = uint16_t(std::max(0, int32_t(over.width) - labelWidth));
        const int32_t offset = menu->menuItemOffset(menuHistory, rect.height / 2);
        over.y = int16_t(int32_t(over.y) + rect.height / 2 - offset);
    }
    // A list opens with no line lit, below the button in every mode.
    if (listField) listField->clearMenuListHilite();
    // The menu's own open handlers run here.
    menu->openInMode(over, listField ? MM_COMBOBOX : menuMode);
    // A handler that took the button away, or the menu stack, leaves no
    // grab or menu owner behind.
    if (!stillShown() || menuStack() != menu || menu->getMode() == 0) {
        endMenu(true);
        return false;
    }
    if (!(state & BST_ENGAGED)) {
        if (CXCard *card = menu->getCurrentCard()) card->focusNext(true);
        menu->scrollMenuToFocus();
    } else if (stack) {
        // The item under the pointer lights at once.
        const CXPoint p = stack->mapPointTo(menu, CXPoint{lastMouseX, lastMouseY});
        menu->onMouseMove(p.x, p.y);
        if (!stillShown() || !isMenuOpen()) return false;
    }
    redraw(false);
    return true;
}

void CXButton::closeMenuStack() {
    CXStack *menu = menuStack();
    if (!menu || menu->getMode() == 0) return;
    if (CXCard *card = menu->getCurrentCard()) card->dropKeyFocus();
    menu->close();
}

CXButton *CXButton::openCascade() const {
    CXStack *menu = menuStack();
    CXCard *card = menu && menu->getMode() != 0 ? menu->getCurrentCard() : nullptr;
    if (!card || !card->getObjects()) return nullptr;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *item = CXButton::from(ref->getObject());
        if (item && item->menuMode == MM_CASCADE && item->isMenuOpen()) return item;
    }
    return nullptr;
}

bool CXButton::menuMouseMove(int16_t x, int16_t y) {
    if (passMoveToList(x, y)) return true;
    lastMouseX = x;
    lastMouseY = y;
    CXStack *menu = menuStack();
    CXStack *stack = getStack();
    // A submenu open below this menu sees the pointer first.
    if (CXButton *cascade = openCascade(); cascade && menu && stack) {
        const CXPoint q = stack->mapPointTo(menu, CXPoint{x, y});
        if (cascade->menuMouseMove(q.x, q.y)) return true;
        if (!stillShown() || !isMenuOpen()) return true;
    }
    if (menu && stack) {
        // Every movement is the menu's to take: near and beyond the edges
        // of a menu cut to the screen it scrolls.
        const CXPoint p = stack->mapPointTo(menu, CXPoint{x, y});
        const bool inCard = menu->pointInCard(p);
        const bool taken = menu->onMouseMove(p.x, p.y);
        if (!stillShown() || !isMenuOpen()) return true;
        if (taken || inCard) {
            sendMessageWithNumbers("mouseMove", x, y);
            return true;
        }
    }
    if (rectContainsPoint(rect, x, y)) return true;
    if (menuMode == MM_PULLDOWN && handOverPulldown(x, y)) return true;
    if (menuMode == MM_CASCADE && (flags & BF_AUTO_ARM) && stack && stack->pointInCard(CXPoint{x, y})) {
        // Back on the menu the item belongs to: its submenu closes.
        closeMenu(true, true);
        setState(false, BST_ENGAGED);
        return false;
    }
    sendMessageWithNumbers("mouseMove", x, y);
    return false;
}

void CXButton::takePick(const std::string &label, uint16_t number) {
    if (number > 0) menuHistory = number;
    if (menuMode == MM_OPTION || menuMode == MM_COMBOBOX) {
        this->label = label;
        flags |= BF_HAS_LABEL;
        showComboText(label);
    }
    deliverMenuPick(label);
}

void CXButton::deliverMenuPick(const std::string &pick) {
    // Up through the cascade items of built menus: each one's menu stack
    // (on its card, while open) belongs to the item or button above it.
    CXButton *at = this;
    std::string path = pick;
    while (!at->menuName && !at->text && at->menuMode == MM_CASCADE) {
        CXObject *up = at->owner;
        if (up && up->getType() == CT_CARD) up = up->getOwner();
        if (up && up->getType() == CT_STACK) up = up->getOwner();
        CXButton *parent = CXButton::from(up);
        if (!parent) break;
        path = at->getName() + "|" + path;
        at = parent;
    }
    if (at == this) {
        sendMenuPick(pick);
        return;
    }
    // The top button reports it once its own menu has closed.
    at->pendingPick = std::move(path);
    at->setState(true, BST_PICK_DELIVERED);
}

void CXButton::sendPendingPick() {
    if (!(state & BST_PICK_DELIVERED)) return;
    setState(false, BST_PICK_DELIVERED);
    const std::string path = std::move(pendingPick);
    pendingPick.clear();
    if (screen) screen->delayMessage(this, "menuPick", path, std::nullopt);
    else sendMessageWithText("menuPick", CXTextSpan(path.data(), uint32_t(path.size())));
}

bool CXButton::menuMouseUp(uint16_t button) {
    if (passReleaseToList(button)) return true;
    if (button != 0 && menuMouseButton != 0 && button != menuMouseButton) return true;
    setState(false, BST_ENGAGED | CS_PRESSED);
    const bool listMenu = menuMode == MM_OPTION || menuMode == MM_COMBOBOX;
    CXStack *menu = menuStack();
    CXStack *stack = getStack();
    // A submenu open below this menu takes the release first; a menu
    // still open below keeps this one open.
    if (CXButton *cascade = openCascade(); cascade && menu && stack) {
        const CXPoint q = stack->mapPointTo(menu, CXPoint{lastMouseX, lastMouseY});
        cascade->lastMouseX = q.x;
        cascade->lastMouseY = q.y;
        cascade->menuMouseUp(button);
        if (!stillShown() || !isMenuOpen()) return true;
        if (openCascade()) return true;
    }
    if (listMenu && eventTime - menuOpenTime < QUICK_MENU_CLICK_MS) return true;
    const bool overMenu = menu && stack && menu->pointInCard(stack->mapPointTo(menu, CXPoint{lastMouseX, lastMouseY}));
    if (menuMode == MM_PULLDOWN && !overMenu && rectContainsPoint(rect, lastMouseX, lastMouseY)) {
        // Released over its title: the menu stays, its first item focused
        // for the keyboard.
        if (CXCard *card = menu ? menu->getCurrentCard() : nullptr) {
            card->dropKeyFocus();
            card->focusNext(true);
        }
        return true;
    }
    // A cascade item released on keeps its submenu open.
    if (menuMode == MM_CASCADE && !overMenu && rectContainsPoint(rect, lastMouseX, lastMouseY)) return true;
    std::string label;
    uint16_t number = 0;
    // The item hears its release while the menu still shows.
    const bool picked = !(state & BST_PICK_DELIVERED) && overMenu && menu->menuMouseRelease(button, label, number);
    if (!stillShown()) return true;
    closeMenu(true, true);
    if (!stillShown()) return true;
    if (picked) takePick(label, number);
    else if (!(state & BST_PICK_DELIVERED)) sendMessageWithText("mouseRelease", "1");
    if (!stillShown()) return true;
    sendPendingPick();
    if (!stillShown()) return true;
    if (menuObject == this) menuObject = nullptr;
    redraw(false);
    return true;
}

bool CXButton::menuSideKey(CXTextSpan keyText, uint32_t keysym) {
    const bool left = keysym == KEY_LEFT;
    if (CXButton *cascade = openCascade()) {
        // The open submenu sees the key first.
        const bool taken = cascade->menuKeyDown(keyText, keysym);
        if (!stillShown() || !isMenuOpen() || taken) return true;
    } else if (!left) {
        // Into the submenu of the focused cascade item, its first item
        // focused.
        CXStack *menu = menuStack();
        CXCard *card = menu ? menu->getCurrentCard() : nullptr;
        CXButton *focused = card ? CXButton::from(card->getKeyFocusControl()) : nullptr;
        if (focused && focused->menuMode == MM_CASCADE && focused->getStyle() == BS_MENU) {
            focused->setState(false, BST_ENGAGED);
            focused->openMenu(true);
            return true;
        }
    }
    // A cascade item closes its submenu: Left goes back to the menu above
    // with the item still armed; Right and Tab go on to the menu bar.
    if (menuMode == MM_CASCADE) {
        closeMenu(true, !left);
        return left;
    }
    return moveAlongMenuBar(left);
}

bool CXButton::menuKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (listMenuKeyDown(keysym)) return true;
    if (keysym == KEY_LEFT || keysym == KEY_RIGHT || keysym == KEY_TAB) return menuSideKey(keyText, keysym);
    const bool menuKey = keysym == KEY_ESCAPE || keysym == KEY_UP || keysym == KEY_DOWN || keysym == ' ' ||
                         keysym == KEY_RETURN || keysym == KEY_KP_ENTER;
    // Alt with a letter is the top button's to answer, whatever submenu
    // is open: the whole chain closes.
    if (!menuKey && menuMode != MM_CASCADE && takeOverByMnemonic(keyText)) return true;
    CXStack *menu = menuStack();
    CXCard *card = menu ? menu->getCurrentCard() : nullptr;
    // The deepest open submenu takes the key; Escape there goes back to
    // the menu above, its item still armed.
    if (CXButton *cascade = openCascade()) {
        if (!cascade->openCascade() && keysym == KEY_ESCAPE) cascade->closeMenu(true, false);
        else cascade->menuKeyDown(keyText, keysym);
        if (!stillShown()) return true;
        if (state & BST_PICK_DELIVERED) {
            closeMenu(false, true);
            if (stillShown()) sendPendingPick();
            if (stillShown() && menuObject == this) menuObject = nullptr;
        }
        return true;
    }
    CXButton *focused = card ? CXButton::from(card->getKeyFocusControl()) : nullptr;
    const bool onCascade = focused && focused->menuMode == MM_CASCADE && focused->getStyle() == BS_MENU;
    switch (keysym) {
    case KEY_ESCAPE: closeMenu(true, true); return true;
    case KEY_UP:
    case KEY_DOWN:
        if (card) {
            if (keysym == KEY_UP) card->focusPrevious();
            else card->focusNext();
            menu->scrollMenuToFocus();
        }
        return true;
    case ' ':
    case KEY_RETURN:
    case KEY_KP_ENTER: {
        // A cascade item is no pick: the menu only closes.
        if (onCascade) {
            closeMenu(false, true);
            return true;
        }
        std::string label;
        uint16_t number = 0;
        const bool picked = menu && menu->menuKeyDown(label, number);
        closeMenu(false, true);
        if (picked && stillShown()) takePick(label, number);
        return true;
    }
    default: break;
    }
    if (keyText.empty() || !menu) return true;
    CXButton *item = menu->findMnemonic(keyText.text[0]);
    if (!item || item->getFlag(OF_DISABLED)) return true;
    if (menu == builtStack) {
        // A built item is taken as the focused one, with its number.
        std::string label;
        uint16_t number = 0;
        if (card) card->setKeyFocus(item);
        const bool picked = menu->menuKeyDown(label, number);
        closeMenu(false, true);
        if (picked && stillShown()) takePick(label, number);
        return true;
    }
    const std::string label = item->shownText();
    closeMenu(false, true);
    CXStack::activateMenuItem(item, keyText.text[0]);
    if (stillShown()) takePick(label, 0);
    return true;
}

// --- Accelerators of built menus and the menu bar

void CXButton::addMenuAccelerators() {
    if (menuAcceleratorsAdded || !openStacks || openCount == 0) return;
    CXStack *stack = getStack();
    if (namedMenu) {
        // The items of a named menu stack bring their own keys.
        CXCard *card = namedMenu->getCurrentCard();
        if (!card || !card->getObjects()) return;
        for (CXObjptr *ref : ringOf(card->getObjects()))
            if (CXButton *item = CXButton::from(ref->getObject()); item && item->accelKey != 0)
                openStacks->addAccelerator(this, stack, item->accelKey, item->accelMods);
        menuAcceleratorsAdded = true;
        return;
    }
    if (!builtMenu || menuMode != MM_PULLDOWN) return;
    for (const CXMenuLevel &level : builtMenu->getLevels())
        for (const CXMenuItem &item : level.items)
            if (item.accelKey != 0)
                openStacks->addAccelerator(this, stack, uint8_t(item.accelKey), MENU_ACCELERATOR_MODIFIERS);
    menuAcceleratorsAdded = true;
}

void CXButton::removeMenuAccelerators() {
    if (!menuAcceleratorsAdded) return;
    menuAcceleratorsAdded = false;
    if (!openStacks) return;
    // The ring removes every record of the button: its own key goes back.
    openStacks->removeAccelerators(this, nullptr);
    if (acceleratorAdded) openStacks->addAccelerator(this, getStack(), accelKey, accelMods);
}

bool CXButton::pickByAccelerator(char key) {
    if (menuName) {
        // A named menu's item with the key reports its name.
        CXButton *found = findMenu() ? namedMenu->getAcceleratorItem(uint8_t(key)) : nullptr;
        if (!found) return false;
        if (!found->getFlag(OF_DISABLED)) sendMenuPick(found->getName());
        return true;
    }
    size_t level = 0, item = 0;
    if (!findMenu() || !builtMenu || !builtMenu->findAccelerator(key, level, item)) return false;
    const CXMenuItem &found = builtMenu->level(level).items[item];
    if (found.isDisabled() || found.isSeparator()) return true;
    // The pick is reported as if the item were chosen from the open menu.
    const std::string path = builtMenu->pickPath(level, item);
    if (level == 0) menuHistory = uint16_t(std::min<size_t>(item + 1, UINT16_MAX));
    sendMenuPick(path);
    return true;
}

void CXButton::rebuildMenusOf(CXGroup *group) {
    if (!group || !group->getControls()) return;
    for (CXControl *control : ringOf(group->getControls())) {
        CXButton *button = CXButton::from(control);
        if (!button || button->isMenuOpen()) continue;
        button->freeMenu(false);
        button->findMenu();
    }
}

// --- The selected item

namespace {

uint32_t numberOnCard(CXButton &button) {
    CXStack *stack = button.getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    uint32_t count = 0;
    if (!card || !card->countControls(CT_BUTTON, CT_UNDEFINED, &button, count, false)) return 0;
    return count;
}

}  // namespace

std::string CXButton::getSelectedText() const {
    if (menuMode == MM_COMBOBOX) {
        // The field holds what was typed since the label was last read.
        const std::string shown = comboField ? comboField->getText(0) : label.value_or(std::string());
        return shown.empty() ? getName() : shown;
    }
    size_t start = 0, end = 0;
    getHistoryLine(start, end);
    return text ? text->substr(start, end - start) : std::string();
}

std::string CXButton::getSelectedLine() {
    return "line " + std::to_string(menuHistory) + " of button " + std::to_string(numberOnCard(*this));
}

std::string CXButton::getSelectedChunk() {
    size_t start = 0, end = 0;
    getHistoryLine(start, end);
    // 1-based positions; an empty line gives a last position one below the
    // first.
    return "char " + std::to_string(start + 1) + " to " + std::to_string(end) + " of button " +
           std::to_string(numberOnCard(*this));
}
