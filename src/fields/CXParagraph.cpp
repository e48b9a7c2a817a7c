// Paragraphs: text and blocks, the stored paragraph record, attributes of
// ranges and the selection marks.
//
// Paragraph record (big-endian): tag 12, the text as a string with a 2-byte
// length counting the NUL (0: no text), then block records (tag 13).
#include "CXParagraph.h"

#include "CXPropertyCodes.h"
#include "CXStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The text without NUL bytes, which would cut the stored string short of
// what its blocks cover.
std::string withoutNuls(const char *chars, uint32_t count) {
    // A null chars gives an empty string whatever count says, since the length passed is then 0.
    std::string out(chars ? chars : "", chars ? count : 0);
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

}  // namespace

// The base is default-constructed rather than copied, so the copy does not take over the links of
// other. It starts closed, with its caret at 0, even when other is open.
CXParagraph::CXParagraph(const CXParagraph &other)
    : CXDLlist(), owner(other.owner), text(other.text), nullText(other.nullText) {
    if (!other.blocks) return;
    for (const CXBlock *b : ringOf<const CXBlock>(other.blocks)) listAppend(blocks, new CXBlock(*b));
}

CXParagraph::~CXParagraph() { destroyList(blocks); }

// Blocks go first so that a paragraph already in use can be loaded again. A record without block
// records leaves blocks null, and getBlocks makes the default one on demand.
int CXParagraph::load(CXStream *stream, const char *version, CXStack *stack) {
    destroyList(blocks);
    lines.clear();
    char *read = nullptr;
    if (StreamStatus s = streamReadString(read, stream, 2)) return s;
    nullText = read == nullptr;
    text.assign(read ? read : "");
    std::free(read);
    for (;;) {
        uint8_t next = 0;
        if (StreamStatus s = streamReadUint8(next, stream)) {
            // The blocks read before the failure are kept, so they must be fitted to the text
            // before returning.
            repairBlocks();
            return s;
        }
        if (next != TAG_BLOCK) break;
        CXBlock *b = new CXBlock;
        if (int s = b->load(stream, version, stack)) {
            delete b;
            repairBlocks();
            return s;
        }
        listAppend(blocks, b);
    }
    repairBlocks();
    dirtyLayout = true;
    return osStreamSkip(stream, -1);
}

// Blocks from a file are used only once they cover the text in order: each
// starts where the one before ended and is cut at the end of the text; the
// last runs to the end.  Well-formed blocks are left exactly as read.
void CXParagraph::repairBlocks() {
    // With a text of 10 characters and blocks of 4, 3 and 9, the third is cut to 3. With blocks of
    // 4 and 3 only, the second grows to 6. With 12 and 5, the first is cut to 10 and the second
    // deleted.
    if (!blocks) return;
    const uint32_t length = getLength();
    uint32_t at = 0;
    // A snapshot is walked because blocks are deleted from the ring on the way. The head is exempt
    // from deletion here, so an empty text keeps a block to hold its style.
    for (CXBlock *b : ringSnapshot(blocks)) {
        if (at >= length && b != blocks) {
            delete listRemove(blocks, b);
            continue;
        }
        uint32_t n = std::min<uint32_t>(b->getLength(), length - at);
        if (listNext(b) == blocks) n = length - at;
        if (b->getIndex() != at || b->getLength() != n) b->setRange(text.c_str(), uint16_t(at), uint16_t(n));
        at += n;
    }
    removeEmptyBlocks();
}

int CXParagraph::save(CXStream *stream) {
    if (StreamStatus s = streamWriteUint8(12, stream)) return s;
    if (StreamStatus s = streamWriteString(nullText ? nullptr : text.c_str(), stream, 2)) return s;
    if (!blocks) return IO_NORMAL;
    // Merging comes before the test below, so that several plain blocks of equal style count as
    // one and write no block record. Saving can therefore change the block ring, and block
    // pointers held across it may dangle.
    mergeBlocks();
    if (listNext(blocks) == blocks && !blocks->hasAttributes()) return IO_NORMAL;
    for (CXBlock *b : ringOf(blocks))
        if (int s = b->save(stream)) return s;
    return IO_NORMAL;
}

void CXParagraph::open() {
    if (openCount++ > 0) return;
    hilite = 0;
    getBlocks();
    for (CXBlock *b : ringOf(blocks)) b->open();
    dirtyLayout = true;
}

void CXParagraph::close() {
    // A close without a matching open is ignored, and an inner close only lowers the count.
    if (openCount == 0 || --openCount > 0) return;
    mergeBlocks();
    lines.clear();
    dirtyLayout = true;
    selStart = selEnd = selAnchor = NO_MARK;
    for (CXBlock *b : ringOf(blocks)) b->close();
}

const char *CXParagraph::getText() {
    // Asking for the text turns a null text into an empty one, so a later save writes an empty
    // string instead of a null one.
    nullText = false;
    return text.c_str();
}

