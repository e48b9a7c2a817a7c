// The expression base: node lifetime, positions and comparison.
#include "CXExpression.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"
#include "CXVarref.h"

#include <cctype>

namespace {

// Nodes whose destructor is pending, chained through their parent links
// (a node being deleted needs its parent link no more).  The outermost
// destructor drains the chain, so a deep tree never recurses deeply.
CXExpression *pendingDeletion = nullptr;
bool draining = false;

void queueForDeletion(CXExpression *node) {
    if (!node) return;
    node->parent = pendingDeletion;
    pendingDeletion = node;
}

// Whether a side's value counts as a number for comparison: it has one
// already, or its text (after leading blanks) starts like a number and
// converts completely.  The conversion leaves the number in the value.
bool textSideIsNumber(CXEvalContext &side) {
    if (side.kind != VK_TEXT) return false;
    const CXTextSpan t = side.text;
    uint32_t i = 0;
    while (i < t.length && std::isspace(static_cast<unsigned char>(t.text[i]))) ++i;
    if (i == t.length) return false;
    const char c = t.text[i];
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
    return side.textToNumber();
}

inline bool sideIsNumber(CXEvalContext &side) {
    if (side.hasNumber()) return side.number != CX_NO_NUMBER;
    return textSideIsNumber(side);
}

int16_t compareTexts(CXTextSpan a, CXTextSpan b, bool caseSensitive) {
    const uint32_t n = a.length < b.length ? a.length : b.length;
    const uint8_t *lower = scriptLowerMap();
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t x = uint8_t(a.text[i]);
        uint8_t y = uint8_t(b.text[i]);
        if (!caseSensitive) {
            x = lower[x];
            y = lower[y];
        }
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.length == b.length) return 0;
    return a.length < b.length ? -1 : 1;
}

CXTextSpan textOf(CXEvalContext &side) {
    side.ensureText();
    return (side.kind == VK_TEXT || side.kind == VK_BOTH) ? side.text : CXTextSpan();
}

}  // namespace

CXExpression::~CXExpression() {
    queueForDeletion(left);
    queueForDeletion(right);
    left = right = nullptr;
    if (draining) return;
    draining = true;
    while (pendingDeletion) {
        CXExpression *node = pendingDeletion;
        pendingDeletion = node->parent;
        delete node;
    }
    draining = false;
}

// operand ::= factor     the base reads nothing more; it records the position
int CXExpression::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    return 1;
}

int CXExpression::eval(CXEvalContext &) { return 0; }

CXVarCell *CXExpression::getVar() { return nullptr; }

void CXExpression::recordPosition(const CXScriptPoint &point) {
    line = point.getLine();
    column = point.getTokenColumn();
}

int CXExpression::compare(CXEvalContext &context, int16_t &result) {
    result = 0;
    if (!left || !left->eval(context)) return execFailed(179, line, column);
    // A number on both sides, the right one straight from a constant or a
    // variable, needs no second context.
    double b;
    if (right && sideIsNumber(context) && peekNumber(right, b)) {
        const double a = context.number;
        result = a < b ? -1 : (a > b ? 1 : 0);
        return 1;
    }
    CXEvalContext other(context, CXEvalContext::EmptyValue());
    if (!right || !right->eval(other)) return execFailed(180, line, column);
    if (sideIsNumber(context) && sideIsNumber(other)) {
        const double a = context.number;
        const double b = other.number;
        result = a < b ? -1 : (a > b ? 1 : 0);
        return 1;
    }
    result = compareTexts(textOf(context), textOf(other), context.caseSensitive);
    return 1;
}
