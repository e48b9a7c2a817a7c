// The magnifier on a memory screen: the "Magnify" stack sized from the
// image, the area kept inside the image, the enlarged view drawn from only
// the pixels it needs at every depth, the pointer mapped back onto the
// image, the crawling frame, the tick that ends magnifying when the tool
// changes, and the record.
#include "CXMagnifier.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"
#include "CXReset.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A memory screen whose pictures read back at any position hold
// value(x, y) cut to the depth, and which keeps every picture put.
class MagnifyScreen : public CXUIDC {
public:
    ~MagnifyScreen() override {
        for (Put &p : puts) destroyImage(p.image);
    }
    uint16_t getDepth() override { return depth; }
    static uint32_t value(int x, int y) { return uint32_t(x * 7 + y * 31 + 5); }
    CXDeviceImage *getImage(CXDrawable, int16_t x, int16_t y, uint16_t w, uint16_t h) override {
        reads.push_back(CXRect{x, y, w, h});
        CXDeviceImage *image = createImage(depth, w, h, true, 0, false, true);
        const uint32_t cut = depth >= 32 ? 0xffffffffu : (1u << depth) - 1;
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) setPixel(image, u, v, value(x + u, y + v) & cut);
        return image;
    }
    void putImage(CXDeviceImage *image, int16_t, int16_t, int16_t dx, int16_t dy, uint16_t w, uint16_t h) override {
        puts.push_back({copyImage(image, false), CXRect{dx, dy, w, h}});
    }
    // The test writes pixels the way the device's own images lay them out.
    void setPixel(CXDeviceImage *image, int x, int y, uint32_t v) {
        uint8_t *row = image->data + size_t(y) * image->bytesPerLine;
        const unsigned bpp = image->bitsPerPixel;
        if (bpp < 8) {
            const bool msb = (bpp == 1 ? image->bitOrder : image->byteOrder) == CXDeviceImage::MSB_FIRST;
            const unsigned bit = unsigned(x) * bpp;
            const unsigned shift = msb ? 8 - bpp - bit % 8 : bit % 8;
            row[bit / 8] = uint8_t((row[bit / 8] & ~(((1u << bpp) - 1) << shift)) | (v << shift));
            return;
        }
        const unsigned n = bpp / 8;
        const bool msb = image->byteOrder == CXDeviceImage::MSB_FIRST;
        for (unsigned b = 0; b < n; ++b) row[size_t(x) * n + (msb ? b : n - 1 - b)] = uint8_t(v >> (bpp - 8 - 8 * b));
    }
    // The reverse of setPixel.
    static uint32_t pixelAt(const CXDeviceImage *image, int x, int y) {
        const uint8_t *row = image->data + size_t(y) * image->bytesPerLine;
        const unsigned bpp = image->bitsPerPixel;
        if (bpp < 8) {
            const bool msb = (bpp == 1 ? image->bitOrder : image->byteOrder) == CXDeviceImage::MSB_FIRST;
            const unsigned bit = unsigned(x) * bpp;
            const unsigned shift = msb ? 8 - bpp - bit % 8 : bit % 8;
            return (row[bit / 8] >> shift) & ((1u << bpp) - 1);
        }
        const unsigned n = bpp / 8;
        const bool msb = image->byteOrder == CXDeviceImage::MSB_FIRST;
        uint32_t v = 0;
        for (unsigned b = 0; b < n; ++b) v = v << 8 | row[size_t(x) * n + (msb ? b : n - 1 - b)];
        return v;
    }
    struct Put {
        CXDeviceImage *image;
        CXRect at;
    };
    uint16_t depth = 8;
    std::vector<CXRect> reads;
    std::vector<Put> puts;
};

struct ScreenScope {
    CXUIDC *saved;
    explicit ScreenScope(CXUIDC *s) : saved(screen) { screen = s; }
    ~ScreenScope() { screen = saved; }
};

