// Redraw benchmark of the X11 display: a 1024 x 768 card with a few hundred
// groups (frames, titles, 3-D borders) drawn into its window under a private
// Xvfb, reporting redraws per second and X requests per redraw.  Not a test:
// it prints what it measured and asserts nothing.
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXOsProcess.h"
#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXXvfb.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Measure {
    double seconds = 0;
    double requests = 0;
};

// Draws the area count times, each redraw waited for, so the time includes
// the server's work.
Measure measure(CXScreenDC &dc, Window window, CXCard *card, const CXRect &area, int count) {
    Display *display = dc.x().display;
    XSync(display, False);
    Measure m;
    const double start = xvfbSecondsNow();
    unsigned long requests = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned long before = NextRequest(display);
        dc.drawCardArea(CXWindow(window), card, area);
        requests += NextRequest(display) - before;
        XSync(display, False);
    }
    m.seconds = xvfbSecondsNow() - start;
    m.requests = double(requests) / count;
    return m;
}

} // namespace

int main(int argc, char **argv) {
    const int groups = argc > 1 ? std::atoi(argv[1]) : 300;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    if (!xvfbInstalled()) {
        std::printf("redraw: Xvfb not installed\n");
        return 1;
    }
    CXXvfb server("1024x768x24");
    if (!server.running()) {
        std::printf("redraw: Xvfb did not start\n");
        return 1;
    }
    programPath = "cxredraw";
    displayName = server.display.c_str();
    // Messages arm the engine's interval timer, whose signal the engine's
    // start-up would catch.
    std::signal(SIGALRM, SIG_IGN);
    CXScreenDC dc;
    if (!dc.openDisplay()) return 1;
    screen = &dc;
    dispatcher = new CXDispatch;

    CXStack *stack = new CXStack;
    CXCard *card = new CXCard;
    stack->addCard(card);
    card->setSize(1024, 768);
    card->setColorFromText(1, "230,230,210");
    card->setFlag(true, OF_SHOW_BORDER);
    for (int i = 0; i < groups; ++i) {
        CXGroup *group = new CXGroup;
        group->setId(uint32_t(1000 + i));
        group->setName("Group " + std::to_string(i));
        const int16_t x = int16_t(8 + (i % 16) * 63), y = int16_t(8 + (i / 16) * 40 % 740);
        group->setRect(CXRect{x, y, 58, 34});
        group->setFlag(true, OF_SHOW_BORDER);
        group->setFlag(i % 2 == 0, OF_3D);
        group->setFlag(i % 3 != 0, GF_SHOW_NAME);
        group->setFlag(i % 5 == 0, OF_OPAQUE);
        if (i % 5 == 0) group->setColorFromText(1, "200,220,255");
        stack->appendControl(group);
        group->setOwner(card);
        card->appendControl(group, false);
    }
    card->open();

    Display *display = dc.x().display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, dc.x().root, 0, 0, 1024, 768, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, 1024, 768}); // makes the back buffer

    const Measure whole = measure(dc, window, card, CXRect{0, 0, 1024, 768}, rounds);
    const Measure part = measure(dc, window, card, CXRect{200, 200, 64, 40}, rounds * 5);
    std::printf("card 1024x768 with %d groups\n", groups);
    std::printf("whole card: %.1f redraws per second, %.0f X requests per redraw\n", rounds / whole.seconds,
                whole.requests);
    std::printf("one group's area: %.1f redraws per second, %.0f X requests per redraw\n",
                rounds * 5 / part.seconds, part.requests);

    card->close();
    CXWindow w = CXWindow(window);
    dc.destroyWindow(w);
    delete stack;
    delete dispatcher;
    dispatcher = nullptr;
    screen = nullptr;
    osSetTimer(0);
    dc.closeDisplay(true);
    return 0;
}
