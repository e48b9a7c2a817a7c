// Start-up pieces through their functions: the command line, the argument
// and environment globals, the start-up open of the dispatcher, the main
// loop with its bookkeeping, and shutdown.
#include "CXStartup.h"

#include "CXDispatch.h"
#include "CXRecordingStack.h"
#include "CXGlobals.h"
#include "CXMemory.h"
#include "CXNames.h"
#include "CXObjectList.h"
#include "CXPrinterDC.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStream.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Declared outside the unnamed namespace, so that CXDispatch can name it as a friend. It passes
// calls on to steps of the start-up open that the tests want to run alone.
struct CXDispatchTestAccess {
    static int finish(CXDispatch &d, CXStack *stack, const char *name, const char *geometry) {
        return d.finishDevelopmentOpen(stack, name, geometry);
    }
    // The stream is passed by reference because the call closes it and sets the caller's pointer
    // to null.
    static int readAppended(CXDispatch &d, CXStream *&stream, const std::string &path) {
        return d.readAppendedStack(stream, path);
    }
};

namespace {

using Strings = std::vector<std::string>;
using Globals = std::vector<std::pair<std::string, std::string>>;

// The global chain from its head: name and text of every cell.
Globals globalChain() {
    Globals out;
    // The limit of 1000 cells turns a chain that loops back on itself into a failed comparison
    // instead of an endless test.
    for (CXVarCell *cell = globalVariables; cell && out.size() < 1000; cell = cell->next)
        out.emplace_back(std::string(cell->getName().view()), std::string(cell->getText().view()));
    return out;
}

// A fresh temporary directory made current for the test, and left after it.
class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/cxstartupXXXXXX";
        // mkdtemp fills in the X characters of pattern in place and returns null on failure. An
        // empty path is the sign of failure, which the tests assert against before they go on.
        path = mkdtemp(pattern) ? pattern : "";
        char here[PATH_MAX];
        previous = getcwd(here, sizeof here) ? here : "/";
        if (!path.empty() && chdir(path.c_str()) != 0) path.clear();
    }
    ~TempDirectory() {
        // The process must leave the directory before it is removed. If it can't go back, nothing
        // is deleted.
        if (chdir(previous.c_str()) != 0) return;
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    void write(const std::string &name, const std::string &bytes) const {
        // "wb" truncates, so a test can write the same name again for its next row.
        std::FILE *f = std::fopen((path + "/" + name).c_str(), "wb");
        // A fatal assertion returns from write() alone; the calling test goes on, marked as
        // failed.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string path;

private:
    std::string previous;
};

// Resets every global that start-up sets, and frees what a test made.
class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests point programPath at strings of their own, so the old pointer is put back in
        // TearDown. The name set here is the prefix of the expected messages.
        savedPath = programPath;
        programPath = "cxtest";
        resetOptions();
    }
    void TearDown() override {
        // The head moves on before the cell is deleted, because next can't be read from a freed
        // cell.
        while (globalVariables) {
            CXVarCell *cell = globalVariables;
            globalVariables = cell->next;
            delete cell;
        }
        startupStackNames.clear();
        argumentGlobalCount = 0;
        // -1 means no input and 0 to 2 are the standard streams, so what gets closed is a
        // descriptor that "-i" opened from a name. This must come before resetOptions() overwrites
        // the number.
        if (scriptInputFd > 2) close(scriptInputFd);
        resetOptions();
        programPath = savedPath;
    }
    static void resetOptions() {
        displayName = startupGeometry = nullptr;
        scriptInputFd = -1;
        // The one option here whose default is true; "-m" turns it off.
        useMemoryMap = true;
        noPixmaps = noSharedMemory = sharedMemoryRequested = pointerFocus = false;
        noUiMode = secureMode = false;
        visualId = watchWindow = 0;
    }
    // Parses "cxtest" followed by the arguments; collects what went to
    // standard error.
    bool parse(const Strings &args, std::string &printed) {
        // The pointers refer to the caller's strings. displayName, startupGeometry and the queue
        // go on using that text after the call, so args must outlive the checks made on them.
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>("cxtest"));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        testing::internal::CaptureStderr();
        bool ok = parseCommandLine(int(argv.size()), argv.data());
        printed = testing::internal::GetCapturedStderr();
        return ok;
    }
    // The option globals that differ from their defaults, and the queue.
    static std::string optionSummary() {
        // Words come in a fixed order, whatever the order of the arguments, and defaults are left
        // out, so untouched options give an empty string.
        std::string s;
        auto add = [&s](const std::string &word) { s += (s.empty() ? "" : " ") + word; };
        if (displayName) add(std::string("display=") + displayName);
        if (startupGeometry) add(std::string("geometry=") + startupGeometry);
        // A descriptor opened from a name can have a different number in each run, so just 0 to 2
        // are shown.
        if (scriptInputFd >= 0 && scriptInputFd <= 2) add("input=" + std::to_string(scriptInputFd));
        if (secureMode) add("secure");
        if (!useMemoryMap) add("nomap");
        if (noPixmaps) add("nopixmaps");
        if (noSharedMemory) add("sharedoff");
        if (sharedMemoryRequested) add("sharedon");
        if (pointerFocus) add("pointer");
        if (noUiMode) add("noui");
        if (visualId) add("visual=" + std::to_string(visualId));
        if (watchWindow) add("window=" + std::to_string(watchWindow));
        std::string queued;
        for (const char *name : startupStackNames) queued += (queued.empty() ? "" : ",") + std::string(name);
        if (!startupStackNames.empty()) add("args=" + queued);
        return s;
    }

    const char *savedPath = nullptr;
};

