// The display interface without window system: pending messages, signals,
// the wait, the poll and the plain device's images.
#include "CXArgNode.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXPoll.h"
#include "CXUIDC.h"
#include "CXLockState.h"
#include "CXOsProcess.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Copies the texts out of the nodes, so the result stays usable after the chain itself is gone. A
// null chain gives an empty vector.
std::vector<std::string> chainTexts(const CXArgNode *node) {
    std::vector<std::string> out;
    for (; node; node = node->getNext()) out.emplace_back(node->getText().view());
    return out;
}

// A snapshot of one onTimer call. It holds copies rather than pointers, so tests can compare it
// after the queue has dropped the message.
struct Delivery {
    std::string message;
    std::vector<std::string> parameters;
    bool lockMessagesSeen;
};

// Records every timer message it receives; an optional action runs inside
// the delivery, as a handler would.
class Recorder : public CXObject {
public:
    explicit Recorder(uint32_t newId = 1) { setId(newId); }
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override {
        // The call is recorded before the action runs, so an action that looks at calls.size()
        // counts its own delivery too: it reads 1 during the first one. lockMessages is also
        // captured here, before an action can change it.
        calls.push_back({std::string(message.view()), chainTexts(parameters), lockMessages});
        if (action) action(*this, parameters);
        return ES_NORMAL;
    }
    std::vector<Delivery> calls;
    // Left empty, the recorder just records. The action gets the recorder and the live parameter
    // chain, so it can cancel, queue or wait from inside the delivery.
    std::function<void(Recorder &, CXArgNode *)> action;
};

std::vector<std::string> messagesOf(const Recorder &r) {
    std::vector<std::string> out;
    for (const Delivery &d : r.calls) out.push_back(d.message);
    return out;
}

// Lists ids in queue order, not by due time. Timer entries show up as 0, because they carry no id.
std::vector<uint32_t> queuedIds(const CXUIDC &dc) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < dc.pendingCount(); ++i) out.push_back(dc.pendingAt(i).id);
    return out;
}

// Builds the nodes on the heap in the order given. An empty list gives a null head. The head is
// passed on to the queue or to deleteChain; nothing in this helper frees it.
CXArgNode *chainOf(std::initializer_list<const char *> texts) {
    CXArgNode *head = nullptr;
    for (const char *t : texts) CXArgNode::appendToChain(head, new CXArgNode(CXTextSpan(t)));
    return head;
}

std::string resultText() { return std::string(resultVariable->getText().view()); }

struct SignalDelivery {
    CXObject *target;
    std::string message;
    std::vector<std::string> parameters;
};
std::vector<SignalDelivery> signalsSent;
// Stands in for the real sender through the signalSender hook. It copies the parameters at once,
// so the checks do not depend on how long the chain lives.
ExecStatus recordSignal(CXObject *target, const char *message, CXArgNode *parameters) {
    signalsSent.push_back({target, message, chainTexts(parameters)});
    return ES_NORMAL;
}
// Read by currentSignalCard at the time of the call, so a test can install the hook first and
// choose the card later. Null means that no card is there to receive signals.
CXObject *signalCard = nullptr;
CXObject *currentSignalCard() { return signalCard; }

// Much of what the display code reads is global: the lock state, the quit flag, the idle rate and
// the signal hooks. The fixture puts these into a known state before each test, so tests do not
// depend on the order in which they run.
class UIDC : public ::testing::Test {
protected:
    void SetUp() override {
        lockStateReset();
        quitRequested = false;
        // The poll ignores a display descriptor in this mode. The poll test switches it per case,
        // and this line sets it again for the next test.
        noUiMode = true;
        idleRate = 200;
        signalTarget = nullptr;
        signalSender = recordSignal;
        signalCard = nullptr;
        signalCounts[0] = signalCounts[1] = 0;
        signalsSent.clear();
    }
    void TearDown() override {
        lockStateReset();
        quitRequested = false;
        idleRate = 200;
        signalTarget = nullptr;
    }
    static void SetUpTestSuite() {
        // The result variable is global and may already exist when this suite starts, hence the
        // check before creating it.
        if (!resultVariable) createSpecialVariables();
    }

    // One pass as a wait makes it: answers the wake time.
    double pass(bool dispatch, double wakeAhead = 100.0) {
        // sendDueMessages writes the next wake time back into wake, so it needs a variable of its
        // own here. The value returned is the adjusted one, not simply now + wakeAhead.
        double now = osTimeNow();
        double wake = now + wakeAhead;
        dc.sendDueMessages(now, wake, dispatch);
        return wake;
    }

    CXUIDC dc;
    // Timers are matched by the address of their name, not by its text. Keeping the two names as
    // members gives a test one pointer to use both when it queues and when it cancels.
    const char *internal = "internal";
    const char *idle = "idle";
};

