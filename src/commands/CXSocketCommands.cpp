// The socket forms of open, close, read, write and accept.  A socket is
// looked up by name again after every evaluation, since an expression may
// run a handler that closes it.
#include "CXSocketCommands.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands.h"
#include "CXFileCommands_shared.h"
#include "CXOsServices.h"
#include "CXSockets.h"
#include "CXSocketsOpen.h"
#include "CXVarref.h"

#include <cmath>

using namespace fileio;

namespace {

const CXTextSpan notOpen("Socket is not open.");

// The socket of that name, or null; good only until a script runs.
CXSocket *findSocket(CXTextSpan name) {
    size_t index = 0;
    if (!openSocketFind(name, index)) return nullptr;
    CXSocket *s = openSockets[index].get();
    return s->isOpen() || s->buffer.size() > 0 ? s : nullptr;
}

// The socket, or null with the result "Socket is not open.".
CXSocket *socketOrNotOpen(CXTextSpan name) {
    CXSocket *s = findSocket(name);
    if (!s) osSetResult(notOpen);
    return s;
}

void setResultText(const std::string &text) { osSetResult(CXTextSpan(text.data(), uint32_t(text.size()))); }

// The message clause's value, when there is one.  False when it fails.
bool evaluateMessage(CXExpression *expression, CXEvalContext &context, std::optional<std::string> &message) {
    if (!expression) return true;
    std::string name;
    if (!evaluateName(expression, context, name)) return false;
    message = std::move(name);
    return true;
}

// The terminator a read "for" a count of the unit searches for; none for
// units counted in bytes (and words, which end at any blank).
const char *unitTerminator(int32_t unit) {
    switch (unit) {
    case TU_ITEMS: return ",";
    case TU_LINES: return "\n";
    default: return nullptr;
    }
}

}  // namespace

void socketCommandClose(CXTextSpan name) {
    CXSocket *s = socketOrNotOpen(name);
    if (!s) return;
    s->close();
    osSetResult(CXTextSpan());
    openSocketsUpdate();
}

void socketCommandAccept(uint16_t port, bool datagram, CXObject *target, const std::string &message) {
    std::string result;
    osSetResult(CXTextSpan());
    if (!socketListen(port, target, message, datagram, result)) setResultText(result);
}

std::string socketDatagramAddress(CXTextSpan name) {
    const std::string_view text = name.view();
    return std::string(text.substr(0, text.find('|')));
}

// open socket: a socket of that name already open is left alone.
ExecStatus CXOpen::openSocket(CXEvalContext &context, const std::string &socketName) {
    if (findSocket(spanOf(socketName))) {
        osSetResult(CXTextSpan("Socket is already open."));
        return ES_NORMAL;
    }
    std::optional<std::string> connectMessage;
    if (!evaluateMessage(message, context, connectMessage)) return execFailed(334, line, column);
    std::string result;
    if (!socketOpen(spanOf(socketName), datagram, context.object, std::move(connectMessage), result))
        setResultText(result);
    return ES_NORMAL;
}

// The wanted amount of a socket read: a count of bytes, up to the Nth
// terminator of a unit, up to a terminator, or whatever is buffered.
ExecStatus CXRead::socketWant(CXEvalContext &context, CXReadWant &want) {
    if (form == 2) {  // for
        double number = 0.0;
        if (amount) {
            CXEvalContext value(context);
            if (!amount->eval(value)) return execFailed(445, line, column);
            if (!value.getReal(number, line, column, 445)) return ES_ERROR;
        }
        uint64_t count = 0;
        if (!socketCheckCount(std::round(number), count)) return execFailed(445, line, column);
        if (unit == TU_WORDS) {
            want.words = true;
            want.repeat = count;
        } else if (const char *terminator = unitTerminator(unit)) {
            want.hasTerminator = true;
            want.terminator = terminator;
            want.repeat = count;
        } else {
            want.count = count;
        }
        return ES_NORMAL;
    }
    if (form == 5 && amount) {  // until
        CXEvalContext value(context);
        if (!amount->eval(value)) return execFailed(443, line, column);
        const CXTextSpan terminator = valueText(value);
        want.hasTerminator = true;
        want.terminator.assign(terminator.text, terminator.length);
    }
    return ES_NORMAL;
}

// read from socket: without a message "it" gets the data once the read is
// complete (the wait runs scripts), or once the socket time-out or the
// read's own "in" time passes; with one the message brings it later.
ExecStatus CXRead::readSocket(CXEvalContext &context, const std::string &socketName, double seconds) {
    if (!socketOrNotOpen(spanOf(socketName))) return ES_NORMAL;
    std::optional<std::string> readMessage;
    if (!hasPosition && !evaluateMessage(positionOrMessage, context, readMessage))
        return execFailed(576, line, column);
    CXReadWant want;
    if (socketWant(context, want) != ES_NORMAL) return ES_ERROR;
    // The clauses may have run a handler that closed it.
    CXSocket *s = socketOrNotOpen(spanOf(socketName));
    if (!s) return ES_NORMAL;
    const bool blocking = !readMessage;
    std::string data;
    const std::string result = s->read(want, context.object, std::move(readMessage), data, socketClock() + seconds);
    setResultText(result);
    openSocketsUpdate();
    if (!blocking) return ES_NORMAL;
    CXEvalContext value(context);
    if (!value.copyText(data.data(), uint32_t(data.size())) || !it->set(value, false))
        return execFailed(335, line, column);
    return ES_NORMAL;
}

// write to socket: without a message the call returns once all is written
// (the wait runs scripts).
ExecStatus CXWrite::writeSocket(CXEvalContext &context, const std::string &socketName) {
    if (!socketOrNotOpen(spanOf(socketName))) return ES_NORMAL;
    std::optional<std::string> writeMessage;
    if (!hasPosition && !evaluateMessage(positionOrMessage, context, writeMessage))
        return execFailed(576, line, column);
    CXEvalContext value(context);
    if (!data->eval(value)) return execFailed(576, line, column);
    // Owned: the write may wait, and handlers may change what the value borrows.
    const CXTextSpan text = valueText(value);
    const std::string bytes(text.text, text.length);
    osSetResult(CXTextSpan());
    CXSocket *s = findSocket(spanOf(socketName));
    if (!s || !s->isOpen()) {
        osSetResult(notOpen);
        return ES_NORMAL;
    }
    const std::string result = s->write(spanOf(bytes), context.object, std::move(writeMessage),
                                        socketDatagramAddress(spanOf(socketName)));
    setResultText(result);
    openSocketsUpdate();
    return ES_NORMAL;
}
