// STAND-IN: the X11 display and the stack windows (see CXScreenDC_standin.h).
// Only the drawing entries are left, and they call the stack.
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

// Filled by name, so entries of the same type cannot trade places.
CXScreenDCStandin makeDefaults() {
    CXScreenDCStandin s{};
    s.addPendingRect = addPendingRect;
    s.getPendingRect = getPendingRect;
    s.updateControl = updateControl;
    s.updateRect = updateRect;
    return s;
}

}  // namespace

const CXScreenDCStandin screenDCStandinDefaults = makeDefaults();
CXScreenDCStandin screenDCStandin = screenDCStandinDefaults;
