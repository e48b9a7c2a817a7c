// The editing steps on paragraphs: inserting (with splitting at line feeds
// and at the size limit), splitting, joining and deleting ranges.
#include "CXParagraph.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Room left for characters, never negative: a paragraph read from a file
// may be larger than the limit.
uint32_t roomIn(const CXParagraph &p) {
    return uint32_t(std::max<int32_t>(0, PARAGRAPH_MAX_SIZE - int32_t(p.getTextSize())));
}

}  // namespace

// Adds count characters at the end of the text. Block ranges are stored in 16 bits, so the caller
// must keep the paragraph within the size limit, as insertText does by asking roomIn first.
void CXParagraph::appendStyled(const char *chars, uint32_t count, const CXBlock &style) {
    getBlocks();
    const uint32_t at = getLength();
    text.append(chars, count);
    CXBlock *last = listPrev(blocks);
    if (last->getLength() == 0 || last->sameStyle(style) || style.sameStyle(*last)) {
        // A single empty block takes the style of what is typed into it.
        if (last->getLength() == 0 && last->getIndex() == at && !last->sameStyle(style)) {
            // The new block joins the ring before the old one leaves it, so the ring is at no time
            // without a block.
            CXBlock *styled = new CXBlock(style);
            styled->setRange(text.c_str(), last->getIndex(), uint16_t(count));
            if (openCount > 0) styled->open();
            last->insertRingAfter(styled);
            delete listRemove(blocks, last);
            return;
        }
        last->setRange(text.c_str(), last->getIndex(), uint16_t(last->getLength() + count));
        return;
    }
    CXBlock *added = new CXBlock(style);
    added->setRange(text.c_str(), uint16_t(at), uint16_t(count));
    if (openCount > 0) added->open();
    listAppend(blocks, added);
}

// Links an empty paragraph directly behind this one, ahead of whatever followed. It takes the
// owner and is opened when this one is open, so text can go into it at once.
CXParagraph *CXParagraph::newParagraphAfter() {
    CXParagraph *next = new CXParagraph;
    next->owner = owner;
    next->nullText = false;
    if (openCount > 0) next->open();
    insertRingAfter(next);
    return next;
}

// Inserts at the caret and returns true when the text now reaches into further paragraphs. lastOut
// receives the paragraph that holds the end of the inserted text, where the caret then is. Marks
// are cleared even when there is nothing to insert.
bool CXParagraph::insertText(CXTextSpan inserted, CXParagraph **lastOut) {
    if (lastOut) *lastOut = this;
    getBlocks();
    // The copy keeps the characters valid while text changes, even if the span points into this
    // paragraph.
    const std::string chars = std::string(inserted.text ? inserted.text : "", inserted.text ? inserted.length : 0);
    std::string clean;
    const std::string *use = &chars;
    if (std::memchr(chars.data(), '\0', chars.size())) {
        clean = chars;
        clean.erase(std::remove(clean.begin(), clean.end(), '\0'), clean.end());
        use = &clean;
    }
    const uint32_t n = uint32_t(use->size());
    caret = std::min(caret, getLength());
    clearMarks();
    if (n == 0) return false;
    dirtyLayout = true;
    // The usual case: no line end and room enough, the block at the caret
    // grows and later blocks move.
    if (n <= roomIn(*this) && std::memchr(use->data(), '\n', n) == nullptr) {
        text.insert(caret, *use);
        // The blocks still have their ranges from before the insertion, so the old caret finds the
        // right one. With blocks 0-6 and 6-10, three characters at caret 4 give 0-9 and 9-13, and
        // the caret goes to 7.
        CXBlock *b = findBlock(caret);
        b->setRange(text.c_str(), b->getIndex(), uint16_t(b->getLength() + n));
        for (CXBlock *later = listNext(b); later != blocks; later = listNext(later)) later->moveRange(int32_t(n), 0);
        caret += n;
        return false;
    }
    // Otherwise the tail after the caret is set aside, the text is laid out
    // into this and new paragraphs (a new one at each line feed and
    // whenever one is full), and the tail goes back onto the last of them
    // when it fits.
    const CXBlock style(*findBlock(caret));
    // The style had to be copied first, since the split can move the block at the caret away.
    // Afterwards this paragraph ends at the caret, so appendStyled can add at its end, and the
    // tail is the next paragraph in the ring.
    split();
    CXParagraph *current = this;
    bool made = false;
    const char *p = use->data();
    const char *end = p + n;
    // One pass for each line of the inserted text. "ab\ncd" puts "ab" here and "cd" into a new
    // paragraph; a text ending in a line feed leaves current on an empty paragraph, which the tail
    // then joins.
    for (;;) {
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd) lineEnd = end;
        while (p < lineEnd) {
            uint32_t room = roomIn(*current);
            // A new paragraph is made only when characters are still waiting, so text that exactly
            // fills one leaves no empty paragraph behind it.
            if (room == 0) {
                current = current->newParagraphAfter();
                made = true;
                room = roomIn(*current);
            }
            const uint32_t take = std::min<uint32_t>(room, uint32_t(lineEnd - p));
            current->appendStyled(p, take, style);
            p += take;
        }
        if (lineEnd == end) break;
        p = lineEnd + 1;
        current = current->newParagraphAfter();
        made = true;
    }
    current->caret = current->getLength();
    current->dirtyLayout = true;
    // A tail that does not fit stays a paragraph of its own.
    const uint32_t keep = current->caret;
    // No ring head is needed to stop the join: the next paragraph is known to be the tail that
    // split made.
    if (!current->joinNext(nullptr)) made = true;
    current->caret = keep;
    if (current != this) {
        clearMarks();
        caret = getLength();
    }
    if (lastOut) *lastOut = current;
    return made;
}

