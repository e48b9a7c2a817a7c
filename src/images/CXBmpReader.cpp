// BMP reading: the file and info headers, the colour table, then rows from
// the bottom up (or the top down for a negative height), each padded to 4
// bytes.
#include "CXBmpReader.h"

#include "CXImageReaders.h"

#include <algorithm>

namespace {

// The 12-byte info form fills only the sizes, planes and bits. compression and colorsUsed then
// keep their zero defaults, which readBMP takes as uncompressed and as a table size derived from
// the bit count.
struct BmpHeader {
    uint32_t offset = 0, infoSize = 0, compression = 0, colorsUsed = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint16_t xHot = 0, yHot = 0;
};

// header := "BM" size(4) xHot(2) yHot(2) offset(4) info
bool bmpReadHeader(CXByteCursor &in, BmpHeader &h, std::string &error) {
    uint32_t fileSize, w32, h32, ignored;
    uint16_t w16, h16;
    if (!in.skip(2) || !in.le32(fileSize) || !in.le16(h.xHot) || !in.le16(h.yHot) || !in.le32(h.offset) ||
        !in.le32(h.infoSize)) {
        error = "BMP header is cut short";
        return false;
    }
    if (h.infoSize == 12) {
        if (!in.le16(w16) || !in.le16(h16) || !in.le16(h.planes) || !in.le16(h.bits)) {
            error = "BMP header is cut short";
            return false;
        }
        // These sizes are unsigned 16-bit values, so a file of this form can't have a negative
        // height and is read bottom up.
        h.width = w16;
        h.height = h16;
        return true;
    }
    if (h.infoSize != 40) {
        error = "BMP info header is neither 40 nor 12 bytes";
        return false;
    }
    if (!in.le32(w32) || !in.le32(h32) || !in.le16(h.planes) || !in.le16(h.bits) || !in.le32(h.compression) ||
        !in.le32(ignored) || !in.le32(ignored) || !in.le32(ignored) || !in.le32(h.colorsUsed) || !in.le32(ignored)) {
        error = "BMP header is cut short";
        return false;
    }
    h.width = int32_t(w32);
    // The cast keeps the sign, which readBMP needs to recognise rows stored top down.
    h.height = int32_t(h32);
    return true;
}

bool bmpBitsValid(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// The pixel at x of a row of the given depth; indexed depths go through
// map, a table of 2^bits entries whose entries past the file's table are 0.
uint32_t bmpPixel(const uint8_t *row, uint32_t x, uint16_t bits, const uint32_t *map) {
    switch (bits) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return map[(row[x / 8] >> (7 - x % 8)) & 1];
    // The even pixel is the high half of its byte, so x = 3 reads the low half of byte 1.
    case 4: return map[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
    case 8: return map[row[x]];
    case 16: {
        // 5 bits each of red, green and blue, widened as netpbm does.
        const uint32_t v = uint32_t(row[2 * x] | row[2 * x + 1] << 8);
        // Bit 15 is ignored. Repeating the top bits lets full intensity reach 255: 31 gives 248 |
        // 7, and 16 gives 128 | 4 = 132.
        const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        return (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    }
    // 24 and 32 bits: blue comes first, and the fourth byte of a 32-bit pixel is skipped.
    default: {
        const uint8_t *p = row + size_t(x) * (bits / 8);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    }
}

}  // namespace

CXBmpLayout bmpHeaderSize(uint32_t infoSize, uint32_t bits, uint32_t entries, uint32_t width, uint32_t height) {
    CXBmpLayout l;
    l.headerSize = 14 + infoSize;
    l.tableSize = entries * (infoSize == 12 ? 3 : 4);
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, giving 16 bytes. The
    // 64-bit product can't overflow for 32-bit widths at these depths.
    l.rowSize = (uint64_t(width) * bits + 31) / 32 * 4;
    l.totalSize = uint64_t(l.headerSize) + l.tableSize + l.rowSize * height;
    return l;
}

bool readBMP(const uint8_t *data, size_t size, CXBmpPicture &out, std::string &error) {
    out = CXBmpPicture();
    error.clear();
    CXByteCursor in(data, size);
    BmpHeader h;
    if (!bmpReadHeader(in, h, error)) return false;
    out.xHot = h.xHot;
    out.yHot = h.yHot;
    if (h.planes != 1) {
        error = "BMP has other than one plane";
        return false;
    }
    if (!bmpBitsValid(h.bits)) {
        error = "BMP bit count is not 1, 4, 8, 16, 24 or 32";
        return false;
    }
    if (h.compression != 0) {
        error = "BMP is compressed";
        return false;
    }
    const bool topDown = h.height < 0;
    // Widened before negating, because -2^31 has no positive counterpart in 32 bits.
    const int64_t height = topDown ? -int64_t(h.height) : h.height;
    error = readerSizeError(h.width, height);
    if (!error.empty()) return false;
    // A count of 0 means a full table for indexed depths, 16 entries at 4 bits. Deeper pictures
    // need no table, but one that is announced still counts because it moves the pixel data.
    const uint32_t entries = h.bits <= 8 ? (h.colorsUsed ? h.colorsUsed : 1u << h.bits) : h.colorsUsed;
    // Must come before the table is read: map has 256 slots.
    if (entries > 256) {
        error = "BMP colour table has more than 256 entries";
        return false;
    }
    const CXBmpLayout layout = bmpHeaderSize(h.infoSize, h.bits, entries, uint32_t(h.width), uint32_t(height));
    if (h.offset != uint64_t(layout.headerSize) + layout.tableSize) {
        error = "BMP pixel data does not follow the colour table";
        return false;
    }
    // The table and row loops below use raw pointers without further checks, so the whole layout
    // has to fit the data first.
    if (layout.totalSize > size) {
        error = "BMP pixel data is cut short";
        return false;
    }
    uint32_t map[256] = {};
    const uint32_t entryBytes = h.infoSize == 12 ? 3 : 4;
    for (uint32_t i = 0; i < entries; ++i) {
        // in.pos still stands just past the info header, where the table begins. Entries are
        // stored blue, green, red.
        const uint8_t *p = data + in.pos + size_t(i) * entryBytes;
        map[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    out.colours = CXWordImage(uint16_t(h.width), uint16_t(height));
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *row = data + h.offset + layout.rowSize * y;
        // In a bottom-up file of height 10, stored row 0 lands on row 9.
        const uint32_t target = topDown ? y : uint32_t(height) - 1 - y;
        for (uint32_t x = 0; x < uint32_t(h.width); ++x) out.colours.at(x, target) = bmpPixel(row, x, h.bits, map);
    }
    return true;
}
