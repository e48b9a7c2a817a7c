// Client-side pictures in plain memory that the image coders and the display
// conversion pass between them: 1-bit bitmaps with rows padded to 4 bytes,
// and 32-bit pictures of colour indices or 0x00RRGGBB words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Most significant bit first: bit 7 of a byte is the leftmost pixel.  Rows
// are 4 x ceil(width / 32) bytes, the padding bits clear.
struct CXBitmap {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t bytesPerLine = 0;
    std::vector<uint8_t> bits;

    CXBitmap() = default;
    CXBitmap(uint16_t w, uint16_t h, bool set) { reset(w, h, set); }
    // Every pixel set or clear; the padding stays clear.
    void reset(uint16_t w, uint16_t h, bool set);
    static uint32_t lineBytesFor(uint16_t w) { return (uint32_t(w) + 31) / 32 * 4; }
    bool get(uint32_t x, uint32_t y) const {
        return (bits[size_t(y) * bytesPerLine + x / 8] >> (7 - x % 8)) & 1;
    }
    void set(uint32_t x, uint32_t y) { bits[size_t(y) * bytesPerLine + x / 8] |= uint8_t(0x80u >> (x % 8)); }
    uint8_t *row(uint32_t y) { return bits.data() + size_t(y) * bytesPerLine; }
    const uint8_t *row(uint32_t y) const { return bits.data() + size_t(y) * bytesPerLine; }
};

// One word per pixel, rows of width words: a colour index, or the colour as
// 0x00RRGGBB when the picture is true colour.
struct CXWordImage {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint32_t> pixels;

    CXWordImage() = default;
    CXWordImage(uint16_t w, uint16_t h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    uint32_t &at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// The picture shown at w x h, each pixel taken from the nearest source
// pixel.
CXWordImage scaled(const CXWordImage &in, uint16_t w, uint16_t h);
CXBitmap scaled(const CXBitmap &in, uint16_t w, uint16_t h);
