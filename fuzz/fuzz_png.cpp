// Reads arbitrary bytes as a PNG file through libpng.  The input is copied
// into a heap block of exactly its size, so any read past the end is caught
// by AddressSanitizer; the decode is capped at a quarter megapixel.  A
// success gives pixels or indices for every pixel, a colour for every index
// and a mask of the same size or none.
#include "CXPngReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    std::memcpy(exact.get(), data, size);
    CXPngPixels out;
    std::string error;
    const bool ok = pngDecode(exact.get(), size, kPngDefaultScreenGamma, out, error, uint64_t(1) << 18);
    if (!ok) {
        if (error.empty() || out.width != 0) __builtin_trap();
        return 0;
    }
    const size_t n = size_t(out.width) * out.height;
    if (n == 0 || (out.indexed ? out.indices.size() : out.pixels.size()) != n) __builtin_trap();
    if (!out.mask.empty() && out.mask.size() != n) __builtin_trap();
    for (uint8_t index : out.indices)
        if (index >= out.colours.size()) __builtin_trap();
    return 0;
}
