// The X11 half of menu windows: created unmanaged (override-redirect, so no
// window manager frames or moves them) with save-under, each with its
// background pixmap, which the server repaints exposed parts from.
#include "CXMenuWindow.h"

#include "CXGlobals.h"
#include "CXScreenDC_xlib.h"

#include <unordered_map>

namespace {

// The window's size as last placed, and its pixmap (0 until drawn) with
// the size it was made for.
struct Shown {
    // Placing writes the first pair, drawing the second; a difference between them tells draw that
    // the pixmap is stale.
    uint16_t width = 0, height = 0;
    Pixmap pixmap = 0;
    uint16_t pixmapWidth = 0, pixmapHeight = 0;
};

// The pixmap of every open menu window.
std::unordered_map<CXWindow, Shown> &shownWindows() {
    // Built at the first call, so it does not depend on the initialization order of other globals.
    static std::unordered_map<CXWindow, Shown> shown;
    return shown;
}

CXScreenDC *display() {
    CXScreenDC *dc = CXScreenDC::active();
    return dc && !noUiMode && dc->x().display ? dc : nullptr;
}

}  // namespace

namespace CXMenuWindow {

bool available() { return display() != nullptr; }

void screenSize(int32_t &width, int32_t &height) {
    width = height = 0;
    if (CXScreenDC *dc = display()) {
        width = dc->getWidth();
        height = dc->getHeight();
    }
}

CXWindow open(const CXRect &place, const char *title) {
    CXScreenDC *dc = display();
    // X rejects a window of zero width or height with a BadValue error, so an empty place stops
    // here.
    if (!dc || place.width == 0 || place.height == 0) return 0;
    CXScreenDC::XState &x = dc->x();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    // Border pixel and colormap are given outright because the defaults are taken from the parent,
    // and X answers BadMatch when the root's depth or visual differs from the one used here.
    attributes.border_pixel = 0;
    attributes.colormap = x.colormap;
    attributes.event_mask = 0;
    const Window window = XCreateWindow(x.display, x.root, place.x, place.y, place.width, place.height, 0,
                                        x.depth, InputOutput, x.visual,
                                        CWOverrideRedirect | CWSaveUnder | CWBorderPixel | CWColormap | CWEventMask,
                                        &attributes);
    if (!window) return 0;
    if (title) XStoreName(x.display, window, title);
    XClassHint classHint;
    // XClassHint takes pointers to non-const char, hence writable arrays rather than literals;
    // XSetClassHint copies them into a window property.
    char name[] = "menu", className[] = "Corvenax";
    classHint.res_name = name;
    classHint.res_class = className;
    XSetClassHint(x.display, window, &classHint);
    shownWindows()[CXWindow(window)] = Shown{place.width, place.height, 0, 0, 0};
    XMapRaised(x.display, window);
    XFlush(x.display);
    return CXWindow(window);
}

void move(CXWindow window, const CXRect &place) {
    CXScreenDC *dc = display();
    auto found = shownWindows().find(window);
    if (!dc || found == shownWindows().end() || place.width == 0 || place.height == 0) return;
    // Only the placed size changes here; the pixmap waits for the next draw. Opened and drawn at
    // 100 by 200, then moved to 120 by 200, the window keeps its 100 wide pixmap until draw finds
    // 100 against 120 and replaces it.
    found->second.width = place.width;
    found->second.height = place.height;
    XMoveResizeWindow(dc->x().display, window, place.x, place.y, place.width, place.height);
}

void draw(CXWindow window, const std::function<void(CXDC &)> &paint) {
    CXScreenDC *dc = display();
    auto found = shownWindows().find(window);
    if (!dc || found == shownWindows().end()) return;
    CXScreenDC::XState &x = dc->x();
    Shown &shown = found->second;
    // The size is the one placed: no round trip to the server to ask it.
    if (shown.pixmap && (shown.pixmapWidth != shown.width || shown.pixmapHeight != shown.height)) {
        CXPixmap old = CXPixmap(shown.pixmap);
        dc->freePixmap(old);
        // Zero leads into the creation below, and stays if that fails, so no freed pixmap is kept.
        shown.pixmap = 0;
    }
    if (!shown.pixmap) {
        shown.pixmap = Pixmap(dc->createPixmap(shown.width, shown.height, 0));
        shown.pixmapWidth = shown.width;
        shown.pixmapHeight = shown.height;
    }
    if (!shown.pixmap) return;
    const CXDrawable saved = dc->getDrawable();
    dc->setDrawable(CXDrawable(shown.pixmap), 0);
    // paint must not close this window: shown refers into the map and is read again below. Opening
    // others is harmless, as insertion keeps references to elements valid.
    paint(*dc);
    dc->setDrawable(saved, 0);
    // Set again after each drawing, even for the same pixmap, since the server may have copied it
    // when it was last set. The new background shows only once the window is cleared.
    XSetWindowBackgroundPixmap(x.display, window, shown.pixmap);
    XClearWindow(x.display, window);
    XFlush(x.display);
}

void close(CXWindow &window) {
    if (window == 0) return;
    auto found = shownWindows().find(window);
    CXScreenDC *dc = display();
    if (dc) {
        if (found != shownWindows().end() && found->second.pixmap) {
            CXPixmap pixmap = CXPixmap(found->second.pixmap);
            dc->freePixmap(pixmap);
        }
        XDestroyWindow(dc->x().display, window);
        XFlush(dc->x().display);
    }
    // Erased last, as found is read above; this happens without a display too, so no stale entry
    // remains.
    if (found != shownWindows().end()) shownWindows().erase(found);
    window = 0;
}

}  // namespace CXMenuWindow
