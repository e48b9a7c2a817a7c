// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd), ended by its pid.  Every wait here is bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline double xvfbSecondsNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Whether the Xvfb program can be found; tests skip without it.
inline bool xvfbInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Waits up to seconds for the child to end; true when it did.
inline bool waitChild(pid_t pid, double seconds, int *status = nullptr) {
    const double deadline = xvfbSecondsNow() + seconds;
    int local = 0;
    for (;;) {
        pid_t done = waitpid(pid, &local, WNOHANG);
        if (done == pid || done < 0) {
            if (status) *status = local;
            return true;
        }
        if (xvfbSecondsNow() > deadline) return false;
        usleep(10000);
    }
}

// Ends a child by its pid: TERM, and KILL when it has not gone within 5 s.
inline void endChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (waitChild(pid, 5.0)) return;
    kill(pid, SIGKILL);
    waitChild(pid, 5.0);
}

// Writes an authority file with one cookie for every display (family
// FamilyWild), so that a server started with -auth on it refuses clients
// that do not have the cookie.  False when it could not be written.
inline bool writeCookieFile(const std::string &path) {
    std::string record;
    auto counted = [&record](const std::string &field) {
        record += char(field.size() >> 8);
        record += char(field.size() & 0xff);
        record += field;
    };
    record += char(0xff);
    record += char(0xff);
    counted("");
    counted("");
    counted("MIT-MAGIC-COOKIE-1");
    counted(std::string("0123456789abcdef"));
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    return std::fclose(file) == 0 && written;
}

class CXXvfb {
public:
    // screen: "WIDTHxHEIGHTxDEPTH"; extra arguments go after it.
    explicit CXXvfb(const std::string &screen = "800x600x24", const std::vector<std::string> &extra = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset",
                                             "-nolisten", "tcp", "-screen", "0", screen};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char *> argv;
            for (std::string &a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        const double deadline = xvfbSecondsNow() + 20.0;
        while (number.find('\n') == std::string::npos) {
            const double left = deadline - xvfbSecondsNow();
            if (left <= 0) break;
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, int(left * 1000) + 1) <= 0) break;
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return;
        display = ":" + number.substr(0, number.find('\n'));
    }
    ~CXXvfb() { endChild(pid); }
    CXXvfb(const CXXvfb &) = delete;
    CXXvfb &operator=(const CXXvfb &) = delete;

    bool running() const { return !display.empty(); }
    // ":N", empty when the server did not start.
    std::string display;
    pid_t pid = -1;
};
