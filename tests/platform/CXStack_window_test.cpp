// `cx -d DISPLAY stack.cx` opens the stack in a real window: its title,
// geometry and window-manager hints as xwininfo and xprop see them on a
// private Xvfb with no window manager.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>
#include <vector>

namespace {

struct WindowCase {
    const char *name;
    std::vector<std::string> setup;   // "S" stands for the stack
    std::vector<std::string> options; // before -d
    const char *title;
    int x, y, width, height;
    std::vector<std::string> properties;  // lines xprop prints
};

std::string expand(std::string line, const std::string &name) {
    const std::string stack = "stack \"" + name + "\"";
    for (size_t at; (at = line.find("S!")) != std::string::npos;) line.replace(at, 2, stack);
    return line;
}

TEST(CXStackWindow, OpensInAWindowWithItsTitleGeometryAndHints) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null && command -v xprop >/dev/null") != 0)
        GTEST_SKIP() << "x11-utils not installed";
    CXXvfb server("800x600x24");
    ASSERT_TRUE(server.running());
    const std::vector<WindowCase> cases = {
        {"Demo", {"set the rect of S! to \"100,120,500,420\""}, {}, "Demo *", 100, 120, 400, 300,
         {"WM_NAME(STRING) = \"Demo *\"", "WM_CLASS(STRING) = \"Demo\", \"Corvenax\"",
          "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW, _MOTIF_WM_MESSAGES, WM_TAKE_FOCUS",
          "program specified minimum size: 32 by 32", "program specified maximum size: 800 by 600",
          "Client accepts input or input focus: False", "Initial state is Normal State.",
          "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x3e, 0x7c, 0x0",
          "_OL_DECOR_ADD(ATOM) = _OL_DECOR_RESIZE, _OL_DECOR_HEADER, _OL_DECOR_CLOSE"}},
        // A stack that is not resizable tells the window manager so: its
        // minimum and maximum sizes are its size.  Two cards: the number.
        {"Fixed", {"set the resizable of S! to false", "set the rect of S! to \"10,40,210,140\"",
                   "go S!", "create card", "go card 1"},
         {}, "Fixed (1) *", 10, 40, 200, 100,
         {"WM_NAME(STRING) = \"Fixed (1) *\"", "program specified minimum size: 200 by 100",
          "program specified maximum size: 200 by 100", "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x2c, 0x3a, 0x0",
          "_OL_DECOR_DEL(ATOM) = _OL_DECOR_RESIZE"}},
        // The label is the title; with -p the window takes no part in
        // WM_TAKE_FOCUS and accepts the input focus.
        {"Named", {"set the label of S! to \"Hello There\"", "set the rect of S! to \"50,60,250,160\""},
         {"-p"}, "Hello There", 50, 60, 200, 100,
         {"WM_CLASS(STRING) = \"Named\", \"Corvenax\"", "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW\n",
          "Client accepts input or input focus: True"}},
        // A label set by the stack's own openStack becomes the title.
        {"Relabel",
         {"set the script of S! to \"on openStack\" & return & \"set the label of me to \" & quote & \"Opened\" & "
          "quote & return & \"end openStack\"",
          "set the rect of S! to \"50,60,250,160\""},
         {}, "Opened", 50, 60, 200, 100, {"WM_NAME(STRING) = \"Opened\""}},
        // A rectangle past the screen's edges is moved onto it.
        {"Edge", {"set the rect of S! to \"700,500,900,700\""}, {}, "Edge *", 600, 400, 200, 200, {}},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxwin");
        std::vector<std::string> setup;
        for (const std::string &line : c.setup) setup.push_back(expand(line, c.name));
        ASSERT_TRUE(makeStack(dir.path, c.name, setup)) << readFile(dir.path + "/err");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-d", server.display, std::string(c.name) + ".cx"});
        CXEngineRun engine(args, dir.path);
        const std::string info = waitForWindow(server.display, c.title);
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        EXPECT_EQ(infoNumber(info, "Absolute upper-left X:"), c.x);
        EXPECT_EQ(infoNumber(info, "Absolute upper-left Y:"), c.y);
        EXPECT_EQ(infoNumber(info, "Width:"), c.width);
        EXPECT_EQ(infoNumber(info, "Height:"), c.height);
        const std::string props = capture("xprop -display " + server.display + " -id " + windowId(info));
        for (const std::string &line : c.properties) EXPECT_NE(props.find(line), std::string::npos) << line << "\n" << props;
        // No X error or other complaint on the way.
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

// An 8-bit screen: the window is made with the PseudoColor visual and its
// colormap, without an X error.
TEST(CXStackWindow, OpensOnAnEightBitScreen) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "x11-utils not installed";
    CXXvfb server("640x480x8");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxwin");
    ASSERT_TRUE(makeStack(dir.path, "Eight", {"set the rect of stack \"Eight\" to \"20,30,220,130\""}));
    CXEngineRun engine({"-d", server.display, "Eight.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Eight *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    EXPECT_NE(info.find("Visual Class: PseudoColor"), std::string::npos) << info;
    EXPECT_EQ(infoNumber(info, "Depth:"), 8);
    EXPECT_EQ(infoNumber(info, "Width:"), 200);
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

TEST(CXStackWindow, ADisplayThatCannotBeOpenedEndsTheStart) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    CXTempDir dir("cxwin");
    ASSERT_TRUE(writeCookieFile(dir.path + "/cookies"));
    // The engine runs without the cookie the server asks for.
    CXXvfb server("320x200x24", {"-auth", dir.path + "/cookies"});
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(makeStack(dir.path, "Lone", {}));
    const int status = runCommandIn(dir.path, std::string(CX_BINARY) + " -d " + server.display + " Lone.cx");
    EXPECT_NE(status, 0);
    EXPECT_NE(readFile(dir.path + "/err").find("Can't open display " + server.display), std::string::npos)
        << readFile(dir.path + "/err");
}

}  // namespace

// The colour of the screen pixel at x, y, as "R G B".
std::string screenPixel(const std::string &display, int x, int y) {
    const std::string out = capture("xwd -root -silent -display " + display + " | xwdtopnm 2>/dev/null | pamcut -left " +
                                    std::to_string(x) + " -top " + std::to_string(y) +
                                    " -width 1 -height 1 | pnmtoplainpnm");
    const size_t end = out.find_last_not_of(" \n");
    const size_t start = out.rfind('\n', end);
    return start == std::string::npos ? out : out.substr(start + 1, end - start);
}

// The pixel becomes the colour within 10 seconds; the last one seen.
std::string waitForPixel(const std::string &display, int x, int y, const std::string &colour) {
    std::string seen;
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        seen = screenPixel(display, x, y);
        if (seen == colour) break;
        usleep(50000);
    }
    return seen;
}

// The window shows its card as soon as it maps, in the stack's colours
// (also those of a main stack with substacks, whose colours are kept while
// it is closed), and shows it again after it was unmapped and mapped.
// Why a test reading screen pixels cannot run here, or null.
const char *pixelToolsMissing() {
    if (!xvfbInstalled()) return "Xvfb not installed";
    if (std::system("command -v xwd >/dev/null && command -v xwdtopnm >/dev/null && command -v xdotool >/dev/null") != 0)
        return "xwd, netpbm or xdotool not installed";
    return nullptr;
}

TEST(CXStackWindow, ShowsItsCardWhenMappedAndAgainWhenExposed) {
    if (const char *missing = pixelToolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    struct ColourCase {
        const char *name;
        std::vector<std::string> setup;
        const char *title;
        const char *pixel;
    } cases[] = {
        {"Red", {"set the backColor of stack \"Red\" to \"red\""}, "Red *", "255 0 0"},
        {"Plain", {}, "Plain *", "220 220 220"},
        {"Family", {"set the backColor of stack \"Family\" to \"0,0,255\"", "create stack \"Sub\"",
                    "set the mainStack of stack \"Sub\" to \"Family\""},
         "Family *", "0 0 255"},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxwin");
        std::vector<std::string> setup = {"set the rect of stack \"" + std::string(c.name) + "\" to \"100,100,300,250\""};
        setup.insert(setup.end(), c.setup.begin(), c.setup.end());
        ASSERT_TRUE(makeStack(dir.path, c.name, setup)) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        const std::string info = waitForWindow(server.display, c.title);
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        EXPECT_EQ(waitForPixel(server.display, 200, 170, c.pixel), c.pixel);
        const std::string id = windowId(info);
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool windowunmap --sync " + id), 0);
        EXPECT_EQ(waitForPixel(server.display, 200, 170, "0 0 0"), "0 0 0");
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool windowmap --sync " + id), 0);
        EXPECT_EQ(waitForPixel(server.display, 200, 170, c.pixel), c.pixel);
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

// A handler run by a click changes the card's (or the stack's) colour: the
// window shows it at once, or when the screen lock it took ends (by unlock
// screen, or when the engine is idle again).
TEST(CXStackWindow, RedrawsWhenAHandlerChangesTheCardsColour) {
    if (const char *missing = pixelToolsMissing()) GTEST_SKIP() << missing;
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    struct RedrawCase {
        const char *name;
        const char *handler;
        const char *pixel;
    } cases[] = {
        {"AtOnce", "  set the backColor of this card to \"red\"\n", "255 0 0"},
        {"Unlocked", "  lock screen\n  set the backColor of this card to \"0,0,255\"\n  unlock screen\n", "0 0 255"},
        {"LockLeft", "  lock screen\n  set the backColor of this card to \"0,255,0\"\n", "0 255 0"},
        {"Twice", "  lock screen\n  lock screen\n  set the backColor of this card to \"red\"\n  unlock screen\n"
                  "  unlock screen\n", "255 0 0"},
        // The stack's own colour is its cards' default.
        {"StackColour", "  set the backColor of this stack to \"0,128,255\"\n", "0 128 255"},
        // Shown through an effect, which sets the flag without a property
        // change: the effect's end draws the field.
        {"ShownWithEffect", "  create field \"F\"\n  set the rect of field \"F\" to \"0,0,200,150\"\n"
                            "  set the backColor of field \"F\" to \"0,0,255\"\n  hide field \"F\"\n"
                            "  show field \"F\" with visual effect dissolve\n", "0 0 255"},
    };
    for (const RedrawCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxwin");
        const std::string stack = "stack \"" + std::string(c.name) + "\"";
        ASSERT_TRUE(makeStack(dir.path, c.name, {"set the rect of " + stack + " to \"100,100,300,250\""},
                              std::string("on mouseUp\n") + c.handler + "end mouseUp\n"))
            << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        const std::string info = waitForWindow(server.display, std::string(c.name) + " *");
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        EXPECT_EQ(waitForPixel(server.display, 200, 170, "220 220 220"), "220 220 220");
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove --window " +
                                             windowId(info) + " 50 50 click 1"),
                  0);
        EXPECT_EQ(waitForPixel(server.display, 200, 170, c.pixel), c.pixel);
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

// An execution error with a display opens the stack named "Execution
// Error" as a modal dialog over the failing object's stack; the error's
// report waits until the dialog closes.  The dialog names itself when it
// closes: "this stack" in a delayed message's text is the default stack,
// which is the failing stack while the dialog runs.
TEST(CXStackWindow, AnExecutionErrorOpensTheErrorDialogModally) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxwin");
    FILE *dialog = std::fopen((dir.path + "/dialog-script.txt").c_str(), "w");
    ASSERT_NE(dialog, nullptr);
    std::fputs("on openStack\n  open file \"log\" for append\n"
               "  write \"dialog\" && the mode of this stack & return to file \"log\"\n  close file \"log\"\n"
               "  send \"closeDialog\" to me in 2 ticks\nend openStack\n"
               "on closeDialog\n  open file \"log\" for append\n  write \"closing\" & return to file \"log\"\n"
               "  close file \"log\"\n  close stack \"Execution Error\"\nend closeDialog\n",
               dialog);
    std::fclose(dialog);
    const std::string stackScript =
        "on openStack\n  put 1 into field \"nowhere\"\nend openStack\n";
    ASSERT_TRUE(makeStack(dir.path, "Main",
                          {"create stack \"Execution Error\"",
                           "set the mainStack of stack \"Execution Error\" to \"Main\"",
                           "open file \"dialog-script.txt\" for read",
                           "read from file \"dialog-script.txt\" until eof", "close file \"dialog-script.txt\"",
                           "set the script of stack \"Execution Error\" to it"},
                          stackScript))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Main.cx"}, dir.path);
    // The dialog opened in the modal mode and closed itself; the failing
    // stack stays.
    EXPECT_TRUE(waitForText(dir.path + "/log", "dialog 3\nclosing\n")) << readFile(dir.path + "/log");
    EXPECT_FALSE(waitForWindow(server.display, "Main *").empty()) << readFile(dir.path + "/engine.err");
    bool dialogGone = false;
    for (int tries = 0; tries < 100 && !dialogGone; ++tries) {
        dialogGone = capture("xwininfo -display " + server.display + " -name 'Execution Error' 2>&1")
                         .find("IsViewable") == std::string::npos;
        if (!dialogGone) usleep(50000);
    }
    EXPECT_TRUE(dialogGone);
}
