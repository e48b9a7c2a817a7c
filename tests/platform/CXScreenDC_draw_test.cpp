// The X11 display as a drawing device, checked on the pixels the server
// holds afterwards (read back in one request), at depths 8, 16 and 24.
// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXCard.h"
#include "CXFontList.h"
#include "CXStack.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXXvfb.h"
#include "CXOpenScreen.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A private server with the display open and black and white allocated.
struct OpenScreen : CXOpenScreen<> {
    explicit OpenScreen(const std::string &screenSpec) : CXOpenScreen(screenSpec) {
        if (!opened) return;
        dc.allocColor(white);
        dc.allocColor(black);
    }
    CXColor white{0, 65535, 65535, 65535, 7};
    CXColor black{0, 0, 0, 0, 7};
};

CXColor rgb(uint8_t r, uint8_t g, uint8_t b) { return CXColor{0, uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), 7}; }

// A pixmap of the screen depth cleared to the colour, made the drawable.
CXPixmap canvas(CXScreenDC &dc, uint16_t width, uint16_t height, const CXColor &fill) {
    CXPixmap p = dc.createPixmap(width, height, 0);
    dc.setDrawable(p, 0);
    dc.setForeground(fill);
    dc.fillRect(CXRect{0, 0, width, height});
    return p;
}

// The pixels of the drawable as a grid of characters: '#' where the pixel
// is ink, '.' elsewhere.
std::vector<std::string> grid(CXScreenDC &dc, CXDrawable d, uint16_t width, uint16_t height, uint32_t ink) {
    std::vector<std::string> rows;
    CXDeviceImage *image = dc.getImage(d, 0, 0, width, height);
    if (!image) return rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += dc.getImagePixel(image, x, y) == ink ? '#' : '.';
        rows.push_back(row);
    }
    dc.destroyImage(image);
    return rows;
}

int inkCount(const std::vector<std::string> &rows) {
    int n = 0;
    for (const std::string &row : rows)
        for (char c : row) n += c == '#';
    return n;
}

const char *const depths[] = {"64x64x8", "64x64x16", "64x64x24"};

} // namespace

