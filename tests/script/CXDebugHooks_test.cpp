// The debugger hooks: a handler of the traced stack reports each statement,
// each assignment and its end to the "Script Debugger" stack, whose handlers
// run untraced and leave the traced handler's result alone; without that
// stack nothing is reported.
#include "CXDebugHooks.h"

#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each handler appends one record ended by a semicolon to the global "seen", so a test can read
// from a single string which messages came and in what order. "trace work 1,0;" stands for handler
// name, line and column. The value that trace returns gives the first test something that must not
// turn up in resultVariable.
const char *debuggerScript =
    "on trace id, handlerName, l, c\n"
    "  global seen\n"
    "  put \"trace \" & handlerName & \" \" & l & \",\" & c & \";\" after seen\n"
    "  return \"from the debugger\"\n"
    "end trace\n"
    "on traceDone\n"
    "  global seen\n"
    "  put \"done;\" after seen\n"
    "end traceDone\n"
    "on updateVariable variableName, newValue\n"
    "  global seen\n"
    "  put \"set \" & variableName & \"=\" & newValue & \";\" after seen\n"
    "end updateVariable\n";

const char *tracedScript = "on work\n"
                           "  put 1 into x\n"
                           "  return \"traced\"\n"
                           "end work\n";

// Gives each test a dispatcher and a main stack "Traced" that is also the default stack, with the
// hooks installed. The hooks keep their state in globals, so a test that sets one TearDown does
// not reset has to put it back itself, or the value reaches the next test.
class Trace : public ScriptTest {
protected:
    // The dispatcher has to exist before mainStack runs, because mainStack makes it the owner of
    // the new stack and adds the stack to it.
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        installScriptHooks();
        dispatcher = new CXDispatch;
        traced = mainStack("Traced", tracedScript);
        defaultStack = traced;
    }
    // Undoes SetUp with the base class last. The member traced needs no reset, since gtest builds
    // a new fixture object for each test.
    void TearDown() override {
        delete dispatcher;
        dispatcher = nullptr;
        deleteGlobalVariables();
        messageBoxPutHook = nullptr;
        updateVariableHook = nullptr;
        traceStack = nullptr;
        traceReturn = traceActive = false;
        debuggerCard = nullptr;
        debuggerStack = nullptr;
        messageBoxStack = nullptr;
        debugDepth = 0;
        defaultStack = nullptr;
        ScriptTest::TearDown();
    }
    // The stack is handed over to the dispatcher, so a test that wants it gone calls destroyStack
    // and does not delete it. The name matters: the hooks look for "Script Debugger" and "Message
    // Box" by name.
    CXStack *mainStack(const char *name, const char *script) {
        CXStack *stack = new CXStack;
        stack->setName(name);
        stack->setOwner(dispatcher);
        stack->setScript(script);
        dispatcher->addStack(stack);
        return stack;
    }
    CXStack *traced = nullptr;
};

// The expected text fixes the order as well as the content: a statement is reported before it
// runs, so "trace work 2,1;" stands ahead of the "set x=1;" it causes, and "done;" follows the
// report of the end line.
TEST_F(Trace, EveryStatementAssignmentAndTheEndReachTheDebugger) {
    mainStack("Script Debugger", debuggerScript);
    traceStack = traced;
    // Reports go out only while this is set; the last row of the next test shows that nothing is
    // sent when it is false.
    traceReturn = true;
    EXPECT_EQ(traced->sendMessage("work", nullptr, true, true), ES_NORMAL);
    EXPECT_EQ(globalText("seen"), "trace work 1,0;trace work 2,1;set x=1;trace work 3,1;trace work 4,0;done;");
    // By now the debugger's trace handler has returned its own text four times, once for each
    // traced line.
    EXPECT_EQ(resultVariable->getText().view(), "traced") << "the debugger's result is its own";
    EXPECT_FALSE(traceActive);
    EXPECT_EQ(debugDepth, 0);
    EXPECT_EQ(exec.getText().view(), "");
}

