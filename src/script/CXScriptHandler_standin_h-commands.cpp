// Minimal stand-in for the handler's variable lookup and declaration, until
// handler execution lands: every variable a handler sees or declares is a
// global of that name.  Deleted then.
#include "CXScriptHandler.h"

#include "CXVarCell.h"
#include "CXVarref.h"

int CXScriptHandler::findVariable(CXTextSpan name, CXVarref *&reference) {
    CXVarCell *cell = findGlobalVariable(name);
    reference = cell ? new CXVarref(cell) : nullptr;
    return cell ? 1 : 4;
}

int CXScriptHandler::newVariable(CXTextSpan name, CXTextSpan initial, CXVarref *&reference) {
    CXVarCell *cell = findOrCreateGlobalVariable(name);
    cell->setText(initial);
    reference = new CXVarref(cell);
    return 1;
}
