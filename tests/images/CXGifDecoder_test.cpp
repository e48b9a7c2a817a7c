// The GIF decoder against giftopnm on files ppmtogif writes, animations
// written by python3-pil, and hand-made files for composition, disposal and
// damaged or hostile data.
#include "CXGifDecoder.h"

#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// One image of a hand-made file.  Pixels are colour indices, coded as
// literal 9-bit codes with a clear code every 128 of them.
struct FrameSpec {
    uint16_t left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> local;  // a local colour table when not empty
    // Without it the transparent index, disposal and delay below are not written at all, whatever
    // they hold.
    bool control = false;         // write a graphic control extension
    // -1 leaves the transparency flag clear; 0 is a real index, so it cannot stand for none.
    int transparent = -1;
    int disposal = 0;
    uint16_t delay = 0;
    bool interlaced = false;      // indices are then given in file order
};

std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += char(v);
    return s;
}

// GIF numbers are little-endian, so the low byte goes first.
void put16(std::string &s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// Colour table bytes padded to the next power of two of at least 2 entries;
// the packed size field.
int putTable(std::string &s, const std::vector<uint32_t> &colors) {
    // The field value n stands for 2 << n entries: 1 or 2 colours give 0, 4 give 1, and 10 give 3,
    // which is 16 entries. The caller must pass at most 256 colours, since 7 is the largest value
    // the 3-bit field holds.
    int bits = 0;
    while ((2u << bits) < colors.size()) ++bits;
    for (uint32_t i = 0; i < (2u << bits); ++i) {
        // Padding entries are black. Red goes out first, the opposite of the BMP table order.
        const uint32_t c = i < colors.size() ? colors[i] : 0;
        s += char(c >> 16);
        s += char(c >> 8);
        s += char(c);
    }
    return bits;
}

// Produces a valid LZW stream without compressing: each pixel is its own code, 256 is the clear
// code and 257 the end code. An empty image gets just the end code.
std::string literalCodes(const std::vector<uint8_t> &indices) {
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < indices.size(); ++i) {
        // A decoder adds a table entry for each code after the first one following a clear,
        // starting at 258, and widens its codes once the table reaches 512. Clearing every 128
        // pixels keeps it below 386, so each code stays 9 bits wide. The clear at index 0 also
        // opens the stream.
        if (i % 128 == 0) codes.push_back(256);
        codes.push_back(indices[i]);
    }
    codes.push_back(257);
    std::string packed;
    uint32_t bits = 0;
    int count = 0;
    for (uint16_t c : codes) {
        // Codes are packed from the low bit up. Fewer than 8 bits are left over from the previous
        // code, so at most 16 are held here.
        bits |= uint32_t(c) << count;
        count += 9;
        while (count >= 8) {
            packed += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count) packed += char(bits);
    // The data opens with the minimum code size, 8, which makes the first codes 9 bits wide.
    std::string blocks(1, char(8));
    // A block's length is a single byte, so the packed data is cut into pieces of at most 255; the
    // zero length after the loop ends the image.
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        blocks += char(n);
        blocks += packed.substr(i, n);
    }
    blocks += char(0);
    return blocks;
}

// Writes the header, screen size, optional global table and then the frames in order. Without the
// trailer a test can append its own raw blocks and close the file itself.
std::string makeGif(uint16_t w, uint16_t h, const std::vector<uint32_t> &global, const std::vector<FrameSpec> &frames,
                    bool trailer = true) {
    std::string s = "GIF89a";
    put16(s, w);
    put16(s, h);
    std::string table;
    const int bits = global.empty() ? 0 : putTable(table, global);
    // The top bit says a global table follows and the low three bits give its size. The two zero
    // bytes after it are the background index and the aspect ratio.
    s += char(global.empty() ? 0 : 0x80 | bits);
    s += char(0);
    s += char(0);
    s += table;
    for (const FrameSpec &f : frames) {
        if (f.control) {
            s += "\x21\xF9\x04";
            // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with a
            // transparent index gives 9. With the flag clear, the index byte written below means
            // nothing.
            s += char((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0));
            put16(s, f.delay);
            s += char(f.transparent >= 0 ? f.transparent : 0);
            s += char(0);
        }
        s += ',';
        put16(s, f.left);
        put16(s, f.top);
        put16(s, f.width);
        put16(s, f.height);
        std::string local;
        const int lbits = f.local.empty() ? 0 : putTable(local, f.local);
        // Bit 7 announces a local table, bit 6 interlacing, and the low bits the table size, as in
        // the screen's own packed byte.
        s += char((f.local.empty() ? 0 : 0x80 | lbits) | (f.interlaced ? 0x40 : 0));
        s += local;
        s += literalCodes(f.indices);
    }
    if (trailer) s += ';';
    return s;
}

