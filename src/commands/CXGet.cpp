// The get command.
#include "CXGet.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

// Evaluates the expression into the caller's context and stores it from there into the variable
// reference that parsing obtained through getIt.
CXGet::~CXGet() {
    delete value;
    delete it;
}

// get ::= "get" expr
int CXGet::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, value)) return parseFailed(132, point);
    return getIt(point, it);
}

ExecStatus CXGet::exec(CXEvalContext &context) {
    if (!value->eval(context)) return execFailed(201, getLine(), getColumn());
    if (it->set(context, false)) return ES_NORMAL;
    // The error carries the value that could not be stored, as text; an array gives an empty span.
    context.ensureText();
    return execFailed(202, getLine(), getColumn(), context.kind == VK_ARRAY ? CXTextSpan() : context.text);
}
