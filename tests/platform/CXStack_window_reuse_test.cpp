// A stack shown in another stack's window, and a window made afresh when
// its style, decorations or resizability change, as xwininfo and xprop see
// them on a private Xvfb with no window manager.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>
#include <vector>

namespace {

struct ReuseCase {
    const char *name;
    std::vector<std::string> setup;
    const char *handler;         // mouseUp of stack "A"
    const char *titleAfter;
    enum { same, fresh } window; // the window after the click
    int width, height;
    std::vector<std::string> properties;  // lines xprop prints afterwards
};

bool hasAll(const std::string &text, const std::vector<std::string> &lines) {
    for (const std::string &line : lines)
        if (text.find(line) == std::string::npos) return false;
    return true;
}

TEST(CXStackWindowReuse, TakesOverOrRemakesTheWindow) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null && command -v xprop >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "x11-utils or xdotool not installed";
    CXXvfb server("800x600x24");
    ASSERT_TRUE(server.running());
    const std::vector<ReuseCase> cases = {
        // The substack opens in A's window, at A's place and size, with its
        // own title and class; A's window title is gone.
        {"InWindow", {"create stack \"B\"", "set the mainStack of stack \"B\" to \"A\"",
                      "set the rect of stack \"B\" to \"0,0,50,40\""},
         "  go stack \"B\" in window \"A\"\n", "B *", ReuseCase::same, 300, 200,
         {"WM_CLASS(STRING) = \"B\", \"Corvenax\"", "WM_NAME(STRING) = \"B *\""}},
        // By the window's number; the window keeps the owner's style (a
        // resizable toplevel), not the palette the taker was.
        {"ById", {"create stack \"B\"", "set the mainStack of stack \"B\" to \"A\"",
                  "set the style of stack \"B\" to \"palette\"", "set the label of stack \"B\" to \"Bee\""},
         "  go stack \"B\" in window (the windowId of this stack)\n", "Bee", ReuseCase::same, 300, 200,
         {"WM_CLASS(STRING) = \"B\", \"Corvenax\"", "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x3e, 0x7c, 0x0",
          "program specified maximum size: 800 by 600"}},
        // A mode with the window clause, in either order: the window is
        // taken over and shows the stack in the mode given (a title without
        // the star of a toplevel stack, and the mode's hints).
        {"ModeThenWindow", {"create stack \"B\"", "set the mainStack of stack \"B\" to \"A\""},
         "  go stack \"B\" as palette in window \"A\"\n", "B", ReuseCase::same, 300, 200,
         {"WM_CLASS(STRING) = \"B\", \"Corvenax\"", "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x2c, 0x1a, 0x0",
          "program specified maximum size: 300 by 200"}},
        {"WindowThenMode", {"create stack \"B\"", "set the mainStack of stack \"B\" to \"A\""},
         "  go stack \"B\" in window \"A\" as modeless\n", "B", ReuseCase::same, 300, 200,
         {"WM_CLASS(STRING) = \"B\", \"Corvenax\"", "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x3e, 0x7c, 0x0"}},
        // A palette: its own mode, fixed size, no resize handles.
        {"Palette", {}, "  set the style of this stack to \"palette\"\n", "A", ReuseCase::fresh, 300, 200,
         {"program specified minimum size: 300 by 200", "program specified maximum size: 300 by 200",
          "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x2c, 0x1a, 0x0"}},
        {"Decorations", {}, "  set the decorations of this stack to \"title\"\n", "A *", ReuseCase::fresh, 300, 200,
         {"_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x26, 0xe, 0x0",
          "_OL_DECOR_DEL(ATOM) = _OL_DECOR_CLOSE"}},
        {"Fixed", {}, "  set the resizable of this stack to false\n", "A *", ReuseCase::fresh, 300, 200,
         {"program specified minimum size: 300 by 200", "program specified maximum size: 300 by 200"}},
        // Size limits only change the hints of the same window.
        {"Limits", {}, "  set the minWidth of this stack to 250\n", "A *", ReuseCase::same, 300, 200,
         {"program specified minimum size: 250 by 32"}},
    };
    for (const ReuseCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxreuse");
        std::vector<std::string> setup = {"set the rect of stack \"A\" to \"100,100,400,300\""};
        setup.insert(setup.end(), c.setup.begin(), c.setup.end());
        ASSERT_TRUE(makeStack(dir.path, "A", setup, std::string("on mouseUp\n") + c.handler + "end mouseUp\n"))
            << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, "A.cx"}, dir.path);
        const std::string before = waitForWindow(server.display, "A *");
        ASSERT_FALSE(before.empty()) << readFile(dir.path + "/engine.err");
        const std::string id = windowId(before);
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove --window " + id +
                                             " 50 50 click 1"),
                  0);
        // The window with the new title and the expected hints, within 10 s.
        std::string info, props;
        const double deadline = xvfbSecondsNow() + 10.0;
        while (xvfbSecondsNow() < deadline) {
            info = capture("xwininfo -display " + server.display + " -name '" + c.titleAfter + "'");
            const bool sameWindow = windowId(info) == id;
            if (info.find("IsViewable") != std::string::npos && sameWindow == (c.window == ReuseCase::same)) {
                props = capture("xprop -display " + server.display + " -id " + windowId(info));
                if (hasAll(props, c.properties)) break;
            }
            usleep(50000);
        }
        ASSERT_NE(info.find("IsViewable"), std::string::npos) << info << readFile(dir.path + "/engine.err");
        EXPECT_EQ(windowId(info) == id, c.window == ReuseCase::same) << windowId(info) << " " << id;
        EXPECT_EQ(infoNumber(info, "Absolute upper-left X:"), 100);
        EXPECT_EQ(infoNumber(info, "Absolute upper-left Y:"), 100);
        EXPECT_EQ(infoNumber(info, "Width:"), c.width);
        EXPECT_EQ(infoNumber(info, "Height:"), c.height);
        for (const std::string &line : c.properties) EXPECT_NE(props.find(line), std::string::npos) << line << "\n" << props;
        // A remade window replaces the old one, which is destroyed; a
        // window taken over keeps no trace of its old title.
        if (c.window == ReuseCase::fresh) {
            EXPECT_EQ(capture("xwininfo -display " + server.display + " -id " + id), "");
        } else if (std::string(c.titleAfter) != "A *") {
            EXPECT_EQ(capture("xwininfo -display " + server.display + " -name 'A *'"), "");
        }
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

}  // namespace

