// The XWD reader against xwdtopnm: dumps of a real Xvfb screen at depths 16
// and 24, hand-made dumps in both byte orders and several channel layouts,
// and a table of damaged ones.
#include "CXXwdReader.h"

#include "CXXvfb.h"
#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the XWD reader on dumps of a live Xvfb screen, on dumps built byte by byte here, and on
// those pnmtoxwd writes. An XwdSpec describes a dump, and makeXwd turns it into header, window
// name, colour map and rows, keeping the header in step with the data so that a test can vary one
// property alone. The bytes then go to the reader, and for the layouts also to xwdtopnm through
// reference. The damage test starts from one good description and spoils it a step at a time.
struct XwdSpec {
    // The defaults describe a valid picture of 3 by 2 pixels whose channels come from the masks
    // below. Only the pixels are left to fill in.
    uint32_t width = 3, height = 2, depth = 24, bitsPerPixel = 32, visualClass = 4;
    uint32_t byteOrder = 0;  // of the pixels: 0 least significant byte first
    uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    uint32_t version = 7, format = 2, bytesPerLine = 0;  // 0: the rows' natural size padded to 4
    // Independent of byteOrder: this one covers the header fields and the colour map, the other
    // the pixel values.
    bool littleEndianHeader = false;
    std::string name = "dump";
    std::vector<uint32_t> colourMap;  // 0x00RRGGBB
    // makeXwd indexes this without a check, so it must hold at least width x height entries, which
    // is why the case of width 0 may clear it.
    std::vector<uint32_t> pixels;     // width x height raw pixel values
    size_t cut = 0;                   // bytes dropped from the end
};

// Appends the low bytes of v: 0x1234 in two bytes becomes 12 34, or 34 12 when little is set.
void putWord(std::string &s, uint32_t v, int bytes, bool little) {
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * (little ? i : bytes - 1 - i)));
}

std::string makeXwd(const XwdSpec &d) {
    // Rounds a row up to whole 32-bit units. Three pixels of 32 bits take 12 bytes, three of 24
    // bits need 9 and also get 12, and three of 4 bits get 4.
    const uint32_t natural = (d.width * d.bitsPerPixel + 31) / 32 * 4;
    const uint32_t bpl = d.bytesPerLine ? d.bytesPerLine : natural;
    // Twenty-five words make 100 bytes, and the first word counts the name and its closing zero as
    // well: 105 for "dump". The positions matter further down, where the height (field 5) and the
    // bytes per line (field 12) are patched in place.
    const uint32_t header[25] = {uint32_t(100 + d.name.size() + 1), d.version, d.format, d.depth, d.width, d.height,
                                 0, d.byteOrder, 32, d.byteOrder, 32, d.bitsPerPixel, bpl, d.visualClass, d.red,
                                 d.green, d.blue, 8, uint32_t(d.colourMap.size()), uint32_t(d.colourMap.size()),
                                 d.width, d.height, 0, 0, 0};
    std::string s;
    for (uint32_t f : header) putWord(s, f, 4, d.littleEndianHeader);
    s += d.name;
    s += '\0';
    // Each entry takes 12 bytes: the pixel value in 4, three channels of 2 bytes each, and two
    // single bytes.
    for (size_t i = 0; i < d.colourMap.size(); ++i) {
        putWord(s, uint32_t(i), 4, d.littleEndianHeader);
        // Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 0x80
        // becomes 0x8080 and 0xFF becomes the full 0xFFFF.
        for (int shift : {16, 8, 0}) putWord(s, ((d.colourMap[i] >> shift) & 0xFF) * 257, 2, d.littleEndianHeader);
        s += char(7);
        s += char(0);
    }
    for (uint32_t y = 0; y < d.height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < d.width; ++x) {
            const uint32_t v = d.pixels[y * d.width + x];
            // Whole-byte pixels follow the byte order: 0xFF8010 at 24 bits is written 10 80 FF
            // when the least significant byte comes first. Smaller sizes are packed two to a byte
            // whatever the byte order, the even pixel in the low half, so the indices 2, 1, 0
            // become the bytes 12 00.
            if (d.bitsPerPixel >= 8) putWord(row, v, int(d.bitsPerPixel / 8), d.byteOrder == 0);
            else if (x % 2 == 0) row += char(v);  // 4 bits, least significant first
            else row.back() = char(row.back() | v << 4);
        }
        // Pads the row with zeros or cuts it to the length the header states. With bytesPerLine 20
        // a 12-byte row gains 8 bytes, and with 8 it loses its last pixel.
        row.resize(bpl, '\0');
        s += row;
    }
    // The cut comes off after everything is written, so the header still promises the full data.
    return s.substr(0, s.size() - d.cut);
}

bool readBytes(const std::string &bytes, CXXwdPicture &out, std::string &error) {
    return readXWD(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out, error);
}

