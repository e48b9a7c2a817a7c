// The list functions and the finance functions.
#include "CXStatsFunctions.h"

#include "CXArgNode.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXMathFunctions.h"
#include "CXOsProcess.h"
#include "CXTextConv.h"

#include <cctype>
#include <cstring>

// Computes the list functions and the two finance functions, leaving one number in the context.
// For a list function, parse builds the argument chain, and eval runs a fresh accumulator over it:
// each number found goes through add, and result turns the final state into the answer. The
// finance functions evaluate the rate, then the periods, and work out a power from them in long
// double.
void CXListAccumulator::add(double x) {
    switch (functionCode) {
    case F_AVERAGE:
        accumulator += x;
        ++count;
        break;
    case F_MAX:
        // Testing the count lets the first value replace the initial 0; otherwise the max of -5
        // and -3 would come out as 0.
        if (count == 0 || x > accumulator) accumulator = x;
        ++count;
        break;
    case F_MIN:
        if (count == 0 || x < accumulator) accumulator = x;
        ++count;
        break;
    default:  // sum
        accumulator += x;
        break;
    }
}

double CXListAccumulator::result() const {
    // The count test avoids 0/0 for an average without values. Sum never counts, so its total is
    // returned as it stands.
    if (functionCode == F_AVERAGE && count != 0) return accumulator / double(count);
    return accumulator;
}

// The second and third numbers are the parse and execution errors: 19 and 32 for average.
CXAverage::CXAverage() : CXListFunction(F_AVERAGE, 19, 32) {}
CXMax::CXMax() : CXListFunction(F_MAX, 222, 280) {}
CXMin::CXMin() : CXListFunction(F_MIN, 226, 286) {}
CXSum::CXSum() : CXListFunction(F_SUM, 383, 537) {}

CXListFunction::~CXListFunction() { CXArgNode::deleteChain(arguments); }

// arglist ::= "(" [ expr { "," expr } ] ")"
int CXListFunction::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    if (parseArgumentList(point, arguments)) return 1;
    return parseFailed(parseCode, point);
}

namespace {

constexpr uint16_t ARGUMENT_ERROR = 198;
constexpr uint16_t ITEM_ERROR = 200;

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Steps over the comma-separated items of text: white space is skipped at
// the start and after every comma, and white space alone after the last
// comma ends the list.  An item that is no number (the empty item too) is
// logged with its text and ends the walk with false.
bool accumulateItems(CXTextSpan text, CXListAccumulator &list) {
    // For "3, 4," this adds 3 and 4 and succeeds; "3,,4" adds 3, then fails on the empty item.
    const char *p = text.text;
    const char *end = text.text + text.length;
    for (;;) {
        while (p < end && isSpace(*p)) ++p;
        if (p == end) return true;
        const void *found = std::memchr(p, ',', size_t(end - p));
        const char *comma = static_cast<const char *>(found);
        const CXTextSpan item(p, uint32_t((comma ? comma : end) - p));
        double x;
        if (!textToDouble(item, x)) {
            execFailed(ITEM_ERROR, 0, 0, item);
            return false;
        }
        list.add(x);
        if (!comma) return true;
        p = comma + 1;
    }
}

}  // namespace

bool CXListFunction::accumulate(CXEvalContext &context, CXListAccumulator &list) const {
    // Only a lone argument is split at commas: sum("1,2") gives 3, but beside a second argument
    // "1,2" must itself be a number.
    if (arguments && !arguments->getNext()) {
        if (!arguments->eval(context)) {
            execError(ARGUMENT_ERROR);
            return false;
        }
        // A lone array counts as an empty list, while among several arguments it is error 198.
        if (context.kind == VK_ARRAY)
            context.clear();
        else
            context.ensureText();
        return accumulateItems(context.text, list);
    }
    for (CXArgNode *node = arguments; node; node = node->getNext()) {
        if (!node->eval(context) || context.kind == VK_ARRAY || !context.textToNumber()) {
            execError(ARGUMENT_ERROR);
            return false;
        }
        // The next argument overwrites the context, so its number is taken now.
        list.add(context.number);
    }
    return true;
}

int CXListFunction::eval(CXEvalContext &context) {
    CXListAccumulator list(functionCode);
    if (!accumulate(context, list)) {
        // Error 198 or 200 is already logged; this adds the function's own.
        execError(execCode);
        return 0;
    }
    context.setNumber(list.result());
    return 1;
}

// --- Finance

CXFinanceFunction::~CXFinanceFunction() {
    delete rate;
    delete periods;
}

// finance ::= "(" expr "," expr ")"
int CXFinanceFunction::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseTwoArguments(point, theForm, rate, periods)) return 1;
    return parseFailed(parseCode, point);
}

int CXFinanceFunction::eval(CXEvalContext &context) {
    double r, n;
    if (!evalReal(rate, context, rateCode, r) || !evalReal(periods, context, periodsCode, n))
        return 0;
    osSetErrno(0);
    // With rate 0.1 and 2 periods, compound gives 1.21 and annuity (1 - 1/1.21) / 0.1, about
    // 1.736. A zero rate would make the annuity formula 0/0, hence its own branch.
    long double value;
    if (!annuity)
        value = raisePower(1.0L + r, n);
    else if (r == 0.0)
        value = n;  // the limit of the formula as the rate goes to 0
    else
        value = (1.0L - raisePower(1.0L + r, -(long double)n)) / r;
    return setNumberResult(context, value, rateCode);
}
