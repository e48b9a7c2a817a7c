// The recent-card history and the pushed cards: recording, the limit,
// moving through it, listing and removal.
#include "CXCardHistory.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Cards owned by two stacks; cards are named c0, c1, ... and d0, d1, ...
struct Fixture {
    CXStack one;
    CXStack two;
    CXStack *savedDefault = defaultStack;

    Fixture() {
        one.setName("one");
        two.setName("two");
    }
    // The body runs before the members are destroyed, so defaultStack no longer points at one or
    // two when they go.
    ~Fixture() { defaultStack = savedDefault; }
    // The stack takes the card over.
    CXCard *card(CXStack &stack, const std::string &name) {
        CXCard *made = new CXCard;
        made->setName(name);
        made->setId(stack.newId());
        stack.addCard(made);
        return made;
    }
};

// Gives the listed names newest first, with a line end between entries and none after the last. A
// null filter takes the cards of both stacks. ensureText() has to come before text is read, and
// the result is a copy because context ends with the call.
std::string names(CXCardHistory &history, CXStack *filter = nullptr) {
    CXEvalContext context;
    history.listNames(filter, context);
    context.ensureText();
    return std::string(context.text.view());
}

}  // namespace

TEST(CXCardHistory, RecordsVisitsButNotRepeatsOfTheCurrentCard) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCardHistory history;
    // a and b each come twice but not twice in a row, so all four visits count: a return to an
    // older card adds a new entry.
    for (CXCard *c : {a, b, a, b}) history.addCard(c);
    EXPECT_EQ(history.getCount(), 4);
    EXPECT_EQ(names(history), "b\na\nb\na");
    history.addCard(b);
    EXPECT_EQ(history.getCount(), 4);
    history.addCard(nullptr);
    EXPECT_EQ(history.getCount(), 4);
}

TEST(CXCardHistory, KeepsTheNewestEntriesUpToTheLimit) {
    Fixture f;
    CXCardHistory history;
    std::vector<CXCard *> visited;
    for (int i = 0; i < 40; ++i) {
        visited.push_back(f.card(f.one, "c" + std::to_string(i)));
        history.addCard(visited.back());
    }
    EXPECT_EQ(history.getCount(), CX_RECENT_LIMIT);
    std::string expected;
    // Newest first: c39 opens the text without a line end, and the last name has the index 40 -
    // CX_RECENT_LIMIT, the oldest card that still fits.
    for (int i = 39; i >= 40 - CX_RECENT_LIMIT; --i) expected += (i == 39 ? "" : "\n") + ("c" + std::to_string(i));
    EXPECT_EQ(names(history), expected);
    // The start entry went with the first trim, when c32 was the newest.
    EXPECT_EQ(history.goToEnd(true), ES_NORMAL);
    EXPECT_EQ(history.getCardAt(0), visited[32]);
    f.one.close();
}

TEST(CXCardHistory, MovesBackAndForthWithWrapAround) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCard *c = f.card(f.two, "c");
    CXCardHistory history;
    for (CXCard *card : {a, b, c}) history.addCard(card);

    struct Step {
        int16_t n;
        CXCard *expected;
    };
    // The entries form a ring a, b, c with c current at first, and each step starts where the one
    // before ended. From b, -3 and 3 are full rounds, and -2 passes a and wraps to c. For -32768,
    // 32768 = 3 * 10922 + 2, so it is two steps back from c, to a. Its positive counterpart does
    // not fit int16_t.
    const Step steps[] = {{-1, b}, {-1, a}, {1, b}, {-3, b}, {3, b}, {-2, c}, {0, c}, {-32768, a}};
    for (const Step &step : steps) {
        EXPECT_EQ(history.goRelative(step.n), ES_NORMAL);
        // getCardAt(0) reads the current entry without moving, so the next step is not disturbed.
        // A move must also make the card's stack the default and the card current there.
        EXPECT_EQ(history.getCardAt(0), step.expected) << "n = " << step.n;
        EXPECT_EQ(defaultStack, step.expected->getStack());
        EXPECT_EQ(step.expected->getStack()->getCurrentCard(), step.expected) << "n = " << step.n;
    }
    EXPECT_EQ(history.getCount(), 3);  // moving adds nothing
    EXPECT_NE(f.two.getMode(), 0);     // a closed stack was opened to show its card
    f.one.close();
    f.two.close();
}

TEST(CXCardHistory, GoesBackThenRecordsFromThere) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCardHistory history;
    history.addCard(a);
    history.addCard(b);
    history.goRelative(-1);
    // The card shown records itself again: it is the current entry.
    history.addCard(a);
    // The newest entry is b, the current one a. A repeat is judged against the current entry;
    // judged against the newest, a would have become a third entry.
    EXPECT_EQ(history.getCount(), 2);
    history.goRelative(1);
    EXPECT_EQ(history.getCardAt(0), b);
    f.one.close();
}

