// The list functions average, max, min and sum, which take several values
// or one comma-separated list, and the finance functions annuity and
// compound.  All leave a number (without text) in the context.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXArgNode;

// The running state of a list function: one step per value.  The count is
// 32-bit, so that a long list cannot wrap it.
struct CXListAccumulator {
    explicit CXListAccumulator(uint16_t functionCode) : functionCode(functionCode) {}
    // One accumulation step, by function code: average and sum add, max and
    // min keep the first value and then the larger or smaller one.
    void add(double x);
    // The function's value: the average divides by the count (when there was
    // a value); a list without values gives 0.
    double result() const;

    uint16_t functionCode;
    uint32_t count = 0;
    double accumulator = 0.0;
};

// The shared base of the list functions.
class CXListFunction : public CXFunction {
public:
    ~CXListFunction() override;
    // arglist ::= "(" [ arg { "," arg } ] ")"
    int parse(CXScriptPoint &point, bool theForm) override;
    // Several arguments (or none) are values each; a single argument is a
    // text of comma-separated numbers.  Execution errors 198 (an argument
    // does not evaluate or is no number) or 200 (an item is no number, with
    // the item and no position), then the function's own.  May run scripts.
    int eval(CXEvalContext &context) override;

protected:
    CXListFunction(uint16_t functionCode, uint16_t parseCode, uint16_t execCode)
        : functionCode(functionCode), parseCode(parseCode), execCode(execCode) {}

    // Runs the steps over the arguments; false after 198 or 200.
    bool accumulate(CXEvalContext &context, CXListAccumulator &list) const;

    CXArgNode *arguments = nullptr;
    const uint16_t functionCode;
    const uint16_t parseCode;
    const uint16_t execCode;
};

class CXAverage : public CXListFunction {
public:
    CXAverage();
};

class CXMax : public CXListFunction {
public:
    CXMax();
};

class CXMin : public CXListFunction {
public:
    CXMin();
};

class CXSum : public CXListFunction {
public:
    CXSum();
};

// annuity(rate, periods): the present value of one per period,
// (1 - (1 + rate) ^ -periods) / rate, which is periods at a rate of 0.
// compound(rate, periods): (1 + rate) ^ periods.  Each logs its rate code
// when the result is not a finite number.
class CXFinanceFunction : public CXFunction {
public:
    ~CXFinanceFunction() override;
    // two ::= "(" rate "," periods ")"
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

protected:
    CXFinanceFunction(bool annuity, uint16_t parseCode, uint16_t rateCode, uint16_t periodsCode)
        : annuity(annuity), parseCode(parseCode), rateCode(rateCode), periodsCode(periodsCode) {}

    CXExpression *rate = nullptr;
    CXExpression *periods = nullptr;
    const bool annuity;
    const uint16_t parseCode;
    const uint16_t rateCode;
    const uint16_t periodsCode;
};

// Parse error 8; execution errors 16 (rate), 15 (periods).
class CXAnnuity : public CXFinanceFunction {
public:
    CXAnnuity() : CXFinanceFunction(true, 8, 16, 15) {}
};

// Parse error 51; execution errors 107 (rate), 106 (periods).
class CXCompound : public CXFinanceFunction {
public:
    CXCompound() : CXFinanceFunction(false, 51, 107, 106) {}
};
