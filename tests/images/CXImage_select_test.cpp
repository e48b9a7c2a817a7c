// The paint selection on a memory screen: marking and the 3-pixel rule,
// lifting and moving the floating pixels (with Control a copy stays), the
// drop, cut and paste through the clipboard with the tool restored after,
// and cropping or extending by a Control-held resize.
#include "CXImage.h"

#include "CXClipStore.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "ImageFixtures.h"
#include "PaintFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The image's top left corner. Tests speak in picture coordinates and at() adds this offset, so
// 5,5 becomes the mouse position 15,25. The two values differ, so swapped axes would show.
constexpr int16_t OX = 10, OY = 20;

// The globals are saved by the member initialisers, which run before SetUp replaces them. Each
// test thus starts from the same picture, screen, undo log and clipboard.
struct Fixture : ::testing::Test {
    CXUIDC *savedScreen = screen;
    uint32_t savedTool = currentTool;
    bool savedGrid = gridEnabled;
    CXPaintColor savedPen = penColor, savedBrush = brushColor;
    CXUndoLog *savedLog = undoLog;
    CXClipStore *savedClip = clipboard;
    PaintScreen device{8};
    CXUndoLog log;
    std::unique_ptr<CXClipStore> clip = std::make_unique<CXClipStore>();
    std::unique_ptr<CXImage> image;

    void SetUp() override {
        screen = &device;
        undoLog = &log;
        clipboard = clip.get();
        gridEnabled = false;
        penColor = CXPaintColor{rgb(255, 0, 0), "", 0};
        brushColor = CXPaintColor{rgb(0, 0, 255), "", 0};
        // The colours need their pixel values before anything is painted, since shows() tells red
        // from blue by comparing those values.
        device.allocColor(penColor.colour);
        device.allocColor(brushColor.colour);
        image = std::make_unique<CXImage>();
        image->setRect(CXRect{OX, OY, 40, 30});
        image->open();
        // A blue picture with a red mark at 5..7, 5..7.
        currentTool = T_BUCKET;
        // The bucket fills the empty 40 x 30 picture with the brush colour, and the pencil then
        // draws three rows in the pen colour. Selection comes last, so tests begin with that tool.
        click(1, 1);
        currentTool = T_PENCIL;
        for (int y = 5; y <= 7; ++y) drag(5, y, 7, y);
        currentTool = T_SELECT;
    }
    void TearDown() override {
        // The image, the clipboard store and the undo entries go while screen still points to the
        // memory device; only then are the globals put back.
        image.reset();
        clip.reset();
        log.clear();
        screen = savedScreen;
        currentTool = savedTool;
        gridEnabled = savedGrid;
        penColor = savedPen;
        brushColor = savedBrush;
        undoLog = savedLog;
        clipboard = savedClip;
        modifierState = 0;
        // The image is gone, so a pointer left here would dangle into the next test.
        selectionImage = nullptr;
    }
    void at(int x, int y) {
        mouseX = int16_t(OX + x);
        mouseY = int16_t(OY + y);
    }
    // One whole gesture: press, a single move, release, with the modifiers held throughout. The
    // position is set in the mouse globals before each handler runs, and the modifiers are cleared
    // at the end so that they do not leak into the next gesture.
    void drag(int x0, int y0, int x1, int y1, uint16_t modifiers = 0) {
        modifierState = modifiers;
        at(x0, y0);
        image->onMouseDown(1);
        at(x1, y1);
        image->onMouseMove(mouseX, mouseY);
        image->onMouseUp(1);
        modifierState = 0;
    }
    void click(int x, int y) { drag(x, y, x, y); }
    // 'r' red, 'b' blue, '.' transparent, as the painted picture shows.
    char shows(int x, int y) const {
        // The mask decides first: a transparent pixel reports '.' whatever colour value lies
        // beneath it.
        if (!image->getPaintMask().get(uint32_t(x), uint32_t(y))) return '.';
        const uint32_t v = image->getPaintPixels().at(uint32_t(x), uint32_t(y));
        return v == penColor.colour.pixel ? 'r' : v == brushColor.colour.pixel ? 'b' : '?';
    }
};

TEST_F(Fixture, AMarqueeNarrowerThanThreePixelsIsDropped) {
    struct Case {
        int x1, y1;
        bool kept;
    };
    // Both end pixels count: from 10 to 12 is three columns and kept, from 10 to 11 is two and
    // dropped. Either side being too narrow is enough, however long the other is.
    for (const Case c : {Case{12, 30 - 2, true}, Case{11, 28, false}, Case{30, 11, false}, Case{30, 12, true}}) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
        drag(10, 10, c.x1, c.y1);
        EXPECT_EQ(image->getStateBit(IS_SELECTION), c.kept);
        EXPECT_EQ(selectionImage == image.get(), c.kept);
        // Without the drop, the next press at 10,10 would land inside this selection and move it
        // instead of marking a new one.
        if (c.kept) image->dropSelection();
    }
}

