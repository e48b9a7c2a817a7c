// The PostScript printer, checked by rendering its jobs with Ghostscript:
// pixels of the rendered pages, their text, bounding boxes and page counts,
// and that every job renders without a PostScript error.
#include "CXPrinterDC.h"

#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXTestFiles.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// Channels run from 0 to 255, the range PNG_FORMAT_RGB delivers; readPng stores them as bytes and
// Page::at widens them.
struct Rgb {
    int r, g, b;
};

// A rendered page, 72 pixels an inch, so one pixel is one point and row 0
// is the top of the page.
struct Page {
    // Set by readPng from the image's header; pixels then holds width * height * 3 bytes, row
    // after row without padding.
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The coordinates must lie on the page, since the index is used as it comes. On a page 612
    // wide, pixel 107,107 starts at byte (107 * 612 + 107) * 3 = 196773.
    Rgb at(int x, int y) const {
        const size_t i = (size_t(y) * width + size_t(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// Uses libpng's simplified reading: the begin call fills in the size from the header, the finish
// call decodes into the buffer. The result is false if either step fails.
bool readPng(const std::string &path, Page &page) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format must be set between the two calls: it asks for three bytes a pixel whatever the
    // file holds, and PNG_IMAGE_SIZE below computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    page.width = image.width;
    page.height = image.height;
    page.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the layout Page::at indexes.
    return png_image_finish_read(&image, nullptr, page.pixels.data(), 0, nullptr) != 0;
}

// A display that gives images back with the pixel values a test put in and
// answers pixel p with the colour the test chose for it.
class ImageDisplay : public CXUIDC {
public:
    // Called with source coordinates, not with positions in the returned image, so a test can tell
    // whether an offset into the source was honoured.
    std::function<uint8_t(int, int)> pixelAt = [](int, int) { return uint8_t(0); };
    // The default answer is a grey of the pixel's value. Multiplying by 257 spreads 8 bits over
    // 16: 0 stays 0 and 255 becomes 65535.
    std::function<CXColor(uint32_t)> colourOf = [](uint32_t p) {
        CXColor c;
        c.red = c.green = c.blue = uint16_t(p * 257);
        return c;
    };
    uint16_t getDepth() override { return 8; }
    // Any pixmap counts as 100 x 100 and 8 deep, so the handles the tests pass, such as 7 or 9,
    // need no pixmap behind them.
    bool getPixmapGeometry(CXPixmap, uint16_t &w, uint16_t &h, uint16_t &depth) override {
        w = h = 100;
        depth = 8;
        return true;
    }
    // Six units a byte, whatever the font, makes widths in the job predictable: the three bytes of
    // a(b give the 18 that TextIsEscapedAndPrinted looks for.
    uint16_t textWidth(CXFont *, const char *, uint32_t length) override {
        return uint16_t(6 * length);
    }
    // The drawable maskDrawable answers maskAt's values instead.
    CXDrawable maskDrawable = 0;
    // 1 lets the picture through and 0 hides it, so by default the whole picture shows once
    // maskDrawable is set.
    std::function<uint8_t(int, int)> maskAt = [](int, int) { return uint8_t(1); };
    // Stands in for reading pixels back from a drawable: it makes an 8-bit image of the size asked
    // for and fills it from the test's functions, one byte a pixel.
    CXDeviceImage *getImage(CXDrawable d, int16_t sx, int16_t sy, uint16_t w, uint16_t h) override {
        CXDeviceImage *image = createImage(8, w, h, true, 0, false, true);
        // The test for a nonzero d matters because maskDrawable starts at 0: without it, a request
        // for drawable 0 would be answered with mask values.
        const std::function<uint8_t(int, int)> &values = d && d == maskDrawable ? maskAt : pixelAt;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image->data[size_t(y) * image->bytesPerLine + x] = values(sx + x, sy + y);
        return image;
    }
    // The test's function builds a fresh colour and need not fill in its pixel, so the pixel asked
    // about is kept and put back after the assignment.
    void queryColor(CXColor &colour) override {
        const uint32_t pixel = colour.pixel;
        colour = colourOf(pixel);
        colour.pixel = pixel;
    }
};

// Takes 8-bit channels and widens them to the 16 bits of CXColor: 128 becomes 128 * 257 = 32896,
// or 0x8080.
CXColor colourOf(int r, int g, int b) {
    CXColor c;
    c.red = uint16_t(r * 257);
    c.green = uint16_t(g * 257);
    c.blue = uint16_t(b * 257);
    return c;
}

// Lets tests write plain ints where the fields are 16 bits wide; the values must fit, as the casts
// would wrap them silently.
CXRect rectOf(int x, int y, int w, int h) {
    CXRect r;
    r.x = int16_t(x);
    r.y = int16_t(y);
    r.width = uint16_t(w);
    r.height = uint16_t(h);
    return r;
}

// Gives each test a printer whose print command copies the finished job to job.ps in a private
// directory. Tests draw, then read that file as text or pass it to Ghostscript. Each new job
// overwrites it, so a check must come before the next print.
class Printer : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/cxprinterXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_TRUE(printer.setPrintCommand("cp %s " + dir + "/job.ps"));
    }
    void TearDown() override {
        // The displays are locals of the test bodies and are gone by now, while the printer member
        // is destroyed only after this method. Restoring the pointer here keeps it from referring
        // to a dead display.
        screen = savedScreen;
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // One job of one card of the size given, drawn by draw; the job's text.
    std::string printCard(int w, int h, const std::function<void(CXPrinterDC &)> &draw) {
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(printer.beginPrinting());
        printer.beginCard(rectOf(0, 0, w, h));
        draw(printer);
        printer.endCard();
        // The job file is read right after this call, so the helper depends on the print command
        // having finished by the time endPrinting returns.
        EXPECT_TRUE(printer.endPrinting(true));
        return readFile(dir + "/job.ps");
    }

    // Runs Ghostscript on the job; its exit status (not 0 on a PostScript
    // error), its messages in gsOutput.
    int ghostscript(const std::string &device, const std::string &output = "") {
        // The paper is the printer's, whatever the interpreter's default.
        std::string line = "gs -dSAFER -dNOPAUSE -dBATCH -q -sDEVICE=" + device +
                           " -r72 -dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA";
        // The bbox device reports through messages instead of a file, so boxes leaves the output
        // out.
        if (!output.empty()) line += " -sOutputFile=" + output;
        line += " job.ps";
        const int status = runCommandIn(dir, line);
        // Both streams are joined because the bbox device writes its boxes to standard error,
        // while other messages may come on standard output.
        gsOutput = readFile(dir + "/out") + readFile(dir + "/err");
        return status;
    }

    // Ghostscript replaces %d with the page number, counting from 1. Only the first page is read
    // back, so a test that renders must put what it checks there.
    Page render() {
        Page page;
        EXPECT_EQ(ghostscript("png16m", "page%d.png"), 0) << gsOutput;
        EXPECT_TRUE(readPng(dir + "/page1.png", page));
        return page;
    }

    // The bounding box of each page: left, bottom, right, top in points.
    std::vector<std::vector<int>> boxes() {
        // Counting the boxes also counts the pages: the device reports one BoundingBox line for
        // each, in page order, and an unmarked page gives 0 0 0 0.
        EXPECT_EQ(ghostscript("bbox"), 0) << gsOutput;
        std::vector<std::vector<int>> found;
        std::istringstream lines(gsOutput);
        for (std::string line; std::getline(lines, line);) {
            int l, b, r, t;
            // Four percent signs match the two in the output. The HiResBoundingBox lines that the
            // device also writes do not match, so a page is not counted twice.
            if (std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &l, &b, &r, &t) == 4)
                found.push_back({l, b, r, t});
        }
        return found;
    }

    std::string dir;
    std::string gsOutput;
    CXPrinterDC printer;
    // Initialised when the fixture is built, before a test body can point screen at its own
    // display.
    CXUIDC *savedScreen = screen;
};

// Channels may differ by up to 7, which absorbs rounding in rendering while still telling the
// tests' colours apart. Points are best chosen away from edges, where a shape's border decides the
// pixel.
void expectColour(const Page &page, int x, int y, Rgb want) {
    const Rgb got = page.at(x, y);
    EXPECT_TRUE(std::abs(got.r - want.r) < 8 && std::abs(got.g - want.g) < 8 &&
                std::abs(got.b - want.b) < 8)
        << "at " << x << "," << y << ": " << got.r << "," << got.g << "," << got.b;
}

// A card of 200 x 100 at the defaults sits at 72 points from the left and
// the top of the page, so card x, y is page pixel 72 + x, 72 + y.
TEST_F(Printer, FilledRectangleAndLineLandWhereTheCardDrewThem) {
    printCard(200, 100, [](CXPrinterDC &p) {
        p.setForeground(colourOf(255, 0, 0));
        p.fillRect(rectOf(10, 20, 50, 30));
        p.setForeground(colourOf(0, 0, 255));
        // The line is centred on y 80 and 4 wide, so it covers 78 to 82: the check at 80 finds
        // blue and the one at 85 finds paper.
        p.setLineAttributes(4, 0, 1, 0);
        p.drawLine(100, 80, 190, 80);
    });
    const Page page = render();
    ASSERT_EQ(page.width, 612u);
    ASSERT_EQ(page.height, 792u);
    // The rectangle spans 10 to 60 across and 20 to 50 down. The first point is inside; the next
    // two lie five points below its bottom edge and five left of its left edge.
    expectColour(page, 72 + 35, 72 + 35, {255, 0, 0});
    expectColour(page, 72 + 35, 72 + 55, {255, 255, 255});
    expectColour(page, 72 + 5, 72 + 35, {255, 255, 255});
    expectColour(page, 72 + 150, 72 + 80, {0, 0, 255});
    expectColour(page, 72 + 150, 72 + 85, {255, 255, 255});
}

TEST_F(Printer, WithoutColoursDarkIsBlackAndLightIsWhite) {
    // Must come before the job, as printCard prints with the settings in force. Each half of the
    // card then holds a colour that is neither black nor white, so the pixels show which way it
    // was decided.
    printer.setColors(false);
    printCard(100, 100, [](CXPrinterDC &p) {
        p.setForeground(colourOf(0, 0, 128));
        p.fillRect(rectOf(0, 0, 50, 100));
        p.setForeground(colourOf(255, 255, 0));
        p.fillRect(rectOf(50, 0, 50, 100));
    });
    const Page page = render();
    expectColour(page, 72 + 25, 72 + 50, {0, 0, 0});
    expectColour(page, 72 + 75, 72 + 50, {255, 255, 255});
}

// Settings made inside a clip are undone by its end, in the interpreter and
// in what the printer remembers: a round cap set again after the clip must be
// written again, and so must a colour.
TEST_F(Printer, DrawingStateFollowsTheClip) {
    const std::string job = printCard(300, 100, [](CXPrinterDC &p) {
        p.setForeground(colourOf(0, 128, 0));
        p.setClip(rectOf(0, 0, 300, 100));
        p.setLineAttributes(20, 0, 2, 1);
        // This red ends with the clip. The line below is drawn without setting a colour again, so
        // it has to come out in the green chosen before the clip.
        p.setForeground(colourOf(255, 0, 0));
        p.clearClip();
        // The same attributes as inside the clip: a printer that still remembered them would write
        // nothing here, and the line would end flat at 200 instead of round at 210.
        p.setLineAttributes(20, 0, 2, 1);
        p.drawLine(100, 50, 200, 50);
        p.setForeground(colourOf(255, 0, 0));
        p.fillRect(rectOf(0, 0, 10, 10));
    });
    // The round cap reaches 10 points beyond each end.
    const auto found = boxes();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][0], 72) << "the red square at the card's corner";
    // The line ends at 200 and the cap adds half the width of 20, so the right side should be 72 +
    // 210, give or take a point.
    EXPECT_LE(found[0][2], 72 + 211);
    EXPECT_GE(found[0][2], 72 + 209) << "round cap after the clip";
    const Page page = render();
    expectColour(page, 72 + 5, 72 + 5, {255, 0, 0});
    expectColour(page, 72 + 150, 72 + 50, {0, 128, 0});
}

