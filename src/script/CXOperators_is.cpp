// The two operators that read words of their own after the keyword: "is"
// (with is not, is in, is within, is among and is a <type>) and "there is".
#include "CXOperators.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDateTime.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOperators_internal.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Codes of the is-a table that are not types.
constexpr uint16_t ISA_WORD_A = 0;  // "a", "an"
constexpr uint16_t ISA_WORD_AMONG = 1;

// Reads a word of the is-a table; null (the token stepped back over) when
// the next token is none.
const CXKeywordEntry *readIsAWord(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return nullptr;
    const CXKeywordEntry *entry;
    if (point.lookupKeyword(KT_IS_TYPE, entry) == PS_NORMAL) return entry;
    point.backup();
    return nullptr;
}

bool textIsNumber(CXEvalContext &context, CXTextSpan text) {
    if (context.hasNumber()) return context.number != CX_NO_NUMBER;
    double value;
    return textToDouble(text, value, context.convertOctals) && !std::isnan(value);
}

// Answers the is-a test of one type for a text; false in known when the
// answer cannot be given (a colour name before the colour table exists).
bool textIsA(CXEvalContext &context, int32_t type, CXTextSpan text, bool &known) {
    known = true;
    switch (type) {
    case ISA_COLOR: {
        CXColor colour;
        std::string name;
        return CXUIDC::parseColor(text, colour, name);
    }
    case ISA_DATE: {
        int64_t seconds;
        return dateTextToSeconds(text, context.centuryCutoff, seconds);
    }
    case ISA_INTEGER: {
        int32_t value;
        return textToInt32(text, value);
    }
    case ISA_BOOLEAN: {
        bool value;
        return textToBoolean(text, value);
    }
    case ISA_NUMBER:
        return textIsNumber(context, text);
    case ISA_POINT: {
        int16_t x, y;
        return textToPoint(text, x, y);
    }
    case ISA_RECT: {
        int16_t l, t, r, b;
        return textToRect(text, l, t, r, b);
    }
    default:
        known = false;
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// is

// is ::= "is" ["not"] ( "in" | "within" | ("a" | "an") type | "among" ["the"] units ["of"] | operand )
int CXIs::parse(CXScriptPoint &point, bool theForm) {
    CXExpression::parse(point, theForm);
    const bool negated = point.skipToken(KT_FACTOR, KW_UNARY_OP, OP_NOT) == PS_NORMAL;
    form = negated ? IS_NOT : IS_EQUAL;
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(190, point);
    const CXKeywordEntry *entry;
    if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL) {
        if (entry->type == KW_PREP_IN && entry->code == PREP_IN) {
            form = negated ? IS_NOT_IN : IS_IN;
            rank = RANK_RELATION;
        } else if (entry->type == KW_FUNCTION && entry->code == F_WITHIN) {
            form = negated ? IS_NOT_WITHIN : IS_WITHIN;
        } else {
            point.backup();
        }
        return 1;
    }
    if (point.lookupKeyword(KT_IS_TYPE, entry) != PS_NORMAL) {
        point.backup();
        return 1;
    }
    switch (entry->code) {
    case ISA_WORD_A: {
        const CXKeywordEntry *type = readIsAWord(point);
        if (!type || type->code < ISA_COLOR) return parseFailed(189, point);
        isAType = type->code;
        return CX_PARSE_TOOK_OPERAND;
    }
    case ISA_WORD_AMONG:
        point.skipToken(KT_FACTOR, KW_THE, 0);
        if (point.nextToken(tokenClass) != PS_NORMAL ||
            point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_PLURAL_CHUNK) {
            return parseFailed(188, point);
        }
        chunkType = entry->code;
        form = negated ? IS_NOT_AMONG : IS_AMONG;
        point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF);
        return 1;
    default:
        return parseFailed(191, point);
    }
}

int CXIs::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    if (isAType != ISA_NONE) return evalIsA(context);
    if (form == IS_EQUAL || form == IS_NOT) {
        int16_t r;
        if (!compare(context, r)) return execFailed(248, line, column);
        setBoolean(context, (r == 0) == (form == IS_EQUAL));
        return 1;
    }
    if (!evalOperand(*this, left, context, 246)) return 0;
    if (!keepLeftText(*this, context, 246)) return 0;
    return evalTwoTexts(context);
}

