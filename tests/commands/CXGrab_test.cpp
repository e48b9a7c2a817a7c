// grab: a button whose mouseDown handler grabs it follows the pointer until
// the release, with real events on an X server; a target that is no
// control is refused.
#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

// Xlib's macros come after the test framework's headers.
#include "CXWindowTestSupport.h"

#include <string>

namespace {

// Checks the grammar of grab by table, then drives a real drag. In the second part one run builds
// and saves a stack and another shows it on a virtual X server, where a tool moves the pointer.
// The two processes and the test exchange what they saw through files in a temporary directory.
class GrabParse : public ScriptTest {};

TEST_F(GrabParse, Errors) {
    const CommandParseCase cases[] = {
        {CMD_GRAB, "button 1", ""},
        {CMD_GRAB, "me", ""},
        {CMD_GRAB, "", "147"},
    };
    expectParseCodes(parse, cases);
}

TEST(CXGrab, AGrabbedButtonFollowsThePointerUntilTheRelease) {
    // The test skips rather than fails on a machine that lacks the X server or the tools it
    // drives.
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null && command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "xdotool or x11-utils not installed";
    // With -noreset the server does not reset itself when its last client leaves, as happens
    // between the short-lived tools.
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxgrab");
    // The release may arrive as mouseUp or as mouseRelease, so both write the button's place to
    // the same file.
    const char *buttonScript = "on mouseDown\n  grab me\nend mouseDown\n"
                               "on mouseUp\n  put the loc of me into url \"file:loc.txt\"\nend mouseUp\n"
                               "on mouseRelease\n  put the loc of me into url \"file:loc.txt\"\nend mouseRelease\n";
    // The script has to be on disk before makeStack runs, because the build lines read it back
    // through a file url.
    FILE *file = std::fopen((dir.path + "/button.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(buttonScript, file);
    std::fclose(file);
    ASSERT_TRUE(makeStack(dir.path, "Grab",
                          {"set the rect of stack \"Grab\" to \"0,0,300,200\"", "go stack \"Grab\"",
                           "create button \"B\"", "set the rect of button \"B\" to \"20,20,80,50\"",
                           "put url \"file:button.txt\" into s", "set the script of button \"B\" to s",
                           "try", "  grab this card", "catch e", "  put item 1 of e into url \"file:card.txt\"",
                           "end try"}))
        << readFile(dir.path + "/err");
    // The build also tried to grab the card itself. Item 1 of the caught error is its code, 210,
    // so the refusal is an error a script can catch.
    EXPECT_EQ(readFile(dir.path + "/card.txt"), "210");
    CXEngineRun engine({"-d", server.display, "Grab.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Grab *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string w = windowId(info);
    // The button is pressed at 30,30, inside its rectangle 20,20,80,50. The pauses give the engine
    // time to start the grab and to see two separate moves before the release at 160,110.
    const std::string drag = "DISPLAY=" + server.display + " timeout 10 xdotool mousemove --window " + w +
                             " 30 30 sleep 0.3 mousedown 1 sleep 0.3 mousemove --window " + w +
                             " 130 90 sleep 0.3 mousemove --window " + w + " 160 110 sleep 0.3 mouseup 1";
    ASSERT_EQ(std::system(drag.c_str()), 0);
    // Held 10,10 into the button at 50,35: its centre moves by 130,80.
    EXPECT_TRUE(waitForText(dir.path + "/loc.txt", "180,115")) << readFile(dir.path + "/loc.txt");
    // The drag must not leave an error on the engine's output either.
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

}  // namespace
