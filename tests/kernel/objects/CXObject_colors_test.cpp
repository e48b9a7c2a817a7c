// The colour and pattern slots of objects: the sparse storage under sets
// and clears in any order, the all-or-nothing list setters, and the
// effective colour drawing asks for along the owners to the device defaults.
#include "CXObject.h"
#include "CXDC.h"

#include "CXControl.h"
#include "CXErrorLog.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXRecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A colour device that records what the object puts into it.
class ColourDC : public CXDC {
public:
    explicit ColourDC(uint16_t depth) : depth(depth) {
        black.pixel = 1;
        white.pixel = 2;
        gray.pixel = 3;
        background.pixel = 4;
    }
    void sameBackgroundAsBlack() { background.pixel = black.pixel; }
    uint16_t getDepth() override { return depth; }
    void setForeground(const CXColor &colour) override { foreground = colour; }
    void setFillStyle(uint16_t style, CXPixmap pattern, int16_t, int16_t) override {
        fillStyle = style;
        tile = pattern;
    }
    void fillRects(const CXRect *rects, uint16_t count) override { filled.assign(rects, rects + count); }

    uint16_t depth;
    CXColor foreground;
    uint16_t fillStyle = 99;
    CXPixmap tile = 0;
    std::vector<CXRect> filled;
};

// The slots as text: "c" colour, "p" pattern, "-" empty, slot 0 first.
std::string slots(const CXObject &o) {
    std::string out;
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS; ++slot) {
        uint16_t index = 0;
        const bool colour = o.findColorIndex(slot, index);
        const bool pattern = o.findPatternIndex(slot, index);
        out += colour && pattern ? '!' : colour ? 'c' : pattern ? 'p' : '-';
    }
    return out;
}

// Every entry lines up with its slot: the red of colour slot k is k + 1.
void expectEntriesInSlotOrder(const CXObject &o) {
    EXPECT_EQ(o.getColorCount(), __builtin_popcount(o.getColorPatternMask() & 0xff));
    EXPECT_EQ(o.getPatternCount(), __builtin_popcount(o.getColorPatternMask() >> 8));
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS; ++slot) {
        uint16_t index = 0;
        if (o.findColorIndex(slot, index)) {
            EXPECT_EQ(o.getColors()[index].red >> 8, slot + 1) << slot;
        }
        if (o.findPatternIndex(slot, index)) {
            EXPECT_EQ(o.getPatternIds()[index], 136u + slot + 1) << slot;
        }
    }
}

std::string number(int n) { return std::to_string(n); }
std::string triple(int n) { return number(n) + ",0,0"; }

class ObjectColors : public ::testing::Test {
protected:
    void SetUp() override {
        saved = execErrors;
        execErrors = &log;
    }
    void TearDown() override { execErrors = saved; }
    CXErrorLog log;
    CXErrorLog *saved = nullptr;
};

TEST_F(ObjectColors, SlotsSetAndClearedInAnyOrderKeepTheirEntriesInSlotOrder) {
    CXObject o;
    // Colours in even slots, patterns in odd ones, set back to front; then
    // every third slot cleared and one slot turned from pattern to colour.
    for (int slot = 7; slot >= 0; --slot) {
        if (slot % 2 == 0) ASSERT_TRUE(o.setColorFromText(uint16_t(slot), triple(slot + 1).c_str()));
        else ASSERT_TRUE(o.setPatternFromText(uint16_t(slot), number(slot + 1).c_str()));
    }
    EXPECT_EQ(slots(o), "cpcpcpcp");
    expectEntriesInSlotOrder(o);
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS; slot += 3) {
        ASSERT_TRUE(o.setColorFromText(slot, ""));
        ASSERT_TRUE(o.setPatternFromText(slot, ""));
    }
    ASSERT_TRUE(o.setColorFromText(5, triple(6).c_str()));
    EXPECT_EQ(slots(o), "-pc-cc-p");
    expectEntriesInSlotOrder(o);
    ASSERT_TRUE(o.setPatternFromText(2, number(3).c_str()));
    EXPECT_EQ(slots(o), "-pp-cc-p");
    expectEntriesInSlotOrder(o);
}

