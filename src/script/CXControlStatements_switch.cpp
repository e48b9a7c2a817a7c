// The switch statement: case labels over one statement chain, so that a
// matching case falls through into the later ones until break.
#include "CXControlStatements.h"

#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOperators_internal.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"
#include "CXVarref.h"

#include <cmath>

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

// Whole numbers below this magnitude are exact and made text digit by digit.
constexpr double WHOLE_LIMIT = 9007199254740992.0;  // 2^53

}  // namespace

void CXSwitch::findConstantCases() {
    allCasesConstant = true;
    for (Case &c : cases) {
        if (c.expression->shape == NS_CONSTANT) {
            c.text = static_cast<const CXConstant *>(c.expression)->text;
            c.constant = true;
        } else if (const CXLiteral *literal = dynamic_cast<const CXLiteral *>(c.expression)) {
            c.text = literal->text;
            c.constant = true;
        } else {
            allCasesConstant = false;
        }
    }
    casesExamined = true;
}

// A whole number's text is the same for one number only, in every number
// format, and when a label's text is how the format makes the whole number
// w, a whole value has that text exactly when it is w.  So a whole value is
// compared as a number with the labels that are whole numbers and never
// matches the others.  Negative zero is left to the texts ("-0" or "0").
void CXSwitch::findWholeCases(const CXEvalContext &context) {
    wholeWidth = context.width;
    wholeMaxDecimals = context.maxDecimals;
    wholeMinDecimals = context.minDecimals;
    wholeKnown = true;
    wholeTabled = false;
    wholeFits = doubleToTextSize(context.width, context.maxDecimals) <= CX_NUMBER_SCRATCH;
    if (!wholeFits) return;
    char scratch[CX_NUMBER_SCRATCH];
    for (Case &c : cases) {
        double n;
        c.whole = false;
        if (!textToDouble(c.text, n) || !(std::fabs(n) < WHOLE_LIMIT) || n != std::trunc(n)) continue;
        const uint32_t length = doubleToTextInto(scratch, sizeof scratch, n, context.width,
                                                 context.maxDecimals, context.minDecimals);
        c.whole = length > 0 && sameTextIgnoringCase(CXTextSpan(scratch, length), c.text);
        c.wholeValue = n;
    }
    tableWholeCases();
}

// Only values that are not negative reach the table (negative zero is
// compared as text), so labels below zero never match through it.
void CXSwitch::tableWholeCases() {
    wholeTable.clear();
    wholeTabled = false;
    if (cases.size() > 0x7fff) return;
    double highest = -1.0;
    for (const Case &c : cases) {
        if (!c.whole) continue;
        if (c.wholeValue >= double(WHOLE_TABLE)) return;
        if (c.wholeValue > highest) highest = c.wholeValue;
    }
    wholeTable.assign(size_t(highest + 1.0), int16_t(-1));
    for (size_t i = cases.size(); i-- > 0;) {
        const Case &c = cases[i];
        if (c.whole && c.wholeValue >= 0.0) wholeTable[size_t(c.wholeValue)] = int16_t(i);
    }
    wholeTabled = true;
}

// The table's answer, inline: a small whole value in the format the labels
// were read in.
inline bool CXSwitch::matchWholeCase(const CXEvalContext &context, const Case *&match) {
    const double value = context.number;
    if (!wholeTabled || wholeWidth != context.width || wholeMaxDecimals != context.maxDecimals ||
        wholeMinDecimals != context.minDecimals || !(value >= 0.0))
        return matchWholeCaseFully(context, match);
    if (value < double(wholeTable.size())) {
        const uint32_t k = uint32_t(value);
        if (double(k) != value || std::signbit(value)) return false;
        const int16_t index = wholeTable[k];
        if (index >= 0) match = &cases[size_t(index)];
        return true;
    }
    // A whole value beyond the table matches no whole label.
    if (value < WHOLE_LIMIT) return double(int64_t(value)) == value;
    return matchWholeCaseFully(context, match);
}

bool CXSwitch::matchWholeCaseFully(const CXEvalContext &context, const Case *&match) {
    const double value = context.number;
    if (!wholeKnown || wholeWidth != context.width || wholeMaxDecimals != context.maxDecimals ||
        wholeMinDecimals != context.minDecimals)
        findWholeCases(context);
    if (!wholeFits) return false;
    // NaN fails the range test; negative zero goes to the texts.
    if (wholeTabled && value >= 0.0 && value < double(wholeTable.size())) {
        const uint32_t k = uint32_t(value);
        if (double(k) != value || std::signbit(value)) return false;
        const int16_t index = wholeTable[k];
        if (index >= 0) match = &cases[size_t(index)];
        return true;
    }
    if (!(std::fabs(value) < WHOLE_LIMIT) || value != std::trunc(value) || std::signbit(value)) return false;
    // A whole value beyond the table matches no whole label.
    if (wholeTabled) return true;
    for (const Case &c : cases) {
        if (c.whole && c.wholeValue == value) {
            match = &c;
            break;
        }
    }
    return true;
}

// With constant labels nothing runs between the value and the last
// comparison: the value is compared where it lies, a number made text on
// the stack.
inline __attribute__((always_inline)) bool CXSwitch::matchCase(CXEvalContext &context, const Case *&match) {
    if (!expression || !allCasesConstant) return matchEvaluatedCase(context, match);
    // A variable holding a number only is read without evaluating it.
    const CXVarCell *const cell =
        expression->shape == NS_VARIABLE ? static_cast<const CXVarref *>(expression)->plainCell() : nullptr;
    if (cell && cell->getKind() == VK_NUMBER)
        context.setNumber(cell->getNumber());
    else if (!evalTraced(expression, context, line, column, 538))
        return false;
    if (context.kind == VK_NUMBER && matchWholeCase(context, match)) return true;
    return matchValueText(context, match);
}

__attribute__((noinline)) bool CXSwitch::matchValueText(CXEvalContext &context, const Case *&match) {
    char scratch[CX_NUMBER_SCRATCH];
    return matchLabels(context, valueText(context, scratch), match);
}

// A label to evaluate may change the value's source, so the value is copied
// first.
__attribute__((noinline)) bool CXSwitch::matchEvaluatedCase(CXEvalContext &context, const Case *&match) {
    CXEvalContext value(context);
    CXTextSpan subject("true", 4);
    if (expression) {
        if (!evalTraced(expression, value, line, column, 538)) return false;
        value.ensureText();
        value.copyToBuffer();
        subject = value.text;
    }
    return matchLabels(context, subject, match);
}

bool CXSwitch::matchLabels(CXEvalContext &context, CXTextSpan subject, const Case *&match) {
    for (const Case &c : cases) {
        CXTextSpan label = c.text;
        if (!c.constant) {
            if (!evalTraced(c.expression, context, line, column, 539)) return false;
            context.ensureText();
            label = context.text;
        }
        if (sameTextIgnoringCase(subject, label)) {
            match = &c;
            return true;
        }
    }
    return true;
}

ExecStatus CXSwitch::exec(CXEvalContext &context) {
    if (!casesExamined) findConstantCases();
    const Case *match = nullptr;
    if (!matchCase(context, match)) return ES_ERROR;
    const bool chosen = match || hasDefault;
    CXStatement *const start = match ? match->start : defaultStart;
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
