// Text values and chains of message arguments.
#include "CXArgNode.h"

void CXArgNode::setText(CXTextSpan text) {
    // assign copes with a source inside ownText itself.
    ownText.assign(text.text, text.length);
    cached = true;
}

void CXArgNode::adoptText(std::string &&text) {
    ownText = std::move(text);
    cached = true;
}

void CXArgNode::appendToChain(CXArgNode *&head, CXArgNode *node) {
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
