// The switch statement: case labels over one statement chain, so that a
// matching case falls through into the later ones until break.
#include "CXControlStatements.h"

#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"

namespace {

int evalTraced(CXExpression *expression, CXEvalContext &context, uint16_t line, uint16_t column,
               uint16_t code) {
    int evaluated = expression->eval(context);
    while (!evaluated && traceActive) {
        sendTraceError(context, line, column, code);
        evaluated = expression->eval(context);
    }
    if (!evaluated) execFailed(code, line, column);
    return evaluated;
}

}  // namespace

CXSwitch::~CXSwitch() {
    delete expression;
    for (Case &c : cases) delete c.expression;
    deleteStatements(body);
}

void CXSwitch::labelPending(CXStatement *statement) {
    for (; pendingFrom < cases.size(); ++pendingFrom) cases[pendingFrom].start = statement;
    if (defaultPending) {
        defaultStart = statement;
        defaultPending = false;
    }
}

// switch ::= "switch" [ expr ] LF { switch-line } "end" "switch"
int CXSwitch::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read == PS_ERROR) return parseFailed(385, point);
    if (read == PS_NORMAL) {
        point.backup();
        if (!point.parseExpression(false, true, expression)) return parseFailed(385, point);
    }
    if (point.skipLine() != PS_NORMAL) return parseFailed(389, point);
    for (;;) {
        bool done = false;
        if (!parseLine(point, done)) return 0;
        if (done) return 1;
    }
}

// switch-line ::= "case" expr LF | "default" LF | statement LF | LF
// One token of the body: a label, a statement, a line end or the end.
int CXSwitch::parseLine(CXScriptPoint &point, bool &done) {
    const CXKeywordEntry *entry = nullptr;
    switch (readBodyToken(point, {387, 389, 388}, entry)) {
    case BODY_ERROR: return 0;
    case BODY_END: done = true; return 1;
    case BODY_BLANK: return 1;
    case BODY_WORD: break;
    }
    const uint32_t type = entry ? entry->type : KW_COMMAND;
    switch (type) {
    case KW_CASE: {
        CXExpression *value = nullptr;
        if (!point.parseExpression(false, true, value)) return parseFailed(384, point);
        cases.push_back({value, nullptr});
        return 1;
    }
    case KW_DEFAULT:
        hasDefault = true;
        defaultPending = true;
        defaultStart = nullptr;
        return 1;
    case KW_END:
        done = true;
        return parseEndOf(point, "switch", 389);
    case KW_COMMAND: {
        CXStatement *statement = parseBodyStatement(point, entry, 386, body, bodyTail);
        if (!statement) return 0;
        labelPending(statement);
        return 1;
    }
    default: // then, else, catch, finally
        return parseFailed(384, point);
    }
}

namespace {

bool sameTextIgnoringCase(CXTextSpan a, CXTextSpan b) { return namesEqual(a, b); }

}  // namespace

ExecStatus CXSwitch::exec(CXEvalContext &context) {
    CXEvalContext value(context);
    if (expression) {
        if (!evalTraced(expression, value, line, column, 538)) return ES_ERROR;
        value.ensureText();
        // The case values are evaluated after it and may change its source.
        value.copyToBuffer();
    } else {
        value.setText(CXTextSpan("true", 4));
    }

    bool chosen = false;
    CXStatement *start = nullptr;
    for (const Case &c : cases) {
        if (!evalTraced(c.expression, context, line, column, 539)) return ES_ERROR;
        context.ensureText();
        if (sameTextIgnoringCase(value.text, context.text)) {
            chosen = true;
            start = c.start;
            break;
        }
    }
    if (!chosen && hasDefault) {
        chosen = true;
        start = defaultStart;
    }
    for (CXStatement *statement = chosen ? start : nullptr; statement; statement = statement->getNext()) {
        if (traceActive) sendTrace(context, statement->getLine(), statement->getColumn());
        const ExecStatus result = execTraced(statement, context, 540);
        switch (result) {
        case ES_NORMAL:
            if (exitToTop) return ES_NORMAL;
            break;
        case ES_EXIT_SWITCH:
            return ES_NORMAL;
        case ES_ERROR:
            return execFailed(540, line, column);
        default:
            return result;
        }
    }
    return ES_NORMAL;
}
