// A menu built from a button's text as a menu stack: the laid-out items of
// its top level become item buttons on the one card of a transient stack
// the button owns, which then opens, tracks and picks as a named menu does.
#include "CXButton.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXMenu.h"
#include "CXObjptr.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <algorithm>
#include <climits>

namespace {

// Accelerators of built menus are Control (Command) keys.
constexpr uint8_t ITEM_ACCELERATOR_MODIFIERS = 2;
// The room a check or radio mark takes beyond the left margin.
constexpr int16_t MARK_ROOM = 13;
// The band at the top and bottom edges of a scrolling menu where a
// movement of the pointer scrolls it.
constexpr int32_t SCROLL_BAND = 8;
// How often a pointer held in an edge band scrolls on.
constexpr uint32_t SCROLL_REPEAT_MS = 60;
constexpr char menuScrollTimerName[] = "menuScroll";
// The widest border of a menu.
constexpr int32_t MENU_BORDER = 2;

uint16_t size16(int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, UINT16_MAX)); }
int16_t place16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

CXButton *CXButton::makeMenuItem(const CXMenuItem &item) const {
    CXButton *button = new CXButton;
    button->flags = item.flags;
    button->setName(item.name);
    button->rect = CXRect{place16(item.x), place16(item.y), size16(item.width), size16(item.height)};
    button->family = item.family;
    button->mnemonic = uint8_t(std::min<uint16_t>(item.mnemonic, UINT8_MAX));
    if (item.accelKey != 0) {
        button->accelKey = uint16_t(static_cast<unsigned char>(item.accelKey));
        button->accelMods = ITEM_ACCELERATOR_MODIFIERS;
        button->acceleratorText = item.acceleratorText;
    }
    // The items show the menu button's margins; their font is the
    // button's, which they inherit as the stack's owner.
    button->leftMargin = leftMargin;
    button->menuMouseButton = menuMouseButton;
    button->rightMargin = rightMargin;
    if (item.hilited) {
        button->putCardHilite(0, 1);
        button->showHilite(1);
    }
    return button;
}

CXStack *CXButton::makeLevelStack(size_t levelIndex, CXObject *stackOwner) const {
    const CXMenuLevel &level = builtMenu->level(levelIndex);
    // A level taller than the screen is cut to its height and scrolls.
    const int32_t screenHeight = screen ? screen->getHeight() : 0;
    const int32_t shown = screenHeight > 0 ? std::min(level.height, screenHeight) : level.height;
    CXStack *stack = CXStack::makeMenuStack(stackOwner, size16(level.width), size16(shown));
    for (const CXMenuItem &item : level.items) {
        // An item the layout could not place (beyond 16-bit coordinates)
        // has no button: it could never be reached.
        if (item.height == 0) continue;
        CXButton *button = makeMenuItem(item);
        if (item.submenu >= 0 && size_t(item.submenu) < builtMenu->getLevels().size()) {
            // A cascade item: a menu button of its own that owns the stack
            // of its submenu and opens it beside itself.
            const uint32_t style = button->getStyle();
            if (style == BS_CHECKBOX || style == BS_RADIO)
                button->leftMargin = int16_t(button->leftMargin + leftMargin + MARK_ROOM);
            button->flags = (button->flags & ~BF_STYLE_MASK) | BS_MENU;
            button->menuMode = MM_CASCADE;
            button->builtStack = makeLevelStack(size_t(item.submenu), button);
            button->menuFullHeight = builtMenu->level(size_t(item.submenu)).height;
        }
        stack->addMenuItem(button);
    }
    return stack;
}

void CXButton::makeItemStack() {
    if (builtStack || !builtMenu || builtMenu->getLevels().empty()) return;
    builtStack = makeLevelStack(0, this);
    menuFullHeight = builtMenu->level(0).height;
    menuScroll = 0;
}

bool CXButton::scrollItemStack(int32_t to) {
    CXStack *menu = builtStack;
    CXCard *card = menu ? menu->getCurrentCard() : nullptr;
    if (!card) return false;
    const int32_t shown = menu->getRect().height;
    to = std::clamp(to, 0, std::max(0, menuFullHeight - shown));
    const int32_t delta = to - menuScroll;
    if (delta == 0) return false;
    menuScroll = to;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *item = CXButton::from(ref->getObject());
        if (item) item->rect.y = place16(item->rect.y - delta);
    }
    menu->updateRect(CXRect{0, 0, menu->getRect().width, menu->getRect().height});
    return true;
}

bool CXButton::scrollItemStackAtEdge(CXPoint point) {
    CXStack *menu = builtStack;
    CXCard *card = menu ? menu->getCurrentCard() : nullptr;
    if (!card || menuFullHeight <= menu->getRect().height) return false;
    if (point.x < 0 || point.x >= menu->getRect().width) return false;
    // One item's height a movement.
    int32_t step = 1;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        if (CXButton *item = CXButton::from(ref->getObject())) {
            step = std::max<int32_t>(1, item->rect.height);
            break;
        }
    }
    const int32_t to = CXMenu::scrollAtEdge(menuScroll, point.y, menu->getRect().height, menuFullHeight, step,
                                            SCROLL_BAND);
    if (!scrollItemStack(to)) return false;
    // Held there, the pointer goes on scrolling.
    if (screen) screen->addTimer(this, menuScrollTimerName, SCROLL_REPEAT_MS);
    return true;
}

ExecStatus CXButton::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.view() != menuScrollTimerName) return CXControl::onTimer(message, parameters);
    CXStack *menu = builtStack;
    CXStack *stack = getStack();
    if (!isMenuOpen() || !menu || menu != menuStack() || menu->getMode() == 0 || !stack) return ES_NORMAL;
    const CXPoint p = stack->mapPointTo(menu, CXPoint{lastMouseX, lastMouseY});
    // The item now under the pointer lights (its handlers may close the
    // menu).
    if (menu->pointInCard(p) && scrollItemStackAtEdge(p)) menu->onMouseMove(p.x, p.y);
    return ES_NORMAL;
}

void CXButton::showFocusedMenuItem() {
    CXStack *menu = builtStack;
    CXCard *card = menu ? menu->getCurrentCard() : nullptr;
    CXObject *focused = card ? card->getKeyFocusControl() : nullptr;
    if (!focused || menuFullHeight <= menu->getRect().height) return;
    // With the border's room around it, so that the first and the last
    // item bring the menu to its ends.
    const CXRect &r = focused->getRect();
    scrollItemStack(CXMenu::scrollToSpan(menuScroll, r.y + menuScroll - MENU_BORDER, r.height + 2 * MENU_BORDER,
                                         menu->getRect().height, menuFullHeight));
}
