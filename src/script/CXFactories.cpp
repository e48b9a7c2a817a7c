// The function and operator factories.  Function classes add their case
// lines to newFunction as they are built; every code without one falls back
// to a plain node that fails visibly when evaluated.
#include "CXFactories.h"

#include "CXCodes.h"
#include "CXCommandFactory.h"
#include "CXControlStatements.h"
#include "CXExpression.h"
#include "CXFunctionFactory.h"
#include "CXOperators.h"
#include "CXStatement.h"

// The built-in function classes come from the functions' own factory; the
// template words (F_TEMPLATEBUTTON to F_TEMPLATESTACK) have no function
// class: the chunk parser reads them as the template objects.
CXExpression *newFunction(int16_t code) {
    if (CXExpression *function = newBuiltinFunction(code)) return function;
    return new CXExpression;
}

// The operator classes by OperatorCode; each constructor sets its rank.
CXExpression *newOperator(int16_t code) {
    switch (code) {
    case OP_GROUPING: return new CXGrouping;
    case OP_NOT: return new CXNot;
    case OP_NOT_BITS: return new CXNotBits;
    case OP_POW: return new CXPow;
    case OP_THERE: return new CXThere;
    case OP_TIMES: return new CXTimes;
    case OP_OVER: return new CXOver;
    case OP_DIV: return new CXDiv;
    case OP_MOD: return new CXMod;
    case OP_PLUS: return new CXPlus;
    case OP_MINUS: return new CXMinus;
    case OP_CONCAT: return new CXConcat;
    case OP_CONCAT_SPACE: return new CXConcatSpace;
    case OP_LESS_THAN: return new CXLessThan;
    case OP_LESS_THAN_EQUAL: return new CXLessThanEqual;
    case OP_GREATER_THAN_EQUAL: return new CXGreaterThanEqual;
    case OP_GREATER_THAN: return new CXGreaterThan;
    case OP_CONTAINS: return new CXContains;
    case OP_NOT_EQUAL: return new CXNotEqual;
    case OP_EQUAL: return new CXEqual;
    case OP_IS: return new CXIs;
    case OP_AND_BITS: return new CXAndBits;
    case OP_XOR_BITS: return new CXXorBits;
    case OP_OR_BITS: return new CXOrBits;
    case OP_AND: return new CXAnd;
    case OP_OR: return new CXOr;
    default: return new CXExpression;
    }
}
static_assert(MAX_OPERATOR_CODE == OP_OR, "newOperator has a case for every operator code");

// The statement classes by CommandCode: the commands come from their own
// factory, the control structures and declarations are made here; a code
// without a class gives a plain statement, whose execution fails.
CXStatement *newStatement(int16_t code) {
    if (CXStatement *command = newCommandStatement(code)) return command;
    switch (code) {
    case CMD_BREAK:
        return new CXBreak;
    case CMD_CONSTANT:
        return new CXLocalConstant;
    case CMD_EXIT:
        return new CXExit;
    case CMD_GLOBAL:
        return new CXGlobal;
    case CMD_IF:
        return new CXIf;
    case CMD_LOCAL:
        return new CXLocalVariable;
    case CMD_NEXT:
        return new CXNext;
    case CMD_PASS:
        return new CXPass;
    case CMD_REPEAT:
        return new CXRepeat;
    case CMD_SWITCH:
        return new CXSwitch;
    case CMD_THROW:
        return new CXThrow;
    case CMD_TRY:
        return new CXTry;
    default:
        return new CXStatement;
    }
}
