// Images turned into tool shapes, their cursors, pattern pixmaps and
// cursors from painted images, on a recording memory screen.
#include "CXImage.h"

#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "ImageFixtures.h"
#include "PaintFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the cursors, copies and allocations the shapes and patterns ask for.
class ShapeScreen : public PaintScreen {
public:
    ShapeScreen() : PaintScreen(8) {}
    // Counts the request and passes it on, so colours are still allocated as PaintScreen does it.
    uint32_t allocColor(CXColor &c) override {
        ++allocations;
        return PaintScreen::allocColor(c);
    }
    CXCursor createCursor(CXPixmap, CXPixmap, uint16_t w, uint16_t h, uint16_t hx, uint16_t hy, const CXColor *colours,
                          uint16_t count) override {
        // Copies the colours, so they can still be checked after the image that supplied them has
        // been destroyed.
        cursorColours.assign(colours, colours + count);
        cursorSize = {w, h, hx, hy};
        // Handles run 500, 501 and so on, so nextCursor - 1 is the one made last.
        return nextCursor++;
    }
    void freeCursor(CXCursor cursor) override { freed.push_back(cursor); }
    void copyArea(CXDrawable source, CXDrawable, uint16_t, int16_t, int16_t, uint16_t w, uint16_t h, int16_t, int16_t,
                  uint16_t) override {
        // Only the latest copy is kept; an earlier one is overwritten.
        copiedFrom = source;
        copiedSize = {w, h};
    }
    // A 3 x 2 grab of two greys.
    CXDeviceImage *snapshot(const CXRect &, CXWindow, const char *, CXImage *) override {
        if (!grabs) return nullptr;
        CXDeviceImage *shot = createImage(8, 3, 2, true, 0, false, true);
        CXColor dark = rgb(10, 10, 10), light = rgb(240, 240, 240);
        // Both colours must be allocated before the rows are built, because the rows use the pixel
        // values allocColor fills in.
        allocColor(dark);
        allocColor(light);
        const uint32_t rows[2][3] = {{dark.pixel, light.pixel, dark.pixel}, {light.pixel, light.pixel, light.pixel}};
        for (uint32_t y = 0; y < 2; ++y) packImageRow(*shot, y, rows[y]);
        return shot;
    }
    bool grabs = true;
    CXCursor nextCursor = 500;
    unsigned allocations = 0;
    std::vector<CXColor> cursorColours;
    std::vector<uint16_t> cursorSize;
    std::vector<CXCursor> freed;
    CXDrawable copiedFrom = 0;
    std::vector<uint16_t> copiedSize;
};

// Keeps the globals these tests change and restores them on exit. Declare it after the device and
// before the images: the images are then destroyed while the device is still the screen, and the
// old screen is back before the device goes.
struct Scope {
    // Member initialisers run before the constructor body, so this takes the old screen, not the
    // one being installed.
    CXUIDC *saved = screen;
    CXToolShape brush = brushShape, eraser = eraserShape, spray = sprayShape;
    CXCursor cursors[CURSOR_COUNT];
    uint32_t tool = currentTool;
    explicit Scope(CXUIDC *s) {
        screen = s;
        std::copy(cursorTable, cursorTable + CURSOR_COUNT, cursors);
    }
    ~Scope() {
        screen = saved;
        brushShape = brush;
        eraserShape = eraser;
        sprayShape = spray;
        std::copy(cursors, cursors + CURSOR_COUNT, cursorTable);
        currentTool = tool;
        // Cleared rather than restored, so it cannot go on pointing at an image the test has
        // destroyed.
        editedImage = nullptr;
    }
};

