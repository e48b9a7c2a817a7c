// The pointer over a field: its embedded scrollbars take the events over
// them, the I-beam shows while the pointer is inside an unlocked field in
// the browse tool, and a browse press makes the field the click field.
#include "CXField.h"

#include "CXGeometry.h"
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
    CXEmbeddedScrollbars bars = shownScrollbars();
    if (bars.holding() || (stackEffectiveTool(getStack()) == T_BROWSE && bars.at(x, y))) {
        dropIbeam();
        lastMouseX = x;
        lastMouseY = y;
        bars.move(x, y);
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
    if (browsing && shownScrollbars().press(lastMouseX, lastMouseY, button)) return true;
    if (button == 1 && !getStateBit(OS_POPUP_MENU) && browsing) {
        clickField = this;
        clickX = mouseX;
        clickY = mouseY;
    }
    return CXControl::onMouseDown(button);
}

bool CXField::onMouseUp(uint16_t button) {
    if (shownScrollbars().release(button)) return true;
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
