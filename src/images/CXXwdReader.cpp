// XWD reading: the 25-word header (written most significant byte first by
// the dump program, but taken in either order), the window name, the colour
// map, then rows of pixels in the byte and bit order the header names.
#include "CXXwdReader.h"

#include "CXImageReaders.h"

#include <vector>

namespace {

// Turns a window dump into 0x00RRGGBB pixels, with one cursor in XwdReader moving over header,
// window name and colour map. xwdReadHeader must come first, since it settles the byte order in
// which the colour map is read; the pixels follow a separate order given in the header.
// xwdCheckLayout then compares row size and height with the bytes left after the map, which keeps
// the pixel loop inside the buffer. For each pixel xwdPixel fetches the raw value, and xwdChannel
// or the colour map makes the colour.
enum XwdField {
    XH_HEADER_SIZE, XH_FILE_VERSION, XH_PIXMAP_FORMAT, XH_PIXMAP_DEPTH, XH_PIXMAP_WIDTH, XH_PIXMAP_HEIGHT, XH_X_OFFSET, XH_BYTE_ORDER,
    XH_BITMAP_UNIT, XH_BITMAP_BIT_ORDER, XH_BITMAP_PAD, XH_BITS_PER_PIXEL, XH_BYTES_PER_LINE, XH_VISUAL_CLASS, XH_RED_MASK, XH_GREEN_MASK,
    XH_BLUE_MASK, XH_BITS_PER_RGB, XH_COLORMAP_ENTRIES, XH_NCOLORS, XWD_FIELDS = 25
};

constexpr uint32_t XWD_VERSION = 7;
constexpr uint32_t Z_PIXMAP = 2;
constexpr uint32_t TRUE_COLOR = 4, DIRECT_COLOR = 5;

uint32_t swap32(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }

struct XwdReader {
    CXByteCursor in;
    bool littleEndian = false;  // of the header and colour map

    XwdReader(const uint8_t *d, size_t n) : in(d, n) {}
    bool word(uint32_t &v) { return littleEndian ? in.le32(v) : in.be32(v); }
    bool half(uint16_t &v) {
        uint32_t b;
        // Both bytes must be there before the direct reads; on failure pos does not move.
        if (in.left() < 2) return false;
        b = littleEndian ? uint32_t(in.data[in.pos] | in.data[in.pos + 1] << 8)
                         : uint32_t(in.data[in.pos] << 8 | in.data[in.pos + 1]);
        in.pos += 2;
        v = uint16_t(b);
        return true;
    }
};

// header := field(4) x 25, in either byte order: the one in which the
// version reads as 7.
bool xwdReadHeader(XwdReader &r, uint32_t (&h)[XWD_FIELDS], std::string &error) {
    for (uint32_t &f : h)
        if (!r.word(f)) {
            error = "XWD header is cut short";
            return false;
        }
    // A version 7 stored the other way round reads as 0x07000000. The words already read are
    // swapped in place, and littleEndian makes the later reads match.
    if (h[XH_FILE_VERSION] != XWD_VERSION && swap32(h[XH_FILE_VERSION]) == XWD_VERSION) {
        r.littleEndian = true;
        for (uint32_t &f : h) f = swap32(f);
    }
    if (h[XH_FILE_VERSION] != XWD_VERSION) {
        error = "XWD file version is not 7";
        return false;
    }
    return true;
}

// The pixel at x of a row: units of bits-per-pixel in the image's byte
// order, sub-byte pixels in its bit order.
uint32_t xwdPixel(const uint8_t *row, uint32_t x, uint32_t bits, bool lsbBytes, bool lsbBits) {
    if (bits < 8) {
        const uint32_t bit = x * bits;
        // With 4 bits and x 1, bit is 4: the shift is 4 when the low bits come first and 0 when
        // the high ones do.
        const uint32_t shift = lsbBits ? bit % 8 : 8 - bits - bit % 8;
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    const uint8_t *p = row + size_t(x) * (bits / 8);
    uint32_t v = 0;
    const uint32_t n = bits / 8;
    // Bytes 0x12 0x34 give 0x3412 with lsbBytes and 0x1234 without.
    for (uint32_t i = 0; i < n; ++i) v |= uint32_t(p[i]) << (8 * (lsbBytes ? i : n - 1 - i));
    return v;
}

bool xwdCheckLayout(const uint32_t (&h)[XWD_FIELDS], size_t left, std::string &error) {
    const uint32_t bits = h[XH_BITS_PER_PIXEL];
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "XWD bits per pixel is not 1, 4, 8, 16, 24 or 32";
        return false;
    }
    // A one-plane, one-bit image has the same row layout whichever format it names, so it is let
    // through.
    if (h[XH_PIXMAP_FORMAT] != Z_PIXMAP && !(h[XH_PIXMAP_DEPTH] == 1 && bits == 1)) {
        error = "XWD dump is not in Z pixmap format";
        return false;
    }
    // The products are taken in 64 bits, where two 32-bit header values cannot overflow.
    if (uint64_t(h[XH_BYTES_PER_LINE]) * 8 < uint64_t(h[XH_PIXMAP_WIDTH]) * bits) {
        error = "XWD rows are shorter than the width";
        return false;
    }
    if (uint64_t(h[XH_BYTES_PER_LINE]) * h[XH_PIXMAP_HEIGHT] > left) {
        error = "XWD pixel data is cut short";
        return false;
    }
    return true;
}

}  // namespace

