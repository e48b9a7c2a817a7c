// The paint tools on memory screens of depth 1, 4 and 24: a table of tool
// strokes and the pixels they leave, the constraints, the flood fill
// against a plain reference fill, undo and its owner, painting on a scaled
// image, and what the stored picture and its export hold afterwards.
#include "CXImage.h"

#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "ImageFixtures.h"
#include "PaintFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every global the painting reads, put back after each test.
struct PaintGlobals {
    // The initialisers copy the globals when the object is made, so it must exist before a test
    // changes any of them. PaintDepths therefore declares it as its first member, which also makes
    // it the last one destroyed.
    CXUIDC *screen_ = screen;
    uint32_t tool = currentTool;
    CXPaintColor pen = penColor, brush = brushColor;
    uint16_t lineSize = paintLineSize, sides = paintPolySides, slices = paintSlices;
    std::vector<uint8_t> dashes = paintDashes;
    bool filled = paintFilled, centred = drawCentered, roundEnds = paintRoundEnds, grid = gridEnabled;
    CXToolShape brushS = brushShape, eraserS = eraserShape, sprayS = sprayShape;
    CXUndoLog *log = undoLog;
    ~PaintGlobals() {
        screen = screen_;
        currentTool = tool;
        penColor = pen;
        brushColor = brush;
        paintLineSize = lineSize;
        paintPolySides = sides;
        paintSlices = slices;
        paintDashes = dashes;
        paintFilled = filled;
        drawCentered = centred;
        paintRoundEnds = roundEnds;
        gridEnabled = grid;
        brushShape = brushS;
        eraserShape = eraserS;
        sprayShape = sprayS;
        undoLog = log;
        // These two are not saved but set back to their resting values: no modifier held and no
        // image being edited.
        modifierState = 0;
        editedImage = nullptr;
    }
};

CXToolShape square(uint16_t side) {
    CXToolShape s;
    s.bits.reset(side, side, true);
    // The hot spot counts from 1, so side 3 gives 2 and side 5 gives 3, the middle pixel. A brush
    // of side 3 at x 10 thus covers 9 to 11.
    s.hotX = s.hotY = int16_t(side / 2 + 1);
    return s;
}

// The image's top left on the card: painting must subtract it.
constexpr int16_t ORIGIN_X = 10, ORIGIN_Y = 20;

// One step of a case, in image coordinates.
struct Action {
    enum Kind { press, move, release, doubleClick, tool } kind;
    // For the tool kind x carries the tool number instead of a position.
    int16_t x = 0, y = 0;
    uint16_t button = 1;
    uint16_t modifiers = 0;
};
Action press(int x, int y, uint16_t button = 1, uint16_t modifiers = 0) {
    return {Action::press, int16_t(x), int16_t(y), button, modifiers};
}
Action move(int x, int y, uint16_t modifiers = 0) { return {Action::move, int16_t(x), int16_t(y), 1, modifiers}; }
Action release(int x, int y, uint16_t button = 1, uint16_t modifiers = 0) {
    return {Action::release, int16_t(x), int16_t(y), button, modifiers};
}
// The number passes through a 16-bit field and is widened again in run, so it has to fit an
// int16_t.
Action useTool(uint32_t t) { return {Action::tool, int16_t(t), 0, 1, 0}; }
// A drag with button 1 from one point to another in a few moves.
std::vector<Action> drag(int x0, int y0, int x1, int y1, uint16_t modifiers = 0) {
    // The middle move lies at the integer average, for example 6, 2 between 2, 2 and 10, 2.
    // Freehand tools need it to see movement, and figure tools must redraw without leaving the
    // earlier outline behind.
    return {press(x0, y0, 1, modifiers), move((x0 + x1) / 2, (y0 + y1) / 2, modifiers), move(x1, y1, modifiers),
            release(x1, y1, 1, modifiers)};
}

// The order is used by the picture dump, where the value picks a letter from "pb.": pen is p,
// brush is b and clear is the dot.
enum Shows { pen, brush, clear };
struct Probe {
    int x, y;
    Shows shows;
};

struct StrokeCase {
    const char *name;
    uint32_t tool;
    // This runs after the defaults are set, so it states only what differs from them. It may be
    // null.
    std::function<void()> settings;
    std::vector<Action> actions;
    // Probes often come in pairs just inside and just outside an edge. A line of width 5 along row
    // 30 covers rows 28 to 32, so 28 and 32 must be pen while 27 and 33 stay clear. It also
    // reaches two pixels past its start at 10, so 8 is pen and 7 clear.
    std::vector<Probe> probes;
};

