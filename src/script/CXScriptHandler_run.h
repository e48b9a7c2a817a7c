// The run of one handler call, inline: included by the handler itself and by
// the message path's direct function call, so that a call of a function in
// the caller's own script is one machine frame, not two.
#pragma once

#include "CXArgNode.h"
#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptHandler.h"
#include "CXStatement.h"
#include "CXVarCell.h"

// The argument's value becomes the cell's: a plain variable's text is
// shared with the variable, any other text is copied.  Inlined: a call
// costs as much as binding a number.
__attribute__((always_inline)) inline bool cxBindArgument(CXVarCell &cell, CXArgNode &argument,
                                                          CXEvalContext &context) {
    if (argument.getCachedKind() == VK_NUMBER) {
        cell.setNumber(argument.getCachedNumber());
        return true;
    }
    if (!argument.hasValue()) {
        CXVarCell *const source = argument.getVar();
        if (source && cell.shareValueOf(*source)) return true;
    }
    context.clear();
    return argument.eval(context) && cell.set(context, CXTextSpan(), false, false, false);
}

// bindParameters for a handler whose parameters all take values (no "@"
// and no property key): every slot is the frame's own cell.  One pass over
// the arguments; the frame is not the running one yet, so its counts may
// stay stale while the cells are bound.
inline __attribute__((always_inline)) bool CXScriptHandler::bindValues(Frame &frame, CXEvalContext &context, CXArgNode *arguments) {
    const uint32_t declared = declaredParameters;
    if (frame.slotCapacity < declared) growParameterSlots(frame, declared);
    CXVarCell **pool = frame.paramPool.data();
    uint32_t slot = 0;
    for (CXArgNode *argument = arguments; argument; argument = argument->getNext(), ++slot) {
        if (slot >= frame.slotCapacity) {
            if (slot >= CX_MAX_SLOTS) return unbindValues(frame, slot);
            growParameterSlots(frame, slot + 1);
            pool = frame.paramPool.data();
        }
        if (!cxBindArgument(*pool[slot], *argument, context)) return unbindValues(frame, slot);
    }
    frame.argumentCount = uint16_t(slot);
    for (uint32_t rest = slot; rest < declared; ++rest) pool[rest]->clear();
    frame.paramCount = slot > declared ? slot : declared;
    return true;
}

inline void CXScriptHandler::makeLocals(Frame &frame) {
    frame.constantsAtStart = constantCount;
    frame.localNamesAtStart = localNameCount;
    if (localNameCount == 0) {
        frame.pooledLocals = 0;
        frame.localCount = 0;
        return;
    }
    const uint32_t count = localNameCount;
    const uint32_t pooled = count < lastingLocals ? count : lastingLocals;
    frame.pooledLocals = pooled;
    frame.localCount = count;
    fillLocals(frame);
}

inline void CXScriptHandler::endCall(Frame &frame) {
    if (frame.localCount) releaseLocals(frame);
    CXVarCell *const *const pool = frame.paramPool.data();
    const bool references = referenceParameters;
    const uint32_t count = frame.paramCount;
    for (uint32_t slot = 0; slot < count; ++slot) {
        CXVarCell *cell = pool[slot];
        if (references && isReferenceSlot(slot)) continue;
        if (cell->isArray())
            cell->clear();
        else if (cell->isBorrowing())
            cell->clearScalar();  // the variable lent to may change or go now
    }
    frame.paramCount = 0;
    // Locals and constants declared while the call ran are forgotten.
    if (localNameCount + constantCount != frame.localNamesAtStart + frame.constantsAtStart) forgetDeclarations(frame);
}

inline __attribute__((always_inline)) ExecStatus CXScriptHandler::runStatements(CXEvalContext &context) {
    if (traceActive && statements)
        sendTrace(context, uint16_t(statements->getLine() > 0 ? statements->getLine() - 1 : 0), 0);
    for (CXStatement *statement = statements; statement; statement = statement->getNext()) {
        if (traceActive) sendTrace(context, statement->getLine(), statement->getColumn());
        ExecStatus result = statement->exec(context);
        if (result == ES_NORMAL) {
            if (exitToTop) return ES_NORMAL;
            continue;
        }
        while (traceActive && (result == ES_ERROR || result == ES_NEXT_REPEAT || result == ES_EXIT_REPEAT)) {
            sendTraceError(context, statement->getLine(), statement->getColumn(), 219);
            result = statement->exec(context);
        }
        switch (result) {
        case ES_NORMAL:
            if (exitToTop) return ES_NORMAL;
            break;
        case ES_NEXT_REPEAT:
        case ES_EXIT_REPEAT:
            // Outside any loop these are ignored.
            break;
        case ES_EXIT_HANDLER:
        case ES_EXIT_SWITCH:
            return ES_NORMAL;
        case ES_ERROR:
            return execFailed(219, 0, 0, name);
        default:
            return result;
        }
    }
    return ES_NORMAL;
}

// Buffers a kept context holds on to between calls; a bigger one is given
// back when its call ends.
constexpr uint32_t CX_KEPT_CONTEXT_BUFFER = 65536;

inline __attribute__((always_inline)) ExecStatus CXScriptHandler::run(CXEvalContext &context, CXArgNode *arguments) {
    return runIn(depth < frameCount ? *frames[depth] : frameFor(depth), context, arguments);
}

inline __attribute__((always_inline)) ExecStatus CXScriptHandler::call(CXObject *object, CXScriptCode *code,
                                                                       CXArgNode *arguments) {
    Frame &frame = depth < frameCount ? *frames[depth] : frameFor(depth);
    CXEvalContext &context = frame.context;
    context.startCall(object, code, this);
    const ExecStatus status = runIn(frame, context, arguments);
    context.endCall(CX_KEPT_CONTEXT_BUFFER);
    return status;
}

inline __attribute__((always_inline)) ExecStatus CXScriptHandler::runIn(Frame &frame, CXEvalContext &context,
                                                                        CXArgNode *arguments) {
    // The depth counts this call from here on, so that a script run while the
    // arguments are read takes a frame of its own; the arguments still read
    // the caller's variables, as current is not switched yet.
    ++depth;
    if (!(valueParameters ? bindValues(frame, context, arguments) : bindParameters(frame, context, arguments))) {
        --depth;
        return execFailed(220, uint16_t(firstLine > 0 ? firstLine - 1 : 0), 1, name);
    }
    Frame *const outer = current;
    makeLocals(frame);
    current = &frame;
    if (resultVariable) {
        if (resultVariable->isArray())
            resultVariable->clear();
        else if (resultVariable->getKind() != VK_NONE)
            resultVariable->clearScalar();
    }

    const ExecStatus status = runStatements(context);

    if (traceActive) sendTrace(context, endLine, 0);
    endCall(frame);
    current = outer;
    --depth;
    return status;
}
