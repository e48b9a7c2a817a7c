// Screen snapshots for image objects: an area the user drags out on the
// screen, a window's area, or a rectangle, read from the root window; or the
// screen of another display, brought into this display's pixel layout.
#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXGlobals.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

namespace {

// Areas smaller than this in both directions count as a click: the window
// under the pointer is taken instead.
constexpr int SNAPSHOT_MIN_DRAG = 8;

// The rectangle between two corners, in either order.
CXRect between(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    return CXRect{int16_t(left), int16_t(top), uint16_t(std::abs(x2 - x1)), uint16_t(std::abs(y2 - y1))};
}

// The position of the lowest set bit of a channel mask and the channel's
// width in bits.
void maskShape(unsigned long mask, int &shift, int &bits) {
    shift = bits = 0;
    if (!mask) return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

// A channel of a pixel scaled to 8 bits, and back into a channel of another
// width.
uint32_t channelTo8(unsigned long pixel, int shift, int bits) {
    if (bits == 0) return 0;
    const uint32_t value = uint32_t((pixel >> shift) & ((1ul << bits) - 1));
    return bits >= 8 ? value >> (bits - 8) : (value * 255u) / ((1u << bits) - 1);
}
unsigned long channelFrom8(uint32_t value, int shift, int bits) {
    if (bits == 0) return 0;
    const unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
    return scaled << shift;
}

// A pixel of a Z-pixmap row of 8, 16, 24 or 32 bits per pixel in either byte
// order.
unsigned long readPixel(const uint8_t *row, int x, int bitsPerPixel, bool msbFirst) {
    const int bytes = bitsPerPixel / 8;
    const uint8_t *p = row + size_t(x) * size_t(bytes);
    unsigned long value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int b = msbFirst ? i : bytes - 1 - i;
        value = (value << 8) | p[b];
    }
    return value;
}
void writePixel(uint8_t *row, int x, int bitsPerPixel, bool msbFirst, unsigned long value) {
    const int bytes = bitsPerPixel / 8;
    uint8_t *p = row + size_t(x) * size_t(bytes);
    for (int i = 0; i < bytes; ++i) {
        const int b = msbFirst ? bytes - 1 - i : i;
        p[b] = uint8_t(value >> (8 * i));
    }
}

// The window shown at the root position: the root's child there, and
// unless Control is held, that window's own child under it.
Window windowAt(Display *display, Window root, int x, int y) {
    Window child = 0;
    int wx = 0, wy = 0;
    if (!XTranslateCoordinates(display, root, root, x, y, &wx, &wy, &child) || !child) return 0;
    if (modifierState & MS_CONTROL) return child;
    Window inner = 0;
    if (XTranslateCoordinates(display, root, child, x, y, &wx, &wy, &inner) && inner) return inner;
    return child;
}

} // namespace

CXDeviceImage *CXScreenDC::snapshot(const CXRect &rect, CXWindow window, const char *displayName, CXImage *image) {
    XState &s = *state;
    if (!s.display) return CXUIDC::snapshot(rect, window, displayName, image);
    if (displayName) return snapshotOtherDisplay(rect, displayName);
    XSync(s.display, False);
    CXRect area = rect;
    if (!window && area.x == -1 && !dragSnapshotArea(area)) return nullptr;
    if (window || area.width == 0 || area.height == 0) {
        Window w = Window(window);
        if (!w) {
            XGrabServer(s.display);
            w = windowAt(s.display, s.root, area.x, area.y);
            XUngrabServer(s.display);
        }
        XWindowAttributes attributes;
        if (!w || !XGetWindowAttributes(s.display, w, &attributes)) return nullptr;
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(s.display, w, s.root, 0, 0, &rootX, &rootY, &child);
        if (area.width == 0 || area.height == 0) {
            // The window's whole area, clipped to the screen.
            const int left = std::max(rootX, 0), top = std::max(rootY, 0);
            const int right = std::min(rootX + attributes.width, int(getWidth()));
            const int bottom = std::min(rootY + attributes.height, int(getHeight()));
            if (right <= left || bottom <= top) return nullptr;
            area = between(left, top, right, bottom);
        } else {
            area.x = int16_t(std::clamp(area.x + rootX, -32768, 32767));
            area.y = int16_t(std::clamp(area.y + rootY, -32768, 32767));
        }
    }
    return getImage(0, area.x, area.y, area.width, area.height);
}

