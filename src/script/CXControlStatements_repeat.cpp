// The repeat statement in all its forms: forever, a count, until, while, with
// a loop variable counting up or down, and for each chunk of a value.
#include "CXControlStatements.h"

#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Codes of the repeat form table that are no form of their own.
constexpr uint16_t repeatEach = 1;
constexpr uint16_t repeatStep = 4;

// Codes of the unit table that walk by delimiter or by word.
constexpr uint16_t unitItem = 6;
constexpr uint16_t unitLine = 7;
constexpr uint16_t unitToken = 10;
constexpr uint16_t unitWord = 11;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The repeat-form code of the current token, or 0.
uint16_t repeatWord(const CXScriptPoint &point) {
    const CXKeywordEntry *entry = nullptr;
    return point.lookupKeyword(KT_REPEAT, entry) == PS_NORMAL ? entry->code : 0;
}

// The largest count a repeat runs: counts beyond it (and infinite ones) are
// cut to it, which no script lives to reach.
constexpr double maximumCount = 18446744073709549568.0; // the largest double below 2^64

}  // namespace

CXRepeat::~CXRepeat() {
    delete startExpression;
    delete mainExpression;
    delete stepExpression;
    delete loopVariable;
    deleteStatements(body);
}

// ---------------------------------------------------------------------------
// Parsing

// repeat ::= "repeat" [ form ] LF body
int CXRepeat::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read == PS_EOF || read == PS_ERROR) return parseFailed(302, point);
    if (read == PS_EOL) {
        form = RF_FOREVER;
        if (point.skipLine() != PS_NORMAL) return parseFailed(301, point);
        return parseBody(point);
    }
    if (!parseForm(point)) return 0;
    if (point.skipLine() != PS_NORMAL) return parseFailed(303, point);
    return parseBody(point);
}

// form ::= "forever" | ("until" | "while") expr | for | with | count ["times"]
// The form after "repeat"; its first token has been read.
int CXRepeat::parseForm(CXScriptPoint &point) {
    const uint16_t word = repeatWord(point);
    switch (word) {
    case RF_FOREVER:
        form = RF_FOREVER;
        return 1;
    case RF_UNTIL:
    case RF_WHILE:
        form = word;
        if (point.parseExpression(false, true, mainExpression)) return 1;
        return parseFailed(300, point);
    case RF_FOR:
        return parseFor(point);
    case RF_WITH:
        return parseWith(point);
    case repeatEach:
    case repeatStep:
        std::fputs("Repeat: ERROR bad control form\n", stderr);
        return 0;
    default:
        // repeat 10, repeat 10 times
        point.backup();
        form = RF_FOR;
        if (point.parseExpression(false, true, mainExpression)) return 1;
        return parseFailed(300, point);
    }
}

// for ::= "for" count | "for" "each" unit name "in" expr
int CXRepeat::parseFor(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read != PS_NORMAL || repeatWord(point) != repeatEach) {
        if (read == PS_NORMAL) point.backup();
        form = RF_FOR;
        if (point.parseExpression(false, true, mainExpression)) return 1;
        return parseFailed(300, point);
    }
    form = RF_EACH;
    const CXKeywordEntry *unit = nullptr;
    if (point.nextToken(tokenClass) != PS_NORMAL || point.lookupKeyword(KT_UNIT, unit) != PS_NORMAL ||
        point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER) {
        return parseFailed(300, point);
    }
    eachUnit = unit->code;
    if (!findOrDeclareLocal(point, point.getToken(), loopVariable)) return parseFailed(310, point);
    if (point.nextToken(tokenClass) != PS_NORMAL || point.getTokenLowercase().view() != "in") {
        return parseFailed(313, point);
    }
    if (point.parseExpression(false, true, mainExpression)) return 1;
    return parseFailed(300, point);
}

// with ::= "with" name "=" expr ( "to" | "down" "to" ) expr [ "step" expr ]
int CXRepeat::parseWith(CXScriptPoint &point) {
    form = RF_WITH;
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER) {
        return parseFailed(318, point);
    }
    if (!findOrDeclareLocal(point, point.getToken(), loopVariable)) return parseFailed(310, point);
    int read = point.nextToken(tokenClass);
    if (read != PS_NORMAL) return parseFailed(312, point);
    if (point.getTokenLowercase().view() != "=") return parseFailed(315, point);
    if (!point.parseExpression(false, true, startExpression)) return parseFailed(308, point);
    read = point.nextToken(tokenClass);
    const CXKeywordEntry *entry = nullptr;
    const bool inFactors = read == PS_NORMAL && point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL;
    if (inFactors && entry->type == KW_PREP_TO) {
        step = 1.0;
    } else if (read == PS_NORMAL && point.getTokenLowercase().view() == "down") {
        if (point.nextToken(tokenClass) != PS_NORMAL || point.getTokenLowercase().view() != "to") {
            return parseFailed(311, point);
        }
        step = -1.0;
    } else {
        return parseFailed(inFactors ? 316 : 317, point);
    }
    if (!point.parseExpression(false, true, mainExpression)) return parseFailed(307, point);
    if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
    if (repeatWord(point) != repeatStep) {
        point.backup();
        return 1;
    }
    if (point.parseExpression(false, true, stepExpression)) return 1;
    return parseFailed(308, point);
}

