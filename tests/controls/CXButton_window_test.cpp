// Buttons on a real X server, clicked with real events (xdotool): the click
// road's messages for a click inside and a press dragged out, a check box
// toggled by a click, Space on the focused button, and the face of a pressed push button in its hilite
// colour, compared with the same face before the press and after it.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How many pixels of the screen area are the colour "R G B".
int countPixels(const std::string &display, int x, int y, int width, int height, const std::string &colour) {
    const std::string out = capture("xwd -root -silent -display " + display + " | xwdtopnm 2>/dev/null | pamcut -left " +
                                    std::to_string(x) + " -top " + std::to_string(y) + " -width " +
                                    std::to_string(width) + " -height " + std::to_string(height) + " | pnmtoplainpnm");
    std::istringstream in(out);
    std::string magic;
    int w = 0, h = 0, maxValue = 0;
    if (!(in >> magic >> w >> h >> maxValue) || magic != "P3") return -1;
    int count = 0;
    for (int r, g, b; in >> r >> g >> b;)
        if (std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) == colour) ++count;
    return count;
}

// Waits up to 10 seconds for the count to satisfy the test; the last count.
template <class Test> int waitForCount(const std::function<int()> &count, Test ok) {
    int seen = -1;
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        seen = count();
        if (seen >= 0 && ok(seen)) break;
        usleep(50000);
    }
    return seen;
}

// Every message of the click road is written to log.txt with the hilite.
const char *const buttonScript =
    "on mouseDown b\n  note \"mouseDown\" && b\nend mouseDown\n"
    "on mouseUp b\n  note \"mouseUp\" && b && the hilite of me\nend mouseUp\n"
    "on mouseRelease b\n  note \"mouseRelease\" && b && the hilite of me\nend mouseRelease\n"
    "on note m\n  open file \"log.txt\" for append\n  write m & return to file \"log.txt\"\n"
    "  close file \"log.txt\"\nend note\n";

bool available() {
    return xvfbInstalled() &&
           std::system("command -v xdotool >/dev/null && command -v xwd >/dev/null && command -v xwdtopnm >/dev/null"
                       " && command -v pamcut >/dev/null") == 0;
}

// The stack window lies at 100,100; the button at 20,20 to 140,60 of its
// card, so its centre is at 180,140 of the screen.
std::vector<std::string> stackWith(const char *name, const char *style) {
    return {"set the rect of stack \"" + std::string(name) + "\" to \"100,100,400,300\"",
            "go stack \"" + std::string(name) + "\"", "create button \"B\"",
            "set the rect of button \"B\" to \"20,20,140,60\"",
            "set the style of button \"B\" to \"" + std::string(style) + "\"",
            "set the script of button \"B\" to url \"file:button-script.txt\""};
}

bool writeScript(const std::string &dir) {
    FILE *file = std::fopen((dir + "/button-script.txt").c_str(), "w");
    if (!file) return false;
    std::fputs(buttonScript, file);
    std::fclose(file);
    return true;
}

// Runs xdotool with the commands on the display; its exit status.
int xdotool(const std::string &dir, const std::string &display, const std::string &commands) {
    return runCommandIn(dir, "env DISPLAY=" + display + " xdotool " + commands);
}

}  // namespace

TEST(CXButtonWindow, RealClicksFollowTheClickRoad) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool, xwd or netpbm not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    const struct Case {
        const char *name;
        const char *style;
        const char *clicks;  // xdotool commands
        const char *log;
    } cases[] = {
        {"Inside", "standard", "mousemove --sync 180 140 click 1", "mouseDown 1\nmouseUp 1 false\n"},
        {"DraggedOut", "standard", "mousemove --sync 180 140 mousedown 1 mousemove --sync 500 400 mouseup 1",
         "mouseDown 1\nmouseRelease 1 false\n"},
        {"CheckBox", "checkbox", "mousemove --sync 180 140 click 1", "mouseDown 1\nmouseUp 1 true\n"},
        {"OtherButton", "standard", "mousemove --sync 180 140 click 3", "mouseDown 3\nmouseUp 3 false\n"},
        // The click gives the button the focus; Space then activates it.
        {"Space", "standard", "mousemove --sync 180 140 click 1 sleep 0.5 key space",
         "mouseDown 1\nmouseUp 1 false\nmouseUp 1 false\n"},
        {"SpaceOnCheckBox", "checkbox", "mousemove --sync 180 140 click 1 sleep 0.5 key space",
         "mouseDown 1\nmouseUp 1 true\nmouseUp 1 false\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxbutton");
        ASSERT_TRUE(writeScript(dir.path));
        ASSERT_TRUE(makeStack(dir.path, c.name, stackWith(c.name, c.style))) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        ASSERT_FALSE(waitForWindow(server.display, std::string(c.name) + " *").empty())
            << readFile(dir.path + "/engine.err");
        // From elsewhere: a move with --sync waits for the pointer to move.
        ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.1 " + std::string(c.clicks)), 0);
        EXPECT_TRUE(waitForText(dir.path + "/log.txt", c.log)) << readFile(dir.path + "/log.txt");
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

TEST(CXButtonWindow, APressedPushButtonShowsItsFaceHilited) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool, xwd or netpbm not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxbutton");
    ASSERT_TRUE(writeScript(dir.path));
    ASSERT_TRUE(makeStack(dir.path, "Face", stackWith("Face", "standard"))) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Face.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Face *").empty()) << readFile(dir.path + "/engine.err");
    // Inside the face, away from the border and the label.
    const auto faceGray = [&] { return countPixels(server.display, 125, 125, 20, 30, "220 220 220"); };
    const int normal = waitForCount(faceGray, [](int n) { return n == 600; });
    ASSERT_EQ(normal, 600) << "the face shows in the card's gray";
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove --sync 180 140 mousedown 1"), 0);
    EXPECT_LT(waitForCount(faceGray, [](int n) { return n < 100; }), 100) << "pressed, the face is hilited";
    ASSERT_EQ(xdotool(dir.path, server.display, "mouseup 1"), 0);
    EXPECT_EQ(waitForCount(faceGray, [](int n) { return n == 600; }), 600) << "released, the face is normal again";
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "mouseDown 1\nmouseUp 1 false\n")) << readFile(dir.path + "/log.txt");
}
