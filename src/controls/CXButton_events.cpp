// What a button does with the keyboard and the pointer while no menu of it
// is open: the keyboard focus with its border and the default ring, arming,
// the hilite while pressed, check box and radio behaviour, activation by
// key, and the click road's messages.  Every message may run a handler that
// deletes the button, goes to another card or closes the stack: after each
// one, stillShown() is asked before the button is touched again.
#include "CXButton.h"
#include "CXButton_keys.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t KEY_SPACE = ' ';
// How long a push button activated by key shows hilited.
constexpr double FLASH_SECONDS = 0.2;

bool mouseButtonHeld(uint16_t button) {
    return button >= 1 && button <= 5 && (buttonState & (1u << (button - 1))) != 0;
}

}  // namespace

bool CXButton::hasMenu() const { return menuName.has_value() || getStyle() == BS_MENU; }

bool CXButton::drawsByMark() const {
    const uint32_t style = getStyle();
    return lookAndFeel != LF_MOTIF && !(flags & BF_SHOW_ICON) && (style == BS_CHECKBOX || style == BS_RADIO);
}

bool CXButton::isTabbed() const { return getStyle() == BS_MENU && menuMode == MM_TABBED; }

void CXButton::showPressed(bool on) {
    if (isHilited() == on && !isMixed()) return;
    putCardHilite(0, on ? 1 : 0);
    updateIcon();
    redraw(false);
}

// --- Keyboard focus

bool CXButton::acceptsFocus() const {
    if (lookAndFeel == LF_MACINTOSH && !(flags & BF_AUTO_ARM) && !comboField) return false;
    if (!(flags & OF_TRAVERSAL) || (state & CS_KEY_FOCUS) || (flags & OF_DISABLED)) return false;
    return (flags & OF_VISIBLE) || showInvisibles;
}

bool CXButton::focusNext() { return acceptsFocus(); }

bool CXButton::focusPrevious() { return acceptsFocus(); }

void CXButton::takeKeyFocus() {
    if (lookAndFeel == LF_MACINTOSH && !(flags & BF_AUTO_ARM) && !comboField) return;
    if (!(flags & OF_TRAVERSAL) || (state & CS_KEY_FOCUS)) return;
    setState(true, CS_KEY_FOCUS | BST_ARMED);
    applyFocusBorder();
    focusComboField(true);
    // A push button of the standard style (not the shadow one) stands in
    // for the card's default button while it has the focus.
    if (getStyle() == BS_STANDARD && (flags & OF_SHOW_BORDER) && (flags & OF_OPAQUE) && !(flags & OF_SHADOW)) {
        if (CXCard *card = shownCard()) {
            if (card->getDefaultButton() && !isRingShown()) setDefault(true);
            card->setActiveDefaultButton(this);
        }
    }
    if (!isTabbed()) redraw(false);
    sendMessage("focusIn");
}

void CXButton::dropKeyFocus() {
    // A cascade item leaving the focus takes its submenu with it.
    if (menuMode == MM_CASCADE && isMenuOpen()) {
        closePopupMenu(true);
        if (!stillShown()) return;
    }
    if (!(state & CS_KEY_FOCUS)) return;
    const CXRect focused = rect;
    removeFocusBorder();
    if ((flags & BF_AUTO_ARM) && (state & BST_ARMED)) setState(false, BST_ENGAGED);
    setState(false, CS_KEY_FOCUS | BST_ARMED);
    focusComboField(false);
    if (!isTabbed()) {
        if (!(flags & BF_DEFAULT)) setDefault(false);
        if (openCount > 0) {
            if (rect.x == focused.x) redraw(false);
            else if (CXStack *stack = getStack()) stack->updateRect(rectUnion(focused, rect));
        }
    }
    sendMessage("focusOut");
}

// --- Keys

