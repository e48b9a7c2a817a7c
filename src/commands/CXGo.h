// The navigation commands: go (to a card, a stack, the recent-card history,
// stack-file text, a window mode or another stack's window), push and pop
// (the pushed-card history).
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXCard;
class CXChunk;
class CXStack;
struct CXChunkClause;

// go ::= [ "invisible" ] { "the" | "to" | "of" | ordinal | "marked" | object
//        clause | history word } [ "as" mode | "in" window clause ]
class CXGo : public CXStatement {
public:
    ~CXGo() override;
    // Parse errors 135 to 146.
    int parse(CXScriptPoint &point) override;
    // Execution errors 68, 204, 206, 207, 208, 209; "No such card" and
    // "can't build stack from string" in the result.  Changes card, opens
    // and closes stacks: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;
    // The stack the context's text names: stack-file text (a new stack built
    // from it), an id (clauseMode 26) or name, else a chunk naming a stack
    // or a card; null (with the result set) when none.  Reads files.
    CXStack *resolveStack(CXEvalContext &context, int clauseMode);

private:
    // object-clause ::= ("card" | "background" | "stack") [ "id" ] factor
    int parseObjectClause(CXScriptPoint &point, int32_t type, int32_t &ordinal);
    // A card-name or stack expression read from the current place.
    int parseExpressionClause(CXScriptPoint &point, int32_t type);
    // history ::= "start" ["card"] | "finish" ["card"] | ("back" | "forth") [expr]
    int parseHistory(CXScriptPoint &point, uint16_t move);
    // "as" ("toplevel" | "modeless" | "palette" | "modal" | "pulldown" | "popup" | "option")
    int parseMode(CXScriptPoint &point);
    // "in" ( [the] window [of|on] (this stack | [stack] expr) | [a|an] [new] [window] [without] [dialog] )
    int parseWindow(CXScriptPoint &point);
    void storeClause(CXChunkClause *clause);
    bool hasClause() const { return background || stacks || card; }

    // The target stack of the stack clauses; null after the result or an
    // error was set (failed tells which: true for an execution error).
    CXStack *targetStack(CXEvalContext &context, bool &failed);
    // The card of the card clause in the stack (which may become another
    // stack); null with status set when the command ends here.
    CXCard *targetCard(CXEvalContext &context, CXStack *&stack, ExecStatus &status);
    ExecStatus noSuchCard();
    ExecStatus fail(uint16_t code);

    CXChunkClause *background = nullptr;
    CXChunkClause *stacks = nullptr;
    CXChunkClause *card = nullptr;
    CXExpression *window = nullptr;
    int32_t mode = 13;
    bool marked = false;
    bool visible = true;
    bool thisStackWindow = false;
};

// push ::= "push" ( "recent" ["card"] | "card" | chunk )
class CXPush : public CXStatement {
public:
    ~CXPush() override;
    // Parse error 280.
    int parse(CXScriptPoint &point) override;
    // Execution errors 430 (not a card), 431 (no object).
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *target = nullptr;
    bool recent = false;
};

// pop ::= "pop" "card" [ ("into" | "before" | "after") container ]
class CXPop : public CXStatement {
public:
    ~CXPop() override;
    // Parse errors 260, 261, 262.
    int parse(CXScriptPoint &point) override;
    // Execution error 364.  Without a container goes to the card: runs
    // scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *destination = nullptr;
    int preposition = 0;
};
