// Searching a field's text for the find command: match rules by find mode,
// paragraph by paragraph from a starting offset.
#include "CXField.h"

#include "CXParagraph.h"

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
    uint32_t base = 0;
    for (CXParagraph *p : ringOf(getParagraphs(cardId))) {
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
    setFound(start, length);
}

void CXField::forgetFound() {
    CXField *field = found.field;
    found = Found();
    if (field) field->clearFound();
}
