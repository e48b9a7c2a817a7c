// The cursor a stack window shows, as the server itself reports it (the
// XFixes cursor image under the pointer): the browse tool's hand, the I-beam
// over an unlocked field, a cursor made from an image by the cursor
// property, the pointer tool's arrow.
#include <gtest/gtest.h>

#include "CXControl.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXWindowTestSupport.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct CursorPicture {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const CursorPicture &o) const {
        return width == o.width && height == o.height && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
    }
};

CursorPicture pictureUnderPointer(Display *x) {
    CursorPicture p;
    XFixesCursorImage *image = XFixesGetCursorImage(x);
    if (!image) return p;
    p.width = image->width;
    p.height = image->height;
    p.xhot = image->xhot;
    p.yhot = image->yhot;
    // 32-bit ARGB values, sign-extended in the longs of the reply.
    for (size_t i = 0; i < size_t(image->width) * image->height; ++i) p.pixels.push_back(image->pixels[i] & 0xffffffffu);
    XFree(image);
    return p;
}

// The picture of a cursor-font glyph, shown on a window of the test's own.
CursorPicture glyphPicture(Display *x, unsigned glyph) {
    const Window root = DefaultRootWindow(x);
    const Window w = XCreateSimpleWindow(x, root, 500, 380, 40, 40, 0, 0, 0);
    const Cursor cursor = XCreateFontCursor(x, glyph);
    XDefineCursor(x, w, cursor);
    XMapRaised(x, w);
    XWarpPointer(x, None, w, 0, 0, 0, 0, 20, 20);
    XSync(x, False);
    const CursorPicture p = pictureUnderPointer(x);
    XDestroyWindow(x, w);
    XFreeCursor(x, cursor);
    XSync(x, False);
    return p;
}

