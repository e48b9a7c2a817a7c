// The statement base every command derives from, the parsing operations that
// commands share (targets, arguments, modifier keys, durations, the variable
// it), the call of a user handler, and the global, local and constant
// declarations.  The control structures are in CXControlStatements.h.
#pragma once

#include "CXArgNode.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXTypes.h"

#include <cstdint>

class CXArgNode;
class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarref;
struct CXKeywordEntry;

// The context of the statement now running a user handler call or function
// call; saved and restored around every call.
extern CXEvalContext *currentContext;

class CXStatement {
public:
    CXStatement() = default;
    CXStatement(const CXStatement &) = delete;
    CXStatement &operator=(const CXStatement &) = delete;

    // The virtual operations, in slot order.
    //
    // Does not follow next: the owner of a chain deletes it (deleteStatements).
    virtual ~CXStatement();
    // 1 or 0 (after logging parse errors).  The base records the position.
    virtual int parse(CXScriptPoint &point);
    // An ExecStatus; 0 after logging an execution error.  May run scripts.
    // The base prints "ERROR: tried to exec a statement" and fails.
    virtual ExecStatus exec(CXEvalContext &context);

    // Line from the point; column where the token before the last one began.
    void recordPosition(const CXScriptPoint &point);
    uint16_t getLine() const { return line; }
    uint16_t getColumn() const { return column; }
    CXStatement *getNext() const { return next; }
    void setNext(CXStatement *statement) { next = statement; }

    // Deletes a statement chain, first to last, without recursion.
    static void deleteStatements(CXStatement *chain);
    // Deletes a chain of targets linked through their next field; empties it.
    static void deleteTargets(CXChunk *&chain);

    // targets ::= chunk { "and" chunk }     ends before LF, "else" or "to"
    // No target at all succeeds with an empty chain.  Parse errors: 367 a
    // target fails or the line ends after "and"; 374 anything else follows.
    int parseTargets(CXScriptPoint &point, CXChunk *&chain, bool destination);
    // arguments ::= [ arg { "," arg } ]     ends before LF or "else"
    // Parse errors: 370 an argument fails or a comma ends the line; 372 a
    // token other than a comma after an argument; 375 a tokenizer error.
    int parseArguments(CXScriptPoint &point, CXArgNode *&chain);
    // keys ::= key { "," key }     shiftKey 1, commandKey/ctrlKey 2, optionKey 4
    // Parse errors: 369 another word, 372 no comma after a name, 373 none.
    int parseModifierKeys(CXScriptPoint &point, uint16_t &mask);
    // duration ::= [ "in" expr [ unit ] ]     unit: 100 ms, 148 s, 184 ticks
    // Without "in" nothing is read and expression stays null.  Parse error
    // 368 for a bad expression.
    int parseDuration(CXScriptPoint &point, CXExpression *&expression, uint16_t &unit);
    // The variable it of the point's handler, declared empty when missing.
    int getIt(CXScriptPoint &point, CXVarref *&reference);

    // The variable name of the point's handler, found, or declared as a
    // local with an empty initial value.  1 with a new reference, or 0.
    static int findOrDeclareLocal(CXScriptPoint &point, CXTextSpan name, CXVarref *&reference);

    // statement ::= command-word ... | handler-name arguments
    // The statement the current token starts: the command factory's class
    // for a command word (entry), else a call of a user handler.  Parsed;
    // null after its parse failed (the statement is deleted).
    static CXStatement *parseOne(CXScriptPoint &point, const CXKeywordEntry *entry);
    // end ::= "end" word     after "end" was read: the word that closes the
    // structure (if, repeat, switch, try).  1, or 0 after logging code.
    static int parseEndOf(CXScriptPoint &point, const char *word, uint16_t code);
    // body-statement ::= statement     the one the current token starts, of
    // a handler or structure, appended to the chain head..tail; null after
    // logging code.
    static CXStatement *parseBodyStatement(CXScriptPoint &point, const CXKeywordEntry *entry, uint16_t code,
                                           CXStatement *&head, CXStatement *&tail);

protected:
    // Runs the statement; while it fails and the script debugger traces, the
    // debugger is told (code at the statement) and it runs again.
    static ExecStatus execTraced(CXStatement *statement, CXEvalContext &context, uint16_t code) {
        const ExecStatus result = statement->exec(context);
        return result == ES_ERROR && traceActive ? retryTraced(statement, context, code) : result;
    }
    static ExecStatus retryTraced(CXStatement *statement, CXEvalContext &context, uint16_t code);

