// The per-message locks (lock screen, lock messages and the others): saved
// and reset around every timer message and modal loop, and returned to their
// idle values whenever control comes back to the main loop.  The lock globals
// themselves are declared in CXGlobals.h.
#pragma once

#include <cstdint>

class CXCard;
class CXStack;

// A saved copy of the lock globals, field by field in this order.
struct CXLockState {
    uint16_t lockScreen = 0;        // lockScreenCount
    uint16_t errorSuppression = 0;  // errorSuppressCount
    bool busy = false;              // cursorBusy
    bool lockErrorDialogs = false;
    bool lockMessages = false;
    bool lockMoves = false;
    bool lockRecent = false;
    bool interruptSeen = false;     // interruptPending
    uint16_t dragSpeed = 0;
    CXCard *dynamicPathCard = nullptr;
    bool exitToTop = false;
};

// The lockCursor property: while set, neither the busy cursor nor the end of
// a message changes the cursor a script chose.
extern bool lockCursor;
// The lockMenus property; true when idle.
extern bool lockMenus;
// The cursor set by the cursor property (its id; 0 when none).
extern uint32_t scriptCursor;

// Display work that the locks trigger.  The stack windows install these;
// while a pointer is null (no windows yet, or no user interface) there is
// nothing to redraw and that step is skipped.
struct CXLockDisplay {
    // The given stack, or when null the mouse stack, else the default stack,
    // re-applies its cursor (the busy cursor while cursorBusy is set).
    void (*resetCursor)(CXStack *stack, bool force) = nullptr;
    // The default stack shows its current card again, playing the visual
    // effects queued while the screen was locked.
    void (*showCurrentCard)() = nullptr;
    // Every open stack window redraws: completely when forced, otherwise
    // only its pending parts.
    void (*redrawAll)(bool force) = nullptr;
};
extern CXLockDisplay lockDisplay;

// The lockScreen property set to lock: true adds one screen lock, false
// takes one away (never below none); when the last one goes the default
// stack shows its current card again and every stack window redraws its
// pending parts, which can run scripts.
void changeScreenLock(bool lock);

// Copies the eleven lock globals into out.
void lockStateSave(CXLockState &out);

// Sets the lock globals from state.  When this ends a screen lock (the
// screen is locked now and was not in state), the pending parts of every
// stack window are redrawn, after the globals are back.
void lockStateRestore(const CXLockState &state);

// Returns every lock to its idle value.  Clears the busy flag (and, unless
// lockCursor is set, the script's cursor) and resets the cursor; when the
// screen was locked, shows the default stack's card again and redraws every
// stack window completely.
void lockStateReset();

// Unless lockCursor is set: sets cursorBusy and has the given stack (or the
// mouse stack, else the default stack, when null) show the busy cursor.
void cursorSetBusy(CXStack *stack, bool force);
