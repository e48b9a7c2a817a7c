// The commands that send messages: send and call (now, after a delay, or to
// another program), and cancel, which withdraws a delayed message.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXArgNode;
class CXChunk;
class CXEvalContext;
class CXExpression;
class CXObject;
class CXScriptHandler;
class CXScriptPoint;

// send | call expr [ "in" expr [unit] | ("to" | "of" | "on") ( object [ "in" expr [unit] ]
//     | ("program" | "process" | "application") expr [ "with" ("reply" | expr) ]
//       [ "without" ["reply"] ["waiting"] ] ) ]
class CXMessage : public CXStatement {
public:
    ~CXMessage() override;
    // Parse errors 347 message, 349 target or program, 348 event type, 368
    // delay.
    int parse(CXScriptPoint &point) override;
    // Execution errors 491 target, 489 delay, 488 message or event type and
    // a send that failed (with the message name), 490 program, 529 the
    // statements run for an unhandled message failed.  Sends the message:
    // runs scripts, and objects may go away meanwhile.
    ExecStatus exec(CXEvalContext &context) override;

protected:
    explicit CXMessage(bool isSend) : sendFlag(isSend) {}

private:
    int parseProgramForm(CXScriptPoint &point);
    ExecStatus execProgramForm(CXEvalContext &context);
    ExecStatus sendToObject(CXEvalContext &context, CXObject *object, const double *delay);

    // The handler being compiled when the command was parsed: parameters
    // are evaluated in its scope.
    CXScriptHandler *handler = nullptr;
    CXExpression *message = nullptr;
    CXExpression *eventType = nullptr; // program form
    CXChunk *target = nullptr;
    CXExpression *programOrDelay = nullptr;
    uint16_t delayUnit = 0;
    uint8_t programForm = 0;
    uint8_t reply = 1;
    // send: the target's stack becomes the default stack while the message
    // runs; call: the caller's default stack and target stay.
    uint8_t sendFlag;
};

class CXSend : public CXMessage {
public:
    CXSend() : CXMessage(true) {}
};

class CXCall : public CXMessage {
public:
    CXCall() : CXMessage(false) {}
};

// cancel ::= "cancel" expr          parse error 25
class CXCancel : public CXStatement {
public:
    ~CXCancel() override;
    int parse(CXScriptPoint &point) override;
    // Execution error 54 when the id is no number; an id that no pending
    // message has is ignored.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *id = nullptr;
};

// The parameter chain of a message text: the words after the name, split at
// commas outside double quotes; each parameter is the value of its text as
// an expression in the handler's scope when that evaluates (errors are not
// logged meanwhile), else the literal text.  name receives the text up to
// the first white-space character.  May run scripts.
CXArgNode *splitMessageText(CXTextSpan text, CXTextSpan &name, CXEvalContext &context,
                            CXScriptHandler *handler);
