// Fuzzes the URL client's reply reader over arbitrary bytes: the first byte
// picks the size of the pieces the rest arrives in.  Fed in pieces, the
// reader must agree with the same reply read whole, and its body must lie
// inside the data.  The reply is copied into a heap block of exactly its
// size, so any read past its end is caught by AddressSanitizer.
#include "CXHttpReply.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "http reply: %s\n", what);
    std::abort();
}

void check(const CXHttpReply &reader, const char *data, size_t size) {
    if (reader.bodyOffset() > size) fail("body offset past the data");
    const CXTextSpan body = reader.body(data, size);
    if (body.text < data || body.text + body.length > data + size) fail("body outside the data");
    if (reader.complete(size) && !reader.lengthKnown()) fail("complete without a length");
    if (reader.lengthKnown() && body.length > reader.contentLength()) fail("body beyond the length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
    if (size == 0 || size > 65536) return 0;
    const size_t piece = size_t(input[0] % 16) + 1;
    ++input;
    --size;
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::memcpy(exact.get(), input, size);

    CXHttpReply whole;
    whole.scan(exact.get(), size);
    check(whole, exact.get(), size);

    CXHttpReply pieces;
    for (size_t n = piece < size ? piece : size; ; n = n + piece < size ? n + piece : size) {
        pieces.scan(exact.get(), n);
        check(pieces, exact.get(), n);
        if (n == size) break;
    }
    if (pieces.headersDone() != whole.headersDone() || pieces.bodyOffset() != whole.bodyOffset() ||
        pieces.status() != whole.status() || pieces.lengthKnown() != whole.lengthKnown() ||
        pieces.contentLength() != whole.contentLength())
        fail("pieces and whole disagree");
    const CXTextSpan a = whole.body(exact.get(), size), b = pieces.body(exact.get(), size);
    if (a.text != b.text || a.length != b.length) fail("bodies disagree");

    httpParseStatusLine(CXTextSpan(exact.get(), uint32_t(size)));
    uint64_t length = 0;
    httpParseLength(CXTextSpan(exact.get(), uint32_t(size)), length);
    return 0;
}