const std::string usage =
    "Corvenax 2.3B3\n"
    "          Usage: cxtest [-d[isplay] displayname] \n"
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

TEST_F(StartupTest, CommandLineOptions) {
    // The first letter after the dash decides, so "-dx" works like "-display". A display name may
    // not begin with a dash, but a geometry may, as in "-10+20". An unknown option is a usage
    // error until a plain argument has been queued; after that it is queued as well, which is why
    // "-q stack" fails and "stack -q" passes. Known options are still taken after a plain
    // argument, and empty arguments are dropped.
    struct Case {
        // Ids are read as decimal or as hexadecimal after "0x", so 0x21 and 33 give the same
        // visual. The largest accepted value is 4294967295, the top of 32 bits; one more is
        // refused rather than wrapped to 0. Trailing letters, a minus sign and a bare "0x" are
        // refused too.
        Strings args;
        bool ok;
        std::string printed;  // standard error
        std::string state;    // optionSummary afterwards, when ok
    } cases[] = {
        {{"-display", "host:0"}, true, "", "display=host:0"},
        {{"-dx", "h"}, true, "", "display=h"},
        {{"-d"}, false, "cxtest: bad display name\n", ""},
        {{"-d", "-x"}, false, "cxtest: bad display name\n", ""},
        {{"-g", "-10+20"}, true, "", "geometry=-10+20"},
        {{"-geometry"}, false, "cxtest: bad geometry\n", ""},
        {{"-files", "-m", "-n", "-s", "+s", "-p", "-ui"}, true, "",
         "secure nomap nopixmaps sharedoff sharedon pointer noui"},
        {{"-v", "33"}, true, "", "visual=33"},
        {{"-visualid", "0x21"}, true, "", "visual=33"},
        {{"-v", "4294967295"}, true, "", "visual=4294967295"},
        {{"-v", "4294967296"}, false, "cxtest: bad visual id\n", ""},
        {{"-v", "33x"}, false, "cxtest: bad visual id\n", ""},
        {{"-v", "-1"}, false, "cxtest: bad visual id\n", ""},
        {{"-v"}, false, "cxtest: bad visual id\n", ""},
        {{"-w", "42"}, true, "", "window=42"},
        {{"-windowid", "0x"}, false, "cxtest: bad window id\n", ""},
        {{"-w"}, false, "cxtest: bad window id\n", ""},
        {{"-i", "0"}, true, "", "input=0"},
        {{"-i"}, false, "cxtest: missing input file descriptor/name\n", ""},
        {{"-input", "-0"}, false, "cxtest: missing input file descriptor/name\n", ""},
        {{"-i", "/nonexistent/pipe"}, false, "cxtest: bad input file descriptor/name /nonexistent/pipe\n", ""},
        {{"-i", "9999"}, false, "cxtest: bad input file descriptor/name 9999\n", ""},
        {{"-i", "99999999999"}, false, "cxtest: bad input file descriptor/name 99999999999\n", ""},
        {{"-q"}, false, usage, ""},
        {{"-"}, false, usage, ""},
        {{"-q", "stack"}, false, usage, ""},
        {{"stack", "-q"}, true, "", "args=stack,-q"},
        {{"", "a", "", "b"}, true, "", "args=a,b"},
        {{"a", "-d", "h", "b"}, true, "", "display=h args=a,b"},
        {{"-u", "--", "x"}, false, usage, ""},
    };
    for (const Case &c : cases) {
        std::string label;
        for (const std::string &a : c.args) label += "[" + a + "]";
        SCOPED_TRACE(label);
        std::string printed;
        EXPECT_EQ(parse(c.args, printed), c.ok);
        EXPECT_EQ(printed, c.printed);
        // A failed parse may have set some options before it stopped, so the state is compared for
        // successful rows alone.
        if (c.ok) {
            EXPECT_EQ(optionSummary(), c.state);
        }
        // Running the fixture's own cleanup and set-up between rows gives the next row default
        // options, an empty queue and argument numbers from $0 again.
        TearDown();
        SetUp();
    }
}

