// Path resolution, files and directories, environment and the shell, run
// against the real file system and real processes in a scratch directory.
#include "CXOsFiles.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives seconds with a fraction, so 12 s and 500000000 ns become 12.5. The monotonic clock doesn't
// jump when the wall clock is set, so the difference of two calls is a true duration.
double monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on. An existing file is truncated first, and RenameNeverReplaces relies
// on that to reset its files.
void writeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file and an empty one both give an empty string, so a test that must tell them apart
// also asks exists().
std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat looks at the name itself and doesn't follow it, so a dangling symbolic link counts as
// existing.
bool exists(const std::string &path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// The set makes a comparison independent of the order in which a directory is read. It also hides
// duplicates, so the listing test counts the separators as well.
std::set<std::string> lines(const std::string &text) {
    std::set<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.insert(line);
    return result;
}

// Each test runs inside a fresh scratch directory, which it may fill freely.
class OsFilesTest : public ::testing::Test {
protected:
    // The engine's signal handlers have to be in place before the tests run: one of them has the
    // shell send SIGINT to this process, and the default action would end the test program.
    static void SetUpTestSuite() { osStartup(); }
    void SetUp() override {
        secureMode = false;
        noUiMode = false;
        abortPending = false;
        savedErrors = execErrors;
        execErrors = &errors;
        // The starting directory is kept as a descriptor rather than a path, so TearDown can
        // return to it however deep the test went, and even if its current directory has been
        // removed. O_CLOEXEC keeps the shells from inheriting it.
        original = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(original, 0);
        // mkdtemp replaces the X characters in place, so this has to be a writable array. The
        // chdir after it uses the completed name.
        char pattern[] = "/tmp/cxfilestestXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        ASSERT_EQ(chdir(pattern), 0);
        // getcwd reports the directory with symbolic links resolved. Tests compare scratch with
        // paths the engine reports, which would differ from the mkdtemp name if /tmp were itself a
        // link.
        char real[4097];
        ASSERT_NE(getcwd(real, sizeof real), nullptr);
        scratch = real;
    }
    void TearDown() override {
        // Children go first, so that none is still writing into the scratch directory while it is
        // being removed.
        osKillChildProcesses();
        secureMode = false;
        abortPending = false;
        shellCommand = "/bin/sh";
        execErrors = savedErrors;
        // The process leaves the scratch directory before deleting it. std::system uses the
        // system's own shell, so a shellCommand changed by a test has no influence on the cleanup.
        EXPECT_EQ(fchdir(original), 0);
        close(original);
        EXPECT_EQ(std::system(("rm -rf '" + scratch + "'").c_str()), 0);
    }
    // The execution errors the test caused, one line each.
    std::string loggedErrors() const {
        CXTextSpan text = errors.getText();
        return std::string(text.text, text.length);
    }

    int original = -1;
    std::string scratch;
    CXErrorLog errors;
    CXErrorLog *savedErrors = nullptr;
};

// ---------------------------------------------------------------------------
// Path resolution

TEST_F(OsFilesTest, TildeNamesAHomeDirectory) {
    const passwd *me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    // Copied at once, because getpwuid and getpwnam may answer in the same static storage and the
    // lookup of root below could overwrite this entry.
    const std::string home = me->pw_dir;
    const passwd *rootUser = getpwnam("root");
    ASSERT_NE(rootUser, nullptr);
    const std::string rootHome = rootUser->pw_dir;
    struct Case {
        const char *path;
        bool resolves;
        std::string expected;
    };
    // A tilde counts only at the start of the path, where the text up to the first slash names the
    // user and the rest is appended to the home directory. An unknown user gives no value at all,
    // while a path such as a~b comes back unchanged.
    const Case cases[] = {
        {"~", true, home},
        {"~/", true, home},
        {"~/stacks/a.cx", true, home + "/stacks/a.cx"},
        {"~root", true, rootHome},
        {"~root/notes", true, rootHome + "/notes"},
        {"~nosuchuser9x7", false, ""},
        {"~nosuchuser9x7/a.cx", false, ""},
        {"plain/name", true, "plain/name"},
        {"a~b", true, "a~b"},
    };
    for (const Case &c : cases) {
        std::optional<std::string> resolved = osResolvePath(c.path);
        ASSERT_EQ(resolved.has_value(), c.resolves) << c.path;
        if (c.resolves) {
            EXPECT_EQ(*resolved, c.expected) << c.path;
        }
    }
    // A null path stands for the current directory, which SetUp made the scratch directory.
    EXPECT_EQ(osResolvePath(nullptr), scratch);
}

TEST_F(OsFilesTest, OneLevelOfSymbolicLinkIsFollowed) {
    ASSERT_EQ(mkdir("dir", 0755), 0);
    writeFile("dir/target", "t");
    ASSERT_EQ(symlink("target", "dir/relative"), 0);
    ASSERT_EQ(symlink("relative", "dir/chain"), 0);
    ASSERT_EQ(symlink("/etc/hostname", "dir/absolute"), 0);
    ASSERT_EQ(symlink("dir/target", "top"), 0);
    ASSERT_EQ(symlink("missing", "dir/dangling"), 0);
    struct Case {
        std::string path;
        std::string expected;
    };
    // A relative target is placed after the directory part of the link's own path, so dir/relative
    // pointing at target gives dir/target. An absolute target replaces the whole path. The target
    // needn't exist, and a path that isn't a link or names nothing comes back as it was.
    const Case cases[] = {
        {"dir/relative", "dir/target"},
        {scratch + "/dir/relative", scratch + "/dir/target"},
        {"dir/chain", "dir/relative"}, // only the first link of a chain
        {"dir/absolute", "/etc/hostname"},
        {"top", "dir/target"}, // no directory part: the target alone
        {"dir/dangling", "dir/missing"},
        {"dir/target", "dir/target"},
        {"nothing/here", "nothing/here"},
    };
    for (const Case &c : cases) {
        std::optional<std::string> resolved = osResolvePath(c.path.c_str());
        ASSERT_TRUE(resolved.has_value()) << c.path;
        EXPECT_EQ(*resolved, c.expected) << c.path;
    }
}

TEST_F(OsFilesTest, LongLinkTargetsAreReadWhole) {
    // The longest target the system stores: 4095 bytes.
    std::string target;
    // The loop stops at 4094 bytes, since two more would pass 4095, and the resize then adds a
    // single b to reach the exact length.
    while (target.size() + 2 <= 4095)
        target += "a/";
    target.resize(4095, 'b');
    ASSERT_EQ(symlink(target.c_str(), "long"), 0);
    std::optional<std::string> resolved = osResolvePath("long");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->size(), target.size());
    EXPECT_EQ(*resolved, target);
}

