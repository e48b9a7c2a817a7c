// Visual effects in a stack window on a private X server, watched from
// outside with xwd: every effect ends on the new card's picture, the frames
// in between show both cards, and the abort key ends an effect at once.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *toolsMissing() {
    if (!xvfbInstalled()) return "Xvfb not installed";
    if (std::system("command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v ppmhist >/dev/null"
                    " && command -v xdotool >/dev/null") != 0)
        return "xwd, netpbm or xdotool not installed";
    return nullptr;
}

// How many pixels of each colour ("R G B") the window shows, from column
// left on.
std::map<std::string, long> windowColours(const std::string &display, const std::string &id, int left = 0) {
    std::map<std::string, long> colours;
    const std::string cut = left > 0 ? " | pamcut -left " + std::to_string(left) : "";
    std::istringstream lines(capture("xwd -silent -display " + display + " -id " + id +
                                     " | xwdtopnm 2>/dev/null" + cut + " | ppmhist -noheader"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int r = 0, g = 0, b = 0, luminance = 0;
        long count = 0;
        if (fields >> r >> g >> b >> luminance >> count)
            colours[std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b)] = count;
    }
    return colours;
}

std::string describe(const std::map<std::string, long> &colours) {
    std::string text;
    for (const auto &entry : colours) text += "[" + entry.first + "]x" + std::to_string(entry.second) + " ";
    return text;
}

// The step file names the effect that ran last, within 20 seconds.
bool waitForStep(const std::string &path, size_t step) {
    const double deadline = xvfbSecondsNow() + 20.0;
    while (xvfbSecondsNow() < deadline) {
        std::string text = readFile(path);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text == std::to_string(step)) return true;
        usleep(20000);
    }
    return false;
}

bool touch(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "w");
    return file && std::fclose(file) == 0;
}

const char *red = "255 0 0";
const char *blue = "0 0 255";

// A stack of two cards, red and blue, 240 x 180, whose mouseUp plays the
// effects one by one, each with a card change; after each it writes its
// number to the file "step" and waits (bounded) for the file "ack<n>".
bool makeEffectStack(const std::string &dir, const std::vector<std::string> &effects, const std::string &rate) {
    std::string list;
    for (const std::string &e : effects) list += (list.empty() ? "" : "\n") + e;
    FILE *file = std::fopen((dir + "/effects.txt").c_str(), "w");
    if (!file) return false;
    std::fputs(list.c_str(), file);
    std::fclose(file);
    const std::string script =
        "on mouseUp\n"
        "  open file \"effects.txt\" for read\n  read from file \"effects.txt\" until eof\n"
        "  put it into fx\n  close file \"effects.txt\"\n"
        "  set the effectRate to " + rate + "\n"
        "  repeat with i = 1 to the number of lines of fx\n"
        "    put line i of fx into e\n"
        "    visual effect e\n"
        "    go next card\n"
        "    open file \"step\" for write\n    write i to file \"step\"\n    close file \"step\"\n"
        "    repeat 500 times\n"
        "      if there is a file (\"ack\" & i) then exit repeat\n"
        "      wait 20 milliseconds\n"
        "    end repeat\n"
        "  end repeat\n"
        "end mouseUp\n";
    return makeStack(dir, "Fx",
                     {"go stack \"Fx\"", "set the rect of stack \"Fx\" to \"100,100,340,280\"",
                      "set the backColor of this card to \"red\"",
                      "create card", "set the backColor of this card to \"0,0,255\"", "go card 1"},
                     script);
}

struct EffectWindow {
    EffectWindow(CXXvfb &server, const std::string &dir) : display(server.display), dir(dir) {
        engine = new CXEngineRun({"-d", server.display, "Fx.cx"}, dir);
        info = waitForWindow(server.display, "Fx (1) *");
        id = windowId(info);
    }
    ~EffectWindow() { delete engine; }
    bool click() {
        return runCommandIn(dir, "env DISPLAY=" + display + " xdotool mousemove --window " + id +
                                     " 50 50 click 1") == 0;
    }
    // Whether the window shows two colours within 10 seconds: an effect
    // between the cards has begun.
    bool waitForMixed() {
        for (double deadline = xvfbSecondsNow() + 10.0; xvfbSecondsNow() < deadline; usleep(20000))
            if (windowColours(display, id).size() == 2) return true;
        return false;
    }
    // The window uniform in the colour within 10 seconds; what it showed.
    std::map<std::string, long> waitForUniform(const std::string &colour) {
        std::map<std::string, long> seen;
        const double deadline = xvfbSecondsNow() + 10.0;
        while (xvfbSecondsNow() < deadline) {
            seen = windowColours(display, id);
            if (seen.size() == 1 && seen.count(colour)) break;
            usleep(20000);
        }
        return seen;
    }
    std::string display;
    std::string dir;
    CXEngineRun *engine = nullptr;
    std::string info;
    std::string id;
};

}  // namespace

