// The display form of an image's pixels: stored indices mapped through the
// colour table, 0x00RRGGBB words put into the visual's channel layout or
// dithered into the shared 6 x 6 x 6 colour cube, for displays of 1, 4, 8,
// 16, 24 and 32 bits; and the way back, from a display picture to a colour
// table and indices.  Everything works a row at a time on client images.
#include "CXImage.h"

#include "CXUIDC.h"

#include <algorithm>
#include <unordered_map>

namespace {

// A picture with 256 distinct display values still gets a table; the next new value makes
// buildColorTable fall back to colour words.
constexpr size_t MAX_TABLE = 256;
constexpr unsigned CUBE_LEVELS = 6;
// 216 cells, one for each combination of six red, green and blue levels.
constexpr unsigned CUBE_CELLS = CUBE_LEVELS * CUBE_LEVELS * CUBE_LEVELS;
constexpr int32_t CUBE_STEP = 51; // 255 / 5
// Below this sum of 16-bit components a colour counts as dark.
constexpr uint32_t DARK_SUM = 98302;

// Writes width pixel values into row y of the image by its bits per pixel,
// byte order and bit order; values wider than a pixel are cut.
void packRow(CXDeviceImage &image, uint32_t y, const uint32_t *values) {
    // Neither y nor the buffer size is checked here. Callers run holdsRows first, and values must
    // hold image.width words.
    uint8_t *row = image.data + size_t(y) * image.bytesPerLine;
    const uint32_t w = image.width;
    const bool msb = image.byteOrder == CXDeviceImage::MSB_FIRST;
    switch (image.bitsPerPixel) {
    case 1: {
        // The pixels are ORed in below, so bits left from earlier contents have to be cleared
        // first.
        std::fill(row, row + (w + 7) / 8, uint8_t(0));
        const bool msbBits = image.bitOrder == CXDeviceImage::MSB_FIRST;
        for (uint32_t x = 0; x < w; ++x)
            if (values[x] & 1) row[x / 8] |= uint8_t(msbBits ? 0x80u >> (x % 8) : 1u << (x % 8));
        break;
    }
    case 4:
        // Cleared for the same reason: two pixels share a byte and are ORed into it.
        std::fill(row, row + (w + 1) / 2, uint8_t(0));
        // With MSB_FIRST the even pixel takes the high four bits, otherwise the low four. Pixels
        // 0xA and 0xB become byte 0xAB in the first case and 0xBA in the second.
        for (uint32_t x = 0; x < w; ++x)
            row[x / 2] |= uint8_t((values[x] & 0xf) << ((x % 2 == 0) == msb ? 4 : 0));
        break;
    case 8:
        for (uint32_t x = 0; x < w; ++x) row[x] = uint8_t(values[x]);
        break;
    case 16:
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = values[x];
            // Value 0x1234 is stored as 12 34 with MSB_FIRST, else as 34 12. Writing single bytes
            // keeps this independent of the host's own byte order.
            row[2 * x + (msb ? 0 : 1)] = uint8_t(v >> 8);
            row[2 * x + (msb ? 1 : 0)] = uint8_t(v);
        }
        break;
    case 24:
        // The top byte of the word is dropped: 0x00112233 becomes 11 22 33 with MSB_FIRST, else 33
        // 22 11.
        for (uint32_t x = 0; x < w; ++x)
            for (unsigned b = 0; b < 3; ++b) row[3 * x + (msb ? b : 2 - b)] = uint8_t(values[x] >> (16 - 8 * b));
        break;
    case 32:
        for (uint32_t x = 0; x < w; ++x)
            for (unsigned b = 0; b < 4; ++b) row[4 * x + (msb ? b : 3 - b)] = uint8_t(values[x] >> (24 - 8 * b));
        break;
    default:
        break;
    }
}

