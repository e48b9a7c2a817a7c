// A HyperCard stack named as the first file on a display opens in a window
// of its own, as a stack file of the engine does: each of the real test
// stacks, TestBitmap at its card size.
#include <gtest/gtest.h>

// After gtest, whose None the X headers would shadow.
#include "CXWindowTestSupport.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The directory of the HyperCard test stacks, or empty.
std::string hyperCardDir() {
    for (const char *up : {"/../shared/testdata/hypercard", "/../../shared/testdata/hypercard"}) {
        const std::string path = std::string(CX_SOURCE_DIR) + up;
        struct stat st;
        if (stat((path + "/TestBitmap.stack").c_str(), &st) == 0) return path;
    }
    return std::string();
}

std::vector<std::string> stackFiles(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".stack") == 0) names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// xwininfo of the stack's window once it shows: its title has the card
// number when the stack has more than one card.  Empty after 30 s.
std::string waitForStackWindow(const std::string &display, const std::string &name) {
    const double deadline = xvfbSecondsNow() + 30.0;
    while (xvfbSecondsNow() < deadline) {
        for (const std::string &title : {name + " *", name + " (1) *"}) {
            std::string info = capture("xwininfo -display " + display + " -name '" + title + "'");
            if (info.find("IsViewable") != std::string::npos) return info;
        }
        usleep(50000);
    }
    return "";
}

TEST(CXHcConvertWindow, EveryHyperCardStackOpensInAWindow) {
    if (!xvfbInstalled() || std::system("command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or x11-utils not installed";
    const std::string source = hyperCardDir();
    if (source.empty()) GTEST_SKIP() << "the HyperCard test stacks are not there";
    const std::vector<std::string> stacks = stackFiles(source);
    EXPECT_GE(stacks.size(), 22u);
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    for (const std::string &name : stacks) {
        SCOPED_TRACE(name);
        CXTempDir dir("cxhcwindow");
        ASSERT_EQ(runCommandIn(dir.path, "cp '" + source + "/" + name + "' '" + name + "'"), 0);
        CXEngineRun engine({"-d", server.display, name}, dir.path);
        const std::string info = waitForStackWindow(server.display, name);
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        if (name == "TestBitmap.stack") {
            // The card size of the HyperCard stack.
            EXPECT_EQ(infoNumber(info, "Width:"), 512);
            EXPECT_EQ(infoNumber(info, "Height:"), 342);
        }
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

}  // namespace
