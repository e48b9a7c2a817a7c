// The image's display form on a recording screen: the pixmaps it makes
// and what it puts into them, drawing through the mask, re-centring at the
// natural size, buffering at open, freeing at the last close and after a
// data change, and hit tests through the mask.
#include "CXImage.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"
#include "CXUIDC.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A memory screen of depth 8 that hands out pixmap handles, keeps a copy
// of each image put into a pixmap, and allocates colours from 100 up.
class PixmapScreen : public CXUIDC {
public:
    uint16_t getDepth() override { return 8; }
    CXPixmap createPixmap(uint16_t w, uint16_t h, uint16_t depth) override {
        const CXPixmap p = nextPixmap++;
        depths[p] = depth;
        live[p] = std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth);
        return p;
    }
    void freePixmap(CXPixmap &p) override {
        if (p) live.erase(p);
        p = 0;
    }
    bool setDrawable(CXDrawable d, uint16_t) override {
        target = d;
        return true;
    }
    void endDrawing() override { target = 0; }
    void putImage(CXDeviceImage *image, int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) override {
        put[target] = std::vector<uint8_t>(image->data, image->data + image->dataSize);
    }
    uint32_t allocColor(CXColor &colour) override {
        colour.pixel = nextPixel++;
        colours[colour.pixel] = colour;
        return colour.pixel;
    }
    void queryColor(CXColor &colour) override {
        if (colours.count(colour.pixel)) colour = colours[colour.pixel];
    }
    // What was put into the pixmap, as painting left it.
    CXDeviceImage *getImage(CXDrawable d, int16_t, int16_t, uint16_t w, uint16_t h) override {
        CXDeviceImage *image = createImage(depths[d], w, h, true, 0, false, true);
        const std::vector<uint8_t> &bytes = put[d];
        std::copy(bytes.begin(), bytes.begin() + long(std::min(bytes.size(), image->dataSize)), image->data);
        return image;
    }
    std::map<CXPixmap, uint16_t> depths;
    std::map<uint32_t, CXColor> colours;

    CXPixmap nextPixmap = 1;
    uint32_t nextPixel = 100;
    CXDrawable target = 0;
    std::map<CXPixmap, std::string> live;
    std::map<CXDrawable, std::vector<uint8_t>> put;
};

// Installs the screen for one test and puts the old one back.
struct ScreenScope {
    CXUIDC *saved;
    explicit ScreenScope(CXUIDC *s) : saved(screen) { screen = s; }
    ~ScreenScope() { screen = saved; }
};

// A 4 x 2 image of two colours whose pixel (1, 0) is masked out.
std::unique_ptr<CXImage> maskedImage() {
    auto image = std::make_unique<CXImage>();
    image->setColorTable({rgb(0, 0, 0), rgb(255, 255, 255)});
    CXWordImage picture(4, 2);
    picture.pixels = {0, 1, 1, 0, 1, 1, 0, 0};
    CXBitmap mask(4, 2, true);
    mask.bits[0] = 0xb0;
    image->storePixels(picture, &mask);
    image->setRect(CXRect{10, 20, 4, 2});
    return image;
}

// The same, open and drawn once, so its pixmaps exist.
std::unique_ptr<CXImage> drawnImage() {
    std::unique_ptr<CXImage> image = maskedImage();
    image->open();
    CXRecordingDC dc;
    image->draw(dc, image->getRect());
    return image;
}

}  // namespace

TEST(ImageDraw, TheFirstDrawBuildsPixmapsAndDrawsThroughTheMask) {
    PixmapScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = maskedImage();
    image->open();  // colours 0 and 1 become pixels 100 and 101
    EXPECT_EQ(image->getImagePixmap(), 0u);
    CXRecordingDC dc;
    image->draw(dc, CXRect{11, 20, 10, 10});
    ASSERT_NE(image->getImagePixmap(), 0u);
    ASSERT_NE(image->getMaskPixmap(), 0u);
    EXPECT_EQ(device.live[image->getImagePixmap()], "4x2x8");
    EXPECT_EQ(device.live[image->getMaskPixmap()], "4x2x1");
    // Rows of 4 bytes: pixel values, 0 under the mask.
    const std::vector<uint8_t> pixels = device.put[image->getImagePixmap()];
    EXPECT_EQ(pixels, (std::vector<uint8_t>{100, 0, 101, 100, 101, 101, 100, 100}));
    const std::vector<uint8_t> mask = device.put[image->getMaskPixmap()];
    EXPECT_EQ(mask[0], 0xb0);
    EXPECT_EQ(mask[4], 0xf0);
    // Only the dirty part of the rect, from its offset in the picture, with
    // the image's ink (srcCopy, 3).
    EXPECT_EQ(dc.text(), "drawImage " + std::to_string(image->getMaskPixmap()) + " " +
                             std::to_string(image->getImagePixmap()) + " 1,0,3,2 11,20 3");
    image->close();
    EXPECT_TRUE(device.live.empty());
}

