// The image control's life and its stored form: construction, copies, the
// colour table, storing pixels in the coding the colour count picks, and
// decoding them back into indices and a mask in memory.
#include "CXImage.h"
#include "CXImage_paint.h"

#include "CXGlobals.h"
#include "CXMagnifier.h"
#include "CXUIDC.h"

#include <algorithm>

namespace {

// Most pixels a picture may have: width x height x 4 bytes must stay far
// below what memory holds and what 32-bit offsets reach.
constexpr uint64_t MAX_PIXELS = uint64_t(1) << 26;
// Highest colour counts of each coding: up to 8 colours use planes, 9 to 16 nibbles, 17 to 256
// bytes, and more use shorts. getCoding shifts the 16 and 256 edges for old data.
constexpr uint16_t PLANE_LIMIT = 8;
constexpr uint16_t NIBBLE_LIMIT = 16;
constexpr uint16_t BYTE_LIMIT = 256;
// The number of low bits of colorPatternMask that setColorTable may set, however long the table
// is.
constexpr uint16_t SLOT_BITS = 7;

// Rounds up, so each row starts on a byte of its own: 5 pixels take 3 bytes.
uint32_t nibbleRowBytes(uint16_t width) { return (uint32_t(width) + 1) / 2; }

}  // namespace

// Raised by each construction, copy and destruction of an image, so a remembered value that
// differs shows that images have come or gone since.
uint32_t imageGeneration = 0;

CXImage::CXImage() {
    ++imageGeneration;
    flags &= ~OF_SHOW_BORDER;
    keepAllColors = true;
}

// Copies the stored, still compressed data without decoding it. Edits that have not been stored
// are therefore not carried over unless storeEdits runs first, as in clone.
CXImage::CXImage(const CXImage &other)
    : CXControl(other),
      dataBlocks(other.dataBlocks),
      maskData(other.maskData),
      naturalWidth(other.naturalWidth),
      naturalHeight(other.naturalHeight),
      xHot(other.xHot),
      yHot(other.yHot),
      frameCount(other.frameCount),
      currentFrame(other.currentFrame),
      repeatCount(other.repeatCount),
      repeatCounter(other.repeatCounter),
      fileName(other.fileName) {
    ++imageGeneration;
    keepAllColors = true;
    // Every colour of the table, not only those the slot mask names.
    colors = other.colors;
    colorNames = other.colorNames;
    colorCount = other.colorCount;
    colorPatternMask = other.colorPatternMask;
}

CXImage::~CXImage() {
    ++imageGeneration;
    // Otherwise the global pointer would go on naming a destroyed image.
    if (magnifiedImage == this) magnifiedImage = nullptr;
    closeData();
    CXPaintStep::forgetImage(this);
}

