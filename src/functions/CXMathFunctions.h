// The scalar mathematical functions: absolute value, trigonometry,
// exponentials and logarithms, square root, truncation, the two rounding
// functions and random numbers.  They compute in extended precision and
// leave a number (without text) in the context; a result that is not a
// finite number is the function's execution error, never a value.
#pragma once

#include "CXFunction.h"

#include <cstdint>

// The one-operand functions that share the common evaluation, in the order
// of their table in CXMathFunctions.cpp.
enum MathOperation : uint8_t {
    MATH_ABS,
    MATH_ACOS,
    MATH_ASIN,
    MATH_ATAN,
    MATH_COS,
    MATH_SIN,
    MATH_TAN,
    MATH_EXP,
    MATH_EXP1,
    MATH_EXP2,
    MATH_EXP10,
    MATH_LN,
    MATH_LN1,
    MATH_LOG2,
    MATH_LOG10,
    MATH_SQRT,
    MATH_TRUNC,
    MATH_OPERATION_COUNT,
};

// base to the power exponent: an integral exponent by repeated squaring of
// the base (of its reciprocal for a negative exponent), any other through
// logarithms; a base of 0 with a positive exponent gives 0.
long double raisePower(long double base, long double exponent);

// The common evaluation: the operand as a number (its error code when it
// does not evaluate or is no number), the computation, and the result check.
class CXMathFunction : public CXOneArgFunction {
public:
    int eval(CXEvalContext &context) override;

protected:
    explicit CXMathFunction(MathOperation operation);

    const MathOperation operation;
};

class CXAbs : public CXMathFunction {
public:
    CXAbs() : CXMathFunction(MATH_ABS) {}
};
class CXAcos : public CXMathFunction {
public:
    CXAcos() : CXMathFunction(MATH_ACOS) {}
};
class CXAsin : public CXMathFunction {
public:
    CXAsin() : CXMathFunction(MATH_ASIN) {}
};
class CXAtan : public CXMathFunction {
public:
    CXAtan() : CXMathFunction(MATH_ATAN) {}
};
class CXCos : public CXMathFunction {
public:
    CXCos() : CXMathFunction(MATH_COS) {}
};
class CXSin : public CXMathFunction {
public:
    CXSin() : CXMathFunction(MATH_SIN) {}
};
class CXTan : public CXMathFunction {
public:
    CXTan() : CXMathFunction(MATH_TAN) {}
};
class CXExp : public CXMathFunction {
public:
    CXExp() : CXMathFunction(MATH_EXP) {}
};
class CXExp1 : public CXMathFunction {
public:
    CXExp1() : CXMathFunction(MATH_EXP1) {}
};
class CXExp2 : public CXMathFunction {
public:
    CXExp2() : CXMathFunction(MATH_EXP2) {}
};
class CXExp10 : public CXMathFunction {
public:
    CXExp10() : CXMathFunction(MATH_EXP10) {}
};
class CXLn : public CXMathFunction {
public:
    CXLn() : CXMathFunction(MATH_LN) {}
};
class CXLn1 : public CXMathFunction {
public:
    CXLn1() : CXMathFunction(MATH_LN1) {}
};
class CXLog2 : public CXMathFunction {
public:
    CXLog2() : CXMathFunction(MATH_LOG2) {}
};
class CXLog10 : public CXMathFunction {
public:
    CXLog10() : CXMathFunction(MATH_LOG10) {}
};
class CXSqrt : public CXMathFunction {
public:
    CXSqrt() : CXMathFunction(MATH_SQRT) {}
};
class CXTrunc : public CXMathFunction {
public:
    CXTrunc() : CXMathFunction(MATH_TRUNC) {}
};

// atan2(y, x).  Parse error 17; execution errors 27 (y), 28 (x), 29 (result).
class CXAtan2 : public CXFunction {
public:
    ~CXAtan2() override;
    // two ::= "(" y "," x ")"
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

protected:
    CXExpression *y = nullptr;
    CXExpression *x = nullptr;
};

// random(n): an integer from 1 to n (1 for n of 0 or 1), n rounded half away
// from zero.  Parse error 285; execution error 436.
class CXRandom : public CXOneArgFunction {
public:
    CXRandom() : CXOneArgFunction(285, 436) {}
    int eval(CXEvalContext &context) override;
};

// round(x [, places]) rounds halves away from zero, statRound(x [, places])
// to the even neighbour.  Parse error 332; execution error 475.
class CXRounding : public CXFunction {
public:
    ~CXRounding() override;
    // oneOrTwo ::= "(" x [ "," places ] ")"  |  the-form: "of" factor
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

protected:
    explicit CXRounding(bool toEven) : toEven(toEven) {}

    CXExpression *value = nullptr;
    CXExpression *places = nullptr;
    const bool toEven;
};

class CXRound : public CXRounding {
public:
    CXRound() : CXRounding(false) {}
};

class CXStatRound : public CXRounding {
public:
    CXStatRound() : CXRounding(true) {}
};
