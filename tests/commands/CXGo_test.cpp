// The go, push and pop commands on stacks built in code: which card and
// stack each form reaches, the filters lifted afterwards, "No such card",
// the recent and pushed card histories, and the parse and execution errors.
#include "CXGo.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXGroup.h"
#include "CXCardWorld_testsupport.h"
#include "CXStartup.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs go, push and pop as real handlers against three small stacks and reads back where they led.
// Main is open and has cards A to E, with background Y on C and D; Other (P, Q, R) and Index (I)
// start closed. run() sends a handler made of the test's lines and leaves its result in a global,
// where() tells which stack and card were reached, and goBackTo() restores the start between table
// rows. parseCodes() compiles the same kind of handler without sending it, for the grammar tests.
class GoCommand : public CardWorld {
protected:
    // The base SetUp comes first because the stack and the dispatcher used here are its work. Ids
    // run on from the first one given, so Main's cards are 2001 to 2005 and "card id 2004" is D.
    void SetUp() override {
        CardWorld::SetUp();
        stack->setName("Main");
        background = new CXGroup;
        stack->appendControl(background);  // the stack owns its backgrounds
        background->setName("Y");
        background->setId(1002);
        cards = addCards(stack, "ABCDE", 2001);
        // Only C and D carry Y, so card 1 of that background is C and card 2 is D, although they
        // are cards 3 and 4 of the stack.
        cards[2]->appendControl(background, false);
        cards[3]->appendControl(background, false);
        other = addStack("Other", "PQR", 3001);
        index = addStack("Index", "I", 4001);
        stack->setCurrentCard(cards[0], false, false);
        // Only Main is opened. where() depends on Other and Index staying closed until a command
        // opens them.
        stack->open();
    }
    // Makes one card per letter of names, with consecutive ids, and leaves the first one current:
    // "PQR" from 3001 gives P 3001, Q 3002 and R 3003. The names must hold at least one letter,
    // since made[0] is read without a check.
    std::vector<CXCard *> addCards(CXStack *owner, const char *names, uint32_t firstId) {
        std::vector<CXCard *> made;
        for (const char *n = names; *n; ++n) {
            CXCard *c = new CXCard;
            c->setName(std::string(1, *n));
            c->setId(firstId++);
            owner->addCard(c);
            made.push_back(c);
        }
        owner->setCurrentCard(made[0], false, false);
        return made;
    }
    // The new stack is hung under the dispatcher but not opened, so its mode stays 0 until a
    // script goes there.
    CXStack *addStack(const char *name, const char *cardNames, uint32_t firstId) {
        CXStack *s = new CXStack;
        s->setName(name);
        s->setOwner(dispatcher);
        dispatcher->addStack(s);
        addCards(s, cardNames, firstId);
        return s;
    }
    // Runs the lines as the handler "trigger" of an object on the card.
    // The result after the lines is kept in the global gResult.
    ExecStatus run(const std::string &lines) {
        // The fetch of the result follows the caller's lines in the same handler, so it sees what
        // the last command left there. The newline in front of "global" ends the caller's last
        // line, which therefore needs none of its own.
        CXObject *o = scripted("on trigger\n" + lines +
                               "\n  global gResult\n  put the result into gResult\nend trigger\n");
        std::string reported;
        return sendCapturing(o, "trigger", reported);
    }
    // The log is emptied first so that the codes belong to these lines alone. They include those
    // of the enclosing statement and handler as well as the command's.
    std::string parseCodes(const std::string &lines) {
        parse.clear();
        scripted("on trigger\n" + lines + "\nend trigger\n")->compileScript(false);
        return codesOf(parse);
    }
    // "<stack>:<card>" of the open stack reached last: the default stack
    // returns to the running object's stack after each message.
    std::string where() {
        // Other and Index are asked before Main because Main is normally open too. While one of
        // them is open its card is reported even if the last command went to Main, so a test has
        // to close it before it expects an answer from Main.
        for (CXStack *s : {other, index})
            if (s->getMode() != 0) return s->getName() + ":" + s->getCurrentCard()->getName();
        return stack->getName() + ":" + stack->getCurrentCard()->getName();
    }
    std::string result() { return globalText("gResult"); }
    // Takes an index from 0, so 2 means card C, which scripts call card 3.
    void goBackTo(int card) {
        for (CXStack *s : {other, index}) {
            s->close();
            // Closing alone would leave the stack on the card last visited. After "go to card 2 of
            // stack "Other"" it would still be on Q, and the next row, "go stack "Other"", expects
            // P.
            s->setCurrentCard(s->findCard(CT_FIRST, CXTextSpan()), false, false);
        }
        stack->setCurrentCard(cards[size_t(card)], false, false);
    }

    CXGroup *background = nullptr;
    // Main's cards in stack order, counted from 0: cards[2] is C.
    std::vector<CXCard *> cards;
    CXStack *other = nullptr;
    CXStack *index = nullptr;
};

