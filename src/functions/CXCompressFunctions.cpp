// The gzip framing around zlib's raw deflate and inflate.  Readers of the
// framing trust no length field: each skip is checked against what remains,
// and the output grows with what the data really inflates to.
#include "CXCompressFunctions.h"

#include "CXBinaryFunctions.h"
#include "CXEvalContext.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t HEADER_SIZE = 10;
constexpr uint32_t TRAILER_SIZE = 8;
// A header and a trailer: nothing shorter can be a member.
constexpr uint32_t SMALLEST_MEMBER = HEADER_SIZE + TRAILER_SIZE;
// Deflate codes at most 1032 output bytes in one input byte (a length code
// of 258 repeated in under two bits); a little slack covers block headers.
constexpr uint64_t LARGEST_RATIO = 1032;
constexpr uint64_t RATIO_SLACK = 1032;
// Room an inflate step gets at least, and the ratio to the input that the
// first step's room may reach.
constexpr uint64_t SMALLEST_ROOM = 4096;
constexpr uint64_t FIRST_RATIO = 8;

enum GzipFlag : uint8_t {
    GF_HEADER_CRC = 2,
    GF_EXTRA = 4,
    GF_NAME = 8,
    GF_COMMENT = 16,
    GF_RESERVED = 0xe0,
};

uint32_t littleEndian32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLittleEndian32(uint32_t value, char *p) {
    for (int i = 0; i < 4; ++i) p[i] = char(uint8_t(value >> (8 * i)));
}

// Skips a NUL-terminated field at offset within size bytes; false when no
// NUL ends it.
bool skipTerminated(const uint8_t *p, uint64_t size, uint64_t &offset) {
    const void *nul = std::memchr(p + offset, 0, size_t(size - offset));
    if (!nul) return false;
    offset = uint64_t(static_cast<const uint8_t *>(nul) - p) + 1;
    return true;
}

// The offset of the deflate data of the member that starts at start; false
// when the bytes there are no gzip header that fits in the input.
bool memberDataStart(CXTextSpan input, uint32_t start, uint32_t &dataStart) {
    const uint64_t size = input.length - start;
    const auto *p = reinterpret_cast<const uint8_t *>(input.text) + start;
    if (size < SMALLEST_MEMBER) return false;
    if (p[0] != 0x1f || p[1] != 0x8b || p[2] != Z_DEFLATED || (p[3] & GF_RESERVED)) return false;
    const uint8_t flags = p[3];
    uint64_t offset = HEADER_SIZE;
    if (flags & GF_EXTRA) {
        if (size - offset < 2) return false;
        const uint64_t extraLength = uint64_t(p[offset]) | uint64_t(p[offset + 1]) << 8;
        offset += 2;
        if (extraLength > size - offset) return false;
        offset += extraLength;
    }
    if ((flags & GF_NAME) && !skipTerminated(p, size, offset)) return false;
    if ((flags & GF_COMMENT) && !skipTerminated(p, size, offset)) return false;
    if (flags & GF_HEADER_CRC) {
        if (size - offset < 2) return false;
        offset += 2;
    }
    dataStart = start + uint32_t(offset);
    return true;
}

// Room for the next inflate step.  The first step takes the stored-length
// hint, but no more than a plain ratio of the input: a forged length must not
// make a small input allocate much.  Later steps add as much again as the
// output holds.  Never beyond what the member's input can produce at most,
// nor beyond a text; 0 when no more may be produced.
uint64_t nextRoom(uint64_t produced, uint64_t largest, uint64_t hint, uint64_t available,
                  uint64_t total) {
    if (produced >= largest || total >= CX_BINARY_TEXT_LIMIT) return 0;
    uint64_t wanted = produced == 0 ? std::min(hint, FIRST_RATIO * available) : total;
    wanted = std::max(wanted, SMALLEST_ROOM);
    return std::min({wanted, largest - produced, CX_BINARY_TEXT_LIMIT - total});
}