TEST_F(StartupTest, InputOptionOpensANamedFile) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    dir.write("commands", "put 1\n");
    std::string printed;
    ASSERT_TRUE(parse({"-i", dir.path + "/commands"}, printed)) << printed;
    ASSERT_GE(scriptInputFd, 0);
    // The zeroed buffer is two bytes longer than the six that are read, so the text is terminated
    // for the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(read(scriptInputFd, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "put 1\n");
}

TEST_F(StartupTest, ArgumentGlobalsAreNumberedAndLinkedInFront) {
    // The queue borrows the argument texts, as it borrows argv.
    const Strings first = {"home.cx", "", "-zz", "third"};
    std::string printed;
    ASSERT_TRUE(parse(first, printed));
    // The empty argument uses up no number, so "-zz" becomes $1 and not $2. New cells go in at the
    // head, which makes the chain read from the highest number down.
    EXPECT_EQ(globalChain(), (Globals{{"$2", "third"}, {"$1", "-zz"}, {"$0", "home.cx"}}));
    EXPECT_EQ(argumentGlobalCount, 3u);

    // A standalone makes the program path $0 first, so the arguments follow
    // it and an unknown option is never a usage error.
    TearDown();
    SetUp();
    // The path goes into the queue as well as the chain, so "-x" finds a plain argument ahead of
    // it and is queued as $1.
    addArgumentGlobal("/usr/bin/app");
    const Strings second = {"-x", "data"};
    ASSERT_TRUE(parse(second, printed));
    EXPECT_EQ(globalChain(), (Globals{{"$2", "data"}, {"$1", "-x"}, {"$0", "/usr/bin/app"}}));
    EXPECT_EQ(optionSummary(), "args=/usr/bin/app,-x,data");
}

TEST_F(StartupTest, EnvironmentGlobals) {
    const char *entries[] = {"HOME=/home/x", "lower=1", "9LIVES=x", "_UNDER=1", "EMPTY=", "NOEQUALS", "A=b=c"};
    std::vector<char *> envp;
    for (const char *e : entries) envp.push_back(const_cast<char *>(e));
    // The environment array has no count; a null pointer ends it.
    envp.push_back(nullptr);
    makeEnvironmentGlobals(envp.data());
    // Names that start with a capital letter become globals, which drops "lower", "9LIVES" and
    // "_UNDER". The text starts after the first equals sign, so "A=b=c" gives "b=c", and an entry
    // without one gives an empty text. The chain is in reverse order of the entries.
    EXPECT_EQ(globalChain(),
              (Globals{{"$A", "b=c"}, {"$NOEQUALS", ""}, {"$EMPTY", ""}, {"$HOME", "/home/x"}}));
    EXPECT_FALSE(secureMode);
    makeEnvironmentGlobals(nullptr);  // no environment at all
}

