// Input on a real X server: clicks, double clicks and keys made with xdotool
// reach the stack's handlers; input that arrives while a handler waits is
// held back and comes in order afterwards; Control-period aborts a running
// handler; SIGUSR1 and SIGUSR2 become "signal" messages; -g places the
// window.  Also the keysym translation the dispatch applies to every key.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXWindowTestSupport.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

#define NEED_X_INPUT_TOOLS()                                                                 \
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";                              \
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";     \
    if (std::system("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "no xwininfo"

// A handler that appends one line to log.txt, which the tests read.
const std::string logHandler =
    "on logIt what\n  open file \"log.txt\" for append\n"
    "  write what & return to file \"log.txt\"\n  close file \"log.txt\"\nend logIt\n";

// Every handler logs one line.  Button 3's release waits a second without
// messages (input typed meanwhile is held back); button 2's runs a loop of
// waits, and the key L a loop that never waits, which the abort keys end.
const std::string stackScript = logHandler +
    "on mouseDown b\n  logIt \"down\" && b\nend mouseDown\n"
    "on mouseUp b\n"
    "  logIt \"up\" && b\n"
    "  if b is 3 then\n    wait 1 second\n    logIt \"waited\"\n  end if\n"
    "  if b is 2 then\n"
    "    repeat 100 times\n      wait 2 ticks\n    end repeat\n"
    "    logIt \"finished\"\n"
    "  end if\n"
    "end mouseUp\n"
    "on mouseDoubleDown b\n  logIt \"double down\" && b\nend mouseDoubleDown\n"
    "on mouseDoubleUp b\n  logIt \"double up\" && b\nend mouseDoubleUp\n"
    "on keyDown k\n"
    "  logIt \"key\" && k\n"
    "  if k is \"L\" then\n"
    "    put the seconds into t\n    repeat until the seconds > t + 3\n    end repeat\n"
    "    logIt \"finished\"\n"
    "  end if\n"
    "end keyDown\n"
    "on signal n\n  logIt \"signal\" && n\nend signal\n";

// The engine showing one stack, made with the setup lines and the script
// (its title NAME *), on its own server; managed: under twm.
struct StackRun {
    StackRun(const std::string &name, const std::string &script, const std::vector<std::string> &setup = {},
             bool managed = false)
        : server("640x480x24") {
        if (!server.running() || !makeStack(dir.path, name, setup, script)) return;
        if (managed) {
            twm = std::make_unique<Twm>(server.display, dir.path);
            Display *x = XOpenDisplay(server.display.c_str());
            const bool running = x && managerRunning(x);
            if (x) XCloseDisplay(x);
            if (!running) return;
        }
        engine = std::make_unique<CXEngineRun>(std::vector<std::string>{"-d", server.display, name + ".cx"}, dir.path);
        window = windowId(waitForWindow(server.display, name + " *"));
    }
    bool ready() const { return !window.empty(); }
    // Runs xdotool with the arguments; %W stands for the stack window.
    bool xdotool(std::string arguments) {
        for (size_t at = arguments.find("%W"); at != std::string::npos; at = arguments.find("%W"))
            arguments.replace(at, 2, window);
        return std::system(("DISPLAY=" + server.display + " timeout 10 xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
    }
    std::string log() { return readFile(dir.path + "/log.txt"); }
    bool logIs(const std::string &text) { return waitForText(dir.path + "/log.txt", text); }
    void clearLog() { std::remove((dir.path + "/log.txt").c_str()); }
    std::string errors() { return readFile(dir.path + "/engine.err"); }

    CXXvfb server;
    CXTempDir dir{"cxinput"};
    std::unique_ptr<Twm> twm;
    std::unique_ptr<CXEngineRun> engine;
    std::string window;
};

// The stack Input, 300 x 200 at the top left.
struct InputRun : StackRun {
    explicit InputRun(bool managed = false)
        : StackRun("Input", stackScript, {"set the rect of stack \"Input\" to \"0,0,300,200\""}, managed) {}
};

// Each action starts with the pointer resting at 200,150 of the window, so
// that the first press is never near the previous one in time or place.
void runClickCases(InputRun &run);

// Without a window manager and under twm, which frames the window.
TEST(CXScreenDCInput, ClicksDoubleClicksAndKeysReachTheHandlers) {
    NEED_X_INPUT_TOOLS();
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under twm" : "no window manager");
        if (managed && std::system("command -v twm >/dev/null") != 0) GTEST_SKIP() << "twm not installed";
        InputRun run(managed);
        ASSERT_TRUE(run.ready()) << run.errors();
        runClickCases(run);
    }
}

void runClickCases(InputRun &run) {
    struct Case {
        const char *what;
        const char *actions;
        const char *log;
    } cases[] = {
        {"a click", "click 1", "down 1\nup 1\n"},
        {"the right button", "click 3", "down 3\nup 3\nwaited\n"},
        {"two presses 3 pixels apart", "click 1 mousemove --window %W 203 150 click 1",
         "down 1\nup 1\ndouble down 1\ndouble up 1\n"},
        {"two presses 5 pixels apart", "click 1 mousemove --window %W 205 150 click 1",
         "down 1\nup 1\ndown 1\nup 1\n"},
        {"keys", "key --window %W a b Return", "key a\nkey b\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run.clearLog();
        ASSERT_TRUE(run.xdotool("mousemove --window %W 200 150 sleep 0.4"));
        ASSERT_TRUE(run.xdotool(c.actions));
        EXPECT_TRUE(waitForText(run.dir.path + "/log.txt", c.log)) << run.log() << run.errors();
    }
}

// Keys typed while a handler waits are neither lost nor delivered inside
// the wait: they come in order once the handler is done.
TEST(CXScreenDCInput, InputDuringAWaitIsHeldBackAndComesInOrder) {
    NEED_X_INPUT_TOOLS();
    InputRun run;
    ASSERT_TRUE(run.ready()) << run.errors();
    ASSERT_TRUE(run.xdotool("mousemove --window %W 200 150 click 3 sleep 0.2 key --window %W x y z"));
    EXPECT_TRUE(waitForText(run.dir.path + "/log.txt", "down 3\nup 3\nwaited\nkey x\nkey y\nkey z\n"))
        << run.log() << run.errors();
}

// Control-period while a handler loops ends the handler; the engine goes
// on taking clicks.
TEST(CXScreenDCInput, ControlPeriodAbortsARunningHandler) {
    NEED_X_INPUT_TOOLS();
    InputRun run;
    ASSERT_TRUE(run.ready()) << run.errors();
    struct Case {
        const char *what;
        const char *start;
        const char *started;
    } cases[] = {
        {"a loop of waits", "mousemove --window %W 200 150 click 2", "down 2\nup 2\n"},
        {"a loop that never waits", "key --window %W shift+l", "key L\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run.clearLog();
        ASSERT_TRUE(run.xdotool(c.start));
        ASSERT_TRUE(run.logIs(c.started)) << run.log();
        ASSERT_TRUE(run.xdotool("key --window %W ctrl+period"));
        // Either loop takes at least 3 s when not stopped.
        usleep(3500000);
        EXPECT_EQ(run.log(), c.started) << run.errors();
        // The engine goes on, and the abort key is not kept to stop the next
        // handler.
        run.clearLog();
        ASSERT_TRUE(run.xdotool("mousemove --window %W 100 100 sleep 0.4 click 1"));
        EXPECT_TRUE(run.logIs("down 1\nup 1\n")) << run.log() << run.errors();
    }
}

// Signals sent by pid reach the current card of the default stack, one
// message per signal, SIGUSR1 as 1 and SIGUSR2 as 2.
TEST(CXScreenDCInput, SignalsBecomeSignalMessages) {
    NEED_X_INPUT_TOOLS();
    InputRun run;
    ASSERT_TRUE(run.ready()) << run.errors();
    ASSERT_EQ(kill(run.engine->pid, SIGUSR1), 0);
    EXPECT_TRUE(waitForText(run.dir.path + "/log.txt", "signal 1\n")) << run.log() << run.errors();
    ASSERT_EQ(kill(run.engine->pid, SIGUSR2), 0);
    EXPECT_TRUE(waitForText(run.dir.path + "/log.txt", "signal 1\nsignal 2\n")) << run.log() << run.errors();
}

// -g gives the start stack its place (and size) on a 640 x 480 screen with
// no window manager, which keeps what the engine asks (the engine keeps
// room for a title bar above y 16).
TEST(CXScreenDCInput, TheGeometryOptionPlacesTheStartStack) {
    NEED_X_INPUT_TOOLS();
    struct Case {
        const char *geometry;
        int x, y, width, height;
    } cases[] = {
        {"+40+30", 40, 30, 300, 200},
        {"250x150+5+26", 5, 26, 250, 150},
        {"250x150-10-20", 640 - 10 - 250, 480 - 20 - 150, 250, 150},
    };
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxgeom");
    ASSERT_TRUE(makeStack(dir.path, "Placed", {"set the rect of stack \"Placed\" to \"100,100,400,300\""}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.geometry);
        CXEngineRun engine({"-d", server.display, "-g", c.geometry, "Placed.cx"}, dir.path);
        const std::string info = waitForWindow(server.display, "Placed *");
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        EXPECT_EQ(infoNumber(info, "Absolute upper-left X:"), c.x);
        EXPECT_EQ(infoNumber(info, "Absolute upper-left Y:"), c.y);
        EXPECT_EQ(infoNumber(info, "Width:"), c.width);
        EXPECT_EQ(infoNumber(info, "Height:"), c.height);
        endChild(engine.pid);
        engine.pid = -1;
        // The window goes with the engine before the next case looks.
        const double deadline = xvfbSecondsNow() + 10.0;
        while (!capture("xwininfo -display " + server.display + " -name 'Placed *'").empty() &&
               xvfbSecondsNow() < deadline)
            usleep(50000);
    }
}

TEST(CXScreenDCInput, KeysymsAreTranslatedBeforeTheEngineSeesThem) {
    struct Case {
        uint32_t keysym, keycode, becomes;
    } cases[] = {
        {NoSymbol, 115, 0xff6c},       {NoSymbol, 116, 0xff6d},        {NoSymbol, 117, XK_Menu},
        {NoSymbol, 118, NoSymbol},     {XK_Undo, 0, 0x1004ff65},       {XK_F14, 0, 0x1004ff65},
        {XK_Help, 0, 0x1004ff6a},      {XK_F16, 0, 0x1004ff02},        {0x1005ff72, 0, 0x1004ff02},
        {XK_F20, 0, 0x1004ff03},       {0x1000ff03, 0, 0x1004ff03},    {XK_F18, 0, 0x1004ff04},
        {0x1005ff74, 0, 0x1004ff04},   {0x1004ff63, 0, XK_Insert},     {0x1000ff73, 0, XK_Delete},
        {0x1004ffff, 0, XK_Delete},    {0x1000ff74, 0, XK_Tab},        {XK_a, 38, XK_a},
        {XK_F15, 0, XK_F15},           {XK_Return, 36, XK_Return},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.keysym << " " << c.keycode);
        EXPECT_EQ(CXScreenDC::translateKeysym(c.keysym, c.keycode), c.becomes);
    }
}

}  // namespace

namespace {

// A modal dialog keeps its opener's handler waiting while the engine goes
// on answering events: a click in the dialog closes it, and only then does
// the handler go on.  The dialog is centred on its opener.
TEST(CXScreenDCInput, AModalDialogWaitsForItsCloseWhileEventsGoOn) {
    NEED_X_INPUT_TOOLS();
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmodal");
    const std::string &log = logHandler;
    ASSERT_TRUE(makeStack(dir.path, "Dialog", {"set the rect of stack \"Dialog\" to \"0,0,100,80\""},
                          log + "on openStack\n  logIt \"dialog open\"\nend openStack\n"
                                "on mouseUp\n  logIt \"dialog clicked\"\n  close this stack\nend mouseUp\n"))
        << readFile(dir.path + "/err");
    ASSERT_TRUE(makeStack(dir.path, "Opener", {"set the rect of stack \"Opener\" to \"20,40,420,340\""},
                          log + "on mouseUp\n  go stack \"Dialog.cx\" as modal\n  logIt \"after modal\"\nend mouseUp\n"))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Opener.cx"}, dir.path);
    const std::string opener = waitForWindow(server.display, "Opener *");
    ASSERT_FALSE(opener.empty()) << readFile(dir.path + "/engine.err");
    auto xdotool = [&](const std::string &arguments) {
        return std::system(("DISPLAY=" + server.display + " timeout 10 xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
    };
    ASSERT_TRUE(xdotool("mousemove --window " + windowId(opener) + " 50 50 sleep 0.3 click 1"));
    const std::string dialog = waitForWindow(server.display, "Dialog");
    ASSERT_FALSE(dialog.empty()) << readFile(dir.path + "/engine.err");
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "dialog open\n")) << readFile(dir.path + "/log.txt");
    const int openerX = infoNumber(opener, "Absolute upper-left X:"), openerY = infoNumber(opener, "Absolute upper-left Y:");
    EXPECT_EQ(infoNumber(dialog, "Absolute upper-left X:"), openerX + (400 - 100) / 2);
    EXPECT_EQ(infoNumber(dialog, "Absolute upper-left Y:"), openerY + (300 - 80) / 2);
    // Still waiting: nothing after the open.
    usleep(300000);
    EXPECT_EQ(readFile(dir.path + "/log.txt"), "dialog open\n");
    ASSERT_TRUE(xdotool("mousemove --window " + windowId(dialog) + " 30 30 sleep 0.3 click 1"));
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "dialog open\ndialog clicked\nafter modal\n"))
        << readFile(dir.path + "/log.txt") << readFile(dir.path + "/engine.err");
}

}  // namespace

namespace {

// The engine's display on a private server with a window of its own, and a
// second client that sends input events to that window.
class HeldInput : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
        ASSERT_TRUE(xvfb.running());
        programPath = "cx";
        displayName = xvfb.display.c_str();
        ASSERT_TRUE(dc.openDisplay());
        Display *display = dc.x().display;
        own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, own, inputMask);
        XSync(display, False);
        other = XOpenDisplay(xvfb.display.c_str());
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override {
        if (other) XCloseDisplay(other);
        displayName = nullptr;
    }
    // Sends the events to the engine's window, in order, and lets them
    // arrive.  Press and release carry the button (releases at x 7, presses
    // at 3), keys a keycode.
    void send(std::initializer_list<std::pair<int, unsigned int>> events) {
        for (const auto &[type, detail] : events) {
            XEvent event{};
            event.type = type;
            event.xany.window = own;
            if (type == ButtonPress || type == ButtonRelease) {
                event.xbutton.button = detail;
                event.xbutton.state = type == ButtonRelease ? (Button1Mask << (detail - 1)) : 0;
                event.xbutton.x = type == ButtonRelease ? 7 : 3;
            } else if (type == KeyPress || type == KeyRelease) {
                event.xkey.keycode = detail;
            } else {
                event.xfocus.mode = NotifyNormal;
                event.xfocus.detail = NotifyAncestor;
            }
            XSendEvent(other, own, False, inputMask, &event);
        }
        XSync(other, False);
        XSync(dc.x().display, False);
    }
    size_t held() { return dc.x().heldEvents.size(); }

    static constexpr long inputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                      FocusChangeMask;
    CXXvfb xvfb{"320x200x24"};
    CXScreenDC dc;
    Display *other = nullptr;
    Window own = 0;
};

