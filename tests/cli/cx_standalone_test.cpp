// Standalone programs made by tools/make-standalone from the cx executable
// and a stack file: the marker written, the appended stack found behind the
// engine's image, and the standalone as a user starts it.
#include "CXDispatch.h"

#include "CXCard.h"
#include "CXDispatch_files.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string tool = std::string(CX_SOURCE_DIR) + "/tools/make-standalone";

// A temporary directory removed with everything in it at the end.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/cxstandaloneXXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempDir() {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    std::string path;
};

// Writes a stack file of one named stack with a script and two cards, the
// first with a script of its own, through the stack writer.
bool writeStack(const std::string &path, const char *name, const char *script, const char *cardScript) {
    CXDispatch owner;
    CXStack *stack = new CXStack;
    stack->setName(name);
    stack->setScript(script);
    stack->setOwner(&owner);
    owner.addStack(stack);
    CXCard *first = new CXCard;
    first->setScript(cardScript);
    stack->addCard(first);
    stack->addCard(new CXCard);
    return owner.saveStackFile(stack, path.c_str()) == 0;
}

TEST(CxStandalone, MadeFromTheEngineAndAStackFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string stackPath = dir.path + "/packed.cx";
    ASSERT_TRUE(writeStack(stackPath, "Packed",
                           "on startUp\n  put \"Packed started\"\nend startUp\n"
                           "on preOpenStack\n  put \"Packed preOpenStack\"\nend preOpenStack\n"
                           "on openStack\n  put \"Packed openStack\"\nend openStack\n"
                           "on openCard\n  put \"Packed openCard\"\nend openCard\n",
                           "on preOpenCard\n  put \"card preOpenCard\"\nend preOpenCard\n"
                           "on openCard\n  put \"card openCard\"\n  pass openCard\nend openCard\n"));
    const std::string engine = readFile(CX_BINARY);
    const std::string stackFile = readFile(stackPath);
    ASSERT_FALSE(engine.empty());
    const std::string app = dir.path + "/app";
    const int status = runCommandIn(dir.path, tool + " '" + CX_BINARY + "' packed.cx app");
    if (status != 0) {
        // Only an image that stays too large for seven digits is refused.
        EXPECT_GT(engine.size(), 9999999u);
        EXPECT_EQ(status, 1);
        EXPECT_NE(readFile(dir.path + "/err").find("at most seven digits"), std::string::npos);
        EXPECT_NE(access(app.c_str(), F_OK), 0);
        return;
    }

    // The engine's image, its marker naming the image's size, then the
    // whole stack file.  An image too large for the marker was stripped of
    // its debugging information; otherwise only the marker differs.
    const std::string made = readFile(app);
    const size_t at = made.find("ZYZYZYZY");
    ASSERT_NE(at, std::string::npos);
    ASSERT_LE(at + 15, made.size());
    const std::string digits = made.substr(at + 8, 7);
    ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
    const size_t offset = std::strtoul(digits.c_str(), nullptr, 10);
    ASSERT_EQ(made.size(), offset + stackFile.size());
    EXPECT_EQ(made.substr(offset), stackFile);
    if (engine.size() <= 9999999) {
        EXPECT_EQ(offset, engine.size());
        std::string unmarked = made.substr(0, offset);
        unmarked.replace(at + 8, 7, "X000000");
        EXPECT_TRUE(unmarked == engine) << "only the marker differs from the engine";
    } else {
        EXPECT_LT(offset, engine.size());
    }
    struct stat info {};
    ASSERT_EQ(stat(app.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0111u);

    // The standalone's reader opens its own file at the marker's offset
    // plus the header, where the appended stack's body starts.
    CXStream *stream = osStreamOpen(app.c_str(), "r", true, false, uint32_t(offset + STACK_HEADER_LENGTH));
    ASSERT_NE(stream, nullptr);
    uint8_t charset = 9, kind = 0;
    EXPECT_EQ(streamReadUint8(charset, stream), IO_NORMAL);
    EXPECT_EQ(streamReadUint8(kind, stream), IO_NORMAL);
    EXPECT_EQ(charset, 0);
    EXPECT_EQ(kind, STACK_FILE_KIND);
    osStreamClose(stream);

    // Started without a user interface, it runs its stack's startUp, then
    // the stack opens on its first card.
    EXPECT_EQ(runCommandIn(dir.path, "./app -u"), 0) << readFile(dir.path + "/err");
    EXPECT_EQ(readFile(dir.path + "/out"),
              "Packed started\nPacked preOpenStack\ncard preOpenCard\nPacked openStack\ncard openCard\n"
              "Packed openCard\n");
    EXPECT_EQ(readFile(dir.path + "/err"), "");

    // A standalone is no engine to make standalones from.
    EXPECT_EQ(runCommandIn(dir.path, tool + " app packed.cx again"), 1);
    EXPECT_NE(readFile(dir.path + "/err").find("development markers"), std::string::npos);
    // Nor is a file without a stack file header a stack to append.
    std::ofstream(dir.path + "/notes.txt") << "on startUp\nend startUp\n";
    EXPECT_EQ(runCommandIn(dir.path, tool + " '" + CX_BINARY + "' notes.txt again"), 1);
    EXPECT_NE(readFile(dir.path + "/err").find("is not a stack file"), std::string::npos);
    EXPECT_NE(access((dir.path + "/again").c_str(), F_OK), 0);
}

// A standalone carries its stack inside its own executable: saving that
// stack is refused, leaving the program as it was, while a stack the
// standalone's script makes saves to a file of its own like any other.
TEST(CxStandalone, RefusesToSaveIntoItself) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string otherPath = dir.path + "/other.cx";
    const std::string script = "on startUp\n"
                               "  save this stack\n"
                               "  put \"self:\" && the result\n"
                               "  create stack \"Other\"\n"
                               "  save stack \"Other\" as \"" + otherPath + "\"\n"
                               "  put \"other:\" && the result\n"
                               "  save stack \"Saver\"\n"
                               "  put \"again:\" && the result\n"
                               "end startUp\n";
    ASSERT_TRUE(writeStack(dir.path + "/saver.cx", "Saver", script.c_str(), ""));
    const std::string app = dir.path + "/app";
    if (runCommandIn(dir.path, tool + " '" + CX_BINARY + "' saver.cx app") != 0) {
        ASSERT_GT(readFile(CX_BINARY).size(), 9999999u) << readFile(dir.path + "/err");
        GTEST_SKIP() << "the engine's image is too large to make a standalone from";
    }
    const std::string before = readFile(app);
    ASSERT_FALSE(before.empty());
    struct stat made {};
    ASSERT_EQ(stat(app.c_str(), &made), 0);

    EXPECT_EQ(runCommandIn(dir.path, "./app -u"), 0) << readFile(dir.path + "/err");
    EXPECT_EQ(readFile(dir.path + "/out"),
              "self: Can't save into standalone\nother: \nagain: Can't save into standalone\n");
    EXPECT_EQ(readFile(dir.path + "/err"), "");

    // Not a byte of the program changed, and no backup or half-written
    // copy was left beside it.
    struct stat after {};
    ASSERT_EQ(stat(app.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, made.st_size);
    EXPECT_TRUE(readFile(app) == before) << "the standalone was written to";
    EXPECT_NE(access((app + "~").c_str(), F_OK), 0);

    // The other stack's file is a whole stack file another engine reads.
    const std::string other = readFile(otherPath);
    ASSERT_GT(other.size(), size_t(STACK_HEADER_LENGTH));
    std::ofstream(dir.path + "/check.cxs") << "on startUp\n  go stack \"" << otherPath << "\"\n"
                                           << "  put the result & \"|\" & the short name of this stack\n"
                                           << "end startUp\n";
    EXPECT_EQ(runCommandIn(dir.path, "'" + std::string(CX_BINARY) + "' -u check.cxs"), 0) << readFile(dir.path + "/err");
    EXPECT_EQ(readFile(dir.path + "/out"), "|Other\n");
}

}  // namespace
