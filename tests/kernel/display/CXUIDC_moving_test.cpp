// Moving objects of the display: placing, stepping along a path, catching
// up lateness, holding under lockMoves, stopping, listing and the
// "moveStopped" message; and the menu bar update.
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXLockState.h"
#include "CXObject.h"
#include "CXOsProcess.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Failure messages show points and rectangles as numbers.
std::ostream &operator<<(std::ostream &out, const CXPoint &p) {
    // These operators stand outside the unnamed namespace because gtest finds them through the
    // namespace of their argument types; moved inside, they would no longer be picked up for its
    // messages.
    return out << "(" << p.x << "," << p.y << ")";
}
std::ostream &operator<<(std::ostream &out, const CXRect &r) {
    return out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

namespace {

// A control as moves see it: keeps its rectangle, records its redraws and
// the messages that reach it.
class Mover : public CXObject {
public:
    Mover(uint32_t newId, CXObject *card, CXRect start) : rect(start) {
        setId(newId);
        setOwner(card);
    }
    ChunkType getType() const override { return CT_BUTTON; }
    const char *getTypeName() const override { return "button"; }
    // Only stores the rectangle and asks for no redraw, so redraws holds just what the moving code
    // requested.
    void setRect(const CXRect &r) override { rect = r; }
    void redrawRect(const CXRect &r, bool) override { redraws.push_back(r); }
    // The name is recorded before onMessage runs, so a handler that starts or stops moves can't
    // disturb the record of its own message.
    ExecStatus handleMessage(uint16_t, CXTextSpan name, CXArgNode *, bool, bool) override {
        messages.emplace_back(name.view());
        if (onMessage) onMessage();
        return ES_NORMAL;
    }
    CXPoint corner() const { return CXPoint{rect.x, rect.y}; }

    CXRect rect;
    std::vector<CXRect> redraws;
    std::vector<std::string> messages;
    std::function<void()> onMessage;
};

// The cast relies on every object moved in these tests being a Mover; another kind of control
// would need its own way to answer.
CXRect rectOfMover(CXObject *control) { return static_cast<Mover *>(control)->rect; }

std::vector<CXStack *> backBuffers;
void recordBackBuffer(CXStack *stack) { backBuffers.push_back(stack); }

// Lets a test read and set the moves' clocks and count flushes.
struct MoveDC : CXUIDC {
    // Gives the first entry of the ring, or null when nothing moves.
    CXMovingList *head() { return movingObjects; }
    void flush() override { ++flushes; }
    int flushes = 0;
};

// The array is returned as a unique_ptr because addMovingObject takes the path over from its
// caller.
std::unique_ptr<CXPoint[]> pathOf(std::initializer_list<CXPoint> points) {
    std::unique_ptr<CXPoint[]> path(new CXPoint[points.size()]);
    size_t i = 0;
    for (const CXPoint &p : points) path[i++] = p;
    return path;
}

class Moving : public ::testing::Test {
protected:
    // The moves read global settings, so each test begins from known ones. The speed is in pixels
    // per second; the sync rate of 9 appears as 0.009 seconds in the wake test.
    void SetUp() override {
        lockStateReset();
        noUiMode = true;
        moveSpeed = 200;
        syncRate = 9;
        moveHooks.getRect = rectOfMover;
        moveHooks.createBackBuffer = recordBackBuffer;
        backBuffers.clear();
    }
    void TearDown() override {
        lockStateReset();
        moveSpeed = 200;
        syncRate = 9;
        moveHooks = CXMoveHooks{};
    }

    // Starts a move and answers the time its first segment began.
    double start(Mover &m, std::initializer_list<CXPoint> points, double duration,
                 bool callerWaits = false) {
        double d = duration;
        EXPECT_TRUE(dc.addMovingObject(&m, pathOf(points), uint16_t(points.size()), d, callerWaits));
        // New entries join at the end of the ring, so the one before the head is the move just
        // added. Tests count time from its start rather than from a clock reading of their own.
        return dc.head() ? listPrev(dc.head())->startTime : 0.0;
    }
    // The wake time is set far ahead and then dropped; only the test of wake times looks at it.
    void step(double at) {
        double wake = at + 100.0;
        dc.stepMovingObjects(at, wake);
    }

    CXStack stack;
    MoveDC dc;
    // A 20 x 10 control: its corner is its centre less (10, 5).
    Mover a{1, &stack, CXRect{0, 0, 20, 10}};
    Mover b{2, &stack, CXRect{0, 0, 20, 10}};
};

TEST_F(Moving, StartPlacesTheCentreOnTheFirstPointAndSetsTheDuration) {
    // The path from (50,60) to (350,460) is 300 across and 400 down, hence 500 pixels long: 2.5
    // seconds at 200 pixels per second and 5 at 100.
    struct Case {
        const char *label;
        double given;
        uint32_t speed;
        double expected;
    } cases[] = {
        {"moveSpeed decides", 0.0, 200, 2.5},  // a 500-pixel path at 200 px/s
        {"negative counts as none", -4.0, 100, 5.0},
        {"given duration kept", 1.25, 200, 1.25},
        {"zero moveSpeed does not divide by zero", 0.0, 0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        moveSpeed = c.speed;
        a.rect = CXRect{7, 7, 20, 10};
        a.redraws.clear();
        double duration = c.given;
        ASSERT_TRUE(dc.addMovingObject(&a, pathOf({{50, 60}, {350, 460}}), 2, duration, false));
        EXPECT_DOUBLE_EQ(duration, c.expected);
        // The centre lies on (50,60), so the corner of the 20 x 10 control is at (40,55).
        EXPECT_EQ(a.corner(), (CXPoint{40, 55}));
        ASSERT_EQ(a.redraws.size(), 1u);
        // The union runs from the old corner (7,7) to the new far corner (60,65), which makes it
        // 53 wide and 58 high.
        EXPECT_EQ(a.redraws[0], (CXRect{7, 7, 53, 58})) << "old and new places together";
        dc.stopMoving(&a, false);
    }
    // One request for each of the four starts, all for the stack that owns the control.
    EXPECT_EQ(backBuffers, std::vector<CXStack *>(4, &stack));
}

TEST_F(Moving, ShortPathsAreRefused) {
    struct Case {
        const char *label;
        CXObject *control;
        bool withPath;
        uint16_t count;
    } cases[] = {
        {"one point", &a, true, 1},
        {"no points", &a, true, 0},
        {"no path", &a, false, 2},
        {"no control", nullptr, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Starts non-zero, since a refused move must also report a duration of 0 and not leave the
        // caller's value standing.
        double duration = 3.0;
        std::unique_ptr<CXPoint[]> path = c.withPath ? pathOf({{1, 1}, {9, 9}}) : nullptr;
        EXPECT_FALSE(dc.addMovingObject(c.control, std::move(path), c.count, duration, false));
        EXPECT_EQ(duration, 0.0);
        EXPECT_FALSE(dc.hasMovingObjects());
        EXPECT_EQ(a.corner(), (CXPoint{0, 0}));
    }
}

TEST_F(Moving, StepsFollowTheSegmentAndEndWithMoveStopped) {
    for (bool callerWaits : {false, true}) {
        SCOPED_TRACE(callerWaits ? "mover waits" : "mover goes on");
        a.messages.clear();
        // 100 pixels right in one second; the corner starts at (-10, -5).
        double t0 = start(a, {{0, 0}, {100, 0}}, 1.0, callerWaits);
        struct Probe {
            double at;
            CXPoint corner;
        } probes[] = {{0.0, {-10, -5}}, {0.255, {15, -5}}, {0.5, {40, -5}}, {0.999, {89, -5}}};
        // Fractions of a pixel are dropped: at 0.255 the centre has gone 25.5 pixels and the
        // corner is at 15, and at 0.999 it is at 89, not yet at the goal of 90.
        for (const Probe &p : probes) {
            step(t0 + p.at);
            EXPECT_EQ(a.corner(), p.corner) << "at " << p.at;
            EXPECT_TRUE(dc.isMoving(&a));
        }
        // The step comes 0.2 seconds late, but the control stops at the goal instead of running 20
        // pixels past it.
        step(t0 + 1.2);
        EXPECT_EQ(a.corner(), (CXPoint{90, -5}));
        EXPECT_FALSE(dc.isMoving(&a));
        // A mover that waits for the end gets no message; otherwise exactly one is sent.
        EXPECT_EQ(a.messages, callerWaits ? std::vector<std::string>{}
                                          : std::vector<std::string>{"moveStopped"});
        step(t0 + 2.0);
        EXPECT_EQ(a.messages.size(), callerWaits ? 0u : 1u) << "sent once";
    }
}

TEST_F(Moving, LatenessIsCaughtUpOnTheNextSegment) {
    // Four 100-pixel segments (a square) in 4 seconds: one second each.
    double t0 = start(a, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 4.0);
    // At 1.75 the second segment is halfway through its shortened half second, so the centre is at
    // (100,50). At 3.5 the second segment ended 1.5 seconds ago: one second uses up the third
    // segment, and the rest shortens the fourth to 0.5. The control is shown at the goal it had
    // been heading for, (100,100), and only the step at 3.75 puts it on the fourth segment at
    // (0,50).
    struct Probe {
        double at;
        CXPoint corner;
        uint16_t segment;
        double duration;
    } probes[] = {
        // Half a second late: the first segment ends at its goal and the
        // second keeps what is left of its second.
        {1.5, {90, -5}, 1, 0.5},
        {1.75, {90, 45}, 1, 0.5},
        // A second and a half late: the third segment is skipped.
        {3.5, {90, 95}, 3, 0.5},
        {3.75, {-10, 45}, 3, 0.5},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.at);
        step(t0 + p.at);
        EXPECT_EQ(a.corner(), p.corner);
        ASSERT_NE(dc.head(), nullptr);
        EXPECT_EQ(dc.head()->segment, p.segment);
        EXPECT_DOUBLE_EQ(dc.head()->duration, p.duration);
    }
    EXPECT_TRUE(a.messages.empty());
    step(t0 + 10.0);
    EXPECT_EQ(a.corner(), (CXPoint{-10, -5}));
    EXPECT_EQ(a.messages, std::vector<std::string>{"moveStopped"});
}

TEST_F(Moving, PathsWithoutLengthEndAtTheNextStep) {
    // A path of length 0 takes no time at speed 200, and at speed 0 the duration would be 0
    // divided by 0; both must end the move normally instead of leaving it in the ring.
    for (uint32_t speed : {200u, 0u}) {
        SCOPED_TRACE(speed);
        moveSpeed = speed;
        a.messages.clear();
        double t0 = start(a, {{30, 30}, {30, 30}, {30, 30}}, 0.0);
        step(t0);
        step(t0 + 0.01);
        EXPECT_FALSE(dc.isMoving(&a));
        EXPECT_EQ(a.corner(), (CXPoint{20, 25}));
        EXPECT_EQ(a.messages, std::vector<std::string>{"moveStopped"});
    }
}

TEST_F(Moving, LockMovesHoldsAndResumesWithoutJumping) {
    double t0 = start(a, {{0, 0}, {100, 0}}, 1.0);
    step(t0 + 0.25);
    EXPECT_EQ(a.corner(), (CXPoint{15, -5}));
    lockMoves = true;
    for (double at : {0.3125, 0.5, 2.0}) {
        step(t0 + at);
        EXPECT_EQ(a.corner(), (CXPoint{15, -5})) << "held at " << at;
    }
    lockMoves = false;
    // Held from the first held step to the last: 1.6875 seconds.
    step(t0 + 2.0625);
    // The start is shifted by the hold, from 0.3125 to 2.0, so 2.0625 - 1.6875 = 0.375 seconds
    // count as travel. That is 37.5 pixels, putting the corner at 27; without the shift the move
    // would already be over.
    EXPECT_EQ(a.corner(), (CXPoint{27, -5}));
    step(t0 + 3.1);
    EXPECT_FALSE(dc.isMoving(&a));
}

TEST_F(Moving, AMoveBegunUnderALongLockStartsWhenReleased) {
    lockMoves = true;
    double t0 = start(b, {{0, 0}, {500, 0}}, 10.0);
    step(t0 + 1.0);           // remembered as the last held step
    dc.stopMoving(&b, false); // nothing moves for a long time
    start(a, {{0, 0}, {100, 0}}, 1.0);
    // Sets the start by hand instead of waiting 50 seconds. It now lies long after the last held
    // step at 1.0.
    dc.head()->startTime = t0 + 50.0;
    // Only the half second since this move began may count as held. Counting from the old held
    // step would shift the start by 49.5 seconds to 99.5, later than the next step, and give a
    // negative travel time.
    step(t0 + 50.5);
    lockMoves = false;
    step(t0 + 50.75);
    EXPECT_EQ(a.corner(), (CXPoint{15, -5})) << "a quarter second of travel, not backwards";
}

TEST_F(Moving, StopAndReplace) {
    struct Case {
        const char *label;
        bool placeAtEnd;
        CXPoint corner;
    } cases[] = {{"stopped where it is", false, {50, -5}}, {"placed at the end", true, {190, 95}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        a.messages.clear();
        // The two seconds are shared out by length over about 241.4 pixels. After half a second
        // the centre has gone some 60 pixels, so the corner is at 50; an equal share for each
        // segment would give 40.
        double t0 = start(a, {{0, 0}, {100, 0}, {200, 100}}, 2.0);
        step(t0 + 0.5);
        dc.stopMoving(&a, c.placeAtEnd);
        EXPECT_EQ(a.corner(), c.corner);
        EXPECT_FALSE(dc.hasMovingObjects());
        // Stopping a move by hand sends no message, even when the control is placed at the end.
        EXPECT_TRUE(a.messages.empty());
    }
    dc.stopMoving(&a, true);  // not moving: nothing happens
    EXPECT_EQ(a.corner(), (CXPoint{190, 95}));

    start(a, {{0, 0}, {100, 0}}, 1.0);
    start(b, {{0, 0}, {100, 0}}, 1.0);
    // The replacement joins the ring as a new entry at the end, which is why b is listed before a
    // below.
    start(a, {{300, 300}, {400, 300}}, 1.0);  // replaces a's first move
    // The old text shows that the list replaces the string and does not append to it; with no
    // moves left it must become empty.
    std::string out = "stale";
    dc.listMovingControls(out);
    EXPECT_EQ(out, b.getLongId() + "\n" + a.getLongId());
    EXPECT_EQ(a.corner(), (CXPoint{290, 295}));
    dc.stopMoving(&b, false);
    dc.listMovingControls(out);
    EXPECT_EQ(out, a.getLongId());
    dc.stopMoving(&a, false);
    dc.listMovingControls(out);
    EXPECT_EQ(out, "");
}

TEST_F(Moving, MoveStoppedHandlersMayStartAndStopMoves) {
    // A local control, so its move has to be out of the ring before the test returns; a's handler
    // sees to that.
    Mover c{3, &stack, CXRect{0, 0, 20, 10}};
    double t0 = start(a, {{0, 0}, {10, 0}}, 0.1);
    start(b, {{0, 0}, {10, 0}}, 0.1);
    start(c, {{0, 0}, {500, 0}}, 10.0);
    // Gives a and b, the first two entries, the same start, so the single step below finds both
    // past their 0.1 seconds and runs both handlers in one pass.
    dc.head()->startTime = listNext(dc.head())->startTime = t0;
    // Removes an entry the step has not reached yet and puts a back with a fresh one, both while
    // the ring is being walked. A walk that kept a pointer to the next entry across the message
    // could land on a freed one.
    a.onMessage = [&] {
        dc.stopMoving(&c, false);  // another entry of the ring
        double d = 0;
        dc.addMovingObject(&a, pathOf({{0, 0}, {0, 200}}), 2, d, false);  // its own again
    };
    // Stops the move that a's handler has just begun and places a at its last point, (0,200), so
    // its corner ends at (-10,195). That stop adds no second message for a.
    b.onMessage = [&] { dc.stopMoving(&a, true); };
    step(t0 + 0.5);
    EXPECT_EQ(a.messages, std::vector<std::string>{"moveStopped"});
    EXPECT_EQ(b.messages, std::vector<std::string>{"moveStopped"});
    EXPECT_FALSE(dc.hasMovingObjects());
    EXPECT_EQ(a.corner(), (CXPoint{-10, 195})) << "b's handler placed a at the end of its new path";
}

TEST_F(Moving, StepsAskForTheNextWakeAndFlushOnlyWhenSomethingMoved) {
    double t0 = start(a, {{0, 0}, {100, 0}}, 1.0);
    // The flush counts add up over the cases. The second step has the same time as the first, so
    // the corner does not change and the count stays at 1.
    struct Case {
        double at;
        double wakeIn;
        double expectedIn;
        int flushes;
    } cases[] = {
        {0.5, 1.0, 0.009, 1},    // lowered to syncRate
        {0.5, 0.004, 0.004, 1},  // an earlier wake is kept; nothing moved
        {0.75, 5.0, 0.009, 2},
    };
    for (const Case &c : cases) {
        double now = t0 + c.at;
        double wake = now + c.wakeIn;
        dc.stepMovingObjects(now, wake);
        EXPECT_DOUBLE_EQ(wake, now + c.expectedIn);
        EXPECT_EQ(dc.flushes, c.flushes);
    }
}

TEST_F(Moving, TheWaitCarriesAMoveToItsEnd) {
    double duration = 0.0;
    moveSpeed = 1000;
    ASSERT_TRUE(dc.addMovingObject(&a, pathOf({{0, 0}, {30, 40}, {30, 0}}), 3, duration, false));
    // The segments are 50 and 40 pixels long, and 90 pixels at 1000 per second take 0.09 seconds,
    // well within the wait of 0.3.
    EXPECT_DOUBLE_EQ(duration, 0.09);
    double began = osTimeNow();
    // No step is called by hand here; the wait itself has to drive the move, and it still lasts
    // its full time after the move has ended.
    EXPECT_FALSE(dc.wait(0.3, false, false));
    EXPECT_GE(osTimeNow() - began, 0.3 - 1e-3);
    EXPECT_FALSE(dc.hasMovingObjects());
    EXPECT_EQ(a.corner(), (CXPoint{20, -5}));
    EXPECT_EQ(a.messages, std::vector<std::string>{"moveStopped"});
    // One redraw comes from placing the control at the start, so at least three more must come
    // from steps during the wait.
    EXPECT_GE(a.redraws.size(), 4u) << "stepped along the way, not only placed at the end";
}

// The menu bar.

std::vector<CXGroup *> rebuilt;
void recordRebuild(CXGroup *group) { rebuilt.push_back(group); }

TEST(Menubar, UpdateRebuildsTheMenubarElseTheDefault) {
    CXGroup groups[2];
    CXGroup *one = &groups[0], *two = &groups[1];
    // The current bar is rebuilt when there is one, and becomes the default only if none is set; a
    // default already there is kept. Without a bar the default is rebuilt, and with neither the
    // hook is not called.
    struct Case {
        const char *label;
        CXGroup *bar, *defaultBar;
        CXGroup *rebuiltGroup, *defaultAfter;
    } cases[] = {
        {"bar becomes the default", one, nullptr, one, one},
        {"bar wins over the default", one, two, one, two},
        {"only a default", nullptr, two, two, two},
        {"neither", nullptr, nullptr, nullptr, nullptr},
    };
    CXUIDC dc;
    rebuildMenubarMenus = recordRebuild;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        menubar = c.bar;
        defaultMenubar = c.defaultBar;
        rebuilt.clear();
        dc.updateMenubar();
        EXPECT_EQ(defaultMenubar, c.defaultAfter);
        EXPECT_EQ(rebuilt, c.rebuiltGroup ? std::vector<CXGroup *>{c.rebuiltGroup}
                                          : std::vector<CXGroup *>{});
    }
    // The globals point at groups local to this test, so they are cleared before those groups are
    // destroyed, and the hook is removed with them.
    menubar = defaultMenubar = nullptr;
    rebuildMenubarMenus = nullptr;
}

} // namespace