bool netpbmInstalled() { return std::system("command -v xwdtopnm >/dev/null && command -v ppmtoppm >/dev/null") == 0; }

// The file's picture as xwdtopnm gives it.
CXWordImage reference(const std::string &dir, const std::string &bytes) {
    // A failed write or pipeline gives an empty picture, which callers have to rule out before
    // they index it.
    if (!writeBytes(dir + "/t.xwd", bytes)) return {};
    // pamdepth brings the samples to a maximum of 255, so that screens with narrower channels
    // compare with the reader's 8-bit ones.
    if (runPipeline(dir, "xwdtopnm t.xwd | pamdepth 255 | ppmtoppm > ref.ppm") != 0) return {};
    return readReferencePpm(dir + "/ref.ppm");
}

}  // namespace

// Dumps of an Xvfb screen with a window of two colours on it, at 16 and 24
// bits, read as xwdtopnm reads them.
TEST(XwdReader, XvfbDumpsMatchXwdtopnm) {
    if (!xvfbInstalled() || !netpbmInstalled() || std::system("command -v xwd >/dev/null && command -v xlogo >/dev/null"))
        GTEST_SKIP() << "Xvfb, xwd, xlogo or netpbm missing";
    for (const char *screen : {"64x48x16", "64x48x24"}) {
        SCOPED_TRACE(screen);
        CXXvfb server(screen);
        ASSERT_TRUE(server.running());
        CXTempDir dir("cxxwd");
        // xlogo paints its window; it is ended by its pid.
        ASSERT_EQ(runPipeline(dir.path, "DISPLAY=" + server.display +
                                            " xlogo -geometry 40x30+5+5 -fg red -bg \"#3080c0\" >/dev/null 2>&1 & "
                                            "echo $! > logo.pid"),
                  0);
        // atoi gives 0 for an empty or unreadable pid file, a value that must not reach kill.
        const pid_t logo = pid_t(std::atoi(readFile(dir.path + "/logo.pid").c_str()));
        // Wait, bounded, until the window shows its background.
        CXXwdPicture p;
        std::string error;
        bool painted = false;
        // At most 100 tries with 50 ms of sleep before each, so about five seconds plus the time
        // the dumps take.
        for (int i = 0; i < 100 && !painted; ++i) {
            usleep(50000);
            // A dump that fails is not an error yet, only a reason to try again.
            if (runPipeline(dir.path, "DISPLAY=" + server.display + " xwd -root -silent > screen.xwd") != 0) continue;
            // The window starts at 5,5 and is 40 by 30, so 20,20 lies inside it and 0,0 outside. A
            // pixel that is neither black nor equal to the bare screen shows that the window has
            // been painted.
            painted = readBytes(readFile(dir.path + "/screen.xwd"), p, error) && p.colours.at(20, 20) != 0 &&
                      p.colours.at(20, 20) != p.colours.at(0, 0);
        }
        // This has to come before the assertion, because a failing ASSERT leaves the test at once
        // and xlogo would keep running. The check on the pid matters because kill with 0 signals
        // the whole process group, the test included.
        if (logo > 0) kill(logo, SIGTERM);
        ASSERT_TRUE(painted) << error;
        EXPECT_EQ(p.colours.width, 64);
        EXPECT_EQ(p.colours.height, 48);
        // The loop stops at the dump it accepted, so screen.xwd is still the file p was read from
        // and both readers see the same bytes.
        const CXWordImage ref = reference(dir.path, readFile(dir.path + "/screen.xwd"));
        ASSERT_EQ(ref.width, 64);
        EXPECT_EQ(p.colours.pixels, ref.pixels);
        // xlogo's red foreground is exact at both depths; its background is not black.
        EXPECT_NE(std::count(p.colours.pixels.begin(), p.colours.pixels.end(), 0xFF0000u), 0);
        EXPECT_NE(p.colours.at(20, 20), 0u);
    }
}

