// Stack files as the dispatcher reads, finds and writes them: the header
// checks and their messages, the fallbacks for files that are no stack
// file, the duplicate rule, the search by name, the writer's replacement of
// the file with its backup and permissions, and the appended stack of a
// standalone.
#include "CXDispatch.h"

#include "CXDispatch_files.h"
#include "CXGlobals.h"
#include "CXNames.h"
#include "CXOsServices.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct CXDispatchTestAccess {
    // The stream is passed by reference, so the reader can close it and clear the caller's
    // pointer; the last test checks for that null.
    static int readAppended(CXDispatch &d, CXStream *&stream, const std::string &path) {
        return d.readAppendedStack(stream, path);
    }
};

namespace {

using Names = std::set<std::string>;

// A fresh temporary directory, current for the test; removed afterwards.
class TempDirectory {
public:
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array. If the
    // directory cannot be made or entered, the path stays empty, which the tests check before they
    // go on.
    TempDirectory() {
        char pattern[] = "/tmp/cxstackfileXXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
        char here[PATH_MAX];
        previous = getcwd(here, sizeof here) ? here : "/";
        if (!path.empty() && chdir(path.c_str()) != 0) path.clear();
    }
    // The process leaves the directory before it is removed, and if it cannot, the directory
    // stays. With an empty path no removal is run.
    ~TempDirectory() {
        if (chdir(previous.c_str()) != 0) return;
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    // The name may contain a subdirectory, which must exist already. The path is returned even if
    // the file could not be opened, and an existing file is replaced.
    std::string write(const std::string &name, const std::string &bytes) const {
        const std::string file = path + "/" + name;
        if (FILE *f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file;
    }
    // The names in the directory (or a subdirectory), "." and ".." left out.
    Names list(const std::string &sub = "") const {
        // A directory that cannot be opened gives the same empty set as an empty one. Hidden names
        // are included, so leftovers starting with a dot would show up.
        Names names;
        if (DIR *d = opendir((path + "/" + sub).c_str())) {
            while (dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }
    std::string path;

private:
    std::string previous;
};

uint16_t modeOf(const std::string &path) {
    struct stat status {};
    // The mask drops the file type and keeps the permission bits, at most 07777, so 0xffff cannot
    // be mistaken for a mode. stat follows links, so a link reports the mode of the file it names.
    return stat(path.c_str(), &status) == 0 ? uint16_t(status.st_mode & 07777) : 0xffff;
}

// The 255-byte header with the given text, NUL-padded.
std::string headerWith(const std::string &text) {
    // Longer text is cut and shorter text filled, so the result has exactly the header's length:
    // "garbage" gets 248 zero bytes.
    std::string header = text.substr(0, STACK_HEADER_LENGTH);
    header.resize(STACK_HEADER_LENGTH, '\0');
    return header;
}

// A stack's records as the stack writes them (tag byte included), with a
// substack of each given name.
std::string stackRecord(const std::string &name, const std::vector<std::string> &substacks = {}) {
    // Any failure gives an empty string, so a caller that depends on the bytes has to check for
    // it.
    CXStack stack;
    stack.setName(name);
    for (const std::string &subName : substacks) {
        CXStack *sub = new CXStack;
        sub->setName(subName);
        stack.addSubstack(sub);
    }
    FILE *f = std::tmpfile();
    if (!f) return "";
    // The stream gets a duplicate descriptor, so closing it leaves the temporary file open for
    // reading. Both descriptors share one file position, which the writing moves to the end; hence
    // the rewind before the bytes are read.
    CXStream *stream = osStreamFromDescriptor(dup(fileno(f)), "w+");
    std::string bytes;
    if (stream && stack.save(stream) == 0 && osStreamClose(stream) == 0) {
        std::rewind(f);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    } else if (stream) {
        osStreamClose(stream);
    }
    std::fclose(f);
    return bytes;
}

// A whole stack file: the header text, character set 0 or 1, kind 2, the
// empty string, the records and the final 0.
std::string stackFile(const std::string &records, const std::string &headerText = stackFileHeader,
                      char charset = 0) {
    // The 3 is needed because the literal contains zero bytes. The records start at offset 259:
    // 255 header bytes, the character set, the kind and two zeros for the empty string.
    return headerWith(headerText) + charset + std::string("\2\0\0", 3) + records + std::string(1, '\0');
}

// Each test gets its own dispatcher, screen and stack ring in the global pointers, and the former
// ones come back afterwards. Tests may therefore delete or replace these objects, as long as the
// globals stay valid or null.
class StackFileTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        savedDispatcher = dispatcher;
        savedScreen = screen;
        savedOpenStacks = openStacks;
        dispatcher = new CXDispatch;
        screen = new CXUIDC;
        openStacks = new CXStackRing;
        defaultStack = savedDefaultStack = nullptr;
        // Headless: messages sent then set no interval timer.
        noUiMode = true;
        // Tests switch standalone behaviour on by changing a byte of this global marker, so the
        // whole of it is kept for TearDown.
        std::memcpy(savedMarker, standaloneMarker, sizeof savedMarker);
        osSetResult(CXTextSpan(""));
    }
    void TearDown() override {
        std::memcpy(standaloneMarker, savedMarker, sizeof savedMarker);
        // The objects are deleted while the globals still point to them, and the saved pointers
        // return only afterwards. Code run by the destructors thus sees this test's objects and
        // not the former ones.
        delete dispatcher;
        delete screen;
        delete openStacks;
        dispatcher = savedDispatcher;
        screen = savedScreen;
        openStacks = savedOpenStacks;
        defaultStack = savedDefaultStack = nullptr;
        macCharsetInput = false;
        stringScrambleKey = nullptr;
        noUiMode = secureMode = false;
        ScriptTest::TearDown();
    }

    // Reads the file at path through the reader.
    int readPath(const std::string &path, CXStack *&stack) {
        CXStream *stream = osStreamOpen(path.c_str(), "r", true, false, 0);
        // -1 marks a file that could not be opened, apart from the 0 and 2 the tests expect of the
        // reader. Once opened, the stream is closed here whatever the reader returns.
        if (!stream) return -1;
        const int status = dispatcher->readStackFile(path.c_str(), path.c_str(), stream, stack);
        osStreamClose(stream);
        return status;
    }
    uint32_t mainStackCount() const {
        return dispatcher->getStacks() ? listCount(dispatcher->getStacks()) : 0;
    }
    // A stack the dispatcher holds as a main stack, made for the writer.
    CXStack *addMainStack(const std::string &name) {
        CXStack *stack = new CXStack;
        stack->setName(name);
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        return stack;
    }

    char savedMarker[standaloneMarkerLength + 1];

private:
    CXDispatch *savedDispatcher = nullptr;
    CXUIDC *savedScreen = nullptr;
    CXStackRing *savedOpenStacks = nullptr;
};

// --- Reading

TEST_F(StackFileTest, HeaderAndRecordChecks) {
    const std::string record = stackRecord("Alpha");
    const std::string header = stackFileHeader;
    auto withVersion = [&](const char *version) {
        std::string text = header;
        // This relies on the header text containing "2.3"; without it, find gives npos and replace
        // throws. A new format version in stackFileHeader means changing this line and the version
        // cases below.
        text.replace(text.find("2.3"), 3, version);
        return text;
    };
    // In the case in capitals the marker line starts at offset 10. A CR LF line end moves it to
    // 11, and two other cases put it at 0 and 1; all three shifts count as transfer damage. Cases
    // that must lack a proper final byte are put together by hand, because stackFile adds the 0
    // itself.
    struct Case {
        const char *label;
        std::string bytes;
        const char *result; // null: the stack loads
    } cases[] = {
        {"as written", stackFile(record), nullptr},
        {"marker in capitals", stackFile(record, "#!/bin/sh\n# CORVENAX 2.3 stack\n"), nullptr},
        {"version 2.2", stackFile(record, withVersion("2.2")), nullptr},
        {"version 1.0", stackFile(record, withVersion("1.0")), nullptr},
        {"version 2.4", stackFile(record, withVersion("2.4")), "stack was produced by a newer version"},
        {"version 3.0", stackFile(record, withVersion("3.0")), "stack was produced by a newer version"},
        {"text-mode transfer", stackFile(record, "#!/bin/sh\r\n# Corvenax 2.3 stack\r\n"),
         "stack was corrupted by a non-binary file transfer"},
        {"marker at the first byte", stackFile(record, "# Corvenax 2.3 stack\n"),
         "stack was corrupted by a non-binary file transfer"},
        {"marker at the second byte", stackFile(record, "\n# Corvenax 2.3 stack\n"),
         "stack was corrupted by a non-binary file transfer"},
        {"nothing after the header", headerWith(header), "stack is corrupted, check for ~ backup file"},
        {"string longer than the file", headerWith(header) + std::string("\0\2\0\x40", 4),
         "stack is corrupted, check for ~ backup file"},
        {"no stack tag", stackFile(std::string(1, '\x09') + record.substr(1)),
         "stack is corrupted, check for ~ backup file"},
        {"record cut short", headerWith(header) + std::string("\0\2\0\0", 4) + record.substr(0, record.size() / 2),
         "stack is corrupted, check for ~ backup file"},
        {"no final byte", headerWith(header) + std::string("\0\2\0\0", 4) + record,
         "stack is corrupted, check for ~ backup file"},
        {"final byte not 0", headerWith(header) + std::string("\0\2\0\0", 4) + record + "\7",
         "stack is corrupted, check for ~ backup file"},
    };
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_FALSE(record.empty());
    // A main stack already loaded, so no case is taken for a script.
    CXStack *first = addMainStack("First");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("case.cx", c.bytes);
        osSetResult(CXTextSpan(""));
        // The global keeps a pointer to this array, so it has static storage. Setting it before a
        // failing read gives the check for null below something to prove.
        static const char key[] = "secretky";
        if (c.result) stringScrambleKey = key;
        CXStack *stack = nullptr;
        const int status = readPath(path, stack);
        if (!c.result) {
            ASSERT_EQ(status, 0) << osResultText();
            ASSERT_NE(stack, nullptr);
            EXPECT_EQ(stack->getName(), "Alpha");
            EXPECT_EQ(stack->getFileName(), path);
            // A further main stack is owned by the first one, whereas the first belongs to the
            // dispatcher, as the test of the appended stack shows.
            EXPECT_EQ(stack->getOwner(), first);
            EXPECT_EQ(mainStackCount(), 2u);
            // Without this the next good case would meet an open stack named Alpha and fall under
            // the duplicate rule, and the counts would be off.
            dispatcher->destroyStack(stack, true);
            continue;
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(osResultText(), c.result);
        EXPECT_EQ(mainStackCount(), 1u);
        // Of the three messages, the one for corrupted records mentions a backup, and there the
        // reader has to clear the key. For the header refusals nothing is claimed about the key,
        // so it is reset by hand below.
        if (std::strstr(c.result, "backup")) {
            EXPECT_EQ(stringScrambleKey, nullptr);
        }
        stringScrambleKey = nullptr;
    }
}

TEST_F(StackFileTest, FirstStackFileMakesTheDisplay) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.write("first.cx", stackFile(stackRecord("First")));
    for (bool noUi : {true, false}) {
        SCOPED_TRACE(noUi);
        delete screen;
        screen = nullptr;
        noUiMode = noUi;
        osSetResult(CXTextSpan(""));
        CXStack *stack = nullptr;
        const int status = readPath(path, stack);
        // Without a user interface the read has to succeed, since the other branch then fails the
        // test. With one, the outcome depends on whether the machine running the test has an X
        // display.
        if (status == 0) {
            EXPECT_NE(screen, nullptr);
            dispatcher->destroyStack(stack, true);
        } else {
            // Only an X display that cannot open refuses, without a text.
            EXPECT_FALSE(noUi);
            EXPECT_EQ(status, 2);
            EXPECT_EQ(screen, nullptr);
            EXPECT_EQ(osResultText(), "");
        }
    }
    // A file refused before its stack is read needs no display.
    delete screen;
    // Starting from null lets the last check show that no display was made. TearDown can delete a
    // null screen.
    screen = nullptr;
    // The CR LF line end gets this file refused by its header, although its version and records
    // are in order.
    const std::string newer = dir.write("newer.cx", stackFile(stackRecord("New"), "#!/bin/sh\r\n# Corvenax 2.3\n"));
    CXStack *stack = nullptr;
    EXPECT_EQ(readPath(newer, stack), 2);
    EXPECT_EQ(screen, nullptr);
}

TEST_F(StackFileTest, MacCharacterSetLastsForOneRead) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    // 0x8A is a-umlaut in the Mac character set, 0xE4 in ISO 8859-1.
    const std::string mac = dir.write("mac.cx", stackFile(stackRecord("Caf\x8A"), stackFileHeader, 1));
    // The record bytes equal those of the Mac file and only the character-set byte differs. Being
    // read second, this file would also come out as 0xE4 if the Mac mode had lasted. Unconverted,
    // its name differs from the first, so the duplicate rule does not apply.
    const std::string iso = dir.write("iso.cx", stackFile(stackRecord("Caf\x8A")));
    // The file selects the Mac set and ends one byte after the empty string, so the read fails
    // when the mode has already been chosen.
    const std::string broken = dir.write("broken.cx", headerWith(stackFileHeader) + std::string("\1\2\0\0\3", 5));
    CXStack *stack = nullptr;
    ASSERT_EQ(readPath(mac, stack), 0) << osResultText();
    EXPECT_EQ(stack->getName(), "Caf\xE4");
    EXPECT_FALSE(macCharsetInput);
    ASSERT_EQ(readPath(iso, stack), 0) << osResultText();
    EXPECT_EQ(stack->getName(), "Caf\x8A");
    EXPECT_EQ(readPath(broken, stack), 2);
    EXPECT_FALSE(macCharsetInput);
}

TEST_F(StackFileTest, FilesThatAreNoStackFile) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string script = "on startUp\n  put 1\nend startUp";
    // The script alone has 30 bytes, fewer than a header; with the comment line of dashes it has
    // 333, so a full header can be read but holds no marker. Both remain valid scripts, which the
    // second half of the loop needs.
    const std::string noMarker = script + "\n--" + std::string(300, '-');
    ASSERT_LT(script.size(), STACK_HEADER_LENGTH);
    for (const std::string &bytes : {script, noMarker}) {
        SCOPED_TRACE(bytes.size());
        const std::string path = dir.write("other", bytes);
        // Set back in each round, because the script run below turns the mode on and the check has
        // to see that change.
        noUiMode = false;
        // With a main stack loaded the file goes to the HyperCard import,
        // which refuses it.
        CXStack *first = addMainStack("First");
        CXStack *stack = nullptr;
        EXPECT_EQ(readPath(path, stack), 2);
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(osResultText(), "file is not a stack");
        EXPECT_FALSE(noUiMode);
        // This empties the dispatcher, so the same file now counts as the first one.
        dispatcher->destroyStack(first, true);
        // As the first file it is a script run without a user interface.
        ASSERT_EQ(readPath(path, stack), 0);
        ASSERT_NE(stack, nullptr);
        EXPECT_TRUE(noUiMode);
        EXPECT_EQ(dispatcher->getStacks(), stack);
        EXPECT_EQ(defaultStack, stack);
        EXPECT_EQ(savedDefaultStack, stack);
        dispatcher->destroyStack(stack, true);
    }
}

