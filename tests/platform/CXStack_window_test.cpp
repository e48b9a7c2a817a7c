// `cx -d DISPLAY stack.cx` opens the stack in a real window: its title,
// geometry and window-manager hints as xwininfo and xprop see them on a
// private Xvfb with no window manager.
#include <gtest/gtest.h>

#include "CXTestFiles.h"
#include "CXXvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Output of a shell command (run with a time limit), empty when it failed.
std::string capture(const std::string &command) {
    std::string out;
    FILE *pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "";
}

// Makes the stack file dir/NAME.cx with a headless run of cx: the stack is
// created, the setup lines run, and it is saved.
bool makeStack(const std::string &dir, const std::string &name, const std::vector<std::string> &setup) {
    std::string script = "on startUp\n  create stack \"" + name + "\"\n";
    for (const std::string &line : setup) script += "  " + line + "\n";
    script += "  save stack \"" + name + "\" as \"" + dir + "/" + name + ".cx\"\nend startUp\n";
    const std::string scriptPath = dir + "/make.cxs";
    FILE *file = std::fopen(scriptPath.c_str(), "w");
    if (!file) return false;
    std::fputs(script.c_str(), file);
    std::fclose(file);
    return runCommandIn(dir, std::string(CX_BINARY) + " make.cxs") == 0;
}

// The engine running in the background until the test ends it by its pid.
struct Engine {
    Engine(const std::vector<std::string> &args, const std::string &dir) {
        pid = fork();
        if (pid != 0) return;
        int out = open((dir + "/engine.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<std::string> all = {CX_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(CX_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    ~Engine() { endChild(pid); }
    pid_t pid = -1;
};

// xwininfo of the window with that title, once it exists (at most 30 s).
std::string waitForWindow(const std::string &display, const std::string &title) {
    const double deadline = xvfbSecondsNow() + 30.0;
    while (xvfbSecondsNow() < deadline) {
        std::string info = capture("xwininfo -display " + display + " -name '" + title + "'");
        if (info.find("IsViewable") != std::string::npos) return info;
        usleep(50000);
    }
    return "";
}

// The number after "label:" on its line of xwininfo's report.
int infoNumber(const std::string &info, const std::string &label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -99999 : std::atoi(info.c_str() + at + label.size());
}

std::string windowId(const std::string &info) {
    size_t at = info.find("Window id: ");
    if (at == std::string::npos) return "";
    at += 11;
    return info.substr(at, info.find(' ', at) - at);
}

struct WindowCase {
    const char *name;
    std::vector<std::string> setup;   // "S" stands for the stack
    std::vector<std::string> options; // before -d
    const char *title;
    int x, y, width, height;
    std::vector<std::string> properties;  // lines xprop prints
};

std::string expand(std::string line, const std::string &name) {
    const std::string stack = "stack \"" + name + "\"";
    for (size_t at; (at = line.find("S!")) != std::string::npos;) line.replace(at, 2, stack);
    return line;
}

TEST(CXStackWindow, OpensInAWindowWithItsTitleGeometryAndHints) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null && command -v xprop >/dev/null") != 0)
        GTEST_SKIP() << "x11-utils not installed";
    CXXvfb server("800x600x24");
    ASSERT_TRUE(server.running());
    const std::vector<WindowCase> cases = {
        {"Demo", {"set the rect of S! to \"100,120,500,420\""}, {}, "Demo *", 100, 120, 400, 300,
         {"WM_NAME(STRING) = \"Demo *\"", "WM_CLASS(STRING) = \"Demo\", \"Corvenax\"",
          "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW, _MOTIF_WM_MESSAGES, WM_TAKE_FOCUS",
          "program specified minimum size: 32 by 32", "program specified maximum size: 800 by 600",
          "Client accepts input or input focus: False", "Initial state is Normal State.",
          "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x3e, 0x7c, 0x0",
          "_OL_DECOR_ADD(ATOM) = _OL_DECOR_RESIZE, _OL_DECOR_HEADER, _OL_DECOR_CLOSE"}},
        // A stack that is not resizable tells the window manager so: its
        // minimum and maximum sizes are its size.  Two cards: the number.
        {"Fixed", {"set the resizable of S! to false", "set the rect of S! to \"10,40,210,140\"",
                   "go S!", "create card", "go card 1"},
         {}, "Fixed (1) *", 10, 40, 200, 100,
         {"WM_NAME(STRING) = \"Fixed (1) *\"", "program specified minimum size: 200 by 100",
          "program specified maximum size: 200 by 100", "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x7, 0x2c, 0x3a, 0x0",
          "_OL_DECOR_DEL(ATOM) = _OL_DECOR_RESIZE"}},
        // The label is the title; with -p the window takes no part in
        // WM_TAKE_FOCUS and accepts the input focus.
        {"Named", {"set the label of S! to \"Hello There\"", "set the rect of S! to \"50,60,250,160\""},
         {"-p"}, "Hello There", 50, 60, 200, 100,
         {"WM_CLASS(STRING) = \"Named\", \"Corvenax\"", "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW\n",
          "Client accepts input or input focus: True"}},
        // A rectangle past the screen's edges is moved onto it.
        {"Edge", {"set the rect of S! to \"700,500,900,700\""}, {}, "Edge *", 600, 400, 200, 200, {}},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxwin");
        std::vector<std::string> setup;
        for (const std::string &line : c.setup) setup.push_back(expand(line, c.name));
        ASSERT_TRUE(makeStack(dir.path, c.name, setup)) << readFile(dir.path + "/err");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-d", server.display, std::string(c.name) + ".cx"});
        Engine engine(args, dir.path);
        const std::string info = waitForWindow(server.display, c.title);
        ASSERT_FALSE(info.empty()) << readFile(dir.path + "/engine.err");
        EXPECT_EQ(infoNumber(info, "Absolute upper-left X:"), c.x);
        EXPECT_EQ(infoNumber(info, "Absolute upper-left Y:"), c.y);
        EXPECT_EQ(infoNumber(info, "Width:"), c.width);
        EXPECT_EQ(infoNumber(info, "Height:"), c.height);
        const std::string props = capture("xprop -display " + server.display + " -id " + windowId(info));
        for (const std::string &line : c.properties) EXPECT_NE(props.find(line), std::string::npos) << line << "\n" << props;
        // No X error or other complaint on the way.
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

TEST(CXStackWindow, ADisplayThatCannotBeOpenedEndsTheStart) {
    std::string gone;
    {
        CXXvfb server("320x200x24");
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
        ASSERT_TRUE(server.running());
        gone = server.display;
    }
    CXTempDir dir("cxwin");
    ASSERT_TRUE(makeStack(dir.path, "Lone", {}));
    const int status = runCommandIn(dir.path, std::string(CX_BINARY) + " -d " + gone + " Lone.cx");
    EXPECT_NE(status, 0);
    EXPECT_NE(readFile(dir.path + "/err").find("Can't open display " + gone), std::string::npos)
        << readFile(dir.path + "/err");
}

}  // namespace