// Nothing is clipped to a screen, so a frame may hang over the edge, and a width or height of 0
// gives an empty index list.
FrameSpec solid(uint16_t l, uint16_t t, uint16_t w, uint16_t h, uint8_t index) {
    FrameSpec f;
    f.left = l;
    f.top = t;
    f.width = w;
    f.height = h;
    f.indices.assign(size_t(w) * h, index);
    return f;
}

bool decodeBytes(const std::string &bytes, CXGifImage &out, std::string &error,
                 uint64_t limit = GIF_MAX_FRAME_BYTES) {
    return decodeGIF(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out, error, limit);
}

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF;

// A frame without a mask is wholly visible, so its mask is consulted only when hasMask is set.
bool shown(const CXGifFrame &f, uint32_t x, uint32_t y) { return !f.hasMask || f.mask.get(x, y); }

}  // namespace

// ppmtogif's files, interlaced or not, with or without a transparent
// colour, decode to giftopnm's pixels and alpha.
TEST(GifDecoder, MatchesGiftopnm) {
    if (std::system("command -v giftopnm >/dev/null && command -v ppmtogif >/dev/null") != 0)
        GTEST_SKIP() << "netpbm not installed";
    struct Case {
        uint16_t w, h;
        uint32_t colours;
        bool interlace, transparent;
    } cases[] = {
        {1, 1, 1, false, false},    {37, 23, 200, false, false}, {37, 23, 200, true, false},
        {1, 10, 2, true, false},    {300, 200, 256, false, false},  // the code table fills up
        {64, 33, 3, false, true},   {17, 40, 16, true, true},
    };
    CXTempDir dir("cxgif");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " colours " + std::to_string(c.colours));
        const CXWordImage source = patternPicture(c.w, c.h, c.colours);
        ASSERT_TRUE(writeBytes(dir.path + "/in.ppm", ppmBytes(source)));
        char transparent[32];
        // Taking the colour of the first pixel guarantees that it occurs in the picture. The six
        // padded digits keep leading zeros, so blue becomes #0000ff. The # is inside a word, so
        // the shell does not take it as the start of a comment.
        std::snprintf(transparent, sizeof transparent, " -transparent=#%06x", source.pixels[0]);
        std::string make = std::string("ppmtogif") + (c.interlace ? " -interlace" : "") +
                           (c.transparent ? transparent : "") + " in.ppm > in.gif";
        ASSERT_EQ(runPipeline(dir.path, make), 0);
        // giftopnm writes the alpha as a greymap; pgmtoppm turns it into a PPM so the same
        // reference reader can load it. Any non-zero value then means opaque.
        ASSERT_EQ(runPipeline(dir.path, "giftopnm -alphaout=alpha.pgm in.gif | ppmtoppm > ref.ppm && "
                                        "pgmtoppm white alpha.pgm > alpha.ppm"),
                  0);
        const CXWordImage ref = readReferencePpm(dir.path + "/ref.ppm");
        const CXWordImage alpha = readReferencePpm(dir.path + "/alpha.ppm");
        // Checks the tools before the decoder: the round trip must return the source pixels, even
        // those under the transparent colour.
        ASSERT_EQ(ref.pixels, source.pixels);

        CXGifImage gif;
        std::string error;
        ASSERT_TRUE(decodeBytes(readFile(dir.path + "/in.gif"), gif, error)) << error;
        EXPECT_EQ(error, "");
        ASSERT_EQ(gif.frames.size(), 1u);
        const CXGifFrame &f = gif.frames[0];
        ASSERT_EQ(f.picture.width, c.w);
        ASSERT_EQ(f.picture.height, c.h);
        EXPECT_EQ(f.hasMask, c.transparent);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                const bool opaque = alpha.pixels.empty() || alpha.at(x, y) != 0;
                ASSERT_EQ(shown(f, x, y), opaque) << x << "," << y;
                // The reference keeps the palette colour under a transparent pixel, but the
                // decoder must leave 0 there.
                ASSERT_EQ(f.picture.at(x, y), opaque ? ref.at(x, y) : 0u) << x << "," << y;
            }
    }
}