TEST_F(StackFileTest, SecondCopyOfAnOpenStack) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string bytes = stackFile(stackRecord("Twin"));
    const std::string first = dir.write("twin.cx", bytes);
    const std::string copy = dir.write("copy.cx", bytes);
    CXStack *open = nullptr;
    ASSERT_EQ(readPath(first, open), 0) << osResultText();
    ASSERT_TRUE(open->loadScriptFile("on reloadStack stackName, newPath\n  global gReloaded\n"
                                     "  put stackName & \"|\" & newPath after gReloaded\nend reloadStack\n"));
    // The default stack receives reloadStack, so the stack holding the handler has to be the
    // default one before the copy is read.
    defaultStack = open;

    // From the same path: the open stack, and no message.
    CXStack *stack = nullptr;
    ASSERT_EQ(readPath(first, stack), 0);
    EXPECT_EQ(stack, open);
    EXPECT_EQ(globalText("gReloaded"), "");
    // From another path: the default stack decides through reloadStack
    // (its handler adds to the global each time it runs).
    stack = nullptr;
    ASSERT_EQ(readPath(copy, stack), 0);
    EXPECT_EQ(stack, open);
    EXPECT_EQ(globalText("gReloaded"), "Twin|" + copy);
    EXPECT_EQ(mainStackCount(), 1u);
    // The open stack keeps its own path; the path of the copy goes to the handler as a parameter
    // and nowhere else.
    EXPECT_EQ(open->getFileName(), first);
    // A stack of another name is a new main stack.
    const std::string other = dir.write("other.cx", stackFile(stackRecord("twin")));
    // "twin" and "Twin" differ in case alone, so this also shows that the duplicate rule compares
    // names exactly.
    ASSERT_EQ(readPath(other, stack), 0);
    EXPECT_NE(stack, open);
    EXPECT_EQ(mainStackCount(), 2u);
}