class Magnifier : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        savedScreen = screen;
        screen = &device;
        dispatcher = new CXDispatch;
        noUiMode = true;
        stack = addStack("Paint", 400, 300);
        card = stack->getCurrentCard();
        magnify = addStack(magnifyStackName, 256, 256);
        view = new CXMagnify;
        view->setId(2001);
        view->setRect(CXRect{0, 0, 800, 800});
        magnify->appendControl(view);
        magnify->getCurrentCard()->appendControl(view, false);
        image = new CXImage;
        image->setId(1010);
        image->setRect(CXRect{10, 30, 100, 20});
        stack->appendControl(image);
        card->appendControl(image, false);
        card->open();
        savedTool = currentTool;
        currentTool = T_BROWSE;
        modifierState = 0;
        magnifyFactor = 8;
    }
    void TearDown() override {
        if (magnifiedImage) magnifiedImage->stopMagnify(true);
        card->close();
        delete dispatcher;
        dispatcher = nullptr;
        defaultStack = nullptr;
        noUiMode = false;
        currentTool = savedTool;
        modifierState = 0;
        screen = savedScreen;
        ScriptTest::TearDown();
    }
    CXStack *addStack(const char *name, uint16_t w, uint16_t h) {
        CXStack *s = new CXStack;
        s->setName(name);
        s->setOwner(dispatcher);
        dispatcher->addStack(s);
        CXCard *c = new CXCard;
        c->setId(uint32_t(1002 + ++stacksMade));
        s->addCard(c);
        c->setSize(w, h);
        s->setRect(CXRect{0, 0, w, h});
        if (!defaultStack) defaultStack = s;
        return s;
    }
    bool set(CXObject *o, PropertyCode code, const char *value) {
        CXEvalContext v;
        v.setText(CXTextSpan(value));
        return o->setProperty(0, code, v, CXTextSpan(), CXTextSpan()) == 1;
    }
    std::string get(CXObject *o, PropertyCode code) {
        CXEvalContext v;
        if (o->getProperty(0, code, v, CXTextSpan(), false) != 1) return "<failed>";
        v.ensureText();
        return std::string(v.text.view());
    }

    MagnifyScreen device;
    CXUIDC *savedScreen = nullptr;
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    CXStack *magnify = nullptr;
    CXMagnify *view = nullptr;
    CXImage *image = nullptr;
    uint32_t savedTool = 0;
    uint32_t stacksMade = 0;
};

std::string str(const CXRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

}  // namespace

