// HyperCard's bitmap decompressor, BMAP blocks, icons and cursors.
#include "CXHcBitmap.h"

#include <cstring>

namespace {

// Running XOR across a byte from its leftmost bit (or 2-bit group) with 0
// carried in; a carried-in 1 inverts every output bit (group), so one table
// serves both carries.
struct RunningXor {
    // For example, 0x48 (01001000) gives bits 0x70 (01110000), because each output bit is the XOR
    // of all input bits from the left up to it. Read as the pairs 01 00 10 00, the same byte gives
    // 0x5F (01 01 11 11) in pairs.
    uint8_t bits[256], pairs[256];
    RunningXor() {
        for (int b = 0; b < 256; b++) {
            int out = 0, carry = 0;
            for (int i = 7; i >= 0; i--) {
                carry ^= (b >> i) & 1;
                out |= carry << i;
            }
            bits[b] = uint8_t(out);
            out = carry = 0;
            for (int i = 6; i >= 0; i -= 2) {
                carry ^= (b >> i) & 3;
                out |= carry << i;
            }
            pairs[b] = uint8_t(out);
        }
    }
};
const RunningXor runningXor;

// State of one decompression, good for a single run(). Control goes from run() to step(), which
// sorts opcodes by range, and from there to rowOpcode() or the copy and zero helpers. All of them
// append through emit(), so the bounds check there covers every opcode.
class Decoder {
public:
    Decoder(const uint8_t *data, size_t size, int width, int height, CXHcContext *context)
        : in(data), inSize(size), out(width, height), R(out.rowBytes), total(out.bits.size()), log(context) {}

    CXHcBits run();

private:
    const uint8_t *in;
    size_t inSize, used = 0;
    // Must stay declared before R and total: members are initialised in declaration order, and
    // those two are computed from it.
    CXHcBits out;
    size_t R, total, pos = 0;
    CXHcContext *log;
    uint8_t xorMode = 0x89;
    // Row count for the next row opcode, which sets it back to 1 even when it only selects an XOR
    // mode. 0 is possible and makes a fill write nothing.
    unsigned repeat = 1;
    bool overrun = false, starved = false;
    // Every bitmap starts from the same gray pattern.
    uint8_t pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

