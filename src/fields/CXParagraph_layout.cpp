// Line layout of paragraphs: measuring characters with tab stops, breaking
// lines at white space, line metrics and conversions between character
// indexes and x positions.
#include "CXParagraph.h"

#include "CXDC.h"
#include "CXFontList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

// Width left for text, never below 1. A content width of 200 with margins of 10 each gives 180,
// and a first indent of 30 leaves 150 on the first line.
int32_t CXLayoutContext::room(bool firstLine) const {
    const int32_t r = std::max<int32_t>(1, contentWidth - (leftMargin + rightMargin));
    return firstLine ? std::max<int32_t>(1, r - firstIndent) : r;
}

// Distance from x to the next tab stop, at least 1. The stops must be in rising order, since the
// first one beyond x is taken; an x exactly on a stop goes on to the next.
int32_t CXLayoutContext::tabWidth(int32_t x) const {
    if (tabStops.empty()) return 1;
    for (int32_t stop : tabStops)
        if (stop > x) return stop - x;
    const int32_t last = tabStops.back();
    const int32_t spacing = tabStops.size() > 1 ? last - tabStops[tabStops.size() - 2] : last;
    if (spacing <= 0) return 1;
    // Past the last stop the final spacing repeats. With stops at 40 and 100, x = 170 gives 100 +
    // 60 * 2 = 220, a tab of 50. The sum is in 64 bits so that a large x can't overflow it.
    const int64_t next = int64_t(last) + int64_t(spacing) * ((int64_t(x) - last) / spacing + 1);
    return int32_t(std::max<int64_t>(1, next - x));
}

// The block's own font counts only if the context can look it up; otherwise the field's font is
// used. The result may be null, which measure allows for.
CXFont *CXLayoutContext::fontOf(const CXBlock &b) const {
    uint16_t index = 0;
    if (b.getFontIndex(index) && blockFont) return blockFont(index);
    return fieldFont;
}

int32_t CXCharWidths::get(CXDC *dc, CXFont *font, unsigned char c) {
    auto found = widths.find(font);
    if (found == widths.end()) {
        found = widths.emplace(font, std::array<int32_t, 256>()).first;
        // -1 marks a character not measured yet. Zero can't serve for this, because it is a valid
        // width and also the answer when there is no device context.
        found->second.fill(-1);
    }
    int32_t &w = found->second[c];
    if (w < 0) {
        const char ch = char(c);
        w = dc ? dc->textWidth(font, &ch, 1) : 0;
    }
    return w;
}

// The measuring side of layout: the font of each block and the width of each
// character in it, cached per font for one layout.
struct CXParagraphLayout {
    // Context and paragraph are only borrowed. A measurer is built for one call and must not
    // outlive either of them.
    const CXLayoutContext &context;
    CXParagraph &paragraph;
    CXCharWidths widths;

    CXFont *fontOf(const CXBlock &b) const { return context.fontOf(b); }
    int32_t charWidth(CXFont *font, unsigned char c) { return widths.get(context.dc, font, c); }

    // Advance of the character at i when it starts at x.
    int32_t advance(CXBlock *&block, uint32_t i, int32_t x) {
        while (i >= block->getEnd() && listNext(block) != paragraph.blocks) block = listNext(block);
        // The block has now been moved on to the one that holds i. It only goes forward, so
        // callers start from findBlock and ask for rising indexes.
        const unsigned char c = static_cast<unsigned char>(paragraph.text[i]);
        // A tab's width depends on where it starts, so it is not cached, and x must be the running
        // position from the line start.
        if (c == '\t') return context.tabWidth(x);
        return charWidth(fontOf(*block), c);
    }

