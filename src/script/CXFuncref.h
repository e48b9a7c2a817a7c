// A call of a function handler that a script defines itself: name(args), or
// "the name" when the word is neither a built-in function nor a property.
// Evaluating it sends a function message along the message path and yields
// the value the handler returned.
#pragma once

#include "CXExpression.h"
#include "CXTypes.h"

#include <cstdint>

class CXArgNode;
class CXObject;
class CXScriptCode;
class CXScriptHandler;

class CXFuncref : public CXExpression {
public:
    // name borrows the compiled script's text.
    explicit CXFuncref(CXTextSpan functionName) : name(functionName) {}
    // Deletes the whole argument chain.
    ~CXFuncref() override;

    // funcref ::= name "(" [ arg { "," arg } ] ")"  |  "the" name
    // Parse error 128 after the argument list's own.
    int parse(CXScriptPoint &point, bool theForm) override;
    // Execution errors 218 (abort key), 198 (an argument failed), 197 (no
    // handler took the call, or it failed; the name is the text).  Runs
    // scripts.
    int eval(CXEvalContext &context) override;

    // The caller uses the value before any script can run (storing it in a
    // plain variable, returning it): it may stay borrowed from the result
    // variable instead of being copied into the context.
    void valueUsedAtOnce() { borrowsResult = true; }

    CXTextSpan getName() const { return name; }
    const CXArgNode *getArguments() const { return arguments; }

private:
    // Looks the name up in the object's own script (serial) and records
    // what it found there (null: none).
    void seeScript(const CXScriptCode &code);
    // The function of the object's own script that the call may run
    // directly: no front script is inserted and the object is no card.
    // Null otherwise.
    inline CXScriptHandler *directHandler();
    // The call along the message path, from the front scripts on.  Runs
    // scripts.
    ExecStatus callAlongPath();
    // CXObject::visitsBackgrounds for the object, whose type (a constant of
    // its class, in objectType once objectTypeKnown) eval asks only once.
    bool visitsBackgrounds();
    // Whether the object is a card, whose path starts with bookkeeping of
    // its own (the type is asked once).
    bool visitsOwnPath();

    CXObject *object = nullptr;
    CXTextSpan name;
    CXArgNode *arguments = nullptr;
    uint64_t seenSerial = 0;
    CXScriptHandler *seenHandler = nullptr;
    CXScriptHandler *directCallee = nullptr;  // seenHandler unless a card's
    ChunkType objectType = CT_UNDEFINED;
    bool objectTypeKnown = false;
    bool borrowsResult = false;
};