CXControl *CXImage::clone(bool attachIt, uint16_t placement) {
    // Must precede the copy, which takes over only dataBlocks and maskData.
    storeEdits();
    CXImage *copy = new CXImage(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

// Drops the pixel data and mask but leaves the colours, natural size and coding flags alone.
// setFileData and storePixels call it first and then set what their new data needs.
void CXImage::freeStoredData() {
    dataBlocks.clear();
    maskData.clear();
    sizingPicture.reset();
    setState(false, IS_EDITED);
}

// Only an exact 0, 0, 0 counts as black; an empty table gives true.
bool CXImage::hasNoBlackColor() const {
    for (const CXColor &c : colors)
        if (c.red == 0 && c.green == 0 && c.blue == 0) return false;
    return true;
}

// The order of the tests matters: file bytes win over true colour, and both win over the colour
// count. With IF_OLD_COLORS the edge counts take the wider coding, so 16 colours are bytes instead
// of nibbles and 256 are shorts instead of bytes.
CXImageCoding CXImage::getCoding() const {
    const uint16_t n = uint16_t(colors.size());
    const bool old = (flags & IF_OLD_COLORS) != 0;
    if (flags & IF_FORMAT_FIELD) return CXImageCoding::fileBytes;
    if (flags & IF_TRUE_COLOR) return CXImageCoding::trueColor;
    if (n == 0) return CXImageCoding::none;
    if (n <= PLANE_LIMIT) return CXImageCoding::planes;
    if (n > BYTE_LIMIT || (n == BYTE_LIMIT && old)) return CXImageCoding::shorts;
    if (n > NIBBLE_LIMIT || (n == NIBBLE_LIMIT && old)) return CXImageCoding::bytes;
    return CXImageCoding::nibbles;
}

void CXImage::setColorTable(const std::vector<CXColor> &table) {
    colors = table;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Decoded pictures hold table indices, so each colour's pixel is made its own position.
        colors[i].pixel = uint32_t(i);
        colors[i].flags = 7;
    }
    // Names belonging to the previous table would no longer match the colours.
    colorNames.assign(colors.size(), std::string());
    colorCount = uint16_t(colors.size());
    const uint16_t slots = std::min<uint16_t>(colorCount, SLOT_BITS);
    // Sets one low bit per colour and keeps the high byte: 3 colours give 0x07, 7 or more give
    // 0x7f.
    colorPatternMask = uint16_t((colorPatternMask & 0xff00) | ((1u << slots) - 1));
}

// Keeps the bytes unparsed as a single block. While the format bits are set, getCoding reports
// fileBytes and decodeIndices refuses the image. bytes must not point into this image's own
// blocks, which are cleared before the copy is made.
void CXImage::setFileData(const uint8_t *bytes, size_t length, uint32_t formatBits) {
    freeStoredData();
    dataBlocks.emplace_back(bytes, bytes + length);
    flags = (flags & ~(IF_FORMAT_FIELD | IF_TRUE_COLOR | IF_OLD_COLORS)) | (formatBits & IF_FORMAT_FIELD);
}

// The colour table and IF_TRUE_COLOR must be set beforehand, since they choose the coding. With no
// colours and no true colour, only the size and mask are stored.
void CXImage::storePixels(const CXWordImage &picture, const CXBitmap *mask) {
    freeStoredData();
    naturalWidth = picture.width;
    naturalHeight = picture.height;
    const uint16_t n = uint16_t(colors.size());
    const uint32_t w = picture.width;
    const size_t pixels = picture.pixels.size();
    if (flags & IF_TRUE_COLOR) {
        dataBlocks.emplace_back();
        compressWords(picture.pixels.data(), pixels, dataBlocks.back());
    } else if (n >= 1 && n <= PLANE_LIMIT) {
        // One block per colour in table order; decodeIndices relies on block i belonging to colour
        // i.
        for (const CXBitmap &plane : splitPlanes(picture, mask, n)) {
            dataBlocks.emplace_back();
            compressPlane(plane, dataBlocks.back());
        }
    } else if (n > PLANE_LIMIT) {
        // Indices laid out as the decoder of the colour count reads them.
        flags &= ~IF_OLD_COLORS;
        const CXImageCoding coding = getCoding();
        std::vector<uint8_t> raw;
        if (coding == CXImageCoding::nibbles) {
            const uint32_t line = nibbleRowBytes(picture.width);
            raw.assign(size_t(line) * picture.height, 0);
            // The even pixel goes in the low half, the reverse of BMP order: indices 3 and 5 make
            // 0x53.
            for (uint32_t y = 0; y < picture.height; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    raw[size_t(y) * line + x / 2] |= uint8_t((picture.at(x, y) & 0xf) << (x % 2 ? 4 : 0));
        } else if (coding == CXImageCoding::bytes) {
            raw.resize(pixels);
            for (size_t i = 0; i < pixels; ++i) raw[i] = uint8_t(picture.pixels[i]);
        } else {
            raw.resize(pixels * 2);
            // High byte first, whatever the machine's own order: index 300 is stored as 0x01,
            // 0x2C.
            for (size_t i = 0; i < pixels; ++i) {
                raw[2 * i] = uint8_t(picture.pixels[i] >> 8);
                raw[2 * i + 1] = uint8_t(picture.pixels[i]);
            }
        }
        dataBlocks.emplace_back();
        compressBytes(raw.data(), raw.size(), dataBlocks.back());
    }
    // A mask of another size is dropped. maskData then stays empty, which decodeMask treats as no
    // mask.
    if (mask && mask->width == picture.width && mask->height == picture.height)
        compressPlane(*mask, maskData);
    const uint16_t pad = screen ? screen->getBitmapPad() : 32;
    // The data no longer is a file's bytes, so the format bits go. The pad is kept in bytes, 32
    // bits becoming 4, and 32 is assumed without a screen.
    flags &= ~(IF_PAD_FIELD | IF_FORMAT_FIELD | IF_OLD_COLORS);
    flags |= (pad / 8) & IF_PAD_FIELD;
}

// For true colour, out receives colour words instead of indices. A missing block is not a failure:
// its pixels keep their initial value and the result is still true.
bool CXImage::decodeIndices(CXWordImage &out) const {
    const CXImageCoding coding = getCoding();
    if (coding == CXImageCoding::none || coding == CXImageCoding::fileBytes) return false;
    // The product is formed in 64 bits; 8192 x 8192 is exactly the limit and still passes.
    if (naturalWidth == 0 || naturalHeight == 0 || uint64_t(naturalWidth) * naturalHeight > MAX_PIXELS)
        return false;
    out = CXWordImage(naturalWidth, naturalHeight);
    const size_t pixels = out.pixels.size();
    auto blockAt = [this](size_t i) -> const std::vector<uint8_t> * {
        return i < dataBlocks.size() && !dataBlocks[i].empty() ? &dataBlocks[i] : nullptr;
    };
    switch (coding) {
    case CXImageCoding::trueColor:
        if (const auto *b = blockAt(0)) decompressWords(b->data(), b->size(), out.pixels.data(), pixels);
        return true;
    case CXImageCoding::planes: {
        CXBitmap plane;
        // Where planes overlap, the later colour wins.
        for (size_t i = 0; i < colors.size(); ++i) {
            const auto *b = blockAt(i);
            if (!b) continue;
            // Cleared for each colour so that no bits of the previous plane remain.
            plane.reset(naturalWidth, naturalHeight, false);
            decompressPlane(b->data(), b->size(), plane);
            for (uint32_t y = 0; y < naturalHeight; ++y)
                for (uint32_t x = 0; x < naturalWidth; ++x)
                    if (plane.get(x, y)) out.at(x, y) = uint32_t(i);
        }
        return true;
    }
    default:
        break;
    }
    const auto *b = blockAt(0);
    if (!b) return true;
    // Must match the row layout storePixels writes: a width of 5 takes 3, 5 or 10 bytes.
    const uint32_t line = coding == CXImageCoding::nibbles ? nibbleRowBytes(naturalWidth)
                          : coding == CXImageCoding::bytes ? naturalWidth
                                                           : uint32_t(naturalWidth) * 2;
    // Zero-filled, so whatever the decompressor leaves untouched reads as index 0.
    std::vector<uint8_t> raw(size_t(line) * naturalHeight, 0);
    decompressBytes(b->data(), b->size(), raw.data(), raw.size());
    for (uint32_t y = 0; y < naturalHeight; ++y) {
        const uint8_t *r = &raw[size_t(y) * line];
        uint32_t *o = &out.pixels[size_t(y) * naturalWidth];
        if (coding == CXImageCoding::nibbles)
            for (uint32_t x = 0; x < naturalWidth; ++x) o[x] = (r[x / 2] >> (x % 2 ? 4 : 0)) & 0xf;
        else if (coding == CXImageCoding::bytes)
            for (uint32_t x = 0; x < naturalWidth; ++x) o[x] = r[x];
        else
            for (uint32_t x = 0; x < naturalWidth; ++x) o[x] = uint32_t(r[2 * x]) << 8 | r[2 * x + 1];
    }
    return true;
}

CXBitmap CXImage::decodeMask() const {
    if (uint64_t(naturalWidth) * naturalHeight > MAX_PIXELS) return CXBitmap();
    // Without stored mask data the bitmap starts fully set, so every pixel shows; otherwise it
    // starts clear and is filled from maskData.
    CXBitmap mask(naturalWidth, naturalHeight, maskData.empty());
    if (!maskData.empty()) decompressPlane(maskData.data(), maskData.size(), mask);
    return mask;
}
