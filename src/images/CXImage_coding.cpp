// The run-length coders of the stored pixels: bytes, 32-bit words and 1-bit
// planes.  A control byte n (1-127) is followed by n literal items; 0x80|n
// by one item repeated n times.
#include "CXImage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t MAX_RUN = 127;
constexpr uint8_t RUN_BIT = 0x80;

// The length of the literal that starts at i: it ends where two equal items
// begin, at the end, or at MAX_RUN items.
template <typename T>
size_t literalLength(const T *items, size_t i, size_t count) {
    size_t n = 1;
    while (i + n < count && n < MAX_RUN && !(i + n + 1 < count && items[i + n] == items[i + n + 1])) ++n;
    return n;
}

template <typename T>
size_t runLength(const T *items, size_t i, size_t count) {
    size_t n = 1;
    while (i + n < count && n < MAX_RUN && items[i + n] == items[i]) ++n;
    return n;
}

void putWord(std::vector<uint8_t> &out, uint32_t w) {
    out.push_back(uint8_t(w >> 24));
    out.push_back(uint8_t(w >> 16));
    out.push_back(uint8_t(w >> 8));
    out.push_back(uint8_t(w));
}

// Worst case: every item a literal, one control byte per MAX_RUN items.
size_t worstCase(size_t count, size_t itemBytes) { return count * itemBytes + (count + MAX_RUN - 1) / MAX_RUN; }

// The shared coding loop; put appends one item to out.
template <typename T, typename Put>
void compressRuns(const T *items, size_t count, std::vector<uint8_t> &out, Put put) {
    out.clear();
    out.reserve(worstCase(count, sizeof(T)));
    for (size_t i = 0; i < count;) {
        const bool run = i + 1 < count && items[i] == items[i + 1];
        const size_t n = run ? runLength(items, i, count) : literalLength(items, i, count);
        out.push_back(uint8_t(run ? RUN_BIT | n : n));
        for (size_t k = 0; k < (run ? 1 : n); ++k) put(items[i + k]);
        i += n;
    }
}

// The shared decoding loop: emit(block offset, destination index, n, run)
// moves n items of itemBytes bytes each.  A control byte whose items the
// block cuts short ends the decoding with what it could give.
template <typename Emit>
CXDecodeResult decodeRuns(const uint8_t *block, size_t length, size_t itemBytes, size_t outCount, Emit emit) {
    size_t in = 0;
    size_t out = 0;
    while (in < length) {
        const uint8_t control = block[in++];
        const bool run = (control & RUN_BIT) != 0;
        const size_t n = control & 0x7f;
        const size_t present = (length - in) / itemBytes;
        const size_t needed = run ? 1 : n;
        size_t produce = needed <= present ? n : (run ? 0 : present);
        const bool excess = produce > outCount - out;
        if (excess) produce = outCount - out;
        // Nothing is read of a run whose item the block lacks.
        if (produce) emit(in, out, produce, run);
        out += produce;
        if (excess) return CXDecodeResult::excess;
        if (needed > present) return CXDecodeResult::shortData;
        in += needed * itemBytes;
    }
    return out == outCount ? CXDecodeResult::exact : CXDecodeResult::shortData;
}

uint32_t getWord(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

void CXBitmap::reset(uint16_t w, uint16_t h, bool setAll) {
    width = w;
    height = h;
    bytesPerLine = lineBytesFor(w);
    bits.assign(size_t(bytesPerLine) * h, setAll ? 0xff : 0);
    if (!setAll || w % 32 == 0) return;
    // Clear the padding bits of each row.
    const uint32_t full = w / 8;
    const uint8_t partial = uint8_t(0xff00u >> (w % 8));
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t *r = row(y);
        if (w % 8) r[full] = partial;
        std::fill(r + full + (w % 8 ? 1 : 0), r + bytesPerLine, uint8_t(0));
    }
}

void CXImage::compressBytes(const uint8_t *bytes, size_t length, std::vector<uint8_t> &out) {
    compressRuns(bytes, length, out, [&out](uint8_t b) { out.push_back(b); });
}

void CXImage::compressWords(const uint32_t *words, size_t count, std::vector<uint8_t> &out) {
    compressRuns(words, count, out, [&out](uint32_t w) { putWord(out, w); });
}

void CXImage::compressPlane(const CXBitmap &bitmap, std::vector<uint8_t> &out) {
    compressBytes(bitmap.bits.data(), bitmap.bits.size(), out);
}

std::vector<CXBitmap> CXImage::splitPlanes(const CXWordImage &indices, const CXBitmap *mask, uint16_t count) {
    std::vector<CXBitmap> planes(count);
    for (CXBitmap &plane : planes) plane.reset(indices.width, indices.height, false);
    const bool masked = mask && mask->width == indices.width && mask->height == indices.height;
    for (uint32_t y = 0; y < indices.height; ++y) {
        const uint32_t *row = &indices.pixels[size_t(y) * indices.width];
        for (uint32_t x = 0; x < indices.width; ++x) {
            if (row[x] >= count || (masked && !mask->get(x, y))) continue;
            planes[row[x]].set(x, y);
        }
    }
    return planes;
}

CXDecodeResult CXImage::decompressBytes(const uint8_t *block, size_t length, uint8_t *out, size_t outLength) {
    return decodeRuns(block, length, 1, outLength, [&](size_t in, size_t at, size_t n, bool run) {
        if (run) std::memset(out + at, block[in], n);
        else std::memcpy(out + at, block + in, n);
    });
}

CXDecodeResult CXImage::decompressWords(const uint8_t *block, size_t length, uint32_t *out, size_t outCount) {
    return decodeRuns(block, length, 4, outCount, [&](size_t in, size_t at, size_t n, bool run) {
        if (run) std::fill(out + at, out + at + n, getWord(block + in));
        else
            for (size_t k = 0; k < n; ++k) out[at + k] = getWord(block + in + 4 * k);
    });
}

CXDecodeResult CXImage::decompressPlane(const uint8_t *block, size_t length, CXBitmap &bitmap) {
    // The stored rows have the bitmap's own 4-byte padding.
    CXDecodeResult result = decompressBytes(block, length, bitmap.bits.data(), bitmap.bits.size());
    if (bitmap.width % 32 == 0) return result;
    // Stored padding bits are not pixels.
    const uint32_t full = bitmap.width / 8;
    for (uint32_t y = 0; y < bitmap.height; ++y) {
        uint8_t *r = bitmap.row(y);
        if (bitmap.width % 8) r[full] &= uint8_t(0xff00u >> (bitmap.width % 8));
        std::fill(r + full + (bitmap.width % 8 ? 1 : 0), r + bitmap.bytesPerLine, uint8_t(0));
    }
    return result;
}
