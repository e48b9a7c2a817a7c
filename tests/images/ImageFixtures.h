// Small builders the image tests share.
#pragma once

#include "CXTypes.h"

#include <cstdint>

// A colour of 8-bit components, as the stored tables hold them.
inline CXColor rgb(uint8_t r, uint8_t g, uint8_t b) {
    CXColor c;
    c.red = uint16_t(r * 257);
    c.green = uint16_t(g * 257);
    c.blue = uint16_t(b * 257);
    return c;
}
