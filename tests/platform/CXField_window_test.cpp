// Fields on a real X server: the text of a field on the card shown leaves
// black pixels on the bands of its lines; a hilited line is filled in the
// field's hilite colour over its own band only.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// How many pixels of the screen area x, y, width, height are the colour
// "R G B".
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

struct Area {
    int x, y, width, height;
};

// Waits up to 10 seconds for at least least pixels of the colour in the
// area; the last count seen.
int waitForPixels(const std::string &display, const Area &a, const std::string &colour, int least) {
    int seen = -1;
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        seen = countPixels(display, a.x, a.y, a.width, a.height, colour);
        if (seen >= least) break;
        usleep(50000);
    }
    return seen;
}

} // namespace

TEST(CXFieldWindow, TextAndHilitedLinesShowInTheirColours) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v pamcut >/dev/null") != 0)
        GTEST_SKIP() << "xwd or netpbm not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    // The stack window is at 100,100 and the field at 10,10 to 190,100 of
    // its card: lines 18 pixels high from y 114 of the screen.
    const Area line1{115, 114, 170, 18}, line2{115, 132, 170, 18}, belowField{110, 205, 180, 40};
    struct Case {
        const char *name;
        std::vector<std::string> setup;
        const char *stackScript;
        const char *colour;      // what the band of line 1 holds
        int line1Least;          // at least that many of it
        int line2Most;           // at most that many on line 2
    } cases[] = {
        {"Plain", {}, "", "0 0 0", 60, 1000},
        {"Listed",
         {"set the listBehavior of field \"F\" to true", "set the hiliteColor of field \"F\" to \"0,0,255\""},
         // Also run while the stack is made, before it has the field.
         "on openStack\n  if the number of fields > 0 then set the hilitedLines of field 1 to 1\nend openStack\n",
         "0 0 255", 1000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxfield");
        std::vector<std::string> setup = {"set the rect of stack \"" + std::string(c.name) + "\" to \"100,100,300,250\"",
                                          "go stack \"" + std::string(c.name) + "\"", "create field \"F\"",
                                          "set the rect of field \"F\" to \"10,10,190,100\""};
        setup.insert(setup.end(), c.setup.begin(), c.setup.end());
        setup.push_back("put \"HHHH WWWW\" & return & \"second line\" into field \"F\"");
        ASSERT_TRUE(makeStack(dir.path, c.name, setup, c.stackScript)) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        ASSERT_FALSE(waitForWindow(server.display, std::string(c.name) + " *").empty())
            << readFile(dir.path + "/engine.err");
        // The card's background shows first: the window has been drawn.
        const int belowCount = belowField.width * belowField.height;
        ASSERT_EQ(waitForPixels(server.display, belowField, "220 220 220", belowCount), belowCount);
        EXPECT_GE(waitForPixels(server.display, line1, c.colour, c.line1Least), c.line1Least);
        const int onLine2 = countPixels(server.display, line2.x, line2.y, line2.width, line2.height, c.colour);
        EXPECT_GE(onLine2, 0);
        EXPECT_LE(onLine2, c.line2Most);
        if (std::string(c.name) == "Plain") {
            EXPECT_GT(onLine2, 30) << "the second line is drawn too";
        }
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}
