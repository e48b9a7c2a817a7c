// The X11 display's part of the wait (the X connection in the select set)
// and the window events it hands to the dispatcher: configure, expose, the
// window-manager protocols and states, and the end of a watched window.
#include "CXScreenDC_xlib.h"

#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXStack.h"

#include <X11/Xatom.h>


#include <algorithm>

namespace {

// How long a close request waits for the mouse buttons to be let go, so that
// the release does not land in the window below.
constexpr double buttonReleaseWaitSeconds = 2.0;
constexpr unsigned int anyButtonMask = Button1Mask | Button2Mask | Button3Mask;

// WM_STATE's first long: 0 withdrawn, 1 normal, 3 iconic; -1 when the
// property cannot be read.
long readWmState(Display *display, Window window, Atom wmState) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, wmState, 0, 8, False, wmState, &type, &format, &count, &after,
                           &data) != Success)
        return -1;
    long state = -1;
    if (data && format == 32 && count >= 1) state = reinterpret_cast<long *>(data)[0];
    if (data) XFree(data);
    return state;
}

unsigned int pointerButtons(Display *display, Window root) {
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return mask;
}

}  // namespace

// Waits on the connection (not spinning) until the buttons are up, at most
// buttonReleaseWaitSeconds.
void CXScreenDC::waitButtonsReleased() {
    XState &s = *state;
    const double deadline = monotonicSeconds() + buttonReleaseWaitSeconds;
    while (pointerButtons(s.display, s.root) & anyButtonMask) {
        const double left = deadline - monotonicSeconds();
        if (left <= 0) return;
        pollConnection(s.display, std::min(left, 0.05));
    }
}

void CXScreenDC::handleWmState(CXWindow window) {
    CXStack *stack = dispatcher ? dispatcher->findStackByWindow(window) : nullptr;
    if (!stack) return;
    const long wmState = readWmState(state->display, window, state->atom(ATOM_WM_STATE));
    // A window manager reports NormalState at every first map; only a real
    // change of the iconified state counts (iconify and uniconify guard it).
    if (wmState == IconicState)
        stack->iconify();
    else if (wmState == NormalState)
        stack->uniconify();
}

void CXScreenDC::handleClientMessage(XEvent &message) {
    const XClientMessageEvent &event = message.xclient;
    XState &s = *state;
    if (event.message_type != s.atom(ATOM_WM_PROTOCOLS) || event.format != 32 || !dispatcher) return;
    const Atom protocol = Atom(event.data.l[0]);
    if (protocol == s.atom(ATOM_WM_TAKE_FOCUS)) {
        // The focus is set at the message's own time, as the manager asks.
        if (event.data.l[1] != CurrentTime) eventTime = uint32_t(event.data.l[1]);
        dispatcher->onTakeFocus(CXWindow(event.window));
    } else if (protocol == s.atom(ATOM_WM_DELETE_WINDOW)) {
        // The pointer stays with the window until the buttons are up, so
        // the release does not reach the window below once this one goes.
        grabPointer(CXWindow(event.window));
        waitButtonsReleased();
        ungrabPointer();
        dispatcher->onCloseRequest(CXWindow(event.window));
    }
}

void CXScreenDC::handleExposures() {
    XState &s = *state;
    if (!s.display) return;
    XEvent event;
    while (XCheckTypedEvent(s.display, Expose, &event)) {
        if (eventFilter && !eventFilter(event)) continue;
        const Window window = event.xexpose.window;
        CXRect area{int16_t(event.xexpose.x), int16_t(event.xexpose.y), uint16_t(event.xexpose.width),
                    uint16_t(event.xexpose.height)};
        for (XEvent more; XCheckTypedWindowEvent(s.display, window, Expose, &more);) {
            if (eventFilter && !eventFilter(more)) continue;
            area = rectUnion(area, CXRect{int16_t(more.xexpose.x), int16_t(more.xexpose.y),
                                          uint16_t(more.xexpose.width), uint16_t(more.xexpose.height)});
        }
        if (dispatcher) dispatcher->onExpose(CXWindow(window), area);
    }
}

// One window event: the window events of stacks go to the dispatcher, which
// runs scripts.  Property changes and client messages count as processed.
bool CXScreenDC::handleEvent(XEvent &event) {
    XState &s = *state;
    switch (event.type) {
    case ConfigureNotify:
        if (event.xconfigure.event == event.xconfigure.window && dispatcher)
            dispatcher->onConfigure(CXWindow(event.xconfigure.window));
        return false;
    case Expose:
        XPutBackEvent(s.display, &event);
        handleExposures();
        return false;
    case PropertyNotify:
        eventTime = uint32_t(event.xproperty.time);
        if (event.xproperty.state == PropertyDelete) {
            if (!s.transfers.empty()) continueTransfer(event.xproperty.window, event.xproperty.atom);
            return true;
        }
        if (event.xproperty.atom == s.atom(ATOM_WM_STATE))
            handleWmState(CXWindow(event.xproperty.window));
        else if (dispatcher)
            dispatcher->onPropertyChange(CXWindow(event.xproperty.window), uint32_t(event.xproperty.atom));
        return true;
    case ClientMessage: handleClientMessage(event); return true;
    case SelectionRequest: answerSelectionRequest(event); return false;
    case SelectionClear: loseSelection(event); return false;
    case DestroyNotify:
        if (watchWindow != 0 && event.xdestroywindow.window == watchWindow) {
            watchWindow = 0;
            quitRequested = true;
        }
        return false;
    default: return false;
    }
}

int CXScreenDC::dispatchPendingEvents(bool dispatch, bool anyEvent, bool &abort) {
    bool handled = false;
    return dispatchEvents(dispatch, anyEvent, abort, handled) ? 1 : 0;
}

int CXScreenDC::dispatchEvents() {
    bool abort = false, handled = false;
    return dispatchEvents(true, false, abort, handled) ? 1 : 0;
}
