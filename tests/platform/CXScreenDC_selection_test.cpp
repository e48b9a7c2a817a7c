// The X11 display's selections against other clients of a private Xvfb:
// what the engine offers (TARGETS and STRING), what it reads from another
// owner, and the bounded wait for an owner that answers late or never.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXXvfb.h"

#include <X11/Xatom.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<char[]> text(const char *t) {
    std::unique_ptr<char[]> copy(new char[std::strlen(t) + 1]);
    std::strcpy(copy.get(), t);
    return copy;
}

// Another client asks for the engine's PRIMARY as target; the engine's
// display handles the request in the same thread (dispatchEvents) while
// this waits.  The answer's property data, or "(none)" when refused.
std::string askEngine(CXScreenDC &dc, Display *other, Window requestor, Atom target) {
    const Atom into = XInternAtom(other, "ANSWER", False);
    XConvertSelection(other, XA_PRIMARY, target, into, requestor, CurrentTime);
    XFlush(other);
    const double deadline = xvfbSecondsNow() + 10.0;
    XEvent event;
    while (!XCheckTypedWindowEvent(other, requestor, SelectionNotify, &event)) {
        if (xvfbSecondsNow() > deadline) return "(no answer)";
        dc.dispatchEvents();
        usleep(5000);
    }
    if (event.xselection.property == None) return "(none)";
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(other, requestor, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    std::string out;
    if (data && format == 8) out.assign(reinterpret_cast<char *>(data), count);
    if (data && format == 32) {
        for (unsigned long i = 0; i < count; ++i) {
            char *name = XGetAtomName(other, reinterpret_cast<Atom *>(data)[i]);
            out += std::string(i ? " " : "") + name;
            XFree(name);
        }
    }
    if (data) XFree(data);
    return out;
}

// The engine's display open on a private server, with a window of its own.
class CXScreenDCSelection : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
        ASSERT_TRUE(xvfb.running());
        programPath = "cx";
        displayName = xvfb.display.c_str();
        ASSERT_TRUE(dc.openDisplay());
        display = dc.x().display;
        own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSync(display, False);
    }
    void TearDown() override { displayName = nullptr; }

    CXXvfb xvfb{"320x200x24"};
    CXScreenDC dc;
    Display *display = nullptr;
    Window own = 0;
};

TEST_F(CXScreenDCSelection, OffersPrimaryAsTargetsAndString) {
    EXPECT_TRUE(dc.setSelection(CXWindow(own), false, text("picked text")));
    EXPECT_TRUE(dc.ownsSelection());
    // The engine's own PRIMARY comes back without asking the server.
    EXPECT_STREQ(dc.getSelection(CXWindow(own), false).get(), "picked text");

    Display *other = XOpenDisplay(xvfb.display.c_str());
    ASSERT_NE(other, nullptr);
    const Window requestor = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    EXPECT_EQ(askEngine(dc, other, requestor, XInternAtom(other, "TARGETS", False)), "TARGETS STRING");
    EXPECT_EQ(askEngine(dc, other, requestor, XA_STRING), "picked text");
    EXPECT_EQ(askEngine(dc, other, requestor, XInternAtom(other, "PIXMAP", False)), "(none)");

    // Another owner takes PRIMARY: the engine hears it and stops offering.
    XSetSelectionOwner(other, XA_PRIMARY, requestor, CurrentTime);
    XSync(other, False);
    const double deadline = xvfbSecondsNow() + 5.0;
    while (dc.ownsSelection() && xvfbSecondsNow() < deadline) {
        dc.dispatchEvents();
        usleep(5000);
    }
    EXPECT_FALSE(dc.ownsSelection());
    XCloseDisplay(other);

    // Clearing a selection the engine does not own leaves it alone.
    EXPECT_TRUE(dc.setSelection(CXWindow(own), false, text("again")));
    dc.clearSelection(false);
    EXPECT_FALSE(dc.ownsSelection());
    EXPECT_EQ(XGetSelectionOwner(display, XA_PRIMARY), Window(None));
}

// How another client acts as PRIMARY's owner, in a child process.
enum class Owner { answers, refuses, silent };

pid_t startOwner(const std::string &display, Owner how, const char *answer) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid != 0) {
        close(ready[1]);
        char c = 0;
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0 || read(ready[0], &c, 1) != 1) {
            close(ready[0]);
            endChild(pid);
            return -1;
        }
        close(ready[0]);
        return pid;
    }
    Display *x = XOpenDisplay(display.c_str());
    if (!x) _exit(1);
    const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XSetSelectionOwner(x, XA_PRIMARY, w, CurrentTime);
    XSync(x, False);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    const double deadline = xvfbSecondsNow() + 20.0;
    while (xvfbSecondsNow() < deadline) {
        XEvent event;
        if (!XCheckTypedEvent(x, SelectionRequest, &event)) {
            usleep(5000);
            continue;
        }
        if (how == Owner::silent) continue;
        const XSelectionRequestEvent &r = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (how == Owner::answers) {
            XChangeProperty(x, r.requestor, r.property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(answer), int(std::strlen(answer)));
            reply.xselection.property = r.property;
        }
        XSendEvent(x, r.requestor, False, NoEventMask, &reply);
        XFlush(x);
    }
    _exit(0);
}

TEST_F(CXScreenDCSelection, ReadsAnotherOwnersTextAndNeverWaitsLong) {
    EXPECT_EQ(dc.getSelection(CXWindow(own), false), nullptr) << "no owner";

    // A text longer than one property read comes whole.
    const std::string big(300000, 'x');
    struct Case {
        Owner how;
        const char *answer;
        const char *expected;  // null: no text
        double atLeast, atMost;  // seconds the read takes
    } cases[] = {
        {Owner::answers, "from outside", "from outside", 0.0, 3.0},
        {Owner::answers, big.c_str(), big.c_str(), 0.0, 3.0},
        {Owner::refuses, "", nullptr, 0.0, 3.0},
        {Owner::silent, "", nullptr, 4.5, 9.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.how));
        const pid_t owner = startOwner(xvfb.display, c.how, c.answer);
        ASSERT_GT(owner, 0);
        const double start = xvfbSecondsNow();
        std::unique_ptr<char[]> got = dc.getSelection(CXWindow(own), false);
        const double took = xvfbSecondsNow() - start;
        endChild(owner);
        if (c.expected) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::string(got.get()), c.expected);
        } else {
            EXPECT_EQ(got, nullptr);
        }
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
    }
}

}  // namespace
