// The pointer over a field: its embedded scrollbars take the events over
// them, the I-beam shows while the pointer is inside an unlocked field in
// the browse tool, and a browse press makes the field the click field and
// starts a text selection there.
#include "CXField.h"

#include "CXCard.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXOsProcess.h"
#include "CXGlobals.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXTools.h"

void CXField::dropIbeam() {
    if (!(state & FS_IBEAM)) return;
    state &= ~FS_IBEAM;
    if (CXStack *stack = getStack()) stack->popIbeamCursor();
}

bool CXField::onMouseMove(int16_t x, int16_t y) {
    constexpr uint32_t menuList = FF_AUTO_ARM | FF_LIST_BEHAVIOR | FF_LOCK_TEXT;
    if ((flags & menuList) == menuList && (x != lastMouseX || y != lastMouseY) && (isVisible() || showInvisibles))
        trackMenuHilite(x, y);
    if (state & FS_DRAG_SELECTING) {
        lastMouseX = x;
        lastMouseY = y;
        extendSelection(x, y);
        return true;
    }
    const CXEmbeddedScrollbars bars = shownScrollbars();
    if (scrollbarMouseMove(x, y, bars.horizontal, bars.vertical)) {
        dropIbeam();
        return true;
    }
    CXStack *stack = getStack();
    const bool editable = stack && (isVisible() || showInvisibles) && !(flags & (FF_LOCK_TEXT | OF_DISABLED)) &&
                          stack->getEffectiveTool() == T_BROWSE;
    const bool inside = editable && rectContainsPoint(rect, x, y);
    if (inside && !(state & FS_IBEAM)) {
        state |= FS_IBEAM;
        stack->pushIbeamCursor();
    } else if (!inside) {
        dropIbeam();
    }
    return CXControl::onMouseMove(x, y);
}

// Whether a middle-button release pastes the X selection: an unlocked field
// in the browse tool, in a stack that may be changed.
static bool pastesSelection(CXField &field) {
    const CXStack *stack = field.getStack();
    return stack && !stack->getCantModify() && !(field.getFlags() & FF_LOCK_TEXT) &&
           stackEffectiveTool(field.getStack()) == T_BROWSE && !field.getStateBit(OS_POPUP_MENU);
}

// The pointer and field tools select, move and resize the field as an
// object.
static bool editsAsObject(CXField &field, uint16_t button) {
    const uint32_t tool = stackEffectiveTool(field.getStack());
    return button == 1 && !field.getStateBit(OS_POPUP_MENU) && (tool == T_POINTER || tool == T_FIELD);
}

bool CXField::onMouseDown(uint16_t button) {
    if (editsAsObject(*this, button)) {
        if (state & CS_PRESSED) return false;
        state |= CS_PRESSED;
        beginSelect();
        return true;
    }
    const bool browsing = stackEffectiveTool(getStack()) == T_BROWSE;
    const CXEmbeddedScrollbars bars = shownScrollbars();
    if (browsing && scrollbarMouseDown(button, bars.horizontal, bars.vertical)) return true;
    // The middle button pastes into an editable field on its release.
    if (button == 2 && browsing && pastesSelection(*this)) {
        state |= CS_PRESSED;
        return true;
    }
    if (button == 1 && !getStateBit(OS_POPUP_MENU) && browsing) {
        clickField = this;
        clickX = mouseX;
        clickY = mouseY;
        if (!(flags & (FF_LOCK_TEXT | FF_LIST_BEHAVIOR)) && (flags & OF_TRAVERSAL)) selectByPress();
    }
    return CXControl::onMouseDown(button);
}

// A press in an editable field takes the focus and places the caret; a
// third press soon after a double click selects the line.  Sends the focus
// messages, so the field checks it is still shown after them.
void CXField::selectByPress() {
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    if (!(state & CS_KEY_FOCUS) && card && !(flags & FF_NO_AUTO_HILITE)) {
        card->setKeyFocus(this);
        if (stack) stack->setKeyFocus(this);
    }
    if (!(state & CS_KEY_FOCUS) || !stillOn(card)) return;
    const bool third = lastDoubleClick >= 0 && (osTimeNow() - lastDoubleClick) * 1000.0 < doubleClickInterval;
    lastDoubleClick = -1;
    beginSelection(mouseX, mouseY, third ? 2 : 0);
}

bool CXField::onMouseUp(uint16_t button) {
    if (button == 1 && (state & FS_DRAG_SELECTING)) {
        endSelection();
        sendMessage("selectionChanged");
    }
    const CXEmbeddedScrollbars bars = shownScrollbars();
    if (scrollbarMouseUp(button, bars.horizontal, bars.vertical)) return true;
    if (button == 2 && (state & CS_PRESSED) && pastesSelection(*this)) {
        state &= ~CS_PRESSED;
        pasteSelectionAt(mouseX, mouseY);
        return true;
    }
    if (editsAsObject(*this, button)) {
        if (!(state & CS_PRESSED)) return false;
        state &= ~CS_PRESSED;
        endSelect();
        return true;
    }
    return CXControl::onMouseUp(button);
}

void CXField::onMouseLeave() {
    dropIbeam();
    CXControl::onMouseLeave();
}