// The reverse of packRow.
void unpackRow(const CXDeviceImage &image, uint32_t y, uint32_t *values) {
    const uint8_t *row = image.data + size_t(y) * image.bytesPerLine;
    const uint32_t w = image.width;
    const bool msb = image.byteOrder == CXDeviceImage::MSB_FIRST;
    switch (image.bitsPerPixel) {
    case 1: {
        const bool msbBits = image.bitOrder == CXDeviceImage::MSB_FIRST;
        // The shift mirrors packRow: pixel 0 is bit 7 when the bit order is MSB_FIRST and bit 0
        // otherwise.
        for (uint32_t x = 0; x < w; ++x) values[x] = (row[x / 8] >> (msbBits ? 7 - x % 8 : x % 8)) & 1;
        break;
    }
    case 4:
        for (uint32_t x = 0; x < w; ++x) values[x] = (row[x / 2] >> ((x % 2 == 0) == msb ? 4 : 0)) & 0xf;
        break;
    case 8:
        for (uint32_t x = 0; x < w; ++x) values[x] = row[x];
        break;
    case 16:
        for (uint32_t x = 0; x < w; ++x)
            values[x] = msb ? uint32_t(row[2 * x]) << 8 | row[2 * x + 1] : uint32_t(row[2 * x + 1]) << 8 | row[2 * x];
        break;
    case 24:
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t *p = row + 3 * x;
            values[x] = msb ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]
                            : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        break;
    case 32:
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t *p = row + 4 * x;
            values[x] = msb ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                            : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        break;
    default:
        // A pixel size not handled above reads as zeros, so the caller's row doesn't keep values
        // from the row before. packRow leaves the image row untouched in that case.
        std::fill(values, values + w, 0u);
        break;
    }
}

// The image's rows hold what its record says: bytesPerLine x height bytes.
bool holdsRows(const CXDeviceImage &image) {
    // The products are taken in 64 bits so that large records cannot wrap and pass. The second
    // test is on the row itself: 10 pixels at 24 bits need 240 bits, so bytesPerLine must be at
    // least 30.
    return image.data && image.width && uint64_t(image.bytesPerLine) * image.height <= image.dataSize &&
           uint64_t(image.bytesPerLine) * 8 >= uint64_t(image.width) * image.bitsPerPixel;
}

// The channel layout of a true-colour visual; a device that reports none
// gets 5-6-5 at 16 bits and 8-8-8 above.
CXPixelLayout layoutFor(CXUIDC &dc, uint16_t depth) {
    CXPixelLayout layout = dc.getPixelLayout();
    // One channel without bits is enough to reject the reported layout as a whole.
    if (layout.redBits && layout.greenBits && layout.blueBits) return layout;
    if (depth <= 16) return CXPixelLayout{11, 5, 0, 5, 6, 5};
    return CXPixelLayout{16, 8, 0, 8, 8, 8};
}

// Narrow channels lose their low bits without rounding; channels wider than 8 bits get zeros
// below. For 5 bits at shift 11, 200 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800.
uint32_t channelToVisual(uint32_t value8, uint16_t bits, uint16_t shift) {
    if (bits >= 8) return value8 << (bits - 8) << shift;
    return (value8 >> (8 - bits)) << shift;
}

// A channel of width bits back to 8 bits, scaled so that its largest value
// gives 255.
uint32_t channelFromVisual(uint32_t pixel, uint16_t bits, uint16_t shift) {
    // Zero bits would make top 0 and divide by it below, and a shift by 32 or more is undefined.
    if (bits == 0 || bits >= 32) return 0;
    const uint32_t top = (1u << bits) - 1;
    const uint32_t v = (pixel >> shift) & top;
    // Half of top is added to round to nearest. A 5-bit 25 gives (6375 + 15) / 31 = 206, so the
    // 200 that channelToVisual cut to 25 does not come back exactly.
    return (v * 255 + top / 2) / top;
}

bool isDark(uint32_t rgb) {
    // Multiplying by 257 widens 8 bits to 16, 0xff to 0xffff. In 8-bit terms a sum of 382 is still
    // dark (98174) and 383 is not (98431).
    const uint32_t sum = ((rgb >> 16) & 0xff) * 257 + ((rgb >> 8) & 0xff) * 257 + (rgb & 0xff) * 257;
    return sum < DARK_SUM;
}

// The cube shared by all images on the display; a cell's colour is
// allocated the first time a pixel needs it.
struct ColorCube {
    // Counts images, not pictures: convertTrueColor adds one when an image first needs the cube,
    // and releaseColorCube takes it away.
    uint32_t references = 0;
    // Set by the first image that uses the cube and used for allocating and freeing cells until
    // the last one lets go.
    CXUIDC *device = nullptr;
    CXColor cells[CUBE_CELLS];
    bool allocated[CUBE_CELLS] = {};

