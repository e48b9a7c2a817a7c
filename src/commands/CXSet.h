// The set command: assigns a global, object or chunk property.
#pragma once

#include "CXStatement.h"

class CXEvalContext;
class CXExpression;
class CXProperty;
class CXScriptPoint;

class CXSet : public CXStatement {
public:
    CXSet() = default;
    ~CXSet() override;

    // set ::= "set" [ "the" ] property "to" expr
    // Parse errors 352 unreadable token, 351 property, 353 no "to", 350 value.
    int parse(CXScriptPoint &point) override;
    // The value is evaluated first (492), then assigned (493 with the value).
    // Setting a property may send messages and redraw.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXProperty *property = nullptr;
    CXExpression *value = nullptr;
};
