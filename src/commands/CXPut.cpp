// The put command.
#include "CXPut.h"

#include "CXChunk.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFuncref.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"

CXPut::~CXPut() {
    delete value;
    delete destination;
}

// put ::= "put" expr [ ("into" | "onto" | "after" | "before") container ]
int CXPut::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, value)) return parseFailed(282, point);
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return 1;  // into the message box

    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_PREP) {
        point.backup();  // the put ends before a word it does not know
        return 1;
    }
    if (entry->code != PREP_INTO && entry->code != PREP_AFTER && entry->code != PREP_BEFORE) {
        return parseFailed(283, point);
    }
    preposition = entry->code;
    destination = new CXChunk(true);
    if (!destination->parse(point, false)) return parseFailed(281, point);
    if (preposition == PREP_INTO && destination->variable && !destination->hasTextClause()) {
        intoVariable = destination->variable;
        // Nothing runs between the call and the store into a plain
        // variable, which shares the text with the result.
        CXFuncref *const call = dynamic_cast<CXFuncref *>(value);
        if (call && !intoVariable->hasKey()) call->valueUsedAtOnce();
    }
    return 1;
}

ExecStatus CXPut::exec(CXEvalContext &context) {
    if (!value->eval(context)) return execFailed(432, getLine(), getColumn());
    // What the destination's set does for a whole variable, without its call.
    if (intoVariable) {
        if (intoVariable->set(context, false)) return ES_NORMAL;
        destination->execError(81);
        return execFailed(433, getLine(), getColumn());
    }
    // A number goes into a variable or array element as it is; anywhere
    // else it becomes text by the handler's number format, here and now.
    const bool wholeVariable = destination && destination->variable &&
                               !destination->hasTextClause();
    if (!wholeVariable) context.ensureText();
    if (destination) {
        if (destination->set(context, preposition)) return ES_NORMAL;
        return execFailed(433, getLine(), getColumn());
    }
    if (messageBoxVariable && messageBoxVariable->set(context, CXTextSpan(), false, true, false))
        return ES_NORMAL;
    return execFailed(434, getLine(), getColumn());
}
