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
    ExecStatus status = !frontScripts ? ES_NOT_HANDLED : offerToFrontScripts(HK_FUNCTION, name, arguments);
    const bool savedDynamic = dynamicPathActive;
    dynamicPathActive = dynamicPathCard != nullptr;
    if ((status == ES_PASS || status == ES_NOT_HANDLED) && object) {
        // Nothing runs between here and the object's runHandler unless
        // front scripts do: the handler found before can be handed over.
        const CXScriptCode *const code = object->getScriptCode();
        if (code && !frontScripts) {
            if (code->getSerial() != seenSerial) seeScript(*code);
            if (seenHandler) handlerHint = {code, name.text, seenHandler};
        }
        status = object->handleMessage(HK_FUNCTION, name, arguments, true, visitsBackgrounds());
        handlerHint.code = nullptr;
    }
    currentContext = savedContext;
    dynamicPathActive = savedDynamic;

    if (status != ES_NORMAL && status != ES_EXIT_HANDLER && status != ES_PASS) {
        return execFailed(197, line, column, name);
    }
    if (resultVariable) resultVariable->eval(context, false);
    context.copyToBuffer();
    return 1;
}

void CXFuncref::seeScript(const CXScriptCode &code) {
    CXScriptHandler *found = nullptr;
    code.findHandler(HK_FUNCTION, name, found);
    seenSerial = code.getSerial();
    seenHandler = found;
}

bool CXFuncref::visitsBackgrounds() {
    if (!objectTypeKnown) {
        objectType = object->getType();
        objectTypeKnown = true;
    }
    if (objectType == CT_CARD) return true;
    if (objectType == CT_GROUP) return false;
    const CXObject *const owner = object->getOwner();
    return owner && owner->getType() == CT_CARD;
}