// Outlines cover exactly width x height pixels and fills the same area;
// empty sizes draw nothing (they would wrap to 65535 otherwise).
TEST(CXScreenDCDraw, OutlinesAndFillsCoverTheirPixelsAtEveryDepth) {
    struct Case {
        const char *what;
        void (*draw)(CXScreenDC &);
        int ink;                    // pixels drawn; -1 for a curved shape
        int minX, minY, maxX, maxY; // their bounds (-1: none), or the shape's box
    };
    const Case cases[] = {
        {"outline 10x10", [](CXScreenDC &dc) { dc.drawRect(CXRect{2, 3, 10, 10}); }, 36, 2, 3, 11, 12},
        {"fill 10x10", [](CXScreenDC &dc) { dc.fillRect(CXRect{2, 3, 10, 10}); }, 100, 2, 3, 11, 12},
        {"outline 1x1", [](CXScreenDC &dc) { dc.drawRect(CXRect{5, 5, 1, 1}); }, 1, 5, 5, 5, 5},
        {"outline 1x4", [](CXScreenDC &dc) { dc.drawRect(CXRect{5, 5, 1, 4}); }, 4, 5, 5, 5, 8},
        {"outline width 0", [](CXScreenDC &dc) { dc.drawRect(CXRect{0, 0, 0, 10}); }, 0, -1, -1, -1, -1},
        {"outline height 0", [](CXScreenDC &dc) { dc.drawRect(CXRect{0, 0, 10, 0}); }, 0, -1, -1, -1, -1},
        {"arc of width 0", [](CXScreenDC &dc) { dc.drawArc(CXRect{0, 0, 0, 10}, 0, 360); }, 0, -1, -1, -1, -1},
        {"fills, one empty",
         [](CXScreenDC &dc) {
             const CXRect r[] = {{0, 0, 2, 2}, {10, 10, 0, 5}, {20, 20, 3, 1}};
             dc.fillRects(r, 3);
         },
         7, 0, 0, 22, 20},
        {"line", [](CXScreenDC &dc) { dc.drawLine(1, 1, 8, 1); }, 8, 1, 1, 8, 1},
        {"segments",
         [](CXScreenDC &dc) {
             const CXSegment s[] = {{0, 0, 0, 3}, {9, 9, 12, 9}};
             dc.drawSegments(s, 2);
         },
         8, 0, 0, 12, 9},
        {"round rect inside its box", [](CXScreenDC &dc) { dc.fillRoundRect(CXRect{4, 4, 20, 20}, 6); }, -1, 4, 4, 23, 23},
        {"filled circle inside its box", [](CXScreenDC &dc) { dc.fillArc(CXRect{10, 10, 21, 21}, 0, 360); }, -1, 10, 10, 29, 29},
    };
    for (const char *spec : depths) {
        OpenScreen s(spec);
        NEED_SCREEN(s);
        const CXColor white = s.white, black = s.black;
        ASSERT_NE(white.pixel, black.pixel) << spec;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(spec) + ": " + c.what);
            CXPixmap p = canvas(s.dc, 64, 64, white);
            ASSERT_NE(p, 0u);
            s.dc.setForeground(black);
            c.draw(s.dc);
            const std::vector<std::string> rows = grid(s.dc, p, 64, 64, black.pixel);
            ASSERT_EQ(rows.size(), 64u);
            if (c.ink >= 0) EXPECT_EQ(inkCount(rows), c.ink);
            else EXPECT_GT(inkCount(rows), 0);
            int minX = -1, minY = -1, maxX = -1, maxY = -1;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (rows[size_t(y)][size_t(x)] == '#') {
                        if (minX < 0 || x < minX) minX = x;
                        if (minY < 0) minY = y;
                        maxX = std::max(maxX, x);
                        maxY = y;
                    }
            if (c.ink >= 0) {
                EXPECT_EQ(minX, c.minX);
                EXPECT_EQ(minY, c.minY);
                EXPECT_EQ(maxX, c.maxX);
                EXPECT_EQ(maxY, c.maxY);
            } else { // a curved shape: inside its box, and reaching its middle rows and columns
                EXPECT_GE(minX, c.minX);
                EXPECT_GE(minY, c.minY);
                EXPECT_LE(maxX, c.maxX);
                EXPECT_LE(maxY, c.maxY);
                EXPECT_EQ(rows[size_t((c.minY + c.maxY) / 2)][size_t(c.minX + 1)], '#');
                EXPECT_EQ(rows[size_t(c.minY + 1)][size_t((c.minX + c.maxX) / 2)], '#');
            }
            s.dc.freePixmap(p);
            EXPECT_EQ(p, 0u);
        }
    }
}

// The clip keeps drawing inside one rectangle until it is cleared.
TEST(CXScreenDCDraw, ClipLimitsDrawingUntilCleared) {
    OpenScreen s("64x64x24");
    NEED_SCREEN(s);
    const CXColor white = s.white, black = s.black;
    CXPixmap p = canvas(s.dc, 32, 32, white);
    s.dc.setForeground(black);
    s.dc.setClip(CXRect{4, 4, 3, 2});
    s.dc.fillRect(CXRect{0, 0, 32, 32});
    EXPECT_EQ(inkCount(grid(s.dc, p, 32, 32, black.pixel)), 6);
    s.dc.clearClip();
    s.dc.fillRect(CXRect{0, 0, 32, 32});
    EXPECT_EQ(inkCount(grid(s.dc, p, 32, 32, black.pixel)), 32 * 32);
    s.dc.freePixmap(p);
}

// The tile starts at its origin taken modulo its size, never negative; a
// tile whose size cannot be read fills solid instead of dividing by zero.
TEST(CXScreenDCDraw, TiledFillsStartAtTheOriginModuloTheTile) {
    OpenScreen s("64x64x24");
    NEED_SCREEN(s);
    const CXColor white = s.white, black = s.black;
    CXColor red = rgb(255, 0, 0);
    s.dc.allocColor(red);
    // A 4 x 1 tile: black in its first column, white elsewhere.
    CXPixmap tile = canvas(s.dc, 4, 1, white);
    s.dc.setForeground(black);
    s.dc.drawLine(0, 0, 0, 0);
    struct Case {
        int16_t originX;
        int firstBlack; // the first column of the fill that is black
    } const cases[] = {{0, 0}, {1, 1}, {-3, 1}, {-1, 3}, {-4, 0}, {6, 2}, {-32768, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.originX);
        CXPixmap p = canvas(s.dc, 8, 1, red);
        s.dc.setFillStyle(1, tile, c.originX, 0);
        s.dc.fillRect(CXRect{0, 0, 8, 1});
        s.dc.setFillStyle(0, 0, 0, 0);
        const std::string row = grid(s.dc, p, 8, 1, black.pixel)[0];
        std::string expected(8, '.');
        for (int x = c.firstBlack; x < 8; x += 4) expected[size_t(x)] = '#';
        EXPECT_EQ(row, expected);
        s.dc.freePixmap(p);
    }
    CXPixmap gone = tile;
    s.dc.freePixmap(tile);
    CXPixmap p = canvas(s.dc, 8, 1, white);
    s.dc.setForeground(red);
    s.dc.setFillStyle(1, gone, -3, 0);
    s.dc.fillRect(CXRect{0, 0, 8, 1});
    EXPECT_EQ(grid(s.dc, p, 8, 1, red.pixel)[0], "########");
    s.dc.freePixmap(p);
}

