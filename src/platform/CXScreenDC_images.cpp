// Pixmaps, client images and cursors of the X11 display.  Images reach the
// server through the MIT shared-memory extension when it works and the image
// is worth it, else with ordinary requests; pixels are converted a row at a
// time on the client, never read or written one request per pixel.
#include "CXScreenDC_xlib.h"

#include "CXGlobalProperties.h"

#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// What the display keeps in CXDeviceImage::deviceData.
struct XImageRecord {
    XImage *image = nullptr;
    XShmSegmentInfo *segment = nullptr; // null for a plain image
};

XImageRecord *recordOf(const CXDeviceImage *image) {
    return image ? static_cast<XImageRecord *>(image->deviceData) : nullptr;
}

// Bytes of an image's data: rows times height (times planes for XYPixmap),
// or 0 when that does not fit in size_t.
size_t imageBytes(const XImage *image) {
    const size_t line = size_t(image->bytes_per_line);
    const size_t planes = image->format == XYPixmap ? size_t(image->depth) : 1;
    const size_t height = size_t(image->height);
    if (line == 0 || height == 0) return 0;
    if (line > SIZE_MAX / height || line * height > SIZE_MAX / planes) return 0;
    return line * height * planes;
}

// Images larger than this in both directions are worth a shared segment.
constexpr int sharedMinimum = 32;

uint8_t reversedBits(uint8_t b) {
    b = uint8_t((b & 0xf0) >> 4 | (b & 0x0f) << 4);
    b = uint8_t((b & 0xcc) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xaa) >> 1 | (b & 0x55) << 1);
}

struct BitReversal {
    uint8_t table[256];
    BitReversal() {
        for (int i = 0; i < 256; ++i) table[i] = reversedBits(uint8_t(i));
    }
};

// The record of an X image, mirroring its geometry.
CXDeviceImage *wrapImage(XImage *x, XShmSegmentInfo *segment, size_t bytes) {
    CXDeviceImage *image = new (std::nothrow) CXDeviceImage;
    XImageRecord *record = new (std::nothrow) XImageRecord;
    if (!image || !record) {
        delete image;
        delete record;
        return nullptr;
    }
    record->image = x;
    record->segment = segment;
    image->width = uint16_t(x->width);
    image->height = uint16_t(x->height);
    image->depth = uint16_t(x->depth);
    image->bitsPerPixel = uint16_t(x->format == XYPixmap ? 1 : x->bits_per_pixel);
    image->bytesPerLine = uint32_t(x->bytes_per_line);
    image->format = x->format == XYPixmap ? CXDeviceImage::XY_PIXMAP : CXDeviceImage::Z_PIXMAP;
    image->byteOrder = x->byte_order == LSBFirst ? CXDeviceImage::LSB_FIRST : CXDeviceImage::MSB_FIRST;
    image->bitOrder = x->bitmap_bit_order == LSBFirst ? CXDeviceImage::LSB_FIRST : CXDeviceImage::MSB_FIRST;
    image->bitmapUnit = uint8_t(x->bitmap_unit);
    image->bitmapPad = uint8_t(x->bitmap_pad);
    image->data = reinterpret_cast<uint8_t *>(x->data);
    image->dataSize = bytes;
    image->deviceData = record;
    return image;
}

void unwrapImage(CXDeviceImage *image) {
    delete recordOf(image);
    delete image;
}

// The segment is private to this user and marked for removal as soon as both
// sides attached it, so that it goes away with the engine however it ends.
XImage *createSharedImage(Display *display, Visual *visual, int depth, int format, int width, int height,
                          XShmSegmentInfo *&segmentOut, size_t &bytesOut) {
    XShmSegmentInfo *segment = new (std::nothrow) XShmSegmentInfo{};
    if (!segment) return nullptr;
    XImage *x = XShmCreateImage(display, visual, unsigned(depth), format, nullptr, segment, unsigned(width),
                                unsigned(height));
    const size_t bytes = x ? imageBytes(x) : 0;
    if (!x || bytes == 0) {
        if (x) XDestroyImage(x);
        delete segment;
        return nullptr;
    }
    segment->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->shmid >= 0) {
        void *address = shmat(segment->shmid, nullptr, 0);
        segment->shmaddr = address == reinterpret_cast<void *>(-1) ? nullptr : static_cast<char *>(address);
    }
    if (segment->shmaddr) {
        segment->readOnly = False;
        x->data = segment->shmaddr;
        XShmAttach(display, segment);
        XSync(display, False); // the error handler clears the flag when the server cannot attach
        shmctl(segment->shmid, IPC_RMID, nullptr);
        if (screenSharedMemory) {
            segmentOut = segment;
            bytesOut = bytes;
            return x;
        }
    }
    if (segment->shmaddr) shmdt(segment->shmaddr);
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    x->data = nullptr;
    XDestroyImage(x);
    delete segment;
    return nullptr;
}

} // namespace

