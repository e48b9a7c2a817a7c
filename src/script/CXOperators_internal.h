// Helpers the operator nodes and the expression parser share: operand
// evaluation with the operator's error codes, truth, text views of values
// and the machine-stack guard of deep trees.
#pragma once

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXOperators.h"

#include <cstdint>

// Machine stack that parsing and evaluating one expression tree may use
// below the start-up position before they fail (execution error 2 for
// evaluation, parse error 2 for parsing).  Message sending allows a
// handler call chain 1,000,000 bytes; expressions get a share of it.
constexpr uintptr_t CX_EXPRESSION_STACK_LIMIT = 1000000;

// Bytes of scratch space for a number's text on the stack; the default
// number format needs far fewer.
constexpr uint32_t CX_NUMBER_SCRATCH = 400;

// True when the machine stack has grown beyond the limit since start-up.
// Without a recorded start-up position (unit tests) nothing is measured.
inline bool scriptStackExhausted() {
    if (!recursionBase) return false;
    // The frame address, not a local's: a sanitizer may keep locals on a
    // heap-allocated fake stack.
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t base = reinterpret_cast<uintptr_t>(recursionBase);
    // The distance either way beyond the limit, in one unsigned comparison:
    // here - base + limit wraps to a huge value below base - limit.
    return here - base + CX_EXPRESSION_STACK_LIMIT > 2 * CX_EXPRESSION_STACK_LIMIT;
}

// Fails with execution error 2 when the stack guard trips.
inline bool stackGuard(const CXExpression &node) {
    if (!scriptStackExhausted()) return true;
    return execFailed(2, node.line, node.column);
}

// Evaluates operand (which may be null: a failure) into context; a failure
// appends code.
inline bool evalOperand(const CXExpression &node, CXExpression *operand, CXEvalContext &context,
                        uint16_t code) {
    if (operand && operand->eval(context)) return true;
    return execFailed(code, node.line, node.column);
}

// Evaluates operand and reads it as a number; a failed evaluation appends
// code, a value that is no number 569 and code with its text.
inline bool evalNumber(const CXExpression &node, CXExpression *operand, CXEvalContext &context,
                       uint16_t code, double &value) {
    if (!evalOperand(node, operand, context, code)) return false;
    return context.getReal(value, node.line, node.column, code);
}

// True when evaluating the node cannot run a script (literals, constants,
// unkeyed variable references), so a text borrowed from a variable stays
// valid while it is evaluated.
bool evaluatesWithoutScripts(const CXExpression *node);

// Before the right operand is evaluated into a second context: the left
// value's text moves into the context's own buffer unless the right operand
// cannot run scripts.  A shortage of memory appends code.
bool keepLeftText(const CXExpression &node, CXEvalContext &context, uint16_t code);

// A value is true only when its text is "true" in any case.
bool valueIsTrue(const CXEvalContext &context);

inline void setBoolean(CXEvalContext &context, bool value) {
    context.setText(value ? CX_TRUE_TEXT : CX_FALSE_TEXT);
}

// The value as text without touching the context's buffer when it can be
// helped: text values as they are, a number-only value formatted into
// scratch (CX_NUMBER_SCRATCH bytes) when its format fits, else into the
// context's buffer.  Arrays and no value read as the empty text.
CXTextSpan valueText(CXEvalContext &context, char *scratch);

// The value as text, made in the context's own buffer when it must be
// formatted.
CXTextSpan valueTextInPlace(CXEvalContext &context);

