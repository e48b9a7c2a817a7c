// One laid-out line of a paragraph, and what laying a paragraph out needs to
// know of its field.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CXBlock;
class CXDC;
class CXFont;

// A line holds the characters [start, start + length) of its paragraph.
// Lines keep character ranges rather than block pointers, so that blocks
// may be split, merged and recoloured under them without leaving lines
// pointing at freed blocks.
struct CXLine {
    uint32_t start = 0;
    uint32_t length = 0;
    int32_t width = 0;     // pixels; 32 bits, a long line passes 65535
    int32_t ascent = 0;    // the largest block ascent part on the line
    int32_t descent = 0;   // the largest block descent part
    int32_t dirty = 0;     // 0: need not be redrawn, else the width to redraw
    uint32_t end() const { return start + length; }
    int32_t height() const { return ascent + descent; }
};

// What a field gives the layout of its paragraphs.
struct CXLayoutContext {
    CXDC *dc = nullptr;
    CXFont *fieldFont = nullptr;                   // for blocks without a font
    std::function<CXFont *(uint16_t)> blockFont;   // a block font by font index
    std::vector<int32_t> tabStops;                 // increasing, at least one
    int32_t contentWidth = 0;
    int32_t leftMargin = 0;
    int32_t rightMargin = 0;
    int32_t firstIndent = 0;
    bool wrap = true;
    uint32_t align = 0;        // 0 left, 0x200 center, 0x400 right
    int32_t fixedHeight = 0;   // every line this tall when not 0
    int32_t fixedAscent = 0;   // with fixedHeight: the baseline's offset
    // A line's height: the fixed one, else its ascent and descent.
    int32_t lineHeight(const CXLine &line) const { return fixedHeight > 0 ? fixedHeight : line.height(); }
    // The room of a line: max(1, content width - margins), less the indent
    // on a paragraph's first line.
    int32_t room(bool firstLine) const;
    // Distance from x to the next tab stop, at least 1.
    int32_t tabWidth(int32_t x) const;
    // The font of a block's text: its own, else the field's.
    CXFont *fontOf(const CXBlock &block) const;
};

// Widths of single characters, measured through a device once per font
// and character (0 without a device).
class CXCharWidths {
public:
    int32_t get(CXDC *dc, CXFont *font, unsigned char c);

private:
    std::unordered_map<const CXFont *, std::array<int32_t, 256>> widths;
};