TEST_F(GoCommand, EachFormReachesItsCardAndLiftsTheFiltersAfterwards) {
    // B and D are the marked cards. From B the next marked card is D, and from E the first is B; a
    // third does not exist.
    cards[1]->setMarked(true);
    cards[3]->setMarked(true);
    // The column from is an index for goBackTo(). The rows also fix the wrap at the ends (next
    // from E is A, prev from A is E), names matched without regard to case ("e" finds E), and the
    // unquoted "card Index", which is no card of Main and reaches the stack of that name.
    const struct Case {
        const char *line;
        int from;
        const char *reaches;
        const char *result;
    } cases[] = {
        {"go to card 3", 0, "Main:C", ""},
        {"go next card", 0, "Main:B", ""},
        {"go next", 4, "Main:A", ""},
        {"go prev", 0, "Main:E", ""},
        {"go to the last card", 0, "Main:E", ""},
        {"go to card id 2004", 0, "Main:D", ""},
        {"go to card \"e\"", 0, "Main:E", ""},
        {"go to next marked card", 1, "Main:D", ""},
        {"go to first marked card", 4, "Main:B", ""},
        {"go to card 2 of bg \"Y\"", 0, "Main:D", ""},
        {"go to first card of background id 1002", 0, "Main:C", ""},
        {"go to card 2 of stack \"Other\"", 0, "Other:Q", ""},
        {"go stack \"Other\"", 0, "Other:P", ""},
        {"go \"Index\"", 0, "Index:I", ""},
        {"go card Index", 0, "Index:I", ""},
        {"go to card 9", 2, "Main:C", "No such card"},
        {"go to third marked card", 2, "Main:C", "No such card"},
        {"go to card 1 of bg \"Z\"", 2, "Main:C", "No such card"},
        {"go to stack \"Nowhere\"", 2, "Main:C", "No such card"},
        {"go to card 1 of stack \"Nowhere\"", 2, "Main:C", "No such card"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        goBackTo(c.from);
        // A card or stack that is not found is a soft failure: the handler still ends normally,
        // the card stays where it was, and only the result says "No such card".
        EXPECT_EQ(run(c.line), ES_NORMAL);
        EXPECT_EQ(where(), c.reaches);
        EXPECT_EQ(result(), c.result);
        // This holds after failed searches too. A filter left behind would make later searches
        // count marked cards or cards of one background only.
        EXPECT_FALSE(stack->isMarkedOnly());
        EXPECT_EQ(stack->getBackgroundFilter(), 0u);
        // Even the rows that find no card must leave the execution log empty.
        EXPECT_EQ(logText(exec), "");
    }
}

// The recent cards are a ring: steps wrap, whole turns count for nothing.
TEST_F(GoCommand, BackForthStartAndFinishMoveThroughTheRecentCards) {
    // The ring now holds B, D and E with E current. A is not in it, which is why "go start" below
    // reaches B.
    run("go card 2\ngo card 4\ngo card 5");
    ASSERT_EQ(where(), "Main:E");
    // These rows build on one another, since nothing resets the card between them. "go forward 7"
    // starts from D in a ring of three: two whole turns drop out, one step remains, and it ends on
    // E. Likewise "go forth 300002" from B leaves two steps and also ends on E.
    const struct Case {
        const char *line;
        const char *reaches;
        const char *result;
    } cases[] = {
        {"go back 2", "Main:B", ""},   {"go forth", "Main:D", ""},    {"go forward 7", "Main:E", ""},
        {"go start", "Main:B", ""},    {"go finish card", "Main:E", ""}, {"go back", "Main:D", ""},
        {"go recent card", "Main:B", ""}, {"go back \"x\"", "Main:B", "No such card"},
        {"go forth 300002", "Main:E", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), ES_NORMAL);
        EXPECT_EQ(where(), c.reaches);
        EXPECT_EQ(result(), c.result);
    }
}

TEST_F(GoCommand, PushedCardsArePoppedLastFirstOrIntoAContainer) {
    // A is pushed first and C second, so C comes back first and A is left for the pop into gId.
    run("push card\ngo card 3\npush card\ngo stack \"Other\"");
    ASSERT_EQ(where(), "Other:P");
    // Without this where() would go on reporting Other, which the script left open.
    other->close();
    run("pop card");
    EXPECT_EQ(where(), "Main:C");
    run("go card 5\nglobal gId\npop card into gId");
    EXPECT_EQ(where(), "Main:E") << "popping into a container does not navigate";
    EXPECT_EQ(globalText("gId"), cards[0]->getLongId());
    // The recent card here is the one just gone to, B, so the pop returns to it from D.
    run("go card 2\npush recent card\ngo card 4\npop card");
    EXPECT_EQ(where(), "Main:B");
    EXPECT_EQ(logText(exec), "");
}

