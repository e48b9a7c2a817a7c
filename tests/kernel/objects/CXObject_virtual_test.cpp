// The virtual operations of the object base: nested opening and closing,
// the key messages, popup-menu keys, timers and the base refusals.
#include "CXObject.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXDebugHooks.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXPixmapCache.h"
#include "CXStartup.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// An object that records each message it receives as name(param,...) and
// answers the status set for that name (not handled by default), with what
// the locks were while it ran.
struct Recorder : CXObject {
    // Turns the message into one comparable line, such as arrowKey(left). The parameters are
    // evaluated here, so the line shows what a handler would receive and not the source text. The
    // locks are copied now because the sender restores them before a test could look.
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        line += '(';
        for (CXArgNode *p = parameters; p; p = p->getNext()) {
            CXEvalContext value;
            p->eval(value);
            // Evaluation may leave a number, as with keysyms, so the value is converted to text
            // before its text is read.
            value.ensureText();
            if (p != parameters) line += ',';
            line += value.text.view();
        }
        line += ')';
        seen.push_back(line);
        suppressSeen = errorSuppressCount;
        lockSeen = lockMessages;
        // A name without an entry counts as not handled, which lets the sender go on to its
        // follow-up messages. Tests add an entry to stop the sequence at a chosen point.
        auto answer = answers.find(std::string(message.view()));
        return answer == answers.end() ? ES_NOT_HANDLED : answer->second;
    }
    // Counts the requests; the base version prints an error, which a later test provokes on
    // purpose.
    void redrawRect(const CXRect &, bool) override { ++redraws; }
    std::vector<std::string> seen;
    std::map<std::string, ExecStatus> answers;
    uint16_t suppressSeen = 0;
    bool lockSeen = false;
    int redraws = 0;
};

// A display that counts colour allocations.
struct CountingDisplay : CXUIDC {
    // Pixels start at 101 and differ for each call. The counters are compared with freeColor's to
    // show that colours are given back as often as they are taken.
    uint32_t allocColor(CXColor &colour) override {
        ++allocated;
        colour.pixel = 100 + allocated;
        return colour.pixel;
    }
    void freeColor(CXColor &) override { ++freed; }
    int allocated = 0;
    int freed = 0;
};

// The owner chain is object, card, stack. They are plain members, so they are destroyed in reverse
// order of declaration and each owner outlives what it owns.
class ObjectOperations : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        object.setOwner(&card);
        object.setId(3);
        card.setOwner(&stack);
    }
    void TearDown() override {
        // The key handlers read these two globals, so a row with a modifier would affect later
        // tests if they were left set.
        modifierState = 0;
        emacsKeyBindings = false;
        ScriptTest::TearDown();
    }
    CXStack stack;
    CXCard card;
    Recorder object;
};

// Puts one space between the lines and none at the ends, so a whole message sequence can be
// compared with a single string.
std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
}