// --- Finding

TEST_F(StackFileTest, SearchByName) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string bytes = stackFile(stackRecord("Found"));
    // mkdir makes one level at a time, so parents come before their subdirectories. The last entry
    // is a directory with a stack file's name, meant for the final case.
    for (const char *sub : {"sub", "home", "home/stacks", "start", "program", "cxpath", "work", "work/found.cx"})
        ASSERT_EQ(mkdir((dir.path + "/" + sub).c_str(), 0755), 0);
    SavedGlobal<std::string> start(dispatcher->startDirectory, dir.path + "/start");
    SavedGlobal<std::string> program(dispatcher->programDirectory, dir.path + "/program");
    const char *savedHome = std::getenv("HOME");
    // The value is copied because setenv may invalidate the text getenv returned. The old pointer
    // is used later merely to tell whether HOME was set.
    const std::string home = savedHome ? savedHome : "";
    setenv("HOME", (dir.path + "/home").c_str(), 1);
    // The first entry does not exist, so the search has to go on to the second.
    setenv("CXPATH", (dir.path + "/nowhere:" + dir.path + "/cxpath").c_str(), 1);
    // One copy exists at a time, so the place where it turns up shows which step of the search
    // found it; the order among the places is not tested. For "no/such/dir/leaf.cx" the given
    // directory is missing and the last part alone is found in the current directory.
    struct Case {
        const char *name;
        const char *file; // the one copy of the stack, relative to dir
        const char *found; // the full path, relative to dir
    } cases[] = {
        {"sub/stack.cx", "sub/stack.cx", "sub/stack.cx"},
        {"~/stacks/s.cx", "home/stacks/s.cx", "home/stacks/s.cx"},
        {"no/such/dir/leaf.cx", "leaf.cx", "leaf.cx"},
        {"gone/s.cx", "start/s.cx", "start/s.cx"},
        {"s.cx", "program/s.cx", "program/s.cx"},
        {"s.cx", "cxpath/s.cx", "cxpath/s.cx"},
        {"s.cx", "home/s.cx", "home/s.cx"},
        {"s.cx", "home/stacks/s.cx", "home/stacks/s.cx"},
        // The directory of that name in the current directory is passed over.
        {"found.cx", "home/stacks/found.cx", "home/stacks/found.cx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last case runs inside "work", where "found.cx" is the directory made above; the
        // others run at the top of the temporary directory.
        ASSERT_EQ(chdir((dir.path + (std::strcmp(c.name, "found.cx") == 0 ? "/work" : "")).c_str()), 0);
        const std::string file = dir.write(c.file, bytes);
        CXStack *stack = nullptr;
        ASSERT_EQ(dispatcher->loadStackFile(c.name, stack), 0) << osResultText();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->getFileName(), dir.path + "/" + c.found);
        dispatcher->destroyStack(stack, true);
        // A copy left in place could answer the next case, as several of them ask for the same
        // name.
        std::remove(file.c_str());
    }
    // Found nowhere: 2, and the result is left alone.
    osSetResult(CXTextSpan("untouched"));
    CXStack *stack = nullptr;
    EXPECT_EQ(dispatcher->loadStackFile("nowhere.cx", stack), 2);
    EXPECT_EQ(stack, nullptr);
    EXPECT_EQ(osResultText(), "untouched");
    EXPECT_EQ(dispatcher->loadStackFile("", stack), 2);
    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
    unsetenv("CXPATH");
}

