// Argument nodes: parsing, evaluation with the value cache, and chains.
#include "CXArgNode.h"

#include "CXErrorLog.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXMemory.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"

#include <cstring>

// Holds one argument as a parsed expression, a cached value, or both, with the cache taking
// precedence. Parsing fills the expression; evaluation hands the cached value to the context or
// runs the expression, and the context's result can then be stored back as the cache. Cached text
// lies either in a buffer the node owns or in borrowed memory, and a cached array is likewise
// owned or borrowed, so each change of value must settle ownership first. The chain helpers work
// on the links between nodes, which a node's own destructor leaves alone.
CXArgNode::~CXArgNode() {
    delete expression;
    memFree(ownBuffer);
    if (ownsArray) delete cachedArray;
}

// arg ::= expr     (without item commas)
int CXArgNode::parse(CXScriptPoint &point) {
    // Taken before parsing moves the point, so errors 246 and 345 both report where the argument
    // began.
    line = point.getLine();
    column = point.getTokenColumn();
    if (point.parseExpression(false, false, expression)) return 1;
    return parseFailedAt(246, line, column);
}

// A cached value hides the expression, which runs again only once the cache is cleared.
int CXArgNode::eval(CXEvalContext &context) {
    switch (cachedKind) {
    case VK_TEXT:
        context.setText(cachedText);
        return 1;
    case VK_NUMBER:
        context.setNumber(cachedNumber);
        return 1;
    case VK_BOTH:
        context.setTextAndNumber(cachedText, cachedNumber);
        return 1;
    case VK_ARRAY:
        context.setArray(cachedArray, false);
        return 1;
    default:
        break;
    }
    if (!expression) return 1;
    if (expression->eval(context)) return 1;
    return execFailed(345, line, column);
}

bool CXArgNode::copyIntoBuffer(CXTextSpan text) {
    // With a buffer of 8, a text of 5 reuses it and the size stays 8; a text of 12 gets a new
    // buffer of 12.
    if (text.length > bufferSize) {
        char *fresh = static_cast<char *>(memAlloc(text.length));
        if (!fresh) return false;
        std::memcpy(fresh, text.text, text.length);
        memFree(ownBuffer);
        ownBuffer = fresh;
        bufferSize = text.length;
    } else if (text.length) {
        std::memmove(ownBuffer, text.text, text.length);  // may be a part of itself
    }
    // An empty text may arrive before any buffer exists; the span then points at a literal instead
    // of null.
    cachedText = CXTextSpan(ownBuffer ? ownBuffer : "", text.length);
    return true;
}

void CXArgNode::deleteArray() {
    delete cachedArray;
    cachedArray = nullptr;
    ownsArray = false;
}

void CXArgNode::setValue(CXEvalContext &context) {
    // The old cache may be what the context shows; take the value first.
    const ValueKind kind = context.kind;
    const CXTextSpan text = context.text;
    const double number = context.number;
    // Kept alive until the end, because eval may have lent this very array to the context.
    CXVarCell *const oldArray = ownsArray ? cachedArray : nullptr;
    cachedArray = nullptr;
    ownsArray = false;

    switch (kind) {
    case VK_NUMBER:
        cachedNumber = number;
        cachedText = CXTextSpan();
        cachedKind = VK_NUMBER;
        break;
    case VK_TEXT:
    case VK_BOTH:
        cachedNumber = kind == VK_BOTH ? number : 0.0;
        if (context.isTextInBuffer()) {
            if (!copyIntoBuffer(text)) {
                cachedText = CXTextSpan();
                cachedKind = VK_NONE;
                break;
            }
        } else {
            cachedText = text;
        }
        cachedKind = kind;
        break;
    case VK_ARRAY:
        if (oldArray && context.getArray() == oldArray) {
            cachedArray = oldArray;  // its own copy, shown again
            ownsArray = true;
        } else if (context.ownsArrayValue() && context.getArray()) {
            // The context frees its array; the node keeps a copy.
            cachedArray = new CXVarCell(*context.getArray());
            ownsArray = true;
        } else {
            // Borrowed: the array must outlive this cache.
            cachedArray = context.getArray();
        }
        cachedText = CXTextSpan();
        cachedKind = VK_ARRAY;
        break;
    default:
        cachedText = CXTextSpan();
        cachedNumber = 0.0;
        cachedKind = VK_BOTH;  // no value reads as the empty text and 0
        break;
    }
    if (oldArray && oldArray != cachedArray) delete oldArray;
}

void CXArgNode::setText(CXTextSpan text) {
    if (ownsArray) delete cachedArray;
    cachedArray = nullptr;
    ownsArray = false;
    if (!copyIntoBuffer(text)) {
        cachedKind = VK_NONE;
        return;
    }
    cachedNumber = 0.0;
    cachedKind = VK_TEXT;
}

void CXArgNode::setExpression(CXExpression *e) {
    // Without this test, the same pointer would be deleted and then kept.
    if (e == expression) return;
    delete expression;
    expression = e;
}

void CXArgNode::appendToChain(CXArgNode *&head, CXArgNode *node) {
    // Pointing at the link itself lets an empty chain take the same path as a filled one.
    CXArgNode **link = &head;
    while (*link) link = &(*link)->next;
    *link = node;
}

void CXArgNode::deleteChain(CXArgNode *first) {
    // Iterative, so a long chain cannot exhaust the machine stack.
    while (first) {
        CXArgNode *following = first->next;
        delete first;
        first = following;
    }
}

uint32_t CXArgNode::chainLength(const CXArgNode *first) {
    uint32_t n = 0;
    for (; first; first = first->next) ++n;
    return n;
}

uint16_t CXArgNode::chainCount16(const CXArgNode *first) {
    const uint32_t n = chainLength(first);
    // Clamps rather than wraps: 70000 nodes give 65535, not 4464.
    return n > UINT16_MAX ? uint16_t(UINT16_MAX) : uint16_t(n);
}