// Pending messages.

TEST_F(UIDC, AddTimerRetimesOnlyTheSameTargetAndNamePointer) {
    Recorder a(1), b(2);
    // A named array has its own address. A second literal with the same text could be merged with
    // the first by the compiler, and the case would then no longer test two entries.
    static const char otherInternal[] = "internal";  // same text, other entry
    struct Case {
        const char *label;
        CXObject *secondTarget;
        const char *secondName;
        size_t expectedEntries;
    } cases[] = {
        {"same target and name", &a, internal, 1},
        {"same text, other name entry", &a, otherInternal, 2},
        {"other target", &b, internal, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXUIDC local;
        // The first delay is ten seconds and the second 50 ms. If the entry were kept rather than
        // retimed, its due time would lie near before + 10 and fail the upper limit of before + 1.
        local.addTimer(&a, internal, 10000);
        double before = osTimeNow();
        local.addTimer(c.secondTarget, c.secondName, 50);
        ASSERT_EQ(local.pendingCount(), c.expectedEntries);
        if (c.expectedEntries == 1) {
            EXPECT_GE(local.pendingAt(0).due, before + 0.05);
            EXPECT_LT(local.pendingAt(0).due, before + 1.0);
            // Id 0 marks an entry as a timer; ids of script messages start at 1.
            EXPECT_EQ(local.pendingAt(0).id, 0u);
        }
    }
}

TEST_F(UIDC, TimerDelayIsNotCutToSixteenBits) {
    Recorder a;
    double before = osTimeNow();
    // 70000 ms does not fit in 16 bits. Cut down it would become 70000 - 65536 = 4464 ms, and the
    // message would be due after about 4.5 seconds instead of 70.
    dc.addTimer(&a, internal, 70000);
    ASSERT_EQ(dc.pendingCount(), 1u);
    EXPECT_GE(dc.pendingAt(0).due - before, 70.0);
    EXPECT_LT(dc.pendingAt(0).due - before, 71.0);
}

// Lets a test set due times exactly.
struct OpenDC : CXUIDC {
    CXPendingMessage &entry(size_t index) { return pending[index]; }
};

TEST_F(UIDC, EqualDueTimesGoInQueueOrderOnePerPass) {
    for (bool timerFirst : {true, false}) {
        SCOPED_TRACE(timerFirst ? "timer queued first" : "script message queued first");
        OpenDC local;
        Recorder r;
        // Both entries get this very same value, one second in the past, so nothing but their
        // place in the queue can decide which goes first.
        double due = osTimeNow() - 1.0;
        if (timerFirst) {
            local.addTimer(&r, internal, 0);
            local.entry(0).due = due;
            local.addMessage(&r, "scripted", due, nullptr);
        } else {
            local.addMessage(&r, "scripted", due, nullptr);
            local.addTimer(&r, internal, 0);
            local.entry(1).due = due;
        }
        double now = osTimeNow();
        double wake = now + 100;
        local.sendDueMessages(now, wake, true);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].message, timerFirst ? "internal" : "scripted");
        // The wake time was 100 seconds ahead. One message went out and the other is still due, so
        // the wake time is pulled back to now and the caller makes another pass without sleeping.
        EXPECT_EQ(wake, now) << "a second due message brings the wait back at once";

        local.sendDueMessages(now, wake, true);
        EXPECT_EQ(messagesOf(r), (std::vector<std::string>{timerFirst ? "internal" : "scripted",
                                                           timerFirst ? "scripted" : "internal"}));
        EXPECT_EQ(local.pendingCount(), 0u);
    }
}

TEST_F(UIDC, WakeTimeFollowsTheEarliestEntry) {
    Recorder r;
    double now = osTimeNow();
    dc.addMessage(&r, "late", now + 5.0, nullptr);
    dc.addMessage(&r, "soon", now + 2.0, nullptr);
    struct Case {
        double wakeIn;
        double expectedIn;
    } cases[] = {{10.0, 2.0}, {1.0, 1.0}};
    for (const Case &c : cases) {
        // A fresh copy for each call keeps now as the fixed base that the entries and the expected
        // values are counted from.
        double n = now;
        double wake = now + c.wakeIn;
        dc.sendDueMessages(n, wake, true);
        EXPECT_DOUBLE_EQ(wake, now + c.expectedIn);
    }
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(dc.pendingCount(), 2u);
}

