// The grouping, logical, bitwise and arithmetic operators, and the value
// helpers all operators share.
#include "CXOperators.h"

#include "CXEvalContext.h"
#include "CXOperators_internal.h"
#include "CXTextConv.h"
#include "CXVarref.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------
// Shared helpers

bool valueIsTrue(const CXEvalContext &context) {
    if (context.kind != VK_TEXT && context.kind != VK_BOTH) return false;
    return textIsWord(context.text, "true");
}

CXTextSpan valueText(CXEvalContext &context, char *scratch) {
    switch (context.kind) {
    case VK_TEXT:
    case VK_BOTH:
        return context.text;
    case VK_NUMBER:
        if (context.number != CX_NO_NUMBER &&
            doubleToTextSize(context.width, context.maxDecimals) <= CX_NUMBER_SCRATCH)
            return CXTextSpan(scratch, doubleToTextInto(scratch, CX_NUMBER_SCRATCH, context.number,
                                                        context.width, context.maxDecimals,
                                                        context.minDecimals));
        return valueTextInPlace(context);
    default:
        return CXTextSpan();
    }
}

bool evaluatesWithoutScripts(const CXExpression *node) {
    if (dynamic_cast<const CXLiteral *>(node) || dynamic_cast<const CXConstant *>(node))
        return true;
    const CXVarref *reference = dynamic_cast<const CXVarref *>(node);
    return reference && !reference->hasKey();
}

bool keepLeftText(const CXExpression &node, CXEvalContext &context, uint16_t code) {
    if (evaluatesWithoutScripts(node.right) || context.copyToBuffer()) return true;
    return execFailed(code, node.line, node.column);
}

CXTextSpan valueTextInPlace(CXEvalContext &context) {
    context.ensureText();
    if (context.kind != VK_TEXT && context.kind != VK_BOTH) return CXTextSpan();
    return context.text;
}

namespace {

// Numbers below this magnitude that are whole convert to int64_t and back
// exactly, so integer division and remainder give the same results as the
// floating-point forms, only faster.
constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0;  // 2^53

bool exactInteger(double value, int64_t &out) {
    if (!(std::fabs(value) < EXACT_INTEGER_LIMIT)) return false;
    out = int64_t(value);
    return double(out) == value;
}

// The common case of integer division and remainder: both operands whole
// and within 32 bits, where the division instruction is several times
// faster than the 64-bit one.  y = -1 is left to the 64-bit form, as the
// 32-bit one overflows for the smallest x.
inline bool narrowIntegers(double a, double b, int32_t &x, int32_t &y) {
#if defined(__SSE2__)
    // The truncating conversion answers INT32_MIN for NaN and every value
    // out of range, so converting back tells whether the value was a whole
    // number within 32 bits: two instructions and a comparison each.
    x = _mm_cvttsd_si32(_mm_set_sd(a));
    y = _mm_cvttsd_si32(_mm_set_sd(b));
#else
    if (!(a >= -2147483648.0 && a <= 2147483647.0 && b >= -2147483648.0 && b <= 2147483647.0)) return false;
    x = int32_t(a);
    y = int32_t(b);
#endif
    return double(x) == a && double(y) == b && y != -1;
}

// Both operands as numbers; a missing left operand reads as 0 (prefix
// plus and minus).  Inlined into each operator: the call would cost as
// much as reading two number operands.
__attribute__((always_inline)) inline bool evalNumbers(const CXExpression &node, CXEvalContext &context, uint16_t leftCode,
                 uint16_t rightCode, double &a, double &b) {
    // Constants and variables holding numbers are read without evaluating;
    // with both operands read so, nothing goes deeper on the machine stack.
    a = 0.0;
    const bool leftRead = !node.left || peekNumber(node.left, a);
    if (leftRead && node.right && peekNumber(node.right, b)) return true;
    if (!stackGuard(node)) return false;
    if (!leftRead && !evalNumber(node, node.left, context, leftCode, a)) return false;
    return (node.right && peekNumber(node.right, b)) || evalNumber(node, node.right, context, rightCode, b);
}

// Stores a finite result as a number (negative zero as zero); anything
// else is the operator's error.
int numberResult(const CXExpression &node, CXEvalContext &context, double result,
                 uint16_t code) {
    if (!std::isfinite(result)) return execFailed(code, node.line, node.column);
    // Adding zero turns a negative zero into zero and leaves every other
    // finite value as it is, without a comparison.
    context.setNumber(result + 0.0);
    return 1;
}

// The quick form of a number operator: both operands read straight from
// constants or variables (see peekNumber) and op(a, b, result) true, the
// result is stored as a number.  Nothing is called on this path, so the
// operator saves no registers for it; false, with nothing changed, leaves
// the operation to its full form (operands to evaluate, a failing op, an
// array the context owns).
template <class Op>
__attribute__((always_inline)) inline bool quickNumbers(const CXExpression &node, CXEvalContext &context, Op op) {
    double a = 0.0, b, result;
    if ((node.left && !peekNumber(node.left, a)) || !node.right || !peekNumber(node.right, b)) return false;
    if (!op(a, b, result) || context.ownsArrayValue()) return false;
    context.setNumber(result);
    return true;
}

// The full form of plus, minus and times, kept out of the quick form's way.
template <class Op>
__attribute__((noinline)) int arithmeticInFull(const CXExpression &node, CXEvalContext &context, uint16_t leftCode,
                                               uint16_t rightCode, uint16_t code, Op op) {
    double a, b;
    if (!evalNumbers(node, context, leftCode, rightCode, a, b)) return 0;
    return numberResult(node, context, op(a, b), code);
}

// An operand of a bitwise operator: rounded half away from zero to a 64-bit
// integer, of which the low 32 bits are kept.  NaN and values beyond the
// 64-bit range fail with the operand's code and its text.
bool evalBits(const CXExpression &node, CXExpression *operand, CXEvalContext &context,
              uint16_t code, uint32_t &bits) {
    double value;
    if (!evalNumber(node, operand, context, code, value)) return false;
    const double rounded = std::round(value);
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
        char scratch[CX_NUMBER_SCRATCH];
        return execFailed(code, node.line, node.column, valueText(context, scratch));
    }
    bits = uint32_t(uint64_t(int64_t(rounded)));
    return true;
}