// A w x h picture of dark (0) and light (255) grey; mask bits from text
// rows when given.
std::unique_ptr<CXImage> shapeImage(uint16_t w, uint16_t h, const std::vector<const char *> &maskRows = {}) {
    auto image = std::make_unique<CXImage>();
    image->setColorTable({rgb(0, 0, 0), rgb(255, 255, 255)});
    CXWordImage picture(w, h);
    // With no rows the mask starts fully set and the whole rectangle is opaque. With rows it
    // starts clear and each '#' sets one bit. Each row needs at least w characters, and there may
    // be at most h rows.
    CXBitmap mask(w, h, maskRows.empty());
    for (uint32_t y = 0; y < maskRows.size(); ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (maskRows[y][x] == '#') mask.set(x, y);
    image->storePixels(picture, &mask);
    image->setRect(CXRect{0, 0, w, h});
    return image;
}

TEST(CXImagePattern, ToolShapesComeFromTheMaskWithTheHotSpot) {
    ShapeScreen device;
    Scope scope(&device);
    struct Case {
        const char *name;
        std::unique_ptr<CXImage> image;
        int16_t hotX, hotY;
        std::vector<const char *> expected;
    };
    // Filled by push_back because an initialiser list would have to copy its elements, and a Case
    // holding a unique_ptr can only be moved.
    std::vector<Case> cases;
    cases.push_back({"no mask: the whole rect", shapeImage(3, 2), 1, 1, {"###", "###"}});
    cases.push_back({"the mask's shape", shapeImage(3, 3, {".#.", "###", ".#."}), 2, 2, {".#.", "###", ".#."}});
    cases.push_back({"a hot spot past the picture is clamped", shapeImage(2, 2), 9, 9, {"##", "##"}});
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.image->setHotSpot(c.hotX, c.hotY);
        ASSERT_TRUE(c.image->setBrushShape(P_BRUSH));
        // Must hold before the loop, which uses the shape's row number to index expected.
        ASSERT_EQ(brushShape.bits.height, c.expected.size());
        for (uint32_t y = 0; y < c.expected.size(); ++y)
            for (uint32_t x = 0; x < brushShape.bits.width; ++x)
                EXPECT_EQ(brushShape.bits.get(x, y), c.expected[y][x] == '#') << x << "," << y;
        // Hot spots count from 1, so the clamp stops at the last column: 9 on a picture 2 wide
        // becomes 2.
        EXPECT_EQ(brushShape.hotX, std::min<int16_t>(c.hotX, int16_t(brushShape.bits.width)));
        EXPECT_EQ(cursorTable[2], device.nextCursor - 1) << "the brush cursor is the image's";
    }
    // Three shapes give two frees: the second and third each release the cursor before them, and
    // the first is expected to find none to release.
    EXPECT_EQ(device.freed.size(), 2u) << "each replaced cursor is freed";
    // Other codes and images without a picture change nothing.
    const CXToolShape before = brushShape;
    EXPECT_FALSE(cases[0].image->setBrushShape(P_CURSOR));
    CXImage empty;
    EXPECT_FALSE(empty.setBrushShape(P_ERASER));
    EXPECT_EQ(brushShape.bits.bits, before.bits.bits);
}

// Each tool stamps its own shape with the hot spot on the pointer.
TEST(CXImagePattern, TheBrushStampsTheShapeAtItsHotSpot) {
    ShapeScreen device;
    Scope scope(&device);
    struct Case {
        uint32_t tool;
        PropertyCode code;
        int16_t hot;
        int left;  // the shape's left column when the pointer is at 10
    };
    // The left column is 10 - (hot - 1): hot spot 1 gives 10, 3 gives 8 and 2 gives 9. The spray
    // case would fail if its shape were stored as the brush.
    for (const Case c : {Case{T_BRUSH, P_BRUSH, 1, 10}, Case{T_BRUSH, P_BRUSH, 3, 8}, Case{T_SPRAY, P_SPRAY, 2, 9}}) {
        SCOPED_TRACE(c.hot);
        auto shape = shapeImage(3, 1);
        shape->setHotSpot(c.hot, 1);
        ASSERT_TRUE(shape->setBrushShape(c.code));
        CXImage canvas;
        canvas.setRect(CXRect{0, 0, 20, 5});
        canvas.open();
        currentTool = c.tool;
        mouseX = 10;
        mouseY = 2;
        // Pressing and releasing without a move leaves a single stamp. The shape is one row high
        // with its vertical hot spot at 1, so it lands on row 2, where the pointer is.
        canvas.onMouseDown(1);
        canvas.onMouseUp(1);
        // Columns 5 to 15 take in both sides of every stamp, so paint outside the three expected
        // columns also fails.
        for (int x = 5; x < 16; ++x)
            EXPECT_EQ(canvas.getPaintMask().get(uint32_t(x), 2), x >= c.left && x < c.left + 3) << x;
    }
}

