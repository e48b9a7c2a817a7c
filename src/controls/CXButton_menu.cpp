// A menu button's menu: found by name or built from the text as a menu
// stack, and closed with its grab; "menuPick" reports a pick.
#include "CXButton.h"
#include "CXButton_keys.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXMenu.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Finds or builds a button's menu on demand and tears it down again. findMenu fills namedMenu with
// a stack found by name or builtStack with one made from the text, and openMenu runs it before
// anything shows. endMenu undoes what opening set up: pointer grab, menu owner, state bits and
// depth count. freeMenu and menuStackGone call it before they clear a slot, so closing can still
// reach the stack.
CXTextSpan spanOf(const std::string &text) { return CXTextSpan(text.data(), uint32_t(text.size())); }

} // namespace

bool CXButton::findMenu() {
    // A name rules out the text: if no stack has that name the answer is false, and the next call
    // searches again.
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
    // A list menu leaves builtMenu empty; later calls stop at the builtStack test above, and
    // pickByAccelerator finds no items in it.
    if (buildsListMenu()) {
        makeListStack();
        return true;
    }
    builtMenu = CXMenu::build(*text, menuMode, (flags & OF_DISABLED) != 0, metrics);
    addMenuAccelerators();
    // The menu shows as stacks of item buttons.
    makeItemStack();
    return builtStack != nullptr;
}

// The four lookups below all pass their type through here, so a pulldown is found by number, name
// or id and counted by the same rule.
ChunkType CXButton::lookupType(ChunkType type) const {
    return type == CT_MENU && menuMode == MM_PULLDOWN ? CT_BUTTON : type;
}

CXControl *CXButton::findByNumber(ChunkType type, uint32_t &counter) {
    return CXControl::findByNumber(lookupType(type), counter);
}

CXControl *CXButton::findByName(ChunkType type, CXTextSpan name) {
    return CXControl::findByName(lookupType(type), name);
}

CXControl *CXButton::findById(ChunkType type, uint32_t wanted, bool useAltId) {
    return CXControl::findById(lookupType(type), wanted, useAltId);
}

bool CXButton::countUpTo(ChunkType type, CXControl *target, uint32_t &counter) {
    return CXControl::countUpTo(lookupType(type), target, counter);
}

void CXButton::freeMenu(bool force) {
    if (namedMenu) {
        // An open named menu closes with its grab before it is forgotten.
        endMenu(true);
        removeMenuAccelerators();
        namedMenu->removeMenuUser(this);
        namedMenu = nullptr;
    }
    // A cascade item has a built stack but no text to rebuild it from, so its submenu is kept
    // unless force is set.
    if (!(builtMenu || builtStack) || !(text || force)) return;
    endMenu(true);
    removeMenuAccelerators();
    builtMenu.reset();
    if (CXStack *stack = builtStack) {
        // Cleared before the delete so that nothing called meanwhile finds a half-destroyed stack;
        // listField points into the same stack and is forgotten too.
        builtStack = nullptr;
        forgetListMenu();
        if (dispatcher) dispatcher->removeMenuStack(stack);
        delete stack;
    }
}

void CXButton::menuStackGone(CXStack *stack) {
    if (namedMenu != stack) return;
    endMenu(true);
    removeMenuAccelerators();
    namedMenu = nullptr;
}

void CXButton::menuScreenOrigin(int32_t &x, int32_t &y) const {
    x = y = 0;
    const CXStack *stack = const_cast<CXButton *>(this)->getStack();
    if (!stack) return;
    x = stack->getRect().x;
    y = stack->getRect().y;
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
    return openMenuStack(grab);
}

void CXButton::endMenu(bool disarm) {
    if (!isMenuOpen()) return;
    // Closing may run the stack's handlers, so the grab and the menu ownership are given up first.
    if (pointerGrabbed) {
        if (screen) screen->ungrabPointer();
        pointerGrabbed = false;
    }
    if (dispatcher && dispatcher->getMenuOwner() == this) dispatcher->clearMenuOwner();
    closeMenuStack();
    setState(false, BST_MENU_OPEN | (disarm ? BST_ARMED : 0));
    // Nested menus share the depth: with a pulldown at 1 and its cascade at 2, closing the cascade
    // brings it back to 1.
    if (menuDepth > 0) --menuDepth;
    ownMenuDepth = 0;
    if (menuObject == this) menuObject = nullptr;
}

void CXButton::closeMenu(bool dropFocus, bool disarm) {
    if (state & CS_POPUP_MENU) {
        // The qualified call avoids the override below, which would come straight back here
        // without end.
        CXObject::closePopupMenu(dropFocus);
        return;
    }
    if (!isMenuOpen()) return;
    endMenu(disarm);
    if (stillShown()) redraw(false);
}

void CXButton::closePopupMenu(bool dropFocus) { closeMenu(dropFocus, true); }

bool CXButton::onKeyUp(CXTextSpan keyText, uint32_t keysym) {
    if (comboField && !isMenuOpen()) return comboKeyUp(keyText, keysym);
    const bool handled = CXControl::onKeyUp(keyText, keysym);
    // Then the open menu's stack, whose focused item hears it.
    CXStack *menu = isMenuOpen() && stillShown() ? menuStack() : nullptr;
    if (menu && menu->getMode() != 0) menu->onKeyUp(keyText, keysym);
    return handled;
}

void CXButton::sendMenuPick(const std::string &pick) {
    const ExecStatus status = sendMessageWithText("menuPick", spanOf(pick));
    if ((status == ES_NOT_HANDLED || status == ES_PASS) && stillShown())
        sendMessageWithNumber("mouseUp", menuMouseButton);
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