// A value that starts with 0 leaves secure mode off, even "0ab". Other values, an empty one and a
// missing equals sign turn it on. The name has to match in full and in case, as the rows with
// CXNOFILESX and cxnofiles show.
TEST_F(StartupTest, SecureModeFromCXNOFILES) {
    struct Case {
        const char *entry;
        bool secure;
    } cases[] = {
        {"CXNOFILES=0", false},  {"CXNOFILES=", true},   {"CXNOFILES=1", true},
        {"CXNOFILES=0ab", false}, {"CXNOFILES=no", true}, {"CXNOFILESX=1", false},
        {"cxnofiles=1", false},   {"CXNOFILES", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared for each row, because an entry that does not ask for secure mode would otherwise
        // show the result of the row before.
        secureMode = false;
        char *envp[] = {const_cast<char *>(c.entry), nullptr};
        makeEnvironmentGlobals(envp);
        EXPECT_EQ(secureMode, c.secure);
    }
}

TEST(NameTable, StartupEntries) {
    EXPECT_STREQ(nameText(NE_UNDEFINED), "undefined");
    EXPECT_STREQ(nameText(NE_BROWSE), "browse");
    EXPECT_STREQ(nameText(NE_TEXT_TOOL), "text");
    EXPECT_STREQ(nameText(NE_VERSION), "2.3B3");
    EXPECT_STREQ(nameText(NE_TRUE), "true");
    EXPECT_STREQ(nameText(NE_FALSE), "false");
    EXPECT_STREQ(nameText(NE_EMPTY), "");
    // The table size is the first index past the end and gives null, unlike NE_EMPTY, which gives
    // a real empty string.
    EXPECT_EQ(nameText(NE_TABLE_SIZE), nullptr);
    // Compares addresses and not text: the table entry must be the marker's own storage.
    EXPECT_EQ(nameText(NE_STANDALONE_MARKER), standaloneMarker);
    EXPECT_EQ(std::strlen(standaloneMarker), standaloneMarkerLength);
    // The X after the eight letters is what marks a development program. The standalone tests
    // write digits from that place on, and isStandalone() then answers true.
    EXPECT_EQ(std::string(standaloneMarker, 9), "ZYZYZYZYX");
    EXPECT_FALSE(isStandalone());
}

// The dispatcher and the kernel holders a start-up open works with.
class OpenTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        dispatcher = new CXDispatch;
        openStacks = new CXStackRing;
        defaultStack = savedDefaultStack = nullptr;
        // The marker is writable storage that the StandaloneMarker test overwrites. The copy
        // includes the terminator.
        std::memcpy(savedMarker, standaloneMarker, sizeof savedMarker);
    }
    void TearDown() override {
        // Put back first, so that nothing after this point takes the program for a standalone.
        std::memcpy(standaloneMarker, savedMarker, sizeof savedMarker);
        // The dispatcher goes before openStacks, because destroying a stack also takes it out of
        // that ring.
        delete dispatcher;
        dispatcher = nullptr;
        delete openStacks;
        openStacks = nullptr;
        // This also frees the device that LoopTest installs as the screen.
        delete screen;
        screen = nullptr;
        defaultStack = savedDefaultStack = nullptr;
        macCharsetInput = false;
        StartupTest::TearDown();
    }
    int openStart(const char *name, std::string &printed) {
        testing::internal::CaptureStderr();
        int status = dispatcher->openStartupStack(name, nullptr);
        printed = testing::internal::GetCapturedStderr();
        return status;
    }
    char savedMarker[standaloneMarkerLength + 1];
};

TEST_F(OpenTest, DevelopmentStartStackThatDoesNotLoad) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    dir.write("notastack.cx", "hello\n");
    struct Case {
        const char *name;
        const char *path;
        uint32_t window;
        std::string printed;
        std::string directory;
        bool scriptStack; // the file was read as a script, which left its stack
    } cases[] = {
        {"nosuch.cx", "cxtest", 0, "cxtest: Can't load stack or script nosuch.cx\n", "", false},
        {nullptr, "/opt/cx/bin/cx", 0, "/opt/cx/bin/cx: Can't load stack or script cxhome.cx\n", "/opt/cx/bin",
         false},
        // No stack file: a script, and one without handlers.
        {"notastack.cx", "./cx", 7,
         "./cx: Script has no handlers\n./cx: Can't load stack or script notastack.cx\n", ".", true},
    };
    // Without a name the start falls back to cxhome.cx. The program directory is what stands
    // before the last slash: "/opt/cx/bin/cx" gives "/opt/cx/bin", "./cx" gives ".", and a bare
    // "cxtest" gives an empty string.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        programPath = c.path;
        watchWindow = c.window;
        std::string printed;
        EXPECT_EQ(openStart(c.name, printed), 2);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(dispatcher->programDirectory, c.directory);
        char here[PATH_MAX];
        EXPECT_EQ(dispatcher->startDirectory, getcwd(here, sizeof here));
        // A device made only to report the failure is gone again.
        EXPECT_EQ(screen, nullptr);
        EXPECT_EQ(dispatcher->getStacks() != nullptr, c.scriptStack);
        // A script file leaves its stack with the dispatcher even though the start fails. It is
        // destroyed here so that the next row begins with none.
        if (CXStack *left = dispatcher->getStacks()) dispatcher->destroyStack(left, true);
        noUiMode = false;
    }
}

