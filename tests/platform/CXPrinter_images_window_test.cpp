// Printing cards with pictures on a real X server, the pages rendered by
// Ghostscript: an image prints its own pixels, a masked one only inside
// its mask, a button its icon, each in its place, also for a card that is
// not the one on screen.
#include <gtest/gtest.h>

#include "CXWindowTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The pixels of a page rendered at 72 dots an inch (one a point) on letter
// paper, as plain PPM text.
struct Page {
    int width = 0, height = 0;
    std::vector<int> values;
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {values[i], values[i + 1], values[i + 2]};
    }
};

bool renderPage(const std::string &dir, const std::string &job, Page &page) {
    const std::string out = capture("sh -c \"cd '" + dir + "' && gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw " +
                                    "-r72 " +
                                    "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile=- " +
                                    job + " | pnmtoplainpnm\"");
    std::istringstream in(out);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> page.width >> page.height >> maxValue) || magic != "P3") return false;
    for (int v; in >> v;) page.values.push_back(v);
    return page.values.size() == size_t(page.width) * size_t(page.height) * 3;
}

bool near(const Rgb &got, const Rgb &want) {
    return std::abs(got.r - want.r) < 8 && std::abs(got.g - want.g) < 8 && std::abs(got.b - want.b) < 8;
}

bool available() {
    return xvfbInstalled() && std::system("command -v gs >/dev/null && command -v pnmtoplainpnm >/dev/null && "
                                          "/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

// rb.gif: 40 x 30, red on the left half, blue on the right; masked.gif:
// 40 x 30 green whose left 10 columns are transparent.
bool writePictures(const std::string &dir) {
    FILE *file = std::fopen((dir + "/make.py").c_str(), "w");
    if (!file) return false;
    std::fputs("from PIL import Image\n"
               "im = Image.new('RGB', (40, 30), (255, 0, 0))\n"
               "im.paste((0, 0, 255), (20, 0, 40, 30))\n"
               "im.save('rb.gif')\n"
               "m = Image.new('P', (40, 30), 0)\n"
               "m.putpalette([0, 160, 0, 255, 255, 255] + [0] * 762)\n"
               "m.paste(1, (0, 0, 10, 30))\n"
               "m.save('masked.gif', transparency=1)\n",
               file);
    std::fclose(file);
    return runCommandIn(dir, "/usr/bin/python3 make.py") == 0;
}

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

// Each card is 200 x 100 at 72,72 of its page.  Card 1: the masked image
// at 20,20 and the red and blue one at 100,20; card 2: a button at 20,20
// to 140,60 showing the red and blue image as its icon, centred at 80,40.
TEST(CXPrinterImagesWindow, CardsPrintTheirPicturesAndIcons) {
    if (!available()) GTEST_SKIP() << "Xvfb, Ghostscript, netpbm or python3-pil not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxprintimages");
    ASSERT_TRUE(writePictures(dir.path));
    ASSERT_TRUE(makeStack(dir.path, "Pictures",
                          {"set the rect of stack \"Pictures\" to \"100,100,300,200\"", "go stack \"Pictures\"",
                           "create image \"masked\"", "set the rect of image \"masked\" to \"20,20,60,50\"",
                           "set the text of image \"masked\" to url \"binfile:masked.gif\"", "create image \"rb\"",
                           "set the text of image \"rb\" to url \"binfile:rb.gif\"",
                           "set the rect of image \"rb\" to \"100,20,140,50\"", "create card", "create button \"B\"",
                           "set the rect of button \"B\" to \"20,20,140,60\"",
                           "set the showName of button \"B\" to false",
                           "set the icon of button \"B\" to the id of image \"rb\" of card 1"},
                          printingScript))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Pictures.cx"}, dir.path);
    ASSERT_TRUE(waitForText(dir.path + "/done.txt", "done")) << readFile(dir.path + "/engine.err");
    const Rgb gray{220, 220, 220}, red{255, 0, 0}, blue{0, 0, 255}, green{0, 160, 0};
    const struct Case {
        const char *job;
        int x, y;  // on the card
        Rgb want;
    } cases[] = {
        {"one.ps", 25, 35, gray},  // the masked image's transparent columns
        {"one.ps", 45, 35, green},
        {"one.ps", 59, 49, green},
        {"one.ps", 65, 35, gray},  // beside it
        {"one.ps", 105, 21, red},
        {"one.ps", 135, 48, blue},
        {"one.ps", 145, 35, gray},
        {"two.ps", 65, 40, red},   // the icon
        {"two.ps", 95, 40, blue},
        {"two.ps", 80, 22, gray},  // above it, inside the button's face
    };
    Page one, two;
    ASSERT_TRUE(renderPage(dir.path, "one.ps", one)) << readFile(dir.path + "/one.ps").substr(0, 200);
    ASSERT_TRUE(renderPage(dir.path, "two.ps", two));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        const Rgb got = (std::string(c.job) == "one.ps" ? one : two).at(72 + c.x, 72 + c.y);
        EXPECT_TRUE(near(got, c.want)) << got.r << "," << got.g << "," << got.b;
    }
}