TEST(CXImagePattern, APatternFromAClosedImageLeavesItClosedWithColoursOfItsOwn) {
    ShapeScreen device;
    Scope scope(&device);
    auto image = shapeImage(4, 3);
    CXPixmap pixmap = 0;
    std::vector<CXColor> colours;
    // Read after the image is built, so the difference below counts only what the pattern asks
    // for.
    const unsigned before = device.allocations;
    ASSERT_TRUE(image->makePatternPixmap(pixmap, colours));
    EXPECT_NE(pixmap, 0u);
    EXPECT_EQ(image->getOpenCount(), 0u);
    EXPECT_EQ(image->getImagePixmap(), 0u) << "closed again: the display form went";
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_GE(device.allocations - before, 2u) << "the pattern allocates every colour again";
    EXPECT_EQ(device.copiedSize, (std::vector<uint16_t>{4, 3}));

    // An open image keeps its display form.
    image->open();
    ASSERT_TRUE(image->makePatternPixmap(pixmap, colours));
    EXPECT_EQ(image->getOpenCount(), 1u);
    EXPECT_NE(image->getImagePixmap(), 0u);
    // The copy's source is the image's own pixmap, which shows that the pattern is drawn from the
    // display form already there.
    EXPECT_EQ(device.copiedFrom, image->getImagePixmap());
}

// A cursor from an image being painted shows the paint, leaves the image
// edited, and is made with colours of its own.
TEST(CXImagePattern, ACursorFromAPaintedImage) {
    ShapeScreen device;
    Scope scope(&device);
    // Passing rows without a '#' makes the picture wholly transparent, so whatever is opaque later
    // came from the bucket.
    auto image = shapeImage(8, 8, {"........", "........", "........", "........", "........", "........", "........",
                                   "........"});
    image->open();
    currentTool = T_BUCKET;
    mouseX = 1;
    mouseY = 1;
    image->onMouseDown(1);
    image->onMouseUp(1);
    ASSERT_TRUE(image->getStateBit(IS_EDITED));
    // Held as a copy, so that the comparison after makeCursor would notice a change to the canvas.
    const CXWordImage painted = image->getPaintPixels();
    const CXCursor cursor = image->makeCursor();
    EXPECT_NE(cursor, 0u);
    EXPECT_TRUE(image->getStateBit(IS_EDITED));
    EXPECT_EQ(image->getPaintPixels().pixels, painted.pixels);
    // The click was at 1,1, so a set bit at 3,3 shows that the fill spread and reached the mask.
    EXPECT_TRUE(image->decodeMask().get(3, 3)) << "the filled pixels are part of the cursor's mask";
    image.reset();
    ASSERT_EQ(device.cursorColours.size(), 2u);
    EXPECT_EQ(device.cursorColours[0].red, 0);
    // Colour channels are 16 bits wide, so full white reads 65535 rather than 255.
    EXPECT_EQ(device.cursorColours[1].red, 65535);
}

}  // namespace

namespace {

TEST(CXImagePattern, ASnapshotBecomesThePicture) {
    ShapeScreen device;
    Scope scope(&device);
    CXImage image;
    image.setRect(CXRect{0, 0, 1, 1});
    // The device ignores the rectangle and returns its 3 x 2 grab, so the new size must come from
    // the grab and not from the 1 x 1 rect set above.
    ASSERT_TRUE(image.importSnapshot(CXRect{-1, 0, 0, 0}, 0, nullptr));
    EXPECT_EQ(image.getNaturalWidth(), 3);
    EXPECT_EQ(image.getNaturalHeight(), 2);
    ASSERT_EQ(image.getColorCount(), 2u);
    CXWordImage indices;
    ASSERT_TRUE(image.decodeIndices(indices));
    // Looks each pixel up through the colour table, so the test does not depend on the order of
    // the two greys. The shift reduces a 16-bit channel to its top byte.
    const auto red = [&](uint32_t x, uint32_t y) { return image.getColors()[indices.at(x, y)].red >> 8; };
    EXPECT_EQ(red(0, 0), 10);
    EXPECT_EQ(red(1, 0), 240);
    EXPECT_EQ(red(2, 0), 10);
    EXPECT_EQ(red(1, 1), 240);
    device.grabs = false;
    // With grabs off, snapshot returns null; the import must report failure and keep the earlier
    // picture.
    EXPECT_FALSE(image.importSnapshot(CXRect{0, 0, 5, 5}, 0, nullptr));
    EXPECT_EQ(image.getNaturalWidth(), 3) << "nothing grabbed: the picture stays";
}

}  // namespace