    // The arguments are levels 0 to 5, as ditherChannel returns them; larger ones would index
    // another cell or run past the array.
    uint32_t pixel(unsigned r, unsigned g, unsigned b) {
        // Red varies slowest: levels 1, 2, 3 give (1 * 6 + 2) * 6 + 3 = cell 51.
        const unsigned i = (r * CUBE_LEVELS + g) * CUBE_LEVELS + b;
        if (!allocated[i]) {
            CXColor &c = cells[i];
            // Level 5 gives 5 * 51 * 257 = 65535, so full intensity just fits the 16-bit
            // component.
            c.red = uint16_t(r * CUBE_STEP * 257);
            c.green = uint16_t(g * CUBE_STEP * 257);
            c.blue = uint16_t(b * CUBE_STEP * 257);
            c.flags = 7;
            device->allocColor(c);
            allocated[i] = true;
        }
        return cells[i].pixel;
    }
    void release() {
        // The zero test keeps the unsigned count from wrapping. Cells are freed when the last user
        // leaves, since other images may still show their pixels.
        if (references == 0 || --references != 0) return;
        for (unsigned i = 0; i < CUBE_CELLS; ++i)
            if (allocated[i]) device->freeColor(cells[i]);
        // Cleared so that the next user allocates its cells anew instead of reusing freed pixel
        // values.
        std::fill(allocated, allocated + CUBE_CELLS, false);
        device = nullptr;
    }
};

ColorCube colorCube;

// Largest picture shown scaled, as the stored pictures are bounded.
constexpr uint64_t MAX_SHOWN_PIXELS = uint64_t(1) << 26;

// The source column (row) of each destination column (row) when n pixels
// are shown as m: nearest neighbour, computed once per picture.
std::vector<uint32_t> nearest(uint32_t n, uint32_t m) {
    std::vector<uint32_t> map(m);
    // Showing 4 pixels as 6 gives the sources 0, 0, 1, 2, 2, 3. As i stays below m, the result
    // stays below a nonzero n; the 64-bit product avoids overflow before the division.
    for (uint32_t i = 0; i < m; ++i) map[i] = uint32_t(uint64_t(i) * n / m);
    return map;
}

}  // namespace

// Opens packRow to other source files, again without checking the row or the buffer.
void packImageRow(CXDeviceImage &image, uint32_t y, const uint32_t *values) { packRow(image, y, values); }
void unpackImageRow(const CXDeviceImage &image, uint32_t y, uint32_t *values) { unpackRow(image, y, values); }

CXWordImage scaled(const CXWordImage &in, uint16_t w, uint16_t h) {
    CXWordImage out(w, h);
    // Both maps are worked out before the loops, so no pixel needs a division.
    const std::vector<uint32_t> xs = nearest(in.width, w), ys = nearest(in.height, h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t *src = &in.pixels[size_t(ys[y]) * in.width];
        uint32_t *dst = &out.pixels[size_t(y) * w];
        for (uint32_t x = 0; x < w; ++x) dst[x] = src[xs[x]];
    }
    return out;
}

