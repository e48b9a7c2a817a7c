// The scalar mathematical functions.  The one-operand ones share one
// evaluation driven by a table of their error codes and computations.
#include "CXMathFunctions.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXOsProcess.h"
#include "CXRandom.h"

#include <cmath>

long double raisePower(long double base, long double exponent) {
    if (base == 0.0L && exponent > 0.0L) return 0.0L;
    long double whole;
    if (std::modf(exponent, &whole) != 0.0L || !std::isfinite(exponent))
        return std::exp2(exponent * std::log2(base));
    const long double magnitude = std::fabs(exponent);
    // Every exponent this large is even, and powers of any base but 1 in
    // magnitude under- or overflow long before it: go through logarithms.
    if (magnitude >= 9223372036854775808.0L)
        return std::exp2(exponent * std::log2(std::fabs(base)));
    uint64_t n = uint64_t(magnitude);
    long double factor = exponent < 0.0L ? 1.0L / base : base;
    long double result = 1.0L;
    while (n != 0) {
        if (n & 1) result *= factor;
        n >>= 1;
        if (n != 0) factor *= factor;
    }
    return result;
}

namespace {

long double computeAbs(long double x) { return std::fabs(x); }
long double computeAcos(long double x) { return std::atan2(std::sqrt(1.0L - x * x), x); }
long double computeAsin(long double x) { return std::atan2(x, std::sqrt(1.0L - x * x)); }
long double computeAtan(long double x) { return std::atan2(x, 1.0L); }
long double computeCos(long double x) { return std::cos(x); }
long double computeSin(long double x) { return std::sin(x); }
long double computeTan(long double x) { return std::tan(x); }
long double computeExp(long double x) { return std::exp(x); }
long double computeExp1(long double x) { return std::exp(x) - 1.0L; }
long double computeExp2(long double x) { return raisePower(2.0L, x); }
long double computeExp10(long double x) { return raisePower(10.0L, x); }
long double computeLn(long double x) { return std::log(x); }
long double computeLn1(long double x) { return std::log1p(x); }
long double computeLog2(long double x) { return std::log(x) / std::log(2.0L); }
long double computeLog10(long double x) { return std::log(x) / std::log(10.0L); }
long double computeSqrt(long double x) { return std::sqrt(x); }
long double computeTrunc(long double x) { return x < 0.0L ? std::ceil(x) : std::floor(x); }

struct MathRow {
    uint16_t parseCode;
    uint16_t argumentCode;
    uint16_t resultCode;  // 0: the result follows the argument (a non-finite
                          // argument is refused instead)
    long double (*compute)(long double);
};

// One row per MathOperation, in its order.
const MathRow mathRows[] = {
    {2, 3, 0, computeAbs},
    {4, 6, 7, computeAcos},
    {13, 22, 23, computeAsin},
    {18, 30, 31, computeAtan},
    {60, 123, 124, computeCos},
    {359, 505, 506, computeSin},
    {390, 541, 542, computeTan},
    {109, 177, 178, computeExp},
    {89, 166, 167, computeExp1},
    {90, 168, 169, computeExp2},
    {88, 164, 165, computeExp10},
    {200, 264, 265, computeLn},
    {199, 262, 263, computeLn1},
    {210, 271, 272, computeLog2},
    {209, 269, 270, computeLog10},
    {363, 510, 511, computeSqrt},
    {398, 552, 0, computeTrunc},
};
// The table ends with MathOperation.
static_assert(sizeof mathRows / sizeof mathRows[0] == MATH_OPERATION_COUNT,
              "one math row per operation");

}  // namespace

CXMathFunction::CXMathFunction(MathOperation operation)
    : CXOneArgFunction(mathRows[operation].parseCode, mathRows[operation].argumentCode),
      operation(operation) {}

int CXMathFunction::eval(CXEvalContext &context) {
    const MathRow &row = mathRows[operation];
    double x;
    if (!evalReal(operand, context, row.argumentCode, x)) return 0;
    if (row.resultCode == 0 && !std::isfinite(x)) {
        execErrorWithValue(row.argumentCode, context);
        return 0;
    }
    osSetErrno(0);
    return setNumberResult(context, row.compute(x), row.resultCode);
}

// --- atan2

CXAtan2::~CXAtan2() {
    delete y;
    delete x;
}

// atan2 ::= "(" expr "," expr ")"
int CXAtan2::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseTwoArguments(point, theForm, y, x)) return 1;
    return parseFailed(17, point);
}

int CXAtan2::eval(CXEvalContext &context) {
    double yValue, xValue;
    if (!evalReal(y, context, 27, yValue) || !evalReal(x, context, 28, xValue)) return 0;
    osSetErrno(0);
    return setNumberResult(context, std::atan2((long double)yValue, (long double)xValue), 29);
}

// --- random

int CXRandom::eval(CXEvalContext &context) {
    int32_t limit;
    if (!evalInt4(operand, context, argumentCode, limit)) return 0;
    context.setNumber(double(randomInteger(limit)) + 1.0);
    return 1;
}

// --- round and statRound

CXRounding::~CXRounding() {
    delete value;
    delete places;
}

// round ::= "(" expr [ "," expr ] ")" | <after "the"> "of" factor
int CXRounding::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseOneOrTwoArguments(point, theForm, value, places)) return 1;
    return parseFailed(332, point);
}

namespace {

constexpr uint16_t ROUND_ERROR = 475;

// Half away from zero.
long double roundHalfAway(long double y) {
    return y >= 0.0L ? std::floor(y + 0.5L) : std::ceil(y - 0.5L);
}

// Halves to the even neighbour, everything else to the nearest.
long double roundHalfEven(long double y) {
    if (y >= 0.0L) {
        y += 0.5L;
        return std::fmod(y, 2.0L) == 1.0L ? y - 1.0L : std::floor(y);
    }
    y -= 0.5L;
    return std::fmod(y, 2.0L) == -1.0L ? y + 1.0L : std::ceil(y);
}

}  // namespace

int CXRounding::eval(CXEvalContext &context) {
    // 10 to the power of the places' magnitude: multiplying by it for
    // places to the right of the point and dividing for places to the left
    // keeps exact powers of ten exact (a scale of 0.001 would not be).
    long double scale = 1.0L;
    bool left = false;
    if (places) {
        double d;
        if (!evalReal(places, context, ROUND_ERROR, d)) return 0;
        if (std::isnan(d)) {
            execErrorWithValue(ROUND_ERROR, context);
            return 0;
        }
        left = d < 0;
        scale = raisePower(10.0L, std::fabs(d));
    }
    double x;
    if (!evalReal(value, context, ROUND_ERROR, x)) return 0;
    if (!std::isfinite(x)) {
        execErrorWithValue(ROUND_ERROR, context);
        return 0;
    }
    const long double y = left ? (long double)x / scale : (long double)x * scale;
    // So many places that the scale leaves the range: rounding at them keeps
    // every digit, or (to the left of the point) leaves none.
    if (std::isinf(y) || std::isinf(scale)) {
        context.setNumber(left ? 0.0 : x);
        return 1;
    }
    const long double rounded = toEven ? roundHalfEven(y) : roundHalfAway(y);
    // Rounding up at the largest magnitudes can leave the range of a double.
    osSetErrno(0);
    return setNumberResult(context, left ? rounded * scale : rounded / scale, ROUND_ERROR);
}
