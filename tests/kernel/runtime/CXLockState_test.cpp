// Saving, restoring and resetting the per-message locks, and the redraw and
// cursor work they ask the windows for.
#include "CXLockState.h"

#include "CXGlobals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What the lock code asked the windows to do, in order.
std::vector<std::string> calls;
// 0xFFFF stands for "no redraw yet". No test sets the lock count that high, so reading 0 here
// later proves both that recordRedraw ran and that the count was already down by then.
uint16_t lockCountAtRedraw = 0xFFFF;

// Invented addresses. The recorders look no further than whether a pointer is null, and the card
// is just stored and compared, so neither may be dereferenced.
CXStack *const someStack = reinterpret_cast<CXStack *>(uintptr_t(0x1000));
CXCard *const someCard = reinterpret_cast<CXCard *>(uintptr_t(0x2000));

void recordCursor(CXStack *stack, bool force) {
    calls.push_back(std::string("cursor ") + (stack ? "stack" : "default") + (force ? " forced" : ""));
}
void recordShowCard() { calls.push_back("show card"); }
void recordRedraw(bool force) {
    // Taken during the callback, so that a test can check the order: the lock must be gone before
    // the windows are asked to redraw.
    lockCountAtRedraw = lockScreenCount;
    calls.push_back(force ? "redraw all" : "redraw pending");
}

// Every lock at a non-idle value, each different from the others.
void lockEverything() {
    lockScreenCount = 3;
    errorSuppressCount = 2;
    cursorBusy = true;
    lockErrorDialogs = true;
    lockMessages = true;
    lockMoves = true;
    lockRecent = true;
    interruptPending = true;
    dragSpeed = 77;
    dynamicPathCard = someCard;
    exitToTop = true;
    // The idle value of lockMenus is true, the reverse of the other flags, so false is the
    // disturbed state. It is not part of globals(), and the reset test checks it separately.
    lockMenus = false;
}

// The eleven saved globals as one line, so a mismatch shows which.
std::string globals() {
    // The card appears as null or not null, since an address would make the line hard to read.
    // Which card was saved needs its own check.
    return "screen " + std::to_string(lockScreenCount) + " suppress " + std::to_string(errorSuppressCount) +
           " busy " + std::to_string(cursorBusy) + " dialogs " + std::to_string(lockErrorDialogs) + " messages " +
           std::to_string(lockMessages) + " moves " + std::to_string(lockMoves) + " recent " +
           std::to_string(lockRecent) + " interrupt " + std::to_string(interruptPending) + " drag " +
           std::to_string(dragSpeed) + " card " + std::to_string(dynamicPathCard != nullptr) + " exit " +
           std::to_string(exitToTop);
}

const std::string idle =
    "screen 0 suppress 0 busy 0 dialogs 0 messages 0 moves 0 recent 0 interrupt 0 drag 0 card 0 exit 0";

class CXLockStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: lockCursor goes off before the reset, because a locked cursor makes
        // the reset keep scriptCursor, and calls is emptied after it, because ending an earlier
        // lock records calls too.
        lockDisplay = CXLockDisplay{recordCursor, recordShowCard, recordRedraw};
        lockCursor = false;
        scriptCursor = 0;
        lockStateReset();
        calls.clear();
        lockCountAtRedraw = 0xFFFF;
    }
    void TearDown() override {
        // The recorders go first, so the closing reset does not call into them.
        lockDisplay = CXLockDisplay{};
        lockCursor = false;
        scriptCursor = 0;
        lockStateReset();
    }
};

TEST_F(CXLockStateTest, TheScreenShowsAgainOnceWhenTheLastScreenLockGoes) {
    // Unlocking at zero must leave the count at zero, or a later lock and unlock would no longer
    // pair up.
    changeScreenLock(false);
    EXPECT_EQ(lockScreenCount, 0);
    EXPECT_TRUE(calls.empty()) << "no lock to take away: nothing redrawn";
    changeScreenLock(true);
    changeScreenLock(true);
    changeScreenLock(false);
    EXPECT_EQ(lockScreenCount, 1);
    EXPECT_TRUE(calls.empty());
    // The first call takes the count from 1 to 0 and redraws. The second finds 0 and adds nothing,
    // so the list holds a single pair of calls.
    changeScreenLock(false);
    changeScreenLock(false);
    EXPECT_EQ(lockScreenCount, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"show card", "redraw pending"}));
    EXPECT_EQ(lockCountAtRedraw, 0);
}

TEST_F(CXLockStateTest, ResetReturnsEveryLockToIdle) {
    lockEverything();
    lockStateReset();
    EXPECT_EQ(globals(), idle);
    EXPECT_TRUE(lockMenus);
}

TEST_F(CXLockStateTest, SaveResetRestoreGivesBackEveryLock) {
    lockEverything();
    const std::string before = globals();
    CXLockState saved;
    lockStateSave(saved);
    EXPECT_EQ(saved.dynamicPathCard, someCard);
    lockStateReset();
    lockStateRestore(saved);
    EXPECT_EQ(globals(), before);
}

