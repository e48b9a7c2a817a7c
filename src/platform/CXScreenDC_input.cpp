// Input from the X server: keys, buttons, motion, crossings and focus become
// calls of the dispatcher's entry points, or wait in the held-back queue
// while a script runs.  Also the mouse and modifier state, double clicks,
// the wheel, the abort keys and the queries that look into the queue.
#include "CXScreenDC_xlib.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXDebugHooks.h"
#include "CXDispatch.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXStack.h"

#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>

namespace {

// What the server sends for keys the engine knows under other names: the
// OSF and vendor keysyms of the editing keys.
struct KeysymRule {
    uint32_t received;
    uint32_t becomes;
};
constexpr uint32_t osfCopy = 0x1004ff02, osfCut = 0x1004ff03, osfPaste = 0x1004ff04;
constexpr uint32_t osfUndo = 0x1004ff65, osfHelp = 0x1004ff6a;
constexpr KeysymRule keysymRules[] = {
    {XK_Undo, osfUndo},       {XK_F14, osfUndo},         {XK_Help, osfHelp},
    {XK_F16, osfCopy},        {0x1000ff02, osfCopy},     {0x1005ff72, osfCopy},
    {XK_F20, osfCut},         {0x1000ff03, osfCut},      {0x1005ff75, osfCut},
    {XK_F18, osfPaste},       {0x1000ff04, osfPaste},    {0x1005ff74, osfPaste},
    {0x1000ff72, XK_Insert},  {0x1004ff63, XK_Insert},   {0x1000ff73, XK_Delete},
    {0x1004ffff, XK_Delete},  {0x1000ff74, XK_Tab},
};
// Keys some servers report with no keysym at all, by keycode.
constexpr KeysymRule unnamedKeycodes[] = {{115, 0xff6c}, {116, 0xff6d}, {117, XK_Menu}};

// The private keysyms a wheel step arrives as, for buttons 4 and 5.
constexpr uint32_t wheelUpKeysym = 0xff1c;
constexpr uint32_t wheelDownKeysym = 0xff1d;

constexpr uint16_t highestButton = 5;

// Whether the held event is of the flushEvents kind: 0 all, 1 mouseDown,
// 2 mouseUp, 3 keyDown, 4 keyUp, 7 activate; the other kinds match nothing.
bool eventOfKind(const XEvent &event, uint16_t kind) {
    switch (kind) {
    case 0: return true;
    case 1: return event.type == ButtonPress;
    case 2: return event.type == ButtonRelease;
    case 3: return event.type == KeyPress;
    case 4: return event.type == KeyRelease;
    case 7: return event.type == FocusIn;
    default: return false;
    }
}

bool isButton(const XEvent &event, int type, uint16_t button) {
    return event.type == type && (button == 0 || event.xbutton.button == button);
}

bool isModifierKeysym(uint32_t keysym) { return keysym >= XK_Shift_L && keysym <= XK_Hyper_R; }

CXStack *stackOfWindow(Window w) { return dispatcher ? dispatcher->findStackByWindow(CXWindow(w)) : nullptr; }

}  // namespace

uint32_t CXScreenDC::translateKeysym(uint32_t keysym, uint32_t keycode) {
    if (keysym == NoSymbol) {
        for (const KeysymRule &rule : unnamedKeycodes)
            if (rule.received == keycode) return rule.becomes;
        return NoSymbol;
    }
    for (const KeysymRule &rule : keysymRules)
        if (rule.received == keysym) return rule.becomes;
    return keysym;
}

void CXScreenDC::updateInputState(unsigned int eventState, uint32_t keysym, unsigned int button, bool release) {
    buttonState = uint16_t((eventState >> 8) & 0x1f);
    // Buttons past 5 have no bit: shifting by their number would leave the
    // word.
    if (button >= 1 && button <= highestButton) {
        const uint16_t bit = uint16_t(1u << (button - 1));
        buttonState = release ? uint16_t(buttonState & ~bit) : uint16_t(buttonState | bit);
    }
    // A modifier key's own event does not show its change yet.
    modifierState = isModifierKeysym(keysym) ? queryModifiers() : modifierBits(eventState);
}

