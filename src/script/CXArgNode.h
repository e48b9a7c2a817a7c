// One argument of a message or of a user handler call.  Arguments chain
// through `next`; whoever holds the first node owns the whole chain and frees
// it with deleteChain.  This form carries plain text values only (messages
// the engine builds itself); parsed argument expressions come with the
// expression nodes.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXArgNode {
public:
    CXArgNode() = default;
    explicit CXArgNode(CXTextSpan text) { setText(text); }
    explicit CXArgNode(std::string &&text) { adoptText(std::move(text)); }
    // Does not follow next: owners walk the chain (deleteChain).
    ~CXArgNode() = default;

    CXArgNode(const CXArgNode &) = delete;
    CXArgNode &operator=(const CXArgNode &) = delete;

    // Copies the text into the node's own buffer, which grows to fit and is
    // never shrunk.  The text may lie inside that buffer already.
    void setText(CXTextSpan text);
    // Takes the text over without copying it.
    void adoptText(std::string &&text);

    CXTextSpan getText() const { return CXTextSpan(ownText.data(), uint32_t(ownText.size())); }
    bool hasValue() const { return cached; }

    CXArgNode *getNext() const { return next; }
    void setNext(CXArgNode *node) { next = node; }

    // Appends node (and any chain behind it) at the end of the chain starting
    // at head; head may be null.
    static void appendToChain(CXArgNode *&head, CXArgNode *node);
    // Deletes every node of a chain, first to last; null is an empty chain.
    static void deleteChain(CXArgNode *first);
    static uint32_t chainLength(const CXArgNode *first);

private:
    std::string ownText;
    bool cached = false;
    CXArgNode *next = nullptr;
};
