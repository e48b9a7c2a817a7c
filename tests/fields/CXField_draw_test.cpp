// What a field asks of a recording drawing device: only the lines that meet
// the dirty area, each block in its colour, the selection fill and the
// selected characters in the background colour, the found box, the caret,
// border, 3-D border and shadow; and the limits of the scroll offsets.
#include "CXField.h"

#include "CXGlobals.h"
#include "CXParagraph.h"
#include "OpenField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The open field of OpenField.h (116 by 100 at 0,0, showBorder, a border
// of 2, margins 8, one pixel a character, lines 20 high: the first baseline
// is at 23 and a line starts at x 8) in colours: text red, background
// green, hilite blue.
struct DrawnField : OpenField {
    explicit DrawnField(const std::string &text) : OpenField(text.c_str()) {
        dc.depth = 24;
        field.setColorFromText(0, CXTextSpan("255,0,0"));
        field.setColorFromText(1, CXTextSpan("0,255,0"));
        field.setColorFromText(2, CXTextSpan("0,0,255"));
    }
    ~DrawnField() {
        if (selectedField == &field) selectedField = nullptr;
    }
    // What drawing the dirty area asked of the device.
    std::vector<std::string> draw(CXRect dirty = {0, 0, 116, 100}) {
        dc.clear();
        field.draw(dc, dirty);
        return dc.lines;
    }
    // Only the lines that start with prefix.
    std::vector<std::string> drawn(const char *prefix, CXRect dirty = {0, 0, 116, 100}) {
        std::vector<std::string> out;
        for (const std::string &line : draw(dirty))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
};

const std::string RED = "65535,0,0", GREEN = "0,65535,0", BLUE = "0,0,65535";

std::string numbered(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::string("L") + std::to_string(i);
    return text;
}

// The index of the first line equal to what, or -1.
int indexOf(const std::vector<std::string> &lines, const std::string &what) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == what) return int(i);
    return -1;
}

} // namespace