// The stack is sized from the image (at most 32 image pixels each way),
// and the area, centred where asked, never leaves the image.
TEST_F(Magnifier, StartSizesTheStackAndKeepsTheAreaInside) {
    struct Case {
        int16_t x, y;      // the centre asked for, image coordinates
        const char *area;  // the magnified area
    } cases[] = {
        {50, 10, "34,0,32,20"},
        {0, 0, "0,0,32,20"},
        {99, 19, "68,0,32,20"},
        {-40, 300, "0,0,32,20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        image->startMagnify(c.x, c.y);
        ASSERT_EQ(magnifiedImage, image);
        EXPECT_EQ(get(image, P_MAGNIFY), "true");
        EXPECT_EQ(get(magnify, P_WIDTH), "256");
        EXPECT_EQ(get(magnify, P_HEIGHT), "160");
        EXPECT_EQ(get(magnify, P_MAXWIDTH), "800");
        EXPECT_EQ(get(magnify, P_MAXHEIGHT), "160");
        EXPECT_EQ(str(magnifyArea), c.area);
        EXPECT_EQ(magnifierControl, view) << "the magnifier opened with its stack";
        image->stopMagnify(true);
        EXPECT_EQ(magnifiedImage, nullptr);
        EXPECT_EQ(get(image, P_MAGNIFY), "false");
        EXPECT_EQ(magnify->getMode(), 0) << "closed with its stack";
    }
    // The property starts on the middle of the image.
    ASSERT_TRUE(set(image, P_MAGNIFY, "true"));
    EXPECT_EQ(str(magnifyArea), "34,0,32,20");
    EXPECT_FALSE(set(image, P_MAGNIFY, "maybe"));
    ASSERT_TRUE(set(image, P_MAGNIFY, "false"));
    EXPECT_EQ(magnifiedImage, nullptr);
}

// What the view draws: the card's pixels under the dirty rect only, each
// as a square of 8 x 8, at every depth the display may have.
TEST_F(Magnifier, DrawsOnlyTheNeededPixelsEnlarged) {
    struct Case {
        uint16_t depth;
        CXRect dirty;     // in the magnifier
        CXRect read;      // of the card, read back
        int bands;        // rows put
    } cases[] = {
        {8, CXRect{0, 0, 256, 160}, CXRect{44, 30, 32, 20}, 20},
        {8, CXRect{20, 10, 5, 5}, CXRect{46, 31, 2, 1}, 1},
        {1, CXRect{0, 0, 64, 16}, CXRect{44, 30, 8, 2}, 2},
        {4, CXRect{8, 8, 17, 9}, CXRect{45, 31, 3, 2}, 2},
        {16, CXRect{250, 150, 40, 40}, CXRect{75, 48, 1, 2}, 2},
        {32, CXRect{3, 0, 1, 1}, CXRect{44, 30, 1, 1}, 1},
    };
    image->startMagnify(50, 10);
    ASSERT_EQ(magnifierControl, view);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + str(c.dirty));
        device.depth = c.depth;
        device.reads.clear();
        for (auto &p : device.puts) device.destroyImage(p.image);
        device.puts.clear();
        CXRecordingDC dc;
        view->draw(dc, c.dirty);
        ASSERT_EQ(device.reads.size(), 1u);
        EXPECT_EQ(str(device.reads[0]), str(c.read));
        ASSERT_EQ(device.puts.size(), size_t(c.bands));
        const uint32_t cut = c.depth >= 32 ? 0xffffffffu : (1u << c.depth) - 1;
        for (int band = 0; band < c.bands; ++band) {
            const MagnifyScreen::Put &p = device.puts[size_t(band)];
            EXPECT_EQ(p.at.x, (c.read.x - 44) * 8);
            EXPECT_EQ(p.at.y, (c.read.y - 30 + band) * 8);
            EXPECT_EQ(p.at.width, c.read.width * 8);
            EXPECT_EQ(p.at.height, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < p.at.width; ++x)
                    ASSERT_EQ(MagnifyScreen::pixelAt(p.image, x, y),
                              MagnifyScreen::value(c.read.x + x / 8, c.read.y + band) & cut)
                        << x << "," << y;
        }
    }
}

// The pointer in the view is the image pixel under it; moving it reads
// nothing back; the dropper picks the colour under the magnified pixel.
TEST_F(Magnifier, PointerMapsOntoTheImage) {
    image->startMagnify(50, 10);
    ASSERT_EQ(magnifierControl, view);
    device.reads.clear();
    for (int16_t x = 0; x < 200; x += 3) EXPECT_TRUE(view->onMouseMove(x, int16_t(x / 2)));
    EXPECT_TRUE(device.reads.empty()) << "tracking reads no pixels";
    struct Case {
        int16_t x, y;  // in the magnifier
        CXRect picked; // where the dropper reads the view's window
    } cases[] = {
        {17, 9, CXRect{16, 8, 1, 1}},
        {0, 0, CXRect{0, 0, 1, 1}},
        {255, 159, CXRect{248, 152, 1, 1}},
    };
    currentTool = T_DROPPER;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        device.reads.clear();
        view->onMouseMove(c.x, c.y);
        EXPECT_TRUE(view->onMouseDown(1));
        EXPECT_TRUE(view->onMouseUp(1) == false);
        ASSERT_EQ(device.reads.size(), 1u);
        EXPECT_EQ(str(device.reads[0]), str(c.picked));
    }
    // A Control-press in the view ends magnifying and closes its stack.
    currentTool = T_PENCIL;
    modifierState = MS_CONTROL;
    EXPECT_FALSE(view->onMouseDown(1));
    EXPECT_EQ(magnifiedImage, nullptr);
    EXPECT_EQ(magnify->getMode(), 0);
    EXPECT_FALSE(view->onMouseDown(1)) << "nothing to pass presses to";
}

