// One compiled handler of a script.  This declares only what the variable
// references and the tokenizer call; the handler itself (header, locals,
// parameters, statements, execution) is declared and built with handler
// execution, which completes this class.
#pragma once

#include "CXTypes.h"

#include <cstdint>

class CXExpression;
class CXVarCell;
class CXVarref;

class CXScriptHandler {
public:
    // A constant declared in the handler, else in its script, named name
    // (case-insensitive): 1 with a new CXLiteral of its value, or 4.
    int findConstant(CXTextSpan name, CXExpression *&expression) const;
    // The cell of a local or parameter slot in the call now running; null
    // when the slot is out of range or no call runs.
    CXVarCell *getLocalCell(uint16_t slot) const;
    CXVarCell *getParameterCell(uint16_t slot) const;
    // The variable a name means here (locals, parameters, declared globals,
    // "$" globals, then the script level), case-insensitive: 1 with a new
    // reference, or 4.
    int findVariable(CXTextSpan name, CXVarref *&reference);
    // Declares a local (a "$" name: a global) with the initial text: 1 with
    // a new reference to it.
    int newVariable(CXTextSpan name, CXTextSpan initial, CXVarref *&reference);
};
