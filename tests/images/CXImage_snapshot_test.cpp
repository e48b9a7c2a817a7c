// Screen snapshots as images, on a private Xvfb: an area given as a
// rectangle, a stack's window whole, an area the user drags out with the
// pointer, and the screen of a second display; each image's size and
// colours are what the screen showed.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <string>

namespace {

TEST(CXImageSnapshot, AreasWindowsDragsAndOtherDisplays) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool not installed";
    CXXvfb server("640x480x24", {"-noreset"});
    CXXvfb other("320x200x24", {"-noreset", "-br"});
    ASSERT_TRUE(server.running() && other.running());
    CXTempDir dir("cxsnap");
    // Each snapshot reports its image's size and colour table; "ready" comes
    // before the snapshot that waits for the pointer.
    const std::string script =
        "on openStack\n  send \"snap\" to me in 1000 milliseconds\nend openStack\n"
        "on report what\n  open file \"result.txt\" for append\n"
        "  write what && the width of last image & \"x\" & the height of last image && "
        "the number of images && (the colors of last image) & return to file \"result.txt\"\n"
        "  close file \"result.txt\"\nend report\n"
        "on snap\n"
        "  import snapshot from rect \"60,60,110,90\"\n  report \"rect\"\n"
        "  import snapshot from window the windowId of stack \"Main\"\n  report \"window\"\n"
        "  import snapshot from rect \"5,5,25,15\" of display \"" + other.display + "\"\n  report \"display\"\n"
        "  put \"ready\" into URL \"file:ready.txt\"\n"
        "  import snapshot\n  report \"drag\"\n"
        "  put \"done\" into URL \"file:done.txt\"\nend snap\n";
    ASSERT_TRUE(makeStack(dir.path, "Main",
                          {"set the rect of stack \"Main\" to \"50,50,350,250\"",
                           "set the backColor of stack \"Main\" to \"255,0,0\""},
                          script))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Main.cx"}, dir.path);
    ASSERT_TRUE(waitForText(dir.path + "/ready.txt", "ready")) << readFile(dir.path + "/engine.err");
    // The drag: from inside the window to a point 50 by 30 away.
    usleep(500000);
    const std::string drag = "DISPLAY=" + server.display +
                             " timeout 10 xdotool mousemove 70 70 mousedown 1 mousemove 100 85 mousemove 120 100 "
                             "mouseup 1";
    ASSERT_EQ(std::system(drag.c_str()), 0);
    ASSERT_TRUE(waitForText(dir.path + "/done.txt", "done")) << readFile(dir.path + "/engine.err");
    const std::string red = "255,0,0";
    EXPECT_EQ(readFile(dir.path + "/result.txt"),
              "rect 50x30 1 " + red + "\n"
              "window 300x200 2 " + red + "\n"
              "display 20x10 3 0,0,0\n"
              "drag 50x30 4 " + red + "\n");
}

}  // namespace
