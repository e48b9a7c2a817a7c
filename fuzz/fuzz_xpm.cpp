// Reads arbitrary bytes as an X pixmap: whatever they hold, a picture read
// is whole, 0 wherever its mask is clear, and nothing is read out of bounds.
#include "CXXpmReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXXpmPicture p;
    std::string error;
    if (!readXPM(data, size, p, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const CXWordImage &c = p.colours;
    if (c.pixels.empty() || c.pixels.size() != size_t(c.width) * c.height || p.mask.width != c.width ||
        p.mask.height != c.height)
        __builtin_trap();
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x)
            if (c.at(x, y) > 0xFFFFFF || (!p.mask.get(x, y) && c.at(x, y) != 0)) __builtin_trap();
    return 0;
}