TEST_F(UIDC, WithoutDispatchIdleIsHeldBackAndScriptMessagesWait) {
    struct Case {
        uint32_t rate;
        // idleRate is in milliseconds and the hold in seconds, so 200 gives 0.2. A rate of 0 is
        // held for one millisecond, which keeps the wait from waking over and over with no pause.
        double expectedHold;
    } cases[] = {{200, 0.2}, {0, 0.001}};  // a zero rate must not spin
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        idleRate = c.rate;
        CXUIDC local;
        Recorder r;
        // The idle timer is due at once and "scripted" is a second overdue, so both could go out
        // in this pass if dispatching were allowed.
        local.addTimer(&r, idle, 0);
        local.addMessage(&r, "scripted", osTimeNow() - 1.0, nullptr);
        local.addMessage(&r, "later", osTimeNow() + 0.0001, nullptr);

        double now = osTimeNow();
        double wake = now + 100;
        local.sendDueMessages(now, wake, false);
        EXPECT_TRUE(r.calls.empty());
        ASSERT_EQ(local.pendingCount(), 3u);
        // The idle entry is not removed but given a new due time. The wake time follows that entry
        // even though "scripted" is overdue; otherwise the overdue message, which may not be sent
        // now, would keep the wait from sleeping.
        EXPECT_NEAR(local.pendingAt(0).due, now + c.expectedHold, 1e-9);
        EXPECT_DOUBLE_EQ(wake, local.pendingAt(0).due) << "script entries do not set the wake";

        // The same now is used again, so the idle entry, just moved past it, is not yet due.
        // "scripted" has the earliest due time and is the one message this pass sends.
        local.sendDueMessages(now, wake, true);  // dispatching sends the earliest
        EXPECT_EQ(messagesOf(r), (std::vector<std::string>{"scripted"}));
    }
}

TEST_F(UIDC, WithoutDispatchOtherInternalTimersStillFire) {
    Recorder r;
    dc.addTimer(&r, internal, 0);
    dc.addMessage(&r, "scripted", osTimeNow() - 1.0, nullptr);
    // The first pass sends the timer past the overdue script message. The second finds no timer
    // left and sends nothing, so the script entry with id 1 stays queued.
    pass(false);
    EXPECT_EQ(messagesOf(r), (std::vector<std::string>{"internal"}));
    pass(false);
    EXPECT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(queuedIds(dc), (std::vector<uint32_t>{1}));
}

