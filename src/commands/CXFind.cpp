// The find command: parses the search and hands it to the default stack.
#include "CXFind.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXVarCell.h"

#include <string>

// Reads a search into a form of mode, text and field, then runs it against the default stack.
// Parsing fills the form from left to right, and a later run evaluates only the text, handing the
// field on as a parsed chunk. A successful parse must come first, because exec uses the text
// expression without a null check. The form owns both parsed parts and frees them here, also after
// a parse that stopped halfway.
CXFindForm::~CXFindForm() {
    delete text;
    delete field;
}

// form ::= [ mode ] expr [ "of" "marked" "cards" ] [ "in" field ]
int CXFindForm::parse(CXScriptPoint &point, uint16_t textError, uint16_t fieldError, bool markedClause) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        const CXKeywordEntry *entry = nullptr;
        // The mode word is optional: find word "cat" takes the mode and then reads "cat", while
        // find "cat" gives the token back and keeps mode 1.
        if (point.lookupKeyword(KT_FIND, entry) == PS_NORMAL)
            mode = entry->code;
        else
            point.backup();
    }
    if (!point.parseExpression(false, true, text)) return parseFailed(textError, point);
    if (markedClause) {
        const int of = point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF);
        if (of == PS_ERROR) return 0;
        if (of == PS_NORMAL) {
            // Once "of" is there, both words must follow.
            if (point.skipToken(KT_FACTOR, KW_PLURAL_CHUNK, CT_MARKED) != PS_NORMAL ||
                point.skipToken(KT_FACTOR, KW_PLURAL_CHUNK, CT_CARD) != PS_NORMAL)
                return parseFailed(textError, point);
            markedOnly = true;
        }
    }
    const int in = point.skipToken(KT_FACTOR, KW_PREP_IN, PREP_IN);
    if (in == PS_ERROR) return 0;
    if (in != PS_NORMAL) return 1;
    field = new CXChunk(false);
    return field->parse(point, false) ? 1 : parseFailed(fieldError, point);
}

// find ::= "find" form
int CXFind::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    // This only looks ahead, so that a bare find reports 120 rather than the form's 119.
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(120, point);
    point.backup();
    return form.parse(point, 119, 118, true);
}

ExecStatus CXFind::exec(CXEvalContext &context) {
    if (!form.text->eval(context)) return execFailed(190, getLine(), getColumn());
    context.ensureText();
    // The search receives context too, so the text is copied out of it first. An array counts as
    // empty text.
    const std::string text = context.kind == VK_ARRAY ? std::string() : std::string(context.text.view());
    if (text.empty() || !defaultStack) {
        CXField::forgetFound();
        if (resultVariable) resultVariable->setText(CXTextSpan("not found"));
        return ES_NORMAL;
    }
    defaultStack->findText(context, form.mode, CXTextSpan(text), form.field, form.markedOnly);
    return ES_NORMAL;
}
