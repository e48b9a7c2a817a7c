// Variable references, constants and literals.
#include "CXVarref.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXOperators_internal.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"

#include <cstdio>

CXVarref::CXVarref(CXScriptHandler *h, uint16_t s, bool parameter)
    : handler(h), isParameter(parameter), slot(s) {
    // peekNumber relies on this shape to cast a node to CXVarref, so no other node type may carry
    // it. It stays the same when a key is added, and plainCell then returns null.
    shape = NS_VARIABLE;
    namesVariable = true;
}

CXVarref::CXVarref(CXVarCell *c) : cell(c) {
    shape = NS_VARIABLE;
    namesVariable = true;
}

CXVarref::~CXVarref() { delete keyExpression; }

// The impossible-state report, kept out of the callers' way.
__attribute__((noinline)) static void reportNoCell() {
    std::fprintf(stderr, "CXVarref: ERROR no variable behind a reference\n");
}

// The cell, or null after the impossible-state report.
static inline CXVarCell *cellOrReport(const CXVarref &ref) {
    CXVarCell *c = ref.resolve();
    if (!c) reportNoCell();
    return c;
}

// key ::= ( "[" | "{" ) expr ( "]" | "}" )
int CXVarref::parseKey(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int result = point.nextToken(tokenClass);
    if (result != PS_NORMAL) return 1;  // nothing was read: nothing to step back over
    if (tokenClass != TC_LBRACKET) {
        point.backup();
        return 1;
    }
    if (!point.parseExpression(false, true, keyExpression)) return parseFailed(416, point);
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_RBRACKET) {
        parseFailed(417, point);
        // The half-parsed key must go and the pointer be nulled, or hasKey would still report a
        // key and the destructor would delete it a second time.
        delete keyExpression;
        keyExpression = nullptr;
        return 0;
    }
    return 1;
}

void CXVarref::setKeyExpression(CXExpression *key) {
    // Without this test, passing the key already held would delete the node and then store the
    // dangling pointer.
    if (key == keyExpression) return;
    delete keyExpression;
    keyExpression = key;
}

int CXVarref::evalKey(CXEvalContext &context) {
    if (!keyExpression->eval(context)) return execFailed(568, line, column);
    context.ensureText();
    return 1;
}

int CXVarref::eval(CXEvalContext &context) {
    CXVarCell *c = resolve();
    // A missing cell also takes the slow path, where evalElement reports it and returns 0.
    if (c && !keyExpression) return c->eval(context, false);
    return evalElement(context);
}

// Out of line, so that reading a plain variable saves no registers for it.
__attribute__((noinline)) int CXVarref::evalElement(CXEvalContext &context) {
    CXVarCell *c = cellOrReport(*this);
    if (!c) return 0;
    // The context serves twice: it carries the key's text into the cell's eval and comes back with
    // the element's value.
    if (keyExpression && !evalKey(context)) return 0;
    return c->eval(context, keyExpression != nullptr);
}

CXVarCell *CXVarref::getVar() { return keyExpression ? nullptr : resolve(); }

int CXVarref::setElement(CXEvalContext &context, bool append) {
    CXVarCell *c = cellOrReport(*this);
    if (!c) return 0;
    if (!keyExpression) return c->set(context, CXTextSpan(), false, true, append);
    // The key needs a context of its own, because the caller's context holds the value about to be
    // assigned.
    CXEvalContext keyContext(context);
    if (!keyExpression->eval(keyContext)) return execFailed(568, line, column);
    // A number key is formatted on the stack: the temporary context would
    // allocate a buffer for it on every assignment.
    char scratch[CX_NUMBER_SCRATCH];
    // An array used as a key counts as the empty key. The span may point into scratch or
    // keyContext, so both must live until set has returned.
    const CXTextSpan key = keyContext.kind == VK_ARRAY ? CXTextSpan() : valueText(keyContext, scratch);
    return c->set(context, key, true, true, append);
}

// Any key is ignored here: the whole cell is cleared. A missing cell is passed over without a
// report.
void CXVarref::clear() {
    if (CXVarCell *c = resolve()) c->clear();
}

int CXVarref::deleteVariable(CXEvalContext &context) {
    CXVarCell *c = cellOrReport(*this);
    if (!c) return 0;
    // Evaluating the key overwrites whatever value the caller's context held.
    if (keyExpression && !evalKey(context)) return 0;
    c->remove(context, keyExpression != nullptr);
    return 1;
}

bool CXVarref::assignText(CXTextSpan span) {
    CXVarCell *c = resolve();
    return c && c->assignText(span);
}

int CXConstant::eval(CXEvalContext &context) {
    // CX_NO_NUMBER is a marker and must not reach the context as if it were a real number.
    if (number == CX_NO_NUMBER)
        context.setText(text);
    else
        context.setTextAndNumber(text, number);
    return 1;
}

int CXLiteral::eval(CXEvalContext &context) {
    context.setText(text);
    return 1;
}