// The frame: eight rings around the area, stripes two pixels wide that
// move out by one ring each tick; a tool outside the paint tools ends
// magnifying at the next tick.
TEST_F(Magnifier, FrameCrawlsAndTheTickEnds) {
    image->startMagnify(50, 10);
    auto frame = [&] {
        CXRecordingDC dc;
        image->draw(dc, image->getRect());
        std::string colours;
        std::string outer;
        for (size_t i = 0; i < dc.lines.size(); ++i) {
            if (dc.lines[i].rfind("drawRect ", 0) != 0 || i == 0) continue;
            colours += dc.lines[i - 1].find("65535") != std::string::npos ? 'W' : 'B';
            outer = dc.lines[i].substr(9);
        }
        return colours + " " + outer;
    };
    const std::string first = frame();
    EXPECT_EQ(first.substr(0, 8), "BBBBWWWW");
    EXPECT_EQ(first.substr(9), "36,22,48,36") << "the outermost ring, 8 pixels out";
    image->onTimer(CXTextSpan("internal2"), nullptr);
    EXPECT_EQ(frame().substr(0, 8), "WBBBBWWW");
    struct Case {
        uint32_t tool;
        bool stays;
    } cases[] = {
        {T_BRUSH, true}, {T_SELECT, true}, {T_BROWSE, true}, {T_BUTTON, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        currentTool = c.tool;
        image->onTimer(CXTextSpan("internal2"), nullptr);
        EXPECT_EQ(magnifiedImage == image, c.stays);
    }
    EXPECT_EQ(magnify->getMode(), 0);
    // Closing the image ends magnifying too.
    currentTool = T_BROWSE;
    image->startMagnify(0, 0);
    ASSERT_EQ(magnifiedImage, image);
    card->close();
    EXPECT_EQ(magnifiedImage, nullptr);
    card->open();
}

// Selecting or deselecting a magnified image shows it anew in the view
// (its handles come and go on the card the view reads back); an image
// that is not magnified leaves the view alone.  Redraws are gathered
// under a locked screen and read back as the stacks' pending areas.
TEST_F(Magnifier, SelectingTheImageRefreshesTheView) {
    struct Case {
        bool magnified;
        bool select;            // else deselect a selected image
        const char *viewArea;   // pending in the "Magnify" stack, "" none
    } cases[] = {
        {true, true, "0,0,256,160"},
        {true, false, "0,0,256,160"},
        {false, true, ""},
        {false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.magnified) + " " + std::to_string(c.select));
        image->startMagnify(50, 10);
        if (!c.select) image->select();
        if (!c.magnified) image->stopMagnify(false);
        magnify->clearPendingRect();
        stack->clearPendingRect();
        ++lockScreenCount;
        if (c.select)
            image->select();
        else
            image->deselect();
        --lockScreenCount;
        EXPECT_EQ(image->getStateBit(CS_SELECTED), c.select);
        CXRect pending;
        EXPECT_EQ(magnify->getPendingRect(pending) ? str(pending) : "", c.viewArea);
        magnify->clearPendingRect();
        stack->clearPendingRect();
        image->deselect();
        if (magnifiedImage) magnifiedImage->stopMagnify(true);
    }
}

// The record is the tag and the common object record; the stack reader
// reads it back as a magnifier.
TEST_F(Magnifier, RecordRoundTrips) {
    view->setName("Lens");
    WrittenBytes out;
    ASSERT_EQ(view->save(&out.stream), 0);
    std::vector<uint8_t> bytes = out.bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 16);
    bytes.push_back(0);  // the next record's tag
    CXStream *in = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()) + 1,
                                                 uint32_t(bytes.size() - 1)));
    CXMagnify copy;
    ASSERT_EQ(copy.load(in, "2.3"), 0);
    uint8_t next = 99;
    EXPECT_EQ(streamReadUint8(next, in), 0);
    EXPECT_EQ(next, 0) << "the record is read whole and no further";
    osStreamClose(in);
    EXPECT_EQ(copy.getName(), "Lens");
    EXPECT_EQ(str(copy.getRect()), str(view->getRect()));
    EXPECT_EQ(copy.getType(), CT_MAGNIFY);
}