// flushEvents takes the events of its kind from what is held back and
// leaves the rest in order.
TEST_F(HeldInput, FlushEventsDeletesTheHeldEventsOfItsKind) {
    // kind: 0 all, 1 mouseDown, 2 mouseUp, 3 keyDown, 4 keyUp, 5 autoKey,
    // 6 disk, 7 activate, 8 highLevel, 9 system.
    const size_t left[10] = {0, 4, 4, 4, 4, 5, 5, 4, 5, 5};
    for (uint16_t kind = 0; kind < 10; ++kind) {
        SCOPED_TRACE(kind);
        dc.flushEvents(0);
        send({{ButtonPress, 1}, {ButtonRelease, 1}, {KeyPress, 38}, {KeyRelease, 38}, {FocusIn, 0}});
        dc.flushEvents(kind);
        EXPECT_EQ(held(), left[kind]);
    }
}

// A queued click of the button is found and taken, press and release
// together; a press without its release is no click and stays.
TEST_F(HeldInput, GetMouseButtonTakesAWholeQueuedClick) {
    send({{ButtonPress, 3}, {ButtonPress, 1}, {KeyPress, 38}, {ButtonRelease, 1}});
    EXPECT_FALSE(dc.getMouseButton(2, false));
    EXPECT_EQ(held(), 4u);
    EXPECT_TRUE(dc.getMouseButton(1, false));
    EXPECT_EQ(held(), 2u) << "the press of 3 and the key stay";
    EXPECT_EQ(clickX, 7) << "the release gives the click's place";
    EXPECT_FALSE(dc.getMouseButton(0, false)) << "button 3 was never released";
    EXPECT_EQ(held(), 2u);
    send({{ButtonRelease, 3}});
    EXPECT_TRUE(dc.getMouseButton(0, false));
    EXPECT_EQ(held(), 1u);
    dc.flushEvents(0);
}

}  // namespace

