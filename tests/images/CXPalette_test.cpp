// The colour palette control on a memory screen: the grid by display
// depth, cells tiling the control exactly, a click picking the cell's
// palette colour, selectedColor read and set through the display, the
// messages by tool and button, and the record.
#include "CXPalette.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "../controls/CXButtonCardTest.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Palette index i is the colour (i, 255 - i, 7) at pixel 1000 + i; other
// colours get pixels from 5000 up.
class PaletteScreen : public CXUIDC {
public:
    uint16_t getDepth() override { return depth; }
    void getPaletteColor(uint16_t index, CXColor &c) override {
        c.red = uint16_t(index * 257);
        c.green = uint16_t((255 - index) * 257);
        c.blue = 7 * 257;
        c.flags = 7;
        c.pixel = 1000u + index;
    }
    uint32_t allocColor(CXColor &c) override {
        const uint32_t key = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
        auto found = byColour.find(key);
        c.pixel = found != byColour.end() ? found->second : next++;
        byColour[key] = c.pixel;
        colours[c.pixel] = c;
        ++cells;
        return c.pixel;
    }
    void freeColor(CXColor &) override { --cells; }
    void queryColor(CXColor &c) override {
        if (c.pixel >= 1000 && c.pixel < 1256) {
            getPaletteColor(uint16_t(c.pixel - 1000), c);
        } else if (colours.count(c.pixel)) {
            c = colours[c.pixel];
        }
    }
    uint16_t depth = 8;
    uint32_t next = 5000;
    int cells = 0;
    std::map<uint32_t, uint32_t> byColour;
    std::map<uint32_t, CXColor> colours;
};

struct ScreenScope {
    CXUIDC *saved;
    explicit ScreenScope(CXUIDC *s) : saved(screen) { screen = s; }
    ~ScreenScope() { screen = saved; }
};

// Notes the messages it hears ("mouseDown 1").
struct ListeningPalette : CXColors {
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        for (CXArgNode *p = parameters; p; p = p->getNext())
            line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                           : std::string(p->getText().view()));
        heard += (heard.empty() ? "" : ",") + line;
        return ES_NOT_HANDLED;
    }
    void pointAt(int16_t x, int16_t y) { onMouseMove(x, y); }
    std::string heard;
};

bool set(CXObject &o, PropertyCode code, const char *value) {
    CXEvalContext v;
    v.setText(CXTextSpan(value));
    return o.setProperty(0, code, v, CXTextSpan(), CXTextSpan()) == 1;
}

std::string get(CXObject &o, PropertyCode code) {
    CXEvalContext v;
    if (o.getProperty(0, code, v, CXTextSpan(), false) != 1) return "<failed>";
    v.ensureText();
    return std::string(v.text.view());
}

// The rectangles of the fillRect lines.
std::vector<CXRect> filled(const CXRecordingDC &dc) {
    std::vector<CXRect> out;
    for (const std::string &line : dc.lines) {
        if (line.rfind("fillRect ", 0) != 0) continue;
        CXRect r{};
        int x, y, w, h;
        char comma;
        std::istringstream in(line.substr(9));
        in >> x >> comma >> y >> comma >> w >> comma >> h;
        r.x = int16_t(x);
        r.y = int16_t(y);
        r.width = uint16_t(w);
        r.height = uint16_t(h);
        out.push_back(r);
    }
    return out;
}

// Palettes on an open card of a stack, so that messages reach them.
class Palette : public ButtonCardTest {
protected:
    void TearDown() override {
        card->close();
        for (ListeningPalette *p : placed) {
            card->removeControl(p, false);
            stack->removeControl(p);
            delete p;
        }
        ButtonCardTest::TearDown();
    }
    ListeningPalette &place() {
        ListeningPalette *p = new ListeningPalette;
        p->setId(1100 + uint32_t(placed.size()));
        p->setRect(CXRect{0, 0, 160, 160});
        stack->appendControl(p);
        card->appendControl(p, false);
        card->open();
        placed.push_back(p);
        return *p;
    }
    std::vector<ListeningPalette *> placed;
};

}  // namespace

