// The X11 display's selections: PRIMARY (the text selection of fields) and
// CLIPBOARD, offered to other clients and read from them.
#include "CXScreenDC_xlib.h"

#include "CXDispatch.h"
#include "CXGlobals.h"

#include <X11/Xatom.h>


#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// An owner that has not answered by then is taken to have nothing.
constexpr double selectionWaitSeconds = 5.0;

std::unique_ptr<char[]> copyOf(const std::string &text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// The whole 8-bit property, read in pieces (not cut at one request's worth)
// and deleted; false when it is not 8-bit data.
bool readTextProperty(Display *display, Window window, Atom property, std::string &out) {
    long offset = 0;
    for (;;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, 65536, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            return false;
        const bool text = format == 8;
        if (text && data) out.append(reinterpret_cast<char *>(data), count);
        if (data) XFree(data);
        if (!text) return false;
        if (after == 0) break;
        offset += long(count / 4);
    }
    XDeleteProperty(display, window, property);
    return true;
}

}  // namespace

bool CXScreenDC::ownsSelection() { return state->ownsPrimary; }

bool CXScreenDC::setSelection(CXWindow window, bool clipboard, std::unique_ptr<char[]> text) {
    XState &s = *state;
    if (!s.display || window == 0) return s.ownsPrimary;
    const Atom selection = clipboard ? s.atom(ATOM_CLIPBOARD) : XA_PRIMARY;
    (clipboard ? s.offeredClipboard : s.offeredPrimary) = text ? text.get() : "";
    XSetSelectionOwner(s.display, selection, window, Time(eventTime));
    if (!clipboard) s.ownsPrimary = XGetSelectionOwner(s.display, XA_PRIMARY) == window;
    return s.ownsPrimary;
}

void CXScreenDC::clearSelection(bool clipboard) {
    XState &s = *state;
    if (!s.display) return;
    if (clipboard) {
        XSetSelectionOwner(s.display, s.atom(ATOM_CLIPBOARD), None, Time(eventTime));
        s.offeredClipboard.clear();
        return;
    }
    if (!s.ownsPrimary) return;
    XSetSelectionOwner(s.display, XA_PRIMARY, None, Time(eventTime));
    s.ownsPrimary = false;
    s.offeredPrimary.clear();
}

std::unique_ptr<char[]> CXScreenDC::getSelection(CXWindow window, bool clipboard) {
    XState &s = *state;
    if (!clipboard && s.ownsPrimary) return copyOf(s.offeredPrimary);
    if (!s.display || window == 0) return nullptr;
    const Atom selection = clipboard ? s.atom(ATOM_CLIPBOARD) : XA_PRIMARY;
    const Window owner = XGetSelectionOwner(s.display, selection);
    if (owner == None) return nullptr;
    if (dispatcher && dispatcher->findStackByWindow(CXWindow(owner))) return nullptr;
    const Atom destination = s.atom(ATOM_CONVERT_DESTINATION);
    XConvertSelection(s.display, selection, XA_STRING, destination, window, CurrentTime);
    XFlush(s.display);
    // Only our SelectionNotify is taken; every other event stays queued.
    const double deadline = monotonicSeconds() + selectionWaitSeconds;
    for (;;) {
        XEvent event;
        if (XCheckTypedWindowEvent(s.display, window, SelectionNotify, &event) &&
            event.xselection.selection == selection) {
            std::string text;
            if (event.xselection.property == None || !readTextProperty(s.display, window, destination, text))
                return nullptr;
            return copyOf(text);
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0) return nullptr;
        pollConnection(s.display, std::min(left, 0.25));
    }
}

// Answers another client's request for a selection the engine owns: its
// TARGETS, or the text as STRING.  A text longer than one request can carry
// is refused rather than naming a property that was never written.
void CXScreenDC::answerSelectionRequest(XEvent &event) {
    XState &s = *state;
    const XSelectionRequestEvent &request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    const bool primary = request.selection == XA_PRIMARY;
    const std::string *text = primary ? (s.ownsPrimary ? &s.offeredPrimary : nullptr)
                                      : (request.selection == s.atom(ATOM_CLIPBOARD) ? &s.offeredClipboard : nullptr);
    if (text && request.target == s.atom(ATOM_TARGETS)) {
        const Atom targets[2] = {s.atom(ATOM_TARGETS), XA_STRING};
        XChangeProperty(s.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(targets), 2);
        reply.xselection.property = property;
    } else if (text && request.target == XA_STRING) {
        const size_t limit = size_t(XMaxRequestSize(s.display)) * 4 - 64;
        if (text->size() <= limit) {
            XChangeProperty(s.display, request.requestor, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(text->data()), int(text->size()));
            reply.xselection.property = property;
        }
    }
    XSendEvent(s.display, request.requestor, False, NoEventMask, &reply);
    XFlush(s.display);
}