TEST_F(UIDC, CancelById) {
    Recorder r;
    struct Case {
        const char *label;
        uint32_t id;
        std::vector<uint32_t> left;
    } cases[] = {
        {"middle id", 2, {0, 1, 3}},
        {"unknown id", 9, {0, 1, 2, 3}},
        {"zero never cancels timers", 0, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXUIDC local;
        local.addTimer(&r, internal, 1000);
        for (const char *m : {"a", "b", "c"}) local.addMessage(&r, m, osTimeNow() + 10, nullptr);
        local.cancelMessage(c.id);
        EXPECT_EQ(queuedIds(local), c.left);
    }
}

TEST_F(UIDC, CancelByTargetAndMessage) {
    Recorder a(1), b(2);
    struct Case {
        const char *label;
        CXObject *target;
        bool onlyInternal;
        std::vector<CXObject *> leftTargets;
    } cases[] = {
        {"all of a", &a, false, {&b, &b}},
        {"internal of a", &a, true, {&b, &a, &b}},
        {"all of b", &b, false, {&a, &a}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXUIDC local;
        local.addTimer(&a, internal, 1000);
        local.addTimer(&b, internal, 1000);
        local.addMessage(&a, "x", osTimeNow() + 10, chainOf({"p"}));
        local.addMessage(&b, "y", osTimeNow() + 10, nullptr);
        // A null message name matches all entries of the target. A given name is the same pointer
        // the timer was queued with.
        local.cancelMessages(c.target, c.onlyInternal ? internal : nullptr);
        std::vector<CXObject *> left;
        for (size_t i = 0; i < local.pendingCount(); ++i) left.push_back(local.pendingAt(i).target);
        EXPECT_EQ(left, c.leftTargets);
    }
}

TEST_F(UIDC, ListPendingMessagesShowsOnlyMessagesWithIds) {
    Recorder a(7), b(8);
    // Starts with old content to show that the list replaces the string rather than adding to it,
    // even when nothing is pending.
    std::string out = "stale";
    dc.listPendingMessages(out);
    EXPECT_EQ(out, "");

    dc.addMessage(&a, "hello", 1000.5, nullptr);
    dc.addTimer(&a, internal, 0);
    dc.addMessage(&b, "bye", 2000.0, nullptr);
    dc.addMessage(&b, "fine", 3000.123456, nullptr);
    dc.listPendingMessages(out);
    // Each line is id, due time, message and the target's long id. Times are written without
    // trailing zeros (2000, not 2000.0), lines are parted by a newline with none after the last,
    // and the timer between the messages neither appears nor uses up an id.
    EXPECT_EQ(out, "1,1000.5,hello," + a.getLongId() + "\n2,2000,bye," + b.getLongId() +
                       "\n3,3000.123456,fine," + b.getLongId());
}

TEST_F(UIDC, QueuedIdsGoToTheResultButDelayedOnesDoNot) {
    Recorder r;
    struct Step {
        bool delayed;
        const char *result;  // after the step
    } steps[] = {{false, "1"}, {false, "2"}, {true, "kept"}, {false, "4"}};
    for (const Step &step : steps) {
        // Set again before each step, so an untouched result can be told from one that was
        // written. The delayed message still takes id 3, which is why the next queued one reports
        // 4.
        resultVariable->setText("kept");
        if (step.delayed)
            EXPECT_EQ(dc.delayMessage(&r, "c", std::nullopt, std::nullopt), 2);  // its index
        else
            EXPECT_EQ(std::to_string(dc.addMessage(&r, "m", 0, nullptr)), step.result);
        EXPECT_EQ(resultText(), step.result);
    }
    EXPECT_EQ(queuedIds(dc), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(UIDC, DelayMessageParameters) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt first, second;
        std::vector<std::string> expected;
    } cases[] = {
        {std::nullopt, std::nullopt, {}},
        {Opt("sock"), std::nullopt, {"sock"}},
        {Opt("sock"), Opt(std::string("da\0ta", 5)), {"sock", std::string("da\0ta", 5)}},
        {std::nullopt, Opt("orphan"), {}},  // a second only after a first
    };
    Recorder r;
    for (const Case &c : cases) {
        double before = osTimeNow();
        int64_t index = dc.delayMessage(&r, "socketData", c.first, c.second);
        // delayMessage answers the entry's place in the queue, not its id, and new entries go to
        // the end.
        ASSERT_EQ(index, int64_t(dc.pendingCount() - 1));
        EXPECT_GE(dc.pendingAt(size_t(index)).due, before);
        EXPECT_EQ(chainTexts(dc.pendingAt(size_t(index)).parameters), c.expected);
    }
}

TEST_F(UIDC, NullTargetsAreRefused) {
    // Refusal is told by different values: addMessage answers 0, which is no valid message id,
    // while delayMessage answers -1, since 0 is a valid index.
    EXPECT_EQ(dc.addMessage(nullptr, "x", 0, chainOf({"freed", "too"})), 0u);
    EXPECT_EQ(dc.delayMessage(nullptr, "x", std::string("p"), std::nullopt), -1);
    dc.addTimer(nullptr, internal, 0);
    EXPECT_EQ(dc.pendingCount(), 0u);
}

TEST_F(UIDC, QueueGrowsPastSixteenBitsInOrder) {
    Recorder r;
    const uint32_t n = 70000;
    for (uint32_t i = 0; i < n; ++i) dc.addMessage(&r, "m", 5000.0 + i, nullptr);
    ASSERT_EQ(dc.pendingCount(), size_t(n));
    // Id 65537 sits at index 65536, just past the 16-bit range. After the removal index 65535
    // still holds id 65536, index 65536 holds id 65538, and the last index, 69998, holds id 70000.
    // An id or index cut to 16 bits would hit the wrong entry.
    dc.cancelMessage(65537);
    ASSERT_EQ(dc.pendingCount(), size_t(n - 1));
    EXPECT_EQ(dc.pendingAt(65535).id, 65536u);
    EXPECT_EQ(dc.pendingAt(65536).id, 65538u);
    EXPECT_EQ(dc.pendingAt(n - 2).id, n);

    std::string out;
    dc.listPendingMessages(out);
    // Starts at 1 because the last line of the list has no newline after it.
    size_t lines = 1;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, size_t(n - 1));
}

TEST_F(UIDC, HandlerMayCancelAndQueueWhileItsMessageRuns) {
    Recorder r;
    std::vector<std::string> seenAfterCancel;
    r.action = [&](Recorder &self, CXArgNode *parameters) {
        // The delivery of "again" makes calls.size() 2 and stops here. Without this check each
        // delivery would queue another.
        if (self.calls.size() > 1) return;
        // Removes "second", which is still queued for the same target. The running message has
        // already left the queue, so its parameters stay readable on the next line.
        dc.cancelMessages(&self);
        seenAfterCancel = chainTexts(parameters);  // still ours, not freed
        dc.addMessage(&self, "again", 0, chainOf({"z"}));
    };
    dc.addMessage(&r, "first", 0, chainOf({"p1", "p2"}));
    dc.addMessage(&r, "second", 0, nullptr);
    pass(true);
    EXPECT_EQ(seenAfterCancel, (std::vector<std::string>{"p1", "p2"}));
    // Ids are not used again: 1 was delivered and 2 cancelled, yet the new message gets 3.
    EXPECT_EQ(queuedIds(dc), (std::vector<uint32_t>{3}));
    pass(true);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].message, "again");
    EXPECT_EQ(r.calls[1].parameters, (std::vector<std::string>{"z"}));
}