// Hand-made dumps, each read as xwdtopnm reads it and at chosen pixels.
TEST(XwdReader, LayoutsMatchXwdtopnm) {
    struct Case {
        const char *name;
        XwdSpec spec;
        std::vector<uint32_t> expected;
        // xwdtopnm takes 24-bit pixels in 32-bit units; Xlib, whose order
        // the dumps follow, takes each pixel's 3 bytes in the byte order.
        bool compare = true;
    };
    // Leaves the size at the default 3 by 2, so each list passed in needs six pixel values.
    auto spec = [](uint32_t depth, uint32_t bpp, uint32_t order, uint32_t r, uint32_t g, uint32_t b,
                   std::vector<uint32_t> pixels) {
        XwdSpec s;
        s.depth = depth;
        s.bitsPerPixel = bpp;
        s.byteOrder = order;
        s.red = r;
        s.green = g;
        s.blue = b;
        s.pixels = std::move(pixels);
        return s;
    };
    XwdSpec swappedHeader = spec(24, 32, 1, 0xFF0000, 0xFF00, 0xFF, {0xFF8010, 0, 0x123456, 1, 2, 3});
    swappedHeader.littleEndianHeader = true;
    // The map set below has three entries, so the indices 5 and 200 point past it and are expected
    // to read as 0.
    XwdSpec indexed = spec(8, 8, 0, 0, 0, 0, {0, 1, 2, 5, 200, 1});
    indexed.visualClass = 3;  // PseudoColor
    indexed.colourMap = {0x102030, 0xFF0000, 0x00FF80};
    XwdSpec nibbles = indexed;
    // Keeps the class and colour map of the 8-bit case and changes only the packing. Index 15, the
    // largest that 4 bits hold, again lies past the map.
    nibbles.depth = nibbles.bitsPerPixel = 4;
    nibbles.pixels = {2, 1, 0, 0, 15, 2};
    XwdSpec padded = spec(24, 32, 0, 0xFF0000, 0xFF00, 0xFF, {1, 2, 3, 4, 5, 6});
    // Three pixels need 12 bytes, so each row ends in 8 bytes the reader must step over to find
    // the next one.
    padded.bytesPerLine = 20;
    // Channels narrower than 8 bits are scaled to the full range: 0x0821 in 5-6-5 has 1 in each
    // channel, which gives 255 / 31 = 8 for red and blue and 255 / 63 = 4 for green, hence
    // 0x080408. With the red and blue masks exchanged, 0xFF8010 reads as 0x1080FF.
    const std::vector<Case> cases = {
        {"x86 order at depth 24", spec(24, 32, 0, 0xFF0000, 0xFF00, 0xFF, {0xFF8010, 0, 0x123456, 1, 2, 3}),
         {0xFF8010, 0, 0x123456, 1, 2, 3}},
        {"most significant byte first at depth 24", spec(24, 32, 1, 0xFF0000, 0xFF00, 0xFF, {0xFF8010, 0, 1, 2, 3, 4}),
         {0xFF8010, 0, 1, 2, 3, 4}},
        {"blue in the high byte", spec(24, 32, 0, 0xFF, 0xFF00, 0xFF0000, {0xFF8010, 0, 1, 2, 3, 4}),
         {0x1080FF, 0, 0x010000, 0x020000, 0x030000, 0x040000}},
        {"24 bits a pixel", spec(24, 24, 0, 0xFF0000, 0xFF00, 0xFF, {0xFF8010, 0xABCDEF, 1, 2, 3, 4}),
         {0xFF8010, 0xABCDEF, 1, 2, 3, 4}, false},
        {"16 bits as 5-6-5", spec(16, 16, 0, 0xF800, 0x07E0, 0x1F, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0821, 0}),
         {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x080408, 0}},
        {"16 bits as 5-5-5, most significant first", spec(15, 16, 1, 0x7C00, 0x03E0, 0x1F, {0x7FFF, 0x7C00, 0, 0, 0, 0}),
         {0xFFFFFF, 0xFF0000, 0, 0, 0, 0}},
        {"header least significant byte first", swappedHeader, {0xFF8010, 0, 0x123456, 1, 2, 3}},
        {"rows padded past their pixels", padded, {1, 2, 3, 4, 5, 6}},
        {"indices through the colour map", indexed, {0x102030, 0xFF0000, 0x00FF80, 0, 0, 0xFF0000}},
        {"4-bit indices", nibbles, {0x00FF80, 0xFF0000, 0x102030, 0x102030, 0, 0x00FF80}},
    };
    CXTempDir dir("cxxwd");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = makeXwd(c.spec);
        CXXwdPicture p;
        std::string error;
        ASSERT_TRUE(readBytes(bytes, p, error)) << error;
        EXPECT_EQ(p.name, "dump");
        EXPECT_EQ(p.colours.pixels, c.expected);
        // The expected words have been checked by now, so a machine without netpbm still tests
        // each layout and loses only the second opinion.
        if (!c.compare || !netpbmInstalled()) continue;
        const CXWordImage ref = reference(dir.path, bytes);
        ASSERT_FALSE(ref.pixels.empty()) << readFile(dir.path + "/err");
        // The loop below uses one index for both pictures, so their sizes must agree first.
        ASSERT_EQ(ref.pixels.size(), p.colours.pixels.size());
        // xwdtopnm reads indices past the colour map from beyond it; here
        // they are pixel 0, as checked above.
        const bool indexed = c.spec.visualClass != 4;
        // For the 8-bit indexed case this skips the fourth and fifth pixels, 5 and 200, and for
        // the 4-bit case only the fifth, 15.
        for (size_t i = 0; i < ref.pixels.size(); ++i)
            if (!indexed || c.spec.pixels[i] < c.spec.colourMap.size()) {
                EXPECT_EQ(p.colours.pixels[i], ref.pixels[i]) << "xwdtopnm differs at " << i;
            }
    }
}

