// The try statement: a failing try section hands the execution-error log to
// the catch variable and runs the catch section; the finally section runs
// after either.
#include "CXControlStatements.h"

#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

// Parsing files each body statement into one of the chains in heads, and exec runs those chains
// through runSection, choosing the next step from the status it gets back. The execution error log
// links the try and catch sections: exec moves its text into the catch variable and empties it,
// and rethrow writes the variable's value back when the catch section passes.
CXTry::~CXTry() {
    for (CXStatement *chain : heads) deleteStatements(chain);
    delete catchVariable;
}

// try ::= "try" LF { try-line } "end" "try"
int CXTry::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.skipLine() != PS_NORMAL) return parseFailed(402, point);
    Section section = SECTION_TRY;
    for (;;) {
        bool done = false;
        if (!parseLine(point, section, done)) return 0;
        if (done) return 1;
    }
}

// try-line ::= "catch" name LF | "finally" LF | statement LF | LF
int CXTry::parseLine(CXScriptPoint &point, Section &section, bool &done) {
    const CXKeywordEntry *entry = nullptr;
    switch (readBodyToken(point, {400, 402, 401}, entry)) {
    case BODY_ERROR: return 0;
    case BODY_END: done = true; return 1;
    case BODY_BLANK: return 1;
    case BODY_WORD: break;
    }
    const uint32_t type = entry ? entry->type : KW_COMMAND;
    TokenClass tokenClass;
    switch (type) {
    case KW_CATCH: {
        section = SECTION_CATCH;
        const CXKeywordEntry *factor = nullptr;
        // The tests run left to right, so findOrDeclareLocal is reached only with an identifier
        // that is no factor keyword and while no catch variable is set; a rejected name declares
        // nothing.
        if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
            point.lookupKeyword(KT_FACTOR, factor) == PS_NORMAL || catchVariable ||
            !findOrDeclareLocal(point, point.getToken(), catchVariable)) {
            return parseFailed(204, point);
        }
        return 1;
    }
    case KW_FINALLY:
        section = SECTION_FINALLY;
        return 1;
    case KW_END:
        done = true;
        return parseEndOf(point, "try", 402);
    case KW_COMMAND:
        // The section is an index into heads and tails that parse carries from line to line, so a
        // statement joins the section named last, or the try section before any label.
        return parseBodyStatement(point, entry, 399, heads[section], tails[section]) != nullptr;
    default: // then, else, case, default
        return parseFailed(399, point);
    }
}

ExecStatus CXTry::runSection(CXStatement *chain, CXEvalContext &context) {
    for (CXStatement *statement = chain; statement; statement = statement->getNext()) {
        if (traceActive) sendTrace(context, statement->getLine(), statement->getColumn());
        const ExecStatus result = execTraced(statement, context, 553);
        if (result != ES_NORMAL) return result;
        // An exit to top stops the chain but still reports ES_NORMAL, so callers must test the
        // flag themselves.
        if (exitToTop) return ES_NORMAL;
    }
    return ES_NORMAL;
}

ExecStatus CXTry::runFinally(CXEvalContext &context) {
    const ExecStatus result = runSection(heads[SECTION_FINALLY], context);
    if (result == ES_ERROR) execFailed(553, line, column);
    return result;
}

// pass inside catch: the caught value becomes the error again.
ExecStatus CXTry::rethrow(CXEvalContext &context) {
    CXEvalContext caught(context);
    if (catchVariable->eval(caught)) {
        caught.ensureText();
        // Stored without keep, so the line added next is visible too: a caught "oops" and a try at
        // 12,5 read back as "oops", LF, "553,12,5".
        if (execErrors) execErrors->setText(caught.text, false);
    }
    return execFailed(553, line, column);
}

ExecStatus CXTry::exec(CXEvalContext &context) {
    ExecStatus result = runSection(heads[SECTION_TRY], context);
    if (result == ES_ERROR) {
        if (!catchVariable) {
            if (execErrors) execErrors->clear();
            return ES_NORMAL;
        }
        CXEvalContext caught(context);
        caught.setText(execErrors ? execErrors->getText() : CXTextSpan());
        const int assigned = catchVariable->set(caught, false);
        // Emptied only after the assignment, because getText's view ends when the log changes, and
        // before the catch section, whose own errors then start a fresh log.
        if (execErrors) execErrors->clear();
        if (!assigned) return ES_ERROR;
        result = runSection(heads[SECTION_CATCH], context);
        if (result == ES_PASS) return rethrow(context);
        if (result == ES_ERROR) return execFailed(553, line, column);
    }
    if (result != ES_NORMAL) return result;
    // Tells a section cut short by an exit to top from one that ran to its end; without it the
    // finally section would run during the exit.
    if (exitToTop) return ES_NORMAL;
    return runFinally(context);
}
