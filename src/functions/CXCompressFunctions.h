// compress and decompress: a text to one gzip member (RFC 1952) and gzip
// members back to the text, with zlib's raw deflate inside the framing the
// functions write and read themselves.
#pragma once

#include "CXFunction.h"
#include "CXTypes.h"

#include <cstdint>

class CXEvalContext;

// The outcome of the gzip coders: success, the functions' error codes, or a
// shortage of memory that the allocator has reported already.
enum GzipStatus : uint16_t {
    GZ_OK = 0,
    GZ_NO_MEMORY = 1,
    GZ_DEFLATE_FAILED = 109,
    GZ_BAD_HEADER = 130,
    GZ_BAD_DATA = 131,
};

// The text as one gzip member in out's own buffer (text must not lie in
// it): header, raw deflate data at the default level, CRC-32 and length.
GzipStatus gzipCompress(CXTextSpan text, CXEvalContext &out);

// The bytes of the gzip members of input, one after the other, as out's text
// (input must not lie in out's buffer).  Every length is checked against
// what remains; the output grows with what inflates, never beyond 1032 bytes
// for each input byte (deflate's largest ratio) and never by the stored
// length alone.  GZ_BAD_HEADER: fewer than 18 bytes, a header that is not
// gzip with deflate, reserved flags, header fields that run past the end, or
// bytes after a member that do not form another.  GZ_BAD_DATA: deflate data
// that is corrupt or truncated, a missing trailer, more bytes than the
// member's stored length, or a result longer than a text.  The stored CRC-32
// is not compared.
GzipStatus gzipDecompress(CXTextSpan input, CXEvalContext &out);

// The shared run of both functions: the argument's text through one coder.
class CXGzipFunction : public CXOneArgFunction {
protected:
    using Coder = GzipStatus (*)(CXTextSpan input, CXEvalContext &out);
    CXGzipFunction(uint16_t parseCode, uint16_t argumentCode, Coder coder)
        : CXOneArgFunction(parseCode, argumentCode), coder(coder) {}

public:
    // The coder's result, or its error code (none for a memory shortage).
    // May run scripts.
    int eval(CXEvalContext &context) override;

private:
    const Coder coder;
};

// compress(text): execution errors 108 (the argument) and 109 (deflate
// failed or the member would be longer than a text).
class CXCompress : public CXGzipFunction {
public:
    CXCompress() : CXGzipFunction(50, 108, gzipCompress) {}
};

// decompress(data): execution errors 129 (the argument), 130 (not a gzip
// member) and 131 (the deflate data).
class CXDecompress : public CXGzipFunction {
public:
    CXDecompress() : CXGzipFunction(66, 129, gzipDecompress) {}
};