uint32_t xwdChannel(uint32_t pixel, uint32_t mask) {
    // An empty mask has no set bit to end the search below, and its maximum would be a zero
    // divisor.
    if (mask == 0) return 0;
    uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t maximum = mask >> shift;
    // For mask 0xF800 the shift is 11 and the maximum 31, so a field of 16 gives 16 * 255 / 31 =
    // 131. A wide mask needs the 64-bit product.
    return uint32_t(uint64_t((pixel & mask) >> shift) * 255 / maximum);
}

bool readXWD(const uint8_t *data, size_t size, CXXwdPicture &out, std::string &error) {
    out = CXXwdPicture();
    error.clear();
    XwdReader r(data, size);
    uint32_t h[XWD_FIELDS];
    if (!xwdReadHeader(r, h, error)) return false;
    // The test for under 100 comes first because the unsigned subtraction would wrap. The limit on
    // colours also keeps map[i] within its 256 entries.
    if (h[XH_HEADER_SIZE] < 100 || h[XH_HEADER_SIZE] - 100 > 256 || h[XH_NCOLORS] > 256) {
        error = "XWD window name or colour count is over 256";
        return false;
    }
    error = readerSizeError(h[XH_PIXMAP_WIDTH], h[XH_PIXMAP_HEIGHT]);
    if (!error.empty()) return false;
    const uint32_t nameLength = h[XH_HEADER_SIZE] - 100;
    if (r.in.left() < nameLength) {
        error = "XWD window name is cut short";
        return false;
    }
    const char *name = reinterpret_cast<const char *>(data + r.in.pos);
    out.name.assign(name, nameLength);
    // The name ends at its first NUL, or keeps its full length when it has none.
    out.name.resize(out.name.find('\0') == std::string::npos ? nameLength : out.name.find('\0'));
    r.in.pos += nameLength;
    // The colour map by position; pixels past it are 0.
    std::vector<uint32_t> map(256, 0);
    for (uint32_t i = 0; i < h[XH_NCOLORS]; ++i) {
        uint32_t pixel;
        uint16_t red, green, blue;
        // An entry is 12 bytes: 4 of pixel, 2 for each channel and 2 skipped. The pixel number is
        // read but not used, as i gives the position.
        if (!r.word(pixel) || !r.half(red) || !r.half(green) || !r.half(blue) || !r.in.skip(2)) {
            error = "XWD colour map is cut short";
            return false;
        }
        map[i] = uint32_t(red >> 8) << 16 | uint32_t(green >> 8) << 8 | uint32_t(blue >> 8);
    }
    if (!xwdCheckLayout(h, r.in.left(), error)) return false;
    const bool trueColour = h[XH_VISUAL_CLASS] == TRUE_COLOR || h[XH_VISUAL_CLASS] == DIRECT_COLOR;
    const bool lsbBytes = h[XH_BYTE_ORDER] == 0, lsbBits = h[XH_BITMAP_BIT_ORDER] == 0;
    out.colours = CXWordImage(uint16_t(h[XH_PIXMAP_WIDTH]), uint16_t(h[XH_PIXMAP_HEIGHT]));
    for (uint32_t y = 0; y < h[XH_PIXMAP_HEIGHT]; ++y) {
        const uint8_t *row = data + r.in.pos + size_t(h[XH_BYTES_PER_LINE]) * y;
        uint32_t *dst = &out.colours.at(0, y);
        for (uint32_t x = 0; x < h[XH_PIXMAP_WIDTH]; ++x) {
            const uint32_t v = xwdPixel(row, x, h[XH_BITS_PER_PIXEL], lsbBytes, lsbBits);
            // A one-bit dump with fewer than two map entries has no colour for both values, so 1
            // is drawn white and 0 black.
            if (trueColour)
                dst[x] = xwdChannel(v, h[XH_RED_MASK]) << 16 | xwdChannel(v, h[XH_GREEN_MASK]) << 8 |
                         xwdChannel(v, h[XH_BLUE_MASK]);
            else if (h[XH_BITS_PER_PIXEL] == 1 && h[XH_NCOLORS] < 2)
                dst[x] = v ? 0xFFFFFF : 0;
            else
                dst[x] = v < 256 ? map[v] : 0;
        }
    }
    return true;
}
