// The JPEG decoder against libjpeg's djpeg (accurate integer transform, no
// smoothing) on files cjpeg makes at test time, and against hand-built files
// for the damaged and unsupported cases.
#include "CXJpegDecoder.h"
#include "CXJpegDecoder_internal.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// --- PNM files

struct Pnm {
    // Both stay 0 and the list stays empty when readPnm fails, because it assigns them only after
    // its checks pass.
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Reads a binary PGM or PPM with maxval 255 as djpeg writes it.
bool readPnm(const std::string &bytes, Pnm &out) {
    unsigned w, h, maxval;
    char kind;
    int used = 0;
    // The %n conversion does not count in sscanf's result, so 4 means the kind, both sizes and
    // maxval were read, and used holds the offset just past maxval.
    if (std::sscanf(bytes.c_str(), "P%c %u %u %u%n", &kind, &w, &h, &maxval, &used) != 4 ||
        maxval != 255 || (kind != '5' && kind != '6'))
        return false;
    // One whitespace byte parts maxval from the pixels. For "P6\n40 24\n255\n" used is 12 and the
    // pixels start at 13.
    const size_t channels = kind == '6' ? 3 : 1, start = size_t(used) + 1;
    // The loop below walks a raw pointer, so the length has to be checked first; size_t keeps the
    // product from wrapping at 32 bits.
    if (bytes.size() < start + size_t(w) * h * channels) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h);
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data()) + start;
    for (uint32_t &px : out.pixels) {
        // A grey sample is copied into all three channels, 0x80 becoming 0x808080, so grey and
        // colour references compare in the same layout.
        px = channels == 3 ? uint32_t(p[0]) << 16 | p[1] << 8 | p[2] : uint32_t(*p) * 0x010101u;
        p += channels;
    }
    return true;
}

// A picture with smooth ramps, hard edges and noise, so every coefficient
// and every chroma position matters.
std::string makePpm(uint32_t w, uint32_t h, bool grey, unsigned seed) {
    std::string s = std::string(grey ? "P5\n" : "P6\n") + std::to_string(w) + " " +
                    std::to_string(h) + "\n255\n";
    // The standard fixes the sequence of mt19937, so the same seed gives the same picture on every
    // run.
    std::mt19937 random(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Cells 5 pixels wide and 3 high alternate, so their borders fall inside the 8x8
            // blocks as well as on their edges.
            const bool edge = (x / 5 + y / 3) % 2;
            // The ramp runs from 0 in the first column to 255 in the last; a picture one pixel
            // wide divides by 1 instead of 0.
            const uint8_t r = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            const uint8_t g = uint8_t(edge ? 230 : 20 + (y * 3) % 40);
            const uint8_t b = uint8_t(random() % 256);
            if (grey) {
                s += char((r + g + b) / 3);
            } else {
                s += char(r);
                s += char(g);
                s += char(b);
            }
        }
    return s;
}

std::string flatPpm(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (uint32_t i = 0; i < w * h; ++i) {
        s += char(r);
        s += char(g);
        s += char(b);
    }
    return s;
}

bool writeFile(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // A short write makes this false, but the file is still closed below, and a failure to flush
    // at closing counts as a failure too.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool decode(const std::string &bytes, CXJpegPixels &out, std::string &error) {
    return jpegDecode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out, error);
}

// The largest difference of any channel of any pixel.
int maxDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    // The comparison stops at the shorter list, so a difference in size does not show in the
    // result, and an empty list gives 0.
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8) {
            // The shift binds tighter than the mask, so this takes one 8-bit channel; the casts to
            // int let the difference go negative before abs.
            const int d = std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255));
            if (d > worst) worst = d;
        }
    return worst;
}

