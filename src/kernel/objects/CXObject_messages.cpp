// Message sending and the message path: what stops a message, the front
// scripts, the path up through the owners to the dispatcher, compilation on
// demand, the recursion guard and the report of execution errors.
#include "CXObject.h"
#include "CXPropertyCodes.h"
#include "CXObject_messages.h"

#include "CXArgNode.h"
#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXNames.h"
#include "CXObjectList.h"
#include "CXObject_run.h"
#include "CXOsProcess.h"
#include "CXScriptCode.h"
#include "CXScriptHandler.h"
#include "CXScriptHandler_run.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cstdint>
#include <cstdio>
#include <string>

CXObject *messageTarget = nullptr;
bool dynamicPathActive = false;
CXStack *errorDialogStack = nullptr;
CXObject *errorDialogObject = nullptr;

bool senderReportsError = false;
CXErrorDialogHooks errorDialogHooks;

namespace {

constexpr uint32_t browseTool = 1;

// The long name (name property 130).
std::string longName(const CXObject &object) {
    std::string out;
    object.getNameProperty(P_LONG_NAME, out);
    return out;
}

// Shows the execution-error dialog over the target's stack; returns when it
// closes.  Runs the dialog's scripts and waits.
void showErrorDialog(CXObject *target) {
    CXStack *const over = target->getStack();
    errorDialogStack = errorDialogHooks.find && over ? errorDialogHooks.find(over) : nullptr;
    abortPending = false;
    dragSpeed = 0;
    if (lockScreenCount != 0) {
        lockScreenCount = 0;
        if (lockDisplay.redrawAll) lockDisplay.redrawAll(true);
    }
    if (errorDialogStack && errorDialogHooks.openModal) errorDialogHooks.openModal(errorDialogStack, over);
    errorDialogStack = nullptr;
}

// Reports the execution error a message ended with: one line on standard
// error without a user interface, else error 319 and the dialog, which an
// "errorDialog" handler may take instead while lockErrorDialogs is set.
// Runs scripts.
void reportExecutionError(CXObject *target, CXStack *savedDefault) {
    if (noUiMode) {
        uint16_t line = 0, column = 0;
        if (execErrors) execErrors->getFirstPosition(line, column);
        std::fprintf(stderr, "%s: Script execution error at line %d, column %d\n", programPath, int(line),
                     int(column));
        // A shell or job running the script learns of the failure; a status
        // the script gives quit later still wins.
        if (exitCode == 0) exitCode = 1;
        return;
    }
    const std::string name = longName(*target);
    execFailed(319, 0, 0, CXTextSpan(name));
    bool show = true;
    if (lockErrorDialogs) {
        show = false;
        if (errorDialogObject) {
            defaultStack = errorDialogObject->getStack();
            show = errorDialogObject->sendMessage("errorDialog", nullptr, true, false) == ES_PASS;
            defaultStack = savedDefault;
        }
    }
    if (show) showErrorDialog(target);
}

// The machine-stack position the recursion guard measures from.  Normally
// the one recorded at start-up; where that does not lie above the current
// frame on the machine stack (a sanitizer may keep the start-up local in a
// separate frame area), the highest message-path frame seen instead, which
// the first, outermost message sets.
uintptr_t recursionReference(uintptr_t here) {
    // Far more than any machine stack the engine runs on.
    constexpr uintptr_t plausibleStack = uintptr_t(256) << 20;
    const uintptr_t base = reinterpret_cast<uintptr_t>(recursionBase);
    if (base > here && base - here < plausibleStack) return base;
    static uintptr_t highestFrame = 0;
    if (here > highestFrame) highestFrame = here;
    return highestFrame;
}

}  // namespace

ExecStatus offerToFrontScripts(uint16_t kind, CXTextSpan message, CXArgNode *parameters) {
    return CXObjectList::offer(frontScripts, kind, message, parameters);
}

bool CXObject::visitsBackgrounds() const {
    const ChunkType type = getType();
    if (type == CT_CARD) return true;
    return type != CT_GROUP && owner && owner->getType() == CT_CARD;
}

bool CXObject::recursionTooDeep(CXObject *culprit) {
    if (!recursionBase) return false;
    // The frame address is the machine stack even where a sanitizer keeps
    // locals elsewhere.
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t base = recursionReference(here);
    if (base <= here || base - here <= CX_RECURSION_LIMIT) return false;
    execFailed(2, 0, 0);
    errorObject = culprit;
    return true;
}

