// htmlText of a range of a field's text: written from copies of the
// paragraphs the range touches, and set by splicing the paragraphs read in
// at the range's start.
#include "CXField.h"

#include "CXHtml.h"
#include "CXParagraph.h"

#include <algorithm>

CXParagraph *CXField::locateOffset(CXParagraph *ring, uint32_t offset, uint32_t &inside) {
    for (CXParagraph *p : ringOf(ring)) {
        if (offset <= p->getLength() || listNext(p) == ring) {
            inside = std::min(offset, p->getLength());
            return p;
        }
        offset -= p->getTextSize();
    }
    inside = 0;
    return ring;
}

std::string CXField::getRangeHtmlText(uint32_t cardId, uint32_t start, uint32_t end) {
    CXParagraph *ring = getParagraphs(cardId);
    uint32_t from = 0, to = 0;
    CXParagraph *first = locateOffset(ring, start, from);
    CXParagraph *last = locateOffset(ring, std::max(start, end), to);
    // A range that takes a line end ends in the next paragraph's start,
    // written as an empty paragraph after "<P>".
    CXParagraph *copies = nullptr;
    for (CXParagraph *p = first;; p = listNext(p)) {
        CXParagraph *copy = new CXParagraph(*p);
        if (p == last) copy->deleteRange(to, copy->getLength());
        if (p == first) copy->deleteRange(0, from);
        listAppend(copies, copy);
        if (p == last) break;
    }
    std::string out;
    CXHtml::exportParagraphs(copies, listPrev(copies), textFont(), out);
    destroyList(copies);
    return out;
}

void CXField::setRangeHtmlText(uint32_t cardId, uint32_t start, uint32_t end, CXTextSpan html) {
    setRangeText(cardId, start, end, CXTextSpan());
    CXParagraph *ring = getParagraphs(cardId);
    uint32_t from = 0;
    CXParagraph *at = locateOffset(ring, start, from);
    CXHtmlText read = CXHtml::importHtml(html, textFont(), this);
    if (read.hasTitle) {
        label = read.title;
        hasLabel = true;
    }
    if (at->isOpen())
        for (CXParagraph *p : ringOf(read.paragraphs)) p->open();
    CXParagraph *lastRead = listPrev(read.paragraphs);
    at->setCaret(from);
    at->split();
    at->insertRingAfter(read.paragraphs);
    // The first and last paragraphs read join the text around them; where
    // a join would pass the size limit they stay apart.
    lastRead->joinNext(ring);
    at->joinNext(ring);
    textChanged(cardId);
}
