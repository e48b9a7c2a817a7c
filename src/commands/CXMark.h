// The mark and unmark commands, which set or clear the marked flag of one
// card, of all cards, of the cards where a condition holds, or of those
// on which a find search matches.
#pragma once

#include "CXFind.h"
#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

class CXMarking : public CXStatement {
public:
    explicit CXMarking(bool markIt) : mark(markIt) {}
    ~CXMarking() override;
    // marking ::= ( "mark" | "unmark" ) ( "all" "cards" | "cards" "where" expr
    //           | "cards" "by" "finding" form | card )
    // Parse errors 216 missing or wrong word, 215 nothing after "cards",
    // 219 neither "where" nor "by", 214 condition, 217 "finding" missing,
    // 218 nothing after "finding", 213 find text, 212 field, 220 card.
    int parse(CXScriptPoint &point) override;
    // Execution errors 274 not a card, 275 find text.  May run scripts (the
    // condition, the find text and the card reference).
    ExecStatus exec(CXEvalContext &context) override;

private:
    // After "cards": the where or by-finding form.
    int parseCards(CXScriptPoint &point);

    CXExpression *condition = nullptr;
    CXFindForm *finding = nullptr;
    CXChunk *card = nullptr;
    bool all = false;
    bool mark;
};

class CXMark : public CXMarking {
public:
    CXMark() : CXMarking(true) {}
};

class CXUnmark : public CXMarking {
public:
    CXUnmark() : CXMarking(false) {}
};
