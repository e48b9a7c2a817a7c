// The control base's services for scrolling and the looks: the strip a
// shift uncovers, arrow glyphs in each look, and the shared colours.
#include "CXControl.h"

#include "CXButton.h"
#include "CXGlobals.h"
#include "CXRecordingDC.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string rectText(const CXRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// The lines of the recording whose call is one of the kinds.
std::vector<std::string> only(const CXRecordingDC &dc, const std::vector<std::string> &kinds) {
    std::vector<std::string> kept;
    for (const std::string &line : dc.lines)
        for (const std::string &kind : kinds)
            if (line.compare(0, kind.size() + 1, kind + " ") == 0) kept.push_back(line);
    return kept;
}

struct LookGuard {
    explicit LookGuard(uint16_t look) : saved(lookAndFeel) { lookAndFeel = look; }
    ~LookGuard() { lookAndFeel = saved; }
    uint16_t saved;
};

// A display that hands out system colours when asked and notes what the
// shared colours make of it.
class ColourDisplay : public CXUIDC {
public:
    const CXColor *getSystemColors() override { return system.empty() ? nullptr : system.data(); }
    uint32_t allocColor(CXColor &colour) override {
        allocated.push_back(colour.red);
        return uint32_t(100 + allocated.size());
    }
    void freeColor(CXColor &colour) override { freed.push_back(colour.pixel); }
    CXPixmap createStipple(uint16_t width, uint16_t height, const uint32_t *bits) override {
        stipples.push_back(std::to_string(width) + "x" + std::to_string(height));
        for (uint16_t i = 0; i < height; ++i) rows.push_back(bits[i]);
        return 77;
    }
    std::vector<CXColor> system;
    std::vector<uint16_t> allocated;
    std::vector<uint32_t> freed;
    std::vector<std::string> stipples;
    std::vector<uint32_t> rows;
};

}  // namespace