void CXParagraph::setText(char *buffer, uint32_t length) {
    setText(CXTextSpan(buffer, buffer ? length : 0));
    // The buffer is freed only after the other overload has copied from it, as the span points
    // into it.
    std::free(buffer);
}

void CXParagraph::setText(CXTextSpan newText) {
    text = withoutNuls(newText.text, newText.length);
    // Characters past PARAGRAPH_MAX_LENGTH are cut off here, so a caller with longer text has to
    // divide it first.
    if (text.size() > PARAGRAPH_MAX_LENGTH) text.resize(PARAGRAPH_MAX_LENGTH);
    nullText = false;
    lines.clear();
    // The text must already be in place, because the new block takes its range from it. All
    // earlier styles are lost.
    makeDefaultBlock();
    caret = std::min<uint32_t>(caret, getLength());
    clearMarks();
}

void CXParagraph::replaceTextKeepStyles(CXTextSpan newText) {
    text = withoutNuls(newText.text, newText.length);
    if (text.size() > PARAGRAPH_MAX_LENGTH) text.resize(PARAGRAPH_MAX_LENGTH);
    nullText = false;
    // With blocks [0,4) and [4,10), a new text of 6 characters leaves [4,6) as the second block,
    // one of 12 makes it [4,12), and one of 3 cuts the first to [0,3) and removes the second.
    repairBlocks();
    if (!blocks) makeDefaultBlock();
    CXBlock *last = listPrev(blocks);
    last->setRange(text.c_str(), last->getIndex(), uint16_t(getLength() - last->getIndex()));
    caret = std::min<uint32_t>(caret, getLength());
    dirtyLayout = true;
}

// --- Blocks

CXBlock *CXParagraph::getBlocks() {
    if (!blocks) makeDefaultBlock();
    return blocks;
}

void CXParagraph::makeDefaultBlock() {
    nullText = false;
    destroyList(blocks);
    CXBlock *b = new CXBlock;
    b->setRange(text.c_str(), 0, uint16_t(getLength()));
    // Blocks made while the paragraph is open are opened too, to match the others.
    if (openCount > 0) b->open();
    listAppend(blocks, b);
    dirtyLayout = true;
}

bool CXParagraph::removeEmptyBlocks() {
    if (!blocks) return false;
    bool removed = false;
    // When no block has characters, the first stays: its style is the one
    // typing there takes.
    bool anyText = false;
    for (CXBlock *b : ringOf(blocks)) anyText = anyText || b->getLength() != 0;
    for (CXBlock *b : ringSnapshot(blocks)) {
        if (b->getLength() != 0 || (!anyText && b == blocks)) continue;
        delete listRemove(blocks, b);
        removed = true;
    }
    return removed;
}

void CXParagraph::mergeBlocks() {
    if (!blocks) return;
    CXBlock *b = blocks;
    // b stays where it is after a merge, so a run of equal blocks folds into its first: lengths 3,
    // 2 and 4 become 5 and 4, then 9. The loop stops at the head, so the last block is not merged
    // with the first across the ring's join.
    while (listNext(b) != blocks) {
        CXBlock *n = listNext(b);
        if (!b->sameStyle(*n)) {
            b = n;
            continue;
        }
        b->setRange(text.c_str(), b->getIndex(), uint16_t(b->getLength() + n->getLength()));
        delete listRemove(blocks, n);
    }
    // A first block of length 0 followed by text would otherwise stay.
    if (blocks->getLength() == 0 && listNext(blocks) != blocks) delete listRemove(blocks, blocks);
}

CXBlock *CXParagraph::findBlock(uint32_t index) {
    getBlocks();
    // For blocks [0,4) and [4,9), index 4 gives the second, and index 9 falls through to the last.
    for (CXBlock *b : ringOf(blocks))
        if (index < b->getEnd()) return b;
    return listPrev(blocks);
}

CXBlock *CXParagraph::splitBlockAt(uint32_t index) {
    CXBlock *b = findBlock(index);
    if (b->getIndex() == index && !(index == getLength() && b->getLength() > 0)) return b;
    // The existing block keeps the front part and the copy takes the rest: [0,9) split at 4
    // becomes [0,4) and a new [4,9). Pointers to the old block stay valid but cover less.
    CXBlock *rest = new CXBlock(*b);
    const uint32_t end = b->getEnd();
    rest->setRange(text.c_str(), uint16_t(index), uint16_t(end - index));
    b->setRange(text.c_str(), b->getIndex(), uint16_t(index - b->getIndex()));
    if (openCount > 0) rest->open();
    b->insertRingAfter(rest);
    return rest;
}

