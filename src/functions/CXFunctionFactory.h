// The built-in function nodes by function code, for the expression
// parser's function factory.
#pragma once

#include <cstdint>

class CXExpression;

// A new node of the class of the function code (FunctionCode), with every
// operand empty; null for codes whose class is not built here.
CXExpression *newBuiltinFunction(int16_t code);
