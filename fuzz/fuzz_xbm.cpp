// Reads arbitrary bytes as an X bitmap: whatever they hold, a bitmap read is
// whole with its padding bits clear, and nothing is read out of bounds.
#include "CXXbmReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXXbmPicture p;
    std::string error;
    if (!readXBM(data, size, p, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const CXBitmap &b = p.bits;
    if (b.width == 0 || b.height == 0 || b.bits.size() != size_t(b.bytesPerLine) * b.height) __builtin_trap();
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = b.width; x < b.bytesPerLine * 8; ++x)
            if (b.get(x, y)) __builtin_trap();
    return 0;
}
