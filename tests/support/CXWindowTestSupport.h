// Helpers of the tests that run the engine on a private X server and look
// at its windows from outside (xwininfo, xprop).  Every wait is bounded.
#pragma once

#include "CXTestFiles.h"
#include "CXXvfb.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Output of a shell command (run with a time limit), empty when it failed.
inline std::string capture(const std::string &command) {
    std::string out;
    FILE *pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "";
}

// Makes the stack file dir/NAME.cx with a headless run of cx: the stack is
// created, given the script (when not empty), the setup lines run, and it is
// saved.
inline bool makeStack(const std::string &dir, const std::string &name, const std::vector<std::string> &setup,
                      const std::string &stackScript = "") {
    const std::string stack = "stack \"" + name + "\"";
    std::string script = "on startUp\n  create " + stack + "\n";
    if (!stackScript.empty()) {
        FILE *file = std::fopen((dir + "/stack-script.txt").c_str(), "w");
        if (!file) return false;
        std::fputs(stackScript.c_str(), file);
        std::fclose(file);
        script += "  open file \"stack-script.txt\" for read\n  read from file \"stack-script.txt\" until eof\n"
                  "  close file \"stack-script.txt\"\n  set the script of " + stack + " to it\n";
    }
    for (const std::string &line : setup) script += "  " + line + "\n";
    script += "  save " + stack + " as \"" + dir + "/" + name + ".cx\"\nend startUp\n";
    const std::string scriptPath = dir + "/make.cxs";
    FILE *file = std::fopen(scriptPath.c_str(), "w");
    if (!file) return false;
    std::fputs(script.c_str(), file);
    std::fclose(file);
    return runCommandIn(dir, std::string(CX_BINARY) + " make.cxs") == 0;
}

// The engine running in the background until the test ends it by its pid.
struct CXEngineRun {
    CXEngineRun(const std::vector<std::string> &args, const std::string &dir) {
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
    ~CXEngineRun() { endChild(pid); }
    // Waits up to seconds for the engine to end by itself: its exit status,
    // -1 when a signal ended it, -2 when it is still running.
    int waitExit(double seconds) {
        int status = 0;
        if (!waitChild(pid, seconds, &status)) return -2;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
};

// xwininfo of the window with that title, once it exists (at most 30 s).
inline std::string waitForWindow(const std::string &display, const std::string &title) {
    const double deadline = xvfbSecondsNow() + 30.0;
    while (xvfbSecondsNow() < deadline) {
        std::string info = capture("xwininfo -display " + display + " -name '" + title + "'");
        if (info.find("IsViewable") != std::string::npos) return info;
        usleep(50000);
    }
    return "";
}

// The number after "label:" on its line of xwininfo's report.
inline int infoNumber(const std::string &info, const std::string &label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -99999 : std::atoi(info.c_str() + at + label.size());
}

inline std::string windowId(const std::string &info) {
    size_t at = info.find("Window id: ");
    if (at == std::string::npos) return "";
    at += 11;
    return info.substr(at, info.find(' ', at) - at);
}

// Whether the file holds exactly the text within 10 seconds.
inline bool waitForText(const std::string &path, const std::string &text) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        if (readFile(path) == text) return true;
        usleep(20000);
    }
    return false;
}

// The "R G B" text of one pixel of the window as xwd grabs it, empty when
// it cannot be read.
inline std::string windowPixel(const std::string &display, const std::string &window, int x, int y) {
    const std::string grabbed = capture("xwd -silent -display " + display + " -id " + window +
                                        " | xwdtopnm 2>/dev/null | pnmcut -left " + std::to_string(x) + " -top " +
                                        std::to_string(y) + " -width 1 -height 1 | pnmtoplainpnm");
    char magic[3] = {};
    int width = 0, height = 0, maxValue = 0, r = -1, g = -1, b = -1;
    if (std::sscanf(grabbed.c_str(), "%2s %d %d %d %d %d %d", magic, &width, &height, &maxValue, &r, &g, &b) != 7 ||
        std::string(magic) != "P3" || width != 1 || height != 1)
        return "";
    return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

// Whether the pixel shows the colour within 10 seconds.
inline bool waitForWindowPixel(const std::string &display, const std::string &window, int x, int y,
                               const std::string &colour) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        if (windowPixel(display, window, x, y) == colour) return true;
        usleep(50000);
    }
    return false;
}

// twm on the server, placing windows without asking; ended by its pid.
struct Twm {
    Twm(const std::string &display, const std::string &dir) {
        const std::string rc = dir + "/twmrc";
        FILE *file = std::fopen(rc.c_str(), "w");
        if (!file) return;
        std::fputs("RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n", file);
        std::fclose(file);
        pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execlp("twm", "twm", "-display", display.c_str(), "-f", rc.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~Twm() { endChild(pid); }
    pid_t pid = -1;
};

// Whether a window manager holds the root's substructure redirect within
// 10 seconds (the root's event masks of all clients show it).
inline bool managerRunning(Display *x) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, DefaultRootWindow(x), &attributes) &&
            (attributes.all_event_masks & SubstructureRedirectMask))
            return true;
        usleep(50000);
    }
    return false;
}
