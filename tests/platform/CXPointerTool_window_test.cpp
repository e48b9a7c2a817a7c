// The pointer tool on a private Xvfb, driven by xdotool: a click selects a
// button, dragging its corner handle resizes it, and with the button tool
// a drag draws out a new button; the stack's handlers report the rects,
// and xwd shows the selection handles of the selected button only.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Whether the outside witnesses are there: the server, xdotool and the
// screen grab with its netpbm readers.
bool witnessesInstalled() {
    return xvfbInstalled() &&
           std::system("for t in xdotool xwd xwdtopnm pnmcut pnmtoplainpnm; do command -v $t >/dev/null || exit 1; "
                       "done") == 0;
}

// The "R G B" text of one pixel of the window, empty when it cannot be read.
std::string pixelAt(const std::string &display, const std::string &window, int x, int y) {
    std::istringstream in(capture("xwd -silent -display " + display + " -id " + window +
                                  " | xwdtopnm 2>/dev/null | pnmcut -left " + std::to_string(x) + " -top " +
                                  std::to_string(y) + " -width 1 -height 1 | pnmtoplainpnm"));
    std::string magic;
    int width = 0, height = 0, maxValue = 0, r = -1, g = -1, b = -1;
    in >> magic >> width >> height >> maxValue >> r >> g >> b;
    if (magic != "P3" || width != 1 || height != 1 || b < 0) return "";
    return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

// Whether the pixel shows (or, with shows false, stops showing) the colour
// within 10 seconds.
bool waitForPixel(const std::string &display, const std::string &window, int x, int y, const std::string &colour,
                  bool shows = true) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        const std::string seen = pixelAt(display, window, x, y);
        if (!seen.empty() && (seen == colour) == shows) return true;
        usleep(50000);
    }
    return false;
}

// The resize handler writes the new rect and switches to the button tool;
// the new button's handler writes its rect.
const char *const stackScript =
    "on openStack\n"
    "  set the tool to \"pointer\"\n"
    "end openStack\n"
    "on writeOut what, fileName\n"
    "  open file fileName for write\n"
    "  write what & \".\" to file fileName\n"
    "  close file fileName\n"
    "end writeOut\n"
    "on selectedObjectChanged\n"
    "  writeOut the short name of the target, \"selected.txt\"\n"
    "end selectedObjectChanged\n"
    "on resizeControl\n"
    "  writeOut the rect of the target, \"resized.txt\"\n"
    "  set the tool to \"button\"\n"
    "end resizeControl\n"
    "on newButton\n"
    "  writeOut the rect of the target, \"new.txt\"\n"
    "end newButton\n";

}  // namespace

TEST(CXPointerToolWindow, APointerResizesAButtonByItsHandleAndTheButtonToolDrawsOneOut) {
    if (!witnessesInstalled()) GTEST_SKIP() << "Xvfb, xdotool, xwd or netpbm not installed";
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxptr");
    const std::vector<std::string> setup = {
        "set the rect of stack \"Pointer\" to \"100,100,500,400\"",
        "set the defaultStack to \"Pointer\"",
        "create button \"Resized\"",
        "set the rect of button \"Resized\" to \"48,48,148,88\"",
        "set the showName of button \"Resized\" to false",
    };
    ASSERT_TRUE(makeStack(dir.path, "Pointer", setup, stackScript)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Pointer.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Pointer *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string window = windowId(info);
    // The top-middle handle of the button: inside it, away from its border.
    const int handleX = 48 + (100 - 8) / 2 + 4, handleY = 48 + 4;
    ASSERT_TRUE(waitForPixel(server.display, window, handleX, handleY, "0 0 0", false))
        << "no handles before the button is selected";

    auto act = [&](const std::vector<std::string> &actions) {
        for (const std::string &a : actions) {
            ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool " + a), 0) << a;
            usleep(50000);
        }
    };
    const std::string w = " --window " + window + " ";
    act({"mousemove" + w + "98 68", "click 1"});
    EXPECT_TRUE(waitForText(dir.path + "/selected.txt", "Resized.")) << readFile(dir.path + "/engine.err");
    EXPECT_TRUE(waitForPixel(server.display, window, handleX, handleY, "0 0 0")) << "the handles show";
    // Far enough apart not to make a double click.
    usleep(500000);
    act({"mousemove" + w + "147 87", "mousedown 1", "mousemove" + w + "170 100", "mousemove" + w + "199 119",
         "mouseup 1"});
    // The corner was grabbed one pixel inside; the grid is on.
    EXPECT_TRUE(waitForText(dir.path + "/resized.txt", "48,48,200,120."))
        << readFile(dir.path + "/resized.txt") << readFile(dir.path + "/engine.err");

    usleep(500000);
    act({"mousemove" + w + "250 150", "mousedown 1", "mousemove" + w + "300 180", "mousemove" + w + "330 200",
         "mouseup 1"});
    EXPECT_TRUE(waitForText(dir.path + "/new.txt", "252,152,332,200."))
        << readFile(dir.path + "/new.txt") << readFile(dir.path + "/engine.err");
    // The new button is selected alone: its handles show, the old one's go.
    const int newHandleX = 252 + (80 - 8) / 2 + 4, newHandleY = 152 + 4;
    EXPECT_TRUE(waitForPixel(server.display, window, newHandleX, newHandleY, "0 0 0"));
    const int oldHandleX = 48 + (152 - 8) / 2 + 4;
    EXPECT_TRUE(waitForPixel(server.display, window, oldHandleX, handleY, "0 0 0", false));
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
