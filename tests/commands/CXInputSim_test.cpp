// The input simulation commands: their parse errors by table, and on a real
// X server the clicks and keys they make reach the handlers through the
// same road as the user's, with the right positions and keys.
#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

// Xlib's macros come after the test framework's headers.
#include "CXWindowTestSupport.h"

#include <string>

namespace {

// Checks the grammar of click, drag, type, focus, beep and move by table, then lets a stack click
// and type into its own window on a virtual X server. Its handlers append what they receive to a
// log file, and the test waits for that file to hold the expected lines in order.
class InputSimParse : public ScriptTest {};

TEST_F(InputSimParse, Errors) {
    // The code depends on where the words stop: "click 10,10" lacks "at" and gives 43, "click at"
    // lacks the point and gives 42. Beep takes its count as an option, so it parses with no words,
    // while type and focus do not.
    const CommandParseCase cases[] = {
        {CMD_CLICK, "at 10,10", ""},
        {CMD_CLICK, "with button 2 at 10,10 with shiftKey", ""},
        {CMD_CLICK, "button at 1,1", "41"},
        {CMD_CLICK, "10,10", "43"},
        {CMD_CLICK, "at", "42"},
        {CMD_DRAG, "from 1,1 to 5,5 with optionKey, shiftKey", ""},
        {CMD_DRAG, "button from 1,1 to 2,2", "77"},
        {CMD_DRAG, "to 1,1", "80"},
        {CMD_DRAG, "from", "79"},
        {CMD_DRAG, "from 1,1 5,5", "81"},
        {CMD_DRAG, "from 1,1 to", "78"},
        {CMD_TYPE, "\"abc\" with commandKey", ""},
        {CMD_TYPE, "", "403"},
        {CMD_FOCUS, "on field 1", ""},
        {CMD_FOCUS, "", "121"},
        {CMD_BEEP, "", ""},
        {CMD_BEEP, "3", ""},
        {CMD_MOVE, "button 1 to 100,100 in 1 second", ""},
        {CMD_MOVE, "button 1 from 1,1 to 5,5 without waiting", ""},
        {CMD_MOVE, "button 1 relative 10,0 without messages", ""},
        {CMD_MOVE, "button 1 at 1,1", "232"},
        {CMD_MOVE, "button 1 to", "229"},
        {CMD_MOVE, "button 1 to 1,1 without fuss", "231"},
    };
    expectParseCodes(parse, cases);
}

// The stack's script clicks and types into its own window once it opens.
const char *const simScript =
    "on openCard\n  send \"act\" to me in 10 ticks\nend openCard\n"
    "on act\n  click at 30,40\n  click button 3 at 200,150 with shiftKey\n  type \"hi\" & return\nend act\n"
    "on logIt what\n  open file \"log.txt\" for append\n  write what & return to file \"log.txt\"\n"
    "  close file \"log.txt\"\nend logIt\n"
    "on mouseDown b\n  logIt \"down\" && b && the short name of the target\nend mouseDown\n"
    "on mouseUp b\n  logIt \"up\" && b && the short name of the target\nend mouseUp\n"
    "on keyDown k\n  logIt \"key\" && k\nend keyDown\n"
    "on returnKey\n  logIt \"return\"\nend returnKey\n";

// The stack's openCard only schedules act, 10 ticks later, so the simulated input is made after
// that handler has ended. Because logIt opens, appends and closes the file for each message, the
// lines stand in the order in which the messages arrived.
TEST(CXInputSim, ClicksAndKeysReachTheHandlersOnTheServer) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null") != 0) GTEST_SKIP() << "x11-utils not installed";
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxinputsim");
    // The stack has no controls, so both clicks land on the card. Naming it gives the handlers a
    // known short name of the target to log. The window is 300 by 200, so both 30,40 and 200,150
    // lie inside it.
    ASSERT_TRUE(makeStack(dir.path, "Sim",
                          {"set the rect of stack \"Sim\" to \"50,50,350,250\"", "go stack \"Sim\"",
                           "set the name of this card to \"Home\""},
                          simScript))
        << readFile(dir.path + "/err");
    // The engine is started in the temporary directory, which is where the script's plain
    // "log.txt" ends up.
    CXEngineRun engine({"-d", server.display, "Sim.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Sim *").empty()) << readFile(dir.path + "/engine.err");
    // A click gives a down and an up with its button number. Typing "hi" and a return gives two
    // keyDown messages and then returnKey instead of a third keyDown. The file grows while the
    // engine runs, so the test waits for the text rather than reading once.
    EXPECT_TRUE(waitForText(dir.path + "/log.txt",
                            "down 1 Home\nup 1 Home\ndown 3 Home\nup 3 Home\nkey h\nkey i\nreturn\n"))
        << readFile(dir.path + "/log.txt");
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

}  // namespace
