// The pointer over a field: the I-beam shows while the pointer is inside an
// unlocked field in the browse tool.
#include "CXField.h"

#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXTools.h"

void CXField::dropIbeam() {
    if (!(state & FS_IBEAM)) return;
    state &= ~FS_IBEAM;
    if (CXStack *stack = getStack()) stack->popIbeamCursor();
}

bool CXField::onMouseMove(int16_t x, int16_t y) {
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

void CXField::onMouseLeave() {
    dropIbeam();
    CXControl::onMouseLeave();
}