// body ::= { statement LF } "end" "repeat"
int CXRepeat::parseBody(CXScriptPoint &point) {
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL) {
            point.skipLine();
            continue;
        }
        if (read == PS_EOF) return parseFailed(306, point);
        if (read == PS_ERROR) return parseFailed(299, point);
        if (tokenClass != TC_IDENTIFIER) return parseFailed(314, point);
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_COMMAND, entry) != PS_NORMAL) entry = nullptr;
        if (entry && entry->type == KW_END) return parseEndOf(point, "repeat", 319);
        if (entry && entry->type != KW_COMMAND) return parseFailed(305, point);
        if (!parseBodyStatement(point, entry, 299, body, bodyTail)) return 0;
    }
}

// ---------------------------------------------------------------------------
// Running

ExecStatus CXRepeat::exec(CXEvalContext &context) {
    switch (form) {
    case RF_EACH:
        return execEach(context);
    case RF_FOR:
        return execCount(context);
    case RF_UNTIL:
    case RF_WHILE:
        return execCondition(context);
    case RF_WITH:
        return execWith(context);
    default:
        for (;;) {
            const ExecStatus result = runBody(context);
            if (result == ES_EXIT_REPEAT) return ES_NORMAL;
            if (result != ES_NORMAL) return result;
            if (afterPass(context) != ES_NORMAL) return ES_ERROR;
        }
    }
}

// Inlined into every form's loop: the call would cost about as much as a
// short statement.
inline __attribute__((always_inline)) ExecStatus CXRepeat::runBody(CXEvalContext &context) {
    for (CXStatement *statement = body; statement; statement = statement->getNext()) {
        if (traceActive) sendTrace(context, statement->getLine(), statement->getColumn());
        const ExecStatus result = execTraced(statement, context, 454);
        if (result == ES_NORMAL) {
            if (exitToTop) return ES_EXIT_REPEAT;
            continue;
        }
        switch (result) {
        case ES_NEXT_REPEAT:
            return ES_NORMAL;
        case ES_EXIT_REPEAT:
            return ES_EXIT_REPEAT;
        case ES_ERROR:
            return execFailed(454, line, column);
        default:
            return result;
        }
    }
    return ES_NORMAL;
}

ExecStatus CXRepeat::afterPass(CXEvalContext &context) {
    if (scriptAbortRequested()) return execFailed(452, line, column);
    if (traceActive) sendTrace(context, line, column);
    return ES_NORMAL;
}

// Runs the body and the end of the pass: ES_NORMAL for the next pass, else
// what the repeat returns.
#define CX_REPEAT_PASS(context)                                        \
    do {                                                               \
        const ExecStatus passResult = runBody(context);                \
        if (passResult == ES_EXIT_REPEAT) return ES_NORMAL;            \
        if (passResult != ES_NORMAL) return passResult;                \
        if (afterPass(context) != ES_NORMAL) return ES_ERROR;          \
    } while (0)

int CXRepeat::evalNumber(CXExpression *expression, CXEvalContext &context, uint16_t code, double &value) {
    int evaluated = expression->eval(context);
    while (!evaluated && traceActive) {
        sendTraceError(context, line, column, code);
        evaluated = expression->eval(context);
    }
    if (!evaluated) return execFailed(code, line, column);
    if (!context.getReal(value, line, column, code)) return 0;
    if (std::isnan(value)) return execFailed(code, line, column);
    return 1;
}

ExecStatus CXRepeat::execCount(CXEvalContext &context) {
    double value = 0.0;
    if (!evalNumber(mainExpression, context, 453, value)) return ES_ERROR;
    // Half away from zero; a count below one half (negative ones included)
    // runs no pass.
    uint64_t count = 0;
    if (value >= maximumCount)
        count = UINT64_MAX;
    else if (value >= 0.5)
        count = uint64_t(std::round(value));
    for (; count > 0; --count) CX_REPEAT_PASS(context);
    return ES_NORMAL;
}

ExecStatus CXRepeat::execCondition(CXEvalContext &context) {
    const uint16_t code = form == RF_UNTIL ? 455 : 456;
    for (;;) {
        int evaluated = mainExpression->eval(context);
        while (!evaluated && traceActive) {
            sendTraceError(context, line, column, code);
            evaluated = mainExpression->eval(context);
        }
        if (!evaluated) return execFailed(code, line, column);
        if (scriptValueIsTrue(context) == (form == RF_UNTIL)) return ES_NORMAL;
        CX_REPEAT_PASS(context);
    }
}

// The loop variable's cell when a number can be stored into it directly:
// an assignment there has no side effect (no message box, no environment
// variable, no debugger to tell).  Null otherwise.
static CXVarCell *plainNumberCell(CXVarref *variable) {
    if (traceActive) return nullptr;
    CXVarCell *cell = variable->getVar();
    if (!cell || cell == messageBoxVariable) return nullptr;
    const CXTextSpan name = cell->getName();
    return name.length && name.text[0] == '$' ? nullptr : cell;
}