    static bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    // The end of the line that starts at from, with room pixels: a break
    // after white space; a word longer than the line stays whole.
    uint32_t breakLine(uint32_t from, int32_t room) {
        // At 10 pixels a character and a room of 45, "one two" fits four characters and breaks at
        // 4, behind the blank. The result lies beyond from whenever text is left, even if the
        // first character is too wide; the loop in layout needs this to end.
        const std::string &t = paragraph.text;
        const uint32_t length = uint32_t(t.size());
        CXBlock *block = paragraph.findBlock(from);
        int32_t x = 0;
        uint32_t i = from;
        while (i < length) {
            const int32_t w = advance(block, i, x);
            if (x + w > room) break;
            x += w;
            ++i;
        }
        if (i >= length) return length;
        uint32_t j = i;
        // The first character that doesn't fit is white: it and the white space after it stay on
        // this line, past the room, so the next line starts with a word.
        if (isWhite(t[i])) {
            while (j < length && isWhite(t[j])) ++j;
            return j;
        }
        while (j > from && !isWhite(t[j - 1])) --j;
        if (j > from) return j;
        // No white space before the overflow: the line runs to the end of the long word and takes
        // the white space behind it as well.
        j = i;
        while (j < length && !isWhite(t[j])) ++j;
        while (j < length && isWhite(t[j])) ++j;
        return j;
    }

    // Width, ascent and descent of the characters [start, end).
    void measure(CXLine &line) {
        CXBlock *block = paragraph.findBlock(line.start);
        int32_t x = 0;
        line.ascent = line.descent = 0;
        // The font is read before any character is measured, so an empty line still gets the
        // height of the block it stands in.
        for (;;) {
            CXFont *font = fontOf(*block);
            int16_t shift = 0;
            block->getShift(shift);
            const int32_t a = font ? font->ascent : 0, d = font ? font->descent : 0;
            // Ascent 12 and descent 3 give 12 * 4 / 3 - 3 = 13; a shift of -4 raises that to 17. A
            // negative shift goes up and adds to the ascent, a positive one adds to the descent.
            const int32_t ascent = a == 0 ? 0 : a * 4 / 3 - d + (shift < 0 ? -shift : 0);
            const int32_t descent = d + (shift > 0 ? shift : 0);
            line.ascent = std::max(line.ascent, ascent);
            line.descent = std::max(line.descent, descent);
            const uint32_t stop = std::min<uint32_t>(block->getEnd(), line.end());
            for (uint32_t i = std::max<uint32_t>(block->getIndex(), line.start); i < stop; ++i)
                x += advance(block, i, x);
            // A block that ends exactly at the line end closes the line, so the font of the next
            // block doesn't affect its height.
            if (block->getEnd() >= line.end() || listNext(block) == paragraph.blocks) break;
            block = listNext(block);
        }
        line.width = x;
    }
};

void CXParagraph::layout(const CXLayoutContext &context) {
    getBlocks();
    if (!context.wrap) {
        removeEmptyBlocks();
        mergeBlocks();
    }
    CXParagraphLayout measurer{context, *this, {}};
    std::vector<CXLine> fresh;
    const uint32_t length = getLength();
    uint32_t at = 0;
    // The body runs at least once, so an empty paragraph gets one line of length 0 and lines is
    // never empty after a layout.
    do {
        CXLine line;
        line.start = at;
        // fresh is empty only for the first line, which is how that line alone gets the first
        // indent.
        const uint32_t end = context.wrap ? measurer.breakLine(at, context.room(fresh.empty())) : length;
        line.length = end - at;
        measurer.measure(line);
        fresh.push_back(line);
        at = end;
    } while (at < length);
    // Lines that changed are redrawn over the wider of their old and new
    // extent; new lines over their width.
    for (size_t i = 0; i < fresh.size(); ++i) {
        CXLine &line = fresh[i];
        if (i < lines.size()) {
            const CXLine &old = lines[i];
            // A line that shrinks from 80 to 60 is dirty over 80, so the old end is redrawn too.
            // An unchanged line keeps its old value, so a redraw still due is not lost.
            line.dirty = (old.start != line.start || old.length != line.length || old.width != line.width)
                             ? std::max(old.width, line.width)
                             : old.dirty;
        } else {
            line.dirty = std::max<int32_t>(1, line.width);
        }
    }
    lines.swap(fresh);
    dirtyLayout = false;
}

