// Saving a stack through the stack's save operation: what is written reads
// back as the same stack, and writing that again gives the same bytes; a
// handler of "saveStackRequest" keeps the file from being written; the
// backgrounds a script made come back on the cards that carried them.
#include "CXCard.h"
#include "CXChunk.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXOsServices.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// These tests build stacks in memory, save them into a temporary directory and compare what comes
// back. The fixture replaces the global dispatcher, screen and open stack ring, and makeStack
// registers each new stack with that dispatcher. The round trips take a snapshot of the cards,
// save, destroy the stack, load the file and compare the loaded cards with the snapshot. Saving
// the loaded stack to a second file then shows through equal bytes that reading lost nothing the
// writer puts out.
bool exists(const std::string &path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// Holds copies rather than pointers to cards, so a snapshot stays usable after its stack has been
// destroyed.
struct CardInfo {
    std::string name;
    uint32_t id;
    std::string script;
    bool marked;
    bool operator==(const CardInfo &o) const {
        return name == o.name && id == o.id && script == o.script && marked == o.marked;
    }
};

// Follows the ring from the stack's first card, so comparing two of these vectors checks the order
// and number of the cards as well as their contents.
std::vector<CardInfo> cardsOf(const CXStack *stack) {
    std::vector<CardInfo> out;
    for (CXCard *c : ringOf(stack->getCards()))
        out.push_back({c->getName(), c->getId(), c->getScript(), c->isMarked()});
    return out;
}

class SaveStack : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The old pointers have to be kept before the globals are overwritten below, as TearDown
        // puts them back.
        savedDispatcher = dispatcher;
        savedScreen = screen;
        savedOpenStacks = openStacks;
        dispatcher = new CXDispatch;
        screen = new CXUIDC;
        openStacks = new CXStackRing;
        defaultStack = nullptr;
        noUiMode = true;
        // Clears any result text left by an earlier test, since the assertions print osResultText
        // when a save or load fails.
        osSetResult(CXTextSpan(""));
        // mkdtemp writes the chosen name over the six X characters, so the pattern must be a
        // writable array and not a string literal. On failure the directory stays empty, which
        // each test asserts against before it uses a path.
        char pattern[] = "/tmp/cxsavetestXXXXXX";
        directory = mkdtemp(pattern) ? pattern : "";
    }
    void TearDown() override {
        // The deletes come before the pointers are restored: the globals still name the fixture's
        // own objects here, and after the restore the same lines would delete the saved ones.
        delete dispatcher;
        delete screen;
        delete openStacks;
        dispatcher = savedDispatcher;
        screen = savedScreen;
        openStacks = savedOpenStacks;
        defaultStack = nullptr;
        noUiMode = false;
        if (!directory.empty() && std::system(("rm -rf '" + directory + "'").c_str()) != 0) directory.clear();
        ScriptTest::TearDown();
    }

    // A main stack with a script and three cards, each with a name and a
    // script; the second is marked.
    CXStack *makeStack(const std::string &name) {
        CXStack *stack = new CXStack;
        stack->setName(name);
        stack->setScript("on openStack\n  put 1\nend openStack\n");
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        const char *names[] = {"One", "Two", "Three"};
        for (int i = 0; i < 3; ++i) {
            CXCard *card = new CXCard;
            card->setName(names[i]);
            // The id comes from the stack's own counter call, and CardInfo compares it, so a load
            // that numbered the cards anew would fail the round trip.
            card->setId(stack->newId());
            // Each script contains its card's name, for example put "One" on the first card, so
            // scripts that changed places between cards would show up in the comparison.
            card->setScript(std::string("on mouseUp\n  put \"") + names[i] + "\"\nend mouseUp\n");
            card->setMarked(i == 1);
            stack->addCard(card);
        }
        return stack;
    }

    std::string directory;

private:
    CXDispatch *savedDispatcher = nullptr;
    CXUIDC *savedScreen = nullptr;
    CXStackRing *savedOpenStacks = nullptr;
};

TEST_F(SaveStack, SavedStackReadsBackAndSavesToTheSameBytes) {
    ASSERT_FALSE(directory.empty());
    CXStack *stack = makeStack("Round");
    // Taken before the save and the destroyStack call, because the cards it describes are gone by
    // the time the file is read.
    const std::vector<CardInfo> made = cardsOf(stack);
    const std::string first = directory + "/first.stack";
    const std::string second = directory + "/second.stack";

    ASSERT_EQ(stack->saveToFile(CXTextSpan(first)), 0) << osResultText();
    // A successful save makes the path the stack's file name, which the save with an empty path at
    // the end of this test relies on.
    EXPECT_EQ(stack->getFileName(), first);
    // With the first stack gone, what loadStackFile returns has to be built from the file.
    dispatcher->destroyStack(stack, true);

    CXStack *read = nullptr;
    ASSERT_EQ(dispatcher->loadStackFile(first.c_str(), read), 0) << osResultText();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), "Round");
    EXPECT_EQ(read->getScript(), "on openStack\n  put 1\nend openStack\n");
    EXPECT_EQ(cardsOf(read), made);

    ASSERT_EQ(read->saveToFile(CXTextSpan(second)), 0) << osResultText();
    const std::string bytes = readFile(first);
    // Two empty files would also compare equal, so a minimum size is asked for before the bytes
    // are compared.
    EXPECT_GT(bytes.size(), 255u);
    EXPECT_EQ(readFile(second), bytes);

    // An empty path saves over the stack's own file.
    ASSERT_EQ(read->saveToFile(CXTextSpan()), 0) << osResultText();
    // The previous save made second.stack the stack's own file, so that is the file rewritten
    // here, and its bytes must still match the first save.
    EXPECT_EQ(readFile(second), bytes);
}

