// Reads arbitrary bytes as an X window dump: whatever they hold, a picture
// read is whole, of 0x00RRGGBB words, and nothing is read out of bounds.
#include "CXXwdReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXXwdPicture p;
    std::string error;
    if (!readXWD(data, size, p, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (p.colours.pixels.size() != size_t(p.colours.width) * p.colours.height || p.colours.pixels.empty() ||
        p.name.size() > 256)
        __builtin_trap();
    for (uint32_t word : p.colours.pixels)
        if (word > 0xFFFFFF) __builtin_trap();
    return 0;
}
