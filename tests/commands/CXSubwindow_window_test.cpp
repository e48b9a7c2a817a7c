// Each window mode opens the stack's window with the hints a window manager
// reads, as xprop and xwininfo see them on a private Xvfb without a window
// manager: no mode waits for one.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>
#include <vector>

namespace {

struct ModeCase {
    const char *command;
    std::vector<std::string> present;  // lines xprop or xwininfo print
    std::vector<std::string> absent;
};

TEST(CXSubwindowWindow, EachModeSetsTheHintsAWindowManagerReads) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null && command -v xprop >/dev/null") != 0)
        GTEST_SKIP() << "x11-utils not installed";
    CXXvfb server("800x600x24");
    ASSERT_TRUE(server.running());
    const std::vector<ModeCase> cases = {
        {"toplevel", {"Override Redirect State: no"}, {"WM_TRANSIENT_FOR", "program specified maximum size: 200 by 100"}},
        {"modeless", {"Override Redirect State: no"}, {"WM_TRANSIENT_FOR", "program specified maximum size: 200 by 100"}},
        // A palette keeps its size.
        {"palette",
         {"program specified minimum size: 200 by 100", "program specified maximum size: 200 by 100",
          "Override Redirect State: no"},
         {"WM_TRANSIENT_FOR"}},
        // A modal dialog belongs to the stack it was opened from.
        {"modal", {"WM_TRANSIENT_FOR(WINDOW): window id #", "Override Redirect State: no"}, {}},
        // A menu is placed by the engine, past the window manager.
        {"popup", {"Override Redirect State: yes"}, {"WM_TRANSIENT_FOR"}},
        {"pulldown", {"Override Redirect State: yes"}, {"WM_TRANSIENT_FOR"}},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.command);
        CXTempDir dir("cxmode");
        const std::string script = "on openStack\n  global gOpened\n  if gOpened is not empty then exit openStack\n"
                                   "  put true into gOpened\n  send \"openSub\" to me in 200 milliseconds\n"
                                   "end openStack\n"
                                   "on openSub\n  " + std::string(c.command) + " stack \"Sub\"\nend openSub\n";
        ASSERT_TRUE(makeStack(dir.path, "Main",
                              {"set the rect of stack \"Main\" to \"50,50,350,250\"", "create stack \"Sub\"",
                               "set the rect of stack \"Sub\" to \"400,300,600,400\"",
                               "set the label of stack \"Sub\" to \"Sub Window\"",
                               "set the mainStack of stack \"Sub\" to \"Main\""},
                              script))
            << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, "Main.cx"}, dir.path);
        const std::string info = waitForWindow(server.display, "Sub Window");
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        const std::string id = windowId(info);
        const std::string seen = capture("xprop -display " + server.display + " -id " + id) +
                                 capture("xwininfo -display " + server.display + " -id " + id);
        for (const std::string &line : c.present) EXPECT_NE(seen.find(line), std::string::npos) << line << "\n" << seen;
        for (const std::string &line : c.absent) EXPECT_EQ(seen.find(line), std::string::npos) << line << "\n" << seen;
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

}  // namespace
