// The X11 display's windows, cursors, pointer and keyboard bell, and the
// bounded waits for window events.
#include "CXScreenDC_xlib.h"

#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXPropertyCodes.h"
#include "CXStartup.h"

#include <X11/cursorfont.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cursor numbers 1 to 15 as cursor-font glyphs; 16 to 23 take the clock.
const unsigned int cursorGlyphs[16] = {
    0, XC_left_ptr, XC_X_cursor, XC_X_cursor, XC_X_cursor, XC_coffee_mug, XC_clock, XC_cross,
    XC_hand1, XC_xterm, XC_hand2, XC_pencil, XC_gumby, XC_crosshair, XC_watch, XC_question_arrow,
};  // indexed by cursor number

// A window manager that reparents or configures a newly mapped window has
// done so before the MapNotify; these bounds only cover its late answers.
constexpr double configureWaitSeconds = 0.1;
constexpr double reparentWaitSeconds = 0.1;

// Carries the search into noteMatch through Xlib's untyped argument and the answer back out. The
// predicate never clears found, so a later event that does not match cannot undo a match.
struct EventMatch {
    Window window;
    int type;
    bool found;
};

// Looks at every queued event and takes none: XCheckIfEvent removes only
// what the predicate accepts.
Bool noteMatch(Display *, XEvent *event, XPointer argument) {
    EventMatch *match = reinterpret_cast<EventMatch *>(argument);
    // For structure events this field is the window the event was reported to, so one selected on
    // a parent matches the parent's id, not that of the child that changed.
    if (event->type == match->type && event->xany.window == match->window) match->found = true;
    return False;
}

}  // namespace

// True once such an event is in the queue, including one that was there before the call. The event
// stays queued for the normal handling. A negative time counts as zero, and the queue is still
// looked at once.
bool CXScreenDC::waitWindowEvent(CXWindow window, int type, double seconds) {
    XState &s = *state;
    if (!s.display || window == 0) return false;
    const double deadline = monotonicSeconds() + std::max(0.0, seconds);
    EventMatch match{Window(window), type, false};
    for (;;) {
        XEvent unused;
        // With no event accepted, this call also flushes the output buffer, so the requests whose
        // answer is awaited have been sent before the wait below.
        XCheckIfEvent(s.display, &unused, noteMatch, reinterpret_cast<XPointer>(&match));
        if (match.found) return true;
        const double left = deadline - monotonicSeconds();
        if (left <= 0) return false;
        // Only the time left is passed on, so unrelated events cannot stretch the wait: when the
        // first pass used 0.04 of 0.1 seconds, the next gets 0.06.
        pollConnection(s.display, left);
    }
}

// The result is dropped: without the event the caller goes on after the bound, and is not told.
void CXScreenDC::waitConfigure(CXWindow window) { waitWindowEvent(window, ConfigureNotify, configureWaitSeconds); }
void CXScreenDC::waitReparent(CXWindow window) { waitWindowEvent(window, ReparentNotify, reparentWaitSeconds); }

// A stack image whose id is the cursor number replaces the built-in shape.
void CXScreenDC::resetCursors() {
    XState &s = *state;
    if (!s.display) return;
    for (int n = 1; n < cursorCount; ++n) {
        // This gives up the id only; the server keeps the shape for windows still using it. They
        // show the old cursor until setCursor hands them the new id.
        if (s.cursors[n]) XFreeCursor(s.display, s.cursors[n]);
        s.cursors[n] = 0;
        CXObject *image = dispatcher ? dispatcher->findObjectById(CT_IMAGE, uint32_t(n)) : nullptr;
        if (image) s.cursors[n] = Cursor(static_cast<CXImage *>(image)->makeCursor());
        // Also reached when an image was found but makeCursor gave 0, so a bad image falls back to
        // the built-in shape.
        if (!s.cursors[n]) s.cursors[n] = XCreateFontCursor(s.display, cursorGlyphs[n < 16 ? n : 6]);
        // The table repeats the ids, so it has to follow each replacement or it would hand out
        // freed cursors.
        cursorTable[n] = CXCursor(s.cursors[n]);
    }
}

