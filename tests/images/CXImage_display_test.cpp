// Display conversion of images on client images in memory: indices mapped
// through the colour table at every depth and byte order, true colour into
// the visual's channels and dithered into the colour cube, the monochrome
// rendition, and the way back from a display picture to a colour table.
#include "CXImage.h"

#include "ImageFixtures.h"

#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// A memory display whose colours are allocated from a counter and read
// back from what was allocated, with a settable channel layout.
class TableDevice : public CXUIDC {
public:
    // Sets black to 1 and white to 0 so that the two differ and dark pixels read as 1 in a depth 1
    // image, which the monochrome test relies on.
    explicit TableDevice(CXPixelLayout layout = CXPixelLayout()) {
        pixelLayout = layout;
        black.pixel = 1;
        white.pixel = 0;
    }
    // Each call hands out a new pixel, even for a colour seen before, so the size of the map
    // counts the cells a caller really asked for. Callers that want shared cells have to look for
    // duplicates themselves.
    uint32_t allocColor(CXColor &colour) override {
        colour.pixel = nextPixel++;
        allocated[colour.pixel] = colour;
        return colour.pixel;
    }
    void freeColor(CXColor &colour) override {
        allocated.erase(colour.pixel);
        ++freed;
    }
    // A pixel that was not allocated leaves the colour as it came in, but the call still counts,
    // so a test can check how often the display was asked.
    void queryColor(CXColor &colour) override {
        auto found = allocated.find(colour.pixel);
        if (found != allocated.end()) colour = found->second;
        ++queries;
    }
    uint32_t nextPixel = 40;
    std::map<uint32_t, CXColor> allocated;
    int freed = 0;
    int queries = 0;
};

// Images go back to the device that made them. The pointer does not own the device, so the device
// must be declared before the image pointer and outlive it.
struct ImageDeleter {
    CXUIDC *dc;
    void operator()(CXDeviceImage *image) const { dc->destroyImage(image); }
};
using ImagePtr = std::unique_ptr<CXDeviceImage, ImageDeleter>;

// An image of the given indices (width w) with a table of count colours
// whose pixels are 0x10 + 3 x index, as an open image has them.
std::unique_ptr<CXImage> indexed(uint16_t w, const std::vector<uint32_t> &indices, size_t count,
                                 const CXBitmap *mask = nullptr) {
    // The number of indices must be a multiple of w, since the height comes from an integer
    // division.
    auto image = std::make_unique<CXImage>();
    std::vector<CXColor> table(count);
    // The channels wrap at 256, so in a table of 300 entry 256 has the same colour as entry 0.
    // Tests on these images therefore compare pixels, not colours.
    for (size_t i = 0; i < count; ++i) table[i] = rgb(uint8_t(i), uint8_t(2 * i), 0);
    image->setColorTable(table);
    CXWordImage picture(w, uint16_t(indices.size() / w));
    picture.pixels = indices;
    image->storePixels(picture, mask);
    // Nothing is allocated here; the pixels are written straight into the image's own table. The
    // step of 3 keeps a pixel from being mistaken for its index: index 9 becomes 0x2b.
    for (size_t i = 0; i < count; ++i) const_cast<CXColor *>(image->getColors())[i].pixel = uint32_t(0x10 + 3 * i);
    return image;
}

// The flag goes on before the pixels are stored, so that the words are taken as 0xRRGGBB values
// and not as indices into a table, which this image does not have.
std::unique_ptr<CXImage> trueColour(uint16_t w, const std::vector<uint32_t> &words, uint32_t extraFlags = 0) {
    auto image = std::make_unique<CXImage>();
    image->setFlag(true, IF_TRUE_COLOR | extraFlags);
    CXWordImage picture(w, uint16_t(words.size() / w));
    picture.pixels = words;
    image->storePixels(picture, nullptr);
    return image;
}

// The pixels of a plain-device image (most significant byte and bit first).
std::vector<uint32_t> pixelsOf(CXUIDC &, const CXDeviceImage &image) {
    std::vector<uint32_t> out;
    const unsigned bpp = image.bitsPerPixel;
    for (uint32_t y = 0; y < image.height; ++y) {
        // Rows are found by bytesPerLine and read only up to the width, so padding at the end of a
        // row never reaches the result.
        const uint8_t *row = image.data + y * image.bytesPerLine;
        for (uint32_t x = 0; x < image.width; ++x) {
            if (bpp < 8) {
                const uint32_t bit = x * bpp;
                // The leftmost pixel sits in the high bits. At 4 bits, pixel 1 starts at bit 4 and
                // is shifted by 8 - 4 - 4 = 0, the low nibble; at 1 bit, pixel 2 is shifted by 5.
                out.push_back((row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1));
                continue;
            }
            uint32_t v = 0;
            for (unsigned b = 0; b < bpp / 8; ++b) v = v << 8 | row[x * bpp / 8 + b];
            out.push_back(v);
        }
    }
    return out;
}

}  // namespace

