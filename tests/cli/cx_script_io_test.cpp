// A headless script as a shell pipeline meets it: its exit status, what it
// reads from a pipe on standard input, the order of what it writes to a
// pipe on standard output, and that its reads and opens end in bounded time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Only standard output is kept, as the command line discards cx's standard error. The time covers
// the whole pipeline, the shell's start and the feeder's pauses included.
struct ShellRun {
    int status = -1; // exit status of the pipeline's last command; -1 when it did not end normally
    std::string out;
    double seconds = 0;
};

// Steady time, so that the bounds the tests put on seconds do not depend on adjustments of the
// system clock.
double secondsNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A temporary directory with the script in it, removed at the end.
class ScriptDir {
public:
    ScriptDir() {
        char pattern[] = "/tmp/cxioXXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScriptDir() {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. A file of the same name is overwritten, which lets one
    // ScriptDir serve several runs.
    std::string write(const std::string &name, const std::string &text) const {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        return path + "/" + name;
    }
    std::string path;
};

// Runs "feeder | cx script" (or cx alone when feeder is empty) through the
// shell in dir; the shell's timeout ends a stuck cx after 20 seconds.
ShellRun runPipeline(const ScriptDir &dir, const std::string &feeder, const std::string &script) {
    // After 20 seconds timeout sends its first signal and, 2 seconds later, one that cannot be
    // caught. It then exits with a status of its own, so a stuck cx shows up as a wrong status.
    // The script is written while this string is built, before the shell starts.
    const std::string cx = "timeout -k 2 20 '" + std::string(CX_BINARY) + "' '" + dir.write("job.cxs", script) + "'";
    // The parentheses let all of the feeder's commands write to the same pipe, which ends when the
    // last one does. Without a feeder /dev/null gives an immediate end of file. The cd comes
    // before the whole pipeline, so scripts can name files in dir without a path.
    const std::string command =
        "cd '" + dir.path + "' && " + (feeder.empty() ? cx + " </dev/null" : "(" + feeder + ") | " + cx) + " 2>/dev/null";
    ShellRun run;
    const double started = secondsNow();
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // Called only after reading to the end, so cx is not cut off in mid-output. pclose waits for
    // the shell, whose status is that of the pipeline's last command, cx.
    const int status = pclose(pipe);
    run.seconds = secondsNow() - started;
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

TEST(ScriptExitStatus, AnErrorThatReachesTheReportFailsTheRunUnlessQuitChoseTheStatus) {
    // out shows where the handler stopped: in the second row the 1 put before the error appears,
    // the 3 after it does not.
    struct Case {
        const char *what;
        const char *body;
        const char *out;
        int status;
    } cases[] = {
        {"a clean run", "put 1", "1\n", 0},
        {"an uncaught error after output", "put 1\n  get nosuchfunction(2)\n  put 3", "1\n", 1},
        {"an error a try catches", "try\n    get nosuchfunction(2)\n  catch e\n    put 2\n  end try", "2\n", 0},
        {"a thrown value nobody catches", "throw \"x\"", "", 1},
        {"quit with its own status", "put 1\n  quit 4", "1\n", 4},
        {"quit without a status", "quit", "", 0},
    };
    ScriptDir dir;
    for (const Case &c : cases) {
        // The wrapper indents only the body's first line; further lines in the table carry their
        // own indentation.
        const ShellRun run = runPipeline(dir, "", std::string("on startUp\n  ") + c.body + "\nend startUp\n");
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
}

TEST(ScriptStandardStreams, PipedInputThatArrivesLateIsWaitedForAndEndsOnlyAtItsEnd) {
    ScriptDir dir;
    // The second line arrives in two parts, "sec" and 0.4 seconds later "ond", and must come back
    // as one. "last" has no line end, so the third read returns it only when the feeder exits,
    // with "eof" as the result. A finished line keeps its line end in it, hence the break before
    // each "|".
    const ShellRun run = runPipeline(dir, "printf 'first\\nsec'; sleep 0.4; printf 'ond\\nlast'; sleep 0.3",
                                     "on startUp\n"
                                     "  read from stdin for 1 line\n"
                                     "  put \"1:\" & it & \"|\" & the result\n"
                                     "  read from stdin for 1 line\n"
                                     "  put \"2:\" & it & \"|\" & the result\n"
                                     "  read from stdin until eof\n"
                                     "  put \"3:\" & it & \"|\" & the result\n"
                                     "end startUp\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1:first\n|\n2:second\n|\n3:last|eof\n");
}

TEST(ScriptStandardStreams, CarriageReturnLineEndsFromAPipeCountOnceAndLoseNoByte) {
    // The byte after a CR is not known to be a LF until it comes; a pipe
    // cannot seek back to it, so it must be kept by the engine.
    ScriptDir dir;
    // The bytes are a, CR, pause, LF, b, CR, c, LF: three lines ended in three ways. If the late
    // LF counted as an end of its own, the second read would give an empty line instead of b.
    const ShellRun run = runPipeline(dir, "printf 'a\\r'; sleep 0.3; printf '\\nb\\rc\\n'",
                                     "on startUp\n"
                                     "  repeat 3\n"
                                     "    read from stdin for 1 line\n"
                                     "    put \"[\" & it & \"]\" & the result after got\n"
                                     "  end repeat\n"
                                     "  put got\n"
                                     "end startUp\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[a\n][b\n][c\n]\n");
}

TEST(ScriptStandardStreams, WriteToStdoutAndPutKeepTheirOrderOnAPipe) {
    ScriptDir dir;
    // put and write take turns. If each kept its output in a buffer of its own, a pipe would
    // receive the p lines and w lines in separate groups.
    const ShellRun run = runPipeline(dir, "",
                                     "on startUp\n"
                                     "  repeat with i = 1 to 50\n"
                                     "    put \"p\" & i\n"
                                     "    write \"w\" & i & return to stdout\n"
                                     "  end repeat\n"
                                     "end startUp\n");
    std::string expected;
    for (int i = 1; i <= 50; ++i) expected += "p" + std::to_string(i) + "\nw" + std::to_string(i) + "\n";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST(ScriptProcesses, AReadTimeOutIsAWallClockDeadline) {
    ScriptDir dir;
    // The process writes nothing for 5 seconds, so only the 600 milliseconds can end the read.
    const ShellRun run = runPipeline(dir, "",
                                     "on startUp\n"
                                     "  open process \"sleep 5\" for read\n"
                                     "  read from process \"sleep 5\" for 5 in 600 milliseconds\n"
                                     "  put the result\n"
                                     "end startUp\n");
    EXPECT_EQ(run.out, "timed out\n");
    // Not one quarter second per wait, and not the five seconds of sleep
    // (killed at shutdown).
    EXPECT_GE(run.seconds, 0.55);
    // The lower bound leaves a little slack under 0.6 seconds; the upper one allows for a slow
    // start yet stays below the 5 seconds of sleep.
    EXPECT_LT(run.seconds, 3.0);
}

TEST(ScriptProcesses, WritingToAProcessThatNeverReadsEndsWhenTheProcessEnds) {
    ScriptDir dir;
    // Doubling "x" 20 times gives 1,048,576 characters, more than a pipe holds by default. The
    // write therefore cannot finish while sleep runs, and fails once sleep exits and the reading
    // end closes.
    const ShellRun run = runPipeline(dir, "",
                                     "on startUp\n"
                                     "  put \"sleep 1\" into p\n"
                                     "  open process p for write\n"
                                     "  put \"x\" into block\n"
                                     "  repeat 20\n"
                                     "    put block after block\n"
                                     "  end repeat\n"
                                     "  write block to process p\n"
                                     "  put the result\n"
                                     "end startUp\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Error writing file.\n");
    // Well above the one second of sleep and below the 20 at which timeout would step in.
    EXPECT_LT(run.seconds, 10.0);
}

TEST(ScriptFiles, OpeningAFifoOrADeviceDoesNotHangTheEngine) {
    ScriptDir dir;
    ASSERT_EQ(std::system(("mkfifo '" + dir.path + "/fifo'").c_str()), 0);
    // With no reader, opening the fifo for writing must fail at once instead of waiting for one.
    // Opening it for reading succeeds, and with no writer the read reports "eof", not a time-out.
    // /dev/zero has no end, so the read must stop after its three numbers.
    const ShellRun run = runPipeline(dir, "",
                                     "on startUp\n"
                                     "  open file \"fifo\" for write\n"
                                     "  put \"write, no reader: \" & the result\n"
                                     "  open file \"fifo\" for read\n"
                                     "  put \"read: \" & the result\n"
                                     "  read from file \"fifo\" for 3 in 300 milliseconds\n"
                                     "  put \"read from it: \" & the result\n"
                                     "  close file \"fifo\"\n"
                                     "  open file \"/dev/zero\" for binary read\n"
                                     "  read from file \"/dev/zero\" for 3 uint1\n"
                                     "  put it\n"
                                     "end startUp\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "write, no reader: Can't open that file.\nread: \nread from it: eof\n0,0,0\n");
    EXPECT_LT(run.seconds, 10.0);
}

} // namespace
