// The system, time, environment, file and process queries and the shell
// function, each checked against what the system's own tools report: date,
// uname, stat and ls, and the process's own id.
#include "CXSystemFunctions.h"

#include "CXCodes.h"
#include "CXDateTime.h"
#include "CXFunction_testsupport.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Standard output of a shell command, without its final line feed.
std::string commandOutput(const std::string &command) {
    std::string out;
    // A command that cannot be started leaves the text empty. The exit status is not looked at, so
    // callers judge by the output alone.
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    // Just one line feed goes, so a listing keeps the line feeds between its rows but has none
    // after the last.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

class SystemFunctions : public FunctionTest {
protected:
    static void SetUpTestSuite() { osStartup(); }
    // The order matters: child processes end first, and the test leaves its directory before that
    // is deleted. The global secureMode is reset here, so a test that sets it cannot affect the
    // next one, even when an assertion ends it early.
    void TearDown() override {
        osKillChildProcesses();
        secureMode = false;
        if (!directory.empty()) {
            // The saved path is empty if getcwd failed, and then there is nowhere to return to.
            if (!saved.empty()) {
                EXPECT_EQ(chdir(saved.c_str()), 0);
            }
            EXPECT_EQ(std::system(("rm -rf '" + directory + "'").c_str()), 0);
        }
        FunctionTest::TearDown();
    }
    // A fresh directory, made the current one until the test ends.
    std::string enterTemporaryDirectory() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/cxsystemtestXXXXXX";
        directory = mkdtemp(pattern);
        char here[4096];
        // The old directory must be read before the change below, or TearDown would return to the
        // wrong place.
        saved = getcwd(here, sizeof here) ? here : "";
        EXPECT_EQ(chdir(directory.c_str()), 0);
        return directory;
    }
    std::string directory;
    std::string saved;
};

// The three calls are made between two readings of the system clock, so each result must lie
// within them. Ticks are sixtieths of a second and are divided by 60 to compare.
TEST_F(SystemFunctions, ClocksAgreeWithDate) {
    const double before = std::stod(commandOutput("date +%s"));
    const CallResult seconds = call(F_SECONDS, "()");
    const CallResult ticks = call(F_TICKS, "()");
    const CallResult milliseconds = call(F_MILLISECONDS, "()");
    const double after = std::stod(commandOutput("date +%s"));
    for (const CallResult *r : {&seconds, &ticks, &milliseconds}) {
        EXPECT_EQ(r->kind, VK_NUMBER);
        EXPECT_EQ(r->number, std::floor(r->number)) << "whole units";
    }
    EXPECT_GE(seconds.number, before);
    EXPECT_LE(seconds.number, after);
    EXPECT_GE(ticks.number / 60, before);
    // date drops the fraction of a second. With a reading of 10 for 10.9 seconds, 654 ticks / 60 =
    // 10.9 is still right, so the upper bound needs one more second. Whole seconds need no such
    // room.
    EXPECT_LE(ticks.number / 60, after + 1);
    EXPECT_GE(milliseconds.number / 1000, before);
    EXPECT_LE(milliseconds.number / 1000, after + 1);
}

TEST_F(SystemFunctions, DateAndTimeAgreeWithDate) {
    // The formats below use a 12-hour clock with AM or PM, so the function has to use one too.
    const SavedGlobal<bool> twelve(twelveHourTime, true);
    // Read around the call, so a change of minute or day in between passes.
    const std::string dateBefore = commandOutput("date +%-m/%-d/%y");
    const std::string timeBefore = commandOutput("date '+%-I:%M %p'");
    const std::string date = value(F_DATE, "()");
    const std::string time = value(F_TIME, "()");
    const std::string dateAfter = commandOutput("date +%-m/%-d/%y");
    const std::string timeAfter = commandOutput("date '+%-I:%M %p'");
    EXPECT_TRUE(date == dateBefore || date == dateAfter) << date << " vs " << dateBefore;
    EXPECT_TRUE(time == timeBefore || time == timeAfter) << time << " vs " << timeBefore;
}

