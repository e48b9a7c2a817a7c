// Minimal stand-ins for what the expression parser calls before its owners
// land; delete this file when they do:
// - CXFuncref (user function calls): parses its arguments; evaluating it
//   fails with error 197, since no handler can take the call yet;
// - CXScriptHandler::findVariable and newVariable: names declared through
//   newVariable are remembered per handler and found again, nothing more.
#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXFuncref.h"
#include "CXGlobals.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"
#include "CXVarref.h"

#include <string>
#include <vector>

// --- CXFuncref

CXFuncref::CXFuncref(CXTextSpan n) : name(n) {}

CXFuncref::~CXFuncref() { CXArgNode::deleteChain(arguments); }

int CXFuncref::parse(CXScriptPoint &point, bool theForm) {
    object = point.getObject();
    recordPosition(point);
    if (theForm) return 1;
    if (!parseArgumentList(point, arguments)) {
        if (parseErrors) parseErrors->addAtPoint(128, point);
        return 0;
    }
    return 1;
}

int CXFuncref::eval(CXEvalContext &) {
    if (execErrors) execErrors->addWithText(197, line, column, name);
    return 0;
}

// --- CXScriptHandler

namespace {

struct DeclaredName {
    const CXScriptHandler *handler;
    std::string name;
};

std::vector<DeclaredName> &declaredNames() {
    static std::vector<DeclaredName> names;
    return names;
}

}  // namespace

int CXScriptHandler::findVariable(CXTextSpan name, CXVarref *&reference) {
    reference = nullptr;
    uint16_t slot = 0;
    for (const DeclaredName &d : declaredNames()) {
        if (d.handler != this) continue;
        if (d.name.size() == name.length && textEqualNoCase(d.name.data(), name.text, name.length)) {
            reference = new CXVarref(this, slot, false);
            return 1;
        }
        ++slot;
    }
    return 4;
}

int CXScriptHandler::newVariable(CXTextSpan name, CXTextSpan, CXVarref *&reference) {
    uint16_t slot = 0;
    for (const DeclaredName &d : declaredNames())
        if (d.handler == this) ++slot;
    declaredNames().push_back({this, std::string(name.view())});
    reference = new CXVarref(this, slot, false);
    return 1;
}
