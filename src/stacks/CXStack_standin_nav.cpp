// Minimal forms of the card, field, stack and card-history operations that
// navigation calls before those modules are complete (see the header).
#include "CXStack_standin_nav.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The card's marked flag.
constexpr uint32_t CARD_MARKED = 0x00008000;

// Which card carries which background, in placing order.
std::vector<std::pair<CXCard *, CXObject *>> &placements() {
    static std::vector<std::pair<CXCard *, CXObject *>> list;
    return list;
}

bool carries(CXCard *card, const CXObject *group) {
    for (const auto &p : placements())
        if (p.first == card && p.second == group) return true;
    return false;
}

bool hasId(CXCard *card, uint32_t cardId) { return card->getId() == cardId; }

bool hasName(CXCard *card, CXTextSpan cardName) {
    const std::string &own = card->getName();
    return own.size() == cardName.length && textEqualNoCase(own.data(), cardName.text, cardName.length);
}

bool matchesFilter(CXCard *card, uint32_t backgroundId, bool markedOnly) {
    if (markedOnly && !card->getFlag(CARD_MARKED)) return false;
    if (backgroundId == 0) return true;
    for (const auto &p : placements())
        if (p.first == card && p.second->getId() == backgroundId) return true;
    return false;
}

bool isMarked(CXCard *card) { return card->getFlag(CARD_MARKED); }
void setMarked(CXCard *card, bool on) { card->setFlag(on, CARD_MARKED); }

bool sendBackgroundMessages(CXCard *card, CXTextSpan message, CXCard *otherCard) {
    // A copy: the handlers may place or forget backgrounds.
    std::vector<CXObject *> groups;
    for (const auto &p : placements())
        if (p.first == card && !(otherCard && carries(otherCard, p.second))) groups.push_back(p.second);
    bool ok = true;
    for (CXObject *group : groups)
        if (group->sendMessage(message) == ES_ERROR) ok = false;
    return ok;
}

// No fields hold text yet.
bool cardHoldsText(CXCard *, uint16_t, CXTextSpan, CXObject *) { return false; }
uint16_t countCardControls(CXCard *, ChunkType, CXObject *) { return 0; }

CXCard *newCardFromTemplate(CXStack *stack) {
    CXCard *card = templateCard ? new CXCard(*templateCard) : new CXCard;
    card->setOwner(stack);
    // Every card has an id of its stack: 0 would name no card.
    card->setId(stack->newId());
    return card;
}

void backgrounds(CXStack *stack, std::vector<CXObject *> &out) {
    out.clear();
    for (const auto &p : placements())
        if (p.first->getOwner() == stack && std::find(out.begin(), out.end(), p.second) == out.end())
            out.push_back(p.second);
}

// The card whose text was found last (fields show nothing yet).
CXCard *foundCard = nullptr;
void clearFoundText() { foundCard = nullptr; }
void showFoundText(CXCard *card, CXObject *) { foundCard = card; }
bool hasFoundText() { return foundCard != nullptr; }

bool openInMode(CXStack *stack, const CXRect &, int32_t) {
    stack->open();
    return true;
}

// Stacks have no windows to give yet.
bool takeWindow(CXStack *, CXStack *) { return false; }

CXStack *findSubstackById(CXStack *stack, uint32_t altId) {
    CXStack *main = stack->getMainStack();
    CXStack *first = main->getSubstacks();
    if (!first || altId == 0) return nullptr;
    CXStack *s = first;
    do {
        if (s->getAltId() == altId) return s;
        s = listNext(s);
    } while (s != first);
    return nullptr;
}

// A history: the cards in order and the place of the one gone to last.
struct History {
    std::vector<CXCard *> cards;
    size_t position = 0;
};

std::map<const CXCardHistory *, History> &histories() {
    static std::map<const CXCardHistory *, History> all;
    return all;
}

void addRecent(CXCard *card) {
    if (lockRecent || !recentCards || !card) return;
    History &h = histories()[recentCards];
    if (!h.cards.empty() && h.cards[h.position] == card) return;
    h.cards.push_back(card);
    h.position = h.cards.size() - 1;
}

void goToPosition(History &h, size_t position) {
    h.position = position;
    CXCard *card = h.cards[position];
    CXStack *stack = card->getStack();
    const bool savedLock = lockRecent;
    lockRecent = true;
    stack->setCurrentCard(card, false, false);
    lockRecent = savedLock;
}

void goRelative(CXCardHistory *history, int32_t steps) {
    History &h = histories()[history];
    if (h.cards.empty()) return;
    const int64_t target = std::clamp<int64_t>(int64_t(h.position) + steps, 0, int64_t(h.cards.size()) - 1);
    goToPosition(h, size_t(target));
}

void goToEnd(CXCardHistory *history, bool start) {
    History &h = histories()[history];
    if (!h.cards.empty()) goToPosition(h, start ? 0 : h.cards.size() - 1);
}

CXCard *getCardAt(CXCardHistory *history, int32_t index) {
    History &h = histories()[history];
    if (index < 0 || size_t(index) >= h.cards.size()) return nullptr;
    return h.cards[h.cards.size() - 1 - size_t(index)];
}

void push(CXCardHistory *history, CXCard *card) {
    if (card) histories()[history].cards.push_back(card);
}

CXCard *pop(CXCardHistory *history) {
    History &h = histories()[history];
    if (h.cards.empty()) {
        CXStack *home = dispatcher ? dispatcher->getStacks() : nullptr;
        return home ? home->findCard(CT_THIS, CXTextSpan()) : nullptr;
    }
    CXCard *card = h.cards.back();
    h.cards.pop_back();
    return card;
}

}  // namespace

const CXNavStandins navStandinDefaults = {
    hasId,
    hasName,
    matchesFilter,
    isMarked,
    setMarked,
    sendBackgroundMessages,
    cardHoldsText,
    countCardControls,
    newCardFromTemplate,
    backgrounds,
    clearFoundText,
    showFoundText,
    hasFoundText,
    openInMode,
    takeWindow,
    findSubstackById,
    addRecent,
    goRelative,
    goToEnd,
    getCardAt,
    push,
    pop,
};

CXNavStandins navStandins = navStandinDefaults;

void navPlaceBackground(CXCard *card, CXObject *group) {
    if (carries(card, group)) return;
    placements().emplace_back(card, group);
    // The stack's filters read the card's own references.
    if (!card->hasControlId(group->getId())) card->appendControl(group, false);
}

void navForgetCard(CXCard *card) {
    auto &list = placements();
    if (foundCard == card) foundCard = nullptr;
    list.erase(std::remove_if(list.begin(), list.end(), [card](const auto &p) { return p.first == card; }),
               list.end());
    for (auto &entry : histories()) {
        History &h = entry.second;
        h.cards.erase(std::remove(h.cards.begin(), h.cards.end(), card), h.cards.end());
        if (h.position >= h.cards.size()) h.position = h.cards.empty() ? 0 : h.cards.size() - 1;
    }
}

void navResetStandins() {
    foundCard = nullptr;
    placements().clear();
    histories().clear();
}