namespace {

// The keyboard focus leaving the stack's window suspends the stack and its
// return resumes it, once each however often the focus is given.
TEST(CXScreenDCInput, TheFocusLeavingAndComingBackSuspendsAndResumes) {
    NEED_X_INPUT_TOOLS();
    StackRun run("Focused", logHandler + "on suspendStack\n  logIt \"suspend\"\nend suspendStack\n"
                                         "on resumeStack\n  logIt \"resume\"\nend resumeStack\n");
    ASSERT_TRUE(run.ready()) << run.errors();
    const Window stackWindow = Window(std::strtoul(run.window.c_str(), nullptr, 16));
    Display *x = XOpenDisplay(run.server.display.c_str());
    ASSERT_NE(x, nullptr);
    const Window elsewhere = XCreateSimpleWindow(x, DefaultRootWindow(x), 400, 300, 50, 50, 0, 0, 0);
    XMapWindow(x, elsewhere);
    XSync(x, False);
    auto focus = [&](Window w) {
        XSetInputFocus(x, w, RevertToParent, CurrentTime);
        XSync(x, False);
        usleep(200000);
    };
    focus(stackWindow);
    focus(stackWindow);
    focus(elsewhere);
    EXPECT_TRUE(run.logIs("suspend\n")) << run.log();
    focus(elsewhere);
    focus(stackWindow);
    EXPECT_TRUE(run.logIs("suspend\nresume\n")) << run.log();
    XCloseDisplay(x);
}

}  // namespace

