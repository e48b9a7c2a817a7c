// The X11 display's connection: opening and closing it, the visual and
// colormap, the graphics contexts, the atoms and the X error handlers.
#include "CXScreenDC_xlib.h"

#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXStartup.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool screenSharedMemory = false;
bool screenVcSharedMemory = false;
int mitShmOpcode = 0;

namespace {

CXScreenDC *activeScreen = nullptr;

// Interned at display open, in the order of CXAtomIndex.
const char *const atomNames[] = {
    "CX_GetCXStatus", "CXConvertDestination",
    // The externals protocol; "CX_ShowImagedByName" is the name on the wire.
    "CX_ID", "CX_Abort", "CX_Register", "CX_CardMessage", "CX_CXMessage", "CX_EvalExpression",
    "CX_GetGlobal", "CX_SetGlobal", "CX_GetFieldByName", "CX_GetFieldByNumber", "CX_GetFieldById",
    "CX_SetFieldByName", "CX_SetFieldByNumber", "CX_SetFieldById", "CX_ShowImagedByName",
    "CX_ShowImageByNumber", "CX_ShowImageById", "CX_GetVariable", "CX_SetVariable",
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE",
    "_MOTIF_WM_MESSAGES", "_MOTIF_WM_HINTS",
    "_OL_WIN_ATTR", "_OL_WT_OTHER", "_OL_WT_PROP", "_OL_DECOR_ADD", "_OL_DECOR_DEL",
    "_OL_DECOR_RESIZE", "_OL_DECOR_HEADER", "_OL_DECOR_CLOSE",
    "CLIPBOARD", "TARGETS", "UTF8_STRING", "INCR",
};  // keep in the order of CXAtomIndex
static_assert(sizeof atomNames / sizeof atomNames[0] == ATOM_COUNT, "one name per atom index");

// Their callers look at the answer: a window that is gone is no error.
constexpr unsigned char requestGetWindowAttributes = 3;
constexpr unsigned char requestGetGeometry = 14;
constexpr unsigned char requestFreeColors = 88;
constexpr unsigned char requestSetInputFocus = 42;
constexpr unsigned char requestCreatePixmap = 53;
constexpr unsigned char requestGetImage = 73;

// Protocol errors never stop the engine: they are reported or ignored.
int xErrorHandler(Display *, XErrorEvent *error) {
    if (mitShmOpcode != 0 && error->request_code == mitShmOpcode) {
        // The server cannot map our segments (a remote server, say):
        // images go by ordinary requests from now on.
        screenSharedMemory = false;
        screenVcSharedMemory = false;
        return 0;
    }
    switch (error->request_code) {
    case requestGetWindowAttributes:
    case requestGetGeometry:
    case requestFreeColors:
    case requestSetInputFocus:
    case requestGetImage: return 0;
    default: break;
    }
    if (error->request_code == requestCreatePixmap) {
        std::fprintf(stderr, "Corvenax: XCreatePixmap failed, X server is out of memory\n");
        return 0;
    }
    std::fprintf(stderr, "cx: X error major code %d minor code %d error was %d\n", error->request_code,
                 error->minor_code, error->error_code);
    return 0;
}

// A lost connection ends the engine as a fatal signal does: the child
// processes are killed first (Xlib would simply exit and leave them running).
int xIoErrorHandler(Display *) {
    std::fprintf(stderr, "%s: lost the connection to the X display\n", programPath);
    osKillChildProcesses();
    std::fflush(stdout);
    _exit(1);
}

// The shift of a channel mask (its low zero bits, at most 32) and the width
// of the run of ones above it.
void maskShift(unsigned long mask, uint16_t &shift, uint16_t &bits) {
    shift = 0;
    bits = 0;
    while (shift < 32 && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

}  // namespace

CXScreenDC::CXScreenDC() : state(new XState) {}

CXScreenDC::~CXScreenDC() {
    if (state->display) closeDisplay(true);
}

CXScreenDC::EventFilter CXScreenDC::embeddedFilter = nullptr;
CXScreenDC::EventCallback CXScreenDC::embeddedCallback = nullptr;

CXScreenDC *CXScreenDC::active() { return activeScreen; }

bool CXScreenDC::displayWanted() {
    if (displayName && displayName[0] != '\0') return true;
    const char *variable = std::getenv("DISPLAY");
    return variable && variable[0] != '\0';
}

CXUIDC *newScreenDevice() {
    if (!CXScreenDC::displayWanted()) return new CXUIDC;
    return new CXScreenDC;
}

int CXScreenDC::connectionFd() const { return state->display ? ConnectionNumber(state->display) : -1; }

bool CXScreenDC::openDisplay() {
    if (state->display) return true;
    Display *display = XOpenDisplay(displayName);
    if (!display) {
        std::fprintf(stderr, "%s: Can't open display %s\n", programPath, XDisplayName(displayName));
        return false;
    }
    // Children started later must not inherit the connection.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    state->display = display;
    state->displayName = DisplayString(display);
    chooseVisual();

    // The screen-depth context is made on a window of the chosen visual,
    // which may differ from the root's.
    XSetWindowAttributes attributes;
    attributes.border_pixel = 0;
    attributes.colormap = state->colormap;
    Window probe = XCreateWindow(display, state->root, 0, 0, 8, 8, 0, state->depth, InputOutput,
                                 state->visual, CWBorderPixel | CWColormap, &attributes);
    state->gc = XCreateGC(display, probe, 0, nullptr);
    XDestroyWindow(display, probe);
    XSetGraphicsExposures(display, state->gc, False);
    XSetBackground(display, state->gc, 0);

    initAtoms();
    if (watchWindow != 0) watchStartupWindow();
    makeInvisibleCursor();
    activeScreen = this;
    allocateDefaultColours();
    installFontServer(display);
    // A server may announce MIT-SHM and still not map our segments (a remote
    // one): the first shared image tells, here rather than at the first
    // picture shown.
    if (screenSharedMemory) destroyImage(createImage(1, 64, 64, true, 0, true, false));
    state->drawable = state->root;
    state->drawableDepth = state->depth;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    Window rootReturn = 0, child = 0;
    XQueryPointer(display, state->root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return true;
}

// The visual of -v when exactly one visual has that id, else the default
// one; TrueColor visuals give the channel layout, the others a copy of their
// colormap.
void CXScreenDC::chooseVisual() {
    XState &s = *state;
    s.screen = DefaultScreen(s.display);
    s.root = RootWindow(s.display, s.screen);
    XVisualInfo chosen{};
    bool own = false;
    if (visualId != 0) {
        XVisualInfo wanted{};
        wanted.visualid = visualId;
        wanted.screen = s.screen;
        int count = 0;
        XVisualInfo *found = XGetVisualInfo(s.display, VisualIDMask | VisualScreenMask, &wanted, &count);
        if (found && count == 1) {
            chosen = found[0];
            own = true;
        } else {
            std::fprintf(stderr, "%s: Bad visual id %x\n", programPath, visualId);
            visualId = 0;
        }
        if (found) XFree(found);
    }
    if (!own) {
        chosen.visual = DefaultVisual(s.display, s.screen);
        chosen.visualid = XVisualIDFromVisual(chosen.visual);
        chosen.depth = DefaultDepth(s.display, s.screen);
        chosen.c_class = chosen.visual->c_class;
        chosen.red_mask = chosen.visual->red_mask;
        chosen.green_mask = chosen.visual->green_mask;
        chosen.blue_mask = chosen.visual->blue_mask;
        chosen.colormap_size = chosen.visual->map_entries;
    }
    s.visual = chosen.visual;
    s.visualId = chosen.visualid;
    s.depth = chosen.depth;
    s.visualClass = chosen.c_class;
    s.redMask = chosen.red_mask;
    s.greenMask = chosen.green_mask;
    s.blueMask = chosen.blue_mask;
    s.colormapSize = chosen.colormap_size;
    ownColormap = own;
    allCellsUsable = own && s.visualClass != PseudoColor;
    if (own) {
        const bool allocateAll = s.visualClass == GrayScale || s.visualClass == DirectColor;
        s.colormap = XCreateColormap(s.display, s.root, s.visual, allocateAll ? AllocAll : AllocNone);
    } else {
        s.colormap = DefaultColormap(s.display, s.screen);
    }
    if (s.visualClass == TrueColor || s.visualClass == DirectColor) {
        maskShift(s.redMask, pixelLayout.redShift, pixelLayout.redBits);
        maskShift(s.greenMask, pixelLayout.greenShift, pixelLayout.greenBits);
        maskShift(s.blueMask, pixelLayout.blueShift, pixelLayout.blueBits);
    }
}

void CXScreenDC::initAtoms() {
    XState &s = *state;
    XSetErrorHandler(xErrorHandler);
    XSetIOErrorHandler(xIoErrorHandler);
    s.mitShm = false;
    if (!noSharedMemory) {
        int opcode = 0, firstEvent = 0, firstError = 0;
        int major = 0, minor = 0;
        Bool pixmaps = False;
        if (XQueryExtension(s.display, "MIT-SHM", &opcode, &firstEvent, &firstError) &&
            XShmQueryVersion(s.display, &major, &minor, &pixmaps)) {
            mitShmOpcode = opcode;
            s.mitShm = true;
            screenSharedMemory = true;
        }
    }
    // A 50% checkerboard for stippled fills, and the 1-bit context.
    static const unsigned char checker[32 * 32 / 8] = {
#define CX_ROWS 0x55, 0x55, 0x55, 0x55, 0xaa, 0xaa, 0xaa, 0xaa
        CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS,
        CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS, CX_ROWS,
#undef CX_ROWS
    };
    s.stipple = XCreateBitmapFromData(s.display, s.root, reinterpret_cast<const char *>(checker), 32, 32);
    s.gc1 = XCreateGC(s.display, s.stipple, 0, nullptr);
    XSetGraphicsExposures(s.display, s.gc1, False);
    XSetStipple(s.display, s.gc, s.stipple);
    XInternAtoms(s.display, const_cast<char **>(atomNames), ATOM_COUNT, False, s.atoms);
}

// A -w window that does not exist is treated as one that went away: nothing
// is watched and the main loop ends.
void CXScreenDC::watchStartupWindow() {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(state->display, watchWindow, &attributes)) {
        watchWindow = 0;
        quitRequested = true;
        return;
    }
    XSelectInput(state->display, watchWindow, PropertyChangeMask | StructureNotifyMask);
    setStatus("startup");
}

void CXScreenDC::makeInvisibleCursor() {
    XState &s = *state;
    Pixmap source = XCreatePixmap(s.display, s.root, 16, 16, 1);
    Pixmap mask = XCreatePixmap(s.display, s.root, 16, 16, 1);
    XSetForeground(s.display, s.gc1, 0);
    XFillRectangle(s.display, source, s.gc1, 0, 0, 16, 16);
    XFillRectangle(s.display, mask, s.gc1, 0, 0, 16, 16);
    XColor colour{};
    s.cursors[0] = XCreatePixmapCursor(s.display, source, mask, &colour, &colour, 0, 0);
    cursorTable[0] = CXCursor(s.cursors[0]);
    XFreePixmap(s.display, source);
    XFreePixmap(s.display, mask);
}

// The pen starts black and the brush white, in the screen's own pixels;
// the device's own black, white, gray and background get theirs.
void CXScreenDC::allocateDefaultColours() {
    penColor.colour = CXColor{uint32_t(BlackPixel(state->display, state->screen)), 0, 0, 0, 7};
    brushColor.colour = CXColor{uint32_t(WhitePixel(state->display, state->screen)), 65535, 65535, 65535, 7};
    for (CXColor *colour : {&black, &white, &gray, &background}) allocColor(*colour);
}

bool CXScreenDC::closeDisplay(bool) {
    XState &s = *state;
    if (!s.display) return true;
    removeFontServer();
    for (Cursor &cursor : s.cursors) {
        if (cursor) XFreeCursor(s.display, cursor);
        cursor = 0;
    }
    for (CXCursor &cursor : cursorTable) cursor = 0;
    if (customCursor) XFreeCursor(s.display, Cursor(customCursor));
    customCursor = 0;
    if (s.gc) XFreeGC(s.display, s.gc);
    if (s.gc1) XFreeGC(s.display, s.gc1);
    if (s.stipple) XFreePixmap(s.display, s.stipple);
    if (ownColormap && s.colormap) XFreeColormap(s.display, s.colormap);
    XFlush(s.display);
    XCloseDisplay(s.display);
    if (activeScreen == this) activeScreen = nullptr;
    *state = XState{};
    return true;
}

const char *CXScreenDC::getDisplayName() { return state->displayName.c_str(); }

uint16_t CXScreenDC::getDepth() { return uint16_t(state->depth); }

void CXScreenDC::setStatus(const char *status) {
    XState &s = *state;
    if (!s.display || watchWindow == 0) return;
    XChangeProperty(s.display, watchWindow, s.atom(ATOM_STATUS), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(status), int(std::strlen(status)));
    XSync(s.display, False);
}

bool CXScreenDC::setDrawable(CXDrawable drawable, uint16_t depth) {
    XState &s = *state;
    s.drawable = drawable;
    s.drawableDepth = depth == 0 ? s.depth : depth;
    if (!s.display) return true;
    GC gc = s.drawableDepth == 1 ? s.gc1 : s.gc;
    XSetClipMask(s.display, gc, None);
    XSetFillStyle(s.display, gc, FillSolid);
    return true;
}

CXDrawable CXScreenDC::getDrawable() { return CXDrawable(state->drawable); }