    // One line-level token of a structure's body (switch, try).
    enum BodyToken { BODY_ERROR, BODY_END, BODY_BLANK, BODY_WORD };
    // The parse errors a body reports: a tokenizer error, a line end that
    // cannot be skipped, a token that is no word.
    struct BodyErrorCodes {
        uint16_t tokenError;
        uint16_t lineEnd;
        uint16_t notWord;
    };
    // BODY_END at the end of the text; BODY_BLANK after a line end, which is
    // skipped; BODY_WORD with the word's entry in the command table (null for
    // a word the table lacks: a call of a user handler); BODY_ERROR after
    // logging the matching code.
    static BodyToken readBodyToken(CXScriptPoint &point, const BodyErrorCodes &codes,
                                   const CXKeywordEntry *&entry);

    uint16_t line = 0;
    uint16_t column = 0;
    CXStatement *next = nullptr;
};

// Evaluates every argument of a call that is not a plain variable into its
// node (a plain variable stays unevaluated, so that a reference parameter can
// bind to it).  While an argument fails and the debugger traces, it is told
// and the argument evaluated again.  False after code was logged at (line,
// column).  May run scripts.
inline bool evaluateCallArguments(CXArgNode *arguments, CXEvalContext &context, uint16_t line, uint16_t column,
                                  uint16_t code);
// The rest of one argument's evaluation, after its expression ran (evaluated
// tells whether it succeeded) without giving a number: the debugger's
// retries, the error report and the copy into the node.  False after code
// was logged.
bool finishCallArgument(CXArgNode &argument, CXEvalContext &context, bool evaluated, uint16_t line,
                        uint16_t column, uint16_t code);

inline bool evaluateCallArguments(CXArgNode *arguments, CXEvalContext &context, uint16_t line, uint16_t column,
                                  uint16_t code) {
    for (CXArgNode *argument = arguments; argument; argument = argument->getNext()) {
        if (argument->getVar()) continue;
        // The value cached for the previous call is replaced below; only an
        // array it owns goes now.
        if (argument->ownsArrayValue()) argument->clearValue();
        CXExpression *const expression = argument->getExpression();
        const bool evaluated = !expression || expression->eval(context);
        // A number is the common case; it needs no copy.
        if (evaluated && context.kind == VK_NUMBER)
            argument->setNumberValue(context.number);
        else if (!finishCallArgument(*argument, context, evaluated, line, column, code))
            return false;
    }
    return true;
}

// Appends statement at the end of the chain whose last element is tail.
void appendStatement(CXStatement *&head, CXStatement *&tail, CXStatement *statement);

// A call of a user handler: name [ arguments ].
class CXComref : public CXStatement {
public:
    explicit CXComref(CXTextSpan handlerName) : name(handlerName) {}
    ~CXComref() override;
    // Parse error 371 after the argument list's own.
    int parse(CXScriptPoint &point) override;
    // Sends the message along the running object's path.  Execution errors
    // 218 (abort key), 528 (an argument failed), 529 (no handler took it or
    // it failed).  Runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXTextSpan name;
    CXArgNode *arguments = nullptr;
};

// global ::= "global" [ name { "," name } ]
// Declares while compiling (133 a reserved word, 375 no comma); exec does
// nothing.
class CXGlobal : public CXStatement {
public:
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;
};

// local ::= "local" decl { "," decl }     constant ::= "constant" decl { "," decl }
// decl ::= name [ "=" token ]
// Declares while compiling (52, 53, 203, 204, 205, 375); exec does nothing.
class CXLocaltoken : public CXStatement {
public:
    explicit CXLocaltoken(bool isConstant) : constant(isConstant) {}
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseOneName(CXScriptPoint &point);
    bool isVisible(CXScriptPoint &point, CXTextSpan name) const;
    bool constant;
};

class CXLocalVariable : public CXLocaltoken {
public:
    CXLocalVariable() : CXLocaltoken(false) {}
};

class CXLocalConstant : public CXLocaltoken {
public:
    CXLocalConstant() : CXLocaltoken(true) {}
};
