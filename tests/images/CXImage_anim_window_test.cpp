// An animated GIF on a real screen: the engine shows a stack whose image
// references a red-then-blue animation written by python3-pil, and the
// window's pixels change from one frame to the next on the frame timer.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"
#include "ReaderFixtures.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The colour "R G B" of one pixel of the window, empty when it cannot be
// read.
std::string pixelOf(const std::string &display, const std::string &window, int x, int y) {
    std::istringstream in(capture("xwd -silent -display " + display + " -id " + window +
                                  " | xwdtopnm 2>/dev/null | pnmcut " + std::to_string(x) + " " +
                                  std::to_string(y) + " 1 1 | pnmtoplainpnm"));
    std::string magic;
    int w = 0, h = 0, maxValue = 0, r = -1, g = -1, b = -1;
    in >> magic >> w >> h >> maxValue >> r >> g >> b;
    if (magic != "P3" || b < 0) return "";
    return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

// Whether the pixel shows the colour within seconds.
bool waitForColour(const std::string &display, const std::string &window, int x, int y, const std::string &colour,
                   double seconds) {
    const double deadline = xvfbSecondsNow() + seconds;
    while (xvfbSecondsNow() < deadline) {
        if (pixelOf(display, window, x, y) == colour) return true;
        usleep(30000);
    }
    return false;
}

}  // namespace

TEST(ImageAnimationWindow, FramesChangeOnTheScreen) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0 ||
        std::system("command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v pnmcut >/dev/null") !=
            0)
        GTEST_SKIP() << "python3-pil, xwd or netpbm missing";
    CXTempDir dir("cxanimwin");
    const char *script =
        "from PIL import Image\n"
        "fs = [Image.new('RGB', (40, 30), c) for c in ((255,0,0), (0,0,255))]\n"
        "fs[0].save('anim.gif', save_all=True, append_images=fs[1:], duration=[250, 250], loop=0)\n";
    ASSERT_TRUE(writeBytes(dir.path + "/make.py", script));
    ASSERT_EQ(runCommandIn(dir.path, "/usr/bin/python3 make.py"), 0);

    CXXvfb server("320x240x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    const std::vector<std::string> setup = {
        "set the rect of stack \"Anim\" to \"50,50,250,200\"",
        "go stack \"Anim\"",
        "create image",
        "set the rect of image 1 to \"20,20,60,50\"",
        "set the fileName of image 1 to \"" + dir.path + "/anim.gif\"",
    };
    ASSERT_TRUE(makeStack(dir.path, "Anim", setup)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Anim.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Anim *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string window = windowId(info);
    // Red, then blue, then red again: the timer keeps stepping.
    EXPECT_TRUE(waitForColour(server.display, window, 40, 35, "255 0 0", 10.0)) << readFile(dir.path + "/engine.err");
    EXPECT_TRUE(waitForColour(server.display, window, 40, 35, "0 0 255", 5.0));
    EXPECT_TRUE(waitForColour(server.display, window, 40, 35, "255 0 0", 5.0));
    // The card around the image stays as it was.
    EXPECT_EQ(pixelOf(server.display, window, 10, 10), pixelOf(server.display, window, 150, 120));
}
