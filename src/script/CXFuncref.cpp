// Calls of function handlers: the arguments are fixed, the call travels the
// message path as a function message, and the result variable gives the
// value.
#include "CXFuncref.h"

#include "CXArgNode.h"
#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"

CXFuncref::~CXFuncref() { CXArgNode::deleteChain(arguments); }

int CXFuncref::parse(CXScriptPoint &point, bool theForm) {
    object = point.getObject();
    recordPosition(point);
    // "the name" has no argument list.
    if (theForm) return 1;
    if (parseArgumentList(point, arguments)) return 1;
    if (parseErrors) parseErrors->addAtPoint(128, point);
    return 0;
}

int CXFuncref::eval(CXEvalContext &context) {
    if (scriptAbortRequested()) {
        if (execErrors) execErrors->add(218, 0, 0);
        return 0;
    }
    exitToTop = false;
    if (!evaluateCallArguments(arguments, context, line, column, 198)) return 0;

    CXEvalContext *const savedContext = currentContext;
    currentContext = &context;
    ExecStatus status = offerToFrontScripts(HK_FUNCTION, name, arguments);
    const bool savedDynamic = dynamicPathActive;
    dynamicPathActive = dynamicPathCard != nullptr;
    if ((status == ES_PASS || status == ES_NOT_HANDLED) && object)
        status = object->handleMessage(HK_FUNCTION, name, arguments, true, object->visitsBackgrounds());
    currentContext = savedContext;
    dynamicPathActive = savedDynamic;

    if (status != ES_NORMAL && status != ES_EXIT_HANDLER && status != ES_PASS) {
        if (execErrors) execErrors->addWithText(197, line, column, name);
        return 0;
    }
    if (resultVariable) resultVariable->eval(context, false);
    context.copyToBuffer();
    return 1;
}
