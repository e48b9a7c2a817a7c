// Minimal stand-in for the expression parser until the real one lands:
// it parses exactly one operand (a number becomes a CXConstant, a quoted
// literal a CXLiteral, an identifier a constant or else a literal of its
// text) and stops.  A comma where an operand is expected gives the empty
// literal, as an empty argument does.  Delete this file then.
#include "CXScriptPoint.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXTextConv.h"
#include "CXVarref.h"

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
    case TC_IDENTIFIER:
        if (lookupConstant(node) != PS_NORMAL) node = new CXLiteral(getToken());
        break;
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
