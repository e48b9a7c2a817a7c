// The format function: a text built from a format text and values with the
// C library's output directives (%d, %x, %8.3f, %-10s, ...) and the
// backslash escapes of C string literals.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXArgNode;

// Widths and precisions above this fail the directive instead of building a
// text of that size.
constexpr uint32_t FORMAT_MAX_FIELD = 1u << 20;

class CXFormat : public CXFunction {
public:
    ~CXFormat() override;
    // format ::= "(" text { "," value } ")"
    // Quoted literals keep their backslash escapes for eval to read.  Parse
    // error 124 at the function's position without a format argument.
    int parse(CXScriptPoint &point, bool theForm) override;
    // Execution error 196 when the format or a value does not evaluate, a
    // directive finds no value or a value that is no number, or a
    // conversion is unknown.  May run scripts.
    int eval(CXEvalContext &context) override;

protected:
    CXArgNode *arguments = nullptr;
};