// Only the lines whose band meets the dirty area are drawn, at their
// scrolled baselines; a field of 10,000 lines draws no more than a short one.
TEST(FieldDraw, DrawsOnlyTheLinesThatMeetTheArea) {
    const struct Case {
        const char *what;
        int lines;
        const char *vScroll;
        CXRect dirty;
        std::vector<std::string> texts;
    } cases[] = {
        {"top", 10, "0", {0, 0, 116, 100},
         {"drawText 8,23 L1", "drawText 8,43 L2", "drawText 8,63 L3", "drawText 8,83 L4", "drawText 8,103 L5"}},
        {"scrolled by two lines", 10, "40", {0, 0, 116, 100},
         {"drawText 8,3 L2", "drawText 8,23 L3", "drawText 8,43 L4", "drawText 8,63 L5", "drawText 8,83 L6", "drawText 8,103 L7"}},
        {"scrolled by half a line", 10, "10", {0, 0, 116, 100},
         {"drawText 8,13 L1", "drawText 8,33 L2", "drawText 8,53 L3", "drawText 8,73 L4", "drawText 8,93 L5",
          "drawText 8,113 L6"}},
        {"a band in the middle", 10, "0", {0, 40, 116, 20}, {"drawText 8,43 L2", "drawText 8,63 L3"}},
        {"far down a long field", 10000, "199000", {0, 0, 116, 100},
         {"drawText 8,3 L9950", "drawText 8,23 L9951", "drawText 8,43 L9952", "drawText 8,63 L9953", "drawText 8,83 L9954",
          "drawText 8,103 L9955"}},
        {"outside the text", 10, "0", {120, 0, 10, 10}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawnField f(numbered(c.lines));
        f.set(P_VSCROLL, c.vScroll);
        EXPECT_EQ(f.drawn("drawText", c.dirty), c.texts);
    }
}

// The scroll offsets stay between 0 and the extent of the text less what
// shows; text that fits does not scroll at all.
TEST(FieldDraw, ScrollOffsetsKeepToTheText) {
    const struct Case {
        const char *what;
        std::string text;
        bool dontWrap;
        const char *hScroll, *vScroll;
        int32_t h, v;
    } cases[] = {
        // 10 lines of 20 and margins 16, less 12, less the 96 that show.
        {"ten lines", numbered(10), false, "0", "500", 0, 108},
        {"negative", numbered(10), false, "-5", "-5", 0, 0},
        {"short lines", "abc\ndef", true, "50", "50", 0, 0},
        // 300 wide and margins 16, less 4, less 112.
        {"a long line", std::string(300, 'x'), true, "1000", "0", 200, 0},
        {"within the limits", std::string(300, 'x') + "\n" + numbered(10), true, "150", "100", 150, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawnField f(c.text);
        if (c.dontWrap) f.set(P_DONTWRAP, "true");
        f.set(P_HSCROLL, c.hScroll);
        f.set(P_VSCROLL, c.vScroll);
        EXPECT_EQ(f.field.getHScroll(), c.h);
        EXPECT_EQ(f.field.getVScroll(), c.v);
        // Scrolling by a delta keeps to the same limits.
        f.field.scrollVertically(int16_t(30000), true);
        f.field.scrollHorizontally(int16_t(30000));
        EXPECT_EQ(f.field.getVScroll(), f.field.getMaxVScroll());
        EXPECT_EQ(f.field.getHScroll(), f.field.getMaxHScroll());
        f.field.scrollVertically(int16_t(-30000), true);
        f.field.scrollHorizontally(int16_t(-30000));
        EXPECT_EQ(f.field.getVScroll(), 0);
        EXPECT_EQ(f.field.getHScroll(), 0);
    }
}

// A horizontal scroll moves the text left; characters left of the area are
// not sent to the device.
TEST(FieldDraw, HorizontalScrollMovesTheText) {
    DrawnField f(std::string(40, 'a') + std::string(160, 'b'));
    f.set(P_DONTWRAP, "true");
    f.set(P_HSCROLL, "50");
    // Character i at 2 - 2 - 50 + 8 + i: the first inside the text rect
    // (from x 2) is number 44, a 'b'; the last, at 113, number 155.
    const std::vector<std::string> texts = f.drawn("drawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "drawText 2,23 " + std::string(112, 'b'));
}

// The selection is filled in the hilite colour over each line it covers
// (to the text's edge where it runs on into the next paragraph), and the
// selected characters are drawn in the background colour.
TEST(FieldDraw, SelectionIsFilledAndItsTextDrawnInTheBackgroundColour) {
    const struct Case {
        const char *what;
        uint32_t start, end;
        std::vector<std::string> expected;  // in this order, among what is drawn
    } cases[] = {
        {"inside one line", 6, 11,
         {"setForeground " + BLUE, "fillRect 14,4,5,20", "setForeground " + RED, "drawText 8,23 hello ",
          "setForeground " + GREEN, "drawText 14,23 world", "setForeground " + RED, "drawText 8,43 two"}},
        {"over a line end", 8, 14,
         {"setForeground " + BLUE, "fillRect 16,4,98,20", "drawText 8,23 hello wo", "setForeground " + GREEN,
          "drawText 16,23 rld", "setForeground " + BLUE, "fillRect 2,24,8,20", "setForeground " + GREEN,
          "drawText 8,43 tw", "setForeground " + RED, "drawText 10,43 o"}},
        {"nothing selected", 3, 3, {"setForeground " + RED, "drawText 8,23 hello world", "drawText 8,43 two"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawnField f("hello world\ntwo");
        ASSERT_TRUE(f.field.selectRange(c.start, c.end));
        const std::vector<std::string> lines = f.draw();
        int at = -1;
        for (const std::string &e : c.expected) {
            int next = -1;
            for (size_t i = size_t(at + 1); i < lines.size(); ++i)
                if (lines[i] == e) {
                    next = int(i);
                    break;
                }
            ASSERT_GE(next, 0) << "missing or out of order: " << e << "\n" << f.dc.text();
            at = next;
        }
        const bool filled = indexOf(lines, "setForeground " + BLUE) >= 0;
        EXPECT_EQ(filled, c.start != c.end) << f.dc.text();
    }
}

// A hilited line of a list field is filled across the whole text rect.
TEST(FieldDraw, HilitedListLinesAreFilledEdgeToEdge) {
    DrawnField f("one\ntwo\nthree");
    f.set(P_LISTBEHAVIOR, "true");
    f.set(P_HILITEDLINES, "2");
    const std::vector<std::string> fills = f.drawn("fillRect");
    // The background, then line 2's band.
    EXPECT_EQ(fills, (std::vector<std::string>{"fillRect 2,2,112,96", "fillRect 2,24,112,20"}));
}

// Each block is drawn in its own colour, with its background filled when it
// has one; the found text is framed on every line it touches.
TEST(FieldDraw, BlockColoursAndTheFoundBox) {
    DrawnField f("abc def\nghi");
    ASSERT_EQ(f.field.setRangeProperty(0, P_FORECOLOR, CXTextSpan("0,0,65535"), 4, 7), 1);
    ASSERT_EQ(f.field.setRangeProperty(0, P_BACKCOLOR, CXTextSpan("0,65535,0"), 8, 9), 1);
    f.field.setFound(5, 5);  // "ef", the line end and "gh"
    const std::vector<std::string> lines = f.draw();
    const std::string text = f.dc.text();
    const int blue = indexOf(lines, "drawText 12,23 def");
    ASSERT_GT(blue, 0) << text;
    EXPECT_EQ(lines[size_t(blue) - 1], "setForeground " + BLUE) << text;
    const int imaged = indexOf(lines, "drawImageText 8,43 g");
    ASSERT_GT(imaged, 0) << text;
    EXPECT_NE(indexOf(lines, "drawText 9,43 hi"), -1) << text;
    EXPECT_NE(indexOf(lines, "drawRect 13,4,2,20"), -1) << "ef framed\n" << text;
    EXPECT_NE(indexOf(lines, "drawRect 8,24,2,20"), -1) << "gh framed\n" << text;
    f.field.clearFound();
    EXPECT_TRUE(f.drawn("drawRect").empty());
}

// The caret shows as a line where the caret is, only in a focused,
// editable field without a selection.
TEST(FieldDraw, CaretShowsOnlyInAFocusedEditableField) {
    const struct Case {
        const char *what;
        bool focused, locked;
        uint32_t start, end;
        const char *caret;  // nullptr: none
    } cases[] = {
        {"focused, after 'ab'", true, false, 2, 2, "drawLine 10,3,10,22"},
        {"focused, second line", true, false, 5, 5, "drawLine 9,23,9,42"},
        {"not focused", false, false, 2, 2, nullptr},
        {"locked", true, true, 2, 2, nullptr},
        {"a selection", true, false, 1, 3, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawnField f("abc\nxyz");
        if (c.locked) f.set(P_LOCKTEXT, "true");
        f.field.setState(c.focused, CS_KEY_FOCUS);
        ASSERT_TRUE(f.field.selectRange(c.start, c.end));
        const std::vector<std::string> lines = f.drawn("drawLine");
        if (c.caret) EXPECT_EQ(lines, std::vector<std::string>{c.caret});
        else EXPECT_TRUE(lines.empty()) << f.dc.text();
        f.field.setState(false, CS_KEY_FOCUS);
    }
}

// The frame: a plain border round the text rect, a sunken one with threeD,
// the shadow beside the rect; each narrows the text rect the lines start in.
TEST(FieldDraw, BordersAndShadowFrameTheText) {
    const struct Case {
        const char *what;
        const char *showBorder, *threeD, *shadow;
        CXRect textRect;
        const char *firstText;
    } cases[] = {
        {"no border", "false", "false", "false", {2, 2, 112, 96}, "drawText 8,23 x"},
        {"border", "true", "false", "false", {2, 2, 112, 96}, "drawText 8,23 x"},
        {"3-D border", "true", "true", "false", {2, 2, 112, 96}, "drawText 8,23 x"},
        {"shadow", "true", "false", "true", {2, 2, 108, 92}, "drawText 8,23 x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawnField f("x");
        f.set(P_SHOWBORDER, c.showBorder);
        f.set(P_THREED, c.threeD);
        f.set(P_SHADOW, c.shadow);
        const CXRect r = f.field.getTextRect();
        EXPECT_EQ(r.x, c.textRect.x);
        EXPECT_EQ(r.y, c.textRect.y);
        EXPECT_EQ(r.width, c.textRect.width);
        EXPECT_EQ(r.height, c.textRect.height);
        const std::vector<std::string> lines = f.draw();
        const std::string text = f.dc.text();
        EXPECT_NE(indexOf(lines, c.firstText), -1) << text;
        const bool framed = text.find("fillRects") != std::string::npos || text.find("drawRect") != std::string::npos ||
                            text.find("fillPolygon") != std::string::npos ||
                            text.find("drawSegments") != std::string::npos;
        EXPECT_EQ(framed, std::string(c.showBorder) == "true") << text;
        // With the border off, the background reaches 2 pixels past the text rect.
        const std::string background = std::string(c.showBorder) == "true" ? "fillRect 2,2," : "fillRect 0,0,116,100";
        EXPECT_NE(text.find(background), std::string::npos) << text;
    }
}

// With a fixed line height: ruled lines at the baselines across the margins,
// grid lines under each line and at every tab stop (the last spacing going
// on past the list), in the area only.
TEST(FieldDraw, RuledLinesAndGrids) {
    const struct Case {
        const char *what;
        PropertyCode property;
        std::vector<std::string> lines;
    } cases[] = {
        {"showLines", P_SHOWLINES,
         {"drawLine 6,24,108,24", "drawLine 6,44,108,44", "drawLine 6,64,108,64", "drawLine 6,84,108,84"}},
        {"hGrid", P_HGRID,
         {"drawLine 2,24,113,24", "drawLine 2,44,113,44", "drawLine 2,64,113,64", "drawLine 2,84,113,84"}},
        {"vGrid", P_VGRID,
         {"drawLine 32,2,32,97", "drawLine 52,2,52,97", "drawLine 72,2,72,97", "drawLine 92,2,92,97",
          "drawLine 112,2,112,97"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawnField f("a\nb");
        f.set(P_TABSTOPS, "30,50");
        ASSERT_EQ(f.set(c.property, "true"), 1);
        EXPECT_EQ(f.drawn("drawLine"), c.lines) << f.dc.text();
        f.set(P_FIXEDLINEHEIGHT, "false");
        EXPECT_TRUE(f.drawn("drawLine").empty()) << "only with a fixed line height";
    }
}