TEST_F(UIDC, LockStateIsResetForAndRestoredAfterATimerMessage) {
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "messages locked outside" : "messages unlocked outside");
        CXUIDC local;
        Recorder r;
        // Leaves both locks changed, as a script might. The sender has to save the values before
        // the delivery and put them back afterwards, or one handler could block messages or the
        // screen for everything that follows.
        r.action = [](Recorder &, CXArgNode *) {
            lockMessages = true;
            lockScreenCount = 3;
        };
        lockMessages = outer;
        lockScreenCount = 0;
        local.addTimer(&r, internal, 0);
        double now = osTimeNow();
        double wake = now + 1;
        local.sendDueMessages(now, wake, true);
        ASSERT_EQ(r.calls.size(), 1u);
        // Holds for the outer locked case as well: the handler starts unlocked whatever the state
        // around it.
        EXPECT_FALSE(r.calls[0].lockMessagesSeen);
        EXPECT_EQ(lockMessages, outer);
        EXPECT_EQ(lockScreenCount, 0);
    }
}

// Signals.

TEST_F(UIDC, SignalsBecomeMessagesToTheCurrentCard) {
    Recorder card;
    signalCard = &card;
    signalTarget = currentSignalCard;
    // Each counter slot gives as many messages as its count, with the slot index plus one as the
    // parameter. Counts of 3 and 1 therefore give 1, 1, 1, 2, and both counters end at zero.
    signalCounts[0] = 3;
    signalCounts[1] = 1;
    dc.handleSignals();
    ASSERT_EQ(signalsSent.size(), 4u);
    const char *expected[] = {"1", "1", "1", "2"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(signalsSent[i].target, &card);
        EXPECT_EQ(signalsSent[i].message, "signal");
        EXPECT_EQ(signalsSent[i].parameters, (std::vector<std::string>{expected[i]}));
    }
    EXPECT_EQ(int(signalCounts[0]), 0);
    EXPECT_EQ(int(signalCounts[1]), 0);
}

TEST_F(UIDC, SignalsWithoutACardAreDropped) {
    for (bool hookSet : {false, true}) {
        // Covers both ways of having no card: no hook at all, and a hook that answers null because
        // SetUp cleared signalCard. The counts are cleared all the same, so old signals do not
        // reach a card that appears later.
        signalTarget = hookSet ? currentSignalCard : nullptr;  // hook answers null
        signalCounts[0] = 2;
        signalCounts[1] = 2;
        dc.handleSignals();
        EXPECT_TRUE(signalsSent.empty());
        EXPECT_EQ(int(signalCounts[0]), 0);
        EXPECT_EQ(int(signalCounts[1]), 0);
    }
}

// The wait.

TEST_F(UIDC, WaitReturnsAtItsDeadline) {
    struct Case {
        double seconds;
        double atLeast;
    } cases[] = {{0.05, 0.05}, {0.0, 0.0}, {-3.0, 0.0}};
    // A negative time acts like zero. The millisecond allowed below the limit covers clock
    // rounding, and the half second above it leaves room for a busy machine.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        double start = osTimeNow();
        EXPECT_FALSE(dc.wait(c.seconds, true, false));
        double elapsed = osTimeNow() - start;
        EXPECT_GE(elapsed, c.atLeast - 1e-3);
        EXPECT_LT(elapsed, c.atLeast + 0.5);
    }
}

TEST_F(UIDC, ZeroWaitSendsAtMostOneMessage) {
    Recorder r;
    dc.addMessage(&r, "a", 0, nullptr);
    dc.addMessage(&r, "b", 0, nullptr);
    // After "a" the wake time is pulled back to now because "b" is due, but the deadline has
    // passed as well, so the wait ends after one pass.
    EXPECT_FALSE(dc.wait(0, true, false));
    EXPECT_EQ(messagesOf(r), (std::vector<std::string>{"a"}));
}

TEST_F(UIDC, WaitFiresTimersAsTheyFallDue) {
    Recorder r;
    dc.addTimer(&r, internal, 20);
    dc.addMessage(&r, "scripted", osTimeNow() + 0.03, nullptr);
    double start = osTimeNow();
    // The timer falls due after 20 ms and the script message after 30 ms, both well inside this
    // wait. Firing the timer does not end it: the full 0.2 seconds must still pass. The script
    // message stays queued for the next wait, which may dispatch.
    EXPECT_FALSE(dc.wait(0.2, false, false));  // without dispatch: timers only
    EXPECT_EQ(messagesOf(r), (std::vector<std::string>{"internal"}));
    EXPECT_GE(osTimeNow() - start, 0.2 - 1e-3);
    EXPECT_FALSE(dc.wait(0.1, true, false));
    EXPECT_EQ(messagesOf(r), (std::vector<std::string>{"internal", "scripted"}));
}

