// Export of an image's picture as a binary PPM file and of its mask as a
// binary PBM file, at the picture's natural size.
#include "CXImage.h"

#include "CXStream.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int EXPORT_FAILED = 2;

int writeHeader(CXStream *stream, const char *magic, uint32_t width, uint32_t height, bool withMax) {
    char header[64];
    const int n = std::snprintf(header, sizeof header, withMax ? "%s\n%u %u\n255\n" : "%s\n%u %u\n", magic,
                                unsigned(width), unsigned(height));
    return streamWrite(header, 1, uint32_t(n), stream) == IO_NORMAL ? 0 : EXPORT_FAILED;
}

}  // namespace

int CXImage::exportPPM(CXStream *pixels, CXStream *mask) {
    if (exportPPMData(pixels) != 0) return EXPORT_FAILED;
    if (mask && exportPBM(mask) != 0) return EXPORT_FAILED;
    return 0;
}

int CXImage::exportPPMData(CXStream *stream) {
    // What the image shows, painted changes included.
    storeEdits();
    CXWordImage picture;
    CXBitmap mask;
    bool trueColor = false;
    if (!stream || !decodePicture(picture, mask, trueColor)) return EXPORT_FAILED;
    if (showsScaled()) {
        picture = scaled(picture, rect.width, rect.height);
        mask = scaled(mask, rect.width, rect.height);
    }
    if (writeHeader(stream, "P6", picture.width, picture.height, true) != 0) return EXPORT_FAILED;
    // The image shows pixel 0 outside its mask: black.
    std::vector<uint8_t> row(size_t(picture.width) * 3);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t v = picture.at(x, y);
            const uint32_t rgb = !mask.get(x, y) ? 0 : trueColor ? v : tableRGB(v);
            row[3 * x] = uint8_t(rgb >> 16);
            row[3 * x + 1] = uint8_t(rgb >> 8);
            row[3 * x + 2] = uint8_t(rgb);
        }
        if (streamWrite(row.data(), 1, uint32_t(row.size()), stream) != IO_NORMAL) return EXPORT_FAILED;
    }
    return 0;
}

int CXImage::exportPBM(CXStream *stream) {
    storeEdits();
    // The mask is made at the size the picture shows at, so its rows
    // always match the header.
    CXWordImage picture;
    CXBitmap mask;
    bool rgb = false;
    if (!stream || !decodePicture(picture, mask, rgb) || naturalWidth == 0 || naturalHeight == 0)
        return EXPORT_FAILED;
    if (mask.width != naturalWidth) return EXPORT_FAILED;
    if (showsScaled()) mask = scaled(mask, rect.width, rect.height);
    if (writeHeader(stream, "P4", mask.width, mask.height, false) != 0) return EXPORT_FAILED;
    const uint32_t rowBytes = (uint32_t(mask.width) + 7) / 8;
    for (uint32_t y = 0; y < mask.height; ++y)
        if (streamWrite(mask.row(y), 1, rowBytes, stream) != IO_NORMAL) return EXPORT_FAILED;
    return 0;
}
