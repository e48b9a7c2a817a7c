// The PNG reader against the PngSuite images and their decoded pixels, and
// against small files built here for the palette and transparency cases.
#include "CXPngReader.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// The suite sits in the shared folder beside the repository (two levels up
// from a worktree of it).
std::string suiteDir() {
    for (const char *up : {"/../shared", "/../../shared"}) {
        const std::string dir = std::string(CX_SOURCE_DIR) + up + "/testdata/pngsuite";
        if (!readFile(dir + "/README.md").empty()) return dir;
    }
    return std::string(CX_SOURCE_DIR) + "/../shared/testdata/pngsuite";
}

const std::string kSuite = suiteDir();

bool decode(const std::string &bytes, double screenGamma, CXPngPixels &out, std::string &error) {
    return pngDecode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), screenGamma,
                     out, error);
}

std::vector<std::string> suiteFiles() {
    std::vector<std::string> names;
    if (DIR *dir = opendir((kSuite + "/png").c_str())) {
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name.substr(0, name.size() - 4));
        }
        closedir(dir);
    }
    return names;
}

// The flat [r, g, b, a, ...] array of a reference file.
std::vector<int> readJsonArray(const std::string &text) {
    std::vector<int> values;
    const char *p = text.c_str();
    while (*p) {
        if (*p >= '0' && *p <= '9') {
            char *end;
            values.push_back(int(std::strtol(p, &end, 10)));
            p = end;
        } else {
            ++p;
        }
    }
    return values;
}

// The file's gAMA value, 0 when it has none.
double fileGamma(const std::string &png) {
    for (size_t p = 8; p + 12 <= png.size();) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(png[i])); };
        const uint32_t length = byte(p) << 24 | byte(p + 1) << 16 | byte(p + 2) << 8 | byte(p + 3);
        if (png.compare(p + 4, 4, "gAMA") == 0 && length == 4)
            return (byte(p + 8) << 24 | byte(p + 9) << 16 | byte(p + 10) << 8 | byte(p + 11)) / 1e5;
        p += 12 + size_t(length);
    }
    return 0;
}

// The colour of pixel i as 8-bit red, green and blue, and whether it shows.
void pixelAt(const CXPngPixels &img, size_t i, int rgb[3], bool &opaque) {
    opaque = img.mask.empty() || img.mask[i];
    if (img.indexed) {
        const CXPngColour &c = img.colours[img.indices[i]];
        rgb[0] = c.red >> 8;
        rgb[1] = c.green >> 8;
        rgb[2] = c.blue >> 8;
    } else {
        rgb[0] = int(img.pixels[i] >> 16 & 255);
        rgb[1] = int(img.pixels[i] >> 8 & 255);
        rgb[2] = int(img.pixels[i] & 255);
    }
}

// Compares a decode with the reference pixels passed through the gamma
// correction exponent; the largest difference of a shown pixel, or 1000 for
// a pixel shown or hidden against the reference's alpha.
int compareWithReference(const CXPngPixels &img, const std::vector<int> &ref, double exponent) {
    int worst = 0;
    for (size_t i = 0; i < size_t(img.width) * img.height; ++i) {
        int rgb[3];
        bool opaque;
        pixelAt(img, i, rgb, opaque);
        const int alpha = ref[i * 4 + 3];
        if (opaque != (alpha != 0)) return 1000;
        if (!opaque) continue;
        for (int k = 0; k < 3; ++k) {
            const double expected = 255 * std::pow(ref[i * 4 + k] / 255.0, exponent);
            worst = std::max(worst, int(std::lround(std::fabs(expected - rgb[k]))));
        }
    }
    return worst;
}

// The reference pixels at 8 bits; 16-bit ones without a reduced copy are
// reduced as libpng strips them.
std::vector<int> referencePixels(const std::string &name) {
    const std::string reduced = readFile(kSuite + "/json/" + name + "_to8.json");
    if (!reduced.empty()) return readJsonArray(reduced);
    std::vector<int> values = readJsonArray(readFile(kSuite + "/json/" + name + ".json"));
    if (name.find("16") != std::string::npos)
        for (int &v : values) v >>= 8;
    return values;
}

