// One argument of a message or of a user handler call.  Arguments chain
// through `next`; whoever holds the first node owns the whole chain and
// frees it with deleteChain.  An argument is a parsed expression, or a plain
// value cached in the node (messages the engine builds itself, and the
// values of a call evaluated once before the handler runs).
#pragma once

#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXTypes.h"

#include <cstdint>

class CXScriptPoint;
class CXVarCell;

class CXArgNode {
public:
    CXArgNode() = default;
    // A plain text argument: a copy of text.
    explicit CXArgNode(CXTextSpan text) { setText(text); }
    // Deletes the expression and the own buffer; does not follow next.
    ~CXArgNode();

    CXArgNode(const CXArgNode &) = delete;
    CXArgNode &operator=(const CXArgNode &) = delete;

    // arg ::= expr     (without item commas)
    // Records its position as recordPosition does; parse error 246 at it
    // when the expression fails.
    int parse(CXScriptPoint &point);
    // The cached value, put into the context without copying; else the
    // expression's value (execution error 345 when it fails).  With neither
    // it returns 1 and leaves the context as it was.  May run scripts.
    int eval(CXEvalContext &context);
    // Caches the context's value: numbers are copied; the text is copied
    // into the own buffer (grown, never shrunk) only when it lies in the
    // context's own buffer, otherwise the span is borrowed.
    void setValue(CXEvalContext &context);
    // The argument expression's variable (by-reference parameters), or null.
    CXVarCell *getVar() { return expression && expression->namesVariable ? expression->getVar() : nullptr; }

    // Caches a copy of text (the text may lie in the own buffer); kind 1.
    void setText(CXTextSpan text);
    // The cached text (empty when none).
    CXTextSpan getText() const { return cachedText; }
    bool hasValue() const { return cachedKind != VK_NONE; }
    bool ownsArrayValue() const { return ownsArray; }
    ValueKind getCachedKind() const { return cachedKind; }
    double getCachedNumber() const { return cachedNumber; }
    // Drops the cache (the own buffer stays for the next call).
    void clearValue() {
        if (ownsArray) deleteArray();
        cachedArray = nullptr;
        cachedText = CXTextSpan();
        cachedNumber = 0.0;
        cachedKind = VK_NONE;
    }
    // Caches a number (kind 2) in place of any cached value.
    void setNumberValue(double number) {
        if (ownsArray) deleteArray();
        cachedArray = nullptr;
        cachedText = CXTextSpan();
        cachedNumber = number;
        cachedKind = VK_NUMBER;
    }

    // Takes over an expression; it must have been parsed already.
    void setExpression(CXExpression *e);
    CXExpression *getExpression() const { return expression; }

    CXArgNode *getNext() const { return next; }
    void setNext(CXArgNode *node) { next = node; }

    // Appends node (and any chain behind it) at the end of the chain starting
    // at head; head may be null.
    static void appendToChain(CXArgNode *&head, CXArgNode *node);
    // Deletes every node of a chain, first to last; null is an empty chain.
    static void deleteChain(CXArgNode *first);
    static uint32_t chainLength(const CXArgNode *first);
    // The same count cut to the 16-bit counts of handler calls.
    static uint16_t chainCount16(const CXArgNode *first);

    uint16_t line = 0;
    uint16_t column = 0;

private:
    bool copyIntoBuffer(CXTextSpan text);
    // Deletes the owned cached array and drops the ownership.
    void deleteArray();

    CXExpression *expression = nullptr;
    CXTextSpan cachedText;
    CXArgNode *next = nullptr;
    char *ownBuffer = nullptr;
    uint32_t bufferSize = 0;
    double cachedNumber = 0.0;
    ValueKind cachedKind = VK_NONE;
    // A cached array value: the variable, and whether the node owns it (a
    // copy of an array the context owned).
    CXVarCell *cachedArray = nullptr;
    bool ownsArray = false;
};
