// The argument parsers of function calls: the parenthesised list of up to
// five expressions, the shapes built on it, and the unbounded list of
// argument nodes of user handler calls.
#include "CXExpression.h"

#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"

#include <memory>

namespace {

// The code of "of" among the prepositions of the factor table.
constexpr uint16_t PREPOSITION_OF = 8;


// Reads "(" (112 when missing); then true in closed when ")" follows at
// once, else the token read is stepped back over.
bool openArguments(CXScriptPoint &point, bool &closed) {
    closed = false;
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_LPAREN) {
        parseFailed(112, point);
        return false;
    }
    // A token that cannot be read is neither reported nor stepped back over here: closed stays
    // false and the caller goes on to parse a first argument, whose failure it reports as 110.
    const int result = point.nextToken(tokenClass);
    if (result == PS_NORMAL && tokenClass == TC_RPAREN) {
        closed = true;
    } else if (result == PS_NORMAL) {
        point.backup();
    }
    return true;
}

}  // namespace

// args ::= "(" [ expr { "," expr } ] ")"
int CXExpression::parseArguments(CXScriptPoint &point, CXExpression *(&args)[CX_MAX_ARGUMENTS],
                                 uint16_t &count) {
    recordPosition(point);
    // Only the count is reset, not the array. Slots from count upwards keep what the caller put
    // there, which is why the callers pass arrays filled with null.
    count = 0;
    bool closed;
    if (!openArguments(point, closed)) return 0;
    if (closed) return 1;
    for (;;) {
        CXExpression *argument = nullptr;
        if (!point.parseExpression(false, false, argument)) {
            parseFailed(110, point);
            freeArguments(args, count);
            count = 0;
            return 0;
        }
        // There is room for this store because the checks below leave the loop as soon as count
        // reaches CX_MAX_ARGUMENTS.
        args[count++] = argument;
        TokenClass tokenClass;
        const int result = point.nextToken(tokenClass);
        // The closing parenthesis is tested before the limit, so a list of exactly five arguments
        // is accepted: the fifth makes count 5 and ")" returns 1.
        if (result == PS_NORMAL && tokenClass == TC_RPAREN) return 1;
        uint16_t code = 0;
        // Once the list is full, whatever follows except ")" gives 113, even a comma. A token that
        // cannot be read gives 113 at any count, and 114 is left for a wrong token while there is
        // still room.
        if (count == CX_MAX_ARGUMENTS || result != PS_NORMAL)
            code = 113;
        else if (tokenClass != TC_COMMA)
            code = 114;
        if (code) {
            parseFailed(code, point);
            // The arguments parsed so far belong to this call until it succeeds, so a failure
            // deletes them and hands back a count of 0.
            freeArguments(args, count);
            count = 0;
            return 0;
        }
    }
}

void CXExpression::freeArguments(CXExpression *(&args)[CX_MAX_ARGUMENTS], uint16_t count) {
    // count is a copy, so the caller's own counter keeps its value and must be reset there if it
    // is used again.
    if (count > CX_MAX_ARGUMENTS) count = CX_MAX_ARGUMENTS;
    while (count > 0) {
        --count;
        delete args[count];
        // Clearing the slot means a second call on the same array deletes only null pointers,
        // which does nothing.
        args[count] = nullptr;
    }
}

// counted ::= args     with low to high expressions
int CXExpression::parseCounted(CXScriptPoint &point, uint16_t low, uint16_t high,
                               CXExpression **outs[]) {
    CXExpression *args[CX_MAX_ARGUMENTS] = {};
    uint16_t count = 0;
    // All outputs are null before anything can fail, so a caller never sees a stale pointer. outs
    // needs at least high entries, and what they pointed to is overwritten, not deleted.
    for (uint16_t i = 0; i < high; ++i) *outs[i] = nullptr;
    if (!parseArguments(point, args, count)) return 0;
    // The list itself was well formed here. With low 1 and high 2, "(a,b,c)" parses to a count of
    // 3, is freed and returns 0, and no error is recorded for the count.
    if (count < low || count > high) {
        freeArguments(args, count);
        return 0;
    }
    // Ownership passes to the caller's pointers. Outputs from count to high stay null, which is
    // how an omitted optional argument shows.
    for (uint16_t i = 0; i < count; ++i) *outs[i] = args[i];
    return 1;
}

// of-factor ::= "of" factor
int CXExpression::parseOfFactor(CXScriptPoint &point, CXExpression *&arg) {
    arg = nullptr;
    recordPosition(point);
    const int result = point.skipToken(KT_FACTOR, KW_PREP_OF, PREPOSITION_OF);
    if (result != PS_NORMAL) {
        if (result != PS_ERROR) return parseFailed(111, point);
    }
    // The first flag is true for a single factor, while the list parsers pass false for a whole
    // expression.
    return point.parseExpression(true, false, arg);
}

// noargs ::= "(" ")"  |  the-form: nothing
int CXExpression::parseNoArguments(CXScriptPoint &point, bool theForm) {
    if (theForm) return 1;
    CXExpression *args[CX_MAX_ARGUMENTS] = {};
    uint16_t count = 0;
    if (!parseArguments(point, args, count)) return 0;
    if (count == 0) return 1;
    // There is no output to hand the arguments to, so a list that is not empty is deleted here
    // before the call fails.
    freeArguments(args, count);
    return 0;
}

