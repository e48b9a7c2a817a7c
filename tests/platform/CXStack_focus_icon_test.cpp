// A stack window on a real X server: the X input focus it takes for the
// keyboard focus (and when it must not), and the icon it draws into its
// icon window, or into its window only while iconified.
#include <gtest/gtest.h>

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXOpenScreen.h"
#include "CXOsProcess.h"
#include "CXScreenDC_xlib.h"
#include "CXStack.h"

#include <csignal>

namespace {

// The engine's screen is the test's display; the interval timer a message
// arms is ignored.
struct OnScreen {
    // A failed open leaves display null and the engine's screen as it was, so a test checks s
    // before it uses either; the destructor runs in both cases.
    OnScreen() : savedScreen(screen) {
        savedAlarm = std::signal(SIGALRM, SIG_IGN);
        if (!s.opened) return;
        screen = &s.dc;
        display = s.dc.x().display;
    }
    ~OnScreen() {
        // The timer is stopped while SIGALRM is still ignored: under the signal's default action a
        // late alarm would end the process.
        osSetTimer(0);
        std::signal(SIGALRM, savedAlarm);
        screen = savedScreen;
        // A test declares its stack after this object, so the stack is already destroyed here and
        // these globals must not keep pointing to it.
        focusedStack = nullptr;
        defaultStack = savedDefaultStack = nullptr;
    }
    CXOpenScreen<> s{"320x240x24"};
    CXUIDC *savedScreen;
    void (*savedAlarm)(int);
    Display *display = nullptr;
};

// The result can also be None or PointerRoot, which equal no real window's id.
Window focusWindow(Display *display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

TEST(CXStackFocus, AShownStackTakesTheInputFocusUnlessItMustNot) {
    struct Case {
        const char *what;
        bool visible, busy, focused;
        bool takes;
    } const cases[] = {
        {"shown", true, false, false, true},
        {"busy", true, true, false, false},
        {"already focused", true, false, true, false},
        {"hidden", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OnScreen o;
        NEED_SCREEN(o.s);
        CXStack stack;
        stack.setName("Focus");
        stack.setFlag(c.visible, SF_VISIBLE);
        stack.setRect(CXRect{10, 10, 100, 80});
        stack.openInMode(stack.getRect(), 1);
        // The hidden stack needs a window too, or its case would pass merely for want of one.
        ASSERT_NE(stack.getWindow(), 0u);
        // Opening may already have moved the focus; starting from PointerRoot means that only
        // setKeyFocus can give it to the window.
        XSetInputFocus(o.display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(o.display, False);
        // Busy is set only after opening, so it bears on setKeyFocus alone.
        stack.setState(c.busy, SS_BUSY);
        if (c.focused) focusedStack = &stack;
        stack.setKeyFocus(nullptr);
        XSync(o.display, False);
        EXPECT_EQ(focusWindow(o.display) == Window(stack.getWindow()), c.takes);
        stack.setState(false, SS_BUSY);
        focusedStack = nullptr;
        stack.close();
    }
}

TEST(CXStackIcon, TheIconIsDrawnInTheIconWindowOrInAnIconifiedWindow) {
    struct Case {
        const char *what;
        bool iconWindow, iconic;
        bool iconFilled, windowFilled;
    } const cases[] = {
        {"icon window", true, false, true, false},
        {"no icon window, shown", false, false, false, false},
        {"no icon window, iconified", false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OnScreen o;
        NEED_SCREEN(o.s);
        CXStack stack;
        stack.setName("Icon");
        stack.setRect(CXRect{10, 10, 60, 50});
        stack.openInMode(stack.getRect(), 1);
        ASSERT_NE(stack.getWindow(), 0u);
        ASSERT_TRUE(stack.setColorFromText(1, "255,0,0"));
        // The window and the icon window start black, the icon window mapped
        // so that its pixels can be read.
        const Window icon = XCreateSimpleWindow(o.display, DefaultRootWindow(o.display), 200, 150, 48, 48, 0, 0, 0);
        // At 200,150 and 48 pixels square, the icon window ends at 248,198: inside the 320x240
        // screen and clear of the stack's window, which ends at 70,60.
        XMapWindow(o.display, icon);
        XSetWindowBackground(o.display, stack.getWindow(), 0);
        // A new background shows only once the window is cleared.
        XClearWindow(o.display, stack.getWindow());
        XSync(o.display, False);
        if (c.iconWindow) stack.setIconWindow(CXWindow(icon));
        stack.setState(c.iconic, SS_ICONIC);
        stack.drawIcon();
        XSync(o.display, False);
        CXColor red{0, 65535, 0, 0, 7};
        // The pixel value to compare with comes from the screen's own allocation.
        o.s.dc.allocColor(red);
        auto pixelAt = [&](Window w, int x, int y) {
            XImage *image = XGetImage(o.display, w, x, y, 1, 1, AllPlanes, ZPixmap);
            // No 24-bit pixel has this value, so a failed read counts as not filled.
            if (!image) return ~0ul;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            return pixel;
        };
        EXPECT_EQ(pixelAt(icon, 24, 24) == red.pixel, c.iconFilled);
        // The last pixel of the 48 by 48 window shows that the fill reaches the far corner, not
        // just the middle.
        EXPECT_EQ(pixelAt(icon, 47, 47) == red.pixel, c.iconFilled);
        EXPECT_EQ(pixelAt(Window(stack.getWindow()), 30, 25) == red.pixel, c.windowFilled);
        stack.setState(false, SS_ICONIC);
        // The test made the icon window and destroys it itself, so the stack lets go of it first.
        stack.setIconWindow(0);
        stack.close();
        XDestroyWindow(o.display, icon);
        XSync(o.display, False);
    }
}

}  // namespace
