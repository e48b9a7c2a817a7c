// Graphics drawn out with the graphic tool by real pointer events on a
// private Xvfb (xdotool presses, moves and releases): the new graphic has
// the points the pointer gave, is selected, shows on the screen, and takes a
// click at every painted pixel away from its edges and at no unpainted one.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *toolsMissing() {
    if (!xvfbInstalled()) return "Xvfb not installed";
    if (std::system("command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v pnmtoplainpnm "
                    ">/dev/null && command -v xdotool >/dev/null") != 0)
        return "xwd, netpbm or xdotool not installed";
    return nullptr;
}

// The window's picture as rows of "R G B" texts.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::string> pixels;
    const std::string &at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture capturePicture(const std::string &display, const std::string &window) {
    Picture p;
    std::istringstream in(capture("xwd -silent -display " + display + " -id " + window +
                                  " | xwdtopnm 2>/dev/null | pnmtoplainpnm"));
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    if (magic != "P3" || p.width <= 0 || p.height <= 0) return Picture();
    p.pixels.reserve(size_t(p.width) * size_t(p.height));
    int r, g, b;
    while (p.pixels.size() < size_t(p.width) * size_t(p.height) && (in >> r >> g >> b))
        p.pixels.push_back(std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    if (p.pixels.size() != size_t(p.width) * size_t(p.height)) return Picture();
    return p;
}

// The picture once the pixel shows the colour, within 10 seconds.
Picture waitForPicture(const std::string &display, const std::string &window, int x, int y,
                       const std::string &colour) {
    Picture p;
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        p = capturePicture(display, window);
        if (x < p.width && y < p.height && p.at(x, y) == colour) break;
        usleep(50000);
    }
    return p;
}

// Whether another client can grab the pointer now: nobody holds it.
bool pointerIsFree(const std::string &display) {
    Display *x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const int result = XGrabPointer(x, DefaultRootWindow(x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    XUngrabPointer(x, CurrentTime);
    XCloseDisplay(x);
    return result == GrabSuccess;
}

// Whether the pointer is held (free false) or free within 5 seconds.
bool waitForPointer(const std::string &display, bool free) {
    const double deadline = xvfbSecondsNow() + 5.0;
    while (xvfbSecondsNow() < deadline) {
        if (pointerIsFree(display) == free) return true;
        usleep(50000);
    }
    return false;
}

// The file's text once it has some, within 10 seconds.
std::string waitForFile(const std::string &path) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        const std::string text = readFile(path);
        if (!text.empty()) return text;
        usleep(20000);
    }
    return "";
}

// The engine's hit map: for each probed point whether the graphic takes a
// click there, written by the stack's newGraphic handler.
const char *const stackScript =
    "on openStack\n"
    "  set the tool to \"graphic\"\n"
    "end openStack\n"
    "on newGraphic\n"
    "  put the id of the target into g\n"
    "  put the selectedObject into selected\n"
    "  open file \"selected.txt\" for write\n"
    "  write selected & \".\" to file \"selected.txt\"\n"
    "  close file \"selected.txt\"\n"
    "  -- a selected graphic takes clicks anywhere in its rect: the map is of\n"
    "  -- the shape itself\n"
    "  select empty\n"
    "  put the rect of the target into r\n"
    "  put \"rect \" & r & return into map\n"
    "  repeat with y = item 2 of r - 6 to item 4 of r + 6\n"
    "    repeat with x = item 1 of r - 6 to item 3 of r + 6\n"
    "      put x & \",\" & y & \",\" & within(graphic id (g), (x & \",\" & y)) & return after map\n"
    "    end repeat\n"
    "  end repeat\n"
    "  open file \"hits.txt\" for write\n"
    "  write map to file \"hits.txt\"\n"
    "  close file \"hits.txt\"\n"
    "  open file \"points.txt\" for write\n"
    "  write the points of graphic id g & \".\" to file \"points.txt\"\n"
    "  close file \"points.txt\"\n"
    "end newGraphic\n";

