// The operators of the script language: one expression node class per
// operator, with the rank the expression parser places it by.  Results go
// into the evaluating context: "true"/"false" as text, numbers as numbers,
// texts in the context's own buffer.
#pragma once

#include "CXExpression.h"
#include "CXTypes.h"
#include "CXVarref.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXScriptPoint;

// Ranks: a higher rank binds more tightly; operands are CX_OPERAND_RANK.
enum OperatorRank : int32_t {
    RANK_OPEN_GROUP = 1,   // "(" until its ")" is read
    RANK_OR = 2,
    RANK_AND = 3,
    RANK_OR_BITS = 4,
    RANK_XOR_BITS = 5,
    RANK_AND_BITS = 6,
    RANK_EQUALITY = 7,     // = <> is
    RANK_RELATION = 8,     // < <= >= > contains there, is in
    RANK_CONCAT = 9,       // & && and the item comma
    RANK_ADDITION = 10,
    RANK_PRODUCT = 11,
    RANK_POWER = 12,       // right-associative
    RANK_PREFIX = 13,      // not bitnot, and + - as prefixes
};

// The shared texts of boolean results.
inline constexpr CXTextSpan CX_TRUE_TEXT{"true", 4};
inline constexpr CXTextSpan CX_FALSE_TEXT{"false", 5};

// "(" expr ")": the inner expression in right.  Error 217 when empty.
class CXGrouping : public CXExpression {
public:
    CXGrouping() { rank = RANK_OPEN_GROUP; }
    int eval(CXEvalContext &context) override;
};

// Logic.  The right operand is evaluated only when the left does not
// decide: "false and (1/0)" is false without an error.
class CXOr : public CXExpression {   // 337 left, 338 right
public:
    CXOr() { rank = RANK_OR; }
    int eval(CXEvalContext &context) override;
};
class CXAnd : public CXExpression {  // 11 left, 12 right
public:
    CXAnd() { rank = RANK_AND; }
    int eval(CXEvalContext &context) override;
};
class CXNot : public CXExpression {  // 305
public:
    CXNot() { rank = RANK_PREFIX; }
    int eval(CXEvalContext &context) override;
};

// Bitwise operators: each operand rounded half away from zero to a 64-bit
// integer (NaN and values beyond that range fail with the operand's code),
// the low 32 bits combined into an unsigned result.
class CXOrBits : public CXExpression {   // 339 left, 340 right
public:
    CXOrBits() { rank = RANK_OR_BITS; }
    int eval(CXEvalContext &context) override;
};
class CXXorBits : public CXExpression {  // 577 left, 578 right
public:
    CXXorBits() { rank = RANK_XOR_BITS; }
    int eval(CXEvalContext &context) override;
};
class CXAndBits : public CXExpression {  // 13 left, 14 right
public:
    CXAndBits() { rank = RANK_AND_BITS; }
    int eval(CXEvalContext &context) override;
};
class CXNotBits : public CXExpression {  // 306
public:
    CXNotBits() { rank = RANK_PREFIX; }
    int eval(CXEvalContext &context) override;
};

// Comparisons through CXExpression::compare: numeric when both sides are
// numbers, else as texts with the context's case sensitivity.
class CXEqual : public CXExpression {  // 163
public:
    CXEqual() {
        rank = RANK_EQUALITY;
        shape = NS_EQUAL;
    }
    int eval(CXEvalContext &context) override;
};
class CXNotEqual : public CXExpression {  // 304
public:
    CXNotEqual() {
        rank = RANK_EQUALITY;
        shape = NS_NOT_EQUAL;
    }
    int eval(CXEvalContext &context) override;
};
class CXLessThan : public CXExpression {  // 261
public:
    CXLessThan() {
        rank = RANK_RELATION;
        shape = NS_LESS;
    }
    int eval(CXEvalContext &context) override;
};
class CXLessThanEqual : public CXExpression {  // 260
public:
    CXLessThanEqual() {
        rank = RANK_RELATION;
        shape = NS_LESS_EQUAL;
    }
    int eval(CXEvalContext &context) override;
};
class CXGreaterThanEqual : public CXExpression {  // 212
public:
    CXGreaterThanEqual() {
        rank = RANK_RELATION;
        shape = NS_GREATER_EQUAL;
    }
    int eval(CXEvalContext &context) override;
};
class CXGreaterThan : public CXExpression {  // 213
public:
    CXGreaterThan() {
        rank = RANK_RELATION;
        shape = NS_GREATER;
    }
    int eval(CXEvalContext &context) override;
};
// Whether the comparison of that shape (NS_EQUAL to NS_GREATER) holds for
// the numbers a and b.  As eval orders them (less, else greater, else
// equal), so that unordered values compare alike: a NaN is "equal" to
// everything.
inline bool comparisonHolds(NodeShape shape, double a, double b) {
    switch (shape) {
    case NS_EQUAL: return !(a < b) && !(a > b);
    case NS_NOT_EQUAL: return a < b || a > b;
    case NS_LESS: return a < b;
    case NS_LESS_EQUAL: return !(a > b);
    case NS_GREATER_EQUAL: return !(a < b);
    default: return a > b;
    }
}

// Whether a comparison of two numbers read straight from constants or
// variables (see peekNumber) holds, decided without evaluating it: the
// truth its eval would give.  False when node is no comparison or an
// operand must be evaluated; the caller then evaluates it.
inline bool peekComparisonOf(const CXExpression *node, double a, bool &holds);
inline bool peekComparison(const CXExpression *node, bool &holds) {
    if (node->shape < NS_EQUAL) return false;
    double a;
    return node->left && peekNumber(node->left, a) && peekComparisonOf(node, a, holds);
}