bool CXButton::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (comboField && !isMenuOpen()) return comboKeyDown(keyText, keysym);
    // The control base's own answer to Space and Return is a plain
    // "mouseUp"; a button activates itself instead.
    if (CXObject::onKeyDown(keyText, keysym)) return true;
    if (!stillShown()) return true;
    if (isMenuOpen() && menuStack()) return menuKeyDown(keyText, keysym);
    // A focused menu button opens its menu from the keyboard: Down for
    // every mode but cascade, which opens sideways with Right.
    const bool optionLike = menuMode == MM_OPTION || menuMode == MM_CASCADE;
    const bool opening = (keysym == KEY_DOWN && menuMode != MM_CASCADE) ||
                         (optionLike && (keysym == KEY_SPACE || keysym == KEY_RETURN || keysym == KEY_RIGHT ||
                                         keysym == KEY_KP_ENTER));
    if (opening && (state & CS_KEY_FOCUS) && findMenu()) {
        openMenu(true);
        return true;
    }
    const bool activating = keysym == KEY_SPACE ||
                            ((keysym == KEY_RETURN || keysym == KEY_KP_ENTER) &&
                             ((flags & BF_SHARED_HILITE) || (state & BST_ARMED)));
    if (!activating || (modifierState & MS_ALT)) return false;
    activate(false, keyText.empty() ? char(0) : keyText.text[0]);
    return true;
}

void CXButton::activate(bool viaShortcut, char key) {
    if (flags & OF_DISABLED) return;
    // A Control key of a built menu's item picks that item.
    if (viaShortcut && key != 0 && (modifierState & MS_CONTROL) && (menuMode == MM_PULLDOWN || menuName) &&
        pickByAccelerator(key))
        return;
    // A menu button without a menu (no items, its named stack not found)
    // is activated as any other button.
    if (hasMenu() && findMenu()) {
        // The menu itself opens from the menu code; the press is reported.
        if (modifierState & MS_ALT) sendMessageWithNumber("mouseDown", menuMouseButton);
        // Opened from the keyboard: the first item takes the focus.
        if (stillShown()) openMenu(true);
        return;
    }
    if (flags & BF_AUTO_HILITE) {
        const uint32_t style = getStyle();
        if (style == BS_RADIO) {
            setCardHilite(0, 1);
            if (viaShortcut && owner && owner->getType() == CT_GROUP)
                static_cast<CXGroup *>(owner)->updateRadioFamily(currentCardId(), this);
            unhiliteFamily();
        } else if (style == BS_CHECKBOX) {
            setCardHilite(0, getCardHilite(0) ? 0 : 1);
        } else {
            // A flash: no event is dispatched meanwhile, so no handler runs.
            const bool was = isHilited();
            showHilite(1);
            updateIcon();
            redraw(false);
            if (screen) screen->wait(FLASH_SECONDS, false, false);
            showHilite(was ? 1 : 0);
            updateIcon();
            redraw(false);
        }
    }
    sendMessageWithText("mouseUp", "1");
    if (dispatcher) dispatcher->closeMenu();
}

// --- The pointer

bool CXButton::onMouseDown(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseDown(button);
    if (state & BST_ENGAGED) return true;
    // A press while the menu is open goes to a list's scroll bar when it is
    // on one; any other takes the focus from the menu's item and counts as
    // a move of the pointer, which the menu's own windows track.
    if (isMenuOpen()) {
        if (!passPressToList(button)) pressWhileOpen();
        return true;
    }
    setState(true, BST_ENGAGED | CS_PRESSED);
    const uint32_t tool = stackEffectiveTool(getStack());
    if (tool == T_BROWSE && inComboText(lastMouseX, lastMouseY)) return comboMouseDown(button);
    if (hasMenu() && (menuMouseButton == 0 || button == menuMouseButton) && (tool == T_BROWSE || tool == T_HELP)) {
        sendMessageWithNumber("mouseDown", button);
        // The handler may have deleted the button or left the card.
        if (!stillShown()) return true;
        if (isTabbed()) pickTab(lastMouseX);
        else openMenu(true);
        return true;
    }
    if (button != 1) {
        sendMessageWithNumber("mouseDown", button);
        return true;
    }
    if (tool == T_BUTTON || tool == T_POINTER) {
        beginSelect();
        return true;
    }
    if (tool == T_HELP) return true;
    if (tool != T_BROWSE) {
        setState(false, BST_ENGAGED | CS_PRESSED);
        return false;
    }
    if ((flags & BF_AUTO_HILITE) || family != 0) {
        if (drawsByMark()) {
            // Check boxes and radio buttons drawn by their mark change on
            // release; the press only shows the pointer is in.
            buttonPressFlag = true;
            redraw(false);
        } else if (getStyle() == BS_RADIO && isHilited()) {
            buttonPressFlag = false;
        } else {
            buttonPressFlag = !isHilited();
            showPressed(buttonPressFlag);
        }
    }
    if ((flags & OF_TRAVERSAL) && !(state & CS_KEY_FOCUS) && lookAndFeel != LF_MACINTOSH) {
        if (CXCard *card = shownCard()) card->setKeyFocus(this);
        // The focus messages ran handlers.
        if (!stillShown()) return true;
    }
    sendMessageWithText("mouseDown", "1");
    return true;
}