// The width of 3 is odd, so at depth 4 the first row ends in the middle of a byte and the second
// has to start on a new one. Depths below 8 keep just the low bits of a pixel: 0x2b becomes 11 at
// depth 4 and 1 at depth 1.
TEST(ImageDisplay, IndicesMapThroughTheTableAtEveryDepth) {
    // 10 colours: 4-bit coding; index 12 is past the table and shows 0.
    const std::vector<uint32_t> indices = {0, 1, 9, 12, 4, 5};
    struct Case {
        uint16_t depth;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {1, {0, 1, 1, 0, 0, 1}},  // the low bit of each pixel
        {4, {0, 3, 11, 0, 12, 15}},
        {8, {0x10, 0x13, 0x2b, 0, 0x1c, 0x1f}},
        {16, {0x10, 0x13, 0x2b, 0, 0x1c, 0x1f}},
        {24, {0x10, 0x13, 0x2b, 0, 0x1c, 0x1f}},
        {32, {0x10, 0x13, 0x2b, 0, 0x1c, 0x1f}},
    };
    std::unique_ptr<CXImage> image = indexed(3, indices, 10);
    // Index 12 fits in a nibble but not in the table of 10, so the case for an index past the
    // table depends on this coding.
    ASSERT_EQ(image->getCoding(), CXImageCoding::nibbles);
    TableDevice dc;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        ImagePtr out(image->buildDisplayImage(dc, c.depth), ImageDeleter{&dc});
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width, 3);
        EXPECT_EQ(out->height, 2);
        EXPECT_EQ(pixelsOf(dc, *out), c.pixels);
    }
}

// Each list past the table starts with the last valid index, then the first invalid one, then the
// largest the width can hold. Depth 32 is used because the pixel of index 299 is 0x10 + 897 = 913,
// too large for 8 bits.
TEST(ImageDisplay, EveryIndexWidthBoundsItsTable) {
    struct Case {
        const char *what;
        size_t count;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"planes", 3, {0, 1, 2, 2}, {0x10, 0x13, 0x16, 0x16}},
        {"bytes past the table", 20, {19, 20, 255, 0}, {0x49, 0, 0, 0x10}},
        {"shorts past the table", 300, {299, 300, 65535, 1}, {0x10 + 3 * 299, 0, 0, 0x13}},
    };
    TableDevice dc;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CXImage> image = indexed(2, c.indices, c.count);
        ImagePtr out(image->buildDisplayImage(dc, 32), ImageDeleter{&dc});
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(pixelsOf(dc, *out), c.pixels);
    }
}

// Indices 1, 2 and 3 have pixels 0x13, 0x16 and 0x19. At depth 4 their low nibbles 3, 6, 9 pack as
// 0x36 0x90 with the first pixel high, and as 0x63 0x09 with the first pixel low.
TEST(ImageDisplay, RowsFollowTheImagesByteOrder) {
    // A 3-pixel row of a 4-bit coding shows its third pixel everywhere.
    std::unique_ptr<CXImage> image = indexed(3, {1, 2, 3}, 10);
    struct Case {
        uint16_t depth;
        uint8_t order;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {4, CXDeviceImage::MSB_FIRST, {0x36, 0x90}},
        {4, CXDeviceImage::LSB_FIRST, {0x63, 0x09}},
        {16, CXDeviceImage::MSB_FIRST, {0, 0x13, 0, 0x16, 0, 0x19}},
        {16, CXDeviceImage::LSB_FIRST, {0x13, 0, 0x16, 0, 0x19, 0}},
        {32, CXDeviceImage::LSB_FIRST, {0x13, 0, 0, 0, 0x16, 0, 0, 0, 0x19, 0, 0, 0}},
    };
    // A device whose images come in the other byte order.
    struct OrderedDevice : TableDevice {
        uint8_t order = CXDeviceImage::MSB_FIRST;
        CXDeviceImage *createImage(uint16_t d, uint16_t w, uint16_t h, bool i, uint8_t v, bool s, bool z) override {
            CXDeviceImage *made = CXUIDC::createImage(d, w, h, i, v, s, z);
            // Both orders change together: bitOrder places pixels inside a byte at the small
            // depths, byteOrder the bytes of a pixel at the large ones. It happens on creation,
            // before the conversion writes any data.
            if (made) made->byteOrder = made->bitOrder = order;
            return made;
        }
    } dc;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << (c.order ? " msb" : " lsb"));
        dc.order = c.order;
        ImagePtr out(image->buildDisplayImage(dc, c.depth), ImageDeleter{&dc});
        ASSERT_NE(out, nullptr);
        // Only the bytes that hold pixels are compared; padding after them is left out.
        EXPECT_EQ(std::vector<uint8_t>(out->data, out->data + c.bytes.size()), c.bytes);
    }
}