// A stack whose first control is a magnifier shows the chosen tool's
// cursor in any mode (the paint tools work there); another stack that is
// not editable shows the browse cursor.
TEST_F(Magnifier, ToolCursorOfTheMagnifierStack) {
    struct Case {
        uint32_t tool;
        uint32_t inMagnifier;  // cursor numbers
    } cases[] = {
        {T_PENCIL, 11}, {T_BRUSH, 2}, {T_ERASER, 4}, {T_SELECT, 13}, {T_BROWSE, 8},
    };
    magnify->setMode(4);
    stack->setMode(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        currentTool = c.tool;
        EXPECT_EQ(magnify->getToolCursor(), c.inMagnifier);
        EXPECT_EQ(stack->getToolCursor(), 8u);
    }
}

// reset paint gives the magnifier its zoom of 8 again, and the view then
// shows 32 image pixels across.
TEST_F(Magnifier, ResetPaintRestoresTheZoom) {
    magnifyFactor = 4;
    image->startMagnify(50, 10);
    EXPECT_EQ(get(magnify, P_WIDTH), "128");
    image->stopMagnify(true);
    resetPaintSettings();
    EXPECT_EQ(magnifyFactor, 8);
    image->startMagnify(50, 10);
    EXPECT_EQ(get(magnify, P_WIDTH), "256");
    EXPECT_EQ(str(magnifyArea), "34,0,32,20");
}

// A magnifier at the top of a stack and inside a group reads back as one,
// and what follows each record still reads; the stack saves as it was.
TEST(MagnifierRecord, StacksAndGroupsHoldMagnifiers) {
    CXMagnify lens;
    lens.setId(77);
    lens.setName("Lens");
    lens.setRect(CXRect{0, 0, 256, 160});
    WrittenBytes written;
    ASSERT_EQ(lens.save(&written.stream), 0);
    const std::vector<uint8_t> record = written.bytes();
    StackFixture f;
    f.plainStack(1005, "S").card(1002, "C", {77, 1004});
    f.bytes.insert(f.bytes.end(), record.begin(), record.end());
    f.u8(5).object(1004, "G", 0x800);
    f.bytes.insert(f.bytes.end(), record.begin(), record.end());
    f.u8(6).group(1005, "After").u8(0);
    CXStream *s = fixtureStream(f);
    uint8_t tag = 0;
    ASSERT_EQ(streamReadUint8(tag, s), 0);
    CXStack stack;
    ASSERT_EQ(stack.load(s, "2.3", tag), 0);
    osStreamClose(s);
    CXObject *first = stack.getControls();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), CT_MAGNIFY);
    EXPECT_EQ(first->getName(), "Lens");
    CXObject *group = listNext(first);
    ASSERT_EQ(group->getType(), CT_GROUP);
    CXObject *inner = static_cast<CXGroup *>(group)->getControls();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getType(), CT_MAGNIFY);
    EXPECT_EQ(listNext(group)->getName(), "After");
    WrittenBytes out;
    ASSERT_EQ(stack.save(&out.stream), 0);
    std::vector<uint8_t> expected = f.bytes;
    expected.pop_back();
    EXPECT_EQ(out.bytes(), expected);
}

// The paint tools' Control-press reaches the magnifier: a card point
// starts magnifying around the image pixel under it, a second press ends it.
TEST_F(Magnifier, ThePaintToolsToggleMagnifyingAtTheCardPoint) {
    ASSERT_NE(magnifyHooks.toggle, nullptr);
    ASSERT_NE(magnifyHooks.follow, nullptr);
    magnifyHooks.toggle(image, 60, 40);  // image pixel 50, 10
    ASSERT_EQ(magnifiedImage, image);
    EXPECT_EQ(str(magnifyArea), "34,0,32,20");
    magnifyHooks.follow(image, CXRect{10, 30, 100, 20});
    magnifyHooks.toggle(image, 60, 40);
    EXPECT_EQ(magnifiedImage, nullptr);
    EXPECT_EQ(magnify->getMode(), 0);
}