TEST_F(GoCommand, GoingHomeFromAnotherStackClosesItAndInvisibleHidesTheTarget) {
    other->open();
    // The button sits on a card of Other, so Other is the default stack while its handler runs.
    // That is the stack "go home" closes, while Main stays open.
    CXObject *o = scripted("on trigger\n  go home\nend trigger\n", other->getCurrentCard());
    std::string reported;
    EXPECT_EQ(sendCapturing(o, "trigger", reported), ES_NORMAL);
    EXPECT_EQ(other->getMode(), 0) << "the default stack was closed";
    EXPECT_NE(stack->getMode(), 0);

    EXPECT_EQ(run("go stack \"Other\""), ES_NORMAL);
    EXPECT_TRUE(other->getFlag(OF_VISIBLE));
    // Closing Other again lets the invisible form open it afresh; it ends up open with its visible
    // flag cleared.
    other->close();
    EXPECT_EQ(run("go invisible stack \"Other\""), ES_NORMAL);
    EXPECT_FALSE(other->getFlag(OF_VISIBLE));
    EXPECT_NE(other->getMode(), 0);
}

TEST_F(GoCommand, GoingToACardMakesItTheDynamicPathCardWhenTheStackAsksForIt) {
    // Starts the global at null, so the first check shows that a go without the stack's flag does
    // not touch it.
    const SavedGlobal<CXCard *> savedPath(dynamicPathCard, nullptr);
    run("go card 2");
    EXPECT_EQ(dynamicPathCard, nullptr);
    stack->setFlag(true, CXStack::FLAG_DYNAMIC_PATHS);
    run("go card 3");
    EXPECT_EQ(dynamicPathCard, cards[2]);
}

TEST_F(GoCommand, ParseErrorsNameWhatIsWrong) {
    // "card 3 of Other" fails where "card 3 of stack Other" parses, so a container after "of"
    // needs its type word. Code 137 marks a smaller part named after a larger one, as in "stack
    // "x" card 2".
    const struct Case {
        const char *line;
        const char *codes;
    } cases[] = {
        {"go to card 3 of Other", "144"},
        {"go to card 3 of stack Other", ""},
        {"go", "145"},
        {"go to", "145"},
        {"go next", ""},
        {"go back 3", ""},
        {"go to card 1 as sideways", "146"},
        {"go to stack \"x\" as palette", ""},
        {"go button 1", "135"},
        {"go stack \"x\" card 2", "137"},
        {"go cards", "144"},
        {"go into card 1", "141"},
        {"go card 1 in window", "142"},
        {"go card 1 in window of this stack", ""},
        {"go stack \"x\" in a new window without dialog", ""},
        // The mode and the window clause in either order.
        {"go stack \"x\" as modeless in window \"y\"", ""},
        {"go stack \"x\" in window \"y\" as palette", ""},
        {"go stack \"x\" in window of this stack as modal", ""},
        {"go stack \"x\" in a new window as palette", ""},
        {"go stack \"x\" as modeless in window", "142"},
        {"go stack \"x\" as modeless in window of", "142"},
        {"go stack \"x\" in window \"y\" as sideways", "146"},
        {"go stack \"x\" in window \"y\" as", "146"},
        {"go invisible card id 7", ""},
        {"go card (", "136"},
        {"go card 1 \"Other\"", "144"},
        {"go to (", "136"},
        {"go prev marked card of bg 1 of stack \"x\"", ""},
        {"go bg 1 card 2", "137"},
        {"pop", "262"},
        {"pop card with x", "261"},
        {"pop card into", "260"},
        {"pop card before gVar", ""},
        {"push", "280"},
        {"push recent card", ""},
    };
    for (const Case &c : cases) {
        // The command's own code, among the codes of the statement and
        // handler that failed with it.
        const std::string codes = "," + parseCodes(c.line) + ",";
        // The commas on both sides make the search match whole codes, so "14" could not be found
        // inside "144". An expected code has to be somewhere in the list, whereas a row without
        // one demands a list that is quite empty, which reads ",,".
        if (*c.codes)
            EXPECT_NE(codes.find("," + std::string(c.codes) + ","), std::string::npos) << c.line << codes;
        else
            EXPECT_EQ(codes, ",,") << c.line;
    }
}

TEST_F(GoCommand, ExecutionErrorsAndSoftFailures) {
    // Here the codes must match the whole list in order, innermost first: "go to stack (1 / 0)"
    // logs the division's 344, then 206, then the handler's 219. "go to next stack" has no code
    // but the handler's.
    const struct Case {
        const char *line;
        const char *codes;
    } cases[] = {
        // 219 is the handler's failure after the command's; 344 the
        // division's.
        {"go to stack \"Other\" in window \"Nowhere\"", "207,219"},
        // A window clause after the mode is not dropped.
        {"go to stack \"Other\" as modeless in window \"Nowhere\"", "207,219"},
        {"go to stack \"Other\" in window \"Nowhere\" as palette", "207,219"},
        {"go to card 1 as popup", "208,219"},
        {"go to next stack", "219"},
        {"go to stack (1 / 0)", "344,206,219"},
        {"go to card 1 of bg (1 / 0)", "344,204,219"},
        {"go to card 1 of stack (1 / 0) of stack \"Main\"", "344,68,219"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        goBackTo(0);
        // The log would otherwise carry the codes of earlier rows into this comparison.
        exec.clear();
        EXPECT_EQ(run(c.line), ES_ERROR);
        EXPECT_EQ(codesOf(exec), c.codes);
        // A failing go must leave the card alone, whether the fault lies in the target, the window
        // or the mode.
        EXPECT_EQ(where(), "Main:A");
    }
}

}  // namespace
