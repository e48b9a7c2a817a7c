// Sorting the cards of a stack by a key expression evaluated on each card.
#include "CXStack.h"

#include "CXCard.h"
#include "CXDateTime.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXTextConv.h"

#include <limits>
#include <unordered_set>
#include <vector>

namespace {

// The key of the card now current; false when it cannot be computed.
bool evaluateKey(CXEvalContext &context, CXExpression *key, uint16_t kind, CXSortKey &out) {
    CXEvalContext value(context, CXEvalContext::EmptyValue{});
    if (!key || !key->eval(value)) return false;
    if (kind == SORT_TEXT || kind == SORT_INTERNATIONAL) {
        value.ensureText();
        out.text.assign(value.text.text, value.text.length);
        return true;
    }
    if (kind == SORT_DATETIME) {
        value.ensureText();
        int64_t seconds = 0;
        if (!dateTextToSeconds(value.text, value.centuryCutoff, seconds)) return false;
        out.number = double(seconds);
        return true;
    }
    if (!value.textToNumber()) return false;
    out.number = value.number;
    return true;
}

}  // namespace

bool CXStack::sortCards(CXEvalContext &context, uint16_t direction, uint16_t kind, CXExpression *key,
                        bool markedOnly) {
    if (kind < SORT_TEXT || kind > SORT_DATETIME) return false;
    if (direction != SORT_ASCENDING && direction != SORT_DESCENDING) return false;
    stopEditingBackground();
    if (!cards) return true;

    CXStack *const savedDefault = defaultStack;
    defaultStack = this;
    ++errorSuppressCount;
    CXCard *const start = currentCard ? currentCard : cards;
    // Key scripts may take cards out: the walk goes over a copy.
    const std::vector<CXCard *> walk = ringSnapshot(start);
    std::vector<CXSortKey> keys;
    keys.reserve(walk.size());
    for (CXCard *c : walk) {
        CXSortKey entry;
        entry.item = c;
        // The key is computed with the card current, without messages.
        currentCard = c;
        const bool counted = !(markedOnly && !c->isMarked());
        if (!counted || !evaluateKey(context, key, kind, entry)) {
            entry.text.clear();
            entry.number = -std::numeric_limits<double>::max();
        }
        keys.push_back(std::move(entry));
    }
    --errorSuppressCount;

    if (keys.size() > 1) sortKeys(keys.data(), uint32_t(keys.size()), direction, kind);
    // A key script may have taken cards out of the stack or added some:
    // only cards still in the ring are placed, and new ones go last.
    std::vector<CXCard *> order;
    const std::vector<CXCard *> present = ringSnapshot(cards);
    const std::unordered_set<CXCard *> inRing(present.begin(), present.end());
    std::unordered_set<CXCard *> placed;
    for (CXSortKey &entry : keys) {
        CXCard *card = static_cast<CXCard *>(entry.item);
        if (inRing.count(card) && placed.insert(card).second) order.push_back(card);
    }
    for (CXCard *card : present)
        if (!placed.count(card)) order.push_back(card);
    CXCard *sorted = nullptr;
    ++cardRemovals;
    for (CXCard *card : order) {
        listRemove(cards, card);
        listAppend(sorted, card);
    }
    cards = sorted;
    currentCard = inRing.count(start) ? start : cards;
    setCurrentCard(cards, true, false);
    defaultStack = savedDefault;
    return true;
}