void CXScreenDC::setCursor(CXWindow window, CXCursor cursor) {
    if (!state->display || window == 0) return;
    XDefineCursor(state->display, window, cursor);
    XFlush(state->display);
}

void CXScreenDC::grabPointer(CXWindow window) {
    if (!state->display) return;
    // With owner events off, pointer events go to this window in its own coordinates, even over
    // other windows. The grab's outcome is not reported to the caller.
    XGrabPointer(state->display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, Time(eventTime));
}

void CXScreenDC::ungrabPointer() {
    // The server ignores an ungrab whose time is earlier than that of the grab.
    if (state->display) XUngrabPointer(state->display, Time(eventTime));
}

uint16_t CXScreenDC::getWidth() {
    return state->display ? uint16_t(DisplayWidth(state->display, state->screen)) : 1;
}
uint16_t CXScreenDC::getHeight() {
    return state->display ? uint16_t(DisplayHeight(state->display, state->screen)) : 1;
}
uint16_t CXScreenDC::getWidthMM() {
    return state->display ? uint16_t(DisplayWidthMM(state->display, state->screen)) : 1;
}
uint16_t CXScreenDC::getHeightMM() {
    return state->display ? uint16_t(DisplayHeightMM(state->display, state->screen)) : 1;
}

uint16_t CXScreenDC::getMaxPoints() {
    if (!state->display) return 1;
    // The request size is in units of four bytes, and a point of two 16-bit coordinates fills one
    // unit. The 32 units held back leave room for the request header: 4096 units give 4064 points,
    // 65535 are capped at 8096.
    long size = XMaxRequestSize(state->display) - 32;
    return uint16_t(std::clamp(size, 1L, 8096L));
}

uint16_t CXScreenDC::getVisualClass() { return uint16_t(state->visualClass); }
// Capped before narrowing, since 65536 would otherwise become 0.
uint16_t CXScreenDC::getColormapSize() { return uint16_t(std::min(state->colormapSize, 65535)); }

void CXScreenDC::openWindow(CXWindow window) {
    if (!state->display || window == 0) return;
    XMapRaised(state->display, window);
    XFlush(state->display);
}

// Mapping a window again is how a client asks the window manager to bring it back from its icon.
void CXScreenDC::uniconifyWindow(CXWindow window) { openWindow(window); }

void CXScreenDC::closeWindow(CXWindow window) {
    // Withdrawing also tells the window manager, which a plain unmap of an iconified window would
    // not. The window still exists and openWindow can show it again.
    if (state->display && window != 0) XWithdrawWindow(state->display, window, state->screen);
}

void CXScreenDC::destroyWindow(CXWindow &window) {
    // Must come first, while window still holds the id; it is zeroed below, so later calls with
    // the same variable do nothing.
    dropBackBuffer(window);
    if (state->display && window != 0) XDestroyWindow(state->display, window);
    window = 0;
}

void CXScreenDC::raiseWindow(CXWindow window) {
    if (state->display && window != 0) XRaiseWindow(state->display, window);
}

void CXScreenDC::iconifyWindow(CXWindow window) {
    if (state->display && window != 0) XIconifyWindow(state->display, window, state->screen);
}

void CXScreenDC::setWindowName(CXWindow window, const char *title) {
    if (!state->display || window == 0) return;
    XStoreName(state->display, window, title);
    XSetIconName(state->display, window, title);
}

void CXScreenDC::sync() {
    // Waits until the server has handled all requests so far, where flush only sends them; False
    // keeps the queued events.
    if (state->display) XSync(state->display, False);
}

void CXScreenDC::flush() {
    if (state->display) XFlush(state->display);
}

void CXScreenDC::beep() {
    // Zero means the base loudness, the one setBeep changes.
    if (state->display) XBell(state->display, 0);
}

void CXScreenDC::setInputFocus(CXWindow window) {
    if (state->display && window != 0) XSetInputFocus(state->display, window, RevertToParent, Time(eventTime));
}

bool CXScreenDC::getWindowGeometry(CXWindow window, CXRect &rect) {
    XState &s = *state;
    if (!s.display || window == 0) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display, window, &attributes)) return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // The attributes give the position within the parent, which may be a window manager's frame.
    // With a frame at 100,50 and the window at 4,20 inside it, this yields 104,70.
    XTranslateCoordinates(s.display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    rect.x = int16_t(rootX);
    rect.y = int16_t(rootY);
    rect.width = uint16_t(attributes.width);
    rect.height = uint16_t(attributes.height);
    return true;
}

