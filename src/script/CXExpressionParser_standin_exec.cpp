// Minimal stand-in for the expression parser until the real one lands: it
// parses exactly one operand: a number (CXConstant), a quoted literal
// (CXLiteral), or an identifier, which is a constant, a visible variable
// (with an optional [key]), a user function call when "(" follows, else a
// new local whose value is its own name.  No operators.  A comma where an
// operand is expected gives the empty literal.  Also holds the parser's
// explicitVariables setting.  Delete this file then.
#include "CXScriptPoint.h"

#include "CXErrorLog.h"
#include "CXFuncref.h"
#include "CXGlobals.h"
#include "CXScriptHandler.h"
#include "CXStatement.h"
#include "CXTextConv.h"
#include "CXVarref.h"

bool explicitVariables = false;

namespace {

int identifierOperand(CXScriptPoint &point, CXExpression *&node) {
    if (point.lookupConstant(node) == PS_NORMAL) return 1;
    const CXTextSpan name = point.getToken();
    CXScriptHandler *handler = point.getHandler();
    CXVarref *reference = nullptr;
    if (handler && handler->findVariable(name, reference) == PS_NORMAL) {
        node = reference;
        return reference->parseKey(point);
    }
    TokenClass tokenClass;
    const int peek = point.nextToken(tokenClass);
    if (peek == PS_NORMAL) point.backup();
    if (peek == PS_NORMAL && tokenClass == TC_LPAREN) {
        node = new CXFuncref(name);
        return node->parse(point, false);
    }
    if (!handler) {
        node = new CXLiteral(name);
        return 1;
    }
    if (explicitVariables) {
        if (parseErrors) parseErrors->addAtPoint(107, point);
        return 0;
    }
    if (!handler->newVariable(name, name, reference)) {
        if (parseErrors) parseErrors->addAtPoint(106, point);
        return 0;
    }
    node = reference;
    return reference->parseKey(point);
}

}  // namespace

int CXScriptPoint::parseExpression(bool, bool, CXExpression *&root) {
    root = nullptr;
    TokenClass tokenClass;
    const int result = nextToken(tokenClass);
    if (result != PS_NORMAL) {
        if (result != PS_ERROR && parseErrors) parseErrors->addAtPoint(103, *this);
        return 0;
    }
    CXExpression *node = nullptr;
    switch (tokenClass) {
    case TC_NUMBER: {
        double value;
        if (!textToDouble(getToken(), value)) {
            if (parseErrors) parseErrors->addAtPoint(107, *this);
            return 0;
        }
        node = new CXConstant(getToken(), value);
        break;
    }
    case TC_QUOTE:
        node = new CXLiteral(getToken());
        break;
    case TC_IDENTIFIER: {
        const int parsed = identifierOperand(*this, node);
        root = node;
        return parsed;
    }
    case TC_COMMA:
        backup();
        node = new CXLiteral(CXTextSpan());
        break;
    case TC_RPAREN:
        backup();
        if (parseErrors) parseErrors->addAtPoint(103, *this);
        return 0;
    default:
        if (parseErrors) parseErrors->addAtPoint(106, *this);
        return 0;
    }
    node->parse(*this, false);
    root = node;
    return 1;
}
