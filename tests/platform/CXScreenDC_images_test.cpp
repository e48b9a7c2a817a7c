// Images, pixmaps and colours of the X11 display on private Xvfb servers:
// shared-memory images and their fallback, reads clipped to the drawable and
// the screen, true-colour pixels and counted colormap cells.
// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXXvfb.h"
#include "CXOpenScreen.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The display with its colormap copy in view.
class TestScreen : public CXScreenDC {
public:
    int16_t usesOf(uint32_t pixel) const { return pixel < cellUseCounts.size() ? cellUseCounts[pixel] : -1; }
};

using OpenScreen = CXOpenScreen<TestScreen>;

// The System V segments this process made: their permission bits.
std::vector<std::string> ownSegments() {
    std::vector<std::string> perms;
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string key, id, perm, size, cpid;
        fields >> key >> id >> perm >> size >> cpid;
        if (cpid == std::to_string(getpid())) perms.push_back(perm);
    }
    return perms;
}

// Fills the image with a pattern of its pixels, puts it into a pixmap and
// reads it back: whether every pixel arrived.
bool roundTrip(CXScreenDC &dc, CXDeviceImage *image) {
    const uint32_t mask = dc.getDepth() >= 32 ? 0xffffffffu : (1u << dc.getDepth()) - 1;
    for (uint32_t y = 0; y < image->height; ++y)
        for (uint32_t x = 0; x < image->width; ++x) {
            const uint32_t value = (x * 7 + y * 13) & mask & 0xff;
            uint8_t *p = image->data + size_t(y) * image->bytesPerLine + size_t(x) * image->bitsPerPixel / 8;
            for (uint32_t b = 0; b < image->bitsPerPixel / 8u; ++b) p[b] = b == 0 ? uint8_t(value) : 0;
        }
    CXPixmap pixmap = dc.createPixmap(image->width, image->height, 0);
    dc.setDrawable(pixmap, 0);
    dc.putImage(image, 0, 0, 0, 0, image->width, image->height);
    CXDeviceImage *back = dc.getImage(pixmap, 0, 0, image->width, image->height);
    bool same = back != nullptr;
    for (int y = 0; same && y < image->height; ++y)
        for (int x = 0; same && x < image->width; ++x)
            same = dc.getImagePixel(back, x, y) == dc.getImagePixel(image, x, y);
    dc.destroyImage(back);
    dc.freePixmap(pixmap);
    return same;
}

} // namespace

