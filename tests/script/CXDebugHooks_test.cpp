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
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

class Trace : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        installScriptHooks();
        dispatcher = new CXDispatch;
        traced = mainStack("Traced", tracedScript);
        defaultStack = traced;
    }
    void TearDown() override {
        delete dispatcher;
        dispatcher = nullptr;
        deleteGlobalVariables();
        messageBoxPutHook = nullptr;
        updateVariableHook = nullptr;
        traceStack = nullptr;
        traceReturn = traceActive = false;
        debuggerCard = nullptr;
        debugDepth = 0;
        defaultStack = nullptr;
        ScriptTest::TearDown();
    }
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

TEST_F(Trace, EveryStatementAssignmentAndTheEndReachTheDebugger) {
    mainStack("Script Debugger", debuggerScript);
    traceStack = traced;
    traceReturn = true;
    EXPECT_EQ(traced->sendMessage("work", nullptr, true, true), ES_NORMAL);
    EXPECT_EQ(globalText("seen"), "trace work 1,0;trace work 2,1;set x=1;trace work 3,1;trace work 4,0;done;");
    EXPECT_EQ(resultVariable->getText().view(), "traced") << "the debugger's result is its own";
    EXPECT_FALSE(traceActive);
    EXPECT_EQ(debugDepth, 0);
    EXPECT_EQ(exec.getText().view(), "");
}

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
        findOrCreateGlobalVariable("seen")->clear();
        traceStack = c.traceTheStack ? traced : nullptr;
        traceReturn = c.returnSet;
        EXPECT_EQ(traced->sendMessage("work"), ES_NORMAL);
        EXPECT_EQ(globalText("seen"), "");
        if (debugger) dispatcher->destroyStack(debugger, true);
        debuggerCard = nullptr;
    }
}

TEST_F(Trace, OnlyTheThirdNestedDebuggerWaitIsReported) {
    mainStack("Script Debugger", debuggerScript);
    traceStack = traced;
    CXEvalContext context;
    for (int16_t depth = 0; depth <= 2; ++depth) {
        debugDepth = depth;
        testing::internal::CaptureStderr();
        sendTraceDone(context);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), depth == 2 ? "Debug depth 3\n" : "");
        EXPECT_EQ(debugDepth, depth);
    }
}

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

}  // namespace