// --- Writing

TEST_F(StackFileTest, SaveNewFileTakesTheUmaskRule) {
    // A class of users gets the execute bit where the umask leaves it the read bit. With 022, 0666
    // becomes 0644 and then 0755. With 044 it becomes 0622, and since group and others cannot
    // read, the result is 0722 and not 0733.
    struct Case {
        uint16_t umask;
        uint16_t mode;
    } cases[] = {{022, 0755}, {077, 0700}, {044, 0722}, {0, 0777}, {027, 0750}};
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        CXStack *stack = addMainStack("Saved");
        const std::string path = dir.path + "/new.cx";
        // The umask holds for the whole process, so it is put back before the first assertion that
        // could leave the test.
        const mode_t savedMask = umask(c.umask);
        const int status = dispatcher->saveStackFile(stack, path.c_str());
        umask(savedMask);
        ASSERT_EQ(status, 0) << osResultText();
        EXPECT_EQ(modeOf(path), c.mode);
        EXPECT_EQ(dir.list(), Names{"new.cx"});  // no backup, no new file left
        EXPECT_EQ(stack->getFileName(), path);
        // The file must match, byte for byte, the layout built by hand from a fresh stack of the
        // same name, so the path saved to does not appear in it.
        EXPECT_EQ(readFile(path), stackFile(stackRecord("Saved")));
        dispatcher->destroyStack(stack, true);
        std::remove(path.c_str());
    }
}

