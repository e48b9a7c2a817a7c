// The control base: construction and copies, keyboard focus, pointer
// tracking and its messages, double clicks, the idle timer, margins,
// visibility under the pointer, redraw routing, lookups, placing, and the
// clipboard, deletion and undo of one control.  Redraws are checked in a
// stack window on a private X server, where the card draws through the
// display the engine draws every window with.
#include <gtest/gtest.h>

#include "../../platform/CXOpenScreen.h"

#include "CXControl.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXObjectQueries.h"
#include "CXObjptr.h"
#include "CXOsProcess.h"
#include "CXRecordingDC.h"
#include "CXScreenDC_xlib.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTools.h"
#include "CXTooltip.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A concrete control: draws one filled rect, clones with its copy, and can
// run a hook when a message reaches it (before its script).
class Probe : public CXControl {
public:
    explicit Probe(ChunkType type = CT_BUTTON) : type(type) {}
    // The defaulted copy runs the CXControl copy constructor and also copies onMessage and
    // destroyed, so a clone shares its source's hook and flag until one of them is reassigned.
    Probe(const Probe &other) = default;
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }

    ChunkType getType() const override { return type; }
    const char *getTypeName() const override { return type == CT_FIELD ? "field" : "button"; }
    void draw(CXDC &dc, const CXRect &dirty) override { dc.fillRect(dirty); }
    // Cloning goes through the copy constructor, so clipboard and paste tests get a real Probe
    // back and may cast to it. The object is on the heap, and a test that receives one puts it in
    // owned so that TearDown deletes it.
    CXControl *clone(bool attachIt, uint16_t placement) override {
        Probe *copy = new Probe(*this);
        if (attachIt) copy->attach(placement);
        return copy;
    }
    // The hook runs before the base looks for a handler, so it also sees messages the script does
    // not handle. The span is turned into a std::string first because the hook takes one.
    ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override {
        if (onMessage) onMessage(std::string(name.view()));
        return CXControl::handleMessage(kind, name, parameters, passing, includeBackgrounds);
    }
    // Writes the inherited handler bits directly, so a test can choose a combination whatever the
    // script holds. Tests call it after placed(), which compiles the recording script.
    void setHandlerBits(uint16_t bits) { handlerBits = bits; }
    void setRunningCount(uint32_t n) { runningCount = n; }
    // The offset is the distance from the control's corner to the pointer: with 5,5 and the
    // pointer at 100,60 the control lands at 95,55.
    void setGrabOffset(int16_t x, int16_t y) {
        grabOffsetX = x;
        grabOffsetY = y;
    }

    // Set at construction, so this one class can stand for a button or a field in lookups and
    // deletion messages.
    ChunkType type;
    std::function<void(const std::string &)> onMessage;
    // Set when the control (or a copy made while it was set) is destroyed.
    bool *destroyed = nullptr;
};

// Handlers that append "<label>:<message> <parameters>;" to the global
// trail for each message named.
std::string recordingScript(const std::string &label, const std::vector<std::string> &messages) {
    std::string script;
    for (const std::string &m : messages) {
        // An empty parameter adds neither text nor a space. With label P, mouseMove with 5 and 7
        // leaves "P:mouseMove 5 7;", while focusIn without parameters leaves "P:focusIn;". The
        // tests compare these strings exactly, spaces and semicolons included.
        script += "on " + m + " a, b\n  global trail\n  put \"" + label + ":" + m + "\" after trail\n";
        script += "  if a is not empty then put \" \" & a after trail\n";
        script += "  if b is not empty then put \" \" & b after trail\n";
        script += "  put \";\" after trail\nend " + m + "\n";
    }
    return script;
}

// A message missing here leaves no mark in the trail. keyDown has to stay out: a handler for it
// would take the key, and the test of space, Return and Enter would see no click. Adding a name
// can also lengthen the trails the other tests expect.
const std::vector<std::string> allMessages = {
    "focusIn",        "focusOut",   "mouseEnter",      "mouseLeave",    "mouseMove",     "mouseWithin",
    "mouseStillDown", "idle",       "mouseUp",         "mouseDoubleDown", "mouseDoubleUp", "deleteButton",
    "deleteField",    "newButton",  "selectedObjectChanged"};

// Fixture with a dispatcher, one open stack and one open card, run without a window. SetUp points
// the engine's globals at objects the fixture owns, and TearDown takes them apart in an order that
// keeps each object alive as long as a destructor may still need it.
class Controls : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        stack->open();
        card = new CXCard;
        card->setId(stack->newId());
        stack->addCard(card);
        // The stack goes to the card and sizes it to itself; these cards are
        // larger than a new stack.
        card->setRect(CXRect{0, 0, 400, 300});
        card->open();
        defaultStack = savedDefaultStack = stack;
        // Without a user interface the default stack answers focus queries, which the focus tests
        // below rely on.
        noUiMode = true;
        // The global points at a fixture member, so messages sent with a delay queue up in
        // display, where hasTimer() can find them.
        screen = &display;
        currentTool = T_BROWSE;
        undoLog = new CXUndoLog;
        selection = new CXSelection;
        clipboard = new CXClipStore;
        // Creates the global before any recording script appends to it and drops what an earlier
        // test may have left there.
        findOrCreateGlobalVariable("trail")->clear();
    }
    void TearDown() override {
        // Selection, clipboard and undo log are emptied first, while the controls they refer to
        // still exist. Whatever control the clipboard or the log owns goes here, which is why such
        // a control must have been passed to release() before.
        selection->clear(false);
        clipboard->clear();
        undoLog->clear();
        // The test's controls leave the card and the stack before the test
        // deletes them.
        for (CXControl *c : owned) card->removeControl(c, false);
        // Separate passes take the controls off the card, then off the stack, and only then delete
        // them, so none is deleted while a neighbour in a list still links to it. The lists may
        // also be asked for a control the test has already removed.
        for (CXControl *c : owned) stack->removeControl(c);
        for (CXControl *c : owned) delete c;
        // These go after the controls, because a control's destructor makes the selection and the
        // undo log forget it and so needs them alive. Each global is nulled at once so that later
        // code does not meet a dead pointer.
        delete clipboard;
        clipboard = nullptr;
        delete selection;
        selection = nullptr;
        delete undoLog;
        undoLog = nullptr;
        // The stack deletes its card.
        delete dispatcher;
        dispatcher = nullptr;
        // Nulled after the dispatcher is gone, since destroying a control also makes the display
        // forget its moves.
        screen = nullptr;
        deleteGlobalVariables();
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        // Tests change these globals and may end early on a failed ASSERT, so the defaults are
        // restored here and not only at the end of a test.
        lockMessages = exitToTop = false;
        lockScreenCount = 0;
        showInvisibles = false;
        lookAndFeel = LF_MOTIF;
        controlUnderMouse = nullptr;
        mouseStack = nullptr;
        currentTool = T_BROWSE;
        ScriptTest::TearDown();
    }

    // An open control on the card at rect, recording every message under
    // the label.
    Probe *placed(const char *label, CXRect r, ChunkType type = CT_BUTTON) {
        Probe *p = new Probe(type);
        p->setRect(r);
        // The control joins both lists: the stack's list of its controls and the card's layers.
        // Appending puts it on top, so of two controls placed on the same spot the later one is
        // under the pointer, and the second one placed has layer 2.
        stack->appendControl(p);
        card->appendControl(p, false);
        p->setScript(recordingScript(label, allMessages));
        p->compileScript(false);
        // From here TearDown deletes the control, unless the test hands it over with release().
        owned.push_back(p);
        return p;
    }
    // Hands the control over to whoever owns it now (clipboard, undo log).
    void release(CXControl *c) { owned.erase(std::remove(owned.begin(), owned.end(), c), owned.end()); }
    // The control's layer on the card (1 = bottom); 0 when it is not there.
    uint16_t layerOnCard(CXControl *c) {
        // countControls() counts layers into the variable and returns true once it reaches the
        // control, so the count includes the control itself: with A, P and C placed in that order,
        // P gives 2. When the control is not found, the partial count is ignored.
        uint32_t layer = 0;
        return card->countControls(CT_LAYER, CT_UNDEFINED, c, layer, false) ? layer : 0;
    }
    std::string trail() { return globalText("trail"); }
    // Empties the recording device as well, so that messages and drawing are both counted from the
    // same moment.
    void clearTrail() {
        findOrCreateGlobalVariable("trail")->clear();
        dc.clear();
    }
    bool hasTimer(CXObject *target, const char *name) {
        for (size_t i = 0; i < display.pendingCount(); ++i) {
            const CXPendingMessage &m = display.pendingAt(i);
            // The name is compared as text, since equal message names need not share one pointer.
            if (m.target == target && std::string(m.message) == name) return true;
        }
        return false;
    }

    // The windowless display: it keeps pending messages and moves, which tests read directly. The
    // screen global points here between SetUp and TearDown.
    CXUIDC display;
    // Handed straight to draw calls in tests that need no window; the engine does not reach it
    // through screen.
    CXRecordingDC dc;
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    // Controls that TearDown must unlink and delete. A control belongs here exactly as long as no
    // clipboard, undo log, group or test body is going to delete it.
    std::vector<CXControl *> owned;
};

