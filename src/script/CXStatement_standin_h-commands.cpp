// Minimal stand-in for the statement base (see CXStatement.h); deleted when
// handler execution lands.
#include "CXStatement.h"

#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

#include <cstdio>

// Gives the statement base its default behaviour: parsing records the position, executing fails
// with a message on stderr, and the variable it is found in the point's handler or declared there.
CXStatement::~CXStatement() = default;

int CXStatement::parse(CXScriptPoint &point) {
    recordPosition(point);
    return 1;
}

ExecStatus CXStatement::exec(CXEvalContext &) {
    std::fputs("ERROR: tried to exec a statement\n", stderr);
    return ES_ERROR;
}

void CXStatement::recordPosition(const CXScriptPoint &point) {
    line = point.getLine();
    column = point.getTokenColumn();
}

int CXStatement::getIt(CXScriptPoint &point, CXVarref *&it) {
    CXScriptHandler *handler = point.getHandler();
    // A local can be declared in a handler alone.
    if (!handler) return 0;
    if (handler->findVariable(CXTextSpan("it"), it) == 1) return 1;
    return handler->newVariable(CXTextSpan("it"), CXTextSpan(), it);
}
