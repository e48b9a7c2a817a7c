// The sort command: chooses what is sorted and hands it to the stack (cards)
// or the field (lines and items); other containers sort as text.
#include "CXSort.h"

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

#include <string>
#include <vector>

namespace {

// Words of the sort keyword table.
enum SortWord : uint16_t {
    SW_OF = 1,
    SW_BY = 2,
    SW_LINES = 3,
    SW_ITEMS = 4,
    SW_MARKED = 5,
    SW_CARDS = 6,
    SW_TEXT = 7,
    SW_DATETIME = 10,
    SW_ASCENDING = 11,
    SW_DESCENDING = 12,
};

}  // namespace

CXSort::~CXSort() {
    delete container;
    delete key;
}

// sort ::= "sort" { sortWord } [ [ "of" ] container ] { sortWord } [ "by" expr ]
int CXSort::parse(CXScriptPoint &point) {
    recordPosition(point);
    const auto parseContainer = [this, &point]() {
        // A second container is no part of the command.
        if (container) return parseFailed(361, point);
        container = new CXChunk(true);
        return container->parse(point, false) ? 1 : parseFailed(361, point);
    };
    for (;;) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) {
            if (!container && what == CT_FIELD) return parseFailed(362, point);
            return 1;
        }
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_SORT, entry) != PS_NORMAL) {
            point.backup();
            if (container) return 1;
            if (!parseContainer()) return 0;
            continue;
        }
        switch (entry->code) {
        case SW_OF:
            if (!parseContainer()) return 0;
            break;
        case SW_LINES:
            what = CT_LINE;
            break;
        case SW_ITEMS:
            what = CT_ITEM;
            break;
        case SW_MARKED:
            what = CT_MARKED;
            break;
        case SW_CARDS:
            if (what != CT_MARKED) what = CT_CARD;
            break;
        case SW_ASCENDING:
        case SW_DESCENDING:
            direction = entry->code;
            break;
        case SW_BY:
            if (what == CT_FIELD) what = container ? CT_LINE : CT_CARD;
            if (!point.parseExpression(false, true, key)) return parseFailed(360, point);
            return 1;
        default:
            if (entry->code >= SW_TEXT && entry->code <= SW_DATETIME) kind = entry->code;
            break;
        }
    }
}

ExecStatus CXSort::sortContainerText(CXEvalContext &context) {
    if (!container->eval(context)) return execFailed(507, getLine(), getColumn());
    context.ensureText();
    const std::string text = context.kind == VK_ARRAY ? std::string() : std::string(context.text.view());
    // Lines unless items were asked for: a text holds no cards.
    const uint16_t chunk = what == CT_FIELD ? uint16_t(CT_LINE) : what;
    std::string sorted;
    if (!CXField::sortText(context, CXTextSpan(text), chunk, direction, kind, key, sorted))
        return execFailed(508, getLine(), getColumn());
    if (context.copyText(sorted.data(), uint32_t(sorted.size()))) container->set(context, PREP_INTO);
    return ES_NORMAL;
}

ExecStatus CXSort::exec(CXEvalContext &context) {
    if (!container && what == CT_FIELD) return execFailed(509, getLine(), getColumn());
    CXObject *object = defaultStack;
    uint32_t cardId = 0;
    if (container) {
        ++errorSuppressCount;
        const int found = container->getObject(context, object, cardId, false);
        --errorSuppressCount;
        // Buttons, text ranges of fields and containers that name no object
        // sort as text.
        if (!found || !object || object->getType() == CT_BUTTON ||
            (object->getType() == CT_FIELD && container->hasTextClause()))
            return sortContainerText(context);
    }
    if (what == CT_CARD || what == CT_MARKED) {
        CXStack *stack = object && object->getType() == CT_STACK ? static_cast<CXStack *>(object) : nullptr;
        if (!stack || !stack->sortCards(context, direction, kind, key, what == CT_MARKED))
            return execFailed(508, getLine(), getColumn());
        return ES_NORMAL;
    }
    const uint16_t chunk = what == CT_FIELD ? uint16_t(CT_LINE) : what;
    if (!object || object->getType() != CT_FIELD) return execFailed(508, getLine(), getColumn());
    // The keys are made from a copy of the text; their scripts may change
    // or delete the field, so it is looked up again and must still hold
    // that text before its lines move.
    const char delimiter = chunk == CT_ITEM ? context.itemDelimiter : '\n';
    const std::string before = static_cast<CXField *>(object)->getText(cardId);
    std::vector<uint32_t> order;
    if (!CXField::sortOrder(context, CXField::splitPieces(CXTextSpan(before), delimiter), chunk, direction, kind,
                            key, order))
        return execFailed(508, getLine(), getColumn());
    object = nullptr;
    ++errorSuppressCount;
    const int found = container->getObject(context, object, cardId, false);
    --errorSuppressCount;
    CXField *field = found && object && object->getType() == CT_FIELD ? static_cast<CXField *>(object) : nullptr;
    if (!field || !field->applySortOrder(cardId, chunk, delimiter, before, order))
        return execFailed(508, getLine(), getColumn());
    return ES_NORMAL;
}
