// The connection state of the X11 display, for the platform files that talk
// to Xlib.  Nothing outside src/platform includes this header.
#pragma once

#include "CXScreenDC.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Seconds on the monotonic clock, which every bounded wait of the display
// measures with (the time of day may jump).
inline double monotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The atoms interned at display open, in the order of atomNames
// (CXScreenDC.cpp); a static_assert there checks the count.
enum CXAtomIndex : int {
    ATOM_STATUS,                // "CX_GetCXStatus"
    ATOM_CONVERT_DESTINATION,   // "CXConvertDestination"
    ATOM_EXTERNALS_FIRST,       // "CX_ID" and the 18 requests after it
    ATOM_EXTERNALS_LAST = ATOM_EXTERNALS_FIRST + 18,
    ATOM_WM_PROTOCOLS,
    ATOM_WM_TAKE_FOCUS,
    ATOM_WM_DELETE_WINDOW,
    ATOM_WM_STATE,
    ATOM_MOTIF_WM_MESSAGES,
    ATOM_MOTIF_WM_HINTS,
    ATOM_OL_WIN_ATTR,
    ATOM_OL_WT_OTHER,
    ATOM_OL_WT_PROP,
    ATOM_OL_DECOR_ADD,
    ATOM_OL_DECOR_DEL,
    ATOM_OL_DECOR_RESIZE,
    ATOM_OL_DECOR_HEADER,
    ATOM_OL_DECOR_CLOSE,
    ATOM_CLIPBOARD,
    ATOM_TARGETS,
    ATOM_UTF8_STRING,
    ATOM_INCR,
    ATOM_COUNT                  // keep last
};

// The display's font loading (CXFont.cpp) for the font list, from display
// open to close; closing frees every font still loaded.
void installFontServer(Display *display);
void removeFontServer();

// Nearest-neighbour scaling of source into dest, which has the same bits
// per pixel (CXScreenDC_images.cpp).  2- and 4-bit pixels move a byte at a
// time, in groups of 4 and 2.
void scaleImage(const CXDeviceImage &source, CXDeviceImage &dest);

// XCopyColormapAndFree without its colour-management step, which deadlocks
// (CXScreenDC_images_colormap.cpp).
Colormap copyColormapAndFree(Display *display, Colormap source);

// Blocks until the server sent something or the seconds passed (at least a
// millisecond, so that a wait loop never spins).
inline void pollConnection(Display *display, double seconds) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, std::max(1, int(std::ceil(seconds * 1000.0))));
}

// The engine's modifier bits (modifierState) of an X event state or pointer
// mask: Shift 1, Control 2, Mod1 to Mod5 4 to 64, Lock 128.
inline uint16_t modifierBits(unsigned int mask) {
    uint16_t bits = 0;
    if (mask & ShiftMask) bits |= 1;
    if (mask & ControlMask) bits |= 2;
    if (mask & Mod1Mask) bits |= 4;
    if (mask & Mod2Mask) bits |= 8;
    if (mask & Mod3Mask) bits |= 16;
    if (mask & Mod4Mask) bits |= 32;
    if (mask & Mod5Mask) bits |= 64;
    if (mask & LockMask) bits |= 128;
    return bits;
}

// One input event held back while a script runs, replayed in arrival order
// at the next dispatching wait.
struct CXEventnode {
    XEvent event;
};

// Standard cursors 0 (invisible) to 23.
constexpr int cursorCount = 24;

struct CXScreenDC::XState {
    Display *display = nullptr;
    std::string displayName;     // as the server reports it
    int screen = 0;
    Visual *visual = nullptr;
    VisualID visualId = 0;
    int depth = 0;
    int visualClass = 0;
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
    int colormapSize = 0;
    Colormap colormap = 0;
    Window root = 0;
    GC gc = nullptr;             // drawables of the screen depth
    GC gc1 = nullptr;            // 1-bit drawables
    Pixmap stipple = 0;          // 32 x 32 checkerboard, the gc's stipple
    Drawable drawable = 0;       // the current drawable
    int drawableDepth = 0;
    Atom atoms[ATOM_COUNT] = {};
    Cursor cursors[cursorCount] = {};
    bool mitShm = false;
    // What the engine offers as PRIMARY and as CLIPBOARD, apart from what
    // it receives from other clients (getSelection keeps that on its own).
    std::string offeredPrimary;
    std::string offeredClipboard;
    bool ownsPrimary = false;
    // The windows the engine last made owners: a SelectionClear for any
    // other of its windows is its own change of owner, not a loss.
    Window primaryOwner = 0;
    Window clipboardOwner = 0;

    // Selections sent to other clients in increments (INCR), one per
    // requestor and property, until the empty piece is written.
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::string text;
        size_t sent;
        double lastActivity;
    };
    std::vector<Transfer> transfers;

    // --- Input (CXScreenDC_input.cpp)
    std::deque<CXEventnode> heldEvents;
    bool doubleClick = false;    // the last press was a double press

    // Drawing state (CXScreenDC_draw.cpp).
    XRectangle clip = {0, 0, 0, 0};  // the last setClip
    bool clipped = false;
    std::vector<XChar2b> wideText;   // two-byte text, reused between draws
    std::vector<XPoint> points;      // CXPoint lists, reused between draws
    // The back buffer of each stack window drawn so far (CXScreenDC_draw_window.cpp).
    struct BackBuffer {
        Pixmap pixmap;
        uint16_t width, height;
    };
    std::unordered_map<Window, BackBuffer> backBuffers;
    // Width and height of the screen-depth pixmaps made by createPixmap.
    std::unordered_map<Pixmap, std::pair<uint16_t, uint16_t>> pixmapSizes;

    // The context of the current drawable.
    GC currentGC() const { return drawableDepth == 1 ? gc1 : gc; }

    Atom atom(CXAtomIndex index) const { return atoms[index]; }
};
