// HyperCard pictures: the BMAP block with its opcode-compressed image and
// mask, ICON and CURS resources, and the 1-bit buffers they decode into.
#pragma once

#include "CXHcBytes.h"
#include "CXHcRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// A 1-bit image: set bit = black (or, in a mask, shown); the most
// significant bit of a byte is its leftmost pixel; rows are rowBytes long.
struct CXHcBits {
    int width = 0, height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> bits;

    CXHcBits() = default;
    CXHcBits(int w, int h) : width(w), height(h), rowBytes((size_t(w) + 7) / 8), bits(rowBytes * size_t(h)) {}
    bool empty() const { return bits.empty(); }
    bool pixel(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               (bits[size_t(y) * rowBytes + size_t(x) / 8] & (0x80 >> (x & 7)));
    }
    void setPixel(int x, int y) { bits[size_t(y) * rowBytes + size_t(x) / 8] |= uint8_t(0x80 >> (x & 7)); }
};

// Largest picture a BMAP may claim: its coordinates lie in 0..32767, and its
// area is bounded so that a short block cannot ask for gigabytes.
constexpr int HC_BITMAP_MAX_COORD = 32767;
constexpr size_t HC_BITMAP_MAX_PIXELS = size_t(8192) * 8192;

// Decompresses HyperCard's bitmap coding into a cleared width x height
// image (width a multiple of 8).  Reads no further than size bytes and
// writes no further than the image; unknown opcodes, an overrun and input
// that ends early are logged in context (when given) and leave the image as
// decoded so far.
CXHcBits decodeHcBitmap(const uint8_t *data, size_t size, int width, int height, CXHcContext *context);

// One layer of a BMAP block as stored: its rectangle as the file gives it
// and its coded bytes; a layer with a rectangle but no bytes is all set.
struct CXHcCodedLayer {
    CXHcRect stored;
    std::vector<uint8_t> coded;
    bool allSet = false;       // the rectangle is set and the data size is 0
};

// A card or background picture, an icon or a cursor.  Icons and cursors hold
// their bits at once; a BMAP picture keeps its coded layers until decode()
// is called, so a stack costs memory in proportion to its file until the
// conversion decodes one picture at a time.
struct CXHcbmap {
    int64_t id = 0;            // block id (unsigned) or resource id (signed)
    std::string name;          // resource name; empty for BMAP blocks
    CXHcRect imageRect;        // left rounded down to 32 and the width up to 32 for BMAPs
    CXHcRect maskRect;         // empty when there is no mask
    CXHcBits image, mask;      // each empty when absent or not decoded yet
    bool visible = true;
    int16_t xHot = 1, yHot = 1;
    CXHcCodedLayer codedImage, codedMask;  // BMAP pictures before decode()

    // Decodes the coded layers into image and mask (once; later calls do
    // nothing) and frees the coded bytes.  Problems of the coding are logged
    // in context when it is given.
    void decode(CXHcContext *context);
    bool decoded = false;
};

// Parses a BMAP block: the rectangles and the coded layers, checked but not
// decoded.  False with a reason in error when a rectangle is negative, out
// of bounds or too large.
bool hcParseBitmap(CXHcBytes block, CXHcContext &context, CXHcbmap &bitmap, std::string &error);

// Where the next icon or cursor is placed when the resources are laid out on
// a sheet: left to right, a new row at x 512.
struct CXHcSheetPosition {
    int16_t x = 0, y = 0;
    void advance(int16_t step) {
        x = int16_t(x + step);
        if (x >= 512) {
            x = 0;
            y = int16_t(y + step);
        }
    }
};

// ICON resource data (128 bytes: 32 x 32) and CURS data (68 bytes: image,
// mask, hot spot vertical and horizontal).  False when the data is short.
bool hcMakeIcon(int16_t id, const std::string &name, CXHcBytes data, CXHcSheetPosition &position, CXHcbmap &icon);
bool hcMakeCursor(int16_t id, const std::string &name, CXHcBytes data, CXHcSheetPosition &position,
                  CXHcbmap &cursor);