int CXRepeat::setLoopNumber(CXEvalContext &context, double value) {
    if (CXVarCell *cell = plainNumberCell(loopVariable)) {
        cell->setNumber(value);
        return 1;
    }
    context.setNumber(value);
    if (loopVariable->set(context, false)) return 1;
    return execFailed(460, line, column);
}

// The loop variable as a number (460 when it is none).
int CXRepeat::loopNumber(CXEvalContext &context, double &value) {
    CXVarCell *cell = loopVariable->getVar();
    if (cell && cell->getKind() == VK_NUMBER) {
        value = cell->getNumber();
        return 1;
    }
    if (loopVariable->eval(context) && context.getReal(value, line, column, 460)) return 1;
    return execFailed(460, line, column);
}

ExecStatus CXRepeat::execWith(CXEvalContext &context) {
    double stepValue = step;
    if (stepExpression && !evalNumber(stepExpression, context, 459, stepValue)) return ES_ERROR;
    double start = 0.0, end = 0.0;
    if (!evalNumber(startExpression, context, 458, start)) return ES_ERROR;
    if (!setLoopNumber(context, start - stepValue)) return ES_ERROR;
    if (!evalNumber(mainExpression, context, 457, end)) return ES_ERROR;
    // The cell behind the variable stays the same while this call runs (a
    // local's or parameter's belongs to its frame, other cells to the
    // script or the global chain); whether it takes a number directly is
    // worked out once.
    CXVarCell *const cell = loopVariable->plainCell();
    const bool knownPlain = cell && plainNumberCell(loopVariable) == cell;
    for (;;) {
        // The body may change the variable; each test reads it again.
        double value = 0.0;
        if (cell && cell->getKind() == VK_NUMBER)
            value = cell->getNumber();
        else if (!loopNumber(context, value))
            return ES_ERROR;
        const bool done = stepValue < 0 ? !(end < value) : !(value < end);
        if (done) return ES_NORMAL;
        if (knownPlain && !traceActive)
            cell->setNumber(value + stepValue);
        else if (!setLoopNumber(context, value + stepValue))
            return ES_ERROR;
        CX_REPEAT_PASS(context);
    }
}

ExecStatus CXRepeat::execEach(CXEvalContext &context) {
    // The container is evaluated once and its text kept apart, so that the
    // body may change the variable it came from.
    CXEvalContext container(context);
    int evaluated = mainExpression->eval(container);
    while (!evaluated && traceActive) {
        sendTraceError(context, line, column, 453);
        evaluated = mainExpression->eval(container);
    }
    if (!evaluated) return execFailed(453, line, column);
    container.ensureText();
    if (!container.copyToBuffer()) return execFailed(453, line, column);
    const char *p = container.text.text;
    const char *const end = p + container.text.length;

    // Tokens come from a tokenizer over the text; its own parse errors mean
    // nothing to the running script.
    CXScriptPoint tokens(eachUnit == unitToken ? container.text : CXTextSpan());
    bool tokensLeft = false;
    TokenClass tokenClass;
    if (eachUnit == unitToken) {
        ++errorSuppressCount;
        tokensLeft = tokens.nextTokenOverLines(tokenClass) == PS_NORMAL;
        --errorSuppressCount;
    } else if (eachUnit == unitWord) {
        while (p < end && isBlank(*p)) ++p;
    }
    CXEvalContext chunkValue(context);

    for (;;) {
        CXTextSpan chunk;
        if (eachUnit == unitToken) {
            if (!tokensLeft) return ES_NORMAL;
            chunk = tokens.getToken();
        } else {
            if (p >= end) return ES_NORMAL;
            if (eachUnit == unitItem || eachUnit == unitLine) {
                const char delimiter = eachUnit == unitItem ? context.itemDelimiter : '\n';
                const char *stop = static_cast<const char *>(std::memchr(p, delimiter, size_t(end - p)));
                chunk = CXTextSpan(p, uint32_t((stop ? stop : end) - p));
                p = stop ? stop + 1 : end;
            } else if (eachUnit == unitWord) {
                const char *q = p;
                if (*q == '"') {
                    ++q;
                    while (q < end && *q != '"' && *q != '\n') ++q;
                    if (q < end) ++q;
                } else {
                    while (q < end && !isBlank(*q)) ++q;
                }
                chunk = CXTextSpan(p, uint32_t(q - p));
                p = q;
                while (p < end && isBlank(*p)) ++p;
            } else {
                chunk = CXTextSpan(p, 1);
                ++p;
            }
        }
        bool assigned;
        if (traceActive) {
            chunkValue.setText(chunk);
            assigned = loopVariable->set(chunkValue, false) != 0;
        } else {
            assigned = loopVariable->assignText(chunk);
        }
        if (!assigned) return execFailed(454, line, column);
        if (eachUnit == unitToken) {
            ++errorSuppressCount;
            tokensLeft = tokens.nextTokenOverLines(tokenClass) == PS_NORMAL;
            --errorSuppressCount;
        }
        CX_REPEAT_PASS(context);
    }
}

#undef CX_REPEAT_PASS
