// The put command: stores a value into, before or after a container (a
// variable, a chunk of a variable or object, an object's contents), or shows
// it in the message box.
#pragma once

#include "CXCodes.h"
#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarref;

class CXPut : public CXStatement {
public:
    CXPut() = default;
    ~CXPut() override;

    // put ::= "put" expr [ ("into" | "onto" | "after" | "before") container ]
    // Parse errors 282 value, 281 container, 283 another preposition.
    int parse(CXScriptPoint &point) override;
    // Execution errors 432 value, 433 storing into the container, 434 into
    // the message box.  Storing may show the message box or, for objects,
    // redraw.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *value = nullptr;
    CXChunk *destination = nullptr;  // null: the message box
    uint16_t preposition = PREP_INTO;
    // The destination's variable when the put goes into a whole variable
    // (no chunk of it): the value is stored there directly.
    CXVarref *intoVariable = nullptr;
};