TEST(XwdReader, RefusesDamagedDumps) {
    XwdSpec good;
    // Six green pixels fill the default 3 by 2 picture. The cases below start from this dump, so
    // it has to be complete before they are made.
    good.pixels.assign(6, 0x00FF00);
    struct Case {
        const char *name;
        XwdSpec spec;
    };
    // Changes a copy, so no case inherits the damage of another.
    auto with = [&good](auto change) {
        XwdSpec s = good;
        change(s);
        return s;
    };
    // makeXwd carries each change through to the header: the 300-byte name, for one, is present in
    // full and counted in the header size. The refusal then rests on the changed value and not on
    // a mismatch elsewhere, except in the cases that cut the data on purpose.
    const std::vector<Case> cases = {
        {"version 6", with([](XwdSpec &s) { s.version = 6; })},
        {"a 300-byte window name", with([](XwdSpec &s) { s.name.assign(300, 'n'); })},
        {"300 colours", with([](XwdSpec &s) { s.colourMap.assign(300, 0); })},
        {"width 0", with([](XwdSpec &s) { s.width = 0; s.pixels.clear(); })},
        {"rows shorter than the width", with([](XwdSpec &s) { s.bytesPerLine = 8; })},
        {"pixel data cut short", with([](XwdSpec &s) { s.cut = 1; })},
        {"XY pixmap of depth 24", with([](XwdSpec &s) { s.format = 1; })},
        {"7 bits a pixel", with([](XwdSpec &s) { s.bitsPerPixel = 7; })},
        // Two rows of 12 bytes, then 6 of the last colour entry's 12.
        {"colour map cut short", with([](XwdSpec &s) { s.colourMap.assign(4, 0); s.cut = 24 + 6; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXXwdPicture p;
        std::string error;
        EXPECT_FALSE(readBytes(makeXwd(c.spec), p, error));
        EXPECT_NE(error, "");
    }
    // Rows of 0x20000 bytes, 0x8000 of them: 2^32 bytes, 0 in 32 bits.
    std::string wraps = makeXwd(good);
    // Overwrites the two header words at byte offsets 20 and 48, highest byte first to match the
    // header's order. The pixel data keeps its 24 bytes, so a size computed in 32 bits would come
    // out as 0 and seem to fit.
    for (auto [field, value] : {std::pair<int, uint32_t>{5, 0x8000}, {12, 0x20000}})
        for (int i = 0; i < 4; ++i) wraps[size_t(field) * 4 + size_t(i)] = char(value >> (24 - 8 * i));
    CXXwdPicture wrapped;
    std::string wrapError;
    EXPECT_FALSE(readBytes(wraps, wrapped, wrapError));
    // The exact message shows that the dump was refused for its missing data and not by some other
    // check.
    EXPECT_EQ(wrapError, "XWD pixel data is cut short");
    // Every prefix of a good dump.
    const std::string bytes = makeXwd(good);
    // The full dump has 129 bytes: 105 of header and name, and two rows of 12. The loop stops one
    // short of that, since the whole dump is valid, and so it cuts within the header, the name and
    // the rows.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CXXwdPicture p;
        std::string error;
        EXPECT_FALSE(readBytes(bytes.substr(0, n), p, error)) << n;
    }
}

// pnmtoxwd's dumps, true colour and indexed, read back as the picture
// written.
TEST(XwdReader, ReadsPnmtoxwdDumps) {
    if (!netpbmInstalled() || std::system("command -v pnmtoxwd >/dev/null") != 0) GTEST_SKIP() << "netpbm missing";
    CXTempDir dir("cxxwd");
    // The 29 by 7 picture has 203 pixels and so at most 203 colours, which fit in the 256 entries
    // of an 8-bit colour map. The indexed form can therefore return the picture exactly.
    for (const char *options : {"", "-pseudodepth 8", "-directcolor"}) {
        SCOPED_TRACE(options);
        const CXWordImage source = patternPicture(29, 7, 60);
        ASSERT_TRUE(writeBytes(dir.path + "/in.ppm", ppmBytes(source)));
        ASSERT_EQ(runPipeline(dir.path, std::string("pnmtoxwd ") + options + " in.ppm > t.xwd"), 0)
            << readFile(dir.path + "/err");
        CXXwdPicture p;
        std::string error;
        ASSERT_TRUE(readBytes(readFile(dir.path + "/t.xwd"), p, error)) << error;
        // Compared with the picture written, not with another reader's output, so xwdtopnm plays
        // no part in this result.
        EXPECT_EQ(p.colours.pixels, source.pixels);
    }
}
