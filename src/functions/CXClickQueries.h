// The click, found and selected queries: where the user last clicked, what
// the last find found, and what is selected.  The fields compute the text
// answers; these functions choose the field that is asked.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

// selectedChunk, selectedLine, selectedLoc, selectedText: of the object
// given (a field, or a button, whose menu selection is not kept yet and
// answers empty), else of the selected field; empty when there is none.
// Execution error 484 for an object that does not resolve or is neither a
// field nor a button.
class CXSelectedQuery : public CXFunction {
public:
    enum Kind { SQ_CHUNK, SQ_LINE, SQ_LOC, SQ_TEXT };
    explicit CXSelectedQuery(Kind kind) : kind(kind) {}
    ~CXSelectedQuery() override;
    // object ::= optional "of" chunk | "(" chunk ")"
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    const Kind kind;
    CXChunk *object = nullptr;
};

// selectedButton ::= "of" [ "background" | "card" ] "family" factor [ "of" chunk ]
// "card button n" or "bkgnd button n" of the hilited button of the radio
// family on the card given (a stack: its current card), else on the
// default stack's current card; empty when none is hilited.  Parse errors
// 111, 345, 110, 346; execution errors 485 (the family is no number), 486
// (the object is no card or stack).
class CXSelectedButton : public CXFunction {
public:
    ~CXSelectedButton() override;
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXExpression *family = nullptr;
    CXChunk *object = nullptr;
    bool background = false;
};

// The click, found and selected query of a code, or null when the code is
// none of them.
CXExpression *newClickQuery(int16_t code);
