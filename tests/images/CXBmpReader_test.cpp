// The BMP reader against bmptopnm on files ppmtobmp writes at every depth in
// both header kinds, and a table of hand-made and damaged files.
#include "CXBmpReader.h"

#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Writes the low byte first, as BMP stores its numbers. Past the fourth byte it writes 0 instead
// of shifting, because shifting a 32-bit value by 32 or more is undefined; that lets put(s, 0, 12)
// fill three header fields at once.
void put(std::string &s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char(i < 4 ? (v >> (8 * i)) & 0xFF : 0);
}

// A Windows BMP: 14-byte file header, 40-byte info header, the table (blue,
// green, red, 0 per entry) and the rows as given.
struct BmpSpec {
    // The defaults describe an acceptable header, so a case sets just the fields it is about. Both
    // sizes are signed: a negative height marks rows stored from the top, and a negative width has
    // to be refused.
    int32_t width = 1, height = 1;
    uint16_t bits = 24, planes = 1, xHot = 0, yHot = 0;
    uint32_t compression = 0, colorsUsed = 0;
    std::vector<uint32_t> table;
    std::string rows;
    // Added to the pixel data offset in the header without moving any bytes, so the offset can
    // disagree with where the table ends.
    int32_t offsetDelta = 0;
};

// Fields go out in file order and nothing is checked, so a spec can describe a broken file. The
// file size, image size and resolution fields stay 0, and the readable cases must be accepted all
// the same.
std::string makeBmp(const BmpSpec &b) {
    std::string s = "BM";
    put(s, 0, 4);
    put(s, b.xHot, 2);
    put(s, b.yHot, 2);
    // 54 is the 14-byte file header plus the 40-byte info header. Two table entries put the pixels
    // at 54 + 8 = 62.
    put(s, uint32_t(54 + 4 * b.table.size() + b.offsetDelta), 4);
    put(s, 40, 4);
    put(s, uint32_t(b.width), 4);
    put(s, uint32_t(b.height), 4);
    put(s, b.planes, 2);
    put(s, b.bits, 2);
    put(s, b.compression, 4);
    put(s, 0, 12);
    put(s, b.colorsUsed, 4);
    put(s, 0, 4);
    for (uint32_t c : b.table) put(s, c, 4);  // 0x00RRGGBB little-endian is blue, green, red, 0
    return s + b.rows;
}

bool readBytes(const std::string &bytes, CXBmpPicture &out, std::string &error) {
    return readBMP(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out, error);
}

// Builds the string byte by byte because the data is full of zeros, and a string made from a plain
// literal would end at the first one.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += char(v);
    return s;
}

}  // namespace

// ppmtobmp's files at each depth, Windows and OS/2 headers, read as bmptopnm
// reads them.
TEST(BmpReader, MatchesBmptopnm) {
    if (std::system("command -v ppmtobmp >/dev/null && command -v bmptopnm >/dev/null") != 0)
        GTEST_SKIP() << "netpbm not installed";
    struct Case {
        const char *options;
        uint32_t colours;  // in the picture
    } cases[] = {
        {"-bpp=1 -windows", 2}, {"-bpp=4 -windows", 16}, {"-bpp=8 -windows", 200}, {"-bpp=24 -windows", 1000},
        {"-bpp=1 -os2", 2},     {"-bpp=4 -os2", 9},      {"-bpp=8 -os2", 256},     {"-bpp=24 -os2", 500},
    };
    CXTempDir dir("cxbmp");
    // The widths sit around the 4-byte row padding. At 1 bit, 31 pixels fit in 4 bytes while 33
    // need 5, padded to 8; at 24 bits, width 1 takes 3 bytes padded to 4 and width 3 takes 9
    // padded to 12.
    for (const Case &c : cases)
        for (uint16_t w : {1, 3, 31, 33}) {
            SCOPED_TRACE(std::string(c.options) + " width " + std::to_string(w));
            ASSERT_TRUE(writeBytes(dir.path + "/in.ppm", ppmBytes(patternPicture(w, 5, c.colours))));
            // bmptopnm may choose a bitmap or greymap for simple pictures; ppmtoppm turns either
            // into a PPM, so one reader serves for every reference.
            ASSERT_EQ(runPipeline(dir.path, std::string("ppmtobmp ") + c.options +
                                                " in.ppm > t.bmp && bmptopnm t.bmp | ppmtoppm > ref.ppm"),
                      0)
                << readFile(dir.path + "/err");
            const CXWordImage ref = readReferencePpm(dir.path + "/ref.ppm");
            CXBmpPicture p;
            std::string error;
            ASSERT_TRUE(readBytes(readFile(dir.path + "/t.bmp"), p, error)) << error;
            ASSERT_EQ(p.colours.width, ref.width);
            ASSERT_EQ(p.colours.height, ref.height);
            EXPECT_EQ(p.colours.pixels, ref.pixels);
        }
}

