// The reset command: the cursors, the paint settings or one template
// object go back to what they were at start-up.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXEvalContext;
class CXScriptPoint;

// What reset restores, as the reset keyword table numbers it.
enum ResetTarget : int32_t {
    RT_CURSORS = 1,
    RT_PAINT = 2,
    RT_PRINTING = 3,
    RT_TEMPLATE_AUDIOCLIP = 4,
    RT_TEMPLATE_BUTTON = 5,
    RT_TEMPLATE_CARD = 6,
    RT_TEMPLATE_EPS = 7,
    RT_TEMPLATE_FIELD = 8,
    RT_TEMPLATE_GRAPHIC = 9,
    RT_TEMPLATE_GROUP = 10,
    RT_TEMPLATE_IMAGE = 11,
    RT_TEMPLATE_PLAYER = 12,
    RT_TEMPLATE_SCROLLBAR = 13,
    RT_TEMPLATE_STACK = 14,
    RT_TEMPLATE_VIDEOCLIP = 15,
};

class CXReset : public CXStatement {
public:
    // reset ::= "reset" [ "the" ] reset-word
    // Parse errors 28 nothing follows, 329 not a reset word.
    int parse(CXScriptPoint &point) override;
    // Always completes.  A template object is replaced at once by a new
    // default one; the old one goes to the main loop's deletion queue, since
    // one of its handlers may be the one running the reset.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int32_t target = 0;
};

// The template of that reset target made anew, the old one queued for
// deletion; false for a target that is no template.
bool resetTemplate(int32_t target);
// The paint tools' settings back to their defaults.
void resetPaintSettings();
