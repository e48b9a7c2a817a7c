// The X11 display's wait and window events, seen from outside: timers run
// while the engine waits on the X connection, a window manager's close
// request and iconified states reach the stack, and a lost server ends the
// engine with its child processes.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

#define NEED_X_TOOLS()                                                                       \
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";                              \
    if (std::system("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "no xwininfo"

// Script lines that append the text and a line feed to the file log.txt.
std::string logLine(const std::string &text) {
    return "  open file \"log.txt\" for append\n"
           "  write \"" + text + "\" & return to file \"log.txt\"\n"
           "  close file \"log.txt\"\n";
}

// The window-manager side, played by the test: a client that sets WM_STATE
// and sends WM_DELETE_WINDOW as a manager would.
struct FakeManager {
    explicit FakeManager(const std::string &display) : x(XOpenDisplay(display.c_str())) {}
    ~FakeManager() {
        if (x) XCloseDisplay(x);
    }
    void setState(Window w, long state) {
        const Atom wmState = XInternAtom(x, "WM_STATE", False);
        const long value[2] = {state, 0};
        XChangeProperty(x, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(value), 2);
        XSync(x, False);
    }
    void requestClose(Window w) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, w, False, NoEventMask, &event);
        XSync(x, False);
    }
    Display *x;
};

// A timer message sent from openStack fires while the engine waits with the
// X connection in its select set; the stack closes, its window is withdrawn
// and, with no stack left, the engine ends by itself.
TEST(CXScreenDCEvents, TimersRunAndTheLastCloseEndsTheEngine) {
    NEED_X_TOOLS();
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxevt");
    const std::string script = "on openStack\n  send \"shut\" to this stack in 1 second\nend openStack\n"
                               "on shut\n" + logLine("shut") + "  close this stack\nend shut\n";
    ASSERT_TRUE(makeStack(dir.path, "Timed", {}, script)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Timed.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Timed *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(engine.waitExit(30.0), 0) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(readFile(dir.path + "/log.txt"), "shut\n") << readFile(dir.path + "/engine.err");
}

// The manager reports NormalState at the first map and again later: only
// real changes of the iconified state reach the stack, so the count of
// iconified stacks stays right and the engine ends after the close request.
TEST(CXScreenDCEvents, WindowStatesAndTheCloseRequest) {
    NEED_X_TOOLS();
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxevt");
    const std::string script = "on iconifyStack\n" + logLine("iconify") + "end iconifyStack\n"
                               "on uniconifyStack\n" + logLine("uniconify") + "end uniconifyStack\n"
                               "on closeStackRequest\n" + logLine("request") + "  pass closeStackRequest\n"
                               "end closeStackRequest\n";
    ASSERT_TRUE(makeStack(dir.path, "States", {}, script)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "States.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "States *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const Window w = Window(std::strtoul(windowId(info).c_str(), nullptr, 16));
    FakeManager manager(server.display);
    ASSERT_NE(manager.x, nullptr);
    // The engine reads WM_STATE when it handles the change, so the steps
    // wait for the stack to have heard each one.
    manager.setState(w, NormalState);
    manager.setState(w, NormalState);
    manager.setState(w, IconicState);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "iconify\n"));
    manager.setState(w, IconicState);
    manager.setState(w, NormalState);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "iconify\nuniconify\n"));
    manager.setState(w, NormalState);
    manager.requestClose(w);
    EXPECT_EQ(engine.waitExit(30.0), 0) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(readFile(dir.path + "/log.txt"), "iconify\nuniconify\nrequest\n") << readFile(dir.path + "/engine.err");
}

// Under twm: the open does not hang on the manager, the NormalState of the
// first map is no change, an iconify and a de-iconify asked of the manager
// reach the stack once each, and the engine ends after the close request.
TEST(CXScreenDCEvents, UnderTwm) {
    NEED_X_TOOLS();
    if (std::system("command -v twm >/dev/null") != 0) GTEST_SKIP() << "twm not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxtwm");
    Twm twm(server.display, dir.path);
    FakeManager client(server.display);
    ASSERT_NE(client.x, nullptr);
    ASSERT_TRUE(managerRunning(client.x));
    const std::string script = "on iconifyStack\n" + logLine("iconify") + "end iconifyStack\n"
                               "on uniconifyStack\n" + logLine("uniconify") + "end uniconifyStack\n"
                               "on closeStackRequest\n" + logLine("request") + "  pass closeStackRequest\n"
                               "end closeStackRequest\n";
    ASSERT_TRUE(makeStack(dir.path, "Managed", {"set the rect of stack \"Managed\" to \"40,60,340,260\""}, script))
        << readFile(dir.path + "/err");
    const double start = xvfbSecondsNow();
    CXEngineRun engine({"-d", server.display, "Managed.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Managed *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    EXPECT_LT(xvfbSecondsNow() - start, 20.0);
    EXPECT_EQ(infoNumber(info, "Width:"), 300);
    EXPECT_EQ(infoNumber(info, "Height:"), 200);
    // Framed: the window is no longer a child of the root.
    const Window w = Window(std::strtoul(windowId(info).c_str(), nullptr, 16));
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(client.x, w, &root, &parent, &children, &count));
    if (children) XFree(children);
    EXPECT_NE(parent, root);

    XIconifyWindow(client.x, w, DefaultScreen(client.x));
    XSync(client.x, False);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "iconify\n")) << readFile(dir.path + "/log.txt");
    XMapWindow(client.x, w);
    XSync(client.x, False);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "iconify\nuniconify\n")) << readFile(dir.path + "/log.txt");
    client.requestClose(w);
    EXPECT_EQ(engine.waitExit(30.0), 0) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(readFile(dir.path + "/log.txt"), "iconify\nuniconify\nrequest\n");
}

// When the server goes away the engine kills its child processes and ends,
// instead of leaving them running.
TEST(CXScreenDCEvents, ALostDisplayEndsTheEngineAndItsChildren) {
    NEED_X_TOOLS();
    auto server = std::make_unique<CXXvfb>("640x480x24");
    ASSERT_TRUE(server->running());
    CXTempDir dir("cxevt");
    const std::string script = "on openStack\n  open process \"sleep 120\" for read\nend openStack\n";
    ASSERT_TRUE(makeStack(dir.path, "Lost", {}, script)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server->display, "Lost.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server->display, "Lost *").empty()) << readFile(dir.path + "/engine.err");
    // The child: the one process whose parent is the engine.
    pid_t child = -1;
    const double deadline = xvfbSecondsNow() + 10.0;
    while (child < 0 && xvfbSecondsNow() < deadline) {
        std::string children = readFile("/proc/" + std::to_string(engine.pid) + "/task/" +
                                        std::to_string(engine.pid) + "/children");
        if (!children.empty()) child = pid_t(std::atoi(children.c_str()));
        else usleep(20000);
    }
    ASSERT_GT(child, 0);
    server.reset();
    EXPECT_EQ(engine.waitExit(30.0), 1) << readFile(dir.path + "/engine.err");
    EXPECT_NE(readFile(dir.path + "/engine.err").find("lost the connection"), std::string::npos)
        << readFile(dir.path + "/engine.err");
    // Killed: gone, or a zombie until whoever inherited it reaps it.
    const std::string stat = readFile("/proc/" + std::to_string(child) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.find(") Z") != std::string::npos) << stat;
}

}  // namespace
