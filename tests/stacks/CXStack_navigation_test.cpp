// Card navigation on a stack built in code (five cards, two backgrounds):
// the order of the close and open messages on a card change, failing
// messages, finding cards under the filters, show, sort, find and mark.
#include "CXStack.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXClipStore.h"
#include "CXControl.h"
#include "CXSelection.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXPropertyCodes.h"
#include "CXCardWorld_testsupport.h"
#include "CXField.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A script whose handlers append "<message> <label>," to the global gLog.
std::string recorder(const std::string &label, std::initializer_list<const char *> messages) {
    // The label is pasted between quotes inside the script, so it must not contain a quote itself.
    // recorder("A", {"closeCard"}) gives a closeCard handler whose body runs: put "closeCard A,"
    // after gLog. Without the global line the text would go to a local variable and the log would
    // stay empty.
    std::string script;
    for (const char *m : messages)
        script += std::string("on ") + m + "\n  global gLog\n  put \"" + m + " " + label +
                  ",\" after gLog\nend " + m + "\n";
    return script;
}

// A background script whose handlers append "<message> <id>," to gLog: the
// card sends each background message with the id of the background it is
// for, and the first group on the card's path that handles it records it.
std::string backgroundRecorder(std::initializer_list<const char *> messages) {
    // Here the id is joined at run time from the handler's parameter, so one script text serves
    // both backgrounds. A closeBackground sent with 1001 appends "closeBackground 1001,".
    std::string script;
    for (const char *m : messages)
        script += std::string("on ") + m + " pId\n  global gLog\n  put \"" + m +
                  " \" & pId & \",\" after gLog\nend " + m + "\n";
    return script;
}

// A key or condition computed from the card now current in the default
// stack: the text the test gave that card.
class CurrentCardValue : public CXExpression {
public:
    // The map is held by reference and must outlive this object. Entries added after construction
    // are seen, which the sort test relies on: it builds the key first and fills the map case by
    // case.
    explicit CurrentCardValue(const std::map<CXCard *, std::string> &values) : values(values) {}
    int eval(CXEvalContext &context) override {
        // The expression is told nothing about which card it is for. The code that evaluates it
        // has to make its stack the default one and move that stack's current card, or each
        // evaluation would give the same text.
        CXCard *card = defaultStack ? defaultStack->getCurrentCard() : nullptr;
        auto it = values.find(card);
        // A card with no entry counts as a failed evaluation, which is different from an entry
        // with empty text. The marking test leaves E out of its map to get this failure.
        if (it == values.end()) return 0;
        context.setText(CXTextSpan(it->second));
        return 1;
    }

private:
    const std::map<CXCard *, std::string> &values;
};

// Fixture that builds the stack anew for each test: cards A to E in ring order, with current card
// A, the stack open and handlers that write to gLog. The vectors keep the creation order, so
// cards[0] is still A after a sort has rearranged the ring.
class Navigation : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        for (const char *name : {"X", "Y"}) {
            CXGroup *g = new CXGroup;
            stack->appendControl(g);  // the stack owns its backgrounds
            g->setName(name);
            // These ids are what the background handlers write, so the expected logs name X as
            // 1001 and Y as 1002.
            g->setId(name[0] == 'X' ? 1001 : 1002);
            g->setScript(backgroundRecorder({"closeBackground", "preOpenBackground", "openBackground"}));
            groups.push_back(g);
        }
        // A and B carry X, C and D carry Y, E carries both.
        const char *names[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < 5; ++i) {
            CXCard *c = new CXCard;
            c->setName(names[i]);
            // A to E get the ids 2001 to 2005, so looking up id 2004 must give D.
            c->setId(uint32_t(2001 + i));
            c->setScript(recorder(names[i], {"closeCard", "preOpenCard", "openCard"}));
            // The order of these calls fixes the card numbers: A is card 1 and E is card 5.
            stack->addCard(c);
            cards.push_back(c);
        }
        cards[0]->appendControl(groups[0], false);
        cards[1]->appendControl(groups[0], false);
        cards[2]->appendControl(groups[1], false);
        cards[3]->appendControl(groups[1], false);
        // X goes on E before Y, and counting the groups on E up to X relies on that order to give
        // 1.
        cards[4]->appendControl(groups[0], false);
        cards[4]->appendControl(groups[1], false);
        stack->setCurrentCard(cards[0], false, false);  // closed: only recorded
        // Opening sends the open messages for X and A, so gLog is not empty when a test body
        // starts. Tests that compare the log call takeLog first to drop them.
        stack->open();
    }
    // Reads and empties the log in one step, so two calls in a row give the text and then nothing.
    // The variable is looked up again on each call, and the null check covers a gLog that does not
    // exist yet.
    std::string takeLog() {
        std::string log = globalText("gLog");
        if (CXVarCell *cell = findGlobalVariable(CXTextSpan("gLog"))) cell->setText(CXTextSpan());
        return log;
    }
    // A field of the stack holding the text on that card only.
    void putText(CXCard *card, const char *text) {
        CXField *field = new CXField;
        field->setId(nextFieldId++);
        stack->appendControl(field);
        card->appendControl(field, false);
        field->setText(card->getId(), CXTextSpan(text), false);
    }
    std::string result() { return resultText(); }

    std::vector<CXGroup *> groups;
    std::vector<CXCard *> cards;
    // Starts above the background ids (1001, 1002) and the card ids (2001 to 2005), so no field
    // shares an id with them.
    uint32_t nextFieldId = 3001;
};

