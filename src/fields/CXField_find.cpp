// Searching a field's text for the find command: match rules by find mode,
// paragraph by paragraph from a starting offset.
#include "CXField.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXParagraph.h"

#include <algorithm>
#include <cstdint>

namespace {

// Find modes (the find command's words).
enum : uint16_t { MODE_NORMAL = 1, MODE_WHOLE = 2, MODE_WORDS = 3, MODE_CHARS = 4, MODE_STRING = 5 };

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool CXField::findInText(CXTextSpan text, uint32_t from, uint16_t mode, CXTextSpan pattern, bool caseSensitive,
                         uint32_t &start, uint32_t &length) {
    if (pattern.length == 0) return false;
    while (from < text.length) {
        uint32_t offset = 0;
        if (!textFind(pattern, CXTextSpan(text.text + from, text.length - from), offset, caseSensitive))
            return false;
        const uint32_t at = from + offset;
        const uint32_t end = at + pattern.length;
        const bool startsWord = at == 0 || isWhite(text.text[at - 1]);
        const bool endsWord = end == text.length || isWhite(text.text[end]);
        bool qualifies = true;
        uint32_t foundEnd = end;
        if (mode == MODE_NORMAL) {
            qualifies = startsWord;
            while (foundEnd < text.length && !isWhite(text.text[foundEnd])) ++foundEnd;
        } else if (mode == MODE_WHOLE || mode == MODE_WORDS) {
            qualifies = startsWord && endsWord;
        }
        if (qualifies) {
            start = at;
            length = foundEnd - at;
            return true;
        }
        // A match that does not qualify: the search goes on one further.
        from = at + 1;
    }
    return false;
}

bool CXField::find(uint32_t cardId, uint16_t mode, CXTextSpan pattern, bool caseSensitive, uint32_t from,
                   uint32_t &start, uint32_t &length) {
    if ((flags & FF_DONT_SEARCH) || pattern.length == 0) return false;
    // The shown text when it is that card's, else the card's record; a card
    // without one has no text to search (and none is made for it).
    if (cardId == 0) {
        CXCard *shown = getCard(0);
        cardId = shown ? shown->getId() : 0;
    }
    if (flags & FF_SHARED_TEXT) cardId = 0;
    CXParagraph *ring = nullptr;
    if (paragraphs && cardTexts && cardTexts->getId() == cardId)
        ring = paragraphs;
    else if (CXCdata *record = findCardData(cardId, false))
        ring = record->getParagraphs();
    uint32_t base = 0;
    for (CXParagraph *p : ringOf(ring)) {
        const uint32_t size = p->getTextSize();
        if (from < base + size) {
            const uint32_t inside = from > base ? from - base : 0;
            const CXTextSpan text(p->getText(), p->getLength());
            if (findInText(text, inside, mode, pattern, caseSensitive, start, length)) {
                start += base;
                return true;
            }
        }
        base += size;
    }
    return false;
}

CXField::Found CXField::found;

void CXField::showFoundText(uint32_t cardId, uint32_t start, uint32_t length) {
    forgetFound();
    found.field = this;
    found.cardId = cardId;
    found.start = start;
    found.length = length;
    // Shown on that card, the middle of the found text comes to the middle
    // of the view when it lies above or below it, and the caret goes there.
    const bool shownHere = paragraphs && cardTexts && cardTexts->getId() == ((flags & FF_SHARED_TEXT) ? 0 : cardId);
    if (shownHere) {
        hideCaret();
        const uint32_t middle = start + length / 2;
        int64_t x = 0, top = 0;
        int32_t height = 0;
        if (locateCaret(middle, x, top, height)) {
            const CXRect text = getTextRect();
            if (top < text.y || top + height > int64_t(text.y) + text.height) {
                const int64_t wanted = int64_t(vScroll) + (top - text.y) - getContentHeight() / 2;
                setScroll(true, int32_t(std::max<int64_t>(0, std::min<int64_t>(wanted, INT32_MAX))));
                resetScrollbars(false);
            }
        }
        placeCaret(middle, false);
    }
    setFound(start, length);
    if (shownHere && (state & CS_KEY_FOCUS)) showCaret(true, false);
}

void CXField::forgetFound() {
    CXField *field = found.field;
    found = Found();
    if (field) field->clearFound();
}