// Cuts the paragraph at the caret and returns the new one, linked behind this, with the text from
// the caret on. Either part may be empty.
CXParagraph *CXParagraph::split() {
    getBlocks();
    caret = std::min(caret, getLength());
    CXParagraph *rest = new CXParagraph;
    rest->owner = owner;
    rest->nullText = false;
    rest->text.assign(text, caret, std::string::npos);
    CXBlock *first = splitBlockAt(caret);
    // The blocks from the caret on move to the new paragraph.
    if (first == blocks) {
        rest->blocks = blocks;
        blocks = nullptr;
        // With all blocks gone, this paragraph gets an empty copy of the first one, so it still
        // has a block and keeps the style for text added later.
        CXBlock *keep = new CXBlock(*first);
        keep->setRange(nullptr, 0, 0);
        if (openCount > 0) keep->open();
        listAppend(blocks, keep);
    } else {
        // Splicing at two blocks of the same ring cuts it in two; in joinNext the same call makes
        // one ring out of two.
        blocks->spliceRings(first);
        rest->blocks = first;
    }
    // Block positions count from the start of their own paragraph: after a cut at 5, a block that
    // began at 7 begins at 2.
    const int32_t shift = -int32_t(caret);
    for (CXBlock *b : ringOf(rest->blocks)) b->moveRange(shift, 0);
    text.resize(caret);
    text.shrink_to_fit();
    rest->removeEmptyBlocks();
    lines.clear();
    dirtyLayout = true;
    // The moved blocks are open already when this paragraph is.
    rest->openCount = openCount > 0 ? 1 : 0;
    insertRingAfter(rest);
    return rest;
}

// At the end of the text nothing is split off and the result is null, so no empty paragraph
// appears behind this one.
CXParagraph *CXParagraph::splitIfInside() {
    if (caret >= getLength()) return nullptr;
    return split();
}

