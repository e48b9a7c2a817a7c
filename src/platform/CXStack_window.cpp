// The X11 half of the stack window: creating it, the window-manager hints
// (size limits, protocols, class, Motif and OpenLook decorations), moving
// and sizing it to the stack, and mapping it with a bounded wait.
#include "CXStack.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXObject_messages.h"
#include "CXScreenDC.h"
#include "CXScreenDC_effects.h"
#include "CXScreenDC_xlib.h"
#include "CXStackRing.h"
#include "CXStartup.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr long stackEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                EnterWindowMask | LeaveWindowMask | PointerMotionMask | ExposureMask |
                                StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
// The window is mapped by the server at once without a window manager and
// after the manager framed it with one; past this nothing is waited for.
constexpr double mapWaitSeconds = 2.0;

constexpr uint16_t modePalette = 4;
constexpr uint16_t modeCentred = 11;

// The open X display, unless the engine runs without a user interface.
CXScreenDC::XState *openDisplay() {
    CXScreenDC *dc = CXScreenDC::active();
    if (!dc || noUiMode) return nullptr;
    return &dc->x();
}

// Motif function and decoration bits.
enum : unsigned long {
    MWM_FUNC_RESIZE = 2, MWM_FUNC_MOVE = 4, MWM_FUNC_MINIMIZE = 8, MWM_FUNC_MAXIMIZE = 16, MWM_FUNC_CLOSE = 32,
    MWM_DECOR_BORDER = 2, MWM_DECOR_RESIZEH = 4, MWM_DECOR_TITLE = 8, MWM_DECOR_MENU = 16,
    MWM_DECOR_MINIMIZE = 32, MWM_DECOR_MAXIMIZE = 64,
};
// The stack's own decorations word.
enum : uint16_t { DECOR_TITLE = 1, DECOR_MENU = 2, DECOR_MINIMIZE = 4, DECOR_MAXIMIZE = 8 };

// The _MOTIF_WM_HINTS values and the OpenLook add and delete lists.
struct Decorations {
    unsigned long flags = 7;  // functions, decorations and input mode given
    unsigned long functions = 0;
    unsigned long decorations = 0;
    long inputMode = 0;
    std::vector<Atom> add;
    std::vector<Atom> remove;
};

struct DecorationInput {
    uint16_t mode;
    uint16_t width;
    bool resizable;          // resizable and not a palette
    bool ownDecorations;
    uint16_t decorationsWord;
};

Decorations computeDecorations(const DecorationInput &in, const CXScreenDC::XState &x) {
    Decorations d;
    const Atom resize = x.atom(ATOM_OL_DECOR_RESIZE);
    const Atom header = x.atom(ATOM_OL_DECOR_HEADER);
    const Atom close = x.atom(ATOM_OL_DECOR_CLOSE);
    if (in.ownDecorations) {
        d.functions = MWM_FUNC_MOVE | MWM_FUNC_CLOSE;
        if (in.resizable) {
            d.decorations = MWM_DECOR_RESIZEH;
            d.functions |= MWM_FUNC_RESIZE;
            d.add.push_back(resize);
        } else {
            d.remove.push_back(resize);
        }
        const uint16_t w = in.decorationsWord;
        if (w & DECOR_TITLE) {
            d.decorations |= MWM_DECOR_BORDER | MWM_DECOR_TITLE;
            d.add.push_back(header);
        } else {
            d.remove.push_back(header);
        }
        if (w & DECOR_MENU) {
            d.decorations |= MWM_DECOR_MENU;
            d.add.push_back(close);
        } else {
            d.remove.push_back(close);
        }
        if (w & DECOR_MINIMIZE) {
            d.decorations |= MWM_DECOR_MINIMIZE;
            d.functions |= MWM_FUNC_MINIMIZE;
        }
        if (w & DECOR_MAXIMIZE) {
            d.decorations |= MWM_DECOR_MAXIMIZE;
            d.functions |= MWM_FUNC_MAXIMIZE;
        }
        return d;
    }
    if (in.resizable) {
        d.decorations = MWM_DECOR_RESIZEH | MWM_DECOR_TITLE | MWM_DECOR_MAXIMIZE;
        d.functions = MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_MAXIMIZE | MWM_FUNC_CLOSE;
        d.add.push_back(resize);
    } else {
        d.decorations = MWM_DECOR_BORDER | MWM_DECOR_TITLE;
        d.functions = MWM_FUNC_MOVE | MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE;
        d.remove.push_back(resize);
    }
    if (in.mode >= 1 && in.mode <= modePalette) {
        d.decorations |= MWM_DECOR_MENU;
        if (in.mode != modePalette && in.width > 96) {
            d.decorations |= MWM_DECOR_MENU | MWM_DECOR_MINIMIZE;
            d.functions |= MWM_FUNC_MINIMIZE;
        }
        d.inputMode = 0;
        d.add.push_back(header);
        d.add.push_back(close);
    } else if (in.mode == modeCentred) {
        d.flags = 6;
        d.inputMode = 2;
        d.remove.push_back(header);
        d.remove.push_back(close);
    } else {
        d.inputMode = 3;
        d.add.push_back(header);
        d.remove.push_back(close);
    }
    return d;
}

