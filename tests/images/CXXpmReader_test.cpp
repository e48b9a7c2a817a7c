// The XPM reader against xpmtoppm on files ppmtoxpm writes (one and two
// characters a pixel, names and hexadecimal values), and a table of
// hand-written and damaged files.
#include "CXXpmReader.h"

#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the XPM reader against xpmtoppm and against small texts, most of them assembled by the
// xpm helper from a sizes line, colour lines and pixel lines. The first test sends pictures
// through ppmtoxpm and expects them back unchanged, the second compares the mask made by the
// colour None with xpmtoppm's alpha output, and the table covers colour keys, value forms and
// damage.
bool readText(const std::string &text, CXXpmPicture &out, std::string &error) {
    return readXPM(reinterpret_cast<const uint8_t *>(text.data()), text.size(), out, error);
}

// A file with the given sizes line, colour lines and pixel lines.
std::string xpm(const std::string &sizes, const std::vector<std::string> &colours,
                const std::vector<std::string> &rows) {
    // The opening comment is what marks the text as XPM: the table's last case has the strings
    // without it and is refused. The parts go between the quotes as they are, so they must not
    // contain quotes or backslashes.
    std::string s = "/* XPM */\nstatic char *t[] = {\n/* sizes */\n\"" + sizes + "\",\n";
    for (const std::string &c : colours) s += "\"" + c + "\",\n";
    for (const std::string &r : rows) s += "\"" + r + "\",\n";
    return s + "};\n";
}

}  // namespace

TEST(XpmReader, MatchesXpmtoppm) {
    if (std::system("command -v ppmtoxpm >/dev/null && command -v xpmtoppm >/dev/null") != 0)
        GTEST_SKIP() << "netpbm not installed";
    CXTempDir dir("cxxpm");
    // A picture of named colours, then ones of many colours (two
    // characters a pixel) written as hexadecimal.
    CXWordImage named(3, 2);
    // Six pixels, row by row for width 3 and height 2, mixing colours that have common names with
    // ones such as 0x123456 that are likely to be written as numbers.
    named.pixels = {0xFF0000, 0x000000, 0x123456, 0x102030, 0xFFFFFF, 0x00FF00};
    struct Case {
        CXWordImage picture;
        const char *options;
    } cases[] = {{named, ""}, {patternPicture(21, 5, 40), "-hexonly"}, {patternPicture(40, 9, 250), "-hexonly"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + " " + c.options);
        ASSERT_TRUE(writeBytes(dir.path + "/in.ppm", ppmBytes(c.picture)));
        ASSERT_EQ(runPipeline(dir.path, std::string("ppmtoxpm ") + c.options +
                                            " in.ppm > t.xpm && xpmtoppm t.xpm | ppmtoppm > ref.ppm"),
                  0)
            << readFile(dir.path + "/err");
        const CXWordImage ref = readReferencePpm(dir.path + "/ref.ppm");
        CXXpmPicture p;
        std::string error;
        ASSERT_TRUE(readText(readFile(dir.path + "/t.xpm"), p, error)) << error;
        // No pixel is transparent in these files, so a mask here would mean that a colour was
        // taken for None.
        EXPECT_FALSE(p.hasMask);
        EXPECT_EQ(p.colours.width, ref.width);
        // Matching xpmtoppm shows that the file was read as netpbm reads it. The next check,
        // against the picture written, shows that the round trip lost nothing.
        EXPECT_EQ(p.colours.pixels, ref.pixels);
        EXPECT_EQ(p.colours.pixels, c.picture.pixels);
    }
}

// None against xpmtoppm's alpha output.
TEST(XpmReader, NoneMakesTheMask) {
    if (std::system("command -v xpmtoppm >/dev/null") != 0) GTEST_SKIP() << "netpbm not installed";
    CXTempDir dir("cxxpm");
    // A checkerboard of transparent a and green b: the shown pixels are the middle one of the
    // first row and the outer two of the second.
    const std::string text = xpm("3 2 2 1", {"a c None", "b c #00FF00"}, {"aba", "bab"});
    ASSERT_TRUE(writeBytes(dir.path + "/t.xpm", text));
    // Only the alpha picture matters here, so the colour output is thrown away. ppmtoppm then
    // turns the bitmap into the one form that readReferencePpm is given in these tests.
    ASSERT_EQ(runPipeline(dir.path, "xpmtoppm -alphaout=alpha.pbm t.xpm > /dev/null && "
                                    "ppmtoppm < alpha.pbm > alpha.ppm"),
              0)
        << readFile(dir.path + "/err");
    const CXWordImage alpha = readReferencePpm(dir.path + "/alpha.ppm");
    CXXpmPicture p;
    std::string error;
    ASSERT_TRUE(readText(text, p, error)) << error;
    ASSERT_TRUE(p.hasMask);
    // Guards the loop below, which would index an empty reference if it could not be read.
    ASSERT_EQ(alpha.pixels.size(), 6u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(p.mask.get(x, y), alpha.at(x, y) != 0) << x << "," << y;
            // A hidden pixel must also have the colour word 0, not a leftover value.
            EXPECT_EQ(p.colours.at(x, y), p.mask.get(x, y) ? 0x00FF00u : 0u);
        }
}

