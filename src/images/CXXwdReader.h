// The X window dump reader: ZPixmap dumps of any depth in either byte order,
// true-colour pixels split by the header's channel masks, indexed ones
// through the dump's colour map.
#pragma once

#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CXXwdPicture {
    CXWordImage colours;  // 0x00RRGGBB
    std::string name;     // the window name
};

// Reads a whole dump; false, with the reason in error, for anything it
// cannot read whole.
bool readXWD(const uint8_t *data, size_t size, CXXwdPicture &out, std::string &error);

// A channel of a true-colour pixel as 8 bits: the bits under mask, scaled
// from their own maximum to 255.
uint32_t xwdChannel(uint32_t pixel, uint32_t mask);