// --- Pixmaps

void CXScreenDC::freePixmap(CXPixmap &pixmap) {
    if (pixmap == 0) return;
    if (state->display) XFreePixmap(state->display, pixmap);
    state->pixmapSizes.erase(pixmap);
    pixmap = 0;
}

CXPixmap CXScreenDC::createPixmap(uint16_t width, uint16_t height, uint16_t depth) {
    XState &s = *state;
    if (!s.display || width == 0 || height == 0) return 0;
    const int d = depth == 0 ? s.depth : depth;
    Pixmap pixmap = XCreatePixmap(s.display, s.root, width, height, unsigned(d));
    // The geometry read back is the answer whether the server made it.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, gotDepth = 0;
    if (!XGetGeometry(s.display, pixmap, &root, &x, &y, &w, &h, &border, &gotDepth)) return 0;
    if (int(gotDepth) == s.depth) s.pixmapSizes[pixmap] = {uint16_t(w), uint16_t(h)};
    return CXPixmap(pixmap);
}

// The bits are borrowed by a temporary XYPixmap image: rows padded to the
// bitmap pad, most significant bit first.
CXPixmap CXScreenDC::createStipple(uint16_t width, uint16_t height, const uint32_t *bits) {
    XState &s = *state;
    if (!s.display || width == 0 || height == 0 || !bits) return 0;
    Pixmap pixmap = XCreatePixmap(s.display, s.root, width, height, 1);
    XImage *x = XCreateImage(s.display, s.visual, 1, XYPixmap, 0,
                             const_cast<char *>(reinterpret_cast<const char *>(bits)), width, height,
                             BitmapPad(s.display), 0);
    if (!x) {
        XFreePixmap(s.display, pixmap);
        return 0;
    }
    x->byte_order = MSBFirst;
    x->bitmap_bit_order = MSBFirst;
    XPutImage(s.display, pixmap, s.gc1, x, 0, 0, 0, 0, width, height);
    x->data = nullptr;
    XDestroyImage(x);
    return CXPixmap(pixmap);
}

