// The kill and filter commands against real processes: the signal names
// against the system's numbers, the wait for a killed process and the one
// that outlives it, ended processes whose output is unread, and (under
// strace) that no signal ever goes to a process group; the line filter.
#include "CXProcessCommands.h"

#include "CXCodes.h"
#include "CXCommandFactory.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the kill and filter commands from their pure parts up to real child processes. Signal
// names and line filtering are called directly; the fixture then parses and runs kill statements
// against children started with osProcessStart, and follows them through the table openProcesses,
// the list externalPids and the result text. In that table a positive pid means not yet reaped, 0
// means ended with the entry kept, and a missing entry is reported as -1. The last test starts
// this same program again under strace and reads which signals were really sent.
TEST(KillSignals, NamesGiveTheSystemsNumbers) {
    // Names match in either case but must be complete, without the SIG prefix: "hu", "hupp" and
    // "sigterm" all fall to 15.
    const struct Case {
        const char *name;
        int number;
    } cases[] = {
        {"hup", SIGHUP},   {"INT", SIGINT},     {"quit", SIGQUIT},   {"ill", SIGILL},
        {"trap", SIGTRAP}, {"abrt", SIGABRT},   {"iot", SIGIOT},     {"bus", SIGBUS},
        {"fpe", SIGFPE},   {"Kill", SIGKILL},   {"usr1", SIGUSR1},   {"segv", SIGSEGV},
        {"usr2", SIGUSR2}, {"pipe", SIGPIPE},   {"alrm", SIGALRM},   {"term", SIGTERM},
        {"chld", SIGCHLD}, {"cld", SIGCHLD},    {"cont", SIGCONT},   {"stop", SIGSTOP},
        {"tstp", SIGTSTP}, {"ttin", SIGTTIN},   {"ttou", SIGTTOU},   {"urg", SIGURG},
        {"xcpu", SIGXCPU}, {"xfsz", SIGXFSZ},   {"vtalrm", SIGVTALRM}, {"prof", SIGPROF},
        {"winch", SIGWINCH}, {"io", SIGIO},     {"poll", SIGPOLL},   {"pwr", SIGPWR},
        // Names kept for other systems; none of them is sent here.
        {"emt", SIGNAL_NONE_HERE}, {"info", SIGNAL_NONE_HERE}, {"lwp", SIGNAL_NONE_HERE},
        {"phone", SIGNAL_NONE_HERE}, {"sys", SIGNAL_NONE_HERE}, {"waiting", SIGNAL_NONE_HERE},
        // Anything else is the default.
        {"sigterm", 15}, {"", 15}, {"hu", 15}, {"hupp", 15},
    };
    for (const Case &c : cases) EXPECT_EQ(CXKill::signalByName(CXTextSpan(c.name)), c.number) << c.name;
}

TEST(FilterLines, KeepsTheMatchingNonEmptyLines) {
    // Kept lines are joined by LF with none at the end, and empty lines go even when the pattern
    // is "*". Ignoring case affects letters but not ranges: "A*" keeps apple, while "[A-Z]*" keeps
    // just Apple. In the last row the line is "x" plus a carriage return, so the pattern "x" does
    // not match it.
    const struct Case {
        const char *text;
        const char *pattern;
        bool caseSensitive;
        const char *kept;
    } cases[] = {
        {"a.txt\nb.doc\nc.txt", "*.txt", false, "a.txt\nc.txt"},
        {"\n\na.txt\n\n\nc.txt\n\n", "*", false, "a.txt\nc.txt"},
        {"#x\ny\n\n#z\nw", "[!#]*", false, "y\nw"},
        {"apple\nApple\nbanana", "A*", false, "apple\nApple"},
        {"apple\nApple\nbanana", "A*", true, "Apple"},
        {"apple\nApple\nbanana", "[A-Z]*", false, "Apple"},
        {"one\ntwo", "", false, ""},
        {"", "*", false, ""},
        {"x\r\ny", "x", false, ""},  // only LF ends a line
    };
    for (const Case &c : cases)
        EXPECT_EQ(CXFilter::filterLines(CXTextSpan(c.text), CXTextSpan(c.pattern), c.caseSensitive),
                  c.kept)
            << c.text << " / " << c.pattern;
}

// Parses the text after a command word; on success runs the statement.
class ProcessCommandTest : public ScriptTest {
protected:
    static void SetUpTestSuite() { osStartup(); }
    void TearDown() override {
        // Children go first, so that a sleep left by one test cannot be found under the same
        // command line by the next. The flags are globals and would carry over as well.
        osKillChildProcesses();
        secureMode = false;
        abortPending = false;
        ScriptTest::TearDown();
    }

