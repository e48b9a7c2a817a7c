// The lock and unlock commands: each lock word switches its global, the
// screen lock counts and drives the recent-card lock and the redraws, and
// the words that do not parse are refused with their errors.
#include "CXLock.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int showCalls = 0;
int redrawCalls = 0;

// Parses and runs lock and unlock directly, without a handler around them, and watches the globals
// they switch. The display hooks are replaced by counters, so a test can tell how often the card
// was shown or redrawn without a window. The saved globals start a test with everything unlocked,
// and run() is the one way the tests issue a command.
class Lock : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The counters are globals shared by all the tests here, so they are zeroed before each.
        showCalls = redrawCalls = 0;
        // The lambdas capture nothing and reach the counters as globals.
        lockDisplay.showCurrentCard = [] { ++showCalls; };
        lockDisplay.redrawAll = [](bool) { ++redrawCalls; };
    }
    void TearDown() override {
        // The hooks belong to the program, not the fixture, so the real ones are put back for
        // whatever runs next.
        lockDisplay = savedDisplay;
        ScriptTest::TearDown();
    }

    // Parses "lock <words>" (or unlock) and runs it; false when it does not
    // parse.
    template <class Command>
    bool run(const char *words, CXObject *object = nullptr) {
        CXScriptPoint point(nullptr, nullptr, words);
        Command command;
        // Returning here keeps a command that did not parse from being executed, so the locks stay
        // as they were.
        if (!command.parse(point)) return false;
        TokenClass tokenClass;
        // A further normal token would mean the parser stopped early and left a word behind
        // unnoticed.
        EXPECT_NE(point.nextToken(tokenClass), PS_NORMAL) << words << ": every word is taken";
        CXEvalContext context;
        context.object = object;
        EXPECT_EQ(command.exec(context), ES_NORMAL) << words;
        return true;
    }

    // Copied when the fixture is constructed, which is before SetUp puts the counting hooks in
    // place.
    CXLockDisplay savedDisplay = lockDisplay;
    SavedGlobal<uint16_t> screenCount{lockScreenCount, uint16_t(0)};
    SavedGlobal<bool> recent{lockRecent, false};
    SavedGlobal<bool> colormap{lockColormap, false};
    SavedGlobal<bool> cursor{lockCursor, false};
    SavedGlobal<bool> dialogs{lockErrorDialogs, false};
    SavedGlobal<bool> menus{lockMenus, false};
    SavedGlobal<bool> messages{lockMessages, false};
    SavedGlobal<bool> moves{lockMoves, false};
    SavedGlobal<CXObject *> dialogObject{errorDialogObject, nullptr};
};

TEST_F(Lock, EachWordSwitchesItsOwnLock) {
    // "error dialogs" and "dialogs" are two spellings of the same lock and share a global.
    const struct Case {
        const char *word;
        bool *global;
    } cases[] = {
        {"colormap", &lockColormap}, {"cursor", &lockCursor},     {"error dialogs", &lockErrorDialogs},
        {"dialogs", &lockErrorDialogs}, {"menus", &lockMenus},    {"messages", &lockMessages},
        {"moves", &lockMoves},       {"recent", &lockRecent},
    };
    bool *all[] = {&lockColormap, &lockCursor, &lockErrorDialogs, &lockMenus,
                   &lockMessages, &lockMoves, &lockRecent};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_TRUE(run<CXLock>(c.word));
        // Checks all seven flags, not just the row's own, so a word that switched a second lock
        // would fail.
        for (bool *g : all) EXPECT_EQ(*g, g == c.global);
        ASSERT_TRUE(run<CXUnlock>(c.word));
        for (bool *g : all) EXPECT_FALSE(*g);
    }
    // The screen lock is a count rather than a flag, and none of these words may move it.
    EXPECT_EQ(lockScreenCount, 0);
}

TEST_F(Lock, ErrorDialogsRememberTheObjectThatLockedThem) {
    CXObject object;
    ASSERT_TRUE(run<CXLock>("error dialogs", &object));
    EXPECT_EQ(errorDialogObject, &object);
}

// Two locks and one unlock leave the count at 1. The later lock raises it to 2 and the last two
// unlocks bring it to 0. An unlock that lowers the count redraws, three times in all, but the card
// is shown once, when 0 is reached.
TEST_F(Lock, TheScreenLockCountsAndHoldsTheRecentCards) {
    ASSERT_TRUE(run<CXLock>("screen"));
    ASSERT_TRUE(run<CXLock>("screen"));
    ASSERT_TRUE(run<CXUnlock>("screen"));
    EXPECT_EQ(lockScreenCount, 1);
    EXPECT_TRUE(lockRecent);
    EXPECT_EQ(showCalls, 0) << "the card shows again only when the count reaches 0";
    EXPECT_EQ(redrawCalls, 1);

    // An explicit unlock of the recent cards does not outlast the screen
    // lock, nor an explicit lock its end.
    ASSERT_TRUE(run<CXUnlock>("recent"));
    ASSERT_TRUE(run<CXLock>("screen"));
    EXPECT_TRUE(lockRecent);
    ASSERT_TRUE(run<CXLock>("recent"));
    ASSERT_TRUE(run<CXUnlock>("screen"));
    ASSERT_TRUE(run<CXUnlock>("screen"));
    EXPECT_EQ(lockScreenCount, 0);
    EXPECT_FALSE(lockRecent);
    EXPECT_EQ(showCalls, 1);
    EXPECT_EQ(redrawCalls, 3);

    // Unlocked already: nothing to show or redraw, and no wrap below 0.
    ASSERT_TRUE(run<CXUnlock>("screen"));
    EXPECT_EQ(lockScreenCount, 0);
    EXPECT_EQ(showCalls, 1);
    EXPECT_EQ(redrawCalls, 3);
}

TEST_F(Lock, TheScreenCountStopsAtItsLimitRatherThanWrapToUnlocked) {
    // One more lock would turn 65535 into 0 in 16 bits, which reads as unlocked. The count stays
    // at its top instead, and the recent cards are still held.
    lockScreenCount = UINT16_MAX;
    ASSERT_TRUE(run<CXLock>("screen"));
    EXPECT_EQ(lockScreenCount, UINT16_MAX);
    EXPECT_TRUE(lockRecent);
}

TEST_F(Lock, WordsThatDoNotParse) {
    // Chooses between CXUnlock and CXLock for the row. A bad visual effect logs two codes, the
    // effect's 421 before the command's 408, so the order in the string matters.
    const struct Case {
        bool unlock;
        const char *words;
        const char *codes;
    } cases[] = {
        {false, "", "207"},
        {false, "doors", "208"},
        {true, "", "409"},
        {true, "windows", "410"},
        {true, "screen with visual effect door", "421,408"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        parse.clear();
        EXPECT_FALSE(c.unlock ? run<CXUnlock>(c.words) : run<CXLock>(c.words));
        EXPECT_EQ(codesOf(parse), c.codes);
    }
    // Not even "unlock screen" with a bad effect, whose first word is good, may have changed the
    // count.
    EXPECT_EQ(lockScreenCount, 0);
}

} // namespace