// peekComparison of a comparison node whose left operand is known to read
// as the number a.
inline bool peekComparisonOf(const CXExpression *node, double a, bool &holds) {
    double b;
    if (!node->right || !peekNumber(node->right, b)) return false;
    holds = comparisonHolds(node->shape, a, b);
    return true;
}

// The right text occurs in the left text.  114 left, 115 right.
class CXContains : public CXExpression {
public:
    CXContains() { rank = RANK_RELATION; }
    int eval(CXEvalContext &context) override;
};

// Text joins: left then right; with a space between; with a comma between
// (the item comma of item mode, always a comma byte).  A missing right
// operand of the item comma leaves the left text and the comma.
class CXConcat : public CXExpression {  // 112 left, 113 right
public:
    CXConcat() { rank = RANK_CONCAT; }
    int eval(CXEvalContext &context) override;
};
class CXConcatSpace : public CXExpression {  // 110 left, 111 right
public:
    CXConcatSpace() { rank = RANK_CONCAT; }
    int eval(CXEvalContext &context) override;
};
class CXItem : public CXExpression {  // 253 left, 254 right
public:
    CXItem() { rank = RANK_CONCAT; }
    int eval(CXEvalContext &context) override;
};

// Arithmetic on numbers; every result is a number (kind 2).  A result that
// is not finite is the operator's overflow or math error, and division by
// zero (whatever the left operand) its own error.
class CXPlus : public CXExpression {  // 361 left, 362 right, 363 math error
public:
    CXPlus() { rank = RANK_ADDITION; }
    // Without a left operand (prefix) it yields the right number.
    int eval(CXEvalContext &context) override;
};
class CXMinus : public CXExpression {  // 283 left, 284 right, 285 math error
public:
    CXMinus() { rank = RANK_ADDITION; }
    // Without a left operand (prefix) it negates.
    int eval(CXEvalContext &context) override;
};
class CXTimes : public CXExpression {  // 546 left, 547 right, 548 overflow
public:
    CXTimes() { rank = RANK_PRODUCT; }
    int eval(CXEvalContext &context) override;
};
class CXOver : public CXExpression {  // 341, 342, 343 overflow, 344 division by zero
public:
    CXOver() { rank = RANK_PRODUCT; }
    int eval(CXEvalContext &context) override;
};
// The quotient truncated toward zero.
class CXDiv : public CXExpression {  // 141, 142, 143 overflow, 144 division by zero
public:
    CXDiv() { rank = RANK_PRODUCT; }
    int eval(CXEvalContext &context) override;
};
// The remainder with the sign of the left operand.
class CXMod : public CXExpression {  // 287, 288, 289 overflow, 290 division by zero
public:
    CXMod() { rank = RANK_PRODUCT; }
    int eval(CXEvalContext &context) override;
};
class CXPow : public CXExpression {  // 367 left, 368 right, 369 math error
public:
    CXPow() { rank = RANK_POWER; }
    int eval(CXEvalContext &context) override;
};

// The forms of "is".
enum IsForm : int32_t {
    IS_AMONG = 1,
    IS_NOT_AMONG = 2,
    IS_EQUAL = 3,
    IS_IN = 4,
    IS_NOT = 5,
    IS_NOT_IN = 6,
    IS_WITHIN = 7,
    IS_NOT_WITHIN = 8,
};

// The types of "is a" (codes of the is-a keyword table).
enum IsAType : int32_t {
    ISA_NONE = 0,
    ISA_COLOR = 2,
    ISA_DATE = 3,
    ISA_INTEGER = 4,
    ISA_BOOLEAN = 5,
    ISA_NUMBER = 6,
    ISA_POINT = 7,
    ISA_RECT = 8,
};

// "is" [ "not" ] ( expr | "in" expr | "within" expr | "a" type
//                | "among" [ "the" ] plural-chunk [ "of" ] expr )
// Execution errors 246 left (the operand of "is a"), 247 right, 248 a failed
// comparison, 249 not a point, 250 not a rectangle.
class CXIs : public CXExpression {
public:
    CXIs() { rank = RANK_EQUALITY; }
    // After the keyword "is".  Parse errors: 188 no plural chunk word after
    // "among", 189 no type after "a", 190 nothing after "is", 191 a type
    // word without "a".  Returns CX_PARSE_TOOK_OPERAND for "is a <type>":
    // the parser then moves the left operand into right.
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

    int32_t form = IS_EQUAL;
    int32_t isAType = ISA_NONE;
    int32_t chunkType = 0;  // ChunkType of "is among"

private:
    int evalIsA(CXEvalContext &context);
    int evalTwoTexts(CXEvalContext &context);
};

// The resource kinds of "there is a ..." (codes of the there keyword table).
enum ThereKind : int32_t {
    THERE_OBJECT = 0,
    THERE_DIRECTORY = 1,
    THERE_FILE = 2,
    THERE_PROCESS = 3,
};

// "there" "is" [ "not" ] [ "a" | "an" ] ( kind expr | object-chunk )
// kind ::= "file" | "folder" | "directory" | "process"
// Takes its whole operand itself.  Execution error 544.
class CXThere : public CXExpression {
public:
    CXThere() { rank = RANK_RELATION; }
    // Deletes the object chunk.
    ~CXThere() override;
    // After the keyword "there".  Parse errors: 391 a bad name expression,
    // 392 no "is", 393 nothing or no object after it.  Returns
    // CX_PARSE_TOOK_OPERAND on success.
    int parse(CXScriptPoint &point, bool theForm) override;
    // Looks at the file system, the open-process table or the objects.
    int eval(CXEvalContext &context) override;

    int32_t form = IS_EQUAL;  // or IS_NOT
    CXChunk *object = nullptr; // owned; the object form
    int32_t kind = THERE_OBJECT;
};
