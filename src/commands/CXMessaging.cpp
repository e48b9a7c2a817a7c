// The send, call and cancel commands.
#include "CXMessaging.h"

#include "CXArgNode.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXObject_messages.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXScriptCode.h"
#include "CXScriptControl.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

bool tokenIs(const CXScriptPoint &point, const char *word) { return point.getTokenLowercase().view() == word; }

// Reads the next token and takes it when it is one of the words; otherwise
// steps back.  True when taken.
bool takeWord(CXScriptPoint &point, std::initializer_list<const char *> words) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    for (const char *word : words)
        if (tokenIs(point, word)) return true;
    point.backup();
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The parameter texts: split at commas that are not inside double quotes.
template <class Visit>
void forEachParameterText(CXTextSpan rest, Visit visit) {
    uint32_t start = 0;
    bool quoted = false;
    for (uint32_t i = 0; i < rest.length; ++i) {
        if (rest.text[i] == '"') quoted = !quoted;
        else if (rest.text[i] == ',' && !quoted) {
            visit(CXTextSpan(rest.text + start, i - start));
            start = i + 1;
        }
    }
    visit(CXTextSpan(rest.text + start, rest.length - start));
}

// Evaluates text as one whole expression in the handler's scope into value;
// false (nothing logged) when it does not parse as one or fails.
bool evaluateParameter(CXTextSpan text, CXEvalContext &value, CXScriptHandler *handler) {
    if (!handler) return false;
    value.setText(text);
    value.handler = handler;
    value.script = handler->getScript();
    CXScriptPoint point(value);
    CXExpression *expression = nullptr;
    bool ok = point.parseExpression(false, true, expression) == 1;
    if (ok) {
        TokenClass tokenClass;
        const int after = point.nextToken(tokenClass);
        ok = after == PS_EOF || after == PS_EOL;
    }
    ok = ok && expression->eval(value);
    delete expression;
    // A literal's value lies in the point's copy of the text, which goes now.
    if (ok && value.kind != VK_ARRAY) {
        value.ensureText();
        value.copyToBuffer();
    }
    return ok;
}

}  // namespace

CXArgNode *splitMessageText(CXTextSpan text, CXTextSpan &name, CXEvalContext &context,
                            CXScriptHandler *handler) {
    uint32_t end = 0;
    while (end < text.length && !isBlank(text.text[end])) ++end;
    name = CXTextSpan(text.text, end);
    if (end >= text.length) return nullptr;
    const CXTextSpan rest(text.text + end + 1, text.length - end - 1);

    CXArgNode *chain = nullptr;
    CXEvalContext value(context, CXEvalContext::EmptyValue{});
    ++errorSuppressCount;
    forEachParameterText(rest, [&](CXTextSpan piece) {
        CXArgNode *node = new CXArgNode;
        if (evaluateParameter(piece, value, handler)) {
            node->setText(value.kind == VK_ARRAY ? CXTextSpan() : value.text);
        } else {
            node->setText(piece);
        }
        CXArgNode::appendToChain(chain, node);
    });
    --errorSuppressCount;
    return chain;
}

// ---------------------------------------------------------------------------
// send and call

CXMessage::~CXMessage() {
    delete message;
    delete eventType;
    delete target;
    delete programOrDelay;
}

// send ::= ("send"|"call") expr [ "in" duration | ("to"|"of"|"on") ( chunk ["in" duration] | program-form ) ]
int CXMessage::parse(CXScriptPoint &point) {
    recordPosition(point);
    handler = point.getHandler();
    if (!point.parseExpression(false, true, message)) return parseFailed(347, point);
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read == PS_EOL || read == PS_EOF) return 1;
    // A delay may also follow the message directly: the running object is
    // then the target.
    if (read == PS_NORMAL && tokenIs(point, "in")) {
        point.backup();
        return parseDuration(point, programOrDelay, delayUnit);
    }
    if (read != PS_NORMAL || !(tokenIs(point, "to") || tokenIs(point, "of") || tokenIs(point, "on"))) {
        return parseFailed(349, point);
    }
    if (takeWord(point, {"program", "process", "application"})) return parseProgramForm(point);
    target = new CXChunk(false);
    if (!target->parse(point, false)) return parseFailed(349, point);
    return parseDuration(point, programOrDelay, delayUnit);
}