// Every effect and destination, over a card change: when the effect has
// run, the whole window shows the new card and nothing of the old one.
TEST(CXEffectsWindow, EveryEffectEndsOnTheNewCard) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    const std::vector<std::string> effects = {
        "barn door open", "barn door close", "checkerboard", "dissolve", "iris open", "iris close", "plain",
        "push left", "push right", "push up", "push down", "reveal left", "reveal right", "reveal up", "reveal down",
        "scroll left", "scroll right", "scroll up", "scroll down", "shrink to top", "shrink to bottom",
        "shrink to center", "stretch from top", "stretch from bottom", "stretch from center", "venetian blinds",
        "wipe up", "wipe down", "wipe left", "wipe right", "zoom in", "zoom out", "wipe left to black",
        "dissolve to white", "iris open to gray", "checkerboard to inverse", "wipe right slowly",
        "push up very slowly", "dissolve very fast"};
    CXTempDir dir("cxfx");
    ASSERT_TRUE(makeEffectStack(dir.path, effects, "400")) << readFile(dir.path + "/err");
    EffectWindow window(server, dir.path);
    ASSERT_FALSE(window.id.empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(window.waitForUniform(red).size(), 1u);
    ASSERT_TRUE(window.click());
    for (size_t i = 0; i < effects.size(); ++i) {
        SCOPED_TRACE(effects[i]);
        const std::string step = std::to_string(i + 1);
        ASSERT_TRUE(waitForStep(dir.path + "/step", i + 1)) << readFile(dir.path + "/step")
                                                           << readFile(dir.path + "/engine.err");
        const char *expected = i % 2 == 0 ? blue : red;
        const std::map<std::string, long> seen = window.waitForUniform(expected);
        EXPECT_TRUE(seen.size() == 1 && seen.count(expected)) << describe(seen);
        ASSERT_TRUE(touch(dir.path + "/ack" + step));
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// Slow effects show frames in between: some of both cards at once, in the
// places the effect gives them, and then the new card alone.
TEST(CXEffectsWindow, FramesInBetweenShowBothCards) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxfx");
    ASSERT_TRUE(makeEffectStack(dir.path, {"wipe left very slowly", "dissolve very slowly"}, "3000"))
        << readFile(dir.path + "/err");
    EffectWindow window(server, dir.path);
    ASSERT_FALSE(window.id.empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(window.waitForUniform(red).size(), 1u);
    ASSERT_TRUE(window.click());
    const char *finals[] = {blue, red};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const char *from = finals[1 - i], *to = finals[i];
        // Within the effect (3 s, 6 s for the dissolve) a frame shows both.
        bool mixed = false;
        const double deadline = xvfbSecondsNow() + 10.0;
        while (!mixed && xvfbSecondsNow() < deadline) {
            const std::map<std::string, long> seen = windowColours(window.display, window.id);
            mixed = seen.size() == 2 && seen.count(from) && seen.count(to) && seen.at(from) > 2000 &&
                    seen.at(to) > 2000;
            usleep(20000);
        }
        EXPECT_TRUE(mixed);
        ASSERT_TRUE(waitForStep(dir.path + "/step", size_t(i + 1)));
        const std::map<std::string, long> seen = window.waitForUniform(to);
        EXPECT_TRUE(seen.size() == 1 && seen.count(to)) << describe(seen);
        ASSERT_TRUE(touch(dir.path + "/ack" + std::to_string(i + 1)));
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// The abort key (control-period) during a long effect shows the new card at
// once instead of after the effect's 20 seconds.
TEST(CXEffectsWindow, TheAbortKeyEndsAnEffect) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxfx");
    ASSERT_TRUE(makeEffectStack(dir.path, {"wipe left very slowly"}, "20000")) << readFile(dir.path + "/err");
    EffectWindow window(server, dir.path);
    ASSERT_FALSE(window.id.empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(window.waitForUniform(red).size(), 1u);
    ASSERT_TRUE(window.click());
    ASSERT_TRUE(window.waitForMixed());
    ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + window.display + " xdotool key --window " + window.id +
                                         " ctrl+period"),
              0);
    const double pressed = xvfbSecondsNow();
    const std::map<std::string, long> seen = window.waitForUniform(blue);
    EXPECT_TRUE(seen.size() == 1 && seen.count(blue)) << describe(seen);
    EXPECT_LT(xvfbSecondsNow() - pressed, 8.0);
}

namespace {

// A stack like the effect stack whose card handlers log each card message
// with the colour the window shows under the pointer at that moment; after
// each card change its log goes to the file "log<n>".
bool makeOrderStack(const std::string &dir, const std::vector<std::string> &effects, const std::string &rate) {
    std::string list;
    for (const std::string &e : effects) list += (list.empty() ? "" : "\n") + e;
    FILE *file = std::fopen((dir + "/effects.txt").c_str(), "w");
    if (!file) return false;
    std::fputs(list.c_str(), file);
    std::fclose(file);
    std::string script;
    for (const char *message : {"closeCard", "preOpenCard", "openCard"})
        script += std::string("on ") + message + "\n  logColour \"" + message + "\"\nend " + message + "\n";
    script +=
        "on logColour m\n  global msgs\n  put m && the mouseColor & return after msgs\nend logColour\n"
        "on mouseUp\n"
        "  global msgs\n"
        "  open file \"effects.txt\" for read\n  read from file \"effects.txt\" until eof\n"
        "  put it into fx\n  close file \"effects.txt\"\n"
        "  set the effectRate to " + rate + "\n"
        "  repeat with i = 1 to the number of lines of fx\n"
        "    put empty into msgs\n"
        "    if line i of fx is not \"none\" then visual effect line i of fx\n"
        "    go next card\n"
        "    open file (\"log\" & i) for write\n    write msgs to file (\"log\" & i)\n"
        "    close file (\"log\" & i)\n"
        "  end repeat\n"
        "end mouseUp\n";
    return makeStack(dir, "Fx",
                     {"go stack \"Fx\"", "set the rect of stack \"Fx\" to \"100,100,340,280\"",
                      "set the backColor of this card to \"red\"",
                      "create card", "set the backColor of this card to \"0,0,255\"", "go card 1"},
                     script);
}

}  // namespace

// The card change runs closeCard and preOpenCard while the window shows
// the old card, then the effect (or the plain redraw), and openCard sees
// the new card, whatever the effect and its destination.
TEST(CXEffectsWindow, TheEffectPlaysBetweenPreOpenAndOpen) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    const std::vector<std::string> cases = {"none", "wipe left fast", "dissolve very fast", "plain",
                                            "iris open fast to black", "push up fast to white", "none"};
    CXTempDir dir("cxfx");
    ASSERT_TRUE(makeOrderStack(dir.path, cases, "600")) << readFile(dir.path + "/err");
    EffectWindow window(server, dir.path);
    ASSERT_FALSE(window.id.empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(window.waitForUniform(red).size(), 1u);
    ASSERT_TRUE(window.click());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i]);
        const std::string from = i % 2 == 0 ? "255,0,0" : "0,0,255", to = i % 2 == 0 ? "0,0,255" : "255,0,0";
        const std::string expected = "closeCard " + from + "\npreOpenCard " + from + "\nopenCard " + to + "\n";
        EXPECT_TRUE(waitForText(dir.path + "/log" + std::to_string(i + 1), expected))
            << readFile(dir.path + "/log" + std::to_string(i + 1)) << readFile(dir.path + "/engine.err");
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// An exposure of part of the stack window while an effect plays shows the
// frame there, not the new card ahead of the effect; the abort
// key then ends the effect on the new card and skips openCard.
TEST(CXEffectsWindow, AnExposureDuringAnEffectShowsTheFrame) {
    if (const char *missing = toolsMissing()) GTEST_SKIP() << missing;
    if (std::system("command -v pamcut >/dev/null") != 0) GTEST_SKIP() << "pamcut not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxfx");
    // Sixteen phases of 2.5 seconds each, every one replacing a sixteenth
    // of the old card's pixels: for the first 20 seconds most of them show.
    ASSERT_TRUE(makeOrderStack(dir.path, {"dissolve very slowly"}, "20000")) << readFile(dir.path + "/err");
    EffectWindow window(server, dir.path);
    ASSERT_FALSE(window.id.empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(window.waitForUniform(red).size(), 1u);
    ASSERT_TRUE(window.click());
    ASSERT_TRUE(window.waitForMixed());
    // The server keeps what a window shows under another when it can, so
    // the exposure of the right half is sent as the server would send it.
    Display *x = XOpenDisplay(window.display.c_str());
    ASSERT_NE(x, nullptr);
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = Window(std::strtoul(window.id.c_str(), nullptr, 0));
    event.xexpose.x = 120;
    event.xexpose.y = 0;
    event.xexpose.width = 120;
    event.xexpose.height = 180;
    ASSERT_NE(XSendEvent(x, event.xexpose.window, False, ExposureMask, &event), 0);
    XSync(x, False);
    XCloseDisplay(x);
    usleep(300000);
    const std::map<std::string, long> right = windowColours(window.display, window.id, 160);
    long total = 0;
    for (const auto &entry : right) total += entry.second;
    EXPECT_GT(right.count(red) ? right.at(red) * 2 : 0, total) << describe(right);
    ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + window.display + " xdotool key --window " + window.id +
                                         " ctrl+period"),
              0);
    const std::map<std::string, long> seen = window.waitForUniform(blue);
    EXPECT_TRUE(seen.size() == 1 && seen.count(blue)) << describe(seen);
    EXPECT_TRUE(waitForText(dir.path + "/log1", "closeCard 255,0,0\npreOpenCard 255,0,0\n"))
        << readFile(dir.path + "/log1");
}
