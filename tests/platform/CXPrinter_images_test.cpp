// Printing cards with pictures in a run without a display, the pages
// rendered by Ghostscript: the pixmaps hold no pixels there, so what prints
// must come from the pictures themselves, in their places, through their
// masks, scaled to a locked rect, cut by a printed area, and as a button's
// icon.
#include <gtest/gtest.h>

#include "CXPrintedPage.h"

#include <iterator>
#include <string>
#include <vector>

// The cards of CXPrintedPage.h printed headless, and two more ways to
// draw card 1's pictures: the masked picture again with a locked rect of
// twice its width at 110,60 (its clear columns are 20 wide there), and
// area.ps with only 32,25 to 125,45 of card 1, which takes the card's
// place on the page.
TEST(CXPrinterImages, HeadlessRunsPrintPicturesMasksAndIcons) {
    if (!pageToolsInstalled()) GTEST_SKIP() << "Ghostscript, netpbm or python3-pil not installed";
    CXTempDir dir("cxprintheadless");
    ASSERT_TRUE(writePictures(dir.path));
    std::vector<std::string> lines = cardOneLines();
    for (const char *line :
         {"create image \"wide\"", "set the rect of image \"wide\" to \"110,60,190,90\"",
          "set the lockLoc of image \"wide\" to true", "set the text of image \"wide\" to url \"binfile:masked.gif\"",
          "put the rect of image \"wide\" into url \"file:wide.txt\"", "set the printCommand to \"cp %s one.ps\"",
          "print card 1", "set the printCommand to \"cp %s area.ps\"", "print card 1 from 32,25 to 125,45"})
        lines.push_back(line);
    for (const std::string &line : cardTwoLines()) lines.push_back(line);
    // Card 2 prints from card 1, so it opens for printing, its icon's
    // picture on a card that is closed then.
    for (const char *line : {"go card 1", "set the printCommand to \"cp %s two.ps\"", "print card 2"})
        lines.push_back(line);
    // makeStack runs cx with a clean environment: no DISPLAY.
    ASSERT_TRUE(makeStack(dir.path, "Pictures", lines)) << readFile(dir.path + "/err");
    EXPECT_EQ(readFile(dir.path + "/wide.txt"), "110,60,190,90") << "the locked rect stays";
    const Rgb white{255, 255, 255};
    std::vector<PagePixel> pixels = cardPagePixels();
    const PagePixel more[] = {
        {"one.ps", 31, 35, pageGreen},  // the masked picture's first shown column
        {"one.ps", 115, 75, pageGray},  // the scaled one: twice as many clear columns
        {"one.ps", 128, 75, pageGray},
        {"one.ps", 132, 61, pageGreen},
        {"one.ps", 189, 89, pageGreen},
        {"one.ps", 150, 95, pageGray},   // below it
        {"area.ps", 3, 5, pageGreen},    // card 35,30: the masked picture from its 13th column
        {"area.ps", 78, 5, pageRed},     // card 110,30
        {"area.ps", 90, 5, pageBlue},    // card 122,30
        {"area.ps", 98, 5, white},       // past the area
    };
    pixels.insert(pixels.end(), std::begin(more), std::end(more));
    expectPagePixels(dir.path, pixels);
}