// Shared memory only above 32 x 32; the segment is the user's alone and is
// already removed while the image lives, so nothing stays after the engine.
TEST(CXScreenDCImages, SharedImagesAboveTheThresholdOnly) {
    OpenScreen s("200x200x24");
    NEED_SCREEN(s);
    ASSERT_TRUE(screenSharedMemory) << "the local server offers MIT-SHM";
    const size_t before = ownSegments().size();
    struct Case {
        uint16_t width, height;
        bool shared;
    } const cases[] = {{32, 100, false}, {100, 32, false}, {33, 33, true}, {120, 90, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CXDeviceImage *image = s.dc.createImage(24, c.width, c.height, true, 0, true, true);
        ASSERT_NE(image, nullptr);
        const std::vector<std::string> now = ownSegments();
        ASSERT_EQ(now.size(), before + (c.shared ? 1 : 0));
        if (c.shared) {
            EXPECT_EQ(now.back(), "1600"); // 0600, and 01000: marked for removal
        }
        EXPECT_TRUE(roundTrip(s.dc, image));
        s.dc.destroyImage(image);
        EXPECT_EQ(ownSegments().size(), before);
    }
    // Not allowed by the caller: plain.
    CXDeviceImage *plain = s.dc.createImage(24, 64, 64, false, 0, false, true);
    EXPECT_EQ(ownSegments().size(), before);
    s.dc.destroyImage(plain);
}

// Reached over TCP the server cannot attach the segment: the probe at open
// turns shared memory off and every image still arrives.
TEST(CXScreenDCImages, RemoteServerFallsBackToOrdinaryRequests) {
    OpenScreen s("200x200x24", {"-listen", "tcp"}, "127.0.0.1");
    NEED_SCREEN(s);
    EXPECT_FALSE(screenSharedMemory);
    const size_t before = ownSegments().size();
    CXDeviceImage *image = s.dc.createImage(24, 64, 64, true, 0, true, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ownSegments().size(), before) << "no segment is tried again";
    EXPECT_TRUE(roundTrip(s.dc, image));
    s.dc.destroyImage(image);
    CXDeviceImage *after = s.dc.createImage(24, 64, 64, true, 0, true, true);
    EXPECT_TRUE(roundTrip(s.dc, after));
    s.dc.destroyImage(after);
}

// Reads partly off a pixmap or a window, or off the screen, take the part
// that exists and leave the rest 0; reads of nothing give no image.
TEST(CXScreenDCImages, ReadsAreClippedToTheDrawableAndTheScreen) {
    OpenScreen s("100x100x24");
    NEED_SCREEN(s);
    Display *display = s.dc.x().display;
    CXColor white{0, 65535, 65535, 65535, 7};
    const uint32_t ink = s.dc.allocColor(white);
    ASSERT_NE(ink, 0u);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = ink;
    // 40 x 40 at (80, 80): half of it lies beyond the screen's edge.
    Window window = XCreateWindow(display, s.dc.x().root, 80, 80, 40, 40, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    CXPixmap pixmap = s.dc.createPixmap(10, 10, 0);
    s.dc.setDrawable(pixmap, 0);
    s.dc.setForeground(white);
    s.dc.fillRect(CXRect{0, 0, 10, 10});
    struct Case {
        const char *what;
        CXDrawable drawable;
        int16_t x, y;
        uint16_t width, height;
        int inked; // -1: no image
    } const cases[] = {
        {"pixmap, inside", pixmap, 2, 2, 4, 4, 16},
        {"pixmap, over its corner", pixmap, 6, 6, 10, 10, 16},
        {"pixmap, before its origin", pixmap, -5, 0, 10, 10, 50},
        {"pixmap, beyond it", pixmap, 20, 20, 5, 5, -1},
        {"window, on screen", CXDrawable(window), 0, 0, 20, 20, 400},
        {"window, half off the screen", CXDrawable(window), 0, 0, 40, 40, 400},
        {"window, only the part off the screen", CXDrawable(window), 25, 25, 10, 10, -1},
        {"gone window", 0x7ffffff, 0, 0, 5, 5, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXDeviceImage *image = s.dc.getImage(c.drawable, c.x, c.y, c.width, c.height);
        if (c.inked < 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        int inked = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) inked += s.dc.getImagePixel(image, x, y) == ink;
        EXPECT_EQ(inked, c.inked);
        s.dc.destroyImage(image);
    }
    s.dc.freePixmap(pixmap);
    XDestroyWindow(display, window);
}

// True-colour pixels are made and read on the client from the channel
// masks, at 16 and 24 bits; freeing them frees nothing.
TEST(CXScreenDCImages, TrueColourPixelsFollowTheChannelMasks) {
    struct Case {
        const char *screen;
        uint16_t red, green, blue;
        uint32_t pixel;
        uint16_t backRed, backGreen, backBlue; // as read back from the pixel
    } const cases[] = {
        {"32x32x24", 0xffff, 0, 0, 0xff0000, 0xffff, 0, 0},
        {"32x32x24", 0x1234, 0x5678, 0x9abc, 0x12569a, 0x1212, 0x5656, 0x9a9a},
        {"32x32x16", 0xffff, 0, 0, 0xf800, 0xf8f8, 0, 0},
        {"32x32x16", 0, 0xffff, 0xffff, 0x07ff, 0, 0xfcfc, 0xf8f8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen + std::to_string(c.pixel));
        OpenScreen s(c.screen);
        NEED_SCREEN(s);
        CXColor colour{0, c.red, c.green, c.blue, 7};
        EXPECT_EQ(s.dc.allocColor(colour), c.pixel);
        EXPECT_EQ(colour.pixel, c.pixel);
        CXColor back{c.pixel, 0, 0, 0, 7};
        s.dc.queryColor(back);
        EXPECT_EQ(back.red, c.backRed);
        EXPECT_EQ(back.green, c.backGreen);
        EXPECT_EQ(back.blue, c.backBlue);
        s.dc.freeColor(colour);
        // The pixel drawn is the pixel computed.
        CXPixmap p = s.dc.createPixmap(2, 2, 0);
        s.dc.setDrawable(p, 0);
        s.dc.setForeground(colour);
        s.dc.fillRect(CXRect{0, 0, 2, 2});
        CXDeviceImage *image = s.dc.getImage(p, 0, 0, 2, 2);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(s.dc.getImagePixel(image, 1, 1), c.pixel);
        s.dc.destroyImage(image);
        s.dc.freePixmap(p);
    }
}

// Palette entries: their colour everywhere, the pixel by the screen.
TEST(CXScreenDCImages, PaletteColoursByDepth) {
    struct Case {
        const char *screen;
        uint16_t index;
        uint32_t pixel;
        uint16_t red, green, blue;
    } const cases[] = {
        {"32x32x24", 15, 0x0000ff, 0, 0, 0xffff},
        {"32x32x24", 1, 0x800000, 0x8080, 0, 0},
        {"32x32x24", 230, 0x404040, 0x4040, 0x4040, 0x4040},
        {"32x32x16", 15, 0x001f, 0, 0, 0xffff},
        {"32x32x16", 255, 0xffff, 0xffff, 0xffff, 0xffff},
        {"32x32x8", 15, 15, 0, 0, 0xffff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.index));
        OpenScreen s(c.screen);
        NEED_SCREEN(s);
        CXColor colour;
        s.dc.getPaletteColor(c.index, colour);
        EXPECT_EQ(colour.pixel, c.pixel);
        EXPECT_EQ(colour.red, c.red);
        EXPECT_EQ(colour.green, c.green);
        EXPECT_EQ(colour.blue, c.blue);
    }
}

// On a PseudoColor screen a colour allocated twice and freed once stays
// allocated; the second free lets it go, and further frees change nothing.
TEST(CXScreenDCImages, ColormapCellsAreCountedPerUse) {
    OpenScreen s("32x32x8");
    NEED_SCREEN(s);
    ASSERT_EQ(s.dc.getVisualClass(), PseudoColor);
    CXColor first{0, 0x1200, 0x3400, 0x5600, 7};
    CXColor second = first;
    const uint32_t pixel = s.dc.allocColor(first);
    EXPECT_EQ(s.dc.allocColor(second), pixel);
    EXPECT_EQ(s.dc.usesOf(pixel), 2);
    CXColor read{pixel, 0, 0, 0, 7};
    s.dc.queryColor(read);
    EXPECT_EQ(read.red >> 8, 0x12);
    EXPECT_EQ(read.blue >> 8, 0x56);
    s.dc.freeColor(first);
    EXPECT_EQ(s.dc.usesOf(pixel), 1);
    s.dc.freeColor(second);
    EXPECT_EQ(s.dc.usesOf(pixel), 0);
    s.dc.freeColor(second);
    EXPECT_EQ(s.dc.usesOf(pixel), 0);
    // A near colour shares the cell the engine holds instead of a new one
    // once the colormap is full.
    Display *display = s.dc.x().display;
    unsigned long pixels[256];
    unsigned long planes[1];
    int taken = 0;
    while (taken < 256 && XAllocColorCells(display, s.dc.x().colormap, False, planes, 0, &pixels[taken], 1)) ++taken;
    CXColor unusual{0, 0x0101, 0xfefe, 0x0303, 7};
    const uint32_t nearest = s.dc.allocColor(unusual);
    EXPECT_NE(nearest, 0xffffffffu);
    CXColor exact{0, 0x0202, 0xfdfd, 0x0404, 7};
    EXPECT_FALSE(s.dc.allocNearestColor(exact, true));
    EXPECT_EQ(exact.pixel, 0xffffffffu);
}

// Bit orders of 1-bit images are turned by reversing each byte; copies
// keep the data and the orders, or invert every byte.
TEST(CXScreenDCImages, BitOrderAndCopies) {
    OpenScreen s("32x32x24");
    NEED_SCREEN(s);
    CXDeviceImage *bits = s.dc.createImage(1, 8, 2, true, 0, false, true);
    ASSERT_NE(bits, nullptr);
    bits->data[0] = 0x81 ^ 0x40; // 1100 0001
    EXPECT_EQ(s.dc.setImageBitOrder(bits, CXDeviceImage::LSB_FIRST), CXDeviceImage::LSB_FIRST);
    EXPECT_EQ(bits->data[0], 0x83);
    EXPECT_EQ(s.dc.setImageBitOrder(bits, CXDeviceImage::LSB_FIRST), CXDeviceImage::LSB_FIRST);
    EXPECT_EQ(bits->data[0], 0x83);
    CXDeviceImage *inverted = s.dc.copyImage(bits, true);
    ASSERT_NE(inverted, nullptr);
    EXPECT_EQ(inverted->data[0], 0x7c);
    EXPECT_EQ(inverted->bitOrder, CXDeviceImage::LSB_FIRST);
    CXDeviceImage *copy = s.dc.copyImage(bits, false);
    EXPECT_EQ(copy->data[0], 0x83);
    for (CXDeviceImage *image : {bits, inverted, copy}) s.dc.destroyImage(image);
}

// Pixmaps: refused sizes give 0, geometry only for screen-depth pixmaps;
// cursors accept hot spots of 0.
TEST(CXScreenDCImages, PixmapsStipplesAndCursors) {
    OpenScreen s("32x32x24");
    NEED_SCREEN(s);
    EXPECT_EQ(s.dc.createPixmap(0, 5, 0), 0u);
    CXPixmap p = s.dc.createPixmap(7, 5, 0);
    uint16_t w = 0, h = 0, d = 0;
    ASSERT_TRUE(s.dc.getPixmapGeometry(p, w, h, d));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(d, 24);
    CXPixmap one = s.dc.createPixmap(4, 4, 1);
    EXPECT_NE(one, 0u);
    EXPECT_FALSE(s.dc.getPixmapGeometry(one, w, h, d));
    const uint32_t rows[2] = {0xf0u, 0x0fu}; // 8 x 2, padded to 32 bits
    CXPixmap stipple = s.dc.createStipple(8, 2, rows);
    ASSERT_NE(stipple, 0u);
    XImage *x = XGetImage(s.dc.x().display, stipple, 0, 0, 8, 2, 1, ZPixmap);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(XGetPixel(x, 0, 0), 1u);
    EXPECT_EQ(XGetPixel(x, 7, 0), 0u);
    XDestroyImage(x);
    const CXColor colours[2] = {{0, 0, 0, 0, 7}, {0, 65535, 65535, 65535, 7}};
    for (uint16_t hot : {uint16_t(0), uint16_t(1), uint16_t(16), uint16_t(99)}) {
        CXCursor cursor = s.dc.createCursor(0, 0, 16, 16, hot, hot, colours, 2);
        EXPECT_NE(cursor, 0u) << hot;
        s.dc.freeCursor(cursor);
    }
    XSync(s.dc.x().display, False);
    for (CXPixmap *q : {&p, &one, &stipple}) s.dc.freePixmap(*q);
}

// On an 8-bit PseudoColor screen with privateColors, a colour that cannot
// be had exactly in the full shared colormap makes a private copy, where
// it then gets a cell of its own; stack windows take the copy.
TEST(CXScreenDCImages, PrivateColormapWhenTheSharedOneIsFull) {
    OpenScreen s("32x32x8");
    NEED_SCREEN(s);
    const bool savedPrivate = privateColors;
    privateColors = true;
    Display *display = s.dc.x().display;
    const Colormap shared = s.dc.x().colormap;
    // Another client takes every free cell.
    Display *other = XOpenDisplay(s.name.c_str());
    ASSERT_NE(other, nullptr);
    unsigned long pixel = 0, planes[1];
    int taken = 0;
    while (taken < 256 && XAllocColorCells(other, DefaultColormap(other, 0), False, planes, 0, &pixel, 1)) ++taken;
    XSync(other, False);
    ASSERT_GT(taken, 0);
    Window window = XCreateWindow(display, s.dc.x().root, 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  0, nullptr);
    CXStack stack;
    stack.setWindow(CXWindow(window));
    CXColor wanted{0, 0x1234, 0x5678, 0x9abc, 7};
    const uint32_t got = s.dc.allocColor(wanted);
    const Colormap own = s.dc.x().colormap;
    EXPECT_NE(own, shared);
    CXColor read{got, 0, 0, 0, 7};
    s.dc.queryColormapCell(read);
    EXPECT_EQ(read.red >> 8, 0x12);
    EXPECT_EQ(read.green >> 8, 0x56);
    EXPECT_EQ(read.blue >> 8, 0x9a);
    s.dc.setColormap(&stack);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.colormap, own);
    // Only once: the next colour comes from the private colormap.
    CXColor next{0, 0x2222, 0x4444, 0x6666, 7};
    s.dc.allocColor(next);
    EXPECT_EQ(s.dc.x().colormap, own);
    stack.setWindow(0);
    XDestroyWindow(display, window);
    XCloseDisplay(other);
    privateColors = savedPrivate;
}

// Nearest-neighbour scaling by bits per pixel: pixels and rows repeated
// or skipped; 2- and 4-bit rows move whole bytes.
TEST(CXScreenDCImages, ScalingImages) {
    OpenScreen s("32x32x24");
    NEED_SCREEN(s);
    struct Case {
        const char *what;
        uint16_t depth, width, height, toWidth, toHeight;
        std::vector<uint8_t> row;      // the first source row's bytes (every row the same)
        std::vector<uint8_t> expected; // the first bytes of every destination row
    } const cases[] = {
        {"8-bit doubled", 8, 4, 1, 8, 2, {1, 2, 3, 4}, {1, 1, 2, 2, 3, 3, 4, 4}},
        {"8-bit halved", 8, 4, 2, 2, 1, {1, 2, 3, 4}, {1, 3}},
        {"32-bit doubled", 24, 2, 1, 4, 1, {1, 0, 0, 0, 2, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}},
        {"1-bit doubled", 1, 4, 1, 8, 3, {0xa0}, {0xcc}},
        {"1-bit halved", 1, 16, 1, 8, 1, {0xcc, 0x0f}, {0xa3}},
        {"4-bit width 6 to 3: whole bytes", 4, 6, 1, 3, 1, {0x12, 0x34, 0x56}, {0x12}},
        {"4-bit width 4 to 8", 4, 4, 1, 8, 1, {0x12, 0x34}, {0x12, 0x12, 0x34, 0x34}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXDeviceImage *from = s.dc.createImage(c.depth, c.width, c.height, true, 0, false, true);
        CXDeviceImage *to = s.dc.createImage(c.depth, c.toWidth, c.toHeight, true, 0xee, false, true);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        ASSERT_EQ(from->bitsPerPixel, to->bitsPerPixel);
        for (uint32_t y = 0; y < c.height; ++y) std::memcpy(from->data + y * from->bytesPerLine, c.row.data(), c.row.size());
        scaleImage(*from, *to);
        for (uint32_t y = 0; y < c.toHeight; ++y) {
            const std::vector<uint8_t> got(to->data + y * to->bytesPerLine,
                                           to->data + y * to->bytesPerLine + c.expected.size());
            EXPECT_EQ(got, c.expected) << "row " << y;
        }
        s.dc.destroyImage(from);
        s.dc.destroyImage(to);
    }
}

// An image control's pixmaps shown scaled keep the originals, which come
// back at the original size; the mask image follows the mask, and without
// a mask none is read.
TEST(CXScreenDCImages, ScalingPixmapsKeepsTheOriginals) {
    OpenScreen s("32x32x24");
    NEED_SCREEN(s);
    CXColor red{0, 65535, 0, 0, 7}, blue{0, 0, 0, 65535, 7};
    s.dc.allocColor(red);
    s.dc.allocColor(blue);
    CXPixmap pixmap = s.dc.createPixmap(4, 2, 0), mask = s.dc.createPixmap(4, 2, 1);
    s.dc.setDrawable(pixmap, 0);
    s.dc.setForeground(blue);
    s.dc.fillRect(CXRect{0, 0, 4, 2});
    s.dc.setForeground(red);
    s.dc.fillRect(CXRect{0, 0, 2, 2});
    s.dc.setDrawable(mask, 1);
    s.dc.setForeground(CXColor{0, 0, 0, 0, 7});
    s.dc.fillRect(CXRect{0, 0, 4, 2});
    s.dc.setForeground(CXColor{1, 0, 0, 0, 7});
    s.dc.fillRect(CXRect{0, 0, 2, 2});
    const CXPixmap first = pixmap, firstMask = mask;
    CXPixmap originalPixmap = 0, originalMask = 0;
    CXDeviceImage *maskImage = nullptr;
    s.dc.scalePixmaps(pixmap, mask, 8, 4, originalPixmap, originalMask, 4, 2, maskImage);
    EXPECT_EQ(originalPixmap, first);
    EXPECT_EQ(originalMask, firstMask);
    ASSERT_NE(pixmap, first);
    CXDeviceImage *shown = s.dc.getImage(pixmap, 0, 0, 8, 4);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(s.dc.getImagePixel(shown, 3, 3), red.pixel);
    EXPECT_EQ(s.dc.getImagePixel(shown, 4, 0), blue.pixel);
    s.dc.destroyImage(shown);
    ASSERT_NE(maskImage, nullptr);
    EXPECT_EQ(maskImage->width, 8);
    EXPECT_EQ(s.dc.getImagePixel(maskImage, 3, 3), 1u);
    EXPECT_EQ(s.dc.getImagePixel(maskImage, 4, 0), 0u);
    // Again at another size: the scaled copies are replaced, the originals stay.
    s.dc.scalePixmaps(pixmap, mask, 2, 1, originalPixmap, originalMask, 4, 2, maskImage);
    EXPECT_EQ(originalPixmap, first);
    ASSERT_NE(maskImage, nullptr);
    EXPECT_EQ(maskImage->width, 2);
    // Back at the original size.
    s.dc.scalePixmaps(pixmap, mask, 4, 2, originalPixmap, originalMask, 4, 2, maskImage);
    EXPECT_EQ(pixmap, first);
    EXPECT_EQ(mask, firstMask);
    EXPECT_EQ(originalPixmap, 0u);
    ASSERT_NE(maskImage, nullptr);
    EXPECT_EQ(s.dc.getImagePixel(maskImage, 1, 1), 1u);
    s.dc.destroyImage(maskImage);
    maskImage = nullptr;
    // Without a mask no mask image is read, even at the original size.
    CXPixmap noMask = 0;
    s.dc.scalePixmaps(pixmap, noMask, 8, 4, originalPixmap, originalMask, 4, 2, maskImage);
    s.dc.scalePixmaps(pixmap, noMask, 4, 2, originalPixmap, originalMask, 4, 2, maskImage);
    EXPECT_EQ(maskImage, nullptr);
    EXPECT_EQ(noMask, 0u);
    s.dc.freePixmap(pixmap);
    s.dc.freePixmap(mask);
}
