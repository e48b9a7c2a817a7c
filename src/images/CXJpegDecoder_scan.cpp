// JPEG decoding, second half: the entropy-coded data of one scan, block by
// block (Huffman decoding, dequantisation, the integer inverse DCT), and
// each row of coding units converted from YCbCr or grey into pixels.
#include "CXJpegDecoder_internal.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// --- Bit input

// The bit reader's state, copied out of the decoder for the length of a
// block so that it stays in registers while coefficients are stored.
struct BitReader {
    const uint8_t *data;
    size_t size, pos;
    uint64_t acc;  // bits sit at the top
    int bitCount;
    int padBits;  // zero bits fed past the data or in front of a marker
    uint8_t marker;
    bool badCode;
};

inline BitReader loadBits(const JpegDecoder &d) {
    return BitReader{d.data, d.size, d.pos, d.acc, d.bitCount, d.padBits, d.marker, false};
}

inline void storeBits(JpegDecoder &d, const BitReader &b) {
    d.pos = b.pos;
    d.acc = b.acc;
    d.bitCount = b.bitCount;
    d.padBits = b.padBits;
    d.marker = b.marker;
    if (b.badCode && d.warning.empty()) d.warning = "JPEG: bad Huffman code";
}

// One byte for the buffer, or a zero byte past the data or once a marker
// is met.
inline void fillByte(BitReader &b) {
    uint32_t v = 0;
    bool pad = true;
    if (!b.marker && b.pos < b.size) {
        v = b.data[b.pos++];
        pad = false;
        if (v == 0xFF) {
            while (b.pos < b.size && b.data[b.pos] == 0xFF) ++b.pos;
            if (b.pos >= b.size) {
                v = 0;
                pad = true;
            } else if (b.data[b.pos] == 0) {
                ++b.pos;  // a stuffed data byte 0xFF
            } else {
                b.marker = b.data[b.pos++];
                v = 0;
                pad = true;
            }
        }
    }
    b.acc |= uint64_t(v) << (56 - b.bitCount);
    b.bitCount += 8;
    if (pad) b.padBits += 8;
}

// Tops the buffer up to more than 56 bits, whole words at a time where the
// next eight bytes hold no 0xFF.
inline void fillBits(BitReader &b) {
    if (!b.marker && b.size - b.pos >= 8) {
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w = w << 8 | b.data[b.pos + i];
        const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        if (!((~w - ones) & w & highs)) {  // no byte of ~w is zero
            const int n = (64 - b.bitCount) >> 3;
            if (n < 8) w &= ~(~uint64_t(0) >> (8 * n));
            b.acc |= w >> b.bitCount;
            b.bitCount += 8 * n;
            b.pos += size_t(n);
            return;
        }
    }
    while (b.bitCount <= 56) fillByte(b);
}

inline uint32_t takeBits(BitReader &b, int n) {
    if (n == 0) return 0;
    const uint32_t v = uint32_t(b.acc >> (64 - n));
    b.acc <<= n;
    b.bitCount -= n;
    return v;
}

// A value of n bits as the signed number it codes.
inline int32_t extend(uint32_t v, int n) {
    return n > 0 && v < (uint32_t(1) << (n - 1)) ? int32_t(v) - (int32_t(1) << n) + 1 : int32_t(v);
}

void emptyBits(JpegDecoder &d) {
    d.acc = 0;
    d.bitCount = 0;
    d.padBits = 0;
}

// One Huffman symbol; the buffer holds at least 16 bits.  A bit pattern no
// code begins is taken as symbol 0, the least harmful guess.
inline int decodeSymbol(BitReader &b, const JpegHuffmanTable &t) {
    const uint32_t entry = t.lookahead[b.acc >> 56];
    if (entry) {
        takeBits(b, int(entry >> 8));
        return int(entry & 0xFF);
    }
    for (int length = 9; length <= 16; ++length) {
        const int32_t code = int32_t(b.acc >> (64 - length));
        if (code <= t.maxcode[length]) {
            const uint32_t index = uint32_t(code + t.valueOffset[length]);
            if (index > 255) break;
            takeBits(b, length);
            return t.values[index];
        }
    }
    takeBits(b, 16);
    b.badCode = true;
    return 0;
}

