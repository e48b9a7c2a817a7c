// The keyboard moving between the pulldowns of a menu bar on a real X
// server (xdotool): a click opens the first pulldown's menu, Right hands it
// to the next pulldown, whose menu opens beside, and Return picks its first
// item; the pick is logged, the menu is gone and no grab is left behind.
#include <gtest/gtest.h>

#include "CXMenu_window_testsupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool available() {
    return xvfbInstalled() && std::system("command -v xdotool >/dev/null && command -v xwininfo >/dev/null") == 0;
}

int xdotool(const std::string &dir, const std::string &display, const std::string &commands) {
    return runCommandIn(dir, "env DISPLAY=" + display + " xdotool " + commands);
}

// Whether a menu window shows with its left edge within 3 pixels of x
// within 10 s.
bool menuWindowNear(const std::string &display, int x) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        for (const std::string &info : shownMenuWindows(display))
            if (std::abs(infoNumber(info, "Absolute upper-left X:") - x) <= 3) return true;
        usleep(50000);
    }
    return false;
}

}  // namespace

TEST(CXMenuKeysWindow, RightOpensTheNextPulldownAndReturnPicks) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmenukeys");
    // The stack hears the picks both pulldowns pass on.
    const std::string stackScript = "on menuPick which\n  open file \"log.txt\" for append\n"
                                    "  write which & return to file \"log.txt\"\n  close file \"log.txt\"\nend menuPick\n";
    // The stack window lies at 100,100; File covers 20 to 100 of its card
    // and Edit 100 to 180, both from 20 to 50.
    std::vector<std::string> setup = {"set the rect of stack \"Bar\" to \"100,100,400,300\"", "go stack \"Bar\""};
    const struct Pulldown {
        const char *name, *left, *right, *text;
    } bar[] = {{"File", "20", "100", "\"Open\" & return & \"Save\""},
               {"Edit", "100", "180", "\"Cut\" & return & \"Copy\""}};
    for (const Pulldown &p : bar) {
        const std::string button = std::string("button \"") + p.name + "\"";
        setup.insert(setup.end(), {"create " + button,
                                   "set the rect of " + button + " to \"" + p.left + ",20," + p.right + ",50\"",
                                   "set the style of " + button + " to \"menu\"",
                                   "set the menuMode of " + button + " to \"pulldown\"",
                                   "set the text of " + button + " to " + p.text});
    }
    ASSERT_TRUE(makeStack(dir.path, "Bar", setup, stackScript)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Bar.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Bar *").empty()) << readFile(dir.path + "/engine.err");
    // A click released over File leaves its menu open below it.
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 160 135 click 1"), 0);
    ASSERT_TRUE(menuWindowNear(server.display, 120)) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(xdotool(dir.path, server.display, "sleep 0.3 key Right"), 0);
    EXPECT_TRUE(menuWindowNear(server.display, 200)) << "Edit's menu did not open below Edit";
    ASSERT_EQ(xdotool(dir.path, server.display, "sleep 0.3 key Return"), 0);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "Cut\n")) << readFile(dir.path + "/log.txt");
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display)) << "the menu's grab outlived it";
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
