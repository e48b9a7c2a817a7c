// Reads arbitrary bytes as a BMP file: whatever they hold, a picture read is
// whole, of 0x00RRGGBB words, and nothing is read out of bounds.
#include "CXBmpReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXBmpPicture p;
    std::string error;
    if (!readBMP(data, size, p, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (p.colours.pixels.size() != size_t(p.colours.width) * p.colours.height || p.colours.pixels.empty())
        __builtin_trap();
    for (uint32_t word : p.colours.pixels)
        if (word > 0xFFFFFF) __builtin_trap();
    return 0;
}