// Pixmaps made here answer from the sizes kept at their creation, so a tiled
// fill costs no round trip; others are asked of the server.
bool CXScreenDC::getPixmapGeometry(CXPixmap pixmap, uint16_t &width, uint16_t &height, uint16_t &depth) {
    XState &s = *state;
    if (!s.display || pixmap == 0) return false;
    auto known = s.pixmapSizes.find(pixmap);
    if (known != s.pixmapSizes.end()) {
        width = known->second.first;
        height = known->second.second;
        depth = uint16_t(s.depth);
        return true;
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, d = 0;
    if (!XGetGeometry(s.display, pixmap, &root, &x, &y, &w, &h, &border, &d)) return false;
    if (root != s.root || int(d) != s.depth || w == 0 || h == 0) return false;
    width = uint16_t(w);
    height = uint16_t(h);
    depth = uint16_t(d);
    return true;
}

// --- Images

CXDeviceImage *CXScreenDC::createImage(uint16_t depth, uint16_t width, uint16_t height, bool initialise,
                                       uint8_t value, bool sharedAllowed, bool zPixmap) {
    XState &s = *state;
    if (!s.display) return CXUIDC::createImage(depth, width, height, initialise, value, sharedAllowed, zPixmap);
    if (depth == 0 || depth > 32 || width == 0 || height == 0) return nullptr;
    const int format = !zPixmap && depth < 5 ? XYPixmap : ZPixmap;
    XImage *x = nullptr;
    XShmSegmentInfo *segment = nullptr;
    size_t bytes = 0;
    if (screenSharedMemory && sharedAllowed && width > sharedMinimum && height > sharedMinimum)
        x = createSharedImage(s.display, s.visual, depth, format, width, height, segment, bytes);
    if (!x) {
        x = XCreateImage(s.display, s.visual, depth, format, 0, nullptr, width, height, BitmapPad(s.display), 0);
        bytes = x ? imageBytes(x) : 0;
        if (x && bytes != 0) x->data = static_cast<char *>(std::malloc(bytes));
        if (!x || !x->data) {
            if (x) XDestroyImage(x);
            return nullptr;
        }
    }
    if (initialise) std::memset(x->data, value, bytes);
    // This host is little-endian: multi-byte pixels are kept in its order.
    x->byte_order = depth >= 2 ? LSBFirst : MSBFirst;
    x->bitmap_bit_order = MSBFirst;
    const unsigned long mask = depth == 1 || depth == s.depth ? 0 : 0xff;
    x->red_mask = x->green_mask = x->blue_mask = mask;
    CXDeviceImage *image = wrapImage(x, segment, bytes);
    if (!image && segment) {
        XShmDetach(s.display, segment);
        XSync(s.display, False);
        shmdt(segment->shmaddr);
        x->data = nullptr;
        delete segment;
    }
    if (!image) XDestroyImage(x);
    return image;
}

// Rewrites every 32-bit pixel of an image of depth 24 or more, a row at a time.
template <typename Convert> static void convertPixels32(CXDeviceImage *image, Convert convert) {
    if (!image || !image->data || image->depth < 24 || image->bitsPerPixel != 32) return;
    for (uint32_t y = 0; y < image->height; ++y) {
        uint8_t *row = image->data + size_t(y) * image->bytesPerLine;
        for (uint32_t x = 0; x < image->width; ++x) {
            uint32_t p;
            std::memcpy(&p, row + size_t(x) * 4, 4);
            p = convert(p);
            std::memcpy(row + size_t(x) * 4, &p, 4);
        }
    }
}

// Pixels stored as blue, green, red (low to high) become the visual's own
// layout, and back.
void CXScreenDC::convertImageToVisual(CXDeviceImage *image) {
    const CXPixelLayout l = pixelLayout;
    convertPixels32(image, [&l](uint32_t p) {
        return ((p >> 16) & 0xff) << l.redShift | ((p >> 8) & 0xff) << l.greenShift | (p & 0xff) << l.blueShift;
    });
}

void CXScreenDC::convertImageFromVisual(CXDeviceImage *image) {
    const CXPixelLayout l = pixelLayout;
    const XState &s = *state;
    convertPixels32(image, [&l, &s](uint32_t p) {
        return uint32_t(((p & s.redMask) >> l.redShift) & 0xff) << 16 |
               uint32_t(((p & s.greenMask) >> l.greenShift) & 0xff) << 8 |
               uint32_t(((p & s.blueMask) >> l.blueShift) & 0xff);
    });
}

void CXScreenDC::destroyImage(CXDeviceImage *image) {
    if (!image) return;
    XImageRecord *record = recordOf(image);
    if (!record) {
        CXUIDC::destroyImage(image);
        return;
    }
    XImage *x = record->image;
    if (record->segment) {
        if (state->display) {
            XShmDetach(state->display, record->segment);
            XSync(state->display, False);
        }
        shmdt(record->segment->shmaddr);
        delete record->segment;
        x->data = nullptr;
    }
    XDestroyImage(x);
    unwrapImage(image);
}

CXDeviceImage *CXScreenDC::copyImage(const CXDeviceImage *image, bool invert) {
    if (!image) return nullptr;
    if (!state->display) return CXUIDC::copyImage(image, invert);
    CXDeviceImage *copy = createImage(image->depth, image->width, image->height, true, 0, false,
                                      image->format == CXDeviceImage::Z_PIXMAP || image->depth >= 5);
    if (!copy) return nullptr;
    const size_t n = image->data ? std::min(copy->dataSize, image->dataSize) : 0;
    if (invert) {
        for (size_t i = 0; i < n; ++i) copy->data[i] = uint8_t(~image->data[i]);
    } else if (n != 0) {
        std::memcpy(copy->data, image->data, n);
    }
    // The bytes are copied as they stand, so the orders are the original's.
    copy->byteOrder = image->byteOrder;
    copy->bitOrder = image->bitOrder;
    XImage *x = recordOf(copy)->image;
    x->byte_order = image->byteOrder == CXDeviceImage::LSB_FIRST ? LSBFirst : MSBFirst;
    x->bitmap_bit_order = image->bitOrder == CXDeviceImage::LSB_FIRST ? LSBFirst : MSBFirst;
    return copy;
}

void CXScreenDC::putImage(CXDeviceImage *image, int16_t sx, int16_t sy, int16_t dx, int16_t dy,
                          uint16_t width, uint16_t height) {
    XState &s = *state;
    XImageRecord *record = recordOf(image);
    if (!s.display || !record || sx < 0 || sy < 0) return;
    // Never past the image: the server would read beyond its buffer.
    width = uint16_t(std::min<int>(width, image->width - sx));
    height = uint16_t(std::min<int>(height, image->height - sy));
    if (sx >= image->width || sy >= image->height || width == 0 || height == 0) return;
    XImage *x = record->image;
    x->byte_order = image->byteOrder == CXDeviceImage::LSB_FIRST ? LSBFirst : MSBFirst;
    GC gc = s.currentGC();
    if (record->segment && screenSharedMemory) {
        if (image->depth == 1) setImageBitOrder(image, BitmapBitOrder(s.display) == LSBFirst
                                                               ? CXDeviceImage::LSB_FIRST
                                                               : CXDeviceImage::MSB_FIRST);
        XShmPutImage(s.display, s.drawable, gc, x, sx, sy, dx, dy, width, height, False);
        // The caller may write into the segment as soon as this returns.
        XSync(s.display, False);
        return;
    }
    x->bitmap_bit_order = image->bitOrder == CXDeviceImage::LSB_FIRST ? LSBFirst : MSBFirst;
    XPutImage(s.display, s.drawable, gc, x, sx, sy, dx, dy, width, height);
}

// The area is clipped to the drawable, and a window's also to the screen
// (XGetImage fails for anything partly outside); the image has the size
// asked for, the parts that could not be read left 0.
CXDeviceImage *CXScreenDC::getImage(CXDrawable drawable, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    XState &s = *state;
    if (!s.display) return CXUIDC::getImage(drawable, x, y, width, height);
    if (width == 0 || height == 0) return nullptr;
    const Drawable d = drawable ? Drawable(drawable) : s.root;
    Window root = 0;
    int gx = 0, gy = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(s.display, d, &root, &gx, &gy, &w, &h, &border, &depth)) return nullptr;
    int left = std::max<int>(x, 0), top = std::max<int>(y, 0);
    int right = std::min<int>(x + width, int(w)), bottom = std::min<int>(y + height, int(h));
    XWindowAttributes attributes;
    if (d != s.root && XGetWindowAttributes(s.display, d, &attributes)) {
        if (attributes.map_state != IsViewable) return nullptr;
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(s.display, d, s.root, 0, 0, &rootX, &rootY, &child);
        left = std::max(left, -rootX);
        top = std::max(top, -rootY);
        right = std::min(right, int(getWidth()) - rootX);
        bottom = std::min(bottom, int(getHeight()) - rootY);
    }
    if (right <= left || bottom <= top) return nullptr;
    CXDeviceImage *image = createImage(uint16_t(depth), width, height, true, 0, false, true);
    XImageRecord *record = recordOf(image);
    if (!record) {
        destroyImage(image);
        return nullptr;
    }
    if (!XGetSubImage(s.display, d, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes,
                      ZPixmap, record->image, left - x, top - y)) {
        destroyImage(image);
        return nullptr;
    }
    image->bitOrder = record->image->bitmap_bit_order == LSBFirst ? CXDeviceImage::LSB_FIRST
                                                                   : CXDeviceImage::MSB_FIRST;
    setImageBitOrder(image, CXDeviceImage::MSB_FIRST);
    return image;
}

