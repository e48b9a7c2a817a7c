// The movie player's control property over an X connection of its own.
// The engine's connection is not used: waiting here for one PropertyNotify
// must neither take nor leave the engine's events.
#include "CXPlayer_window.h"

#include "CXGlobals.h"
#include "CXUIDC.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

Display *connection = nullptr;
std::string connectedTo;
// The errors of the last guarded request.
int lastError = 0;

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int recordError(Display *, XErrorEvent *event) {
    lastError = event->error_code;
    return 0;
}

// The handler is the process's: this one is set only around the requests
// here (a window gone away is an answer, not a fatal error) and the one in
// force is put back.
struct ErrorGuard {
    ErrorGuard() : previous(XSetErrorHandler(recordError)) { lastError = 0; }
    ~ErrorGuard() { XSetErrorHandler(previous); }
    bool failed() {
        XSync(connection, False);
        return lastError != 0;
    }
    int (*previous)(Display *, XErrorEvent *);
};

// The PropertyNotify of the property on the window, from the events already
// read; the others are dropped.
bool takeNotify(Window window, Atom atom) {
    bool seen = false;
    while (XPending(connection) > 0) {
        XEvent event;
        XNextEvent(connection, &event);
        if (event.type == PropertyNotify && event.xproperty.window == window && event.xproperty.atom == atom)
            seen = true;
    }
    return seen;
}

}  // namespace

namespace playerwindow {

bool available() {
    const char *name = screen ? screen->getDisplayName() : nullptr;
    if (!name || !*name) return false;
    if (connection && connectedTo == name) return true;
    close();
    connection = XOpenDisplay(name);
    if (connection) connectedTo = name;
    return connection != nullptr;
}

unsigned long atomOf(const std::string &name) {
    if (!available()) return 0;
    return XInternAtom(connection, name.c_str(), False);
}

bool write(CXWindow window, unsigned long atom, const std::string &bytes) {
    if (!available() || window == 0 || atom == 0) return false;
    ErrorGuard guard;
    XChangeProperty(connection, window, atom, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    return !guard.failed();
}

bool exists(CXWindow window, unsigned long atom) {
    if (!available() || window == 0 || atom == 0) return false;
    ErrorGuard guard;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(connection, window, atom, 0, 1, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    if (data) XFree(data);
    return !guard.failed() && status == Success && type != None;
}

bool waitFor(CXWindow window, unsigned long atom, double seconds, bool (*alive)(const void *), const void *player) {
    if (!available() || window == 0 || atom == 0) return false;
    {
        ErrorGuard guard;
        XSelectInput(connection, window, PropertyChangeMask);
        if (guard.failed()) return false;
    }
    // The aliveness of the external player is looked at between the slices
    // of the wait, which blocks on the connection meanwhile.
    constexpr double slice = 0.1;
    const double deadline = now() + seconds;
    for (;;) {
        if (exists(window, atom)) return true;
        if (alive && !alive(player)) return false;
        double left = deadline - now();
        if (left <= 0) return false;
        while (left > 0) {
            if (takeNotify(window, atom)) break;
            pollfd server{ConnectionNumber(connection), POLLIN, 0};
            const double step = std::min(left, slice);
            poll(&server, 1, std::max(1, int(std::ceil(step * 1000.0))));
            if (takeNotify(window, atom)) break;
            if (alive && !alive(player)) return false;
            left = deadline - now();
        }
    }
}

void close() {
    if (connection) XCloseDisplay(connection);
    connection = nullptr;
    connectedTo.clear();
}

}  // namespace playerwindow
