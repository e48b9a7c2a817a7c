// The node factories: the one place where the words of the language are
// bound to the classes that parse and run them.  Each returns a fresh,
// unparsed node that the caller owns and lets parse the rest of its clause;
// a failed parse is the caller's to delete.
#pragma once

#include <cstdint>

class CXExpression;
class CXStatement;

// The statement for a command code (CommandCode); a code without a class
// (CMD_UNNAMED, or outside 1 to MAX_COMMAND_CODE) gives a plain CXStatement,
// whose execution fails.
CXStatement *newStatement(int16_t code);

// The node for a function code (FunctionCode); a code without a class gives
// a plain CXExpression, whose parse succeeds and whose evaluation fails.
CXExpression *newFunction(int16_t code);

// The operator node for an operator code (OperatorCode), its rank set; a
// code outside 1 to MAX_OPERATOR_CODE gives a plain CXExpression (an
// operand's rank).
CXExpression *newOperator(int16_t code);