void CXButton::pickTab(int16_t x) {
    const std::vector<std::string> tabs = splitButtonLines(text.value_or(""));
    int16_t ascent = 0, descent = 0;
    getFontMetrics(ascent, descent);
    int32_t left = int32_t(rect.x) + 2;
    for (size_t i = 0; i < tabs.size(); ++i) {
        // A tab shown without its leading "(" cannot be chosen.
        const bool unavailable = !tabs[i].empty() && tabs[i][0] == '(';
        const int32_t right = left + buttonTabWidth(textWidthOf(std::string_view(tabs[i]).substr(unavailable)), ascent);
        if (x < left || x >= right) {
            left = right;
            continue;
        }
        if (unavailable || i + 1 == menuHistory) return;
        const std::string old = menuHistory >= 1 && menuHistory <= tabs.size() ? tabs[menuHistory - 1] : std::string();
        // The handler's changes show together with the new tab.
        ++lockScreenCount;
        menuHistory = uint16_t(std::min<size_t>(i + 1, UINT16_MAX));
        sendMessageWithTexts("menuPick", CXTextSpan(tabs[i].data(), uint32_t(tabs[i].size())),
                             CXTextSpan(old.data(), uint32_t(old.size())));
        if (lockScreenCount > 0) --lockScreenCount;
        if (!stillShown()) return;
        redraw(true);
        if (openStacks) openStacks->redrawAll(false);
        return;
    }
}

void CXButton::pressWhileOpen() {
    if (CXStack *menu = menuStack()) {
        if (CXCard *card = menu->getCurrentCard()) card->dropKeyFocus();
        // The item's focus messages ran handlers.
        if (!stillShown() || !isMenuOpen()) return;
    }
    onMouseMove(lastMouseX, lastMouseY);
}

bool CXButton::onMouseMove(int16_t x, int16_t y) {
    if (isMenuOpen() && menuStack()) return menuMouseMove(x, y);
    if (!(isVisible() || showInvisibles)) return false;
    const uint32_t tool = stackEffectiveTool(getStack());
    if ((flags & OF_DISABLED) && tool == T_BROWSE) return false;
    if (tool == T_BROWSE && comboMouseMove(x, y)) return true;
    if ((flags & BF_AUTO_ARM) && (tool == T_BROWSE || tool == T_HELP)) {
        CXCard *card = shownCard();
        const bool inside = rectContainsPoint(rect, x, y) && (!card || rectContainsPoint(card->getRect(), x, y));
        if (inside) {
            if (!(state & BST_ARMED)) {
                setState(true, BST_ENGAGED);
                if (card) card->setKeyFocus(this);
                if (!stillShown()) return true;
            }
            lastMouseX = x;
            lastMouseY = y;
            // A cascade item pointed at opens its submenu beside itself.
            if (menuMode == MM_CASCADE && getStyle() == BS_MENU && !isMenuOpen() && !(flags & OF_DISABLED) &&
                (state & BST_ENGAGED)) {
                openMenu(true);
                if (!stillShown()) return true;
            }
            sendMessageWithNumbers("mouseMove", x, y);
            return true;
        }
        if (state & BST_ARMED) {
            removeFocusBorder();
            setState(false, BST_ARMED | BST_ENGAGED | CS_KEY_FOCUS);
            if (card) card->dropKeyFocus();
            if (stillShown()) redraw(true);
            return false;
        }
    }
    if (mouseButtonHeld(1) && (state & BST_ENGAGED) && !(state & CS_SELECTED) && (flags & BF_AUTO_HILITE) &&
        !isTabbed() && tool == T_BROWSE)
        trackPress(rectContainsPoint(rect, x, y));
    return CXControl::onMouseMove(x, y);
}