// The user drags the area out: a press starts an outline drawn inverted on
// the root, a release ends it; Escape ends with the area so far.  False when
// the pointer cannot be grabbed.  The server is not grabbed while the user
// drags: that would stop every other client (input tools included) until
// the release.
bool CXScreenDC::dragSnapshotArea(CXRect &area) {
    XState &s = *state;
    Cursor cross = XCreateFontCursor(s.display, XC_plus);
    const unsigned events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(s.display, s.root, False, events, GrabModeAsync, GrabModeAsync, None, cross, CurrentTime) !=
        GrabSuccess) {
        XFreeCursor(s.display, cross);
        return false;
    }
    XGrabKeyboard(s.display, s.root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XGCValues values;
    values.function = GXxor;
    values.foreground = ~0ul;
    values.subwindow_mode = IncludeInferiors;
    GC outline = XCreateGC(s.display, s.root, GCFunction | GCForeground | GCSubwindowMode, &values);
    bool pressed = false, shown = false, done = false;
    int startX = 0, startY = 0;
    CXRect drawn{0, 0, 0, 0};
    auto toggle = [&](const CXRect &r) {
        XDrawRectangle(s.display, s.root, outline, r.x, r.y, r.width, r.height);
    };
    area = CXRect{0, 0, 0, 0};
    while (!done) {
        XEvent event;
        XNextEvent(s.display, &event);
        switch (event.type) {
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape) done = true;
            break;
        case ButtonPress:
            if (pressed) break;
            pressed = true;
            startX = event.xbutton.x_root;
            startY = event.xbutton.y_root;
            drawn = between(startX, startY, startX, startY);
            toggle(drawn);
            shown = true;
            break;
        case MotionNotify: {
            if (!pressed) break;
            // Only the last motion counts.
            while (XCheckTypedEvent(s.display, MotionNotify, &event)) {
            }
            if (shown) toggle(drawn);
            drawn = between(startX, startY, event.xmotion.x_root, event.xmotion.y_root);
            toggle(drawn);
            shown = true;
            break;
        }
        case ButtonRelease:
            if (!pressed) break;
            drawn = between(startX, startY, event.xbutton.x_root, event.xbutton.y_root);
            done = true;
            break;
        case Expose:
        case GraphicsExpose:
            XPutBackEvent(s.display, &event);
            handleExposures();
            break;
        default:
            break;
        }
    }
    if (shown) {
        // The outline drawn last is the one on the screen.
        toggle(drawn);
    }
    if (pressed) {
        area = drawn;
        if (area.width < SNAPSHOT_MIN_DRAG && area.height < SNAPSHOT_MIN_DRAG) {
            // A click: the window under it.
            area.width = area.height = 0;
        }
    }
    XFreeGC(s.display, outline);
    XUngrabKeyboard(s.display, CurrentTime);
    XUngrabPointer(s.display, CurrentTime);
    XFreeCursor(s.display, cross);
    XFlush(s.display);
    return true;
}

// The area (the whole screen when it is empty) of another display's root,
// converted into this display's true-colour layout row by row.  None when
// that display cannot be opened, either visual is no true-colour one, or
// nothing of the area is on its screen.
CXDeviceImage *CXScreenDC::snapshotOtherDisplay(const CXRect &rect, const char *displayName) {
    XState &s = *state;
    if (s.visualClass != TrueColor && s.visualClass != DirectColor) return nullptr;
    Display *other = XOpenDisplay(displayName);
    if (!other) return nullptr;
    const int screenNumber = DefaultScreen(other);
    Visual *visual = DefaultVisual(other, screenNumber);
    const int width = DisplayWidth(other, screenNumber), height = DisplayHeight(other, screenNumber);
    int left = rect.x < 0 ? 0 : rect.x, top = rect.y < 0 ? 0 : rect.y;
    int right = rect.width ? left + rect.width : width, bottom = rect.height ? top + rect.height : height;
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    CXDeviceImage *result = nullptr;
    XImage *x = nullptr;
    if ((visual->c_class == TrueColor || visual->c_class == DirectColor) && right > left && bottom > top)
        x = XGetImage(other, RootWindow(other, screenNumber), left, top, unsigned(right - left),
                      unsigned(bottom - top), AllPlanes, ZPixmap);
    if (x && (x->bits_per_pixel == 16 || x->bits_per_pixel == 24 || x->bits_per_pixel == 32)) {
        result = createImage(uint16_t(s.depth), uint16_t(x->width), uint16_t(x->height), true, 0, false, true);
    }
    if (result && (result->bitsPerPixel == 16 || result->bitsPerPixel == 24 || result->bitsPerPixel == 32)) {
        int fromShift[3], fromBits[3], toShift[3], toBits[3];
        maskShape(visual->red_mask, fromShift[0], fromBits[0]);
        maskShape(visual->green_mask, fromShift[1], fromBits[1]);
        maskShape(visual->blue_mask, fromShift[2], fromBits[2]);
        maskShape(s.redMask, toShift[0], toBits[0]);
        maskShape(s.greenMask, toShift[1], toBits[1]);
        maskShape(s.blueMask, toShift[2], toBits[2]);
        const bool fromMsb = x->byte_order == MSBFirst;
        const bool toMsb = result->byteOrder == CXDeviceImage::MSB_FIRST;
        for (int y = 0; y < x->height; ++y) {
            const auto *from = reinterpret_cast<const uint8_t *>(x->data) + size_t(y) * size_t(x->bytes_per_line);
            uint8_t *to = result->data + size_t(y) * result->bytesPerLine;
            for (int px = 0; px < x->width; ++px) {
                const unsigned long pixel = readPixel(from, px, x->bits_per_pixel, fromMsb);
                unsigned long value = 0;
                for (int c = 0; c < 3; ++c)
                    value |= channelFrom8(channelTo8(pixel, fromShift[c], fromBits[c]), toShift[c], toBits[c]);
                writePixel(to, px, result->bitsPerPixel, toMsb, value);
            }
        }
    } else if (result) {
        destroyImage(result);
        result = nullptr;
    }
    if (x) XDestroyImage(x);
    XCloseDisplay(other);
    return result;
}
