// STAND-IN: the X11 display and the stack windows (see CXScreenDC_standin.h).
// No area waits and no menu takes a point; areas are drawn only into stack
// windows that exist.
#include "CXScreenDC_standin.h"

#include "CXControl.h"
#include "CXScreenDC.h"
#include "CXStack.h"

namespace {

// --- The stack window's drawing

void addPendingRect(CXStack *, const CXRect &) {}
bool getPendingRect(CXStack *, CXRect &) { return false; }

// With a display open, a stack that has a window shows its current card's
// area through the window's back buffer.
void updateRect(CXStack *stack, const CXRect &area) {
    CXScreenDC *display = CXScreenDC::active();
    if (display && stack && stack->getWindow())
        display->drawCardArea(stack->getWindow(), stack->getCurrentCard(), area);
}
void updateControl(CXStack *stack, CXControl *control) {
    if (control) updateRect(stack, control->getRect());
}
bool geometryChangedWhileLocked(const CXStack *) { return false; }
void updateWindowGeometry(CXStack *) {}
void resetCursor(CXStack *, bool) {}
uint32_t drawable(CXStack *) { return 0; }

// --- Stacks shown as popup menus

bool pointInCard(CXStack *, CXPoint) { return false; }
void menuKeyDown(CXStack *, CXTextSpan, uint32_t) {}
void menuMouseRelease(CXStack *, uint16_t) {}
CXObject *menuCascadeButton(CXStack *, CXStack *&submenu) {
    submenu = nullptr;
    return nullptr;
}
void activateButton(CXObject *, bool, char) {}

// Filled by name, so entries of the same type cannot trade places.
CXScreenDCStandin makeDefaults() {
    CXScreenDCStandin s{};
    s.addPendingRect = addPendingRect;
    s.getPendingRect = getPendingRect;
    s.updateControl = updateControl;
    s.updateRect = updateRect;
    s.geometryChangedWhileLocked = geometryChangedWhileLocked;
    s.updateWindowGeometry = updateWindowGeometry;
    s.resetCursor = resetCursor;
    s.drawable = drawable;
    s.pointInCard = pointInCard;
    s.menuKeyDown = menuKeyDown;
    s.menuMouseRelease = menuMouseRelease;
    s.menuCascadeButton = menuCascadeButton;
    s.activateButton = activateButton;
    return s;
}

}  // namespace

const CXScreenDCStandin screenDCStandinDefaults = makeDefaults();
CXScreenDCStandin screenDCStandin = screenDCStandinDefaults;