TEST_F(OsFilesTest, DeepCurrentDirectoryIsReportedWhole) {
    const std::string name(200, 'd');
    std::string expected = scratch;
    // Each step adds 201 bytes, until the path is longer than the 4096 bytes Linux accepts in one
    // path argument. The descent therefore uses relative names, and a lookup with a fixed buffer
    // of that size couldn't return the result.
    while (expected.size() <= 5000) {
        ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
        ASSERT_EQ(chdir(name.c_str()), 0);
        expected += "/" + name;
    }
    std::optional<std::string> current = osGetCurrentDirectory();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->size(), expected.size());
    EXPECT_EQ(*current, expected);
}

TEST_F(OsFilesTest, CurrentDirectoryCanBeChanged) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(symlink("sub", "via"), 0);
    // The directory is entered through a link but reported by its real name, so sub is expected
    // and not via. The failed change after it must leave the process where it was.
    EXPECT_TRUE(osSetCurrentDirectory("via"));
    EXPECT_EQ(osGetCurrentDirectory(), scratch + "/sub");
    EXPECT_FALSE(osSetCurrentDirectory("no-such-directory"));
    EXPECT_EQ(osGetCurrentDirectory(), scratch + "/sub");
}

// ---------------------------------------------------------------------------
// Files and directories

TEST_F(OsFilesTest, RenameNeverReplaces) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    struct Case {
        const char *from;
        const char *to;
        bool renamed;
    };
    const Case cases[] = {
        {"old", "new", true},
        {"old", "existing", false},
        {"missing", "other", false},
        {"folder", "moved", true}, // directories too
    };
    for (const Case &c : cases) {
        // Both files are written anew for each row, because the first row renames old away and a
        // wrong rename could have damaged existing. The folder is made once, as just one row moves
        // it.
        writeFile("old", "old text");
        writeFile("existing", "existing text");
        // Noted before the call, so that after a refusal the source can be checked for being
        // exactly as before. For the row whose source is missing, that means still missing.
        bool sourceThere = exists(c.from);
        EXPECT_EQ(osRenameFile(c.from, c.to), c.renamed) << c.from << " -> " << c.to;
        if (c.renamed) {
            EXPECT_FALSE(exists(c.from)) << c.from;
            EXPECT_TRUE(exists(c.to)) << c.to;
        } else {
            EXPECT_EQ(exists(c.from), sourceThere) << c.from;
            if (exists(c.to)) {
                EXPECT_EQ(fileText(c.to), "existing text") << c.to;
            }
        }
        std::remove("new");
    }
}