// The strip a shift uncovers: at the leading edge for a negative delta, at
// the trailing edge for a positive one, kept on the card.
TEST(CXControlScroll, UncoveredStrips) {
    struct Case {
        CXRect area;
        int16_t delta;
        bool vertical;
        int32_t limit;
        const char *strip;
    } cases[] = {
        {{10, 20, 200, 100}, -10, false, 640, "10,20,10,100"},
        {{10, 20, 200, 100}, 10, false, 640, "200,20,10,100"},
        {{10, 20, 200, 100}, 10, true, 480, "10,110,200,10"},
        {{10, 20, 200, 100}, -25, true, 480, "10,20,200,25"},
        // Past the card's right edge the strip stops at the edge.
        {{500, 0, 200, 50}, 30, false, 640, "670,0,0,50"},
        {{500, 0, 200, 50}, 100, false, 640, "600,0,40,50"},
        // Left of the window nothing is drawn.
        {{-30, 0, 100, 50}, -40, false, 640, "0,0,10,50"},
        {{0, 0, 100, 50}, 0, false, 640, "0,0,0,50"},
        // A shift past the whole area uncovers all of it, no more.
        {{0, 0, 100, 50}, -300, false, 640, "0,0,100,50"},
        {{0, 0, 100, 50}, 32767, true, 480, "0,0,100,50"},
        {{0, 0, 100, 50}, -32768, true, 480, "0,0,100,50"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectText(CXControl::uncoveredStrip(c.area, c.delta, c.vertical, c.limit)), c.strip)
            << rectText(c.area) << " by " << c.delta << (c.vertical ? " vertically" : "");
}

// Arrow geometry in each look: the five-point outline of the Macintosh and
// Windows 95 looks (odd bases with a flat two-pixel apex), the Motif
// triangle, nothing in the Presentation Manager look.
TEST(CXControlScroll, ArrowsInEachLook) {
    struct Case {
        const char *name;
        uint16_t look;
        int16_t x, y;
        uint16_t size, direction;
        bool boxed, pressed;
        std::vector<std::string> drawn;
    } cases[] = {
        {"w95 down", 4, 0, 0, 16, CX_ARROW_DOWN, false, false,
         {"fillPolygon 4,5 10,5 7,8 7,8 4,5", "drawLines 4,5 10,5 7,8 7,8 4,5"}},
        {"w95 up", 4, 0, 0, 16, CX_ARROW_UP, false, false,
         {"fillPolygon 4,8 10,8 7,5 7,5 4,8", "drawLines 4,8 10,8 7,5 7,5 4,8"}},
        {"w95 pressed is not shifted", 4, 0, 0, 16, CX_ARROW_DOWN, false, true,
         {"fillPolygon 5,6 11,6 8,9 8,9 5,6", "drawLines 5,6 11,6 8,9 8,9 5,6"}},
        {"w95 left", 4, 100, 50, 16, CX_ARROW_LEFT, false, false,
         {"fillPolygon 108,54 108,60 105,57 105,57 108,54", "drawLines 108,54 108,60 105,57 105,57 108,54"}},
        {"mac right, odd base", LF_MACINTOSH, 10, 20, 15, CX_ARROW_RIGHT, false, false,
         {"fillPolygon 16,24 16,31 19,28 19,27 16,24", "drawLines 16,24 16,31 19,28 19,27 16,24"}},
        {"w95 boxed pressed: plain border", 4, 0, 0, 16, CX_ARROW_DOWN, true, true,
         {"fillRect 0,0,16,16", "fillPolygon 5,6 11,6 8,9 8,9 5,6", "drawLines 5,6 11,6 8,9 8,9 5,6",
          "drawRect 0,0,15,15"}},
        {"too small for a triangle", 4, 0, 0, 4, CX_ARROW_DOWN, false, false, {}},
        {"motif up", LF_MOTIF, 0, 0, 12, CX_ARROW_UP, false, false, {"fillPolygon 6,1 11,10 1,10"}},
        {"motif right", LF_MOTIF, 0, 0, 12, CX_ARROW_RIGHT, true, false, {"fillPolygon 11,6 1,1 1,11"}},
        {"presentation manager", LF_PM, 0, 0, 16, CX_ARROW_DOWN, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LookGuard look(c.look);
        CXButton button;
        CXRecordingDC dc;
        button.drawArrow(dc, c.x, c.y, c.size, c.direction, c.boxed, c.pressed);
        if (c.look == LF_MOTIF) {
            EXPECT_EQ(only(dc, {"fillPolygon"}), c.drawn);
            // Outlined twice: each time two sides in one colour, one in the other.
            EXPECT_EQ(only(dc, {"drawLines"}).size(), 2u);
            EXPECT_EQ(only(dc, {"drawLine"}).size(), 2u);
        } else {
            EXPECT_EQ(only(dc, {"fillPolygon", "drawLines", "fillRect", "drawRect"}), c.drawn);
        }
        if (c.look == LF_PM) {
            EXPECT_TRUE(dc.lines.empty());
        }
    }
}

// An opaque arrow is black, or gray when the control is disabled; a
// transparent one takes the control's foreground colour.
TEST(CXControlScroll, ArrowColours) {
    LookGuard look(4);
    CXRecordingDC reference;
    const auto colour = [](const CXColor &c) {
        return "setForeground " + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    };
    struct Case {
        uint32_t flags;
        std::string foreground;
    } cases[] = {
        {OF_OPAQUE, colour(reference.getBlack())},
        {OF_OPAQUE | OF_DISABLED, colour(reference.getGray())},
    };
    for (const Case &c : cases) {
        CXButton button;
        button.setFlag(false, OF_OPAQUE | OF_DISABLED);
        button.setFlag(true, c.flags);
        CXRecordingDC dc;
        button.drawArrow(dc, 0, 0, 16, CX_ARROW_DOWN, false, false);
        const std::vector<std::string> set = only(dc, {"setForeground"});
        ASSERT_FALSE(set.empty());
        EXPECT_EQ(set.back(), c.foreground) << c.flags;
    }
}

// The shared colours: the defaults, or the display's system colours in
// entries 1 to 5; all seven allocated from the last; one stipple of
// alternating rows, made once; the seven freed again.
TEST(CXControlScroll, SharedColours) {
    ColourDisplay display;
    CXUIDC *savedScreen = screen;
    screen = &display;
    const CXPixmap savedStipple = controlStipple;
    controlStipple = 0;
    CXControl::allocateDefaultColors();
    EXPECT_EQ(display.allocated, (std::vector<uint16_t>{0xe8e8, 0x0000, 0x3333, 0x6666, 0x9999, 0xcccc, 0x7070}));
    EXPECT_EQ(controlColors[0].pixel, 107u);
    EXPECT_EQ(controlColors[6].pixel, 101u);
    EXPECT_EQ(controlColors[2].blue, 0xffff);
    EXPECT_EQ(display.stipples, std::vector<std::string>{"32x8"});
    EXPECT_EQ(display.rows, (std::vector<uint32_t>{0x88888888, 0x22222222, 0x88888888, 0x22222222, 0x88888888,
                                                    0x22222222, 0x88888888, 0x22222222}));
    EXPECT_EQ(controlStipple, 77u);

    // The look changes: the system colours replace entries 1 to 5 only, and
    // the stipple is kept.
    for (uint16_t i = 1; i <= 5; ++i) {
        CXColor c;
        c.red = uint16_t(i * 0x1000);
        display.system.push_back(c);
    }
    display.allocated.clear();
    CXControl::allocateDefaultColors();
    EXPECT_EQ(display.allocated, (std::vector<uint16_t>{0xe8e8, 0x5000, 0x4000, 0x3000, 0x2000, 0x1000, 0x7070}));
    EXPECT_EQ(display.stipples.size(), 1u);
    CXControl::freeDefaultColors();
    EXPECT_EQ(display.freed, (std::vector<uint32_t>{107, 106, 105, 104, 103, 102, 101}));

    screen = savedScreen;
    controlStipple = savedStipple;
}
