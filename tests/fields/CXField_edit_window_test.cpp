// Editing a field on an X server with real events (xdotool): a click places
// the caret, typed keys insert, Backspace deletes, Shift-Home selects, cut
// and paste move text, a double click selects a word and Delete removes it.
// After every key and every selection the field's handlers write its text
// and the selected text to a file.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>

namespace {

const char *const fieldScript =
    "on rawKeyUp\n  note\n  pass rawKeyUp\nend rawKeyUp\n"
    "on selectionChanged\n  note\nend selectionChanged\n"
    "on note\n  open file \"state.txt\" for write\n"
    "  write field \"F\" & \"|\" & the selectedText to file \"state.txt\"\n"
    "  close file \"state.txt\"\nend note\n";

bool writeScript(const std::string &dir) {
    FILE *file = std::fopen((dir + "/field-script.txt").c_str(), "w");
    if (!file) return false;
    std::fputs(fieldScript, file);
    std::fclose(file);
    return true;
}

}  // namespace

TEST(FieldEditWindow, RealKeysAndClicksEditTheText) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxfieldedit");
    ASSERT_TRUE(writeScript(dir.path));
    ASSERT_TRUE(makeStack(dir.path, "Edit",
                          {"set the rect of stack \"Edit\" to \"100,100,400,300\"", "go stack \"Edit\"",
                           "create field \"F\"", "set the rect of field \"F\" to \"10,10,290,120\"",
                           "put \"HHHH WWWW\" & return & \"second line\" into field \"F\"",
                           "set the script of field \"F\" to url \"file:field-script.txt\""}))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Edit.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Edit *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    const std::string window = windowId(info);
    const struct Step {
        const char *what;
        std::string commands;   // xdotool commands
        const char *state;      // the field's text, "|", the selected text
    } steps[] = {
        // Right of the first line: the caret goes to its end.
        {"click and type", "mousemove --window " + window + " 250 20 click 1 sleep 0.3 type --delay 50 ' ok'",
         "HHHH WWWW ok\nsecond line|"},
        {"backspace", "key --delay 50 BackSpace BackSpace", "HHHH WWWW \nsecond line|"},
        {"shift-home selects", "key shift+Home", "HHHH WWWW \nsecond line|HHHH WWWW "},
        {"cut", "key ctrl+x", "\nsecond line|"},
        {"paste at the end", "key ctrl+End ctrl+v", "\nsecond lineHHHH WWWW |"},
        // The first word of the second line.
        {"double click", "mousemove --window " + window + " 22 44 click --repeat 2 --delay 40 1",
         "\nsecond lineHHHH WWWW |second"},
        {"delete the word", "key Delete", "\n lineHHHH WWWW |"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool " + s.commands), 0);
        EXPECT_TRUE(waitForText(dir.path + "/state.txt", s.state)) << readFile(dir.path + "/state.txt");
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