// Strokes made in the view land on the image pixels under the pointer,
// and the card's pointer is the magnifier's again afterwards.
TEST_F(Magnifier, StrokesInTheViewPaintTheImage) {
    image->startMagnify(50, 10);  // area 34,0,32,20
    ASSERT_EQ(magnifierControl, view);
    currentTool = T_PENCIL;
    struct Case {
        int16_t fromX, fromY, toX, toY;  // in the magnifier
        int x0, x1, y;                   // image pixels painted, one row
    } cases[] = {
        {17, 9, 17, 9, 36, 36, 1},
        {0, 0, 0, 0, 34, 34, 0},
        {8, 80, 47, 87, 35, 39, 10},
        {255, 159, 250, 152, 65, 65, 19},
    };
    int painted = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.fromX) + "," + std::to_string(c.fromY));
        mouseX = 3;
        mouseY = 4;
        EXPECT_TRUE(view->onMouseMove(c.fromX, c.fromY));
        EXPECT_TRUE(view->onMouseDown(1));
        EXPECT_TRUE(view->onMouseMove(c.toX, c.toY));
        view->onMouseUp(1);
        EXPECT_EQ(mouseX, 3);
        EXPECT_EQ(mouseY, 4);
        const CXBitmap &mask = image->getPaintMask();
        ASSERT_EQ(mask.width, 100u);
        for (int x = c.x0; x <= c.x1; ++x) EXPECT_TRUE(mask.get(uint32_t(x), uint32_t(c.y))) << x;
        painted += c.x1 - c.x0 + 1;
        int set = 0;
        for (uint32_t y = 0; y < mask.height; ++y)
            for (uint32_t x = 0; x < mask.width; ++x) set += mask.get(x, y);
        EXPECT_EQ(set, painted) << "nothing else painted";
    }
}

// A press on the frame around the area drags the area, which stays inside
// the image; the anchor follows what the area really moved.  Nothing is
// painted, and a press inside the area paints again.
TEST_F(Magnifier, DraggingTheFrameMovesTheArea) {
    image->startMagnify(50, 10);  // area 34,0,32,20: card 44..75, 30..49
    currentTool = T_PENCIL;
    mouseX = 40;  // the left band of the frame
    mouseY = 35;
    EXPECT_TRUE(image->onMagnifyFrame(40, 35));
    EXPECT_FALSE(image->onMagnifyFrame(44, 35)) << "inside the area";
    EXPECT_FALSE(image->onMagnifyFrame(35, 35)) << "beyond the band";
    image->onMouseDown(1);
    ASSERT_TRUE(image->getStateBit(IS_MOVING_AREA));
    struct Step {
        int16_t x, y;      // the pointer, card coordinates
        const char *area;  // the area after the move
    } steps[] = {
        {50, 35, "44,0,32,20"},
        {50, 60, "44,0,32,20"},  // no room to move down
        {200, 35, "68,0,32,20"},
        {195, 35, "68,0,32,20"},  // pushed past the edge: back first
        {69, 35, "63,0,32,20"},
        {-300, 10, "0,0,32,20"},
        {16, 10, "10,0,32,20"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        mouseX = s.x;
        mouseY = s.y;
        EXPECT_TRUE(image->onMouseMove(s.x, s.y));
        EXPECT_EQ(str(magnifyArea), s.area);
    }
    image->onMouseUp(1);
    EXPECT_FALSE(image->getStateBit(IS_MOVING_AREA));
    // The next move goes nowhere; a press inside the area paints, and only
    // that press did.
    mouseX = 30;
    image->onMouseMove(30, 35);
    EXPECT_EQ(str(magnifyArea), "10,0,32,20");
    mouseX = 25;
    mouseY = 35;
    image->onMouseMove(25, 35);
    image->onMouseDown(1);
    image->onMouseUp(1);
    const CXBitmap &mask = image->getPaintMask();
    ASSERT_TRUE(mask.get(15, 5));
    int set = 0;
    for (uint32_t y = 0; y < mask.height; ++y)
        for (uint32_t x = 0; x < mask.width; ++x) set += mask.get(x, y);
    EXPECT_EQ(set, 1);
}