TEST_F(OpenTest, DevelopmentOpenAfterTheStartStackLoaded) {
    struct Case {
        bool noUi;
        bool hasDefault;   // a script file made the default stack already
        uint32_t window;
        Strings received;  // by the first main stack
        bool opened;       // the start stack's window
    } cases[] = {
        {true, false, 0, {"startUp"}, true},    // the stack file loaded becomes the default
        {true, true, 0, {"startUp"}, false},    // a script file's stack is not opened
        {false, false, 0, {"startUp"}, true},
        {false, false, 9, {"startUp"}, false},  // a watched window keeps it closed
    };
    // Without a user interface, the start stack opens if there is no default stack yet. With one,
    // it opens unless a window is being watched. In all four rows the stack gets startUp and ends
    // up as both the default and the saved default.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.noUi << c.hasDefault << c.window);
        noUiMode = c.noUi;
        watchWindow = c.window;
        RecordingStack *stack = new RecordingStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        // Both pointers are set together, as they would be after a script file had made the
        // default stack.
        defaultStack = savedDefaultStack = c.hasDefault ? stack : nullptr;
        EXPECT_EQ(CXDispatchTestAccess::finish(*dispatcher, stack, "home.cx", "+10+20"), 0);
        EXPECT_EQ(stack->received, c.received);
        EXPECT_EQ(openStacks->contains(stack), c.opened);
        EXPECT_EQ(defaultStack, stack);
        EXPECT_EQ(savedDefaultStack, stack);
        // The geometry is checked just for rows with a user interface.
        if (!c.noUi) {
            EXPECT_EQ(stack->getGeometry(), "+10+20");
        }
        dispatcher->destroyStack(stack, true);
        // destroyStack must clear the default and leave the ring without the stack, or both would
        // point at freed memory in the next row.
        EXPECT_EQ(defaultStack, nullptr);
        EXPECT_FALSE(openStacks->contains(stack));
    }
}

TEST_F(OpenTest, OwnExecutableNeverComesFromTheCurrentDirectory) {
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is kept free and the zero is added
    // by hand.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    // A stranger's file with the program's bare name in the current
    // directory, and the same name given as the program path.
    dir.write("cxdecoy", "DECOY");
    programPath = "cxdecoy";
    std::string path;
    // The 1 is the offset to start reading from. An ELF executable begins with the byte 0x7F and
    // then "ELF", so three reads give "ELF"; the decoy would have given "ECO".
    CXStream *stream = dispatcher->openOwnExecutable(1, path);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(path, self);
    std::string bytes;
    for (int i = 0; i < 3; ++i) {
        uint8_t byte = 0;
        EXPECT_EQ(streamReadUint8(byte, stream), IO_NORMAL);
        bytes += char(byte);
    }
    EXPECT_EQ(bytes, "ELF");  // read from offset 1 of the executable
    osStreamClose(stream);
    // Finding the real path must not change the name that messages are printed with.
    EXPECT_STREQ(programPath, "cxdecoy");
}

TEST_F(OpenTest, PathListSkipsEmptyEntries) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    dir.write("tool", "0123456789");
    // This list has five entries: two empty ones, a missing directory, the temporary directory and
    // another empty one. The search has to pass the first three to find the file.
    std::string list = "::/nonexistent:" + dir.path + ":";
    setenv("CXSTARTUP_TEST_PATH", list.c_str(), 1);
    std::string path;
    CXStream *stream = nullptr;
    ASSERT_TRUE(dispatcher->openFromPathList("tool", "CXSTARTUP_TEST_PATH", 4, path, stream));
    EXPECT_EQ(path, dir.path + "/tool");
    uint8_t byte = 0;
    EXPECT_EQ(streamReadUint8(byte, stream), IO_NORMAL);
    // The stream starts at the offset asked for: offset 4 of "0123456789" is the character 4.
    EXPECT_EQ(byte, '4');
    osStreamClose(stream);
    // The empty entries would have meant the current directory.
    EXPECT_FALSE(dispatcher->openFromPathList("nosuch", "CXSTARTUP_TEST_PATH", 0, path, stream));
    // The file "here" does exist in the current directory, so it would be found if an empty entry
    // counted as that directory. An unset variable gives false in the same way.
    setenv("CXSTARTUP_TEST_PATH", "::", 1);
    dir.write("here", "x");
    EXPECT_FALSE(dispatcher->openFromPathList("here", "CXSTARTUP_TEST_PATH", 0, path, stream));
    EXPECT_FALSE(dispatcher->openFromPathList("here", "CXSTARTUP_TEST_UNSET", 0, path, stream));
    unsetenv("CXSTARTUP_TEST_PATH");
}

