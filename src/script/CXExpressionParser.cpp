// The expression parser: reads the tokens of one expression and builds the
// tree of operands and operators.  Operators are placed by rank as they
// arrive, keeping one pointer to the operator placed last (always on the
// right edge of the tree); there is no operator stack and parentheses do
// not recurse, so deep nesting costs no machine stack.  It also decides
// what a bare word means: constant, variable, function, property, literal
// or a new local variable.
#include "CXScriptPoint.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXFactories.h"
#include "CXFuncref.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOperators.h"
#include "CXOperators_internal.h"
#include "CXProperty.h"
#include "CXScriptHandler.h"
#include "CXTextConv.h"
#include "CXVarref.h"

#include <memory>

namespace {

// What one token did to the expression.
enum Step { STEP_CONTINUE, STEP_DONE, STEP_FAILED };

class ExpressionBuilder {
public:
    ExpressionBuilder(CXScriptPoint &point, bool singleFactor, bool itemComma, CXExpression *&root)
        : point(point), root(root), singleFactor(singleFactor), itemComma(itemComma) {}

    int run();

private:
    // One token each; the token has just been read.
    Step token(TokenClass tokenClass);
    Step keyword(const CXKeywordEntry &entry);
    Step number();
    Step comma();
    Step prefix(CXExpression *node);
    Step binary(uint16_t code);
    Step closeParenthesis();
    Step functionWord(uint16_t code);
    Step propertyWord();
    bool tryProperty();
    Step unknownWord(TokenClass tokenClass);
    Step existingName(CXTextSpan name);
    Step newLocal(CXTextSpan name, CXTextSpan initial);
    Step userFunction(CXTextSpan name, bool theForm);
    Step keyedReference(CXVarref *reference);

    // An operand that still has to record its position, or one that has
    // parsed itself already.
    Step leaf(CXExpression *node);
    Step operand(CXExpression *node);
    // When there is a current operator the node becomes its right operand;
    // otherwise the node is the whole tree so far.
    void appendOperand(CXExpression *node);
    // Places a binary operator by rank; false after error 104.
    bool insertOperator(CXExpression *node);

    bool continuesExpression(TokenClass tokenClass) const;
    int atLineEnd(int status);
    Step fail(uint16_t code);
    Step failWithText(uint16_t code, CXTextSpan text);

    CXScriptPoint &point;
    CXExpression *&root;
    CXExpression *current = nullptr;  // the operator placed last (or a lone operand)
    uint32_t depth = 0;               // parentheses open
    bool expecting = true;            // an operand must come next
    bool theFlag = false;             // "the" was just read
    const bool singleFactor;
    const bool itemComma;
};

// expr ::= [ prefix ] operand { binary [ prefix ] operand }
int ExpressionBuilder::run() {
    root = nullptr;
    if (scriptStackExhausted()) {
        // Expressions nested through function arguments and keys recurse.
        fail(2);
        return 0;
    }
    for (;;) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status != PS_NORMAL) return atLineEnd(status);
        if (!expecting && !continuesExpression(tokenClass)) {
            point.backup();
            if (!depth) return 1;
            fail(108);
            return 0;
        }
        switch (token(tokenClass)) {
        case STEP_FAILED:
            return 0;
        case STEP_DONE:
            return 1;
        case STEP_CONTINUE:
            break;
        }
        if (singleFactor && !expecting && depth == 0) return 1;
    }
}

// The line or text ended (or the tokenizer failed, which it has logged).
int ExpressionBuilder::atLineEnd(int status) {
    if (status == PS_ERROR) return 0;
    if (!expecting && !depth) return 1;
    fail(expecting ? 103 : 105);
    return 0;
}

Step ExpressionBuilder::fail(uint16_t code) {
    parseFailed(code, point);
    return STEP_FAILED;
}

Step ExpressionBuilder::failWithText(uint16_t code, CXTextSpan text) {
    parseFailedAt(code, point.getLine(), point.getTokenColumn(), text);
    return STEP_FAILED;
}

