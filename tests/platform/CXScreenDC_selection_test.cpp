// The X11 display's selections against other clients of a private Xvfb:
// what the engine offers (TARGETS and STRING), what it reads from another
// owner, and the bounded wait for an owner that answers late or never.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXTestFiles.h"
#include "CXXvfb.h"

#include <X11/Xatom.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
    EXPECT_EQ(askEngine(dc, other, requestor, XInternAtom(other, "TARGETS", False)), "TARGETS UTF8_STRING STRING");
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

// Moving PRIMARY from one of the engine's windows to another is no loss:
// the clear the first window hears leaves the new text offered.
TEST_F(CXScreenDCSelection, MovingPrimaryBetweenOwnWindowsKeepsIt) {
    const Window second = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    ASSERT_TRUE(dc.setSelection(CXWindow(own), false, text("first")));
    ASSERT_TRUE(dc.setSelection(CXWindow(second), false, text("second")));
    Display *other = XOpenDisplay(xvfb.display.c_str());
    ASSERT_NE(other, nullptr);
    const Window requestor = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    // Asking lets the engine read its events, the clear among them.
    EXPECT_EQ(askEngine(dc, other, requestor, XA_STRING), "second");
    EXPECT_TRUE(dc.ownsSelection());
    EXPECT_STREQ(dc.getSelection(CXWindow(second), false).get(), "second");
    XCloseDisplay(other);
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

// Runs xclip with the arguments on the test's server, its standard input
// from the file in and its output to the file out, while the engine's
// display answers requests; waits (bounded) for it to end and answers its
// exit status, -1 when it had to be stopped.
int runXclip(CXScreenDC &dc, const std::string &display, const std::vector<std::string> &arguments,
             const std::string &in, const std::string &out) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int input = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
        const int output = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input, 0);
        dup2(output, 1);
        std::vector<std::string> all = {"xclip", "-display", display};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execvp("xclip", argv.data());
        _exit(127);
    }
    const double deadline = xvfbSecondsNow() + 20.0;
    while (xvfbSecondsNow() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        dc.dispatchEvents();
        usleep(2000);
    }
    endChild(pid);
    return -1;
}

bool writeBytes(const std::string &path, const std::string &bytes) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string readBytes(const std::string &path) {
    std::string bytes;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// The engine's text (ISO 8859-1) and the same text as UTF-8; the large one
// is more than one request can carry, so it travels in increments.
struct RoundTrip {
    const char *what;
    std::string engine;
    std::string utf8;
};
std::vector<RoundTrip> roundTrips() {
    std::string big;
    for (int i = 0; big.size() < 400000; ++i) big += "line " + std::to_string(i) + " \xe9t\xe9\n";
    std::string bigUtf8;
    for (char c : big) bigUtf8 += c == '\xe9' ? std::string("\xc3\xa9") : std::string(1, c);
    return {
        {"plain", "plain text", "plain text"},
        {"accents", "caf\xe9 \xfc\xdf", "caf\xc3\xa9 \xc3\xbc\xc3\x9f"},
        {"large", big, bigUtf8},
    };
}

// xclip reads what the engine offers as PRIMARY, as UTF-8 (xclip's own
// choice) and as STRING.
TEST_F(CXScreenDCSelection, XclipReadsTheEnginesSelection) {
    if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "no xclip";
    CXTempDir dir("cxsel");
    for (const RoundTrip &trip : roundTrips()) {
        SCOPED_TRACE(trip.what);
        ASSERT_TRUE(dc.setSelection(CXWindow(own), false, text(trip.engine.c_str())));
        EXPECT_EQ(runXclip(dc, xvfb.display, {"-o", "-selection", "primary"}, "", dir.path + "/utf8"), 0);
        EXPECT_TRUE(readBytes(dir.path + "/utf8") == trip.utf8) << readBytes(dir.path + "/utf8").size();
        EXPECT_EQ(runXclip(dc, xvfb.display, {"-o", "-selection", "primary", "-target", "STRING"}, "",
                           dir.path + "/string"), 0);
        EXPECT_TRUE(readBytes(dir.path + "/string") == trip.engine) << readBytes(dir.path + "/string").size();
    }
}

// The engine reads what xclip offers (as UTF-8), whole, in its own
// character set.
TEST_F(CXScreenDCSelection, ReadsXclipsSelectionWholeInTheEnginesCharacterSet) {
    if (std::system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "no xclip";
    CXTempDir dir("cxsel");
    for (const RoundTrip &trip : roundTrips()) {
        SCOPED_TRACE(trip.what);
        ASSERT_TRUE(writeBytes(dir.path + "/in", trip.utf8));
        const pid_t owner = fork();
        if (owner == 0) {
            const int input = open((dir.path + "/in").c_str(), O_RDONLY);
            dup2(input, 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // -quiet keeps it in the foreground, so that its pid ends it.
            execlp("xclip", "xclip", "-display", xvfb.display.c_str(), "-i", "-selection", "primary", "-quiet",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        ASSERT_GT(owner, 0);
        const double deadline = xvfbSecondsNow() + 10.0;
        while (XGetSelectionOwner(display, XA_PRIMARY) == None && xvfbSecondsNow() < deadline) usleep(10000);
        std::unique_ptr<char[]> got = dc.getSelection(CXWindow(own), false);
        endChild(owner);
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(std::string(got.get()) == trip.engine) << std::strlen(got.get());
    }
}

TEST(CXScreenDCSelectionText, UTF8AndTheEnginesCharacterSet) {
    struct Case {
        const char *utf8;
        const char *engine;
    } cases[] = {
        {"abc", "abc"},
        {"caf\xc3\xa9", "caf\xe9"},
        {"\xc3\xbf", "\xff"},
        {"\xe2\x82\xac!", "?!"},         // the euro sign has no place in ISO 8859-1
        {"\xf0\x9f\x98\x80x", "?x"},     // nor has anything beyond the first plane
        {"a\xc3", "a?"},                 // cut short
        {"\x80z", "?z"},                 // a lone continuation byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(CXScreenDC::utf8ToLatin1(c.utf8), c.engine);
    }
    EXPECT_EQ(CXScreenDC::latin1ToUtf8("caf\xe9 \xff"), "caf\xc3\xa9 \xc3\xbf");
}

}  // namespace
