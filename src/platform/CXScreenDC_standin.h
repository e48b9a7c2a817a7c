// STAND-IN: the stack window operations the X11 display (CXScreenDC.h) does
// not serve yet; it goes once they land, and its callers call the stack
// windows themselves.  The drawing entries left are already the
// stack's own operations (CXStack::updateRect and the pending area).  Each
// other entry is the window operation of the same name, doing the least its
// callers need; tests may swap single entries for forms of their own and
// put screenDCStandinDefaults back.
#pragma once

#include "CXTypes.h"
#include "CXUIDC.h"

#include <cstdint>

class CXControl;
class CXObject;
class CXStack;

struct CXScreenDCStandin {
    // --- The stack window's drawing

    // Keeps the area for the redraw after the screen is unlocked.
    void (*addPendingRect)(CXStack *stack, const CXRect &area);
    // The area waiting to be redrawn, and whether there is one.
    bool (*getPendingRect)(CXStack *stack, CXRect &area);
    // Draws the control's area of the window; draws.
    void (*updateControl)(CXStack *stack, CXControl *control);
    // Draws the card's area of the window at once; draws.
    void (*updateRect)(CXStack *stack, const CXRect &area);
};

extern CXScreenDCStandin screenDCStandin;
// The defaults, to put entries back after a test swapped them.
extern const CXScreenDCStandin screenDCStandinDefaults;
