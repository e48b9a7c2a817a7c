// The message path beyond its main road: the recursion guard (also with a
// start-up position that is not on the machine stack), reporting an error
// once, the abort key, the mouseStillDown timer, the error report with a user
// interface, evaluating text, and the front- and back-script rings.
#include "CXObject.h"
#include "CXObject_messages.h"

#include "CXNames.h"
#include "CXObject_messages_testsupport.h"
#include "CXScriptCode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Tests build objects from short script texts with scripted(), send them a message, and then look
// at what the send left behind: the returned status, the error log, the captured report lines, and
// script globals that the handlers write as a trace. Much of that state is process-wide, such as
// errorObject, recursionBase, exitCode, lockScreenCount and the script rings. A case that follows
// another therefore clears what it is going to check, or relies on the earlier value on purpose.
// Expected results sit in tables of cases, with the label put into the trace so that a failure
// names its case.
class MessagePath : public MessageWorld {};

// Runs a runaway recursion with recursionBase at start.
void expectRecursionStopped(CXObject *diver, const char *label) {
    SCOPED_TRACE(label);
    std::string reported;
    EXPECT_EQ(sendCapturing(diver, "dive", reported), ES_ERROR);
    // One report line is expected however deep the recursion went, so the levels that unwind must
    // not report the error again.
    EXPECT_EQ(lineCount(reported), 1u) << reported;
    // The comma belongs to the comparison: without it a first code such as 20 would also match.
    EXPECT_EQ(codesOf(*execErrors).substr(0, 2), "2,") << "the guard's error comes first";
    EXPECT_NE(errorObject, nullptr);
    EXPECT_EQ(diver->getRunningCount(), 0u) << "every level unwound";
}

// The three scripts recurse by a direct call, by send and by do, so each way into a handler has to
// meet the guard. The same object dives twice, which also shows that it can run again after being
// stopped.
TEST_F(MessagePath, TheRecursionGuardStopsARunawayRecursion) {
    const char *const scripts[] = {
        "on dive\n  dive\nend dive\n",
        "on dive\n  send \"dive\"\nend dive\n",
        "on dive\n  do \"dive\"\nend dive\n",
    };
    // recursionBase is pointed at locals of this test further down, so its old value has to come
    // back before another test sends a message.
    const SavedGlobal<const char *> savedBase(recursionBase);
    char here = 0;
    // Memory that is not the machine stack, as a start-up local can be under
    // a sanitizer that keeps such locals in frames of its own.
    std::unique_ptr<char[]> elsewhere(new char[16]);
    for (const char *script : scripts) {
        CXObject *diver = scripted(script);
        // Set in each round, because the round before left the pointer on the heap block.
        recursionBase = &here;
        expectRecursionStopped(diver, script);
        // Both resets matter for the second dive: a log still starting with 2, or an errorObject
        // still set, would let its checks pass without a new error.
        exec.clear();
        errorObject = nullptr;
        recursionBase = elsewhere.get();
        expectRecursionStopped(diver, "start-up position off the machine stack");
        exec.clear();
        errorObject = nullptr;
    }
}

TEST_F(MessagePath, AnErrorInASentMessageIsReportedOnceAndNotWhenCaught) {
    const struct Case {
        const char *label;
        const char *script;
        ExecStatus status;
        size_t reports;
    } cases[] = {
        {"nested sends", "on trigger\n  send \"inner\"\nend trigger\non inner\n  send \"broken\"\nend inner\n"
                         "on broken\n  put 1 + nothing()\nend broken\n",
         ES_ERROR, 1},
        {"a failing quitCX", "on trigger\n  quit 4\nend trigger\n", ES_ERROR, 1},
        {"caught by try", "on trigger\n  try\n    send \"broken\"\n  catch e\n  end try\nend trigger\n"
                          "on broken\n  put 1 + nothing()\nend broken\n",
         ES_NORMAL, 0},
    };
    // This handler fails on purpose. The second case's quit 4 runs into it, so the quit is
    // abandoned and its error is the one reported.
    stack->setScript("on quitCX\n  put 1 + nothing()\nend quitCX\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        exec.clear();
        CXObject *target = scripted(c.script);
        std::string reported;
        EXPECT_EQ(sendCapturing(target, "trigger", reported), c.status);
        EXPECT_EQ(lineCount(reported), c.reports) << reported;
        // The flag must be down again after the outermost send, also when a try caught the error.
        EXPECT_FALSE(senderReportsError);
    }
    // Without a user interface a reported error makes the status 1; the
    // failed quit must not have set its own 4.
    EXPECT_EQ(exitCode, noUiMode ? 1 : 0) << "a quit whose quitCX failed sets no exit code";
    // The exit code is global, so the 1 left by the reported errors would carry over into later
    // tests.
    exitCode = 0;
}

