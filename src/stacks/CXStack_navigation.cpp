// Card navigation: counting and finding cards and backgrounds under the
// marked-only and background filters, changing the current card with its
// close and open messages in their fixed order, and showing cards.
#include "CXStack.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXErrorLog.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXRandom.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <cmath>

namespace {

// Lookup kinds beyond the ordinals.
constexpr int32_t BY_ID = 26;
constexpr int32_t BY_NAME_OR_NUMBER = 27;
// Execution error: the user stopped the walk with the abort key.
constexpr uint16_t ERROR_ABORTED = 452;

// A text that is a number gives it rounded half away from zero; false for
// other texts and for numbers outside 0 to 2^32 - 1.
bool textAsCount(CXTextSpan text, uint32_t &value) {
    double number = 0.0;
    if (text.length == 0 || !textToDouble(text, number) || !std::isfinite(number)) return false;
    const double rounded = std::round(number);
    if (rounded < 0.0 || rounded > double(UINT32_MAX)) return false;
    value = uint32_t(rounded);
    return true;
}

bool isWindowName(CXTextSpan text) { return text.length == 6 && textEqualNoCase(text.text, "window", 6); }

}  // namespace

bool CXStack::holdsCard(const CXCard *card) const {
    if (!card) return false;
    for (const CXCard *c : ringOf(cards))
        if (c == card) return true;
    return false;
}

uint32_t CXStack::passingCount() {
    uint32_t n = 0;
    for (CXCard *c : ringOf(cards))
        if (cardPassesFilters(c)) ++n;
    return n;
}

CXCard *CXStack::passingCard(uint32_t n) {
    for (CXCard *c : ringOf(cards))
        if (cardPassesFilters(c) && n-- == 0) return c;
    return nullptr;
}

CXCard *CXStack::stepFromCurrent(bool forward) {
    CXCard *start = currentCard ? currentCard : cards;
    if (!start) return nullptr;
    // Both walks end with the start card itself, the one match left when
    // no other card passes.
    for (CXCard *c : forward ? ringOf(listNext(start)) : ringBackwards(start))
        if (cardPassesFilters(c)) return c;
    return nullptr;
}

void CXStack::countObjects(ChunkType type, CXObject *upTo, uint32_t &count) {
    count = 0;
    switch (type) {
    case CT_STACK: {
        for (CXStack *s : ringOf(substacks)) {
            ++count;
            if (s == upTo) return;
        }
        return;
    }
    case CT_CARD: {
        for (CXCard *c : ringOf(cards)) {
            if (cardPassesFilters(c)) ++count;
            if (c == upTo) return;
        }
        return;
    }
    case CT_BACKGROUND: {
        for (CXObject *g : backgroundGroups()) {
            ++count;
            if (g == upTo) return;
        }
        return;
    }
    case CT_AUDIO_CLIP:
    case CT_VIDEO_CLIP:
        for (CXObject *clip : ringOf(type == CT_AUDIO_CLIP ? audioClips : videoClips)) {
            ++count;
            if (clip == upTo) return;
        }
        return;
    default:
        if (currentCard) currentCard->countControls(type, CT_UNDEFINED, upTo, count, false);
        return;
    }
}

CXCard *CXStack::findCard(ChunkType kind, CXTextSpan text) {
    if (!cards) {
        CXCard *card = newCardFromTemplate();
        listAppend(cards, card);
        currentCard = card;
    }
    if (isWindowName(text)) return currentCard;
    switch (int32_t(kind)) {
    case CT_THIS:
        return currentCard ? currentCard : cards;
    case CT_LAST:
    case CT_MIDDLE:
    case CT_ANY: {
        const uint32_t n = passingCount();
        if (n == 0) return nullptr;
        if (kind == CT_LAST) return passingCard(n - 1);
        if (kind == CT_MIDDLE) return passingCard(n / 2);
        return passingCard(uint32_t(randomInteger(int32_t(std::min<uint32_t>(n, INT32_MAX)))));
    }
    case CT_NEXT:
        return stepFromCurrent(true);
    case CT_PREV:
        return stepFromCurrent(false);
    case BY_ID: {
        uint32_t cardId = 0;
        if (!textAsCount(text, cardId)) return nullptr;
        if (currentCard && currentCard->matchesId(CT_CARD, cardId, false)) return currentCard;
        for (CXCard *c : ringOf(cards))
            if (c->matchesId(CT_CARD, cardId, false) && cardPassesFilters(c)) return c;
        return nullptr;
    }
    case BY_NAME_OR_NUMBER: {
        uint32_t number = 0;
        if (textAsCount(text, number)) return number == 0 ? nullptr : passingCard(number - 1);
        for (CXCard *c : ringOf(cards))
            if (c->matchesName(CT_CARD, text) && cardPassesFilters(c)) return c;
        return nullptr;
    }
    default:
        if (kind >= CT_FIRST && kind <= CT_TENTH) return passingCard(uint32_t(kind - CT_FIRST));
        return nullptr;
    }
}