TEST_F(StackFileTest, SaveOverAFileKeepsItsPermissions) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.write("kept.cx", "old contents");
    dir.write("kept.cx~", "a backup an interrupted save left");
    // Set explicitly because the mode of a file made by fopen depends on the umask. Under the 077
    // used below a new file would get 0700, so finding 0640 shows that the old permissions were
    // carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    CXStack *stack = addMainStack("Kept");
    stack->setFileName(path.c_str());
    const mode_t savedMask = umask(077);
    // With a null path the stack is saved to its own file name, set above.
    const int status = dispatcher->saveStackFile(stack, nullptr);
    umask(savedMask);
    ASSERT_EQ(status, 0) << osResultText();
    EXPECT_EQ(modeOf(path), 0640);
    EXPECT_EQ(readFile(path), stackFile(stackRecord("Kept")));
    EXPECT_EQ(dir.list(), Names{"kept.cx"});
}

TEST_F(StackFileTest, SaveNeverWritesThroughAPlantedLink) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/target.cx";
    const std::string victim = dir.write("victim", "precious");
    const std::string planted = stackSaveTempName(path, 0);
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for the directory prefix. The link thus lies in the directory where the save works.
    ASSERT_EQ(planted.rfind(dir.path + "/", 0), 0u);  // beside the stack file
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    CXStack *stack = addMainStack("Target");
    ASSERT_EQ(dispatcher->saveStackFile(stack, path.c_str()), 0) << osResultText();
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_EQ(readFile(path), stackFile(stackRecord("Target")));
    struct stat status {};
    // lstat describes the link itself; stat would follow it and report on the file it names.
    ASSERT_EQ(lstat(planted.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));

    // A stack file reached through the user's own link: the file it names
    // is replaced and the link stays a link.
    ASSERT_EQ(mkdir((dir.path + "/real").c_str(), 0755), 0);
    const std::string real = dir.write("real/linked.cx", "old");
    const std::string link = dir.path + "/linked.cx";
    // A relative target is resolved from the directory of the link, so this leads to the file just
    // written under "real".
    ASSERT_EQ(symlink("real/linked.cx", link.c_str()), 0);
    CXStack *linked = addMainStack("Linked");
    ASSERT_EQ(dispatcher->saveStackFile(linked, link.c_str()), 0) << osResultText();
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(readFile(real), stackFile(stackRecord("Linked")));
    // The listing of the real file's directory shows that neither a backup nor a new file was left
    // beside it.
    EXPECT_EQ(dir.list("real"), Names{"linked.cx"});
}