ExecStatus CXObject::sendMessage(CXTextSpan message, CXArgNode *parameters, bool changeDefault,
                                 bool explicitSend) {
    const bool senderReports = senderReportsError;
    senderReportsError = false;
    if (lockMessages || exitToTop || (state & OS_NO_MESSAGES) || !owner) return ES_NOT_HANDLED;
    CXStack *const myStack = getStack();
    if ((flags & OF_DISABLED) && stackEffectiveTool(myStack) == browseTool && !explicitSend) return ES_NOT_HANDLED;
    // Only the controls' own mouseDown, not a script's message of that name.
    if (message.text == mouseDownMessage && (handlerBits & HB_MOUSE_STILL_DOWN) && screen)
        screen->addTimer(this, idleMessage, idleRate);
    if (screen) screen->flush();

    CXStack *const savedDefault = defaultStack;
    CXObject *const savedTarget = messageTarget;
    if (changeDefault) {
        defaultStack = myStack;
        messageTarget = this;
    }
    const bool savedDynamic = dynamicPathActive;
    dynamicPathActive = false;

    ExecStatus status = ES_NOT_HANDLED;
    if (scriptAbortRequested()) {
        errorObject = this;
        status = ES_ERROR;
    } else {
        osSetTimer(0.5);
        if (!errorDialogStack) status = offerToFrontScripts(HK_MESSAGE, message, parameters);
        if (status == ES_NOT_HANDLED || status == ES_PASS)
            status = handleMessage(HK_MESSAGE, message, parameters, true, visitsBackgrounds());
    }

    // A handler of an explicit send may choose another default stack, which
    // then stays.
    if (!(explicitSend && changeDefault && defaultStack != myStack)) defaultStack = savedDefault;
    messageTarget = savedTarget;
    dynamicPathActive = savedDynamic;

    if (status != ES_ERROR || errorSuppressCount != 0 || errorDialogStack || senderReports) {
        if (!explicitSend && resultVariable) resultVariable->clear();
        return status;
    }
    reportExecutionError(this, savedDefault);
    return ES_ERROR;
}

ExecStatus CXObject::sendMessageWithText(CXTextSpan message, CXTextSpan text) {
    CXArgNode argument(text);
    return sendMessage(message, &argument, true, false);
}

ExecStatus CXObject::sendMessageWithTexts(CXTextSpan message, CXTextSpan first, CXTextSpan second) {
    CXArgNode one(first), two(second);
    one.setNext(&two);
    const ExecStatus status = sendMessage(message, &one, true, false);
    one.setNext(nullptr);
    return status;
}

namespace {

void cacheNumber(CXArgNode &node, int32_t number) {
    CXEvalContext value;
    value.setNumber(double(number));
    node.setValue(value);
}

}  // namespace

ExecStatus CXObject::sendMessageWithNumber(CXTextSpan message, int32_t number) {
    CXArgNode argument;
    cacheNumber(argument, number);
    return sendMessage(message, &argument, true, false);
}

ExecStatus CXObject::sendMessageWithNumbers(CXTextSpan message, int32_t first, int32_t second) {
    CXArgNode one, two;
    cacheNumber(one, first);
    cacheNumber(two, second);
    one.setNext(&two);
    const ExecStatus status = sendMessage(message, &one, true, false);
    one.setNext(nullptr);
    return status;
}

// The body of runHandler, inlined into handleMessage, whose every call runs
// it.
inline __attribute__((always_inline)) ExecStatus CXObject::runHandler(uint16_t kind, CXTextSpan message,
                                                                      CXArgNode *parameters) {
    // A function call may hand over the handler it found in this script
    // (handlerHint, CXScriptCode.h); it is taken once.
    CXScriptHandler *handler = nullptr;
    if (handlerHint.code == scriptCode && handlerHint.name == message.text && kind == HK_FUNCTION) {
        handler = handlerHint.handler;
        handlerHint.code = nullptr;
    } else if (scriptCode->findHandler(kind, message, handler) != ES_NORMAL) {
        return ES_NOT_HANDLED;
    }
    return runFoundHandler(handler, parameters);
}

ExecStatus CXObject::continuePath(uint16_t kind, CXTextSpan message, CXArgNode *parameters, ExecStatus status,
                                  bool includeBackgrounds) {
    // A stack's message goes on to the stacks in use before its owner.
    if (!stacksInUse.empty() && getType() == CT_STACK) {
        const ExecStatus library = offerToStacksInUse(kind, message, parameters);
        if (library != ES_NOT_HANDLED) status = library;
    }
    // Then the externals the stack started.
    if (getType() == CT_STACK && (status == ES_PASS || status == ES_NOT_HANDLED)) {
        const ExecStatus external = static_cast<CXStack *>(this)->offerToExternals(kind, message, parameters);
        if (external != ES_NOT_HANDLED) status = external;
    }
    // A main stack's owner is the first main stack, but its messages go on
    // to the dispatcher.  A handled message looks for no parent.
    CXObject *next = status == ES_PASS || status == ES_NOT_HANDLED ? getParent() : nullptr;
    if (next) {
        if (status == ES_PASS) {
            const ExecStatus further = next->handleMessage(kind, message, parameters, true, includeBackgrounds);
            status = further == ES_NOT_HANDLED ? ES_PASS : further;
        } else {
            status = next->handleMessage(kind, message, parameters, true, includeBackgrounds);
        }
    }
    return status;
}

