// The PNM reader against netpbm's own conversions of a picture into every
// type, and a table of hand-written headers and damaged files.
#include "CXPnmReader.h"

#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the PNM reader from two sides. One test turns generated pictures into each of the six PNM
// types with netpbm, then compares the decode with ppmtoppm's rendering of the same file. The
// other tests feed byte strings written here, good and damaged, with their expected words or
// refusal. Both sides meet in pixelOf, which makes bitmaps and colour pictures comparable as
// 24-bit words, and the last test covers the mode that accepts bitmaps alone.
bool readText(const std::string &bytes, CXPnmPicture &out, std::string &error, bool mask = false) {
    return readPNM(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out, error, mask);
}

// The picture as words whatever its type: black and white for bitmaps.
uint32_t pixelOf(const CXPnmPicture &p, uint32_t x, uint32_t y) {
    // A set bit is black, so it maps to 0 and a clear one to 0xFFFFFF, the words ppmtoppm's output
    // gives for the same pixels.
    if (p.isBitmap) return p.bits.get(x, y) ? 0 : 0xFFFFFF;
    return p.colours.at(x, y);
}

}  // namespace

// Every type netpbm writes, from one picture, reads as ppmtoppm reads it.
TEST(PnmReader, MatchesNetpbm) {
    // The shell reports a nonzero status when either tool is missing. The test then skips, and the
    // hand-written tables below still cover the reader.
    if (std::system("command -v ppmtoppm >/dev/null && command -v pnmtoplainpnm >/dev/null") != 0)
        GTEST_SKIP() << "netpbm not installed";
    struct Case {
        const char *make;  // from in.ppm to test.pnm
        // The digit after the P. It is checked against the second byte of test.pnm, so a pipeline
        // that wrote another type cannot pass unnoticed.
        char type;
    } cases[] = {
        {"cp in.ppm test.pnm", '6'},
        {"pnmtoplainpnm in.ppm > test.pnm", '3'},
        {"ppmtopgm in.ppm > test.pnm", '5'},
        {"ppmtopgm in.ppm | pnmtoplainpnm > test.pnm", '2'},
        {"ppmtopgm in.ppm | pgmtopbm -threshold > test.pnm", '4'},
        {"ppmtopgm in.ppm | pgmtopbm -threshold | pnmtoplainpnm > test.pnm", '1'},
    };
    CXTempDir dir("cxpnm");
    // Widths 1 and 13 leave a partly used last byte in a packed bitmap row, while 64 fills eight
    // bytes exactly.
    for (uint16_t w : {1, 13, 64}) {
        ASSERT_TRUE(writeBytes(dir.path + "/in.ppm", ppmBytes(patternPicture(w, 9, 40))));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.make) + " width " + std::to_string(w));
            // The && keeps ref.ppm from being made out of a conversion that failed, and the
            // nonzero status ends the test here.
            ASSERT_EQ(runPipeline(dir.path, std::string(c.make) + " && ppmtoppm < test.pnm > ref.ppm"), 0);
            const std::vector<uint8_t> bytes = fileBytes(dir.path + "/test.pnm");
            ASSERT_GT(bytes.size(), 2u);
            ASSERT_EQ(bytes[1], uint8_t(c.type));
            const CXWordImage ref = readReferencePpm(dir.path + "/ref.ppm");
            CXPnmPicture p;
            std::string error;
            ASSERT_TRUE(readPNM(bytes.data(), bytes.size(), p, error)) << error;
            ASSERT_EQ(p.isBitmap, c.type == '1' || c.type == '4');
            // The size stands in bits or in colours, depending on the type read, so the other
            // member must not be consulted.
            ASSERT_EQ(p.isBitmap ? p.bits.width : p.colours.width, ref.width);
            ASSERT_EQ(p.isBitmap ? p.bits.height : p.colours.height, ref.height);
            for (uint32_t y = 0; y < ref.height; ++y)
                for (uint32_t x = 0; x < ref.width; ++x) ASSERT_EQ(pixelOf(p, x, y), ref.at(x, y)) << x << "," << y;
            // Only the bitmap types make masks.
            EXPECT_EQ(readPNM(bytes.data(), bytes.size(), p, error, true), c.type == '1' || c.type == '4');
        }
    }
}

