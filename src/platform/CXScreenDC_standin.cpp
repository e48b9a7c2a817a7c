// STAND-IN: the X11 display and the stack windows (see CXScreenDC_standin.h).
// No menu takes a point yet.
#include "CXScreenDC_standin.h"

#include "CXControl.h"
#include "CXStack.h"

namespace {

// --- The stack window's drawing

// The drawing entries are the stack's own; they stay entries so that tests
// can record what is drawn.
void addPendingRect(CXStack *stack, const CXRect &area) {
    if (stack) stack->addPendingRect(area);
}
bool getPendingRect(CXStack *stack, CXRect &area) { return stack && stack->getPendingRect(area); }
void updateRect(CXStack *stack, const CXRect &area) {
    if (stack) stack->updateRect(area);
}
void updateControl(CXStack *stack, CXControl *control) {
    if (stack) stack->updateControl(control);
}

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