TEST_F(UIDC, WaitEndsEarlyOnQuitOrBreak) {
    struct Case {
        const char *label;
        std::function<void()> handler;
        // The result tells the two endings apart: true asks the caller to quit, while a break ends
        // the wait early with false, just as a timeout does.
        bool expected;
    } cases[] = {
        {"quit", [] { quitRequested = true; }, true},
        {"modal stack closed", [this] { dc.setWaitBreak(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        quitRequested = false;
        Recorder r;
        r.action = [&c](Recorder &, CXArgNode *) { c.handler(); };
        dc.addTimer(&r, internal, 20);
        double start = osTimeNow();
        EXPECT_EQ(dc.wait(5.0, true, false), c.expected);
        EXPECT_LT(osTimeNow() - start, 2.0);
        EXPECT_EQ(r.calls.size(), 1u);
    }
}

TEST_F(UIDC, NestedWaitInsideATimerMessage) {
    Recorder outer(1), inner(2);
    // The outer wait asks for 0.01 seconds but is held inside this handler for 0.05. The second
    // timer, due after 10 ms, is therefore delivered by the inner wait, and exactly once.
    outer.action = [this](Recorder &, CXArgNode *) { dc.wait(0.05, true, false); };
    dc.addTimer(&outer, internal, 0);
    dc.addTimer(&inner, internal, 10);
    EXPECT_FALSE(dc.wait(0.01, true, false));
    EXPECT_EQ(outer.calls.size(), 1u);
    EXPECT_EQ(inner.calls.size(), 1u) << "the inner wait serves the queue too";
    EXPECT_EQ(dc.pendingCount(), 0u);
}

// The poll.

TEST_F(UIDC, PollReportsAReadyDisplayConnection) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // One byte waiting in the pipe makes its read end ready at once, so it can play the part of a
    // display connection.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    struct Case {
        const char *label;
        bool withoutUi;
        int fd;
        int expected;
    } cases[] = {
        {"readable connection", false, fds[0], 1},
        {"ignored without user interface", true, fds[0], 0},
        {"descriptor beyond an fd_set", false, FD_SETSIZE + 10, 0},
        {"no connection", false, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        noUiMode = c.withoutUi;
        EXPECT_EQ(pollIO(0.01, c.fd), c.expected);
    }
    close(fds[0]);
    close(fds[1]);
}

TEST_F(UIDC, PollBlocksForItsTimeout) {
    struct Case {
        double seconds;
        double atLeast;
    } cases[] = {{0.03, 0.03}, {-1.0, 0.0}};
    for (const Case &c : cases) {
        double start = osTimeNow();
        // With no descriptor to watch, the poll serves as a plain sleep. A negative timeout
        // returns at once rather than blocking for good.
        EXPECT_EQ(pollIO(c.seconds, -1), 0);
        double elapsed = osTimeNow() - start;
        EXPECT_GE(elapsed, c.atLeast - 1e-3);
        EXPECT_LT(elapsed, c.atLeast + 0.5);
    }
}

// The plain device.

TEST_F(UIDC, PlainDeviceAcceptsEveryDrawingCall) {
    // Goes through the base class, as drawing code would. The drawing calls have no result to
    // check; the test is that each can be made and returns.
    CXDC &d = dc;
    CXRect r{1, 2, 30, 40};
    CXPoint pts[3] = {{0, 0}, {5, 5}, {9, 0}};
    CXSegment seg[1] = {{0, 0, 3, 3}};
    uint8_t dashes[2] = {2, 2};
    d.beginCard(r);
    d.setClip(r);
    d.setFont("Helvetica", 12, 0, nullptr);
    d.setForeground(d.getBlack());
    d.setBackground(d.getBackground());
    d.setDashes(0, dashes, 2);
    d.setFillStyle(2, 0, 0, 0);
    d.setLineAttributes(0, 1, 1, 0);
    d.drawLine(0, 0, 10, 10);
    d.drawLines(pts, 3);
    d.drawSegments(seg, 1);
    d.drawText(3, 12, "hi", 2, nullptr, true);
    d.drawRect(r);
    d.fillRect(r);
    d.fillRects(&r, 1);
    d.fillPolygon(pts, 3);
    d.drawRoundRect(r, 4);
    d.fillRoundRect(r, 4);
    d.drawArc(r, 0, 90);
    d.fillArc(r, 90, -45);
    d.drawImage(0, 1, 0, 0, 5, 5, 1, 1, 1, 3);
    d.drawEps(0, 0, 0, 1, 1, 0, 0, "", "%!", 2, "", 0, "Courier", 10, 0, nullptr, r);
    d.drawPict(nullptr, r, r);
    d.clearClip();
    d.endCard();
    EXPECT_TRUE(d.wantsCardBorders());
    // The width is 1 whatever the text, here nine characters, so layout code gets a usable number
    // without any font.
    EXPECT_EQ(d.textWidth(nullptr, "wide text", 9), 1);
    EXPECT_EQ(d.getDepth(), 1);
}

TEST_F(UIDC, PlainDeviceSelectionIsAFreshEmptyText) {
    // Each call hands the caller a buffer of its own, even for empty text, so callers need no null
    // check and may free it through the pointer.
    std::unique_ptr<char[]> a = dc.getSelection(0, false);
    std::unique_ptr<char[]> b = dc.getSelection(0, true);
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a.get(), "");
    EXPECT_NE(a.get(), b.get());
    std::unique_ptr<char[]> given(new char[4]{'a', 'b', 'c', '\0'});
    EXPECT_FALSE(dc.setSelection(0, false, std::move(given)));  // freed, not owned
}

TEST_F(UIDC, CreateImageGeometry) {
    struct Case {
        uint16_t depth, width, height;
        // Rows are padded to whole 32-bit units: the row's bits are rounded up to a multiple of
        // 32. A width of 33 at depth 1 needs 33 bits and takes 64, or 8 bytes; 17 pixels at depth
        // 2 need 34 bits and also take 8; a width of 0 takes none.
        uint32_t bytesPerLine;
    } cases[] = {
        {1, 33, 2, 8}, {2, 17, 1, 8}, {8, 5, 3, 8}, {16, 3, 1, 8}, {24, 1, 1, 4}, {32, 3, 2, 12},
        {8, 0, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth * 1000 + c.width);
        CXDeviceImage *image = dc.createImage(c.depth, c.width, c.height, true, 0xa5, true, true);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(image->bitsPerPixel, c.depth);
        EXPECT_EQ(image->dataSize, size_t(c.bytesPerLine) * c.height);
        EXPECT_EQ(image->format, CXDeviceImage::Z_PIXMAP);
        EXPECT_EQ(image->byteOrder, CXDeviceImage::MSB_FIRST);
        // The fill value reaches each byte of the buffer, the row padding included.
        for (size_t i = 0; i < image->dataSize; ++i) ASSERT_EQ(image->data[i], 0xa5);
        dc.destroyImage(image);
    }
    EXPECT_EQ(dc.createImage(0, 4, 4, false, 0, false, true), nullptr);
    EXPECT_EQ(dc.createImage(33, 4, 4, false, 0, false, true), nullptr);
    dc.destroyImage(nullptr);
}

TEST_F(UIDC, CopyAndReadBackImages) {
    CXDeviceImage *image = dc.createImage(8, 3, 2, true, 0, false, true);
    ASSERT_NE(image, nullptr);
    // A row is 3 bytes padded to 4, so the buffer has 8 bytes, filled with 0, 17, 34 and so on up
    // to 119. All differ, so a misplaced byte would show.
    for (size_t i = 0; i < image->dataSize; ++i) image->data[i] = uint8_t(i * 17);
    image->bitOrder = CXDeviceImage::LSB_FIRST;
    for (bool invert : {false, true}) {
        CXDeviceImage *copy = dc.copyImage(image, invert);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->width, 3);
        EXPECT_EQ(copy->height, 2);
        EXPECT_EQ(copy->bitOrder, CXDeviceImage::LSB_FIRST);
        ASSERT_EQ(copy->dataSize, image->dataSize);
        // Separate buffers matter because both images are destroyed on their own; a shared one
        // would be freed twice.
        EXPECT_NE(copy->data, image->data);
        for (size_t i = 0; i < copy->dataSize; ++i)
            EXPECT_EQ(copy->data[i], invert ? uint8_t(~image->data[i]) : image->data[i]);
        dc.destroyImage(copy);
    }
    dc.destroyImage(image);
    EXPECT_EQ(dc.copyImage(nullptr, false), nullptr);

    // The grab has the requested size and is all zero, with a depth of 8 although getDepth answers
    // 1 for this device.
    CXDeviceImage *grab = dc.getImage(1, 10, 10, 6, 4);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->depth, 8);
    EXPECT_EQ(grab->width, 6);
    EXPECT_EQ(grab->height, 4);
    for (size_t i = 0; i < grab->dataSize; ++i) ASSERT_EQ(grab->data[i], 0);
    dc.destroyImage(grab);
}

