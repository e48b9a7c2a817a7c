// Reads arbitrary bytes as a PNM file, as a picture and as a mask: whatever
// they hold, a picture read is whole and nothing is read out of bounds.
#include "CXPnmReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (bool mask : {false, true}) {
        CXPnmPicture p;
        std::string error;
        if (!readPNM(data, size, p, error, mask)) {
            if (error.empty()) __builtin_trap();
            continue;
        }
        if (mask && !p.isBitmap) __builtin_trap();
        const size_t pixels = p.isBitmap ? size_t(p.bits.bytesPerLine) * p.bits.height : p.colours.pixels.size();
        if (pixels == 0) __builtin_trap();
        for (uint32_t word : p.colours.pixels)
            if (word > 0xFFFFFF) __builtin_trap();
    }
    return 0;
}
