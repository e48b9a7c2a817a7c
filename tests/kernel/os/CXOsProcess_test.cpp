// Signals, child processes, the interval timer and the open-resource tables,
// run against real processes and real signals.
#include "CXOsProcess.h"

#include "CXGlobals.h"
#include "CXOsServices.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Used for deadlines and durations alike; a change of the wall clock neither ends a wait early nor
// prolongs it.
double monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Index of the open process with this command line, or -1.
int processIndex(const std::string &commandLine) {
    // The search goes straight to the table without tidying it, so an ended process is still
    // found. The index is good only until entries are removed, which is why tests look it up again
    // after an update.
    uint16_t index = 0;
    if (!openEntryFind(openProcesses, openProcessCount, CXTextSpan(commandLine), index))
        return -1;
    return index;
}

// Reaps until the named process has ended, for at most five seconds.
bool waitForEnd(const std::string &commandLine) {
    // 500 rounds of 10 ms make the five seconds. An ended process keeps its entry, with pid 0,
    // until the table is updated, so the caller can still read its exit status. An entry that
    // isn't there gives false.
    for (int attempt = 0; attempt < 500; ++attempt) {
        osProcessesReap();
        int index = processIndex(commandLine);
        if (index < 0 || openProcesses[index].pid == 0)
            return index >= 0;
        usleep(10000);
    }
    return false;
}

// Reads a non-blocking process stream to its end, for at most five seconds.
std::string readToEnd(CXStream *stream) {
    std::string text;
    char bytes[4096];
    double deadline = monotonicNow() + 5.0;
    while (monotonicNow() < deadline) {
        std::size_t count = std::fread(bytes, 1, sizeof bytes, stream->file);
        text.append(bytes, count);
        if (std::feof(stream->file))
            break;
        // A non-blocking stream with nothing to read reports an error, and stdio remembers it. The
        // flag is cleared before the next attempt, and poll waits up to 100 ms for data so that
        // the loop doesn't spin.
        if (std::ferror(stream->file)) {
            std::clearerr(stream->file);
            pollfd ready{fileno(stream->file), POLLIN, 0};
            poll(&ready, 1, 100);
        }
    }
    return text;
}

class OsProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { osStartup(); }
    void SetUp() override { resetGlobals(); }
    void TearDown() override {
        // Children are killed before the scratch directory is removed, since a script may still be
        // writing there. Stopping the timer keeps its alarms out of the next test.
        osKillChildProcesses();
        osSetTimer(0.0);
        resetGlobals();
        if (!directory.empty()) {
            EXPECT_EQ(std::system(("rm -rf '" + directory + "'").c_str()), 0);
        }
    }
    static void resetGlobals() {
        secureMode = false;
        noUiMode = false;
        abortPending = false;
    }
    std::string tempPath(const char *name) {
        // The directory is made on first use and shared by later calls in the same test. A test
        // that needs no files creates none, and TearDown then has nothing to remove.
        if (directory.empty()) {
            char pattern[] = "/tmp/cxproctestXXXXXX";
            directory = mkdtemp(pattern);
        }
        return directory + "/" + name;
    }
    std::string directory;
};

using OsProcessDeathTest = OsProcessTest;

// ---------------------------------------------------------------------------