CXBitmap scaled(const CXBitmap &in, uint16_t w, uint16_t h) {
    // Starts clear, so just the set pixels are copied and the padding bits stay clear.
    CXBitmap out(w, h, false);
    const std::vector<uint32_t> xs = nearest(in.width, w), ys = nearest(in.height, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (in.get(xs[x], ys[y])) out.set(x, y);
    return out;
}

std::vector<uint32_t> CXImage::pixelTable(unsigned indexBits) const {
    // Caps the table at 65536 entries.
    indexBits = std::min(indexBits, 16u);
    // Every index the coding can hold has an entry; those beyond the
    // table's count show pixel 0.
    std::vector<uint32_t> table(size_t(1) << indexBits, 0);
    // The colour table may be shorter or longer than the coding can address; copying stops at the
    // shorter of the two.
    const size_t n = std::min(colors.size(), table.size());
    for (size_t i = 0; i < n; ++i) table[i] = colors[i].pixel;
    return table;
}

uint32_t CXImage::tableRGB(uint32_t index) const {
    // An index past the table reads as black.
    if (index >= colors.size()) return 0;
    const CXColor &c = colors[index];
    // The high byte of each 16-bit component is kept. Components made by multiplying with 257 come
    // back exactly: 200 * 257 = 51400, and 51400 >> 8 = 200.
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

uint8_t CXImage::ditherChannel(int32_t component, int32_t &error, bool dither) {
    // The error left by the previous pixel is added before rounding to a level. Two pixels of 120
    // show it: the first gives level 2 (102) and leaves 18, the second becomes 138, gives level 3
    // (153) and leaves -15.
    const int32_t v = component + error;
    // Clamped at both ends, because the carried error can push the value below 0 or beyond the top
    // level.
    const int32_t level = v <= 0 ? 0 : std::min<int32_t>(CUBE_LEVELS - 1, (5 * v + 128) >> 8);
    error = dither ? v - CUBE_STEP * level : 0;
    return uint8_t(level);
}

void CXImage::releaseColorCube() {
    if (!usesColorCube) return;
    // The flag is dropped together with the reference, so a repeated call cannot release the cube
    // twice for one image.
    usesColorCube = false;
    colorCube.release();
}

void CXImage::convertTrueColor(CXUIDC &dc, const CXWordImage &words, const CXBitmap &mask, CXDeviceImage &image) {
    // On a mismatch the image is left as it was, with no sign to the caller.
    if (!holdsRows(image) || words.width != image.width || words.height != image.height) return;
    // A mask of another size, the empty one included, counts as no mask.
    const bool masked = mask.width == words.width && mask.height == words.height;
    const uint16_t depth = image.depth;
    std::vector<uint32_t> row(words.width);
    if (depth == 4 || depth == 8) {
        if (!usesColorCube) {
            // Taken once per image however many pictures it converts, such as the frames of an
            // animation; the flag pairs it with releaseColorCube.
            if (colorCube.references++ == 0) colorCube.device = &dc;
            usesColorCube = true;
        }
        const bool dither = (flags & IF_DONT_DITHER) == 0;
        for (uint32_t y = 0; y < words.height; ++y) {
            // The error starts at zero in each row, so it spreads along a row but not down to the
            // next.
            int32_t errors[3] = {0, 0, 0};
            // Serpentine rows on 8 bits spread the error both ways.
            const bool backwards = depth == 8 && dither && (y % 2) == 1;
            for (uint32_t k = 0; k < words.width; ++k) {
                // In a row of 4 pixels, backwards visits 3, 2, 1, 0. Results are stored at x, not
                // k, so the picture itself is not mirrored.
                const uint32_t x = backwards ? words.width - 1 - k : k;
                const uint32_t rgb = words.at(x, y);
                const uint8_t r = ditherChannel(int32_t((rgb >> 16) & 0xff), errors[0], dither);
                const uint8_t g = ditherChannel(int32_t((rgb >> 8) & 0xff), errors[1], dither);
                const uint8_t b = ditherChannel(int32_t(rgb & 0xff), errors[2], dither);
                row[x] = colorCube.pixel(r, g, b);
            }
            // Masking comes after dithering, so hidden pixels still pass their error on to their
            // neighbours.
            if (masked)
                for (uint32_t x = 0; x < words.width; ++x)
                    if (!mask.get(x, y)) row[x] = 0;
            packRow(image, y, row.data());
        }
        return;
    }
    if (depth != 1 && depth != 16 && depth != 24 && depth != 32) return;
    const CXPixelLayout l = layoutFor(dc, depth);
    // Black and white are asked of the device, as a 1-bit display may use either value for black.
    const uint32_t darkPixel = dc.getBlack().pixel;
    const uint32_t lightPixel = dc.getWhite().pixel;
    for (uint32_t y = 0; y < words.height; ++y) {
        const uint32_t *in = &words.pixels[size_t(y) * words.width];
        for (uint32_t x = 0; x < words.width; ++x) {
            const uint32_t rgb = in[x];
            if (masked && !mask.get(x, y)) row[x] = 0;
            else if (depth == 1) row[x] = isDark(rgb) ? darkPixel : lightPixel;
            else
                row[x] = channelToVisual((rgb >> 16) & 0xff, l.redBits, l.redShift) |
                         channelToVisual((rgb >> 8) & 0xff, l.greenBits, l.greenShift) |
                         channelToVisual(rgb & 0xff, l.blueBits, l.blueShift);
        }
        packRow(image, y, row.data());
    }
}

std::shared_ptr<const CXImage::DecodedPicture> CXImage::pictureForDisplay() {
    const bool sizing = (state & CS_SIZING) != 0;
    // During a resize the decoded picture is kept, so each step rescales it without decoding
    // again.
    if (sizing && sizingPicture) return sizingPicture;
    // The first call after the resize ends drops the kept picture and decodes afresh.
    sizingPicture.reset();
    auto picture = std::make_shared<DecodedPicture>();
    if (!decodePicture(picture->words, picture->mask, picture->rgb)) return nullptr;
    // Stored after a successful decode, so a failure is not remembered.
    if (sizing) sizingPicture = picture;
    return picture;
}

CXDeviceImage *CXImage::buildDisplayImage(CXUIDC &dc, uint16_t depth, uint16_t width, uint16_t height,
                                          CXBitmap *shownMask) {
    // Holding the shared pointer keeps the picture alive for the whole conversion, even if
    // sizingPicture is reset.
    const std::shared_ptr<const DecodedPicture> picture = pictureForDisplay();
    if (!picture) return nullptr;
    const bool rgb = picture->rgb;
    CXWordImage scaledWords;
    CXBitmap scaledMask;
    const CXWordImage *source = &picture->words;
    const CXBitmap *sourceMask = &picture->mask;
    // Zero for either side means the picture's own size.
    if (width && height && (width != source->width || height != source->height)) {
        // 8192 x 8192 is exactly the limit and still passes.
        if (uint64_t(width) * height > MAX_SHOWN_PIXELS) return nullptr;
        scaledWords = scaled(*source, width, height);
        scaledMask = scaled(*sourceMask, width, height);
        source = &scaledWords;
        sourceMask = &scaledMask;
    }
    const CXWordImage &words = *source;
    const CXBitmap &mask = *sourceMask;
    // Copied before the image is created, so the caller has the mask at the shown size even when
    // createImage fails.
    if (shownMask) *shownMask = mask;
    CXDeviceImage *image = dc.createImage(depth, words.width, words.height, true, 0, true, true);
    if (!image) return nullptr;
    // Rows that do not fit their record are not written; the caller gets the image unconverted.
    if (!holdsRows(*image)) return image;
    if (rgb) {
        convertTrueColor(dc, words, mask, *image);
        return image;
    }
    const CXImageCoding coding = getCoding();
    // Sizes the lookup table to the coding: 8, 16, 256 or 65536 entries.
    const unsigned bits = coding == CXImageCoding::planes ? 3 : coding == CXImageCoding::nibbles ? 4
                          : coding == CXImageCoding::bytes ? 8 : 16;
    const std::vector<uint32_t> table = pixelTable(bits);
    const bool masked = mask.width == words.width && mask.height == words.height;
    std::vector<uint32_t> row(words.width);
    for (uint32_t y = 0; y < words.height; ++y) {
        const uint32_t *in = &words.pixels[size_t(y) * words.width];
        for (uint32_t x = 0; x < words.width; ++x) row[x] = in[x] < table.size() ? table[in[x]] : 0;
        if (masked)
            for (uint32_t x = 0; x < words.width; ++x)
                if (!mask.get(x, y)) row[x] = 0;
        packRow(*image, y, row.data());
    }
    return image;
}

CXDeviceImage *CXImage::buildMaskImage(CXUIDC &dc, const CXBitmap &bitmap) {
    // The caller owns the returned image and hands it to destroyImage, as makeFrame does.
    CXDeviceImage *image = dc.createImage(1, bitmap.width, bitmap.height, true, 0, true, true);
    if (!image || !holdsRows(*image)) return image;
    std::vector<uint32_t> row(bitmap.width);
    for (uint32_t y = 0; y < bitmap.height; ++y) {
        for (uint32_t x = 0; x < bitmap.width; ++x) row[x] = bitmap.get(x, y);
        packRow(*image, y, row.data());
    }
    return image;
}

CXBitmap CXImage::bitmapOf(const CXDeviceImage &image) {
    // The empty bitmap matches no picture with pixels, so size comparisons elsewhere treat it as
    // no mask.
    if (!holdsRows(image)) return CXBitmap();
    CXBitmap bitmap(image.width, image.height, false);
    std::vector<uint32_t> row(image.width);
    for (uint32_t y = 0; y < image.height; ++y) {
        unpackRow(image, y, row.data());
        // A nonzero value sets the pixel, whatever the image's depth.
        for (uint32_t x = 0; x < image.width; ++x)
            if (row[x]) bitmap.set(x, y);
    }
    return bitmap;
}

CXWordImage CXImage::buildColorTable(CXUIDC &dc, const CXDeviceImage &image, const CXBitmap *mask) {
    // An image whose rows do not hold gives a 0 x 0 picture, and both passes below then do
    // nothing.
    CXWordImage out(holdsRows(image) ? image.width : 0, holdsRows(image) ? image.height : 0);
    const bool masked = mask && mask->width == out.width && mask->height == out.height;
    const CXPixelLayout layout = dc.getPixelLayout();
    const bool channels = image.depth >= 15 && layout.redBits && layout.greenBits && layout.blueBits;
    // 0x00RRGGBB of a display pixel: from its channels on a true-colour
    // visual, else asked of the display once per distinct value.
    std::unordered_map<uint32_t, uint32_t> rgbOf;
    // Results are cached by pixel value and shared by both passes, which matters most where each
    // miss asks the display.
    auto colourOf = [&](uint32_t value) {
        auto found = rgbOf.find(value);
        if (found != rgbOf.end()) return found->second;
        uint32_t rgb;
        if (channels) {
            rgb = channelFromVisual(value, layout.redBits, layout.redShift) << 16 |
                  channelFromVisual(value, layout.greenBits, layout.greenShift) << 8 |
                  channelFromVisual(value, layout.blueBits, layout.blueShift);
        } else {
            CXColor c;
            c.pixel = value;
            c.flags = 7;
            dc.queryColor(c);
            rgb = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
        }
        rgbOf.emplace(value, rgb);
        return rgb;
    };

    // Keyed by display value, not colour: two values that show the same colour get separate
    // entries. Indices follow the order of first appearance, row by row.
    std::unordered_map<uint32_t, uint32_t> indexOf;
    std::vector<uint32_t> values;
    std::vector<CXColor> table;
    bool tooMany = false;
    std::vector<uint32_t> row(out.width);
    for (uint32_t y = 0; y < out.height && !tooMany; ++y) {
        unpackRow(image, y, row.data());
        for (uint32_t x = 0; x < out.width; ++x) {
            // Hidden pixels keep index 0 and add no colour to the table.
            if (masked && !mask->get(x, y)) continue;
            auto found = indexOf.find(row[x]);
            if (found == indexOf.end()) {
                // Tested just for a new value, so a picture with exactly 256 passes. The break
                // leaves the inner loop; tooMany ends the outer one.
                if (table.size() == MAX_TABLE) {
                    tooMany = true;
                    break;
                }
                const uint32_t rgb = colourOf(row[x]);
                CXColor c;
                c.red = uint16_t(((rgb >> 16) & 0xff) * 257);
                c.green = uint16_t(((rgb >> 8) & 0xff) * 257);
                c.blue = uint16_t((rgb & 0xff) * 257);
                // The index is taken before the push, so it equals the new entry's position.
                found = indexOf.emplace(row[x], uint32_t(table.size())).first;
                table.push_back(c);
            }
            out.at(x, y) = found->second;
        }
    }
    // A locked object keeps its rectangle, while its natural size still follows the picture.
    if (!(flags & OF_LOCK_LOCATION)) {
        rect.width = out.width;
        rect.height = out.height;
    }
    naturalWidth = out.width;
    naturalHeight = out.height;
    if (!tooMany) {
        flags &= ~IF_TRUE_COLOR;
        setColorTable(table);
        return out;
    }
    // Past 256 colours the picture is kept as colour words.
    setColorTable({});
    flags |= IF_TRUE_COLOR;
    // Starts over from the first row because out holds indices up to where the first pass stopped.
    // The mask is not consulted, so hidden pixels get their real colour here.
    for (uint32_t y = 0; y < out.height; ++y) {
        unpackRow(image, y, row.data());
        for (uint32_t x = 0; x < out.width; ++x) out.at(x, y) = colourOf(row[x]);
    }
    return out;
}