// Appends the next paragraph to this one and deletes it. ringHead keeps the last paragraph from
// joining the first around the ring. On false nothing has changed; a sum exactly at the size limit
// still joins.
bool CXParagraph::joinNext(CXParagraph *ringHead) {
    CXParagraph *next = listNext(this);
    if (next == this || next == ringHead) return false;
    if (int32_t(getTextSize()) + int32_t(next->getLength()) > PARAGRAPH_MAX_SIZE) return false;
    getBlocks();
    next->getBlocks();
    const int32_t at = int32_t(getLength());
    text += next->text;
    nullText = false;
    CXBlock *moved = next->blocks;
    // The blocks are taken from next before it is deleted, because they live on in this
    // paragraph's ring.
    next->blocks = nullptr;
    for (CXBlock *b : ringOf(moved)) {
        // The moved blocks shift by the old length of this paragraph: after four characters, a
        // block at 0-3 becomes 4-7.
        b->moveRange(at, 0);
        if (next->openCount == 0 && openCount > 0) b->open();
    }
    blocks->spliceRings(moved);
    CXDLlist *head = next;
    next->removeFromList(head);
    delete next;
    removeEmptyBlocks();
    lines.clear();
    dirtyLayout = true;
    return true;
}

// Removes [start, end) after clamping both to the text: in ten characters, 8 to 20 removes two. An
// end before the start counts as an empty range, which leaves caret and marks alone.
void CXParagraph::deleteRange(uint32_t start, uint32_t end) {
    const uint32_t length = getLength();
    start = std::min(start, length);
    end = std::min(std::max(start, end), length);
    const uint32_t count = end - start;
    if (count == 0) return;
    getBlocks();
    for (CXBlock *b : ringSnapshot(blocks)) {
        const uint32_t bs = b->getIndex(), be = b->getEnd();
        if (be <= start) continue;
        if (bs >= end) {
            b->moveRange(-int32_t(count), 0);
            continue;
        }
        // The part of the block outside the range stays.
        const uint32_t keep = (start > bs ? start - bs : 0) + (be > end ? be - end : 0);
        // A block at 2-10 with 4-7 deleted keeps 2 + 3 characters and becomes 2-7; one at 5-10
        // with 3-7 deleted keeps 3 and moves to 3-6. A block wholly inside gets length 0 and goes
        // in removeEmptyBlocks.
        b->setRange(nullptr, uint16_t(std::min(bs, start)), uint16_t(keep));
    }
    text.erase(start, count);
    // Tab bits follow the text that is left.
    for (CXBlock *b : ringOf(blocks)) b->setRange(text.c_str(), b->getIndex(), b->getLength());
    // With 3-7 deleted, a caret at 9 goes to 5, one at 5 goes to 3 and one at 2 stays.
    if (caret >= end) caret -= count;
    else if (caret > start) caret = start;
    selStart = selEnd = selAnchor = caret;
    removeEmptyBlocks();
    dirtyLayout = true;
}