// An animation written by python3-pil: each frame has its own colour table,
// and a delay of 0 still waits.
TEST(GifDecoder, PilAnimationHonoursLocalTables) {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil missing";
    CXTempDir dir("cxgif");
    // The paste box is left, top, right, bottom with the last two excluded, so yellow covers x 3
    // to 6 and y 2 to 4. That is why (4, 3) is yellow below and (7, 3) still blue. Durations are
    // in milliseconds: 70 becomes 7 hundredths of a second in the file.
    const char *script =
        "from PIL import Image\n"
        "fs = [Image.new('RGB', (12, 9), c) for c in ((255,0,0), (0,0,255), (0,255,0))]\n"
        "fs[1].paste((255,255,0), (3, 2, 7, 5))\n"
        "fs[0].save('anim.gif', save_all=True, append_images=fs[1:], duration=[0, 70, 10], loop=0, optimize=False)\n";
    ASSERT_TRUE(writeBytes(dir.path + "/make.py", script));
    ASSERT_EQ(runPipeline(dir.path, "/usr/bin/python3 make.py"), 0) << readFile(dir.path + "/err");
    CXGifImage gif;
    std::string error;
    ASSERT_TRUE(decodeBytes(readFile(dir.path + "/anim.gif"), gif, error)) << error;
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].picture.at(5, 5), RED);
    EXPECT_EQ(gif.frames[1].picture.at(0, 0), BLUE);
    EXPECT_EQ(gif.frames[1].picture.at(4, 3), 0xFFFF00u);
    EXPECT_EQ(gif.frames[1].picture.at(7, 3), BLUE);
    EXPECT_EQ(gif.frames[2].picture.at(4, 3), GREEN);
    // fileDelay keeps the number from the file, while delay is the one to wait: 0 and 1 are both
    // replaced by GIF_SHORT_DELAY and 7 is kept.
    const uint16_t fileDelays[] = {0, 7, 1}, delays[] = {GIF_SHORT_DELAY, 7, GIF_SHORT_DELAY};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gif.frames[i].fileDelay, fileDelays[i]) << i;
        EXPECT_EQ(gif.frames[i].delay, delays[i]) << i;
    }
}