TEST_F(Navigation, ACardChangeSendsItsMessagesInOrderAndSharedBackgroundsGetNone) {
    // Backgrounds are compared between the two cards. C to E keeps Y and adds X, so 1001 opens and
    // nothing closes; E to D keeps Y and drops X, so 1001 closes and nothing opens. Going from D
    // to D sends nothing, yet still answers true.
    const struct Case {
        int from, to;
        const char *log;
    } cases[] = {
        {0, 1, "closeCard A,preOpenCard B,openCard B,"},
        {1, 2, "closeCard B,closeBackground 1001,preOpenBackground 1002,preOpenCard C,openBackground 1002,openCard C,"},
        {2, 4, "closeCard C,preOpenBackground 1001,preOpenCard E,openBackground 1001,openCard E,"},
        {4, 3, "closeCard E,closeBackground 1001,preOpenCard D,openCard D,"},
        {3, 3, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(cards[c.to]->getName());
        // Moving to the starting card sends messages of its own, which takeLog drops before the
        // change under test. It is an assertion because the expected log means nothing from
        // another starting card.
        ASSERT_TRUE(stack->setCurrentCard(cards[c.from], false, false));
        takeLog();
        EXPECT_TRUE(stack->setCurrentCard(cards[c.to], false, false));
        EXPECT_EQ(takeLog(), c.log);
        EXPECT_EQ(stack->getCurrentCard(), cards[c.to]);
    }
}

TEST_F(Navigation, AFailingMessageStopsTheChangeWhereItStands) {
    // Calling a function that no script defines makes the handler fail. The culprit's whole script
    // is replaced by this one handler, so its other messages leave no trace: in the openCard case
    // the log lacks "preOpenCard C,".
    const std::string failing = "\n  put 1 + nothing()\nend ";
    // The answer is false in all three cases, but the card differs. A failing closeCard leaves A
    // current and sends nothing more, while a failing preOpenCard or openCard comes after the
    // switch, so C stays current although the change is reported as failed.
    const struct Case {
        const char *message;
        int failingCard;
        bool answer;
        int endsOn;
        const char *log;
    } cases[] = {
        {"closeCard", 0, false, 0, ""},
        {"preOpenCard", 2, false, 2, "closeCard A,closeBackground 1001,preOpenBackground 1002,"},
        {"openCard", 2, false, 2, "closeCard A,closeBackground 1001,preOpenBackground 1002,openBackground 1002,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        CXCard *culprit = cards[c.failingCard];
        const std::string saved = culprit->getScript();
        culprit->setScript(std::string("on ") + c.message + failing + c.message + "\n");
        stack->setCurrentCard(cards[0], false, false);
        takeLog();
        // Whatever the failing handler writes to the error stream is caught and dropped, which
        // keeps it out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(stack->setCurrentCard(cards[2], false, false), c.answer);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(takeLog(), c.log);
        EXPECT_EQ(stack->getCurrentCard(), cards[c.endsOn]);
        // The recording script goes back before the next case, since C is the culprit twice and A
        // must log its closeCard again.
        culprit->setScript(saved);
        exec.clear();
    }
}

TEST_F(Navigation, ACardThatIsNotInTheStackNeverBecomesCurrent) {
    CXCard stray;
    // The stray card names the stack as its owner but was not added to it, so the test shows that
    // having the right owner is not enough to become current.
    stray.setOwner(stack);
    // The open round has to come first, because the second round closes the stack and nothing
    // opens it again.
    for (bool open : {true, false}) {
        if (!open) stack->close();
        takeLog();
        EXPECT_FALSE(stack->setCurrentCard(&stray, false, false));
        EXPECT_FALSE(stack->setCurrentCard(nullptr, false, false));
        EXPECT_EQ(stack->getCurrentCard(), cards[0]);
        // Not even closeCard is sent, so the target is checked before the first message goes out.
        EXPECT_EQ(takeLog(), "");
    }
}

TEST_F(Navigation, AClosedStackOnlyRecordsTheNewCardAndAddsNoRecentCard) {
    stack->close();
    takeLog();
    // The second argument asks for the card to be added to the recent cards. On a closed stack the
    // card becomes current but that request has no effect, so the newest recent entry is still
    // null.
    EXPECT_TRUE(stack->setCurrentCard(cards[3], true, false));
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(stack->getCurrentCard(), cards[3]);
    EXPECT_EQ(recentCards->getCardAt(0), nullptr);
}

TEST_F(Navigation, CardsAreFoundByOrdinalIdNameAndNumberUnderTheFilters) {
    cards[1]->setMarked(true);  // B marked
    cards[3]->setMarked(true);  // D marked
    // Kind 26 looks a card up by id, 27 by number or name. With only B and D marked, next from B
    // skips C and gives D, and previous from B passes A, wraps to E and also ends on D. Id 2003 is
    // unmarked C: it is refused from A but found when C is current. Next of X from B passes C and
    // D, which carry only Y, and gives E.
    const struct Case {
        const char *label;
        bool markedOnly;
        uint32_t background;
        int from;
        ChunkType kind;
        const char *text;
        const char *expected;
    } cases[] = {
        {"this", false, 0, 2, CT_THIS, "", "C"},
        {"first", false, 0, 2, CT_FIRST, "", "A"},
        {"third", false, 0, 0, ChunkType(CT_FIRST + 2), "", "C"},
        {"sixth of five", false, 0, 0, ChunkType(CT_FIRST + 5), "", "none"},
        {"last", false, 0, 0, CT_LAST, "", "E"},
        {"middle", false, 0, 0, CT_MIDDLE, "", "C"},
        {"next wraps", false, 0, 4, CT_NEXT, "", "A"},
        {"previous wraps", false, 0, 0, CT_PREV, "", "E"},
        {"next marked", true, 0, 1, CT_NEXT, "", "D"},
        {"previous marked", true, 0, 1, CT_PREV, "", "D"},
        {"first marked", true, 0, 0, CT_FIRST, "", "B"},
        {"last marked", true, 0, 0, CT_LAST, "", "D"},
        {"first of Y", false, 1002, 0, CT_FIRST, "", "C"},
        {"next of X from B", false, 1001, 1, CT_NEXT, "", "E"},
        {"by id", false, 0, 0, ChunkType(26), "2004", "D"},
        {"by id failing the filter", true, 0, 0, ChunkType(26), "2003", "none"},
        {"current card by id ignores the filter", true, 0, 2, ChunkType(26), "2003", "C"},
        {"unknown id", false, 0, 0, ChunkType(26), "99", "none"},
        {"number", false, 0, 0, ChunkType(27), "2", "B"},
        {"number 0", false, 0, 0, ChunkType(27), "0", "none"},
        {"number past the end", false, 0, 0, ChunkType(27), "9", "none"},
        {"second marked by number", true, 0, 0, ChunkType(27), "2", "D"},
        {"name any case", false, 0, 0, ChunkType(27), "e", "E"},
        {"name failing the filter", false, 1001, 0, ChunkType(27), "C", "none"},
        {"window means this card", false, 0, 3, ChunkType(27), "Window", "D"},
        {"recent is no card lookup", false, 0, 0, CT_RECENT, "", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The filters of the previous case are cleared before the move and the new ones set after
        // it. The current card may therefore lie outside the filter, as unmarked C does in the
        // case of the current card found by id.
        stack->clearMarkedOnly();
        stack->clearBackgroundFilter();
        stack->setCurrentCard(cards[c.from], false, false);
        if (c.markedOnly) stack->setMarkedOnly();
        if (c.background) stack->setBackgroundFilter(c.background == 1001 ? groups[0] : groups[1]);
        CXCard *found = stack->findCard(c.kind, CXTextSpan(c.text));
        // A null result becomes "none", so cases that find nothing fit in the same table.
        EXPECT_EQ(found ? found->getName() : std::string("none"), c.expected);
    }
}

TEST_F(Navigation, WithNoCardMarkedNextAndPreviousAnswerNoneAndNoCardCounts) {
    stack->setMarkedOnly();
    EXPECT_EQ(stack->findCard(CT_NEXT, CXTextSpan()), nullptr);
    EXPECT_EQ(stack->findCard(CT_PREV, CXTextSpan()), nullptr);
    EXPECT_EQ(stack->findCard(CT_ANY, CXTextSpan()), nullptr);
    // Starting from 99 shows that countObjects writes 0 itself when no card passes the filter,
    // rather than leaving the variable alone.
    uint32_t count = 99;
    stack->countObjects(CT_CARD, nullptr, count);
    EXPECT_EQ(count, 0);
    stack->clearMarkedOnly();
    stack->countObjects(CT_CARD, nullptr, count);
    EXPECT_EQ(count, 5);
    // C is the third card of the unfiltered ring, hence 3.
    stack->countObjects(CT_CARD, cards[2], count);
    EXPECT_EQ(count, 3) << "up to and including the card";
    stack->countObjects(CT_BACKGROUND, nullptr, count);
    EXPECT_EQ(count, 2);
    // Controls are counted on the current card: E shows both groups.
    stack->setCurrentCard(cards[4], false, false);
    stack->countObjects(CT_GROUP, nullptr, count);
    EXPECT_EQ(count, 2);
    stack->countObjects(CT_GROUP, groups[0], count);
    EXPECT_EQ(count, 1) << "up to and including the group";
    stack->setCurrentCard(cards[0], false, false);
    stack->countObjects(CT_GROUP, nullptr, count);
    EXPECT_EQ(count, 1);
}

// Counts past 16 bits: nothing stops at 65535 or wraps.
TEST_F(Navigation, CardCountsAndNumbersGoPastSixteenBits) {
    CXStack *big = new CXStack;
    big->setOwner(dispatcher);
    // Large enough that 16-bit arithmetic would show: 66001 would wrap to 465, and card 65537
    // would be taken for card 1.
    const uint32_t total = 66001;
    CXCard *card65537 = nullptr;
    for (uint32_t i = 1; i <= total; ++i) {
        CXCard *card = new CXCard;
        big->addCard(card);
        if (i == 65537) card65537 = card;
    }
    uint32_t count = 0;
    big->countObjects(CT_CARD, nullptr, count);
    EXPECT_EQ(count, total);
    big->countObjects(CT_CARD, card65537, count);
    EXPECT_EQ(count, 65537u);
    EXPECT_EQ(big->cardNumber(card65537), 65537u);
    EXPECT_EQ(big->findCard(ChunkType(27), CXTextSpan("65537")), card65537);
    // This stack was given an owner but not passed to addStack, so the test deletes it, and its
    // 66001 cards are not left for later tests.
    delete big;
}

TEST_F(Navigation, AOneCardStackGoingNextStaysWithoutMessagesAndAnEmptyStackGetsATemplateCard) {
    CXStack *single = new CXStack;
    single->setOwner(dispatcher);
    dispatcher->addStack(single);
    CXCard *only = new CXCard;
    only->setScript(recorder("only", {"closeCard", "preOpenCard", "openCard"}));
    single->addCard(only);
    single->open();
    // In a ring of one card, next wraps round to the same card. Making it current again is then no
    // change: it succeeds and sends nothing.
    CXCard *next = single->findCard(CT_NEXT, CXTextSpan());
    EXPECT_EQ(next, only);
    takeLog();
    EXPECT_TRUE(single->setCurrentCard(next, false, false));
    EXPECT_EQ(takeLog(), "");

    CXStack *empty = new CXStack;
    empty->setOwner(dispatcher);
    dispatcher->addStack(empty);
    // Looking for the first card of a stack without cards creates one. It is owned by the stack
    // and already current when findCard returns, so a lookup can change an empty stack.
    CXCard *made = empty->findCard(CT_FIRST, CXTextSpan());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(empty->getCurrentCard(), made);
    EXPECT_EQ(made->getOwner(), empty);
}

TEST_F(Navigation, BackgroundsAreFoundByOrdinalIdNameAndNumber) {
    // C carries only Y, so "this" background is Y.
    stack->setCurrentCard(cards[2], false, false);
    // The same kinds work as for cards, over two backgrounds: the third ordinal and number 3 give
    // none, and "y" finds Y whatever its case.
    const struct Case {
        ChunkType kind;
        const char *text;
        const char *expected;
    } cases[] = {
        {CT_THIS, "", "Y"},          {CT_FIRST, "", "X"},         {CT_LAST, "", "Y"},
        {ChunkType(CT_FIRST + 2), "", "none"},                    {ChunkType(26), "1002", "Y"},
        {ChunkType(26), "7", "none"}, {ChunkType(27), "1", "X"},   {ChunkType(27), "3", "none"},
        {ChunkType(27), "y", "Y"},   {ChunkType(27), "Z", "none"},
    };
    for (const Case &c : cases) {
        CXObject *found = stack->findBackground(c.kind, CXTextSpan(c.text));
        EXPECT_EQ(found ? found->getName() : std::string("none"), c.expected) << int(c.kind) << " " << c.text;
    }
}

TEST_F(Navigation, ShowMovesThroughEveryCard) {
    takeLog();
    // Showing three cards from A visits B, C and D with a complete change for each. The cards
    // passed on the way get their messages and also enter the recent cards, where 0 is the newest
    // entry and -1 the one before it.
    stack->showCards(3);
    EXPECT_EQ(currentName(), "D");
    EXPECT_EQ(takeLog(), "closeCard A,preOpenCard B,openCard B,"
                         "closeCard B,closeBackground 1001,preOpenBackground 1002,preOpenCard C,"
                         "openBackground 1002,openCard C,"
                         "closeCard C,preOpenCard D,openCard D,");
    EXPECT_EQ(recentCards->getCardAt(0), cards[3]);
    EXPECT_EQ(recentCards->getCardAt(-1), cards[2]);
}

// With the marked-only filter on only the marked cards are shown (the
// handlers run without the filter, which is back afterwards); with no card
// marked nothing moves.
TEST_F(Navigation, ShowWithMarkedOnlySetMovesThroughTheMarkedCards) {
    cards[1]->setMarked(true);
    cards[3]->setMarked(true);
    stack->setMarkedOnly();
    std::string seen;
    // One card is shown per call, starting from A: B, then D, then round the ring to B again. A, C
    // and E are skipped.
    for (int i = 0; i < 3; ++i) {
        stack->showCards(1);
        seen += currentName();
    }
    EXPECT_EQ(seen, "BDB");
    EXPECT_TRUE(stack->isMarkedOnly());
    cards[1]->setMarked(false);
    cards[3]->setMarked(false);
    // With no card left that passes the filter, the request for two cards leaves B current.
    stack->showCards(2);
    EXPECT_EQ(currentName(), "B");
}

// The names of the cards in ring order from the first.
std::string ringOrder(CXStack *stack) {
    // Builds the order through the public lookup by number, so it also checks that numbers follow
    // the ring. Each number from 1 to n has to find a card, as the result is used without a null
    // check; call it with no filter set.
    std::string out;
    uint32_t n = 0;
    stack->countObjects(CT_CARD, nullptr, n);
    for (uint32_t i = 1; i <= n; ++i) out += stack->findCard(ChunkType(27), CXTextSpan(std::to_string(i)))->getName();
    return out;
}

TEST_F(Navigation, SortingKeepsEqualKeysInTheOrderMetFromTheCurrentCard) {
    std::map<CXCard *, std::string> keys;
    CurrentCardValue key(keys);
    // Equal keys keep the order in which the cards are met. From D that is D, E, A, B, C; with
    // keys 1, 1, 1, 1, 0, C moves to the front and gives CDEAB. Keys that are no number or date
    // come first ascending and last descending. In byte order capitals precede small letters, so
    // A, B, a, ab, b gives EBCDA. Under marked only, A, C and E stay in front and D (2) precedes B
    // (4).
    const struct Case {
        const char *label;
        uint16_t kind, direction;
        int from;
        std::vector<std::string> values;  // keys of A to E
        bool markedOnly;
        const char *order;
    } cases[] = {
        {"numeric, not-a-number first", SORT_NUMERIC, SORT_ASCENDING, 0, {"10", "x", "2", "", "2"}, false, "BDCEA"},
        {"numeric from the current card", SORT_NUMERIC, SORT_ASCENDING, 3, {"1", "1", "0", "1", "1"}, false, "CDEAB"},
        {"numeric descending", SORT_NUMERIC, SORT_DESCENDING, 0, {"3", "10", "-1", "2.5", "x"}, false, "BADCE"},
        {"text is byte order", SORT_TEXT, SORT_ASCENDING, 0, {"b", "B", "a", "ab", "A"}, false, "EBCDA"},
        {"marked only: unmarked first", SORT_NUMERIC, SORT_ASCENDING, 0, {"5", "4", "3", "2", "1"}, true, "ACEDB"},
        {"dateTime", SORT_DATETIME, SORT_ASCENDING, 0,
         {"1/2/2001", "12/31/2000", "1/1/2001", "bad", "2/1/2001"}, false, "DBCAE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new stack for each case, so the order left by one sort cannot affect the ties of the
        // next.
        CXStack *sorted = new CXStack;
        sorted->setOwner(dispatcher);
        dispatcher->addStack(sorted);
        std::vector<CXCard *> made;
        for (int i = 0; i < 5; ++i) {
            CXCard *card = new CXCard;
            card->setName(std::string(1, char('A' + i)));
            // B and D are marked in each case, which shows that marks are ignored unless the sort
            // asks for marked cards only.
            card->setMarked(i == 1 || i == 3);
            sorted->addCard(card);
            made.push_back(card);
            keys[card] = c.values[size_t(i)];
        }
        sorted->setCurrentCard(made[size_t(c.from)], false, false);
        sorted->open();
        CXEvalContext context;
        // The key reads the default stack, so sortCards has to make this stack the default while
        // it computes keys. The checks below make sure that it puts the old one back and leaves
        // error suppression balanced.
        ASSERT_TRUE(sorted->sortCards(context, c.direction, c.kind, &key, c.markedOnly));
        EXPECT_EQ(ringOrder(sorted), c.order);
        EXPECT_EQ(sorted->getCurrentCard()->getName(), std::string(1, c.order[0])) << "the first card shows";
        EXPECT_EQ(defaultStack, stack) << "the default stack is restored";
        EXPECT_EQ(errorSuppressCount, 0);
    }
    CXEvalContext context;
    // An unknown kind (6) or direction (3) is refused with false.
    EXPECT_FALSE(stack->sortCards(context, SORT_ASCENDING, 6, &key, false));
    EXPECT_FALSE(stack->sortCards(context, 3, SORT_TEXT, &key, false));
}

// A key that, on one card, takes another card out of the stack's ring the
// way deleting a card from a script does.
class KeyThatRemovesACard : public CXExpression {
public:
    KeyThatRemovesACard(CXCard *trigger, CXCard *victim) : trigger(trigger), victim(victim) {}
    int eval(CXEvalContext &context) override {
        CXCard *card = defaultStack->getCurrentCard();
        if (card == trigger) {
            // The head handed over is a local copy, so the stack's own pointer to its first card
            // is not updated here. The test takes out B, which is not the first card.
            CXDLlist *head = victim;
            victim->removeFromList(head);
        }
        // The name is kept in a member so that the text behind the span still exists after eval
        // returns.
        name = card->getName();
        context.setText(CXTextSpan(name));
        return 1;
    }

private:
    CXCard *trigger;
    CXCard *victim;
    std::string name;
};

TEST_F(Navigation, ACardTakenOutByAKeyScriptIsLeftOutOfTheSortedRing) {
    stack->setCurrentCard(cards[4], false, false);
    // Keys are computed from E round to D; on C, B (whose key is known) goes.
    KeyThatRemovesACard key(cards[2], cards[1]);
    CXEvalContext context;
    // Sorting the names downwards would give EDCBA; without B it must be EDCA, although B's key
    // had been computed before it left.
    ASSERT_TRUE(stack->sortCards(context, SORT_DESCENDING, SORT_TEXT, &key, false));
    EXPECT_EQ(ringOrder(stack), "EDCA");
    EXPECT_EQ(listNext(cards[1]), cards[1]) << "the card taken out stays alone";
    // B is no longer in the stack's ring, so the test has to delete it. It is taken out of the
    // recent cards first, because that list would otherwise keep a pointer to a deleted card.
    recentCards->removeCard(cards[1]);
    delete cards[1];
}

TEST_F(Navigation, FindTextNeedsEveryWordOnOneCardAndReportsNotFound) {
    putText(cards[1], "red apple");
    putText(cards[2], "apple pie and red wine");
    putText(cards[3], "green apple");
    putText(cards[4], "red apple tart");
    // The search starts at the current card, so "apple" from D stays on D. "pie red" matches C,
    // which has both words in another order, but "red apple" as a whole skips D's "green apple"
    // and ends on E. "green" is only on D and "wine" only on C, so asking for both finds nothing
    // and B stays current.
    const struct Case {
        const char *label;
        uint16_t mode;
        const char *text;
        int from;
        const char *endsOn;
        const char *result;
    } cases[] = {
        {"words need not be adjacent", FIND_NORMAL, "pie red", 0, "C", ""},
        {"words start words", FIND_NORMAL, "app gre", 0, "D", ""},
        {"whole needs the phrase", FIND_WHOLE, "red apple", 2, "E", ""},
        {"the current card first", FIND_NORMAL, "apple", 3, "D", ""},
        {"round the ring", FIND_STRING, "red apple", 4, "E", ""},
        {"no match stays", FIND_NORMAL, "pear", 2, "C", "not found"},
        {"one word missing", FIND_NORMAL, "green wine", 1, "B", "not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the match left by the previous case. Otherwise the search would go on after that
        // match and could pass over the starting card.
        CXField::forgetFound();
        stack->setCurrentCard(cards[size_t(c.from)], false, false);
        CXEvalContext context;
        stack->findText(context, c.mode, CXTextSpan(c.text), nullptr);
        EXPECT_EQ(currentName(), c.endsOn);
        EXPECT_EQ(result(), c.result);
    }
    // Finding again goes on after the card of the last match.
    CXField::forgetFound();
    stack->setCurrentCard(cards[0], false, false);
    std::string visited;
    // "red" is on B, C and E, so five searches from A give B, C, E and then B, C again. The found
    // state is deliberately kept between the calls here.
    for (int i = 0; i < 5; ++i) {
        CXEvalContext context;
        stack->findText(context, FIND_NORMAL, CXTextSpan("red"), nullptr);
        visited += currentName();
    }
    EXPECT_EQ(visited, "BCEBC");
}

TEST_F(Navigation, CardsAreMarkedByFoundTextOrByACondition) {
    putText(cards[0], "one two");
    putText(cards[2], "two three");
    putText(cards[3], "three");
    // Gives one character per card in creation order, the name if marked and a dash if not:
    // "A-C--" means that A and C are marked.
    auto marks = [&] {
        std::string out;
        for (CXCard *c : cards) out += c->isMarked() ? c->getName() : "-";
        return out;
    };
    CXEvalContext context;
    stack->markCardsByFind(context, FIND_NORMAL, CXTextSpan("two"), nullptr, true);
    EXPECT_EQ(marks(), "A-C--");
    // The last argument says whether matching cards are marked or unmarked. Only C holds both
    // words, so it loses its mark while A, with "two" alone, keeps its own.
    stack->markCardsByFind(context, FIND_NORMAL, CXTextSpan("three two"), nullptr, false);
    EXPECT_EQ(marks(), "A----");
    // A null condition applies to every card.
    stack->markCards(context, nullptr, true);
    EXPECT_EQ(marks(), "ABCDE");

    // The condition counts as true for "TRUE" and "true", so A and C are unmarked. "false" and
    // "yes" are not true, and E's evaluation fails; these three cards keep their marks, which
    // gives "-B-DE".
    std::map<CXCard *, std::string> verdicts = {
        {cards[0], "TRUE"}, {cards[1], "false"}, {cards[2], "true"}, {cards[3], "yes"}};
    CurrentCardValue condition(verdicts);  // E's evaluation fails
    stack->setCurrentCard(cards[1], false, false);
    stack->markCards(context, &condition, false);
    EXPECT_EQ(marks(), "-B-DE");
    EXPECT_EQ(stack->getCurrentCard(), cards[1]) << "the current card is restored";
    EXPECT_EQ(errorSuppressCount, 0);
}

TEST(FindTextSplit, NormalWordsAndCharsSplitAtBlanksWholeAndStringKeepOnePiece) {
    // A run of blanks or tabs is one separator and leading blanks give no empty piece. Text with
    // no word in it still yields one piece, unchanged, so "   " and "" each give a list of one and
    // not an empty list.
    const struct Case {
        uint16_t mode;
        const char *text;
        std::vector<std::string> pieces;
    } cases[] = {
        {FIND_NORMAL, "  red\tapple  pie", {"red", "apple", "pie"}},
        {FIND_WORDS, "red apple", {"red", "apple"}},
        {FIND_CHARS, "a\tb", {"a", "b"}},
        {FIND_WHOLE, "red apple", {"red apple"}},
        {FIND_STRING, " x ", {" x "}},
        {FIND_NORMAL, "   ", {"   "}},
        {FIND_NORMAL, "", {""}},
    };
    for (const Case &c : cases) {
        std::vector<CXTextSpan> spans;
        CXStack::splitFindText(c.mode, CXTextSpan(c.text), spans);
        std::vector<std::string> got;
        for (const CXTextSpan &s : spans) got.emplace_back(s.view());
        EXPECT_EQ(got, c.pieces) << c.mode << " '" << c.text << "'";
    }
}

}  // namespace

namespace {

// Arrow keys the card leaves move between cards while navigationArrows is
// set, Control going to the ends.
TEST_F(Navigation, ArrowKeysTheCardLeavesMoveBetweenCards) {
    // navigationArrows and modifierState are globals that outlive the fixture, so both are put
    // back at the end for the tests that follow.
    const bool savedArrows = navigationArrows;
    // 0xff53 steps forward and 0xff51 back; with Control they go to E and A. With navigationArrows
    // off the key is answered false and the card stays.
    const struct Case {
        bool arrows;
        int from;
        uint32_t keysym;
        bool control;
        int to;
    } cases[] = {
        {true, 0, 0xff53, false, 1}, {true, 0, 0xff53, true, 4}, {true, 2, 0xff51, false, 1},
        {true, 2, 0xff51, true, 0},  {false, 0, 0xff53, false, 0}, {false, 2, 0xff51, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.arrows << " " << c.from << " " << std::hex << c.keysym << " " << c.control);
        ASSERT_TRUE(stack->setCurrentCard(cards[c.from], false, false));
        navigationArrows = c.arrows;
        modifierState = c.control ? MS_CONTROL : 0;
        EXPECT_EQ(stack->onKeyDown(CXTextSpan(""), c.keysym), c.arrows);
        EXPECT_EQ(currentName(), cards[c.to]->getName());
    }
    modifierState = 0;
    navigationArrows = savedArrows;
}

// Setting iconic counts the stack as iconified once, however often it is
// set; a close uncounts it, and a closed stack has no window to iconify.
TEST_F(Navigation, TheIconicPropertyCountsIconifiedStacks) {
    // Returns what setProperty answers. The steps expect 1 even on the closed stack, where the
    // setting is accepted but changes neither the state bit nor the count.
    auto setIconic = [this](const char *value) {
        CXEvalContext context;
        context.setText(value);
        return stack->setProperty(0, P_ICONIC, context, CXTextSpan(""), CXTextSpan(""));
    };
    // The count is shared by all stacks, so the steps compare against its value at the start and
    // not against zero.
    const uint16_t before = iconifiedStackCount;
    // The steps build on each other: the second "true" must not count again, and the close must
    // take back the count of the "true" before it. A null value stands for the close step.
    const struct Step {
        const char *value;
        bool close;
        bool iconic;
        int counted;
    } steps[] = {
        {"true", false, true, 1}, {"true", false, true, 1}, {"false", false, false, 0},
        {"true", false, true, 1}, {nullptr, true, false, 0}, {"true", false, false, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << (step.value ? step.value : "close"));
        if (step.close)
            stack->close();
        else
            EXPECT_EQ(setIconic(step.value), 1);
        EXPECT_EQ(stack->getStateBit(SS_ICONIC), step.iconic);
        EXPECT_EQ(iconifiedStackCount, before + step.counted);
    }
}

}  // namespace

namespace {

// Up and Down move through the recent cards (Control: to either end), and
// Return gives the default button its mouseUp, when the card leaves them.
TEST_F(Navigation, UpDownAndReturnTheCardLeavesGoToTheStack) {
    const bool savedArrows = navigationArrows;
    navigationArrows = true;
    // Passing true records B, C and D as recent cards, with D the newest.
    for (int i : {1, 2, 3}) ASSERT_TRUE(stack->setCurrentCard(cards[i], true, false));
    // Each step starts where the last one ended: from D, Up gives C and then B, Down gives C
    // again, and Control-Down jumps to the newest, D.
    const struct Step {
        uint32_t keysym;
        bool control;
        const char *current;
    } steps[] = {{0xff52, false, "C"}, {0xff52, false, "B"}, {0xff54, false, "C"}, {0xff54, true, "D"}};
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << step.keysym << " " << step.control);
        modifierState = step.control ? MS_CONTROL : 0;
        EXPECT_TRUE(stack->onKeyDown(CXTextSpan(""), step.keysym));
        EXPECT_EQ(currentName(), step.current);
    }
    modifierState = 0;
    navigationArrows = false;
    EXPECT_FALSE(stack->onKeyDown(CXTextSpan(""), 0xff52)) << "without navigationArrows the stack leaves Up";

    // Background Y stands in for a button here. It is on D, the current card after the last step.
    CXGroup *button = groups[1];
    button->setScript(recorder("default", {"mouseUp"}));
    stack->getCurrentCard()->setActiveDefaultButton(button);
    takeLog();
    // navigationArrows is still off at this point, so Return reaching the default button does not
    // depend on it.
    EXPECT_TRUE(stack->onKeyDown(CXTextSpan("\r"), 0xff0d));
    EXPECT_EQ(takeLog(), "mouseUp default,");
    modifierState = MS_CONTROL;
    EXPECT_FALSE(stack->onKeyDown(CXTextSpan("\r"), 0xff0d)) << "Control-Return is no default button press";
    modifierState = 0;
    // Clears the card's pointer to the group, so the default button does not outlast this check.
    stack->getCurrentCard()->setActiveDefaultButton(nullptr);
    navigationArrows = savedArrows;
}

}  // namespace

namespace {

// The editing keys the card leaves act on the selected objects: copies go
// to the clipboard, and the Motif look keeps Control-C for itself.
TEST_F(Navigation, EditingKeysTheCardLeavesActOnTheSelection) {
    // Both objects live on this function's stack while the globals point at them. The globals must
    // be set back to null before the function ends, or later code would use destroyed objects.
    CXSelection chosen;
    CXClipStore clip;
    selection = &chosen;
    clipboard = &clip;
    const uint16_t savedLook = lookAndFeel;
    // Control-C copies under look 4, with or without Shift, but is left unhandled under look 1.
    // The two dedicated copy keys need no modifier, and a plain c without Control is not an
    // editing key.
    const struct Case {
        uint16_t look;
        uint32_t keysym;
        const char *text;
        uint16_t modifiers;
        bool handled;
        bool copied;
    } cases[] = {
        {4, 'c', "\x03", MS_CONTROL, true, true},
        {4, 'C', "\x03", MS_CONTROL | MS_SHIFT, true, true},
        {1, 'c', "\x03", MS_CONTROL, false, false},
        {4, 0xff63, "", 0, true, true},          // Insert
        {4, 0x1004ff02, "", 0, true, true},      // osfCopy
        {4, 'c', "c", 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.look << " " << std::hex << c.keysym << " " << c.modifiers);
        // Clipboard and selection start afresh for each key, so a copy found afterwards can only
        // come from the key just sent.
        clip.clear();
        chosen.clear(false);
        chosen.add(groups[0]);
        lookAndFeel = c.look;
        modifierState = c.modifiers;
        EXPECT_EQ(stack->onKeyDown(CXTextSpan(c.text), c.keysym), c.handled);
        EXPECT_EQ(clip.getKind() != CK_EMPTY, c.copied);
    }
    modifierState = 0;
    lookAndFeel = savedLook;
    clip.clear();
    chosen.clear(false);
    selection = nullptr;
    clipboard = nullptr;
}

}  // namespace

namespace {

// The mode a stack opens in: its style's mode unless toplevel, 2 for a
// cantModify toplevel, 13 keeping the mode it has; a second open in the
// same mode sends nothing again, in another it closes first.
TEST_F(Navigation, StacksOpenInTheModeTheirStyleAndRequestGive) {
    // With style 0 the request decides: 3 gives 3, while 99 is unknown and falls back to 1. Styles
    // 1, 2 and 3 give modes 3, 4 and 5 whatever is asked, so style 2 with request 5 opens in 4.
    // Request 13 on the closed stack gives 1, although the case before it ran in mode 3.
    const struct Case {
        uint32_t style;
        bool cantModify;
        int32_t requested;
        uint16_t mode;
    } cases[] = {
        {0, false, 1, 1}, {0, true, 1, 2}, {0, false, 3, 3}, {0, false, 13, 1},
        {1, false, 1, 3}, {2, false, 5, 4}, {3, false, 1, 5}, {0, false, 99, 1},
    };
    const std::string opened = "preOpenBackground 1001,preOpenCard A,openBackground 1001,openCard A,";
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.cantModify << " " << c.requested);
        stack->close();
        // The old style bits must go before the new ones are set. Otherwise style 1 followed by
        // style 2 would leave both bits on and read as style 3.
        stack->setFlag(false, SF_STYLE_MASK);
        stack->setFlag(c.style != 0, c.style);
        stack->setFlag(c.cantModify, SF_CANT_MODIFY);
        // Drops the messages of the close above, so the log holds just what openInMode sends.
        takeLog();
        EXPECT_TRUE(stack->openInMode(stack->getRect(), c.requested));
        EXPECT_EQ(stack->getMode(), c.mode);
        EXPECT_EQ(takeLog(), opened);
        EXPECT_TRUE(stack->openInMode(stack->getRect(), 13));
        EXPECT_EQ(stack->getMode(), c.mode);
        EXPECT_EQ(takeLog(), "") << "open already: nothing is sent again";
    }
    stack->setFlag(false, SF_STYLE_MASK | SF_CANT_MODIFY);
    // The last case left the stack open in mode 1, so asking for 3 is a real change of mode: the
    // close messages come first, then the full set of open messages.
    EXPECT_TRUE(stack->openInMode(stack->getRect(), 3));
    EXPECT_EQ(stack->getMode(), 3);
    EXPECT_EQ(takeLog(), "closeCard A,closeBackground 1001," + opened) << "another mode closes first";
}

}  // namespace