TEST_F(SaveStack, HandledRequestWritesNothingAndFailuresSayWhy) {
    ASSERT_FALSE(directory.empty());
    CXStack *stack = makeStack("Kept");
    const std::string path = directory + "/kept.stack";

    // The handler takes the message without passing it on. saveToFile still returns 0, so a caller
    // can't tell from the return value that a file was written, and the test looks for the file
    // itself.
    stack->setScript("on saveStackRequest\nend saveStackRequest\n");
    EXPECT_EQ(stack->saveToFile(CXTextSpan(path)), 0);
    EXPECT_FALSE(exists(path));

    // A handler that passes the message lets the stack be written.
    stack->setScript("on saveStackRequest\n  pass saveStackRequest\nend saveStackRequest\n");
    EXPECT_EQ(stack->saveToFile(CXTextSpan(path)), 0) << osResultText();
    EXPECT_TRUE(exists(path));

    stack->setScript("");
    // The directory "none" was never created, so the file can't be opened: the save returns 2 and
    // leaves the reason in the result.
    EXPECT_EQ(stack->saveToFile(CXTextSpan(directory + "/none/kept.stack")), 2);
    EXPECT_EQ(osResultText(), "Can't open stack file");

    // A substack is saved as part of its main stack's file.
    CXStack *sub = new CXStack;
    sub->setName("Inner");
    stack->addSubstack(sub);
    const std::string family = directory + "/family.stack";
    ASSERT_EQ(sub->saveToFile(CXTextSpan(family)), 0) << osResultText();
    // The save was asked of the substack, yet the main stack receives the file name.
    EXPECT_EQ(stack->getFileName(), family);
}

// The number of groups each card carries, in card order.
std::vector<uint32_t> groupsPerCard(CXStack *stack) {
    std::vector<uint32_t> out;
    for (CXCard *c : ringOf(stack->getCards())) {
        // Starts again at zero for each card, so that no count carries over to the next one.
        uint32_t n = 0;
        c->countControls(CT_GROUP, CT_UNDEFINED, nullptr, n, true);
        out.push_back(n);
    }
    return out;
}

TEST_F(SaveStack, StackWithBackgroundsSavesToTheSameBytesAfterReadingBack) {
    ASSERT_FALSE(directory.empty());
    // The prototypes new cards and groups are copied from.
    CXGroup groupPrototype;
    CXCard cardPrototype;
    // Declared after the prototypes and therefore destroyed before them, so both prototypes still
    // exist while the SavedGlobal objects are being torn down.
    SavedGlobal<CXGroup *> savedGroup(templateGroup, &groupPrototype);
    SavedGlobal<CXCard *> savedCard(templateCard, &cardPrototype);
    CXStack *stack = makeStack("Layers");
    // Set before the script runs, so that its create commands have this stack as the default one.
    defaultStack = stack;
    // Made on the last card; the new card follows it and carries its
    // background.
    stack->findCard(CT_LAST, CXTextSpan());
    stack->setScript("on make\n  create background \"Paper\"\n  create card \"Four\"\n"
                     "  create bg \"Ink\"\nend make\n");
    stack->sendMessage("make");
    ASSERT_EQ(codesOf(exec), "");
    ASSERT_NE(stack->findBackground(ChunkType(CM_EXPRESSION), CXTextSpan("Ink")), nullptr);
    const std::vector<uint32_t> carried = groupsPerCard(stack);
    // "Paper" is made on card Three, giving it one group. Card Four follows and carries "Paper"
    // too, then gains "Ink", which makes two. Cards One and Two come before all this and stay at
    // zero.
    ASSERT_EQ(carried, (std::vector<uint32_t>{0, 0, 1, 2}));
    const std::vector<CardInfo> made = cardsOf(stack);
    // Kept as a number so that the loaded background can be looked up by id and its name checked
    // separately, which proves that the two still belong together.
    const uint32_t paperId = stack->findBackground(ChunkType(CM_EXPRESSION), CXTextSpan("Paper"))->getId();

    const std::string first = directory + "/first.stack";
    const std::string second = directory + "/second.stack";
    ASSERT_EQ(stack->saveToFile(CXTextSpan(first)), 0) << osResultText();
    // Cleared before the stack is destroyed, so the global doesn't go on pointing at a deleted
    // object.
    defaultStack = nullptr;
    dispatcher->destroyStack(stack, true);

    CXStack *read = nullptr;
    ASSERT_EQ(dispatcher->loadStackFile(first.c_str(), read), 0) << osResultText();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(cardsOf(read), made);
    EXPECT_EQ(groupsPerCard(read), carried);
    CXObject *paper = read->findBackground(ChunkType(CM_ID), CXTextSpan(std::to_string(paperId)));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->getName(), "Paper");

    ASSERT_EQ(read->saveToFile(CXTextSpan(second)), 0) << osResultText();
    const std::string bytes = readFile(first);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(readFile(second), bytes);
}

}  // namespace
