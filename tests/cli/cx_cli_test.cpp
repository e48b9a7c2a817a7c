// The cx executable as a user meets it: its command line, messages and exit
// status, run in a temporary directory with a small environment.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The default status lies outside the 0 to 255 a child can exit with, so a run that failed to
// start or was killed matches no expected status.
struct RunResult {
    int status = -1;  // exit status, or -1 when killed or not run
    std::string out;
    std::string err;
};

// A temporary directory removed with everything in it at the end.
struct TempDir {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array. On failure path
    // stays empty, which the tests assert against and which keeps the destructor from running rm.
    TempDir() {
        char pattern[] = "/tmp/cxcliXXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempDir() {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    std::string path;
};

// The monotonic clock keeps the 30 second deadline unaffected by changes to the system time.
double secondsNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs binary with argv[0] as given, in dir, with PATH, the sanitizer
// settings of this process and the extra environment entries; reads both
// output streams until the child ends or 30 seconds pass (then kills it).
RunResult runBinary(const std::string &binary, const std::string &argv0, const Strings &args, const std::string &dir,
              const Strings &extraEnv = {}) {
    RunResult run;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return run;
    if (pipe(errPipe) != 0) return run;

    // The environment is built from nothing rather than inherited, so the settings of whoever runs
    // the tests do not reach cx.
    Strings env = {"PATH=/usr/bin:/bin"};
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    for (const std::string &extra : extraEnv) {
        // The name keeps its "=": "PATH=/x/bin" gives "PATH=" and replaces the entry above. For
        // "NOEQUALS" find returns npos, npos + 1 wraps to 0 and the name is empty, so the entry is
        // appended unchanged.
        std::string name = extra.substr(0, extra.find('=') + 1);
        bool replaced = false;
        for (std::string &e : env)
            if (!name.empty() && name.back() == '=' && e.compare(0, name.size(), name) == 0) {
                e = extra;
                replaced = true;
            }
        if (!replaced) env.push_back(extra);
    }

    // These arrays point into the strings themselves, so args, argv0 and env must stay unchanged
    // until execve. They are filled before the fork, which leaves the child nothing but system
    // calls to make.
    std::vector<char *> argv, envp;
    argv.push_back(const_cast<char *>(argv0.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // The child leaves through _exit so that it neither flushes output buffered by the test
        // program nor runs its exit handlers. 126 tells a failed chdir from 127, a failed execve.
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent holds a write end open, its reads never see end of file and the loop below
    // would run to the deadline.
    close(outPipe[1]);
    close(errPipe[1]);

    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string *sinks[2] = {&run.out, &run.err};
    // Counts the streams not yet at their end. From here on the name hides the open function.
    int open = 2;
    double deadline = secondsNow() + 30;
    bool killed = false;
    while (open > 0) {
        // Worked out again on each pass, so a child that keeps writing cannot stretch the 30
        // seconds.
        int left = int((deadline - secondsNow()) * 1000);
        if (left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        if (poll(fds, 2, left) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // Hang-up and error count as readable too, since the end of a stream may be reported
            // without POLLIN; read then returns the rest or 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the finished stream drops out while the
                // other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd &p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    // A killed child is waited for as well, so that it does not remain as a zombie.
    waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// Compared as a whole with standard error, so spacing counts, including the blank before the first
// line break.
const std::string usage =
    "Corvenax 2.3B3\n"
    "          Usage: cx [-d[isplay] displayname] \n"
    "          [-f[iles] (disable access to files and processes)\n"
    "          [-g[eometry] ={+-}<xoffset>{+-}<yoffset>]\n"
    "          [-i[nput] fd] read commands from fd (0 is stdin) or named pipe\n"
    "          [-m[map]] (don't memory map files)\n"
    "          [-n[opixmaps]] (draw direct to screen)\n"
    "          [-p[ointerfocus]] (use active focus)\n"
    "          [-s[haredoff]] (don't use shared memory server extension)\n"
    "          [+s[haredon]] (use shared memory server extension)\n"
    "          [-u[i]] (don't create graphical user interface)\n"
    "          [-v[isualid] n] (use visual id n as listed from xdpyinfo)\n"
    "          [-w[indowid] n] (watch window id n for commands)\n"
    "          [stackname(s) | argument(s)]\n";

TEST(CxCommandLine, FailuresAndTheirMessages) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    {
        // The "-input commands" row names this file without a path; it is found because the child
        // runs in dir. The inner block closes the file before any run starts.
        std::ofstream commands(dir.path + "/commands");
        commands << "put 1\n";
    }
    // err is all that standard error may hold, beginning with argv0 as given. Neighbouring rows
    // mark borders: 4294967296 is one more than 32 bits hold, and "-zz" gives the usage text
    // before a stack name but not after it.
    struct Case {
        std::string argv0;
        Strings args;
        std::string err;
    } cases[] = {
        {"cx", {"-d"}, "cx: bad display name\n"},
        {"/opt/bin/cx-dev", {"-display", "-x"}, "/opt/bin/cx-dev: bad display name\n"},
        {"cx", {"-g"}, "cx: bad geometry\n"},
        {"cx", {"-g", "-10+20", "nosuch"}, "cx: Can't load stack or script nosuch\n"},
        {"cx", {"-i"}, "cx: missing input file descriptor/name\n"},
        {"cx", {"-i", "-3"}, "cx: missing input file descriptor/name\n"},
        {"cx", {"-i", "/nonexistent/pipe"}, "cx: bad input file descriptor/name /nonexistent/pipe\n"},
        {"cx", {"-i", "999"}, "cx: bad input file descriptor/name 999\n"},
        {"cx", {"-i", "0", "nosuch"}, "cx: Can't load stack or script nosuch\n"},
        {"cx", {"-input", "commands", "nosuch"}, "cx: Can't load stack or script nosuch\n"},
        {"cx", {"-v"}, "cx: bad visual id\n"},
        {"cx", {"-visualid", "12x"}, "cx: bad visual id\n"},
        {"cx", {"-v", "4294967296"}, "cx: bad visual id\n"},
        {"cx", {"-w", "-5"}, "cx: bad window id\n"},
        {"cx", {"-w", "0", "-v", "0x21", "-d", "host:0", "nosuch"}, "cx: Can't load stack or script nosuch\n"},
        {"cx", {"-q"}, usage},
        {"cx", {"-zz", "nosuch"}, usage},
        {"cx", {"nosuch", "-zz"}, "cx: Can't load stack or script nosuch\n"},
        {"cx", {"nosuch"}, "cx: Can't load stack or script nosuch\n"},
        {"cx", {"-u"}, "cx: Can't load stack or script cxhome.cx\n"},
        {"cx", {}, "cx: Can't load stack or script cxhome.cx\n"},
        // An empty argument makes no global, so the start name stays unset.
        {"cx", {"", "-u"}, "cx: Can't load stack or script cxhome.cx\n"},
        {"cx", {"-f", "-m", "-n", "-s", "+s", "-p", "-u", "nosuch"}, "cx: Can't load stack or script nosuch\n"},
    };
    for (const Case &c : cases) {
        std::string label = c.argv0;
        // The brackets make an empty argument visible in a failure message, as "[]".
        for (const std::string &a : c.args) label += " [" + a + "]";
        SCOPED_TRACE(label);
        RunResult run = runBinary(CX_BINARY, c.argv0, c.args, dir.path);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CxCommandLine, EnvironmentDoesNotDisturbStartup) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // An empty value, the value 0, an entry with no "=" and a lower-case name: each must end in
    // the same message as a run with no extra entries.
    for (const Strings &env : {Strings{"CXNOFILES="}, Strings{"CXNOFILES=0"}, Strings{"NOEQUALS", "lower=x"}}) {
        SCOPED_TRACE(env[0]);
        RunResult run = runBinary(CX_BINARY, "cx", {"nosuch"}, dir.path, env);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.err, "cx: Can't load stack or script nosuch\n");
    }
}

// A copy of cx whose marker names offset 0 as the start of its appended
// stack: a standalone that finds no stack record there.
TEST(CxStandalone, MarkerMakesTheExecutableAStandalone) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::ifstream in(CX_BINARY, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(image.empty());
    const std::string development = std::string("ZYZYZYZY") + "X000000";
    size_t at = image.find(development);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(image.find(development, at + 1), std::string::npos) << "the marker must be unique";
    // Old and new text are both 15 characters, 8 of marker and 7 of offset, so nothing behind them
    // in the image moves.
    image.replace(at, development.size(), "ZYZYZYZY0000000");
    std::string binDir = dir.path + "/bin";
    ASSERT_EQ(mkdir(binDir.c_str(), 0755), 0);
    std::string app = binDir + "/cxapp";
    {
        // The block closes the file before it is run; execve refuses a program that is still open
        // for writing.
        std::ofstream out(app, std::ios::binary);
        out << image;
    }
    // A file made by ofstream has no execute permission.
    ASSERT_EQ(chmod(app.c_str(), 0755), 0);

    struct Case {
        std::string argv0;
        Strings args;
    } cases[] = {
        {app, {}},
        // Unknown options and stack names are arguments for the stack.
        {app, {"-q", "nosuch"}},
        {"cxapp", {"-zz"}},  // a bare name, as a shell finds it along PATH
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argv0);
        // This replaces the default PATH, so the bare name "cxapp" can be found in binDir alone.
        // The program is started by its full path in every row; only what it is told in argv0
        // differs.
        RunResult run = runBinary(app, c.argv0, c.args, dir.path, {"PATH=" + binDir});
        EXPECT_EQ(run.status, 255);
        // argv0 appears twice, as the program's name and as the file it read: "cxapp: Error
        // reading file cxapp".
        EXPECT_EQ(run.err, c.argv0 + ": Error reading file " + c.argv0 + "\n");
    }
}

}  // namespace