TEST_F(Printer, LineAttributesAreWrittenOnceEachAndCapZeroToo) {
    const std::string job = printCard(100, 100, [](CXPrinterDC &p) {
        // A cap of 2 comes out as PostScript's round cap 1, and the 0 on the next line as butt cap
        // 0. The second search below starts at the first hit, so the order of the two is checked
        // as well.
        p.setLineAttributes(2, 0, 2, 1);
        p.setLineAttributes(2, 0, 0, 1);
        p.setForeground(colourOf(1, 2, 3));
        p.setForeground(colourOf(1, 2, 3));
        p.drawLine(0, 0, 10, 10);
    });
    const size_t roundCap = job.find("1 setlinecap\n");
    ASSERT_NE(roundCap, std::string::npos) << job;
    EXPECT_NE(job.find("0 setlinecap\n", roundCap), std::string::npos) << job;
    // The first and last hits agree only if the word occurs at most once in the whole job, so
    // setting the same colour twice adds nothing, and the prolog must not contain the word either.
    EXPECT_EQ(job.find("setrgbcolor"), job.rfind("setrgbcolor"));
    EXPECT_EQ(ghostscript("bbox"), 0) << gsOutput;
}

TEST_F(Printer, DegenerateShapesDrawNothing) {
    ImageDisplay display;
    screen = &display;
    // Each call has an empty side, too few points or no characters. Scaling by a zero side is
    // where a division could put inf or nan into the job, which the interpreter cannot read as
    // numbers.
    const std::string job = printCard(100, 100, [](CXPrinterDC &p) {
        p.setForeground(colourOf(0, 0, 0));
        p.drawArc(rectOf(10, 10, 0, 40), 0, 360);
        p.fillArc(rectOf(10, 10, 40, 0), 0, 90);
        p.drawRoundRect(rectOf(10, 10, 0, 20), 4);
        p.fillRoundRect(rectOf(10, 10, 20, 0), 4);
        const CXPoint one[] = {{5, 5}};
        p.drawLines(one, 1);
        p.drawLines(nullptr, 0);
        p.fillPolygon(one, 0);
        p.drawText(10, 10, "x", 0, nullptr, false);
        p.drawImage(0, 7, 0, 0, 0, 10, 10, 10, 0, 3);
        p.drawPixmap(7, rectOf(0, 0, 0, 10), 10, 10);
    });
    // Only what follows the prolog is searched, so letters inside the prolog's own definitions
    // cannot trip the checks.
    const std::string drawn = job.substr(job.find("%%EndProlog"));
    EXPECT_EQ(drawn.find("inf"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("nan"), std::string::npos) << drawn;
    const auto found = boxes();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (std::vector<int>{0, 0, 0, 0})) << "nothing marked the page";
}