struct Gesture {
    const char *name;
    std::vector<std::string> template_;  // settings of the template graphic
    std::vector<std::string> actions;    // xdotool commands, in window coordinates
    const char *points;                  // as the graphic holds them, with a "."
    int paintedX, paintedY;              // a pixel the graphic paints
    const char *colour;                  // its colour there
    // How far from an edge a painted and an unpainted probe must lie: a
    // line takes clicks up to its width away, twice as far as it paints.
    int paintedMargin, unpaintedMargin;
    // After this many actions the engine holds the pointer; 0 never.
    size_t grabbedAfter = 0;
};

}  // namespace

TEST(CXGraphicWindow, AGraphicDrawnWithThePointerShowsAndHitsWhereItIsPainted) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    const std::vector<Gesture> gestures = {
        {"Line",
         {"set the style of the templateGraphic to \"line\"", "set the lineSize of the templateGraphic to 5",
          "set the foreColor of the templateGraphic to \"255,0,0\""},
         {"mousemove --window W 40 40", "mousedown 1", "mousemove --window W 100 72", "mousemove --window W 200 120",
          "mouseup 1"},
         "40,40\n200,120.", 120, 80, "255 0 0", 1, 6},
        {"Polygon",
         {"set the style of the templateGraphic to \"polygon\"", "set the filled of the templateGraphic to true",
          "set the backColor of the templateGraphic to \"0,0,255\"",
          "set the foreColor of the templateGraphic to \"0,0,255\""},
         {"mousemove --window W 40 40", "click 1", "mousemove --window W 200 40", "click 1",
          "mousemove --window W 200 180", "click 1", "mousemove --window W 40 40", "click 1"},
         "40,40\n200,40\n200,180\n40,40.", 160, 60, "0 0 255", 2, 2, 2},
        {"Rectangle",
         {"set the style of the templateGraphic to \"rectangle\"", "set the lineSize of the templateGraphic to 3",
          "set the foreColor of the templateGraphic to \"255,0,0\""},
         {"mousemove --window W 200 160", "mousedown 1", "mousemove --window W 120 100", "mousemove --window W 40 40",
          "mouseup 1"},
         ".", 41, 100, "255 0 0", 1, 2},
        {"Oval",
         {"set the style of the templateGraphic to \"oval\"", "set the filled of the templateGraphic to true",
          "set the backColor of the templateGraphic to \"0,160,0\"",
          "set the foreColor of the templateGraphic to \"0,160,0\""},
         {"mousemove --window W 40 40", "mousedown 1", "mousemove --window W 120 100", "mousemove --window W 200 160",
          "mouseup 1"},
         ".", 120, 100, "0 160 0", 2, 2},
    };
    for (const Gesture &g : gestures) {
        SCOPED_TRACE(g.name);
        CXTempDir dir("cxgrc");
        std::vector<std::string> setup = {"set the rect of stack \"" + std::string(g.name) + "\" to \"100,100,400,350\""};
        std::string script = stackScript + std::string("on openCard\n");
        for (const std::string &s : g.template_) script += "  " + s + "\n";
        script += "end openCard\n";
        ASSERT_TRUE(makeStack(dir.path, g.name, setup, script)) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(g.name) + ".cx"}, dir.path);
        const std::string info = waitForWindow(server.display, std::string(g.name) + " *");
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        const std::string window = windowId(info);
        waitForPicture(server.display, window, 10, 10, "220 220 220");
        for (size_t i = 0; i < g.actions.size(); ++i) {
            std::string action = g.actions[i];
            for (size_t at; (at = action.find(" W ")) != std::string::npos;) action.replace(at, 3, " " + window + " ");
            ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool " + action), 0) << action;
            // Separate clicks are never taken for a double click.
            usleep(action.rfind("click", 0) == 0 ? 400000 : 50000);
            if (g.grabbedAfter && i + 1 == g.grabbedAfter) {
                EXPECT_TRUE(waitForPointer(server.display, false)) << "a polygon being drawn holds the pointer";
            }
        }
        ASSERT_EQ(waitForFile(dir.path + "/points.txt"), g.points) << readFile(dir.path + "/engine.err");
        EXPECT_TRUE(waitForPointer(server.display, true)) << "no grab outlives the drawing";
        EXPECT_EQ(readFile(dir.path + "/selected.txt").rfind("graphic id ", 0), 0u)
            << "drawn out, the graphic is selected: " << readFile(dir.path + "/selected.txt");
        const Picture picture = waitForPicture(server.display, window, g.paintedX, g.paintedY, g.colour);
        ASSERT_GT(picture.width, 0);
        ASSERT_EQ(picture.at(g.paintedX, g.paintedY), g.colour);
        const std::string background = "220 220 220";

        // Every probe away from an edge: painted exactly where it hits.
        auto painted = [&](int x, int y) { return picture.at(x, y) != background; };
        auto nearEdge = [&](int x, int y) {
            const int margin = painted(x, y) ? g.paintedMargin : g.unpaintedMargin;
            for (int dy = -margin; dy <= margin; ++dy)
                for (int dx = -margin; dx <= margin; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= picture.width || v >= picture.height) return true;
                    if (painted(u, v) != painted(x, y)) return true;
                }
            return false;
        };
        std::istringstream hits(readFile(dir.path + "/hits.txt"));
        std::string line;
        int hitsChecked = 0, missesChecked = 0, wrong = 0;
        std::string firstWrong;
        while (std::getline(hits, line)) {
            int x = 0, y = 0;
            char word[8] = {};
            if (std::sscanf(line.c_str(), "%d,%d,%7s", &x, &y, word) != 3) continue;
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height || nearEdge(x, y)) continue;
            const bool hit = std::string(word) == "true";
            (hit ? hitsChecked : missesChecked)++;
            if (hit != painted(x, y)) {
                if (firstWrong.empty()) firstWrong = line + " shows " + picture.at(x, y);
                ++wrong;
            }
        }
        EXPECT_GT(hitsChecked, 50);
        EXPECT_GT(missesChecked, 50);
        EXPECT_EQ(wrong, 0) << firstWrong << " in " << readFile(dir.path + "/hits.txt").substr(0, 40);
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

