// Minimal stand-in for the handler's variable lookup that destination
// chunks call, until handler execution lands with the real class: a
// handler sees no variables and declares none.  Also the explicitVariables
// setting of the expression parser.  Delete this file then.
#include "CXScriptHandler.h"

bool explicitVariables = false;

int CXScriptHandler::findVariable(CXTextSpan, CXVarref *&reference) {
    reference = nullptr;
    return 4;
}

int CXScriptHandler::newVariable(CXTextSpan, CXTextSpan, CXVarref *&reference) {
    reference = nullptr;
    return 4;
}