TEST_F(Fixture, MovingTheSelectionLiftsItsPixelsAndDropsThemAtTheNewPlace) {
    // Marks the 5 x 5 area 4..8, which is the red mark with a blue border one pixel wide. The next
    // drag starts inside it and moves it by 20,10, to 24..28, 14..18.
    drag(4, 4, 8, 8);
    ASSERT_TRUE(image->getStateBit(IS_SELECTION));
    drag(6, 6, 26, 16);
    EXPECT_TRUE(image->getStateBit(IS_FLOATING));
    EXPECT_EQ(shows(6, 6), '.') << "the lifted pixels leave a hole";
    EXPECT_EQ(shows(26, 16), 'b') << "not stamped while floating";
    // A click outside drops it where it lies.
    click(35, 25);
    EXPECT_FALSE(image->getStateBit(IS_SELECTION));
    EXPECT_EQ(shows(26, 16), 'r');
    EXPECT_EQ(shows(24, 14), 'b');
    EXPECT_EQ(shows(6, 6), '.');
    EXPECT_EQ(shows(3, 3), 'b');
}

TEST_F(Fixture, ControlDraggingLeavesACopyAndControlPressingAFloatingOneStampsIt) {
    // Each Control drag moves the pixels 10 to the right. The centre of the red mark ends up at
    // 6,6 as the source, at 16,6 as the stamp and at 26,6 from the final drop.
    drag(4, 4, 8, 8);
    drag(6, 6, 16, 6, MS_CONTROL);
    EXPECT_EQ(shows(6, 6), 'r') << "the copy's source stays";
    drag(16, 6, 26, 6, MS_CONTROL);
    image->dropSelection();
    EXPECT_EQ(shows(6, 6), 'r');
    EXPECT_EQ(shows(16, 6), 'r') << "stamped where it lay at the second press";
    EXPECT_EQ(shows(26, 6), 'r');
}

// The lasso lifts only the pixels its path encloses and the lifted pixels
// move like a marked selection.
TEST_F(Fixture, TheLassoLiftsWhatItsPathEncloses) {
    currentTool = T_LASSO;
    // A right triangle whose long side runs along x + y = 16. 6,6 and 3,3 lie inside; 12,12 is in
    // the box 2..14 but beyond that side.
    const std::vector<std::pair<int, int>> path = {{2, 2}, {14, 2}, {2, 14}};
    at(path[0].first, path[0].second);
    image->onMouseDown(1);
    for (size_t i = 1; i < path.size(); ++i) {
        at(path[i].first, path[i].second);
        image->onMouseMove(mouseX, mouseY);
    }
    image->onMouseUp(1);
    // The release alone makes the lasso's pixels float; no move is needed first.
    ASSERT_TRUE(image->getStateBit(IS_FLOATING));
    EXPECT_EQ(shows(6, 6), '.') << "inside the path: lifted";
    EXPECT_EQ(shows(3, 3), '.');
    EXPECT_EQ(shows(12, 12), 'b') << "inside the box, outside the path: stays";
    // Moves the pixels by 20,10, so 6,6 arrives at 26,16 and 3,3 at 23,13.
    drag(6, 6, 26, 16);
    image->dropSelection();
    EXPECT_EQ(shows(26, 16), 'r');
    EXPECT_EQ(shows(23, 13), 'b');
    EXPECT_EQ(shows(32, 22), 'b') << "what was outside the path did not come along";
    EXPECT_EQ(shows(6, 6), '.');
}

TEST_F(Fixture, TheSelectionStaysInsideTheImage) {
    drag(4, 4, 8, 8);
    // The drag asks for a move far past the edge. The 5 x 5 area stops at 35..39, 25..29, which
    // puts the centre of the red mark at 37,27.
    drag(6, 6, 200, 200);
    image->dropSelection();
    EXPECT_EQ(shows(37, 27), 'r') << "moved to the bottom right corner";
    EXPECT_EQ(shows(39, 29), 'b');
}

TEST_F(Fixture, CutThenPasteFloatsThePixelsCentredAndAClickOutsideRestoresTheTool) {
    currentTool = T_SELECT;
    drag(4, 4, 8, 8);
    CXImage *cut = image->cutSelection();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(clipboard->getKind(), CK_IMAGE);
    EXPECT_EQ(cut->getNaturalWidth(), 5);
    EXPECT_EQ(cut->getNaturalHeight(), 5);
    EXPECT_EQ(shows(6, 6), '.') << "cut leaves the area transparent";
    // Dropping after the cut must not stamp the pixels back into the hole.
    image->dropSelection();
    EXPECT_EQ(shows(6, 6), '.');
    // The pencil is chosen before the paste so that there is a tool to return to, different from
    // the one the paste switches on.
    currentTool = T_PENCIL;
    image->pasteImage(cut);
    EXPECT_EQ(currentTool, uint32_t(T_SELECT));
    EXPECT_TRUE(image->getStateBit(IS_FLOATING));
    // Centred: the 5 x 5 paste lies at 17..21, 12..16.
    click(35, 2);
    EXPECT_EQ(currentTool, uint32_t(T_PENCIL)) << "the press outside gives the tool back";
    EXPECT_FALSE(image->getStateBit(IS_SELECTION));
    EXPECT_EQ(shows(18, 13), 'r');
    EXPECT_EQ(shows(20, 15), 'r');
    EXPECT_EQ(shows(17, 12), 'b');
    EXPECT_EQ(shows(21, 16), 'b');
    EXPECT_EQ(shows(6, 6), '.');
}

