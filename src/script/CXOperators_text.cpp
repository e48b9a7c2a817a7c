// The comparison operators, "contains" and the text joins (&, && and the
// item comma).
#include "CXOperators.h"

#include "CXEvalContext.h"
#include "CXOperators_internal.h"
#include "CXTextConv.h"
#include "CXVarref.h"

namespace {

// Runs the shared comparison and sets the boolean that holds(result)
// gives; a failure appends code after the comparison's own 179 or 180.
// Inlined into each operator, so that holds folds into the comparison.
template <class Holds>
__attribute__((always_inline)) inline int evalComparison(CXExpression &node, CXEvalContext &context,
                                                         uint16_t code, Holds holds) {
    if (!stackGuard(node)) return 0;
    // Two numbers straight from constants or variables need no evaluation.
    double a, b;
    if (node.left && node.right && peekNumber(node.left, a) && peekNumber(node.right, b)) {
        setBoolean(context, holds(a < b ? -1 : (a > b ? 1 : 0)));
        return 1;
    }
    int16_t r;
    if (!node.compare(context, r)) return execFailed(code, node.line, node.column);
    setBoolean(context, holds(r));
    return 1;
}

// Evaluates the right operand into a second context and appends its text
// to the left value already in context, after the delimiter.  Kept out of
// line so that the scratch space is on the stack only while the right
// operand runs, not through the whole left-hand chain.
__attribute__((noinline)) int appendRight(const CXExpression &node, CXEvalContext &context,
                                          uint8_t delimiter, uint16_t rightCode) {
    CXEvalContext other(context, CXEvalContext::EmptyValue());
    if (!evalOperand(node, node.right, other, rightCode)) return 0;
    char scratch[CX_NUMBER_SCRATCH];
    if (!context.concat(valueText(other, scratch), delimiter, false)) {
        return execFailed(rightCode, node.line, node.column);
    }
    return 1;
}

int joinTexts(const CXExpression &node, CXEvalContext &context, uint8_t delimiter,
              uint16_t leftCode, uint16_t rightCode) {
    if (!stackGuard(node)) return 0;
    if (!evalOperand(node, node.left, context, leftCode)) return 0;
    // The result is built in the own buffer, so the left text moves there
    // now, before the right operand (which may run scripts that change the
    // variable the text lies in) is evaluated; a number on the left is
    // formatted straight into it.
    valueTextInPlace(context);
    if (!context.copyToBuffer()) return execFailed(leftCode, node.line, node.column);
    return appendRight(node, context, delimiter, rightCode);
}

__attribute__((noinline)) int containsRight(const CXExpression &node, CXEvalContext &context) {
    CXEvalContext other(context, CXEvalContext::EmptyValue());
    if (!evalOperand(node, node.right, other, 115)) return 0;
    char leftScratch[CX_NUMBER_SCRATCH];
    char rightScratch[CX_NUMBER_SCRATCH];
    const CXTextSpan text = valueText(context, leftScratch);
    const CXTextSpan pattern = valueText(other, rightScratch);
    uint32_t offset;
    setBoolean(context, textFind(pattern, text, offset, context.caseSensitive));
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Comparisons

int CXEqual::eval(CXEvalContext &context) {
    return evalComparison(*this, context, 163, [](int r) { return r == 0; });
}

int CXNotEqual::eval(CXEvalContext &context) {
    return evalComparison(*this, context, 304, [](int r) { return r != 0; });
}

int CXLessThan::eval(CXEvalContext &context) {
    return evalComparison(*this, context, 261, [](int r) { return r < 0; });
}

int CXLessThanEqual::eval(CXEvalContext &context) {
    return evalComparison(*this, context, 260, [](int r) { return r <= 0; });
}

int CXGreaterThanEqual::eval(CXEvalContext &context) {
    return evalComparison(*this, context, 212, [](int r) { return r >= 0; });
}

int CXGreaterThan::eval(CXEvalContext &context) {
    return evalComparison(*this, context, 213, [](int r) { return r > 0; });
}

int CXContains::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    if (!evalOperand(*this, left, context, 114)) return 0;
    if (!keepLeftText(*this, context, 114)) return 0;
    return containsRight(*this, context);
}

// ---------------------------------------------------------------------------
// Text joins

int CXConcat::eval(CXEvalContext &context) {
    return joinTexts(*this, context, CD_NONE, 112, 113);
}

int CXConcatSpace::eval(CXEvalContext &context) {
    return joinTexts(*this, context, CD_SPACE, 110, 111);
}

int CXItem::eval(CXEvalContext &context) {
    if (right) return joinTexts(*this, context, CD_COMMA, 253, 254);
    if (!stackGuard(*this)) return 0;
    if (!evalOperand(*this, left, context, 253)) return 0;
    valueTextInPlace(context);
    if (!context.concat(CXTextSpan(), CD_COMMA, false)) return execFailed(254, line, column);
    return 1;
}