// The pixels under the mask's set bits show the pixmap; the others keep what
// was drawn before, even when the context's background is not 0.
TEST(CXScreenDCDraw, MaskedImagesLeaveThePixelsOutsideTheMask) {
    for (const char *spec : depths) {
        SCOPED_TRACE(spec);
        OpenScreen s(spec);
        NEED_SCREEN(s);
        CXColor white = rgb(255, 255, 255), blue = rgb(0, 0, 255), green = rgb(0, 255, 0);
        for (CXColor *c : {&white, &blue, &green}) s.dc.allocColor(*c);
        // The picture: blue under the mask, pixel 0 elsewhere (the mask's
        // pixels are ORed in).
        CXPixmap picture = canvas(s.dc, 8, 2, CXColor{0, 0, 0, 0, 7});
        s.dc.setForeground(blue);
        s.dc.fillRect(CXRect{0, 0, 4, 2});
        // The mask: the left half set.
        CXPixmap mask = s.dc.createPixmap(8, 2, 1);
        s.dc.setDrawable(mask, 1);
        s.dc.setForeground(CXColor{0, 0, 0, 0, 7});
        s.dc.fillRect(CXRect{0, 0, 8, 2});
        s.dc.setForeground(CXColor{1, 0, 0, 0, 7});
        s.dc.fillRect(CXRect{0, 0, 4, 2});
        for (uint16_t function : {uint16_t(3), uint16_t(99)}) {
            CXPixmap p = canvas(s.dc, 8, 2, green);
            s.dc.setBackground(white);
            s.dc.drawImage(mask, picture, 0, 0, 8, 2, 0, 0, 0, function);
            const std::vector<std::string> blues = grid(s.dc, p, 8, 2, blue.pixel);
            const std::vector<std::string> greens = grid(s.dc, p, 8, 2, green.pixel);
            ASSERT_EQ(blues.size(), 2u);
            EXPECT_EQ(blues[0], "####....");
            EXPECT_EQ(greens[1], "....####");
            s.dc.freePixmap(p);
        }
        // Without a mask the whole area is copied; without a pixmap nothing.
        CXPixmap p = canvas(s.dc, 8, 2, green);
        s.dc.drawImage(0, picture, 0, 0, 8, 2, 0, 0, 0, 3);
        s.dc.drawImage(mask, 0, 0, 0, 8, 2, 0, 0, 0, 3);
        EXPECT_EQ(inkCount(grid(s.dc, p, 8, 2, blue.pixel)), 8);
        s.dc.freePixmap(p);
        s.dc.freePixmap(picture);
        s.dc.freePixmap(mask);
    }
}

