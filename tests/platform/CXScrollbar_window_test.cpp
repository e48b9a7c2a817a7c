// Scrollbars on a real X server, worked with xdotool: dragging the thumb
// sends "scrollbarDrag" with the values the pointer passes, a click on an
// arrow steps once, a held arrow repeats until the release, and the
// scrollbar's handlers see the release.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each message the scrollbar hears becomes a line "name value" of log.txt
// in the engine's folder.
const char *const loggingScript =
    "global gLog\n"
    "on note what\n"
    "  put what & return after gLog\n"
    "  put gLog into URL \"file:log.txt\"\n"
    "end note\n"
    "on scrollbarDrag v\n  note \"drag\" && v\nend scrollbarDrag\n"
    "on scrollbarLineInc v\n  note \"lineInc\" && v\nend scrollbarLineInc\n"
    "on mouseUp\n  note \"up\"\nend mouseUp\n"
    "on mouseRelease\n  note \"release\"\nend mouseRelease\n";

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Waits up to 10 seconds for the log to grow past the lines already seen
// and end with the line; the lines added.
std::vector<std::string> waitForLastLine(const std::string &path, size_t &known, const std::string &last) {
    const double deadline = xvfbSecondsNow() + 10.0;
    std::vector<std::string> seen;
    while (xvfbSecondsNow() < deadline) {
        seen = lines(readFile(path));
        if (seen.size() > known && seen.back() == last) break;
        usleep(20000);
    }
    std::vector<std::string> added(seen.begin() + std::min(known, seen.size()), seen.end());
    known = seen.size();
    return added;
}

}  // namespace

TEST(CXScrollbarWindow, TheThumbDragsAndTheArrowsStepUnderRealEvents) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxscrollbar");
    // The stack window at 100,100; the scrollbar from 10,10 to 210,30 of the
    // card.  Its thumb (8192 of 65535) runs from x 28 to 48 of the card,
    // its arrows are 19 pixels long.
    ASSERT_TRUE(makeStack(dir.path, "Bars",
                          {"set the rect of stack \"Bars\" to \"100,100,400,200\"", "go stack \"Bars\"",
                           "create scrollbar \"B\"", "set the rect of scrollbar \"B\" to \"10,10,210,30\"",
                           "set the traversalOn of scrollbar \"B\" to false"}));
    {
        // The script goes on after making the stack: its handlers would
        // hear the setup.
        FILE *script = std::fopen((dir.path + "/bar-script.txt").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs(loggingScript, script);
        std::fclose(script);
        const std::string add = dir.path + "/add.cxs";
        FILE *file = std::fopen(add.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("on startUp\n  go stack \"Bars.cx\"\n  open file \"bar-script.txt\" for read\n"
                   "  read from file \"bar-script.txt\" until eof\n  close file \"bar-script.txt\"\n"
                   "  set the script of scrollbar \"B\" to it\n  save stack \"Bars\"\nend startUp\n",
                   file);
        std::fclose(file);
        ASSERT_EQ(runCommandIn(dir.path, std::string(CX_BINARY) + " add.cxs"), 0);
    }
    CXEngineRun engine({"-d", server.display, "Bars.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Bars *").empty()) << readFile(dir.path + "/engine.err");
    const std::string xdo = "env DISPLAY=" + server.display + " xdotool ";
    const std::string log = dir.path + "/log.txt";
    size_t known = 0;

    // Drag the thumb 100 pixels right: 100 of the 161 pixels the proportional
    // thumb travels, so 65535 x 100 / 161 (40704.97).
    ASSERT_EQ(runCommandIn(dir.path, xdo + "mousemove 140 120 sleep 0.2 mousedown 1 sleep 0.2 mousemove 190 120 "
                                           "sleep 0.2 mousemove 240 120 sleep 0.2 mouseup 1"),
              0);
    std::vector<std::string> seen = waitForLastLine(log, known, "up");
    EXPECT_EQ(seen, (std::vector<std::string>{"drag 20352", "drag 40705", "up"}))
        << readFile(log) << readFile(dir.path + "/engine.err");

    // A quick click on the increment arrow steps once, by the line
    // increment of 512; the handler takes the message, so no drag follows.
    ASSERT_EQ(runCommandIn(dir.path, xdo + "mousemove 305 120 sleep 0.2 click 1"), 0);
    seen = waitForLastLine(log, known, "up");
    EXPECT_EQ(seen, (std::vector<std::string>{"lineInc 41217", "up"})) << readFile(log);

    // Held for a second, the arrow repeats (250 ms, then every 50 ms).
    ASSERT_EQ(runCommandIn(dir.path, xdo + "mousedown 1 sleep 1 mouseup 1"), 0);
    seen = waitForLastLine(log, known, "up");
    size_t steps = 0;
    for (const std::string &line : seen)
        if (line.compare(0, 8, "lineInc ") == 0) ++steps;
    EXPECT_GE(steps, 5u) << readFile(log);
    // Nothing more comes after the release.
    usleep(400000);
    EXPECT_EQ(lines(readFile(log)).size(), known);
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