inline int32_t clampCoefficient(int32_t c) {
    return c < -kJpegMaxCoefficient - 1 ? -kJpegMaxCoefficient - 1
                                        : c > kJpegMaxCoefficient ? kJpegMaxCoefficient : c;
}

// --- Blocks

// Decodes the coefficients of one block of the component; false with
// d.error set for a block the standard cannot code.
inline bool decodeCoefficients(JpegDecoder &d, BitReader &b, JpegComponent &c, int32_t coef[64],
                               bool &anyAc) {
    const uint16_t *q = d.quant[c.quantTable];
    const JpegHuffmanTable &dc = d.dcTables[c.dcTable];
    const JpegHuffmanTable &ac = d.acTables[c.acTable];
    if (b.bitCount < 32) fillBits(b);
    const int size = decodeSymbol(b, dc);
    if (size > 16) {
        d.error = "JPEG: bad DC difference size";
        return false;
    }
    // The predictor works modulo 2^16, as the differences are coded.
    c.predictor = int16_t(uint16_t(c.predictor + extend(takeBits(b, size), size)));
    coef[0] = clampCoefficient(c.predictor * int32_t(q[0]));

    for (int k = 1; k < 64;) {
        if (b.bitCount < 32) fillBits(b);
        const int rs = decodeSymbol(b, ac);
        const int run = rs >> 4, bits = rs & 15;
        if (bits == 0) {
            if (run != 15) break;  // end of block
            k += 16;
            continue;
        }
        k += run;
        if (k > 63) {
            d.error = "JPEG: coefficient run past the end of a block";
            return false;
        }
        const int at = kJpegZigzag[k++];
        const int32_t v = clampCoefficient(extend(takeBits(b, bits), bits) * int32_t(q[at]));
        coef[at] = v;
        anyAc |= v != 0;
    }
    return true;
}

void fillBlock(uint8_t *out, size_t stride, uint8_t v) {
    for (int y = 0; y < 8; ++y) std::memset(out + y * stride, v, 8);
}

// Decodes one block of the component into 8 rows of samples, stride apart.
bool jpegDecodeBlock(JpegDecoder &d, JpegComponent &c, uint8_t *out, size_t stride) {
    int32_t coef[64];
    std::memset(coef, 0, sizeof coef);
    bool anyAc = false;
    BitReader b = loadBits(d);
    const bool ok = decodeCoefficients(d, b, c, coef, anyAc);
    storeBits(d, b);
    if (!ok) return false;

    const uint8_t *idctLimit = d.rangeTable + 256 + 128;
    if (anyAc) {
        jpegInverseDCT(coef, out, stride, idctLimit);
        return true;
    }
    // A lone DC term gives what the transform would, rounded as it rounds.
    fillBlock(out, stride, idctLimit[((coef[0] + 4) >> 3) & 1023]);
    return true;
}

// --- Colour

// Each chroma sample serves H x V luma samples (no interpolation), so its
// three colour terms are looked up once for all of them.
template <int H, int V>
void convertColourRows(const JpegDecoder &d, const uint8_t *const planes[3],
                       const size_t strides[3], uint32_t *out, uint32_t width, uint32_t lines) {
    const uint8_t *range = d.rangeTable + 256;
    const int32_t *crRed = d.crRed, *cbBlue = d.cbBlue, *crGreen = d.crGreen, *cbGreen = d.cbGreen;
    for (uint32_t line = 0; line < lines; line += V) {
        const uint8_t *cb = planes[1] + (line / V) * strides[1];
        const uint8_t *cr = planes[2] + (line / V) * strides[2];
        const uint32_t rows = lines - line < uint32_t(V) ? lines - line : uint32_t(V);
        const uint8_t *y[V];
        uint32_t *o[V];
        for (uint32_t v = 0; v < rows; ++v) {
            y[v] = planes[0] + (line + v) * strides[0];
            o[v] = out + size_t(line + v) * width;
        }
        // Whole coding positions first, with every bound known to the compiler.
        const uint32_t whole = rows == uint32_t(V) ? width / H : 0;
        for (uint32_t c = 0; c < whole; ++c) {
            const int b = cb[c], r = cr[c];
            const int red = crRed[r], green = (cbGreen[b] + crGreen[r]) >> 16, blue = cbBlue[b];
#pragma GCC unroll 2
            for (int v = 0; v < V; ++v)
#pragma GCC unroll 4
                for (int h = 0; h < H; ++h) {
                    const int luma = y[v][c * H + h];
                    o[v][c * H + h] = uint32_t(range[luma + red]) << 16 |
                                      uint32_t(range[luma + green]) << 8 | range[luma + blue];
                }
        }
        for (uint32_t x = whole * H; x < width; ++x) {
            const int b = cb[x / H], r = cr[x / H];
            const int red = crRed[r], green = (cbGreen[b] + crGreen[r]) >> 16, blue = cbBlue[b];
            for (uint32_t v = 0; v < rows; ++v) {
                const int luma = y[v][x];
                o[v][x] = uint32_t(range[luma + red]) << 16 | uint32_t(range[luma + green]) << 8 |
                          range[luma + blue];
            }
        }
    }
}

