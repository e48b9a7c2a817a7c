// Fast area scrolling in a real window under Xvfb: the pixels move in the
// back buffer and the window, and only the strip uncovered is redrawn.
#include <gtest/gtest.h>

#include "../../platform/CXOpenScreen.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXControl.h"
#include "CXScreenDC_xlib.h"
#include "CXStack.h"

#include <string>

namespace {

// The window's row 10 as one character per pixel: 'r' red, 'b' blue, '?'.
std::string rowOf(Display *display, Window window, int width, unsigned long red, unsigned long blue) {
    XImage *image = XGetImage(display, window, 0, 10, unsigned(width), 1, AllPlanes, ZPixmap);
    std::string row;
    for (int x = 0; image && x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, 0);
        row += pixel == red ? 'r' : pixel == blue ? 'b' : '?';
    }
    if (image) XDestroyImage(image);
    return row;
}

}  // namespace

// A red band painted into the buffer moves with each scroll; the strip it
// uncovers shows the card again (blue), and nothing else is redrawn.
TEST(CXControlScrollWindow, ShiftsPixelsAndRedrawsTheUncoveredStrip) {
    CXOpenScreen<> s("200x200x24");
    NEED_SCREEN(s);
    CXUIDC *savedScreen = screen;
    screen = &s.dc;
    Display *display = s.dc.x().display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, s.dc.x().root, 0, 0, 100, 80, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    CXStack stack;
    CXCard *card = new CXCard;
    stack.addCard(card);
    card->setSize(100, 80);
    ASSERT_TRUE(card->setColorFromText(1, "0,0,255"));
    CXButton *button = new CXButton;
    button->setId(1001);
    button->setRect(CXRect{0, 60, 20, 20});
    // Transparent: its redraws go through the card, which draws the strip.
    button->setFlag(false, OF_OPAQUE);
    stack.appendControl(button);
    button->setOwner(card);
    card->appendControl(button, false);
    card->open();
    CXColor blue{0, 0, 0, 65535, 7}, red{0, 65535, 0, 0, 7};
    s.dc.allocColor(blue);
    s.dc.allocColor(red);
    stack.setWindow(CXWindow(window));
    s.dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, 100, 80});
    // Paints a band the card does not have into the buffer and the window.
    auto paintBand = [&](int x, int width) {
        const Pixmap buffer = Pixmap(s.dc.x().backBuffers.at(CXWindow(window)).pixmap);
        XSetForeground(display, s.dc.x().gc, red.pixel);
        XFillRectangle(display, buffer, s.dc.x().gc, x, 0, unsigned(width), 40);
        s.dc.copyBackBuffer(CXWindow(window), CXRect{0, 0, 100, 80});
        XSync(display, False);
    };
    const std::string blues(100, 'b');
    struct Case {
        const char *name;
        int bandX, bandWidth;
        int16_t delta;
        CXRect area;
        int redFrom, redTo;  // where the band shows afterwards
    } cases[] = {
        {"right by 20", 0, 10, -20, {0, 0, 100, 40}, 20, 30},
        {"left by 20", 50, 10, 20, {0, 0, 100, 40}, 30, 40},
        // A band in the strip that a shift uncovers is redrawn from the card.
        {"uncovered band", 95, 5, 10, {0, 0, 100, 40}, 85, 90},
        {"inside a part", 30, 10, -5, {20, 0, 60, 40}, 35, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, 100, 80});
        paintBand(c.bandX, c.bandWidth);
        button->scrollAreaHorizontally(c.area, c.delta);
        XSync(display, False);
        std::string expected = blues;
        for (int x = c.redFrom; x < c.redTo; ++x) expected[size_t(x)] = 'r';
        EXPECT_EQ(rowOf(display, window, 100, red.pixel, blue.pixel), expected);
    }
    // The band moved inside the buffer too: an exposure shows it moved.
    s.dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, 100, 80});
    paintBand(0, 10);
    button->scrollAreaHorizontally(CXRect{0, 0, 100, 40}, -20);
    XClearArea(display, window, 0, 0, 100, 80, False);
    s.dc.copyBackBuffer(CXWindow(window), CXRect{0, 0, 100, 80});
    XSync(display, False);
    EXPECT_EQ(rowOf(display, window, 100, red.pixel, blue.pixel),
              std::string(20, 'b') + std::string(10, 'r') + std::string(70, 'b'));

    stack.setWindow(0);
    card->close();
    card->removeControl(button, false);
    stack.removeControl(button);
    delete button;
    CXWindow gone = CXWindow(window);
    s.dc.destroyWindow(gone);
    screen = savedScreen;
}
