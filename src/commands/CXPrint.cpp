// The print command: chooses the stack and the cards, reads the area and
// the page rectangle, and frames the print job around the stack's card
// printing.
#include "CXPrint.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXCommandWords.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXLockState.h"
#include "CXOsServices.h"
#include "CXPrinterDC.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"

#include <algorithm>
#include <string>

namespace {

// Words of the show keyword table that print reads.
enum PrintWord : uint16_t { PW_ALL = 1, PW_BREAK = 4, PW_CARD = 5, PW_MARKED = 7 };

// The next token as a word of the show table: its code, 0 for another
// token (stepped back over), -1 at the end of the statement and -2 after a
// tokenizer error.
int nextPrintWord(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return -2;
    if (status != PS_NORMAL) return -1;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_SHOW, entry) == PS_NORMAL) return entry->code;
    point.backup();
    return 0;
}

bool nextIsCards(CXScriptPoint &point) {
    CXScriptPoint before(point);
    if (nextPrintWord(point) == PW_CARD && point.getTokenLowercase().view().back() == 's') return true;
    point = before;
    return false;
}

// Logs the execution error at the statement; false, for the evaluation
// steps that end the command.
bool refuse(const CXStatement &statement, uint16_t code, CXTextSpan text = CXTextSpan()) {
    execFailed(code, statement.getLine(), statement.getColumn(), text);
    return false;
}

} // namespace

CXPrint::~CXPrint() {
    delete object;
    delete from;
    delete to;
    delete into;
}

// print ::= "print" ( "all" "cards" [ of stack ] | "marked" "cards" [ of stack ]
//         | ( "break" | "page" [ "break" ] ) | [ "card" ] card-or-stack | count "cards" )
//         [ "from" point "to" point ] [ "into" [ "rect" ] rectangle ]
int CXPrint::parse(CXScriptPoint &point) {
    recordPosition(point);
    const CXScriptPoint start(point);
    const int word = nextPrintWord(point);
    if (word == -2) return 0;
    if (word == PW_ALL || word == PW_MARKED) {
        mode = word == PW_ALL ? PM_ALL : PM_MARKED;
        if (!parseCardsOf(point)) return 0;
    } else if (word == PW_BREAK) {
        mode = PM_BREAK;
        // "page break": the second word is optional.
        CXScriptPoint before(point);
        if (nextPrintWord(point) != PW_BREAK) point = before;
        return 1;
    } else {
        if (word > 0) point = start;
        if (!parseReference(point)) return 0;
    }
    return parseArea(point);
}

// cards-of ::= "cards" [ ( "of" | "in" ) stack ]
int CXPrint::parseCardsOf(CXScriptPoint &point) {
    if (!nextIsCards(point)) return parseFailed(266, point);
    const int status = point.skipToken(KT_FACTOR, KW_PREP_OF, 0);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL && point.skipToken(KT_FACTOR, KW_PREP_IN, 0) != PS_NORMAL) return 1;
    object = new CXChunk(false);
    return object->parse(point, false) ? 1 : parseFailed(266, point);
}

// reference ::= [ "card" ] card-or-stack | count "cards" | "card"
int CXPrint::parseReference(CXScriptPoint &point) {
    const CXScriptPoint start(point);
    if (nextPrintWord(point) == PW_CARD) {
        // A card word may start a reference or stand alone for this card.
        point = start;
        object = new CXChunk(false);
        ++errorSuppressCount;
        const int parsed = object->parse(point, false);
        --errorSuppressCount;
        if (!parsed) {
            delete object;
            object = nullptr;
            point = start;
            nextPrintWord(point);
        }
        return 1;
    }
    point = start;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    // A bare "print" prints the current card.
    if (status != PS_NORMAL) return 1;
    point.backup();
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(266, point);
    if (nextIsCards(point)) mode = PM_COUNT;
    return 1;
}

