// The navigation commands: go (to a card, a stack, the recent-card history,
// stack-file text, a window mode or another stack's window), push and pop
// (the pushed-card history).
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <memory>

class CXCard;
class CXChunk;
class CXStack;
struct CXChunkClause;
struct CXKeywordEntry;

// go ::= [ "invisible" ] { "the" | "to" | "of" | ordinal | "marked" | object
//        clause | history word } [ "as" mode [ "in" window clause ]
//        | "in" window clause [ "as" mode ] ]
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
    // How a step of the parse ends: more words may follow, the command is
    // complete, or an error was logged.
    enum class Step : uint8_t { MORE, DONE, FAILED };
    // What the words read so far leave for the next one: an ordinal
    // waiting for its object word, and the last object type read.
    struct Clauses {
        int32_t ordinal = 0;
        int32_t previousType = CT_UNDEFINED;
    };
    static Step failedAt(uint16_t code, const CXScriptPoint &point);
    Step parseGoWord(CXScriptPoint &point, int32_t word);
    Step parseChunkWord(CXScriptPoint &point, int32_t type, Clauses &clauses);
    Step parseStackName(CXScriptPoint &point, Clauses &clauses);
    Step parseWord(CXScriptPoint &point, const CXKeywordEntry &entry, Clauses &clauses);
    int parseLineEnd(CXScriptPoint &point, const Clauses &clauses);
    int parseObjectClause(CXScriptPoint &point, int32_t type, int32_t &ordinal);
    int parseExpressionClause(CXScriptPoint &point, int32_t type);
    int parseHistory(CXScriptPoint &point, uint16_t move);
    int parseMode(CXScriptPoint &point);
    int parseWindow(CXScriptPoint &point);
    // A stack clause joins the front of the stack chain (the innermost
    // stack last); a card or background clause replaces the one before.
    void storeClause(std::unique_ptr<CXChunkClause> clause);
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
