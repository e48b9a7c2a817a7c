// The message box output and the trace hooks that connect running handlers
// with the script debugger's stack.
#include "CXDebugHooks.h"

#include "CXArgNode.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXScriptHandler.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cstdio>
#include <cstring>

CXStack *messageBoxStack = nullptr;
CXObject *debuggerCard = nullptr;
int16_t debugDepth = 0;
CXStack *traceStack = nullptr;
bool traceReturn = false;
bool traceAbort = false;
CXEvalContext *debugContext = nullptr;
CXEvalContext *doContext = nullptr;
uint32_t traceWindow = 0;

namespace {

// Longest wait of the debugger loop before it looks at traceReturn again.
constexpr double debuggerWaitSeconds = 10.0;

// The main stack of that exact name, or null.
CXStack *findMainStack(const char *stackName) {
    CXStack *first = dispatcher ? dispatcher->getStacks() : nullptr;
    if (!first) return nullptr;
    CXStack *stack = first;
    do {
        if (stack->getName() == stackName) return stack;
        stack = listNext(stack);
    } while (stack != first);
    return nullptr;
}

// What receives the trace messages: the "Script Debugger" stack, found once.
// (Its current card receives them once stacks hold cards.)
CXObject *findDebugger() {
    if (!debuggerCard) debuggerCard = findMainStack("Script Debugger");
    return debuggerCard;
}

void writeAll(CXTextSpan text) {
    if (text.length) std::fwrite(text.text, 1, text.length, stdout);
}

}  // namespace

void installScriptHooks() {
    messageBoxPutHook = messageBoxPut;
    updateVariableHook = sendUpdateVariable;
}

void messageBoxPut(CXEvalContext &context) {
    if (!noUiMode) {
        // The "Message Box" stack shows the value in its first card field once
        // stacks hold cards and fields; until then there is nowhere to show it.
        if (!messageBoxStack) messageBoxStack = findMainStack("Message Box");
        return;
    }
    context.ensureText();
    const CXTextSpan text = context.text;
    writeAll(text);
    if (text.length == 0 || text.text[text.length - 1] != '\n') std::fputc('\n', stdout);
}

bool scriptAbortRequested() { return abortPending || (screen && screen->checkAbortKey()); }

void sendTrace(CXEvalContext &context, uint16_t line, uint16_t column) {
    sendDebugMessage(context, "trace", line, column, 0);
}

void sendTraceBreak(CXEvalContext &context, uint16_t line, uint16_t column) {
    sendDebugMessage(context, "traceBreak", line, column, 0);
}

void sendTraceError(CXEvalContext &context, uint16_t line, uint16_t column, uint16_t code) {
    sendDebugMessage(context, "traceError", line, column, code);
}

void sendTraceDone(CXEvalContext &context) { sendToDebugger(context, "traceDone", nullptr); }

void sendUpdateVariable(CXEvalContext &context, CXVarCell &variable) {
    context.ensureText();
    CXArgNode variableName(variable.getName());
    CXArgNode value(context.text);
    variableName.setNext(&value);
    sendToDebugger(context, "updateVariable", &variableName);
    variableName.setNext(nullptr);
}

void sendDebugMessage(CXEvalContext &context, const char *message, uint16_t line, uint16_t column,
                      uint16_t code) {
    if (!traceStack || !findDebugger()) return;
    CXArgNode arguments[5];
    arguments[0].setText(CXTextSpan(context.traceId ? context.traceId : ""));
    arguments[1].setText(context.handler ? context.handler->getName() : CXTextSpan());
    CXEvalContext number;
    number.setNumber(line);
    arguments[2].setValue(number);
    number.setNumber(column);
    arguments[3].setValue(number);
    uint32_t count = 4;
    if (code != 0 && execErrors) {
        execErrors->add(code, line, column);
        arguments[4].setText(execErrors->getText());
        count = 5;
    }
    for (uint32_t i = 0; i + 1 < count; ++i) arguments[i].setNext(&arguments[i + 1]);
    sendToDebugger(context, message, &arguments[0]);
    for (uint32_t i = 0; i < count; ++i) arguments[i].setNext(nullptr);
    if (code != 0 && execErrors) execErrors->clear();
}

void sendToDebugger(CXEvalContext &context, const char *message, CXArgNode *arguments) {
    if (!traceStack) return;
    CXObject *debugger = findDebugger();
    if (!debugger) return;

    CXLockState saved;
    lockStateSave(saved);
    lockStateReset();
    traceActive = false;
    traceWindow = 0; // the traced stack's window, once stacks have windows
    CXVarCell *const savedResult = resultVariable;
    CXVarCell debuggerResult(CXTextSpan("CXdebugresult"), false);
    resultVariable = &debuggerResult;
    debugContext = &context;
    traceReturn = false;
    exitToTop = false;

    debugger->sendMessage(message, arguments, true, false);
    ++debugDepth;
    if (debugDepth >= 3) std::fprintf(stderr, "Debug depth %d\n", int(debugDepth));
    // The traced handler stays suspended here while the user works with the
    // debugger; a quitting wait ends the hold.
    while (!traceReturn) {
        lockStateReset();
        if (!screen || screen->wait(debuggerWaitSeconds, true, false)) break;
    }
    --debugDepth;
    if (traceAbort)
        traceAbort = false;
    else if (traceStack)
        traceActive = true;

    debugContext = nullptr;
    traceWindow = 0;
    resultVariable = savedResult;
    lockStateRestore(saved);
}
