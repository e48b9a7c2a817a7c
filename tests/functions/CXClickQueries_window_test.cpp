// The click queries after real clicks on a field on an X server: the word,
// character, line and field under each click, named as the engine names
// the field, as a mouseDown handler reads them.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>

namespace {

TEST(ClickQueriesWindow, ClicksOnAFieldAnswerTheTextUnderThem) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxclick");
    // Each mouseDown appends one line of answers to clicked.txt.
    const std::string handler =
        "on mouseDown\n"
        "  open file \"clicked.txt\" for append\n"
        "  write the clickText & \"|\" & the clickChar & \"|\" & the clickChunk & \"|\" & the clickLine & \"|\" & "
        "the clickField & \"|\" & (the clickLoc = the clickH & \",\" & the clickV) & return to file \"clicked.txt\"\n"
        "  close file \"clicked.txt\"\n"
        "end mouseDown\n";
    // A card field after a background field, so that "field 1" would name
    // the other one.
    ASSERT_TRUE(makeStack(dir.path, "Clicks",
                          {"set the rect of stack \"Clicks\" to \"100,100,400,300\"", "go stack \"Clicks\"",
                           "create background \"Paper\"", "create field \"Back\" in background \"Paper\"",
                           "set the rect of field \"Back\" to \"10,150,290,190\"", "create field \"F\"",
                           "set the rect of field \"F\" to \"10,10,290,120\"",
                           "put \"HHHH WWWW\" & return & \"second line\" into field \"F\""},
                          handler))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Clicks.cx"}, dir.path);
    const std::string info = waitForWindow(server.display, "Clicks *");
    ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
    struct Click {
        int x, y;
        const char *line;
    } clicks[] = {
        // The first character of the first line: the field's text starts at
        // x 18 (border, margin) and its first line at y 14.
        {19, 20, "HHHH|H|char 1 to 4 of card field 1|line 1 of card field 1|card field 1|true\n"},
        // The first word of the second line.
        {20, 44, "second|s|char 11 to 16 of card field 1|line 2 of card field 1|card field 1|true\n"},
        // Below the text: nothing there, but the field was clicked.
        {20, 110, "||||card field 1|true\n"},
    };
    std::string expected;
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(runCommandIn(dir.path, "env DISPLAY=" + server.display + " xdotool mousemove --window " +
                                             windowId(info) + " " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                             " click 1"),
                  0);
        expected += c.line;
        EXPECT_TRUE(waitForText(dir.path + "/clicked.txt", expected)) << readFile(dir.path + "/clicked.txt");
    }
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

} // namespace