void convertGreyRows(const JpegDecoder &, const uint8_t *const planes[3], const size_t strides[3],
                     uint32_t *out, uint32_t width, uint32_t lines) {
    for (uint32_t line = 0; line < lines; ++line) {
        const uint8_t *y = planes[0] + line * strides[0];
        uint32_t *o = out + size_t(line) * width;
        for (uint32_t x = 0; x < width; ++x) o[x] = uint32_t(y[x]) * 0x010101u;
    }
}

using ConvertRows = void (*)(const JpegDecoder &, const uint8_t *const[3], const size_t[3],
                             uint32_t *, uint32_t, uint32_t);

// --- Restarts

// At the end of a restart interval: the bits left are padding; the stream
// moves on past the next RSTn marker and the predictors start again.  Any
// other marker, or none, leaves the rest of the scan undecodable.
void restart(JpegDecoder &d) {
    emptyBits(d);
    if (!d.marker) d.marker = jpegNextMarker(d);
    const bool isRestart = d.marker >= 0xD0 && d.marker <= 0xD7;
    if (isRestart) d.marker = 0;
    d.outOfData = !isRestart;
    if (!isRestart && d.warning.empty()) d.warning = "JPEG: missing restart marker";
    for (JpegComponent &c : d.components) c.predictor = 0;
}

// After a coding unit: when it took bits past the data or past a marker,
// the data is damaged or cut short, and the rest up to the next restart
// point is left mid grey.
void checkCodingUnit(JpegDecoder &d) {
    if (d.padBits <= d.bitCount) return;
    d.outOfData = true;
    if (!d.warning.empty()) return;
    char text[64];
    if (d.marker && d.marker != 0xD9 && (d.marker < 0xD0 || d.marker > 0xD7))
        std::snprintf(text, sizeof text, "JPEG: unexp marker(%x)", d.marker);
    else
        std::snprintf(text, sizeof text, "JPEG: premature end of data");
    d.warning = text;
}

struct Layout {
    int hMax = 1, vMax = 1;  // coding unit in blocks
    ConvertRows convert = nullptr;
};

bool unsupported(JpegDecoder &d, bool fullStop) {
    char text[96];
    const JpegComponent *c = d.components;
    std::snprintf(text, sizeof text, "JPG: cmps %d %d mcu %04x %04x %04x unsupported%s",
                  d.componentCount, d.scanCount, c[0].hSampling << 4 | c[0].vSampling,
                  d.componentCount > 1 ? c[1].hSampling << 4 | c[1].vSampling : 0,
                  d.componentCount > 2 ? c[2].hSampling << 4 | c[2].vSampling : 0,
                  fullStop ? "." : "");
    d.error = text;
    return false;
}

