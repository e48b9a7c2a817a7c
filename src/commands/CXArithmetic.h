// The arithmetic commands add, subtract, multiply and divide: they change a
// number held in a variable, an array element or any container a chunk can
// name, in double precision.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarCell;
class CXVarref;

enum ArithmeticOperation : uint8_t {
    AO_ADD = 0,
    AO_SUBTRACT = 1,
    AO_MULTIPLY = 2,
    AO_DIVIDE = 3,
};

class CXArithmetic : public CXStatement {
public:
    explicit CXArithmetic(ArithmeticOperation operation) : operation(operation) {}
    ~CXArithmetic() override;

    // add      ::= "add" expr [ "to" | "rel" | "relative" ] destination
    // subtract ::= "subtract" expr [ "from" ] destination
    // multiply ::= "multiply" destination [ "by" ] expr
    // divide   ::= "divide" destination [ "by" ] expr
    // destination ::= visible-variable [ "[" expr "]" ] | container
    // Parse errors (add, subtract, multiply, divide): operand 6, 380, 234,
    // 73; preposition 7, 381, 235, 74; destination 5, 379, 233, 72.
    int parse(CXScriptPoint &point) override;
    // Execution errors (same order): operand 9, 533, 301, 137; destination
    // value 8, 532, 300, 136; storing 10, 534, 302, 138.  A result that is
    // not finite is never stored: multiply fails with 303, divide with 139
    // (140 when the divisor is 0), add and subtract with their storing error.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseDestination(CXScriptPoint &point);
    // Evaluates node as a number (an empty text is 0); logs code on failure.
    bool evalNumber(CXExpression *node, CXEvalContext &context, uint16_t code, double &value);
    bool numberOf(CXExpression *node, CXVarref *variable, CXEvalContext &context, uint16_t code,
                  double &value);
    bool store(CXEvalContext &context);
    ExecStatus addToNumberVariable(CXEvalContext &context);
    ExecStatus storeInFull(CXEvalContext &context, CXVarCell &cell, double result);
    // exec for every other form: both numbers read or evaluated in full.
    ExecStatus execGeneral(CXEvalContext &context);

    CXExpression *operand = nullptr;
    CXChunk *destinationChunk = nullptr;      // exactly one of the two is set
    CXVarref *destinationVariable = nullptr;
    CXVarref *operandVariable = nullptr;      // the operand, when it is a variable
    ArithmeticOperation operation;
    // add or subtract into a variable without a key: the form
    // addToNumberVariable may take.
    bool intoPlainVariable = false;
};

class CXAdd : public CXArithmetic {
public:
    CXAdd() : CXArithmetic(AO_ADD) {}
};

class CXSubtract : public CXArithmetic {
public:
    CXSubtract() : CXArithmetic(AO_SUBTRACT) {}
};

class CXMultiply : public CXArithmetic {
public:
    CXMultiply() : CXArithmetic(AO_MULTIPLY) {}
};

class CXDivide : public CXArithmetic {
public:
    CXDivide() : CXArithmetic(AO_DIVIDE) {}
};
