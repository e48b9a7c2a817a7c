// Button icons and frames on a real X server, read back with xwd: a button
// shows its icon's pixels, its hilite icon while pressed, the frames of an
// animated icon in turn, and the Macintosh look's cut corners.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How many pixels of each colour ("R G B") the screen area holds; empty when
// it could not be read.
std::map<std::string, int> coloursIn(const std::string &display, int x, int y, int width, int height) {
    const std::string out = capture("xwd -root -silent -display " + display +
                                    " | xwdtopnm 2>/dev/null | pamcut -left " + std::to_string(x) + " -top " +
                                    std::to_string(y) + " -width " + std::to_string(width) + " -height " +
                                    std::to_string(height) + " | pnmtoplainpnm");
    std::istringstream in(out);
    std::string magic;
    int w = 0, h = 0, maxValue = 0;
    std::map<std::string, int> counts;
    if (!(in >> magic >> w >> h >> maxValue) || magic != "P3") return counts;
    for (int r, g, b; in >> r >> g >> b;)
        ++counts[std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b)];
    return counts;
}

// Waits up to 10 seconds for the screen area to satisfy ok; the last counts.
std::map<std::string, int> waitForColours(const std::string &display, int x, int y, int w, int h,
                                          const std::function<bool(std::map<std::string, int> &)> &ok) {
    std::map<std::string, int> seen;
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        seen = coloursIn(display, x, y, w, h);
        if (!seen.empty() && ok(seen)) break;
        usleep(50000);
    }
    return seen;
}

// The server and the tools that click and read the screen back.
bool screenToolsAvailable() {
    return xvfbInstalled() && std::system("command -v xdotool >/dev/null && command -v xwd >/dev/null && command -v "
                                          "xwdtopnm >/dev/null && command -v pamcut >/dev/null") == 0;
}

// ... and python3-pil, which writes the pictures.
bool available() {
    return screenToolsAvailable() && std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

// Writes the pictures: red.gif and blue.gif (20 x 10) and anim.gif, three
// 20 x 10 frames of red, green and blue, 30 hundredths each.
bool writePictures(const std::string &dir) {
    FILE *file = std::fopen((dir + "/make.py").c_str(), "w");
    if (!file) return false;
    std::fputs("from PIL import Image\n"
               "Image.new('RGB', (20, 10), (255, 0, 0)).save('red.gif')\n"
               "Image.new('RGB', (20, 10), (0, 0, 255)).save('blue.gif')\n"
               "fs = [Image.new('RGB', (20, 10), c) for c in ((255,0,0), (0,255,0), (0,0,255))]\n"
               "fs[0].save('anim.gif', save_all=True, append_images=fs[1:], duration=300, loop=0)\n",
               file);
    std::fclose(file);
    return runCommandIn(dir, "/usr/bin/python3 make.py") == 0;
}

// The stack window lies at 100,100; the button at 20,20 to 140,60 of its
// card, without its name, so its icon's 20 x 10 pixels are at 170,135 of
// the screen.  The pictures are images of the stack's second card.
std::vector<std::string> stackWith(const std::string &name, const std::vector<std::string> &button) {
    std::vector<std::string> lines = {"set the rect of stack \"" + name + "\" to \"100,100,400,300\"",
                                      "go stack \"" + name + "\"", "create card"};
    for (const char *picture : {"red", "blue", "anim"}) {
        lines.push_back("create image \"" + std::string(picture) + "\"");
        lines.push_back("set the text of image \"" + std::string(picture) + "\" to url \"binfile:" + picture +
                        ".gif\"");
    }
    lines.push_back("go card 1");
    lines.push_back("create button \"B\"");
    lines.push_back("set the rect of button \"B\" to \"20,20,140,60\"");
    lines.push_back("set the showName of button \"B\" to false");
    lines.insert(lines.end(), button.begin(), button.end());
    return lines;
}

const char *const red = "255 0 0", *const green = "0 255 0", *const blue = "0 0 255";

}  // namespace

TEST(CXButtonDrawWindow, IconsShowTheirPixelsForEachState) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool, xwd, netpbm or python3-pil not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxicon");
    ASSERT_TRUE(writePictures(dir.path));
    ASSERT_TRUE(makeStack(dir.path, "Icons",
                          stackWith("Icons", {"set the icon of button \"B\" to the id of image \"red\" of card 2",
                                              "set the hiliteIcon of button \"B\" to \"blue\""})))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Icons.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Icons (1) *").empty()) << readFile(dir.path + "/engine.err");
    auto counts = waitForColours(server.display, 170, 135, 20, 10, [](auto &c) { return c[red] == 200; });
    EXPECT_EQ(counts[red], 200) << "the icon's 20 x 10 red pixels, in place";
    // Nothing of the icon around it.
    counts = coloursIn(server.display, 165, 130, 30, 20);
    EXPECT_EQ(counts[red], 200);
    ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove 1 1 sleep 0.1 "
                                     "mousemove --sync 150 150 mousedown 1"), 0);
    counts = waitForColours(server.display, 165, 130, 30, 20, [](auto &c) { return c[blue] >= 200; });
    EXPECT_GE(counts[blue], 200) << "pressed, the hilite icon shows";
    EXPECT_EQ(counts[red], 0);
    ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mouseup 1"), 0);
    counts = waitForColours(server.display, 165, 130, 30, 20, [](auto &c) { return c[red] == 200; });
    EXPECT_EQ(counts[red], 200) << "released, the icon again";
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