TEST_F(ObjectOperations, KeyDownMessages) {
    // Each row gives the full sequence expected. rawKeyDown comes first with the keysym in
    // decimal, 0xff1b as 65307; if it is handled nothing follows. Function keys count from 0xffbe,
    // so 0xffe0 is 34 further on and gives functionKey(35). With control held, commandKeyDown
    // precedes the editing message, which is sent only if the command was not handled. The result
    // is true as soon as one message is handled.
    const struct Case {
        const char *label;
        const char *text;
        uint32_t keysym;
        uint16_t modifiers;
        const char *handledMessage; // answered "handled", or null
        const char *messages;
        bool result;
    } cases[] = {
        {"plain letter", "a", 'a', 0, nullptr, "rawKeyDown(97) keyDown(a)", false},
        {"letter handled", "a", 'a', 0, "keyDown", "rawKeyDown(97) keyDown(a)", true},
        {"raw key handled", "a", 'a', 0, "rawKeyDown", "rawKeyDown(97)", true},
        {"return", "\r", 0xff0d, 0, nullptr, "rawKeyDown(65293) returnKey()", false},
        {"enter", "\r", 0xff8d, 0, "enterKey", "rawKeyDown(65421) enterKey()", true},
        {"escape", "\x1b", 0xff1b, 0, nullptr, "rawKeyDown(65307) escapeKey()", false},
        {"tab", "\t", 0xff09, 0, nullptr, "rawKeyDown(65289) tabKey()", false},
        {"backspace", "\b", 0xff08, 0, nullptr, "rawKeyDown(65288) backspaceKey()", false},
        {"alt backspace", "\b", 0xff08, MS_ALT, nullptr, "rawKeyDown(65288) undoKey()", false},
        {"delete", "", 0xffff, 0, nullptr, "rawKeyDown(65535) deleteKey()", false},
        {"shift delete", "", 0xffff, MS_SHIFT, nullptr, "rawKeyDown(65535) cutKey()", false},
        {"insert alone", "", 0xff63, 0, nullptr, "rawKeyDown(65379)", false},
        {"control insert", "", 0xff63, MS_CONTROL, nullptr, "rawKeyDown(65379) copyKey()", false},
        {"shift insert", "", 0xff63, MS_SHIFT, nullptr, "rawKeyDown(65379) pasteKey()", false},
        {"left", "", 0xff51, 0, nullptr, "rawKeyDown(65361) arrowKey(left)", false},
        {"down", "", 0xff54, 0, "arrowKey", "rawKeyDown(65364) arrowKey(down)", true},
        {"osf undo", "", 0x1004ff65, 0, nullptr, "rawKeyDown(268762981) undoKey()", false},
        {"osf help", "", 0x1004ff6a, 0, nullptr, "rawKeyDown(268762986) help()", false},
        {"F1 unhandled asks for help", "x", 0xffbe, 0, nullptr, "rawKeyDown(65470) functionKey(1) help(x)", false},
        {"F35", "", 0xffe0, 0, "functionKey", "rawKeyDown(65504) functionKey(35)", true},
        {"F2 skips the control letters", "c", 0xffbf, MS_CONTROL, nullptr, "rawKeyDown(65471) functionKey(2)", false},
        {"control c", "c", 'c', MS_CONTROL, nullptr, "rawKeyDown(99) commandKeyDown(c) copyKey()", false},
        {"control v handled as command", "v", 'v', MS_CONTROL, "commandKeyDown", "rawKeyDown(118) commandKeyDown(v)",
         true},
        {"control char uses the keysym", "\x18", 'x', MS_CONTROL, nullptr,
         "rawKeyDown(120) commandKeyDown(x) cutKey()", false},
        {"control z", "Z", 'Z', MS_CONTROL | MS_SHIFT, nullptr, "rawKeyDown(90) commandKeyDown(Z) undoKey()", false},
        {"control on a function key", "", 0xff50, MS_CONTROL, nullptr, "rawKeyDown(65360) commandKeyDown(65360)",
         false},
        {"alt letter", "q", 'q', MS_ALT, nullptr, "rawKeyDown(113) optionKeyDown(q)", false},
        {"fourth modifier", "q", 'q', MS_MOD2, nullptr, "rawKeyDown(113) controlKeyDown(q)", false},
        {"keysym beyond Latin-1", "\xc3\xa9", 0x10000e9, 0, nullptr, "rawKeyDown(16777449) keyDown(\xc3\xa9)", false},
        {"no text", "", 0xffe1, 0, nullptr, "rawKeyDown(65505)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        object.seen.clear();
        // Both records are cleared, or an answer set for an earlier row would cut this row's
        // sequence short.
        object.answers.clear();
        if (c.handledMessage) object.answers[c.handledMessage] = ES_NORMAL;
        // The modifiers reach onKeyDown through this global and not as an argument, so it has to
        // be set before the call.
        modifierState = c.modifiers;
        EXPECT_EQ(object.onKeyDown(CXTextSpan(c.text), c.keysym), c.result);
        EXPECT_EQ(joined(object.seen), c.messages);
    }
}

TEST_F(ObjectOperations, ControlLettersFollowTheKeyBindings) {
    emacsKeyBindings = true;
    modifierState = MS_CONTROL;
    EXPECT_FALSE(object.onKeyDown(CXTextSpan("c"), 'c'));
    // Compare the "control c" row of the table above, which ends in copyKey(). With these bindings
    // the command message is still sent, but the letter is not turned into an editing message.
    EXPECT_EQ(joined(object.seen), "rawKeyDown(99) commandKeyDown(c)");
}

TEST_F(ObjectOperations, KeyUpMessages) {
    // rawKeyUp is sent for each key, keyUp only for some. Among these rows 'a' and '~' get both,
    // while 0x7f, 0xe9, return and a key without text stop after the raw message. Unlike key down,
    // the release of return has no message of its own.
    const struct Case {
        const char *text;
        uint32_t keysym;
        const char *handledMessage;
        const char *messages;
        bool result;
    } cases[] = {
        {"a", 'a', nullptr, "rawKeyUp(97) keyUp(a)", false},
        {"a", 'a', "keyUp", "rawKeyUp(97) keyUp(a)", true},
        {"a", 'a', "rawKeyUp", "rawKeyUp(97)", true},
        {"~", '~', nullptr, "rawKeyUp(126) keyUp(~)", false},
        {"\x7f", 0xffff, nullptr, "rawKeyUp(65535)", false},
        {"\xe9", 0xe9, nullptr, "rawKeyUp(233)", false},
        {"\r", 0xff0d, nullptr, "rawKeyUp(65293)", false},
        {"", 0xffe1, nullptr, "rawKeyUp(65505)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.messages);
        object.seen.clear();
        object.answers.clear();
        if (c.handledMessage) object.answers[c.handledMessage] = ES_NORMAL;
        EXPECT_EQ(object.onKeyUp(CXTextSpan(c.text), c.keysym), c.result);
        EXPECT_EQ(joined(object.seen), c.messages);
    }
}

TEST_F(ObjectOperations, EscapeClosesAShowingPopupMenu) {
    CXStack menu;
    menu.open();
    // The depth is noted beforehand and compared relatively, so the test does not depend on how
    // many menus were already counted.
    const uint8_t depth = menuDepth;
    ASSERT_TRUE(object.openPopupMenu(&menu));
    EXPECT_TRUE(object.getStateBit(OS_POPUP_MENU));
    EXPECT_EQ(menuDepth, depth + 1);
    EXPECT_EQ(menuObject, &object);

    // The recorder handles neither message, yet the result is true: closing the menu counts as
    // using the key. The messages are still sent, so a script sees the escape before the menu
    // goes.
    EXPECT_TRUE(object.onKeyDown(CXTextSpan("\x1b"), 0xff1b));
    EXPECT_EQ(joined(object.seen), "rawKeyDown(65307) escapeKey()");
    EXPECT_FALSE(object.getStateBit(OS_POPUP_MENU));
    EXPECT_EQ(popupMenuStack, nullptr);
    EXPECT_EQ(menuDepth, depth);
    EXPECT_EQ(menuObject, nullptr);
    EXPECT_EQ(menu.getMode(), 0) << "the menu stack is closed";
    // The object is asked to redraw exactly once.
    EXPECT_EQ(object.redraws, 1);
    // Without a menu the pointer goes nowhere special.
    EXPECT_FALSE(object.onMouseDown(1));
    EXPECT_FALSE(object.onMouseMove(1, 1));
}

TEST_F(ObjectOperations, OpeningNestsAndOnlyTheOutermostActs) {
    CountingDisplay display;
    // The saved value comes back when the guard leaves scope. The object is declared after display
    // and guard, so it is destroyed first, while screen still points to a live display. That
    // matters because the test ends with the object open.
    SavedGlobal<CXUIDC *> savedScreen(screen, &display);
    // Two colour slots from a record.
    const char record[] = "\0\0\0\0" "\0\0" "\0\0\x09\x60" "\0\x03" "\0\x02"
                          "\0\x01\0\x02\0\x03\0\0" "\0\x04\0\x05\0\x06\0\0" "\0\0" "\0\0\0\0\0\0\0\0" "\x05";
    Recorder o;
    o.setOwner(&card);
    // The record is full of zero bytes, so its length comes from sizeof, less the NUL that the
    // compiler adds to the literal. The final byte 5 is the tag of a next object.
    CXStream *s = osStreamOpenMemory(CXTextSpan(record, sizeof record - 1));
    ASSERT_EQ(o.loadObjectRecord(s, "2.3"), 0);
    osStreamClose(s);
    ASSERT_EQ(o.getColorCount(), 2);
    o.setScript("on x\nend x\n");
    o.compileScript(false);
    ASSERT_NE(o.getScriptCode(), nullptr);

    o.open();
    EXPECT_NE(o.getId(), 0u) << "the first open gives an id";
    const uint32_t firstId = o.getId();
    o.open();
    // Still 2 after the second open: nested opens raise a count and take no more colours.
    EXPECT_EQ(display.allocated, 2);
    o.close();
    EXPECT_EQ(display.freed, 0) << "still open once";
    EXPECT_NE(o.getScriptCode(), nullptr);
    o.close();
    EXPECT_EQ(display.freed, 2);
    EXPECT_EQ(o.getScriptCode(), nullptr) << "the last close drops the compiled script";
    // A surplus close must not push the count below zero, or the next open would not be seen as
    // the first and would allocate nothing.
    o.close();
    EXPECT_EQ(display.freed, 2) << "closing a closed object does nothing";
    o.open();
    EXPECT_EQ(o.getId(), firstId) << "an id is given once";
    // Two more than before. Reopening takes the colours again, because the last close gave them
    // back.
    EXPECT_EQ(display.allocated, 4);
}

TEST_F(ObjectOperations, TimerMessageRunsAsStatementWhenUnhandled) {
    // An unhandled timer message is run as a statement with its parameter appended: "put" with "6
    // * 7" runs as put 6 * 7 and prints 42. When the object handles the message, nothing is run
    // and nothing is printed.
    const struct Case {
        const char *label;
        const char *message;
        const char *parameter;
        bool handled;
        const char *output;
    } cases[] = {
        {"message alone", "put 7", nullptr, false, "7\n"},
        {"message and its parameter", "put", "6 * 7", false, "42\n"},
        {"handled", "put 7", nullptr, true, ""},
    };
    // Without a user interface put writes to standard output.
    createSpecialVariables();
    SavedGlobal<bool> savedUi(noUiMode, true);
    SavedGlobal<decltype(messageBoxPutHook)> savedHook(messageBoxPutHook, messageBoxPut);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        object.seen.clear();
        object.answers.clear();
        if (c.handled) object.answers[c.message] = ES_NORMAL;
        CXArgNode parameter{CXTextSpan(c.parameter ? c.parameter : "")};
        // Messages are locked on purpose: the timer has to lift the lock for its own delivery and
        // put it back afterwards.
        SavedGlobal<bool> savedLock(lockMessages, true);
        const uint16_t suppress = errorSuppressCount;
        testing::internal::CaptureStdout();
        ExecStatus status = object.onTimer(CXTextSpan(c.message), c.parameter ? &parameter : nullptr);
        // Output still in the stdio buffer would be missing from the captured text.
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        // The status speaks of the message alone. It stays ES_NOT_HANDLED even when the text then
        // ran as a statement.
        EXPECT_EQ(status, c.handled ? ES_NORMAL : ES_NOT_HANDLED);
        EXPECT_EQ(object.seen.size(), 1u) << "the message was delivered although messages were locked";
        EXPECT_FALSE(object.lockSeen);
        // Error reports are suppressed by one extra level during delivery, and the next check
        // shows that the level is taken off again.
        EXPECT_EQ(object.suppressSeen, suppress + 1);
        EXPECT_EQ(errorSuppressCount, suppress);
        EXPECT_TRUE(lockMessages);
    }
    deleteGlobalVariables();
}

TEST_F(ObjectOperations, IdleTimerKeepsGoingOnlyWhileItCan) {
    CXUIDC display;
    SavedGlobal<CXUIDC *> savedScreen(screen, &display);
    SavedGlobal<uint32_t> savedTool(currentTool);
    // Two decisions are tested separately. The message goes out only in tool 1, but the timer is
    // set again in another tool too, so idling resumes when the tool changes back. A closed object
    // or a script without an idle handler ends the cycle.
    const struct Case {
        const char *label;
        const char *script;
        bool open;
        uint32_t tool;
        const char *messages;
        bool rearmed;
    } cases[] = {
        {"open with an idle handler", "on idle\nend idle\n", true, 1, "idle()", true},
        {"another tool", "on idle\nend idle\n", true, 2, "", true},
        {"closed", "on idle\nend idle\n", false, 1, "", false},
        {"no idle handler", "on other\nend other\n", true, 1, "", false},
    };
    static const char idleName[] = "idle";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Recorder o;
        o.setOwner(&card);
        o.setId(40);
        o.setScript(c.script);
        // Compiled by hand so that the handler is known before the timer fires; the row without an
        // idle handler differs only in this respect.
        o.compileScript(false);
        if (c.open) o.open();
        currentTool = c.tool;
        o.onTimer(CXTextSpan(idleName), nullptr);
        EXPECT_EQ(joined(o.seen), c.messages);
        EXPECT_EQ(display.pendingCount(), c.rearmed ? 1u : 0u);
        if (display.pendingCount()) {
            EXPECT_EQ(display.pendingAt(0).message, idleName);
        }
        // The pending entry refers to o, which ends with this pass, and display is shared by the
        // rows, so a leftover would also spoil the next count.
        display.cancelMessages(&o);
    }
}

