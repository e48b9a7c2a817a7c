// The get command: the value of an expression into the variable "it".
#pragma once

#include "CXStatement.h"

class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarref;

class CXGet : public CXStatement {
public:
    CXGet() = default;
    ~CXGet() override;

    // get ::= "get" expr          parse error 132; declares "it" when missing
    int parse(CXScriptPoint &point) override;
    // Execution errors 201 value, 202 storing into "it" (with the value).
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *value = nullptr;
    CXVarref *it = nullptr;
};