    size_t row() const { return pos / R; }
    bool next(uint8_t &byte) {
        if (used >= inSize) {
            starved = true;
            return false;
        }
        byte = in[used++];
        return true;
    }
    // Byte opcodes write through emit(transform true): each row they complete
    // is transformed by the XOR mode.  Row opcodes write rows as they are.
    void emit(uint8_t byte, bool transform) {
        // Excess bytes are dropped and pos stays at total, so an opcode that asks for too much
        // runs to its end harmlessly and run() stops after it.
        if (pos >= total) {
            overrun = true;
            return;
        }
        out.bits[pos++] = byte;
        // A run may complete several rows, so the test is made per byte. Each row has to be
        // transformed before the next one is finished, because the modes that look upward read the
        // transformed rows.
        if (transform && pos % R == 0)
            transformRow(pos / R - 1);
    }
    void copyInput(size_t count, bool transform) {
        uint8_t byte = 0;
        for (size_t i = 0; i < count && next(byte); i++)
            emit(byte, transform);
    }
    void zeros(size_t count) {
        for (size_t i = 0; i < count; i++)
            emit(0, true);
    }
    // Fills repeat rows, each byte from fill(row, index in the output).
    template <typename Fill> void rows(Fill fill) {
        for (unsigned r = 0; r < repeat; r++)
            for (size_t i = 0; i < R; i++)
                emit(fill(row(), pos), false);
    }
    // Rows above the top of the image count as zero. Since fills read what was just written, a
    // repeated copy with distance R duplicates one row, while distance 2 * R alternates between
    // the two rows above.
    uint8_t earlier(size_t at, size_t distance) const { return at >= distance ? out.bits[at - distance] : 0; }
    void transformRow(size_t r);
    bool rowOpcode(uint8_t op);
    bool step(uint8_t op);
};

void Decoder::transformRow(size_t r) {
    uint8_t *p = out.bits.data() + r * R;
    auto xorAbove = [&](size_t rowsUp) {
        // The first rows have nothing at that distance above them and stay unchanged.
        if (r < rowsUp)
            return;
        const uint8_t *above = p - rowsUp * R;
        for (size_t i = 0; i < R; i++)
            p[i] ^= above[i];
    };
    // Extends the per-byte tables over the whole row. The carry is the last bit or pair of the
    // finished byte, and multiplying by spread repeats it through the next one: 1 * 0xFF inverts
    // all eight bits, 2 * 0x55 = 0xAA puts the pair 10 in all four groups.
    auto runBits = [&](const uint8_t *table, uint8_t carryMask, uint8_t spread) {
        uint8_t carry = 0;
        for (size_t i = 0; i < R; i++) {
            p[i] = uint8_t(table[p[i]] ^ (carry * spread));
            carry = p[i] & carryMask;
        }
    };
    switch (xorMode) {
    case 0x88:
        // Works in place and left to right, so each byte meets one that is already transformed: 01
        // 02 04 08 becomes 01 02 05 0A.
        for (size_t i = 2; i < R; i++)
            p[i] ^= p[i - 2];
        break;
    case 0x8A: xorAbove(1); break;
    case 0x8B: xorAbove(2); break;
    case 0x8C: runBits(runningXor.bits, 1, 0xFF); break;
    case 0x8D:
        runBits(runningXor.bits, 1, 0xFF);
        xorAbove(1);
        break;
    case 0x8E:
        runBits(runningXor.pairs, 3, 0x55);
        xorAbove(2);
        break;
    case 0x8F:
        for (size_t i = 1; i < R; i++)
            p[i] ^= p[i - 1];
        break;
    default: break;
    }
}

// The opcodes 0x80-0x8F; false for an unknown one.
bool Decoder::rowOpcode(uint8_t op) {
    switch (op) {
    case 0x80: copyInput(R, false); break;
    case 0x81: rows([](size_t, size_t) { return uint8_t(0x00); }); break;
    case 0x82: rows([](size_t, size_t) { return uint8_t(0xFF); }); break;
    case 0x83: {
        uint8_t byte = 0;
        if (!next(byte))
            return true;
        // The new byte stays in its slot for later 0x84 fills. At row 10 it replaces slot 2; with
        // a repeat above 1, the following rows take slots 3, 4 and so on.
        pattern[row() % 8] = byte;
        // 0x83 then fills like 0x84
        [[fallthrough]];
    }
    case 0x84: rows([this](size_t r, size_t) { return pattern[r % 8]; }); break;
    case 0x85: rows([this](size_t, size_t at) { return earlier(at, R); }); break;
    case 0x86: rows([this](size_t, size_t at) { return earlier(at, 2 * R); }); break;
    case 0x87: return false;
    default: xorMode = op; break;  // 0x88-0x8F
    }
    repeat = 1;
    return true;
}

// One opcode; false for an unknown one.
bool Decoder::step(uint8_t op) {
    if (op < 0x80) {
        // Zeros come before the copied bytes: 0x23 writes three zeros, then two bytes from the
        // input.
        zeros(op & 0x0F);
        copyInput(op >> 4, true);
    } else if (op < 0x90) {
        return rowOpcode(op);
    } else if (op < 0xA0) {
        return false;
    } else if (op < 0xC0) {
        repeat = op & 0x1F;
    } else if (op < 0xE0) {
        copyInput(size_t(op & 0x1F) * 8, true);
    } else {
        zeros(size_t(op & 0x1F) * 16);
    }
    return true;
}

CXHcBits Decoder::run() {
    uint8_t op = 0;
    // Input left over once the image is full is ignored. Both flags are tested between opcodes, so
    // the one that raised a flag has already written what it could.
    while (pos < total && !overrun && !starved && next(op)) {
        if (!step(op)) {
            if (log)
                log->logLine("Unknown BMAP opcode %x at offset %zu, line %zu", op, used, row());
            return std::move(out);
        }
    }
    if (log && overrun)
        log->logLine("Error: ran off end of image at offset %zu line %zu", used, row());
    else if (log && pos < total)
        log->logLine("Error: bitmap data ends at offset %zu line %zu", used, row());
    // The move is explicit because out is a member, which a plain return would copy.
    return std::move(out);
}

// A rectangle as stored (top, left, bottom, right) at offset, checked.
bool readRect(CXHcBytes &block, size_t offset, CXHcRect &rect) {
    // A field past the end reads as 0 and may still pass these checks, so the caller must test
    // block.ok as well.
    rect.top = block.i16(offset);
    rect.left = block.i16(offset + 2);
    rect.bottom = block.i16(offset + 4);
    rect.right = block.i16(offset + 6);
    return rect.left >= 0 && rect.top >= 0 && rect.right >= rect.left && rect.bottom >= rect.top;
}

// The buffer rectangle of a layer: left rounded down and the width up to a
// multiple of 32.
CXHcRect roundedRect(const CXHcRect &stored) {
    if (stored.empty())
        return CXHcRect();
    CXHcRect r = stored;
    // Stored 40 to 100 becomes 32 to 128: the left edge drops to 32 and (100 - 32 + 31) & ~31 is
    // 96. If the cap applies, the width falls one short of a multiple of 32, yet rounding up to
    // whole bytes keeps the same row length.
    r.left = int16_t(stored.left & ~31);
    int width = (stored.right - r.left + 31) & ~31;
    r.right = int16_t(r.left + width > HC_BITMAP_MAX_COORD ? HC_BITMAP_MAX_COORD : r.left + width);
    return r;
}

// A layer whose rectangle is set but which stores no data: all pixels of
// the stored rectangle are set.
CXHcBits filledLayer(const CXHcRect &stored, const CXHcRect &buffer) {
    CXHcBits bits(buffer.width(), buffer.height());
    for (int y = 0; y < buffer.height(); y++)
        for (int x = stored.left - buffer.left; x < stored.right - buffer.left; x++)
            bits.setPixel(x, y);
    return bits;
}

CXHcBits decodeLayer(CXHcCodedLayer &layer, const CXHcRect &buffer, CXHcContext *context) {
    // Tested before allSet, which is also true for a layer that has neither a rectangle nor data.
    if (buffer.empty())
        return CXHcBits();
    if (layer.allSet)
        return filledLayer(layer.stored, buffer);
    return decodeHcBitmap(layer.coded.data(), layer.coded.size(), buffer.width(), buffer.height(), context);
}

// The coded bytes of a layer: size bytes from offset in the data, cut to
// what the block holds.
std::vector<uint8_t> codedBytes(CXHcBytes data, size_t offset, uint32_t size) {
    CXHcBytes layer = data.slice(offset, size);
    return std::vector<uint8_t>(layer.data, layer.data + layer.size);
}

struct BitmapLayout {
    size_t maskRect, imageRect, maskSize, imageSize, data;
};
// Indexed by record layout, version 1 first; every offset in the second entry is 4 higher.
const BitmapLayout bitmapLayouts[2] = {{28, 36, 52, 56, 60}, {32, 40, 56, 60, 64}};

}  // namespace

