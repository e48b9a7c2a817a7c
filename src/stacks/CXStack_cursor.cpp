// The cursor of a stack's window: the tool's cursor, overridden by the busy
// cursor and by the cursor property, and the cursor resets that choosing a
// tool and the locks ask for.
#include "CXStack.h"

#include "CXControl.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXTools.h"
#include "CXUIDC.h"

uint32_t ibeamCount = 0;

namespace {

// Cursor numbers (the slots of cursorTable).
constexpr uint32_t CURSOR_HIDDEN = 0;
constexpr uint32_t CURSOR_ARROW = 1;
constexpr uint32_t CURSOR_BRUSH = 2;
constexpr uint32_t CURSOR_SPRAY = 3;
constexpr uint32_t CURSOR_ERASER = 4;
constexpr uint32_t CURSOR_BUCKET = 5;
constexpr uint32_t CURSOR_BUSY = 6;
constexpr uint32_t CURSOR_HAND = 8;
constexpr uint32_t CURSOR_IBEAM = 9;
constexpr uint32_t CURSOR_DROPPER = 10;
constexpr uint32_t CURSOR_PENCIL = 11;
constexpr uint32_t CURSOR_PLUS = 13;
constexpr uint32_t CURSOR_HELP = 15;

// The stack asked for, else the one under the pointer, else the default.
CXStack *cursorStack(CXStack *stack) {
    if (stack) return stack;
    return mouseStack ? mouseStack : defaultStack;
}

void resetStackCursor(CXStack *stack, bool force) {
    if (CXStack *s = cursorStack(stack)) s->resetCursor(force);
}

void resetTargetCursor(CXObject *target) { resetStackCursor(target ? target->getStack() : nullptr, true); }

}  // namespace

uint32_t CXStack::getEffectiveTool() const {
    if (mode == 1) return currentTool;
    return currentTool == T_HELP ? T_HELP : T_BROWSE;
}

uint32_t CXStack::getToolCursor() const {
    // The paint tools work in the magnifier's stack whatever its mode.
    const bool magnifier = controls && controls->getType() == CT_MAGNIFY;
    const uint32_t tool = magnifier ? currentTool : getEffectiveTool();
    switch (tool) {
    case T_BRUSH: return CURSOR_BRUSH;
    case T_BUCKET: return CURSOR_BUCKET;
    case T_DROPPER: return CURSOR_DROPPER;
    case T_ERASER: return CURSOR_ERASER;
    case T_HELP: return CURSOR_HELP;
    case T_PENCIL: return CURSOR_PENCIL;
    case T_POINTER: return CURSOR_ARROW;
    case T_SPRAY: return CURSOR_SPRAY;
    default: break;
    }
    // The browse and text tools lie outside the paint and object tools.
    if (tool < T_BRUSH || tool > T_SPRAY) return ibeamCount != 0 ? CURSOR_IBEAM : CURSOR_HAND;
    return CURSOR_PLUS;
}

void CXStack::setCursor(uint32_t n, bool force) {
    if (!screen || window == 0) return;
    CXCursor cursor = 0;
    if (cursorBusy) cursor = cursorTable[CURSOR_BUSY];
    else if (scriptCursor >= CURSOR_COUNT) cursor = customCursor;
    else if (scriptCursor != 0) cursor = cursorTable[scriptCursor];
    if (cursor == 0) cursor = cursorTable[n < CURSOR_COUNT ? n : CURSOR_ARROW];
    if (cursor == windowCursor && !force) return;
    windowCursor = cursor;
    screen->setCursor(window, cursor);
}

void CXStack::resetCursor(bool force) { setCursor(getToolCursor(), force); }

void CXStack::hideCursor() {
    if (!screen || window == 0 || windowCursor == cursorTable[CURSOR_HIDDEN]) return;
    windowCursor = cursorTable[CURSOR_HIDDEN];
    screen->setCursor(window, windowCursor);
}

void CXStack::pushIbeamCursor() {
    ++ibeamCount;
    resetCursor(false);
}

void CXStack::popIbeamCursor() {
    if (ibeamCount > 0) --ibeamCount;
    resetCursor(false);
}

void CXStack::installCursorHooks() {
    lockDisplay.resetCursor = resetStackCursor;
    toolChangeHooks.resetCursor = resetTargetCursor;
}