// Each row takes away one of the three conditions and keeps the other two, so it proves that this
// condition alone stops the reports. The handler itself must still run normally.
TEST_F(Trace, NothingIsReportedWithoutADebuggerOrATracedStack) {
    const struct Case {
        const char *label;
        bool debugger;
        bool traceTheStack;
        bool returnSet;
    } cases[] = {
        {"no Script Debugger stack", false, true, true},
        {"tracing off", true, false, true},
        {"the debugger has not let tracing start", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXStack *debugger = c.debugger ? mainStack("Script Debugger", debuggerScript) : nullptr;
        // The global outlives a row, so it is emptied first; otherwise text from one row would
        // count against the next.
        findOrCreateGlobalVariable("seen")->clear();
        traceStack = c.traceTheStack ? traced : nullptr;
        traceReturn = c.returnSet;
        EXPECT_EQ(traced->sendMessage("work"), ES_NORMAL);
        EXPECT_EQ(globalText("seen"), "");
        // The dispatcher serves all rows, so without this the third row would have two stacks
        // named "Script Debugger".
        if (debugger) dispatcher->destroyStack(debugger, true);
        debuggerCard = nullptr;
    }
}

// debugDepth is preset as if that many waits were already held. At 2 the call makes the third one
// and prints "Debug depth 3"; at 0 and 1 stderr stays empty. Each call must leave the count as it
// found it.
TEST_F(Trace, OnlyTheThirdNestedDebuggerWaitIsReported) {
    mainStack("Script Debugger", debuggerScript);
    traceStack = traced;
    CXEvalContext context;
    for (int16_t depth = 0; depth <= 2; ++depth) {
        debugDepth = depth;
        // Capturing starts anew for each depth, and GetCapturedStderr ends it; gtest allows only
        // one stderr capture at a time.
        testing::internal::CaptureStderr();
        sendTraceDone(context);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), depth == 2 ? "Debug depth 3\n" : "");
        EXPECT_EQ(debugDepth, depth);
    }
}

// The log already holds 569 at 7,3. sendTraceError adds its own code 454 at the same position, and
// the handler gets both lines as its last parameter.
TEST_F(Trace, ErrorsAreOfferedWithTheLogAndTheLogIsClearedAfterwards) {
    mainStack("Script Debugger", "on traceError id, h, l, c, errors\n"
                                 "  global seen\n"
                                 "  put errors into seen\n"
                                 "end traceError\n");
    traceStack = traced;
    exec.add(569, 7, 3);
    CXEvalContext context;
    sendTraceError(context, 7, 3, 454);
    EXPECT_EQ(globalText("seen"), "569,7,3\n454,7,3");
    EXPECT_EQ(exec.getText().view(), "");
}

// A display whose wait runs the test's step instead of waiting; after a few
// waits it lets the held handler go, so a loop that never ends fails the
// test instead of hanging it.
class SteppingDisplay : public CXUIDC {
public:
    // Returns at once whatever it is asked. waits is raised first, so the step sees 1 on the first
    // call. The limit is checked after the step and so wins over a step that sets traceReturn to
    // false.
    bool wait(double, bool, bool) override {
        ++waits;
        if (step) step(waits);
        if (waits >= 5) traceReturn = true;
        return false;
    }
    std::function<void(int)> step;
    int waits = 0;
};

// Each row takes a stack through two losses. The first stack is destroyed and the second only
// renamed; after either, the next use must leave the kept pointer null, and in between the hook
// must find the new stack by its name.
TEST_F(Trace, KeptStacksThatWentAwayOrWereRenamedAreFoundAgain) {
    SavedGlobal<bool> withInterface(noUiMode, false);
    const struct Case {
        const char *name;
        // The address of the global, not its value, so that each check reads what the hook has
        // just stored.
        CXStack **kept;
        std::function<void()> use;
    } cases[] = {
        {"Message Box", &messageBoxStack,
         [] {
             CXEvalContext value;
             value.setText(CXTextSpan("hi"));
             messageBoxPut(value);
         }},
        {"Script Debugger", &debuggerStack,
         [] {
             CXEvalContext context;
             sendTraceDone(context);
         }},
    };
    traceStack = traced;
    traceReturn = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXStack *first = mainStack(c.name, debuggerScript);
        c.use();
        EXPECT_EQ(*c.kept, first);
        dispatcher->destroyStack(first, true);
        c.use();  // must not touch the deleted stack
        EXPECT_EQ(*c.kept, nullptr);

        CXStack *second = mainStack(c.name, debuggerScript);
        findOrCreateGlobalVariable("seen")->clear();
        c.use();
        EXPECT_EQ(*c.kept, second);
        second->setName("Renamed");
        c.use();
        EXPECT_EQ(*c.kept, nullptr) << "a renamed stack is no longer the one asked for";
        dispatcher->destroyStack(second, true);
    }
    // "seen" was last emptied in the Script Debugger row, before the second stack was used. A
    // single "done;" means that stack got the message once and that the call after the renaming
    // delivered nothing.
    EXPECT_EQ(globalText("seen"), "done;") << "the debugger found again received the message";
}