// Prints each shape alone in black and compares the page's bounding box with the one expected.
// Angles are degrees, counterclockwise when positive: the pie from 0 through -90 is the lower
// right quarter of a circle centred at 50,40, hence 50,40 to 80,70. The arc is the left half of
// its oval, widened by one point for the line.
TEST_F(Printer, ShapesRenderInsideTheirRectangles) {
    const struct Case {
        const char *what;
        std::function<void(CXPrinterDC &)> draw;
        std::vector<int> box; // card left, top, right, bottom
    } cases[] = {
        {"oval", [](CXPrinterDC &p) { p.fillArc(rectOf(20, 10, 60, 30), 0, 360); }, {20, 10, 80, 40}},
        {"pie", [](CXPrinterDC &p) { p.fillArc(rectOf(20, 10, 60, 60), 0, -90); }, {50, 40, 80, 70}},
        {"arc", [](CXPrinterDC &p) { p.drawArc(rectOf(20, 10, 60, 40), 90, 180); }, {19, 9, 51, 51}},
        {"round rect", [](CXPrinterDC &p) { p.fillRoundRect(rectOf(5, 6, 40, 30), 8); }, {5, 6, 45, 36}},
        {"polygon", [](CXPrinterDC &p) {
             const CXPoint pts[] = {{10, 10}, {60, 10}, {10, 50}};
             p.fillPolygon(pts, 3);
         }, {10, 10, 60, 50}},
        {"polyline", [](CXPrinterDC &p) {
             std::vector<CXPoint> pts;
             // Makes 501 points zigzagging between y 60 and y 20 while x creeps from 10 to 60.
             // Losing the tail of the list would pull the right side in from 60.
             for (int i = 0; i <= 500; ++i) pts.push_back({int16_t(10 + i / 10), int16_t(i % 2 ? 20 : 60)});
             p.setLineAttributes(1, 0, 1, 1);
             p.drawLines(pts.data(), uint16_t(pts.size()));
         }, {10, 20, 60, 60}},
    };
    for (const Case &c : cases) {
        printCard(100, 100, [&](CXPrinterDC &p) {
            p.setForeground(colourOf(0, 0, 0));
            c.draw(p);
        });
        const auto found = boxes();
        ASSERT_EQ(found.size(), 1u) << c.what;
        // Page box from the card box: the card's top left is at 72, 720.
        const std::vector<int> want = {72 + c.box[0], 720 - c.box[3], 72 + c.box[2], 720 - c.box[1]};
        // PostScript counts y upward, so top and bottom change places: the oval's card box
        // 20,10,80,40 becomes 92,680,152,710. Two points of slack cover line width and the
        // rounding of the box to whole points.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(found[0][i], want[i], 2) << c.what << " side " << i;
    }
}

