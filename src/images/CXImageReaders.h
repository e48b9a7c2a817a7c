// What the image file readers share: the size limit every picture read from
// a file is held to, and a bounds-checked cursor over the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Largest picture a reader builds: width x height x 4 bytes at most.
constexpr uint64_t READER_MAX_BYTES = uint64_t(1) << 28;

// Empty when a picture of width x height may be built, else why not.
// Widths and heights arrive as 64-bit signed values so that negative and
// oversized fields of every format are judged here the same way.
inline std::string readerSizeError(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return "image size is zero or negative";
    if (width > 65535 || height > 65535) return "image is wider or taller than 65535 pixels";
    if (uint64_t(width) * uint64_t(height) * 4 > READER_MAX_BYTES) return "image is too large";
    return {};
}

// A read cursor over bytes held in memory; every read that would pass the
// end fails and leaves the cursor where it was.
struct CXByteCursor {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    CXByteCursor(const uint8_t *d, size_t n) : data(d), size(n) {}
    size_t left() const { return size - pos; }
    bool byte(uint8_t &out) {
        if (pos >= size) return false;
        out = data[pos++];
        return true;
    }
    bool skip(size_t n) {
        if (n > left()) return false;
        pos += n;
        return true;
    }
    bool le16(uint16_t &out) {
        if (left() < 2) return false;
        out = uint16_t(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool le32(uint32_t &out) {
        if (left() < 4) return false;
        out = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
              uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    bool be32(uint32_t &out) {
        if (left() < 4) return false;
        out = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 | uint32_t(data[pos + 2]) << 8 |
              uint32_t(data[pos + 3]);
        pos += 4;
        return true;
    }
};