void run(CXImage &image, const std::vector<Action> &actions) {
    for (const Action &a : actions) {
        if (a.kind == Action::tool) {
            // Changing the tool sends no event to the image; it only decides how the next press is
            // taken. This lets one case draw an outline and then fill it.
            currentTool = uint32_t(a.x);
            continue;
        }
        // Events are given in card coordinates, as the image expects them. Presses and releases
        // carry no position, so the globals must be set before the handler is called.
        mouseX = int16_t(a.x + ORIGIN_X);
        mouseY = int16_t(a.y + ORIGIN_Y);
        modifierState = a.modifiers;
        switch (a.kind) {
        case Action::press: image.onMouseDown(a.button); break;
        case Action::move: image.onMouseMove(mouseX, mouseY); break;
        case Action::release: image.onMouseUp(a.button); break;
        case Action::doubleClick:
            // Only the double events are sent here. The ordinary press and release that come
            // before them are listed as actions of their own in the case.
            image.onDoubleDown(a.button);
            image.onDoubleUp(a.button);
            break;
        default: break;
        }
    }
    // A modifier left over from the last action would otherwise constrain the next stroke.
    modifierState = 0;
}

const char *showsName(Shows s) { return s == pen ? "pen" : s == brush ? "brush" : "transparent"; }

// A blank image on the card, visible, open, of the given size.
std::unique_ptr<CXImage> blankImage(uint16_t w, uint16_t h) {
    // No picture is stored before the image is opened, so painting starts from an entirely
    // transparent picture. The image must be open and placed at the origin that run adds to each
    // point.
    auto image = std::make_unique<CXImage>();
    image->setRect(CXRect{ORIGIN_X, ORIGIN_Y, w, h});
    image->open();
    return image;
}

void setInks(PaintScreen &s) {
    // Depth 1 has only black and white, so red and blue cannot be told apart there.
    const bool mono = s.depth == 1;
    penColor = CXPaintColor{mono ? rgb(0, 0, 0) : rgb(255, 0, 0), "", 0};
    brushColor = CXPaintColor{mono ? rgb(255, 255, 255) : rgb(0, 0, 255), "", 0};
    // Allocation has to come before painting, since showsAt recognises the inks by comparing
    // stored pixels with colour.pixel.
    s.allocColor(penColor.colour);
    s.allocColor(brushColor.colour);
}

Shows showsAt(const CXImage &image, int x, int y) {
    const CXBitmap &m = image.getPaintMask();
    // The mask is asked first, because the value stored under a hidden pixel says nothing about
    // what is shown.
    if (!m.get(uint32_t(x), uint32_t(y))) return clear;
    const uint32_t v = image.getPaintPixels().at(uint32_t(x), uint32_t(y));
    // If both inks had the same pixel value, the answer would be brush, so a pen probe would fail
    // rather than pass by chance. A shown pixel of any other value counts as clear.
    if (v == penColor.colour.pixel && v != brushColor.colour.pixel) return pen;
    if (v == brushColor.colour.pixel) return brush;
    return clear;
}

class PaintDepths : public ::testing::TestWithParam<uint16_t> {
protected:
    PaintGlobals saved;
    PaintScreen device{GetParam()};
    CXUndoLog log;
    // The tool table also calls this before each of its cases, so every setting that a case may
    // change needs its default here.
    void SetUp() override {
        screen = &device;
        undoLog = &log;
        setInks(device);
        paintLineSize = 0;
        paintFilled = false;
        drawCentered = false;
        paintRoundEnds = false;
        paintDashes.clear();
        // Sixteen slices of a full turn make steps of 22.5 degrees for the constrained line.
        paintSlices = 16;
        paintPolySides = 4;
        gridEnabled = false;
        brushShape = square(3);
        eraserShape = square(5);
        sprayShape = CXToolShape();
        // The shape is three pixels wide with only the outer two set. With the hot spot on the
        // middle one, counted from 1, a press at x 10 marks 9 and 11 and leaves 10 alone.
        sprayShape.bits.reset(3, 1, false);
        sprayShape.bits.set(0, 0);
        sprayShape.bits.set(2, 0);
        sprayShape.hotX = 2;
        sprayShape.hotY = 1;
    }
    // The log is emptied while the screen and the globals of the test are still in place.
    void TearDown() override { log.clear(); }
};