// A filled graphic that a setting makes smaller is redrawn with what lies
// behind it over its old rect too: nothing of the old shape stays on the
// screen.
TEST(CXGraphicWindow, AGraphicMadeSmallerLeavesNothingOfItsOldShape) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    struct Case {
        const char *name;
        std::vector<std::string> shape;  // settings of graphic "G"
        const char *shrink;              // the setting that makes it smaller
        int oldX, oldY;                  // painted before, outside the new rect
        int keptX, keptY;                // painted before and after
    };
    const std::vector<Case> cases = {
        {"Points",
         {"set the filled of graphic \"G\" to true",
          "set the points of graphic \"G\" to \"20,20\" & return & \"200,20\" & return & \"200,150\" & return & \"20,150\""},
         "set the points of graphic \"G\" to \"20,20\" & return & \"60,20\" & return & \"60,60\" & return & \"20,60\"",
         150, 100, 40, 40},
        {"LineSize",
         {"set the filled of graphic \"G\" to true", "set the lineSize of graphic \"G\" to 24",
          "set the points of graphic \"G\" to \"40,40\" & return & \"200,40\" & return & \"200,150\" & return & \"40,150\""},
         "set the lineSize of graphic \"G\" to 2", 120, 30, 120, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxgrs");
        std::vector<std::string> setup = {"set the rect of stack \"" + std::string(c.name) + "\" to \"100,100,400,350\"",
                                          "go stack \"" + std::string(c.name) + "\"", "create graphic \"G\"",
                                          "set the style of graphic \"G\" to \"polygon\"",
                                          "set the foreColor of graphic \"G\" to \"255,0,0\"",
                                          "set the backColor of graphic \"G\" to \"255,0,0\""};
        setup.insert(setup.end(), c.shape.begin(), c.shape.end());
        const std::string script = "on openCard\n  send \"shrink\" to me in 1 second\nend openCard\n"
                                   "on shrink\n  " + std::string(c.shrink) + "\nend shrink\n";
        ASSERT_TRUE(makeStack(dir.path, c.name, setup, script)) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        const std::string info = waitForWindow(server.display, std::string(c.name) + " *");
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        const std::string window = windowId(info);
        ASSERT_TRUE(waitForWindowPixel(server.display, window, c.oldX, c.oldY, "255 0 0")) << "the big shape shows";
        EXPECT_TRUE(waitForWindowPixel(server.display, window, c.oldX, c.oldY, "220 220 220"))
            << "the old shape is gone";
        EXPECT_EQ(windowPixel(server.display, window, c.keptX, c.keptY), "255 0 0");
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}