void setAtomList(Display *display, Window window, Atom property, const std::vector<Atom> &atoms) {
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(atoms.data()), int(atoms.size()));
}

// The minimum, maximum and step sizes the window manager is given: the
// stack's size when fixed, else its limits within the screen.
void fillSizeLimits(XSizeHints &size, const CXStack &stack, bool fixed, uint16_t screenWidth,
                   uint16_t screenHeight) {
    const CXRect &rect = stack.getRect();
    size.width_inc = size.height_inc = 1;
    if (fixed) {
        size.min_width = size.max_width = rect.width;
        size.min_height = size.max_height = rect.height;
        return;
    }
    size.min_width = stack.getMinWidth();
    size.min_height = stack.getMinHeight();
    size.max_width = std::min(stack.getMaxWidth(), screenWidth);
    size.max_height = std::min(stack.getMaxHeight(), screenHeight);
}

}  // namespace

// --- Drawing the card into the window

namespace {
bool hasArea(const CXRect &r) { return r.width != 0 && r.height != 0; }

// Unlocking the screen draws what the windows kept pending.
void redrawOpenStacks(bool all) {
    if (openStacks) openStacks->redrawAll(all);
}

// The execution-error dialog: the stack named "Execution Error" as found
// from the stack of the failing object, opened as a modal dialog over it.
CXStack *findErrorDialog(CXStack *from) { return from->findStackByName(CXTextSpan("Execution Error")); }
void openErrorDialog(CXStack *dialog, CXStack *over) { dialog->openInMode(over->getRect(), 3); }
}  // namespace

void CXStack::addPendingRect(const CXRect &area) {
    if (!hasArea(area)) return;
    pendingRect = getStateBit(SS_PENDING_RECT) ? rectUnion(pendingRect, area) : area;
    setState(true, SS_PENDING_RECT);
}

bool CXStack::getPendingRect(CXRect &area) {
    if (openCount == 0 || getStateBit(SS_ICONIC)) return false;
    if (getStateBit(SS_TITLE_CHANGED)) updateTitle();
    if (getStateBit(SS_REDRAW_ALL)) {
        area = CXRect{0, 0, rect.width, rect.height};
        return true;
    }
    if (!getStateBit(SS_PENDING_RECT)) return false;
    area = pendingRect;
    return true;
}

void CXStack::clearPendingRect() {
    setState(false, SS_PENDING_RECT);
    pendingRect = CXRect{};
}

void CXStack::updateRect(const CXRect &area) {
    if (lockScreenCount != 0 || getStateBit(SS_OPENING)) {
        addPendingRect(area);
        return;
    }
    CXRect dirty = area;
    if (getStateBit(SS_PENDING_RECT)) dirty = hasArea(dirty) ? rectUnion(dirty, pendingRect) : pendingRect;
    clearPendingRect();
    if (getStateBit(SS_TITLE_CHANGED)) updateTitle();
    CXScreenDC *display = CXScreenDC::active();
    if (!display || window == 0 || !currentCard || getStateBit(SS_ICONIC) || !hasArea(dirty)) return;
    if (!isMenuCut()) {
        display->drawCardArea(window, currentCard, dirty);
        return;
    }
    // A cut menu shows its scroll arrows over the card: both go into the
    // back buffer before the area is shown.
    display->drawCardArea(window, currentCard, dirty, false);
    const CXDrawable saved = display->getDrawable();
    const CXWindow buffer = display->getBackBuffer(window);
    display->setDrawable(CXDrawable(buffer != 0 ? buffer : window), 0);
    display->clearClip();
    drawMenuScrollArrows(*display);
    display->setDrawable(saved, 0);
    display->copyBackBuffer(window, dirty);
}

