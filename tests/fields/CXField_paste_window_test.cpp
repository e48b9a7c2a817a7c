// The middle button on an X server: a release over an unlocked field puts
// the text of the PRIMARY selection (owned by xclip) where the pointer is;
// a locked field and a stack that may not be changed keep their text.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>
#include <vector>

namespace {

// A click of button 1 on the card writes the field's text to state.txt.
const char *const stackScript =
    "on mouseUp which\n"
    "  if which is not 1 then exit mouseUp\n"
    "  open file \"state.txt\" for write\n"
    "  write field \"F\" to file \"state.txt\"\n"
    "  close file \"state.txt\"\n"
    "end mouseUp\n";

// xclip owning PRIMARY with the text of a file, until the test ends it.
struct Xclip {
    Xclip(const std::string &display, const std::string &file) {
        pid = fork();
        if (pid == 0) {
            int in = open(file.c_str(), O_RDONLY);
            int null = open("/dev/null", O_RDWR);
            dup2(in, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("xclip", "xclip", "-quiet", "-display", display.c_str(), "-selection", "primary",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~Xclip() { endChild(pid); }
    pid_t pid = -1;
};

bool writeFile(const std::string &path, const std::string &text) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return true;
}

}  // namespace

TEST(FieldPasteWindow, MiddleButtonPastesThePrimarySelection) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null && command -v xclip >/dev/null") != 0)
        GTEST_SKIP() << "xdotool or xclip not installed";
    const std::string longer(40, 'q');
    const struct Case {
        const char *name;
        std::vector<std::string> setup;
        std::string primary;
        const char *point;      // where the middle button goes, in the window
        std::string expected;   // the field's text after
        const char *title;      // of the stack's window
    } cases[] = {
        // Right of the first line: the text goes at its end.
        {"EndOfLine", {}, "PASTE", "250 20", "first linePASTE\nsecond", "EndOfLine *"},
        // Below the last line: at the end of the text.
        {"BelowTheText", {}, "PASTE", "150 100", "first line\nsecondPASTE", "BelowTheText *"},
        // Longer than a typed paste, and with a line end.
        {"Longer", {}, longer + "\nmore", "250 20", "first line" + longer + "\nmore\nsecond", "Longer *"},
        {"Locked", {"set the lockText of field \"F\" to true"}, "PASTE", "250 20", "first line\nsecond", "Locked *"},
        // Shown read-only: its title has no star.
        {"CantModify", {"set the cantModify of stack \"CantModify\" to true"}, "PASTE", "250 20",
         "first line\nsecond", "CantModify"},
    };
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxfieldpaste");
        const std::string stack = "stack \"" + std::string(c.name) + "\"";
        std::vector<std::string> setup = {"set the rect of " + stack + " to \"100,100,400,300\"", "go " + stack,
                                          "create field \"F\"", "set the rect of field \"F\" to \"10,10,290,120\"",
                                          "put \"first line\" & return & \"second\" into field \"F\""};
        setup.insert(setup.end(), c.setup.begin(), c.setup.end());
        ASSERT_TRUE(makeStack(dir.path, c.name, setup, stackScript)) << readFile(dir.path + "/err");
        ASSERT_TRUE(writeFile(dir.path + "/primary.txt", c.primary));
        Xclip owner(server.display, dir.path + "/primary.txt");
        // The selection is served before the engine asks for it.
        const double deadline = xvfbSecondsNow() + 10.0;
        while (capture("env DISPLAY=" + server.display + " xclip -o -selection primary") != c.primary &&
               xvfbSecondsNow() < deadline)
            usleep(50000);
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        const std::string info = waitForWindow(server.display, c.title);
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        const std::string window = windowId(info);
        const std::string xdotool = "env DISPLAY=" + server.display + " xdotool ";
        ASSERT_EQ(runCommandIn(dir.path, xdotool + "mousemove --window " + window + " " + c.point +
                                             " click 2 sleep 0.5 mousemove --window " + window + " 150 170 click 1"),
                  0);
        EXPECT_TRUE(waitForText(dir.path + "/state.txt", c.expected)) << readFile(dir.path + "/state.txt");
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}