TEST_F(ObjectColors, AFailedSetLeavesEverySlotAsItWas) {
    struct Case {
        const char *what;
        bool (*set)(CXObject &);
        const char *error;
    } cases[] = {
        {"colour", [](CXObject &o) { return o.setColorFromText(3, "no such colour"); }, "309"},
        {"colour of a new slot", [](CXObject &o) { return o.setColorFromText(6, "1,2"); }, "309"},
        {"colour list", [](CXObject &o) { return o.setColorsFromText("blue\n\nnot one"); }, "310"},
        {"pattern", [](CXObject &o) { return o.setPatternFromText(1, "-2"); }, "326"},
        {"pattern list", [](CXObject &o) { return o.setPatternsFromText("7\n\n\nx"); }, "326"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        CXObject o;
        ASSERT_TRUE(o.setColorFromText(3, "4,0,0"));
        ASSERT_TRUE(o.setPatternFromText(1, "2"));
        const uint16_t mask = o.getColorPatternMask();
        EXPECT_FALSE(c.set(o));
        EXPECT_EQ(std::string(log.getText().view()).substr(0, 3), c.error);
        EXPECT_EQ(o.getColorPatternMask(), mask);
        expectEntriesInSlotOrder(o);
    }
}

TEST_F(ObjectColors, ListsSetLineByLineAndNeverPastTheLastSlot) {
    CXObject o;
    ASSERT_TRUE(o.setColorFromText(7, "8,0,0"));
    // Empty lines keep their place; the ninth line and beyond are not read.
    ASSERT_TRUE(o.setPatternsFromText("1\n\n3\n\n\n\n\n8\n9\n10"));
    EXPECT_EQ(slots(o), "p-p----p");
    expectEntriesInSlotOrder(o);
    ASSERT_TRUE(o.setColorsFromText("\n2,0,0\n\n\n5,0,0\n\n\n\n9,0,0"));
    EXPECT_EQ(slots(o), "-c--c---");
    expectEntriesInSlotOrder(o);
    ASSERT_TRUE(o.setPatternsFromText(""));
    ASSERT_TRUE(o.setColorsFromText(""));
    EXPECT_EQ(o.getColorPatternMask(), 0);
}

TEST_F(ObjectColors, TheEffectiveColourComesFromTheOwnersThenTheDeviceDefaults) {
    ColourDC dc(24);
    CXObject owner;
    CXObject o;
    o.setOwner(&owner);
    ASSERT_TRUE(owner.setColorFromText(1, "red"));
    CXColor colour;
    CXPixmap pattern = 0;
    int16_t x = 0, y = 0;
    ASSERT_TRUE(o.getColorOrPattern(1, false, false, dc, colour, pattern, x, y));
    EXPECT_EQ(colour.red, 0xffff);
    EXPECT_EQ(colour.green, 0);
    const struct Case {
        uint16_t slot;
        bool reversed;
        uint32_t pixel;
    } defaults[] = {
        {0, false, 1}, {0, true, 2}, {2, false, 1}, {3, true, 1}, {4, false, 2},
        {4, true, 1},  {5, false, 1}, {5, true, 2}, {6, false, 1}, {7, false, 1},
    };
    for (const Case &c : defaults) {
        ASSERT_TRUE(o.getColorOrPattern(c.slot, c.reversed, false, dc, colour, pattern, x, y));
        EXPECT_EQ(colour.pixel, c.pixel) << c.slot << " " << c.reversed;
    }
    ASSERT_TRUE(owner.setColorFromText(1, ""));
    ASSERT_TRUE(o.getColorOrPattern(1, false, false, dc, colour, pattern, x, y));
    EXPECT_EQ(colour.pixel, 4u);
    // A disabled object draws its text gray unless it has its own colour.
    o.setFlag(true, OF_DISABLED);
    ASSERT_TRUE(o.getColorOrPattern(0, false, false, dc, colour, pattern, x, y));
    EXPECT_EQ(colour.pixel, 3u);
    ASSERT_TRUE(o.setColorFromText(0, "0,0,255"));
    ASSERT_TRUE(o.getColorOrPattern(0, false, false, dc, colour, pattern, x, y));
    EXPECT_EQ(colour.blue, 0xffff);
}

TEST_F(ObjectColors, APatternTilesFromTheObjectsCornerAndHilitingSwapsTheSlots) {
    ColourDC dc(24);
    CXObject o;
    ASSERT_TRUE(o.setPatternFromText(2, "5"));
    CXColor colour;
    CXPixmap pattern = 7;
    int16_t x = 1, y = 1;
    EXPECT_FALSE(o.getColorOrPattern(2, false, false, dc, colour, pattern, x, y));
    EXPECT_EQ(pattern, 0u);  // closed: no pixmap yet
    EXPECT_EQ(x, 0);
    // Hilited, the background is drawn with the hilite slot's pattern; a
    // closed object has no pixmap, so the fill is stippled.
    o.setDrawingColor(dc, 1, true, false);
    EXPECT_EQ(dc.fillStyle, 2);
    o.setDrawingColor(dc, 4, true, false);
    EXPECT_EQ(dc.fillStyle, 0);
    EXPECT_EQ(dc.foreground.pixel, 2u);  // the bottom slot's default reversed: white
}

TEST_F(ObjectColors, AMonochromeForegroundIsMadeToDifferFromTheBackground) {
    ColourDC dc(1);
    CXObject o;
    dc.sameBackgroundAsBlack();
    o.setDrawingColor(dc, 0, false, false);
    EXPECT_NE(dc.foreground.pixel, dc.getBackground().pixel);
}

TEST_F(ObjectColors, ShadowStripsFollowTheSignOfTheOffset) {
    ColourDC dc(24);
    CXObject o;
    o.drawShadow(dc, CXRect{10, 20, 100, 50}, 4);
    ASSERT_EQ(dc.filled.size(), 2u);
    EXPECT_EQ(dc.filled[0], (CXRect{14, 66, 96, 4}));
    EXPECT_EQ(dc.filled[1], (CXRect{106, 24, 4, 46}));
    o.drawShadow(dc, CXRect{10, 20, 100, 50}, -3);
    ASSERT_EQ(dc.filled.size(), 2u);
    EXPECT_EQ(dc.filled[0], (CXRect{10, 20, 97, 3}));
    EXPECT_EQ(dc.filled[1], (CXRect{10, 23, 3, 44}));
}

// An object that answers as a button, for the looks' accent colour.
class ButtonLike : public CXObject {
public:
    ChunkType getType() const override { return CT_BUTTON; }
};

// Sets the look for one test and puts the previous one back.
class LookScope {
public:
    explicit LookScope(uint16_t look) : saved(lookAndFeel) { lookAndFeel = look; }
    ~LookScope() { lookAndFeel = saved; }

private:
    uint16_t saved;
};

std::string rgb(const CXColor &c) { return number(c.red) + "," + number(c.green) + "," + number(c.blue); }

TEST_F(ObjectColors, TheHiliteSlotOfOpaqueObjectsTakesTheLooksHighlightOutsideMotif) {
    ColourDC dc(24);
    CXObject plain;
    ButtonLike button;
    CXObject open;  // not opaque: the look's defaults do not apply
    open.setFlag(false, OF_OPAQUE);
    plain.setFlag(true, OF_OPAQUE);
    button.setFlag(true, OF_OPAQUE);
    const CXNamedColor savedHilite = hiliteColor, savedAccent = accentColor;
    hiliteColor.colour.red = 0x1111;
    accentColor.colour.red = 0x2222;
    auto hilite = [&](CXObject &o, bool lookDefaults) {
        CXColor colour;
        CXPixmap pattern = 0;
        int16_t x = 0, y = 0;
        EXPECT_TRUE(o.getColorOrPattern(2, false, lookDefaults, dc, colour, pattern, x, y));
        return rgb(colour);
    };
    const std::string black = rgb(dc.getBlack());
    {
        LookScope look(3);
        EXPECT_EQ(hilite(plain, true), rgb(hiliteColor.colour));
        EXPECT_EQ(hilite(button, true), rgb(accentColor.colour));
        EXPECT_EQ(hilite(plain, false), black);
        EXPECT_EQ(hilite(open, true), black);
        plain.setFlag(true, OF_DISABLED);
        EXPECT_EQ(hilite(plain, true), black);
        plain.setFlag(false, OF_DISABLED);
        ASSERT_TRUE(plain.setColorFromText(2, "0,255,0"));
        EXPECT_EQ(hilite(plain, true), "0,65535,0") << "an own colour comes first";
    }
    {
        LookScope look(LF_MOTIF);
        EXPECT_EQ(hilite(button, true), black);
    }
    hiliteColor = savedHilite;
    accentColor = savedAccent;
}

// The bevel's calls: each drawing call with the foreground it was drawn in.
std::string bevelCalls(const CXRecordingDC &dc) {
    std::string out, colour;
    for (const std::string &line : dc.lines) {
        if (line.rfind("setForeground ", 0) == 0) colour = line.substr(14);
        else if (line.rfind("draw", 0) == 0) out += (out.empty() ? "" : "\n") + colour + " " + line;
    }
    return out;
}

class BevelTest : public ObjectColors {
protected:
    void SetUp() override {
        ObjectColors::SetUp();
        dc.depth = 24;
        ASSERT_TRUE(o.setColorFromText(4, "255,0,0"));  // top
        ASSERT_TRUE(o.setColorFromText(5, "0,0,255"));  // bottom
    }
    CXRecordingDC dc;
    CXObject o;
};

TEST_F(BevelTest, RingsGoBottomAndRightInTheBottomColourThenTopAndLeftSwappedWhenSunken) {
    LookScope look(LF_MOTIF);
    // 5 by 4 at 0,0: right 4, bottom 3; two rings.
    const std::string lower = "drawSegments 1,3,4,3 4,1,4,3 2,2,3,2 3,2,3,2";
    const std::string upper = "drawSegments 0,0,4,0 0,0,0,3 1,1,3,1 1,1,1,2";
    o.draw3dBorder(dc, CXRect{0, 0, 5, 4}, 0, 2);
    EXPECT_EQ(bevelCalls(dc), "0,0,65535 " + lower + "\n65535,0,0 " + upper);
    dc.clear();
    o.draw3dBorder(dc, CXRect{0, 0, 5, 4}, 3, 2);
    EXPECT_EQ(bevelCalls(dc), "65535,0,0 " + lower + "\n0,0,65535 " + upper);
}

TEST_F(BevelTest, TheWidthIsLimitedToHalfTheHeightAndSomeCallsDrawNothing) {
    const struct Case {
        uint16_t look, style, width;
        size_t rings;  // 0: nothing drawn
    } cases[] = {
        {LF_MOTIF, 0, 9, 4},  // half of 8
        {LF_MOTIF, 1, 1, 1},
        {LF_MOTIF, 0, 0, 0},
        {LF_MOTIF, 4, 1, 0},  // not a bevel style
        {LF_PM, 0, 1, 1},  // bevelled as Motif
        {LF_PM, 2, 2, 2},  // rings, not the two-pixel corners
        {LF_MACINTOSH, 0, 1, 1},  // rings unless the width is 2
        {4, 2, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(number(c.look) + " " + number(c.style) + " " + number(c.width));
        LookScope look(c.look);
        dc.clear();
        o.draw3dBorder(dc, CXRect{10, 10, 20, 8}, c.style, c.width);
        const std::string calls = bevelCalls(dc);
        if (c.rings == 0) {
            EXPECT_EQ(calls, "");
            continue;
        }
        // Two batches, each a colour, the call and two segments per ring,
        // all separated by spaces.
        const size_t segments = size_t(std::count(calls.begin(), calls.end(), ' ')) - 2;
        EXPECT_EQ(segments, 4 * c.rings) << calls;
    }
}

TEST_F(BevelTest, TheTwoPixelBevelOfTheMacintoshAndWindowsLooksColoursEachCorner) {
    o.setFlag(true, OF_OPAQUE);  // the background is the look's white; style 1 uses gray
    const std::string red = "65535,0,0", blue = "0,0,65535", white = "65535,65535,65535",
                      black = rgb(dc.getBlack()), gray = rgb(dc.getGray());
    const std::string points[4] = {"0,4 0,0 4,0", "1,3 1,1 3,1", "1,4 4,4 4,1", "0,5 5,5 5,0"};
    const struct Case {
        uint16_t look, style;
        std::string colours[4];  // outer top-left, inner top-left, inner bottom-right, outer bottom-right
    } cases[] = {
        {LF_MACINTOSH, 0, {red, white, blue, black}},
        {LF_MACINTOSH, 1, {gray, red, blue, black}},
        {LF_MACINTOSH, 2, {blue, black, black, red}},  // the inner bottom-right keeps black
        {LF_MACINTOSH, 3, {black, blue, white, red}},
        {4, 2, {blue, black, white, red}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(number(c.look) + " " + number(c.style));
        LookScope look(c.look);
        dc.clear();
        o.draw3dBorder(dc, CXRect{0, 0, 6, 6}, c.style, 2);
        std::string expected;
        for (int i = 0; i < 4; ++i) expected += (i ? "\n" : "") + c.colours[i] + " drawLines " + points[i];
        EXPECT_EQ(bevelCalls(dc), expected);
    }
}

TEST_F(ObjectColors, PositionRelativeToPlacesEachModeAndKeepsTheSize) {
    const CXRect reference{100, 200, 40, 20};
    const struct Case {
        uint16_t horizontal, vertical;
        int16_t x, y;
    } cases[] = {
        {1, 6, 90, 196}, {2, 7, 100, 200}, {3, 8, 115, 208}, {4, 9, 130, 216}, {5, 10, 140, 220}, {0, 11, 0, 0},
    };
    for (const Case &c : cases) {
        CXObject o;
        o.setRect(CXRect{0, 0, 10, 4});
        o.positionRelativeTo(reference, c.horizontal, c.vertical);
        EXPECT_EQ(o.getRect(), (CXRect{c.x, c.y, 10, 4})) << c.horizontal;
    }
}

}  // namespace
