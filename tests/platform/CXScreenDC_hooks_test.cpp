// The event filter and the event callback of an embedding program: what
// each sees of the events the server sends, that a dropped event is not
// acted on, and that a held-back event reaches the callback once, when it
// is replayed.
#include <gtest/gtest.h>

#include "CXGlobals.h"
#include "CXOpenScreen.h"
#include "CXStartup.h"
#include "CXScreenDC_xlib.h"

#include <X11/Xatom.h>

#include <string>
#include <vector>

namespace {

std::vector<int> filtered, called;
bool dropKeys = false;

bool filter(const XEvent &event) {
    filtered.push_back(event.type);
    return !(dropKeys && event.type == KeyPress);
}
void callback(const XEvent &event) { called.push_back(event.type); }

int count(const std::vector<int> &types, int type) {
    int n = 0;
    for (int t : types) n += t == type;
    return n;
}

struct HookedScreen {
    explicit HookedScreen(bool hook = true) {
        filtered.clear();
        called.clear();
        dropKeys = false;
        if (!s.opened) return;
        display = s.dc.x().display;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 40, 0, 0, 0);
        XSelectInput(display, window, KeyPressMask | PropertyChangeMask | ExposureMask);
        XMapWindow(display, window);
        XSync(display, False);
        if (!hook) return;
        s.dc.setEventFilter(filter);
        s.dc.setEventCallback(callback);
    }
    // A synthetic key press and a property change on the window, then the
    // server's answers read and acted on (dispatching or held back).
    void sendKeyAndProperty(bool dispatch) {
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = display;
        key.xkey.window = window;
        key.xkey.root = DefaultRootWindow(display);
        key.xkey.keycode = XKeysymToKeycode(display, 'a');
        key.xkey.same_screen = True;
        XSendEvent(display, window, False, KeyPressMask, &key);
        const long value = 1;
        XChangeProperty(display, window, XA_WM_NAME, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
        XSync(display, False);
        read(dispatch);
    }
    void read(bool dispatch) {
        bool abort = false, handled = false;
        s.dc.dispatchEvents(dispatch, false, abort, handled);
    }
    CXOpenScreen<> s{"160x120x24"};
    Display *display = nullptr;
    Window window = 0;
};

TEST(CXScreenDCHooks, TheFilterSeesEventsFirstAndTheCallbackWhatWasActedOn) {
    struct Case {
        const char *what;
        bool dropKeys, dispatch;
        int filteredKeys, calledKeys, calledProperties;
    } const cases[] = {
        {"both pass", false, true, 1, 1, 1},
        {"keys dropped", true, true, 1, 0, 1},
        // Held back: acted on, and so called back, only when replayed.
        {"held back", false, false, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HookedScreen h;
        NEED_SCREEN(h.s);
        h.read(true);
        filtered.clear();
        called.clear();
        dropKeys = c.dropKeys;
        h.sendKeyAndProperty(c.dispatch);
        EXPECT_EQ(count(filtered, KeyPress), c.filteredKeys);
        EXPECT_EQ(count(filtered, PropertyNotify), 1);
        EXPECT_EQ(count(called, KeyPress), c.calledKeys);
        EXPECT_EQ(count(called, PropertyNotify), c.calledProperties);
        EXPECT_EQ(count(called, Expose), 0) << "exposures never reach the callback";
        if (!c.dispatch) {
            // The replay: the callback now, the filter not a second time.
            h.read(true);
            EXPECT_EQ(count(called, KeyPress), 1);
            EXPECT_EQ(count(filtered, KeyPress), 1);
        }
    }
}

// Exposures meet the filter where they are merged; none is called back.
TEST(CXScreenDCHooks, ExposuresMeetTheFilterOnly) {
    HookedScreen h;
    NEED_SCREEN(h.s);
    h.read(true);
    filtered.clear();
    called.clear();
    XClearArea(h.display, h.window, 0, 0, 10, 10, True);
    XClearArea(h.display, h.window, 20, 20, 10, 10, True);
    XSync(h.display, False);
    h.read(true);
    EXPECT_EQ(count(filtered, Expose), 2);
    EXPECT_EQ(count(called, Expose), 0);
    // Without hooks nothing is asked.
    h.s.dc.setEventFilter(nullptr);
    h.s.dc.setEventCallback(nullptr);
    filtered.clear();
    h.sendKeyAndProperty(true);
    EXPECT_TRUE(filtered.empty());
    EXPECT_TRUE(called.empty());
}

// The embedding program's entries: hooks given before the display exists
// reach it when it is made; given later, they reach the display in use.
TEST(CXScreenDCHooks, TheEmbeddingEntriesReachTheDisplay) {
    embedSetEventFilter(filter);
    embedSetEventCallback(callback);
    HookedScreen h(false);
    embedSetEventFilter(nullptr);
    embedSetEventCallback(nullptr);
    NEED_SCREEN(h.s);
    h.read(true);
    filtered.clear();
    called.clear();
    h.sendKeyAndProperty(true);
    EXPECT_EQ(count(filtered, KeyPress), 1);
    EXPECT_EQ(count(called, KeyPress), 1);

    CXUIDC *const saved = screen;
    screen = &h.s.dc;
    embedSetEventFilter(nullptr);
    embedSetEventCallback(nullptr);
    filtered.clear();
    called.clear();
    h.sendKeyAndProperty(true);
    EXPECT_TRUE(filtered.empty());
    EXPECT_TRUE(called.empty());
    embedSetEventFilter(filter);
    h.sendKeyAndProperty(true);
    EXPECT_EQ(count(filtered, KeyPress), 1);
    embedSetEventFilter(nullptr);
    screen = saved;
}

}  // namespace
