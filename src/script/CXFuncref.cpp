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
#include "CXObjectList.h"
#include "CXObject_run.h"
#include "CXScriptCode.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"

CXFuncref::~CXFuncref() { CXArgNode::deleteChain(arguments); }

// funcref ::= name "(" [ arg { "," arg } ] ")"  |  "the" name
int CXFuncref::parse(CXScriptPoint &point, bool theForm) {
    object = point.getObject();
    recordPosition(point);
    // "the name" has no argument list.
    if (theForm) return 1;
    if (parseArgumentList(point, arguments)) return 1;
    return parseFailed(128, point);
}

int CXFuncref::eval(CXEvalContext &context) {
    if (scriptAbortRequested()) return execFailed(218, 0, 0);
    exitToTop = false;
    if (!evaluateCallArguments(arguments, context, line, column, 198)) return 0;

    CXEvalContext *const savedContext = currentContext;
    currentContext = &context;
    const bool savedDynamic = dynamicPathActive;
    ExecStatus status;
    if (CXScriptHandler *const own = directHandler()) {
        // Without front scripts the object's own script is the first the
        // call meets: a function of it found before is called directly.
        dynamicPathActive = dynamicPathCard != nullptr;
        status = object->callOwnFunction(own, arguments);
        if (status == ES_PASS) status = object->passFunction(name, arguments, visitsBackgrounds());
    } else {
        status = callAlongPath();
    }
    currentContext = savedContext;
    dynamicPathActive = savedDynamic;

    if (status != ES_NORMAL && status != ES_EXIT_HANDLER && status != ES_PASS) {
        return execFailed(197, line, column, name);
    }
    if (resultVariable) resultVariable->eval(context, false);
    if (!borrowsResult) context.copyToBuffer();
    return 1;
}

inline CXScriptHandler *CXFuncref::directHandler() {
    if (frontScripts || !object) return nullptr;
    const CXScriptCode *const code = object->getScriptCode();
    if (!code) return nullptr;
    if (code->getSerial() != seenSerial) seeScript(*code);
    return directCallee;
}

ExecStatus CXFuncref::callAlongPath() {
    ExecStatus status = !frontScripts ? ES_NOT_HANDLED : offerToFrontScripts(HK_FUNCTION, name, arguments);
    dynamicPathActive = dynamicPathCard != nullptr;
    if ((status != ES_PASS && status != ES_NOT_HANDLED) || !object) return status;
    // A card's path starts with its own bookkeeping: a function of its
    // script found before is handed over to its runHandler, as nothing runs
    // in between.
    const CXScriptCode *const code = object->getScriptCode();
    CXScriptHandler *own = nullptr;
    if (code && !frontScripts) {
        if (code->getSerial() != seenSerial) seeScript(*code);
        own = seenHandler;
    }
    if (own) handlerHint = {code, name.text, own};
    status = object->handleMessage(HK_FUNCTION, name, arguments, true, visitsBackgrounds());
    handlerHint.code = nullptr;
    return status;
}

void CXFuncref::seeScript(const CXScriptCode &code) {
    CXScriptHandler *found = nullptr;
    code.findHandler(HK_FUNCTION, name, found);
    seenSerial = code.getSerial();
    seenHandler = found;
    directCallee = found && !visitsOwnPath() ? found : nullptr;
}

bool CXFuncref::visitsOwnPath() {
    if (!objectTypeKnown) {
        objectType = object->getType();
        objectTypeKnown = true;
    }
    return objectType == CT_CARD;
}

bool CXFuncref::visitsBackgrounds() {
    if (visitsOwnPath()) return true;
    if (objectType == CT_GROUP) return false;
    const CXObject *const owner = object->getOwner();
    return owner && owner->getType() == CT_CARD;
}
