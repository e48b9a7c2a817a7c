// Minimal stand-in for the handler operations that variable references and
// constant lookups call, until handler execution lands with the real class:
// no handler constants, no running call.  Delete this file then.
#include "CXScriptHandler.h"

int CXScriptHandler::findConstant(CXTextSpan, CXExpression *&expression) const {
    expression = nullptr;
    return 4;
}

CXVarCell *CXScriptHandler::getLocalCell(uint16_t) const { return nullptr; }

CXVarCell *CXScriptHandler::getParameterCell(uint16_t) const { return nullptr; }