TEST_F(ObjectOperations, BaseRefusesClipboardAndEditing) {
    object.setName("b1");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(object.cut(true));
    EXPECT_FALSE(object.copy(false));
    EXPECT_FALSE(object.remove());
    EXPECT_EQ(object.paste(), nullptr);
    object.undo(nullptr);
    // Named with its class because the recorder overrides redrawRect; a plain call would only
    // raise its counter.
    object.CXObject::redrawRect(CXRect{}, true);
    // The text fixes both the order of the calls and the use of the object's name in each line.
    // Note that remove reports itself as "delete".
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Object: ERROR tried to cut b1\nObject: ERROR tried to copy b1\n"
              "Object: ERROR tried to delete b1\nObject: ERROR tried to paste b1\n"
              "Object: ERROR tried to undo b1\nObject: ERROR tried to redraw object b1\n");
}

TEST_F(ObjectOperations, FocusIsAcceptedOnlyByReachableObjects) {
    // A new object is visible, so most rows leave that flag alone. Traversal must be on, and the
    // object must be neither disabled nor already focused; invisibility refuses the focus unless
    // showInvisibles is set.
    const struct Case {
        const char *label;
        uint32_t flagsOn;
        uint32_t flagsOff;
        uint32_t stateOn;
        bool showAll;
        bool accepts;
    } cases[] = {
        {"traversal on", OF_TRAVERSAL, 0, 0, false, true},
        {"traversal off", 0, OF_TRAVERSAL, 0, false, false},
        {"already focused", OF_TRAVERSAL, 0, OS_KEY_FOCUS, false, false},
        {"disabled", OF_TRAVERSAL | OF_DISABLED, 0, 0, false, false},
        {"invisible", OF_TRAVERSAL, OF_VISIBLE, 0, false, false},
        {"invisible but shown", OF_TRAVERSAL, OF_VISIBLE, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXObject o;
        o.setFlag(true, c.flagsOn);
        o.setFlag(false, c.flagsOff);
        o.setState(true, c.stateOn);
        SavedGlobal<bool> savedShow(showInvisibles, c.showAll);
        // Both directions are asked in turn on the same object with one expectation. Accepting
        // must therefore not set the focus state itself, or the second call would refuse.
        EXPECT_EQ(o.focusNext(), c.accepts);
        EXPECT_EQ(o.focusPrevious(), c.accepts);
    }
}

TEST_F(ObjectOperations, SmallOperations) {
    object.select();
    EXPECT_TRUE(object.isSelected());
    object.setRect(CXRect{1, 2, 3, 4});
    EXPECT_EQ(object.getRect(), (CXRect{1, 2, 3, 4}));
    EXPECT_EQ(object.getStack(), &stack);
    SavedGlobal<CXStack *> savedDefault(defaultStack, &stack);
    CXObject orphan;
    // Without an owner there is no chain to climb to a stack, so the default stack is returned.
    EXPECT_EQ(orphan.getStack(), &stack);
    EXPECT_TRUE(orphan.isUncovered(nullptr, CXRect{}));
    EXPECT_FALSE(object.fitParentGroup(false)) << "the owner is no group";

    SavedGlobal<uint32_t> savedTool(currentTool, 7);
    SavedGlobal<uint32_t> savedPrevious(previousTool, 1);
    object.seen.clear();
    object.sendHelp();
    EXPECT_EQ(joined(object.seen), "help()");
    // Asking for help also leaves tool 7 and goes back to previousTool, so the guards above are
    // needed to restore both globals.
    EXPECT_EQ(currentTool, 1u);
}

}  // namespace

