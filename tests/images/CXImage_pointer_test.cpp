// Images under the pointer tool on a memory screen, driven through the card
// as the display drives it: moving, resizing by a handle (the picture
// scaled), the Control-held resize that crops or extends instead (drawn at
// the crop's place while dragged), a lent pixmap that only moves, and the
// lasso's inverted path with the area its release redraws.
#include "CXImage.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXPointerSteps.h"
#include "CXRecordingDC.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "ImageFixtures.h"
#include "PaintFixtures.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t RED = 0xFF0000, BLUE = 0x0000FF;

// The paint screen noting the raster operation of each line it draws.
class LineScreen : public PaintScreen {
public:
    LineScreen() : PaintScreen(24) {}
    bool setDrawable(CXDrawable, uint16_t) override { return true; }
    void endDrawing() override {}
    void setFunction(uint16_t f) override { function = f; }
    void setForeground(const CXColor &c) override { foreground = c.pixel; }
    void drawLine(int16_t, int16_t, int16_t, int16_t) override {
        lines.push_back(std::to_string(function) + ":" + std::to_string(foreground));
    }
    // Row 5 of each picture put into a pixmap, sampled every 5 pixels.
    void putImage(CXDeviceImage *image, int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) override {
        if (!image || image->depth != 24 || image->height <= 5) return;
        std::vector<uint32_t> row(image->width);
        unpackImageRow(*image, 5, row.data());
        std::string shown;
        for (size_t x = 0; x < row.size(); x += 5) shown += row[x] == RED ? 'r' : row[x] == BLUE ? 'b' : '?';
        puts.push_back(shown);
    }
    uint16_t function = 3;
    uint32_t foreground = 0;
    std::vector<std::string> lines;
    std::vector<std::string> puts;
};

class ImagePointer : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        screen = &device;
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        defaultStack = stack;
        noUiMode = true;
        card = new CXCard;
        card->setId(1002);
        stack->addCard(card);
        card->setSize(400, 300);
        stack->open();
        card->open();
        savedTool = currentTool;
        savedGrid = gridEnabled;
        gridEnabled = false;
        if (!selection) {
            selection = new CXSelection;
            ownSelection = true;
        }
        if (!undoLog) {
            undoLog = new CXUndoLog;
            ownUndoLog = true;
        }
    }
    void TearDown() override {
        selection->clear(false);
        undoLog->clear();
        currentTool = savedTool;
        gridEnabled = savedGrid;
        modifierState = 0;
        buttonState = 0;
        mouseX = mouseY = 0;
        selectionImage = nullptr;
        delete dispatcher;
        dispatcher = nullptr;
        if (ownSelection) {
            delete selection;
            selection = nullptr;
        }
        if (ownUndoLog) {
            delete undoLog;
            undoLog = nullptr;
        }
        defaultStack = nullptr;
        noUiMode = false;
        screen = savedScreen;
        ScriptTest::TearDown();
    }

    // A 20 x 10 picture at 40,40: red columns 0-9, blue columns 10-19,
    // its pixmaps made.
    CXImage *picture() {
        CXImage *image = new CXImage;
        image->setId(stack->newId());
        image->setColorTable({rgb(255, 0, 0), rgb(0, 0, 255)});
        CXWordImage pixels(20, 10);
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 10; x < 20; ++x) pixels.at(x, y) = 1;
        image->storePixels(pixels, nullptr);
        image->setRect(CXRect{40, 40, 20, 10});
        stack->appendControl(image);
        image->setOwner(card);
        card->appendControl(image, false);
        image->open();
        CXRecordingDC dc;
        image->draw(dc, image->getRect());
        return image;
    }
    // The colour the image shows at x of row 5: 'r', 'b', '.' transparent.
    static char shows(CXImage *image, uint32_t x) {
        if (!image->ensurePaintCanvas() || x >= image->getPaintPixels().width) return '?';
        if (!image->getPaintMask().get(x, 5)) return '.';
        const uint32_t v = image->getPaintPixels().at(x, 5);
        return v == RED ? 'r' : v == BLUE ? 'b' : '?';
    }
    // Source offset, size and destination of the image's draw of its rect.
    static std::string drawn(CXImage *image) {
        CXRecordingDC dc;
        image->draw(dc, image->getRect());
        for (const std::string &line : dc.lines)
            if (line.rfind("drawImage ", 0) == 0) {
                std::istringstream words(line);
                std::string verb, mask, pixmap, source, to;
                words >> verb >> mask >> pixmap >> source >> to;
                return source + " " + to;
            }
        return "";
    }

    LineScreen device;
    CXUIDC *savedScreen = screen;
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    uint32_t savedTool = 0;
    bool savedGrid = false;
    bool ownSelection = false;
    bool ownUndoLog = false;
};

}  // namespace

