// Reading PNG files through libpng, into 0x00RRGGBB pixels (true-colour
// files) or colour indices with their colour table (palette files and grey
// files of up to 8 bits), with a mask where the file has transparency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CXPngColour {
    uint16_t red = 0, green = 0, blue = 0;  // 16-bit components (c * 257)
    bool transparent = false;
};

// The decoded picture, width x height, row after row.  Indexed pictures
// carry a colour for every value their bit depth can hold; the entries past
// the file's palette are black, so every index has a colour.
struct CXPngPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    bool indexed = false;
    std::vector<uint32_t> pixels;      // true colour: 0x00RRGGBB in host order
    std::vector<uint8_t> indices;      // indexed: one colour index per pixel
    std::vector<CXPngColour> colours;  // indexed: 2^bit depth entries
    uint32_t paletteCount = 0;         // indexed: the entries the file gives
    uint8_t transparentIndex = 0;      // indexed: the last transparent entry
    std::vector<uint8_t> mask;         // 1 opaque, 0 transparent; empty when all opaque
};

constexpr double kPngDefaultScreenGamma = 2.2;
constexpr uint32_t kPngMaxSide = 32767;
constexpr uint64_t kPngMaxPixels = uint64_t(1) << 26;

// Decodes one PNG file, gamma-corrected for the screen gamma (the file's
// gAMA, or 0.45 without one, against screenGamma).  False with a reason in
// error when libpng refuses the file; out is then empty.
bool pngDecode(const uint8_t *data, size_t size, double screenGamma, CXPngPixels &out,
               std::string &error, uint64_t maxPixels = kPngMaxPixels);