TEST_F(UIDC, ImagePixelByBitsPerPixel) {
    uint16_t word = 0xbeef;
    uint32_t dword = 0xdeadbeef;
    struct Case {
        uint16_t depth;
        std::vector<uint8_t> row;  // first row of the image
        int32_t x;
        uint32_t expected;
    } cases[] = {
        {1, {0x40}, 1, 1},  {1, {0x40}, 0, 0},       {2, {0x0c}, 1, 3},
        {2, {0x0c}, 0, 0},  {4, {0x5a}, 0, 0xa},     {4, {0x5a}, 1, 0x5},
        {8, {1, 2, 3}, 2, 3},
        {16, {0, 0, uint8_t(word), uint8_t(word >> 8)}, 1, word},
        {32, {0, 0, 0, 0, 0, 0, 0, 0}, 1, dword},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.depth * 100 + c.x);
        CXDeviceImage *image = dc.createImage(c.depth, 3, 2, true, 0, false, true);
        ASSERT_NE(image, nullptr);
        // 16-bit and 32-bit pixels are read in the host's own byte order, so the value is copied
        // in as it lies in memory. The offset is one pixel, 4 or 2 bytes, which puts it at x = 1.
        if (c.depth == 32) std::memcpy(c.row.data() + 4, &dword, 4);
        if (c.depth == 16) std::memcpy(c.row.data() + 2, &word, 2);
        std::memcpy(image->data, c.row.data(), std::min(c.row.size(), image->dataSize));
        EXPECT_EQ(dc.getImagePixel(image, c.x, 0), c.expected);
        // The second row was left at zero, so a nonzero answer here would mean that y did not step
        // by a full padded row.
        EXPECT_EQ(dc.getImagePixel(image, c.x, 1), 0u);
        dc.destroyImage(image);
    }
}

