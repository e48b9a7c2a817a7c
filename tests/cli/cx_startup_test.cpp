// The cx executable started on a stack file: "startUp" reaches the stack,
// then the stack opens and its current card hears the open messages, with
// and without a user interface.
#include "CXDispatch.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/cxstartupXXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~TempDir() {
        if (!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) return;
    }
    std::string path;
};

// A handler for each message that puts who heard it and the message.
std::string handlers(const std::string &who, std::initializer_list<const char *> messages) {
    std::string script;
    for (const char *m : messages)
        script += std::string("on ") + m + "\n  put \"" + who + " " + m + "\"\n  pass " + m + "\nend " + m + "\n";
    return script;
}

// A stack of two cards written by the stack writer.  The first card
// answers the card messages and passes them; the stack hears the stack
// messages and whatever the card passed.
bool writeTwoCardStack(const std::string &path) {
    CXDispatch owner;
    CXStack *stack = new CXStack;
    stack->setName("Opened");
    stack->setScript(handlers("stack", {"startUp", "preOpenStack", "openStack", "preOpenCard", "openCard",
                                        "closeCard", "closeStack"}));
    stack->setOwner(&owner);
    owner.addStack(stack);
    CXCard *first = new CXCard;
    first->setName("one");
    first->setScript(handlers("card", {"preOpenCard", "openCard"}));
    stack->addCard(first);
    CXCard *second = new CXCard;
    second->setName("two");
    second->setScript(handlers("second", {"preOpenCard", "openCard"}));
    stack->addCard(second);
    return owner.saveStackFile(stack, path.c_str()) == 0;
}

const char *const expectedOpen =
    "stack startUp\n"
    "stack preOpenStack\n"
    "card preOpenCard\n"
    "stack preOpenCard\n"
    "stack openStack\n"
    "card openCard\n"
    "stack openCard\n";

// The shutdown closes the open stacks, with their messages.
const char *const expectedClose =
    "stack closeCard\n"
    "stack closeStack\n";

TEST(CxStartup, StackFileHearsStartUpThenItsOpenMessages) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_TRUE(writeTwoCardStack(dir.path + "/opened.cx"));
    const std::string cx = std::string("'") + CX_BINARY + "'";
    EXPECT_EQ(runCommandIn(dir.path, cx + " -u opened.cx"), 0) << readFile(dir.path + "/err");
    EXPECT_EQ(readFile(dir.path + "/out"), std::string(expectedOpen) + expectedClose);
    EXPECT_EQ(readFile(dir.path + "/err"), "");
}

// Opening and closing in the engine itself: the first card becomes
// current, the stack the default one; closing leaves the card and the stack
// opens again.
TEST(CxStartup, OpenAndCloseHeadless) {
    CXDispatch owner;
    CXStack *stack = new CXStack;
    stack->setName("Direct");
    stack->setOwner(&owner);
    owner.addStack(stack);
    CXCard *card = new CXCard;
    stack->addCard(card);
    EXPECT_TRUE(stack->openWithMessages());
    EXPECT_EQ(stack->getMode(), 1);
    EXPECT_EQ(stack->getCurrentCard(), card);
    EXPECT_EQ(defaultStack, stack);
    EXPECT_TRUE(stack->openWithMessages());
    stack->closeWithMessages();
    EXPECT_EQ(stack->getMode(), 0);
    EXPECT_EQ(stack->getCurrentCard(), card);
    EXPECT_TRUE(stack->openWithMessages());
    EXPECT_EQ(stack->getMode(), 1);
    stack->closeWithMessages();
}

}  // namespace