    std::string parseCodes(int16_t command, const std::string &rest) {
        parse.clear();
        std::unique_ptr<CXStatement> statement(newCommandStatement(command));
        CXScriptPoint point(nullptr, nullptr, rest.c_str());
        statement->parse(point);
        return codesOf(parse);
    }

    // Inside the fixture this name hides the system call, which is why a test that means the
    // latter writes ::kill. A text that does not parse is reported as a test failure, so ES_ERROR
    // from a refused command is not confused with a typing error in the test.
    ExecStatus kill(const std::string &rest) {
        exec.clear();
        std::unique_ptr<CXStatement> statement(newCommandStatement(CMD_KILL));
        CXScriptPoint point(nullptr, nullptr, rest.c_str());
        if (!statement->parse(point)) {
            ADD_FAILURE() << "kill " << rest << " does not parse: " << codesOf(parse);
            return ES_ERROR;
        }
        CXEvalContext context;
        return statement->exec(context);
    }

    // Gives -1 when no entry has this command line, 0 when the process has ended but its entry
    // remains, and otherwise the process id.
    static int32_t pidOf(const std::string &commandLine) {
        uint16_t index = 0;
        if (!openEntryFind(openProcesses, openProcessCount, CXTextSpan(commandLine), index)) return -1;
        return openProcesses[index].pid;
    }

    // An ended process with its entry kept, pid 0, still counts as open.
    static bool isOpen(const std::string &commandLine) { return pidOf(commandLine) >= 0; }

    // Reaps until the process has ended (its entry shows pid 0), for at most
    // five seconds.
    static bool waitForEnd(const std::string &commandLine) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            // The entry's pid turns 0 through reaping, so each turn reaps before it looks. A
            // missing entry gives -1 and does not count as an end; the wait then runs out after
            // 500 turns of 10 ms.
            osProcessesReap();
            if (pidOf(commandLine) == 0) return true;
            usleep(10000);
        }
        return false;
    }

    // Whether the process ignores the signal yet (its SigIgn mask), waiting
    // up to five seconds for it to say so.
    static bool ignoresSignal(int32_t pid, int signalNumber) {
        // A shell needs a moment to reach its trap line, and a SIGTERM sent before that would
        // simply end it. The status file is opened afresh each turn to get the current mask.
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.compare(0, 7, "SigIgn:") != 0) continue;
                // The mask is hexadecimal, with signal n at bit n - 1: SIGTERM is 15, so bit 14,
                // the value 4000.
                const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
                if (mask & (1ull << (signalNumber - 1))) return true;
            }
            usleep(10000);
        }
        return false;
    }

    // ECHILD means the process is no longer a child to wait for, so it has been waited for
    // already. A running child gives 0 and an ended, unreaped one gives its pid; both count as not
    // reaped.
    static bool reaped(int32_t pid) { return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }
};

TEST_F(ProcessCommandTest, ParseErrors) {
    const struct Case {
        int16_t command;
        const char *rest;
        const char *codes;
    } cases[] = {
        {CMD_KILL, "", "196"},
        {CMD_KILL, "\"hup\"", "196"},
        {CMD_KILL, "\"hup\" \"p\"", "196"},
        {CMD_KILL, "process", "195"},
        {CMD_KILL, "\"hup\" process", "195"},
        {CMD_KILL, "process \"p\"", ""},
        {CMD_KILL, "9 process \"p\"", ""},
        {CMD_FILTER, "", "115"},
    };
    for (const Case &c : cases) {
        const std::string codes = parseCodes(c.command, c.rest);
        // Parsing can log several codes, and the last is the one compared. With a single code
        // rfind finds no comma, and npos + 1 wraps to 0, which takes the whole text.
        if (*c.codes)
            EXPECT_EQ(codes.substr(codes.rfind(',') + 1), c.codes) << c.rest << ": " << codes;
        else
            EXPECT_EQ(codes, "") << c.rest;
    }
}

TEST_F(ProcessCommandTest, EndingSignalsCloseWaitAndDropTheProcess) {
    // These are spellings of the two ending signals: none at all means 15, numbers may be quoted,
    // signed or fractional (15.4 serves as 15), and names may be in either case.
    for (const char *signal : {"", "9 ", "\"-9\" ", "\"kill\" ", "\"TERM\" ", "15.4 "}) {
        // The same command line is started in each round, so the lookup below relies on the
        // previous entry being gone.
        ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_READ));
        const int32_t pid = pidOf("sleep 30");
        ASSERT_GT(pid, 0);
        EXPECT_EQ(kill(std::string(signal) + "process \"sleep 30\""), ES_NORMAL) << signal;
        EXPECT_FALSE(isOpen("sleep 30")) << signal;
        EXPECT_TRUE(reaped(pid)) << signal;
        EXPECT_EQ(osResultText(), "") << signal;
        // A process that died in time must not be passed to the externals.
        EXPECT_EQ(externalPidCount, 0) << signal;
    }
}

