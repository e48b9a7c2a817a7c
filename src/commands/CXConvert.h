// The convert command: rewrites a date or time, held in a container or given
// by an expression, into another date or time form.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarref;

class CXConvert : public CXStatement {
public:
    CXConvert() = default;
    ~CXConvert() override;

    // convert ::= "convert" ( container | expr ) "to" format [ "and" format ]
    // format  ::= [ "long" | "short" | "abbreviated" ] ( "date" | "time" )
    //           | "seconds" | "dateitems" | "english"
    // Parse errors 55 operand, 58 no "to", 54 "and" after a bare modifier,
    // 56 no format, 57 not a format word.
    int parse(CXScriptPoint &point) override;
    // Clears the result; execution errors 116 operand, 117 storing (with
    // the value).  A value that is no date sets the result to "invalid date"
    // and leaves the operand as it was.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseFormats(CXScriptPoint &point);

    CXChunk *container = nullptr;         // the operand when it is a container
    CXExpression *expression = nullptr;   // otherwise; the result goes to "it"
    CXVarref *it = nullptr;
    int32_t primaryForm = 0;
    int32_t secondaryForm = 0;
};