// Drops every DHT segment of a file from cjpeg, which puts its tables
// before the scan.
std::string withoutHuffmanTables(const std::string &jpeg) {
    // The first two bytes are the start-of-image marker, which has no length field, so they are
    // copied outside the segment loop.
    std::string out = jpeg.substr(0, 2);
    size_t p = 2;
    while (p + 4 <= jpeg.size() && uint8_t(jpeg[p]) == 0xFF) {
        const uint8_t code = uint8_t(jpeg[p + 1]);
        // The length is stored high byte first and counts its own two bytes but not the marker, so
        // a whole segment takes 2 + length bytes.
        const size_t length = size_t(uint8_t(jpeg[p + 2]) << 8 | uint8_t(jpeg[p + 3]));
        // The scan header ends the walk with p still on its marker. The entropy-coded data behind
        // it has no segment lengths to follow, so the rest is copied as it stands.
        if (code == 0xDA) break;
        if (code != 0xC4) out += jpeg.substr(p, 2 + length);
        p += 2 + length;
    }
    return out + jpeg.substr(p);
}

// One row of the comparison. TRUNCATE and MARKER damage the file before both decoders read it,
// NO_DHT changes only the bytes given to jpegDecode, and LUMA changes only djpeg's options. The
// warning must match exactly, and "" means none.
struct ReferenceCase {
    const char *name;
    uint32_t width, height;
    const char *cjpegOptions;
    bool grey;
    enum Edit { NONE, TRUNCATE, NO_DHT, MARKER, LUMA } edit;
    const char *warning;
};

// Every layout, restart markers, odd sizes (partial coding units at both
// edges), quality extremes, optimised tables and damaged files: each must
// match the reference decoder's pixels within one level.
const ReferenceCase kReferenceCases[] = {
    {"444", 40, 24, "-sample 1x1", false, ReferenceCase::NONE, ""},
    {"422", 48, 16, "-sample 2x1", false, ReferenceCase::NONE, ""},
    {"420", 64, 32, "-sample 2x2", false, ReferenceCase::NONE, ""},
    {"411", 64, 16, "-sample 4x1", false, ReferenceCase::NONE, ""},
    {"grey", 33, 17, "-grayscale", false, ReferenceCase::NONE, ""},
    {"grey from pgm", 20, 12, "", true, ReferenceCase::NONE, ""},
    {"odd 420", 37, 29, "-sample 2x2", false, ReferenceCase::NONE, ""},
    {"odd 422", 17, 9, "-sample 2x1", false, ReferenceCase::NONE, ""},
    {"odd 411", 35, 3, "-sample 4x1", false, ReferenceCase::NONE, ""},
    {"one pixel", 1, 1, "-sample 2x2", false, ReferenceCase::NONE, ""},
    {"two lines", 9, 2, "-sample 1x1", false, ReferenceCase::NONE, ""},
    {"restart every row", 50, 40, "-sample 2x2 -restart 1", false, ReferenceCase::NONE, ""},
    {"restart every 3 units", 50, 40, "-sample 2x1 -restart 3B", false, ReferenceCase::NONE, ""},
    {"restart grey", 30, 30, "-grayscale -restart 2B", false, ReferenceCase::NONE, ""},
    {"quality 100", 24, 24, "-quality 100 -sample 1x1", false, ReferenceCase::NONE, ""},
    {"quality 2", 40, 40, "-quality 2", false, ReferenceCase::NONE, ""},
    {"optimised tables", 45, 30, "-optimize -sample 2x2", false, ReferenceCase::NONE, ""},
    {"16-bit quantisers", 32, 32, "-quality 1 -sample 1x1", false, ReferenceCase::NONE, ""},
    {"standard tables", 40, 24, "-sample 2x2", false, ReferenceCase::NO_DHT, ""},
    {"cut short", 64, 64, "-sample 2x2", false, ReferenceCase::TRUNCATE, "JPEG: premature end of data"},
    {"cut short with restarts", 64, 64, "-sample 2x2 -restart 1", false, ReferenceCase::TRUNCATE, "JPEG: premature end of data"},
    {"marker inside the data", 64, 64, "-sample 2x2", false, ReferenceCase::MARKER, "JPEG: unexp marker(e5)"},
    {"marker inside restarts", 64, 64, "-sample 2x2 -restart 2B", false, ReferenceCase::MARKER, "JPEG: unexp marker(e5)"},
    // One scan per component: the first, the luma, shows as grey.
    {"separate scans", 40, 30, "-sample 2x2 -scans scans.txt", false, ReferenceCase::LUMA, ""},
};