void CXParagraph::setAttribute(uint32_t start, uint32_t end, const CXTextAttribute &a, const CXTextFont &field) {
    const uint32_t length = getLength();
    start = std::min(start, length);
    end = std::min(std::max(start, end), length);
    mergeBlocks();
    // An empty range changes nothing in a text with characters. In an empty text it goes on, so
    // the lone block takes the style for later typing.
    if (start == end && length > 0) return;
    CXBlock *first = splitBlockAt(start);
    // Splitting at end leaves first valid, since the split shortens that block in place. Setting
    // [3,6) in one block of 10 gives [0,3), [3,6) and [6,10), and only the middle one changes. At
    // the end of the text no split is made, and the loop stops on returning to the head.
    CXBlock *stop = end < length ? splitBlockAt(end) : nullptr;
    for (CXBlock *b = first;;) {
        switch (a.property) {
        case P_FORECOLOR: b->setForeColor(a.color, a.colorName); break;
        case P_BACKCOLOR: b->setBackColor(a.color, a.colorName); break;
        case P_TEXTSHIFT: b->setShift(a.shift); break;
        default: b->setFontAttribute(a.property, a.value, a.number, field); break;
        }
        b = listNext(b);
        if (b == blocks || b == stop) break;
    }
    removeEmptyBlocks();
    dirtyLayout = true;
}

void CXParagraph::getAttributes(uint32_t start, uint32_t end, const CXTextFont &field, CXRangeAttributes &out) {
    out = CXRangeAttributes();
    bool first = true;
    // An empty range reports the block text typed there would take.
    const CXBlock *only = start >= end ? findBlock(start) : nullptr;
    for (CXBlock *b : ringOf(getBlocks())) {
        // A block that merely touches the range at an edge is left out: for [4,9), a block [0,4)
        // does not count.
        if (only ? b != only : (b->getEnd() <= start || b->getIndex() >= end)) continue;
        std::string name;
        uint16_t size = 0, style = 0;
        if (b->getFontAttributes(field, name, size, style)) {
            out.anyFont = true;
        } else {
            name = field.name;
            size = field.size;
            style = field.style;
        }
        CXColor fore, back;
        const bool hasFore = b->getForeColor(fore), hasBack = b->getBackColor(back);
        int16_t shift = 0;
        if (b->getShift(shift)) out.anyShift = true;
        // The first block in the range supplies the reported values. Later blocks only set bits in
        // mixed, so a value whose bit is set holds for the first block alone.
        if (first) {
            out.fontName = name;
            out.size = size;
            out.style = style;
            out.hasFore = hasFore;
            out.fore = fore;
            out.hasBack = hasBack;
            out.back = back;
            out.shift = shift;
            first = false;
            continue;
        }
        if (name != out.fontName) out.mixed |= MIXED_FONT;
        if (size != out.size) out.mixed |= MIXED_SIZE;
        if (style != out.style) out.mixed |= MIXED_STYLE;
        // Having a colour and having none count as different. Components are compared only when
        // both sides have one.
        const auto differs = [](bool h1, const CXColor &a, bool h2, const CXColor &b) {
            return h1 != h2 || (h1 && (a.red != b.red || a.green != b.green || a.blue != b.blue));
        };
        if (differs(hasFore, fore, out.hasFore, out.fore) || differs(hasBack, back, out.hasBack, out.back))
            out.mixed |= MIXED_COLOR;
        if (shift != out.shift) out.mixed |= MIXED_SHIFT;
    }
}

// --- Caret and selection

void CXParagraph::setCaret(uint32_t index) { caret = std::min(index, getLength()); }

void CXParagraph::clearMarks() {
    selStart = selEnd = selAnchor = NO_MARK;
    hilite = 0;
}

void CXParagraph::setSelection(uint32_t start, uint32_t end, bool fromStart, bool toEnd) {
    const uint32_t length = getLength();
    // An end before start is raised to it, and both are held to the text: with 10 characters, 8
    // and 5 give 8 to 8, while 8 and 20 give 8 to 10.
    selStart = std::min(start, length);
    selEnd = std::min(std::max(start, end), length);
    selAnchor = selStart;
    hilite = uint8_t((fromStart ? 1 : 0) | (toEnd ? 2 : 0));
}

// A hilite bit counts even when the marks are equal, so an empty paragraph inside a longer
// selection is still selected.
bool CXParagraph::hasSelection() const { return (selStart != selEnd && selStart != NO_MARK) || hilite != 0; }

void CXParagraph::getSelection(uint32_t &start, uint32_t &end) const {
    // Both bits together mean the whole paragraph, and the marks are not consulted. Without a
    // selection the result is an empty range at the caret.
    if (hilite == 3) {
        start = 0;
        end = getLength();
    } else if (selStart != NO_MARK && selEnd != NO_MARK) {
        start = selStart;
        end = selEnd;
    } else {
        start = end = caret;
    }
}

void CXParagraph::setHilite(bool on) {
    hilite = on ? 3 : 0;
    // The marks are not needed when on, because getSelection takes the value 3 as the full text.
    // When off, clearing them leaves no selection.
    selStart = selEnd = selAnchor = NO_MARK;
}
