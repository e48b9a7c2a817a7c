// The URL commands: load (fetch into the URL cache in the background, with
// a message when done), unload (drop from the cache) and post (send data to
// an HTTP URL and keep the reply in "it").
#pragma once

#include "CXStatement.h"

class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVarref;

// load ::= "load" [ "url" ] expr [ "with" [ message-word ] expr ]
class CXLoad : public CXStatement {
public:
    ~CXLoad() override;
    // Parse errors 201 URL, 202 message.
    int parse(CXScriptPoint &point) override;
    // Starts the transfer (or, for a URL already cached, queues the message
    // with the URL and "cached"); the result is emptied or says why nothing
    // started.  The message goes to the object running the handler when the
    // whole reply is in.  Execution errors 267 message, 266 URL.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *url = nullptr;
    CXExpression *message = nullptr;
};

// unload ::= "unload" [ "url" ] expr
class CXUnload : public CXStatement {
public:
    ~CXUnload() override;
    // Parse error 407.
    int parse(CXScriptPoint &point) override;
    // Drops the URL's cache entry and any transfer still running for it; the
    // result "can't find url" when there is none.  Execution error 560.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *url = nullptr;
};

// post ::= "post" expr "to" [ "url" ] expr
class CXPost : public CXStatement {
public:
    ~CXPost() override;
    // Parse errors 263 data, 264 "to", 265 URL.
    int parse(CXScriptPoint &point) override;
    // Sends the data as an HTTP POST and puts the reply's body into "it";
    // failures set the result.  Blocks the engine for the transfer.
    // Execution errors 366 data, 365 URL.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *data = nullptr;
    CXExpression *url = nullptr;
    CXVarref *it = nullptr;
};