// The X11 display, noting the card drawing it is asked for as lines of text
// (as the recording device does) and drawing it on the server as well.
class RecordingScreen : public CXScreenDC {
public:
    // One entry for each recorded call, in call order. Coordinates are written as
    // x,y,width,height, the form the expected strings use.
    std::vector<std::string> lines;

    std::string text() const {
        std::string out;
        for (const std::string &line : lines) out += (out.empty() ? "" : "\n") + line;
        return out;
    }
    void clear() { lines.clear(); }
    // The area of the first card drawing (the card fills it with its colour
    // before its controls draw); empty when nothing was drawn.
    std::string firstCardArea() const {
        // Writing i + 1 < size() keeps the look at the next line in range and also holds for an
        // empty list, where size() - 1 would wrap. beginCard names the whole card, so the area is
        // read from the fill after it by cutting the nine characters of "fillRect ": "fillRect
        // 10,10,20,20" gives "10,10,20,20".
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].rfind("beginCard ", 0) == 0 && lines[i + 1].rfind("fillRect ", 0) == 0)
                return lines[i + 1].substr(9);
        return "";
    }

    // Recording comes first, then the real call, so the engine still draws on the server. Just the
    // calls overridden here leave a line; other drawing reaches the server unrecorded, and
    // overriding one more call could change the exact text the redraw tests expect.
    void beginCard(const CXRect &rect) override {
        add("beginCard", rect);
        CXScreenDC::beginCard(rect);
    }
    void endCard() override {
        lines.push_back("endCard");
        CXScreenDC::endCard();
    }
    void setClip(const CXRect &rect) override {
        add("setClip", rect);
        CXScreenDC::setClip(rect);
    }
    void clearClip() override {
        lines.push_back("clearClip");
        CXScreenDC::clearClip();
    }
    void fillRect(const CXRect &rect) override {
        add("fillRect", rect);
        CXScreenDC::fillRect(rect);
    }

private:
    void add(const char *call, const CXRect &r) {
        lines.push_back(std::string(call) + " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                        std::to_string(r.width) + "," + std::to_string(r.height));
    }
};

// The fixture's stack shown in a window of a private server: redraws take
// the stack's own way to the window, and the display records them.
class ControlsInAWindow : public Controls {
protected:
    // The base fixture is built first, then the window is made and given to the stack. The steps
    // before the first use of X must leave window and savedAlarm untouched, since TearDown runs
    // even after a skip.
    void SetUp() override {
        Controls::SetUp();
        // A skip returns from SetUp with window still 0 and savedAlarm still SIG_ERR, which tells
        // TearDown that there is no window to destroy and no signal handler to put back.
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
        ASSERT_TRUE(onScreen.opened);
        // With a display, sending a message arms the engine's interval
        // timer, whose signal the engine's start-up would catch.
        savedAlarm = std::signal(SIGALRM, SIG_IGN);
        // Replaces the windowless display set by the base fixture; from now on pending messages go
        // to this display, so hasTimer(), which reads the other one, is of no use in these tests.
        screen = &onScreen.dc;
        Display *display = onScreen.dc.x().display;
        XSetWindowAttributes attributes{};
        // Override-redirect keeps window managers out of mapping and placing, so the window stays
        // 400 by 300 at the corner, the same size as the card.
        attributes.override_redirect = True;
        window = XCreateWindow(display, onScreen.dc.x().root, 0, 0, 400, 300, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display, window);
        // Waits until the server has handled the creation and the mapping, so the window exists
        // before the stack draws into it. False leaves queued events in place.
        XSync(display, False);
        // With the border flag off, the expected drawings hold just the card's fill and the
        // controls.
        card->setFlag(false, OF_SHOW_BORDER);
        stack->setWindow(CXWindow(window));
        // A new back buffer takes the whole card first.
        stack->updateRect(CXRect{0, 0, 400, 300});
        // Drops the lines of that first full drawing, which would otherwise be found by
        // firstCardArea() in place of the test's own redraw.
        drawn().clear();
    }
    void TearDown() override {
        if (window) {
            // The stack lets go of the window before it is destroyed, so nothing the base TearDown
            // does to the stack can draw into a window that is gone.
            stack->setWindow(0);
            CXWindow gone = CXWindow(window);
            onScreen.dc.destroyWindow(gone);
        }
        Controls::TearDown();
        if (savedAlarm != SIG_ERR) {
            // The timer is stopped before the old handler returns. A SIGALRM arriving after the
            // handler is back would run it, and the default action for that signal ends the
            // process.
            osSetTimer(0);
            std::signal(SIGALRM, savedAlarm);
        }
    }
    RecordingScreen &drawn() { return onScreen.dc; }
    // Hides the base version, which is not virtual; tests built on this fixture therefore clear
    // the messages, the recording device and the window's drawing together.
    void clearTrail() {
        Controls::clearTrail();
        drawn().clear();
    }
    // The pending area of the stack as text; empty when there is none.
    std::string pendingArea() {
        // getPendingRect() returns false when nothing waits, so an empty string means no pending
        // area and not an empty rectangle.
        CXRect area;
        if (!stack->getPendingRect(area)) return "";
        return std::to_string(area.x) + "," + std::to_string(area.y) + "," + std::to_string(area.width) + "," +
               std::to_string(area.height);
    }

    CXOpenScreen<RecordingScreen> onScreen{"400x300x24"};
    Window window = 0;
    // SIG_ERR marks that no handler was replaced. It cannot be confused with a saved handler,
    // whereas a null value could be, because SIG_DFL is usually null.
    void (*savedAlarm)(int) = SIG_ERR;
};

TEST_F(Controls, NewControlsAndCopies) {
    Probe fresh;
    EXPECT_EQ(fresh.getRect(), (CXRect{-1, -1, 128, 32}));
    EXPECT_EQ(fresh.getLeftMargin(), 4);
    EXPECT_EQ(fresh.getBottomMargin(), 4);

    // In the Motif look a focused control's rect includes a border of 2 on each side. The copy
    // drops the focus and the border with it: 10,20,100,30 becomes 12,22,96,26. Unfocused sources
    // and look 3 keep their rect, and in look 3 the copy keeps the focus state too.
    const struct Case {
        uint16_t look;
        bool focused;
        CXRect copyRect;
        bool copyFocused;
    } cases[] = {
        {LF_MOTIF, true, {12, 22, 96, 26}, false},
        {LF_MOTIF, false, {10, 20, 100, 30}, false},
        {3, true, {10, 20, 100, 30}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.look << " focused " << c.focused);
        lookAndFeel = c.look;
        Probe source;
        source.setRect(CXRect{10, 20, 100, 30});
        // The state bit is set directly instead of through takeKeyFocus(), so the source's rect
        // does not grow and the shrinking seen in the copy comes from the copy constructor alone.
        source.setState(c.focused, CS_KEY_FOCUS);
        source.setState(true, CS_SELECTED);
        CXEvalContext margins;
        // Four different values in the order left, top, right, bottom, so that a mixed-up pair of
        // margins would show.
        margins.setText("1,2,3,5");
        ASSERT_EQ(source.setProperty(0, P_MARGINS, margins, "", ""), 1);
        Probe copy(source);
        EXPECT_EQ(copy.getRect(), c.copyRect);
        EXPECT_EQ((copy.getState() & CS_KEY_FOCUS) != 0, c.copyFocused);
        EXPECT_EQ(copy.getState() & CS_SELECTED, 0u) << "a copy is never selected";
        EXPECT_EQ(copy.getLeftMargin(), 1);
        EXPECT_EQ(copy.getTopMargin(), 2);
        EXPECT_EQ(copy.getRightMargin(), 3);
        EXPECT_EQ(copy.getBottomMargin(), 5);
    }
}