// The count tells which condition ended the wait. In the first row the step stores n == 2, false
// at wait 1 and true at wait 2, so two waits are expected. A loop that misses its condition would
// run on to 5, where the display lets go.
TEST_F(Trace, TheDebuggerWaitEndsOnQuitAndWhenTheDebuggerIsGone) {
    SavedGlobal<bool> savedQuit(quitRequested, false);
    SteppingDisplay display;
    // Declared after display, so it is destroyed first and screen is put back while the local
    // display still exists.
    SavedGlobal<CXUIDC *> savedScreen(screen, &display);
    traceStack = traced;
    const struct Case {
        const char *label;
        std::function<void(CXStack *debugger, int wait)> step;
        int waits;
    } cases[] = {
        {"the debugger lets go at the second wait", [](CXStack *, int n) { traceReturn = n == 2; }, 2},
        {"quit", [](CXStack *, int) { quitRequested = true; }, 1},
        {"the debugger stack is deleted", [](CXStack *d, int) { dispatcher->destroyStack(d, true); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXStack *debugger = mainStack("Script Debugger", debuggerScript);
        display.waits = 0;
        // Holds references to this row's locals, so it must be replaced before the next row calls
        // sendTraceDone.
        display.step = [&](int n) { c.step(debugger, n); };
        // The quit row leaves this true; without the reset the deletion row could end for the
        // wrong reason.
        quitRequested = false;
        CXEvalContext context;
        sendTraceDone(context);
        EXPECT_EQ(display.waits, c.waits);
        EXPECT_EQ(debugDepth, 0);
        // While a wait runs, debugContext points to the held context, here a local that dies with
        // the row, so it must be null once the wait is over.
        EXPECT_EQ(debugContext, nullptr);
        // In the deletion row the step has already destroyed the stack, so the dispatcher is asked
        // first.
        if (dispatcher->isMainStack(debugger)) dispatcher->destroyStack(debugger, true);
    }
}

// The outer call waits once, and its step makes the inner call, whose wait is number 2 and sets
// traceReturn. Back in the first step, the context and depth must be the outer call's again. The
// same traceReturn then ends the outer wait, so the total stays at 2.
TEST_F(Trace, ANestedWaitGivesTheOuterOneItsHeldHandlerBack) {
    SteppingDisplay display;
    SavedGlobal<CXUIDC *> savedScreen(screen, &display);
    mainStack("Script Debugger", debuggerScript);
    traceStack = traced;
    CXEvalContext outer, inner;
    // Null and -1 differ from the expected values, so a step that never ran fails the test.
    CXEvalContext *seenAfterInner = nullptr;
    int16_t depthAfterInner = -1;
    display.step = [&](int n) {
        if (n == 1) {
            sendTraceDone(inner);  // its wait is the second, which lets go
            seenAfterInner = debugContext;
            depthAfterInner = debugDepth;
        } else {
            traceReturn = true;
        }
    };
    sendTraceDone(outer);
    EXPECT_EQ(seenAfterInner, &outer);
    EXPECT_EQ(depthAfterInner, 1);
    EXPECT_EQ(debugContext, nullptr);
    EXPECT_EQ(display.waits, 2);
}

}  // namespace