// Each row goes through the same steps: make a picture, compress it with cjpeg, edit the file,
// decode it with djpeg and with jpegDecode, then compare sizes, pixels and warning.
TEST(JpegDecoder, MatchesTheReferenceDecoder) {
    CXTempDir dir("cxjpeg");
    ASSERT_FALSE(dir.path.empty());
    // This cjpeg scan script puts each of the three components in a scan of its own; only the
    // "separate scans" row names it.
    ASSERT_TRUE(writeFile(dir.path + "/scans.txt", "0;\n1;\n2;\n"));
    // The seed goes up with each row, so the noise differs between rows but is the same on every
    // run. Inserting a row changes the pictures of those after it.
    unsigned seed = 1;
    for (const ReferenceCase &c : kReferenceCases) {
        SCOPED_TRACE(c.name);
        const char *input = c.grey ? "in.pgm" : "in.ppm";
        ASSERT_TRUE(writeFile(dir.path + "/" + input, makePpm(c.width, c.height, c.grey, seed++)));
        ASSERT_EQ(runCommandIn(dir.path, std::string("cjpeg ") + c.cjpegOptions + " -outfile a.jpg " +
                                             input),
                  0)
            << readFile(dir.path + "/err");
        std::string jpeg = readFile(dir.path + "/a.jpg");
        // Three fifths of the file stay, so 1000 bytes become 600 and the end-of-image marker is
        // lost.
        if (c.edit == ReferenceCase::TRUNCATE) jpeg.resize(jpeg.size() * 3 / 5);
        if (c.edit == ReferenceCase::MARKER) {
            // An APP5 marker half way through the entropy-coded data.
            size_t at = jpeg.size() / 2;
            while (uint8_t(jpeg[at - 1]) == 0xFF || uint8_t(jpeg[at]) == 0xFF) ++at;
            // The loop above stops where neither the byte before nor the byte replaced is 0xFF, so
            // the new marker does not start inside a stuffed 0xFF 0x00 pair or another marker.
            jpeg[at] = char(0xFF);
            jpeg[at + 1] = char(0xE5);
        }
        // The edited bytes go back to disk so that djpeg decodes the same damage as jpegDecode.
        ASSERT_TRUE(writeFile(dir.path + "/a.jpg", jpeg));
        const bool damaged = c.edit == ReferenceCase::TRUNCATE || c.edit == ReferenceCase::MARKER;
        // djpeg ends with 2 after a warning about damaged data.
        const char *grey = c.edit == ReferenceCase::LUMA ? "-grayscale " : "";
        const int status =
            runCommandIn(dir.path, std::string("djpeg ") + grey + "-dct int -nosmooth -outfile ref.pnm a.jpg");
        ASSERT_EQ(status, damaged ? 2 : 0) << readFile(dir.path + "/err");
        Pnm reference;
        ASSERT_TRUE(readPnm(readFile(dir.path + "/ref.pnm"), reference));
        // The tables are dropped only after djpeg has read the whole file. A match therefore shows
        // that the decoder supplied the standard tables by itself.
        if (c.edit == ReferenceCase::NO_DHT) jpeg = withoutHuffmanTables(jpeg);

        CXJpegPixels image;
        std::string error;
        ASSERT_TRUE(decode(jpeg, image, error)) << error;
        EXPECT_EQ(image.width, reference.width);
        EXPECT_EQ(image.height, reference.height);
        // This has to stop the test on a mismatch, since maxDifference would ignore the surplus
        // pixels of the longer list.
        ASSERT_EQ(image.pixels.size(), reference.pixels.size());
        EXPECT_LE(maxDifference(image.pixels, reference.pixels), 1);
        EXPECT_EQ(image.warning, c.warning);
    }
}

