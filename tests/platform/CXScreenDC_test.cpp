// The X11 display against private Xvfb servers: the connection, the visual
// chosen, the atoms, the status property and the bounded window-event wait.
// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXXvfb.h"

#include <X11/Xatom.h>

#include <bitset>
#include <cstdlib>
#include <string>

namespace {

// Points the engine's globals at a display for one test and puts them back.
struct DisplayChoice {
    explicit DisplayChoice(const std::string &name, uint32_t visual = 0) : name(name) {
        programPath = "cx";
        displayName = this->name.c_str();
        visualId = visual;
    }
    ~DisplayChoice() {
        displayName = nullptr;
        visualId = 0;
        watchWindow = 0;
    }
    std::string name;
};

// A second client of the same server: the outside view of what the engine did.
struct Witness {
    explicit Witness(const std::string &name) : display(XOpenDisplay(name.c_str())) {}
    ~Witness() {
        if (display) XCloseDisplay(display);
    }
    Display *display;
};

std::string textProperty(Display *display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success || !data)
        return "";
    std::string text(reinterpret_cast<char *>(data), count);
    XFree(data);
    return text;
}

#define NEED_XVFB(server)                                      \
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed"; \
    ASSERT_TRUE((server).running())

TEST(CXScreenDC, OpensDescribesAndClosesTheScreen) {
    CXXvfb server("800x600x24");
    NEED_XVFB(server);
    DisplayChoice choice(server.display);
    CXScreenDC dc;
    EXPECT_EQ(CXScreenDC::active(), nullptr);
    ASSERT_TRUE(dc.openDisplay());
    EXPECT_EQ(CXScreenDC::active(), &dc);
    EXPECT_EQ(std::string(dc.getDisplayName()), server.display);
    EXPECT_EQ(dc.getWidth(), 800);
    EXPECT_EQ(dc.getHeight(), 600);
    EXPECT_EQ(dc.getDepth(), 24);
    EXPECT_EQ(dc.getVisualClass(), TrueColor);
    const CXPixelLayout &layout = dc.getPixelLayout();
    EXPECT_EQ(layout.redShift, 16);
    EXPECT_EQ(layout.greenShift, 8);
    EXPECT_EQ(layout.blueShift, 0);
    EXPECT_EQ(layout.redBits + layout.greenBits + layout.blueBits, 24);
    EXPECT_GT(dc.getMaxPoints(), 32);
    EXPECT_LE(dc.getMaxPoints(), 8096);

    Witness witness(server.display);
    ASSERT_NE(witness.display, nullptr);
    EXPECT_EQ(dc.getRootWindow(), CXWindow(DefaultRootWindow(witness.display)));
    // The atoms exist on the server once the display opened.
    for (const char *name : {"CX_GetCXStatus", "CXConvertDestination", "CX_ID", "CX_ShowImagedByName",
                             "CX_SetVariable", "WM_DELETE_WINDOW", "_MOTIF_WM_HINTS", "_OL_DECOR_CLOSE",
                             "CLIPBOARD"})
        EXPECT_NE(XInternAtom(witness.display, name, True), Atom(None)) << name;
    EXPECT_EQ(dc.x().atom(ATOM_WM_DELETE_WINDOW), XInternAtom(witness.display, "WM_DELETE_WINDOW", True));

    // The connection is not passed on to child processes.
    const int fd = dc.connectionFd();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);

    EXPECT_TRUE(dc.closeDisplay(true));
    EXPECT_EQ(CXScreenDC::active(), nullptr);
    EXPECT_EQ(dc.connectionFd(), -1);
    EXPECT_TRUE(dc.closeDisplay(true));  // closing again is harmless
}

// Every visual of an 8-bit screen can be asked for with -v; the default
// visual there is PseudoColor.
TEST(CXScreenDC, ChoosesEachVisualOfAnEightBitScreen) {
    CXXvfb server("640x480x8");
    NEED_XVFB(server);
    Witness witness(server.display);
    ASSERT_NE(witness.display, nullptr);
    XVisualInfo wanted{};
    wanted.screen = 0;
    int count = 0;
    XVisualInfo *visuals = XGetVisualInfo(witness.display, VisualScreenMask, &wanted, &count);
    ASSERT_NE(visuals, nullptr);
    ASSERT_GT(count, 1);
    {
        DisplayChoice choice(server.display);
        CXScreenDC dc;
        ASSERT_TRUE(dc.openDisplay());
        EXPECT_EQ(dc.getVisualClass(), PseudoColor);
        EXPECT_EQ(dc.getDepth(), 8);
    }
    for (int i = 0; i < count; ++i) {
        const XVisualInfo &v = visuals[i];
        SCOPED_TRACE("visual class " + std::to_string(v.c_class) + " depth " + std::to_string(v.depth));
        DisplayChoice choice(server.display, uint32_t(v.visualid));
        CXScreenDC dc;
        ASSERT_TRUE(dc.openDisplay());
        EXPECT_EQ(visualId, uint32_t(v.visualid));
        EXPECT_EQ(dc.getVisualClass(), v.c_class);
        EXPECT_EQ(dc.getDepth(), v.depth);
        EXPECT_EQ(dc.getColormapSize(), v.colormap_size);
        if (v.c_class == TrueColor || v.c_class == DirectColor) {
            const CXPixelLayout &layout = dc.getPixelLayout();
            EXPECT_EQ(layout.redBits, std::bitset<32>(v.red_mask).count());
            EXPECT_EQ(layout.blueBits, std::bitset<32>(v.blue_mask).count());
            EXPECT_EQ((1ul << layout.greenBits) - 1, v.green_mask >> layout.greenShift);
        }
        // The window of the chosen visual can be made: the context exists.
        EXPECT_NE(dc.x().gc, nullptr);
        dc.sync();
    }
    XFree(visuals);
}