uint8_t CXScreenDC::setImageBitOrder(CXDeviceImage *image, uint8_t order) {
    static const BitReversal reversal;
    if (!image) return order;
    if (image->depth != 1 || image->bitOrder == order) return image->bitOrder;
    for (size_t i = 0; i < image->dataSize; ++i) image->data[i] = reversal.table[image->data[i]];
    image->bitOrder = order;
    if (XImageRecord *record = recordOf(image))
        record->image->bitmap_bit_order = order == CXDeviceImage::LSB_FIRST ? LSBFirst : MSBFirst;
    return order;
}

// --- Cursors

// Hot spots count from 1; a hot spot of 0 stays at the first pixel.
CXCursor CXScreenDC::createCursor(CXPixmap mask, CXPixmap source, uint16_t width, uint16_t height, uint16_t hotX,
                                  uint16_t hotY, const CXColor *colours, uint16_t count) {
    XState &s = *state;
    if (!s.display || width == 0 || height == 0) return 0;
    auto blank = [&]() {
        Pixmap p = XCreatePixmap(s.display, s.root, width, height, 1);
        XSetForeground(s.display, s.gc1, 0);
        XFillRectangle(s.display, p, s.gc1, 0, 0, width, height);
        return p;
    };
    Pixmap m = mask ? Pixmap(mask) : blank();
    Pixmap src = source ? Pixmap(source) : blank();
    const unsigned x = std::max(0, int(std::min(hotX, width)) - 1);
    const unsigned y = std::max(0, int(std::min(hotY, height)) - 1);
    XColor fg{}, bg{};
    if (colours && count > 0) {
        const CXColor &f = colours[0], &b = count > 1 ? colours[1] : colours[0];
        fg = XColor{f.pixel, f.red, f.green, f.blue, DoRed | DoGreen | DoBlue, 0};
        bg = XColor{b.pixel, b.red, b.green, b.blue, DoRed | DoGreen | DoBlue, 0};
    }
    unsigned bestW = 0, bestH = 0;
    XQueryBestCursor(s.display, s.root, width, height, &bestW, &bestH);
    if (bestW != 0 && bestH != 0 && (bestW < width || bestH < height)) {
        auto shrink = [&](Pixmap p) {
            Pixmap q = XCreatePixmap(s.display, s.root, bestW, bestH, 1);
            XCopyArea(s.display, p, q, s.gc1, 0, 0, bestW, bestH, 0, 0);
            XFreePixmap(s.display, p);
            return q;
        };
        m = shrink(m);
        src = shrink(src);
    }
    Cursor cursor = XCreatePixmapCursor(s.display, src, m, &fg, &bg, std::min(x, bestW ? bestW - 1 : x),
                                        std::min(y, bestH ? bestH - 1 : y));
    XFreePixmap(s.display, src);
    XFreePixmap(s.display, m);
    return CXCursor(cursor);
}

