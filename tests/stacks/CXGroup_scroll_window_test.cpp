// A group scrolling its children in a real window under Xvfb: after every
// scroll the window shows what a fresh redraw of the card shows, and an
// opaque group in one colour moves the drawn pixels instead of redrawing.
#include <gtest/gtest.h>

#include "../platform/CXOpenScreen.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXGroup.h"
#include "CXScreenDC_xlib.h"
#include "CXStack.h"

#include <string>
#include <vector>

namespace {

constexpr int W = 120, H = 100;

std::vector<unsigned long> pixelsOf(Display *display, Window window) {
    std::vector<unsigned long> pixels;
    XImage *image = XGetImage(display, window, 0, 0, W, H, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// How many pixels differ, and the first of them.
std::string differences(const std::vector<unsigned long> &a, const std::vector<unsigned long> &b) {
    if (a.size() != b.size()) return "sizes differ";
    size_t count = 0, first = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0) first = i;
    if (count == 0) return "";
    return std::to_string(count) + " pixels, first at " + std::to_string(first % W) + "," + std::to_string(first / W);
}

struct GroupWindow {
    explicit GroupWindow(CXOpenScreen<> &s) : s(s) {
        display = s.dc.x().display;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        window = XCreateWindow(display, s.dc.x().root, 0, 0, W, H, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect, &attributes);
        XMapWindow(display, window);
        XSync(display, False);
        card = new CXCard;
        stack.addCard(card);
        card->setSize(W, H);
        card->setColorFromText(1, "0,0,255");
        group = new CXGroup;
        group->setId(1001);
        group->setFlag(true, OF_LOCK_LOCATION);
        group->setRect(CXRect{10, 10, 80, 60});
        // Children in four colours, taller and wider than the content.
        const char *colours[] = {"255,0,0", "255,255,0", "255,255,255", "0,0,0", "255,0,255"};
        for (int i = 0; i < 5; ++i) {
            CXButton *child = new CXButton;
            child->setId(uint32_t(1002 + i));
            child->setRect(CXRect{int16_t(14 + 9 * i), int16_t(12 + 27 * i), uint16_t(i == 2 ? 150 : 40), 24});
            child->setColorFromText(1, colours[i]);
            group->appendControl(child);
        }
        place(group);
        card->open();
        group->resetScrollbars(false);
        stack.setWindow(CXWindow(window));
        s.dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, W, H});
        XSync(display, False);
    }
    ~GroupWindow() {
        stack.setWindow(0);
        card->close();
        for (CXControl *control : placed) {
            card->removeControl(control, false);
            stack.removeControl(control);
            delete control;
        }
        CXWindow gone = CXWindow(window);
        s.dc.destroyWindow(gone);
    }
    // On top of the card; the test deletes it.
    void place(CXControl *control) {
        stack.appendControl(control);
        control->setOwner(card);
        card->appendControl(control, false);
        placed.push_back(control);
    }
    std::vector<unsigned long> shown() {
        XSync(display, False);
        return pixelsOf(display, window);
    }
    std::vector<unsigned long> redrawn() {
        s.dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, W, H});
        return shown();
    }
    // A pixel in the back buffer and the window that the card does not have.
    void mark(int x, int y, unsigned long pixel) {
        const Pixmap buffer = Pixmap(s.dc.x().backBuffers.at(CXWindow(window)).pixmap);
        XSetForeground(display, s.dc.x().gc, pixel);
        XDrawPoint(display, buffer, s.dc.x().gc, x, y);
        s.dc.copyBackBuffer(CXWindow(window), CXRect{0, 0, W, H});
    }
    CXOpenScreen<> &s;
    Display *display = nullptr;
    Window window = 0;
    CXStack stack;
    CXCard *card = nullptr;
    CXGroup *group = nullptr;
    std::vector<CXControl *> placed;
};

struct Scroll {
    bool vertical;
    int16_t delta;
    int32_t offset;  // afterwards
};

// The children span 140 x 176 pixels with their margins in a content area
// of 80 x 60: offsets 0 to 80 down and 0 to 96 across.
const Scroll scrolls[] = {
    {true, 7, 7},     {true, 13, 20},   {true, 30, 50},    {true, -5, 45},    {true, -45, 0},
    {true, 200, 80},  {true, -1000, 0}, {false, 9, 9},     {false, 25, 34},   {false, -3, 31},
    {false, 500, 96}, {false, -31, 65}, {true, 1, 1},      {false, -500, 0},
};

}  // namespace

// Opaque in one colour or seen through, scrolled by small and large steps
// either way: the window always ends as a fresh redraw would draw it.
TEST(CXGroupScrollWindow, EveryScrollShowsWhatARedrawShows) {
    CXOpenScreen<> s("200x200x24");
    NEED_SCREEN(s);
    CXUIDC *savedScreen = screen;
    screen = &s.dc;
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        GroupWindow g(s);
        g.group->setFlag(opaque, OF_OPAQUE);
        if (opaque) g.group->setColorFromText(1, "0,255,0");
        g.redrawn();
        for (const Scroll &scroll : scrolls) {
            SCOPED_TRACE(std::string(scroll.vertical ? "v " : "h ") + std::to_string(scroll.delta));
            const int32_t before = scroll.vertical ? g.group->getVScroll() : g.group->getHScroll();
            if (scroll.vertical) g.group->scrollVertically(scroll.delta, true);
            else g.group->scrollHorizontally(scroll.delta);
            const int32_t now = scroll.vertical ? g.group->getVScroll() : g.group->getHScroll();
            EXPECT_EQ(now, scroll.offset);
            const std::vector<unsigned long> after = g.shown();
            EXPECT_EQ(differences(after, g.redrawn()), "") << "offset " << before << " to " << now;
        }
    }
    screen = savedScreen;
}

// A mark that only the drawn pixels carry moves with an opaque group's
// children; where the card shows through the group, or another control
// covers part of it, the content is drawn afresh and the mark goes.
TEST(CXGroupScrollWindow, PixelsMoveOnlyWhenTheContentIsTheGroupsAlone) {
    CXOpenScreen<> s("200x200x24");
    NEED_SCREEN(s);
    CXUIDC *savedScreen = screen;
    screen = &s.dc;
    const struct Case {
        const char *name;
        bool opaque;
        const char *pattern;  // the group's back pattern, when not empty
        bool coveredAbove;
        bool moves;
    } cases[] = {
        {"opaque colour", true, "", false, true},
        {"transparent", false, "", false, false},
        {"opaque pattern", true, "4", false, false},
        {"covered by a control above", true, "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupWindow g(s);
        g.group->setFlag(c.opaque, OF_OPAQUE);
        g.group->setColorFromText(1, "0,255,0");
        if (*c.pattern) g.group->setPatternFromText(1, c.pattern);
        if (c.coveredAbove) {
            CXButton *over = new CXButton;
            over->setId(1100);
            over->setRect(CXRect{60, 60, 50, 30});
            g.place(over);
            over->open();
        }
        g.redrawn();
        CXColor marker{0, 0x1234, 0x5678, 0x9abc, 7};
        s.dc.allocColor(marker);
        g.mark(50, 50, marker.pixel);
        g.group->scrollVertically(6, true);
        const std::vector<unsigned long> after = g.shown();
        EXPECT_EQ(after[size_t(44 * W + 50)] == marker.pixel, c.moves);
        EXPECT_NE(after[size_t(50 * W + 50)], marker.pixel);
    }
    screen = savedScreen;
}
