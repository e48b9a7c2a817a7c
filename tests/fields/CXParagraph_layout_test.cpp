// Line layout with fonts whose metrics the test sets, measured through a
// recording drawing device: breaking at white space, long words, trailing
// spaces, tab stops, line heights with shifted text, first-line indent,
// hit testing and the formatted text.
#include "CXParagraph.h"

#include "CXFontList.h"
#include "CXRecordingDC.h"
#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Every character of a font is as wide as the font says, a space as wide
// as spaceWidth; wide characters ('W') twice that.
class MetricsDC : public CXRecordingDC {
public:
    // Keyed by the font's address. textWidth asks count before it reads, so a font without an
    // entry measures 1 per character and gets no entry by being measured.
    std::map<const CXFont *, uint16_t> charWidth;
    uint16_t spaceWidth = 4;
    // The sum is kept in 32 bits but returned in 16, so one call reports at most 65535 pixels.
    // 60000 'W' in the plain font would come back as 720000 mod 65536 = 64640, so a caller has to
    // measure long runs in pieces.
    uint16_t textWidth(CXFont *font, const char *text, uint32_t length) override {
        uint32_t w = 0;
        for (uint32_t i = 0; i < length; ++i) {
            const uint16_t one = charWidth.count(font) ? charWidth[font] : 1;
            w += text[i] == ' ' ? spaceWidth : text[i] == 'W' ? 2 * one : one;
        }
        return uint16_t(w);
    }
};

// The context points at dc and plain, and its blockFont lambda captures this. A Layout must
// therefore stay where it was built: a copy would go on measuring with the device and fonts of the
// first object.
struct Layout {
    MetricsDC dc;
    CXFont plain;   // the field's font: 6 wide, ascent 12, descent 3
    CXFont big;     // font index 1 of blocks: 10 wide, ascent 18, descent 4
    CXLayoutContext context;

    Layout(int32_t width, std::vector<int32_t> stops = {32}) {
        plain.ascent = 12;
        plain.descent = 3;
        big.ascent = 18;
        big.descent = 4;
        dc.charWidth[&plain] = 6;
        dc.charWidth[&big] = 10;
        context.dc = &dc;
        context.fieldFont = &plain;
        // Index 1 gives the big font and every other index the plain one, so the font number
        // stored in a block record decides the metrics in these tests.
        context.blockFont = [this](uint16_t index) { return index == 1 ? &big : &plain; };
        context.tabStops = stops;
        context.contentWidth = width;
    }
};

// The lines of a paragraph laid out in a field of that width, each as its
// text between bars.
std::vector<std::string> linesOf(CXParagraph &p, const CXLayoutContext &context) {
    // The lines describe the last layout, so layout has to run before getLines. Each line gives a
    // start and a length into the paragraph's text, trailing spaces included.
    p.layout(context);
    std::vector<std::string> out;
    const std::string text(p.getText(), p.getLength());
    for (const CXLine &l : p.getLines()) out.push_back("|" + text.substr(l.start, l.length) + "|");
    return out;
}

// The caller owns the result.
CXParagraph *paragraphWith(const std::string &text) {
    CXParagraph *p = new CXParagraph;
    p->setText(CXTextSpan(text.data(), uint32_t(text.size())));
    return p;
}