// Only the concrete classes draw and clone; the base reports the request.
TEST_F(Controls, BaseDrawAndCloneReportTheRequest) {
    // Overrides nothing, so the calls below reach the base versions of draw and clone.
    struct Bare : CXControl {};
    Bare bare;
    bare.setId(42);
    testing::internal::CaptureStderr();
    bare.draw(dc, CXRect{0, 0, 1, 1});
    EXPECT_EQ(bare.clone(true, PLACE_CENTERED), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Control: ERROR tried to draw control id 42\n"
              "Control: ERROR tried to clone control id 42\n");
    EXPECT_TRUE(dc.lines.empty());
    EXPECT_FALSE(bare.copy(false)) << "no clone, nothing to copy";
    EXPECT_EQ(clipboard->getKind(), CK_EMPTY);
}

TEST_F(Controls, FirstOpenClearsTransientStateAndCloseForgetsThePointer) {
    Probe p;
    // The probe lives on the test's stack, so it gets an owner but is not put in the card's layers
    // or in owned, which would have TearDown delete it.
    p.setOwner(card);
    // Sets bits of both sorts. The first open clears focus, pressed and grabbed, which belong to
    // an interaction in progress, and leaves the other three.
    p.setState(true, CS_NO_MESSAGES | 0x2 | CS_SELECTED | CS_KEY_FOCUS | CS_PRESSED | CS_GRABBED);
    p.open();
    EXPECT_EQ(p.getState(), CS_NO_MESSAGES | 0x2 | CS_SELECTED);
    EXPECT_NE(p.getId(), 0u) << "the first open gives a new id";
    p.setState(true, CS_PRESSED);
    p.open();
    EXPECT_TRUE(p.getState() & CS_PRESSED) << "only the first open clears";
    controlUnderMouse = &p;
    // Opens are counted and this is the first of two closes, yet the pointer reference already
    // goes. The second close below balances the second open.
    p.close();
    EXPECT_EQ(controlUnderMouse, nullptr);
    p.close();
}

TEST_F(ControlsInAWindow, KeyboardFocusTakenAndDropped) {
    // Taking the focus in the Motif look widens the rect by 2 on each side: 10,10,50,20 becomes
    // 8,8,54,24. In look 3 it stays as it is.
    const struct Case {
        uint16_t look;
        CXRect focusedRect;
    } cases[] = {{LF_MOTIF, {8, 8, 54, 24}}, {3, {10, 10, 50, 20}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.look);
        lookAndFeel = c.look;
        Probe *p = placed("B", CXRect{10, 10, 50, 20});
        clearTrail();
        p->takeKeyFocus();
        EXPECT_EQ(trail(), "") << "traversalOn is off";
        EXPECT_FALSE(p->getState() & CS_KEY_FOCUS);

        p->setFlag(true, OF_TRAVERSAL);
        p->takeKeyFocus();
        EXPECT_EQ(trail(), "B:focusIn;");
        EXPECT_TRUE(p->getState() & CS_KEY_FOCUS);
        EXPECT_EQ(p->getRect(), c.focusedRect);
        EXPECT_FALSE(drawn().lines.empty()) << "the focused control is redrawn";

        clearTrail();
        p->dropKeyFocus();
        EXPECT_EQ(trail(), "B:focusOut;");
        EXPECT_EQ(p->getRect(), (CXRect{10, 10, 50, 20}));
        // The redraw has to cover the larger focused rect and not the restored one, or the
        // border's outer 2 pixels would stay on the card.
        EXPECT_EQ(drawn().firstCardArea(), std::to_string(c.focusedRect.x) + "," + std::to_string(c.focusedRect.y) +
                                               "," + std::to_string(c.focusedRect.width) + "," +
                                               std::to_string(c.focusedRect.height))
            << "the card under the focused rect is redrawn at once";

        clearTrail();
        p->dropKeyFocus();
        EXPECT_EQ(trail(), "") << "no focus to drop";

        // The focus is taken again just so that select() has one to drop; the trail is cleared in
        // between to leave out the focusIn.
        p->takeKeyFocus();
        clearTrail();
        p->select();
        EXPECT_EQ(trail(), "B:focusOut;") << "selecting drops the focus";
        EXPECT_TRUE(p->getState() & CS_SELECTED);
    }
}

TEST_F(Controls, EnterAndLeaveMessages) {
    Probe *a = placed("A", CXRect{0, 0, 50, 50});
    Probe *b = placed("B", CXRect{100, 0, 50, 50});
    a->setToolTip("tip of A");
    CXTooltip tip;
    // Declared after tip, so it is destroyed first and the global is back to its old value before
    // the local tip window goes.
    SavedGlobal<CXTooltip *> tipWindow(tooltipWindow, &tip);

    a->onMouseEnter();
    EXPECT_EQ(controlUnderMouse, a);
    EXPECT_STREQ(tip.getTip(), "tip of A");
    // Entering B while A is still recorded as the control under the mouse sends A its mouseLeave
    // first, so enter and leave stay paired even if the caller skipped the leave.
    b->onMouseEnter();
    EXPECT_EQ(trail(), "A:mouseEnter;A:mouseLeave;B:mouseEnter;");
    EXPECT_EQ(controlUnderMouse, b);
    EXPECT_EQ(tip.getTip(), nullptr) << "B has no tool tip";

    clearTrail();
    // A is no longer under the mouse, so onMouseLeave() sends nothing, but it still clears the
    // pressed state and sets the last pointer position to -1,-1.
    a->setState(true, CS_PRESSED);
    a->onMouseLeave();
    EXPECT_EQ(trail(), "") << "A is not under the mouse";
    EXPECT_FALSE(a->getState() & CS_PRESSED);
    EXPECT_EQ(a->getLastMouseX(), -1);
    EXPECT_EQ(a->getLastMouseY(), -1);
    b->onMouseLeave();
    EXPECT_EQ(trail(), "B:mouseLeave;");
    EXPECT_EQ(controlUnderMouse, nullptr);
}