// Each case presses at one point, drags to another and releases, with the
// modifiers held throughout; the picture is sampled along row 5.
TEST_F(ImagePointer, HandlesScaleCropOrMoveTheImage) {
    const struct Case {
        const char *what;
        uint16_t modifiers;
        bool lent;
        int16_t pressX, pressY, toX, toY;
        const char *whileDragged;  // source x,y,w,h and destination of the draw
        const char *rect;          // after the release
        uint16_t naturalWidth;
        const char *row;           // sampled at x = 0, 5, 10, ...
    } cases[] = {
        {"inside moves it", 0, false, 50, 45, 70, 65, "0,0,20,10 60,60", "60,60,80,70", 20, "rrbb"},
        {"the bottom-right handle scales it", 0, false, 59, 49, 79, 49, "0,0,40,10 40,40", "40,40,80,50", 20,
         "rrrrbbbb"},
        {"the right handle narrows it", 0, false, 59, 44, 49, 44, "0,0,10,10 40,40", "40,40,50,50", 20, "rb"},
        {"with Control the right handle extends it", MS_CONTROL, false, 59, 49, 79, 49, "0,0,20,10 40,40",
         "40,40,80,50", 40, "rrbb...."},
        {"with Control the left handle crops it", MS_CONTROL, false, 40, 44, 45, 44, "5,0,15,10 45,40",
         "45,40,60,50", 15, "rbb"},
        {"with Control the left handle extends it leftwards", MS_CONTROL, false, 40, 44, 30, 44,
         "0,0,20,10 40,40", "30,40,60,50", 30, "..rrbb"},
        {"a lent pixmap moves by its handle", 0, true, 59, 49, 79, 49, "0,0,20,10 60,40", "60,40,80,50", 20, ""},
    };
    currentTool = T_POINTER;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXImage *image = picture();
        if (c.lent) image->setState(true, IS_BORROWED_IMAGE);
        modifierState = c.modifiers;
        playOnCard(card, {{'m', c.pressX, c.pressY}, {'p', c.pressX, c.pressY}, {'m', c.toX, c.toY}});
        EXPECT_EQ(drawn(image), c.whileDragged);
        playOnCard(card, {{'r'}});
        modifierState = 0;
        EXPECT_EQ(rectToText(image->getRect()), c.rect);
        EXPECT_EQ(image->getState() & (CS_SIZING | CS_MOVING | CS_PRESSED), 0u);
        EXPECT_EQ(selection->getFirst(), image);
        if (!c.lent) {
            EXPECT_EQ(image->getNaturalWidth(), c.naturalWidth);
            std::string row;
            for (uint32_t x = 0; x < image->getRect().width; x += 5) row += shows(image, x);
            EXPECT_EQ(row, c.row);
        } else {
            image->setState(false, IS_BORROWED_IMAGE);
        }
        selection->clear(false);
        card->removeControl(image, false);
    }
}

// Each resize scales the picture itself, never the scaled copy before it;
// back at the natural size it shows unscaled again.
TEST_F(ImagePointer, ResizingBackRestoresTheNaturalPicture) {
    currentTool = T_POINTER;
    CXImage *image = picture();
    const struct Step {
        int16_t x;         // the right handle dragged to
        const char *row;   // sampled at x = 0, 5, 10, ...
    } steps[] = {{79, "rrrrbbbb"}, {69, "rrrbbb"}, {59, "rrbb"}, {49, "rb"}, {59, "rrbb"}};
    int16_t from = 59;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.x);
        playOnCard(card, {{'m', from, 44}, {'p', from, 44}, {'m', s.x, 44}, {'r'}});
        std::string row;
        for (uint32_t x = 0; x < image->getRect().width; x += 5) row += shows(image, x);
        EXPECT_EQ(row, s.row);
        from = s.x;
    }
    EXPECT_EQ(image->getNaturalWidth(), 20);
}

// A resize drag decodes the stored picture once and scales that at each
// step; stored data that changes during the drag is what later steps show.
TEST_F(ImagePointer, AResizeDragScalesTheDataStoredAtEachStep) {
    currentTool = T_POINTER;
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        CXImage *image = picture();
        playOnCard(card, {{'m', 59, 44}, {'p', 59, 44}, {'m', 79, 44}});
        if (changed) {
            CXWordImage blue(20, 10);
            for (uint32_t &v : blue.pixels) v = 1;
            image->storePixels(blue, nullptr);
        }
        device.puts.clear();
        playOnCard(card, {{'m', 69, 44}, {'m', 89, 44}, {'r'}});
        const std::vector<std::string> shown = changed ? std::vector<std::string>{"bbbbbb", "bbbbbbbbbb"}
                                                       : std::vector<std::string>{"rrrbbb", "rrrrrbbbbb"};
        EXPECT_EQ(device.puts, shown);
        selection->clear(false);
        card->removeControl(image, false);
    }
}

// The lasso's path is inverted onto the window, never drawn in a colour,
// and the release redraws the area every point of the path crossed.
TEST_F(ImagePointer, TheLassoPathIsInvertedAndItsTrailRedrawn) {
    const struct Case {
        std::vector<CXPoint> path;  // card points after the press
        const char *trail;          // the area redrawn at the release
    } cases[] = {
        {{{45, 42}, {55, 48}}, "40,40,60,50"},
        {{{30, 30}, {70, 45}, {50, 80}}, "30,30,71,81"},
        {{{45, 45}, {45, 200}, {300, 200}}, "40,40,301,201"},
    };
    currentTool = T_LASSO;
    CXImage *image = picture();
    const uint32_t invert = device.getBlack().pixel ^ device.getWhite().pixel;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trail);
        device.lines.clear();
        mouseX = 45;
        mouseY = 45;
        image->onMouseMove(45, 45);
        image->onMouseDown(1);
        for (const CXPoint &p : c.path) {
            mouseX = p.x;
            mouseY = p.y;
            image->onMouseMove(p.x, p.y);
        }
        EXPECT_EQ(rectToText(image->lassoTrailRect()), c.trail);
        ASSERT_EQ(device.lines.size(), c.path.size());
        for (const std::string &line : device.lines) EXPECT_EQ(line, "6:" + std::to_string(invert));
        EXPECT_EQ(device.function, 3) << "copying again after the path";
        image->onMouseUp(1);
        if (selectionImage) selectionImage->dropSelection();
    }
}