// Answers whether the key was delivered (not held).
bool CXScreenDC::handleKey(XEvent &event, bool dispatch, bool &abort) {
    char buffer[32];
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
    const uint32_t translated = translateKeysym(uint32_t(keysym), event.xkey.keycode);
    updateInputState(event.xkey.state, translated, 0, false);
    const bool press = event.type == KeyPress;
    if (press && (modifierState & MS_CONTROL) && (translated == XK_Break || translated == XK_period)) {
        if (allowInterrupts && !(defaultStack && defaultStack->getFlag(SF_CANT_ABORT)))
            abort = true;
        else
            interruptPending = true;
        // Taken as the abort key: held back, it would abort again at the
        // next check, after the script it stopped.
        if (!dispatch) return false;
    }
    if (!dispatch) {
        state->heldEvents.push_back(CXEventnode{event});
        return false;
    }
    const CXWindow w = CXWindow(event.xkey.window);
    if (!dispatcher || w == traceWindow) return true;
    eventTime = uint32_t(event.xkey.time);
    const CXTextSpan text(buffer, size_t(length > 0 ? length : 0));
    if (press)
        dispatcher->onKeyDown(w, text, translated);
    else
        dispatcher->onKeyUp(w, text, translated);
    return true;
}

// A wheel step goes to the control under the pointer as a key, no mouse
// message; nothing when no control is there.
void CXScreenDC::handleWheel(unsigned int button) {
    CXCard *card = mouseStack ? mouseStack->getCurrentCard() : nullptr;
    CXObject *control = card ? card->getMouseFocusControl() : nullptr;
    if (!control) return;
    control->onKeyDown(CXTextSpan(""), button == 4 ? wheelUpKeysym : wheelDownKeysym);
}

void CXScreenDC::handleButtonPress(XEvent &event) {
    XState &s = *state;
    const XButtonEvent &b = event.xbutton;
    const CXWindow w = CXWindow(b.window);
    eventTime = uint32_t(b.time);
    // The server's times wrap at 32 bits; their difference stays right.
    // No press yet: nothing to pair with, however early the server's clock.
    const uint32_t elapsed = lastPressTime == 0 ? UINT32_MAX : uint32_t(b.time) - lastPressTime;
    const bool near = std::abs(int(clickX) - b.x) < doubleClickDelta && std::abs(int(clickY) - b.y) < doubleClickDelta;
    if (elapsed < doubleClickInterval && near) {
        s.doubleClick = true;
        dispatcher->onDoubleDown(w, uint16_t(b.button));
        return;
    }
    lastPressTime = uint32_t(b.time);
    dispatcher->onMouseMove(w, b.x, b.y);
    dispatcher->onMouseDown(w, uint16_t(b.button));
    s.doubleClick = false;
}

bool CXScreenDC::handleInputEvent(XEvent &event, bool dispatch, bool fromServer, bool &abort, bool &handled) {
    XState &s = *state;
    auto hold = [&]() {
        if (dispatch) return false;
        s.heldEvents.push_back(CXEventnode{event});
        return true;
    };
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        if (handleKey(event, dispatch, abort)) handled = true;
        return true;
    case ButtonPress: {
        const XButtonEvent &b = event.xbutton;
        updateInputState(b.state, 0, b.button, false);
        if (hold() || !dispatcher || CXWindow(b.window) == traceWindow) return true;
        if ((b.button == 4 || b.button == 5) && mouseStack) {
            eventTime = uint32_t(b.time);
            handleWheel(b.button);
            return true;
        }
        handleButtonPress(event);
        handled = true;
        return true;
    }
    case ButtonRelease: {
        const XButtonEvent &b = event.xbutton;
        updateInputState(b.state, 0, b.button, true);
        clickStack = stackOfWindow(b.window);
        if (hold()) return true;
        clickX = int16_t(b.x);
        clickY = int16_t(b.y);
        if (!dispatcher || CXWindow(b.window) == traceWindow) return true;
        eventTime = uint32_t(b.time);
        if (s.doubleClick) {
            s.doubleClick = false;
            dispatcher->onDoubleUp(CXWindow(b.window), uint16_t(b.button));
        } else {
            dispatcher->onMouseUp(CXWindow(b.window), uint16_t(b.button));
        }
        handled = true;
        return true;
    }
    case MotionNotify: {
        // Only motion that follows at once is folded in: a press or release
        // queued between two moves keeps its place (and a drag its path).
        if (fromServer) {
            while (XEventsQueued(s.display, QueuedAfterReading) > 0) {
                XEvent next;
                XPeekEvent(s.display, &next);
                if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) break;
                XNextEvent(s.display, &event);
            }
        }
        const XMotionEvent &m = event.xmotion;
        updateInputState(m.state, 0, 0, false);
        mouseX = int16_t(m.x);
        mouseY = int16_t(m.y);
        mouseStack = stackOfWindow(m.window);
        if (hold() || !dispatcher || CXWindow(m.window) == traceWindow) return true;
        eventTime = uint32_t(m.time);
        dispatcher->onMouseMove(CXWindow(m.window), m.x, m.y);
        return true;
    }
    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent &c = event.xcrossing;
        mouseStack = event.type == EnterNotify ? stackOfWindow(c.window) : nullptr;
        if (hold() || !dispatcher || CXWindow(c.window) == traceWindow) return true;
        eventTime = uint32_t(c.time);
        if (event.type == LeaveNotify) {
            dispatcher->onMouseLeave(CXWindow(c.window));
        } else if (mouseStack) {
            dispatcher->onMouseEnter(CXWindow(c.window));
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = c.x, y = c.y;
            unsigned int mask = 0;
            if (s.display) XQueryPointer(s.display, c.window, &root, &child, &rootX, &rootY, &x, &y, &mask);
            dispatcher->onMouseMove(CXWindow(c.window), x, y);
        }
        return true;
    }
    case FocusIn:
    case FocusOut:
        if (hold() || !dispatcher) return true;
        if (event.type == FocusIn)
            dispatcher->onFocusIn(CXWindow(event.xfocus.window));
        else
            dispatcher->onFocusOut(CXWindow(event.xfocus.window));
        return true;
    case MappingNotify:
        if (event.xmapping.request == MappingKeyboard) XRefreshKeyboardMapping(&event.xmapping);
        return false;
    default:
        return handleEvent(event);
    }
}