int CXIs::evalIsA(CXEvalContext &context) {
    // The parser moved the operand to the right; a node built by hand may
    // still have it on the left.
    if (!evalOperand(*this, right ? right : left, context, 246)) return 0;
    char scratch[CX_NUMBER_SCRATCH];
    const CXTextSpan text = valueText(context, scratch);
    bool known;
    const bool answer = textIsA(context, isAType, text, known);
    if (!known) return execFailed(246, line, column, text);
    setBoolean(context, answer != (form == IS_NOT));
    return 1;
}

// The forms that need both texts at once: among, in, within.  The left
// value is in context already.
__attribute__((noinline)) int CXIs::evalTwoTexts(CXEvalContext &context) {
    CXEvalContext other(context, CXEvalContext::EmptyValue());
    if (!evalOperand(*this, right, other, 247)) return 0;
    char leftScratch[CX_NUMBER_SCRATCH];
    char rightScratch[CX_NUMBER_SCRATCH];
    const CXTextSpan needle = valueText(context, leftScratch);
    const CXTextSpan haystack = valueText(other, rightScratch);
    bool answer = false;
    switch (form) {
    case IS_AMONG:
    case IS_NOT_AMONG:
        answer = textChunkOffset(needle, haystack, true, ChunkType(chunkType),
                                 context.caseSensitive, context.itemDelimiter) != 0;
        break;
    case IS_IN:
    case IS_NOT_IN: {
        uint32_t offset;
        answer = textFind(needle, haystack, offset, context.caseSensitive);
        break;
    }
    default: {
        int16_t x, y, l, t, r, b;
        if (!textToPoint(needle, x, y)) return execFailed(249, line, column, needle);
        if (!textToRect(haystack, l, t, r, b)) return execFailed(250, line, column, haystack);
        answer = x >= l && x <= r && y >= t && y <= b;
        break;
    }
    }
    const bool negated = form == IS_NOT_AMONG || form == IS_NOT_IN || form == IS_NOT_WITHIN;
    setBoolean(context, answer != negated);
    return 1;
}

// ---------------------------------------------------------------------------
// there is

CXThere::~CXThere() { delete object; }

// there ::= "there" "is" ["not"] ( kind expr | object )
int CXThere::parse(CXScriptPoint &point, bool theForm) {
    CXExpression::parse(point, theForm);
    if (point.skipToken(KT_FACTOR, KW_BINARY_OP, OP_IS) != PS_NORMAL) return parseFailed(392, point);
    if (point.skipToken(KT_FACTOR, KW_UNARY_OP, OP_NOT) == PS_NORMAL) form = IS_NOT;
    const CXKeywordEntry *article = readIsAWord(point);
    if (article && article->code != ISA_WORD_A) point.backup();
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(393, point);
    const CXKeywordEntry *entry;
    if (point.lookupKeyword(KT_THERE, entry) == PS_NORMAL) {
        kind = entry->code;
        if (!point.parseExpression(false, false, right)) return parseFailed(391, point);
        return CX_PARSE_TOOK_OPERAND;
    }
    point.backup();
    std::unique_ptr<CXChunk> parsed(new CXChunk(false));
    if (!parsed->parse(point, false)) return parseFailed(393, point);
    object = parsed.release();
    // The parser sees a complete operand in the right slot.
    right = new CXExpression;
    return CX_PARSE_TOOK_OPERAND;
}

int CXThere::eval(CXEvalContext &context) {
    if (!stackGuard(*this)) return 0;
    bool exists = false;
    if (object) {
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        ++errorSuppressCount;
        exists = object->getObject(context, found, cardId, true) != 0;
        --errorSuppressCount;
    } else {
        if (!evalOperand(*this, right, context, 544)) return 0;
        // The name ends at its first NUL, as the system calls read it.
        const std::string name(valueTextInPlace(context).view());
        const char *path = name.c_str();
        switch (kind) {
        case THERE_PROCESS: {
            uint16_t index;
            exists = openProcessFind(CXTextSpan(path), index);
            break;
        }
        case THERE_FILE:
            exists = osPathExists(path, true);
            break;
        default:
            exists = osPathExists(path, false);
            break;
        }
    }
    setBoolean(context, exists != (form == IS_NOT));
    return 1;
}
