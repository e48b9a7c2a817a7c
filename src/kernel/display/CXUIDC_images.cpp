// Client-side images of the plain display interface: plain memory with the
// ZPixmap layout, and the pixel reader both displays share.
#include "CXUIDC.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A record of the given geometry with room for its rows, or null when the
// size does not fit in memory.
CXDeviceImage *newImageRecord(uint16_t depth, uint16_t width, uint16_t height) {
    if (depth == 0 || depth > 32) return nullptr;
    size_t rowBits = size_t(width) * depth;
    size_t bytesPerLine = (rowBits + 31) / 32 * 4;
    if (height != 0 && bytesPerLine > SIZE_MAX / height) return nullptr;
    size_t dataSize = bytesPerLine * height;

    CXDeviceImage *image = new (std::nothrow) CXDeviceImage;
    if (!image) return nullptr;
    if (dataSize != 0) {
        image->data = new (std::nothrow) uint8_t[dataSize];
        if (!image->data) {
            delete image;
            return nullptr;
        }
    }
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->bitsPerPixel = depth;
    image->bytesPerLine = uint32_t(bytesPerLine);
    image->dataSize = dataSize;
    return image;
}

} // namespace

CXDeviceImage *CXUIDC::createImage(uint16_t depth, uint16_t width, uint16_t height,
                                   bool initialise, uint8_t value, bool, bool) {
    CXDeviceImage *image = newImageRecord(depth, width, height);
    if (image && initialise && image->data) std::memset(image->data, value, image->dataSize);
    return image;
}

void CXUIDC::convertImageToVisual(CXDeviceImage *) {}
void CXUIDC::convertImageFromVisual(CXDeviceImage *) {}

void CXUIDC::destroyImage(CXDeviceImage *image) {
    if (!image) return;
    delete[] image->data;
    delete image;
}

CXDeviceImage *CXUIDC::copyImage(const CXDeviceImage *image, bool invert) {
    if (!image) return nullptr;
    CXDeviceImage *copy = newImageRecord(image->depth, image->width, image->height);
    if (!copy) return nullptr;
    copy->format = image->format;
    copy->byteOrder = image->byteOrder;
    copy->bitOrder = image->bitOrder;
    // A record from another display may lay its rows out differently; copy
    // no more than both hold.
    size_t n = image->data ? std::min(copy->dataSize, image->dataSize) : 0;
    if (invert) {
        for (size_t i = 0; i < n; ++i) copy->data[i] = uint8_t(~image->data[i]);
    } else if (n != 0) {
        std::memcpy(copy->data, image->data, n);
    }
    if (n < copy->dataSize) std::memset(copy->data + n, 0, copy->dataSize - n);
    return copy;
}

void CXUIDC::putImage(CXDeviceImage *, int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) {}

CXDeviceImage *CXUIDC::getImage(CXDrawable, int16_t, int16_t, uint16_t width, uint16_t height) {
    return createImage(8, width, height, true, 0, false, true);
}

uint8_t CXUIDC::setImageBitOrder(CXDeviceImage *image, uint8_t order) {
    return image ? image->bitOrder : order;
}

uint32_t CXUIDC::getImagePixel(const CXDeviceImage *image, int32_t x, int32_t y) const {
    if (!image || !image->data || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return 0;
    size_t bits = image->bitsPerPixel;
    switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 32:
        break;
    default:
        std::fprintf(stderr, "CXImage: ERROR unsupported depth %d\n", int(bits));
        return 0;
    }
    // One bit per plane when the image has several, planes one plane apart.
    size_t planes = bits == 1 && image->depth > 1 ? image->depth : 1;
    size_t line = image->bytesPerLine;
    size_t planeSize = line * image->height;
    size_t offset = size_t(y) * line + size_t(x) * bits / 8;
    // The last byte read must lie inside the data the record says it holds,
    // so a record with a short buffer cannot be overrun.
    size_t last = offset + (bits > 8 ? bits / 8 - 1 : 0) + (planes - 1) * planeSize;
    if (last >= image->dataSize) return 0;
    const uint8_t *p = image->data + offset;

    switch (bits) {
    case 1: {
        uint32_t value = 0;
        unsigned shift = 7 - unsigned(x & 7);
        for (size_t plane = 0; plane < planes; ++plane)
            value = (value << 1) | ((p[plane * planeSize] >> shift) & 1u);
        return value;
    }
    case 2:
        return (*p >> ((x & 3) * 2)) & 3u;
    case 4:
        return (*p >> ((x & 1) * 4)) & 15u;
    case 8:
        return *p;
    case 16: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}
