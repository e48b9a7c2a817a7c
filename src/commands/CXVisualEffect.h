// The visual command and the effect clauses of show, hide and unlock: a
// transition (effect, direction, speed, final image, sound) appended to the
// queue that the next change of what a card shows plays.
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <string>

class CXEvalContext;
class CXExpression;
class CXScriptPoint;

class CXVisualEffect : public CXStatement {
public:
    ~CXVisualEffect() override;
    // visual ::= "visual" { effect-word | direction | speed | destination
    //                       | filler | "sound" expr } [ expr ]
    // The words come in any order (also inside quoted strings); a word of
    // no table, before any effect, starts an expression whose value is the
    // description.  Parse errors 418 two directions, 419 two effects, 420
    // a token before any effect, 421 no effect, 422 the effect or sound
    // expression.
    int parse(CXScriptPoint &point) override;
    // Queues the effect; execution error 570 for an effect expression that
    // fails or does not decode, or a sound expression that fails.
    ExecStatus exec(CXEvalContext &context) override;

private:
    // The clause of the words at the point into the codes; logs nothing
    // itself when quiet (the errors are suppressed by the caller).
    int parseClause(CXScriptPoint &point);

    uint16_t effect = 0;
    uint16_t direction = 0;
    uint16_t speed = 31;
    uint16_t destination = 37;
    CXExpression *effectExpression = nullptr;
    CXExpression *soundExpression = nullptr;
};
