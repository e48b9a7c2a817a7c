// The portable bitmap, greymap and pixmap reader (P1 to P6): a bitmap for
// P1 and P4, 0x00RRGGBB words for the others.
#pragma once

#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CXPnmPicture {
    bool isBitmap = false;  // P1 or P4: bits holds the picture, set bits black
    CXBitmap bits;
    CXWordImage colours;    // P2, P3, P5, P6
};

// Reads a whole PNM file.  In mask mode only the bitmap types are taken.
// False, with the reason in error, for anything it cannot read whole.
bool readPNM(const uint8_t *data, size_t size, CXPnmPicture &out, std::string &error, bool maskMode = false);

// A sample of 0 to maximum as an 8-bit level: value x 255 / maximum,
// samples above the maximum taken as the maximum.
inline uint32_t pnmScale(uint32_t value, uint32_t maximum) {
    return (value > maximum ? maximum : value) * 255u / maximum;
}