// area ::= [ "from" point "to" point ] [ "into" [ "rect" ] rectangle ]
int CXPrint::parseArea(CXScriptPoint &point) {
    int status = point.skipToken(KT_FACTOR, KW_PREP_FROM, PREP_FROM);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        if (!point.parseExpression(false, true, from)) return parseFailed(267, point);
        status = point.skipToken(KT_FACTOR, KW_PREP_TO, PREP_TO);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) return parseFailed(269, point);
        if (!point.parseExpression(false, true, to)) return parseFailed(270, point);
    }
    status = point.skipToken(KT_FACTOR, KW_PREP, PREP_INTO);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return 1;
    if (point.skipToken(KT_FACTOR, KW_PROPERTY, P_RECTANGLE) == PS_ERROR) return 0;
    return point.parseExpression(false, true, into) ? 1 : parseFailed(268, point);
}

// The corners may come in either order; the area is what of the rectangle
// between them, both corners included, lies on the card.
bool CXPrint::evalArea(CXEvalContext &context, const CXRect &card, CXRect &area) {
    std::string first, second;
    if (!evalExpressionText(from, context, first) || !evalExpressionText(to, context, second))
        return refuse(*this, 370);
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!textToPoint(CXTextSpan(first), x1, y1))
        return refuse(*this, 375, CXTextSpan(first));
    if (!textToPoint(CXTextSpan(second), x2, y2))
        return refuse(*this, 375, CXTextSpan(second));
    const int32_t left = std::max<int32_t>(std::min(x1, x2), 0);
    const int32_t top = std::max<int32_t>(std::min(y1, y2), 0);
    const int32_t right = std::min<int32_t>(std::max(x1, x2), int32_t(card.width) - 1);
    const int32_t bottom = std::min<int32_t>(std::max(y1, y2), int32_t(card.height) - 1);
    if (right < left || bottom < top) {
        const std::string both = first + " to " + second;
        return refuse(*this, 375, CXTextSpan(both));
    }
    area = CXRect{int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1)};
    return true;
}

bool CXPrint::evalPage(CXEvalContext &context, CXRect &page) {
    std::string text;
    if (!evalExpressionText(into, context, text)) return refuse(*this, 372);
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    if (!textToRect(CXTextSpan(text), left, top, right, bottom))
        return refuse(*this, 376, CXTextSpan(text));
    const int32_t width = std::max<int32_t>(int32_t(right) - left, 1);
    const int32_t height = std::max<int32_t>(int32_t(bottom) - top, 1);
    page = CXRect{left, top, uint16_t(width), uint16_t(height)};
    return true;
}

ExecStatus CXPrint::exec(CXEvalContext &context) {
    CXStack *stack = defaultStack;
    cursorSetBusy(stack, false);
    osSetResult(CXTextSpan());
    CXCard *card = nullptr;
    uint16_t printMode = mode;
    uint32_t count = 1;
    if (printMode == PM_COUNT) {
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        int32_t wanted = 0;
        if (!object->eval(value) || !value.getInt4(wanted, getLine(), getColumn(), 371)) return ES_ERROR;
        // The count is clamped to the cards there are by the printing.
        count = uint32_t(std::max(wanted, 0));
        if (count == 0) return ES_NORMAL;
    } else if (object) {
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        if (!object->getObject(context, found, cardId, false) || !found)
            return execFailed(379, getLine(), getColumn());
        if (found->getType() == CT_STACK) {
            stack = static_cast<CXStack *>(found);
            if (printMode == PM_ONE) printMode = PM_ALL;
        } else if (printMode != PM_ONE) {
            return execFailed(379, getLine(), getColumn());
        } else if (found->getType() == CT_CARD) {
            card = static_cast<CXCard *>(found);
            stack = card->getStack();
        } else {
            return execFailed(377, getLine(), getColumn());
        }
    }
    if (!stack || (stack->getMode() == 0 && stack->getOpenCount() == 0))
        return execFailed(378, getLine(), getColumn());
    CXRect area;
    CXRect page;
    if (from) {
        CXCard *shown = card ? card : stack->getCurrentCard();
        if (!shown || !evalArea(context, shown->getRect(), area)) return ES_ERROR;
    }
    if (into && !evalPage(context, page)) return ES_ERROR;
    if (!printer || !printer->beginPrinting()) return ES_NORMAL;
    if (printMode == PM_BREAK) {
        printer->newPage();
    } else if (stack->printCards(printMode, count, card, from ? &area : nullptr, into ? &page : nullptr) != 0) {
        printer->endPrinting(true);
        return execFailed(374, getLine(), getColumn());
    }
    return printer->endPrinting(false) ? ES_NORMAL : ES_ERROR;
}
