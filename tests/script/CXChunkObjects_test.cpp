// Chunk references to stacks and cards: each clause found by number, name,
// id and ordinal, the marked-card and background restrictions, substacks,
// the object words, a variable holding a reference, and the errors of
// references that find nothing.
#include "CXChunk.h"

#include "CXCard.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ChunkObjects : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        main = new CXStack;
        main->setName("Main");
        for (const char *name : {"A", "B", "C", "D"}) {
            CXCard *card = new CXCard;
            card->setName(name);
            card->setId(nextId++);
            main->addCard(card);
        }
        card("B")->setMarked(true);
        card("D")->setMarked(true);
        main->setCurrentCard(card("B"), false, false);
        sub = new CXStack;
        sub->setName("Sub");
        sub->setAltId(77);
        CXCard *inner = new CXCard;
        inner->setName("Inner");
        inner->setId(nextId++);
        sub->addCard(inner);
        main->addSubstack(sub);
        defaultStack = main;
    }
    void TearDown() override {
        deleteGlobalVariables();
        delete main;
        ScriptTest::TearDown();
    }

    CXCard *card(const char *name) { return main->findCard(ChunkType(27), CXTextSpan(name)); }

    // The short name of what the text resolves to, or "error:<codes>", or
    // "parse:<codes>", or "none" when it names no object and logs nothing.
    // A destination reads a name as a variable (no handler is needed).
    std::string resolve(const std::string &text, CXObject *me = nullptr, bool destination = false) {
        parse.clear();
        exec.clear();
        CXScriptPoint point(me, nullptr, text.c_str());
        CXChunk chunk(destination);
        if (!chunk.parse(point, false)) return "parse:" + codesOf(parse);
        CXEvalContext context;
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        if (!chunk.getObject(context, found, cardId, true))
            return exec.getText().length ? "error:" + codesOf(exec) : "none";
        lastCardId = cardId;
        return found->getName().empty() ? std::string(found->getTypeName()) : found->getName();
    }

    CXStack *main = nullptr;
    CXStack *sub = nullptr; // owned by main
    uint32_t nextId = 2001;
    uint32_t lastCardId = 0;
    SavedGlobal<CXStack *> savedDefault{defaultStack};
    SavedGlobal<CXCard *> savedTemplate{templateCard, nullptr};
};

TEST_F(ChunkObjects, CardsByNumberNameIdAndOrdinal) {
    const std::string idOfC = std::to_string(card("C")->getId());
    const struct Case {
        std::string text;
        const char *found;
    } cases[] = {
        {"card 3", "C"},
        {"card \"d\"", "D"},
        {"card (1 + 1)", "B"},
        {"card id " + idOfC, "C"},
        {"card id (" + idOfC + " + 0.4)", "C"},
        {"first card", "A"},
        {"the third card", "C"},
        {"last card", "D"},
        {"middle card", "C"},
        {"this card", "B"},
        {"next card", "C"},
        {"prev card", "A"},
        {"card \"window\"", "B"},
        {"card 2 of this stack", "B"},
        {"card 2 of stack \"main\"", "B"},
        {"this stack", "Main"},
        // Marked cards only, when "marked" is written.
        {"first marked card", "B"},
        {"last marked card", "D"},
        {"marked card 2", "D"},
        {"the next marked card", "D"},
        // Substacks, by name, number and id, alone or of their main stack.
        {"stack \"Sub\"", "Sub"},
        {"stack \"Sub\" of stack \"Main\"", "Sub"},
        {"stack 1 of this stack", "Sub"},
        {"stack id 77", "Sub"},
        {"card 1 of stack \"sub\"", "Inner"},
    };
    for (const Case &c : cases) EXPECT_EQ(resolve(c.text), c.found) << c.text;
    // The filters are lifted afterwards.
    EXPECT_EQ(resolve("card 4"), "D");
    EXPECT_EQ(resolve("card 2"), "B");
    EXPECT_EQ(lastCardId, card("B")->getId()) << "the card the object is seen on";
}

TEST_F(ChunkObjects, ReferencesThatFindNothing) {
    const struct Case {
        const char *text;
        const char *result;
    } cases[] = {
        {"card 5", "error:84"},
        {"card 0", "error:84"},
        {"card \"E\"", "error:84"},
        {"card id 1", "error:84"},
        {"third marked card", "error:84"},
        {"recent card", "error:84"},
        {"stack \"Elsewhere\"", "error:87"},
        {"card 1 of stack \"Elsewhere\"", "error:87"},
        {"stack \"Main\" of stack \"Sub\"", "error:87"},
        {"bg 1", "error:83"},
        {"card 1 of bg \"x\"", "error:83"},
        {"group 1", "error:83"},
        {"field 1 card 2", "error:85"},
        {"button id 12", "error:85"},
        {"card button 1 of card 9", "error:84"},
        {"videoclip \"m\"", "error:85"},
        // Text and no object at all: nothing to find, and nothing logged.
        {"\"card 1\"", "none"},
        {"word 1 of \"x\"", "none"},
        // Clauses out of order never get to resolution.
        {"card 1 of field 2", "parse:33"},
        {"field 1 of field 2", "parse:33"},
    };
    for (const Case &c : cases) EXPECT_EQ(resolve(c.text), c.result) << c.text;
    defaultStack = nullptr;
    EXPECT_EQ(resolve("card 1"), "error:87") << "no default stack";
}

TEST_F(ChunkObjects, ObjectWordsAndTemplates) {
    CXCard prototype;
    templateCard = &prototype;
    EXPECT_EQ(resolve("the templateCard"), "card");
    EXPECT_EQ(resolve("me", card("C")), "C");
    EXPECT_EQ(resolve("card 1 of me", sub), "Inner") << "a stack from me starts the walk";
    EXPECT_EQ(resolve("the target"), "error:88") << "no message is running";
    SavedGlobal<CXObject *> target(messageTarget, card("D"));
    EXPECT_EQ(resolve("the target"), "D");
    EXPECT_EQ(resolve("the selectedField"), "error:88");
}

TEST_F(ChunkObjects, AVariableHoldingAReferenceIsReadAsOne) {
    CXVarCell *x = addGlobalVariable(CXTextSpan("x"), CXTextSpan());
    const struct Case {
        const char *value;
        const char *result;
    } cases[] = {
        {"card 3", "C"},
        {"  last card  ", "D"},
        {"stack \"Sub\"", "Sub"},
        {"card 2 garbage", "error:65"},
        {"card 9", "error:84,65"},
        {"", "error:65"},
    };
    for (const Case &c : cases) {
        x->setText(CXTextSpan(c.value));
        EXPECT_EQ(resolve("x", nullptr, true), c.result) << c.value;
    }
}

TEST_F(ChunkObjects, CountingCards) {
    const struct Case {
        const char *text;
        double count;
    } cases[] = {
        {"the number of cards", 4},
        {"the number of marked cards", 2},
        {"the number of cards of stack \"Sub\"", 1},
        {"the number of marked cards of stack \"Sub\"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(evaluateExpression(c.text, parse, exec), std::to_string(int(c.count))) << c.text;
    // A stack that is not there has no cards to count, rather than the
    // default stack's.
    EXPECT_EQ(evaluateExpression("the number of cards of stack \"Nowhere\"", parse, exec), "exec:87,385");
    // Counting leaves the marked restriction lifted.
    EXPECT_EQ(resolve("card 1"), "A");
}

} // namespace