// optional ::= "(" [ expr ] ")"  |  the-form: [ "of" expr ]
int CXExpression::parseOptionalArgument(CXScriptPoint &point, bool theForm, CXExpression *&arg) {
    arg = nullptr;
    if (!theForm) {
        CXExpression **outs[] = {&arg};
        // With a lower bound of 0, "()" succeeds and leaves arg null, just as the other form does
        // without "of".
        return parseCounted(point, 0, 1, outs);
    }
    recordPosition(point);
    const int result = point.skipToken(KT_FACTOR, KW_PREP_OF, PREPOSITION_OF);
    // A real error has to be told apart first, since every other result but PS_NORMAL counts as
    // success without an argument.
    if (result == PS_ERROR) return 0;
    if (result != PS_NORMAL) return 1;  // no "of": no argument
    return point.parseExpression(false, false, arg);
}

// one ::= "(" expr ")"  |  the-form: "of" factor
int CXExpression::parseOneArgument(CXScriptPoint &point, bool theForm, CXExpression *&arg) {
    if (theForm) return parseOfFactor(point, arg);
    CXExpression **outs[] = {&arg};
    return parseCounted(point, 1, 1, outs);
}

// oneOrTwo ::= "(" expr [ "," expr ] ")"  |  the-form: "of" factor
int CXExpression::parseOneOrTwoArguments(CXScriptPoint &point, bool theForm, CXExpression *&first,
                                         CXExpression *&second) {
    // parseOfFactor sets only first, so second must be cleared here for the form with "of".
    second = nullptr;
    if (theForm) return parseOfFactor(point, first);
    CXExpression **outs[] = {&first, &second};
    return parseCounted(point, 1, 2, outs);
}

// two ::= "(" expr "," expr ")"
int CXExpression::parseTwoArguments(CXScriptPoint &point, bool, CXExpression *&first,
                                    CXExpression *&second) {
    // The unnamed flag is ignored: the parentheses are required in either form, and a missing "("
    // fails with 112.
    CXExpression **outs[] = {&first, &second};
    return parseCounted(point, 2, 2, outs);
}

// twoOrThree ::= "(" expr "," expr [ "," expr ] ")"
int CXExpression::parseTwoOrThreeArguments(CXScriptPoint &point, bool, CXExpression *&first,
                                           CXExpression *&second, CXExpression *&third) {
    CXExpression **outs[] = {&first, &second, &third};
    return parseCounted(point, 2, 3, outs);
}

// three ::= "(" expr "," expr "," expr ")"
int CXExpression::parseThreeArguments(CXScriptPoint &point, bool, CXExpression *&first,
                                      CXExpression *&second, CXExpression *&third) {
    CXExpression **outs[] = {&first, &second, &third};
    return parseCounted(point, 3, 3, outs);
}

// fourOrFive ::= "(" expr "," expr "," expr "," expr [ "," expr ] ")"
int CXExpression::parseFourOrFiveArguments(CXScriptPoint &point, bool, CXExpression *&first,
                                           CXExpression *&second, CXExpression *&third,
                                           CXExpression *&fourth, CXExpression *&fifth) {
    // Five is also the capacity of the array in parseCounted, so a sixth argument already fails in
    // parseArguments with 113. With four arguments fifth stays null.
    CXExpression **outs[] = {&first, &second, &third, &fourth, &fifth};
    return parseCounted(point, 4, 5, outs);
}

// arglist ::= "(" [ arg { "," arg } ] ")"
int CXExpression::parseArgumentList(CXScriptPoint &point, CXArgNode *&chain) {
    recordPosition(point);
    bool closed;
    if (!openArguments(point, closed)) return 0;
    // An empty list succeeds and leaves chain as it was.
    if (closed) return 1;
    CXArgNode *first = nullptr;
    CXArgNode *last = nullptr;
    for (;;) {
        // The node stays owned by the pointer until its parse succeeds, so a failed one is deleted
        // on return; the nodes linked before it are deleted through first.
        std::unique_ptr<CXArgNode> parsed(new CXArgNode);
        if (!parsed->parse(point)) {
            parseFailed(110, point);
            CXArgNode::deleteChain(first);
            return 0;
        }
        CXArgNode *node = parsed.release();
        if (last)
            last->setNext(node);
        else
            first = node;
        last = node;
        TokenClass tokenClass;
        const int result = point.nextToken(tokenClass);
        if (result == PS_NORMAL && tokenClass == TC_RPAREN) break;
        // No limit applies here, so one code covers both an unreadable token and one that is
        // neither "," nor ")".
        if (result != PS_NORMAL || tokenClass != TC_COMMA) {
            parseFailed(114, point);
            CXArgNode::deleteChain(first);
            return 0;
        }
    }
    // The new nodes reach chain only after the closing parenthesis, so a failed list leaves it
    // untouched.
    CXArgNode::appendToChain(chain, first);
    return 1;
}