TEST_P(PaintDepths, EachToolLeavesItsPixels) {
    auto setFilled = [] { paintFilled = true; };
    // Some expected points worked out: the line from 5, 5 to 22, 15 has an angle of about 30
    // degrees and a length of about 19.7. The nearest step of 22.5 degrees puts its end near 23,
    // 12, and with 4 slices the nearest step is level, ending at x 24. The square takes the
    // shorter side, so 30 by 10 becomes 10 by 10. The centred rectangle mirrors 40, 45 about 30,
    // 30, which gives 20, 15 as its other corner.
    const std::vector<StrokeCase> cases = {
        {"pencil", T_PENCIL, nullptr, drag(2, 2, 10, 2), {{2, 2, pen}, {6, 2, pen}, {10, 2, pen}, {11, 2, clear}, {2, 3, clear}}},
        {"pencil with button 3 erases, button 1 shows again", T_PENCIL, nullptr,
         {press(2, 5), move(12, 5), release(12, 5), press(4, 5, 3), move(8, 5), release(8, 5, 3), press(6, 4),
          move(6, 6), release(6, 6)},
         {{3, 5, pen}, {5, 5, clear}, {7, 5, clear}, {6, 5, pen}, {9, 5, pen}}},
        {"line", T_LINE, nullptr, drag(5, 5, 25, 15), {{5, 5, pen}, {25, 15, pen}, {15, 10, pen}, {15, 5, clear}}},
        {"line under Shift snaps to 22.5 degrees", T_LINE, nullptr, drag(5, 5, 22, 15, MS_SHIFT),
         {{5, 5, pen}, {23, 12, pen}, {22, 15, clear}}},
        {"line under Shift with 4 slices is level", T_LINE, [] { paintSlices = 4; }, drag(5, 5, 22, 15, MS_SHIFT),
         {{24, 5, pen}, {14, 5, pen}, {22, 15, clear}, {15, 10, clear}}},
        {"dashed line", T_LINE, [] { paintDashes = {2, 2}; }, drag(0, 5, 9, 5),
         {{0, 5, pen}, {1, 5, pen}, {2, 5, clear}, {3, 5, clear}, {4, 5, pen}, {5, 5, pen}, {6, 5, clear}}},
        {"wide line", T_LINE, [] { paintLineSize = 5; }, drag(10, 30, 30, 30),
         {{20, 28, pen}, {20, 32, pen}, {20, 27, clear}, {20, 33, clear}, {8, 30, pen}, {7, 30, clear}, {32, 30, pen}}},
        {"rectangle", T_RECTANGLE, nullptr, drag(5, 5, 15, 12),
         {{5, 5, pen}, {15, 12, pen}, {10, 5, pen}, {15, 8, pen}, {10, 8, clear}, {16, 12, clear}}},
        {"filled rectangle", T_RECTANGLE, setFilled, drag(5, 5, 15, 12), {{5, 5, pen}, {10, 8, brush}, {16, 8, clear}}},
        {"rectangle under Shift is square", T_RECTANGLE, nullptr, drag(10, 10, 40, 20, MS_SHIFT),
         {{10, 10, pen}, {20, 20, pen}, {20, 10, pen}, {21, 10, clear}, {40, 20, clear}, {15, 15, clear}}},
        {"centred rectangle", T_RECTANGLE, [] { drawCentered = true; }, drag(30, 30, 40, 45),
         {{20, 15, pen}, {40, 45, pen}, {20, 45, pen}, {19, 15, clear}, {30, 30, clear}}},
        {"oval", T_OVAL, nullptr, drag(10, 10, 30, 20), {{10, 15, pen}, {30, 15, pen}, {20, 10, pen}, {20, 15, clear}, {10, 10, clear}}},
        {"filled oval", T_OVAL, setFilled, drag(10, 10, 30, 20), {{20, 15, brush}, {10, 15, pen}, {10, 10, clear}}},
        {"half pie", T_OVAL, [] { paintFilled = true; paintArcAngle = 180; }, drag(10, 10, 30, 30),
         {{20, 14, brush}, {20, 26, clear}, {20, 10, pen}}},
        {"rounded rectangle", T_ROUNDED_RECTANGLE, nullptr, drag(10, 10, 50, 45),
         // The sides lie where the shared rounded outline puts them, a
         // pixel inside the corners' extent.
         {{30, 10, pen}, {30, 45, pen}, {11, 27, pen}, {49, 28, pen}, {10, 10, clear}, {50, 45, clear}, {30, 25, clear}}},
        {"regular polygon", T_REGULAR_POLYGON, nullptr, drag(30, 25, 40, 25),
         {{40, 25, pen}, {30, 35, pen}, {20, 25, pen}, {30, 15, pen}, {35, 30, pen}, {30, 25, clear}}},
        {"filled regular triangle", T_REGULAR_POLYGON, [] { paintFilled = true; paintPolySides = 3; },
         drag(30, 25, 40, 25), {{40, 25, pen}, {30, 25, brush}, {42, 25, clear}, {20, 25, clear}}},
        {"curve", T_CURVE, nullptr, {press(10, 10), move(20, 10), move(20, 20), release(20, 20)},
         {{15, 10, pen}, {20, 15, pen}, {15, 15, clear}}},
        {"filled curve closes", T_CURVE, setFilled, {press(10, 10), move(30, 10), move(30, 30), release(30, 30)},
         {{25, 15, brush}, {20, 10, pen}, {20, 20, pen}, {15, 25, clear}}},
        {"polygon closed on its first vertex", T_POLYGON, setFilled,
         {press(10, 10), release(10, 10), move(30, 10), press(30, 10), release(30, 10), move(30, 30), press(30, 30),
          release(30, 30), move(10, 10), press(10, 10), release(10, 10)},
         {{25, 15, brush}, {20, 10, pen}, {30, 20, pen}, {20, 20, pen}, {15, 25, clear}}},
        {"polygon ended by a double click", T_POLYGON, nullptr,
         {press(10, 10), release(10, 10), move(30, 10), press(30, 10), release(30, 10), move(30, 30),
          press(30, 30), release(30, 30), {Action::doubleClick, 30, 30, 1, 0}},
         {{20, 10, pen}, {30, 20, pen}, {20, 20, clear}}},
        {"brush", T_BRUSH, nullptr, drag(10, 10, 20, 10),
         {{9, 9, brush}, {21, 11, brush}, {15, 10, brush}, {22, 10, clear}, {15, 12, clear}}},
        {"spray stamps its shape at the pointer", T_SPRAY, nullptr, {press(10, 10), release(10, 10)},
         {{9, 10, brush}, {10, 10, clear}, {11, 10, brush}}},
        {"bucket on a transparent picture fills it all", T_BUCKET, nullptr, {press(3, 3), release(3, 3)},
         {{0, 0, brush}, {59, 49, brush}}},
        {"eraser", T_BUCKET, nullptr,
         {press(3, 3), release(3, 3), useTool(T_ERASER), press(30, 30), move(40, 30), release(40, 30)},
         {{30, 30, clear}, {42, 32, clear}, {43, 30, brush}, {30, 33, brush}}},
        {"bucket stops at an outline", T_RECTANGLE, nullptr,
         {press(10, 10), move(30, 30), release(30, 30), useTool(T_BUCKET), press(20, 20), release(20, 20)},
         {{20, 20, brush}, {11, 11, brush}, {10, 20, pen}, {5, 5, clear}, {31, 20, clear}}},
        {"bucket with button 3 clears a region", T_BUCKET, nullptr,
         {press(3, 3), release(3, 3), press(3, 3, 3), release(3, 3, 3)}, {{0, 0, clear}, {30, 30, clear}}},
    };
    for (const StrokeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Calling this again undoes the settings of the case before, since all cases run inside
        // one test.
        SetUp();
        // SetUp leaves the arc angle alone and the half pie case changes it to 180, so it is set
        // to a full turn here for each case and once more after the loop.
        paintArcAngle = 360;
        if (c.settings) c.settings();
        currentTool = c.tool;
        auto image = blankImage(60, 50);
        run(*image, c.actions);
        // This also proves that the paint picture exists, since the probes below read from it.
        ASSERT_EQ(image->getPaintPixels().width, 60);
        // Every case must end its stroke. A polygon that missed its closing click would still be
        // dragging here.
        EXPECT_FALSE(image->getStateBit(IS_PAINT_DRAG));
        for (const Probe &p : c.probes)
            EXPECT_STREQ(showsName(showsAt(*image, p.x, p.y)), showsName(p.shows)) << "at " << p.x << "," << p.y;
        // Setting CX_PAINT_DUMP prints the picture as text. HasFailure covers the test so far, so
        // after the first failing case the later ones are printed as well.
        if (::testing::Test::HasFailure() && std::getenv("CX_PAINT_DUMP"))
            for (uint32_t y = 0; y < 50; ++y) {
                std::string row;
                for (uint32_t x = 0; x < 60; ++x) row += "pb."[showsAt(*image, int(x), int(y))];
                std::fprintf(stderr, "%2u %s\n", y, row.c_str());
            }
        // The undo step is dropped while the image it belongs to still exists; the image goes at
        // the end of this pass.
        log.clear();
    }
    paintArcAngle = 360;
}