namespace {

// A handler's new rectangle moves and sizes the window at once, or when a
// screen lock it took ends (by unlock screen, or once the engine is idle).
TEST(CXStackWindowReuse, TheWindowFollowsTheRectangleAtOnceOrWhenTheLockEnds) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "x11-utils or xdotool not installed";
    CXXvfb server("800x600x24");
    ASSERT_TRUE(server.running());
    struct RectCase {
        const char *name;
        const char *handler;
        int x, y, width, height;
    } const cases[] = {
        {"AtOnce", "  set the rect of this stack to \"50,60,350,260\"\n", 50, 60, 300, 200},
        {"LockLeft", "  lock screen\n  set the rect of this stack to \"40,30,240,130\"\n", 40, 30, 200, 100},
        {"Unlocked", "  lock screen\n  set the rect of this stack to \"70,80,170,180\"\n  unlock screen\n", 70, 80, 100,
         100},
        // A new width keeps the centre where it was.
        {"SizeOnly", "  set the width of this stack to 123\n", 188, 100, 123, 200},
    };
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxrect");
        ASSERT_TRUE(makeStack(dir.path, "A", {"set the rect of stack \"A\" to \"100,100,400,300\""},
                              std::string("on mouseUp\n") + c.handler + "end mouseUp\n"))
            << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, "A.cx"}, dir.path);
        const std::string before = waitForWindow(server.display, "A *");
        ASSERT_FALSE(before.empty()) << readFile(dir.path + "/engine.err");
        const std::string id = windowId(before);
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove --window " + id +
                                             " 20 20 click 1"),
                  0);
        std::string info;
        const double deadline = xvfbSecondsNow() + 10.0;
        while (xvfbSecondsNow() < deadline) {
            info = capture("xwininfo -display " + server.display + " -id " + id);
            if (infoNumber(info, "Absolute upper-left X:") == c.x && infoNumber(info, "Width:") == c.width &&
                infoNumber(info, "Height:") == c.height)
                break;
            usleep(50000);
        }
        EXPECT_EQ(infoNumber(info, "Absolute upper-left X:"), c.x);
        EXPECT_EQ(infoNumber(info, "Absolute upper-left Y:"), c.y);
        EXPECT_EQ(infoNumber(info, "Width:"), c.width);
        EXPECT_EQ(infoNumber(info, "Height:"), c.height);
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

}  // namespace