int32_t CXParagraph::getHeight(int32_t fixedHeight) const {
    if (fixedHeight > 0) return int32_t(lines.size()) * fixedHeight;
    int32_t h = 0;
    for (const CXLine &l : lines) h += l.height();
    return h;
}

int32_t CXParagraph::getWidth() const {
    int32_t w = 0;
    for (const CXLine &l : lines) w = std::max(w, l.width);
    return w;
}

void CXParagraph::getMaxLineMetrics(int32_t &width, int32_t &ascent, int32_t &descent) const {
    width = ascent = descent = 0;
    for (const CXLine &l : lines) {
        width = std::max(width, l.width);
        ascent = std::max(ascent, l.ascent);
        descent = std::max(descent, l.descent);
    }
}

uint32_t CXParagraph::findLine(uint32_t index) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].end() > index) return uint32_t(i);
    return lines.empty() ? 0 : uint32_t(lines.size() - 1);
}

// Replaces the last character of every line but the last with a line feed. Wrapped lines end in
// white space, so no visible character is lost and the length stays the same. The lines must
// belong to the current text.
std::string CXParagraph::getFormattedText() {
    std::string out(getText());
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].length > 0) out[lines[i].end() - 1] = '\n';
    return out;
}

int32_t CXParagraph::xOfIndex(const CXLayoutContext &context, uint32_t index) {
    if (lines.empty()) return 0;
    index = std::min(index, getLength());
    return xOnLine(context, findLine(index), index);
}

// The line is given by the caller, so an index on a border can be measured at the end of the
// earlier line, where findLine would choose the next. The x counts from the line's own start,
// without alignment or indent.
int32_t CXParagraph::xOnLine(const CXLayoutContext &context, uint32_t lineNumber, uint32_t index) {
    const CXLine &line = lines[lineNumber];
    CXParagraphLayout measurer{context, *this, {}};
    CXBlock *block = findBlock(line.start);
    int32_t x = 0;
    const uint32_t stop = std::min(index, line.end());
    for (uint32_t i = line.start; i < stop; ++i) x += measurer.advance(block, i, x);
    return x;
}

uint32_t CXParagraph::indexAtX(const CXLayoutContext &context, uint32_t lineNumber, int32_t x, bool floor) {
    if (lines.empty()) return 0;
    const CXLine &line = lines[std::min<size_t>(lineNumber, lines.size() - 1)];
    CXParagraphLayout measurer{context, *this, {}};
    CXBlock *block = findBlock(line.start);
    int32_t at = 0;
    for (uint32_t i = line.start; i < line.end(); ++i) {
        const int32_t w = measurer.advance(block, i, at);
        const int32_t left = x - at;
        // For a character 8 wide starting at 10, x = 15 gives its own index with floor, but the
        // next index without it, as 5 is past the middle.
        if (floor ? left < w : left * 2 < w) return i;
        at += w;
    }
    // Right of a wrapped line: before its last character, so the caret
    // stays on the line.
    if (&line != &lines.back() && line.length > 0) return line.end() - 1;
    return line.end();
}

// --- Positions inside a paragraph

int32_t CXParagraph::getLineX(const CXLayoutContext &context, uint32_t line) const {
    if (lines.empty()) return 0;
    const CXLine &l = lines[std::min<size_t>(line, lines.size() - 1)];
    // The full gap puts the line at the right edge, half of it in the centre: content 200 and
    // width 80 give 120 or 60. The first indent applies only when neither bit is set.
    if (context.align & 0x400) return context.contentWidth - l.width;
    if (context.align & 0x200) return (context.contentWidth - l.width) / 2;
    return line == 0 ? context.firstIndent : 0;
}

CXRect32 CXParagraph::getCaretRect(const CXLayoutContext &context) {
    CXRect32 r;
    if (lines.empty()) return r;
    const uint32_t line = findLine(caret);
    r.x = getLineX(context, line) + xOfIndex(context, caret);
    for (uint32_t i = 0; i < line; ++i) r.y += context.lineHeight(lines[i]);
    r.width = 1;
    // The caret is two pixels shorter than its line and never negative in height.
    r.height = std::max<int32_t>(0, context.lineHeight(lines[line]) - 2);
    return r;
}

