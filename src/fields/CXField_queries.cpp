// What a field answers to the click, found and selected queries: the text
// ranges at a point, of the found text and of the selection, and the chunk
// texts and locations that name them.
#include "CXField.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXParagraph.h"
#include "CXTools.h"

#include <string>

namespace {

// The paragraph holding an offset of the shown text (a line end after each
// paragraph but the last belongs to the paragraph before it), its number
// from 1 and the offset where it starts.
struct ParagraphAt {
    CXParagraph *paragraph = nullptr;
    uint32_t number = 0;
    uint32_t start = 0;
};

ParagraphAt paragraphAt(CXParagraph *ring, uint32_t offset) {
    ParagraphAt at;
    for (CXParagraph *p : ringOf(ring)) {
        at.paragraph = p;
        ++at.number;
        if (offset <= at.start + p->getLength() || listNext(p) == ring) break;
        at.start += p->getTextSize();
    }
    return at;
}

} // namespace

// The press itself is the click location, so that a mouseDown handler
// already reads the text under it.
// The x drawing adds to a line's start beyond what the paragraph counts
// (getLineX): the margins, by the alignment.
static int32_t marginOffset(const CXLayoutContext &context) {
    if (context.align & OF_ALIGN_RIGHT) return -context.rightMargin;
    if (context.align & OF_ALIGN_CENTER) return (context.leftMargin - context.rightMargin) / 2;
    return context.leftMargin;
}

int64_t CXField::textOriginX(const CXLayoutContext &context) const {
    return int64_t(getTextRect().x) - hScroll - 2 + marginOffset(context);
}

bool CXField::findRangeAtLoc(int32_t x, int32_t y, bool wholeLine, bool wordMode, uint32_t &start, uint32_t &end) {
    start = end = 0;
    if (!paragraphs) return false;
    layout();
    const CXLayoutContext context = layoutContext(nullptr);
    const CXRect text = getTextRect();
    // From the origin the text is drawn at (see the drawing code).
    const int64_t px = int64_t(x) - textOriginX(context);
    int64_t py = int64_t(y) - (int64_t(text.y) + topMargin - vScroll - 6);
    if (py < 0) return false;
    const bool list = (flags & FF_LIST_BEHAVIOR) != 0;
    uint32_t at = 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        const int32_t height = p->getHeight(fixedLineHeight);
        if (py >= height) {
            py -= height;
            at += p->getTextSize();
            continue;
        }
        const bool last = listNext(p) == paragraphs;
        if (wholeLine || list) {
            start = at;
            end = at + (list || last ? p->getLength() : p->getTextSize());
            return true;
        }
        uint32_t from = 0, to = 0;
        if (!p->indexAtPoint(context, int32_t(px), int32_t(py), wordMode, from, to)) from = to = 0;
        start = at + from;
        end = at + to;
        return true;
    }
    return false;
}

bool CXField::getFoundRange(bool wholeLine, uint32_t &cardId, uint32_t &start, uint32_t &end) {
    cardId = start = end = 0;
    if (found.field != this || found.length == 0) return false;
    cardId = found.cardId;
    start = found.start;
    end = found.start + found.length;
    if (wholeLine) {
        CXParagraph *ring = getParagraphs(cardId);
        if (!ring) return false;
        const ParagraphAt at = paragraphAt(ring, start);
        start = at.start;
        end = at.start + at.paragraph->getLength();
    }
    return true;
}

bool CXField::getSelectedRange(bool wholeLine, uint32_t &start, uint32_t &end) {
    start = end = 0;
    if (flags & FF_LIST_BEHAVIOR) {
        // A list keeps its hilites shown or not.
        uint32_t at = 0;
        bool inRun = false;
        for (CXParagraph *p : ringOf(getParagraphs(0))) {
            if (p->isHilited()) {
                if (!inRun) start = at;
                end = at + p->getLength();
                inRun = true;
            } else if (inRun) {
                break;
            }
            at += p->getTextSize();
        }
        return inRun;
    }
    if (!paragraphs || !getSelectionRange(start, end)) return false;
    if (wholeLine) {
        const ParagraphAt first = paragraphAt(paragraphs, start);
        const ParagraphAt last = paragraphAt(paragraphs, end > start ? end - 1 : start);
        start = first.start;
        end = last.start + last.paragraph->getLength();
    }
    return true;
}

std::string CXField::getSelectedText() {
    if (!(flags & FF_LIST_BEHAVIOR)) {
        uint32_t start = 0, end = 0;
        return getSelectedRange(false, start, end) ? getRangeText(start, end) : std::string();
    }
    std::string text;
    bool first = true;
    for (CXParagraph *p : ringOf(getParagraphs(0))) {
        if (!p->isHilited()) continue;
        if (!first) text += '\n';
        text.append(p->getText(), p->getLength());
        first = false;
    }
    return text;
}

std::string CXField::getReference() {
    // A field inside a group belongs to a background.
    const bool onCard = !owner || owner->getType() != CT_GROUP;
    uint32_t number = 0;
    if (CXCard *card = getCard(0)) card->countControls(CT_FIELD, onCard ? CT_CARD : CT_BACKGROUND, this, number, false);
    return (onCard ? "card field " : "bkgnd field ") + std::to_string(number);
}

std::string CXField::formatCharChunk(uint32_t start, uint32_t end) {
    return "char " + std::to_string(uint64_t(start) + 1) + " to " + std::to_string(end) + " of " + getReference();
}

std::string CXField::formatLineChunk(uint32_t cardId, uint32_t start, uint32_t end) {
    CXParagraph *ring = getParagraphs(cardId);
    const uint32_t first = paragraphAt(ring, start).number;
    const uint32_t last = paragraphAt(ring, end > start ? end - 1 : start).number;
    std::string text = "line " + std::to_string(first);
    if (last > first) text += " to " + std::to_string(last);
    return text + " of " + getReference();
}

std::string CXField::formatLoc(uint32_t offset) {
    if (!paragraphs) return std::string();
    layout();
    const CXLayoutContext context = layoutContext(nullptr);
    const CXRect text = getTextRect();
    const ParagraphAt at = paragraphAt(paragraphs, offset);
    int64_t top = int64_t(text.y) + topMargin - vScroll - 6;
    for (CXParagraph *p : ringOf(paragraphs)) {
        if (p == at.paragraph) break;
        top += p->getHeight(fixedLineHeight);
    }
    int32_t x = 0, y = 0;
    at.paragraph->getPointOfIndex(context, std::min(offset - at.start, at.paragraph->getLength()), x, y);
    const int64_t left = textOriginX(context) + x;
    return std::to_string(left) + "," + std::to_string(top + y);
}