template <class Combine>
int evalBitwise(const CXExpression &node, CXEvalContext &context, uint16_t leftCode,
                uint16_t rightCode, Combine combine) {
    if (!stackGuard(node)) return 0;
    uint32_t a, b;
    if (!evalBits(node, node.left, context, leftCode, a)) return 0;
    if (!evalBits(node, node.right, context, rightCode, b)) return 0;
    context.setNumber(double(combine(a, b)));
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Grouping and logic

int CXGrouping::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    if (!right) return execFailed(217, line, column);
    return right->eval(context);
}

int CXOr::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    if (!evalOperand(*this, left, context, 337)) return 0;
    if (!valueIsTrue(context)) {
        if (!evalOperand(*this, right, context, 338)) return 0;
        setBoolean(context, valueIsTrue(context));
        return 1;
    }
    setBoolean(context, true);
    return 1;
}

int CXAnd::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    if (!evalOperand(*this, left, context, 11)) return 0;
    if (valueIsTrue(context)) {
        if (!evalOperand(*this, right, context, 12)) return 0;
        setBoolean(context, valueIsTrue(context));
        return 1;
    }
    setBoolean(context, false);
    return 1;
}

int CXNot::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    if (!evalOperand(*this, right, context, 305)) return 0;
    setBoolean(context, !valueIsTrue(context));
    return 1;
}

// ---------------------------------------------------------------------------
// Bitwise operators

int CXOrBits::eval(CXEvalContext &context) {
    return evalBitwise(*this, context, 339, 340, [](uint32_t a, uint32_t b) { return a | b; });
}

int CXXorBits::eval(CXEvalContext &context) {
    return evalBitwise(*this, context, 577, 578, [](uint32_t a, uint32_t b) { return a ^ b; });
}

int CXAndBits::eval(CXEvalContext &context) {
    return evalBitwise(*this, context, 13, 14, [](uint32_t a, uint32_t b) { return a & b; });
}

int CXNotBits::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    uint32_t bits;
    if (!evalBits(*this, right, context, 306, bits)) return 0;
    context.setNumber(double(~bits));
    return 1;
}

