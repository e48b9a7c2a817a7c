// The message box output and the trace hooks that connect running handlers
// with the script debugger's stack.
#include "CXDebugHooks.h"

#include "CXArgNode.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXObject.h"
#include "CXScriptHandler.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cstdio>
#include <cstring>

CXStack *messageBoxStack = nullptr;
CXStack *debuggerStack = nullptr;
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

// The loaded main stack of that name (without regard to case), in ring
// order.  Not the dispatcher's lookup, which also reads stack files: this
// runs for every trace message.
CXStack *findStackByName(CXTextSpan stackName) {
    if (!dispatcher || stackName.length == 0) return nullptr;
    for (CXStack *stack : ringOf(dispatcher->getStacks()))
        if (namesEqual(CXTextSpan(stack->getName()), stackName)) return stack;
    return nullptr;
}

// The stack kept in kept when it is still loaded under that name, else the
// one found again by name (or null).  A kept stack may have been deleted
// or renamed by any script since it was found; it is only compared by
// address with the loaded stacks until it is known to be one of them.
CXStack *keptStack(CXStack *&kept, const char *stackName) {
    const CXTextSpan wanted(stackName);
    if (kept && !(dispatcher && dispatcher->isMainStack(kept) &&
                  namesEqual(CXTextSpan(kept->getName()), wanted)))
        kept = nullptr;
    if (!kept) kept = findStackByName(wanted);
    return kept;
}

// What receives the trace messages: the current card of the "Script
// Debugger" stack, taken again from the stack each time because the card
// may change or go away while the stack stays.  Until stacks hold cards the
// stack itself stands for its card.
CXObject *findDebugger() {
    debuggerCard = keptStack(debuggerStack, "Script Debugger");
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
        // The "Message Box" stack shows the value in its first card field,
        // opened modeless (or raised) over the running object's stack, once
        // stacks have modes, cards and fields; until then there is nowhere
        // to show it.
        keptStack(messageBoxStack, "Message Box");
        return;
    }
    context.ensureText();
    const CXTextSpan text = context.text;
    writeAll(text);
    if (text.length == 0 || text.text[text.length - 1] != '\n') std::fputc('\n', stdout);
}

bool abortKeyPressed() { return screen->checkAbortKey(); }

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
    // A nested wait gives the outer one its held handler back when it ends.
    CXEvalContext *const outerContext = debugContext;
    debugContext = &context;
    traceReturn = false;
    exitToTop = false;

    debugger->sendMessage(message, arguments, true, false);
    ++debugDepth;
    if (debugDepth >= 3) std::fprintf(stderr, "Debug depth %d\n", int(debugDepth));
    // The traced handler stays suspended here while the user works with the
    // debugger.  Quitting ends the hold, and so does the debugger stack going
    // away (nothing could set traceReturn any more).
    while (!traceReturn && !quitRequested && findDebugger()) {
        lockStateReset();
        if (!screen || screen->wait(debuggerWaitSeconds, true, false)) break;
    }
    --debugDepth;
    if (traceAbort)
        traceAbort = false;
    else if (traceStack)
        traceActive = true;

    debugContext = outerContext;
    traceWindow = 0;
    resultVariable = savedResult;
    lockStateRestore(saved);
}
