// The engine's own baseline JPEG decoder: turns the bytes of a JFIF file
// (baseline or extended sequential Huffman frames, 8-bit samples) into
// 0x00RRGGBB pixels at the file's natural size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The decoded picture: width x height pixels, row after row, each the word
// 0x00RRGGBB in host order.  warning says what was wrong with damaged data
// that still decoded (the blocks it could not read are mid grey).
struct CXJpegPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    std::string warning;
};

// The largest side an image rect holds, and the default cap on the pixels
// of one decode (256 MB of work image).
constexpr uint32_t kJpegMaxSide = 32767;
constexpr uint64_t kJpegMaxPixels = uint64_t(1) << 26;

// Decodes one JPEG file.  False with a reason in error when the file is not
// a JPEG this decoder reads or is damaged beyond decoding; out is then empty.
bool jpegDecode(const uint8_t *data, size_t size, CXJpegPixels &out, std::string &error,
                uint64_t maxPixels = kJpegMaxPixels);
