// The X11 display's selections: PRIMARY (the text selection of fields) and
// CLIPBOARD, offered to other clients and read from them.
#include "CXScreenDC_xlib.h"

#include "CXDispatch.h"
#include "CXGlobals.h"

#include <X11/Xatom.h>


#include <algorithm>
#include <cmath>
#include <climits>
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
// and deleted; false when it is not 8-bit data.  type is what the owner
// wrote it as.
bool readTextProperty(Display *display, Window window, Atom property, std::string &out, Atom &type) {
    long offset = 0;
    for (;;) {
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

// Whether the event is a new value of the property on the window.
struct PropertyWanted {
    Window window;
    Atom property;
};
Bool isNewValue(Display *, XEvent *event, XPointer arg) {
    const PropertyWanted *wanted = reinterpret_cast<const PropertyWanted *>(arg);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->property && event->xproperty.state == PropertyNewValue;
}

}  // namespace

std::string CXScreenDC::utf8ToLatin1(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // The length of the sequence by its first byte; a broken one counts
        // as a single unknown character.
        const size_t length = c >= 0xf0 && c < 0xf8 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        uint32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0fu : c & 0x1fu;
        bool valid = length > 1 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }
        out += valid && code <= 0xff ? char(code) : '?';
        i += valid ? length : 1;
    }
    return out;
}

std::string CXScreenDC::latin1ToUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Waits (bounded) for the owner's answer to a conversion of the selection to
// the target; false when it refused or did not answer (answered tells
// which).  A large answer comes in increments (INCR), each read and deleted
// until an empty one.
bool CXScreenDC::convertSelection(CXWindow window, Atom selection, Atom target, std::string &text, Atom &type,
                                  bool &answered) {
    answered = false;
    XState &s = *state;
    const Atom destination = s.atom(ATOM_CONVERT_DESTINATION);
    XConvertSelection(s.display, selection, target, destination, window, CurrentTime);
    XFlush(s.display);
    // Only our SelectionNotify is taken; every other event stays queued.
    const double deadline = monotonicSeconds() + selectionWaitSeconds;
    XEvent event;
    for (;;) {
        if (XCheckTypedWindowEvent(s.display, window, SelectionNotify, &event) &&
            event.xselection.selection == selection)
            break;
        const double left = deadline - monotonicSeconds();
        if (left <= 0) return false;
        pollConnection(s.display, std::min(left, 0.25));
    }
    answered = true;
    if (event.xselection.property == None) return false;
    if (!readIncrementally(window, text, type)) return false;
    return true;
}

// Reads the answer on the destination property: whole at once, or, when
// the owner sent INCR, the increments as they come, each within the wait.
bool CXScreenDC::readIncrementally(CXWindow window, std::string &text, Atom &type) {
    XState &s = *state;
    const Atom destination = s.atom(ATOM_CONVERT_DESTINATION);
    Atom first = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(s.display, window, destination, 0, 0, False, AnyPropertyType, &first, &format, &count,
                           &after, &data) != Success)
        return false;
    if (data) XFree(data);
    if (first != s.atom(ATOM_INCR)) return readTextProperty(s.display, window, destination, text, type);
    // Deleting the INCR property asks for the first increment.
    XDeleteProperty(s.display, window, destination);
    XFlush(s.display);
    PropertyWanted wanted{Window(window), destination};
    double deadline = monotonicSeconds() + selectionWaitSeconds;
    for (;;) {
        XEvent event;
        if (!XCheckIfEvent(s.display, &event, isNewValue, reinterpret_cast<XPointer>(&wanted))) {
            const double left = deadline - monotonicSeconds();
            if (left <= 0) return false;
            pollConnection(s.display, std::min(left, 0.25));
            continue;
        }
        std::string piece;
        if (!readTextProperty(s.display, window, destination, piece, type)) return false;
        XFlush(s.display);
        if (piece.empty()) return true;
        text += piece;
        // Each increment gets the whole wait: a large selection is not cut
        // short by a slow owner that keeps sending.
        deadline = monotonicSeconds() + selectionWaitSeconds;
    }
}


bool CXScreenDC::ownsSelection() { return state->ownsPrimary; }

bool CXScreenDC::setSelection(CXWindow window, bool clipboard, std::unique_ptr<char[]> text) {
    XState &s = *state;
    if (!s.display || window == 0) return s.ownsPrimary;
    const Atom selection = clipboard ? s.atom(ATOM_CLIPBOARD) : XA_PRIMARY;
    (clipboard ? s.offeredClipboard : s.offeredPrimary) = text ? text.get() : "";
    XSetSelectionOwner(s.display, selection, window, Time(eventTime));
    (clipboard ? s.clipboardOwner : s.primaryOwner) = Window(window);
    if (!clipboard) s.ownsPrimary = XGetSelectionOwner(s.display, XA_PRIMARY) == window;
    return s.ownsPrimary;
}