// The machine, system version and process id are read while the table is built, since they differ
// from run to run. The other rows are fixed texts.
TEST_F(SystemFunctions, TheEngineAndTheMachine) {
    const struct Case {
        int16_t code;
        std::string text;
    } cases[] = {
        {F_VERSION, "2.3"},
        {F_BUILDNUMBER, "1"},
        {F_PLATFORM, "Linux"},
        {F_PROCESSOR, "unknown"},
        {F_MACHINE, commandOutput("uname -m")},
        {F_SYSTEMVERSION, commandOutput("uname -sr")},
        {F_QTVERSION, "2.0"},
        {F_PROCESSID, std::to_string(getpid())},
        {F_ENVIRONMENT, "Corvenax Development"},
        {F_HEAPSPACE, "1000000"},
        {F_STACKSPACE, "1000000"},
        {F_DISKSPACE, "1000000"},
        {F_SOUND, "done"},
        {F_MOVIE, "done"},
    };
    for (const Case &c : cases) EXPECT_EQ(value(c.code, "()"), c.text) << "code " << c.code;
    const CallResult version = call(F_VERSION, "()");
    // The version is both text and number, so it can be compared either way.
    EXPECT_EQ(version.kind, VK_BOTH);
    EXPECT_EQ(version.number, 2.3);
    // These functions take no arguments, and one inside the brackets is a parse error.
    EXPECT_EQ(call(F_PLATFORM, "(1)").parseCodes, "126");
}

TEST_F(SystemFunctions, SysErrorIsTheLastErrorNumber) {
    osSetErrno(ENOENT);
    EXPECT_EQ(value(F_SYSERROR, "()"), std::to_string(ENOENT));
}

// Zero, negative numbers and fractions that round to 0 are answered with true. 4611686018427387904
// is 2 ^ 62 and fits a signed 64-bit integer, while 1e30 and infinity do not, so refusals on both
// sides of that limit are tried.
TEST_F(SystemFunctions, HasMemory) {
    const struct Case {
        const char *args;
        const char *answer;
    } cases[] = {
        {"(0)", "true"},        {"(\"-5\")", "true"},    {"(0.4)", "true"},
        {"(1024)", "true"},     {"(1e30)", "false"},     {"(4611686018427387904)", "false"},
        {"(\"1e300\")", "false"}, {"(\"inf\")", "false"},
    };
    for (const Case &c : cases) EXPECT_EQ(value(F_HASMEMORY, c.args), c.answer) << c.args;
    // A text that is no number is an error and not the answer false.
    const CallResult text = call(F_HASMEMORY, "(\"lots\")");
    EXPECT_FALSE(text.evaluated);
    EXPECT_EQ(text.execCodes, "569,222");
    EXPECT_EQ(call(F_HASMEMORY, "()").parseCodes.substr(0, 3), "162");
}

TEST_F(SystemFunctions, TempNamesAreNewPrivateFiles) {
    const std::string temporary = enterTemporaryDirectory();
    setenv("TMPDIR", temporary.c_str(), 1);
    const std::string first = value(F_TEMPNAME, "()");
    const std::string second = value(F_TEMPNAME, "()");
    // The variable is cleared before the checks, because a failed ASSERT below would leave the
    // test with it still set.
    unsetenv("TMPDIR");
    EXPECT_NE(first, second);
    for (const std::string &name : {first, second}) {
        // The compared length includes the slash, so a name that merely begins like the directory
        // does not pass.
        EXPECT_EQ(name.compare(0, temporary.size() + 1, temporary + "/"), 0) << name;
        struct stat status {};
        // lstat does not follow links, so a symbolic link to a regular file would fail the next
        // check.
        ASSERT_EQ(lstat(name.c_str(), &status), 0) << name;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        // The mask also covers the set-user, set-group and sticky bits, which must be off. The
        // leading part of st_mode is the file type and is masked out.
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
        EXPECT_EQ(commandOutput("stat -c %a " + name), "600");
    }
}

// Every kind of entry, classified by what its name leads to.
void makeEntries() {
    // The names are relative, so the caller must already be in its temporary directory. A failed
    // ASSERT leaves just this function, and the calling test goes on.
    ASSERT_EQ(std::system("echo text > plain && : > empty && mkdir sub && ln -s plain tofile && "
                          "ln -s sub todir && ln -s nowhere dangling && mkfifo fifo"),
              0);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "socket");
    // bind creates the directory entry, which stays after the socket is closed.
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(server);
}

