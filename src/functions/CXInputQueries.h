// The keyboard and mouse state as the display sees it now: the modifier
// keys, the mouse buttons and queued clicks, the pointer's position, the
// colour, stack and control under it, dropping queued input, and whether
// the user tried to interrupt.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXExpression;

// The query without arguments of a code (shiftKey, mouseLoc, ...), or null
// when the code is none of them.
CXExpression *newInputQuery(int16_t code);

// mouse ::= after "the": nothing  |  "(" [ expr ] ")"
// "down" when the button (none or 0: any) is held now, else "up".  Parse
// error 227; execution error 291 for an argument that does not evaluate or
// is no number.
class CXMouse : public CXFunction {
public:
    ~CXMouse() override;
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXExpression *button = nullptr;
};

// flushEvents ::= expr   (its parentheses group; commas join items)
// Drops the queued input events of the kind the text names ("all",
// "mouseDown", ...; any other text drops nothing).  Empty result.  Parse
// error 125; execution error 191 for an argument that does not evaluate.
class CXFlushEvents : public CXFunction {
public:
    ~CXFlushEvents() override;
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXExpression *kind = nullptr;
};