void CXStack::shiftMenuPicture(int32_t n) {
    CXScreenDC *display = CXScreenDC::active();
    if (!display || window == 0 || mode == 0 || getStateBit(SS_ICONIC)) return;
    const int32_t width = rect.width, shown = rect.height;
    const CXRect all{0, 0, rect.width, rect.height};
    // What the window shows moves with the items; only the part it leaves
    // uncovered and the arrow strips are drawn.  Under a locked screen, with
    // an area pending, or for a scroll of most of the menu, all of it is.
    if (lockScreenCount != 0 || getStateBit(SS_OPENING | SS_PENDING_RECT) || std::abs(n) >= shown - 2 * menuArrowStrip) {
        updateRect(all);
        return;
    }
    display->shiftWindowArea(window, all, 0, int16_t(-n));
    auto band = [width](int32_t top, int32_t height) {
        return CXRect{0, int16_t(top), uint16_t(width), uint16_t(height)};
    };
    if (n > 0) {
        updateRect(band(0, menuArrowStrip));
        updateRect(band(shown - menuArrowStrip - n, menuArrowStrip + n));
    } else {
        updateRect(band(0, menuArrowStrip - n));
        updateRect(band(shown - menuArrowStrip, menuArrowStrip));
    }
}

void CXStack::redrawRect(const CXRect &, bool) { updateRect(CXRect{0, 0, rect.width, rect.height}); }

// The card under the control is drawn with it: a control drawn alone
// would show stale pixels wherever it is not opaque.
void CXStack::updateControl(CXControl *control) {
    if (control) updateRect(control->getRect());
}

void CXStack::copyToWindow(const CXRect &area) {
    CXScreenDC *display = CXScreenDC::active();
    if (!display || !window || !currentCard) return;
    // While an effect plays the buffer already holds the picture it ends
    // on: the exposed part shows the frame instead.
    if (getStateBit(SS_EFFECTS_RUNNING) && CXEffectPlayer::redrawExposed(window, area)) return;
    if (lockScreenCount != 0 || getStateBit(SS_OPENING)) {
        addPendingRect(area);
        return;
    }
    // A pending area means the buffer is out of date: draw afresh.
    if (getStateBit(SS_PENDING_RECT) || !display->copyBackBuffer(window, area)) updateRect(area);
}

void CXStack::createWindow() {
    CXScreenDC::XState *x = openDisplay();
    if (!x || window != 0) return;
    if (rect.width == 0) rect.width = uint16_t(16 * sizeUnit);
    if (rect.height == 0) rect.height = uint16_t(8 * sizeUnit);
    XSetWindowAttributes attributes{};
    attributes.border_pixel = 0;
    attributes.colormap = x->colormap;
    attributes.event_mask = stackEventMask;
    window = CXWindow(XCreateWindow(x->display, x->root, rect.x, rect.y, rect.width, rect.height, 0, x->depth,
                                    InputOutput, x->visual, CWBorderPixel | CWColormap | CWEventMask,
                                    &attributes));
    XSync(x->display, False);
    windowMode = mode;
    lockDisplay.redrawAll = redrawOpenStacks;
    errorDialogHooks.find = findErrorDialog;
    errorDialogHooks.openModal = openErrorDialog;
    addPendingRect(CXRect{0, 0, rect.width, rect.height});
    startExternals();
}

