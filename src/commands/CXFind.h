// The find command, which searches the cards of the default stack for text
// and shows the match, and the search form that mark and unmark share.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

// The search of find and of mark by finding: mode, text and field.
struct CXFindForm {
    ~CXFindForm();
    // form ::= [ mode ] expr [ "of" "marked" "cards" ] [ "in" field ]
    // mode ::= "normal" | "whole" | "word" | "words" | "characters" | "chars" | "string"
    // The marked cards clause only with markedClause.  textError is logged
    // when the text (or an unfinished marked cards clause) does not parse,
    // fieldError when the field does not.
    int parse(CXScriptPoint &point, uint16_t textError, uint16_t fieldError, bool markedClause = false);

    uint16_t mode = 1;  // normal
    CXExpression *text = nullptr;
    CXChunk *field = nullptr;
    bool markedOnly = false;  // only the marked cards are searched
};

class CXFind : public CXStatement {
public:
    // find ::= "find" form
    // Parse errors 120 nothing after find, 119 expression (or an unfinished
    // "of marked cards"), 118 field.
    int parse(CXScriptPoint &point) override;
    // An empty text forgets the found text and sets the result to "not
    // found"; otherwise the default stack searches (only its marked cards
    // with "of marked cards") and sets the result.  Execution error 190
    // expression.  May run scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXFindForm form;
};