// The stored picture after painting holds what was painted, and so does
// its export.
TEST_P(PaintDepths, PaintingIsStoredAndExported) {
    currentTool = T_RECTANGLE;
    paintFilled = true;
    auto image = blankImage(20, 10);
    run(*image, drag(2, 2, 12, 7));
    // Up to here the strokes live in the paint picture. This writes them into the stored picture,
    // which decodeMask and the export then read.
    image->storeEdits();
    EXPECT_FALSE(image->getStateBit(IS_EDITED));
    EXPECT_EQ(image->getNaturalWidth(), 20);
    const CXBitmap mask = image->decodeMask();
    ASSERT_EQ(mask.width, 20);
    EXPECT_TRUE(mask.get(2, 2));
    EXPECT_TRUE(mask.get(7, 5));
    // The rectangle ends at column 12, so column 13 is the first one outside it.
    EXPECT_FALSE(mask.get(13, 5));
    EXPECT_FALSE(mask.get(0, 0));

    char name[] = "/tmp/cxpaintXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    CXStream *out = osStreamOpen(name, "wb");
    ASSERT_EQ(image->exportPPM(out, nullptr), 0);
    osStreamClose(out);
    std::ifstream in(name, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(name);
    const std::string head = "P6\n20 10\n255\n";
    ASSERT_EQ(bytes.size(), head.size() + 20 * 10 * 3);
    auto pixel = [&](int x, int y) {
        // Three bytes per pixel follow the header, row by row. Pixel 2, 2 is number 42 and so
        // starts 126 bytes after it.
        const size_t at = head.size() + (size_t(y) * 20 + size_t(x)) * 3;
        // A char may be signed, so each byte is made unsigned before it is widened; otherwise 0xff
        // would spread into the higher channels.
        return uint32_t(uint8_t(bytes[at])) << 16 | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint8_t(bytes[at + 2]);
    };
    const uint32_t penRGB = GetParam() == 1 ? 0x000000 : 0xFF0000;
    const uint32_t brushRGB = GetParam() == 1 ? 0xFFFFFF : 0x0000FF;
    EXPECT_EQ(pixel(2, 2), penRGB);
    EXPECT_EQ(pixel(12, 7), penRGB);
    EXPECT_EQ(pixel(7, 5), brushRGB);
    EXPECT_EQ(pixel(15, 5), 0u) << "masked pixels export black";
}

TEST_P(PaintDepths, UndoExchangesThePictureWithTheOneBefore) {
    currentTool = T_PENCIL;
    auto image = blankImage(20, 10);
    run(*image, drag(1, 1, 8, 1));
    // The second stroke takes the place of the first as the step that can be undone, so the first
    // one has to survive the undo below.
    run(*image, drag(1, 4, 8, 4));
    ASSERT_EQ(showsAt(*image, 5, 4), pen);
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(showsAt(*image, 5, 4), clear);
    EXPECT_EQ(showsAt(*image, 5, 1), pen) << "only the last step is undone";
    // An undo swaps the two pictures instead of dropping one, so a second call brings the stroke
    // back.
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(showsAt(*image, 5, 4), pen) << "undo again redoes";

    // No undo while a stroke is under way.
    mouseX = ORIGIN_X + 1;
    mouseY = ORIGIN_Y + 7;
    image->onMouseDown(1);
    ASSERT_TRUE(image->getStateBit(IS_PAINT_DRAG));
    // The log answers true although the picture stays as it is, so only the pixel shows that
    // nothing was exchanged.
    EXPECT_TRUE(log.undo());
    EXPECT_EQ(showsAt(*image, 1, 7), pen);
    image->onMouseUp(1);
}

// Another image letting go of its undo leaves this image's undo alone, and
// an image that goes takes its undo with it.
TEST_P(PaintDepths, UndoBelongsToTheImageThatPainted) {
    currentTool = T_PENCIL;
    auto painted = blankImage(20, 10);
    auto other = blankImage(20, 10);
    run(*painted, drag(1, 1, 8, 1));
    // This record has the kind that painting uses but belongs to no image and is not in the log.
    // Freeing it through the other image must not reach the step of the painted one.
    CXUndoRecord foreign(UK_PAINTED);
    other->freeUndo(&foreign);
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(showsAt(*painted, 5, 1), clear);
    // The step is exchanged back, so the stroke is present again when the other image is painted.
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(showsAt(*painted, 5, 1), pen);

    // Painting the other image starts a new step; the first image's undo
    // is gone with the old step, the other's works.
    run(*other, drag(1, 2, 8, 2));
    ASSERT_TRUE(log.undo());
    EXPECT_EQ(showsAt(*other, 5, 2), clear);
    // The stroke of the first image must stay, as the undo above concerned only the other image.
    EXPECT_EQ(showsAt(*painted, 5, 1), pen);
    // Destroying the image removes its entry from the log. An entry left behind would refer to an
    // image that no longer exists.
    other.reset();
    EXPECT_FALSE(log.undo()) << "the entry went with its image";
}

// A locked image shown at twice its natural size is painted at the shown
// size, and reads back at that size.
TEST_P(PaintDepths, AScaledImageIsPaintedAtItsShownSize) {
    auto image = std::make_unique<CXImage>();
    image->setColorTable({rgb(0, 0, 0), rgb(255, 255, 255)});
    CXWordImage picture(4, 4);
    // Every pixel is set to index 1, white, so the pen line stands out at each depth.
    for (uint32_t &v : picture.pixels) v = 1;
    image->storePixels(picture, nullptr);
    // The rect is enlarged only after the picture is stored, so the natural size stays 4 x 4 while
    // 8 x 8 is shown.
    image->setRect(CXRect{ORIGIN_X, ORIGIN_Y, 8, 8});
    image->setFlag(true, OF_LOCK_LOCATION);
    image->open();
    currentTool = T_PENCIL;
    run(*image, drag(0, 7, 7, 7));
    // The paint picture takes the shown size, so the point 7, 7, which lies outside the stored 4 x
    // 4 picture, can be painted.
    ASSERT_EQ(image->getPaintPixels().width, 8);
    image->storeEdits();
    // Storing the edits replaces the small picture with the painted one, so the natural size grows
    // from 4 to 8 and the rect stays as it was.
    EXPECT_EQ(image->getNaturalWidth(), 8);
    EXPECT_EQ(image->getNaturalHeight(), 8);
    EXPECT_EQ(image->getRect().width, 8);
    CXWordImage indices;
    ASSERT_TRUE(image->decodeIndices(indices));
    ASSERT_EQ(indices.width, 8);
    const auto colourAt = [&](uint32_t x, uint32_t y) {
        const CXColor &c = image->getColors()[indices.at(x, y)];
        // Colour channels hold 16 bits, and the upper byte is the 8-bit value compared here.
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
    };
    EXPECT_EQ(colourAt(3, 7), GetParam() == 1 ? 0x000000u : 0xFF0000u);
    // The row above the line must have kept the white of the enlarged picture.
    EXPECT_EQ(colourAt(3, 6), 0xFFFFFFu);
}

// A press on a polygon's vertex goes on with the button it began with and
// ends with the other.
TEST_P(PaintDepths, APolygonEndsWithTheOtherButton) {
    currentTool = T_POLYGON;
    struct Case {
        // These are mouse buttons: the one that starts the polygon, the one that adds a vertex and
        // the one that ends it.
        uint16_t first, more, end;
    };
    // Both directions are tried, so ending is tied to the change of button and not to button 3 as
    // such.
    for (const Case c : {Case{1, 1, 3}, Case{3, 3, 1}}) {
        SCOPED_TRACE(c.first);
        auto image = blankImage(40, 40);
        run(*image, {press(5, 5, c.first), release(5, 5, c.first), move(20, 5), press(20, 5, c.more),
                     release(20, 5, c.more)});
        EXPECT_TRUE(image->getStateBit(IS_PAINT_DRAG)) << "a vertex was added";
        run(*image, {move(20, 20), press(20, 20, c.end), release(20, 20, c.end)});
        EXPECT_FALSE(image->getStateBit(IS_PAINT_DRAG)) << "the other button ended it";
        // The point lies on the first edge, from 5, 5 to 20, 5. A polygon begun with button 3
        // draws transparency, so on a blank picture that edge stays clear.
        EXPECT_EQ(showsAt(*image, 12, 5), c.first == 1 ? pen : clear);
        log.clear();
    }
}

TEST_P(PaintDepths, ABorrowedPixmapIsNeverPainted) {
    currentTool = T_PENCIL;
    auto image = blankImage(20, 10);
    image->setState(true, IS_BORROWED_IMAGE);
    run(*image, drag(1, 1, 8, 1));
    // A width of 0 means that no paint picture was made at all, which is stronger than finding its
    // pixels unchanged.
    EXPECT_EQ(image->getPaintPixels().width, 0);
    EXPECT_TRUE(log.isEmpty());
}

// A pattern, when set, tiles the figure from the picture's top left.
TEST_P(PaintDepths, PatternsTileTheFigure) {
    CXWordImage tile(2, 1);
    // The tile is two pixels wide and one high, made of the two inks, so it repeats along a row
    // with period 2 and is the same in every row.
    tile.pixels = {penColor.colour.pixel, brushColor.colour.pixel};
    const CXPixmap pattern = 7777;
    // The pattern number is only a key here: the test screen finds the tile for it in this map.
    device.tiles[pattern] = tile;
    struct Case {
        const char *name;
        // This points at the global ink that receives the pattern, so one loop serves pen and
        // brush.
        CXPaintColor *ink;
        uint32_t tool;
        std::vector<Action> actions;
        int y;
    };
    const std::vector<Case> cases = {
        {"brush pattern in a bucket fill", &brushColor, T_BUCKET, {press(3, 3), release(3, 3)}, 7},
        {"pen pattern on a line", &penColor, T_LINE, drag(0, 4, 20, 4), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ink is copied first and put back right after the strokes, so the next case starts
        // with a plain colour again.
        const CXPaintColor saved = *c.ink;
        c.ink->pattern = pattern;
        currentTool = c.tool;
        auto image = blankImage(21, 10);
        run(*image, c.actions);
        *c.ink = saved;
        for (uint32_t x = 0; x <= 20; ++x) {
            ASSERT_TRUE(image->getPaintMask().get(x, uint32_t(c.y))) << x;
            // Even columns show the first pixel of the tile and odd ones the second. The mask is
            // checked before, since a hidden pixel could hold a matching value.
            EXPECT_EQ(image->getPaintPixels().at(x, uint32_t(c.y)), tile.pixels[x % 2]) << x;
        }
        log.clear();
    }
}

// The suite runs once at each depth, and GetParam gives the device its depth. The expected inks
// differ only at depth 1.
INSTANTIATE_TEST_SUITE_P(Depths, PaintDepths, ::testing::Values(1, 4, 24));

// --- The flood fill

CXBitmap referenceFill(const CXWordImage &pixels, const CXBitmap &mask, int x, int y) {
    // The region starts empty at the size of the picture, and a seed outside returns it like that.
    CXBitmap region(pixels.width, pixels.height, false);
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return region;
    const bool shown = mask.get(uint32_t(x), uint32_t(y));
    const uint32_t value = pixels.at(uint32_t(x), uint32_t(y));
    // An explicit stack replaces recursion, so a large region cannot exhaust the call stack.
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        auto [u, v] = todo.back();
        todo.pop_back();
        // Neighbours are pushed unchecked and sorted out here. The bounds come first, because
        // region.get may only be asked about pixels inside. Pixels already marked are skipped,
        // which is what ends the loop.
        if (u < 0 || v < 0 || u >= pixels.width || v >= pixels.height || region.get(uint32_t(u), uint32_t(v))) continue;
        if (mask.get(uint32_t(u), uint32_t(v)) != shown) continue;
        // Values count only for a shown seed. From a transparent seed the region is all connected
        // transparent pixels, whatever values lie beneath them.
        if (shown && pixels.at(uint32_t(u), uint32_t(v)) != value) continue;
        region.set(uint32_t(u), uint32_t(v));
        // Only the four direct neighbours are taken, so regions that touch at a corner stay apart.
        todo.insert(todo.end(), {{u + 1, v}, {u - 1, v}, {u, v + 1}, {u, v - 1}});
    }
    return region;
}

// Pictures drawn as text: a digit is a shown pixel of that value, "." a
// transparent one.
struct Picture {
    CXWordImage pixels;
    CXBitmap mask;
};
// The first row sets the width, so there must be at least one row and the others must not be
// longer.
Picture picture(const std::vector<std::string> &rows) {
    Picture p;
    p.pixels = CXWordImage(uint16_t(rows[0].size()), uint16_t(rows.size()));
    p.mask.reset(p.pixels.width, p.pixels.height, false);
    for (uint32_t y = 0; y < rows.size(); ++y)
        for (uint32_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] != '.') {
                p.pixels.at(x, y) = uint32_t(rows[y][x] - '0');
                p.mask.set(x, y);
            }
    return p;
}
// The region is turned into text so that a failed comparison prints readable rows. Comparing the
// rows also compares width and height.
std::vector<std::string> filled(const CXBitmap &region) {
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < region.height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < region.width; ++x) row += region.get(x, y) ? '#' : '-';
        rows.push_back(row);
    }
    return rows;
}