TEST_F(Fixture, PastingAnImageWithoutMaskShowsAllOfIt) {
    CXImage source;
    source.setColorTable({rgb(255, 0, 0)});
    CXWordImage picture(2, 2);
    source.storePixels(picture, nullptr);
    image->pasteImage(&source);
    image->dropSelection();
    // The 2 x 2 paste is centred at (40 - 2) / 2 = 19 and (30 - 2) / 2 = 14; column 18 just beside
    // it must stay blue.
    for (int y = 14; y <= 15; ++y)
        for (int x = 19; x <= 20; ++x) EXPECT_EQ(shows(x, y), 'r') << x << "," << y;
    EXPECT_EQ(shows(18, 14), 'b');
}

// Resizing with Control held crops or extends the picture: the left and
// top handles keep the right and bottom edges.
TEST(CXImageCrop, CropsAndExtendsByTheHandleDragged) {
    CXUIDC *saved = screen;
    PaintScreen device{8};
    screen = &device;
    struct Case {
        const char *name;
        uint32_t handle;
        uint16_t width, height;
        int sampleX, sampleY;   // in the new picture
        int sourceX, sourceY;   // where it came from, -1: transparent
    };
    // From a 32 x 32 picture, a left crop to width 22 drops 10 columns, so new column 0 was column
    // 10. A left extension to 42 puts 10 transparent columns in front, so new column 10 was column
    // 0. The top crop to 20 drops 12 rows in the same way.
    const std::vector<Case> cases = {
        {"left crop drops the left columns", CS_SIZE_LEFT, 22, 32, 0, 0, 10, 0},
        {"right crop keeps the left edge", CS_SIZE_RIGHT, 22, 32, 0, 0, 0, 0},
        {"left extension adds transparent columns", CS_SIZE_LEFT, 42, 32, 9, 0, -1, -1},
        {"left extension keeps the pixels at the right", CS_SIZE_LEFT, 42, 32, 10, 3, 0, 3},
        {"top crop", CS_SIZE_TOP, 32, 20, 5, 0, 5, 12},
        {"bottom extension", CS_SIZE_BOTTOM, 32, 40, 5, 35, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXImage image;
        std::vector<CXColor> table;
        for (int i = 0; i < 32; ++i) table.push_back(rgb(uint8_t(i * 8), 0, 0));
        image.setColorTable(table);
        // Column x has colour x: a crop's columns tell where they came from.
        CXWordImage picture(32, 32);
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) picture.at(x, y) = (x + y) % 32;
        // The index is (x + y) % 32, so a wrong shift by columns or by rows changes the sample.
        image.storePixels(picture, nullptr);
        image.setRect(CXRect{0, 0, 32, 32});
        image.open();
        ASSERT_TRUE(image.ensurePaintCanvas());
        // Read before the crop, because afterwards the canvas holds the new picture. Comparing
        // canvas values avoids relying on how the screen maps indices to pixels.
        const uint32_t expected =
            c.sourceX < 0 ? 0 : image.getPaintPixels().at(uint32_t(c.sourceX), uint32_t(c.sourceY));
        // The rect starts at 0,0 for every case, so its position does not tell which edge moved.
        // The handle state does: the left and right crops use the same rect and differ only by the
        // handle, which must be set before cropToRect.
        image.setRect(CXRect{0, 0, c.width, c.height});
        image.setState(true, c.handle);
        image.cropToRect();
        image.setState(false, c.handle);
        EXPECT_EQ(image.getNaturalWidth(), c.width);
        EXPECT_EQ(image.getNaturalHeight(), c.height);
        // Fatal on a mismatch, as the samples below would otherwise be read from a canvas of
        // another size.
        ASSERT_EQ(image.getPaintPixels().width, c.width);
        const bool shown = image.getPaintMask().get(uint32_t(c.sampleX), uint32_t(c.sampleY));
        EXPECT_EQ(shown, c.sourceX >= 0);
        if (shown) {
            EXPECT_EQ(image.getPaintPixels().at(uint32_t(c.sampleX), uint32_t(c.sampleY)), expected);
        }
    }
    // A hot spot at the middle moves to the new middle; one elsewhere stays.
    for (const auto &[hot, after] : std::vector<std::pair<int16_t, int16_t>>{{16, 10}, {1, 1}}) {
        CXImage image;
        image.setColorTable({rgb(0, 0, 0)});
        image.storePixels(CXWordImage(32, 32), nullptr);
        image.setRect(CXRect{0, 0, 32, 32});
        image.setHotSpot(hot, hot);
        image.open();
        image.setRect(CXRect{0, 0, 20, 20});
        image.cropToRect();
        EXPECT_EQ(image.getHotX(), after);
        EXPECT_EQ(image.getHotY(), after);
    }
    screen = saved;
}

}  // namespace