TEST(ParagraphLayout, WrapsAtWhiteSpaceKeepingLongWordsAndTrailingSpaces) {
    const struct Case {
        const char *what;
        const char *text;
        int32_t width;
        int32_t indent;
        std::vector<std::string> lines;
    } cases[] = {
        // "aaa " is 22 pixels, "aaa bbb" 40.
        {"fits", "aaa bbb", 40, 0, {"|aaa bbb|"}},
        {"one pixel short", "aaa bbb", 39, 0, {"|aaa |", "|bbb|"}},
        {"three lines", "aaa bbb ccc", 30, 0, {"|aaa |", "|bbb |", "|ccc|"}},
        {"a long word stays whole", "aaaaaaaaaa bb", 30, 0, {"|aaaaaaaaaa |", "|bb|"}},
        {"long word after a short one", "a bbbbbbbbbbbb c", 30, 0, {"|a |", "|bbbbbbbbbbbb |", "|c|"}},
        {"spaces stay at the line end", "aaa      bbb", 30, 0, {"|aaa      |", "|bbb|"}},
        {"narrower than the margins: room 1", "ab cd", 0, 0, {"|ab |", "|cd|"}},
        {"the indent narrows the first line", "aaa bbb", 40, 10, {"|aaa |", "|bbb|"}},
        {"no white space at all", "abcdefghij", 30, 0, {"|abcdefghij|"}},
        {"empty", "", 30, 0, {"||"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l(c.width);
        l.context.firstIndent = c.indent;
        std::unique_ptr<CXParagraph> p(paragraphWith(c.text));
        EXPECT_EQ(linesOf(*p, l.context), c.lines);
    }
}

TEST(ParagraphLayout, UnwrappedTextIsOneLineAsWideAsItsText) {
    Layout l(10);
    // With wrapping off the 10 pixels of the field do not matter. The width comes from the text: 9
    // letters of 6 and 2 spaces of 4, which is 62.
    l.context.wrap = false;
    std::unique_ptr<CXParagraph> p(paragraphWith("aaa bbb ccc"));
    EXPECT_EQ(linesOf(*p, l.context), std::vector<std::string>{"|aaa bbb ccc|"});
    EXPECT_EQ(p->getWidth(), 9 * 6 + 2 * 4);
}

TEST(ParagraphLayout, TabsAdvanceToTheNextStop) {
    // A position that lies exactly on a stop goes on to the following one, so a tab there is a
    // full step wide and not 0. Past the last of {50, 100} the next stop is 150, which leaves 20
    // from 130. With the single stop 32, the next one after 100004 is 3126 * 32 = 100032, hence
    // 28.
    const struct Case {
        std::vector<int32_t> stops;
        int32_t x;
        int32_t width;
    } cases[] = {
        {{50, 100}, 130, 20},   // past the last stop, at the spacing of the last two
        {{50, 100}, 0, 50},     {{50, 100}, 50, 50},   {{50, 100}, 99, 1},
        {{32}, 0, 32},          {{32}, 32, 32},        {{32}, 40, 24},   // a single stop repeats
        {{32}, 100004, 28},     // far along a long line: no 16-bit wrap
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        Layout l(1000, c.stops);
        EXPECT_EQ(l.context.tabWidth(c.x), c.width);
    }
    // Measured from the line start: "ab" is 12 pixels, the tab reaches 50.
    Layout l(1000, {50, 100});
    std::unique_ptr<CXParagraph> p(paragraphWith("ab\tc"));
    p->layout(l.context);
    // The device would measure the tab as an ordinary 6 pixel character, so the width has to come
    // from the context's stops: 12 for "ab", 38 for the tab, 6 for "c". Index 3 is the "c",
    // directly behind the tab.
    EXPECT_EQ(p->getWidth(), 50 + 6);
    EXPECT_EQ(p->xOfIndex(l.context, 3), 50);
}

TEST(ParagraphLayout, LineMetricsTakeTheLargestBlockAndTheShift) {
    Layout l(1000);
    // plain: ascent part 12*4/3 - 3 = 13, descent 3; big: 24 - 4 = 20, descent 4.
    const struct Case {
        // A negative shift raises the text and adds to the ascent, 13 + 5 = 18, while the descent
        // stays 3. A positive one lowers it and adds to the descent, 3 + 2 = 5, while the ascent
        // stays 13. Where fonts are mixed, ascent and descent are the largest of the blocks and
        // the widths add up, 20 + 12 = 32.
        const char *what;
        Bytes blocks;
        int32_t ascent, descent, width;
    } cases[] = {
        {"plain", "", 13, 3, 4 * 6},
        {"a big block", blockRecord(0x8, u16(1), 0, 2) + blockRecord(0, "", 2, 2), 20, 4, 2 * 10 + 2 * 6},
        {"raised by 5", blockRecord(0x10000, u16(uint16_t(-5)), 0, 4), 18, 3, 4 * 6},
        {"lowered by 2", blockRecord(0x10000, u16(2), 0, 4), 13, 5, 4 * 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXParagraph p;
        // The last byte belongs to whatever record follows the paragraph, so the load meets the
        // end of the blocks as it would inside a file.
        const Bytes record = str2("abcd") + c.blocks + u8(4);
        CXStream *s = memoryStream(record);
        ASSERT_EQ(p.load(s, "2.3"), 0);
        osStreamClose(s);
        p.layout(l.context);
        int32_t w = 0, a = 0, d = 0;
        p.getMaxLineMetrics(w, a, d);
        EXPECT_EQ(a, c.ascent);
        EXPECT_EQ(d, c.descent);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(p.getHeight(0), c.ascent + c.descent);
        // A height other than 0 replaces the natural one in both directions: the plain line grows
        // from 16 to 20, the one with the big block shrinks from 24 to 20.
        EXPECT_EQ(p.getHeight(20), 20);
    }
}

TEST(ParagraphLayout, HitTestingAndFormattedText) {
    Layout l(30);
    std::unique_ptr<CXParagraph> p(paragraphWith("aaa bbb ccc"));
    ASSERT_EQ(linesOf(*p, l.context).size(), 3u);
    const struct Case {
        uint32_t line;
        int32_t x;
        bool floor;
        uint32_t index;
    } cases[] = {
        {0, 0, false, 0},  {0, 2, false, 0},  {0, 3, false, 1}, {0, 5, true, 0},  {0, 6, true, 1},
        // Right of a wrapped line: before its last character; on the last
        // line, the end.
        {0, 500, false, 3}, {1, 500, true, 7}, {2, 500, false, 11}, {2, 13, false, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "," + std::to_string(c.x));
        EXPECT_EQ(p->indexAtX(l.context, c.line, c.x, c.floor), c.index);
    }
    EXPECT_EQ(p->findLine(4), 1u);
    EXPECT_EQ(p->findLine(99), 2u);
    EXPECT_EQ(p->xOfIndex(l.context, 6), 12);
    // The space at which a line wrapped is replaced by the line feed, not kept in front of it.
    EXPECT_EQ(p->getFormattedText(), "aaa\nbbb\nccc");
}

TEST(ParagraphLayout, ChangedLinesAreMarkedForRedrawing) {
    Layout l(30);
    std::unique_ptr<CXParagraph> p(paragraphWith("aaa bbb"));
    p->layout(l.context);
    // A first layout marks the full width of every line. The lower bound of 1 matters for a line
    // without width, which would otherwise look unchanged.
    for (const CXLine &line : p->getLines()) EXPECT_EQ(line.dirty, std::max<int32_t>(1, line.width));
    p->setCaret(7);
    p->insertText(CXTextSpan("b"));
    p->layout(l.context);
    ASSERT_EQ(p->getLines().size(), 2u);
    EXPECT_EQ(p->getLines()[1].dirty, 24) << "the wider of old and new";
}

TEST(ParagraphLayout, VeryLongLinesKeepTheirWidthIn32Bits) {
    Layout l(100);
    l.context.wrap = false;
    // The width passes 16 bits, 60000 * 12 = 720000, while the device returns 16-bit widths, so
    // the total has to be summed in a wider type.
    std::unique_ptr<CXParagraph> p(paragraphWith(std::string(60000, 'W')));
    p->layout(l.context);
    EXPECT_EQ(p->getWidth(), 60000 * 12);
}

}  // namespace

namespace {

// "aaa bbb ccc" in 30 pixels: lines "aaa " and "bbb " 22 wide, "ccc" 18;
// lines 16 high (13 above the baseline, 3 below).
struct ThreeLines : Layout {
    std::unique_ptr<CXParagraph> p{paragraphWith("aaa bbb ccc")};
    ThreeLines() : Layout(30) { p->layout(context); }
};

TEST(ParagraphPositions, LinesStartWhereTheAlignmentPutsThem) {
    // Alignment shares out the room the line leaves in 30 pixels, and the trailing space counts as
    // part of the line. For 0x200 half of it lies to the left, (30 - 22) / 2 = 4 and (30 - 18) / 2
    // = 6; for 0x400 all of it does, 8 and 12.
    const struct Case {
        uint32_t align;
        int32_t indent;
        uint32_t line;
        int32_t x;
    } cases[] = {
        {0, 0, 0, 0},       {0, 5, 0, 5},       {0, 5, 1, 0},        // the indent is the first line's
        {0x200, 0, 0, 4},   {0x200, 0, 2, 6},   {0x400, 0, 0, 8},   {0x400, 0, 2, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " line " + std::to_string(c.line));
        ThreeLines t;
        // Set after the layout, so the line breaks stay those of the unindented text and getLineX
        // has to read alignment and indent from the context it is given.
        t.context.align = c.align;
        t.context.firstIndent = c.indent;
        EXPECT_EQ(t.p->getLineX(t.context, c.line), c.x);
    }
}

TEST(ParagraphPositions, CaretPointsAndHeights) {
    const struct Case {
        uint32_t caret;
        int32_t fixed;
        CXRect32 caretRect;
        int32_t pointX, pointY, heightTo;
    } cases[] = {
        {0, 0, {0, 0, 1, 14}, 0, 1, 17},
        {5, 0, {6, 16, 1, 14}, 6, 17, 33},
        {4, 0, {0, 16, 1, 14}, 0, 17, 33},   // a line's end is the next line's start
        {11, 0, {18, 32, 1, 14}, 18, 33, 49},
        {5, 20, {6, 20, 1, 18}, 6, 21, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.caret) + " fixed " + std::to_string(c.fixed));
        ThreeLines t;
        t.context.fixedHeight = c.fixed;
        t.p->setCaret(c.caret);
        const CXRect32 r = t.p->getCaretRect(t.context);
        EXPECT_EQ(std::vector<int32_t>({r.x, r.y, r.width, r.height}),
                  std::vector<int32_t>({c.caretRect.x, c.caretRect.y, c.caretRect.width, c.caretRect.height}));
        int32_t x = 0, y = 0;
        t.p->getPointOfIndex(t.context, c.caret, x, y);
        EXPECT_EQ(x, c.pointX);
        EXPECT_EQ(y, c.pointY);
        EXPECT_EQ(t.p->getHeightTo(t.context, c.caret), c.heightTo);
    }
}

TEST(ParagraphPositions, RangeExtentsLeaveOutSpacesAtLineEnds) {
    const struct Case {
        uint32_t start, end;
        int32_t left, right;
    } cases[] = {
        {1, 6, 0, 18}, {0, 3, 0, 18}, {0, 4, 0, 18}, {5, 6, 6, 12}, {8, 11, 0, 18}, {2, 2, 12, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        ThreeLines t;
        // Neither value is a possible result here, so an output that was not written shows up.
        int32_t left = -1, right = -1;
        t.p->getRangeExtent(t.context, c.start, c.end, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(ParagraphPositions, PointsHitCharactersAndWords) {
    // A hit returns the half-open range of the character or word under the point: x 7 lies in the
    // second "a", 6 to 12, hence 1 to 2. White space is no word, so x 19 misses in word mode. A y
    // below the last line counts as that line, while an x outside the line misses.
    const struct Case {
        const char *text;
        int32_t x, y;
        bool wordMode;
        bool hit;
        uint32_t start, end;
    } cases[] = {
        {"aaa bbb ccc", 7, 0, false, true, 1, 2},  {"aaa bbb ccc", 7, 0, true, true, 0, 3},
        {"aaa bbb ccc", 19, 0, true, false, 0, 0}, // white space
        {"aaa bbb ccc", 25, 0, false, false, 0, 0}, // past the line's end
        {"aaa bbb ccc", -1, 0, false, false, 0, 0},
        {"aaa bbb ccc", 2, 100, true, true, 8, 11}, // below the lines: the last
        {"aaa bbb ccc", 2, 17, true, true, 4, 7},
        {"ab, cd", 13, 0, true, true, 2, 3},        // punctuation stands alone
        {"it's x", 2, 0, true, true, 0, 4},         // the apostrophe is a word character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Layout l(30);
        std::unique_ptr<CXParagraph> p(paragraphWith(c.text));
        p->layout(l.context);
        uint32_t start = 99, end = 99;
        EXPECT_EQ(p->indexAtPoint(l.context, c.x, c.y, c.wordMode, start, end), c.hit);
        // On a miss the range is not compared, so the zeros in those rows expect nothing.
        if (c.hit) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(ParagraphPositions, MarkingLinesForRedrawing) {
    ThreeLines t;
    t.p->clearDirty();
    t.p->markRangeDirty(5, 9);
    std::vector<int32_t> dirty;
    for (const CXLine &l : t.p->getLines()) dirty.push_back(l.dirty);
    EXPECT_EQ(dirty, (std::vector<int32_t>{0, 22, 18}));
}

}  // namespace