uint32_t CXScreenDC::drawableToId(CXDrawable drawable) { return drawable; }

bool CXScreenDC::idToPixmap(uint32_t id, CXPixmap &pixmap) {
    pixmap = id;
    return true;
}

bool CXScreenDC::idToWindow(uint32_t id, CXWindow &window) {
    window = id;
    return true;
}

// An unknown code, or no display, leaves out as it was.
void CXScreenDC::getBeep(uint16_t which, std::string &out) {
    if (!state->display) return;
    XKeyboardState keyboard;
    XGetKeyboardControl(state->display, &keyboard);
    switch (which) {
    case P_BEEPLOUDNESS: out = std::to_string(keyboard.bell_percent); break;
    case P_BEEPPITCH: out = std::to_string(keyboard.bell_pitch); break;
    case P_BEEPDURATION: out = std::to_string(keyboard.bell_duration); break;
    default: break;
    }
}

void CXScreenDC::setBeep(uint16_t which, int32_t value) {
    if (!state->display) return;
    XKeyboardControl control;
    unsigned long mask = 0;
    switch (which) {
    case P_BEEPLOUDNESS:
        // Only the upper end is capped, so -1 gets through, which X takes as a return to the
        // default.
        control.bell_percent = std::min(value, int32_t(100));
        mask = KBBellPercent;
        break;
    case P_BEEPPITCH:
        control.bell_pitch = value;
        mask = KBBellPitch;
        break;
    case P_BEEPDURATION:
        control.bell_duration = value;
        mask = KBBellDuration;
        break;
    default: return;
    }
    // The mask names the one field that was set; the others are uninitialised and are not read.
    XChangeKeyboardControl(state->display, mask, &control);
}

void CXScreenDC::getVendorString(std::string &out) {
    out.clear();
    if (!state->display) return;
    out = ServerVendor(state->display);
    out += ' ';
    out += std::to_string(VendorRelease(state->display));
}

uint16_t CXScreenDC::getBitmapPad() { return state->display ? uint16_t(BitmapPad(state->display)) : 32; }

CXWindow CXScreenDC::getRootWindow() { return CXWindow(state->root); }

// Moves the rectangle onto the screen without resizing it. On a screen 1000 wide, x 900 with width
// 200 becomes 800; width 1200 gives 0, so an oversized window keeps its left and top edges
// visible. A title bar reserves 16 pixels above.
void CXScreenDC::boundRect(CXRect &rect, bool titlebar) {
    const int32_t screenWidth = getWidth();
    const int32_t screenHeight = getHeight();
    if (rect.x < 0) rect.x = 0;
    if (int32_t(rect.x) + rect.width > screenWidth) rect.x = int16_t(std::max<int32_t>(0, screenWidth - rect.width));
    const int16_t top = titlebar ? 16 : 0;
    if (rect.y < top) rect.y = top;
    if (int32_t(rect.y) + rect.height > screenHeight)
        rect.y = int16_t(std::max<int32_t>(top, screenHeight - rect.height));
}

void CXScreenDC::queryMouse(int16_t &x, int16_t &y) {
    XState &s = *state;
    if (!s.display) return;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    // Fails when the pointer is on another screen; x and y then keep their values.
    if (!XQueryPointer(s.display, s.root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask)) return;
    x = int16_t(rootX);
    y = int16_t(rootY);
}

uint16_t CXScreenDC::queryModifiers() {
    XState &s = *state;
    if (!s.display) return modifierState;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(s.display, s.root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    // Refreshes the shared modifier state as well as returning it; without a display the last
    // known state is returned.
    modifierState = modifierBits(mask);
    return modifierState;
}

void CXScreenDC::setMouse(int16_t x, int16_t y) {
    // No source window makes the move unconditional, and the root as target makes x and y screen
    // positions. The request waits in the buffer until something flushes it.
    if (state->display) XWarpPointer(state->display, None, state->root, 0, 0, 0, 0, x, y);
}
