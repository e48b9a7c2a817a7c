// Reads strings of every length width, integers and lines from arbitrary
// bytes through a memory stream until the stream fails.  The first byte picks
// the string modes (scrambled, Macintosh character set); each following byte
// picks the next read.
#include "CXGlobals.h"
#include "CXStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A read string must be terminated within what the input could have held.
void checkString(const char *text, size_t inputSize) {
    if (!text) return;
    if (std::strlen(text) > inputSize) __builtin_trap();
}

StreamStatus readOne(uint8_t op, CXStream *stream, size_t inputSize) {
    switch (op % 9) {
    case 0:
    case 1:
    case 2: {
        static const uint8_t widths[] = {1, 2, 4};
        char *text = nullptr;
        StreamStatus status = streamReadString(text, stream, widths[op % 9]);
        if (status != IO_NORMAL && text) __builtin_trap();
        checkString(text, inputSize);
        std::free(text);
        return status;
    }
    case 3: {
        uint16_t v;
        return streamReadUint16(v, stream);
    }
    case 4: {
        uint32_t v;
        return streamReadUint32(v, stream);
    }
    case 5: {
        int8_t v;
        return streamReadInt8(v, stream);
    }
    case 6: {
        char line[64];
        StreamStatus status = streamReadLine(line, 1 + op % 63, stream);
        if (std::memchr(line, 0, sizeof line) == nullptr) __builtin_trap();
        return osStreamAtEnd(stream) ? IO_EOF : status;
    }
    case 7:
        // Push back a byte, as record readers do with a tag that ends a record.
        return osStreamSkip(stream, op & 0x80 ? -1 : 3);
    default: {
        uint32_t count = op >> 4;
        uint8_t items[16 * 4];
        return osStreamRead(items, 4, count, stream);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > UINT32_MAX) return 0;
    uint8_t modes = data[0];
    stringScrambleKey = (modes & 1) ? "fuzzkey!" : nullptr;
    macCharsetInput = (modes & 2) != 0;

    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)));
    if (!stream) return 0;
    osStreamSeek(stream, 1);
    // Each round consumes a selector byte; a failed read ends the run.  The
    // round count is bounded because seeking back can revisit bytes.
    for (size_t round = 0; round < 4 * size; round++) {
        uint8_t op;
        if (streamReadUint8(op, stream) != IO_NORMAL) break;
        if (readOne(op, stream, size) != IO_NORMAL) break;
    }
    osStreamClose(stream);
    stringScrambleKey = nullptr;
    macCharsetInput = false;
    return 0;
}