// ---------------------------------------------------------------------------
// Arithmetic

// A finite result of plus, minus or times as numberResult stores it.
inline bool finiteResult(double value, double &result) {
    result = value + 0.0;
    return std::isfinite(value);
}

int CXPlus::eval(CXEvalContext &context) {
    const auto plus = [](double a, double b) { return a + b; };
    if (quickNumbers(*this, context, [&](double a, double b, double &r) { return finiteResult(plus(a, b), r); }))
        return 1;
    return arithmeticInFull(*this, context, 361, 362, 363, plus);
}

int CXMinus::eval(CXEvalContext &context) {
    const auto minus = [](double a, double b) { return a - b; };
    if (quickNumbers(*this, context, [&](double a, double b, double &r) { return finiteResult(minus(a, b), r); }))
        return 1;
    return arithmeticInFull(*this, context, 283, 284, 285, minus);
}

int CXTimes::eval(CXEvalContext &context) {
    const auto times = [](double a, double b) { return a * b; };
    if (quickNumbers(*this, context, [&](double a, double b, double &r) { return finiteResult(times(a, b), r); }))
        return 1;
    return arithmeticInFull(*this, context, 546, 547, 548, times);
}

int CXOver::eval(CXEvalContext &context) {
    double a, b;
    if (!evalNumbers(*this, context, 341, 342, a, b)) return 0;
    if (b == 0.0) return execFailed(344, line, column);
    return numberResult(*this, context, a / b, 343);
}

namespace {

// The full forms of div and mod, kept out of their quick forms' way.
__attribute__((noinline)) int divInFull(const CXExpression &node, CXEvalContext &context) {
    double a, b;
    if (!evalNumbers(node, context, 141, 142, a, b)) return 0;
    if (b == 0.0) return execFailed(144, node.line, node.column);
    int32_t narrowA, narrowB;
    if (narrowIntegers(a, b, narrowA, narrowB)) {
        context.setNumber(double(narrowA / narrowB));
        return 1;
    }
    int64_t x, y;
    if (exactInteger(a, x) && exactInteger(b, y)) {
        context.setNumber(double(x / y));
        return 1;
    }
    const double quotient = a / b;
    if (!std::isfinite(quotient)) return execFailed(143, node.line, node.column);
    return numberResult(node, context, std::trunc(quotient), 143);
}

__attribute__((noinline)) int modInFull(const CXExpression &node, CXEvalContext &context) {
    double a, b;
    if (!evalNumbers(node, context, 287, 288, a, b)) return 0;
    if (b == 0.0) return execFailed(290, node.line, node.column);
    int32_t narrowA, narrowB;
    if (narrowIntegers(a, b, narrowA, narrowB)) {
        context.setNumber(double(narrowA % narrowB));
        return 1;
    }
    int64_t x, y;
    if (exactInteger(a, x) && exactInteger(b, y)) {
        context.setNumber(double(x % y));
        return 1;
    }
    return numberResult(node, context, std::fmod(a, b), 289);
}

// Both operands whole and within 32 bits, the divisor not 0: the quick
// forms' division.
inline bool narrowDivisible(double a, double b, int32_t &x, int32_t &y) {
    return narrowIntegers(a, b, x, y) && y != 0;
}

}  // namespace

int CXDiv::eval(CXEvalContext &context) {
    const auto quotient = [](double a, double b, double &r) {
        int32_t x, y;
        if (!narrowDivisible(a, b, x, y)) return false;
        r = double(x / y);
        return true;
    };
    if (quickNumbers(*this, context, quotient)) return 1;
    return divInFull(*this, context);
}

int CXMod::eval(CXEvalContext &context) {
    const auto remainder = [](double a, double b, double &r) {
        int32_t x, y;
        if (!narrowDivisible(a, b, x, y)) return false;
        r = double(x % y);
        return true;
    };
    if (quickNumbers(*this, context, remainder)) return 1;
    return modInFull(*this, context);
}

int CXPow::eval(CXEvalContext &context) {
    double a, b;
    if (!evalNumbers(*this, context, 367, 368, a, b)) return 0;
    return numberResult(*this, context, std::pow(a, b), 369);
}