TEST(CXScreenDC, UnknownVisualFallsBackToTheDefault) {
    CXXvfb server("640x480x24");
    NEED_XVFB(server);
    DisplayChoice choice(server.display, 0x7fffff);
    CXScreenDC dc;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(dc.openDisplay());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cx: Bad visual id 7fffff"), std::string::npos) << err;
    EXPECT_EQ(visualId, 0u);
    EXPECT_EQ(dc.getVisualClass(), TrueColor);
}

// A server that refuses us (it wants a cookie we do not have) cannot be
// opened, and says so.
TEST(CXScreenDC, ADisplayThatRefusesUsDoesNotOpen) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    char dir[] = "/tmp/cxauthXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string cookies = std::string(dir) + "/cookies";
    ASSERT_TRUE(writeCookieFile(cookies));
    {
        CXXvfb server("320x200x24", {"-auth", cookies});
        ASSERT_TRUE(server.running());
        const char *saved = std::getenv("XAUTHORITY");
        const std::string savedText = saved ? saved : "";
        setenv("XAUTHORITY", "/nonexistent", 1);
        DisplayChoice choice(server.display);
        CXScreenDC dc;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dc.openDisplay());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cx: Can't open display " + server.display), std::string::npos) << err;
        EXPECT_EQ(CXScreenDC::active(), nullptr);
        if (saved)
            setenv("XAUTHORITY", savedText.c_str(), 1);
        else
            unsetenv("XAUTHORITY");
    }
    std::remove(cookies.c_str());
    rmdir(dir);
}

// With -w the status goes into a property of the watched window.
TEST(CXScreenDC, ReportsItsStatusOnTheWatchedWindow) {
    CXXvfb server("320x200x24");
    NEED_XVFB(server);
    Witness witness(server.display);
    ASSERT_NE(witness.display, nullptr);
    Window watched = XCreateSimpleWindow(witness.display, DefaultRootWindow(witness.display), 0, 0, 10, 10, 0, 0, 0);
    XSync(witness.display, False);
    DisplayChoice choice(server.display);
    watchWindow = uint32_t(watched);
    CXScreenDC dc;
    ASSERT_TRUE(dc.openDisplay());
    const Atom status = XInternAtom(witness.display, "CX_GetCXStatus", False);
    EXPECT_EQ(textProperty(witness.display, watched, status), "startup");
    dc.setStatus("ready");
    EXPECT_EQ(textProperty(witness.display, watched, status), "ready");
}

// A -w window that does not exist counts as gone: nothing is watched, the
// main loop is to end, and no X error is reported.
TEST(CXScreenDC, AWatchedWindowThatDoesNotExistIsGone) {
    CXXvfb server("320x200x24");
    NEED_XVFB(server);
    DisplayChoice choice(server.display);
    watchWindow = 0x1fffff0;
    quitRequested = false;
    CXScreenDC dc;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(dc.openDisplay());
    dc.sync();
    CXRect rect;
    EXPECT_FALSE(dc.getWindowGeometry(0x1fffff0, rect));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    EXPECT_EQ(watchWindow, 0u);
    EXPECT_TRUE(quitRequested);
    quitRequested = false;
}

// Without -d and DISPLAY the engine keeps the device without a display.
TEST(CXScreenDC, HeadlessWithoutADisplayName) {
    const char *saved = std::getenv("DISPLAY");
    const std::string savedText = saved ? saved : "";
    displayName = nullptr;
    struct Case {
        const char *variable;  // null: unset
        const char *option;
        bool wanted;
    } cases[] = {{nullptr, nullptr, false}, {"", nullptr, false}, {":7", nullptr, true},
                 {nullptr, ":8", true},     {nullptr, "", false}};
    for (const Case &c : cases) {
        if (c.variable)
            setenv("DISPLAY", c.variable, 1);
        else
            unsetenv("DISPLAY");
        displayName = c.option;
        EXPECT_EQ(CXScreenDC::displayWanted(), c.wanted) << (c.variable ? c.variable : "unset");
        CXUIDC *device = newScreenDevice();
        EXPECT_EQ(dynamic_cast<CXScreenDC *>(device) != nullptr, c.wanted);
        delete device;
    }
    displayName = nullptr;
    if (saved)
        setenv("DISPLAY", savedText.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// The wait for a window event ends on time when none comes, sees one that
// came, and leaves it (and every other event) queued.
TEST(CXScreenDC, WindowEventWaitIsBoundedAndTakesNothing) {
    CXXvfb server("320x200x24");
    NEED_XVFB(server);
    DisplayChoice choice(server.display);
    CXScreenDC dc;
    ASSERT_TRUE(dc.openDisplay());
    Display *display = dc.x().display;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 20, 20, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    const double start = xvfbSecondsNow();
    EXPECT_FALSE(dc.waitWindowEvent(CXWindow(window), MapNotify, 0.3));
    const double waited = xvfbSecondsNow() - start;
    EXPECT_GE(waited, 0.29);
    EXPECT_LT(waited, 3.0);

    XMapWindow(display, window);
    EXPECT_TRUE(dc.waitWindowEvent(CXWindow(window), MapNotify, 5.0));
    EXPECT_TRUE(dc.waitWindowEvent(CXWindow(window), MapNotify, 0.0));  // still queued
    XEvent event;
    EXPECT_TRUE(XCheckTypedWindowEvent(display, window, MapNotify, &event));
    EXPECT_FALSE(dc.waitWindowEvent(CXWindow(window), MapNotify, 0.0));
}

}  // namespace