void CXScreenDC::clearSelection(bool clipboard) {
    XState &s = *state;
    if (!s.display) return;
    // The clear the server sends back for this is the engine's own doing.
    if (clipboard) {
        XSetSelectionOwner(s.display, s.atom(ATOM_CLIPBOARD), None, Time(eventTime));
        s.clipboardOwner = 0;
        s.offeredClipboard.clear();
        return;
    }
    if (!s.ownsPrimary) return;
    XSetSelectionOwner(s.display, XA_PRIMARY, None, Time(eventTime));
    s.primaryOwner = 0;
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
    // UTF-8 first, as modern owners prefer; an owner that refuses it is
    // asked for STRING (one that does not answer at all is not asked again).
    std::string text;
    Atom type = None;
    bool answered = false;
    if (convertSelection(window, selection, s.atom(ATOM_UTF8_STRING), text, type, answered)) {
        if (type == s.atom(ATOM_UTF8_STRING)) text = utf8ToLatin1(text);
        return copyOf(text);
    }
    if (!answered) return nullptr;
    text.clear();
    if (!convertSelection(window, selection, XA_STRING, text, type, answered)) return nullptr;
    return copyOf(text);
}

// Answers another client's request for a selection the engine owns: its
// TARGETS, or the text as STRING or UTF8_STRING.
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
    if (request.selection == s.atom(ATOM_CLIPBOARD)) takeClipboardText();
    const std::string *text = primary ? (s.ownsPrimary ? &s.offeredPrimary : nullptr)
                                      : (request.selection == s.atom(ATOM_CLIPBOARD) ? &s.offeredClipboard : nullptr);
    const Atom utf8 = s.atom(ATOM_UTF8_STRING);
    if (text && request.target == s.atom(ATOM_TARGETS)) {
        const Atom targets[3] = {s.atom(ATOM_TARGETS), utf8, XA_STRING};
        XChangeProperty(s.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(targets), 3);
        reply.xselection.property = property;
    } else if (text && (request.target == XA_STRING || request.target == utf8)) {
        std::string value = request.target == utf8 ? latin1ToUtf8(*text) : *text;
        if (offerText(request.requestor, property, request.target, std::move(value)))
            reply.xselection.property = property;
    }
    XSendEvent(s.display, request.requestor, False, NoEventMask, &reply);
    XFlush(s.display);
}

// Writes the text on the requestor's property, or, when it is longer than
// one request can carry, starts an incremental transfer: the property says
// INCR and the pieces follow each time the requestor deletes it.  False
// when nothing was written.
bool CXScreenDC::offerText(unsigned long requestor, unsigned long property, unsigned long type, std::string text) {
    XState &s = *state;
    const size_t limit = incrementLimit();
    if (text.size() <= limit) {
        XChangeProperty(s.display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
        return true;
    }
    XSelectInput(s.display, requestor, PropertyChangeMask);
    const long size = long(std::min<size_t>(text.size(), size_t(LONG_MAX)));
    XChangeProperty(s.display, requestor, property, s.atom(ATOM_INCR), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&size), 1);
    s.transfers.push_back(XState::Transfer{Window(requestor), Atom(property), Atom(type), std::move(text), 0,
                                           monotonicSeconds()});
    return true;
}

size_t CXScreenDC::incrementLimit() const {
    // Room for the request's own header; never below a useful size.
    return std::max<size_t>(size_t(XMaxRequestSize(state->display)) * 4 - 64, 1024);
}

// The requestor deleted the property of a transfer: the next piece, or the
// empty one that ends it.  Transfers whose requestor went quiet for longer
// than the selection wait are dropped.
void CXScreenDC::continueTransfer(unsigned long window, unsigned long property) {
    XState &s = *state;
    const double now = monotonicSeconds();
    for (auto it = s.transfers.begin(); it != s.transfers.end();) {
        if (it->requestor == window && it->property == property) {
            const size_t piece = std::min(incrementLimit(), it->text.size() - it->sent);
            XChangeProperty(s.display, it->requestor, it->property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(it->text.data() + it->sent), int(piece));
            XFlush(s.display);
            it->lastActivity = now;
            if (piece == 0) {
                it = s.transfers.erase(it);
                continue;
            }
            it->sent += piece;
        } else if (now - it->lastActivity > selectionWaitSeconds) {
            it = s.transfers.erase(it);
            continue;
        }
        ++it;
    }
}

// Another client pastes the CLIPBOARD: what it gets is the internal
// clipboard's text.
void CXScreenDC::takeClipboardText() {
    std::string text;
    if (dispatcher && dispatcher->clipboardTextForRequest(text)) state->offeredClipboard = std::move(text);
}

// Another client took a selection: PRIMARY takes the field's highlight
// with it, CLIPBOARD empties the internal clipboard.  The clear that follows
// the engine moving a selection between its own windows changes nothing.
void CXScreenDC::loseSelection(XEvent &event) {
    XState &s = *state;
    const XSelectionClearEvent &clear = event.xselectionclear;
    if (clear.selection == XA_PRIMARY) {
        if (clear.window != s.primaryOwner) return;
        s.ownsPrimary = false;
        s.offeredPrimary.clear();
        if (dispatcher) dispatcher->onSelectionLost(false);
    } else if (clear.selection == s.atom(ATOM_CLIPBOARD)) {
        if (clear.window != s.clipboardOwner) return;
        s.offeredClipboard.clear();
        if (dispatcher) dispatcher->onSelectionLost(true);
    }
}