// program-form ::= "program" expr [ "with" ( "reply" | expr ) ] [ "without" [ "reply" ] [ "waiting" ] ]
// ("process" and "application" are read as "program" by the caller.)
int CXMessage::parseProgramForm(CXScriptPoint &point) {
    programForm = 1;
    if (!point.parseExpression(false, true, programOrDelay)) return parseFailed(349, point);
    if (takeWord(point, {"with"}) && !takeWord(point, {"reply"})) {
        if (!point.parseExpression(false, true, eventType)) return parseFailed(348, point);
    }
    if (takeWord(point, {"without"})) {
        reply = 0;
        takeWord(point, {"reply"});
        takeWord(point, {"waiting"});
    }
    return 1;
}

ExecStatus CXMessage::exec(CXEvalContext &context) {
    if (programForm) return execProgramForm(context);

    CXObject *object = context.object;
    if (target) {
        uint32_t cardId = 0;
        if (!target->getObject(context, object, cardId, true)) object = nullptr;
    }
    if (!object) return execFailed(491, line, column);
    if (!programOrDelay) return sendToObject(context, object, nullptr);
    double amount = 0.0;
    if (!programOrDelay->eval(context)) return execFailed(489, line, column);
    if (!context.getReal(amount, line, column, 489)) return ES_ERROR;
    const double delay = durationSeconds(amount, delayUnit);
    return sendToObject(context, object, &delay);
}

// Sends the message to the object now, or queues it with the delay (seconds).
ExecStatus CXMessage::sendToObject(CXEvalContext &context, CXObject *object, const double *delay) {
    if (!message->eval(context)) return execFailed(488, line, column);
    context.ensureText();
    const std::string text(context.kind == VK_ARRAY ? std::string_view() : context.text.view());
    CXTextSpan name;
    CXArgNode *parameters = splitMessageText(CXTextSpan(text), name, context, handler);

    if (delay) {
        if (!screen) {
            CXArgNode::deleteChain(parameters);
            return execFailed(488, line, column, name);
        }
        const uint32_t id = screen->addMessage(object, name, osTimeNow() + *delay, parameters);
        if (resultVariable) resultVariable->setText(CXTextSpan(std::to_string(id)));
        return ES_NORMAL;
    }

    // A script's message goes out even while messages are locked.
    CXScopedGlobal<bool> unlocked(lockMessages, false);
    senderReportsError = true;
    ExecStatus status = object->sendMessage(name, parameters, sendFlag != 0, true);
    if (status == ES_NOT_HANDLED) {
        // No handler took it: the text runs as statements in the target.
        std::string statements(name.view());
        if (parameters) {
            statements += ' ';
            statements += parameters->getText().view();
        }
        status = object->executeStatements(CXTextSpan(statements)) ? ES_NORMAL : ES_ERROR;
        if (status == ES_ERROR) execFailed(529, line, column, name);
    } else if (status == ES_ERROR) {
        execFailed(488, line, column, name);
    }
    CXArgNode::deleteChain(parameters);
    // A handler that passed or exited ends its own message, not the sender's
    // handler.
    return status == ES_ERROR ? ES_ERROR : ES_NORMAL;
}

ExecStatus CXMessage::execProgramForm(CXEvalContext &context) {
    if (!programOrDelay->eval(context)) return execFailed(490, line, column);
    if (eventType) {
        if (!eventType->eval(context)) return execFailed(488, line, column);
        context.ensureText();
        if (context.kind == VK_ARRAY || context.text.length != 8) return execFailed(488, line, column);
    }
    if (!message->eval(context)) return execFailed(488, line, column);
    osSendToProgram();
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// cancel

CXCancel::~CXCancel() { delete id; }

// cancel ::= "cancel" expr
int CXCancel::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.parseExpression(false, true, id)) return 1;
    return parseFailed(25, point);
}

ExecStatus CXCancel::exec(CXEvalContext &context) {
    double number = 0.0;
    if (!id->eval(context)) return execFailed(54, line, column);
    if (!context.getReal(number, line, column, 54)) return ES_ERROR;
    const double rounded = std::round(number);
    // No pending message has an id outside the 32-bit range, nor 0.
    if (screen && rounded >= 1.0 && rounded <= double(UINT32_MAX)) screen->cancelMessage(uint32_t(rounded));
    return ES_NORMAL;
}