TEST_F(StackFileTest, FailedWriteLeavesTheOldFile) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string old = stackFile(stackRecord("Before"));
    const std::string path = dir.write("full.cx", old);
    CXStack *stack = addMainStack(std::string(400, 'n'));  // the record outgrows the limit below
    // A file size limit makes the writes fail as a full disk would.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // The header and the four bytes after it take 259 of the 300, so the name of 400 letters
    // cannot fit. Lowering the soft limit alone allows it to be raised again afterwards.
    limited.rlim_cur = 300;
    // By default this signal ends the process. Ignored, it lets the write return an error, which
    // the save then has to report.
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int status = dispatcher->saveStackFile(stack, path.c_str());
    // The limit goes back up before any check, since it applies to every file the process writes,
    // including redirected test output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(osResultText(), "Error writing stack (disk full?)");
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(dir.list(), Names{"full.cx"});
    EXPECT_EQ(stringScrambleKey, nullptr);
    // The stack takes the new file name after a successful save, so a failed one leaves it without
    // a name.
    EXPECT_EQ(stack->getFileName(), "");
}

TEST_F(StackFileTest, SaveRefusals) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(mkdir((dir.path + "/folder").c_str(), 0755), 0);
    // An empty path counts as no path, and since the stack has no file name of its own either,
    // there is nowhere to save. The folder and the device exist but are not regular files.
    struct Case {
        const char *label;
        std::string path;
        bool standalone;
        bool secure;
        const char *result;
    } cases[] = {
        {"no file name", "", false, false, "Stack does not have a filename"},
        {"unknown user", "~nosuchuserofcx/s.cx", false, false, "Can't open stack file, bad path"},
        {"a directory", dir.path + "/folder", false, false, "Can't open stack file, no permission"},
        {"a device", "/dev/null", false, false, "Can't open stack file, no permission"},
        {"secure mode", dir.path + "/secure.cx", false, true, "Can't open stack file, no permission"},
        {"missing directory", dir.path + "/missing/s.cx", false, false, "Can't open stack file"},
        {"the appended stack", dir.path + "/appended.cx", true, false, "Can't save into standalone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXStack *stack = addMainStack("Refused");
        // Position 8 of the marker decides: '0' makes the program a standalone, 'X' does not. Each
        // stack is destroyed at the end of its round, so this one is the only main stack and
        // counts as the appended one.
        standaloneMarker[8] = c.standalone ? '0' : 'X';
        secureMode = c.secure;
        osSetResult(CXTextSpan(""));
        EXPECT_EQ(dispatcher->saveStackFile(stack, c.path.c_str()), 2);
        EXPECT_EQ(osResultText(), c.result);
        EXPECT_EQ(stack->getFileName(), "");
        dispatcher->destroyStack(stack, true);
    }
    secureMode = false;
    standaloneMarker[8] = 'X';
    EXPECT_EQ(dir.list(), Names{"folder"});
    EXPECT_EQ(dir.list("folder"), Names{});
    // A backup name that cannot be taken: the save stops before the old
    // file is touched, and leaves nothing behind.
    const std::string busy = dir.write("busy.cx", "old");
    // The backup name is the file name with "~" added, and a directory of that name cannot be
    // taken over.
    ASSERT_EQ(mkdir((busy + "~").c_str(), 0755), 0);
    CXStack *blocked = addMainStack("Blocked");
    EXPECT_EQ(dispatcher->saveStackFile(blocked, busy.c_str()), 2);
    EXPECT_EQ(osResultText(), "Can't open stack backup file");
    EXPECT_EQ(readFile(busy), "old");
    EXPECT_EQ(dir.list(), (Names{"busy.cx", "busy.cx~", "folder"}));
    dispatcher->destroyStack(blocked, true);
    // Both are removed so that the listing at the end shows just what the standalone saves
    // produce.
    std::remove(busy.c_str());
    rmdir((busy + "~").c_str());

    // In a standalone, stacks other than the appended one save.
    standaloneMarker[8] = '0';
    // The order of these two lines matters: the first main stack counts as the appended one and is
    // refused, while the second can be saved.
    CXStack *appended = addMainStack("Appended");
    CXStack *other = addMainStack("Other");
    EXPECT_EQ(dispatcher->saveStackFile(appended, (dir.path + "/a.cx").c_str()), 2);
    EXPECT_EQ(dispatcher->saveStackFile(other, (dir.path + "/b.cx").c_str()), 0) << osResultText();
    EXPECT_EQ(dir.list(), (Names{"b.cx", "folder"}));
}