TEST(CommandLine, SplitsIntoWords) {
    struct Case {
        const char *line;
        std::vector<std::string> words;
    };
    // A quote groups words only at the start of a word; in the middle, as in mid"quote", it is an
    // ordinary character. The closing quote ends the word even without a blank, so "x"y gives x
    // and y. Leading blanks are skipped, but a blank after the last word adds an empty word.
    const Case cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"ls -l ", {"ls", "-l", ""}},
        {"ls -l", {"ls", "-l"}},
        {"  lead\tand  tabs", {"lead", "and", "tabs"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"\"x\"y z", {"x", "y", "z"}},
        {"\"\" empty", {"", "empty"}},
        {"mid\"quote\" x", {"mid\"quote\"", "x"}},
        {"a \"b c\" ", {"a", "b c", ""}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words;
        EXPECT_TRUE(osSplitCommandLine(CXTextSpan(c.line), words)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    // Filled beforehand to show that a line without words also empties the vector, so a caller
    // can't go on with old words.
    std::vector<std::string> words{"stale"};
    EXPECT_FALSE(osSplitCommandLine(CXTextSpan("   "), words));
    EXPECT_TRUE(words.empty());
}

// ---------------------------------------------------------------------------
// Signals

TEST_F(OsProcessTest, UserSignalsAreCountedAndWakeTheWait) {
    struct Case {
        int signalNumber;
        int index;
    };
    for (const Case c : {Case{SIGUSR1, 0}, Case{SIGUSR2, 1}}) {
        // Uses up signals left from earlier, so the exact count of 3 below starts from zero.
        while (osSignalTake(c.index)) {
        }
        osSignalWakeDrain();
        // raise returns only after the handler has run, so the counts can be checked immediately
        // without waiting.
        for (int i = 0; i < 3; ++i)
            raise(c.signalNumber);
        EXPECT_EQ(signalCounts[c.index], 3);
        // With the two indices 0 and 1, one minus the index is the other signal's counter, which
        // must not move.
        EXPECT_EQ(signalCounts[1 - c.index], 0);
        pollfd wake{osSignalWakeFd(), POLLIN, 0};
        EXPECT_EQ(poll(&wake, 1, 0), 1);
        // One drain removes the wake-ups of all three signals but leaves their count, which is
        // taken down one at a time below. A wake-up says that something is pending, not how much.
        osSignalWakeDrain();
        EXPECT_EQ(poll(&wake, 1, 0), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(osSignalTake(c.index));
        EXPECT_FALSE(osSignalTake(c.index));
    }
    // There are just two counters, so indices on either side of 0 and 1 answer false instead of
    // reading outside the table.
    EXPECT_FALSE(osSignalTake(2));
    EXPECT_FALSE(osSignalTake(-1));
}

TEST_F(OsProcessTest, AlarmOnlySetsItsFlag) {
    alarmFired = 0;
    raise(SIGALRM);
    EXPECT_EQ(alarmFired, 1);
    alarmFired = 0;
}

TEST_F(OsProcessTest, InterruptSignalsRequestAnAbort) {
    // This path needs noUiMode to be off, as the fixture leaves it. With it on, the same four
    // signals end the process.
    for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
        abortPending = false;
        raise(signalNumber);
        EXPECT_TRUE(abortPending) << signalNumber;
    }
}

TEST_F(OsProcessTest, BrokenPipeFailsTheWrite) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // With no reader left, a write raises SIGPIPE, whose default action would end the process.
    // Under the engine's signal setup the write just fails with EPIPE.
    close(ends[0]);
    errno = 0;
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

TEST_F(OsProcessDeathTest, InterruptSignalsEndTheEngineWithoutUi) {
    for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
        // The block runs in a child process, so setting noUiMode doesn't affect this one. Exit
        // code 7 is reached only if the handler returns, and it differs from the expected 1.
        EXPECT_EXIT(
            {
                noUiMode = true;
                raise(signalNumber);
                std::_Exit(7);
            },
            ::testing::ExitedWithCode(1), "")
            << signalNumber;
    }
}

TEST_F(OsProcessDeathTest, FatalSignalsReportAndExit) {
    for (int signalNumber : {SIGILL, SIGBUS, SIGSEGV, SIGTERM, SIGFPE}) {
        // The anchors make this message the whole of the error output; for SIGTERM it ends in 15.
        std::string message = "^Corvenax exiting on signal " + std::to_string(signalNumber) + "\n$";
        EXPECT_EXIT(
            {
                raise(signalNumber);
                std::_Exit(7);
            },
            ::testing::ExitedWithCode(255), message);
    }
}

// Volatile, so the compiler can't assume the value is zero and work out or remove the division
// beforehand.
volatile int zeroDivisor = 0;

// A real integer division by zero: the processor raises SIGFPE at the
// instruction, which would run again if the handler returned.
__attribute__((noinline, no_sanitize("undefined"))) int divideByZero(int numerator) {
    int divisor = zeroDivisor;
    // The empty assembly statement claims to change both values, so the compiler can't reason
    // about them and has to emit a real division. The attributes keep the call from being inlined
    // and a sanitizer from catching the division first.
    asm volatile("" : "+r"(divisor), "+r"(numerator));
    return numerator / divisor;
}

TEST_F(OsProcessDeathTest, DivisionByZeroEndsInsteadOfFaultingAgain) {
    EXPECT_EXIT(
        {
            std::printf("%d", divideByZero(1));
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(255), "Corvenax exiting on signal 8");
}

TEST_F(OsProcessDeathTest, FatalSignalKillsTheChildren) {
    // The sleeping child inherits the write end (and the death test's own
    // descriptors, so the death test itself lasts as long as the child).
    // Once the child is killed and the other holders have closed it, the
    // pipe reads its end.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    double start = monotonicNow();
    EXPECT_EXIT(
        {
            close(ends[0]);
            if (!osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_NEITHER))
                std::_Exit(3);
            raise(SIGSEGV);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(255), "exiting on signal 11");
    // This process holds a write end too. While it is open the pipe can't reach its end, even
    // after the sleeping child is gone.
    close(ends[1]);
    pollfd end{ends[0], POLLIN, 0};
    ASSERT_EQ(poll(&end, 1, 5000), 1);
    char byte;
    EXPECT_EQ(read(ends[0], &byte, 1), 0);
    close(ends[0]);
    // The child would sleep for 30 seconds, so finishing within 10 shows that it was killed and
    // didn't end by itself.
    EXPECT_LT(monotonicNow() - start, 10.0) << "the child outlived the engine";
}

// ---------------------------------------------------------------------------
// Time and the interval timer

TEST_F(OsProcessTest, TimeNowIsTheWallClock) {
    double now = osTimeNow();
    // The call also stores its answer in currentTime, and both must be the very same reading.
    EXPECT_EQ(currentTime, now);
    EXPECT_LT(std::fabs(now - double(std::time(nullptr))), 2.0);
}

bool intervalTimerArmed() {
    // Asks the system itself whether the timer is armed, independently of the engine's own
    // timerRunning. A remaining time of zero in both fields means it is off.
    itimerval state{};
    getitimer(ITIMER_REAL, &state);
    return state.it_value.tv_sec != 0 || state.it_value.tv_usec != 0;
}

TEST_F(OsProcessTest, TimerFiresPeriodicallyAndStops) {
    osSetTimer(0.02);
    EXPECT_TRUE(timerRunning);
    EXPECT_EQ(timerInterval, 0.02);
    for (int fired = 0; fired < 2; ++fired) {
        // Cleared before each wait, so the second round can succeed only with a new alarm. A timer
        // that fired once and stopped would fail there.
        alarmFired = 0;
        double deadline = monotonicNow() + 2.0;
        while (!alarmFired && monotonicNow() < deadline)
            usleep(1000);
        EXPECT_EQ(alarmFired, 1) << "alarm " << fired;
    }
    osSetTimer(0.0);
    EXPECT_FALSE(timerRunning);
    EXPECT_FALSE(intervalTimerArmed());
}

// Without a user interface nothing looks for the abort key; without the
// engine's handlers (an embedding program, or after they were given back)
// the alarm's default action would end the process.
TEST_F(OsProcessTest, TimerStaysOffWithoutUiOrWithoutTheHandlers) {
    const struct {
        const char *what;
        void (*before)();
    } cases[] = {
        {"no user interface", [] { noUiMode = true; }},
        {"handlers given back", [] { osRestoreSignals(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both obstacles are undone further down, by clearing noUiMode and by having osStartup
        // install the handlers again. The timer must then start, which shows that the obstacle
        // alone had kept it off.
        c.before();
        osSetTimer(0.02);
        EXPECT_FALSE(timerRunning);
        EXPECT_FALSE(intervalTimerArmed());
        noUiMode = false;
        osStartup();
        osSetTimer(0.02);
        EXPECT_TRUE(timerRunning);
        osSetTimer(0.0);
    }
}

TEST_F(OsProcessTest, SleepLastsThroughSignalsAndRestoresTheTimer) {
    osSetTimer(0.5);
    // A child ending during the sleep delivers SIGCHLD.
    ASSERT_TRUE(osProcessStart(CXTextSpan("true"), nullptr, OM_NEITHER));
    double start = monotonicNow();
    // SIGCHLD, or an alarm, would cut an ordinary sleep short, so the sleep has to continue for
    // the time that remains. The bound of 0.29 allows for slight rounding of the 0.3 seconds.
    osSleep(0.3);
    double elapsed = monotonicNow() - start;
    EXPECT_GE(elapsed, 0.29);
    EXPECT_LT(elapsed, 2.0);
    EXPECT_TRUE(timerRunning);
    EXPECT_EQ(timerInterval, 0.5);

    // These return at once. NaN needs its own row because each ordered comparison with it is
    // false, so a test for zero or less wouldn't catch it.
    for (double seconds : {-1.0, 0.0, std::nan("")}) {
        start = monotonicNow();
        osSleep(seconds);
        EXPECT_LT(monotonicNow() - start, 0.05) << seconds;
    }
}

// ---------------------------------------------------------------------------
// Child processes

TEST_F(OsProcessTest, ReadProcessStaysListedUntilItsOutputIsRead) {
    // printf repeats its format for every argument, so the words a, b c and d give a|b c|d|. The
    // bar after each word shows where the command line was split.
    const std::string command = "printf \"%s|\" a \"b c\" d";
    osSetResult(CXTextSpan("stale"));
    ASSERT_TRUE(osProcessStart(CXTextSpan(command), nullptr, OM_READ));
    EXPECT_EQ(osResultText(), "");
    int index = processIndex(command);
    ASSERT_GE(index, 0);
    EXPECT_EQ(openProcesses[index].mode, OM_READ);
    ASSERT_NE(openProcesses[index].readStream, nullptr);
    EXPECT_EQ(openProcesses[index].writeStream, nullptr);

    ASSERT_TRUE(waitForEnd(command));
    openProcessesUpdate();
    // Looked up again, because the update may have removed entries and shifted the rest.
    index = processIndex(command);
    ASSERT_GE(index, 0) << "an ended process with unread output stays";
    EXPECT_EQ(openProcesses[index].exitStatus, 0);
    EXPECT_EQ(readToEnd(openProcesses[index].readStream), "a|b c|d|");

    uint16_t found = 0;
    // Once the stream has been read to its end, openProcessFind drops the ended process and finds
    // nothing. processIndex above searched the table as it stood.
    EXPECT_FALSE(openProcessFind(CXTextSpan(command), found));
    EXPECT_EQ(openProcessCount, 0);
}

TEST_F(OsProcessTest, UpdateProcessTalksBothWays) {
    ASSERT_TRUE(osProcessStart(CXTextSpan("cat"), nullptr, OM_UPDATE));
    uint16_t index = 0;
    ASSERT_TRUE(openProcessFind(CXTextSpan("cat"), index));
    CXOpenEntry &entry = openProcesses[index];
    ASSERT_NE(entry.writeStream, nullptr);
    ASSERT_NE(entry.readStream, nullptr);
    std::fputs("ping\n", entry.writeStream->file);
    // The text sits in the stream's buffer until it is flushed; without this, cat would get
    // nothing and the loop below would run to its deadline.
    std::fflush(entry.writeStream->file);

    std::string echoed;
    char bytes[64];
    double deadline = monotonicNow() + 5.0;
    while (echoed.size() < 5 && monotonicNow() < deadline) {
        // Reads the descriptor directly, so an attempt that finds no data leaves no error flag on
        // the stream.
        ssize_t count = read(fileno(entry.readStream->file), bytes, sizeof bytes);
        if (count > 0)
            echoed.append(bytes, std::size_t(count));
        else
            usleep(1000);
    }
    EXPECT_EQ(echoed, "ping\n");

    // Closing gives up both streams but not the entry, because the child may still be running. The
    // entry stays in mode OM_NEITHER until the child has been reaped and the table updated.
    EXPECT_TRUE(osProcessClose(index));
    EXPECT_EQ(openProcesses[index].mode, OM_NEITHER);
    EXPECT_EQ(openProcesses[index].readStream, nullptr);
    EXPECT_EQ(openProcesses[index].writeStream, nullptr);
    // cat sees the end of its input and ends; the entry then goes.
    ASSERT_TRUE(waitForEnd("cat"));
    openProcessesUpdate();
    EXPECT_EQ(openProcessCount, 0);
    // The table is empty now, so even index 0 is out of range and must be refused.
    EXPECT_FALSE(osProcessClose(0));
}

TEST_F(OsProcessTest, EndedProcessesKeepTheirExitStatus) {
    struct Case {
        const char *command;
        int32_t exitStatus;
    };
    const Case cases[] = {
        {"/bin/sh -c \"exit 3\"", 3},
        {"true", 0},
        {"false", 1},
        {"/nonexistent/program", 255},  // cannot be run: ends with -1
        {"/bin/sh -c \"kill -9 $$\"", 0}, // ended by a signal
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(osProcessStart(CXTextSpan(c.command), nullptr, OM_NEITHER)) << c.command;
        ASSERT_TRUE(waitForEnd(c.command)) << c.command;
        EXPECT_EQ(openProcesses[processIndex(c.command)].exitStatus, c.exitStatus) << c.command;
        // Started with OM_NEITHER, the process has no output to wait for, so the update removes
        // its entry as soon as it has ended.
        openProcessesUpdate();
        EXPECT_EQ(processIndex(c.command), -1) << c.command;
    }
}

TEST_F(OsProcessTest, SecondArgumentIsPassedWhole) {
    // The second argument skips the splitting into words: its double blank and quotes reach echo
    // as one word. The table lists the process under the command alone, which is why the lookups
    // use echo.
    const CXTextSpan argument("one two  \"three\"");
    ASSERT_TRUE(osProcessStart(CXTextSpan("echo"), &argument, OM_READ));
    ASSERT_TRUE(waitForEnd("echo"));
    EXPECT_EQ(readToEnd(openProcesses[processIndex("echo")].readStream),
              "one two  \"three\"\n");
}

TEST_F(OsProcessTest, FailedChildDoesNotWriteTheEnginesBuffers) {
    const std::string path = tempPath("buffered");
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Full buffering keeps the text in memory while the child is created, so the child gets a copy
    // of the unwritten buffer. If it flushed that copy on its way out, the file would hold
    // onceonce.
    std::setvbuf(file, nullptr, _IOFBF, 4096);
    std::fputs("once", file);
    ASSERT_TRUE(osProcessStart(CXTextSpan("/nonexistent/program"), nullptr, OM_NEITHER));
    ASSERT_TRUE(waitForEnd("/nonexistent/program"));
    std::fclose(file);
    EXPECT_EQ(fileText(path), "once");
}

TEST_F(OsProcessTest, UnpipedStandardDescriptorsAreTheNullDevice) {
    struct Case {
        OpenMode mode;
        bool inputPiped;
        bool outputPiped;
    };
    // A script file keeps the shell itself running, so $$ is the child.
    const std::string out = tempPath("descriptors");
    const std::string script = tempPath("descriptors.sh");
    // The script records where its three standard descriptors lead, one line for each, and writes
    // the answer to a file, since its own output may be the null device.
    writeFile(script, "x=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                      "echo \"$x\" > " + out + "\n");
    const std::string command = "/bin/sh " + script;
    for (const Case c : {Case{OM_NEITHER, false, false}, Case{OM_WRITE, true, false},
                         Case{OM_READ, false, true}}) {
        std::remove(out.c_str());
        ASSERT_TRUE(osProcessStart(CXTextSpan(command), nullptr, c.mode));
        ASSERT_TRUE(waitForEnd(command));
        std::istringstream lines(fileText(out));
        std::string input, output, error;
        std::getline(lines, input);
        std::getline(lines, output);
        std::getline(lines, error);
        EXPECT_EQ(input.rfind("pipe:", 0) == 0, c.inputPiped) << input;
        EXPECT_EQ(input == "/dev/null", !c.inputPiped) << input;
        EXPECT_EQ(output == "/dev/null", !c.outputPiped) << output;
        // Standard error goes wherever standard output goes. With OM_READ both lines name the same
        // pipe, including its inode number.
        EXPECT_EQ(error, output);
        // The command line is the same for each mode, so the old entry has to go before the next
        // round looks up its own.
        osKillChildProcesses();
    }
}

// What a descriptor of this process refers to, as "pipe:[inode]".
std::string descriptorTarget(int fd) {
    char target[256];
    // readlink doesn't terminate the text, so its length is used. A failure gives an empty string,
    // which the check for pipe:[ in the test below would reject.
    ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length > 0 ? std::string(target, std::size_t(length)) : std::string();
}

TEST_F(OsProcessTest, ChildrenInheritNoEngineDescriptors) {
    ASSERT_TRUE(osProcessStart(CXTextSpan("cat"), nullptr, OM_UPDATE));
    const CXOpenEntry &cat = openProcesses[processIndex("cat")];
    // The inode number in these names identifies each pipe, so finding one of them in the child's
    // list would mean the child holds that very pipe.
    const std::vector<std::string> engineFiles = {
        descriptorTarget(fileno(cat.readStream->file)),
        descriptorTarget(fileno(cat.writeStream->file)), descriptorTarget(osSignalWakeFd())};
    const std::string out = tempPath("fds");
    const std::string script = tempPath("fds.sh");
    writeFile(script, "for fd in /proc/$$/fd/*; do readlink $fd; done > " + out + "\n");
    const std::string command = "/bin/sh " + script;
    ASSERT_TRUE(osProcessStart(CXTextSpan(command), nullptr, OM_NEITHER));
    ASSERT_TRUE(waitForEnd(command));
    const std::string childFiles = fileText(out);
    // Shows that the script really listed its descriptors. With an empty list the search below
    // would find nothing and pass for the wrong reason.
    ASSERT_NE(childFiles.find("/dev/null"), std::string::npos) << childFiles;
    for (const std::string &file : engineFiles) {
        ASSERT_EQ(file.rfind("pipe:[", 0), 0u) << file;
        EXPECT_EQ(childFiles.find(file), std::string::npos) << file << " reached the child";
    }
}

TEST_F(OsProcessTest, StartFailuresLeaveTheTableAlone) {
    struct Case {
        const char *command;
        bool secure;
    };
    for (const Case c : {Case{"true", true}, Case{"   ", false}, Case{"", false}}) {
        secureMode = c.secure;
        // Cleared before each attempt, so the text checked below must come from this failure and
        // not from the previous row.
        osSetResult(CXTextSpan());
        EXPECT_FALSE(osProcessStart(CXTextSpan(c.command), nullptr, OM_READ)) << c.command;
        EXPECT_EQ(osResultText(), "not opened");
        EXPECT_EQ(openProcessCount, 0);
    }
}

TEST_F(OsProcessTest, KillingChildrenEmptiesBothTables) {
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_READ));
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 31"), nullptr, OM_NEITHER));
    char program[] = "sleep";
    // Separate writable arrays, since argv takes pointers to non-const characters.
    char seconds[] = "32";
    char *argv[] = {program, seconds, nullptr};
    int32_t external = osSpawnChild(argv, -1, -1, true);
    ASSERT_GT(external, 0);
    ASSERT_TRUE(externalPidAdd(external));
    // Collected before the kill, because afterwards the table no longer holds the numbers.
    std::vector<int32_t> pids = {external, openProcesses[0].pid, openProcesses[1].pid};

    osKillChildProcesses();
    EXPECT_EQ(openProcessCount, 0);
    EXPECT_EQ(externalPidCount, 0);
    for (int32_t pid : pids) {
        errno = 0;
        // Signal 0 only asks whether the process exists. A killed child that hasn't been waited
        // for still does, so ESRCH shows that the children were reaped as well.
        EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " is still there";
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST_F(OsProcessTest, EndedExternalsLeaveTheirTable) {
    char program[] = "true";
    char *argv[] = {program, nullptr};
    int32_t pid = osSpawnChild(argv, -1, -1, true);
    ASSERT_GT(pid, 0);
    // The entries 0 and -1 name no child, and waitpid would take them to mean a whole group or any
    // child. They surround the real one, so the count reaches zero only if they are dropped too.
    ASSERT_TRUE(externalPidAdd(0));
    ASSERT_TRUE(externalPidAdd(pid));
    ASSERT_TRUE(externalPidAdd(-1));
    for (int attempt = 0; attempt < 500 && externalPidCount > 0; ++attempt) {
        osProcessesReap();
        usleep(10000);
    }
    EXPECT_EQ(externalPidCount, 0);
}

TEST_F(OsProcessTest, KillRefusesProcessGroupsAndSecureMode) {
    struct Case {
        int32_t pid;
        bool secure;
        int expected;
    };
    const int32_t self = osGetPid();
    // To kill, 0 means the caller's own group, -1 everything it may signal, and another negative
    // number that group; osKill refuses all three. Signal 0 delivers nothing, so the test program
    // survives even the row that succeeds.
    for (const Case c : {Case{0, false, -1}, Case{-1, false, -1}, Case{-self, false, -1},
                         Case{self, false, 0}, Case{self, true, -1}}) {
        secureMode = c.secure;
        EXPECT_EQ(osKill(c.pid, 0), c.expected) << c.pid << (c.secure ? " secure" : "");
    }
}

TEST_F(OsProcessTest, NonBlockingKeepsAppendMode) {
    const std::string path = tempPath("append");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // F_SETFL replaces the status flags as a whole, so the non-blocking flag has to be added to
    // the ones already set, or append mode would be lost.
    EXPECT_TRUE(osSetNonBlocking(fd));
    int flags = fcntl(fd, F_GETFL);
    EXPECT_NE(flags & O_NONBLOCK, 0);
    EXPECT_NE(flags & O_APPEND, 0);
    close(fd);
    EXPECT_FALSE(osSetNonBlocking(fd));
}

// ---------------------------------------------------------------------------
// Lookups and open files

TEST(OpenEntries, FindSearchesFromTheLastEntry) {
    char a1[] = "a", b[] = "b", a2[] = "a", ab[] = "ab";
    const CXOpenEntry entries[] = {
        {a1, OM_READ, nullptr, nullptr, 0, 0, 0, 0},
        {b, OM_READ, nullptr, nullptr, 0, 0, 0, 0},
        {a2, OM_READ, nullptr, nullptr, 0, 0, 0, 0},
        {ab, OM_READ, nullptr, nullptr, 0, 0, 0, 0},
    };
    struct Case {
        CXTextSpan name;
        bool found;
        uint16_t index;
    };
    // The name a stands at 0 and 2, and the later entry wins. The span abc with length 1 is also
    // just a, so a comparison that ran on to the terminator would miss it.
    const Case cases[] = {
        {CXTextSpan("a"), true, 2},
        {CXTextSpan("b"), true, 1},
        {CXTextSpan("ab"), true, 3},
        {CXTextSpan("abc", 1), true, 2}, // the name is a span, not a C string
        {CXTextSpan("c"), false, 0},
        {CXTextSpan(""), false, 0},
    };
    for (const Case &c : cases) {
        // Set to a value outside the table, so a successful search has to write the index.
        uint16_t index = 99;
        EXPECT_EQ(openEntryFind(entries, 4, c.name, index), c.found) << c.name.view();
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.name.view();
        }
    }
    uint16_t index = 0;
    EXPECT_FALSE(openEntryFind(entries, 0, CXTextSpan("a"), index));
}

TEST_F(OsProcessTest, ClosingAFileCutsAnUnpositionedRewrite) {
    struct Case {
        const char *label;
        uint16_t flags;
        bool update; // one stream in both fields
        const char *expected;
    };
    // Writing ab over the ten digits leaves ab23456789. With flags 0x1 closing cuts the file at
    // position 2, leaving ab; with 0x3 or 0x0, or when the file was opened for update, the old
    // tail stays.
    const Case cases[] = {
        {"written from the start", 0x1, false, "ab"},
        {"repositioned", 0x3, false, "ab23456789"},
        {"never written", 0x0, false, "0123456789"},
        {"opened for update", 0x1, true, "ab23456789"},
    };
    const std::string path = tempPath("rewrite");
    for (const Case &c : cases) {
        writeFile(path, "0123456789");
        // Opened without O_TRUNC, so the old ten bytes are still there and the cut can come only
        // from closing.
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        CXStream *stream = osStreamFromDescriptor(fd, "r+");
        ASSERT_NE(stream, nullptr);
        if (c.flags & 0x1)
            std::fputs("ab", stream->file);
        stream->flags = c.flags;
        // For update the same stream stands in both fields, so closing has to treat them as one
        // stream; closing a FILE twice is undefined.
        ASSERT_TRUE(openFileAdd(CXTextSpan(path), c.update ? OM_UPDATE : OM_WRITE,
                                c.update ? stream : nullptr, stream, 1));
        EXPECT_TRUE(openFileClose(CXTextSpan(path))) << c.label;
        EXPECT_EQ(openFileCount, 0) << c.label;
        EXPECT_EQ(fileText(path), c.expected) << c.label;
    }
    EXPECT_FALSE(openFileClose(CXTextSpan(path)));
}

TEST_F(OsProcessTest, ClosingAFileTakesTheLatestOfTheName) {
    const std::string path = tempPath("twice");
    writeFile(path, "");
    // The text flag serves as a mark: the first entry of the name gets 0 and the second gets 1.
    // After one close the remaining entry shows 0, so the later one was closed.
    for (uint8_t textFlag : {uint8_t(0), uint8_t(1)}) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(openFileAdd(CXTextSpan(path), OM_READ, osStreamFromDescriptor(fd, "r"),
                                nullptr, textFlag));
    }
    ASSERT_TRUE(openFileClose(CXTextSpan(path)));
    uint16_t index = 0;
    ASSERT_TRUE(openFileFind(CXTextSpan(path), index));
    EXPECT_EQ(openFiles[index].textFlag, 0);
    EXPECT_TRUE(openFileClose(CXTextSpan(path)));
    EXPECT_FALSE(openFileFind(CXTextSpan(path), index));
}

} // namespace