TEST(ImageDraw, TheRectTakesTheNaturalSizeAroundItsCentre) {
    struct Case {
        bool lockLoc;
        CXRect before;
        CXRect after;
    } cases[] = {
        {false, CXRect{10, 20, 9, 7}, CXRect{12, 22, 4, 2}},
        {false, CXRect{10, 20, 1, 1}, CXRect{8, 19, 4, 2}},
        {true, CXRect{10, 20, 9, 7}, CXRect{10, 20, 9, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lockLoc);
        PixmapScreen device;
        ScreenScope scope(&device);
        std::unique_ptr<CXImage> image = maskedImage();
        image->setFlag(c.lockLoc, OF_LOCK_LOCATION);
        image->setRect(c.before);
        image->open();
        CXRecordingDC dc;
        image->draw(dc, c.before);
        const CXRect r = image->getRect();
        EXPECT_EQ(r.x, c.after.x);
        EXPECT_EQ(r.y, c.after.y);
        EXPECT_EQ(r.width, c.after.width);
        EXPECT_EQ(r.height, c.after.height);
        image->close();
    }
}

TEST(ImageDraw, AlwaysBufferBuildsAtOpenAndChangesRebuild) {
    PixmapScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = maskedImage();
    image->setFlag(true, IF_ALWAYS_BUFFER);
    image->open();
    EXPECT_NE(image->getImagePixmap(), 0u);
    image->open();
    EXPECT_EQ(device.live.size(), 2u);
    image->close();
    EXPECT_EQ(device.live.size(), 2u);  // still open once
    // A data change frees the display form; the next draw makes it again.
    image->reopenAfterChange(false);
    EXPECT_TRUE(device.live.empty());
    CXRecordingDC dc;
    image->draw(dc, image->getRect());
    EXPECT_EQ(device.live.size(), 2u);
    image->close();
    EXPECT_TRUE(device.live.empty());
}

TEST(ImageDraw, OneByOneProbesMissMaskedPixels) {
    PixmapScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = drawnImage();
    struct Case {
        CXRect probe;
        bool hit;
    } cases[] = {
        {CXRect{10, 20, 1, 1}, true},  {CXRect{11, 20, 1, 1}, false}, {CXRect{11, 20, 2, 1}, true},
        {CXRect{13, 21, 1, 1}, true},  {CXRect{30, 30, 1, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.probe.x << "," << c.probe.y << " " << c.probe.width);
        EXPECT_EQ(image->intersects(c.probe), c.hit);
    }
    image->close();
}

TEST(ImageDraw, AnImageWithoutPictureDrawsOnlyItsBorder) {
    PixmapScreen device;
    ScreenScope scope(&device);
    CXImage image;
    image.setRect(CXRect{0, 0, 20, 10});
    image.open();
    CXRecordingDC dc;
    image.draw(dc, image.getRect());
    EXPECT_TRUE(device.live.empty());
    EXPECT_TRUE(dc.lines.empty()) << dc.text();
    image.setFlag(true, OF_SHOW_BORDER);
    image.draw(dc, image.getRect());
    EXPECT_FALSE(dc.lines.empty());
    image.close();
}

TEST(ImageDraw, PaintedPixmapsAreStoredBeforeSavingOrClosing) {
    PixmapScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = drawnImage();
    // Paint: pixel (3, 1) becomes a new colour, pixel (1, 0) is shown.
    CXColor red = rgb(255, 0, 0);
    const uint32_t redPixel = device.allocColor(red);
    device.put[image->getImagePixmap()][4 + 3] = uint8_t(redPixel);
    device.put[image->getImagePixmap()][1] = 100;
    device.put[image->getMaskPixmap()][0] = 0xf0;
    image->setState(true, IS_EDITED);
    // A clone stores the edits first and so carries them.
    std::unique_ptr<CXControl> clone(image->clone(false, 0));
    EXPECT_FALSE(image->getStateBit(IS_EDITED));
    ASSERT_EQ(image->getColorCount(), 3);
    EXPECT_EQ(static_cast<CXImage *>(clone.get())->getDataBlocks(), image->getDataBlocks());
    CXWordImage indices;
    ASSERT_TRUE(image->decodeIndices(indices));
    const CXColor *table = image->getColors();
    auto colourAt = [&](size_t i) {
        const CXColor &c = table[indices.pixels[i]];
        return std::vector<int>{c.red >> 8, c.green >> 8, c.blue >> 8};
    };
    EXPECT_EQ(colourAt(1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(colourAt(7), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colourAt(2), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(image->decodeMask().get(1, 0));
    // The edits survive closing too: nothing more to store then.
    image->setState(true, IS_EDITED);
    image->close();
    EXPECT_EQ(image->getColorCount(), 3);
    EXPECT_TRUE(device.live.empty());
}

TEST(ImageDraw, ALockedRectShowsThePictureScaled) {
    PixmapScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = maskedImage();
    image->setFlag(true, OF_LOCK_LOCATION);
    image->setRect(CXRect{10, 20, 8, 4});
    image->open();
    CXRecordingDC dc;
    image->draw(dc, image->getRect());
    EXPECT_EQ(device.live[image->getImagePixmap()], "8x4x8");
    EXPECT_EQ(device.live[image->getMaskPixmap()], "8x4x1");
    const std::vector<uint8_t> &pixels = device.put[image->getImagePixmap()];
    // Each source pixel twice across and down: rows 0-1 from row 0.
    const std::vector<uint8_t> row0 = {100, 100, 0, 0, 101, 101, 100, 100};
    const std::vector<uint8_t> row2 = {101, 101, 101, 101, 100, 100, 100, 100};
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8), row0);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 8, pixels.begin() + 16), row0);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 24), row2);
    EXPECT_EQ(device.put[image->getMaskPixmap()][0], 0xcf);
    EXPECT_FALSE(image->intersects(CXRect{13, 21, 1, 1}));
    EXPECT_TRUE(image->intersects(CXRect{14, 21, 1, 1}));
    EXPECT_EQ(dc.text(), "drawImage " + std::to_string(image->getMaskPixmap()) + " " +
                             std::to_string(image->getImagePixmap()) + " 0,0,8,4 10,20 3");
    // Painting the scaled picture keeps the pixels at the size painted.
    image->setState(true, IS_EDITED);
    image->storeEdits();
    EXPECT_EQ(image->getNaturalWidth(), 8);
    EXPECT_EQ(image->getNaturalHeight(), 4);
    EXPECT_EQ(image->getRect().width, 8);
    image->close();
}

TEST(ImageDraw, HidingFreesTheDisplayFormUnlessBuffered) {
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered);
        PixmapScreen device;
        ScreenScope scope(&device);
        std::unique_ptr<CXImage> image = drawnImage();
        image->setFlag(buffered, IF_ALWAYS_BUFFER);
        CXEvalContext no;
        no.setText("false");
        ASSERT_EQ(image->setProperty(0, P_VISIBLE, no, "", ""), 1);
        EXPECT_FALSE(image->getFlag(OF_VISIBLE));
        EXPECT_EQ(device.live.size(), buffered ? 2u : 0u);
        image->close();
    }
}

TEST(ImageDraw, IconsDrawTheWholePictureCentred) {
    PixmapScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = maskedImage();
    image->setFlag(true, OF_SHOW_BORDER);
    image->open();
    CXRecordingDC dc;
    image->drawCentered(dc, 50, 60);
    EXPECT_EQ(dc.text(), "drawImage " + std::to_string(image->getMaskPixmap()) + " " +
                             std::to_string(image->getImagePixmap()) + " 0,0,4,2 48,59 3");
    image->close();
}