TEST_F(StackFileTest, SavedStackReadsBack) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    CXStack *stack = addMainStack("Family");
    for (const char *name : {"One", "Two"}) {
        CXStack *sub = new CXStack;
        sub->setName(name);
        stack->addSubstack(sub);
    }
    const std::string path = dir.path + "/family.cx";
    ASSERT_EQ(dispatcher->saveStackFile(stack, path.c_str()), 0) << osResultText();
    // The stack has to go before the file is read. Otherwise the reader would find an open stack
    // of that name and path and hand it back, and the saved bytes would prove nothing.
    dispatcher->destroyStack(stack, true);
    CXStack *read = nullptr;
    ASSERT_EQ(dispatcher->loadStackFile(path.c_str(), read), 0) << osResultText();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), "Family");
    ASSERT_NE(read->getSubstacks(), nullptr);
    ASSERT_EQ(listCount(read->getSubstacks()), 2u);
    EXPECT_EQ(read->getSubstacks()->getName(), "One");
    EXPECT_EQ(listNext(read->getSubstacks())->getName(), "Two");
    // The owner has to be the stack just read, so the links between the stacks are rebuilt and not
    // merely their names.
    EXPECT_EQ(listNext(read->getSubstacks())->getOwner(), read);
}

// --- The stack appended to a standalone