namespace {

// While the button stays down on the card, the card hears mouseStillDown
// again and again; after the release, no more.
TEST(CXScreenDCInput, AHeldButtonSendsMouseStillDownUntilItIsReleased) {
    NEED_X_INPUT_TOOLS();
    StackRun run("Held", logHandler + "on mouseDown\n  logIt \"down\"\nend mouseDown\n"
                                      "on mouseStillDown\n  logIt \"still\"\nend mouseStillDown\n"
                                      "on mouseUp\n  logIt \"up\"\nend mouseUp\n");
    ASSERT_TRUE(run.ready()) << run.errors();
    ASSERT_TRUE(run.xdotool("mousemove --window %W 40 40 sleep 0.3 mousedown 1 sleep 1.2 mouseup 1"));
    const double deadline = xvfbSecondsNow() + 10.0;
    while (run.log().find("up\n") == std::string::npos && xvfbSecondsNow() < deadline) usleep(20000);
    usleep(500000);
    const std::string log = run.log();
    // idleRate is 200 ms: a second and more held gives a few.
    EXPECT_EQ(log.substr(0, 11), "down\nstill\n") << log;
    EXPECT_GE(std::count(log.begin(), log.end(), 's'), 3) << log;
    EXPECT_EQ(log.substr(log.size() - 3), "up\n") << log;
}

}  // namespace