TEST_F(Printer, TextIsEscapedAndPrinted) {
    ImageDisplay display;
    screen = &display;
    CXFont font;
    font.ascent = 10;
    font.descent = 3;
    // An octal escape takes at most three digits, so the byte 4 is followed by the word end. The
    // lengths below use sizeof minus one to leave out the closing NUL.
    const char text[] = "Hi (there)\\ \004end";
    std::string longLine;
    // Makes 5000 bytes, which the job must carry as a single string and not in pieces.
    for (int i = 0; i < 1000; ++i) longLine += "word ";
    const std::string job = printCard(300, 100, [&](CXPrinterDC &p) {
        p.setFont(CXTextSpan("TIMES"), 12, 0x55, &font);
        p.setForeground(colourOf(0, 0, 0));
        p.drawText(10, 40, text, uint32_t(sizeof text - 1), &font, false);
        p.drawText(10, 60, "a(b", 3, &font, false);
        // The last argument picks the operator: true writes the plain T, false writes AT with a
        // count and a width in front of the string.
        p.drawText(10, 80, "Q", 1, &font, true);
        p.drawText(10, 95, longLine.data(), uint32_t(longLine.size()), &font, false);
    });
    EXPECT_NE(job.find("(" + longLine + ")"), std::string::npos) << "a long line whole";
    EXPECT_EQ(job.find('\004'), std::string::npos) << "control bytes are escaped";
    EXPECT_NE(job.find("(Hi \\(there\\)\\\\ \\004end)"), std::string::npos) << job;
    // The y in the job is measured from the bottom of the card: 60 down on a card 100 high is 40
    // up. The same sum turns the Q's 80 into 20.
    EXPECT_NE(job.find(" (a\\(b) 10 40 AT\n"), std::string::npos);
    // The width is the display's 6 * 3 = 18, and the count is 2 for three characters, one less
    // than their number.
    EXPECT_NE(job.find("\n2 18 (a\\(b)"), std::string::npos) << "count and width before the text";
    EXPECT_NE(job.find("(Q) 10 20 T\n"), std::string::npos);
    EXPECT_NE(job.find("/_Times-Roman /Times-Roman RE"), std::string::npos);
    // Finding the strings in the job shows only how they were written; extracting the text with
    // Ghostscript shows that the escapes read back as the original characters.
    EXPECT_EQ(ghostscript("txtwrite", "text.txt"), 0) << gsOutput;
    const std::string printed = readFile(dir + "/text.txt");
    EXPECT_NE(printed.find("Hi (there)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Q"), std::string::npos) << printed;
}

TEST_F(Printer, FontsComeFromTheTableAndFallBackToHelvetica) {
    ImageDisplay display;
    screen = &display;
    std::vector<CXPrinterDC::FontRow> rows = printer.getFontTable();
    // Parentheses delimit strings in PostScript and cannot stand in a plain name, so this row must
    // fall back to Helvetica rather than break the job.
    rows.push_back({{"Odd", "((()))", "", "", "", ""}});
    rows.push_back({{"Long", std::string(3000, 'N'), "", "", "", ""}});
    printer.setFontTable(rows);
    CXFont a, b, c, d, e;
    const std::string job = printCard(300, 100, [&](CXPrinterDC &p) {
        // 0x56 + 3 is 0x59, the same style as the next font's. The unknown family and helvetica
        // therefore both lead to Helvetica-Bold, which is what the check for a single re-encoding
        // needs.
        p.setFont(CXTextSpan("nosuchfont"), 10, 0x56 + 3, &a); // weight 9: bold
        p.drawText(10, 20, "one", 3, &a, false);
        p.setFont(CXTextSpan("helvetica"), 10, 0x59, &b);
        p.drawText(10, 40, "two", 3, &b, false);
        p.setFont(CXTextSpan("odd"), 10, 0x155, &c);
        p.drawText(10, 60, "three", 5, &c, false);
        p.setFont(CXTextSpan("long"), 10, 0x55, &d);
        p.drawText(10, 80, "four", 4, &d, false);
        // No text follows: selecting the font is enough to make the job re-encode it, and Symbol
        // gets an encoding of its own.
        p.setFont(CXTextSpan("symbol"), 10, 0x55, &e);
    });
    EXPECT_EQ(job.find("/_Helvetica-Bold /Helvetica-Bold RE"),
              job.rfind("/_Helvetica-Bold /Helvetica-Bold RE"))
        << "a font is re-encoded once a job";
    EXPECT_NE(job.find("symbolencoding /_Symbol /Symbol RE"), std::string::npos);
    EXPECT_NE(job.find("10 /_Helvetica setFont"), std::string::npos) << "the odd name";
    EXPECT_EQ(job.find("NNNN"), std::string::npos) << "a name too long for the interpreter";
    EXPECT_EQ(ghostscript("txtwrite", "text.txt"), 0) << gsOutput;
    const std::string printed = readFile(dir + "/text.txt");
    for (const char *word : {"one", "two", "three", "four"})
        EXPECT_NE(printed.find(word), std::string::npos) << word << " in " << printed;
}

