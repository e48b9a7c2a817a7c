// Making, copying and deleting cards in a stack that cannot be modified:
// each command is refused with its error and the stack keeps its cards,
// while the same commands work once the stack may change.
#include "CXCreate.h"

#include "CXClipStore.h"
#include "CXObject_messages_testsupport.h"
#include "CXStartup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stack flag: objects and text may not be changed.
constexpr uint32_t CANT_MODIFY = 0x40000;

class CreateCommands : public MessageWorld {
protected:
    void SetUp() override {
        MessageWorld::SetUp();
        templateCard = &prototype;
        clipboard = &clips;
        // A stack always has a card to start from.
        stack->findCard(CT_THIS, CXTextSpan());
    }
    void TearDown() override {
        clips.clear();
        // The stack owns its cards; the queue of deleted ones is emptied.
        while (objectsToDelete) delete listRemove(objectsToDelete, objectsToDelete);
        MessageWorld::TearDown();
    }

    // Runs the lines in a handler of the stack; the codes logged (the
    // statement's own error last).
    std::string run(const std::string &lines) {
        exec.clear();
        findOrCreateGlobalVariable("trail")->clear();
        stack->setScript("on trigger\n" + lines + "\nend trigger\n" +
                         "on newCard\n  global trail\n  put \"new \" after trail\nend newCard\n");
        std::string reported;
        sendCapturing(stack, "trigger", reported);
        return codesOf(exec);
    }
    uint32_t cards() {
        uint32_t n = 0;
        stack->countObjects(CT_CARD, nullptr, n);
        return n;
    }

    CXCard prototype;
    CXClipStore clips;
    SavedGlobal<CXCard *> savedTemplate{templateCard};
    SavedGlobal<CXClipStore *> savedClipboard{clipboard};
};

TEST_F(CreateCommands, AStackThatCannotBeModifiedKeepsItsCards) {
    ASSERT_EQ(run("  create card \"Two\"\n  copy card 1"), "");
    ASSERT_EQ(cards(), 2u);
    stack->setFlag(true, CANT_MODIFY);
    const struct Case {
        const char *lines;
        const char *codes;
        const char *trail;
    } cases[] = {
        {"  create card", "127", ""},
        {"  clone card 1", "99", ""},
        // The clipboard holds a card, but it cannot go into this stack.
        {"  paste\n  global trail\n  put the result after trail", "",
         "Can't paste (empty clipboard or locked destination)"},
        {"  delete card 1", "313,72,133", ""},
        {"  cut card 2", "313,73,128", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string codes = run(c.lines);
        EXPECT_EQ(codes.substr(0, std::string(c.codes).size()), c.codes) << codes;
        EXPECT_EQ(cards(), 2u);
        EXPECT_EQ(globalText("trail"), c.trail);
    }

    stack->setFlag(false, CANT_MODIFY);
    EXPECT_EQ(run("  create card\n  clone card 1\n  copy card 1\n  paste\n  delete card 1"), "");
    EXPECT_EQ(globalText("trail"), "new new new ");
    EXPECT_EQ(cards(), 4u);
}

} // namespace