TEST_F(OsFilesTest, BackupAndRestoreRenameBothWays) {
    writeFile("stack.cx", "v1");
    EXPECT_TRUE(osBackupFile("stack.cx", "stack.cx~"));
    EXPECT_FALSE(exists("stack.cx"));
    EXPECT_EQ(fileText("stack.cx~"), "v1");
    // Both calls take the file's own name first and the backup's name second; restoring moves the
    // second back to the first.
    EXPECT_TRUE(osRestoreFile("stack.cx", "stack.cx~"));
    EXPECT_EQ(fileText("stack.cx"), "v1");
    EXPECT_FALSE(exists("stack.cx~"));
}

TEST_F(OsFilesTest, ListingSeparatesFilesFromDirectories) {
    writeFile("one", "1");
    writeFile("two", "2");
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(symlink("one", "linkToFile"), 0);
    ASSERT_EQ(symlink("folder", "linkToFolder"), 0);
    ASSERT_EQ(symlink("missing", "dangling"), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    // A socket's type shares bits with both regular files and directories.
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Binding creates the socket's entry in the current directory. sun_path has room for only
    // about a hundred bytes, which a short relative name respects wherever the scratch directory
    // lies.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const std::string files = osListDirectory(true);
    const std::string directories = osListDirectory(false);
    close(listener);
    // Links are listed by what they lead to, so the dangling one appears in neither list, and
    // neither does the fifo. The socket's type is 0140000, which is 0100000 for a regular file
    // plus 0040000 for a directory: testing single bits instead of the whole type field would put
    // it in both lists.
    EXPECT_EQ(lines(files), (std::set<std::string>{"one", "two", "linkToFile"}));
    EXPECT_EQ(lines(directories), (std::set<std::string>{"..", "folder", "linkToFolder"}));
    // Names are separated by newlines, not ended by them, so three names give two. The count also
    // exposes a name listed twice, which the set above would swallow.
    EXPECT_NE(files.back(), '\n');
    EXPECT_EQ(std::count(files.begin(), files.end(), '\n'), 2);
}

TEST_F(OsFilesTest, UnreadableDirectoryListsNothing) {
    ASSERT_EQ(mkdir("gone", 0755), 0);
    ASSERT_EQ(chdir("gone"), 0);
    // Removing the directory by its absolute path leaves the process inside a directory that no
    // longer has a name. Both listings are then empty, without even the .. entry that an ordinary
    // directory listing contains.
    ASSERT_EQ(rmdir((scratch + "/gone").c_str()), 0);
    EXPECT_EQ(osListDirectory(true), "");
    EXPECT_EQ(osListDirectory(false), "");
}

TEST_F(OsFilesTest, WritabilityIsAskedOfTheSystem) {
    writeFile("mine", "");
    writeFile("readOnly", "");
    ASSERT_EQ(chmod("readOnly", 0444), 0);
    ASSERT_EQ(mkdir("folder", 0755), 0);
    // Only the system knows: root may write a read-only file.
    const bool readOnlyRefused = access("readOnly", W_OK) != 0;
    // Checks the premise of the table: root gets past the read-only mode and anyone else is
    // refused. The readOnly row expects whichever applies to the user running the tests.
    ASSERT_EQ(readOnlyRefused, geteuid() != 0);
    struct Case {
        const char *path;
        bool notWritable;
    };
    // A folder is reported as not writable although entries can be created in it, because the
    // question is whether the path can be written as a file.
    const Case cases[] = {
        {"mine", false},
        {"readOnly", readOnlyRefused},
        {"folder", true},
        {"missing", false}, // a new file can be written
    };
    for (const Case &c : cases)
        EXPECT_EQ(osFileNotWritable(c.path), c.notWritable) << c.path;
    EXPECT_FALSE(osFileNotWritable(nullptr));
}

TEST_F(OsFilesTest, PathExistsAsFileOrDirectory) {
    writeFile("file", "");
    ASSERT_EQ(mkdir("folder", 0755), 0);
    ASSERT_EQ(symlink("folder", "linkToFolder"), 0);
    struct Case {
        const char *path;
        bool asFile;
        bool expected;
    };
    // A link is judged by its target, so linkToFolder exists as a directory. A path whose user
    // can't be resolved simply doesn't exist; it is no separate kind of failure.
    const Case cases[] = {
        {"file", true, true},        {"file", false, false},
        {"folder", false, true},     {"folder", true, false},
        {"linkToFolder", false, true}, {"missing", true, false},
        {"missing", false, false},   {"~nosuchuser9x7", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(osPathExists(c.path, c.asFile), c.expected)
            << c.path << (c.asFile ? " as file" : " as directory");
}

TEST_F(OsFilesTest, TemporaryNamesAreFreshPrivateFiles) {
    const char *first = osTempName();
    ASSERT_NE(first, nullptr);
    // The name arrives as a bare pointer. Copying it keeps the first name intact whatever the
    // second call does with the storage behind it.
    const std::string firstName = first;
    const char *second = osTempName();
    ASSERT_NE(second, nullptr);
    const std::string secondName = second;
    EXPECT_NE(firstName, secondName);
    for (const std::string &name : {firstName, secondName}) {
        struct stat status {};
        // The file must already exist when its name is handed out, which keeps the name taken.
        // Mode 0600 means nobody but the owner can read or write it.
        ASSERT_EQ(stat(name.c_str(), &status), 0) << name;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(status.st_size, 0);
        EXPECT_EQ(unlink(name.c_str()), 0);
    }
}

TEST_F(OsFilesTest, DirectoriesPermissionsAndDeletion) {
    uint16_t saved = osGetUmask();
    // Setting the mask returns the previous one, which is put back below because the mask belongs
    // to the whole process and would change the files of later tests.
    EXPECT_EQ(osSetUmask(027), saved);
    EXPECT_EQ(osGetUmask(), 027);
    EXPECT_TRUE(osCreateDirectory("made"));
    struct stat status {};
    ASSERT_EQ(stat("made", &status), 0);
    // The mode follows from the mask: 0777 with the bits of 027 cleared is 0750.
    EXPECT_EQ(status.st_mode & 0777, 0750u);
    EXPECT_FALSE(osCreateDirectory("made"));
    osSetUmask(saved);

    writeFile("made/inside", "");
    EXPECT_FALSE(osRemoveDirectory("made")); // not empty
    EXPECT_EQ(osChmod("made/inside", 0640), 0);
    ASSERT_EQ(stat("made/inside", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // osChmod answers with a number and not a bool: 0 for success and 2 for failure.
    EXPECT_EQ(osChmod("missing", 0640), 2);
    EXPECT_TRUE(osDeleteFile("made/inside"));
    EXPECT_FALSE(osDeleteFile("made/inside"));
    EXPECT_TRUE(osRemoveDirectory("made"));
    EXPECT_FALSE(exists("made"));
}

TEST_F(OsFilesTest, SecureModeRefusesChanges) {
    writeFile("keep", "k");
    ASSERT_EQ(mkdir("folder", 0755), 0);
    secureMode = true;
    struct Case {
        const char *label;
        std::function<bool()> refused;
    };
    // The functions signal refusal differently, by false, by 2 or by an empty listing. Each lambda
    // turns its own convention into true for refused, so one loop can check them all. The listings
    // must be empty although keep and folder are there.
    const Case cases[] = {
        {"rename", [] { return !osRenameFile("keep", "renamed"); }},
        {"backup", [] { return !osBackupFile("keep", "keep~"); }},
        {"delete", [] { return !osDeleteFile("keep"); }},
        {"chmod", [] { return osChmod("keep", 0600) == 2; }},
        {"create directory", [] { return !osCreateDirectory("new"); }},
        {"remove directory", [] { return !osRemoveDirectory("folder"); }},
        {"list files", [] { return osListDirectory(true).empty(); }},
        {"list directories", [] { return osListDirectory(false).empty(); }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.refused()) << c.label;
    secureMode = false;
    EXPECT_EQ(fileText("keep"), "k");
    struct stat status {};
    ASSERT_EQ(stat("keep", &status), 0);
    // With a mask of 022 the file was created with mode 0644. Had the refused chmod gone through,
    // the mode would be 0600.
    EXPECT_EQ(status.st_mode & 0777, 0644u & ~osGetUmask());
    EXPECT_TRUE(exists("folder"));
    EXPECT_FALSE(exists("new"));
    EXPECT_FALSE(exists("renamed"));
}

TEST_F(OsFilesTest, OpenDescriptorResolvesAndClosesOnExec) {
    writeFile("data", "abc");
    ASSERT_EQ(symlink("data", "link"), 0);
    int fd = osOpenDescriptor("link", O_RDONLY);
    ASSERT_GE(fd, 0);
    // One byte more than is read, all zero at first, so the three bytes form a terminated string
    // for the comparison below.
    char bytes[4] = {};
    EXPECT_EQ(read(fd, bytes, 3), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
    EXPECT_EQ(osOpenDescriptor("missing", O_RDONLY), -1);
}

// ---------------------------------------------------------------------------
// Environment and system information

TEST_F(OsFilesTest, EnvironmentVariables) {
    EXPECT_TRUE(osSetEnv("CX_TEST_VARIABLE", "first"));
    EXPECT_STREQ(osGetEnv("CX_TEST_VARIABLE"), "first");
    EXPECT_TRUE(osSetEnv("CX_TEST_VARIABLE", "second"));
    EXPECT_STREQ(osGetEnv("CX_TEST_VARIABLE"), "second");
    EXPECT_TRUE(osUnsetEnv("CX_TEST_VARIABLE"));
    EXPECT_EQ(osGetEnv("CX_TEST_VARIABLE"), nullptr);
    // The environment stores NAME=value strings, so a name containing an equals sign couldn't be
    // told from its value. An empty name is refused too.
    EXPECT_FALSE(osSetEnv("BAD=NAME", "x"));
    EXPECT_FALSE(osSetEnv("", "x"));
    EXPECT_EQ(osGetEnv(nullptr), nullptr);
}

TEST_F(OsFilesTest, SystemInformationComesFromUname) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(std::string(osGetSystemVersion()),
              std::string(name.sysname) + " " + name.release);
    EXPECT_STREQ(osGetMachine(), name.machine);
    // The address is the host name and the program's path joined by a colon: host box and path
    // /opt/cx would give box:/opt/cx.
    EXPECT_EQ(std::string(osGetAddress()), std::string(name.nodename) + ":" + programPath);
    EXPECT_STREQ(osGetProcessor(), "unknown");
}

TEST_F(OsFilesTest, UnsupportedServicesSayNotSupported) {
    struct Case {
        const char *label;
        std::function<std::string()> call; // the text returned, "(none)" for none
        std::string returned;
    };
    // A std::string can't be built from a null pointer, so null gets a text of its own, which also
    // keeps it distinct from an empty string.
    auto text = [](const char *value) { return value ? std::string(value) : "(none)"; };
    const Case cases[] = {
        {"queryRegistry", [] { return std::string(osQueryRegistry().view()); }, ""},
        {"setRegistry", [] { return std::string(osSetRegistry().view()); }, "false"},
        {"sendToProgram", [] { osSendToProgram(); return std::string(); }, ""},
        {"replyAppleEvent", [] { osReplyAppleEvent(); return std::string(); }, ""},
        {"requestAppleEvent", [&] { return text(osRequestAppleEvent()); }, "(none)"},
        {"requestFromProgram", [&] { return text(osRequestFromProgram()); }, "(none)"},
        {"copyResource", [] { osCopyResource(); return std::string(); }, ""},
        {"deleteResource", [] { osDeleteResource(); return std::string(); }, ""},
        {"getResources", [&] { return text(osGetResources()); }, "(none)"},
    };
    for (const Case &c : cases) {
        // The result is set to something else before each call, so the expected text can't be left
        // over from the previous row.
        osSetResult(CXTextSpan("before"));
        EXPECT_EQ(c.call(), c.returned) << c.label;
        EXPECT_EQ(osResultText(), "not supported") << c.label;
    }
    // osSetFileType differs from the services in the table: it leaves the result as it was instead
    // of reporting that it isn't supported.
    osSetResult(CXTextSpan("before"));
    osSetFileType("stack.cx", "CVNXCSTK");
    EXPECT_EQ(osResultText(), "before");
}

// ---------------------------------------------------------------------------
// The shell

struct ShellRun {
    // The value osShell itself returns, which says whether the run was carried out; the shell's
    // exit code is in result. A script of exit 3 therefore gives status 0 and result 3, while an
    // abort or a refusal in secure mode gives status 2.
    int32_t status = -1;
    std::string output;
    std::string result;
    double seconds = 0.0;
};

ShellRun runShell(const std::string &script) {
    char *buffer = nullptr;
    uint32_t size = 0;
    uint32_t length = 0;
    // A value osShell wouldn't produce by itself, so a test can see that a refused run left the
    // result untouched.
    osSetResult(CXTextSpan("unset"));
    ShellRun run;
    double start = monotonicNow();
    run.status = osShell(CXTextSpan(script), buffer, size, length);
    run.seconds = monotonicNow() - start;
    // The output is taken by its length, and the buffer can still be null when there was none. It
    // belongs to this caller, who releases it with free.
    run.output.assign(buffer ? buffer : "", length);
    run.result = osResultText();
    std::free(buffer);
    return run;
}

TEST_F(OsFilesTest, ShellReturnsOutputAndExitStatus) {
    struct Case {
        std::string script;
        std::string output;
        std::string result;
    };
    // Standard output and standard error arrive in one text in the order written, and the exit
    // code becomes the result in decimal. A shell that ends by a signal counts as 0, not as the
    // signal's number.
    const Case cases[] = {
        {"echo hello", "hello\n", "0"},
        {"true", "", "0"}, // prints nothing
        {"exit 3", "", "3"},
        {"echo out; echo err 1>&2", "out\nerr\n", "0"},
        {"printf 'a\\nb'\necho", "a\nb\n", "0"}, // several lines of script
        {"printf 'no newline'; false", "no newline", "1"},
        {"kill -9 $$", "", "0"}, // ended by a signal
    };
    for (const Case &c : cases) {
        ShellRun run = runShell(c.script);
        EXPECT_EQ(run.status, 0) << c.script;
        EXPECT_EQ(run.output, c.output) << c.script;
        EXPECT_EQ(run.result, c.result) << c.script;
    }
    EXPECT_EQ(openProcessCount, 0) << "the shell's entry outlived the shell";
    EXPECT_EQ(loggedErrors(), "");
}

// Interrupts the engine (SIGINT, which aborts a running shell) when a test
// is still running after the time, so that a deadlock fails instead of
// hanging.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) {
        // Taken before the fork, because in the child getpid would give the child's own number and
        // the signal would miss the engine.
        pid_t engine = getpid();
        child = fork();
        if (child == 0) {
            sleep(seconds);
            kill(engine, SIGINT);
            _exit(0);
        }
    }
    ~Watchdog() {
        // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
        // signal. Killing the child and waiting for it leaves no zombie, and no late SIGINT can
        // hit a later test.
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

private:
    pid_t child = -1;
};

TEST_F(OsFilesTest, ShellFeedsAndDrainsLargeTexts) {
    Watchdog watchdog(30);
    // cat as the shell echoes its input while reading it ("-s" only squeezes
    // blank lines): a writer that did not read meanwhile would block forever.
    std::string text;
    text.reserve(4u << 20);
    for (uint32_t line = 0; text.size() < (4u << 20); ++line)
        text += "line " + std::to_string(line) + " of a multi-megabyte input\n";
    shellCommand = "/bin/cat";
    ShellRun echoed = runShell(text);
    EXPECT_EQ(echoed.status, 0);
    // The engine adds one newline to the end of the script, and cat returns it with the rest.
    EXPECT_EQ(echoed.output.size(), text.size() + 1);
    EXPECT_TRUE(echoed.output == text + "\n");
    EXPECT_EQ(echoed.result, "0");

    // The shell writes megabytes before it reads the rest of its script.
    shellCommand = "/bin/sh";
    // The first command writes 3000000 bytes while the script is padded past 1048576, far more
    // than a pipe holds by default. The engine can't finish sending the script unless it also
    // takes in the output.
    std::string script = "head -c 3000000 /dev/zero | tr '\\000' x\n";
    while (script.size() < (1u << 20))
        script += "# padding that the shell reads only after the first command\n";
    ShellRun flood = runShell(script);
    EXPECT_EQ(flood.status, 0);
    EXPECT_EQ(flood.output.size(), 3000000u);
    EXPECT_EQ(flood.output.find_first_not_of('x'), std::string::npos);
}

TEST_F(OsFilesTest, ShellThatKeepsRunningIsKilled) {
    // The output ends at once; the shell then gets about two seconds.
    ShellRun run = runShell("exec >&- 2>&-; sleep 8");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    // Here -1 marks a shell the engine had to kill. The upper time limit of 6 seconds lies below
    // the sleep of 8, so a shell that ended by itself would fail the test.
    EXPECT_EQ(run.result, "-1");
    EXPECT_GT(run.seconds, 1.5);
    EXPECT_LT(run.seconds, 6.0);
    EXPECT_EQ(openProcessCount, 0);
}

TEST_F(OsFilesTest, ShellIsInterruptedByAnAbort) {
    // The shell interrupts the engine (SIGINT sets abortPending) and then
    // sleeps; the read gives up and the shell is killed.
    ShellRun run = runShell("echo started; kill -INT $PPID; sleep 8");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(abortPending);
    EXPECT_EQ(loggedErrors(), "496,0,0");
    EXPECT_LT(run.seconds, 4.0);
    EXPECT_EQ(run.output.rfind("started\n", 0), 0u) << "what was read is kept";
    EXPECT_EQ(openProcessCount, 0);
}

TEST_F(OsFilesTest, ShellThatCannotRun) {
    shellCommand = "/nonexistent/shell";
    ShellRun missing = runShell("echo hello");
    // Creating the child succeeds and only running the program in it fails, so the run itself
    // counts as carried out. The child's exit value of -1 is cut to eight bits, which gives 255.
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(missing.result, "255"); // the child ended with -1
    shellCommand = "/bin/sh";

    secureMode = true;
    ShellRun refused = runShell("touch created");
    EXPECT_EQ(refused.status, 2);
    // The log entry carries the refused script as its last field. The result is still the preset
    // text, as the refusal doesn't touch it.
    EXPECT_EQ(loggedErrors(), "497,0,0,touch created");
    EXPECT_EQ(refused.result, "unset");
    secureMode = false;
    EXPECT_FALSE(exists("created"));
}

TEST_F(OsFilesTest, ReadAllReadsToTheEndAndAppends) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_TRUE(osSetNonBlocking(ends[0]));
    const std::string payload(100000, 'p');
    // Nobody is reading yet, so this part has to fit in the pipe: 60000 bytes are below the usual
    // Linux capacity of 65536. The whole payload wouldn't fit, and the write would block.
    ASSERT_EQ(write(ends[1], payload.data(), 60000), 60000);
    char *buffer = static_cast<char *>(std::malloc(4));
    std::memcpy(buffer, "old:", 4);
    // The buffer starts completely full, with size and length both 4, so osReadAll has to enlarge
    // it before it can store a byte, and has to keep the four bytes already there.
    uint32_t size = 4;
    uint32_t length = 4;
    // A child writes the rest later, so the read has to wait for it.
    pid_t writer = fork();
    if (writer == 0) {
        usleep(100000);
        ssize_t written = write(ends[1], payload.data() + 60000, 40000);
        _exit(written == 40000 ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    // The parent's copy of the write end must go, or the pipe would never reach its end after the
    // child has exited and osReadAll would wait on.
    close(ends[1]);
    EXPECT_EQ(osReadAll(ends[0], buffer, size, length), 0);
    // Back to -1 once the read is over, so no descriptor stays recorded as being waited for.
    EXPECT_EQ(blockingReadFd, -1);
    ASSERT_EQ(length, 4 + payload.size());
    EXPECT_EQ(std::string(buffer, 4), "old:");
    EXPECT_EQ(std::string(buffer + 4, payload.size()), payload);
    EXPECT_GE(size, length);
    std::free(buffer);
    close(ends[0]);
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, 0), writer);
}

} // namespace
