// GIF decoding: the block loop, the LZW decoder, and the composition of each
// image onto a running canvas with its transparency and disposal.
#include "CXGifDecoder.h"

#include "CXImageReaders.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int LZW_TABLE_SIZE = 4096;  // codes are at most 12 bits

// The graphic control extension that applies to the next image.
struct GifControl {
    bool transparent = false;
    uint8_t transparentIndex = 0;
    uint8_t disposal = 0;   // 0 or 1 keep, 2 clears to transparent, 3 restores
    uint16_t delay = 0;     // kept for later frames that have no extension
};

// Codes least significant bit first, taken from the data sub-blocks of one
// image: a size byte, then that many bytes, until a size of 0.
struct GifBitReader {
    CXByteCursor &in;
    uint32_t bits = 0;
    int count = 0;
    uint8_t blockLeft = 0;
    bool ended = false;     // the terminating empty sub-block was read
    bool truncated = false; // the file ended inside the sub-blocks

    explicit GifBitReader(CXByteCursor &cursor) : in(cursor) {}

    bool nextByte(uint8_t &out) {
        while (blockLeft == 0) {
            if (ended || truncated) return false;
            if (!in.byte(blockLeft)) {
                truncated = true;
                return false;
            }
            if (blockLeft == 0) {
                ended = true;
                return false;
            }
        }
        if (!in.byte(out)) {
            truncated = true;
            return false;
        }
        --blockLeft;
        return true;
    }
    // The next code of width bits, or -1 when the data is used up.
    int code(int width) {
        while (count < width) {
            uint8_t b;
            if (!nextByte(b)) return -1;
            bits |= uint32_t(b) << count;
            count += 8;
        }
        const int c = int(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        return c;
    }
    // Passes the rest of the image's sub-blocks; false when the file ends first.
    bool finish() {
        if (truncated) return false;
        if (ended) return true;
        if (!in.skip(blockLeft)) return false;
        blockLeft = 0;
        for (;;) {
            uint8_t n;
            if (!in.byte(n)) return false;
            if (n == 0) return true;
            if (!in.skip(n)) return false;
        }
    }
};

// Sub-blocks until one of size 0.
bool gifSkipSubBlocks(CXByteCursor &in) {
    for (;;) {
        uint8_t n;
        if (!in.byte(n)) return false;
        if (n == 0) return true;
        if (!in.skip(n)) return false;
    }
}

// entries x 3 bytes of red, green, blue.
bool gifReadColorTable(CXByteCursor &in, uint32_t entries, std::vector<uint32_t> &colors) {
    if (in.left() < size_t(entries) * 3) return false;
    colors.resize(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t *p = in.data + in.pos + size_t(i) * 3;
        colors[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    in.pos += size_t(entries) * 3;
    return true;
}

// extension := label sub-block* 0.  Only the graphic control extension is
// read; the others (comments, loop counts, plain text) are passed over.
bool gifReadExtension(CXByteCursor &in, GifControl &control) {
    uint8_t label, size;
    if (!in.byte(label) || !in.byte(size)) return false;
    if (label == 0xF9 && size == 4 && in.left() >= 4) {
        const uint8_t *p = in.data + in.pos;
        control.transparent = p[0] & 1;
        control.transparentIndex = p[3];
        control.disposal = uint8_t((p[0] >> 2) & 7);
        control.delay = uint16_t(p[1] | p[2] << 8);
        in.pos += 4;
    } else if (!in.skip(size)) {
        return false;
    }
    return gifSkipSubBlocks(in);
}

// The LZW table: each code is its prefix code followed by one byte.
struct GifLzwTable {
    uint16_t prefix[LZW_TABLE_SIZE];
    uint8_t suffix[LZW_TABLE_SIZE];
    uint8_t first[LZW_TABLE_SIZE];
    uint8_t scratch[LZW_TABLE_SIZE];
};

enum class LzwEnd { complete, dataEnded, badCode };

// Decodes one image's codes into out[0, total).  Clearing the table costs
// nothing (the codes below the next free one are the defined ones), and
// decoding stops as soon as the picture is full, so neither a run of clear
// codes nor long strings past the end take time beyond the data's size.
LzwEnd gifLzwDecode(GifBitReader &bits, int minSize, GifLzwTable &t, uint8_t *out, size_t total) {
    const int clear = 1 << minSize;
    const int endCode = clear + 1;
    for (int i = 0; i < clear; ++i) {
        t.suffix[i] = t.first[i] = uint8_t(i);
        t.prefix[i] = 0;
    }
    int next = clear + 2;
    int width = minSize + 1;
    int prev = -1;
    size_t pos = 0;
    while (pos < total) {
        const int code = bits.code(width);
        if (code < 0) return LzwEnd::dataEnded;
        if (code == clear) {
            next = clear + 2;
            width = minSize + 1;
            prev = -1;
            continue;
        }
        if (code == endCode) return LzwEnd::complete;
        if (code > next || (code == next && prev < 0) || (code >= clear && code < clear + 2))
            return LzwEnd::badCode;
        if (prev >= 0 && next < LZW_TABLE_SIZE) {
            t.prefix[next] = uint16_t(prev);
            t.first[next] = t.first[prev];
            t.suffix[next] = code == next ? t.first[prev] : t.first[code];
            ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        // Walk the string back to front, then copy what fits.
        int n = 0;
        for (int c = code;; c = t.prefix[c]) {
            t.scratch[n++] = t.suffix[c];
            if (c < clear) break;
        }
        while (n > 0 && pos < total) out[pos++] = t.scratch[--n];
        prev = code;
    }
    return LzwEnd::complete;
}

// Rows of an interlaced image arrive as every 8th row from 0, every 8th
// from 4, every 4th from 2, then every 2nd from 1.
void gifDeinterlace(std::vector<uint8_t> &pixels, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rows(pixels.size());
    static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    uint32_t source = 0;
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t y = start[pass]; y < height; y += step[pass], ++source)
            std::memcpy(&rows[size_t(y) * width], &pixels[size_t(source) * width], width);
    pixels.swap(rows);
}

void clearBit(CXBitmap &b, uint32_t x, uint32_t y) { b.row(y)[x / 8] &= uint8_t(~(0x80u >> (x % 8))); }

bool everyBitSet(const CXBitmap &b) {
    const uint32_t full = b.width / 8, rest = b.width % 8;
    for (uint32_t y = 0; y < b.height; ++y) {
        const uint8_t *r = b.row(y);
        for (uint32_t i = 0; i < full; ++i)
            if (r[i] != 0xFF) return false;
        if (rest && r[full] != uint8_t(0xFF << (8 - rest))) return false;
    }
    return true;
}

// The canvas the images are drawn on: colours, and which pixels have been
// painted (the rest show through).
struct GifCanvas {
    CXWordImage picture;
    CXBitmap covered;
};

// A frame's rectangle clipped to the screen.
struct GifRect {
    uint32_t left, top, right, bottom;
};

// Saves the rectangle of the canvas that disposal method 3 restores.
struct GifSaved {
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> covered;
};

void gifSaveRect(const GifCanvas &c, const GifRect &r, GifSaved &s) {
    s.pixels.clear();
    s.covered.clear();
    for (uint32_t y = r.top; y < r.bottom; ++y)
        for (uint32_t x = r.left; x < r.right; ++x) {
            s.pixels.push_back(c.picture.at(x, y));
            s.covered.push_back(c.covered.get(x, y));
        }
}

void gifRestoreRect(GifCanvas &c, const GifRect &r, const GifSaved &s) {
    size_t i = 0;
    for (uint32_t y = r.top; y < r.bottom; ++y)
        for (uint32_t x = r.left; x < r.right; ++x, ++i) {
            c.picture.at(x, y) = s.pixels[i];
            if (s.covered[i]) c.covered.set(x, y);
            else clearBit(c.covered, x, y);
        }
}

// Paints the frame's pixels (left, top relative) into the canvas, skipping
// the transparent index; every index maps through a full 256-entry table,
// those past the colour count to pixel 0.
void gifPaint(GifCanvas &c, const GifRect &r, int32_t left, int32_t top, uint32_t frameWidth,
              const std::vector<uint8_t> &pixels, const uint32_t (&map)[256], const GifControl &control) {
    if (r.left >= r.right) return;
    for (uint32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t *src = pixels.data() + size_t(y - uint32_t(top)) * frameWidth;
        for (uint32_t x = r.left; x < r.right; ++x) {
            const uint8_t index = src[x - uint32_t(left)];
            if (control.transparent && index == control.transparentIndex) continue;
            c.picture.at(x, y) = map[index];
            c.covered.set(x, y);
        }
    }
}

void gifDispose(GifCanvas &c, const GifRect &r, uint8_t disposal, const GifSaved &saved) {
    if (disposal == 2) {
        for (uint32_t y = r.top; y < r.bottom; ++y)
            for (uint32_t x = r.left; x < r.right; ++x) {
                c.picture.at(x, y) = 0;
                clearBit(c.covered, x, y);
            }
    } else if (disposal == 3) {
        gifRestoreRect(c, r, saved);
    }
}

struct GifDecoder {
    CXByteCursor in;
    CXGifImage &out;
    std::string &error;
    uint64_t maxFrameBytes;
    uint64_t frameBytes = 0;
    GifControl control;
    GifCanvas canvas;
    GifSaved saved;
    std::vector<uint8_t> pixels;
    GifLzwTable table;

    GifDecoder(const uint8_t *d, size_t n, CXGifImage &o, std::string &e, uint64_t limit)
        : in(d, n), out(o), error(e), maxFrameBytes(limit) {}

    bool startCanvas(uint32_t right, uint32_t bottom);
    bool readImage();
    bool run();
};

// The canvas is made at the first image, so that a screen of 0 x 0 can take
// the first image's extent.
bool GifDecoder::startCanvas(uint32_t right, uint32_t bottom) {
    if (out.width == 0 || out.height == 0) {
        out.width = uint16_t(std::min<uint32_t>(right, 65535));
        out.height = uint16_t(std::min<uint32_t>(bottom, 65535));
    }
    error = readerSizeError(out.width, out.height);
    if (!error.empty()) return false;
    if (uint64_t(out.width) * out.height * 4 + CXBitmap::lineBytesFor(out.width) * uint64_t(out.height) >
        maxFrameBytes) {
        error = "GIF frames pass the memory limit";
        return false;
    }
    canvas.picture = CXWordImage(out.width, out.height);
    canvas.covered.reset(out.width, out.height, false);
    return true;
}

// image := descriptor(9) local-table? minimum-code-size sub-block* 0
bool GifDecoder::readImage() {
    uint16_t left, top, width, height;
    uint8_t packed;
    if (!in.le16(left) || !in.le16(top) || !in.le16(width) || !in.le16(height) || !in.byte(packed)) {
        error = "GIF image descriptor is cut short";
        return false;
    }
    std::vector<uint32_t> local;
    if ((packed & 0x80) && !gifReadColorTable(in, 2u << (packed & 7), local)) {
        error = "GIF local colour table is cut short";
        return false;
    }
    if (out.colors.empty()) out.colors = local;
    if (canvas.picture.pixels.empty() && !startCanvas(uint32_t(left) + width, uint32_t(top) + height))
        return false;
    const uint64_t total = uint64_t(width) * height;
    if (total * 4 > READER_MAX_BYTES || total > maxFrameBytes) {
        error = "GIF image is too large";
        return false;
    }
    uint8_t minSize;
    if (!in.byte(minSize) || minSize < 1 || minSize > 8) {
        error = "GIF image has no valid LZW code size";
        return false;
    }
    pixels.assign(size_t(total), 0);
    GifBitReader bits(in);
    const LzwEnd end = gifLzwDecode(bits, minSize, table, pixels.data(), size_t(total));
    const bool whole = bits.finish() && end != LzwEnd::badCode;
    if ((packed & 0x40) && total > 0) gifDeinterlace(pixels, width, height);

    const std::vector<uint32_t> &colors = (packed & 0x80) ? local : out.colors;
    uint32_t map[256] = {};
    std::copy(colors.begin(), colors.begin() + std::min<size_t>(colors.size(), 256), map);
    const GifRect r{std::min<uint32_t>(left, out.width), std::min<uint32_t>(top, out.height),
                    std::min<uint32_t>(uint32_t(left) + width, out.width),
                    std::min<uint32_t>(uint32_t(top) + height, out.height)};
    if (control.disposal == 3) gifSaveRect(canvas, r, saved);
    gifPaint(canvas, r, left, top, width, pixels, map, control);

    CXGifFrame frame;
    frame.picture = canvas.picture;
    frame.hasMask = !everyBitSet(canvas.covered);
    if (frame.hasMask) frame.mask = canvas.covered;
    frame.fileDelay = control.delay;
    frame.delay = gifFrameDelay(control.delay);
    // The frame record counts too, so that a file of many tiny images is
    // bounded as well.
    const uint64_t bytes = uint64_t(frame.picture.pixels.size()) * 4 + frame.mask.bits.size() + sizeof(CXGifFrame);
    if (frameBytes + bytes > maxFrameBytes) {
        error = "GIF frames pass the memory limit";
        return false;
    }
    frameBytes += bytes;
    out.frames.push_back(std::move(frame));
    gifDispose(canvas, r, control.disposal, saved);
    control.transparent = false;
    control.disposal = 0;
    if (!whole) {
        error = end == LzwEnd::badCode ? "GIF image data holds an undefined code" : "GIF image data is cut short";
        return false;
    }
    return true;
}

bool GifDecoder::run() {
    uint8_t packed;
    uint16_t width, height;
    if (!in.skip(6) || !in.le16(width) || !in.le16(height) || !in.byte(packed) || !in.skip(2)) {
        error = "GIF header is cut short";
        return false;
    }
    out.width = width;
    out.height = height;
    if ((packed & 0x80) && !gifReadColorTable(in, 2u << (packed & 7), out.colors)) {
        error = "GIF colour table is cut short";
        return false;
    }
    uint8_t b;
    while (in.byte(b) && b != 0x3B) {
        if (b == 0x21) {
            if (!gifReadExtension(in, control)) {
                error = "GIF extension is cut short";
                break;
            }
        } else if (b == 0x2C) {
            if (!readImage()) break;
        }
    }
    // A transparent index announced for an image that never came takes that
    // colour out of the table.
    if (control.transparent && control.transparentIndex < out.colors.size())
        out.colors.erase(out.colors.begin() + control.transparentIndex);
    if (out.frames.empty() && error.empty()) error = "GIF file holds no image";
    return !out.frames.empty();
}

}  // namespace

void gifUseFirstMask(CXGifImage &gif) {
    if (gif.frames.empty()) return;
    const CXGifFrame &first = gif.frames[0];
    for (size_t i = 1; i < gif.frames.size(); ++i) {
        gif.frames[i].hasMask = first.hasMask;
        gif.frames[i].mask = first.mask;
    }
}

bool gifSetFrame(CXGifPlayState &state, int index, int frameCount, bool palindrome) {
    if (frameCount <= 0 || index == state.current) return false;
    const int before = state.current;
    if (index >= 0 && index < frameCount) {
        state.current = index;
    } else if (state.repeatCounter != 0) {
        if (palindrome) {
            state.current = state.backwards ? 1 : frameCount - 2;
            state.backwards = !state.backwards;
        } else {
            state.current = index < 0 ? frameCount - 1 : 0;
        }
        // A single frame (or two, turning round) has no frame to step to.
        state.current = std::max(0, std::min(state.current, frameCount - 1));
        if (state.repeatCounter > 0) --state.repeatCounter;
    }
    return state.current != before;
}

bool decodeGIF(const uint8_t *data, size_t size, CXGifImage &out, std::string &error, uint64_t maxFrameBytes) {
    out = CXGifImage();
    error.clear();
    auto decoder = std::make_unique<GifDecoder>(data, size, out, error, maxFrameBytes);
    return decoder->run();
}