CXHcBits decodeHcBitmap(const uint8_t *data, size_t size, int width, int height, CXHcContext *context) {
    // Rejecting a zero width also keeps R above 0, which Decoder divides by.
    if (width <= 0 || height <= 0 || size_t(width) * size_t(height) > HC_BITMAP_MAX_PIXELS)
        return CXHcBits();
    return Decoder(data, size, width, height, context).run();
}

bool hcParseBitmap(CXHcBytes block, CXHcContext &context, CXHcbmap &bitmap, std::string &error) {
    const BitmapLayout &layout = bitmapLayouts[context.version == 1 ? 0 : 1];
    uint32_t id = block.u32(8);
    bitmap.id = id;
    CXHcRect storedMask, storedImage;
    bool maskOk = readRect(block, layout.maskRect, storedMask);
    // The image rectangle is read first in this expression so that a bad mask rectangle cannot
    // short-circuit the read.
    bool rectsOk = readRect(block, layout.imageRect, storedImage) && maskOk;
    uint32_t maskSize = block.u32(layout.maskSize);
    uint32_t imageSize = block.u32(layout.imageSize);
    if (!block.ok) {
        error = "bitmap block is too short";
        return false;
    }
    bitmap.maskRect = roundedRect(storedMask);
    bitmap.imageRect = roundedRect(storedImage);
    // The rounded rectangles are measured because the buffers are allocated from them.
    if (!rectsOk || size_t(bitmap.maskRect.width()) * size_t(bitmap.maskRect.height()) > HC_BITMAP_MAX_PIXELS ||
        size_t(bitmap.imageRect.width()) * size_t(bitmap.imageRect.height()) > HC_BITMAP_MAX_PIXELS) {
        error = "bitmap " + std::to_string(id) + " has a bad rectangle";
        return false;
    }
    // Reached only by accepted blocks, so a rejected one does not raise maxId.
    context.noteId(id);
    CXHcBytes data = block.slice(layout.data, block.size);
    bitmap.codedMask.stored = storedMask;
    bitmap.codedImage.stored = storedImage;
    bitmap.codedMask.coded = codedBytes(data, 0, maskSize);
    // Taken from the size field and not from the bytes obtained: a layer cut to nothing by a short
    // block is decoded as empty input, not filled.
    bitmap.codedMask.allSet = maskSize == 0;
    bitmap.codedImage.coded = codedBytes(data, maskSize, imageSize);
    bitmap.codedImage.allSet = imageSize == 0;
    return true;
}