// Moves the pointer into the window and waits (bounded) for its cursor to
// become the expected one.
bool showsCursor(Display *x, Window window, const CursorPicture &expected, CursorPicture &seen, int at = 60,
                 int atY = 60) {
    XWarpPointer(x, None, window, 0, 0, 0, 0, at, atY);
    XSync(x, False);
    for (int i = 0; i < 100; ++i) {
        seen = pictureUnderPointer(x);
        if (seen == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A 16 x 16 XBM: the left half of the top eight rows set.
const char *const halfBits =
    "#define c_width 16\n#define c_height 16\nstatic unsigned char c_bits[] = {\n"
    "0xff,0x00,0xff,0x00,0xff,0x00,0xff,0x00,0xff,0x00,0xff,0x00,0xff,0x00,0xff,0x00,\n"
    "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\n"
    "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00};\n";

// The cursor made from that picture: set bits black, the rest white; the
// image's hot spot (x,y) counts from 1, the server's from 0.
CursorPicture halfBitsCursor(const std::string &hotSpot) {
    CursorPicture p;
    p.width = p.height = 16;
    p.xhot = std::atoi(hotSpot.c_str()) - 1;
    p.yhot = std::atoi(hotSpot.c_str() + hotSpot.find(',') + 1) - 1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p.pixels.push_back(y < 8 && x < 8 ? 0xff000000ul : 0xfffffffful);
    return p;
}

// Each click steps the card's handler on: the first shows the image as the
// cursor (locked, so the idle reset keeps it), the second unlocks the
// cursor and chooses the pointer tool.
const char *const cursorScript =
    "on mouseUp\n  global gClicks\n  add 1 to gClicks\n"
    "  if gClicks is 1 then\n    set the lockCursor to true\n"
    "    set the cursor to the id of image \"Shape\"\n"
    "    put the hotSpot of image \"Shape\" into url \"file:hot.txt\"\n  end if\n"
    "  if gClicks is 2 then\n    set the lockCursor to false\n    set the tool to \"pointer\"\n  end if\n"
    "  open file \"log.txt\" for append\n  write gClicks & return to file \"log.txt\"\n"
    "  close file \"log.txt\"\nend mouseUp\n";

TEST(CXStackCursor, TheWindowShowsTheToolAndScriptCursors) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null && command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "xdotool or x11-utils not installed";
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxcursor");
    FILE *file = std::fopen((dir.path + "/half.xbm").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(halfBits, file);
    std::fclose(file);
    ASSERT_TRUE(makeStack(dir.path, "Cursors",
                          {"set the rect of stack \"Cursors\" to \"0,0,300,200\"", "go stack \"Cursors\"",
                           "create image \"Shape\"",
                           "set the filename of image \"Shape\" to \"half.xbm\"",
                           "set the loc of image \"Shape\" to \"250,150\"", "create field \"Notes\"",
                           "set the rect of field \"Notes\" to \"150,20,290,60\""},
                          cursorScript))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Cursors.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Cursors *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const Window window = Window(std::strtoul(windowId(info).c_str(), nullptr, 0));

    Display *x = XOpenDisplay(server.display.c_str());
    ASSERT_NE(x, nullptr);
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(x, &eventBase, &errorBase)) {
        XCloseDisplay(x);
        GTEST_SKIP() << "the server has no XFixes";
    }
    const CursorPicture hand = glyphPicture(x, XC_hand1);
    const CursorPicture arrow = glyphPicture(x, XC_left_ptr);
    ASSERT_GT(hand.width, 0);
    ASSERT_FALSE(hand == arrow);
    CursorPicture seen;
    EXPECT_TRUE(showsCursor(x, window, hand, seen)) << "browse tool: " << seen.width << "x" << seen.height;
    // Over the unlocked field the I-beam, and the hand again outside it.
    const CursorPicture ibeam = glyphPicture(x, XC_xterm);
    EXPECT_TRUE(showsCursor(x, window, ibeam, seen, 200, 40)) << "over the field";
    EXPECT_TRUE(showsCursor(x, window, hand, seen)) << "off the field";

    // The clicks land apart, so that the second is no double click.
    auto click = [&](const char *count, const char *where) {
        const std::string command = "DISPLAY=" + server.display + " timeout 10 xdotool mousemove --window " +
                                    windowId(info) + " " + where + " click 1 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(waitForText(dir.path + "/log.txt", count)) << readFile(dir.path + "/engine.err");
    };
    click("1\n", "60 60");
    EXPECT_TRUE(showsCursor(x, window, halfBitsCursor(readFile(dir.path + "/hot.txt")), seen))
        << "image cursor: " << seen.width << "x" << seen.height << " hot " << seen.xhot << "," << seen.yhot;
    click("1\n2\n", "140 100");
    EXPECT_TRUE(showsCursor(x, window, arrow, seen)) << "pointer tool";
    XCloseDisplay(x);
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// --- In the engine: which cursor each state asks of the display

class CursorRecorder : public CXUIDC {
public:
    void setCursor(CXWindow window, CXCursor cursor) override { sent.push_back({window, cursor}); }
    std::vector<std::pair<CXWindow, CXCursor>> sent;
};

struct CursorState : ::testing::Test {
    CursorRecorder display;
    CXStack stack;
    CXUIDC *savedScreen = screen;
    CXStack *savedMouse = mouseStack;
    uint32_t savedTool = currentTool;
    CXCursor savedTable[CURSOR_COUNT];
    CXLockDisplay savedLock = lockDisplay;
    CXToolChangeHooks savedTools = toolChangeHooks;

    void SetUp() override {
        std::copy(cursorTable, cursorTable + CURSOR_COUNT, savedTable);
        for (uint32_t n = 0; n < CURSOR_COUNT; ++n) cursorTable[n] = 100 + n;
        screen = &display;
        stack.setWindow(7);
        stack.setMode(1);
    }
    void TearDown() override {
        std::copy(savedTable, savedTable + CURSOR_COUNT, cursorTable);
        screen = savedScreen;
        mouseStack = savedMouse;
        currentTool = savedTool;
        cursorBusy = false;
        scriptCursor = 0;
        customCursor = 0;
        ibeamCount = 0;
        lockDisplay = savedLock;
        toolChangeHooks = savedTools;
        stack.setWindow(0);
    }
    CXCursor last() const { return display.sent.empty() ? 0 : display.sent.back().second; }
};

TEST_F(CursorState, EachToolHasItsCursor) {
    struct Case {
        uint32_t tool;
        uint16_t mode;
        uint32_t ibeams;
        uint32_t cursor;
    } cases[] = {
        {T_BROWSE, 1, 0, 8},   {T_BROWSE, 1, 1, 9},   {T_TEXT, 1, 0, 8},     {T_BRUSH, 1, 0, 2},
        {T_BUCKET, 1, 0, 5},   {T_DROPPER, 1, 0, 10}, {T_ERASER, 1, 0, 4},   {T_HELP, 1, 0, 15},
        {T_PENCIL, 1, 0, 11},  {T_POINTER, 1, 0, 1},  {T_SPRAY, 1, 0, 3},    {T_BUTTON, 1, 0, 13},
        {T_OVAL, 1, 0, 13},    {T_SELECT, 1, 0, 13},
        // Outside an editable toplevel stack every tool browses, but help.
        {T_POINTER, 2, 0, 8},  {T_BRUSH, 3, 1, 9},    {T_HELP, 4, 0, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " mode " << c.mode);
        currentTool = c.tool;
        stack.setMode(c.mode);
        ibeamCount = c.ibeams;
        stack.resetCursor(true);
        ASSERT_FALSE(display.sent.empty());
        EXPECT_EQ(display.sent.back().first, 7u);
        EXPECT_EQ(last(), 100 + c.cursor);
    }
}

TEST_F(CursorState, BusyAndScriptCursorsOverrideTheTool) {
    currentTool = T_POINTER;
    cursorBusy = true;
    stack.resetCursor(true);
    EXPECT_EQ(last(), 106u);
    cursorBusy = false;
    scriptCursor = 14;
    stack.resetCursor(true);
    EXPECT_EQ(last(), 114u);
    // Above the built-in numbers the image-made cursor shows; without one,
    // the tool's.
    scriptCursor = 2001;
    customCursor = 555;
    stack.resetCursor(true);
    EXPECT_EQ(last(), 555u);
    customCursor = 0;
    stack.resetCursor(true);
    EXPECT_EQ(last(), 101u);
}

TEST_F(CursorState, AnUnchangedCursorIsSentOnlyWhenForced) {
    currentTool = T_BROWSE;
    stack.resetCursor(false);
    stack.resetCursor(false);
    EXPECT_EQ(display.sent.size(), 1u);
    stack.resetCursor(true);
    EXPECT_EQ(display.sent.size(), 2u);
    // Typing hides it; entering editable text shows the I-beam, leaving it
    // the hand; a count never goes below 0.
    stack.hideCursor();
    EXPECT_EQ(last(), 100u);
    stack.pushIbeamCursor();
    EXPECT_EQ(last(), 109u);
    stack.popIbeamCursor();
    stack.popIbeamCursor();
    EXPECT_EQ(ibeamCount, 0u);
    EXPECT_EQ(last(), 108u);
    // A stack without a window asks nothing.
    const size_t count = display.sent.size();
    stack.setWindow(0);
    stack.resetCursor(true);
    EXPECT_EQ(display.sent.size(), count);
}

// Choosing a tool and the busy cursor reset the cursor of the stack under
// the pointer through the hooks the start-up installs.
TEST_F(CursorState, ToolChangesAndTheBusyCursorReachTheMouseStack) {
    CXStack::installCursorHooks();
    mouseStack = &stack;
    currentTool = T_BROWSE;
    ASSERT_TRUE(toolChoose(nullptr, T_PENCIL, CXTextSpan()));
    EXPECT_EQ(last(), 111u);
    cursorSetBusy(nullptr, false);
    EXPECT_EQ(last(), 106u);
}

}  // namespace