TEST_F(ProcessCommandTest, OtherSignalsAreSentWithoutWaiting) {
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_READ));
    // Unlike 9 and 15, this signal leaves the entry and its pipes alone; the command neither waits
    // nor cleans up.
    EXPECT_EQ(kill("\"hup\" process \"sleep 30\""), ES_NORMAL);
    uint16_t index = 0;
    ASSERT_TRUE(openEntryFind(openProcesses, openProcessCount, CXTextSpan("sleep 30"), index));
    EXPECT_NE(openProcesses[index].readStream, nullptr) << "the pipes stay open";
    EXPECT_TRUE(waitForEnd("sleep 30")) << "the hangup ends sleep";
}

// A shell script that ignores SIGTERM and then becomes sleep, which keeps
// ignoring it; its command line holds no quotes, so a literal can name it.
class IgnoringProcess {
public:
    IgnoringProcess() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/cxkilltestXXXXXX";
        directory = mkdtemp(pattern);
        // An ignored signal stays ignored across exec, and exec keeps the process id, so the pid
        // in the table is that of the sleep. The temporary stream closes at the end of the
        // statement, which puts the script on disk before anyone runs it.
        std::ofstream(directory + "/ignore.sh") << "trap '' TERM\nexec sleep 30\n";
        commandLine = "sh " + directory + "/ignore.sh";
    }
    ~IgnoringProcess() { std::system(("rm -rf '" + directory + "'").c_str()); }
    std::string directory;
    std::string commandLine;
};

TEST_F(ProcessCommandTest, AProcessThatOutlivesItsKillIsHandedToTheExternals) {
    const IgnoringProcess ignoring;
    ASSERT_TRUE(osProcessStart(CXTextSpan(ignoring.commandLine), nullptr, OM_NEITHER));
    const int32_t pid = pidOf(ignoring.commandLine);
    ASSERT_GT(pid, 0);
    // Without this wait the kill could reach the shell before its trap is set, and the process
    // would die as usual.
    ASSERT_TRUE(ignoresSignal(pid, SIGTERM));
    // Outliving the signal is no error for the script: the status stays normal and the result
    // carries the message.
    EXPECT_EQ(kill("process \"" + ignoring.commandLine + "\""), ES_NORMAL);
    EXPECT_EQ(osResultText(), "Process didn't die.");
    EXPECT_FALSE(isOpen(ignoring.commandLine)) << "the table forgets it";
    ASSERT_EQ(externalPidCount, 1);
    EXPECT_EQ(externalPids[0], pid);
    // Signal 0 delivers nothing and just tells whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "still running";
    osKillChildProcesses();
    EXPECT_TRUE(reaped(pid)) << "shutdown kills and reaps it";
}

TEST_F(ProcessCommandTest, AnAbortedWaitFailsTheCommand) {
    const IgnoringProcess ignoring;
    ASSERT_TRUE(osProcessStart(CXTextSpan(ignoring.commandLine), nullptr, OM_NEITHER));
    ASSERT_TRUE(ignoresSignal(pidOf(ignoring.commandLine), SIGTERM));
    // Set before the command, so the wait for the stubborn process meets the abort. A process that
    // died at once might leave no wait to break off.
    abortPending = true;
    EXPECT_EQ(kill("process \"" + ignoring.commandLine + "\""), ES_ERROR);
    EXPECT_EQ(codesOf(exec), "496");
}

// An ended process whose output nobody read keeps its entry with pid 0.
// Signalling that id would reach the whole process group, this test
// included; closing its pipes is all kill may do.
TEST_F(ProcessCommandTest, AnEndedProcessIsNeverSignalled) {
    ASSERT_TRUE(osProcessStart(CXTextSpan("echo unread"), nullptr, OM_READ));
    ASSERT_TRUE(waitForEnd("echo unread"));
    // None of these is an ending signal, so the entry and its unread output must survive each of
    // them.
    for (const char *signal : {"\"hup\" ", "\"usr1\" ", "0 "}) {
        EXPECT_EQ(kill(std::string(signal) + "process \"echo unread\""), ES_NORMAL);
        EXPECT_TRUE(isOpen("echo unread")) << "its output is still there to read";
    }
    // Without a signal name the default 15 applies, which closes the pipes and drops the entry
    // even though there is no process left to signal.
    EXPECT_EQ(kill("process \"echo unread\""), ES_NORMAL);
    EXPECT_FALSE(isOpen("echo unread"));
}