void CXHcbmap::decode(CXHcContext *context) {
    if (decoded)
        return;
    decoded = true;
    mask = decodeLayer(codedMask, maskRect, context);
    image = decodeLayer(codedImage, imageRect, context);
    if (mask.empty())
        maskRect = CXHcRect();
    codedMask = codedImage = CXHcCodedLayer();
}

namespace {

// Copies rows of bytesPerRow bytes from data into a new width x height image.
CXHcBits rawBits(const uint8_t *data, int width, int height, size_t bytesPerRow) {
    // The caller guarantees height * bytesPerRow readable bytes and a bytesPerRow that fits the
    // image's rows, as 4 does for 32 pixels and 2 for 16.
    CXHcBits bits(width, height);
    for (int y = 0; y < height; y++)
        memcpy(&bits.bits[size_t(y) * bits.rowBytes], data + size_t(y) * bytesPerRow, bytesPerRow);
    return bits;
}

CXHcRect sheetRect(const CXHcSheetPosition &position, int16_t size) {
    CXHcRect r;
    r.left = position.x;
    r.top = position.y;
    r.right = int16_t(position.x + size);
    r.bottom = int16_t(position.y + size);
    return r;
}

}  // namespace

bool hcMakeIcon(int16_t id, const std::string &name, CXHcBytes data, CXHcSheetPosition &position, CXHcbmap &icon) {
    // Short data fails before position advances, so a rejected icon leaves no gap on the sheet.
    if (data.size < 128)
        return false;
    icon.id = id;
    icon.name = name;
    icon.imageRect = sheetRect(position, 32);
    position.advance(32);
    icon.image = rawBits(data.data, 32, 32, 4);
    // Keeps decode() from replacing the image with one made from the empty coded layer.
    icon.decoded = true;
    return true;
}

bool hcMakeCursor(int16_t id, const std::string &name, CXHcBytes data, CXHcSheetPosition &position,
                  CXHcbmap &cursor) {
    if (data.size < 68)
        return false;
    cursor.id = id;
    cursor.name = name;
    // Image and mask have the same size and share one place on the sheet.
    cursor.imageRect = cursor.maskRect = sheetRect(position, 16);
    position.advance(16);
    cursor.image = rawBits(data.data, 16, 16, 2);
    cursor.mask = rawBits(data.data + 32, 16, 16, 2);
    // The hot spot follows two 32-byte bitmaps, vertical coordinate first.
    cursor.yHot = data.i16(64);
    cursor.xHot = data.i16(66);
    cursor.decoded = true;
    return true;
}