TEST_F(UIDC, ImagePixelCombinesPlanesAndRefusesBadReads) {
    // Two planes of one-bit pixels: plane 0 gives the high bit.
    CXDeviceImage planes;
    // Plane 1 begins after bytesPerLine * height = 4 bytes. Pixel 0 has its bit set in both planes
    // and reads 3, pixel 1 just in plane 1 and reads 1, pixel 2 in neither. The array lives on the
    // stack, so this record is not passed to destroyImage.
    uint8_t data[8] = {0x80, 0, 0, 0, 0xc0, 0, 0, 0};
    planes.width = 8;
    planes.height = 1;
    planes.depth = 2;
    planes.bitsPerPixel = 1;
    planes.format = CXDeviceImage::XY_PIXMAP;
    planes.bytesPerLine = 4;
    planes.data = data;
    planes.dataSize = sizeof data;
    EXPECT_EQ(dc.getImagePixel(&planes, 0, 0), 3u);
    EXPECT_EQ(dc.getImagePixel(&planes, 1, 0), 1u);
    EXPECT_EQ(dc.getImagePixel(&planes, 2, 0), 0u);

    planes.dataSize = 4;  // the record claims a second plane it does not hold
    // The answer is 0 and not 2: when one plane lies outside the data, the whole pixel is refused
    // rather than built from the planes that fit.
    EXPECT_EQ(dc.getImagePixel(&planes, 0, 0), 0u);

    // Filled with 7 so that a 0 below can come from a refused read but not from the image content.
    // The four points each lie one step outside a different edge.
    CXDeviceImage *image = dc.createImage(8, 4, 4, true, 7, false, true);
    ASSERT_NE(image, nullptr);
    for (auto xy : {std::pair<int, int>{-1, 0}, {0, -1}, {4, 0}, {0, 4}})
        EXPECT_EQ(dc.getImagePixel(image, xy.first, xy.second), 0u);
    EXPECT_EQ(dc.getImagePixel(nullptr, 0, 0), 0u);

    // The buffer was made for depth 8, and just this field is changed. The message must name 24,
    // so the reader goes by bitsPerPixel and not by depth.
    image->bitsPerPixel = 24;
    // The capture has to start before the read that prints, and fetching the text ends it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(dc.getImagePixel(image, 0, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CXImage: ERROR unsupported depth 24\n");
    dc.destroyImage(image);
}

// Argument chains.

TEST_F(UIDC, ArgumentTextsAreOwnedCopies) {
    std::string source = "parameter";
    CXArgNode node{CXTextSpan(source)};
    // Changing the source after the node was made shows that the node took a copy of the
    // characters and not just the span.
    source[0] = 'X';
    EXPECT_EQ(node.getText().view(), "parameter");
    // A part of its own text, as when a value is stored back into its node.
    CXTextSpan own = node.getText();
    // The new text lies inside the old one: skipping 5 characters of "parameter" leaves "eter".
    // setText must therefore copy it before it gives up the old buffer, and own should not be used
    // after this call.
    node.setText(CXTextSpan(own.text + 5, 4));
    EXPECT_EQ(node.getText().view(), "eter");

    CXArgNode *chain = chainOf({"a", "b"});
    // Appending takes a whole chain, not just one node. The second chain then belongs to the
    // first, so one deleteChain call covers all four nodes.
    CXArgNode::appendToChain(chain, chainOf({"c", "d"}));
    EXPECT_EQ(chainTexts(chain), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(CXArgNode::chainLength(chain), 4u);
    CXArgNode::deleteChain(chain);
    CXArgNode::deleteChain(nullptr);
}

} // namespace