TEST(XpmReader, HandWrittenFiles) {
    struct Case {
        const char *name;
        std::string text;
        bool read;
        std::vector<uint32_t> pixels;
    };
    // The sizes line gives width, height, number of colours and characters per pixel. In #F80 each
    // digit is doubled to give FF8800, while #123456789ABC keeps the high byte of each 16-bit
    // channel, giving 12, 56 and 9A. With two characters a pixel, "aabb" and "aa" join into the
    // codes aa, bb, aa. In "s c c #00FF00" the first c is the value of s and the second is the
    // colour key. The g4 case also holds a white m, so g4 ranks above m.
    const std::vector<Case> cases = {
        {"c ranks above m", xpm("1 1 1 1", {"a m white c #FF0000"}, {"a"}), true, {0xFF0000}},
        {"m when there is no c", xpm("1 1 1 1", {"a s sym m #000000"}, {"a"}), true, {0}},
        {"g4 when there is no c or g", xpm("1 1 1 1", {"a m white g4 #0000FF"}, {"a"}), true, {0x0000FF}},
        {"a word right after a key is its value", xpm("1 1 1 1", {"a s c c #00FF00"}, {"a"}), true, {0x00FF00}},
        {"#RGB and #RRRRGGGGBBBB", xpm("2 1 2 1", {"a c #F80", "b c #123456789ABC"}, {"ab"}), true,
         {0xFF8800, 0x12569A}},
        {"a pixel line split over two strings", xpm("3 1 2 2", {"aa c #FF0000", "bb c #0000FF"}, {"aabb", "aa"}), true,
         {0xFF0000, 0x0000FF, 0xFF0000}},
        {"codes missing from the list are pixel 0", xpm("2 1 1 1", {"a c #FFFFFF"}, {"az"}), true, {0xFFFFFF, 0}},
        {"comments between the strings", "/* XPM */ /* \"not a string\" */ \"1 1 1 1\" /* x */ \"a c red\" \"a\"",
         true, {0xFF0000}},
        {"only s", xpm("1 1 1 1", {"a s sym"}, {"a"}), false, {}},
        {"value before a key", xpm("1 1 1 1", {"a #FF0000 c"}, {"a"}), false, {}},
        {"an unknown colour name", xpm("1 1 1 1", {"a c NoSuchColour"}, {"a"}), false, {}},
        {"a bad hexadecimal value", xpm("1 1 1 1", {"a c #12345"}, {"a"}), false, {}},
        {"width 0", xpm("0 1 1 1", {"a c red"}, {"a"}), false, {}},
        {"too large", xpm("65535 65535 1 1", {"a c red"}, {"a"}), false, {}},
        {"more colours than strings", xpm("1 1 5 1", {"a c red"}, {"a"}), false, {}},
        {"pixels cut short", xpm("2 2 1 1", {"a c red"}, {"aa", "a"}), false, {}},
        {"sizes not numbers", xpm("one 1 1 1", {"a c red"}, {"a"}), false, {}},
        {"a string not closed", "/* XPM */ \"1 1 1 1\", \"a c red", false, {}},
        {"a comment not closed", "/* XPM */ \"1 1 1 1\" /* ", false, {}},
        {"empty", "", false, {}},
        {"not XPM", "static char *t[] = {\"1 1 1 1\", \"a c red\", \"a\"};", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXXpmPicture p;
        std::string error;
        ASSERT_EQ(readText(c.text, p, error), c.read) << error;
        if (!c.read) {
            EXPECT_NE(error, "");
            continue;
        }
        // The whole vector is compared, so a wrong number of pixels fails as well as a wrong
        // colour.
        EXPECT_EQ(p.colours.pixels, c.pixels);
        // This matters most for the code missing from the list: its pixel is 0 but still shown,
        // not transparent.
        EXPECT_FALSE(p.hasMask);
    }
}