// A count byte holds the length minus one; with the 80 bit set that many separate bytes follow,
// without it one byte to repeat. So 5 5 5 7 is 02 05, three fives, then 80 07, a lone seven.
TEST_F(Printer, RunLengthRows) {
    const struct Case {
        std::vector<uint8_t> row;
        const char *coded;
    } cases[] = {
        {{5, 5, 5, 7}, "02058007"},
        {{1, 2, 3}, "8101028003"},
        {{9}, "8009"},
        {{4, 4}, "0104"},
        {{1, 2, 2, 3}, "8001010280 03"},
    };
    // Spaces in the expected strings are for reading only and are removed before comparing.
    for (const Case &c : cases) {
        std::string want;
        for (const char *p = c.coded; *p; ++p)
            if (*p != ' ') want += *p;
        EXPECT_EQ(CXPrinterDC::runLengthRow(c.row.data(), c.row.size()), want);
    }
    std::vector<uint8_t> sixes(300, 6);
    // A run count ends at 7F, which is 128 bytes, so 300 sixes take three runs: 128 + 128 + 44,
    // the last written as 2B.
    EXPECT_EQ(CXPrinterDC::runLengthRow(sixes.data(), sixes.size()), "7F067F06" "2B06");
}

// The colour-mapped image goes through the prolog's run-length decoder: a
// wrong decoder shows as misplaced or missing colour.
TEST_F(Printer, ImagesPrintTheirPixels) {
    ImageDisplay display;
    screen = &display;
    // A block of 20 x 10 in the corner, then columns repeating every three. The pattern differs in
    // both directions, so a shifted, flipped or badly decoded image changes at least one checked
    // pixel.
    display.pixelAt = [](int x, int y) { return uint8_t(x < 20 && y < 10 ? 200 : x % 3); };
    display.colourOf = [](uint32_t p) {
        return p == 200 ? colourOf(255, 0, 0) : p == 1 ? colourOf(0, 0, 255) : colourOf(255, 255, 255);
    };
    const std::string job = printCard(100, 100, [](CXPrinterDC &p) {
        p.drawImage(0, 9, 0, 0, 40, 30, 30, 40, 0, 3);
    });
    EXPECT_NE(job.find("rlecmapimage"), std::string::npos);
    Page page = render();
    expectColour(page, 72 + 30 + 10, 72 + 40 + 5, {255, 0, 0});
    expectColour(page, 72 + 30 + 24, 72 + 40 + 20, {255, 255, 255});
    expectColour(page, 72 + 30 + 1, 72 + 40 + 20, {0, 0, 255});
    // Five points below the image, which is 30 high. Column 10 would be blue if rows ran on, as 10
    // % 3 is 1.
    expectColour(page, 72 + 30 + 10, 72 + 40 + 35, {255, 255, 255});

    // In black and white a 7 x 5 image prints as 6 x 4, dark pixels as 0.
    printer.setColors(false);
    display.pixelAt = [](int x, int) { return uint8_t(x < 3 ? 200 : 1); };
    display.colourOf = [](uint32_t p) { return p == 200 ? colourOf(0, 0, 0) : colourOf(255, 255, 255); };
    const std::string gray = printCard(100, 100, [](CXPrinterDC &p) {
        p.drawImage(0, 9, 0, 0, 7, 5, 10, 10, 0, 3);
    });
    // Width, height and bits a pixel: the seventh column and fifth row are dropped. At 4 bits each
    // hex digit is one pixel, so three dark and three light ones make the row 000FFF.
    EXPECT_NE(gray.find("/tmp 6 string def\n6 4 4\n"), std::string::npos) << gray;
    EXPECT_NE(gray.find("false 1\ncolorimage\n000FFF000FFF000FFF000FFF\n"), std::string::npos);
    page = render();
    expectColour(page, 72 + 11, 72 + 12, {0, 0, 0});
    expectColour(page, 72 + 14, 72 + 12, {255, 255, 255});

    // A masked image prints its own pixels, inside the mask only: a ring
    // here, whose hole and outside keep the card's red.  A source area
    // starts where the image's drawing asks; a pixmap is drawn scaled into
    // its rectangle.
    printer.setColors(true);
    // Every picture pixel is the same green, so a hole in the result can come only from the mask.
    display.pixelAt = [](int, int) { return uint8_t(200); };
    display.maskDrawable = 5;
    display.maskAt = [](int x, int y) { return uint8_t(x >= 3 && x < 7 && y >= 3 && y < 7 ? 0 : 1); };
    display.colourOf = [](uint32_t p) { return p == 200 ? colourOf(0, 128, 0) : colourOf(255, 255, 255); };
    const std::string masked = printCard(100, 100, [](CXPrinterDC &p) {
        p.setForeground(colourOf(255, 0, 0));
        p.fillRect(rectOf(0, 0, 100, 40));
        p.drawImage(5, 9, 0, 0, 10, 10, 20, 10, 1, 3);
        p.drawImage(5, 9, 5, 5, 5, 5, 60, 10, 1, 3);
        p.drawPixmap(9, rectOf(40, 40, 40, 20), 10, 10);
    });
    // The matrix takes card coordinates to image ones, with y counted from the card's bottom. The
    // picture's left edge, 20, maps to column 20 - 20 = 0, and its top, 100 - 10 = 90, to row 90 -
    // 90 = 0.
    EXPECT_NE(masked.find("10 10 8\n[ 1 0 0 -1 -20 90 ]\n"), std::string::npos) << masked;
    page = render();
    expectColour(page, 72 + 21, 72 + 11, {0, 128, 0});
    expectColour(page, 72 + 28, 72 + 18, {0, 128, 0});
    expectColour(page, 72 + 25, 72 + 15, {255, 0, 0});
    expectColour(page, 72 + 18, 72 + 15, {255, 0, 0});
    expectColour(page, 72 + 31, 72 + 15, {255, 0, 0});
    // The second starts at 5,5 of the picture: its top left 2 x 2 pixels
    // are the hole's, the rest the ring.
    expectColour(page, 72 + 60, 72 + 10, {255, 0, 0});
    // Card point 63,13 is 3,3 inside the drawn area and so 8,8 of the picture, which is ring. If
    // the source offset were ignored it would be 3,3, part of the hole.
    expectColour(page, 72 + 63, 72 + 13, {0, 128, 0});
    // The 10 x 10 pixmap is stretched to 40 x 20 and ends at 80,60. This point is painted only if
    // the scaling happened; the next lies just below the rectangle.
    expectColour(page, 72 + 78, 72 + 58, {0, 128, 0});
    expectColour(page, 72 + 78, 72 + 62, {255, 255, 255});

    // A mask with no pixel set prints nothing, and leaves the state as it
    // was for what follows.
    display.maskAt = [](int, int) { return uint8_t(0); };
    const std::string empty = printCard(100, 100, [](CXPrinterDC &p) {
        p.drawImage(5, 9, 0, 0, 10, 10, 20, 10, 1, 3);
        p.setForeground(colourOf(0, 0, 255));
        p.fillRect(rectOf(0, 50, 100, 10));
    });
    // An empty line right after the operator would mean an image without data, which would leave
    // the decoder to read the following commands as pixels.
    EXPECT_EQ(empty.find("rlecmapimage\n\n"), std::string::npos) << empty;
    page = render();
    expectColour(page, 72 + 25, 72 + 15, {255, 255, 255});
    expectColour(page, 72 + 25, 72 + 55, {0, 0, 255});
}

