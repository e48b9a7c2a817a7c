// Decodes arbitrary bytes as a GIF file: whatever they hold, every frame is
// a whole picture of the screen's size, with a mask of that size when it has
// one, and nothing is read or written out of bounds.
#include "CXGifDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CXGifImage gif;
    std::string error;
    // A small frame budget keeps each run quick.
    const bool decoded = decodeGIF(data, size, gif, error, uint64_t(1) << 22);
    if (decoded != !gif.frames.empty()) __builtin_trap();
    for (const CXGifFrame &f : gif.frames) {
        if (f.picture.width != gif.width || f.picture.height != gif.height ||
            f.picture.pixels.size() != size_t(gif.width) * gif.height || f.delay == 0)
            __builtin_trap();
        if (f.hasMask && (f.mask.width != gif.width || f.mask.height != gif.height)) __builtin_trap();
    }
    return 0;
}