// After a complete operand only operators, ")" and the item comma go on;
// anything else ends the expression for the caller to read.
bool ExpressionBuilder::continuesExpression(TokenClass tokenClass) const {
    switch (tokenClass) {
    case TC_OPERATOR:
    case TC_MINUS:
    case TC_RPAREN:
        return true;
    case TC_COMMA:
        return itemComma;
    case TC_IDENTIFIER: {
        const CXKeywordEntry *entry;
        return point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL &&
               (entry->type == KW_UNARY_OP || entry->type == KW_BINARY_OP);
    }
    default:
        return false;
    }
}

Step ExpressionBuilder::token(TokenClass tokenClass) {
    switch (tokenClass) {
    case TC_NUMBER:
        return number();
    case TC_COMMA:
        return comma();
    case TC_QUOTE:
        return leaf(new CXLiteral(point.getToken()));
    default:
        break;
    }
    const CXKeywordEntry *entry;
    if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL) return keyword(*entry);
    return unknownWord(tokenClass);
}

// factor-word ::= "the" | chunk | function | operator | "(" | ")" | property
Step ExpressionBuilder::keyword(const CXKeywordEntry &entry) {
    switch (entry.type) {
    case KW_THE:
        theFlag = true;
        return STEP_CONTINUE;
    case KW_CHUNK: {
        point.backup();
        std::unique_ptr<CXChunk> chunk(new CXChunk(false));
        if (!chunk->parse(point, theFlag)) return fail(98);
        return operand(chunk.release());
    }
    case KW_FUNCTION:
        return functionWord(entry.code);
    case KW_MIXED_OP:
        if (expecting) {
            CXExpression *sign = newOperator(int16_t(entry.code));
            sign->rank = RANK_PREFIX;
            return prefix(sign);
        }
        return binary(entry.code);
    case KW_BINARY_OP:
        return binary(entry.code);
    case KW_LPAREN:
        ++depth;
        return prefix(newOperator(OP_GROUPING));
    case KW_UNARY_OP:
        return prefix(newOperator(int16_t(entry.code)));
    case KW_RPAREN:
        return closeParenthesis();
    case KW_PROPERTY:
        return propertyWord();
    default:
        return fail(106);  // prepositions, plural chunk words, declarations
    }
}

// number ::= the tokenizer's number token, decimal or hexadecimal
Step ExpressionBuilder::number() {
    double value;
    if (!textToDouble(point.getToken(), value)) return fail(107);
    return leaf(new CXConstant(point.getToken(), value));
}

// item ::= expr "," expr     (item mode); otherwise "," ends the expression
// In item mode a comma is the item operator.  Otherwise it ends the
// expression unread; an argument that is empty up to it is the empty text.
Step ExpressionBuilder::comma() {
    if (itemComma) {
        if (expecting) return fail(101);
        std::unique_ptr<CXExpression> item(new CXItem);
        item->parse(point, theFlag);
        if (!insertOperator(item.get())) return STEP_FAILED;
        item.release();
        expecting = true;
        return STEP_CONTINUE;
    }
    if (expecting) {
        // Only a wholly empty expression is an empty argument: "1 +," ends
        // where an operand is missing.
        if (root) return fail(103);
        CXExpression *empty = new CXLiteral(CXTextSpan());
        empty->recordPosition(point);
        appendOperand(empty);
    }
    point.backup();
    if (depth) return fail(108);
    return STEP_DONE;
}

// prefix ::= "not" | "no" | "bitnot" | "there" ... | "(" | "+" | "-"
Step ExpressionBuilder::prefix(CXExpression *made) {
    std::unique_ptr<CXExpression> owned(made);
    if (!expecting) return fail(102);
    const int result = owned->parse(point, theFlag);
    if (!result) return STEP_FAILED;
    CXExpression *const node = owned.release();
    node->parent = current;
    if (current)
        current->right = node;
    else
        root = node;
    current = node;
    // "there is ..." has read its whole operand.
    expecting = result != CX_PARSE_TOOK_OPERAND;
    return STEP_CONTINUE;
}

