// Printing cards with pictures on a real X server, the pages rendered by
// Ghostscript: an image prints its own pixels, a masked one only inside
// its mask, a button its icon, each in its place, also for a card that is
// not the one on screen.
#include <gtest/gtest.h>

#include "CXPrintedPage.h"

#include <string>
#include <vector>

namespace {

bool available() { return xvfbInstalled() && pageToolsInstalled(); }

// Once open on the second card, the stack prints card 1 into one.ps and
// card 2 into two.ps, then quits.
const char *const printingScript =
    "on openStack\n  send \"printBoth\" to me in 300 milliseconds\nend openStack\n"
    "on printBoth\n"
    "  set the printCommand to \"cp %s one.ps\"\n  print card 1\n"
    "  set the printCommand to \"cp %s two.ps\"\n  print card 2\n"
    "  open file \"done.txt\" for write\n  write \"done\" to file \"done.txt\"\n  close file \"done.txt\"\n"
    "end printBoth\n";

}  // namespace

// The cards of CXPrintedPage.h, card 2 on screen while both print.
TEST(CXPrinterImagesWindow, CardsPrintTheirPicturesAndIcons) {
    if (!available()) GTEST_SKIP() << "Xvfb, Ghostscript, netpbm or python3-pil not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxprintimages");
    ASSERT_TRUE(writePictures(dir.path));
    std::vector<std::string> lines = cardOneLines();
    for (const std::string &line : cardTwoLines()) lines.push_back(line);
    ASSERT_TRUE(makeStack(dir.path, "Pictures", lines, printingScript)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Pictures.cx"}, dir.path);
    ASSERT_TRUE(waitForText(dir.path + "/done.txt", "done")) << readFile(dir.path + "/engine.err");
    expectPagePixels(dir.path, cardPagePixels());
}