TEST_F(SystemFunctions, FilesAndDirectoriesFollowStat) {
    enterTemporaryDirectory();
    makeEntries();
    // Directory order from ls -f, each entry's kind from stat -L.
    const std::string listing = commandOutput(
        "ls -f -a | while IFS= read -r n; do [ \"$n\" = . ] && continue; "
        "printf '%s|%s\\n' \"$(stat -L -c %F -- \"$n\" 2>/dev/null)\" \"$n\"; done");
    // The expected lists are built from rows of the form kind|name. The entry "." is left out but
    // ".." is kept. For the dangling link stat prints nothing, so its kind is empty and it goes
    // into neither list.
    std::string files, directories;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        const std::string row = listing.substr(start, end - start);
        const std::string kind = row.substr(0, row.find('|'));
        const std::string name = row.substr(row.find('|') + 1);
        // stat says "regular file" or "regular empty file", so the test for the beginning covers
        // both. The pipe and the socket match neither kind, and links count as what they lead to.
        std::string *into = kind == "directory" ? &directories
                            : kind.find("regular") == 0 ? &files : nullptr;
        if (into) *into += (into->empty() ? "" : "\n") + name;
        // The last row has no line feed, so its end is the size of the listing and this step ends
        // the loop.
        start = end + 1;
    }
    // Without this check two empty lists would agree and the test would prove nothing.
    ASSERT_NE(files.find("tofile"), std::string::npos) << listing;
    EXPECT_EQ(value(F_FILES, "()"), files);
    EXPECT_EQ(value(F_DIRECTORIES, "()"), directories);
    EXPECT_NE(directories.find(".."), std::string::npos);
}

TEST_F(SystemFunctions, SecureModeRefusesTheDirectoryAndTheShell) {
    secureMode = true;
    EXPECT_EQ(call(F_FILES, "()").execCodes, "186");
    EXPECT_EQ(call(F_DIRECTORIES, "()").execCodes, "186");
    EXPECT_EQ(call(F_SHELL, "(\"echo no\")").execCodes, "499");
    // The list of open files is not refused in this mode: it evaluates without an error.
    const CallResult openFiles = call(F_OPENFILES, "()");
    EXPECT_TRUE(openFiles.evaluated);
    EXPECT_EQ(openFiles.execCodes, "");
}

// Standard output and standard error arrive in one text, and the exit status goes to the result.
// The 300000 bytes are more than a default Linux pipe holds, so the output has to be read while
// the command still runs.
TEST_F(SystemFunctions, ShellGivesTheOutputAndTheStatus) {
    const struct Case {
        const char *command;
        std::string output;
        const char *status;
    } cases[] = {
        {"echo one; echo two", "one\ntwo\n", "0"},
        {"printf no-newline", "no-newline", "0"},
        {"echo out; echo err >&2; exit 3", "out\nerr\n", "3"},
        {"head -c 300000 /dev/zero | tr '\\0' x", std::string(300000, 'x'), "0"},
    };
    for (const Case &c : cases) {
        // A known wrong value is put in first, so a call that sets no status is noticed.
        osSetResult(CXTextSpan("stale"));
        // The command is placed inside a quoted literal, so the table's commands must not contain
        // double quotes.
        const std::string output = value(F_SHELL, std::string("(\"") + c.command + "\")");
        // A plain comparison with a short message keeps a failure from printing both long texts in
        // full.
        EXPECT_TRUE(output == c.output) << c.command << ": " << output.size() << " bytes, "
                                        << output.substr(0, 40);
        EXPECT_EQ(osResultText(), c.status) << c.command;
    }
    EXPECT_EQ(call(F_SHELL, "()").parseCodes.substr(0, 3), "355");
    EXPECT_EQ(openProcessCount, 0) << "the shell's entry is gone";
}

TEST_F(SystemFunctions, TheOpenProcesses) {
    // The two sleep times differ so that the entries can be told apart. The one opened as a movie
    // player is missing from the names but present among the ids.
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 30"), nullptr, OM_NEITHER));
    ASSERT_TRUE(osProcessStart(CXTextSpan("sleep 31"), nullptr, OM_MOVIE_PLAYER));
    // The entries 0 and 1 are read below, so the test must stop if there are fewer.
    ASSERT_EQ(openProcessCount, 2);
    EXPECT_EQ(value(F_OPENPROCESSES, "()"), "sleep 30");
    EXPECT_EQ(value(F_OPENPROCESSIDS, "()"),
              std::to_string(openProcesses[0].pid) + "\n" + std::to_string(openProcesses[1].pid));
    osKillChildProcesses();
    EXPECT_EQ(value(F_OPENPROCESSES, "()"), "");
    EXPECT_EQ(value(F_OPENFILES, "()"), "");
}

}  // namespace