void CXParagraph::getPointOfIndex(const CXLayoutContext &context, uint32_t index, int32_t &x, int32_t &y) {
    x = y = 0;
    if (lines.empty()) return;
    const uint32_t line = findLine(index);
    x = getLineX(context, line) + xOfIndex(context, index);
    y = 1;
    for (uint32_t i = 0; i < line; ++i) y += context.lineHeight(lines[i]);
}

int32_t CXParagraph::getHeightTo(const CXLayoutContext &context, uint32_t index) const {
    if (lines.empty()) return 1;
    const uint32_t line = findLine(index);
    // The line of the index is included: with two lines of 12, an index on the second gives 25,
    // while getPointOfIndex gives y = 13 for it.
    int32_t h = 1;
    for (uint32_t i = 0; i <= line; ++i) h += context.lineHeight(lines[i]);
    return h;
}

void CXParagraph::getRangeExtent(const CXLayoutContext &context, uint32_t start, uint32_t end, int32_t &left,
                                 int32_t &right) {
    left = right = 0;
    if (lines.empty()) return;
    bool first = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CXLine &l = lines[i];
        const bool lastLine = i + 1 == lines.size();
        if (l.end() < start || (l.start >= end && !(start == end && l.start == start))) continue;
        if (!lastLine && l.end() == start && start != end) continue;
        uint32_t a = std::max(start, l.start);
        uint32_t b = std::min(end, l.end());
        // White space the line ends with takes no room in the extent.
        while (b > a && b == l.end() && !lastLine && CXParagraphLayout::isWhite(text[b - 1])) --b;
        const int32_t lineX = getLineX(context, uint32_t(i));
        const int32_t x0 = lineX + xOnLine(context, uint32_t(i), a);
        // b may be the end of this line, which xOfIndex would measure on the next one, so the line
        // number is passed along.
        const int32_t x1 = lineX + xOnLine(context, uint32_t(i), b);
        left = first ? x0 : std::min(left, x0);
        right = first ? x1 : std::max(right, x1);
        first = false;
    }
}

// Finds the character under a point, or its word in word mode. A y above or below the text uses
// the first or last line, but an x outside the line's width gives false.
bool CXParagraph::indexAtPoint(const CXLayoutContext &context, int32_t x, int32_t y, bool wordMode, uint32_t &start,
                               uint32_t &end) {
    start = end = 0;
    if (lines.empty()) return false;
    uint32_t line = 0;
    int32_t top = 0;
    while (line + 1 < lines.size() && y >= top + context.lineHeight(lines[line])) top += context.lineHeight(lines[line++]);
    const CXLine &l = lines[line];
    const int32_t lx = x - getLineX(context, line);
    if (lx < 0 || lx >= l.width) return false;
    const uint32_t i = indexAtX(context, line, lx, true);
    if (i >= getLength()) return false;
    start = i;
    end = i + 1;
    if (!wordMode) return true;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // In word mode white space is no hit, though start and end already hold that character;
    // punctuation is a hit of one character.
    if (std::isspace(c)) return false;
    if (!isWordChar(c)) return true;
    while (start > 0 && isWordChar(static_cast<unsigned char>(text[start - 1]))) --start;
    while (end < getLength() && isWordChar(static_cast<unsigned char>(text[end]))) ++end;
    return true;
}

void CXParagraph::markRangeDirty(uint32_t a, uint32_t b) {
    if (lines.empty()) return;
    const uint32_t first = findLine(std::min(a, b)), last = findLine(std::max(a, b));
    // At least 1, so that an empty line is marked as well.
    for (uint32_t i = first; i <= last; ++i) lines[i].dirty = std::max<int32_t>(1, lines[i].width);
}

void CXParagraph::clearDirty() {
    for (CXLine &l : lines) l.dirty = 0;
}