TEST(CXCardHistory, LeavingAConvertedHyperCardStackClosesIt) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.two, "b");
    CXCardHistory history;
    history.addCard(a);
    history.addCard(b);
    f.two.setFlag(true, 0x00800000);  // hcStack
    // Recording b did not show it, so two is opened and made the default by hand, to be the stack
    // that the move leaves.
    f.two.open();
    defaultStack = &f.two;
    history.goRelative(-1);
    EXPECT_EQ(f.two.getMode(), 0);
    EXPECT_EQ(defaultStack, &f.one);
    // Going to a card of the default stack itself keeps it open.
    f.one.setFlag(true, 0x00800000);
    history.goRelative(0);
    EXPECT_NE(f.one.getMode(), 0);
    f.one.close();
}

TEST(CXCardHistory, PeeksWithoutMoving) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCard *c = f.card(f.one, "c");
    CXCardHistory history;
    EXPECT_EQ(history.getCardAt(0), nullptr);
    for (CXCard *card : {a, b, c}) history.addCard(card);
    EXPECT_EQ(history.getCardAt(0), c);
    EXPECT_EQ(history.getCardAt(-1), b);
    EXPECT_EQ(history.getCardAt(-2), a);
    EXPECT_EQ(history.getCardAt(1), a);  // the newer side wraps to the oldest
    EXPECT_EQ(history.getCardAt(0), c);
}

TEST(CXCardHistory, GoesToEitherEnd) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCard *c = f.card(f.one, "c");
    CXCardHistory history;
    EXPECT_EQ(history.goToEnd(true), ES_NORMAL);  // empty: nothing
    for (CXCard *card : {a, b, c}) history.addCard(card);
    history.goToEnd(true);
    EXPECT_EQ(history.getCardAt(0), a);
    history.goToEnd(false);
    EXPECT_EQ(history.getCardAt(0), c);
    f.one.close();
}

TEST(CXCardHistory, ListsFilteredByStackAndEmptyWhenEmpty) {
    Fixture f;
    CXCardHistory history;
    EXPECT_EQ(names(history), "");
    history.addCard(f.card(f.one, "a"));
    history.addCard(f.card(f.two, "b"));
    history.addCard(f.card(f.one, "c"));
    EXPECT_EQ(names(history, &f.one), "c\na");
    EXPECT_EQ(names(history, &f.two), "b");
    CXEvalContext ids;
    history.listIds(&f.two, ids);
    ids.ensureText();
    // The id itself comes from newId(), so just the wording around it is checked.
    EXPECT_NE(std::string(ids.text.view()).find("card id"), std::string::npos);
}

TEST(CXCardHistory, RemovesEveryEntryOfACardOrStack) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCard *c = f.card(f.two, "c");
    CXCardHistory history;
    // a is the start entry, the current entry and one in between, so one removeCard(a) has to
    // repair both ends and join b to c. Five entries less three leaves two.
    for (CXCard *card : {a, b, a, c, a}) history.addCard(card);
    history.removeCard(a);
    EXPECT_EQ(history.getCount(), 2);
    EXPECT_EQ(names(history), "c\nb");
    EXPECT_EQ(history.getCardAt(0), c);
    // The start entry (the first a) went; the start moved on to a live entry.
    history.goToEnd(true);
    EXPECT_NE(history.getCardAt(0), a);
    history.removeStack(&f.two);
    EXPECT_EQ(names(history), "b");
    history.removeStack(&f.one);
    EXPECT_TRUE(history.isEmpty());
    EXPECT_EQ(history.getCount(), 0);
    EXPECT_EQ(history.goToEnd(false), ES_NORMAL);
    history.addCard(c);
    // Emptying the history dropped its start as well; the next card recorded becomes the start
    // again.
    history.goToEnd(true);
    EXPECT_EQ(history.getCardAt(0), c);
    f.one.close();
    f.two.close();
}

TEST(CXCardHistory, PushAndPopAreLastInFirstOut) {
    Fixture f;
    CXCard *a = f.card(f.one, "a");
    CXCard *b = f.card(f.one, "b");
    CXCardHistory pushed;
    pushed.push(nullptr);
    EXPECT_TRUE(pushed.isEmpty());
    pushed.push(a);
    pushed.push(b);
    // Taking a out from under b must leave b in place. With a pushed again the order is b, a, so
    // the pops give a, then b.
    pushed.removeCard(a);
    pushed.push(a);
    EXPECT_EQ(pushed.pop(), a);
    EXPECT_EQ(pushed.pop(), b);
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_EQ(pushed.getCount(), 0);
}

TEST(CXCardHistory, PopOfAnEmptyStackGivesTheFirstMainStacksCard) {
    CXDispatch *savedDispatcher = dispatcher;
    CXDispatch local;
    // pop() on an empty history falls back on the global dispatcher, so a local one holding a
    // single stack makes the answer known.
    dispatcher = &local;
    CXStack *main = new CXStack;
    CXCard *card = new CXCard;
    main->addCard(card);
    local.addStack(main);
    CXCardHistory pushed;
    EXPECT_EQ(pushed.pop(), card);
    // Taken out before it is deleted, so local holds no pointer to a dead stack when it is
    // destroyed.
    local.removeStack(main);
    delete main;
    dispatcher = nullptr;
    EXPECT_EQ(pushed.pop(), nullptr);
    dispatcher = savedDispatcher;
}