TEST_F(CXLockStateTest, ResetEndsScreenLockWithFullRedraw) {
    struct Case {
        uint16_t screenCount;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {}},
        {1, {"show card", "redraw all"}},
        {5, {"show card", "redraw all"}},
    };
    // A reset drops all nesting at once: 5 goes straight to 0 with the same two calls as 1. The
    // redraw is forced here, while changeScreenLock asks for the pending one.
    for (const Case &c : cases) {
        calls.clear();
        lockScreenCount = c.screenCount;
        lockStateReset();
        EXPECT_EQ(calls, c.calls) << c.screenCount;
        EXPECT_EQ(lockScreenCount, 0);
    }
    lockScreenCount = 1;
    lockStateReset();
    EXPECT_EQ(lockCountAtRedraw, 0);
}

TEST_F(CXLockStateTest, ResetSettlesTheCursor) {
    struct Case {
        bool busy;
        uint32_t cursor;
        bool locked;
        uint32_t cursorAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 0, false, 0, {}},
        {true, 0, false, 0, {"cursor default forced"}},
        {false, 12, false, 0, {"cursor default forced"}},
        {true, 12, true, 12, {"cursor default forced"}},  // lockCursor keeps the script's cursor
        {false, 12, true, 12, {"cursor default forced"}},
    };
    // Either a busy cursor or a script cursor is enough for one forced call, and both together
    // still give one. lockCursor protects scriptCursor but does not keep cursorBusy set.
    for (const Case &c : cases) {
        calls.clear();
        cursorBusy = c.busy;
        scriptCursor = c.cursor;
        lockCursor = c.locked;
        lockStateReset();
        EXPECT_FALSE(cursorBusy);
        EXPECT_EQ(scriptCursor, c.cursorAfter);
        EXPECT_EQ(calls, c.calls) << c.busy << c.cursor << c.locked;
    }
}

// A timer message runs with idle locks and leaves the interrupted code's
// locks as they were.
TEST_F(CXLockStateTest, TimerMessageLeavesSurroundingLocks) {
    struct Case {
        uint16_t outerScreen, timerScreen;
        bool outerMessages, timerMessages;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 0, false, true, {}},
        {0, 1, false, true, {"redraw pending"}},  // the timer's own lock ends here
        {1, 0, true, false, {}},
        {2, 1, false, false, {}},  // still locked afterwards
    };
    for (const Case &c : cases) {
        lockScreenCount = c.outerScreen;
        lockMessages = c.outerMessages;
        CXLockState saved;
        lockStateSave(saved);
        lockStateReset();
        // Resetting an outer lock redraws by itself. Clearing afterwards leaves just the calls
        // that the restore makes.
        calls.clear();
        EXPECT_EQ(globals(), idle);
        lockScreenCount = c.timerScreen;  // what the timer's handler did
        lockMessages = c.timerMessages;
        // A redraw is due when the restore takes the count from nonzero to 0, as from 1 to 0 in
        // the second row. Going from 0 to 1 or from 1 to 2 asks for nothing.
        lockStateRestore(saved);
        EXPECT_EQ(lockScreenCount, c.outerScreen);
        EXPECT_EQ(lockMessages, c.outerMessages);
        EXPECT_EQ(calls, c.calls) << c.outerScreen << "/" << c.timerScreen;
        if (!c.calls.empty()) {
            EXPECT_EQ(lockCountAtRedraw, 0);
        }
    }
}

TEST_F(CXLockStateTest, BusyCursorUnlessCursorLocked) {
    cursorSetBusy(someStack, false);
    EXPECT_TRUE(cursorBusy);
    cursorSetBusy(nullptr, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor stack", "cursor default forced"}));

    lockStateReset();
    calls.clear();
    lockCursor = true;
    // With lockCursor on, even a forced request changes neither the flag nor the windows.
    cursorSetBusy(someStack, true);
    EXPECT_FALSE(cursorBusy);
    EXPECT_TRUE(calls.empty());
}

TEST(CXLockStateNoWindows, ResetAndRestoreWithoutDisplay) {
    // No recorders are installed, yet both paths that would redraw are run: the reset from 2 to 0
    // and the restore from 1 to 0. Getting through them without a crash is part of the test.
    lockDisplay = CXLockDisplay{};
    lockScreenCount = 2;
    cursorBusy = true;
    CXLockState saved;
    lockStateReset();
    lockStateSave(saved);
    lockScreenCount = 1;
    lockStateRestore(saved);
    cursorSetBusy(nullptr, true);
    EXPECT_EQ(lockScreenCount, 0);
    EXPECT_TRUE(cursorBusy);
    // This test has no fixture, so it must put the locks back to idle itself.
    lockStateReset();
}

}  // namespace
