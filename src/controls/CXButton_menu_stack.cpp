// A menu built from a button's text as a menu stack: the laid-out items of
// its top level become item buttons on the one card of a transient stack
// the button owns, which then opens, tracks and picks as a named menu does.
#include "CXButton.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXMenu.h"
#include "CXObjptr.h"
#include "CXStack.h"

#include <algorithm>
#include <climits>

namespace {

// Accelerators of built menus are Control (Command) keys.
constexpr uint8_t ITEM_ACCELERATOR_MODIFIERS = 2;
// The room a check or radio mark takes beyond the left margin.
constexpr int16_t MARK_ROOM = 13;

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
    // A level taller than the screen is cut to it when it opens, and
    // scrolls (the menu stack does both).
    CXStack *stack = CXStack::makeMenuStack(stackOwner, size16(level.width), size16(level.height));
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
        }
        stack->addMenuItem(button);
    }
    return stack;
}

void CXButton::makeItemStack() {
    if (builtStack || !builtMenu || builtMenu->getLevels().empty()) return;
    builtStack = makeLevelStack(0, this);
}
