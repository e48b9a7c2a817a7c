// The X bitmap reader: the C-source form with its #define lines for size
// and hot spot and its array of bytes (or, in the X10 form, 16-bit words),
// least significant bit leftmost.
#pragma once

#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CXXbmPicture {
    CXBitmap bits;      // set bits black, most significant bit leftmost
    std::string name;   // the identifier before _width
    int32_t xHot = 0;   // half the size unless the file gives a hot spot
    int32_t yHot = 0;
};

// Reads a whole XBM file; false, with the reason in error, for anything it
// cannot read whole.
bool readXBM(const uint8_t *data, size_t size, CXXbmPicture &out, std::string &error);