CXObject *CXStack::findBackground(ChunkType kind, CXTextSpan text) {
    const std::vector<CXObject *> groups = backgroundGroups();
    if (groups.empty()) return nullptr;
    const uint32_t n = uint32_t(groups.size());
    uint32_t index = 0;
    switch (int32_t(kind)) {
    case CT_THIS: {
        if (editedBackground) return editedBackground;
        // The first background of the current card.
        for (CXObject *g : groups)
            if (currentCard && currentCard->matchesFilter(g, false)) return g;
        return nullptr;
    }
    case CT_LAST:
        index = n - 1;
        break;
    case CT_MIDDLE:
        index = n / 2;
        break;
    case CT_ANY:
        index = uint32_t(randomInteger(int32_t(n)));
        break;
    case BY_ID: {
        uint32_t groupId = 0;
        if (!textAsCount(text, groupId)) return nullptr;
        for (CXObject *g : groups)
            if (g->getId() == groupId) return g;
        return nullptr;
    }
    case BY_NAME_OR_NUMBER: {
        uint32_t number = 0;
        if (textAsCount(text, number)) {
            if (number == 0 || number > n) return nullptr;
            return groups[number - 1];
        }
        for (CXObject *g : groups) {
            const std::string &own = g->getName();
            if (own.size() == text.length && textEqualNoCase(own.data(), text.text, text.length)) return g;
        }
        return nullptr;
    }
    default:
        if (kind < CT_FIRST || kind > CT_TENTH) return nullptr;
        index = uint32_t(kind - CT_FIRST);
        break;
    }
    return index < n ? groups[index] : nullptr;
}

bool CXStack::sendCardMessage(CXCard *card, const char *message) {
    if (currentCard != card || mode == 0) return true;
    return card->sendMessage(message) != ES_ERROR;
}

// Visual effects and drawing need a stack window: without one the old card
// closes right after the pre-open messages and the open messages follow.
bool CXStack::setCurrentCard(CXCard *card, bool addToRecent, bool setDynamicPath) {
    // A card of another stack, or one taken out of this one, never becomes
    // current here.
    if (!holdsCard(card)) return false;
    return goToHeldCard(card, addToRecent, setDynamicPath);
}

bool CXStack::goToHeldCard(CXCard *card, bool addToRecent, bool setDynamicPath) {
    if (isEditingBackground() && card != currentCard) {
        // Stopping deletes the cards made while editing.
        stopEditingBackground();
        if (!holdsCard(card)) return false;
    }
    CXCard *old = currentCard;
    if (mode == 0) {
        currentCard = card;
        return true;
    }
    // A window is being made for the stack: nothing has been shown yet, so
    // the card changes without messages.  Headless stacks never get one and
    // take the full road.
    if (window == 0 && !noUiMode) {
        if (old && old != card) old->close();
        currentCard = card;
        if (old != card) card->open();
        return true;
    }
    if (card == old) return true;
    // The effects start from the old card's picture.
    if (!queuedEffects.empty()) createBackBuffer();

    bool tookFocus = false;
    if (old) {
        CXField::forgetFound();
        old->onMouseLeave();
        if (getStateBit(STATE_HAS_FOCUS)) {
            old->dropKeyFocus();
            tookFocus = true;
        }
        const bool closed = old->sendMessage("closeCard") != ES_ERROR;
        if (currentCard != old) return true;
        if (!closed) return mode == 0;
        const bool backgroundsClosed = old->sendBackgroundMessages("closeBackground", card);
        if (currentCard != old) return true;
        if (!backgroundsClosed) return mode == 0;
    }

    if (setDynamicPath && getFlag(FLAG_DYNAMIC_PATHS)) dynamicPathCard = card;
    setState(true, STATE_OPENING);
    if (old && screen) screen->cancelMessages(old, "idle");
    currentCard = card;
    card->setRect(CXRect{0, 0, rect.width, rect.height});
    card->open();

    setState(true, STATE_PRE_OPENING);
    bool opened = card->sendBackgroundMessages("preOpenBackground", old);
    if (opened && currentCard == card && mode != 0) opened = sendCardMessage(card, "preOpenCard");
    setState(false, STATE_PRE_OPENING);
    setState(false, STATE_OPENING);
    if (!opened) {
        if (old) old->close();
        return currentCard != card;
    }
    if (addToRecent && (mode == 1 || mode == 2) && !lockRecent && recentCards) recentCards->addCard(card);

    // The new card shows between the pre-open and the open messages: the
    // queued effects play from the old picture to it, or it is drawn at
    // once.  An aborted effect skips the open messages.
    const bool shownWhole = runEffects(CXRect{0, 0, rect.width, rect.height});
    if (old) old->close();
    if (currentCard != card || mode == 0 || !shownWhole) return true;
    bool ok = card->sendBackgroundMessages("openBackground", old);
    if (currentCard == card && mode != 0) ok = sendCardMessage(card, "openCard") && ok;
    if (tookFocus && currentCard == card) card->takeKeyFocus();
    return ok || currentCard != card;
}

// With the marked-only filter on, only marked cards are shown; the handlers
// of the card changes run without the filter.
void CXStack::showCards(uint32_t count) {
    if (count == 0 || !cards) return;
    const bool markedOnly = isMarkedOnly();
    for (uint32_t i = 0; i < count && cards; ++i) {
        CXCard *next = currentCard ? listNext(currentCard) : cards;
        for (CXCard *first = next; markedOnly && !next->isMarked();) {
            next = listNext(next);
            if (next == first) return;  // no card is marked
        }
        clearMarkedOnly();
        setCurrentCard(next, true, false);
        if (markedOnly) setMarkedOnly();
        if (screen && screen->checkAbortKey()) {
            execFailed(ERROR_ABORTED, 0, 0);
            break;
        }
    }
}