// The colours are all neutral, so both chroma components sit at their midpoint, and a flat block
// has only its DC term: level 64 gives (64 - 128) * 8 = -512. That is why equality can be asked
// for here instead of a tolerance.
TEST(JpegDecoder, FlatColoursComeOutExactly) {
    CXTempDir dir("cxjpeg");
    ASSERT_FALSE(dir.path.empty());
    // Neutral grey stays neutral, and white clamps to white.
    const uint32_t colours[] = {0x808080, 0xFFFFFF, 0x000000, 0x404040};
    for (uint32_t colour : colours) {
        SCOPED_TRACE(colour);
        ASSERT_TRUE(writeFile(dir.path + "/in.ppm",
                              flatPpm(16, 16, colour >> 16, colour >> 8 & 255, colour & 255)));
        ASSERT_EQ(runCommandIn(dir.path, "cjpeg -quality 95 -sample 2x2 -outfile a.jpg in.ppm"), 0);
        CXJpegPixels image;
        std::string error;
        ASSERT_TRUE(decode(readFile(dir.path + "/a.jpg"), image, error)) << error;
        for (uint32_t px : image.pixels) ASSERT_EQ(px, colour);
    }
}

TEST(JpegDecoder, RefusesFramesItDoesNotRead) {
    CXTempDir dir("cxjpeg");
    ASSERT_FALSE(dir.path.empty());
    ASSERT_TRUE(writeFile(dir.path + "/in.ppm", makePpm(32, 32, false, 7)));
    struct Case {
        // In the sampling messages each mcu figure is a component's sampling byte in hex,
        // horizontal factor first: 1x2 shows as 0012 and 2x1 as 0021. The texts are compared
        // whole, down to the final full stop that only the last one has.
        const char *options, *error;
    } cases[] = {
        {"-progressive", "JPEG: not recognized as a JPEG file"},
        {"-arithmetic", "JPEG: not recognized as a JPEG file"},
        {"-sample 1x2", "JPG: cmps 3 3 mcu 0012 0011 0011 unsupported"},
        {"-sample 2x2,2x1,1x1", "JPG: cmps 3 3 mcu 0022 0021 0011 unsupported."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(runCommandIn(dir.path, std::string("cjpeg ") + c.options + " -outfile a.jpg in.ppm"),
                  0);
        CXJpegPixels image;
        std::string error;
        EXPECT_FALSE(decode(readFile(dir.path + "/a.jpg"), image, error));
        EXPECT_EQ(error, c.error);
        // A refusal must leave no pixels behind, not even a partly decoded picture.
        EXPECT_TRUE(image.pixels.empty());
    }
}

// --- Hand-built files

// A one-component (grey) or three-component baseline file put together
// segment by segment; the defaults make an 8x8 grey image whose DC and AC
// tables have the single one-bit code 0.
struct JpegBuilder {
    uint16_t width = 8, height = 8;
    // The component count in the frame header is this size divided by 3, so entries must come in
    // threes. The sampling byte holds the horizontal factor in its high half and the vertical in
    // its low half.
    std::vector<uint8_t> frameComponents = {1, 0x11, 0};  // id sampling table, ...
    // Entries come in pairs, as the count is this size divided by 2. The second byte names the DC
    // table in its high half and the AC table in its low half.
    std::vector<uint8_t> scanComponents = {1, 0x00};      // id tables, ...
    // With every quantiser 1, the coded coefficients reach the transform unchanged, which keeps
    // the expected levels easy to work out.
    std::vector<uint8_t> quant = table0Of(1);  // table byte, 64 values
    // The first byte holds the table's class and number, the next 16 count the codes of each
    // length from 1 to 16, and the symbols follow. One code of one bit needs one symbol, so there
    // are 18 bytes.
    std::vector<uint8_t> dcTable = {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> acTable = {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The default image uses only two of these 32 zero bits: one code for a DC difference of size
    // 0 and one for the end of the block.
    std::vector<uint8_t> entropy = std::vector<uint8_t>(4, 0);
    // These bytes go in raw right after the start-of-image marker, with their own markers and
    // lengths, so a test can also put malformed segments here.
    std::vector<uint8_t> extra;  // segments put before the frame

    static std::vector<uint8_t> table0Of(uint8_t v) {
        std::vector<uint8_t> q(65, v);
        // The leading byte is not a quantiser: 0 means 8-bit values for table 0.
        q[0] = 0;
        return q;
    }
    static void segment(std::string &s, uint8_t code, const std::vector<uint8_t> &body) {
        s += char(0xFF);
        s += char(code);
        // The stored length includes its own two bytes, so the 65-byte quantisation body is
        // written as 67, or 0x00 0x43.
        s += char((body.size() + 2) >> 8);
        s += char((body.size() + 2) & 255);
        s.append(body.begin(), body.end());
    }
    // Nothing in the builder changes here, so a test can take the bytes, edit a field and take
    // them again. The tables are written before the scan header because the scan needs them.
    std::string bytes() const {
        std::string s = "\xFF\xD8";
        s.append(extra.begin(), extra.end());
        segment(s, 0xDB, quant);
        // The frame body starts with 8 bits per sample, then height before width, each high byte
        // first, then the component count.
        std::vector<uint8_t> sof = {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                                    uint8_t(width), uint8_t(frameComponents.size() / 3)};
        sof.insert(sof.end(), frameComponents.begin(), frameComponents.end());
        segment(s, 0xC0, sof);
        segment(s, 0xC4, dcTable);
        segment(s, 0xC4, acTable);
        std::vector<uint8_t> sos = {uint8_t(scanComponents.size() / 2)};
        sos.insert(sos.end(), scanComponents.begin(), scanComponents.end());
        // These three bytes say that the scan covers coefficients 0 to 63 at full precision, as a
        // baseline scan must.
        sos.insert(sos.end(), {0, 63, 0});
        segment(s, 0xDA, sos);
        s.append(entropy.begin(), entropy.end());
        return s + "\xFF\xD9";
    }
    // The DC table's one code stands for the given symbol.
    void dcSymbol(uint8_t symbol) { dcTable.back() = symbol; }
    // An AC symbol holds a run of zeros in its high half and a value size in its low half: 0xF1
    // skips 15 coefficients and reads a one-bit value, while 0x00 ends the block.
    void acSymbol(uint8_t symbol) { acTable.back() = symbol; }
};

TEST(JpegDecoder, RefusesDamagedTablesAndStreams) {
    struct Case {
        const char *name;
        // Lambdas without captures convert to this plain function pointer; each changes a fresh
        // builder in place.
        void (*edit)(JpegBuilder &);
        const char *error;
    } cases[] = {
        {"quantisation table 4", [](JpegBuilder &b) { b.quant[0] = 4; },
         "JPEG: bad quantisation table number"},
        {"frame names table 5", [](JpegBuilder &b) { b.frameComponents[2] = 5; },
         "JPEG: bad quantisation table number"},
        {"frame uses a missing table", [](JpegBuilder &b) { b.frameComponents[2] = 2; },
         "JPEG: scan uses a table the file does not define"},
        {"Huffman table class 2", [](JpegBuilder &b) { b.acTable[0] = 0x20; },
         "JPEG: bad Huffman table number"},
        {"Huffman table 4", [](JpegBuilder &b) { b.dcTable[0] = 0x04; },
         "JPEG: bad Huffman table number"},
        {"scan names table 4", [](JpegBuilder &b) { b.scanComponents[1] = 0x40; },
         "JPEG: bad Huffman table number"},
        {"scan uses a missing AC table", [](JpegBuilder &b) { b.scanComponents[1] = 0x02; },
         "JPEG: scan uses a table the file does not define"},
        {"three one-bit codes", [](JpegBuilder &b) { b.dcTable = {0x00, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}; },
         "JPEG: bad Huffman table"},
        {"codes past the 8-bit lookahead", [](JpegBuilder &b) {
             // 127 codes of 7 bits leave room for only two of 8 bits.
             b.acTable = {0x10, 0, 0, 0, 0, 0, 0, 127, 3, 0, 0, 0, 0, 0, 0, 0, 0};
             // The counts promise 127 + 3 = 130 symbols, and supplying them all keeps the
             // segment's length consistent, so that the surplus 8-bit code is the only fault.
             b.acTable.resize(b.acTable.size() + 130, 0);
         },
         "JPEG: bad Huffman table"},
        {"Huffman counts above 256", [](JpegBuilder &b) { b.acTable = {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0, 0, 0, 0, 0, 0}; },
         "JPEG: bad Huffman table"},
        {"four components", [](JpegBuilder &b) { b.frameComponents = {1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0}; },
         "JPEG: only images of 1 to 3 components are supported"},
        {"sampling 0", [](JpegBuilder &b) { b.frameComponents[1] = 0x10; }, "JPEG: bad sampling factors"},
        {"scan component not in frame", [](JpegBuilder &b) { b.scanComponents[0] = 9; },
         "JPEG: scan component not in the frame"},
        {"scan names a component twice", [](JpegBuilder &b) {
             // Component 1 does exist in this frame, so the repeated id alone must cause the
             // refusal.
             b.frameComponents = {1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0};
             b.scanComponents = {1, 0, 1, 0};
         },
         "JPEG: scan component not in the frame"},
        {"width 0", [](JpegBuilder &b) { b.width = 0; }, "JPEG: image has no pixels"},
        {"height beyond a rect", [](JpegBuilder &b) { b.height = 40000; }, "JPEG: image too large"},
        {"too many pixels", [](JpegBuilder &b) { b.width = b.height = 32000; }, "JPEG: image too large"},
        {"DC size 17", [](JpegBuilder &b) { b.dcSymbol(17); }, "JPEG: bad DC difference size"},
        {"AC run past 63", [](JpegBuilder &b) { b.acSymbol(0xF1); },
         "JPEG: coefficient run past the end of a block"},
        {"segment longer than the file", [](JpegBuilder &b) { b.extra = {0xFF, 0xE0, 0x7F, 0xFF, 0}; },
         "JPEG: segment runs past the end of the data"},
        {"end before the scan", [](JpegBuilder &b) { b.extra = {0xFF, 0xD9}; },
         "JPEG: image ends before its scan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JpegBuilder b;
        CXJpegPixels image;
        std::string error;
        // Decoding the untouched file first proves that the edit causes the failure. It also
        // leaves a picture in image, so the last check of the loop shows that a failed decode
        // clears old pixels.
        ASSERT_TRUE(decode(b.bytes(), image, error)) << error;
        c.edit(b);
        EXPECT_FALSE(decode(b.bytes(), image, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(JpegDecoder, RefusesWhatIsNoJpegFrame) {
    // The last input needs its explicit length of 5, because its leading zero byte would otherwise
    // end the string at once. The message is only required to exist; its wording is left open.
    const std::string inputs[] = {"", "\xFF", "\xFF\xD8", "\xFF\xD8\xFF\xD9", "GIF89a",
                                  std::string("\x00\xFF\xD8\xFF\xC0", 5)};
    for (const std::string &bytes : inputs) {
        CXJpegPixels image;
        std::string error;
        EXPECT_FALSE(decode(bytes, image, error));
        EXPECT_FALSE(error.empty());
    }
}

// Two blocks, each coding a DC difference of +4: the second shows 129 when
// decoded, and mid grey when a restart interval asks for a marker the data
// does not have.  SOI clears an interval set before it.
TEST(JpegDecoder, RestartIntervalAndStartOfImage) {
    struct Case {
        const char *name;
        // The bytes 0xFF 0xDD 0 4 0 1 form a restart-interval segment: marker, length 4, interval
        // 1. The last row adds a second start-of-image marker after it.
        std::vector<uint8_t> extra;
        uint32_t second;
        const char *warning;
    } cases[] = {
        {"no interval", {}, 0x81, ""},
        {"interval of one unit", {0xFF, 0xDD, 0, 4, 0, 1}, 0x80, "JPEG: missing restart marker"},
        {"interval cleared by SOI", {0xFF, 0xDD, 0, 4, 0, 1, 0xFF, 0xD8}, 0x81, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JpegBuilder b;
        // Sixteen pixels make two 8x8 blocks side by side, so pixel 0 belongs to the first block
        // and pixel 8 to the second.
        b.width = 16;
        // Size 3 means that three value bits follow the code, and 100 stands for +4.
        b.dcSymbol(3);
        b.acSymbol(0x00);
        b.entropy = {0x42, 0x00, 0, 0};  // 0 100 0, 0 100 0: code, +4, end of block, twice
        b.extra = c.extra;
        CXJpegPixels image;
        std::string error;
        ASSERT_TRUE(decode(b.bytes(), image, error)) << error;
        // The DC term is 4, and 4 / 8 = 0.5 rounds up to 1, which gives 128 + 1 = 129, or 0x81.
        EXPECT_EQ(image.pixels[0], 0x818181u);
        // DC terms add up from block to block, so without a restart the second holds 4 + 4 = 8,
        // and 8 / 8 = 1 gives 129 again.
        EXPECT_EQ(image.pixels[8], c.second * 0x010101u);
        EXPECT_EQ(image.warning, c.warning);
    }
}

// The DC term alone gives flat blocks rounded as the transform rounds, and
// the hand-built files match the reference decoder too.
TEST(JpegDecoder, DcOnlyBlocksRoundAsTheTransform) {
    CXTempDir dir("cxjpeg");
    ASSERT_FALSE(dir.path.empty());
    struct Case {
        // Only the top size bits count, and a leading 0 makes the value negative: 011 in size 3 is
        // 3 - 7 = -4. Size 11 does not fit in a byte, so there bits only chooses between all ones
        // and all zeros.
        uint8_t size, bits;  // DC difference: its size and value bits (top of a byte)
        uint32_t grey;
    } cases[] = {
        {3, 0x60, 0x80},   // 011: -4 rounds to 0, level 128
        {3, 0x40, 0x7F},   // 010: -5
        {3, 0x80, 0x81},   // 100: +4
        {2, 0xC0, 0x80},   // 11: +3
        {11, 0xFF, 0xFF},  // far above, clamped
        {11, 0x00, 0x00},  // far below, clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.size) * 1000 + c.bits);
        JpegBuilder b;
        b.dcSymbol(c.size);
        // code 0 for the DC size, the value bits, code 0 for the end of block.
        uint32_t stream = uint32_t(c.bits) << 23;
        // The eleven ones follow the leading code 0 and are followed by the end-of-block code:
        // 0x7FF00000 is 0, 11111111111, 0. That is +2047; all zeros read as -2047.
        if (c.size == 11) stream = c.bits ? 0x7FF00000u : 0;
        b.acSymbol(0x00);
        b.entropy = {uint8_t(stream >> 24), uint8_t(stream >> 16), uint8_t(stream >> 8), 0};
        // Entropy-coded data must carry a 0 after each 0xFF, or the pair would read as a marker:
        // FF 12 becomes FF 00 12. The extra increment steps onto the inserted 0, and the loop then
        // moves past it.
        for (size_t i = 0; i < b.entropy.size(); ++i)
            if (b.entropy[i] == 0xFF) b.entropy.insert(b.entropy.begin() + long(++i), 0);
        CXJpegPixels image;
        std::string error;
        ASSERT_TRUE(decode(b.bytes(), image, error)) << error;
        for (uint32_t px : image.pixels) ASSERT_EQ(px, c.grey * 0x010101u);
        ASSERT_TRUE(writeFile(dir.path + "/a.jpg", b.bytes()));
        ASSERT_EQ(runCommandIn(dir.path, "djpeg -dct int -nosmooth -outfile ref.pnm a.jpg"), 0);
        Pnm reference;
        ASSERT_TRUE(readPnm(readFile(dir.path + "/ref.pnm"), reference));
        // No tolerance is given here: a block with only a DC term must round exactly as djpeg
        // does.
        EXPECT_EQ(maxDifference(image.pixels, reference.pixels), 0);
    }
}

// Coefficients at the largest dequantised size keep the transform inside
// its integer range (the sanitizer build checks): every sign pattern of a
// column, which covers the extremes of the column pass, and random patterns
// over the whole block for the row pass.  Blocks of real sizes match a
// floating-point transform within a level.
TEST(JpegDecoder, InverseTransformStaysInRange) {
    JpegDecoder d;
    jpegRangeTable(d);
    // The pointer leads 384 entries into the table held by d, so d must outlive its use, and the
    // table must be set up by the call above first.
    const uint8_t *limit = d.rangeTable + 256 + 128;
    std::mt19937 random(5);
    int32_t block[64];
    uint8_t out[64];
    // The negative extreme is tried both as the mirror of the positive one and one step lower.
    for (int32_t low : {-kJpegMaxCoefficient, -kJpegMaxCoefficient - 1})
        for (int pattern = 0; pattern < 256; ++pattern) {
            // Bit i / 8 picks the sign for a whole row, so all eight columns carry the same
            // pattern: pattern 1 makes row 0 positive and the other seven negative. The 256
            // patterns cover every combination of eight signs.
            for (int i = 0; i < 64; ++i)
                block[i] = (pattern >> (i / 8) & 1) ? kJpegMaxCoefficient : low;
            jpegInverseDCT(block, out, 8, limit);
        }
    // Here each of the 64 signs is drawn separately, since 2^64 patterns cannot all be tried. The
    // output is not examined; these calls exist for the range checks.
    for (int pattern = 0; pattern < 4000; ++pattern) {
        for (int i = 0; i < 64; ++i)
            block[i] = (random() & 1) ? kJpegMaxCoefficient : -kJpegMaxCoefficient - 1;
        jpegInverseDCT(block, out, 8, limit);
    }

    const double pi = std::acos(-1.0);
    int worst = 0;
    for (int trial = 0; trial < 500; ++trial) {
        for (int i = 0; i < 64; ++i) block[i] = 0;
        // Positions may repeat, so at most ten coefficients are set, each from -60 to 60.
        for (int n = 0; n < 10; ++n) block[random() % 64] = int32_t(random() % 121) - 60;
        // The DC term is set last, replacing any value drawn for position 0. Its range of -400 to
        // 400 moves the block's mean by at most 50 levels from 128.
        block[0] = int32_t(random() % 801) - 400;
        jpegInverseDCT(block, out, 8, limit);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // This is the defining double sum of the inverse transform, worked out separately
                // for each pixel: slow, but independent of the integer code under test.
                double sum = 0;
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        // Zero frequencies are weighted by the root of one half. With only a DC
                        // term of 400 the sum is 0.5 * 400 = 200, and 200 / 4 + 128 gives 178.
                        const double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
                        sum += cu * cv * block[v * 8 + u] * std::cos((2 * x + 1) * u * pi / 16) *
                               std::cos((2 * y + 1) * v * pi / 16);
                    }
                // The value is rounded first and then clamped to 0..255, so sums far outside the
                // range still compare with the limited output.
                const double expected = std::fmin(255, std::fmax(0, std::round(sum / 4 + 128)));
                worst = std::max(worst, std::abs(int(out[y * 8 + x]) - int(expected)));
            }
    }
    EXPECT_LE(worst, 1);
}

} // namespace