TEST_F(Controls, EnteringSchedulesIdleOnlyForMouseWithinWithoutIdle) {
    // The idle timer also drives mouseWithin. Entering arms it for a control that handles
    // mouseWithin but not idle; with an idle handler, or with neither, entering adds no timer.
    const struct Case {
        uint16_t bits;
        bool scheduled;
    } cases[] = {{0, false}, {HB_MOUSE_WITHIN, true}, {HB_MOUSE_WITHIN | HB_IDLE, false}, {HB_IDLE, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        Probe *p = placed("P", CXRect{0, 0, 10, 10});
        p->setHandlerBits(c.bits);
        p->onMouseEnter();
        EXPECT_EQ(hasTimer(p, "idle"), c.scheduled);
    }
}

TEST_F(Controls, PointerMovesByToolAndState) {
    // The control is 20 wide, so x 5 is inside and x 50 outside. taken is the return value and
    // message tells whether mouseMove was sent; they differ for the brush tool and for the button
    // tool over an unselected control, where the message goes out but the move is not taken. Being
    // disabled matters in the browse tool, not in the pointer tool.
    const struct Case {
        const char *label;
        uint32_t tool;
        uint32_t state;
        int16_t x;
        bool disabled;
        bool visible;
        bool taken;
        bool message;
    } cases[] = {
        {"browse, inside", T_BROWSE, 0, 5, false, true, true, true},
        {"browse, outside", T_BROWSE, 0, 50, false, true, false, false},
        {"browse, outside but pressed", T_BROWSE, CS_PRESSED, 50, false, true, true, true},
        {"browse, disabled", T_BROWSE, 0, 5, true, true, false, false},
        {"pointer, disabled", T_POINTER, 0, 5, true, true, true, true},
        {"hidden", T_BROWSE, 0, 5, false, false, false, false},
        {"button tool, unselected", T_BUTTON, 0, 5, false, true, false, true},
        {"button tool, selected", T_BUTTON, CS_SELECTED, 5, false, true, true, true},
        {"field tool, pressed outside", T_FIELD, CS_PRESSED, 50, false, true, true, true},
        {"brush tool", T_BRUSH, 0, 5, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        currentTool = c.tool;
        Probe *p = placed("P", CXRect{0, 0, 20, 20});
        p->setState(true, c.state);
        p->setFlag(c.disabled, OF_DISABLED);
        p->setFlag(c.visible, OF_VISIBLE);
        clearTrail();
        EXPECT_EQ(p->onMouseMove(c.x, 7), c.taken);
        EXPECT_EQ(trail(), c.message ? "P:mouseMove " + std::to_string(c.x) + " 7;" : "");
    }
}

TEST_F(ControlsInAWindow, AGrabbedControlFollowsThePointer) {
    Probe *p = placed("P", CXRect{10, 10, 20, 20});
    p->setState(true, CS_GRABBED);
    p->setGrabOffset(5, 5);
    clearTrail();
    // The new corner is the pointer less the grab offset: 100 - 5 and 60 - 5.
    EXPECT_TRUE(p->onMouseMove(100, 60));
    EXPECT_EQ(p->getRect(), (CXRect{95, 55, 20, 20}));
    EXPECT_EQ(trail(), "P:mouseMove 100 60;");
    // The area is the union of both places: from 10,10 to the new far corner 115,75, which is 105
    // by 65. One joint redraw erases the old place and draws the new one.
    EXPECT_EQ(drawn().firstCardArea(), "10,10,105,65") << "old and new place redrawn together";
    EXPECT_EQ(p->getLastMouseX(), 100);

    drawn().clear();
    EXPECT_TRUE(p->onMouseMove(100, 60));
    EXPECT_TRUE(drawn().lines.empty()) << "no move, no redraw";

    p->setState(false, CS_GRABBED);
    Probe *other = placed("O", CXRect{200, 200, 10, 10});
    selection->add(p);
    selection->add(other);
    const bool savedGrid = gridEnabled;
    gridEnabled = false;  // the drag follows the pointer exactly
    // The drag starts at 100,60 and the pointer then goes to 110,80, so both selected controls
    // move by 10,20, although the message reaches just one of them.
    selection->startDrag(100, 60);
    p->setState(true, CS_MOVING);
    EXPECT_TRUE(p->onMouseMove(110, 80));
    // Restored before the expectations so that a failed check cannot leave the grid switched off
    // for later tests.
    gridEnabled = savedGrid;
    EXPECT_EQ(p->getRect(), (CXRect{105, 75, 20, 20})) << "moving with the selection drags the selection";
    EXPECT_EQ(other->getRect(), (CXRect{210, 220, 10, 10}));
}

TEST_F(Controls, DoubleClicksByToolAndButton) {
    // result is what both handlers return. Under the lasso, button 1 is not taken while button 3
    // still is. Button 4 is taken without a message, so a true result does not mean that the
    // script heard of the click.
    const struct Case {
        uint32_t tool;
        uint16_t button;
        bool result;
        const char *downTrail;
    } cases[] = {
        {T_BROWSE, 1, true, "P:mouseDoubleDown 1;"},
        {T_POINTER, 1, true, "P:mouseDoubleDown 1;"},
        {T_GRAPHIC, 1, true, "P:mouseDoubleDown 1;"},
        {T_LASSO, 1, false, ""},
        {T_LASSO, 3, true, "P:mouseDoubleDown 3;"},
        {T_BROWSE, 2, true, "P:mouseDoubleDown 2;"},
        {T_BROWSE, 4, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " button " << c.button);
        currentTool = c.tool;
        Probe *p = placed("P", CXRect{0, 0, 20, 20});
        clearTrail();
        EXPECT_EQ(p->onDoubleDown(c.button), c.result);
        EXPECT_EQ(trail(), c.downTrail);
        clearTrail();
        EXPECT_EQ(p->onDoubleUp(c.button), c.result);
        std::string up = c.downTrail;
        // Turns "P:mouseDoubleDown 1;" into "P:mouseDoubleUp 1;". The empty trail is skipped
        // because find() would return npos there and replace() would throw.
        if (!up.empty()) up.replace(up.find("Down"), 4, "Up");
        // The pointer and object tools end a selection click first.
        if (c.button == 1 && (c.tool == T_POINTER || c.tool == T_GRAPHIC)) up = "P:mouseUp 1;" + up;
        EXPECT_EQ(trail(), up);
    }
}

TEST_F(Controls, SpaceReturnAndEnterClickWhenNoHandlerTakesThem) {
    // The keysyms are those of X11 for space, Return, keypad Enter and the letter a. Return and
    // Enter carry the same text, so the keysym is what tells them apart.
    const struct Case {
        const char *text;
        uint32_t keysym;
        bool clicked;
    } cases[] = {
        {" ", 0x20, true}, {"\r", 0xff0d, true}, {"\r", 0xff8d, true}, {"a", 0x61, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keysym);
        Probe *p = placed("P", CXRect{0, 0, 20, 20});
        clearTrail();
        EXPECT_EQ(p->onKeyDown(c.text, c.keysym), c.clicked);
        EXPECT_EQ(trail(), c.clicked ? "P:mouseUp 1;" : "");
    }
    Probe *taker = placed("T", CXRect{0, 0, 20, 20});
    // The keyDown handler is empty and does not pass the message on, so the key counts as handled.
    // mouseUp is still recorded, so a click sent by mistake would show in the trail.
    taker->setScript("on keyDown\nend keyDown\n" + recordingScript("T", {"mouseUp"}));
    clearTrail();
    EXPECT_TRUE(taker->onKeyDown(" ", 0x20));
    EXPECT_EQ(trail(), "") << "a handled key is no click";
}

TEST_F(Controls, IdleTimerDrivesWithinStillDownAndIdle) {
    // Rows pair handler bits with the state they need: mouseWithin wants the pointer inside,
    // mouseStillDown wants the pressed state, idle wants neither. The order within, still down,
    // idle is part of the check. Under the pointer tool no message is sent, but the timer is armed
    // again.
    const struct Case {
        const char *label;
        uint16_t bits;
        bool inside;
        bool pressed;
        uint32_t tool;
        const char *trail;
        bool rearmed;
    } cases[] = {
        {"within, inside", HB_MOUSE_WITHIN, true, false, T_BROWSE, "P:mouseWithin;", true},
        {"within, outside", HB_MOUSE_WITHIN, false, false, T_BROWSE, "", false},
        {"still down, pressed", HB_MOUSE_STILL_DOWN, false, true, T_BROWSE, "P:mouseStillDown;", true},
        {"still down, released", HB_MOUSE_STILL_DOWN, false, false, T_BROWSE, "", false},
        {"all three", HB_MOUSE_WITHIN | HB_MOUSE_STILL_DOWN | HB_IDLE, true, true, T_BROWSE,
         "P:mouseWithin;P:mouseStillDown;P:idle;", true},
        {"pointer tool: silent but armed", HB_IDLE | HB_MOUSE_WITHIN, true, false, T_POINTER, "", true},
        {"no handlers", 0, true, true, T_BROWSE, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        currentTool = c.tool;
        Probe *p = placed("P", CXRect{0, 0, 20, 20});
        p->open();
        p->setHandlerBits(c.bits);
        // Gives the control its last pointer position, 5 inside or 50 outside its width of 20. The
        // pressed state is set afterwards, because a pressed control also takes moves outside
        // itself.
        p->onMouseMove(c.inside ? 5 : 50, 5);
        p->setState(c.pressed, CS_PRESSED);
        clearTrail();
        // The timer message is delivered by hand, so a pending idle found below shows that the
        // control armed itself again.
        EXPECT_EQ(p->onTimer(CXTextSpan("idle"), nullptr), ES_NORMAL);
        EXPECT_EQ(trail(), c.trail);
        EXPECT_EQ(hasTimer(p, "idle"), c.rearmed);
    }
    Probe *closed = placed("C", CXRect{0, 0, 20, 20});
    while (closed->getOpenCount()) closed->close();
    // The handler bit alone would keep the timer going, so the silence and the missing timer below
    // come from the control being closed.
    closed->setHandlerBits(HB_IDLE);
    clearTrail();
    closed->onTimer(CXTextSpan("idle"), nullptr);
    EXPECT_EQ(trail(), "");
    EXPECT_FALSE(hasTimer(closed, "idle")) << "a closed control's idle is not armed again";
}

TEST_F(Controls, TheDisplayFiresTheIdleTimerAgainAndAgain) {
    // With a rate of 0 the timer armed again in one pass is already due in the next.
    SavedGlobal<uint32_t> rate(idleRate, 0);
    Probe *p = placed("P", CXRect{0, 0, 20, 20});
    p->setHandlerBits(HB_MOUSE_WITHIN);
    // The move records a position inside the control, which mouseWithin depends on, and entering
    // then arms the first timer.
    p->onMouseMove(5, 5);
    p->onMouseEnter();
    clearTrail();
    for (int pass = 0; pass < 2; ++pass) {
        // A time far later than that of the pending timer makes it due. The second pass sends a
        // message only if the first one armed the timer again.
        double now = 1e300, wake = 1e300;
        display.sendDueMessages(now, wake, true);
    }
    EXPECT_EQ(trail(), "P:mouseWithin;P:mouseWithin;");
    EXPECT_TRUE(hasTimer(p, "idle"));
}

TEST_F(ControlsInAWindow, MarginProperties) {
    // One number sets all four margins and four numbers set left, top, right, bottom; any other
    // count fails. Reading gives a single number when the four are equal, so "7" reads back as
    // "7". A refused value, such as 40000 or three numbers, reports 317 and leaves the default of
    // 4 everywhere.
    const struct Case {
        PropertyCode code;
        const char *value;
        bool ok;
        const char *margins;  // left, top, right, bottom afterwards
        const char *read;     // the margins property afterwards
    } cases[] = {
        {P_MARGINS, "4,2,4,2", true, "4 2 4 2", "4,2,4,2"},
        {P_MARGINS, "7", true, "7 7 7 7", "7"},
        {P_MARGINS, " 1 , 2 ,3, 4", true, "1 2 3 4", "1,2,3,4"},
        {P_LEFTMARGIN, "9", true, "9 4 4 4", "9,4,4,4"},
        {P_BOTTOMMARGIN, "-3", true, "4 4 4 -3", "4,4,4,-3"},
        {P_MARGINS, "abc", false, "4 4 4 4", "4"},
        {P_MARGINS, "1,2,3", false, "4 4 4 4", "4"},
        {P_MARGINS, "1,2,3,40000", false, "4 4 4 4", "4"},
        {P_TOPMARGIN, "40000", false, "4 4 4 4", "4"},
        {P_RIGHTMARGIN, "1,2", false, "4 4 4 4", "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
        exec.clear();
        // A fresh control for each row, so the margins a row does not set show the default 4 and
        // nothing carries over.
        Probe p;
        CXEvalContext value;
        value.setText(c.value);
        EXPECT_EQ(p.setProperty(0, c.code, value, "", ""), c.ok ? 1 : 0);
        EXPECT_EQ(codesOf(exec), c.ok ? "" : "317");
        const std::string margins = std::to_string(p.getLeftMargin()) + " " + std::to_string(p.getTopMargin()) +
                                    " " + std::to_string(p.getRightMargin()) + " " +
                                    std::to_string(p.getBottomMargin());
        EXPECT_EQ(margins, c.margins);
        CXEvalContext read;
        ASSERT_EQ(p.getProperty(0, P_MARGINS, read, "", false), 1);
        // Brings the value into text form before the text is read, so the check does not depend on
        // the form getProperty() left it in.
        read.ensureText();
        EXPECT_EQ(std::string(read.text.view()), c.read);
        CXEvalContext one;
        ASSERT_EQ(p.getProperty(0, P_TOPMARGIN, one, "", false), 1);
        one.ensureText();
        EXPECT_EQ(std::string(one.text.view()), std::to_string(p.getTopMargin()));
    }
    exec.clear();
    Probe *open = placed("P", CXRect{0, 0, 20, 20});
    drawn().clear();
    CXEvalContext value;
    value.setText("2");
    open->setProperty(0, P_MARGINS, value, "", "");
    EXPECT_EQ(drawn().firstCardArea(), "0,0,20,20") << "an open control is redrawn after a margin change";
}

TEST_F(Controls, HidingTheControlUnderThePointerTracksItAgain) {
    Probe *below = placed("L", CXRect{0, 0, 50, 50});
    Probe *above = placed("U", CXRect{0, 0, 50, 50});
    // The property setter has no pointer position of its own; it takes it from these globals to
    // decide whether the change happened under the pointer.
    mouseStack = stack;
    mouseX = 10;
    mouseY = 10;
    CXControl::trackPointerOn(card, 10, 10);
    EXPECT_EQ(controlUnderMouse, above);
    clearTrail();
    CXEvalContext no;
    no.setText("false");
    EXPECT_EQ(above->setProperty(0, P_VISIBLE, no, "", ""), 1);
    // L is found under the pointer and gets its mouseMove first; entering it then sends U the
    // mouseLeave before L gets mouseEnter.
    EXPECT_EQ(trail(), "L:mouseMove 10 10;U:mouseLeave;L:mouseEnter;");
    EXPECT_EQ(controlUnderMouse, below);

    clearTrail();
    EXPECT_EQ(above->setProperty(0, P_VISIBLE, no, "", ""), 1);
    EXPECT_EQ(trail(), "") << "no change, no tracking";
    exec.clear();
    CXEvalContext neither;
    neither.setText("maybe");
    EXPECT_EQ(above->setProperty(0, P_INVISIBLE, neither, "", ""), 0);
    EXPECT_EQ(codesOf(exec), "318");
    EXPECT_FALSE(above->getFlags() & OF_VISIBLE) << "a bad value changes nothing";
    // At x 200 the pointer is outside the 50 wide control, so showing it again needs no tracking
    // and the trail stays empty.
    mouseX = 200;
    CXEvalContext yes;
    yes.setText("true");
    above->setProperty(0, P_VISIBLE, yes, "", "");
    EXPECT_EQ(trail(), "") << "the pointer is elsewhere";
}

TEST_F(Controls, HidingOrDisablingTheFocusedControlMakesTheCardDropTheFocus) {
    // A disabled control gets no messages in the browse tool.
    const struct Case {
        PropertyCode code;
        const char *value;
        const char *trail;
    } cases[] = {{P_VISIBLE, "false", "F:focusOut;"},
                 {P_INVISIBLE, "true", "F:focusOut;"},
                 {P_DISABLED, "true", ""},
                 {P_ENABLED, "false", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Probe *focused = placed("F", CXRect{0, 0, 50, 50});
        Probe *other = placed("O", CXRect{100, 0, 50, 50});
        focused->setFlag(true, OF_TRAVERSAL);
        // F has the traversal flag and O does not, so the focus goes to F. The asserts stop the
        // row here if it did not, since the later checks would then prove nothing.
        ASSERT_TRUE(card->focusNext(true));
        ASSERT_EQ(card->getKeyFocusControl(), focused);
        EXPECT_EQ(findFocusedObject(), focused) << "the default stack answers without a user interface";
        clearTrail();
        CXEvalContext value;
        value.setText(c.value);
        // The unfocused control is changed first: the same property must not disturb the focus
        // held elsewhere.
        EXPECT_EQ(other->setProperty(0, c.code, value, "", ""), 1);
        EXPECT_EQ(trail(), "") << "a control without the focus changes nothing";
        EXPECT_EQ(focused->setProperty(0, c.code, value, "", ""), 1);
        EXPECT_EQ(trail(), c.trail);
        EXPECT_EQ(card->getKeyFocusControl(), nullptr);
        EXPECT_EQ(findFocusedObject(), card);
        EXPECT_FALSE(focused->getState() & CS_KEY_FOCUS);
        // The pair is deleted here and not in TearDown, so that the next row's focusNext() starts
        // with its own F and O alone. release() comes before the delete to keep the pointer out of
        // owned.
        for (Probe *p : {focused, other}) {
            card->removeControl(p, false);
            stack->removeControl(p);
            release(p);
            delete p;
        }
    }
}

TEST_F(Controls, ANewToolTipReachesTheTipWindowOnlyWhileItShowsTheOldOne) {
    Probe *a = placed("A", CXRect{0, 0, 50, 50});
    Probe *b = placed("B", CXRect{100, 0, 50, 50});
    CXTooltip tip;
    SavedGlobal<CXTooltip *> tipWindow(tooltipWindow, &tip);
    // Goes through the property and not setToolTip(), because it is the property change that has
    // to reach the tip window.
    auto setTip = [](CXControl *control, const char *text) {
        CXEvalContext value;
        value.setText(text);
        EXPECT_EQ(control->setProperty(0, P_TOOLTIP, value, "", ""), 1);
    };
    setTip(a, "first");
    setTip(b, "of B");
    a->onMouseEnter();
    ASSERT_STREQ(tip.getTip(), "first");
    // Long enough to move the text to a new buffer.
    const std::string longer(200, 'x');
    // Compares contents after the text has grown to 200 characters, so a window still on the
    // earlier text would fail.
    setTip(a, longer.c_str());
    EXPECT_STREQ(tip.getTip(), longer.c_str());
    setTip(b, "changed");
    EXPECT_STREQ(tip.getTip(), longer.c_str()) << "B's tip is not showing";
    setTip(a, "");
    EXPECT_EQ(tip.getTip(), nullptr);
    setTip(a, "again");
    EXPECT_EQ(tip.getTip(), nullptr) << "nothing shows until the pointer comes back";

    // A control deleted while its tip shows takes the tip with it.
    Probe *gone = new Probe;
    gone->setToolTip("going");
    // The control is passed with its text, so the tip window knows whose tip it shows and the
    // destructor can take it down.
    tip.setTip(gone->getToolTip().c_str(), gone);
    delete gone;
    EXPECT_EQ(tip.getTip(), nullptr);
}

// The card under a control is drawn with it: "alone" redraws the control's
// whole rectangle, the other ways only the area asked for.
TEST_F(ControlsInAWindow, RedrawRouting) {
    const CXRect r{10, 10, 20, 20};
    // The fill is clipped to the control's own 10,10,20,20, although 12,12,5,5 was asked for.
    const std::string alone =
        "beginCard 0,0,400,300\nfillRect 10,10,20,20\nsetClip 10,10,20,20\nfillRect 10,10,20,20\nclearClip\nendCard";
    // The local name hides the fixture's card, which is why the member is reached through this->
    // further down.
    const std::string card =
        "beginCard 0,0,400,300\nfillRect 12,12,5,5\nsetClip 12,12,5,5\nfillRect 12,12,5,5\nclearClip\nendCard";
    // drawn is the exact text expected and pending tells whether the area waits instead. The
    // control is drawn alone only if it is open, opaque, in the default ink, has its messages on
    // and is not redrawn with now. Closed but with now, the card's area is filled and the control
    // itself is left out.
    const struct Case {
        const char *label;
        std::function<void(Probe &)> arrange;
        bool now;
        std::string drawn;
        bool pending;
    } cases[] = {
        {"opaque source copy: the control alone", [](Probe &) {}, false, alone, false},
        {"now: the card area", [](Probe &) {}, true, card, false},
        {"transparent: the card area", [](Probe &p) { p.setFlag(false, OF_OPAQUE); }, false, card, false},
        {"other ink: the card area", [](Probe &p) { p.setInk(6); }, false, card, false},
        {"messages off: the card area", [](Probe &p) { p.allowMessages(false); }, false, card, false},
        {"closed: nothing", [](Probe &p) { p.close(); }, false, "", false},
        {"closed but now: the card area", [](Probe &p) { p.close(); }, true,
         "beginCard 0,0,400,300\nfillRect 12,12,5,5\nendCard", false},
        {"hidden: nothing", [](Probe &p) { p.setFlag(false, OF_VISIBLE); }, false, "", false},
        {"hidden, invisibles shown", [](Probe &p) {
             p.setFlag(false, OF_VISIBLE);
             showInvisibles = true;
         },
         false, alone, false},
        {"screen locked: pending", [](Probe &) { lockScreenCount = 1; }, false, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Probe *p = placed("P", r);
        c.arrange(*p);
        drawn().clear();
        p->redrawRect(CXRect{12, 12, 5, 5}, c.now);
        EXPECT_EQ(drawn().text(), c.drawn);
        EXPECT_EQ(pendingArea(), c.pending ? "12,12,5,5" : "");
        // The control leaves the card before the next row, or its drawing would appear there too.
        // The screen lock and the pending area are reset after that, so anything the removal left
        // waiting is dropped as well. owned still has the control for TearDown.
        this->card->removeControl(p, false);
        lockScreenCount = 0;
        stack->clearPendingRect();
        showInvisibles = false;
    }
}

// An area reaching past the control (its old place after set rect made it
// smaller) is drawn from the card, so that nothing of the old place stays.
TEST_F(ControlsInAWindow, AnAreaBeyondTheControlIsDrawnFromTheCard) {
    Probe *p = placed("P", CXRect{10, 10, 20, 20});
    drawn().clear();
    // The area 5,5,30,30 surrounds the control on all sides. The card is filled over all of it,
    // and the control is clipped to its own 20 by 20.
    p->redrawRect(CXRect{5, 5, 30, 30}, false);
    EXPECT_EQ(drawn().text(), "beginCard 0,0,400,300\nfillRect 5,5,30,30\nsetClip 10,10,20,20\nfillRect 10,10,20,20\n"
                              "clearClip\nendCard");
    this->card->removeControl(p, false);
}

TEST_F(Controls, DrawClippedDrawsOnlyTheOverlap) {
    Probe *p = placed("P", CXRect{10, 10, 20, 20});
    // The control spans 10 to 30 both ways and the area ends at x 15, which leaves 10 to 15 across
    // and the full 20 down.
    p->drawClipped(dc, CXRect{0, 0, 15, 100});
    EXPECT_EQ(dc.text(), "setClip 10,10,5,20\nfillRect 10,10,5,20\nclearClip");
    dc.clear();
    // The control's right edge is at 30, where this area begins; the edge itself is not part of
    // the control.
    p->drawClipped(dc, CXRect{30, 10, 5, 5});
    EXPECT_EQ(dc.text(), "") << "touching edges do not overlap";

    CXGroup group;
    group.setFlag(false, OF_VISIBLE);
    Probe inner;
    // Setting the owner is enough for the visibility check to go up to the group; the group does
    // not hold inner in its list and so does not delete this local object.
    inner.setOwner(&group);
    inner.setRect(CXRect{0, 0, 10, 10});
    inner.open();
    inner.drawClipped(dc, CXRect{0, 0, 10, 10});
    EXPECT_EQ(dc.text(), "") << "a hidden enclosing group hides the control";
    EXPECT_FALSE(inner.intersects(CXRect{0, 0, 10, 10}));
}

TEST_F(Controls, LookupsByNumberNameAndId) {
    Probe button1(CT_BUTTON), field(CT_FIELD), button2(CT_BUTTON);
    button1.setName("OK");
    button2.setId(77);
    button2.setAltId(5);
    // Stands for the card's bottom-to-top order, and the loops below ask one control after another
    // as a walk over the layers would.
    std::vector<CXControl *> layers = {&button1, &field, &button2};

    const struct NumberCase {
        ChunkType type;
        uint16_t number;
        CXControl *found;
    } numbers[] = {{CT_BUTTON, 0, &button1}, {CT_BUTTON, 1, &button2}, {CT_FIELD, 0, &field},
                   {CT_LAYER, 1, &field},    {CT_BUTTON, 2, nullptr},  {CT_IMAGE, 0, nullptr}};
    for (const NumberCase &c : numbers) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.number);
        // The number counts from zero and tells how many matches to skip. For button 1, the first
        // button lowers the counter to 0, the field leaves it alone and the second button is
        // found. CT_LAYER matches every type, so layer 1 is the field.
        uint32_t counter = c.number;
        CXControl *found = nullptr;
        for (CXControl *l : layers)
            if (!found) found = l->findByNumber(c.type, counter);
        EXPECT_EQ(found, c.found);
    }
    uint32_t counter = 3;
    field.findByNumber(CT_BUTTON, counter);
    EXPECT_EQ(counter, 3) << "another type leaves the counter alone";

    // The name is compared without regard to case. For CT_LAYER the type word and the quotes
    // belong to the name looked for.
    EXPECT_EQ(button1.findByName(CT_BUTTON, "ok"), &button1);
    EXPECT_EQ(button1.findByName(CT_LAYER, "button \"OK\""), &button1);
    EXPECT_EQ(button1.findByName(CT_FIELD, "OK"), nullptr);
    EXPECT_EQ(field.findByName(CT_FIELD, ""), nullptr) << "an unnamed control has no name to match";

    EXPECT_EQ(button2.findById(CT_BUTTON, 77, false), &button2);
    // The altId counts only when the last argument is true; with false the lookup for 5 fails
    // although the control has that altId.
    EXPECT_EQ(button2.findById(CT_BUTTON, 5, false), nullptr);
    EXPECT_EQ(button2.findById(CT_LAYER, 5, true), &button2);
    EXPECT_EQ(field.findById(CT_FIELD, 0, true), nullptr) << "id 0 names nothing, not an unset altId";

    // The count includes the target: the first button makes 1, the field is skipped and the second
    // button makes 2, where the walk stops.
    uint32_t count = 0;
    bool reached = false;
    for (CXControl *l : layers)
        if (!reached) reached = l->countUpTo(CT_BUTTON, &button2, count);
    EXPECT_TRUE(reached);
    EXPECT_EQ(count, 2);
}

TEST_F(Controls, AttachPlacesANewControl) {
    Probe *centred = new Probe;
    // The owner has to be set before attach(), which takes from it where the control goes: onto
    // this card here, into a group further down.
    centred->setOwner(card);
    centred->setScript(recordingScript("N", {"newButton"}));
    owned.push_back(centred);
    centred->attach(PLACE_CENTERED);
    // Centred on the 400 by 300 card with the default size of 128 by 32: (400 - 128) / 2 is 136
    // and (300 - 32) / 2 is 134.
    EXPECT_EQ(centred->getRect(), (CXRect{136, 134, 128, 32}));
    EXPECT_NE(centred->getId(), 0u);
    EXPECT_EQ(layerOnCard(centred), 1);
    EXPECT_EQ(trail(), "N:newButton;");

    Probe *offset = new Probe;
    offset->setOwner(card);
    offset->setRect(CXRect{10, 20, 5, 5});
    owned.push_back(offset);
    offset->attach(PLACE_OFFSET);
    // PLACE_OFFSET moves the control by 32 both ways from the rect it had: 10,20 becomes 42,52.
    EXPECT_EQ(offset->getRect(), (CXRect{42, 52, 5, 5}));

    // The group owns its children: it deletes them with itself.
    CXGroup group;
    group.setOwner(card);
    Probe *inGroup = new Probe;
    inGroup->setOwner(&group);
    inGroup->attach(0);
    // Because the group deletes this control, it must not be put in owned.
    EXPECT_EQ(group.getControls(), inGroup);
    EXPECT_EQ(group.countChildren(), 1u);
    EXPECT_EQ(inGroup->getOwner(), &group);
    EXPECT_EQ(layerOnCard(inGroup), 0) << "a group's control is not on the card";
}

TEST_F(Controls, AChildRemovedFromItsGroupLeavesTheGroupsRing) {
    CXGroup *group = new CXGroup;
    group->setOwner(card);
    Probe *first = new Probe;
    Probe *second = new Probe;
    // Each flag is set by a destructor, so the test can see which delete took which child without
    // touching freed memory.
    bool firstGone = false, secondGone = false;
    first->destroyed = &firstGone;
    second->destroyed = &secondGone;
    for (Probe *p : {first, second}) {
        p->setOwner(group);
        p->attach(0);
    }
    ASSERT_EQ(group->countChildren(), 2u);

    EXPECT_TRUE(first->remove());
    EXPECT_EQ(group->getControls(), second) << "only the other child stays";
    EXPECT_EQ(group->countChildren(), 1u);
    EXPECT_EQ(first->getOwner(), stack) << "the removed child belongs to the stack again";

    // Deleting the removed child and then the group deletes each once.
    delete first;
    EXPECT_TRUE(firstGone);
    delete group;
    EXPECT_TRUE(secondGone);
}

TEST_F(Controls, RemoveRefusals) {
    // Each row sets up one reason for refusal, and all of them give the same error, 313, without
    // sending a deletion message.
    const struct Case {
        const char *label;
        std::function<void(Probe &)> arrange;
    } cases[] = {
        {"no owner", [](Probe &p) { p.setOwner(nullptr); }},
        {"cantModify", [this](Probe &) { stack->setFlag(true, SF_CANT_MODIFY); }},
        {"its script is running", [](Probe &p) { p.setRunningCount(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        exec.clear();
        Probe *p = placed("P", CXRect{0, 0, 10, 10});
        c.arrange(*p);
        clearTrail();
        EXPECT_FALSE(p->remove());
        EXPECT_EQ(codesOf(exec), "313");
        EXPECT_EQ(trail(), "");
        // Undoes the row's change. Owner and running count go back so that the control can be
        // found and deleted normally, and a stack left unmodifiable would make the next row refuse
        // for the wrong reason.
        p->setOwner(card);
        p->setRunningCount(0);
        EXPECT_NE(layerOnCard(p), 0) << "still on the card";
        stack->setFlag(false, SF_CANT_MODIFY);
    }
}

TEST_F(ControlsInAWindow, RemoveSendsTheMessageAndUnlinks) {
    Probe *p = placed("P", CXRect{10, 10, 20, 20});
    Probe *other = placed("O", CXRect{50, 50, 20, 20});
    controlUnderMouse = other;
    clearTrail();
    EXPECT_TRUE(p->remove());
    EXPECT_EQ(trail(), "P:deleteButton;");
    EXPECT_EQ(layerOnCard(p), 0);
    EXPECT_EQ(stack->getControls(), other);
    // The list is a ring, so an only member is its own successor; this shows that P is out of the
    // links and not just off the head.
    EXPECT_EQ(listNext(stack->getControls()), other);
    EXPECT_EQ(drawn().firstCardArea(), "10,10,20,20") << "the old place is redrawn at once";
    EXPECT_EQ(controlUnderMouse, other) << "another control under the mouse stays";

    controlUnderMouse = other;
    EXPECT_TRUE(other->remove());
    EXPECT_EQ(controlUnderMouse, nullptr);
}

TEST_F(Controls, CutCopyAndPaste) {
    Probe *p = placed("P", CXRect{10, 10, 20, 20});
    p->setId(1234);
    bool cloneGone = false;
    // Set before copying so that the clone carries the pointer, and reset on the original
    // afterwards, so the flag tells when the clone and not P is destroyed.
    p->destroyed = &cloneGone;
    EXPECT_TRUE(p->copy(false));
    p->destroyed = nullptr;
    EXPECT_EQ(clipboard->getKind(), CK_OBJECT);
    // This would empty the clipboard if P itself were the clip, so the object kind remaining shows
    // that a clone is held.
    clipboard->forgetObject(p);
    EXPECT_EQ(clipboard->getKind(), CK_OBJECT) << "copy puts a clone, not the control, on the clipboard";
    EXPECT_EQ(layerOnCard(p), 1);

    EXPECT_TRUE(p->cut(true));
    // The cut control now belongs to the clip, so TearDown must not delete it through owned.
    release(p);
    EXPECT_TRUE(cloneGone) << "cut clears the clipboard first";
    EXPECT_EQ(clipboard->getKind(), CK_OBJECT);
    EXPECT_EQ(p->getOwner(), stack) << "the control itself is the clip, kept by its stack";
    EXPECT_EQ(layerOnCard(p), 0);

    clearTrail();
    CXObject *pasted = p->paste();
    ASSERT_NE(pasted, nullptr);
    Probe *copy = static_cast<Probe *>(pasted);
    owned.push_back(copy);
    EXPECT_EQ(copy->getId(), 1234u) << "a cut control pasted back into its stack keeps its id";
    // The id has moved to the pasted copy. With the clip's own id at 0, a further paste gets a new
    // one and two controls cannot share an id.
    EXPECT_EQ(p->getId(), 0u);
    EXPECT_EQ(copy->getOwner(), card);
    EXPECT_EQ(layerOnCard(copy), 1);
    EXPECT_EQ(trail(), "P:newButton;");

    // The clip's rect is what the next paste starts from. Its centre, 1010,1010, is off the card,
    // so the copy is centred: (400 - 20) / 2 is 190 and (300 - 20) / 2 is 140. The pointer tool
    // makes the paste select its copy.
    p->setRect(CXRect{1000, 1000, 20, 20});
    currentTool = T_POINTER;
    Probe *outside = static_cast<Probe *>(p->paste());
    owned.push_back(outside);
    EXPECT_EQ(outside->getRect(), (CXRect{190, 140, 20, 20})) << "centred when its centre is off the card";
    EXPECT_NE(outside->getId(), 0u);
    EXPECT_TRUE(outside->getState() & CS_SELECTED);
    EXPECT_EQ(selection->count(), 1u);
    EXPECT_TRUE(selection->contains(outside));

    stack->close();
    EXPECT_EQ(p->paste(), nullptr) << "only into a stack open as a toplevel";
}

// The stored record of a control, read back into a fresh one.
CXRect savedRect(CXControl &control) {
    char name[] = "/tmp/cxcontrolXXXXXX";
    const int fd = mkstemp(name);
    // An empty rect comes back on failure, which the callers' comparisons then report.
    if (fd < 0) return CXRect{};
    // mkstemp() is used for a unique name; the file is opened again by name as a CXStream, so the
    // descriptor is not needed.
    close(fd);
    CXStream *out = osStreamOpen(name, "w");
    // A stream that could not be opened gives a status other than 0, so the check after the
    // clean-up fails and does not pass unnoticed.
    const int status = out ? control.save(out) : 2;
    if (out) osStreamClose(out);
    std::string bytes;
    if (FILE *f = std::fopen(name, "rb")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    // Removed before the expectations, so the temporary file goes whatever they report.
    unlink(name);
    EXPECT_EQ(status, 0);
    Probe back;
    // bytes outlives the stream, which is closed before the function returns.
    CXStream *in = osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(back.loadObjectRecord(in, "2.3"), 0);
    osStreamClose(in);
    return back.getRect();
}

TEST_F(Controls, SavingWritesTheRectWithoutTheFocusBorder) {
    Probe *p = placed("P", CXRect{20, 30, 40, 50});
    p->setFlag(true, OF_TRAVERSAL);
    EXPECT_EQ(savedRect(*p), (CXRect{20, 30, 40, 50}));
    p->takeKeyFocus();
    const CXRect focused = p->getRect();
    // Guards the rest of the test: if the focus left the rect unchanged, saving without the border
    // could not be told from saving with it.
    ASSERT_NE(focused, (CXRect{20, 30, 40, 50}));
    EXPECT_EQ(savedRect(*p), (CXRect{20, 30, 40, 50}));
    EXPECT_EQ(p->getRect(), focused) << "the focused rect comes back after saving";
}

TEST_F(ControlsInAWindow, UndoMovesAndResizes) {
    Probe *p = placed("P", CXRect{50, 50, 20, 20});
    CXUndoRecord move(UK_MOVED);
    move.dx = 10;
    move.dy = -5;
    p->undo(&move);
    // Undoing subtracts the recorded move: 50 - 10 is 40 and 50 + 5 is 55. The record is turned
    // round in the process, so applying it again moves the control forward.
    EXPECT_EQ(p->getRect(), (CXRect{40, 55, 20, 20}));
    p->undo(&move);
    EXPECT_EQ(p->getRect(), (CXRect{50, 50, 20, 20})) << "the second undo redoes the move";

    p->setFlag(true, OF_LOCK_LOCATION);
    p->undo(&move);
    EXPECT_EQ(p->getRect(), (CXRect{50, 50, 20, 20})) << "a locked control stays";
    p->setFlag(false, OF_LOCK_LOCATION);

    CXUndoRecord resize(UK_RESIZED);
    resize.rect = CXRect{0, 0, 5, 5};
    drawn().clear();
    p->undo(&resize);
    EXPECT_EQ(p->getRect(), (CXRect{0, 0, 5, 5}));
    // The record swaps rects with the control, so the same record serves for the redo. The redraw
    // covers both places: from 0,0 to the old far corner 70,70.
    EXPECT_EQ(resize.rect, (CXRect{50, 50, 20, 20}));
    EXPECT_EQ(drawn().firstCardArea(), "0,0,70,70");
}

TEST_F(Controls, UndoOfADeletionRestoresAtItsLayerAndRedoDeletesAgain) {
    placed("A", CXRect{0, 0, 10, 10});
    Probe *p = placed("P", CXRect{0, 0, 10, 10});
    placed("C", CXRect{0, 0, 10, 10});
    ASSERT_TRUE(p->remove());
    release(p);
    // Layer 2 is where P stood, between A and C, before it was removed.
    CXUndoRecord *record = CXUndoRecord::deleted(2);
    undoLog->add(p, record);

    clearTrail();
    EXPECT_TRUE(undoLog->undo());
    // One record serves both ways: undo turns it from deleted into restored, and the next undo
    // turns it back, so the log keeps a count of 1 throughout.
    EXPECT_EQ(record->kind, uint32_t(UK_RESTORED));
    EXPECT_EQ(layerOnCard(p), 2);
    EXPECT_EQ(selection->count(), 1u);
    EXPECT_TRUE(selection->contains(p));
    EXPECT_TRUE(p->getState() & CS_SELECTED);
    EXPECT_EQ(trail(), "") << "the selection change is announced later";
    EXPECT_TRUE(hasTimer(p, "selectedObjectChanged"));
    ASSERT_EQ(undoLog->count(), 1u) << "the step stays for the redo";

    EXPECT_TRUE(undoLog->undo());
    EXPECT_EQ(record->kind, uint32_t(UK_DELETED));
    EXPECT_EQ(layerOnCard(p), 0);
    EXPECT_EQ(trail(), "") << "no deletion message while the log is walked";
    ASSERT_EQ(undoLog->count(), 1u);
    EXPECT_EQ(undoLog->getEntries()->getObject(), p) << "the entry owns the deleted control again";
}

// The redo of a deletion runs no deletion handler and does not drop a
// field from the clipboard: a handler clearing the selection, or the
// clipboard clearing itself, would empty the undo log while it is walked,
// and the clip that belongs to the field would go.
TEST_F(Controls, RedoOfADeletionRunsNoScriptWhileTheUndoLogIsWalked) {
    for (ChunkType type : {CT_BUTTON, CT_FIELD}) {
        SCOPED_TRACE(type);
        Probe *p = placed("P", CXRect{0, 0, 10, 10}, type);
        uint32_t deletionMessages = 0;
        ASSERT_TRUE(p->remove());
        // Installed after the first remove(), whose own deletion message must not be counted. If a
        // deletion message does arrive during the redo, the hook clears the selection as a script
        // might.
        p->onMessage = [&deletionMessages](const std::string &name) {
            if (name.rfind("delete", 0) != 0) return;
            ++deletionMessages;
            selection->clear(true);
        };
        release(p);
        CXUndoRecord *record = CXUndoRecord::deleted(1);
        undoLog->add(p, record);
        // A clip owned by the field: dropping the field from the clipboard
        // would clear it.
        Probe *clip = new Probe;
        clipboard->copyObject(clip, 0);
        clip->setOwner(p);

        // The first call restores the control and the second deletes it again, which is the redo
        // under test.
        ASSERT_TRUE(undoLog->undo());
        ASSERT_TRUE(undoLog->undo());
        EXPECT_EQ(deletionMessages, 0u);
        ASSERT_EQ(undoLog->count(), 1u);
        EXPECT_EQ(record->kind, uint32_t(UK_DELETED));
        EXPECT_EQ(layerOnCard(p), 0);
        EXPECT_EQ(clipboard->getKind(), CK_OBJECT);
        clipboard->clear();
        EXPECT_TRUE(undoLog->isEmpty()) << "clearing the clipboard empties the undo log";
    }
}

// Destroying a control forgets it in the display's moves, the selection
// and the undo log, so none of them touches it afterwards.
TEST_F(Controls, ADestroyedControlIsForgottenByTheMoveTheSelectionAndTheUndoLog) {
    Probe *p = placed("P", CXRect{0, 0, 10, 10});
    // The test deletes the control itself, so it must leave owned first.
    release(p);
    std::unique_ptr<CXPoint[]> path(new CXPoint[2]{CXPoint{0, 0}, CXPoint{300, 200}});
    // Long enough for the move to be still under way when the control is destroyed.
    double duration = 10.0;
    ASSERT_TRUE(display.addMovingObject(p, std::move(path), 2, duration, false));
    ASSERT_TRUE(display.isMoving(p));
    selection->add(p);
    undoLog->add(p, CXUndoRecord::moved(1, 1));
    // The card and the stack are told by hand, as TearDown does before its deletes; what the
    // destructor has to clean up is the move, the selection and the undo entry.
    card->removeControl(p, false);
    stack->removeControl(p);
    delete p;
    EXPECT_FALSE(display.isMoving(p));
    EXPECT_TRUE(selection->isEmpty());
    EXPECT_TRUE(undoLog->isEmpty());
}

}  // namespace
