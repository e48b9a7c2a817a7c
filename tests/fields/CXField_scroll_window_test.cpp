// Scrolling fields on an X server: a scroll shifts the pixels already drawn
// and draws only the strip it uncovers, so after every scroll the window
// must hold exactly what a fresh drawing of the fields gives.  Fields of
// several styles (border, none, scrollbar, shadow, transparent) scroll up
// and down by small and large amounts; clicks on the card run each step.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>

namespace {

// A click on the card runs the next line of steps.txt: odd clicks scroll
// ("field,v|h,offset"), even clicks hide and show every field, which draws
// them afresh.  Each writes what it did to state.txt.
const char *const stackScript =
    "global clicks\n"
    "on mouseUp\n"
    "  add 1 to clicks\n"
    "  open file \"steps.txt\" for read\n"
    "  read from file \"steps.txt\" until eof\n"
    "  close file \"steps.txt\"\n"
    "  put line ((clicks + 1) div 2) of it into s\n"
    "  if clicks mod 2 = 1 then\n"
    "    if item 2 of s is \"v\" then set the vScroll of field (item 1 of s) to item 3 of s\n"
    "    else set the hScroll of field (item 1 of s) to item 3 of s\n"
    "    put \"scrolled\" && clicks into state\n"
    "  else\n"
    "    repeat with i = 1 to the number of fields\n"
    "      hide field i\n"
    "      show field i\n"
    "    end repeat\n"
    "    put \"redrawn\" && clicks into state\n"
    "  end if\n"
    "  open file \"state.txt\" for write\n"
    "  write state to file \"state.txt\"\n"
    "  close file \"state.txt\"\n"
    "end mouseUp\n";

// The window's pixels as a binary PPM; empty when the capture failed.
std::string windowPixels(const std::string &display, const std::string &window) {
    return capture("xwd -silent -display " + display + " -id " + window + " | xwdtopnm");
}

size_t differingBytes(const std::string &a, const std::string &b) {
    size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

}  // namespace

TEST(FieldScrollWindow, ShiftedPixelsEqualAFreshDrawing) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null && command -v xwd >/dev/null && command -v xwdtopnm >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, xwd or netpbm not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxfieldscroll");
    const std::vector<std::string> setup = {
        "set the rect of stack \"Scroll\" to \"100,100,500,400\"", "go stack \"Scroll\"",
        "repeat with i = 1 to 60",
        "  put \"line\" && i && \"of the text that scrolls\" && i * 7 & return after t",
        "end repeat",
        "create field \"A\"", "set the rect of field \"A\" to \"10,10,130,140\"",
        "set the style of field \"A\" to \"rectangle\"",
        "create field \"B\"", "set the rect of field \"B\" to \"140,10,260,140\"",
        "set the showBorder of field \"B\" to false", "set the dontWrap of field \"B\" to true",
        "create field \"C\"", "set the rect of field \"C\" to \"270,10,390,140\"",
        "set the style of field \"C\" to \"scrolling\"",
        "create field \"D\"", "set the rect of field \"D\" to \"10,150,130,280\"",
        "set the style of field \"D\" to \"shadow\"",
        "create field \"E\"", "set the rect of field \"E\" to \"140,150,260,280\"",
        "set the style of field \"E\" to \"transparent\"",
        "repeat with i = 1 to 5", "  put t into field i", "end repeat",
    };
    ASSERT_TRUE(makeStack(dir.path, "Scroll", setup, stackScript)) << readFile(dir.path + "/err");
    // Down and up by less than a line, by lines, by more than the field
    // shows, and sideways.
    const char *const steps[] = {
        "A,v,7", "A,v,25", "A,v,3", "A,v,200", "A,v,180", "A,v,0",
        "B,h,9", "B,h,40", "B,h,2", "B,v,33", "B,v,0",
        "C,v,11", "C,v,60", "C,v,17",
        "D,v,13", "D,v,5",
        "E,v,21", "E,v,4",
    };
    std::string lines;
    for (const char *s : steps) lines += std::string(s) + "\n";
    {
        FILE *file = std::fopen((dir.path + "/steps.txt").c_str(), "w");
        ASSERT_TRUE(file);
        std::fputs(lines.c_str(), file);
        std::fclose(file);
    }
    CXEngineRun engine({"-d", server.display, "Scroll.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Scroll *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string window = windowId(info);
    int clicks = 0;
    // Two places on the card, taken in turn, so that no two clicks make a
    // double click.
    const char *const places[] = {"300 250", "370 290"};
    const auto click = [&](const std::string &state) {
        const std::string place = places[clicks % 2];
        ++clicks;
        EXPECT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove --window " + window +
                                              " " + place + " click 1"),
                  0);
        EXPECT_TRUE(waitForText(dir.path + "/state.txt", state + " " + std::to_string(clicks)))
            << readFile(dir.path + "/state.txt");
        // What the handler drew reaches the server before the capture.
        usleep(300000);
    };
    for (const char *s : steps) {
        SCOPED_TRACE(s);
        click("scrolled");
        const std::string scrolled = windowPixels(server.display, window);
        click("redrawn");
        const std::string fresh = windowPixels(server.display, window);
        ASSERT_FALSE(fresh.empty());
        EXPECT_EQ(differingBytes(scrolled, fresh), 0u);
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
