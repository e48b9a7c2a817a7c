// The convert command.
#include "CXConvert.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDateTime.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <memory>
#include <string>

namespace {

bool isModifier(int32_t form) { return form >= DF_LONG && form <= DF_ABBREVIATED; }

}  // namespace

CXConvert::~CXConvert() {
    delete container;
    delete expression;
    delete it;
}

// convert ::= "convert" ( container | expr ) "to" format [ "and" format ]
int CXConvert::parse(CXScriptPoint &point) {
    recordPosition(point);
    // A container is tried first, quietly; anything else is an expression
    // whose converted value goes to "it".  A chunk of a literal or of a
    // function's value parses as a chunk but holds nothing to store into.
    const CXScriptPoint start(point);
    auto chunk = std::make_unique<CXChunk>(true);
    ++errorSuppressCount;
    const bool isContainer = chunk->parse(point, false) && !chunk->source;
    --errorSuppressCount;
    if (isContainer) {
        container = chunk.release();
    } else {
        chunk.reset();
        point = start;
        if (!point.parseExpression(false, true, expression)) return parseFailed(55, point);
        if (!getIt(point, it)) return 0;
    }
    if (point.skipToken(KT_FACTOR, KW_PREP_TO, PREP_TO) != PS_NORMAL) return parseFailed(58, point);
    return parseFormats(point);
}

// format ::= [ modifier ] ( "date" | "time" ) | "seconds" | "dateitems" | "english"
// Builds the primary and secondary form codes: a modifier (1 to 3) waits
// for its "date" (11) or "time" (7) word and adds to it; a bare one stands
// for the short form.
int CXConvert::parseFormats(CXScriptPoint &point) {
    int32_t *form = &primaryForm;
    for (;;) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) return parseFailed(56, point);
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_CONVERT, entry) != PS_NORMAL) {
            return parseFailed(isModifier(*form) && textIsWord(point.getToken(), "and") ? 54 : 57, point);
        }
        const int32_t word = entry->code;
        if (isModifier(word)) {
            if (*form != DF_NONE) {  // two modifiers in a row
                return parseFailed(57, point);
            }
            *form = word;
            continue;  // its date or time word must follow
        }
        if (word != DF_DATE && word != DF_TIME) {
            // seconds, dateitems and english stand alone and end the command.
            if (form != &primaryForm) return parseFailed(57, point);
            primaryForm = word;
            return 1;
        }
        *form = *form == DF_NONE ? word + DF_SHORT : *form + word;
        if (form == &secondaryForm) return 1;
        const int more = point.nextToken(tokenClass);
        if (more == PS_ERROR) return 0;
        if (more != PS_NORMAL) return 1;
        if (!textIsWord(point.getToken(), "and")) {
            point.backup();
            return 1;
        }
        form = &secondaryForm;
    }
}

ExecStatus CXConvert::exec(CXEvalContext &context) {
    if (resultVariable) resultVariable->clear();
    CXExpression *operand = container ? static_cast<CXExpression *>(container) : expression;
    if (!operand->eval(context)) return execFailed(116, getLine(), getColumn());
    context.ensureText();
    const CXTextSpan value = context.kind == VK_ARRAY ? CXTextSpan() : context.text;
    std::string converted;
    if (!dateConvert(value, primaryForm, secondaryForm, context.centuryCutoff, converted)) {
        if (resultVariable) resultVariable->setText(CXTextSpan("invalid date"));
        return ES_NORMAL;
    }
    const bool stored = context.copyText(converted.data(), uint32_t(converted.size())) &&
                        (container ? container->set(context, PREP_INTO) : it->set(context, false));
    if (stored) return ES_NORMAL;
    return execFailed(117, getLine(), getColumn(), CXTextSpan(converted.data(), uint32_t(converted.size())));
}