TEST_F(OpenTest, AppendedStackRecordsThatFail) {
    // What follows the appended file's header; none of these reads as a
    // stack, and each leaves no stack behind.
    struct Case {
        const char *label;
        // The bytes contain zeros, so each string is built with its length. A stored string starts
        // with a two-byte length that counts its terminator: "x" is 0, 2, x, 0. In the third row
        // the length is 0x40, or 64, with three bytes left in the file. The literal is split there
        // because "abc" would otherwise be read as more hexadecimal digits.
        std::string bytes;
        bool macCharset;
    } cases[] = {
        {"empty", "", false},
        {"no kind byte", std::string("\0", 1), false},
        {"string longer than the file", std::string("\0\2\0\x40" "abc", 7), false},
        // charset 0, kind 2, empty string, tag 9 (no stack tag)
        {"wrong tag", std::string("\0\2\0\0\x09", 5), false},
        // charset 1 (Mac), kind 2, string "x", tag 3, then no stack record
        {"truncated record", std::string("\1\2\0\2x\0\3", 7), true},
    };
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dir.write("appended", c.bytes);
        // The bare name works because the temporary directory is the current one.
        CXStream *stream = osStreamOpen("appended", "r", true, false, 0);
        ASSERT_NE(stream, nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(CXDispatchTestAccess::readAppended(*dispatcher, stream, "appended"), 2);
        // The five different faults all end in the same message and status; where the reading
        // stopped is not reported.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cxtest: Error reading file cxtest\n");
        EXPECT_EQ(stream, nullptr);  // closed either way
        // The truncated record gets as far as a valid tag, so this also checks that a stack begun
        // and then given up does not stay with the dispatcher or become the default.
        EXPECT_EQ(dispatcher->getStacks(), nullptr);
        EXPECT_EQ(defaultStack, nullptr);
        // The Mac character-set mode lasts only for the read that set it.
        EXPECT_FALSE(macCharsetInput);
        (void)c.macCharset;
    }
}

TEST_F(OpenTest, StandaloneMarker) {
    struct Case {
        const char *marker;
        std::string printed;
    } cases[] = {
        // The test's own executable holds no stack at offset 255.
        {"ZYZYZYZY0000000", "cxtest: Error reading file cxtest\n"},
        {"ZYZYZYZY12a4567", "cxtest: Error reading file cxtest\n"},
        // Far past the end of the executable.
        {"ZYZYZYZY9999999", "cxtest: Error reading file cxtest\n"},
    };
    struct stat self {};
    // The offset in the last row plus 255 is 10000254. An executable larger than that has real
    // bytes there, so the row would not test the end of the file.
    const bool bigExecutable = stat("/proc/self/exe", &self) == 0 && self.st_size > 9999999 + 255;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marker);
        // A test binary with much debug information reaches that far; its
        // bytes there are no test of the end of the file.
        if (bigExecutable && std::strcmp(c.marker, "ZYZYZYZY9999999") == 0) continue;
        // Copies the letters without a terminator; the one already behind the marker stays in
        // place.
        std::memcpy(standaloneMarker, c.marker, standaloneMarkerLength);
        EXPECT_TRUE(isStandalone());
        std::string printed;
        // The name passed in has no part in a standalone start, and the message speaks of the
        // program's own file instead.
        EXPECT_EQ(openStart("ignored.cx", printed), 2);
        EXPECT_EQ(printed, c.printed);
        EXPECT_NE(screen, nullptr);  // the standalone opens its display first
        // Removed in each row, so that the check for a screen can't pass on the device of the row
        // before.
        delete screen;
        screen = nullptr;
    }
}

