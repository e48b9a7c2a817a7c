// PPM and PBM export of images: exact bytes, the files as netpbm reads
// them, masks, the image left unchanged, and failing writes.
#include "CXImage.h"

#include "ImageFixtures.h"

#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The caller gives one table index per pixel, row by row, and must supply w * h of them, because
// the assignment below replaces the whole pixel vector of the picture. A null mask stores the
// image without one.
std::unique_ptr<CXImage> indexed(uint16_t w, uint16_t h, const std::vector<CXColor> &table,
                                 const std::vector<uint32_t> &indices, const CXBitmap *mask = nullptr) {
    auto image = std::make_unique<CXImage>();
    image->setRect(CXRect{0, 0, w, h});
    image->setColorTable(table);
    CXWordImage picture(w, h);
    picture.pixels = indices;
    image->storePixels(picture, mask);
    return image;
}

// A file for the export to write, removed afterwards.
struct TempFile {
    std::string path;
    TempFile() {
        char name[] = "/tmp/cximageXXXXXX";
        // mkstemp fills in the six X's and creates the file, which reserves the name. The
        // descriptor is closed at once because the export opens the path again through its own
        // stream.
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
    Bytes bytes() const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// With a pixel file this runs exportPPM, which also takes the mask stream or null. Without one it
// runs exportPBM on the mask stream alone, so at least one of the two files must be given.
int exportTo(CXImage &image, const TempFile *pixels, const TempFile *mask) {
    CXStream *p = pixels ? osStreamOpen(pixels->path.c_str(), "wb") : nullptr;
    CXStream *m = mask ? osStreamOpen(mask->path.c_str(), "wb") : nullptr;
    const int status = p ? image.exportPPM(p, m) : image.exportPBM(m);
    // Both streams are closed before the status goes back, so that buffered bytes have reached the
    // files when a test reads them.
    if (p) osStreamClose(p);
    if (m) osStreamClose(m);
    return status;
}

Bytes header(const std::string &text) { return Bytes(text.begin(), text.end()); }

Bytes join(const Bytes &a, const Bytes &b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// What a netpbm tool writes for the file, or empty when it cannot run.
std::string netpbm(const std::string &command, const std::string &path) {
    std::string line = command + " " + path + " 2>/dev/null";
    FILE *pipe = popen(line.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The exit status is dropped: a command that fails without printing gives an empty string,
    // which then fails the comparison in the test.
    pclose(pipe);
    return out;
}

// The whitespace-separated words of a plain netpbm file (its line breaks
// are the tool's own choice).
std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool haveNetpbm() { return std::system("command -v pnmtoplainpnm >/dev/null 2>&1") == 0; }

}  // namespace

TEST(ImageExport, PixelsAndMasksAsExactBytes) {
    const std::vector<CXColor> two = {rgb(255, 0, 0), rgb(0, 10, 200)};
    CXBitmap mask(10, 2, true);
    // The highest bit is the leftmost pixel: 0xbf is 1011 1111, so only the second pixel from the
    // left is off.
    mask.bits[0] = 0xbf;  // pixel 1 of row 0 hidden
    struct Case {
        const char *what;
        uint16_t w, h;
        std::vector<CXColor> table;
        std::vector<uint32_t> indices;
        const CXBitmap *mask;
        Bytes ppm;
        // Rows in the file are padded to whole bytes with zero bits. Three shown pixels give 1110
        // 0000 or 0xe0, and ten give 0xff followed by 0xc0, the last two pixels in the top bits.
        Bytes pbm;
    } cases[] = {
        {"3 x 2, two colours", 3, 2, two, {0, 1, 1, 1, 0, 0}, nullptr,
         join(header("P6\n3 2\n255\n"), {255, 0, 0, 0, 10, 200, 0, 10, 200, 0, 10, 200, 255, 0, 0, 255, 0, 0}),
         join(header("P4\n3 2\n"), {0xe0, 0xe0})},
        {"10 x 2 masked: hidden pixels are black", 10, 2, two, std::vector<uint32_t>(20, 1), &mask,
         [] {
             Bytes b = header("P6\n10 2\n255\n");
             for (int i = 0; i < 20; ++i) {
                 // All twenty pixels use table entry 1, which is 0, 10, 200. Only the one hidden
                 // by the mask differs, and it must come out as 0, 0, 0 whatever its index says.
                 const bool hidden = i == 1;
                 b.insert(b.end(), {uint8_t(0), uint8_t(hidden ? 0 : 10), uint8_t(hidden ? 0 : 200)});
             }
             return b;
         }(),
         join(header("P4\n10 2\n"), {0xbf, 0xc0, 0xff, 0xc0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CXImage> image = indexed(c.w, c.h, c.table, c.indices, c.mask);
        TempFile ppm, pbm;
        ASSERT_EQ(exportTo(*image, &ppm, &pbm), 0);
        EXPECT_EQ(ppm.bytes(), c.ppm);
        EXPECT_EQ(pbm.bytes(), c.pbm);
    }
}

TEST(ImageExport, AnImageWithoutMaskExportsAFullMask) {
    std::unique_ptr<CXImage> image = indexed(10, 4, {rgb(1, 2, 3)}, std::vector<uint32_t>(40, 0));
    TempFile pbm;
    ASSERT_EQ(exportTo(*image, nullptr, &pbm), 0);
    Bytes expected = header("P4\n10 4\n");
    // The image has no mask, yet each row of ten pixels still has ten set bits, with the six
    // padding bits left zero.
    for (int row = 0; row < 4; ++row) expected.insert(expected.end(), {0xff, 0xc0});
    EXPECT_EQ(pbm.bytes(), expected);
}

TEST(ImageExport, NetpbmReadsWhatIsWritten) {
    if (!haveNetpbm()) GTEST_SKIP() << "netpbm is not installed";
    // A true-colour image and a 4-bit one, with a mask.
    auto truecolour = std::make_unique<CXImage>();
    truecolour->setFlag(true, IF_TRUE_COLOR);
    CXWordImage colours(5, 3);
    // The product is formed before the masking, so pixel 1 is 0x112233 and pixel 14 is 0xefdeca.
    // All fifteen values differ, which makes a swapped pixel or channel visible.
    for (uint32_t i = 0; i < 15; ++i) colours.pixels[i] = i * 0x112233 & 0xffffff;
    CXBitmap mask(5, 3, true);
    // Mask rows in memory take four bytes here, so byte 4 starts row 1, although five pixels need
    // only one byte in the exported file. 0x50 is 0101 0000.
    mask.bits[4] = 0x50;  // row 1: pixels 1 and 3 shown
    truecolour->storePixels(colours, &mask);
    TempFile ppm, pbm;
    ASSERT_EQ(exportTo(*truecolour, &ppm, &pbm), 0);
    std::ostringstream plain;
    plain << "P3\n5 3\n255\n";
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            // In row 1 the even columns are the hidden ones and must read as black.
            const uint32_t v = y == 1 && x % 2 == 0 ? 0 : colours.at(x, y);
            plain << (x ? " " : "") << (v >> 16) << " " << ((v >> 8) & 0xff) << " " << (v & 0xff);
        }
        plain << "\n";
    }
    EXPECT_EQ(words(netpbm("pnmtoplainpnm", ppm.path)), words(plain.str()));
    EXPECT_EQ(words(netpbm("pnmtoplainpnm", pbm.path)), words("P1 5 3 11111 01010 11111"));
    EXPECT_NE(netpbm("pamfile", ppm.path).find("5 by 3"), std::string::npos);
}

TEST(ImageExport, ExportLeavesTheImageAsItWas) {
    std::vector<CXColor> table;
    for (int i = 0; i < 12; ++i) table.push_back(rgb(uint8_t(i * 20), 0, 0));
    std::unique_ptr<CXImage> image = indexed(4, 3, table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The rect now differs from the 4 x 3 picture. As the location is not locked, the export below
    // keeps the natural size: 4 * 3 pixels of three bytes are the 36 added to the header length.
    image->setRect(CXRect{5, 5, 8, 6});
    const uint32_t flags = image->getFlags();
    const auto blocks = image->getDataBlocks();
    TempFile ppm;
    ASSERT_EQ(exportTo(*image, &ppm, nullptr), 0);
    EXPECT_EQ(ppm.bytes().size(), std::string("P6\n4 3\n255\n").size() + 36);
    EXPECT_EQ(image->getFlags(), flags);
    EXPECT_EQ(image->getColorCount(), 12);
    EXPECT_EQ(image->getDataBlocks(), blocks);
    EXPECT_EQ(image->getRect().width, 8);
    EXPECT_EQ(image->getNaturalWidth(), 4);
}

TEST(ImageExport, FailuresAnswer2) {
    std::unique_ptr<CXImage> image = indexed(2, 1, {rgb(1, 1, 1)}, {0, 0});
    // A memory stream cannot be written.
    const char text[] = "x";
    CXStream *readOnly = osStreamOpenMemory(CXTextSpan(text, 1));
    EXPECT_EQ(image->exportPPMData(readOnly), 2);
    EXPECT_EQ(image->exportPBM(readOnly), 2);
    TempFile ppm;
    CXStream *p = osStreamOpen(ppm.path.c_str(), "wb");
    // The pixel stream is writable here and only the mask stream fails, so this shows that a
    // failing mask alone makes the whole export answer 2.
    EXPECT_EQ(image->exportPPM(p, readOnly), 2);
    osStreamClose(p);
    osStreamClose(readOnly);
    // Nothing to show: no data, or file bytes no decoder has read.
    CXImage empty;
    TempFile other;
    EXPECT_EQ(exportTo(empty, &other, nullptr), 2);
}

TEST(ImageExport, ALockedRectExportsWhatItShows) {
    CXBitmap mask(2, 1, true);
    // 0x40 is 0100 0000: the left pixel is hidden and the right one shown.
    mask.bits[0] = 0x40;
    std::unique_ptr<CXImage> image = indexed(2, 1, {rgb(10, 20, 30), rgb(40, 50, 60)}, {0, 1}, &mask);
    image->setFlag(true, OF_LOCK_LOCATION);
    image->setRect(CXRect{0, 0, 4, 2});
    TempFile ppm, pbm;
    ASSERT_EQ(exportTo(*image, &ppm, &pbm), 0);
    // Doubling the width turns hidden, shown into two black pixels and two of 40, 50, 60. The row
    // is expected twice for the doubled height, and the mask row becomes 0011 0000, or 0x30.
    Bytes row = {0, 0, 0, 0, 0, 0, 40, 50, 60, 40, 50, 60};
    EXPECT_EQ(ppm.bytes(), join(join(header("P6\n4 2\n255\n"), row), row));
    EXPECT_EQ(pbm.bytes(), join(header("P4\n4 2\n"), {0x30, 0x30}));
    EXPECT_EQ(image->getNaturalWidth(), 2);
}