// The grid follows the display's depth, and the cells tile the area inside
// the border exactly: no gap, no overlap, in palette order.
TEST_F(Palette, CellsTileTheControlByDepth) {
    struct Case {
        uint16_t depth;
        uint16_t columns, rows;
        CXRect rect;
    } cases[] = {
        {1, 2, 1, CXRect{10, 20, 101, 51}}, {2, 2, 2, CXRect{0, 0, 7, 5}},      {4, 4, 4, CXRect{3, 4, 50, 50}},
        {6, 8, 8, CXRect{0, 0, 99, 77}},    {8, 16, 16, CXRect{5, 5, 160, 160}}, {24, 16, 16, CXRect{0, 0, 257, 130}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        PaletteScreen device;
        device.depth = c.depth;
        ScreenScope scope(&device);
        CXColors palette;
        palette.setRect(c.rect);
        ASSERT_TRUE(set(palette, P_BORDERWIDTH, "1"));
        CXRecordingDC dc;
        palette.draw(dc, c.rect);
        const std::vector<CXRect> cells = filled(dc);
        ASSERT_EQ(cells.size(), size_t(c.columns) * c.rows);
        const CXRect inner = rectInset(c.rect, 1);
        uint64_t area = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            area += uint64_t(cells[i].width) * cells[i].height;
            EXPECT_TRUE(rectIsWithin(cells[i], inner)) << i;
            for (size_t j = 0; j < i; ++j) {
                const CXRect overlap = rectIntersect(cells[i], cells[j]);
                ASSERT_TRUE(overlap.width == 0 || overlap.height == 0) << i << " overlaps " << j;
            }
        }
        EXPECT_EQ(area, uint64_t(inner.width) * inner.height);
        // The last cell ends at the inner corner; the first starts at it.
        EXPECT_EQ(cells.front().x, inner.x);
        EXPECT_EQ(cells.front().y, inner.y);
        EXPECT_EQ(rectRight(cells.back()), rectRight(inner));
        EXPECT_EQ(rectBottom(cells.back()), rectBottom(inner));
        // Each cell is filled with its own palette colour, row by row.
        const size_t probe = size_t(c.columns) * c.rows - 1;
        const std::string colour = std::to_string(probe * 257) + "," + std::to_string((255 - probe) * 257) + ",1799";
        size_t fills = 0;
        for (size_t i = 1; i < dc.lines.size(); ++i)
            if (dc.lines[i].rfind("fillRect ", 0) == 0 && fills++ == probe) {
                EXPECT_EQ(dc.lines[i - 1], "setForeground " + colour);
            }
        EXPECT_EQ(fills, cells.size());
    }
}

// A browse click picks the palette colour of the cell under the pointer and
// sends "mouseDown" "1"; the cell is drawn sunken afterwards.
TEST_F(Palette, ClickPicksTheCell) {
    PaletteScreen device;
    ScreenScope scope(&device);
    struct Case {
        int16_t x, y;
        int index;
    } cases[] = {
        {35, 25, 35}, {0, 0, 0}, {159, 159, 255}, {100, 5, 10}, {5, 150, 240},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ListeningPalette &palette = place();
        palette.pointAt(c.x, c.y);
        EXPECT_TRUE(palette.onMouseDown(1));
        EXPECT_FALSE(palette.onMouseDown(1)) << "already pressed";
        EXPECT_TRUE(palette.onMouseUp(1));
        EXPECT_EQ(palette.heard, "mouseDown 1,mouseUp 1");
        EXPECT_EQ(palette.getSelectedColor(), 1000u + uint32_t(c.index));
        EXPECT_EQ(get(palette, P_SELECTEDCOLOR),
                  std::to_string(c.index) + "," + std::to_string(255 - c.index) + ",7");
    }
    // The selected cell gets a bevel the others do not.
    CXColors palette;
    palette.setRect(CXRect{0, 0, 160, 160});
    ASSERT_TRUE(set(palette, P_BORDERWIDTH, "2"));
    CXRecordingDC plain;
    palette.draw(plain, palette.getRect());
    palette.onMouseMove(35, 25);
    palette.onMouseDown(1);
    CXRecordingDC marked;
    palette.draw(marked, palette.getRect());
    EXPECT_GT(marked.lines.size(), plain.lines.size());
}

