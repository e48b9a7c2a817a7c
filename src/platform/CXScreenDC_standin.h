// STAND-IN: the stack window operations the X11 display (CXScreenDC.h) does
// not serve yet: stacks shown as popup menus; it goes once they land, and
// its callers call the stack windows themselves.  The drawing entries are already the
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

    // --- Stacks shown as popup menus

    // Whether the point (in the menu's coordinates) lies on its card.
    bool (*pointInCard)(CXStack *menu, CXPoint point);
    void (*menuKeyDown)(CXStack *menu, CXTextSpan keyText, uint32_t keysym);
    void (*menuMouseRelease)(CXStack *menu, uint16_t button);
    // The "cascade" button of the menu under the pointer and its submenu.
    CXObject *(*menuCascadeButton)(CXStack *menu, CXStack *&submenu);
    // The menu item's button is chosen (CXButton::activate); runs scripts.
    void (*activateButton)(CXObject *button, bool byMouse, char character);
};

extern CXScreenDCStandin screenDCStandin;
// The defaults, to put entries back after a test swapped them.
extern const CXScreenDCStandin screenDCStandinDefaults;
