// Line layout of paragraphs: measuring characters with tab stops, breaking
// lines at white space, line metrics and conversions between character
// indexes and x positions.
#include "CXParagraph.h"

#include "CXDC.h"
#include "CXFontList_standin.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

int32_t CXLayoutContext::room(bool firstLine) const {
    const int32_t r = std::max<int32_t>(1, contentWidth - (leftMargin + rightMargin));
    return firstLine ? std::max<int32_t>(1, r - firstIndent) : r;
}

int32_t CXLayoutContext::tabWidth(int32_t x) const {
    if (tabStops.empty()) return 1;
    for (int32_t stop : tabStops)
        if (stop > x) return stop - x;
    const int32_t last = tabStops.back();
    const int32_t spacing = tabStops.size() > 1 ? last - tabStops[tabStops.size() - 2] : last;
    if (spacing <= 0) return 1;
    const int64_t next = int64_t(last) + int64_t(spacing) * ((int64_t(x) - last) / spacing + 1);
    return int32_t(std::max<int64_t>(1, next - x));
}

// The measuring side of layout: the font of each block and the width of each
// character in it, cached per font for one layout.
struct CXParagraphLayout {
    const CXLayoutContext &context;
    CXParagraph &paragraph;
    std::unordered_map<const CXFont *, std::array<int32_t, 256>> widths;

    CXFont *fontOf(const CXBlock &b) const {
        uint16_t index = 0;
        if (b.getFontIndex(index) && context.blockFont) return context.blockFont(index);
        return context.fieldFont;
    }

    int32_t charWidth(CXFont *font, unsigned char c) {
        auto found = widths.find(font);
        if (found == widths.end()) {
            found = widths.emplace(font, std::array<int32_t, 256>()).first;
            found->second.fill(-1);
        }
        int32_t &w = found->second[c];
        if (w < 0) {
            const char ch = char(c);
            w = context.dc ? context.dc->textWidth(font, &ch, 1) : 0;
        }
        return w;
    }

    // Advance of the character at i when it starts at x.
    int32_t advance(CXBlock *&block, uint32_t i, int32_t x) {
        while (i >= block->getEnd() && listNext(block) != paragraph.blocks) block = listNext(block);
        const unsigned char c = static_cast<unsigned char>(paragraph.text[i]);
        if (c == '\t') return context.tabWidth(x);
        return charWidth(fontOf(*block), c);
    }

    static bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

    // The end of the line that starts at from, with room pixels: a break
    // after white space; a word longer than the line stays whole.
    uint32_t breakLine(uint32_t from, int32_t room) {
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
        if (isWhite(t[i])) {
            while (j < length && isWhite(t[j])) ++j;
            return j;
        }
        while (j > from && !isWhite(t[j - 1])) --j;
        if (j > from) return j;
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
        for (;;) {
            CXFont *font = fontOf(*block);
            int16_t shift = 0;
            block->getShift(shift);
            const int32_t a = font ? font->ascent : 0, d = font ? font->descent : 0;
            const int32_t ascent = a == 0 ? 0 : a * 4 / 3 - d + (shift < 0 ? -shift : 0);
            const int32_t descent = d + (shift > 0 ? shift : 0);
            line.ascent = std::max(line.ascent, ascent);
            line.descent = std::max(line.descent, descent);
            const uint32_t stop = std::min<uint32_t>(block->getEnd(), line.end());
            for (uint32_t i = std::max<uint32_t>(block->getIndex(), line.start); i < stop; ++i)
                x += advance(block, i, x);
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
    do {
        CXLine line;
        line.start = at;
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

std::string CXParagraph::getFormattedText() {
    std::string out(getText());
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].length > 0) out[lines[i].end() - 1] = '\n';
    return out;
}

int32_t CXParagraph::xOfIndex(const CXLayoutContext &context, uint32_t index) {
    if (lines.empty()) return 0;
    index = std::min(index, getLength());
    const CXLine &line = lines[findLine(index)];
    CXParagraphLayout measurer{context, *this, {}};
    CXBlock *block = findBlock(line.start);
    int32_t x = 0;
    for (uint32_t i = line.start; i < index; ++i) x += measurer.advance(block, i, x);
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
        if (floor ? left < w : left * 2 < w) return i;
        at += w;
    }
    // Right of a wrapped line: before its last character, so the caret
    // stays on the line.
    if (&line != &lines.back() && line.length > 0) return line.end() - 1;
    return line.end();
}