ExecStatus CXObject::handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool passing,
                                   bool includeBackgrounds) {
    if (!scriptCode) compileScript(true);
    if (!(errorDialogStack && getStack() == errorDialogStack) && stackTooDeep(this)) return ES_ERROR;

    ExecStatus status = scriptCode ? runHandler(kind, message, parameters) : ES_NOT_HANDLED;
    if (passing && (status == ES_NOT_HANDLED || status == ES_PASS))
        status = continuePath(kind, message, parameters, status, includeBackgrounds);
    if (status == ES_ERROR && !errorObject) errorObject = this;
    return status;
}

ExecStatus CXObject::passFunction(CXTextSpan name, CXArgNode *parameters, bool includeBackgrounds) {
    const ExecStatus status = continuePath(HK_FUNCTION, name, parameters, ES_PASS, includeBackgrounds);
    if (status == ES_ERROR && !errorObject) errorObject = this;
    return status;
}

// A handler run while the script debugger traces: the context carries the
// long id, and a handler of the traced stack turns tracing on for its run.
ExecStatus CXObject::runTraced(CXEvalContext &context, CXArgNode *parameters) {
    const std::string traceId = getLongId();
    context.traceId = traceId.c_str();
    bool startedTrace = false;
    if (getStack() == traceStack) {
        startedTrace = !traceActive;
        traceActive = true;
    }
    const ExecStatus status = context.handler->exec(context, parameters);
    if (startedTrace) {
        sendTraceDone(context);
        traceActive = false;
    }
    return status;
}

void CXObject::compileScript(bool reportErrors) {
    if (script.empty() || !owner) {
        handlerBits = 0;
        return;
    }
    if (scriptCode) return;
    if (screen) screen->cancelMessages(this, idleMessage);
    handlerBits = 0;

    CXScriptCode *code = new CXScriptCode;
    if (code->parse(this, script.c_str())) {
        scriptCode = code;
        CXScriptHandler *found = nullptr;
        // Idle timers start when the object opens; open counts come with the
        // object record.
        if (code->findHandler(HK_MESSAGE, "idle", found) == ES_NORMAL) handlerBits |= HB_IDLE;
        if (code->findHandler(HK_MESSAGE, "mouseWithin", found) == ES_NORMAL) handlerBits |= HB_MOUSE_WITHIN;
        if (code->findHandler(HK_MESSAGE, "mouseStillDown", found) == ES_NORMAL)
            handlerBits |= HB_MOUSE_STILL_DOWN;
        return;
    }
    if (parseErrors) {
        const std::string longId = getLongId();
        parseErrors->addWithText(1, 0, 0, CXTextSpan(longId));
    }
    delete code;
    if (reportErrors && owner) owner->sendMessage("scriptParsingError", nullptr, true, false);
}

namespace {

// Compiles "on <name>\n<body>\nend <name>\n" for object; null after the
// parse errors were logged.  text keeps the script the result borrows.
CXScriptCode *compileWrapped(CXObject *object, const char *name, const char *prefix, CXTextSpan body,
                             std::string &text, CXScriptHandler *&handler) {
    text.reserve(size_t(body.length) + 64);
    text.append("on ").append(name).append("\n").append(prefix);
    text.append(body.text, body.length);
    text.append("\nend ").append(name).append("\n");
    CXScriptCode *code = new CXScriptCode;
    if (!code->parse(object, text.c_str()) || code->findHandler(HK_MESSAGE, name, handler) != ES_NORMAL) {
        delete code;
        return nullptr;
    }
    return code;
}

}  // namespace

int CXObject::executeStatements(CXTextSpan text) {
    std::string wrapped;
    CXScriptHandler *handler = nullptr;
    CXScriptCode *code = compileWrapped(this, "message", "", text, wrapped, handler);
    if (!code) return 0;

    CXObject *const savedTarget = messageTarget;
    messageTarget = this;
    ExecStatus status;
    {
        CXEvalContext context;
        context.object = this;
        context.script = code;
        context.handler = handler;
        status = handler->exec(context, nullptr);
    }
    delete code;
    messageTarget = savedTarget;
    if (status == ES_NORMAL) return 1;
    if (execErrors) execErrors->clear();
    return 0;
}

int CXObject::evaluateExpression(CXTextSpan text, CXEvalContext &context) {
    static const char failure[] = "Error parsing expression\n";
    std::string wrapped;
    CXScriptHandler *handler = nullptr;
    CXScriptCode *code = compileWrapped(this, "eval", "return ", text, wrapped, handler);
    if (!code) {
        context.copyText(failure, uint32_t(sizeof failure - 1));
        return 0;
    }
    CXObject *const savedObject = context.object;
    CXScriptCode *const savedScript = context.script;
    CXScriptHandler *const savedHandler = context.handler;
    context.object = this;
    context.script = code;
    context.handler = handler;
    const ExecStatus status = handler->exec(context, nullptr);
    context.object = savedObject;
    context.script = savedScript;
    context.handler = savedHandler;
    delete code;
    if (status != ES_NORMAL || !resultVariable) {
        context.copyText(failure, uint32_t(sizeof failure - 1));
        return 0;
    }
    resultVariable->eval(context, false);
    context.copyToBuffer();
    return 1;
}