bool chooseLayout(JpegDecoder &d, Layout &layout) {
    const JpegComponent *c = d.components;
    if (d.componentCount == 3 && d.scanCount == 3 && c[1].hSampling == 1 && c[1].vSampling == 1 &&
        c[2].hSampling == 1 && c[2].vSampling == 1) {
        const int sampling = c[0].hSampling << 4 | c[0].vSampling;
        layout.hMax = c[0].hSampling;
        layout.vMax = c[0].vSampling;
        switch (sampling) {
        case 0x11: layout.convert = convertColourRows<1, 1>; return true;
        case 0x21: layout.convert = convertColourRows<2, 1>; return true;
        case 0x22: layout.convert = convertColourRows<2, 2>; return true;
        case 0x41: layout.convert = convertColourRows<4, 1>; return true;
        default: return unsupported(d, false);
        }
    }
    if (d.componentCount == 1 || d.scanCount == 1) {
        // One component alone is coded block by block; it must cover the
        // whole frame, as the largest sampled component does.
        const JpegComponent &g = c[d.scanOrder[0]];
        for (int i = 0; i < d.componentCount; ++i)
            if (c[i].hSampling > g.hSampling || c[i].vSampling > g.vSampling)
                return unsupported(d, true);
        layout.convert = convertGreyRows;
        return true;
    }
    return unsupported(d, true);
}

bool tablesDefined(const JpegDecoder &d) {
    for (int i = 0; i < d.scanCount; ++i) {
        const JpegComponent &c = d.components[d.scanOrder[i]];
        if (!d.quantDefined[c.quantTable] || !d.dcTables[c.dcTable].defined ||
            !d.acTables[c.acTable].defined)
            return false;
    }
    return true;
}

} // namespace

void jpegRangeTable(JpegDecoder &d) {
    uint8_t *base = d.rangeTable + 256;
    std::memset(d.rangeTable, 0, 256);
    for (int i = 0; i < 256; ++i) base[i] = uint8_t(i);
    std::memset(base + 256, 255, 384);
    std::memset(base + 640, 0, 384);
    for (int i = 0; i < 128; ++i) base[1024 + i] = uint8_t(i);
}

void jpegColorTables(JpegDecoder &d) {
    // The JFIF conversion in 16-bit fixed point, rounded as the standard's
    // reference decoder rounds.
    const int32_t half = 1 << 15;
    auto fix = [](double v) { return int32_t(v * 65536.0 + 0.5); };
    for (int i = 0; i < 256; ++i) {
        const int32_t x = i - 128;
        d.crRed[i] = (fix(1.40200) * x + half) >> 16;
        d.cbBlue[i] = (fix(1.77200) * x + half) >> 16;
        d.crGreen[i] = -fix(0.71414) * x;
        d.cbGreen[i] = -fix(0.34414) * x + half;
    }
}

namespace {

// The Loeffler-Ligtenberg-Moschytz factorisation of the 8-point transform in
// 13-bit fixed point: the eight terms c[0], c[step], ... give out[0..7],
// still to be descaled.  With coefficients within +-kJpegMaxCoefficient
// the first pass stays inside 32 bits; the second pass needs 64.
template <typename T>
inline void idctTerms(const T *c, int step, T out[8]) {
    enum : int32_t {
        F0298 = 2446, F0390 = 3196, F0541 = 4433, F0765 = 6270, F0899 = 7373, F1175 = 9633,
        F1501 = 12299, F1847 = 15137, F1961 = 16069, F2053 = 16819, F2562 = 20995, F3072 = 25172,
    };
    T z2 = c[2 * step], z3 = c[6 * step];
    T z1 = (z2 + z3) * F0541;
    T tmp2 = z1 - z3 * F1847;
    T tmp3 = z1 + z2 * F0765;
    T tmp0 = (c[0] + c[4 * step]) * 8192, tmp1 = (c[0] - c[4 * step]) * 8192;
    const T t10 = tmp0 + tmp3, t13 = tmp0 - tmp3, t11 = tmp1 + tmp2, t12 = tmp1 - tmp2;
    tmp0 = c[7 * step];
    tmp1 = c[5 * step];
    tmp2 = c[3 * step];
    tmp3 = c[step];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    T z4 = tmp1 + tmp3;
    const T z5 = (z3 + z4) * F1175;
    tmp0 *= F0298;
    tmp1 *= F2053;
    tmp2 *= F3072;
    tmp3 *= F1501;
    z1 *= -F0899;
    z2 *= -F2562;
    z3 = z3 * -F1961 + z5;
    z4 = z4 * -F0390 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;
    out[0] = t10 + tmp3;
    out[7] = t10 - tmp3;
    out[1] = t11 + tmp2;
    out[6] = t11 - tmp2;
    out[2] = t12 + tmp1;
    out[5] = t12 - tmp1;
    out[3] = t13 + tmp0;
    out[4] = t13 - tmp0;
}

} // namespace