// Inflates the member whose deflate data starts at dataStart, appending to
// out; end becomes the offset after its trailer.
GzipStatus inflateMember(z_stream &stream, CXTextSpan input, uint32_t dataStart, CXEvalContext &out,
                         uint32_t &end) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(input.text);
    const uint32_t available = input.length - dataStart;
    const uint64_t largest = uint64_t(available) * LARGEST_RATIO + RATIO_SLACK;
    // The last four bytes are the last member's stored length: a fair first
    // guess of the size, never more than the input can produce.
    const uint64_t hint = littleEndian32(bytes + input.length - 4);
    const uint32_t memberStart = out.text.length;
    stream.next_in = const_cast<Bytef *>(bytes + dataStart);
    stream.avail_in = available;
    for (;;) {
        const uint64_t produced = out.text.length - memberStart;
        const uint64_t room = nextRoom(produced, largest, hint, available, out.text.length);
        if (room == 0) return GZ_BAD_DATA;
        const uint32_t length = out.text.length;
        char *p = appendZeroBytes(out, room);
        if (!p) return GZ_NO_MEMORY;
        stream.next_out = reinterpret_cast<Bytef *>(p);
        stream.avail_out = uInt(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Keep only what was produced; the rest of the room is not output.
        out.substring(0, length + uint32_t(room - stream.avail_out));
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && !(result == Z_BUF_ERROR && stream.avail_out == 0)) return GZ_BAD_DATA;
        if (stream.avail_out != 0 && stream.avail_in == 0) return GZ_BAD_DATA;  // truncated
    }
    const uint32_t trailer = input.length - stream.avail_in;
    if (input.length - trailer < TRAILER_SIZE) return GZ_BAD_DATA;
    const uint32_t stored = littleEndian32(bytes + trailer + 4);
    if (out.text.length - memberStart > stored) return GZ_BAD_DATA;
    end = trailer + TRAILER_SIZE;
    return GZ_OK;
}

}  // namespace

GzipStatus gzipCompress(CXTextSpan text, CXEvalContext &out) {
    const uint64_t padded = uint64_t(text.length) + 30;
    const uint64_t size = padded + padded / 999;
    if (size > CX_BINARY_TEXT_LIMIT) return GZ_DEFLATE_FAILED;
    char *p = out.getBuffer(uint32_t(size));
    if (!p) return GZ_NO_MEMORY;
    // Magic, deflate, no flags, no time, no extra flags, Unix.
    static const char HEADER[HEADER_SIZE] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
    std::memcpy(p, HEADER, HEADER_SIZE);

    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    const int level = Z_DEFAULT_COMPRESSION, memoryLevel = 8;
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return GZ_DEFLATE_FAILED;
    const auto *in = reinterpret_cast<const Bytef *>(text.text);
    stream.next_in = const_cast<Bytef *>(in);
    stream.avail_in = text.length;
    stream.next_out = reinterpret_cast<Bytef *>(p + HEADER_SIZE);
    stream.avail_out = uInt(size - HEADER_SIZE - TRAILER_SIZE);
    const int result = deflate(&stream, Z_FINISH);
    const uint64_t deflated = stream.total_out;
    if (deflateEnd(&stream) != Z_OK || result != Z_STREAM_END) return GZ_DEFLATE_FAILED;

    char *trailer = p + HEADER_SIZE + deflated;
    putLittleEndian32(uint32_t(crc32(0, in, text.length)), trailer);
    putLittleEndian32(text.length, trailer + 4);
    out.text = CXTextSpan(p, uint32_t(HEADER_SIZE + deflated + TRAILER_SIZE));
    out.kind = VK_TEXT;
    return GZ_OK;
}

GzipStatus gzipDecompress(CXTextSpan input, CXEvalContext &out) {
    out.clear();
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return GZ_BAD_DATA;
    GzipStatus status = GZ_OK;
    // Members follow one another; each is read to its trailer before the
    // next begins (gzip -d does the same).
    uint32_t position = 0;
    do {
        uint32_t dataStart;
        if (!memberDataStart(input, position, dataStart)) {
            status = GZ_BAD_HEADER;
            break;
        }
        status = inflateMember(stream, input, dataStart, out, position);
        inflateReset(&stream);
    } while (status == GZ_OK && position < input.length);
    inflateEnd(&stream);
    if (status != GZ_OK) out.clear();
    return status;
}

namespace {

// The context's text where writing into the context's own buffer leaves it
// alone: in place when it lies elsewhere (a variable, the script), else
// copied into holder.  False when memory runs out.
bool textApart(CXEvalContext &context, CXEvalContext &holder, CXTextSpan &text) {
    text = context.text;
    if (!context.isTextInBuffer()) return true;
    if (!holder.copyText(text.text, text.length)) return false;
    text = holder.text;
    return true;
}

}  // namespace

int CXGzipFunction::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    CXEvalContext holder(context, CXEvalContext::EmptyValue{});
    CXTextSpan input;
    if (!textApart(context, holder, input)) return 0;
    const GzipStatus status = coder(input, context);
    if (status == GZ_OK) return 1;
    if (status != GZ_NO_MEMORY) execError(status);
    context.clear();
    return 0;
}
