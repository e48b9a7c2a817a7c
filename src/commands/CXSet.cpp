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
    if (point.skipToken(KT_FACTOR, KW_THE, 0) == PS_ERROR) return parseFailed(352, point);
    // "the" is handled here, so the property always parses in its the-form:
    // "set numberFormat to ..." and "set the numberFormat to ..." agree.
    property = new CXProperty();
    if (!property->parse(point, true)) return parseFailed(351, point);
    if (point.skipToken(KT_FACTOR, KW_PREP_TO, PREP_TO) != PS_NORMAL) return parseFailed(353, point);
    if (!point.parseExpression(false, true, value)) return parseFailed(350, point);
    return 1;
}

ExecStatus CXSet::exec(CXEvalContext &context) {
    if (!value->eval(context)) return execFailed(492, getLine(), getColumn());
    if (property->set(context)) return ES_NORMAL;
    context.ensureText();
    return execFailed(493, getLine(), getColumn(), context.kind == VK_ARRAY ? CXTextSpan() : context.text);
}