void jpegInverseDCT(const int32_t in[64], uint8_t *out, size_t stride, const uint8_t *idctLimit) {
    // Columns first, keeping 2 bits more than the samples between the
    // passes; a column or row with no AC term is its DC term spread out.
    int64_t ws[64], terms[8];
    for (int col = 0; col < 8; ++col) {
        const int32_t *c = in + col;
        int64_t *w = ws + col;
        if (!(c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56])) {
            for (int r = 0; r < 8; ++r) w[r * 8] = c[0] * 4;
            continue;
        }
        int32_t columnTerms[8];
        idctTerms(c, 8, columnTerms);
        for (int r = 0; r < 8; ++r) w[r * 8] = (columnTerms[r] + (1 << 10)) >> 11;
    }
    for (int row = 0; row < 8; ++row) {
        const int64_t *w = ws + row * 8;
        uint8_t *o = out + row * stride;
        if (!(w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7])) {
            std::memset(o, idctLimit[((w[0] + 16) >> 5) & 1023], 8);
            continue;
        }
        idctTerms(w, 1, terms);
        for (int x = 0; x < 8; ++x) o[x] = idctLimit[((terms[x] + (1 << 17)) >> 18) & 1023];
    }
}

bool jpegDecodeScan(JpegDecoder &d, CXJpegPixels &out) {
    Layout layout;
    if (!chooseLayout(d, layout)) return false;
    if (!tablesDefined(d)) {
        d.error = "JPEG: scan uses a table the file does not define";
        return false;
    }
    const bool grey = layout.convert == convertGreyRows;
    const uint32_t unitWidth = 8 * layout.hMax, unitHeight = 8 * layout.vMax;
    const uint32_t unitsPerRow = (d.width + unitWidth - 1) / unitWidth;
    const uint32_t unitRows = (d.height + unitHeight - 1) / unitHeight;

    // One row of coding units per component, allocated once.
    std::vector<uint8_t> planeData[3];
    const uint8_t *planes[3] = {};
    size_t strides[3] = {};
    for (int i = 0; i < (grey ? 1 : 3); ++i) {
        const uint32_t h = i == 0 ? layout.hMax : 1, v = i == 0 ? layout.vMax : 1;
        strides[i] = size_t(unitsPerRow) * 8 * h;
        planeData[i].assign(strides[i] * 8 * v, 0);
        planes[i] = planeData[i].data();
    }
    out.width = d.width;
    out.height = d.height;
    out.pixels.assign(size_t(d.width) * d.height, 0);

    emptyBits(d);
    d.marker = 0;
    d.outOfData = false;
    for (JpegComponent &c : d.components) c.predictor = 0;
    uint32_t unitsToRestart = d.restartInterval;
    for (uint32_t row = 0; row < unitRows; ++row) {
        for (uint32_t unit = 0; unit < unitsPerRow; ++unit) {
            if (d.restartInterval) {
                if (unitsToRestart == 0) {
                    restart(d);
                    unitsToRestart = d.restartInterval;
                }
                --unitsToRestart;
            }
            for (int s = 0; s < d.scanCount; ++s) {
                const int ci = grey ? 0 : d.scanOrder[s];
                JpegComponent &c = d.components[d.scanOrder[s]];
                const int h = ci == 0 ? layout.hMax : 1, v = ci == 0 ? layout.vMax : 1;
                uint8_t *base = planeData[ci].data() + size_t(unit) * 8 * h;
                for (int by = 0; by < v; ++by)
                    for (int bx = 0; bx < h; ++bx) {
                        uint8_t *block = base + by * 8 * strides[ci] + bx * 8;
                        if (d.outOfData)
                            fillBlock(block, strides[ci], 128);
                        else if (!jpegDecodeBlock(d, c, block, strides[ci]))
                            return false;
                    }
            }
            if (!d.outOfData) checkCodingUnit(d);
        }
        const uint32_t first = row * unitHeight;
        const uint32_t lines = d.height - first < unitHeight ? d.height - first : unitHeight;
        layout.convert(d, planes, strides, out.pixels.data() + size_t(first) * d.width, d.width,
                       lines);
    }
    return true;
}
