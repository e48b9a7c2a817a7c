// The Windows and OS/2 bitmap reader (uncompressed rows of 1, 4, 8, 16, 24
// or 32 bits): 0x00RRGGBB words and the hot spot of the file header.
#pragma once

#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CXBmpPicture {
    CXWordImage colours;
    uint16_t xHot = 0;   // the file header's two reserved words
    uint16_t yHot = 0;
};

// The sizes a header implies, all in bytes.
struct CXBmpLayout {
    uint32_t headerSize = 0;   // 14 + the info header
    uint32_t tableSize = 0;    // entries x 4 (Windows) or x 3 (OS/2)
    uint64_t rowSize = 0;      // a row padded to 4 bytes
    uint64_t totalSize = 0;    // headers, table and every row
};

// infoSize is 40 (Windows) or 12 (OS/2).
CXBmpLayout bmpHeaderSize(uint32_t infoSize, uint32_t bits, uint32_t entries, uint32_t width, uint32_t height);

// Reads a whole BMP file; false, with the reason in error, for anything it
// cannot read whole.
bool readBMP(const uint8_t *data, size_t size, CXBmpPicture &out, std::string &error);
