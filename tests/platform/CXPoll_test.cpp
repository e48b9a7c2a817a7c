// The script input of -i as the wait serves it: a named pipe does not hold
// up the start, complete lines run on the default stack's current card even
// when they arrive in pieces, the last line runs at the end of the input,
// and the ended input does not keep the engine busy.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <sys/stat.h>

#include <string>

namespace {

// Processor time (user and system, in clock ticks) the process used so far.
long cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    // Fields after the command: state is field 3; utime and stime 14 and 15.
    std::string rest = stat.substr(at + 2);
    long fields[16] = {};
    size_t pos = 0;
    for (int field = 3; field <= 15 && pos < rest.size(); ++field) {
        size_t next = rest.find(' ', pos);
        if (field >= 14) fields[field] = std::atol(rest.c_str() + pos);
        pos = next == std::string::npos ? rest.size() : next + 1;
    }
    return fields[14] + fields[15];
}

void writeAll(int fd, const std::string &text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
}

std::string appendLine(const std::string &file, const std::string &text) {
    return "open file \"" + file + "\" for append\nwrite \"" + text + "\" & return to file \"" + file +
           "\"\nclose file \"" + file + "\"";
}

TEST(CXPollScriptInput, RunsLinesFromANamedPipeAndDropsItsEnd) {
    CXTempDir dir("cxinput");
    const std::string log = dir.path + "/log.txt";
    const std::string script = "on openStack\n" + appendLine(log, "opened") + "\nend openStack\n";
    ASSERT_TRUE(makeStack(dir.path, "Input", {}, script)) << readFile(dir.path + "/err");
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // No display: the engine waits in its main loop with the plain device.
    CXEngineRun engine({"-i", fifo, "Input.cx"}, dir.path);
    ASSERT_TRUE(waitForText(log, "opened\n")) << readFile(dir.path + "/engine.err");

    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // A line in two pieces runs once it is complete.
    const std::string first = appendLine(log, "one") + "\n";
    writeAll(fd, first.substr(0, 20));
    usleep(200000);
    EXPECT_EQ(readFile(log), "opened\n");
    writeAll(fd, first.substr(20));
    EXPECT_TRUE(waitForText(log, "opened\none\n")) << readFile(dir.path + "/engine.err");
    // The last line has no line feed: it runs at the end of the input.
    writeAll(fd, appendLine(log, "two"));
    close(fd);
    EXPECT_TRUE(waitForText(log, "opened\none\ntwo\n")) << readFile(dir.path + "/engine.err");

    // The ended input is no longer polled: the engine sleeps.
    const long before = cpuTicks(engine.pid);
    usleep(1000000);
    const long after = cpuTicks(engine.pid);
    ASSERT_GE(before, 0);
    EXPECT_LT(after - before, 30) << "ticks used in one idle second";
    EXPECT_EQ(engine.waitExit(0.0), -2) << "the engine goes on after its input ended";
}

}  // namespace
