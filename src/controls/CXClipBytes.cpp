// The sized byte block of the clip records.
#include "CXClipBytes.h"

StreamStatus clipReadBytes(std::vector<uint8_t> &out, CXStream *stream) {
    uint32_t size = 0;
    StreamStatus status = streamReadUint32(size, stream);
    if (status != IO_NORMAL) return status;
    uint32_t remaining = 0;
    // When osStreamRemaining gives no figure, a short block is caught only by the count check
    // after the read.
    if (osStreamRemaining(stream, remaining) && size > remaining) return IO_EOF;
    out.resize(size);
    if (size == 0) return IO_NORMAL;
    uint32_t count = size;
    status = streamRead(out.data(), 1, count, stream);
    // A read can end normally yet short; out then keeps its full size, so callers must go by the
    // status.
    if (status == IO_NORMAL && count != size) status = IO_EOF;
    return status;
}

StreamStatus clipWriteBytes(const std::vector<uint8_t> &bytes, CXStream *stream) {
    StreamStatus status = streamWriteUint32(uint32_t(bytes.size()), stream);
    // An empty block is its four size bytes alone, matching the reader's early return.
    if (status == IO_NORMAL && !bytes.empty()) status = streamWrite(bytes.data(), 1, uint32_t(bytes.size()), stream);
    return status;
}
