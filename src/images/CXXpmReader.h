// The X pixmap reader (the C-source form): a colour list of codes of one or
// more characters, then the pixels as codes; "None" makes a mask.
#pragma once

#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct CXXpmPicture {
    CXWordImage colours;  // 0x00RRGGBB; 0 where the colour is None
    CXBitmap mask;        // set where a pixel shows; meaningful when hasMask
    bool hasMask = false;
};

// Reads a whole XPM file; false, with the reason in error, for anything it
// cannot read whole.  Pixel codes missing from the colour list are pixel 0.
bool readXPM(const uint8_t *data, size_t size, CXXpmPicture &out, std::string &error);

// A colour value as 0x00RRGGBB: "#" and 3, 6, 9 or 12 hexadecimal digits,
// or one of the basic X colour names.  False for anything else; "None" is
// handled by the caller.
bool xpmParseColor(std::string_view text, uint32_t &rgb);