void CXScreenDC::freeCursor(CXCursor cursor) {
    if (state->display && cursor) XFreeCursor(state->display, cursor);
}

// --- Scaling

namespace {

// The source index for each destination index: nearest neighbour, with
// the error term of a line from (0, 0) to (to, from).
std::vector<uint32_t> nearestIndexes(uint32_t from, uint32_t to) {
    std::vector<uint32_t> map(to);
    uint64_t error = 0;
    uint32_t source = 0;
    for (uint32_t i = 0; i < to; ++i) {
        map[i] = std::min(source, from ? from - 1 : 0);
        error += from;
        while (error >= to) {
            error -= to;
            ++source;
        }
    }
    return map;
}

// The row step by bits per pixel: 1-bit rows bit by bit; 2- and 4-bit rows
// byte by byte over their width in bytes; the others by whole pixels.
void scaleRow(const uint8_t *from, uint8_t *to, uint32_t fromWidth, uint32_t toWidth, uint16_t bits,
              std::vector<uint32_t> &columns) {
    if (bits == 1) {
        columns = nearestIndexes(fromWidth, toWidth);
        for (uint32_t x = 0; x < toWidth; ++x) {
            const uint32_t sx = columns[x];
            const bool set = from[sx / 8] & (0x80 >> (sx % 8));
            if (set) to[x / 8] = uint8_t(to[x / 8] | (0x80 >> (x % 8)));
            else to[x / 8] = uint8_t(to[x / 8] & ~(0x80 >> (x % 8)));
        }
        return;
    }
    const uint32_t bytes = bits < 8 ? 1 : bits / 8u;
    const uint32_t perByte = bits < 8 ? 8u / bits : 1;
    const uint32_t units = toWidth / perByte, fromUnits = fromWidth / perByte;
    columns = nearestIndexes(fromUnits, units);
    for (uint32_t x = 0; x < units; ++x) std::memcpy(to + size_t(x) * bytes, from + size_t(columns[x]) * bytes, bytes);
}

} // namespace