void CXButton::trackPress(bool inside) {
    if (drawsByMark()) {
        if (buttonPressFlag == inside) return;
        buttonPressFlag = inside;
        redraw(false);
        return;
    }
    // A hilited radio button keeps its hilite whatever the pointer does.
    if (getStyle() == BS_RADIO && !buttonPressFlag) return;
    showPressed(inside ? buttonPressFlag : !buttonPressFlag);
}

void CXButton::onMouseLeave() {
    comboMouseLeave();
    if ((flags & BF_AUTO_ARM) && (state & BST_ARMED)) {
        setState(false, BST_ARMED);
        redraw(false);
    }
    if (state & BST_ENGAGED) {
        setState(false, BST_ENGAGED);
        if ((flags & BF_AUTO_HILITE) && isHilited()) showPressed(false);
    }
    buttonPressFlag = false;
    CXControl::onMouseLeave();
}

bool CXButton::onMouseUp(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseUp(button);
    if (isMenuOpen()) return menuMouseUp(button);
    if (state & BST_PASSED_ON) return comboMouseUp(button);
    // A button drawn out or dragged by the pointer tool was never engaged
    // by a press of its own.
    if (!(state & (BST_ENGAGED | BST_ARMED | CS_CREATING | CS_MOVING))) {
        sendMessageWithNumber("mouseUp", button);
        return false;
    }
    // The released button may still be in the held state when this runs.
    const uint32_t othersHeld = buttonState & 0x1fu & ~(1u << ((button - 1) & 0xf));
    if (othersHeld == 0) setState(false, BST_ENGAGED | CS_PRESSED);
    if (state & CS_GRABBED) {
        setState(false, CS_GRABBED);
        showHilite(buttonPressFlag ? 0 : 1);
    }
    const bool inside = rectContainsPoint(rect, lastMouseX, lastMouseY);
    const uint32_t tool = stackEffectiveTool(getStack());
    bool handled = true;
    if (button == 1 && tool == T_BROWSE) {
        releaseInBrowseTool(inside);
        if (!stillShown()) return true;
    } else if (button == 1 && (tool == T_BUTTON || tool == T_POINTER)) {
        endSelect();
    } else if (button == 1 && tool == T_HELP) {
        sendHelp();
    } else if (button == 1) {
        handled = false;
    } else {
        sendMessageWithNumber(inside ? "mouseUp" : "mouseRelease", button);
    }
    if (stillShown() && (state & BST_ARMED) && !(state & CS_KEY_FOCUS)) {
        setState(false, BST_ARMED);
        redraw(false);
    }
    return handled;
}

void CXButton::releaseInBrowseTool(bool inside) {
    const uint32_t style = getStyle();
    const bool armed = (state & BST_ARMED) != 0;
    if (drawsByMark() && (flags & BF_AUTO_HILITE) && !(flags & BF_AUTO_ARM)) {
        if (inside) showPressed(style == BS_CHECKBOX ? !getCardHilite(0) : true);
        buttonPressFlag = false;
        redraw(false);
    } else if ((isHilited() && ((flags & BF_AUTO_HILITE) || family != 0)) || (armed && (flags & BF_AUTO_ARM))) {
        bool on = false;
        const bool armedAuto = (flags & BF_AUTO_ARM) && (flags & BF_AUTO_HILITE);
        if (style == BS_CHECKBOX) on = armedAuto && armed ? !isHilited() : isHilited();
        else if (style == BS_RADIO) on = armedAuto ? armed : isHilited();
        setState(false, BST_ARMED);
        showPressed(on);
    }
    if (isHilited() && !isMixed()) unhiliteFamily();
    sendMessageWithText(inside ? "mouseUp" : "mouseRelease", "1");
}

bool CXButton::intersects(const CXRect &area) {
    if (!(isVisible() || showInvisibles)) return false;
    CXRect shape = rect;
    if (isTabbed()) {
        int16_t ascent = 0, descent = 0;
        getFontMetrics(ascent, descent);
        shape.height = uint16_t(std::min<int32_t>(rect.height, 2 * 4 + ascent));
    }
    const CXRect overlap = rectIntersect(area, shape);
    return overlap.width != 0 && overlap.height != 0;
}