// Composition of hand-made frames: one case per rule, each checked at the
// pixels it is about.
TEST(GifDecoder, ComposesFrames) {
    const std::vector<uint32_t> palette = {RED, GREEN, BLUE, WHITE};
    struct Probe {
        size_t frame;
        uint32_t x, y;
        bool shown;
        // Compared only when the pixel is expected to be visible.
        uint32_t colour;
    };
    struct Case {
        const char *name;
        uint16_t w, h;
        std::vector<uint32_t> global;
        std::vector<FrameSpec> frames;
        std::vector<Probe> probes;
    };
    // Works on its own copy of the frame and turns the control extension on, without which the
    // transparency and disposal would not reach the file.
    auto with = [](FrameSpec f, int transparent, int disposal, std::vector<uint32_t> local = {}) {
        f.control = true;
        f.transparent = transparent;
        f.disposal = disposal;
        f.local = std::move(local);
        return f;
    };
    // Index 4 of the 3 x 3 frame is its middle pixel, which lands on (2, 2) of the screen because
    // the frame starts at (1, 1).
    FrameSpec holed = with(solid(1, 1, 3, 3, 2), 0, 0);
    holed.indices[4] = 0;  // its centre is transparent
    FrameSpec interlaced = solid(0, 0, 1, 10, 0);
    for (uint8_t i = 0; i < 10; ++i) interlaced.indices[i] = i;  // rows 0 8 4 2 6 1 3 5 7 9
    interlaced.interlaced = true;
    // Each colour equals its index, so a pixel's value tells which row of the file it came from:
    // row 4 must hold 2 because it is stored third.
    const std::vector<uint32_t> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    FrameSpec empty = solid(0, 0, 0, 5, 0);
    empty.interlaced = true;
    // Disposal acts when the next frame is composed, so the disposal cases probe frame 1 with its
    // rectangle still blue and frame 2 after it has gone. In the 0 x 0 case a 3 x 4 frame at (1,
    // 2) needs a 4 x 6 screen, whose last pixel is (3, 5); the pixels it leaves uncovered stay
    // hidden.
    const std::vector<Case> cases = {
        {"local tables: red then blue", 4, 4, {},
         {with(solid(0, 0, 4, 4, 0), -1, 0, {RED}), with(solid(0, 0, 4, 4, 0), -1, 0, {BLUE})},
         {{0, 2, 2, true, RED}, {1, 2, 2, true, BLUE}}},
        {"a transparent frame shows what lies below", 5, 5, palette,
         {solid(0, 0, 5, 5, 1), holed},
         {{1, 2, 2, true, GREEN}, {1, 1, 1, true, BLUE}, {1, 0, 0, true, GREEN}}},
        {"disposal 2 clears the rectangle to transparent", 5, 5, palette,
         {solid(0, 0, 5, 5, 1), with(solid(1, 1, 2, 2, 2), -1, 2), with(solid(4, 4, 1, 1, 3), -1, 0)},
         {{1, 1, 1, true, BLUE}, {2, 1, 1, false, 0}, {2, 2, 2, false, 0}, {2, 0, 0, true, GREEN},
          {2, 4, 4, true, WHITE}}},
        {"disposal 3 restores what was there", 5, 5, palette,
         {solid(0, 0, 5, 5, 1), with(solid(1, 1, 2, 2, 2), -1, 3), with(solid(4, 4, 1, 1, 3), -1, 0)},
         {{1, 1, 1, true, BLUE}, {2, 1, 1, true, GREEN}, {2, 4, 4, true, WHITE}}},
        {"a frame past the screen is clipped", 4, 3, palette,
         {solid(2, 1, 50, 40, 2)},
         {{0, 3, 2, true, BLUE}, {0, 1, 1, false, 0}, {0, 2, 0, false, 0}}},
        {"a 0 x 0 screen takes the first frame's extent", 0, 0, palette,
         {solid(1, 2, 3, 4, 3)},
         {{0, 3, 5, true, WHITE}, {0, 0, 0, false, 0}}},
        {"indices past the table are pixel 0", 2, 1, {RED, BLUE},
         {[] { FrameSpec f = solid(0, 0, 2, 1, 1); f.indices[0] = 200; return f; }()},
         {{0, 0, 0, true, 0}, {0, 1, 0, true, BLUE}}},
        {"an interlaced image 0 pixels wide paints nothing", 2, 1, palette, {empty}, {{0, 1, 0, false, 0}}},
        {"interlaced rows land in pass order", 1, 10, ramp,
         {interlaced},
         {{0, 0, 0, true, 0}, {0, 0, 8, true, 1}, {0, 0, 4, true, 2}, {0, 0, 2, true, 3}, {0, 0, 6, true, 4},
          {0, 0, 1, true, 5}, {0, 0, 3, true, 6}, {0, 0, 9, true, 9}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXGifImage gif;
        std::string error;
        ASSERT_TRUE(decodeBytes(makeGif(c.w, c.h, c.global, c.frames), gif, error)) << error;
        EXPECT_EQ(error, "");
        ASSERT_EQ(gif.frames.size(), c.frames.size());
        // Each decoded frame is a whole screen, not just the rectangle its image covers in the
        // file.
        for (const CXGifFrame &f : gif.frames) {
            ASSERT_EQ(f.picture.width, gif.width);
            ASSERT_EQ(f.picture.height, gif.height);
            ASSERT_EQ(f.picture.pixels.size(), size_t(gif.width) * gif.height);
        }
        for (const Probe &p : c.probes) {
            const CXGifFrame &f = gif.frames[p.frame];
            SCOPED_TRACE("frame " + std::to_string(p.frame) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(shown(f, p.x, p.y), p.shown);
            if (p.shown) {
                EXPECT_EQ(f.picture.at(p.x, p.y), p.colour);
            }
        }
    }
}

// One mask for every frame: the first frame's, whatever the later frames
// cover.
TEST(GifDecoder, FirstMaskForEveryFrame) {
    const std::vector<uint32_t> palette = {RED, GREEN};
    FrameSpec partial = solid(1, 0, 2, 2, 0);  // leaves column 0 uncovered
    FrameSpec full = solid(0, 0, 3, 2, 1);
    // In either order the second composed frame has no mask: the full frame covers everything, and
    // the partial one is drawn over a full one. Any mask it has after gifUseFirstMask therefore
    // came from the first frame.
    for (bool firstPartial : {true, false}) {
        SCOPED_TRACE(firstPartial ? "first frame partial" : "first frame whole");
        CXGifImage gif;
        std::string error;
        ASSERT_TRUE(decodeBytes(makeGif(3, 2, palette, firstPartial ? std::vector<FrameSpec>{partial, full}
                                                                    : std::vector<FrameSpec>{full, partial}),
                                gif, error));
        ASSERT_EQ(gif.frames.size(), 2u);
        EXPECT_FALSE(gif.frames[1].hasMask) << "the second frame covers the screen";
        gifUseFirstMask(gif);
        EXPECT_EQ(gif.frames[1].hasMask, firstPartial);
        // Column 0 is what the partial frame leaves open, so it is hidden when that frame comes
        // first, although the second frame painted it.
        EXPECT_EQ(shown(gif.frames[1], 0, 0), !firstPartial);
        EXPECT_EQ(shown(gif.frames[1], 2, 1), true);
    }
}

// Delays: the last extension's delay carries to frames without one, and a
// transparency announced for no image takes its colour out of the table.
TEST(GifDecoder, DelaysAndTrailingTransparency) {
    FrameSpec first = solid(0, 0, 2, 2, 0);
    first.control = true;
    first.delay = 25;
    std::string bytes = makeGif(2, 2, {RED, GREEN, BLUE}, {first, solid(0, 0, 2, 2, 1)}, false);
    // A control extension with the transparency flag set, delay 0 and index 1, followed directly
    // by the trailer, so no image uses it.
    bytes += bytesOf({0x21, 0xF9, 4, 1, 0, 0, 1, 0, ';'});
    CXGifImage gif;
    std::string error;
    ASSERT_TRUE(decodeBytes(bytes, gif, error)) << error;
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delay, 25);
    EXPECT_EQ(gif.frames[1].delay, 25);
    // The three colours were padded to four with black. Dropping index 1 removes green and moves
    // the later entries down.
    EXPECT_EQ(gif.colors, (std::vector<uint32_t>{RED, BLUE, 0}));
}

// Damaged and hostile files: each is refused or stops with the frames made
// so far, with a reason, and none reads or writes out of bounds.
TEST(GifDecoder, HostileFiles) {
    const std::string good = makeGif(6, 5, {RED, GREEN}, {solid(0, 0, 6, 5, 1), solid(1, 1, 2, 2, 0)});
    struct Case {
        const char *name;
        std::string bytes;
        bool decoded;
        size_t frames;
    };
    std::string badCodeSize = good;
    // 13 bytes of header and screen descriptor, 6 of the two-entry table and 10 of image
    // descriptor come before the code size byte.
    badCodeSize[13 + 6 + 10] = 12;  // the first image's minimum code size
    // A 2 x 1 image whose data is a clear code and then code 510, not yet
    // defined.
    const std::string undefinedCode =
        makeGif(2, 1, {RED}, {}, false) + bytesOf({',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 8, 3, 0x00, 0xFD, 0x03, 0, ';'});
    // About 30 bytes that announce over four billion pixels, some 17 GB at 4 bytes each, so the
    // size must be refused before any frame is made.
    const std::string huge = makeGif(65535, 65535, {RED}, {}, false) +
                             bytesOf({',', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 8, 0, ';'});
    // The refused files fail before a first frame exists. The undefined code comes after one has
    // begun, so that frame is kept. Cutting 8 bytes off the good file leaves the second image one
    // byte of data, less than a single 9-bit code, and it still counts as a frame.
    const std::vector<Case> cases = {
        {"empty", "", false, 0},
        {"header only", good.substr(0, 12), false, 0},
        {"no image", makeGif(4, 4, {RED}, {}), false, 0},
        {"colour table cut", good.substr(0, 15), false, 0},
        {"code size 12", badCodeSize, false, 0},
        {"undefined code", undefinedCode, true, 1},
        {"a 65535 x 65535 screen", huge, false, 0},
        {"second image cut", good.substr(0, good.size() - 8), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXGifImage gif;
        std::string error;
        EXPECT_EQ(decodeBytes(c.bytes, gif, error), c.decoded);
        EXPECT_EQ(gif.frames.size(), c.frames);
        // A reason is required even when decoding returns true, since each of these files is
        // incomplete or damaged.
        EXPECT_NE(error, "");
    }
    // Every prefix of a good file gives whole frames or none.
    for (size_t n = 0; n < good.size(); ++n) {
        CXGifImage gif;
        std::string error;
        const bool decoded = decodeBytes(good.substr(0, n), gif, error);
        // The return value and the frame list must agree at each length: true exactly when there
        // is at least one frame.
        EXPECT_EQ(decoded, !gif.frames.empty()) << n;
        EXPECT_LE(gif.frames.size(), 2u) << n;
        for (const CXGifFrame &f : gif.frames) EXPECT_EQ(f.picture.pixels.size(), 30u) << n;
    }
}

// A file of nothing but clear codes, megabytes of them, decodes at once to
// one frame of index 0 (resetting the table costs nothing per code).
TEST(GifDecoder, RunOfClearCodes) {
    std::string bytes = makeGif(8, 8, {GREEN}, {}, false);
    bytes += bytesOf({',', 0, 0, 0, 0, 8, 0, 8, 0, 0, 8});
    // Eight 9-bit clear codes (256) fill 9 bytes.
    std::string pattern;
    uint64_t bits = 0;
    int count = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= uint64_t(256) << count;
        count += 9;
        while (count >= 8) {
            pattern += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    // 28 patterns of 9 bytes make 252, the largest multiple of 9 that fits a block's 255-byte
    // limit. Each block thus holds 224 whole codes and no code straddles two blocks.
    const std::string block = [&] {
        std::string b;
        while (b.size() + pattern.size() <= 252) b += pattern;
        return b;
    }();
    // 40000 blocks of 253 bytes, length byte included, make about 10 MB and nearly nine million
    // clear codes.
    for (int i = 0; i < 40000; ++i) bytes += char(block.size()) + block;
    bytes += bytesOf({0, ';'});
    CXGifImage gif;
    std::string error;
    ASSERT_TRUE(decodeBytes(bytes, gif, error));
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].picture.at(7, 7), GREEN);  // never written: index 0
}

// Frames stop at the memory limit with the ones made so far.
TEST(GifDecoder, FrameMemoryIsBounded) {
    std::vector<FrameSpec> frames(50, solid(0, 0, 10, 10, 0));
    const std::string bytes = makeGif(10, 10, {RED}, frames);
    CXGifImage gif;
    std::string error;
    // Each frame is charged for 400 bytes of pixels plus its own structure. The limit is exactly
    // five times that, so a frame that just fills it must still be accepted and the sixth refused.
    ASSERT_TRUE(decodeBytes(bytes, gif, error, (10 * 10 * 4 + sizeof(CXGifFrame)) * 5));
    EXPECT_EQ(gif.frames.size(), 5u);
    EXPECT_NE(error, "");
    // The same image object is passed again, and the count of 50 shows that the five frames from
    // the first call are not kept.
    ASSERT_TRUE(decodeBytes(bytes, gif, error));
    EXPECT_EQ(gif.frames.size(), 50u);
}

// Stepping through frames: wrapping, palindromes turning round without
// showing an end frame twice, and the repeat counter.
TEST(GifDecoder, SetFrameWrapsAndTurns) {
    struct Case {
        const char *name;
        CXGifPlayState before;
        int index, frames;
        bool palindrome;
        CXGifPlayState after;
        bool changed;
    };
    // A repeat counter of -1 is never used up. A positive one drops by one at each wrap or turn,
    // and at 0 the move is refused and the state left alone. A palindrome turning at the end of
    // four frames goes from 3 to 2, as 3 has just been shown; with a single frame only the
    // direction flips.
    const Case cases[] = {
        {"inside the frames", {1, 3, false}, 2, 4, false, {2, 3, false}, true},
        {"the current frame again", {2, 3, false}, 2, 4, false, {2, 3, false}, false},
        {"no frames", {0, 3, false}, 1, 0, false, {0, 3, false}, false},
        {"past the end wraps to the first", {3, 3, false}, 4, 4, false, {0, 2, false}, true},
        {"before the first wraps to the last", {0, -1, false}, -1, 4, false, {3, -1, false}, true},
        {"no repeats left", {3, 0, false}, 4, 4, false, {3, 0, false}, false},
        {"palindrome turns at the end", {3, 2, false}, 4, 4, true, {2, 1, true}, true},
        {"palindrome turns at the start", {0, 2, true}, -1, 4, true, {1, 1, false}, true},
        {"palindrome of one frame stays on it", {0, -1, false}, 1, 1, true, {0, -1, true}, false},
        {"palindrome of two frames", {1, -1, false}, 2, 2, true, {0, -1, true}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXGifPlayState s = c.before;
        // The result says whether the current frame changed, not whether the state did: the
        // one-frame palindrome flips backwards and still returns false.
        EXPECT_EQ(gifSetFrame(s, c.index, c.frames, c.palindrome), c.changed);
        EXPECT_EQ(s.current, c.after.current);
        EXPECT_EQ(s.repeatCounter, c.after.repeatCounter);
        EXPECT_EQ(s.backwards, c.after.backwards);
    }
}