// A display device that records its waits and ends the loop after a number
// of them.
class RecordingDevice : public CXUIDC {
public:
    bool wait(double seconds, bool dispatch, bool anyEvent) override {
        // Four characters of the printed number are kept, so 10 seconds reads "10.0" and a fifth
        // of a second reads "0.20".
        waits.push_back(std::to_string(seconds).substr(0, 4) + (dispatch ? " dispatch" : "") +
                        (anyEvent ? " any" : ""));
        // Without this the main loop would have no reason to end while something is open. The
        // count is taken from waits, so clearing that list starts it again.
        if (waits.size() >= waitsBeforeQuit) quitRequested = true;
        return quitRequested;
    }
    void setStatus(const char *status) override { statuses.push_back(status); }
    bool closeDisplay(bool force) override {
        closedWithForce = force;
        return true;
    }
    Strings waits;
    Strings statuses;
    size_t waitsBeforeQuit = 1;
    bool closedWithForce = false;
};

int idleCalls = 0;
void countIdle() { ++idleCalls; }

class LoopTest : public OpenTest {
protected:
    void SetUp() override {
        OpenTest::SetUp();
        stacksToDestroy = new CXStackRing;
        // screen takes over the device and OpenTest::TearDown deletes it. The device pointer is a
        // second view of it for the checks and must not be deleted here.
        device = new RecordingDevice;
        screen = device;
        quitRequested = false;
        iconifiedStackCount = 0;
        idleCallback = nullptr;
        idleCalls = 0;
    }
    void TearDown() override {
        delete stacksToDestroy;
        stacksToDestroy = nullptr;
        quitRequested = false;
        idleCallback = nullptr;
        abortPending = false;
        // Builds the memory reserves again, since the housekeeping test makes an allocation use up
        // the large one.
        memMakeReserves();
        OpenTest::TearDown();
    }
    // Makes a stack the dispatcher holds as a main stack. It starts closed, so by itself it does
    // not keep the loop running.
    RecordingStack *mainStack() {
        RecordingStack *stack = new RecordingStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        return stack;
    }
    RecordingDevice *device = nullptr;
};

TEST_F(LoopTest, QuitsWhenNothingIsOpen) {
    RecordingStack *stack = mainStack();
    defaultStack = stack;
    // With nothing open, iconified or watched, the loop sends quitCX to the default stack and asks
    // to quit before its first wait, so the device records none.
    runMainLoop();
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(stack->received, Strings{"quitCX"});
    EXPECT_TRUE(device->waits.empty());

    // Without a default stack the loop still ends.
    quitRequested = false;
    defaultStack = nullptr;
    runMainLoop();
    EXPECT_TRUE(quitRequested);
}

TEST_F(LoopTest, WaitsWhileAnythingIsOpenOrWatched) {
    struct Case {
        const char *label;
        bool stackOpen;
        uint16_t iconified;
        uint32_t window;
        void (*idle)();
        Strings waits;
        int idleCalls;
    } cases[] = {
        {"open stack", true, 0, 0, nullptr, {"10.0 dispatch any"}, 0},
        {"iconified stack", false, 1, 0, nullptr, {"10.0 dispatch any"}, 0},
        {"watched window", false, 0, 5, nullptr, {"10.0 dispatch any"}, 0},
        {"idle callback", true, 0, 0, countIdle, {"0.20 dispatch"}, 1},
    };
    // Without an idle callback the loop waits up to 10 seconds for any event. With one, it waits
    // 0.2 seconds at a time and calls the function, once here because the device quits after one
    // wait.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        RecordingStack *stack = mainStack();
        if (c.stackOpen) stack->open();
        iconifiedStackCount = c.iconified;
        watchWindow = c.window;
        idleCallback = c.idle;
        defaultStack = savedDefaultStack = stack;
        device->waits.clear();
        quitRequested = false;
        idleCalls = 0;
        runMainLoop();
        EXPECT_EQ(device->waits, c.waits);
        EXPECT_EQ(idleCalls, c.idleCalls);
        // The device ended the loop, so no quitCX was sent; that message belongs to the case where
        // nothing is left open.
        EXPECT_TRUE(stack->received.empty());
        dispatcher->destroyStack(stack, true);
        iconifiedStackCount = 0;
        watchWindow = 0;
    }
}