TEST_F(StackFileTest, AppendedStackIsReadBehindItsHeader) {
    TempDirectory dir;
    ASSERT_FALSE(dir.path.empty());
    // Stand-in executable bytes, then a whole stack file whose header would
    // be refused if it were read.
    const std::string image(1000, '\x7f');
    const std::string appended = stackFile(stackRecord("Packed"), "garbage", 1);
    const std::string path = dir.write("program", image + appended);
    // The stream starts at offset 1255, after 1000 executable bytes and the 255 of the header, so
    // the first byte read is the character set. That is why the "garbage" header does no harm
    // here.
    CXStream *stream = osStreamOpen(path.c_str(), "r", true, false, uint32_t(image.size() + STACK_HEADER_LENGTH));
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(CXDispatchTestAccess::readAppended(*dispatcher, stream, path), 0);
    // Unlike readStackFile, whose caller closes the stream, this reader disposes of it and leaves
    // null behind.
    EXPECT_EQ(stream, nullptr);
    CXStack *stack = dispatcher->getStacks();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->getName(), "Packed");
    EXPECT_EQ(stack->getFileName(), path);
    EXPECT_EQ(stack->getOwner(), dispatcher);
    EXPECT_EQ(defaultStack, stack);
    EXPECT_FALSE(macCharsetInput);
    // '1' marks a standalone just as the '0' of the refusal test does. The stack's file name is
    // the program itself, so a save with a null path aims at the executable and must leave its
    // bytes as they were.
    standaloneMarker[8] = '1';
    EXPECT_EQ(dispatcher->saveStackFile(stack, nullptr), 2);
    EXPECT_EQ(osResultText(), "Can't save into standalone");
    EXPECT_EQ(readFile(path), image + appended);
}

}  // namespace