// Text in a real core font: one-byte fonts measure and draw bytes, two-byte
// fonts (n + 1) / 2 characters without reading past the text.
TEST(CXScreenDCDraw, TextInCoreFontsOfOneAndTwoBytes) {
    OpenScreen s("200x64x24");
    NEED_SCREEN(s);
    Display *display = s.dc.x().display;
    XFontStruct *narrow = XLoadQueryFont(display, "9x15");
    XFontStruct *wide = XLoadQueryFont(display, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1");
    if (!narrow || !wide) GTEST_SKIP() << "core fonts 9x15 and 10x20 not installed";
    CXFont one, two;
    one.fontStruct = narrow;
    one.ascent = int16_t(narrow->ascent);
    two.fontStruct = wide;
    two.twoByte = uint16_t(wide->max_byte1);
    ASSERT_NE(two.twoByte, 0);
    struct Case {
        CXFont *font;
        const char *text;
        uint32_t length;
        uint16_t width;
    } const cases[] = {
        {&one, "Hello", 5, 45}, {&one, "", 0, 0}, {&two, "\0A\0B\0", 5, 30}, {&two, "\0A", 2, 10},
        {nullptr, "x", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // An exact-size copy, so that a read past the end is caught.
        std::unique_ptr<char[]> text(new char[c.length ? c.length : 1]);
        std::memcpy(text.get(), c.text, c.length);
        EXPECT_EQ(s.dc.textWidth(c.font, text.get(), c.length), c.width);
    }
    const CXColor white = s.white, black = s.black;
    CXPixmap p = canvas(s.dc, 200, 30, white);
    s.dc.setForeground(black);
    s.dc.setFont(CXTextSpan("9x15"), 15, 0, &one);
    s.dc.drawText(2, 20, "Hello", 5, &one, false);
    const std::vector<std::string> rows = grid(s.dc, p, 200, 30, black.pixel);
    int right = -1;
    for (const std::string &row : rows) right = std::max<int>(right, int(row.find_last_of('#')));
    EXPECT_GT(inkCount(rows), 20);
    EXPECT_LT(right, 2 + 45);
    // Image text fills the box behind the glyphs in the background colour.
    s.dc.setBackground(black);
    s.dc.drawText(60, 20, "  ", 2, &one, true);
    EXPECT_EQ(grid(s.dc, p, 200, 30, black.pixel)[18].substr(60, 18), std::string(18, '#'));
    s.dc.freePixmap(p);
    XFreeFont(display, narrow);
    XFreeFont(display, wide);
}

// copyArea moves pixels between drawables with the raster function given
// and leaves the context at GXcopy; a missing drawable copies nothing.
TEST(CXScreenDCDraw, CopyAreaAndCopyPlane) {
    OpenScreen s("64x64x16");
    NEED_SCREEN(s);
    const CXColor white = s.white, black = s.black;
    CXPixmap from = canvas(s.dc, 8, 8, black);
    CXPixmap to = canvas(s.dc, 8, 8, white);
    s.dc.copyArea(from, to, 0, 0, 0, 4, 4, 2, 2, 3);
    EXPECT_EQ(inkCount(grid(s.dc, to, 8, 8, black.pixel)), 16);
    s.dc.copyArea(from, 0, 0, 0, 0, 8, 8, 0, 0, 3);
    // white xor white is black and black xor white is white
    CXPixmap whites = canvas(s.dc, 8, 8, white);
    s.dc.copyArea(whites, to, 0, 0, 0, 8, 8, 0, 0, 6);
    EXPECT_EQ(inkCount(grid(s.dc, to, 8, 8, white.pixel)), 16);
    s.dc.setDrawable(to, 0);
    s.dc.fillRect(CXRect{0, 0, 8, 8}); // the context is back at copy
    EXPECT_EQ(inkCount(grid(s.dc, to, 8, 8, white.pixel)), 64);
    CXPixmap plane = s.dc.createPixmap(8, 8, 1);
    s.dc.setDrawable(plane, 1);
    s.dc.setForeground(CXColor{0, 0, 0, 0, 7});
    s.dc.fillRect(CXRect{0, 0, 8, 8});
    s.dc.setForeground(CXColor{1, 0, 0, 0, 7});
    s.dc.fillRect(CXRect{0, 0, 8, 1});
    s.dc.copyPlane(plane, to, 0, 0, 8, 8, 0, 0, 3, black.pixel);
    const std::vector<std::string> rows = grid(s.dc, to, 8, 8, black.pixel);
    EXPECT_EQ(rows[0], "########");
    for (CXPixmap *q : {&from, &to, &whites, &plane}) s.dc.freePixmap(*q);
}

// A card reaches its window through the back buffer: the area drawn shows
// in the window, and an exposure is repaired from the buffer alone.
TEST(CXScreenDCDraw, CardsReachTheirWindowThroughTheBackBuffer) {
    OpenScreen s("200x200x24");
    NEED_SCREEN(s);
    CXUIDC *savedScreen = screen;
    screen = &s.dc;
    Display *display = s.dc.x().display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = s.white.pixel;
    Window window = XCreateWindow(display, s.dc.x().root, 0, 0, 100, 80, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    CXStack stack;
    CXCard *card = new CXCard;
    stack.addCard(card);
    card->setSize(100, 80);
    ASSERT_TRUE(card->setColorFromText(1, "0,0,255"));
    card->open();
    CXColor blue{0, 0, 0, 65535, 7};
    s.dc.allocColor(blue);
    EXPECT_FALSE(s.dc.copyBackBuffer(CXWindow(window), CXRect{0, 0, 100, 80})) << "nothing drawn yet";
    s.dc.drawCardArea(CXWindow(window), card, CXRect{10, 10, 30, 20});
    auto blueCount = [&]() { return inkCount(grid(s.dc, CXDrawable(window), 100, 80, blue.pixel)); };
    EXPECT_EQ(blueCount(), 30 * 20);
    s.dc.drawCardArea(CXWindow(window), card, CXRect{-50, -50, 500, 500}); // clipped to the card
    EXPECT_EQ(blueCount(), 100 * 80);
    XClearArea(display, window, 0, 0, 50, 80, False); // what an exposure finds
    EXPECT_EQ(blueCount(), 50 * 80);
    EXPECT_TRUE(s.dc.copyBackBuffer(CXWindow(window), CXRect{0, 0, 50, 80}));
    EXPECT_EQ(blueCount(), 100 * 80);
    // The drawable the caller had is the current one again.
    EXPECT_EQ(s.dc.getDrawable(), CXDrawable(s.dc.x().root));
    // Redraw requests of a stack with a window arrive the same way.
    XClearArea(display, window, 0, 0, 100, 80, False);
    stack.updateRect(CXRect{0, 0, 100, 80});
    EXPECT_EQ(blueCount(), 0) << "the stack has no window yet";
    stack.setWindow(CXWindow(window));
    stack.updateRect(CXRect{0, 0, 20, 10});
    EXPECT_EQ(blueCount(), 20 * 10);
    stack.setWindow(0);
    card->close();
    CXWindow gone = CXWindow(window);
    s.dc.destroyWindow(gone);
    EXPECT_FALSE(s.dc.copyBackBuffer(CXWindow(window), CXRect{0, 0, 10, 10})) << "the buffer went with the window";
    screen = savedScreen;
}

// The screen renders no PostScript: it names what is missing, centred in
// the rectangle on the baseline half an ascent below the middle.
TEST(CXScreenDCDraw, EpsShowsItsPlaceholderCentred) {
    OpenScreen s("300x100x24");
    NEED_SCREEN(s);
    Display *display = s.dc.x().display;
    XFontStruct *x = XLoadQueryFont(display, "fixed");
    if (!x) GTEST_SKIP() << "the core font fixed is not installed";
    CXFont font;
    font.fontStruct = x;
    font.ascent = int16_t(x->ascent);
    font.descent = int16_t(x->descent);
    CXPixmap p = canvas(s.dc, 300, 100, s.white);
    s.dc.setForeground(s.black);
    const CXRect box{10, 20, 280, 60};
    s.dc.drawEps(0, 0, 0, 1, 1, 0, 0, CXTextSpan(""), "", 0, "", 0, CXTextSpan("fixed"), 13, 0, &font, box);
    const std::vector<std::string> rows = grid(s.dc, p, 300, 100, s.black.pixel);
    const std::string text = "Error opening DPS extension";
    const int width = s.dc.textWidth(&font, text.data(), uint32_t(text.size()));
    const int left = box.x + box.width / 2 - width / 2, baseline = box.y + box.height / 2 + font.ascent / 2;
    int minX = 300, maxX = -1, minY = 100, maxY = -1;
    for (int y = 0; y < 100; ++y)
        for (int x0 = 0; x0 < 300; ++x0)
            if (rows[size_t(y)][size_t(x0)] == '#') {
                minX = std::min(minX, x0);
                maxX = std::max(maxX, x0);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_GE(minX, left);
    EXPECT_LT(maxX, left + width);
    EXPECT_GE(minY, baseline - font.ascent);
    EXPECT_LT(maxY, baseline + font.descent);
    EXPECT_LE(std::abs((left - box.x) - (box.x + box.width - (left + width))), 1) << "centred";
    s.dc.freePixmap(p);
    XFreeFont(display, x);
}
