// The colour and pattern slots of objects: the sparse storage under sets
// and clears in any order, the all-or-nothing list setters, and the
// effective colour drawing asks for along the owners to the device defaults.
#include "CXObject.h"
#include "CXDC.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"

#include <gtest/gtest.h>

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
