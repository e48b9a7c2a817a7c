// Painting with real pointer events on a private Xvfb at depths 8, 16 and
// 24: the engine chooses the pencil, xdotool drags across the card, a key
// makes the stack save itself, and the saved image, read back here and
// exported, holds the stroke in the pen colour where the pointer went.
#include <gtest/gtest.h>

#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXOsFiles.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXUIDC.h"
#include "CXWindowTestSupport.h"
#include "ScriptTestSupport.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The keyDown handler writes saved.txt only after its save command has run, so a non-empty
// saved.txt tells the test that Paint.cx can be read.
const char *const stackScript =
    "on openStack\n"
    "  set the penColor to \"255,0,0\"\n"
    "  choose pencil tool\n"
    "end openStack\n"
    "on keyDown k\n"
    "  choose browse tool\n"
    "  save this stack\n"
    "  open file \"saved.txt\" for write\n"
    "  write \"saved\" to file \"saved.txt\"\n"
    "  close file \"saved.txt\"\n"
    "end keyDown\n";

// Polls every 50 ms for up to 15 seconds. An empty file counts as not yet written, so a file that
// has been opened but holds no text does not end the wait.
bool waitForText(const std::string &path) {
    const double deadline = xvfbSecondsNow() + 15.0;
    while (xvfbSecondsNow() < deadline) {
        if (!readFile(path).empty()) return true;
        usleep(50000);
    }
    return false;
}

// The saved stack's first image exported as a PPM: width, height and the
// 0xRRGGBB words.
struct Exported {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Pixels lie row by row: at width 300, the point 40,50 is index 50 * 300 + 40 = 15040. There
    // is no bounds check, so callers must compare width and height first.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The engine under test runs as its own process. This fixture gives the test process its own
// dispatcher, screen and stack ring, so that exportSaved can load the stack file the engine wrote.
class PaintWindow : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        dispatcher = new CXDispatch;
        screen = new CXUIDC;
        openStacks = new CXStackRing;
        noUiMode = true;
    }
    void TearDown() override {
        delete dispatcher;
        delete screen;
        delete openStacks;
        dispatcher = savedDispatcher;
        screen = savedScreen;
        openStacks = savedOpenStacks;
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        ScriptTest::TearDown();
    }
    // A failure before the header is parsed returns a width of 0, which the caller's width check
    // then reports.
    Exported exportSaved(const std::string &path, const std::string &dir) {
        Exported e;
        CXStream *in = osStreamOpen(path.c_str(), "r", true, false, 0);
        if (!in) return e;
        CXStack *stack = nullptr;
        const int status = dispatcher->readStackFile(path.c_str(), path.c_str(), in, stack);
        osStreamClose(in);
        if (status != 0 || !stack || !stack->getControls()) return e;
        CXImage *image = nullptr;
        for (CXObject *o : ringOf(stack->getControls()))
            if (o->getType() == CT_IMAGE) image = static_cast<CXImage *>(o);
        if (!image) return e;
        const std::string ppm = dir + "/export.ppm";
        CXStream *out = osStreamOpen(ppm.c_str(), "wb");
        if (!out) return e;
        const int written = image->exportPPM(out, nullptr);
        // Closed before the file is read back, so that bytes still held in a buffer are not
        // missed.
        osStreamClose(out);
        if (written != 0) return e;
        const std::string bytes = readFile(ppm);
        int maxValue = 0, consumed = 0;
        // %n stores the offset reached but is not counted in the result, so a full match returns
        // 3.
        if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &e.width, &e.height, &maxValue, &consumed) != 3) return e;
        // One whitespace byte separates the header from the pixels. For "P6\n300 200\n255\n",
        // consumed is 14 and the pixels start at 15.
        const size_t start = size_t(consumed) + 1;
        // A short file gives a fresh Exported, dropping the width and height already parsed into
        // e.
        if (bytes.size() < start + size_t(e.width) * size_t(e.height) * 3) return Exported();
        for (size_t i = 0; i < size_t(e.width) * size_t(e.height); ++i) {
            // The uint8_t cast stops sign extension: where char is signed, a 0xFF byte would
            // otherwise widen to 0xFFFFFFFF and spill over the other channels.
            const auto byte = [&](size_t k) { return uint32_t(uint8_t(bytes[start + 3 * i + k])); };
            e.pixels.push_back(byte(0) << 16 | byte(1) << 8 | byte(2));
        }
        return e;
    }

private:
    // These initialisers run when the fixture is constructed, before SetUp replaces the globals,
    // so they hold the values TearDown must put back.
    CXDispatch *savedDispatcher = dispatcher;
    CXUIDC *savedScreen = screen;
    CXStackRing *savedOpenStacks = openStacks;
};

TEST_F(PaintWindow, APencilDragIsSavedInThePenColourAtEveryDepth) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool not installed";
    for (const char *depth : {"8", "16", "24"}) {
        SCOPED_TRACE(depth);
        // Declared inside the loop, the server, directory and engine are new for each depth. They
        // are destroyed in reverse order, the engine first and the server last.
        CXXvfb server(std::string("640x480x") + depth, {"-noreset"});
        ASSERT_TRUE(server.running());
        CXTempDir dir("cxpaint");
        ASSERT_TRUE(makeStack(dir.path, "Paint", {"set the rect of stack \"Paint\" to \"100,100,400,300\""},
                              stackScript))
            << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, "Paint.cx"}, dir.path);
        const std::string info = waitForWindow(server.display, "Paint *");
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        const std::string window = windowId(info);
        // The pencil goes from 40,50 to 120,50 across the card.
        for (const std::string action : {"mousemove --window W 40 50", "mousedown 1", "mousemove --window W 80 50",
                                         "mousemove --window W 120 50", "mouseup 1", "key --window W s"}) {
            std::string command = action;
            // Swaps the placeholder W for the real window id. Actions without it, such as
            // "mousedown 1", are sent unchanged.
            const size_t at = command.find(" W ");
            if (at != std::string::npos) command.replace(at, 3, " " + window + " ");
            ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool " + command), 0) << command;
            // Gives the engine time to handle each event before the next arrives.
            usleep(150000);
        }
        ASSERT_TRUE(waitForText(dir.path + "/saved.txt")) << readFile(dir.path + "/engine.err");
        const Exported e = exportSaved(dir.path + "/Paint.cx", dir.path);
        // at() does not check its arguments, and the samples reach x = 120, so the width must be
        // at least 121.
        ASSERT_GT(e.width, 120) << readFile(dir.path + "/engine.err");
        ASSERT_GT(e.height, 50);
        for (int x : {40, 60, 80, 100, 120}) EXPECT_EQ(e.at(x, 50), 0xFF0000u) << "on the stroke at " << x;
        // Five pixels above and below the line must not be red, so a fill or a very thick stroke
        // would fail.
        for (int y : {45, 55}) EXPECT_NE(e.at(80, y), 0xFF0000u) << "off the stroke at " << y;
    }
}

}  // namespace