TEST(ImageDisplay, PixelsOutsideTheMaskAreZero) {
    CXBitmap mask(2, 1, true);
    // 0x40 has only the second bit from the left set, so pixel 0 is outside the mask and pixel 1
    // inside. Both pixels have the same index, so a difference in the output can only come from
    // the mask.
    mask.bits[0] = 0x40;
    TableDevice dc;
    std::unique_ptr<CXImage> planes = indexed(2, {1, 1}, 2, &mask);
    ImagePtr out(planes->buildDisplayImage(dc, 8), ImageDeleter{&dc});
    EXPECT_EQ(pixelsOf(dc, *out), (std::vector<uint32_t>{0, 0x13}));
    std::unique_ptr<CXImage> bytes = indexed(2, {17, 17}, 30, &mask);
    ImagePtr out2(bytes->buildDisplayImage(dc, 8), ImageDeleter{&dc});
    EXPECT_EQ(pixelsOf(dc, *out2), (std::vector<uint32_t>{0, 0x10 + 3 * 17}));
}

// A layout lists the shifts of red, green and blue, then their widths. For 0x808080 in 5-6-5 the
// channels become 16, 32 and 16, and 16 << 11 | 32 << 5 | 16 is 0x8410. An empty layout gives
// plain 0xRRGGBB.
TEST(ImageDisplay, TrueColourTakesTheVisualsChannels) {
    const std::vector<uint32_t> words = {0xff0000, 0x00ff00, 0x0000ff, 0x808080};
    struct Case {
        const char *what;
        uint16_t depth;
        CXPixelLayout layout;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"16-bit 5-6-5", 16, {11, 5, 0, 5, 6, 5}, {0xf800, 0x07e0, 0x001f, 0x8410}},
        {"16-bit 5-5-5 bgr", 16, {0, 5, 10, 5, 5, 5}, {0x001f, 0x03e0, 0x7c00, 0x4210}},
        {"24-bit rgb", 24, {16, 8, 0, 8, 8, 8}, {0xff0000, 0x00ff00, 0x0000ff, 0x808080}},
        {"32-bit bgr", 32, {0, 8, 16, 8, 8, 8}, {0x0000ff, 0x00ff00, 0xff0000, 0x808080}},
        {"no layout reported", 24, {}, {0xff0000, 0x00ff00, 0x0000ff, 0x808080}},
    };
    std::unique_ptr<CXImage> image = trueColour(4, words);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableDevice dc(c.layout);
        ImagePtr out(image->buildDisplayImage(dc, c.depth), ImageDeleter{&dc});
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(pixelsOf(dc, *out), c.pixels);
    }
}

// Levels 0 to 5 stand 51 apart. 128 is just nearer to level 3 (153) than to level 2 (102), leaving
// 128 - 153 = -25. Sums outside 0 to 255 take the end level but keep the whole remainder: 250 + 30
// = 280 gives level 5 and 25 left over.
TEST(ImageDisplay, DitheringCarriesTheErrorAlongTheRow) {
    int32_t error = 0;
    EXPECT_EQ(CXImage::ditherChannel(128, error, true), 3);
    EXPECT_EQ(error, -25);
    error = 0;
    EXPECT_EQ(CXImage::ditherChannel(128, error, false), 3);
    EXPECT_EQ(error, 0);
    error = -40;
    EXPECT_EQ(CXImage::ditherChannel(10, error, true), 0);
    EXPECT_EQ(error, -30);
    error = 30;
    EXPECT_EQ(CXImage::ditherChannel(250, error, true), 5);
    EXPECT_EQ(error, 25);
}

