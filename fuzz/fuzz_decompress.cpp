// Decompresses arbitrary bytes as gzip members.  The input is copied into a
// heap block of exactly its size, so any read past the end is caught by
// AddressSanitizer; a failure leaves no output, and nothing inflates beyond
// deflate's largest ratio to the input.
#include "CXCompressFunctions.h"
#include "CXEvalContext.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::memcpy(exact.get(), data, size);
    CXEvalContext out;
    const GzipStatus status = gzipDecompress(CXTextSpan(exact.get(), uint32_t(size)), out);
    if (status != GZ_OK && out.text.length != 0) __builtin_trap();
    if (status == GZ_OK && size < 18) __builtin_trap();
    if (out.text.length > uint64_t(size) * 1032 + 1032) __builtin_trap();
    // What decompresses compresses and comes back the same.
    if (status == GZ_OK && out.text.length <= (1u << 16)) {
        CXEvalContext member, back;
        if (gzipCompress(out.text, member) != GZ_OK) __builtin_trap();
        if (gzipDecompress(member.text, back) != GZ_OK || back.text.length != out.text.length ||
            std::memcmp(back.text.text, out.text.text, out.text.length) != 0)
            __builtin_trap();
    }
    return 0;
}
