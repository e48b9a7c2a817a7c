// A HyperCard stack named as the first file on a display opens in a window
// of its own, as a stack file of the engine does.
#include <gtest/gtest.h>

// After gtest, whose None the X headers would shadow.
#include "CXWindowTestSupport.h"

#include <sys/stat.h>

#include <string>

namespace {

std::string hyperCardStack() {
    for (const char *up : {"/../shared/testdata/hypercard", "/../../shared/testdata/hypercard"}) {
        const std::string path = std::string(CX_SOURCE_DIR) + up + "/TestBitmap.stack";
        struct stat st;
        if (stat(path.c_str(), &st) == 0) return path;
    }
    return std::string();
}

TEST(CXHcConvertWindow, AHyperCardStackOpensInAWindow) {
    if (!xvfbInstalled() || std::system("command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or x11-utils not installed";
    const std::string source = hyperCardStack();
    if (source.empty()) GTEST_SKIP() << "the HyperCard test stacks are not there";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxhcwindow");
    ASSERT_EQ(runCommandIn(dir.path, "cp '" + source + "' TestBitmap.stack"), 0);
    CXEngineRun engine({"-d", server.display, "TestBitmap.stack"}, dir.path);
    const std::string info = waitForWindow(server.display, "TestBitmap.stack *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    // The card size of the HyperCard stack.
    EXPECT_EQ(infoNumber(info, "Width:"), 512);
    EXPECT_EQ(infoNumber(info, "Height:"), 342);
}

}  // namespace