// Within a row 128 gives level 3 and error -25, then 103 gives level 2 and error 1, then 129 gives
// level 3. The second row starts at 3 again, so the error is reset between rows; carried over, -24
// would make it 2. As 3, 2, 3 reads the same both ways, the direction itself shows only in the
// skewed rows of the next test.
TEST(ImageDisplay, EightBitRowsAlternateDirectionUnlessUndithered) {
    // Two rows of three mid greys: the first pixel processed rounds up,
    // the error pulls the next one down.
    const std::vector<uint32_t> grey(6, 0x808080);
    struct Case {
        const char *what;
        uint16_t depth;
        uint32_t flags;
        // Cube levels of each pixel (grey: the same on every channel).
        std::vector<int> levels;
    } cases[] = {
        {"8 bits", 8, 0, {3, 2, 3, 3, 2, 3}},
        {"8 bits, dontDither", 8, IF_DONT_DITHER, {3, 3, 3, 3, 3, 3}},
        {"4 bits: always left to right", 4, 0, {3, 2, 3, 3, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableDevice dc;
        std::unique_ptr<CXImage> image = trueColour(3, grey, c.flags);
        ImagePtr out(image->buildDisplayImage(dc, c.depth), ImageDeleter{&dc});
        ASSERT_NE(out, nullptr);
        std::vector<int> levels;
        for (uint32_t pixel : pixelsOf(dc, *out)) {
            // A 4-bit image keeps only the low nibble, so the rest of the pixel is put back: 40 is
            // stored as 8, and 8 + 32 is 40 again. This holds while the device has handed out no
            // pixel above 47.
            if (c.depth == 4) pixel = (pixel & 0xf) + (40 & ~0xfu);  // the device counts from 40
            ASSERT_TRUE(dc.allocated.count(pixel)) << pixel;
            // Dividing by 257 takes a 16-bit channel to 8 bits, and by 51 to its cube level. The
            // check before it matters because looking up a missing key would add an entry and
            // upset the count of cells below.
            levels.push_back(dc.allocated[pixel].red / 257 / 51);
        }
        EXPECT_EQ(levels, c.levels);
        // Cells are allocated once each and freed with the last reference.
        EXPECT_EQ(dc.allocated.size(), c.flags ? 1u : 2u);
        // The cells go back while their device still exists. The next case has a new device,
        // counting from 40 again.
        image->releaseColorCube();
        EXPECT_TRUE(dc.allocated.empty());
    }
}

// Forwards, 128 gives 3 with error -25 and 130 - 25 = 105 gives 2. Backwards, 130 gives 3 with
// error -23 and 128 - 23 = 105 gives 2, so the second row reads 2, 3. Two forward rows would give
// 3, 2, 3, 2.
TEST(ImageDisplay, DitherDirectionShowsOnASkewedRow) {
    // 128 then 130: forwards the first pixel rounds up and its error pulls
    // the second down; backwards the second goes first.
    const std::vector<uint32_t> skewed = {0x808080, 0x828282, 0x808080, 0x828282};
    struct Case {
        uint32_t flags;
        std::vector<int> levels;
    } cases[] = {{0, {3, 2, 2, 3}}, {IF_DONT_DITHER, {3, 3, 3, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        TableDevice dc;
        std::unique_ptr<CXImage> image = trueColour(2, skewed, c.flags);
        ImagePtr out(image->buildDisplayImage(dc, 8), ImageDeleter{&dc});
        ASSERT_NE(out, nullptr);
        std::vector<int> levels;
        for (uint32_t pixel : pixelsOf(dc, *out)) levels.push_back(dc.allocated[pixel].red / 257 / 51);
        EXPECT_EQ(levels, c.levels);
        image->releaseColorCube();
    }
}

// Green decides between ways of weighing: the common luminance weight of 0.587 would put pure
// green at about 150 of 255 and make it light, but here it must be dark. The 1 and 0 expected are
// the device's black and white.
TEST(ImageDisplay, MonochromeWeighsEveryChannel) {
    // Pure red, green and blue are all dark; yellow, cyan and white light.
    TableDevice dc;
    std::unique_ptr<CXImage> image = trueColour(6, {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xffffff});
    ImagePtr out(image->buildDisplayImage(dc, 1), ImageDeleter{&dc});
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(pixelsOf(dc, *out), (std::vector<uint32_t>{1, 1, 1, 0, 0, 0}));
}

// The 400 pixels of a 20 x 20 picture are enough for each of up to 257 colours to occur at least
// once, and the cases sit on both sides of the limit of 256.
TEST(ImageDisplay, ReadBackBuildsATableUpTo256Colours) {
    struct Case {
        uint32_t distinct;
        bool trueColor;
    } cases[] = {{1, false}, {255, false}, {256, false}, {257, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distinct);
        TableDevice dc;
        ImagePtr picture(dc.createImage(32, 20, 20, true, 0, false, true), ImageDeleter{&dc});
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < 20; ++x) {
                // The colour number is split between red (low byte) and blue (the rest), so number
                // 256 is red 0, blue 1 and stays distinct from number 0.
                CXColor colour = rgb(uint8_t((y * 20 + x) % c.distinct), 7, uint8_t(((y * 20 + x) % c.distinct) >> 8));
                const uint32_t pixel = dc.allocColor(colour);
                // Equal colours share a pixel, as a display's cells do.
                for (auto &[p, col] : dc.allocated)
                    if (p != pixel && col.red == colour.red && col.blue == colour.blue) {
                        // Erasing during the loop is sound because the erased entry is not the
                        // current one, a map keeps its other iterators valid, and the loop ends
                        // right after.
                        dc.allocated.erase(pixel);
                        colour.pixel = p;
                        break;
                    }
                pixels.push_back(colour.pixel);
                // The pixel is written most significant byte first, the order of this device's
                // images. More than one byte is needed, as the pixels run from 40 up to 296 with
                // 257 colours.
                uint8_t *at = picture->data + y * picture->bytesPerLine + 4 * x;
                at[0] = uint8_t(colour.pixel >> 24);
                at[1] = uint8_t(colour.pixel >> 16);
                at[2] = uint8_t(colour.pixel >> 8);
                at[3] = uint8_t(colour.pixel);
            }
        CXImage image;
        CXWordImage result = image.buildColorTable(dc, *picture, nullptr);
        EXPECT_EQ((image.getFlags() & IF_TRUE_COLOR) != 0, c.trueColor);
        // A true colour result has no table, and its words are the colours themselves; otherwise
        // each word is an index into the table.
        EXPECT_EQ(image.getColorCount(), c.trueColor ? 0 : c.distinct);
        EXPECT_EQ(image.getNaturalWidth(), 20);
        EXPECT_EQ(image.getRect().width, 20);
        // Each distinct pixel is asked of the display once.
        EXPECT_EQ(dc.queries, int(c.distinct));
        for (size_t i = 0; i < pixels.size(); ++i) {
            const CXColor &want = dc.allocated[pixels[i]];
            const uint32_t v = result.pixels[i];
            const uint32_t got = c.trueColor ? v
                                             : uint32_t(image.getColors()[v].red >> 8) << 16 |
                                                   uint32_t(image.getColors()[v].green >> 8) << 8 |
                                                   uint32_t(image.getColors()[v].blue >> 8);
            ASSERT_EQ(got, uint32_t(want.red >> 8) << 16 | uint32_t(want.green >> 8) << 8 | (want.blue >> 8)) << i;
        }
        // What was read back stores and decodes to the same indices.
        image.storePixels(result, nullptr);
        CXWordImage again;
        // For a true colour image this also succeeds and gives back the 0xRRGGBB words.
        ASSERT_TRUE(image.decodeIndices(again));
        EXPECT_EQ(again.pixels, result.pixels);
    }
}

// The second pixel, 0x041f, holds green 32 of 63 and blue 31 of 31. Green widens to 130 of 255,
// not the 128 of a plain shift, and a full channel reaches 0xffff. The channels come from the
// layout, so the display is not queried.
TEST(ImageDisplay, ReadBackOfATrueColourVisualUsesItsChannels) {
    TableDevice dc(CXPixelLayout{11, 5, 0, 5, 6, 5});
    ImagePtr picture(dc.createImage(16, 2, 1, true, 0, false, true), ImageDeleter{&dc});
    const uint8_t row[] = {0xf8, 0x00, 0x04, 0x1f};  // red; a little green and full blue
    std::copy(row, row + 4, picture->data);
    CXImage image;
    CXWordImage result = image.buildColorTable(dc, *picture, nullptr);
    ASSERT_EQ(image.getColorCount(), 2);
    EXPECT_EQ(dc.queries, 0);
    EXPECT_EQ(image.getColors()[0].red, 0xffff);
    EXPECT_EQ(image.getColors()[1].green, 130 * 257);
    EXPECT_EQ(image.getColors()[1].blue, 0xffff);
    EXPECT_EQ(result.pixels, (std::vector<uint32_t>{0, 1}));
}

// Pixels outside the mask add no colours, and a count of zero must not be taken for true colour.
// The result still has a word for each of the 4 x 3 pixels, all 0.
TEST(ImageDisplay, AnAllClearMaskGivesAnEmptyTable) {
    TableDevice dc;
    ImagePtr picture(dc.createImage(8, 4, 3, true, 9, false, true), ImageDeleter{&dc});
    CXBitmap mask(4, 3, false);
    CXImage image;
    CXWordImage result = image.buildColorTable(dc, *picture, &mask);
    EXPECT_EQ(image.getColorCount(), 0);
    EXPECT_FALSE(image.getFlags() & IF_TRUE_COLOR);
    EXPECT_EQ(result.pixels, std::vector<uint32_t>(12, 0));
}