TEST_F(ProcessCommandTest, SecureModeRefusesKill) {
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_NEITHER));
    // Switched on after the start, so the refusal concerns kill alone.
    secureMode = true;
    EXPECT_EQ(kill("process \"sleep 30\""), ES_ERROR);
    EXPECT_EQ(codesOf(exec), "256");
    secureMode = false;
    EXPECT_GT(pidOf("sleep 30"), 0);
}

// Run as its own process under strace by the test below.
TEST_F(ProcessCommandTest, TracedScenario) {
    // The variable is set by the strace test; in an ordinary run this scenario is skipped.
    if (!std::getenv("CX_KILL_TRACED")) GTEST_SKIP() << "run by NoSignalGoesToAProcessGroup";
    ASSERT_TRUE(osProcessStart(CXTextSpan("echo unread"), nullptr, OM_READ));
    ASSERT_TRUE(waitForEnd("echo unread"));
    // The first three meet the entry with pid 0, and 9 drops it, so the last one names a process
    // that is not in the table. The statuses are left unchecked, since the trace is what judges
    // this step.
    for (const char *signal : {"\"hup\" ", "\"usr1\" ", "9 ", ""})
        kill(std::string(signal) + "process \"echo unread\"");
    const std::string self = std::to_string(getpid());
    // To the system call, 0 is the caller's own group, -1 every process it may signal, and other
    // negative numbers are groups. The large ones become such values when cut to 32 bits:
    // 2147483648 turns negative, 4294967295 becomes -1 and 4294967296 becomes 0. The last name is
    // this process's own id.
    for (const char *name : {"0", "-1", "-2147483648", "2147483648", "4294967295", "4294967296",
                             "99999999999", "00", self.c_str()})
        EXPECT_EQ(kill(std::string("\"usr2\" process \"") + name + "\""), ES_NORMAL) << name;
    // One that must be sent, so the trace shows that kills are seen: a
    // child named by its id, not by its entry.
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_NEITHER));
    EXPECT_EQ(kill("15 process \"" + std::to_string(pidOf("sleep 30")) + "\""), ES_NORMAL);
    EXPECT_TRUE(waitForEnd("sleep 30"));
}

std::string selfPath() {
    char path[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length; a
    // failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

TEST(KillUnderStrace, NoSignalGoesToAProcessGroup) {
    // A trial run decides whether tracing works here at all, so a machine without it skips the
    // test and does not fail it.
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot run here (missing, or tracing refused)";
    char pattern[] = "/tmp/cxkilltraceXXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string log = directory + "/trace";
    // The leak checker traces the process itself, which a traced process
    // cannot allow.
    const std::string command = "CX_KILL_TRACED=1 ASAN_OPTIONS=detect_leaks=0 timeout 60 strace -f -qq -e trace=kill -o " + log + " " +
                                selfPath() +
                                " --gtest_filter=ProcessCommandTest.TracedScenario >" + directory +
                                "/out 2>&1";
    // Strace passes on the exit status of the program it ran, so a failed check in the scenario
    // makes this nonzero, as does the 60-second limit.
    const int status = std::system(command.c_str());
    std::ifstream trace(log);
    std::stringstream all;
    // The trace is read into memory before the directory is removed. The status is asserted after
    // that, so a failure leaves no files behind.
    all << trace.rdbuf();
    std::system(("rm -rf '" + directory + "'").c_str());
    ASSERT_EQ(status, 0) << "the traced scenario failed";

    int sent = 0;
    std::string line;
    while (std::getline(all, line)) {
        // "<pid> kill(<target>, <signal>) = <result>"
        const size_t call = line.find("kill(");
        if (call == std::string::npos) continue;
        // For "4711 kill(4712, SIGTERM) = 0" the caller is 4711, as strtol stops at the blank.
        // Skipping the five characters of "kill(" makes the target 4712.
        const long caller = std::strtol(line.c_str(), nullptr, 10);
        const long target = std::strtol(line.c_str() + call + 5, nullptr, 10);
        EXPECT_GT(target, 0) << line;
        // The scenario asks for its own id by name, so a signal from the process to itself must
        // not appear either.
        EXPECT_NE(target, caller) << line;
        ++sent;
    }
    // An empty trace would pass the loop without checking anything. The signal to the second sleep
    // has to be in it, so at least one call is expected.
    EXPECT_GE(sent, 1) << "the trace saw no kill at all:\n" << all.str();
}

}  // namespace