// A display whose abort key is always pressed.
struct AbortingDisplay : CXUIDC {
    bool checkAbortKey() override { return true; }
};

TEST_F(MessagePath, TheAbortKeyStopsAMessageBeforeItsHandler) {
    ScopedDisplay display(new AbortingDisplay);
    CXObject *target = scripted("on hello\n  global ran\n  put \"yes\" into ran\nend hello\n");
    std::string reported;
    EXPECT_EQ(sendCapturing(target, "hello", reported), ES_ERROR);
    EXPECT_EQ(errorObject, target);
    // The handler's first act would be to store "yes", so an empty global shows that its body
    // never started.
    EXPECT_EQ(globalText("ran"), "");
    EXPECT_EQ(lineCount(reported), 1u);
}

TEST_F(MessagePath, TheControlsMouseDownStartsTheMouseStillDownTimer) {
    ScopedDisplay display;
    // The message is recognised by its address and not by its characters. This copy reads the same
    // as mouseDownMessage but lives elsewhere, so sending it must start no timer.
    const std::string scriptsMouseDown = "mouseDown"; // same text, another pointer
    const struct Case {
        const char *label;
        const char *script;
        const char *message;
        size_t timers;
    } cases[] = {
        {"the controls' mouseDown", "on mouseStillDown\nend mouseStillDown\n", mouseDownMessage, 1},
        {"a script's mouseDown", "on mouseStillDown\nend mouseStillDown\n", scriptsMouseDown.c_str(), 0},
        {"no mouseStillDown handler", "on mouseDown\nend mouseDown\n", mouseDownMessage, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXObject *target = scripted(c.script);
        target->compileScript(false);
        target->sendMessage(c.message);
        EXPECT_EQ(screen->pendingCount(), c.timers);
        if (c.timers) {
            EXPECT_EQ(screen->pendingAt(0).target, target);
            EXPECT_EQ(screen->pendingAt(0).message, idleMessage);
            // A new script drops the object's idle timers when it compiles.
            target->setScript("on mouseUp\nend mouseUp\n");
            target->compileScript(false);
            EXPECT_EQ(screen->pendingCount(), 0u);
        }
        // The count covers the whole screen, so a timer left by this case would be counted in the
        // next one.
        screen->cancelMessages(target);
    }
}

TEST_F(MessagePath, WithAUserInterfaceTheErrorNamesTheTargetAndAnErrorDialogHandlerMayTakeIt) {
    noUiMode = false;
    // The handler's choice depends on the case order, since told is not cleared between cases. The
    // first case never calls it. The second makes told "!", one character, so the handler keeps
    // the error. The third makes it "!!", two characters, so it passes and the dialog is shown.
    CXObject *dialogObject = scripted("on errorDialog\n  global told\n  put \"!\" after told\n"
                                      "  if the number of chars of told > 1 then pass errorDialog\nend errorDialog\n");
    const SavedGlobal<CXObject *> savedDialogObject(errorDialogObject, dialogObject);
    CXObject *target = scripted("on hello\n  put 1 + nothing()\nend hello\n");
    target->setName("Probe");
    const std::string longName = std::string(target->getTypeName()) + " \"Probe\" of " + card->getLongId();
    const struct Case {
        const char *label;
        bool lockDialogs;
        const char *told;  // after the message
        bool shown;
    } cases[] = {
        {"dialogs not locked", false, "", true},
        {"the errorDialog handler takes it", true, "!", false},
        {"the errorDialog handler passes", true, "!!", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        exec.clear();
        lockErrorDialogs = c.lockDialogs;
        // Any value but 0 would do: it tells a lock that was ended (0) from one left alone (still
        // 2).
        lockScreenCount = 2;
        std::string reported;
        EXPECT_EQ(sendCapturing(target, "hello", reported), ES_ERROR);
        EXPECT_EQ(reported, "") << "no line on standard error with a user interface";
        const std::string log = logText(exec);
        // Takes the last line of the log. With a single line rfind finds nothing, and npos + 1
        // wraps to 0, which selects the whole text.
        EXPECT_EQ(log.substr(log.rfind('\n') + 1), "319,0,0," + longName);
        EXPECT_EQ(globalText("told"), c.told);
        EXPECT_EQ(lockScreenCount, c.shown ? 0 : 2) << "showing the dialog ends the screen lock";
        EXPECT_EQ(defaultStack, stack);
        EXPECT_EQ(errorDialogStack, nullptr);
    }
}

TEST_F(MessagePath, EvaluatingTextFreesItsCodeAndKeepsTheCallersContext) {
    CXObject *target = scripted("function twice v\n  return v & v\nend twice\n");
    CXObject *caller = scripted("");
    // A failure gives result 0 and the same fixed text whether the expression does not parse, as
    // "1 +", or parses and fails when run, as the call of missing(). The last text tries to close
    // a handler named eval and open another; it must be refused, not compiled as two handlers.
    const struct Case {
        const char *text;
        int result;
        const char *value;
    } cases[] = {
        {"\"plain\"", 1, "plain"},
        {"twice(\"ab\")", 1, "abab"},
        {"(", 0, "Error parsing expression\n"},
        {"1 +", 0, "Error parsing expression\n"},
        {"1 + missing()", 0, "Error parsing expression\n"},
        {"1\nend eval\non other", 0, "Error parsing expression\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXEvalContext value;
        value.object = caller;
        EXPECT_EQ(target->evaluateExpression(c.text, value), c.result);
        // The value may not be held as text yet, so it is converted before its view is read.
        value.ensureText();
        EXPECT_EQ(value.text.view(), c.value);
        EXPECT_EQ(value.object, caller);
        EXPECT_EQ(value.script, nullptr);
        EXPECT_EQ(value.handler, nullptr);
    }
}

TEST_F(MessagePath, TheObjectInsertedLastSeesMessagesFirstAndOnlyOnce) {
    // Makes an object whose hello handler appends its mark to trail, so the global spells the
    // order of the visits. With passes false the message stops there.
    auto recorder = [this](const char *mark, bool passes) {
        return scripted(std::string("on hello\n  global trail\n  put \"") + mark + "\" after trail\n" +
                            (passes ? "  pass hello\n" : "") + "end hello\n",
                        dispatcher);
    };
    CXObject *a = recorder("A", true);
    CXObject *b = recorder("B", true);
    CXObject *back = recorder("Z", false);
    CXObjectList::insertAtHead(frontScripts, a);
    CXObjectList::insertAtHead(frontScripts, b);
    CXObjectList::insertAtHead(frontScripts, a); // again: one active entry, now first
    CXObjectList::insertAtHead(backScripts, back);
    CXObject *target = scripted("");

    EXPECT_EQ(target->sendMessage("hello"), ES_NORMAL);
    // The entries of a and b pass, the target has no handler, and Z ends the path. A second active
    // entry for a would have given an extra A.
    EXPECT_EQ(globalText("trail"), "ABZ");
    std::string ids;
    CXObjectList::listLongIds(frontScripts, ids);
    EXPECT_EQ(ids, a->getLongId() + "\n" + b->getLongId());

    EXPECT_TRUE(CXObjectList::markRemoved(frontScripts, b));
    // An object that sits in another ring is not found, and the call says so.
    EXPECT_FALSE(CXObjectList::markRemoved(frontScripts, back));
    // The second insert of a, with no walk running, purged a's first entry;
    // b's marked entry stays until the purge.
    EXPECT_EQ(listCount(frontScripts), 2u) << "marked entries stay until purged";
    CXObjectList::purgeRemoved(frontScripts);
    ASSERT_EQ(listCount(frontScripts), 1u);
    EXPECT_EQ(frontScripts->object, a);
    // The handlers append, so without this the second send would give "ABZAZ".
    findOrCreateGlobalVariable("trail")->clear();
    EXPECT_EQ(target->sendMessage("hello"), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "AZ");
}

// The ring changes under the walk: the first entry marks itself removed and puts a new object at
// the head, then passes. The walk must still reach the entry behind it.
TEST_F(MessagePath, AFrontScriptMayRemoveItselfWhileTheRingIsWalked) {
    CXObject *self = scripted("", dispatcher);
    CXObject *after = scripted("on hello\n  global trail\n  put \"after\" after trail\nend hello\n", dispatcher);
    // The handler takes itself out of the ring and deletes nothing else.
    struct Remover : CXObject {
        // Overriding this bypasses the script, so the ring is changed from inside the message call
        // itself.
        ExecStatus handleMessage(uint16_t, CXTextSpan, CXArgNode *, bool, bool) override {
            CXObjectList::markRemoved(frontScripts, this);
            CXObjectList::insertAtHead(frontScripts, extra);
            return ES_PASS;
        }
        CXObject *extra = nullptr;
    };
    Remover *remover = new Remover;
    remover->setOwner(dispatcher);
    remover->extra = self;
    extras.push_back(remover);
    CXObjectList::insertAtHead(frontScripts, after);
    // Inserted after the other object and so ahead of it; the other way round, the ring would not
    // change until that handler had already run.
    CXObjectList::insertAtHead(frontScripts, remover);
    CXObject *target = scripted("");
    EXPECT_EQ(target->sendMessage("hello"), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "after");
    std::string ids;
    CXObjectList::listLongIds(frontScripts, ids);
    // The object added during the walk has an empty script and leaves no mark in trail, so the
    // listing is what proves its place at the head. The removed one is no longer listed.
    EXPECT_EQ(ids, self->getLongId() + "\n" + after->getLongId());
}

}  // namespace
