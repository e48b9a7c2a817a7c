// exit, next, break, pass and throw: the statements that only hand a status
// to the structure or handler around them.
#include "CXControlStatements.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"

namespace {

// Codes of the exit target table.
constexpr uint16_t exitTop = 1;
constexpr uint16_t exitRepeat = 2;
constexpr uint16_t exitSwitch = 3;
constexpr uint16_t exitTo = 4;

}  // namespace

// exit ::= "exit" ( "repeat" | "switch" | "top" | "to" top-word | handler-name )
int CXExit::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(86, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_EXIT, entry) == PS_NORMAL) {
        // The keyword table is asked before the handler's name, so a word it knows as a target
        // wins even when the handler is called the same.
        switch (entry->code) {
        case exitRepeat:
            target = ET_REPEAT;
            return 1;
        case exitSwitch:
            target = ET_SWITCH;
            return 1;
        case exitTop:
            target = ET_TOP;
            return 1;
        case exitTo:
            if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(87, point);
            // The word after "to" must carry the code of "top": "exit to repeat" is found in the
            // table with code 2 and fails with 86, while 87 means no word could be read.
            if (point.lookupKeyword(KT_EXIT, entry) != PS_NORMAL || entry->code != exitTop) {
                return parseFailed(86, point);
            }
            target = ET_TOP;
            return 1;
        default:
            break;
        }
    }
    // Outside a handler the pointer is null, and a word that is no exit keyword is then an error.
    CXScriptHandler *handler = point.getHandler();
    if (handler && namesEqual(point.getToken(), handler->getName())) {
        target = ET_HANDLER;
        return 1;
    }
    return parseFailed(86, point);
}

ExecStatus CXExit::exec(CXEvalContext &) {
    // ET_TOP is no status to return: the flag carries the request, and whoever runs the chain must
    // look at it after ES_NORMAL.
    if (target == ET_TOP) {
        exitToTop = true;
        return ES_NORMAL;
    }
    // The cast relies on ExitTarget having the numbers of ExecStatus, so "exit repeat" returns 3;
    // renumber both together.
    return ExecStatus(target);
}

// next ::= "next" "repeat"
int CXNext::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read != PS_NORMAL) return parseFailed(236, point);
    if (point.getTokenLowercase().view() != "repeat") return parseFailed(237, point);
    return 1;
}

ExecStatus CXNext::exec(CXEvalContext &) { return ES_NEXT_REPEAT; }

ExecStatus CXBreak::exec(CXEvalContext &) { return ES_EXIT_SWITCH; }

// pass ::= "pass" message [ "to" word ]
int CXPass::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(250, point);
    // Nothing more to read is a complete pass, not an error.
    if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_PREP_TO) {
        // The token was not "to", so it goes back for the caller to read.
        point.backup();
        return 1;
    }
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(250, point);
    toTop = true;
    return 1;
}

ExecStatus CXPass::exec(CXEvalContext &) { return toTop ? ES_PASS_ALL : ES_PASS; }

// The statement owns its expression, which stays null if parse never set it.
CXThrow::~CXThrow() { delete expression; }

// throw ::= "throw" expr
int CXThrow::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.parseExpression(false, true, expression)) return 1;
    return parseFailed(394, point);
}

ExecStatus CXThrow::exec(CXEvalContext &context) {
    // Needs a successful parse, since the expression is used without a null test.
    if (!expression->eval(context)) return execFailed(545, line, column);
    // A number has to become text first, because the log takes context.text.
    context.ensureText();
    if (execErrors) execErrors->setText(context.text, true);
    // Returned directly, not through execFailed, which is kept for a value that could not be
    // evaluated.
    return ES_ERROR;
}
