// Decodes arbitrary bytes as a JPEG file.  The input is copied into a heap
// block of exactly its size, so any read past the end is caught by
// AddressSanitizer; the decode is capped at a quarter megapixel so a header
// claiming a huge frame stays quick.  A failure leaves no pixels and gives
// a reason; a success gives exactly width x height of them.
#include "CXJpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    std::memcpy(exact.get(), data, size);
    CXJpegPixels out;
    std::string error;
    const bool ok = jpegDecode(exact.get(), size, out, error, uint64_t(1) << 18);
    if (ok && (out.width == 0 || out.height == 0 ||
               out.pixels.size() != size_t(out.width) * out.height))
        __builtin_trap();
    if (!ok && (error.empty() || !out.pixels.empty())) __builtin_trap();
    for (uint32_t px : out.pixels)
        if (px >> 24) __builtin_trap();
    return 0;
}
