// The sort command: the cards of a stack, or the lines or items of a field
// or of any other container, by a key.
#pragma once

#include "CXStatement.h"
#include "CXTypes.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

class CXSort : public CXStatement {
public:
    ~CXSort() override;
    // sort ::= "sort" { sortWord } [ [ "of" ] container ] { sortWord } [ "by" expr ]
    // sortWord ::= "marked" | "cards" | "lines" | "items" | "ascending" | "descending"
    //            | "text" | "numeric" | "international" | "datetime"
    // The words come in any order around at most one container.  Parse
    // errors 362 nothing to sort, 361 container, 360 key expression.
    int parse(CXScriptPoint &point) override;
    // Execution errors 509 nothing to sort, 507 container text, 508 the
    // sort failed or the object cannot be sorted that way.  May run scripts
    // (the key, and the container's evaluation).
    ExecStatus exec(CXEvalContext &context) override;

private:
    // Sorts the container's text and puts the result back into it.
    ExecStatus sortContainerText(CXEvalContext &context);

    CXChunk *container = nullptr;
    uint16_t what = CT_FIELD;  // not yet chosen
    uint16_t direction = 11;   // ascending
    uint16_t kind = 7;         // text
    CXExpression *key = nullptr;
};