bool CXScreenDC::dispatchEvents(bool dispatch, bool anyEvent, bool &abort, bool &handled) {
    XState &s = *state;
    abort = false;
    handled = false;
    bool processed = false;
    // Held events name the connection they came on; without it they are
    // stale.
    if (!s.display) s.heldEvents.clear();
    for (;;) {
        XEvent event;
        bool fromServer = false;
        if (dispatch && !s.heldEvents.empty()) {
            event = s.heldEvents.front().event;
            s.heldEvents.pop_front();
        } else {
            // XPending flushes and reads what the server sent; a handler
            // may have closed the display, so it is asked each time.
            if (!s.display || XPending(s.display) <= 0) return processed;
            XNextEvent(s.display, &event);
            fromServer = true;
            // A held-back event was shown to the filter when it arrived.
            if (eventFilter && event.type != Expose && event.type != GraphicsExpose && !eventFilter(event)) continue;
        }
        const size_t held = s.heldEvents.size();
        const bool counts = handleInputEvent(event, dispatch, fromServer, abort, handled);
        if (eventCallback && event.type != Expose && event.type != GraphicsExpose && s.heldEvents.size() == held)
            eventCallback(event);
        if (!counts) continue;
        processed = true;
        // Holding back is cheap, so without dispatch everything pending is
        // read: an abort key behind a burst of motion is seen at once.
        if (anyEvent && dispatch) return true;
    }
}

bool CXScreenDC::holdPendingEvents() {
    bool abort = false, handled = false;
    dispatchEvents(false, false, abort, handled);
    return abort;
}

// Polled by running scripts: every half second (the alarm) the events the
// server sent are read into the held-back queue, which notes the abort keys.
bool CXScreenDC::checkAbortKey() {
    if (abortPending) return true;
    if (!state->display || !alarmFired) return false;
    alarmFired = 0;
    XFlush(state->display);
    return holdPendingEvents();
}

void CXScreenDC::handleFocusOut() {
    XState &s = *state;
    if (!s.display) return;
    XSync(s.display, False);
    XEvent event;
    if (XCheckTypedEvent(s.display, FocusOut, &event) && dispatcher)
        dispatcher->onFocusOut(CXWindow(event.xfocus.window));
}

bool CXScreenDC::getMouseButton(uint16_t button, bool currentState) {
    if (!state->display) return false;
    holdPendingEvents();
    if (currentState) {
        if (button == 0) return buttonState != 0;
        return button <= highestButton && (buttonState & (1u << (button - 1))) != 0;
    }
    std::deque<CXEventnode> &held = state->heldEvents;
    auto press = held.begin();
    while (press != held.end() && !isButton(press->event, ButtonPress, button)) ++press;
    if (press == held.end()) return false;
    const XButtonEvent &down = press->event.xbutton;
    updateInputState(down.state, 0, down.button, false);
    // The release of the button that went down (of any button for 0, so
    // the one that was pressed).
    const uint16_t pressed = uint16_t(down.button);
    auto release = press + 1;
    while (release != held.end() && !isButton(release->event, ButtonRelease, pressed)) ++release;
    if (release == held.end()) return false;
    const XButtonEvent &up = release->event.xbutton;
    updateInputState(up.state, 0, up.button, true);
    clickX = int16_t(up.x);
    clickY = int16_t(up.y);
    const auto pressAt = press - held.begin();
    held.erase(release);
    held.erase(held.begin() + pressAt);
    return true;
}

void CXScreenDC::flushEvents(uint16_t kind) {
    if (!state->display) return;
    holdPendingEvents();
    std::deque<CXEventnode> &held = state->heldEvents;
    for (auto it = held.begin(); it != held.end();)
        it = eventOfKind(it->event, kind) ? held.erase(it) : it + 1;
}