// Without a display the pixmaps hold nothing, so pictures come by their
// colours: placed where asked, only inside their mask (the card shows
// through the hole and around it), dark and light in black and white.
TEST_F(Printer, WithoutADisplayPicturesPrintByTheirColours) {
    // noUiMode is global, so it is put back at the end. The checks in between do not return early
    // on failure, so the restoring line is still reached.
    const bool savedNoUi = noUiMode;
    noUiMode = false;
    EXPECT_FALSE(printer.wantsPictureColours()) << "with a display, pictures come from their pixmaps";
    noUiMode = true;
    EXPECT_TRUE(printer.wantsPictureColours());
    // 10 x 10, yellow on the left, blue on the right; a ring mask whose
    // hole is 3..6 each way.
    std::vector<uint32_t> rgb(100);
    // One bit a pixel, highest bit first, each row padded to whole bytes: ten pixels need two. Row
    // 0 becomes FF C0, and row 3, with the hole at 3 to 6, becomes E1 C0.
    std::vector<uint8_t> ring(2 * 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            rgb[size_t(y * 10 + x)] = x < 5 ? 0xffff00 : 0x0000ff;
            if (!(x >= 3 && x < 7 && y >= 3 && y < 7)) ring[size_t(y * 2 + x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    CXPictureColours masked;
    // The structure only points at the two vectors, so they have to stay alive and unchanged in
    // size until the last picture is drawn.
    masked.rgb = rgb.data();
    masked.mask = ring.data();
    masked.maskBytesPerLine = 2;
    masked.width = masked.height = 10;
    CXPictureColours plain = masked;
    // Without a mask the whole picture is painted. Point 65,15 is 5,5 of this copy, inside the
    // hole of the masked one, and has to be blue instead of the card's black.
    plain.mask = nullptr;
    const Rgb yellow{255, 255, 0}, blue{0, 0, 255}, black{0, 0, 0}, white{255, 255, 255};
    struct Case {
        bool colours;
        int x, y;  // on the card
        Rgb want;
    } cases[] = {
        {true, 21, 11, yellow}, {true, 28, 18, blue}, {true, 25, 15, black},  // the hole
        {true, 31, 15, black},                                                  // beside it
        {true, 65, 15, blue},                                                   // unmasked, the hole painted
        {false, 21, 11, white}, {false, 28, 18, black}, {false, 25, 15, black},
        {false, 62, 15, white},
    };
    for (bool colours : {true, false}) {
        SCOPED_TRACE(colours);
        printer.setColors(colours);
        printCard(100, 100, [&](CXPrinterDC &p) {
            p.setForeground(colourOf(0, 0, 0));
            p.fillRect(rectOf(0, 0, 100, 40));
            p.drawPicture(masked, 20, 10);
            p.drawPicture(plain, 60, 10);
        });
        const Page page = render();
        // The same card is printed in both modes, and each pass takes only its own rows of the
        // table. In black and white yellow counts as light and blue as dark.
        for (const Case &c : cases)
            if (c.colours == colours) expectColour(page, 72 + c.x, 72 + c.y, c.want);
    }
    noUiMode = savedNoUi;
}

TEST_F(Printer, EpsDrawsInsideItsOwnState) {
    // The picture sets its own colour and ends with showpage, as such files often do. Neither may
    // reach the card: the page must not be finished early, and later drawing keeps its own colour.
    const char eps[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                       "1 0 0 setrgbcolor 0 0 10 10 rectfill showpage\n";
    printCard(100, 100, [&](CXPrinterDC &p) {
        // 20,50 is the picture's lower left corner and 2,2 its scale, so its 10 x 10 box covers 20
        // to 40 across and 30 to 50 down. The check at 30,40 is its centre.
        p.drawEps(20, 50, 0, 2, 2, 0, 0, CXTextSpan(), "", 0, eps, uint32_t(sizeof eps - 1),
                  CXTextSpan(), 0, 0, nullptr, rectOf(0, 0, 0, 0));
        p.setForeground(colourOf(0, 0, 255));
        p.fillRect(rectOf(80, 80, 10, 10));
    });
    // Only page 1 is read, so finding the blue square there also shows that the picture's showpage
    // did not split the card over two pages.
    const Page page = render();
    expectColour(page, 72 + 30, 72 + 40, {255, 0, 0});
    expectColour(page, 72 + 85, 72 + 85, {0, 0, 255});
}

// Each card is filled black, so the bounding box of a page is the union of
// the cards placed on it.
TEST_F(Printer, CardsAreLaidOutOnPages) {
    struct Size {
        int w, h;
    };
    // With the default margins of 72 the first card's top left is at 72,720. Two cards 300 high
    // with a gutter of 36 between them end at 720 - 300 - 36 - 300 = 84, and the third needs a new
    // page. By columns, the third 200 x 300 card goes beside them and ends at 72 + 200 + 36 + 200
    // = 508.
    const struct Case {
        const char *what;
        std::function<void(CXPrinterDC &)> settings;
        std::vector<Size> cards;
        std::vector<std::vector<int>> pages; // bounding box of each page
    } cases[] = {
        {"the third 400x300 needs a page", [](CXPrinterDC &) {}, {{400, 300}, {400, 300}, {400, 300}},
         {{72, 84, 472, 720}, {72, 420, 472, 720}}},
        {"the largest card of a new page is its first card", [](CXPrinterDC &) {},
         {{400, 600}, {400, 600}, {400, 100}},
         {{72, 120, 472, 720}, {72, 120, 472, 720}, {72, 620, 472, 720}}},
        {"a card too wide starts at the top of its empty page, the next one a row",
         [](CXPrinterDC &) {}, {{500, 300}, {500, 300}, {500, 300}},
         {{72, 84, 572, 720}, {72, 420, 572, 720}}},
        {"a card too tall for the page", [](CXPrinterDC &) {}, {{100, 700}, {400, 100}},
         {{72, 20, 172, 720}, {72, 620, 472, 720}}},
        {"columns first", [](CXPrinterDC &p) { p.setRowsFirst(false); },
         {{200, 300}, {200, 300}, {200, 300}}, {{72, 84, 508, 720}}},
        {"rotated", [](CXPrinterDC &p) { p.setRotated(true); }, {{400, 300}}, {{72, 72, 372, 472}}},
        {"half scale", [](CXPrinterDC &p) { EXPECT_TRUE(p.setScale(0.5)); }, {{400, 300}},
         {{72, 570, 272, 720}}},
        {"margins and gutters", [](CXPrinterDC &p) {
             // Left comes first and top second: the cards start at 10 and at 792 - 20 = 772. The
             // horizontal gutter of 5 puts the second card at 115 to 215.
             EXPECT_TRUE(p.setMargins(10, 20, 30, 40));
             EXPECT_TRUE(p.setGutters(5, 7));
         }, {{100, 100}, {100, 100}}, {{10, 672, 215, 772}}},
        {"an explicit place stays until reset", [](CXPrinterDC &p) {
             // The 100 x 100 source is enlarged to 200 x 200 at 50,60 from the page's top left,
             // giving 50, 792 - 260 = 532, 250 and 792 - 60 = 732. Both cards land there, so the
             // page has one box.
             p.setCardPlacement(rectOf(0, 0, 100, 100), rectOf(50, 60, 200, 200));
         }, {{100, 100}, {100, 100}}, {{50, 532, 250, 732}}},
    };
    for (const Case &c : cases) {
        // Settings outlast a job, so each case starts from the defaults. The print command has to
        // survive this reset, because boxes reads the file it copies.
        printer.resetSettings();
        c.settings(printer);
        ASSERT_TRUE(printer.beginPrinting());
        for (const Size &card : c.cards) {
            printer.beginCard(rectOf(0, 0, card.w, card.h));
            printer.setForeground(colourOf(0, 0, 0));
            printer.fillRect(rectOf(0, 0, card.w, card.h));
            printer.endCard();
        }
        ASSERT_TRUE(printer.endPrinting(true));
        EXPECT_EQ(boxes(), c.pages) << c.what;
    }
}

TEST_F(Printer, SettingsOutOfRangeAreRefused) {
    // A copy, while the later one is a reference to the printer's own settings. Two references
    // would compare the settings with themselves.
    const CXPrintSettings before = printer.getSettings();
    EXPECT_FALSE(printer.setPaperSize(-1, 792));
    EXPECT_FALSE(printer.setPaperSize(612, 65536));
    EXPECT_FALSE(printer.setPaperSize(0, 792));
    EXPECT_FALSE(printer.setMargins(-1, 0, 0, 0));
    EXPECT_FALSE(printer.setMargins(0, 0, 0, 70000));
    EXPECT_FALSE(printer.setGutters(0, -5));
    // NaN needs its own refusal because it fails every ordered comparison, so a test for zero or
    // less would let it through; infinity likewise passes such a test.
    for (double scale : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(printer.setScale(scale));
    const CXPrintSettings &after = printer.getSettings();
    EXPECT_EQ(after.paperWidth, before.paperWidth);
    EXPECT_EQ(after.paperHeight, before.paperHeight);
    EXPECT_EQ(after.bottomMargin, before.bottomMargin);
    EXPECT_EQ(after.verticalGutter, before.verticalGutter);
    EXPECT_EQ(after.scale, before.scale);
    // Of these conversions only %s is accepted, once or several times; another letter or a percent
    // sign at the very end is refused.
    EXPECT_FALSE(printer.setPrintCommand("lpr %d"));
    EXPECT_FALSE(printer.setPrintCommand("lpr %"));
    EXPECT_TRUE(printer.setPrintCommand("lpr %s %s"));
}

TEST_F(Printer, PrintCommandGetsTheFileName) {
    const struct Case {
        const char *command;
        const char *line;
    } cases[] = {
        {"lpr %s", "lpr F"},
        {"lpr %s %s", "lpr F F"},
        {"a %% b %%s", "a % b %s"},
        {"lpr", "lpr"},
        {"%s%s%%", "FF%"},
    };
    // The command is scanned once from left to right: %% yields a percent sign and uses up both
    // characters, so %%s gives a literal %s. A command without %s is left as it is, with no name
    // added.
    for (const Case &c : cases) EXPECT_EQ(CXPrinterDC::formatCommand(c.command, "F"), c.line);
}

// Only the outermost end of nested jobs hands the one document over.
TEST_F(Printer, NestedJobsMakeOneDocument) {
    ASSERT_TRUE(printer.beginPrinting());
    ASSERT_TRUE(printer.beginPrinting());
    printer.beginCard(rectOf(0, 0, 100, 100));
    printer.endCard();
    // The inner end only lowers the depth, and nothing has been copied yet. The outer one prints
    // although it too passes false.
    EXPECT_TRUE(printer.endPrinting(false));
    EXPECT_EQ(printer.jobDepth(), 1u);
    EXPECT_TRUE(readFile(dir + "/job.ps").empty());
    printer.beginCard(rectOf(0, 0, 100, 100));
    printer.endCard();
    EXPECT_TRUE(printer.endPrinting(false));
    EXPECT_EQ(printer.jobDepth(), 0u);
    // Both cards are on one page of one document, although the second was drawn after the inner
    // job ended.
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(printer.endPrinting(true)) << "no job open";
}

// Commands run through a shell, and any exit status but 0 makes endPrinting report failure. Those
// that echo their file's name let the test check that the file is deleted whether or not printing
// succeeded.
TEST_F(Printer, FailingCommandsAreReportedAndTheFileStillGoes) {
    const struct Case {
        std::string command;
        bool printed;
    } cases[] = {
        {"cat %s > '" + dir + "/shell.ps'; echo %s > '" + dir + "/name'", true},
        {"echo %s > '" + dir + "/name'; exit 3", false},
        {"/no/such/program %s", false},
        {"false", false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(printer.setPrintCommand(c.command));
        // Otherwise a command that writes no name would be judged by the name left from the case
        // before.
        std::remove((dir + "/name").c_str());
        ASSERT_TRUE(printer.beginPrinting());
        EXPECT_EQ(printer.endPrinting(true), c.printed) << c.command;
        std::string name = readFile(dir + "/name");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        // Empty for the commands that never ran an echo; they are checked by their result alone.
        if (!name.empty()) {
            EXPECT_NE(access(name.c_str(), F_OK), 0) << "deleted: " << name;
        }
    }
    // The copy made by the first command ends properly, so the document was complete before the
    // command started and was deleted only afterwards. No card is needed for that.
    EXPECT_NE(readFile(dir + "/shell.ps").find("%%EOF"), std::string::npos);
}

// Answers that the abort key is down whenever it is asked, so a job fails at the first point where
// the printer looks.
class AbortingDisplay : public CXUIDC {
public:
    bool checkAbortKey() override { return true; }
};

TEST_F(Printer, AnAbortedJobIsNotPrinted) {
    AbortingDisplay display;
    screen = &display;
    ASSERT_TRUE(printer.beginPrinting());
    printer.beginCard(rectOf(0, 0, 100, 100));
    printer.setClip(rectOf(0, 0, 10, 10));
    EXPECT_TRUE(printer.jobFailed());
    // After the abort the closing calls still have to be accepted in their usual order and bring
    // the depth back to 0, so callers need no separate way out.
    printer.clearClip();
    printer.endCard();
    printer.endPrinting(true);
    EXPECT_TRUE(readFile(dir + "/job.ps").empty());
    EXPECT_EQ(printer.jobDepth(), 0u);
}

TEST_F(Printer, SecureModeRefusesJobs) {
    secureMode = true;
    // A refused start opens no job, so no endPrinting may be owed for it. EXPECT lets the test go
    // on to clear the global flag even on failure, which would otherwise affect later tests.
    EXPECT_FALSE(printer.beginPrinting());
    secureMode = false;
    EXPECT_EQ(printer.jobDepth(), 0u);
}

} // namespace