// Every good image reads as its reference: with the screen gamma that
// cancels the file's, exactly (16-bit files, reduced by the reference in
// its own rounding, within one level); with the default screen gamma of
// 2.2, as corrected by the gamma law within a level or two.
TEST(PngReader, ReadsThePngSuite) {
    const std::vector<std::string> names = suiteFiles();
    ASSERT_GT(names.size(), 150u) << "no PngSuite at " << kSuite;
    int checked = 0;
    for (const std::string &name : names) {
        if (name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const std::string png = readFile(kSuite + "/png/" + name + ".png");
        const std::vector<int> ref = referencePixels(name);
        const double gamma = fileGamma(png) > 0 ? fileGamma(png) : 0.45;
        const bool deep = name.find("16") != std::string::npos;
        const double screens[] = {1 / gamma, kPngDefaultScreenGamma};
        for (double screen : screens) {
            CXPngPixels img;
            std::string error;
            ASSERT_TRUE(decode(png, screen, img, error)) << error;
            ASSERT_EQ(ref.size(), size_t(img.width) * img.height * 4);
            const bool exact = screen != kPngDefaultScreenGamma;
            const int tolerance = exact ? (deep ? 1 : 0) : 2;
            EXPECT_LE(compareWithReference(img, ref, exact ? 1.0 : 1 / (gamma * screen)), tolerance)
                << "screen gamma " << screen;
        }
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

TEST(PngReader, RefusesTheDamagedFiles) {
    int refused = 0;
    for (const std::string &name : suiteFiles()) {
        if (name[0] != 'x') continue;
        SCOPED_TRACE(name);
        CXPngPixels img;
        std::string error;
        EXPECT_FALSE(decode(readFile(kSuite + "/png/" + name + ".png"), 2.2, img, error));
        EXPECT_TRUE(error.rfind("libpng read error", 0) == 0 || error == "PNG: not a PNG file")
            << error;
        EXPECT_TRUE(img.pixels.empty() && img.indices.empty() && img.width == 0);
        ++refused;
    }
    EXPECT_EQ(refused, 14);
}

// --- Files built here

struct PngBuilder {
    uint32_t width = 4, height = 1;
    uint8_t bitDepth = 8, colourType = 3;
    std::vector<uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    std::vector<uint8_t> trns;
    std::vector<uint8_t> rows;  // filter byte and samples per row

    static void chunk(std::string &s, const char *type, const std::vector<uint8_t> &body) {
        const uint32_t n = uint32_t(body.size());
        for (int shift = 24; shift >= 0; shift -= 8) s += char(n >> shift);
        std::string typed = std::string(type, 4) + std::string(body.begin(), body.end());
        s += typed;
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()),
                                            uInt(typed.size())));
        for (int shift = 24; shift >= 0; shift -= 8) s += char(crc >> shift);
    }
    std::string bytes() const {
        std::string s = "\x89PNG\r\n\x1a\n";
        std::vector<uint8_t> ihdr;
        for (uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(uint8_t(v >> shift));
        ihdr.insert(ihdr.end(), {bitDepth, colourType, 0, 0, 0});
        chunk(s, "IHDR", ihdr);
        if (colourType == 3) chunk(s, "PLTE", palette);
        if (!trns.empty()) chunk(s, "tRNS", trns);
        uLongf size = compressBound(uLong(rows.size()));
        std::vector<uint8_t> packed(size);
        compress(packed.data(), &size, rows.data(), uLong(rows.size()));
        packed.resize(size);
        chunk(s, "IDAT", packed);
        chunk(s, "IEND", {});
        return s;
    }
};

TEST(PngReader, PaletteIndicesAndTransparency) {
    struct Case {
        const char *name;
        uint8_t bitDepth;
        std::vector<uint8_t> palette, trns, row;  // row: filter byte, then samples
        std::vector<uint32_t> rgb;                // per pixel, 0x1000000 = masked
        size_t colourCount;
    } cases[] = {
        // Index 3 of a 2-bit file with a two-entry palette has a colour: black.
        {"index past the palette", 2, {255, 0, 0, 0, 0, 255}, {}, {0, 0x1B}, {0xFF0000, 0x0000FF, 0x000000, 0x000000}, 4},
        // Entry 3 with alpha 0 is masked out; entry 5 with alpha 128 shows.
        {"tRNS zero and half", 8, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50, 50, 60, 60, 60},
         {255, 255, 255, 0, 255, 128}, {0, 3, 5, 1, 3}, {0x1000000, 0x3C3C3C, 0x141414, 0x1000000}, 256},
        // Two transparent entries: both are masked.
        {"two transparent entries", 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 255, 0}, {0, 0, 1, 2, 1},
         {0x1000000, 0x040506, 0x1000000, 0x040506}, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PngBuilder b;
        b.bitDepth = c.bitDepth;
        b.palette = c.palette;
        b.trns = c.trns;
        b.rows = c.row;
        CXPngPixels img;
        std::string error;
        ASSERT_TRUE(decode(b.bytes(), 1 / 0.45, img, error)) << error;
        ASSERT_TRUE(img.indexed);
        EXPECT_EQ(img.colours.size(), c.colourCount);
        EXPECT_EQ(img.paletteCount, c.palette.size() / 3);
        for (size_t i = 0; i < c.rgb.size(); ++i) {
            int rgb[3];
            bool opaque;
            pixelAt(img, i, rgb, opaque);
            const uint32_t got = opaque ? uint32_t(rgb[0] << 16 | rgb[1] << 8 | rgb[2]) : 0x1000000u;
            EXPECT_EQ(got, c.rgb[i]) << "pixel " << i;
            if (!opaque) {
                EXPECT_EQ(img.indices[i], 0);
            }
        }
    }
}

