// load, unload and post over the URL client and its cache.
#include "CXUrlCommands.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXHttpLoad.h"
#include "CXHttpURL.h"
#include "CXKeywords.h"
#include "CXOsServices.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

#include <string>

using namespace fileio;

namespace {

// "with" among the connecting words of the repeat table.
constexpr uint16_t WORD_WITH = 7;

// The word "url" before an address would otherwise start a url chunk, whose
// value is the fetched resource rather than the address.
// address ::= [ "url" ] expr
int parseAddress(CXScriptPoint &point, CXExpression *&expression, uint16_t code) {
    skipWord(point, "url");
    return point.parseExpression(false, true, expression) ? 1 : parseFailed(code, point);
}

void setResultText(const std::string &text) { osSetResult(CXTextSpan(text.data(), uint32_t(text.size()))); }

}  // namespace

// ---------------------------------------------------------------------------
// load

CXLoad::~CXLoad() {
    // Both pointers stay null when parse stopped before reaching them, and deleting null does
    // nothing.
    delete url;
    delete message;
}

int CXLoad::parse(CXScriptPoint &point) {
    recordPosition(point);
    // parseAddress has already reported error 201, so only the failure is passed on.
    if (!parseAddress(point, url, 201)) return 0;
    // The message clause is optional: anything but "with" ends the command here with message left
    // null, and exec then passes an empty name.
    const int status = point.skipToken(KT_REPEAT, KW_WORD, WORD_WITH);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return 1;
    // Only a token error stops here; when the message word is absent, the expression is read
    // straight after "with".
    if (point.skipToken(KT_MESSAGE, KW_CHUNK, 0) == PS_ERROR) return 0;
    return point.parseExpression(false, true, message) ? 1 : parseFailed(202, point);
}

// The message is evaluated before the address, so when both would fail the error is 267, not 266.
ExecStatus CXLoad::exec(CXEvalContext &context) {
    std::string name;
    if (message && !evaluateName(message, context, name)) return execFailed(267, line, column);
    std::string address;
    if (!evaluateName(url, context, address)) return execFailed(266, line, column);
    // A load that cannot start is no execution error: its text goes into the result and the
    // handler runs on.
    setResultText(urlLoad(spanOf(address), context.object, name));
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// unload

CXUnload::~CXUnload() { delete url; }

int CXUnload::parse(CXScriptPoint &point) {
    recordPosition(point);
    return parseAddress(point, url, 407);
}

ExecStatus CXUnload::exec(CXEvalContext &context) {
    std::string address;
    if (!evaluateName(url, context, address)) return execFailed(560, line, column);
    // An address that is not found still returns ES_NORMAL, so a script learns of it only from the
    // result.
    osSetResult(urlUnload(spanOf(address)) ? CXTextSpan() : CXTextSpan("can't find url"));
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// post

CXPost::~CXPost() {
    delete data;
    delete url;
    delete it;
}

int CXPost::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, data)) return parseFailed(263, point);
    // Unlike the word "url", "to" is required, since it separates the data from the address.
    if (!skipWord(point, "to")) return parseFailed(264, point);
    if (!parseAddress(point, url, 265)) return 0;
    return getIt(point, it);
}

// The body is copied into a string of its own before the address is evaluated, so whatever that
// evaluation runs cannot change it.
ExecStatus CXPost::exec(CXEvalContext &context) {
    std::string body;
    if (!evaluateName(data, context, body)) return execFailed(366, line, column);
    CXEvalContext address(context);
    if (!url->eval(address)) return execFailed(365, line, column);
    // The one context serves both ways: it goes in holding the address and comes back holding what
    // is stored into "it".
    urlPost(spanOf(body), address);
    return it->set(address, false) ? ES_NORMAL : ES_ERROR;
}