namespace {

bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Finds what a delete code would remove, without removing it: 1 and 2 go back by a character or a
// word, 3 and 4 forward. The result is -1 or 1 when the caret is already at that edge. Other codes
// give an empty range and 0.
int CXParagraph::deletionRange(int code, uint32_t &start, uint32_t &end) {
    const uint32_t length = getLength();
    caret = std::min(caret, length);
    start = end = caret;
    switch (code) {
    case 1:
    case 2:
        if (caret == 0) return -1;
        start = caret - 1;
        if (code == 2) {
            // White space before the caret goes together with the word before it: at the end of
            // "one two " the range is 4-8.
            start = caret;
            while (start > 0 && isWhite(text[start - 1])) --start;
            while (start > 0 && !isWhite(text[start - 1])) --start;
        }
        return 0;
    case 3:
    case 4:
        if (caret == length) return 1;
        end = caret + 1;
        if (code == 4) {
            while (end < length && isWhite(text[end])) ++end;
            while (end < length && !isWhite(text[end])) ++end;
        }
        return 0;
    default:
        return 0;
    }
}

int CXParagraph::deleteByFunction(int code) {
    uint32_t start = 0, end = 0;
    const int atEdge = deletionRange(code, start, end);
    if (atEdge != 0) return atEdge;
    deleteRange(start, end);
    caret = start;
    return 0;
}

// Moves the caret within this paragraph and returns 0, or returns a nonzero code and leaves it
// when it can't go further that way. Word moves report the code of the character move, 17 or 19.
int CXParagraph::moveCaret(int code) {
    const uint32_t length = getLength();
    caret = std::min(caret, length);
    uint32_t i = caret;
    switch (code) {
    case 17:
    case 18:
        if (caret == 0) return 17;
        if (code == 17) {
            --i;
            break;
        }
        while (i > 0 && isWhite(text[i - 1])) --i;
        while (i > 0 && !isWhite(text[i - 1])) --i;
        break;
    case 19:
    case 20:
        if (caret == length) return 19;
        ++i;
        if (code == 20) {
            while (i < length && isWhite(text[i])) ++i;
            while (i < length && !isWhite(text[i])) ++i;
        }
        break;
    // Goes back to just behind the previous full stop, then over the white space after it: in "A
    // b. C d" from 8 to 5. A caret already there gets 28.
    case 28:
        while (i > 0 && text[i - 1] != '.') --i;
        while (i < caret && isWhite(text[i])) ++i;
        if (i == caret) return 28;
        break;
    case 32:
        while (i < length && text[i] != '.') ++i;
        if (i < length) ++i;
        if (i == caret) return 32;
        break;
    case 29:
        if (caret == 0) return 29;
        i = 0;
        break;
    case 33:
        if (caret == length) return 33;
        i = length;
        break;
    default:
        return 0;
    }
    caret = i;
    return 0;
}

void CXParagraph::deleteSelection() {
    if (selStart != NO_MARK && selEnd != NO_MARK && selStart != selEnd) deleteRange(selStart, selEnd);
    clearMarks();
}

CXParagraph *CXParagraph::copySelectionAsParagraph() {
    uint32_t start = 0, end = 0;
    getSelection(start, end);
    CXParagraph *copy = new CXParagraph(*this);
    copy->caret = 0;
    copy->getBlocks();
    // The part behind the selection is cut first, so that start still counts from the beginning of
    // the text for the second cut.
    copy->deleteRange(end, copy->getLength());
    copy->deleteRange(0, start);
    copy->caret = 0;
    copy->clearMarks();
    return copy;
}

std::string CXParagraph::getSelectedText() {
    uint32_t start = 0, end = 0;
    getSelection(start, end);
    return text.substr(start, end - start);
}

bool CXParagraph::isWordChar(unsigned char c) {
    // The apostrophe and codes 145 and 146 are accepted before the punctuation test, so "don't" is
    // one word.
    return c == '\'' || c == 145 || c == 146 || (!std::isspace(c) && !std::ispunct(c));
}

void CXParagraph::wordAround(uint32_t index, uint32_t &start, uint32_t &end) {
    const uint32_t length = getLength();
    index = std::min(index, length);
    const auto word = [this](uint32_t i) { return isWordChar(static_cast<unsigned char>(text[i])); };
    end = index;
    while (end < length && word(end)) ++end;
    // Off a word, the search back starts one earlier.
    uint32_t back = (index < length && word(index)) ? index : (index > 0 ? index - 1 : 0);
    // In "one two", index 3 is on the blank, so the search starts at 2 and finds 0-3. With no word
    // on either side the range is empty at index.
    if (back >= length || !word(back)) {
        start = end = index;
        return;
    }
    start = back;
    while (start > 0 && word(start - 1)) --start;
    if (end < back + 1) end = back + 1;
}

// Replaces the text from a position in first to a position in last, and returns the paragraph
// where the caret ends up. last must be first itself or follow it before the ring comes round to
// its head.
CXParagraph *CXParagraph::replaceBetween(CXParagraph *ring, CXParagraph *first, uint32_t from, CXParagraph *last,
                                         uint32_t to, CXTextSpan inserted) {
    if (first == last) {
        first->deleteRange(from, std::max(from, to));
    } else {
        first->deleteRange(from, first->getLength());
        last->deleteRange(0, to);
        while (listNext(first) != last) {
            CXParagraph *gone = listNext(first);
            CXDLlist *head = ring;
            gone->removeFromList(head);
            delete gone;
        }
        // A join that would pass the size limit leaves two paragraphs.
        first->joinNext(ring);
    }
    first->setCaret(from);
    CXParagraph *caretParagraph = first;
    first->insertText(inserted, &caretParagraph);
    return caretParagraph;
}