TEST(CXButtonDrawWindow, AnAnimatedIconShowsItsFramesInTurn) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool, xwd, netpbm or python3-pil not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxicon");
    ASSERT_TRUE(writePictures(dir.path));
    ASSERT_TRUE(makeStack(dir.path, "Anim", stackWith("Anim", {"set the icon of button \"B\" to \"anim\""})))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Anim.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Anim (1) *").empty()) << readFile(dir.path + "/engine.err");
    // Each frame in turn fills the icon's place.
    for (const char *colour : {red, green, blue, red}) {
        SCOPED_TRACE(colour);
        auto counts = waitForColours(server.display, 170, 135, 20, 10, [&](auto &c) { return c[colour] == 200; });
        EXPECT_EQ(counts[colour], 200);
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// The Macintosh push button's frame is black with its corners cut by 2:
// the corner pixel keeps the card's colour, the frame's top edge is black.
TEST(CXButtonDrawWindow, TheMacintoshFrameCutsItsCorners) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool, xwd, netpbm or python3-pil not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxicon");
    ASSERT_TRUE(makeStack(dir.path, "Mac",
                          {"set the rect of stack \"Mac\" to \"100,100,400,300\"", "go stack \"Mac\"",
                           "create button \"B\"", "set the rect of button \"B\" to \"20,20,140,60\"",
                           "set the script of stack \"Mac\" to \"on openStack\" & return & "
                           "\"set the lookAndFeel to \" & quote & \"Macintosh\" & quote & return & \"end openStack\""}))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Mac.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Mac *").empty()) << readFile(dir.path + "/engine.err");
    const char *const black = "0 0 0";
    // The top edge from x 2 to width - 3 (116 pixels) is black.
    auto counts = waitForColours(server.display, 120, 120, 120, 1, [&](auto &c) { return c[black] == 116; });
    EXPECT_EQ(counts[black], 116);
    // The corner pixels are not.
    for (const auto &corner : {std::pair<int, int>{120, 120}, {239, 120}, {120, 159}, {239, 159}}) {
        SCOPED_TRACE(corner.first * 1000 + corner.second);
        EXPECT_EQ(coloursIn(server.display, corner.first, corner.second, 1, 1)[black], 0);
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// The Macintosh look's radio button is its built-in picture: a ring of 32
// black pixels round 88 white ones; pressed, a thicker ring round a gray
// inside; hilited, a black dot of 16 in the white.  The button lies at
// 20,20 of the card, so its 16 by 16 picture at 122,123 of the screen.
TEST(CXButtonDrawWindow, TheMacintoshRadioButtonShowsItsPictureForEachState) {
    if (!screenToolsAvailable()) GTEST_SKIP() << "Xvfb, xdotool, xwd or netpbm not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxradio");
    ASSERT_TRUE(makeStack(dir.path, "Radio",
                          {"set the rect of stack \"Radio\" to \"100,100,400,300\"", "go stack \"Radio\"",
                           "create button \"R\"", "set the style of button \"R\" to \"radiobutton\"",
                           "set the rect of button \"R\" to \"20,20,140,44\"",
                           "set the script of stack \"Radio\" to \"on openStack\" & return & "
                           "\"set the lookAndFeel to \" & quote & \"Macintosh\" & quote & return & \"end openStack\""}))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Radio.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Radio *").empty()) << readFile(dir.path + "/engine.err");
    const char *const black = "0 0 0", *const white = "255 255 255", *const gray = "128 128 128";
    const auto shows = [&](int blacks, int whites, int grays) {
        return waitForColours(server.display, 122, 123, 16, 16, [&](auto &c) {
            return c[black] == blacks && c[white] == whites && c[gray] == grays;
        });
    };
    auto counts = shows(32, 88, 0);
    EXPECT_EQ(counts[black], 32) << "unhilited: the thin ring";
    EXPECT_EQ(counts[white], 88);
    ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove 1 1 sleep 0.1 "
                                     "mousemove --sync 180 132 mousedown 1"), 0);
    counts = shows(68, 0, 52);
    EXPECT_EQ(counts[black], 68) << "pressed: the thick ring";
    EXPECT_EQ(counts[gray], 52);
    ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mouseup 1"), 0);
    counts = shows(48, 72, 0);
    EXPECT_EQ(counts[black], 48) << "hilited: the ring and the dot";
    EXPECT_EQ(counts[white], 72);
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