// Other buttons send their number; the pointer tool selects the control (it
// hears the press and the release as every control does);
// the other tools leave the press alone.
TEST_F(Palette, MessagesByToolAndButton) {
    PaletteScreen device;
    ScreenScope scope(&device);
    struct Case {
        uint32_t tool;
        uint16_t button;
        bool takes;
        const char *heard;
        bool picks;
    } cases[] = {
        {T_BROWSE, 2, true, "mouseDown 2,mouseUp 2", false},
        {T_BROWSE, 3, true, "mouseDown 3,mouseUp 3", false},
        {T_POINTER, 1, true, "mouseDown 1,mouseUp 1", false},
        {T_PENCIL, 1, false, "", false},
        {T_BROWSE, 1, true, "mouseDown 1,mouseUp 1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " " + std::to_string(c.button));
        currentTool = c.tool;
        ListeningPalette &palette = place();
        palette.pointAt(15, 15);
        EXPECT_EQ(palette.onMouseDown(c.button), c.takes);
        palette.onMouseUp(c.button);
        EXPECT_EQ(palette.heard, c.heard);
        EXPECT_EQ(palette.getSelectedColor() != 0, c.picks);
    }
    // The pointer over the palette: taken in browse and pointer, not with
    // a paint tool; outside only while pressed.
    ListeningPalette palette;
    palette.setRect(CXRect{0, 0, 160, 160});
    currentTool = T_BROWSE;
    EXPECT_TRUE(palette.onMouseMove(10, 10));
    EXPECT_FALSE(palette.onMouseMove(300, 10));
    currentTool = T_PENCIL;
    EXPECT_FALSE(palette.onMouseMove(10, 10));
}

// selectedColor set by a script: the pixel the colour was given, the cell
// handed back at once; a text that is no colour is error 103.  A copy
// starts with pixel 0.
TEST_F(Palette, SelectedColorProperty) {
    PaletteScreen device;
    ScreenScope scope(&device);
    CXColors palette;
    struct Case {
        const char *value;
        bool accepted;
        const char *reads;
    } cases[] = {
        {"255,0,0", true, "255,0,0"},
        {"red", true, "255,0,0"},
        {"#0080ff", true, "0,128,255"},
        {"nonsense colour", false, "0,128,255"},
        {"1,2", false, "0,128,255"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(set(palette, P_SELECTEDCOLOR, c.value), c.accepted);
        EXPECT_EQ(get(palette, P_SELECTEDCOLOR), c.reads);
        EXPECT_EQ(device.cells, 0) << "no cell is kept";
    }
    EXPECT_GE(palette.getSelectedColor(), 5000u);
    std::unique_ptr<CXControl> copy(palette.clone(false, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CXColors *>(copy.get())->getSelectedColor(), 0u);
    EXPECT_EQ(copy->getType(), CT_COLOR_PALETTE);
    EXPECT_STREQ(copy->getTypeName(), "colorPalette");
}

// The record: the tag, the object record and the custom property sets;
// selectedColor is not stored.
TEST_F(Palette, RecordRoundTrips) {
    PaletteScreen device;
    ScreenScope scope(&device);
    CXColors palette;
    palette.setName("Swatches");
    palette.setRect(CXRect{4, 5, 64, 32});
    ASSERT_TRUE(set(palette, P_SELECTEDCOLOR, "255,0,0"));
    WrittenBytes out;
    ASSERT_EQ(palette.save(&out.stream), 0);
    std::vector<uint8_t> bytes = out.bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 17);
    bytes.push_back(0);
    CXStream *in = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()) + 1,
                                                 uint32_t(bytes.size() - 1)));
    CXColors loaded;
    ASSERT_EQ(loaded.load(in, "2.3"), 0);
    uint8_t next = 99;
    EXPECT_EQ(streamReadUint8(next, in), 0);
    EXPECT_EQ(next, 0);
    osStreamClose(in);
    EXPECT_EQ(loaded.getName(), "Swatches");
    EXPECT_EQ(loaded.getRect().width, 64);
    EXPECT_EQ(loaded.getSelectedColor(), 0u);
    WrittenBytes again;
    ASSERT_EQ(loaded.save(&again.stream), 0);
    bytes.pop_back();
    EXPECT_EQ(again.bytes(), bytes);
}