// binary ::= operand operator operand
Step ExpressionBuilder::binary(uint16_t code) {
    if (expecting) return fail(101);
    std::unique_ptr<CXExpression> owned(newOperator(int16_t(code)));
    const int result = owned->parse(point, theFlag);
    if (!result || !insertOperator(owned.get())) return STEP_FAILED;
    CXExpression *const node = owned.release();
    if (result == CX_PARSE_TOOK_OPERAND) {
        // "is a <type>" has read its own right-hand part; what stood left
        // of it is the value tested.
        node->right = node->left;
        node->left = nullptr;
        expecting = false;
    } else {
        expecting = true;
    }
    return STEP_CONTINUE;
}

bool ExpressionBuilder::insertOperator(CXExpression *node) {
    if (!current) {
        fail(104);
        return false;
    }
    if (current->rank < node->rank) {
        node->left = current->right;
        if (node->left) node->left->parent = node;
        current->right = node;
        node->parent = current;
        current = node;
        return true;
    }
    // Climb while the operator above binds at least as tightly; "^" climbs
    // only over tighter ones, so that a ^ b ^ c ^ d nests to the right.
    const bool power = node->rank == RANK_POWER;
    while (current->parent &&
           (power ? current->parent->rank > node->rank : current->parent->rank >= node->rank))
        current = current->parent;
    if (power && current->rank == RANK_POWER) {
        node->left = current->right;
        if (node->left) node->left->parent = node;
        current->right = node;
        node->parent = current;
    } else {
        CXExpression *above = current->parent;
        node->left = current;
        current->parent = node;
        node->parent = above;
        if (above)
            above->right = node;
        else
            root = node;
    }
    current = node;
    return true;
}

// group ::= "(" expr ")"
// ")" closes the innermost open group; with none open it ends the
// expression and is left for the caller (an argument list's end).
Step ExpressionBuilder::closeParenthesis() {
    if (expecting) return fail(103);
    if (depth == 0) {
        point.backup();
        return STEP_DONE;
    }
    CXExpression *group = current;
    while (group->rank != RANK_OPEN_GROUP && group->parent) group = group->parent;
    group->rank = CX_OPERAND_RANK;
    --depth;
    current = group->parent ? group->parent : group;
    return STEP_CONTINUE;
}

// function ::= word args | "the" word [ "of" factor ] | word     (a name)
// A function word whose arguments do not parse is, without "the", a name:
// a visible variable or else a literal of the word.
Step ExpressionBuilder::functionWord(uint16_t code) {
    const CXScriptPoint afterWord(point);
    const CXTextSpan word = point.getToken();
    std::unique_ptr<CXExpression> node(newFunction(int16_t(code)));
    if (node->parse(point, theFlag)) return operand(node.release());
    node.reset();
    if (theFlag) return fail(99);
    point = afterWord;
    CXScriptHandler *handler = point.getHandler();
    CXVarref *reference = nullptr;
    if (handler && handler->findVariable(word, reference) == PS_NORMAL && reference)
        return keyedReference(reference);
    if (explicitVariables) return failWithText(107, word);
    return leaf(new CXLiteral(word));
}

// property-word ::= prop | word     (a name)
// A property word: the property clause, tried with errors suppressed; when
// it does not parse the word stands for itself.
Step ExpressionBuilder::propertyWord() {
    const CXScriptPoint afterWord(point);
    const CXTextSpan word = point.getToken();
    point.backup();
    if (tryProperty()) return STEP_CONTINUE;
    point = afterWord;
    if (explicitVariables) return failWithText(107, word);
    return leaf(new CXLiteral(word));
}

