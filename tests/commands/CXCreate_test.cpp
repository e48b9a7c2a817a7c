// Making, copying and deleting cards in a stack that cannot be modified:
// each command is refused with its error and the stack keeps its cards,
// while the same commands work once the stack may change.
#include "CXCreate.h"

#include "CXClipStore.h"
#include "CXGroup.h"
#include "CXObject_messages_testsupport.h"
#include "CXStartup.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

// A copied group and every group inside it take ids of their own, and a
// group copied to a card that is not the current one lands on that card.
TEST_F(CreateCommands, CopiedGroupsTakeNewIdsAndGoWhereTheyAreSent) {
    CXGroup groupPrototype;
    SavedGlobal<CXGroup *> savedGroup(templateGroup, &groupPrototype);
    ASSERT_EQ(run("  create background \"Outer\"\n"
                  "  create group \"Inner\" in bg \"Outer\"\n"
                  "  create group \"Deep\" in group \"Inner\"\n"
                  "  create card \"Two\"\n"
                  "  clone bg \"Outer\" as \"Copy\"\n"
                  "  global ids, counts\n"
                  "  put the id of bg \"Outer\" && the id of group \"Inner\" && the id of group \"Deep\" && "
                  "the id of bg \"Copy\" && the id of group 1 of bg \"Copy\" && "
                  "the id of group 1 of group 1 of bg \"Copy\" into ids\n"
                  "  put the number of groups of card 1 into counts\n"
                  "  copy bg \"Copy\" to card 1\n"
                  "  put \" \" & the number of groups of card 1 && the number of this card after counts"),
              "");
    std::vector<std::string> ids;
    std::istringstream words(globalText("ids"));
    for (std::string id; words >> id;) ids.push_back(id);
    ASSERT_EQ(ids.size(), 6u);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], "0") << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " and " << j;
    }
    // Card 1 carries the three groups of Outer, then the three of the copy;
    // card 2 stayed the current card.
    EXPECT_EQ(globalText("counts"), "3 6 2");
}

} // namespace
