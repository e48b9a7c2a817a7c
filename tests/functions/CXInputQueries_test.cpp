// The keyboard and mouse queries on a real X server: a handler of the stack
// reports them five times a second while xdotool moves the pointer, holds
// keys and buttons; the report follows.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <cstdlib>
#include <string>

namespace {

// openCard starts the cycle and each probe schedules the next one, so the state file keeps being
// rewritten with one line of nine fields. The bar separates them because the mouse position and
// the color contain commas themselves. The fourth field compares two key queries with each other,
// and every case expects true there.
const char *const probeScript =
    "on openCard\n  send \"probe\" to me in 5 ticks\nend openCard\n"
    "on probe\n"
    "  put the mouseLoc & \"|\" & the shiftKey & \"|\" & the optionKey & \"|\" & (the commandKey is the controlKey)"
    " & \"|\" & mouse(1) & \"|\" & the mouse & \"|\" & the mouseStack & \"|\" & the mouseControl"
    " & \"|\" & the mouseColor into url \"file:state.txt\"\n"
    "  send \"probe\" to me in 5 ticks\n"
    "end probe\n";

// The cases build on each other: the pointer, keys and buttons stay as the previous row left them,
// so the rows can't be reordered or run alone. The window's corner is at 40,30, which is why the
// last row's absolute 10,100 is reported as -30,70.
TEST(CXInputQueries, FollowThePointerKeysAndButtons) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null && command -v xwininfo >/dev/null") != 0)
        GTEST_SKIP() << "xdotool or x11-utils not installed";
    // Without -noreset the X server resets itself when its last client disconnects. The server is
    // declared before the engine, so it is destroyed after it.
    CXXvfb server("640x480x24", {"-noreset"});
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxinputq");
    // The red card and the blue field make the reported color tell which of them is under the
    // pointer; 250,40 lies inside the field's rectangle of 200,20,290,60.
    ASSERT_TRUE(makeStack(dir.path, "Probe",
                          {"set the rect of stack \"Probe\" to \"40,30,340,230\"", "go stack \"Probe\"",
                           "set the backColor of this card to \"255,0,0\"", "create field \"Notes\"",
                           "set the rect of field \"Notes\" to \"200,20,290,60\"",
                           "set the backColor of field \"Notes\" to \"0,0,255\""},
                          probeScript))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Probe.cx"}, dir.path);
    // The window has to exist before the pointer can be moved relative to it; its id is taken from
    // this text.
    const std::string info = waitForWindow(server.display, "Probe *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    auto xdotool = [&](const std::string &arguments) {
        const std::string command = "DISPLAY=" + server.display + " timeout 10 xdotool " + arguments + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    };
    const std::string w = windowId(info);
    struct Case {
        const char *what;
        std::string actions;
        const char *state;
    } cases[] = {
        {"over the card", "mousemove --window " + w + " 30 45", "30,45|up|up|true|up|up|Probe||255,0,0"},
        {"shift held", "keydown shift", "30,45|down|up|true|up|up|Probe||255,0,0"},
        {"alt held too", "keydown alt", "30,45|down|down|true|up|up|Probe||255,0,0"},
        {"keys released, button 1 held", "keyup alt keyup shift mousedown 1",
         "30,45|up|up|true|down|down|Probe||255,0,0"},
        {"released over the field", "mouseup 1 mousemove --window " + w + " 250 40",
         "250,40|up|up|true|up|up|Probe|control 1|0,0,255"},
        // Left of the window the position is negative; no stack is under
        // the pointer then.
        {"outside the window", "mousemove 10 100", "-30,70|up|up|true|up|up|||0,0,0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A failed action would leave the wrong state for all later rows, so the test stops here,
        // while a wrong report lets it go on. The report comes from the handler's timer, not from
        // the action, hence the wait for the text.
        ASSERT_TRUE(xdotool(c.actions));
        EXPECT_TRUE(waitForText(dir.path + "/state.txt", c.state)) << readFile(dir.path + "/state.txt");
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

}  // namespace
