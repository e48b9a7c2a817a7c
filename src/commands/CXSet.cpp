// The set command.
#include "CXSet.h"

#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXProperty.h"
#include "CXScriptPoint.h"

CXSet::~CXSet() {
    delete property;
    delete value;
}

// set ::= "set" [ "the" ] property "to" expr
int CXSet::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.skipToken(KT_FACTOR, KW_THE, 0) == PS_ERROR) {
        if (parseErrors) parseErrors->addAtPoint(352, point);
        return 0;
    }
    // "the" is handled here, so the property always parses in its the-form:
    // "set numberFormat to ..." and "set the numberFormat to ..." agree.
    property = new CXProperty();
    if (!property->parse(point, true)) {
        if (parseErrors) parseErrors->addAtPoint(351, point);
        return 0;
    }
    if (point.skipToken(KT_FACTOR, KW_PREP_TO, PREP_TO) != PS_NORMAL) {
        if (parseErrors) parseErrors->addAtPoint(353, point);
        return 0;
    }
    if (!point.parseExpression(false, true, value)) {
        if (parseErrors) parseErrors->addAtPoint(350, point);
        return 0;
    }
    return 1;
}

ExecStatus CXSet::exec(CXEvalContext &context) {
    if (!value->eval(context)) {
        if (execErrors) execErrors->add(492, getLine(), getColumn());
        return ES_ERROR;
    }
    if (property->set(context)) return ES_NORMAL;
    context.ensureText();
    if (execErrors)
        execErrors->addWithText(493, getLine(), getColumn(),
                                context.kind == VK_ARRAY ? CXTextSpan() : context.text);
    return ES_ERROR;
}