namespace {

// An object with pattern slots naming images.
struct Patterned : CXObject {
    // Fills the inherited id array directly, which spares the test a stored record.
    explicit Patterned(std::vector<uint32_t> ids) { patternIds = std::move(ids); }
    // Gives 0 both for a slot without a pixmap and for one beyond the array, so it can be asked
    // before opening and after closing.
    CXPixmap pixmap(size_t slot) const { return slot < patternPixmaps.size() ? patternPixmaps[slot] : 0; }
};

// Only its address is used: the lookup returns it for id 5, and the pixmap function below never
// looks inside.
CXImage patternImage;

}  // namespace

// Opening takes a pixmap for every pattern from the shared cache (none for
// an id no image has); closing gives each back, and the cache lets a pixmap
// go with its last user.
TEST(ObjectPatterns, OpenAndCloseShareThePixmapsOfTheCache) {
    CXPixmapCache cache;
    // The first function finds an image by id and knows only 5, so 9 stands for a missing image.
    // The second makes the pixmap and always yields 77, a value easy to recognise in the slots.
    cache.setSource(CXPatternSource{
        [](CXObject *, uint32_t imageId) -> CXImage * { return imageId == 5 ? &patternImage : nullptr; },
        [](CXImage *, CXPixmap &pixmap, std::vector<CXColor> &) {
            pixmap = 77;
            return true;
        }});
    CXPixmapCache *savedCache = pixmapCache;
    pixmapCache = &cache;
    Patterned a({5, 9});
    Patterned b({5});
    a.open();
    EXPECT_EQ(a.pixmap(0), 77u);
    // Id 9 has no image. Its slot stays 0 and opening goes on, and the slot adds no entry to the
    // cache.
    EXPECT_EQ(a.pixmap(1), 0u);
    b.open();
    EXPECT_EQ(b.pixmap(0), 77u);
    // Two objects use image 5, but there is one entry, so the cache counts users and does not make
    // a pixmap for each.
    EXPECT_EQ(cache.size(), 1u);
    a.close();
    EXPECT_EQ(a.pixmap(0), 0u);
    EXPECT_EQ(cache.size(), 1u) << "b still uses the pixmap";
    b.close();
    EXPECT_EQ(cache.size(), 0u);
    // The cache is local to this test, so the global must stop pointing to it before the function
    // returns.
    pixmapCache = savedCache;
}