// The property clause from the point on, parsed quietly; true when it
// parsed and became the operand.
bool ExpressionBuilder::tryProperty() {
    std::unique_ptr<CXExpression> node(newPropertyNode());
    ++errorSuppressCount;
    const int parsed = node->parse(point, theFlag);
    --errorSuppressCount;
    if (!parsed) return false;
    operand(node.release());
    return true;
}

// name-word ::= "the" name | constant | name
// A word the factor table does not hold.
Step ExpressionBuilder::unknownWord(TokenClass tokenClass) {
    if (tokenClass != TC_IDENTIFIER) return fail(106);
    const CXTextSpan name = point.getToken();
    // "the" and an unknown name: the user function of that name (the
    // property clause that custom properties will try first is not built).
    if (theFlag) {
        const CXScriptPoint afterWord(point);
        point.backup();
        if (tryProperty()) return STEP_CONTINUE;
        point = afterWord;
        return userFunction(name, true);
    }
    CXExpression *constant = nullptr;
    if (point.lookupConstant(constant) == PS_NORMAL && constant) return leaf(constant);
    return existingName(name);
}

// name ::= variable [ key ] | name "(" args ")" | new local
Step ExpressionBuilder::existingName(CXTextSpan name) {
    CXScriptHandler *handler = point.getHandler();
    CXVarref *reference = nullptr;
    if (handler && handler->findVariable(name, reference) == PS_NORMAL && reference)
        return keyedReference(reference);
    TokenClass next = TC_END;
    const int peeked = point.nextToken(next);
    if (peeked == PS_ERROR) return STEP_FAILED;
    if (peeked == PS_NORMAL) point.backup();
    const bool follows = peeked == PS_NORMAL;
    if (follows && next == TC_LBRACKET && !explicitVariables)
        return newLocal(name, CXTextSpan());
    if (follows && next == TC_LPAREN) return userFunction(name, false);
    if (explicitVariables) return failWithText(107, name);
    // At script level (no handler) there is nowhere to declare; the word is
    // the literal the new local would have held.
    if (!handler) return leaf(new CXLiteral(name));
    return newLocal(name, name);
}

// Declares a local of the running handler; its reference, keyed when a
// key follows.
Step ExpressionBuilder::newLocal(CXTextSpan name, CXTextSpan initial) {
    CXScriptHandler *handler = point.getHandler();
    CXVarref *reference = nullptr;
    if (!handler || handler->newVariable(name, initial, reference) != PS_NORMAL || !reference)
        return failWithText(106, name);
    return keyedReference(reference);
}

// variable ::= name [ key ]
Step ExpressionBuilder::keyedReference(CXVarref *made) {
    std::unique_ptr<CXVarref> reference(made);
    reference->recordPosition(point);
    if (!reference->parseKey(point)) return STEP_FAILED;
    return operand(reference.release());
}

// call ::= name "(" [ arg { "," arg } ] ")"  |  "the" name
// A call of a function handler: name "(" args ")" (the point before the
// "("), or "the" name with no arguments (the point after the name).
Step ExpressionBuilder::userFunction(CXTextSpan name, bool theForm) {
    std::unique_ptr<CXFuncref> call(new CXFuncref(name));
    if (!call->parse(point, theForm)) return STEP_FAILED;
    return operand(call.release());
}

Step ExpressionBuilder::leaf(CXExpression *node) {
    node->parse(point, theFlag);
    return operand(node);
}

Step ExpressionBuilder::operand(CXExpression *node) {
    appendOperand(node);
    theFlag = false;
    expecting = false;
    return STEP_CONTINUE;
}

void ExpressionBuilder::appendOperand(CXExpression *node) {
    node->parent = current;
    if (current) {
        current->right = node;
    } else {
        root = node;
        current = node;
    }
}

}  // namespace

// expr ::= operand { operator operand }
int CXScriptPoint::parseExpression(bool singleFactor, bool itemComma, CXExpression *&root) {
    ExpressionBuilder builder(*this, singleFactor, itemComma, root);
    if (builder.run()) return 1;
    delete root;
    root = nullptr;
    return 0;
}
