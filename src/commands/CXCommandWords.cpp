// Small parse steps that several commands take over their own words.
#include "CXCommandWords.h"

#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"

// Token helpers that look one token ahead and give it back when it does not fit, plus a text
// evaluator that leaves the caller's context value alone.
bool takeCommandWord(CXScriptPoint &point, const char *word) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    if (tokenClass == TC_IDENTIFIER && textIsWord(point.getToken(), word)) return true;
    point.backup();
    return false;
}

// Only a normal token is given back; a tokenizer error counts as neither end and yields false.
bool atStatementEnd(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_NORMAL) point.backup();
    return status == PS_EOL || status == PS_EOF;
}

bool evalExpressionText(CXExpression *expression, CXEvalContext &context, std::string &text) {
    CXEvalContext value(context, CXEvalContext::EmptyValue{});
    if (!expression->eval(value)) return false;
    value.ensureText();
    // The text is copied out because value ends with this call.
    text.assign(value.kind == VK_ARRAY ? std::string_view() : value.text.view());
    return true;
}
