// Images and the pointer on a private Xvfb, driven by xdotool: the image
// tool draws out a new image, and a Control-held drag of a picture's left
// handle crops it, drawn cropped while the button is still down; the
// stack's handlers report the rects and xwd shows the pixels.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool witnessesInstalled() {
    return xvfbInstalled() &&
           std::system("for t in xdotool xwd xwdtopnm pnmcut pnmtoplainpnm ppmmake pnmcat pnmtopng; do "
                       "command -v $t >/dev/null || exit 1; done") == 0;
}

const char *const stackScript =
    "on openStack\n"
    "  set the grid to false\n"
    "  set the tool to \"image\"\n"
    "end openStack\n"
    "on writeOut what, fileName\n"
    "  open file fileName for write\n"
    "  write what & \".\" to file fileName\n"
    "  close file fileName\n"
    "end writeOut\n"
    "on newImage\n"
    "  writeOut the rect of the target, \"new.txt\"\n"
    "  set the tool to \"pointer\"\n"
    "end newImage\n"
    "on resizeControl\n"
    "  writeOut the rect of the target && the formattedWidth of the target, \"resized.txt\"\n"
    "end resizeControl\n";

const char *const RED = "255 0 0", *const BLUE = "0 0 255";

}  // namespace

TEST(CXImagePointerWindow, TheImageToolDrawsOneOutAndAControlDragCropsAPicture) {
    if (!witnessesInstalled()) GTEST_SKIP() << "Xvfb, xdotool, xwd or netpbm not installed";
    CXTempDir dir("cximgptr");
    // A 40 x 30 picture: red on the left half, blue on the right.
    ASSERT_EQ(runCommandIn(dir.path, "sh -c 'ppmmake red 20 30 > r.ppm && ppmmake blue 20 30 > b.ppm && "
                                     "pnmcat -lr r.ppm b.ppm | pnmtopng > pic.png'"),
              0);
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    const std::vector<std::string> setup = {
        "set the rect of stack \"Crop\" to \"100,100,300,250\"",
        "set the defaultStack to \"Crop\"",
        "create image \"Pic\"",
        "set the text of image \"Pic\" to url (\"binfile:" + dir.path + "/pic.png\")",
        "set the rect of image \"Pic\" to \"20,20,60,50\"",
    };
    ASSERT_TRUE(makeStack(dir.path, "Crop", setup, stackScript)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Crop.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Crop *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string window = windowId(info);
    ASSERT_TRUE(waitForWindowPixel(server.display, window, 35, 40, RED)) << readFile(dir.path + "/engine.err");
    ASSERT_TRUE(waitForWindowPixel(server.display, window, 45, 40, BLUE));

    auto act = [&](const std::vector<std::string> &actions) {
        for (const std::string &a : actions) {
            ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool " + a), 0) << a;
            usleep(80000);
        }
    };
    const std::string w = " --window " + window + " ";
    // The image tool: the press starts a new image by its bottom-right
    // corner, grabbed one pixel inside.
    act({"mousemove" + w + "100 60", "mousedown 1", "mousemove" + w + "130 80", "mousemove" + w + "160 100",
         "mouseup 1"});
    EXPECT_TRUE(waitForText(dir.path + "/new.txt", "100,60,161,101."))
        << readFile(dir.path + "/new.txt") << readFile(dir.path + "/engine.err");

    // The pointer tool: Control and the left handle (8 x 8 at 20,31), grabbed
    // 2 pixels in, pulled 10 pixels right.
    usleep(500000);
    act({"mousemove" + w + "22 35", "keydown ctrl", "mousedown 1", "mousemove" + w + "27 35",
         "mousemove" + w + "32 35"});
    // While the button is down the picture already shows cropped: column
    // 41 is blue (a scaled picture would still be red there) and the
    // strip the left edge left shows the card.
    const std::string card = windowPixel(server.display, window, 190, 140);
    EXPECT_TRUE(waitForWindowPixel(server.display, window, 41, 40, BLUE)) << windowPixel(server.display, window, 41, 40);
    EXPECT_TRUE(waitForWindowPixel(server.display, window, 25, 40, card));
    act({"mouseup 1", "keyup ctrl"});
    EXPECT_TRUE(waitForText(dir.path + "/resized.txt", "30,20,60,50 30."))
        << readFile(dir.path + "/resized.txt") << readFile(dir.path + "/engine.err");
    for (const auto &[x, colour] : std::vector<std::pair<int, std::string>>{{32, RED}, {38, RED}, {41, BLUE},
                                                                            {55, BLUE}, {25, card}})
        EXPECT_TRUE(waitForWindowPixel(server.display, window, x, 40, colour))
            << x << ": " << windowPixel(server.display, window, x, 40);
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
