// The run of a handler an object's script takes, inline: included by the
// message path and by the direct function call, so that a call of a
// function in the caller's own script costs no machine frame of its own.
#pragma once

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXScriptHandler.h"
#include "CXScriptHandler_run.h"

// recursionTooDeep with the common case, a frame well within the limit
// below recursionBase, decided here; every other case (no base, a base
// that does not lie above the frame, the limit reached) is left to it.
inline __attribute__((always_inline)) bool CXObject::stackTooDeep(CXObject *culprit) {
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t base = reinterpret_cast<uintptr_t>(recursionBase);
    if (base > here && base - here <= CX_RECURSION_LIMIT) return false;
    return recursionTooDeep(culprit);
}

inline __attribute__((always_inline)) ExecStatus CXObject::runFoundHandler(CXScriptHandler *handler,
                                                                           CXArgNode *parameters) {
    ++runningCount;
    ExecStatus status;
    if (traceStack && traceReturn) {
        CXEvalContext context;
        context.object = this;
        context.script = scriptCode;
        context.handler = handler;
        status = runTraced(context, parameters);
    } else {
        status = handler->call(this, scriptCode, parameters);
    }
    --runningCount;
    return status;
}

inline __attribute__((always_inline)) ExecStatus CXObject::callOwnFunction(CXScriptHandler *handler,
                                                                           CXArgNode *parameters) {
    if (!(errorDialogStack && getStack() == errorDialogStack) && stackTooDeep(this)) return ES_ERROR;
    const ExecStatus status = runFoundHandler(handler, parameters);
    if (status == ES_ERROR && !errorObject) errorObject = this;
    return status;
}