// Rows are taken, skipped or repeated (a repeated row is copied whole) and
// so are the pixels within a row.
void scaleImage(const CXDeviceImage &source, CXDeviceImage &dest) {
    if (!source.data || !dest.data || source.bitsPerPixel != dest.bitsPerPixel || source.width == 0 ||
        source.height == 0)
        return;
    const std::vector<uint32_t> rows = nearestIndexes(source.height, dest.height);
    std::vector<uint32_t> columns;
    for (uint32_t y = 0; y < dest.height; ++y) {
        uint8_t *to = dest.data + size_t(y) * dest.bytesPerLine;
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(to, to - dest.bytesPerLine, dest.bytesPerLine);
            continue;
        }
        scaleRow(source.data + size_t(rows[y]) * source.bytesPerLine, to, source.width, dest.width,
                 source.bitsPerPixel, columns);
    }
}

// A copy of the pixmap scaled to width x height, of its depth; the scaled
// image is kept in kept when asked (the mask's), else destroyed.  0 when
// the pixmap cannot be read.
CXPixmap CXScreenDC::scaledCopy(CXPixmap original, uint16_t originalWidth, uint16_t originalHeight, uint16_t width,
                                uint16_t height, uint16_t depth, CXDeviceImage **kept) {
    CXDeviceImage *from = getImage(original, 0, 0, originalWidth, originalHeight);
    if (!from) return 0;
    CXDeviceImage *to = createImage(from->depth, width, height, true, 0, false, true);
    CXPixmap pixmap = to ? createPixmap(width, height, depth) : 0;
    if (pixmap) {
        scaleImage(*from, *to);
        const Drawable savedDrawable = state->drawable;
        const int savedDepth = state->drawableDepth;
        setDrawable(pixmap, depth);
        putImage(to, 0, 0, 0, 0, width, height);
        setDrawable(CXDrawable(savedDrawable), uint16_t(savedDepth));
    }
    destroyImage(from);
    if (kept && pixmap) *kept = to;
    else destroyImage(to);
    return pixmap;
}

// The originals are kept while a scaled copy shows; at the original size
// they show again.  Without a mask no mask image is read (a mask of 0 would
// read the root window).
void CXScreenDC::scalePixmaps(CXPixmap &pixmap, CXPixmap &mask, uint16_t width, uint16_t height,
                              CXPixmap &originalPixmap, CXPixmap &originalMask, uint16_t originalWidth,
                              uint16_t originalHeight, CXDeviceImage *&maskImage) {
    if (!state->display || pixmap == 0) return;
    if (originalPixmap == 0) {
        originalPixmap = pixmap;
        originalMask = mask;
    } else {
        freePixmap(pixmap);
        freePixmap(mask);
    }
    destroyImage(maskImage);
    maskImage = nullptr;
    if (width == originalWidth && height == originalHeight) {
        pixmap = originalPixmap;
        mask = originalMask;
        originalPixmap = originalMask = 0;
        if (mask) maskImage = getImage(mask, 0, 0, width, height);
        return;
    }
    pixmap = scaledCopy(originalPixmap, originalWidth, originalHeight, width, height, 0, nullptr);
    mask = originalMask ? scaledCopy(originalMask, originalWidth, originalHeight, width, height, 1, &maskImage) : 0;
}