TEST_F(LoopTest, ReturnsAtOnceWithoutUserInterface) {
    RecordingStack *stack = mainStack();
    defaultStack = stack;
    noUiMode = true;
    runMainLoop();
    // Returning is not the same as quitting: the flag stays clear and the default stack hears
    // nothing.
    EXPECT_FALSE(quitRequested);
    EXPECT_TRUE(stack->received.empty());
}

// An object that counts its deletions.
int deletedObjects = 0;
struct Doomed : CXObject {
    ~Doomed() override { ++deletedObjects; }
};

TEST_F(LoopTest, HousekeepingAfterEachWait) {
    CXStack *home = mainStack();
    CXStack *closed = mainStack();
    // The stack about to be destroyed is also the current default. Housekeeping has to bring the
    // default back to the saved one, or it would be left pointing at a deleted stack.
    savedDefaultStack = home;
    defaultStack = closed;  // a message to another stack moved it away
    stacksToDestroy->add(closed);

    deletedObjects = 0;
    for (int i = 0; i < 3; ++i) listAppend(objectsToDelete, static_cast<CXObject *>(new Doomed));

    // These live in the test's own frame, so the script lists must refer to them without deleting
    // them. The count of exactly three deletions below also proves that.
    Doomed kept1, kept2, gone;
    auto *a = new CXObjectList(&kept1);
    auto *b = new CXObjectList(&gone);
    auto *c = new CXObjectList(&kept2);
    // A removed entry stays linked until housekeeping runs. The marked one lies between two kept
    // ones, so the check covers joining its neighbours; the one in backScripts is alone, and that
    // list must end up null.
    b->removed = true;
    listAppend(frontScripts, a);
    listAppend(frontScripts, b);
    listAppend(frontScripts, c);
    auto *d = new CXObjectList(&gone);
    d->removed = true;
    listAppend(backScripts, d);

    // Makes the next large allocation fail, so that memAlloc has to give up its reserve.
    // Housekeeping must then build the reserve again while the block is still in use.
    memFailAllocations(1, 40000);
    void *block = memAlloc(40000);  // takes the large reserve away
    ASSERT_FALSE(memLargeReserveHeld());
    // Stands for a handler that ended with its locks still on. They must not carry over to the
    // next event.
    lockMessages = true;
    exitToTop = true;

    mainLoopHousekeeping();

    EXPECT_EQ(deletedObjects, 3);
    EXPECT_EQ(objectsToDelete, nullptr);
    EXPECT_TRUE(stacksToDestroy->isEmpty());
    EXPECT_FALSE(dispatcher->isMainStack(closed));
    EXPECT_EQ(dispatcher->getStacks(), home);
    EXPECT_EQ(defaultStack, home);
    ASSERT_EQ(listCount(frontScripts), 2u);
    EXPECT_EQ(frontScripts->object, &kept1);
    EXPECT_EQ(listNext(frontScripts)->object, &kept2);
    EXPECT_EQ(backScripts, nullptr);
    EXPECT_TRUE(memLargeReserveHeld());
    EXPECT_TRUE(memSmallReserveHeld());
    EXPECT_FALSE(abortPending);
    EXPECT_FALSE(lockMessages);
    EXPECT_FALSE(exitToTop);

    // The two entries left point at objects in this frame, and the fixture does not empty this
    // list, so it has to go before the test returns.
    destroyList(frontScripts);
    memFree(block);
}

TEST_F(LoopTest, ShutdownClosesEverythingAndAnswersTheExitCode) {
    CXStack *stack = mainStack();
    stack->open();
    printer = new CXPrinterDC;
    exitCode = 7;
    // The answer is the exit code set beforehand, unchanged by the closing of stacks, printer and
    // display.
    EXPECT_EQ(shutdown(), 7);
    EXPECT_TRUE(openStacks->isEmpty());
    EXPECT_EQ(stack->getMode(), 0);
    EXPECT_EQ(device->statuses, Strings{"done"});
    EXPECT_TRUE(device->closedWithForce);
    EXPECT_EQ(printer, nullptr);
    // Messages stay locked after shutdown. The fixture resets neither this flag nor exitCode, so
    // the test puts both back itself.
    EXPECT_TRUE(lockMessages);
    exitCode = 0;
    lockMessages = false;
}

}  // namespace
