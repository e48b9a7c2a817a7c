// The XBM reader against xbmtopbm on files pbmtoxbm writes (both forms), and
// a table of hand-written and damaged files.
#include "CXXbmReader.h"

#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the XBM reader on files that pbmtoxbm writes, with xbmtopbm's reading as the reference,
// and on small texts written here. Beyond the bits, the tests pin down the picture's name, its hot
// spot and the clear padding at the end of a row. In the first test one pipeline makes both the
// file and its reference, so the two describe the same picture.
bool readText(const std::string &text, CXXbmPicture &out, std::string &error) {
    return readXBM(reinterpret_cast<const uint8_t *>(text.data()), text.size(), out, error);
}

}  // namespace

TEST(XbmReader, MatchesXbmtopbm) {
    if (std::system("command -v pbmtoxbm >/dev/null && command -v xbmtopbm >/dev/null") != 0)
        GTEST_SKIP() << "netpbm not installed";
    CXTempDir dir("cxxbm");
    // The widths sit on either side of the unit boundaries: 8 fills one byte, 9 spills one bit
    // into a second, and 17 and 33 do the same past one and two 16-bit words, the unit of the X10
    // form.
    for (const char *form : {"", "-x10"})
        for (uint16_t w : {1, 7, 8, 9, 17, 33}) {
            SCOPED_TRACE(std::string(form) + " width " + std::to_string(w));
            ASSERT_TRUE(writeBytes(dir.path + "/in.ppm", ppmBytes(patternPicture(w, 6, 30))));
            // The picture is reduced to pure black and white before pbmtoxbm, and ref.ppm is
            // derived from t.xbm itself rather than from in.ppm. A difference below therefore
            // concerns the reading of the file, not the thresholding.
            ASSERT_EQ(runPipeline(dir.path, std::string("ppmtopgm in.ppm | pgmtopbm -threshold | pbmtoxbm ") + form +
                                                " > t.xbm && xbmtopbm t.xbm | ppmtoppm > ref.ppm"),
                      0)
                << readFile(dir.path + "/err");
            const CXWordImage ref = readReferencePpm(dir.path + "/ref.ppm");
            ASSERT_EQ(ref.width, w);
            CXXbmPicture p;
            std::string error;
            ASSERT_TRUE(readText(readFile(dir.path + "/t.xbm"), p, error)) << error;
            ASSERT_EQ(p.bits.width, w);
            ASSERT_EQ(p.bits.height, 6);
            // A set bit means black, which is the word 0 in the reference.
            for (uint32_t y = 0; y < 6; ++y)
                for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(p.bits.get(x, y), ref.at(x, y) == 0) << x << "," << y;
            // The expected hot spot is the middle of the picture, rounded down: width 33 gives 16,
            // and the height of 6 gives 3.
            EXPECT_EQ(p.xHot, w / 2);
            EXPECT_EQ(p.yHot, 3);
        }
}

TEST(XbmReader, HandWrittenFiles) {
    struct Case {
        const char *name;
        std::string text;
        bool read;
        std::string bits;  // the first row, "1" for black
        const char *ident;
        // Where the text gives no usable hot spot, these hold half the width and half the height,
        // rounded down.
        int32_t xHot, yHot;
    };
    // The lowest bit of a value is the leftmost pixel: 0x01 at width 3 reads "100", and the X10
    // word 0x0801 has bits 0 and 11 set, the two ends of a row of 12. In the first case the x hot
    // spot 2 is kept, but the y of -1 gives way to 4 / 2 = 2. The value 0x101 is refused in a char
    // array, although a short array may hold values that wide.
    const std::vector<Case> cases = {
        {"hot spot and name", "#define arrow_width 3\n#define arrow_height 4\n#define arrow_x_hot 2\n"
                              "#define arrow_y_hot -1\nstatic char arrow_bits[] = {\n 0x01, 0x02,0x04,0x07};\n",
         true, "100", "arrow", 2, 2},
        {"declaration and brace on two lines, bare hex", "#define a_width 9\n#define a_height 1\n"
                                                           "static unsigned char a_bits[] =\n{ ff 01 };",
         true, "111111111", "a", 4, 0},
        {"X10 words", "#define w_width 12\n#define w_height 1\nstatic short w_bits[] = { 0x0801 };", true,
         "100000000001", "w", 6, 0},
        {"padding bits beyond the width are dropped", "#define p_width 2\n#define p_height 1\nstatic char p_bits[] = {0xFF};",
         true, "11", "p", 1, 0},
        {"bits cut short", "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = { 0x01 };", false, "", "", 0, 0},
        {"a value wider than a byte", "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = { 0x101 };", false,
         "", "", 0, 0},
        {"no size", "static char a_bits[] = { 0x01 };", false, "", "", 0, 0},
        {"width 0", "#define a_width 0\n#define a_height 1\nstatic char a_bits[] = { 0x01 };", false, "", "", 0, 0},
        {"too large", "#define a_width 65535\n#define a_height 65535\nstatic char a_bits[] = {", false, "", "", 0, 0},
        {"negative height", "#define a_width 1\n#define a_height -4\nstatic char a_bits[] = {1};", false, "", "", 0, 0},
        {"not XBM", "hello\n#define a_width 1\n", false, "", "", 0, 0},
        {"a #define without a number", "#define a_width\n", false, "", "", 0, 0},
        {"a hot spot without an underscore", "#define hot 3\n#define a_width 1\n#define a_height 1\nstatic char a_bits[] = {1};",
         true, "1", "a", 0, 0},
        {"no bits", "#define a_width 1\n#define a_height 1\n", false, "", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXXbmPicture p;
        std::string error;
        ASSERT_EQ(readText(c.text, p, error), c.read) << error;
        if (!c.read) {
            EXPECT_NE(error, "");
            continue;
        }
        // The string takes in the full decoded width, so comparing it with the expected one checks
        // the width as well as the bits.
        std::string row;
        for (uint32_t x = 0; x < p.bits.width; ++x) row += p.bits.get(x, 0) ? '1' : '0';
        EXPECT_EQ(row, c.bits);
        EXPECT_EQ(p.name, c.ident);
        EXPECT_EQ(p.xHot, c.xHot);
        EXPECT_EQ(p.yHot, c.yHot);
        // Padding bits past the width stay clear.
        const uint32_t used = (p.bits.width + 7) / 8;
        // A width that is a multiple of 8 has no padding to check. Otherwise the spare bits are
        // the low ones of the last used byte: width 12 uses two bytes, and 0xFF >> 4 = 0x0F
        // selects the four spare bits of the second. The decoded rows thus keep the leftmost pixel
        // in the high bit, the reverse of the file's order.
        if (p.bits.width % 8) {
            EXPECT_EQ(p.bits.row(0)[used - 1] & (0xFF >> (p.bits.width % 8)), 0);
        }
    }
}
