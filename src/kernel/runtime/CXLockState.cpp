// Saving, restoring and resetting the per-message locks.
#include "CXLockState.h"

#include "CXGlobals.h"

// Moves the lock globals between their live, saved and idle values and redraws when a screen lock
// ends. A caller pairs lockStateSave with lockStateRestore and may call lockStateReset in between.
// lockMenus and scriptCursor are not in the saved copy, so a restore does not undo what a reset
// did to them.
bool lockCursor = false;
bool lockMenus = true;
uint32_t scriptCursor = 0;
CXLockDisplay lockDisplay;

void lockStateSave(CXLockState &out) {
    out.lockScreen = lockScreenCount;
    out.errorSuppression = errorSuppressCount;
    out.busy = cursorBusy;
    out.lockErrorDialogs = lockErrorDialogs;
    out.lockMessages = lockMessages;
    out.lockMoves = lockMoves;
    out.lockRecent = lockRecent;
    out.interruptSeen = interruptPending;
    out.dragSpeed = dragSpeed;
    out.dynamicPathCard = dynamicPathCard;
    out.exitToTop = exitToTop;
}

void changeScreenLock(bool lock) {
    if (lock) {
        if (lockScreenCount < UINT16_MAX) ++lockScreenCount;
        return;
    }
    // Locks nest: from 2 an unlock leaves 1 and returns, and the next reaches 0 and draws. At 0
    // the test stops before the decrement, which would wrap to 65535.
    if (lockScreenCount == 0 || --lockScreenCount != 0) return;
    if (lockDisplay.showCurrentCard) lockDisplay.showCurrentCard();
    if (lockDisplay.redrawAll) lockDisplay.redrawAll(false);
}

void lockStateRestore(const CXLockState &state) {
    // Decide before restoring; redraw after, so that the windows do not see
    // the screen still locked.
    bool endsScreenLock = lockScreenCount != 0 && state.lockScreen == 0;
    cursorBusy = state.busy;
    lockScreenCount = state.lockScreen;
    errorSuppressCount = state.errorSuppression;
    lockErrorDialogs = state.lockErrorDialogs;
    lockMessages = state.lockMessages;
    lockMoves = state.lockMoves;
    lockRecent = state.lockRecent;
    interruptPending = state.interruptSeen;
    dragSpeed = state.dragSpeed;
    dynamicPathCard = state.dynamicPathCard;
    exitToTop = state.exitToTop;
    if (endsScreenLock && lockDisplay.redrawAll) lockDisplay.redrawAll(false);
}

void lockStateReset() {
    if (cursorBusy || scriptCursor != 0) {
        if (!lockCursor) scriptCursor = 0;
        // Cleared before the hook runs, which would otherwise apply the busy cursor again.
        cursorBusy = false;
        if (lockDisplay.resetCursor) lockDisplay.resetCursor(nullptr, true);
    }
    if (lockScreenCount != 0) {
        lockScreenCount = 0;
        if (lockDisplay.showCurrentCard) lockDisplay.showCurrentCard();
        if (lockDisplay.redrawAll) lockDisplay.redrawAll(true);
    }
    // These go after the redraw, so the hooks above still run under the ended message's other
    // locks.
    errorSuppressCount = 0;
    lockRecent = false;
    lockMoves = false;
    lockMessages = false;
    lockErrorDialogs = false;
    lockMenus = true;
    interruptPending = false;
    dragSpeed = 0;
    dynamicPathCard = nullptr;
    exitToTop = false;
}

void cursorSetBusy(CXStack *stack, bool force) {
    if (lockCursor) return;
    cursorBusy = true;
    if (lockDisplay.resetCursor) lockDisplay.resetCursor(stack, force);
}