void CXStack::setWindowHints() {
    CXScreenDC::XState *x = openDisplay();
    if (!x || window == 0) return;
    Display *display = x->display;
    const uint16_t screenWidth = uint16_t(DisplayWidth(display, x->screen));
    const uint16_t screenHeight = uint16_t(DisplayHeight(display, x->screen));
    const bool resizable = getFlag(SF_RESIZABLE);
    const bool palette = mode == modePalette;
    if (resizable) {
        rect.width = std::min(std::clamp(rect.width, minWidth, std::max(minWidth, maxWidth)), screenWidth);
        rect.height = std::min(std::clamp(rect.height, minHeight, std::max(minHeight, maxHeight)), screenHeight);
    }

    XSizeHints *size = XAllocSizeHints();
    size->flags = PMinSize | PMaxSize | PResizeInc;
    fillSizeLimits(*size, *this, !resizable || palette, screenWidth, screenHeight);
    XSetWMNormalHints(display, window, size);
    XFree(size);

    if (mode == modeModal && defaultStack && defaultStack != this && defaultStack->getWindow() != 0)
        XSetTransientForHint(display, window, defaultStack->getWindow());

    XSetWindowAttributes attributes{};
    attributes.override_redirect = attributes.save_under = mode >= 6 && mode <= modeCentred;
    XChangeWindowAttributes(display, window, CWOverrideRedirect | CWSaveUnder, &attributes);

    XWMHints *wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = pointerFocus;
    wm->initial_state = getFlag(SF_START_UP_ICONIC) ? IconicState : NormalState;
    if (icon != 0) {
        if (iconWindow == 0) {
            int width = 48, height = 48, count = 0;
            XIconSize *sizes = nullptr;
            if (XGetIconSizes(display, x->root, &sizes, &count) && count > 0) {
                width = std::max(1, sizes[0].max_width);
                height = std::max(1, sizes[0].max_height);
            }
            if (sizes) XFree(sizes);
            XSetWindowAttributes iconAttributes{};
            iconAttributes.colormap = x->colormap;
            iconAttributes.border_pixel = 0;
            iconAttributes.event_mask = ExposureMask;
            iconWindow = CXWindow(XCreateWindow(display, x->root, 0, 0, unsigned(width), unsigned(height), 0,
                                                x->depth, InputOutput, x->visual,
                                                CWColormap | CWBorderPixel | CWEventMask, &iconAttributes));
        }
        wm->flags |= IconWindowHint;
        wm->icon_window = iconWindow;
    }
    XSetWMHints(display, window, wm);
    XFree(wm);

    XClassHint classHint;
    std::string className = "Corvenax";
    std::string instance = getName();
    classHint.res_name = &instance[0];
    classHint.res_class = &className[0];
    XSetClassHint(display, window, &classHint);

    std::vector<Atom> protocols = {x->atom(ATOM_WM_DELETE_WINDOW)};
    if (!pointerFocus) {
        protocols.push_back(x->atom(ATOM_MOTIF_WM_MESSAGES));
        protocols.push_back(x->atom(ATOM_WM_TAKE_FOCUS));
    }
    XSetWMProtocols(display, window, protocols.data(), int(protocols.size()));

    const Decorations d = computeDecorations(DecorationInput{mode, rect.width, resizable && !palette,
                                                             getFlag(SF_HAS_DECORATIONS), decorations},
                                             *x);
    const long motif[4] = {long(d.flags), long(d.functions), long(d.decorations), d.inputMode};
    XChangeProperty(display, window, x->atom(ATOM_MOTIF_WM_HINTS), x->atom(ATOM_MOTIF_WM_HINTS), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(motif), 4);
    setAtomList(display, window, x->atom(ATOM_OL_WIN_ATTR),
                {x->atom(mode == modeModal ? ATOM_OL_WT_PROP : ATOM_OL_WT_OTHER)});
    setAtomList(display, window, x->atom(ATOM_OL_DECOR_DEL), d.remove);
    setAtomList(display, window, x->atom(ATOM_OL_DECOR_ADD), d.add);
    windowMode = mode;
}

void CXStack::updateWindowGeometry() {
    CXScreenDC::XState *x = openDisplay();
    if (!x || window == 0) return;
    Display *display = x->display;
    CXRect now;
    if (!CXScreenDC::active()->getWindowGeometry(window, now)) return;
    const bool moved = now.x != rect.x || now.y != rect.y;
    const bool resized = now.width != rect.width || now.height != rect.height;
    if (!getFlag(SF_WM_PLACE) || getStateBit(SS_POSITION_CHANGED)) {
        XSizeHints *size = XAllocSizeHints();
        size->flags = USPosition | USSize | PMinSize | PMaxSize | PResizeInc;
        size->x = rect.x;
        size->y = rect.y;
        size->width = rect.width;
        size->height = rect.height;
        fillSizeLimits(*size, *this, !getFlag(SF_RESIZABLE) || mode == modePalette,
                      uint16_t(DisplayWidth(display, x->screen)), uint16_t(DisplayHeight(display, x->screen)));
        XSetWMNormalHints(display, window, size);
        XFree(size);
        if (moved && resized)
            XMoveResizeWindow(display, window, rect.x, rect.y, rect.width, rect.height);
        else if (moved)
            XMoveWindow(display, window, rect.x, rect.y);
        else if (resized)
            XResizeWindow(display, window, rect.width, rect.height);
    } else if (resized) {
        XResizeWindow(display, window, rect.width, rect.height);
    }
    setState(false, SS_REDRAW_ALL);
}

void CXStack::showWindow() {
    CXScreenDC *dc = CXScreenDC::active();
    if (!dc || noUiMode || window == 0) return;
    // A window taken over from another stack is already showing: no
    // MapNotify follows, so none is waited for.
    XWindowAttributes attributes;
    const bool showing = XGetWindowAttributes(dc->x().display, window, &attributes) &&
                         attributes.map_state == IsViewable;
    dc->openWindow(window);
    if (!showing) dc->waitWindowEvent(window, MapNotify, mapWaitSeconds);
}