TEST(BmpReader, HandMadeFiles) {
    const uint32_t B = 0, W = 0xFFFFFF;
    struct Case {
        const char *name;
        BmpSpec spec;
        // When false, the size and pixels below are placeholders: the loop moves on before
        // comparing them.
        bool read;
        uint16_t width, height;
        std::vector<uint32_t> pixels;  // rows from the top
    };
    auto spec = [](int32_t w, int32_t h, uint16_t bits, std::vector<uint32_t> table, std::string rows) {
        BmpSpec s;
        s.width = w;
        s.height = h;
        s.bits = bits;
        s.table = std::move(table);
        s.rows = std::move(rows);
        return s;
    };
    BmpSpec hot = spec(1, 1, 24, {}, bytesOf({1, 2, 3, 0}));
    hot.xHot = 7;
    hot.yHot = 9;
    // The offset says 58 while the table ends at 54. Eight bytes follow, enough for the 4-byte gap
    // and the 4-byte row, so the file is not short and the gap alone is the reason to refuse it.
    BmpSpec gap = spec(1, 1, 24, {}, bytesOf({0, 0, 0, 0, 0, 0, 0, 0}));
    gap.offsetDelta = 4;
    BmpSpec rle = spec(1, 1, 8, std::vector<uint32_t>(256, 0), bytesOf({0, 0, 0, 0}));
    rle.compression = 1;
    BmpSpec planes = spec(1, 1, 24, {}, bytesOf({0, 0, 0, 0}));
    planes.planes = 2;
    // Index 1 picks the second entry, 0x00FF00. Index 9 lies past the two entries and must give 0
    // rather than read beyond the table.
    BmpSpec shortTable = spec(2, 1, 8, {0xFF0000, 0x00FF00}, bytesOf({1, 9, 0, 0}));
    shortTable.colorsUsed = 2;
    BmpSpec bigTable = spec(1, 1, 8, std::vector<uint32_t>(257, 0), bytesOf({0, 0, 0, 0}));
    bigTable.colorsUsed = 257;
    // In the 1-bit cases 0xA0 is 10100000, so the three pixels have indices 1, 0, 1. In the 4-bit
    // case 0x2F gives indices 2 and 15, whose entries are 3 and 16. At 16 bits 0x7FFF has all
    // three 5-bit parts at 31, which must widen to 255. For 40000 x 40000 at 24 bits, 120000 bytes
    // a row makes 4.8 billion bytes, which would wrap in 32-bit arithmetic.
    const std::vector<Case> cases = {
        {"1 bit, table black then white: set bits white", spec(3, 1, 1, {B, W}, bytesOf({0xA0, 0, 0, 0})), true, 3, 1,
         {W, B, W}},
        {"1 bit, table white then black: set bits black", spec(3, 1, 1, {W, B}, bytesOf({0xA0, 0, 0, 0})), true, 3, 1,
         {B, W, B}},
        {"24 bits of width 1 pad rows to 4 bytes, bottom row first",
         spec(1, 2, 24, {}, bytesOf({1, 2, 3, 0, 4, 5, 6, 0})), true, 1, 2, {0x060504, 0x030201}},
        {"negative height: top row first", spec(1, -2, 24, {}, bytesOf({1, 2, 3, 0, 4, 5, 6, 0})), true, 1, 2,
         {0x030201, 0x060504}},
        {"4 bits, high nibble first", spec(2, 1, 4, std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                            bytesOf({0x2F, 0, 0, 0})),
         true, 2, 1, {3, 16}},
        {"16 bits are 5-5-5 colours", spec(2, 1, 16, {}, bytesOf({0xFF, 0x7F, 0x1F, 0x00})), true, 2, 1,
         {0xFFFFFF, 0x0000FF}},
        {"32 bits are blue, green, red and a dropped byte", spec(1, 1, 32, {}, bytesOf({1, 2, 3, 4})), true, 1, 1,
         {0x030201}},
        {"indices past a short table are pixel 0", shortTable, true, 2, 1, {0x00FF00, 0}},
        {"hot spot from the reserved words", hot, true, 1, 1, {0x030201}},
        {"gap after the table", gap, false, 0, 0, {}},
        {"compressed", rle, false, 0, 0, {}},
        {"two planes", planes, false, 0, 0, {}},
        {"table of 257 entries", bigTable, false, 0, 0, {}},
        {"bit count 7", spec(1, 1, 7, {}, bytesOf({0, 0, 0, 0})), false, 0, 0, {}},
        {"width 0", spec(0, 1, 24, {}, ""), false, 0, 0, {}},
        {"negative width", spec(-1, 1, 24, {}, bytesOf({0, 0, 0, 0})), false, 0, 0, {}},
        {"rows cut short", spec(2, 2, 24, {}, bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0})), false, 0, 0, {}},
        {"65535 x 65535 at 1 bit", spec(65535, 65535, 1, {B, W}, ""), false, 0, 0, {}},
        {"a row size times height past 32 bits", spec(40000, 40000, 24, {}, ""), false, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXBmpPicture p;
        std::string error;
        // The assertion ends the whole test on a mismatch, so the later cases do not run; the
        // trace names the case that stopped it.
        ASSERT_EQ(readBytes(makeBmp(c.spec), p, error), c.read) << error;
        if (!c.read) {
            EXPECT_NE(error, "");
            continue;
        }
        EXPECT_EQ(p.colours.width, c.width);
        EXPECT_EQ(p.colours.height, c.height);
        EXPECT_EQ(p.colours.pixels, c.pixels);
        // Checked for each readable file, so a file with zero reserved words must report a hot
        // spot of 0, 0.
        EXPECT_EQ(p.xHot, c.spec.xHot);
        EXPECT_EQ(p.yHot, c.spec.yHot);
    }
    // An OS/2 file of 3 x 2 pixels with 3-byte table entries.
    std::string os2 = "BM";
    put(os2, 0, 4);
    put(os2, 0, 4);
    // 14 bytes of file header, 12 of info header and two 3-byte table entries put the pixels at
    // 32.
    put(os2, 14 + 12 + 6, 4);
    put(os2, 12, 4);
    // This header has 16-bit fields: width 3, height 2, one plane, 1 bit per pixel.
    for (uint32_t v : {3, 2, 1, 1}) put(os2, v, 2);
    // The first six bytes are the table in blue, green, red order: entry 0 is red, entry 1 blue.
    // Two 4-byte rows follow, bottom first: 0x40 is 010 and 0xE0 is 111.
    os2 += bytesOf({0, 0, 0xFF, 0xFF, 0, 0, 0x40, 0, 0, 0, 0xE0, 0, 0, 0});
    CXBmpPicture p;
    std::string error;
    ASSERT_TRUE(readBytes(os2, p, error)) << error;
    // Top row 111 (all entry 1, blue), bottom row 010.
    EXPECT_EQ(p.colours.pixels, (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000}));
    // Every prefix of it is refused.
    for (size_t n = 0; n < os2.size(); ++n) EXPECT_FALSE(readBytes(os2.substr(0, n), p, error)) << n;
}
