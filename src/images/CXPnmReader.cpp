// PNM reading: the header's numbers (comments allowed between them), then
// the text or binary samples row by row from the top.
#include "CXPnmReader.h"

#include "CXImageReaders.h"

namespace {

bool pnmSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips white space and, where allowed, comments from "#" to the line end.
void pnmSkipSpace(CXByteCursor &in, bool comments) {
    while (in.pos < in.size) {
        const uint8_t c = in.data[in.pos];
        if (pnmSpace(c)) {
            ++in.pos;
        } else if (comments && c == '#') {
            while (in.pos < in.size && in.data[in.pos] != '\n' && in.data[in.pos] != '\r') ++in.pos;
        } else {
            break;
        }
    }
}

// number := space* digit+   (values above limit fail)
bool pnmNumber(CXByteCursor &in, bool comments, uint32_t limit, uint32_t &out) {
    pnmSkipSpace(in, comments);
    uint64_t v = 0;
    const size_t start = in.pos;
    while (in.pos < in.size && in.data[in.pos] >= '0' && in.data[in.pos] <= '9') {
        v = v * 10 + uint32_t(in.data[in.pos++] - '0');
        if (v > limit) return false;
    }
    out = uint32_t(v);
    return in.pos > start;
}

// A P1 pixel: the next character that is not white space.
bool pnmBitChar(CXByteCursor &in, bool &black) {
    pnmSkipSpace(in, false);
    uint8_t c;
    if (!in.byte(c)) return false;
    black = c == '1';
    return true;
}

bool pnmReadBits(CXByteCursor &in, int type, CXBitmap &bits, std::string &error) {
    const uint32_t rowBytes = (uint32_t(bits.width) + 7) / 8;
    if (type == 4 && in.left() < uint64_t(rowBytes) * bits.height) {
        error = "PNM pixel data is cut short";
        return false;
    }
    for (uint32_t y = 0; y < bits.height; ++y) {
        if (type == 4) {
            uint8_t *row = bits.row(y);
            for (uint32_t i = 0; i < rowBytes; ++i) row[i] = in.data[in.pos++];
            // Bits past the width are padding and stay clear.
            if (bits.width % 8) row[rowBytes - 1] &= uint8_t(0xFF << (8 - bits.width % 8));
            continue;
        }
        for (uint32_t x = 0; x < bits.width; ++x) {
            bool black;
            if (!pnmBitChar(in, black)) {
                error = "PNM pixel data is cut short";
                return false;
            }
            if (black) bits.set(x, y);
        }
    }
    return true;
}

// One sample: a decimal number in the text types, one or (for a maximum
// above 255) two big-endian bytes in the binary ones.
bool pnmSample(CXByteCursor &in, bool text, uint32_t maximum, uint32_t &out) {
    if (text) return pnmNumber(in, false, 65535, out);
    uint8_t hi, lo;
    if (!in.byte(hi)) return false;
    if (maximum <= 255) {
        out = hi;
        return true;
    }
    if (!in.byte(lo)) return false;
    out = uint32_t(hi) << 8 | lo;
    return true;
}

bool pnmReadColours(CXByteCursor &in, int type, uint32_t maximum, CXWordImage &img, std::string &error) {
    const bool text = type == 2 || type == 3;
    const uint32_t channels = (type == 3 || type == 6) ? 3 : 1;
    const uint64_t sampleBytes = maximum > 255 ? 2 : 1;
    if (!text && in.left() < uint64_t(img.width) * img.height * channels * sampleBytes) {
        error = "PNM pixel data is cut short";
        return false;
    }
    for (uint32_t &pixel : img.pixels) {
        uint32_t v[3];
        for (uint32_t c = 0; c < channels; ++c) {
            if (!pnmSample(in, text, maximum, v[c])) {
                error = "PNM pixel data is cut short or not a number";
                return false;
            }
            v[c] = pnmScale(v[c], maximum);
        }
        pixel = channels == 3 ? v[0] << 16 | v[1] << 8 | v[2] : v[0] * 0x010101u;
    }
    return true;
}

}  // namespace

// file := "P" type width height maximum? one-space samples
bool readPNM(const uint8_t *data, size_t size, CXPnmPicture &out, std::string &error, bool maskMode) {
    out = CXPnmPicture();
    error.clear();
    CXByteCursor in(data, size);
    if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') {
        error = "not a PNM file";
        return false;
    }
    const int type = data[1] - '0';
    out.isBitmap = type == 1 || type == 4;
    if (maskMode && !out.isBitmap) {
        error = "a mask must be a bitmap (P1 or P4)";
        return false;
    }
    in.pos = 2;
    uint32_t width, height, maximum = 1;
    if (!pnmNumber(in, true, 65535, width) || !pnmNumber(in, true, 65535, height) ||
        (!out.isBitmap && !pnmNumber(in, true, 65535, maximum))) {
        error = "PNM header is not three numbers";
        return false;
    }
    error = readerSizeError(width, height);
    if (!error.empty()) return false;
    if (maximum == 0) {
        error = "PNM maximum value is 0";
        return false;
    }
    // One white space character ends the header.
    if (!in.skip(1) || !pnmSpace(data[in.pos - 1])) {
        error = "PNM header has no pixel data after it";
        return false;
    }
    if (out.isBitmap) {
        out.bits.reset(uint16_t(width), uint16_t(height), false);
        return pnmReadBits(in, type, out.bits, error);
    }
    out.colours = CXWordImage(uint16_t(width), uint16_t(height));
    return pnmReadColours(in, type, maximum, out.colours, error);
}