// Hand-written files: what each reads as, or that it is refused.
TEST(PnmReader, HeadersSamplesAndFaults) {
    struct Case {
        const char *name;
        std::string bytes;
        bool read;
        std::vector<uint32_t> pixels;  // the first row's words
    };
    // Samples scale to 0..255 by the file's maximum: 7 of 15 gives 7 * 255 / 15 = 119, or 0x77.
    // The two-byte sample 0x8000 of 65535 gives 127.5, expected as 0x7F, so the fraction is
    // dropped and not rounded up. Strings with binary samples pass their length explicitly, since
    // a zero byte such as the last one of the 65535 case would otherwise end them early.
    const std::vector<Case> cases = {
        {"P1 digits without spaces", "P1\n3 1\n101", true, {0, 0xFFFFFF, 0}},
        {"comments between header numbers", "P2 # a comment\n2 # another\n1\n#x\n255\n7 200\n", true,
         {0x070707, 0xC8C8C8}},
        {"P5 of maximum 15", std::string("P5 2 1 15\n\x0f\x07", 12), true, {0xFFFFFF, 0x777777}},
        {"P5 of maximum 65535 has two bytes a sample", std::string("P5 2 1 65535\n\xff\xff\x80\x00", 17), true,
         {0xFFFFFF, 0x7F7F7F}},
        {"samples above the maximum are the maximum", "P3 1 1 100\n500 100 0\n", true, {0xFFFF00}},
        {"P4 padding bits are dropped", std::string("P4 3 1\n\xff", 8), true, {0, 0, 0}},
        {"maximum 0", "P2 1 1 0\n0\n", false, {}},
        {"width 0", "P2 0 1 255\n", false, {}},
        {"negative width", "P2 -3 1 255\n1 2 3\n", false, {}},
        {"too large", "P6 65535 65535 255\n", false, {}},
        {"number too large", "P6 99999999999 1 255\n", false, {}},
        {"binary rows cut short", std::string("P6 2 2 255\n\1\2\3\4\5\6\7\x08\x09", 20), false, {}},
        {"text cut short", "P3 2 1 255\n1 2 3 4 5\n", false, {}},
        {"text not a number", "P2 2 1 255\n1 x\n", false, {}},
        {"header cut short", "P6 2 2", false, {}},
        {"header without white space after it", "P5 1 1 255", false, {}},
        {"type 7", "P7 1 1 255\n", false, {}},
        {"not PNM", "GIF89a", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXPnmPicture p;
        std::string error;
        ASSERT_EQ(readText(c.bytes, p, error), c.read) << error;
        if (!c.read) {
            // A refusal has to explain itself, so an empty message fails the case too.
            EXPECT_NE(error, "");
            continue;
        }
        for (uint32_t x = 0; x < c.pixels.size(); ++x) EXPECT_EQ(pixelOf(p, x, 0), c.pixels[x]) << x;
        if (p.isBitmap) {
            // The mask 0x1F fits only because both bitmaps in the table are three pixels wide:
            // they use the top three bits of the byte and leave five. A bitmap row of another
            // width needs another mask.
            EXPECT_EQ(p.bits.row(0)[0] & 0x1F, 0);  // padding clear
        }
    }
}

// Mask mode takes only bitmaps.
TEST(PnmReader, MaskModeTakesBitmapsOnly) {
    // The same picture and message go through both calls, so the second one starts from a picture
    // that already holds a bitmap.
    CXPnmPicture p;
    std::string error;
    EXPECT_TRUE(readText("P1 2 1 01", p, error, true));
    EXPECT_TRUE(p.isBitmap);
    EXPECT_FALSE(readText("P2 2 1 255 0 1", p, error, true));
    EXPECT_NE(error, "");
}