namespace {

// The engine's copy claims the CLIPBOARD; another client taking it over
// empties the internal clipboard, so that a paste finds nothing.
TEST(CXScreenDCInput, AnotherClientTakingTheClipboardEmptiesTheInternalOne) {
    NEED_X_INPUT_TOOLS();
    if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "no xclip";
    const std::string script = logHandler +
                               "on openStack\n  create group \"G\"\n  copy group \"G\"\n"
                               "  logIt \"copied\" && the number of groups\nend openStack\n"
                               "on mouseUp\n  paste\n  logIt \"pasted\" && the number of groups\nend mouseUp\n";
    for (const bool takenOver : {false, true}) {
        SCOPED_TRACE(takenOver);
        StackRun run("Clip", script);
        ASSERT_TRUE(run.ready()) << run.errors();
        ASSERT_TRUE(run.logIs("copied 1\n")) << run.log() << run.errors();
        Display *x = XOpenDisplay(run.server.display.c_str());
        ASSERT_NE(x, nullptr);
        const Atom clipboardAtom = XInternAtom(x, "CLIPBOARD", False);
        const Window engineOwner = XGetSelectionOwner(x, clipboardAtom);
        EXPECT_NE(engineOwner, Window(None)) << "the copy claims the CLIPBOARD";
        pid_t owner = -1;
        if (takenOver) {
            owner = fork();
            if (owner == 0) {
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
                execlp("xclip", "xclip", "-display", run.server.display.c_str(), "-i", "-selection", "clipboard",
                       "-quiet", static_cast<char *>(nullptr));
                _exit(127);
            }
            const double deadline = xvfbSecondsNow() + 10.0;
            while (XGetSelectionOwner(x, clipboardAtom) == engineOwner && xvfbSecondsNow() < deadline) usleep(10000);
        }
        ASSERT_TRUE(run.xdotool("mousemove --window %W 40 40 sleep 0.3 click 1"));
        EXPECT_TRUE(run.logIs(takenOver ? "copied 1\npasted 1\n" : "copied 1\npasted 2\n")) << run.log() << run.errors();
        endChild(owner);
        XCloseDisplay(x);
    }
}

}  // namespace
