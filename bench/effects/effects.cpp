// Visual effects benchmark of the X11 display: every effect played over a
// 1024 x 768 card in a window under a private Xvfb, reporting the frames
// each can put per second (every frame waited for).  Not a test: it prints
// what it measured and asserts nothing.
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXScreenDC.h"
#include "CXScreenDC_effects.h"
#include "CXScreenDC_xlib.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXXvfb.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

// Starts a private X server, opens the engine's display on it and draws one card into a bare
// window, then plays a table of effects over that card and prints a line of timings for each. The
// server has to be running before the display is opened, and the globals for screen and dispatcher
// are set before the stack and card are made. Teardown runs the other way, with the card closed
// and the window destroyed before the display goes.
int main(int argc, char **argv) {
    const uint32_t steps = argc > 1 ? uint32_t(std::atoi(argv[1])) : 120;
    if (!xvfbInstalled()) {
        std::printf("effects: Xvfb not installed\n");
        return 1;
    }
    CXXvfb server("1024x768x24");
    if (!server.running()) {
        std::printf("effects: Xvfb did not start\n");
        return 1;
    }
    programPath = "cxeffects";
    displayName = server.display.c_str();
    // An unhandled SIGALRM would end the process, so it is ignored before anything can arm a
    // timer.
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
    card->open();
    Display *display = dc.x().display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window window = XCreateWindow(display, dc.x().root, 0, 0, 1024, 768, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    dc.drawCardArea(CXWindow(window), card, CXRect{0, 0, 1024, 768});
    XSync(display, False);

    struct Effect {
        const char *name;
        uint16_t effect, direction;
    } effects[] = {
        {"barn door", EFFECT_BARN_DOOR, 0}, {"checkerboard", EFFECT_CHECKERBOARD, 0},
        {"dissolve", EFFECT_DISSOLVE, 0},   {"iris", EFFECT_IRIS, 0},
        {"push", EFFECT_PUSH, 0},           {"reveal", EFFECT_REVEAL, 0},
        {"scroll", EFFECT_SCROLL, 0},       {"shrink", EFFECT_SHRINK, 0},
        {"stretch", EFFECT_STRETCH, 0},     {"venetian blinds", EFFECT_VENETIAN_BLINDS, 0},
        {"wipe left", EFFECT_WIPE, DIRECTION_LEFT}, {"zoom", EFFECT_ZOOM, 0},
    };
    std::printf("1024x768 card, %u steps per effect\n", steps);
    for (const Effect &e : effects) {
        CXEffectPlayer player(dc, CXWindow(window), card, CXRect{0, 0, 1024, 768});
        const double setUp = xvfbSecondsNow();
        // Only this call lies between the two clock readings, so the set-up figure leaves out
        // constructing the player.
        player.start(e.effect, e.direction, DESTINATION_INVERSE);
        const double started = xvfbSecondsNow();
        uint32_t frames = 0;
        // Counting from 1 makes the last call step(steps, steps); a step that returns false adds
        // no frame, so the count can fall below steps.
        for (uint32_t t = 1; t <= steps; ++t) {
            if (player.step(t, steps)) ++frames;
            XSync(display, False);
        }
        // Finishing is inside the timed span but adds no frame: 120 frames in 0.5 seconds overall
        // print as 240.0.
        player.finish();
        XSync(display, False);
        const double seconds = xvfbSecondsNow() - started;
        std::printf("%-16s set-up %5.1f ms, %4u frames, %6.1f frames per second\n", e.name,
                    (started - setUp) * 1000.0, frames, frames / seconds);
    }
    card->close();
    CXWindow w = CXWindow(window);
    dc.destroyWindow(w);
    delete stack;
    delete dispatcher;
    // The globals are cleared because the dispatcher is gone and dc is local to main.
    dispatcher = nullptr;
    screen = nullptr;
    osSetTimer(0);
    dc.closeDisplay(true);
    return 0;
}