TEST(PngReader, AlphaZeroAloneIsTransparent) {
    PngBuilder b;
    b.colourType = 6;
    b.width = 3;
    b.rows = {0, 10, 20, 30, 0, 40, 50, 60, 1, 70, 80, 90, 255};
    CXPngPixels img;
    std::string error;
    ASSERT_TRUE(decode(b.bytes(), 1 / 0.45, img, error)) << error;
    ASSERT_FALSE(img.indexed);
    EXPECT_EQ(img.mask, (std::vector<uint8_t>{0, 1, 1}));
    EXPECT_EQ(img.pixels[1], 0x28323Cu);  // the alpha byte is gone
    EXPECT_EQ(img.pixels[2], 0x46505Au);
}

TEST(PngReader, RefusesSizesAndCutFiles) {
    PngBuilder good;
    good.width = 64;
    good.height = 64;
    for (uint32_t y = 0; y < 64; ++y) {
        good.rows.push_back(0);
        for (uint32_t x = 0; x < 64; ++x) good.rows.push_back(uint8_t((x * 7 + y * 13) % 3));
    }
    const std::string whole = good.bytes();
    CXPngPixels img;
    std::string error;
    ASSERT_TRUE(decode(whole, 2.2, img, error)) << error;

    struct Case {
        const char *name;
        std::string bytes;
        uint64_t maxPixels;
    } cases[] = {
        {"cut in the image data", whole.substr(0, whole.size() - 30), kPngMaxPixels},
        {"cut in the header", whole.substr(0, 20), kPngMaxPixels},
        {"signature only", whole.substr(0, 8), kPngMaxPixels},
        {"more pixels than allowed", whole, 64 * 64 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pngDecode(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size(),
                               2.2, img, error, c.maxPixels));
        EXPECT_EQ(error.rfind("libpng read error", 0), 0u) << error;
        EXPECT_TRUE(img.indices.empty());
    }
    // A chunk that claims more bytes than the file has is refused before
    // libpng allocates them.
    std::string claim = whole.substr(0, 33) + std::string("\x71\x00\x00\x03sPLT", 8) + "pal";
    EXPECT_FALSE(decode(claim, 2.2, img, error));
    EXPECT_EQ(error.rfind("libpng read error", 0), 0u) << error;
    // A side beyond what a rect holds is refused before anything is made.
    PngBuilder wide = good;
    wide.width = 40000;
    EXPECT_FALSE(decode(wide.bytes(), 2.2, img, error));
    EXPECT_EQ(error.rfind("libpng read error", 0), 0u);
    EXPECT_FALSE(decode("GIF89a..", 2.2, img, error));
    EXPECT_EQ(error, "PNG: not a PNG file");
}

} // namespace