TEST(CXImagePaintFill, RegionsOfTheEdgeCases) {
    struct Case {
        const char *name;
        std::vector<std::string> rows;
        int x, y;
        std::vector<std::string> expected;
    };
    // In the hook case the fill runs along the top row, down the two right columns and left along
    // the bottom row. From there it has to climb again through columns 0 and 3 of row 3 to reach
    // the pocket in row 2, which a fill that only moves downward would miss.
    const std::vector<Case> cases = {
        {"the whole picture", {"0000", "0000"}, 1, 1, {"####", "####"}},
        {"a one-pixel gap lets it through", {"00100", "00000", "00100"}, 0, 0, {"##-##", "#####", "##-##"}},
        {"corners do not connect", {"0010", "0101", "1000"}, 0, 0, {"##--", "#---", "----"}},
        {"transparent pixels are not value 0", {"00..", "0..0"}, 0, 0, {"##--", "#---"}},
        {"a transparent seed takes the transparent region", {"00..", "0..0", "11.1"}, 3, 0, {"--##", "-##-", "--#-"}},
        {"a hook is filled back upward", {"0000000", "1111100", "0000100", "0110100", "0000000"}, 0, 0,
         {"#######", "-----##", "####-##", "#--#-##", "#######"}},
        {"a seed outside fills nothing", {"00", "00"}, 5, 0, {"--", "--"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = picture(c.rows);
        // The region is passed in without a size and floodFill must give it that of the picture,
        // even for a seed outside, where two rows of "--" are expected.
        CXBitmap region;
        CXImage::floodFill(p.pixels, p.mask, c.x, c.y, region);
        EXPECT_EQ(filled(region), c.expected);
    }
}

// Random pictures of few values with holes: the scanline fill marks
// exactly what a plain pixel-by-pixel fill marks.
TEST(CXImagePaintFill, MatchesAPlainFillOnRandomPictures) {
    // The fixed seed gives the same pictures on every run, so the round number in a failure is
    // enough to find the picture again.
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 1 x 1 to 40 x 30, so pictures of a single row or column can come up too.
        const uint16_t w = uint16_t(1 + random() % 40), h = uint16_t(1 + random() % 30);
        CXWordImage pixels(w, h);
        CXBitmap mask(w, h, false);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                pixels.at(x, y) = random() % 3;
                // About one pixel in five stays transparent, and three values share the rest, so
                // regions of both kinds arise.
                if (random() % 5) mask.set(x, y);
            }
        // The seed falls inside the picture in every round; the seed outside is covered by the
        // table of edge cases above.
        const int x = int(random() % w), y = int(random() % h);
        CXBitmap region;
        CXImage::floodFill(pixels, mask, x, y, region);
        ASSERT_EQ(filled(region), filled(referenceFill(pixels, mask, x, y))) << "round " << round;
    }
}

}  // namespace
