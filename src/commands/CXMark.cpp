// The mark and unmark commands: one card through its marked property, the
// others through the default stack.
#include "CXMark.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXStack.h"

#include <string>

namespace {

// Words of the mark keyword table.
enum MarkWord : uint16_t { MW_ALL = 1, MW_BY = 2, MW_CARDS = 3, MW_FINDING = 4, MW_WHERE = 5 };

// The next token as a mark word: its code, 0 for another token, -1 at the
// end of the statement (nothing consumed) and -2 after a tokenizer error.
int nextMarkWord(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return -2;
    if (status != PS_NORMAL) return -1;
    const CXKeywordEntry *entry = nullptr;
    return point.lookupKeyword(KT_MARK, entry) == PS_NORMAL ? entry->code : 0;
}

}  // namespace

CXMarking::~CXMarking() {
    delete condition;
    delete finding;
    delete card;
}

// marking ::= ( "mark" | "unmark" ) ( "all" "cards" | "cards" "where" expr
//           | "cards" "by" "finding" form | card )
int CXMarking::parse(CXScriptPoint &point) {
    recordPosition(point);
    const int word = nextMarkWord(point);
    if (word == -2) return 0;
    if (word == -1) return parseFailed(216, point);
    if (word == 0) {
        point.backup();
        card = new CXChunk(false);
        return card->parse(point, false) ? 1 : parseFailed(220, point);
    }
    if (word == MW_ALL) {
        const int next = nextMarkWord(point);
        if (next == -2) return 0;
        if (next != MW_CARDS) return parseFailed(216, point);
        all = true;
        return 1;
    }
    if (word != MW_CARDS) return parseFailed(216, point);
    return parseCards(point);
}

// cards ::= "where" expr | "by" "finding" form
int CXMarking::parseCards(CXScriptPoint &point) {
    const int word = nextMarkWord(point);
    if (word == -2) return 0;
    if (word == -1) return parseFailed(215, point);
    if (word == MW_WHERE) {
        if (!point.parseExpression(false, true, condition)) return parseFailed(214, point);
        return 1;
    }
    if (word != MW_BY) return parseFailed(219, point);
    const int finding = nextMarkWord(point);
    if (finding == -2) return 0;
    if (finding != MW_FINDING) return parseFailed(217, point);
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(218, point);
    point.backup();
    this->finding = new CXFindForm();
    return this->finding->parse(point, 213, 212);
}

ExecStatus CXMarking::exec(CXEvalContext &context) {
    if (card) {
        CXObject *object = nullptr;
        uint32_t cardId = 0;
        if (!card->getObject(context, object, cardId, false) || !object || object->getType() != CT_CARD)
            return execFailed(274, getLine(), getColumn());
        CXEvalContext setting;
        setting.setText(CXTextSpan(mark ? "true" : "false"));
        return object->setProperty(cardId, P_MARK, setting, CXTextSpan(), CXTextSpan()) ? ES_NORMAL : ES_ERROR;
    }
    if (!defaultStack) return ES_NORMAL;
    if (finding) {
        if (!finding->text->eval(context)) return execFailed(275, getLine(), getColumn());
        context.ensureText();
        const std::string text =
            context.kind == VK_ARRAY ? std::string() : std::string(context.text.view());
        defaultStack->markCardsByFind(context, finding->mode, CXTextSpan(text), finding->field, mark);
        return ES_NORMAL;
    }
    defaultStack->markCards(context, all ? nullptr : condition, mark);
    return ES_NORMAL;
}
