// The stored pixel codings of the image: the run-length coders of bytes,
// words and planes, their decoders on damaged blocks, the split into
// planes, and the coding storePixels picks by colour count.
#include "CXImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeated(size_t n, uint8_t b) { return Bytes(n, b); }

// Values wrap to 0 after 255, and no two neighbours are equal, so the byte coder finds no run in
// this input however long it is.
Bytes counting(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i);
    return out;
}

// Lets an expected block be written as control bytes around a long literal without listing every
// byte.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Multiplying by 257 spreads an 8-bit grey over 16 bits, so entry 255 is 65535. Past that the
// value wraps: entry 256 becomes 256, which still differs from each earlier entry, so a table of
// 300 holds 300 different colours.
std::vector<CXColor> greys(size_t n) {
    std::vector<CXColor> table(n);
    for (size_t i = 0; i < n; ++i) table[i].red = table[i].green = table[i].blue = uint16_t(i * 257 % 65536);
    return table;
}

// A picture whose indices cycle through count values in a pattern that
// holds both runs and literals.
CXWordImage pattern(uint16_t w, uint16_t h, uint32_t count) {
    CXWordImage p(w, h);
    // x / 3 repeats each index three times and the factor 7 moves on to another one. With 16
    // colours, row 0 starts 0 0 0 7 7 7 14 14 14 5 5 5. The y term shifts the sequence from row to
    // row.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p.at(x, y) = ((x / 3) * 7 + y * 5) % count;
    return p;
}

}  // namespace

// A control byte with the high bit set is a run: its low 7 bits count how often the next byte
// repeats. With the high bit clear it counts the literal bytes that follow. Either count ends at
// 127, so 300 equal bytes become 127 + 127 + 46, the last written as 0x80 + 46 = 0xae. Even a lone
// pair breaks a literal: 1 2 2 3 takes six bytes, one more than a single literal of four would.
TEST(ImageCoding, BytesCodeAsRunsAndLiterals) {
    const Bytes lit127 = counting(127);
    struct Case {
        const char *what;
        Bytes in;
        Bytes out;
    } cases[] = {
        {"empty", {}, {}},
        {"one byte is a literal of 1", {9}, {0x01, 9}},
        {"a pair is a run", {5, 5}, {0x82, 5}},
        {"1 2 2 3", {1, 2, 2, 3}, {0x01, 1, 0x82, 2, 0x01, 3}},
        {"a literal stops before a pair", {1, 2, 3, 3, 3}, {0x02, 1, 2, 0x83, 3}},
        {"300 equal bytes", repeated(300, 7), {0xff, 7, 0xff, 7, 0xae, 7}},
        {"127 different bytes", lit127, join({{0x7f}, lit127})},
        {"128 different bytes", counting(128), join({{0x7f}, lit127, {0x01, 127}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes coded;
        CXImage::compressBytes(c.in.data(), c.in.size(), coded);
        EXPECT_EQ(coded, c.out);
        // The 0xcc filling makes a byte the decoder failed to write show up in the comparison.
        Bytes back(c.in.size(), 0xcc);
        EXPECT_EQ(CXImage::decompressBytes(coded.data(), coded.size(), back.data(), back.size()),
                  CXDecodeResult::exact);
        EXPECT_EQ(back, c.in);
    }
}

TEST(ImageCoding, WorstCaseOutputsAreWhole) {
    // Literal-only inputs need one control byte per 127 items more than
    // the input: more than 1.5 times for one byte, more than a 127th over
    // for fewer than 32 words.
    for (size_t n : {1u, 2u, 3u, 31u, 127u, 128u, 255u, 1000u}) {
        SCOPED_TRACE(n);
        Bytes in = counting(n);
        // Even positions hold even values and odd positions the odd value 0xa5, so neighbours
        // differ even after the index wraps at 256.
        for (size_t i = 0; i < n; ++i) in[i] = uint8_t(i % 2 ? 0xa5 : i);  // no pair anywhere
        Bytes coded;
        CXImage::compressBytes(in.data(), n, coded);
        // The second term is n / 127 rounded up, one control byte for each started literal: 127
        // bytes code to 128, and 128 bytes to 130.
        EXPECT_EQ(coded.size(), n + (n + 126) / 127);
        std::vector<uint32_t> words(n);
        // The multiplier is odd, so different indices give different 32-bit words and no run can
        // form.
        for (size_t i = 0; i < n; ++i) words[i] = uint32_t(i * 2654435761u);
        CXImage::compressWords(words.data(), n, coded);
        // The same vector still held the coded bytes, so this size also shows that the coder
        // replaces its output instead of appending to it. Control bytes count words here, hence 4
        // * n for the data but still one control byte per 127 items.
        EXPECT_EQ(coded.size(), 4 * n + (n + 126) / 127);
        std::vector<uint32_t> back(n);
        EXPECT_EQ(CXImage::decompressWords(coded.data(), coded.size(), back.data(), n), CXDecodeResult::exact);
        EXPECT_EQ(back, words);
    }
}

TEST(ImageCoding, WordsAreBigEndian) {
    const uint32_t words[] = {0x00112233, 0x00112233, 0x00112233, 0x00abcdef};
    Bytes coded;
    CXImage::compressWords(words, 4, coded);
    // 0x83 announces three repeats of one word, whose four bytes follow once, most significant
    // first. The last word is a literal of 1.
    EXPECT_EQ(coded, (Bytes{0x83, 0x00, 0x11, 0x22, 0x33, 0x01, 0x00, 0xab, 0xcd, 0xef}));
}

TEST(ImageCoding, RandomDataRoundTrips) {
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 rng(17);
    for (int round = 0; round < 50; ++round) {
        const size_t n = rng() % 2000;
        Bytes in(n);
        // Few values make runs; many make literals.
        const unsigned spread = round % 2 ? 3 : 256;
        for (uint8_t &b : in) b = uint8_t(rng() % spread);
        Bytes coded;
        CXImage::compressBytes(in.data(), n, coded);
        Bytes back(n);
        ASSERT_EQ(CXImage::decompressBytes(coded.data(), coded.size(), back.data(), n), CXDecodeResult::exact);
        ASSERT_EQ(back, in);
    }
}

TEST(ImageCoding, DamagedBlocksNeverWritePastTheDestination) {
    struct Case {
        const char *what;
        Bytes block;
        // The size told to the decoder; the real buffer is four bytes longer.
        size_t room;
        CXDecodeResult result;
        Bytes expected;  // the destination afterwards (0xcc: untouched)
    } cases[] = {
        {"a run longer than the room", {0x85, 1}, 3, CXDecodeResult::excess, {1, 1, 1}},
        {"a literal longer than the room", {0x04, 1, 2, 3, 4}, 2, CXDecodeResult::excess, {1, 2}},
        {"more blocks than room", {0x82, 1, 0x82, 2}, 3, CXDecodeResult::excess, {1, 1, 2}},
        {"fewer bytes than room", {0x82, 4}, 4, CXDecodeResult::shortData, {4, 4, 0xcc, 0xcc}},
        {"a literal cut by the block end", {0x05, 1, 2}, 5, CXDecodeResult::shortData, {1, 2, 0xcc, 0xcc, 0xcc}},
        {"a run without its byte", {0x01, 9, 0x83}, 3, CXDecodeResult::shortData, {9, 0xcc, 0xcc}},
        {"empty controls are harmless", {0x00, 0x80, 3, 0x81, 6}, 1, CXDecodeResult::exact, {6}},
    };
    // Whatever fits is written before the result is reported: 0x85 1 into three bytes gives 1 1 1
    // and excess. In the last case 0x80 is a run of zero that still consumes its value byte 3; if
    // it did not, the 3 would be read as a literal count.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(c.room + 4, 0xcc);
        EXPECT_EQ(CXImage::decompressBytes(c.block.data(), c.block.size(), out.data(), c.room), c.result);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(c.room)), c.expected);
        // The four bytes behind the room act as a guard and must keep their filling.
        EXPECT_EQ(Bytes(out.begin() + long(c.room), out.end()), Bytes(4, 0xcc));
    }
    // Words: a word cut short is not used.
    const Bytes cutWord = {0x02, 0, 0, 0, 1, 0, 0};
    // The decoder is given room for two words, so the third is the guard. The block promises two
    // words but holds only six bytes after its control byte: the first word is complete, the
    // second has two of its four bytes and stays 7.
    uint32_t words[3] = {7, 7, 7};
    EXPECT_EQ(CXImage::decompressWords(cutWord.data(), cutWord.size(), words, 2), CXDecodeResult::shortData);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 7u);
    const Bytes longRun = {0xff, 0, 0, 0, 5};
    EXPECT_EQ(CXImage::decompressWords(longRun.data(), longRun.size(), words, 2), CXDecodeResult::excess);
    EXPECT_EQ(words[2], 7u);
}

TEST(ImageCoding, PlanesAre4BytePaddedAndLoseStrayPaddingBits) {
    CXBitmap plane(3, 2, false);
    plane.set(0, 0);
    plane.set(2, 1);
    ASSERT_EQ(plane.bytesPerLine, 4u);
    Bytes coded;
    CXImage::compressPlane(plane, coded);
    // Pixel 0 is the high bit of a row's first byte. Row 0 is 80 00 00 00 and row 1, with pixel 2
    // set, is 20 00 00 00; the padding is coded along with the pixels.
    EXPECT_EQ(coded, (Bytes{0x01, 0x80, 0x83, 0x00, 0x01, 0x20, 0x83, 0x00}));
    // Stored bits past the width are not pixels.
    const Bytes allSet = {0x88, 0xff};
    CXBitmap back(3, 2, false);
    EXPECT_EQ(CXImage::decompressPlane(allSet.data(), allSet.size(), back), CXDecodeResult::exact);
    // The run fills both 4-byte rows with ones, and only the top three bits of each survive, 0xe0.
    EXPECT_EQ(back.bits, (Bytes{0xe0, 0, 0, 0, 0xe0, 0, 0, 0}));
    // A 40-pixel row takes 8 stored bytes.
    EXPECT_EQ(CXBitmap(40, 1, true).bits, (Bytes{0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0}));
}

TEST(ImageCoding, SplitPlanesLeavesMaskedAndStrayIndicesOut) {
    CXWordImage indices(4, 1);
    indices.pixels = {0, 1, 1, 5};  // 5 is past a table of 2
    CXBitmap mask(4, 1, true);
    mask.bits[0] = 0xd0;  // pixel 2 masked out
    std::vector<CXBitmap> planes = CXImage::splitPlanes(indices, &mask, 2);
    ASSERT_EQ(planes.size(), 2u);
    // Plane k has a bit for each shown pixel of index k. Pixel 0 gives 0x80 in plane 0 and pixel 1
    // gives 0x40 in plane 1; pixel 3, with index 5, lands in neither. Without the mask pixel 2
    // joins plane 1, making 0x60.
    EXPECT_EQ(planes[0].bits[0], 0x80);
    EXPECT_EQ(planes[1].bits[0], 0x40);
    planes = CXImage::splitPlanes(indices, nullptr, 2);
    EXPECT_EQ(planes[1].bits[0], 0x60);
}

TEST(ImageCoding, StorePixelsPicksTheCodingByColourCount) {
    struct Case {
        size_t colours;
        bool trueColor;
        CXImageCoding coding;
        size_t blocks;
    } cases[] = {
        {1, false, CXImageCoding::planes, 1},   {2, false, CXImageCoding::planes, 2},
        {8, false, CXImageCoding::planes, 8},   {9, false, CXImageCoding::nibbles, 1},
        {16, false, CXImageCoding::nibbles, 1}, {17, false, CXImageCoding::bytes, 1},
        {256, false, CXImageCoding::bytes, 1},  {300, false, CXImageCoding::shorts, 1},
        {0, true, CXImageCoding::trueColor, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colours);
        CXImage image;
        // The table has to be in place before storePixels, because its size decides the coding.
        image.setColorTable(greys(c.colours));
        // The GIF format bit is set beforehand so that the check below proves storePixels clears
        // the format field.
        if (c.trueColor) image.setFlag(true, IF_TRUE_COLOR | IF_FORMAT_GIF);
        CXWordImage picture = pattern(37, 5, c.trueColor ? 0xffffff : uint32_t(c.colours));
        // Pattern values reach at most 104 here, so the product stays within 24 bits (104 gives
        // 0x68d138) while putting data into all three bytes.
        if (c.trueColor)
            for (uint32_t &v : picture.pixels) v *= 0x010203;
        image.storePixels(picture, nullptr);
        EXPECT_EQ(image.getCoding(), c.coding);
        EXPECT_EQ(image.getDataBlocks().size(), c.blocks);
        EXPECT_EQ(image.getFlags() & IF_FORMAT_FIELD, 0u);
        EXPECT_EQ(image.getFlags() & IF_PAD_FIELD, 4u);
        // The low byte has one bit per colour, at most seven: two colours give 0x03, eight or more
        // give 0x7f, and an empty table gives 0.
        EXPECT_EQ(image.getColorPatternMask() & 0xff, (1u << std::min<size_t>(c.colours, 7)) - 1);
        CXWordImage back;
        ASSERT_TRUE(image.decodeIndices(back));
        EXPECT_EQ(back.pixels, picture.pixels);
    }
}

TEST(ImageCoding, NibblesPutTheLeftPixelLow) {
    CXImage image;
    image.setColorTable(greys(10));
    CXWordImage picture(3, 1);
    picture.pixels = {1, 2, 9};
    image.storePixels(picture, nullptr);
    const Bytes &block = image.getDataBlocks().at(0);
    Bytes raw(2);
    ASSERT_EQ(CXImage::decompressBytes(block.data(), block.size(), raw.data(), 2), CXDecodeResult::exact);
    // Pixels 1 and 2 share the first byte as 0x21. The odd third pixel takes the low half of its
    // own byte and leaves the high half 0.
    EXPECT_EQ(raw, (Bytes{0x21, 0x09}));
}

TEST(ImageCoding, OldColourCodingReadsOneWidthWider) {
    // 16 colours of an old stack: bytes; 256: big-endian shorts.
    struct Case {
        size_t colours;
        // The stored bytes before run-length coding. Without the old-colour flag, 16 colours would
        // be nibbles and 256 would be bytes; here index 200 takes the two bytes 0 and 200.
        Bytes raw;
        std::vector<uint32_t> indices;
    } cases[] = {
        {16, {3, 15}, {3, 15}},
        {256, {0, 200, 0, 7}, {200, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colours);
        CXImage image;
        image.setColorTable(greys(c.colours));
        image.setFlag(true, IF_OLD_COLORS);
        CXWordImage picture(2, 1);
        image.storePixels(picture, nullptr);  // sets the size; the data is replaced below
        Bytes block;
        CXImage::compressBytes(c.raw.data(), c.raw.size(), block);
        image.setFileData(block.data(), block.size(), 0);
        // Set again after both storing calls, since decodeIndices must see the flag to read the
        // wider items.
        image.setFlag(true, IF_OLD_COLORS);
        CXWordImage back;
        ASSERT_TRUE(image.decodeIndices(back));
        EXPECT_EQ(back.pixels, c.indices);
    }
}

TEST(ImageCoding, MaskedPixelsStayOutOfThePlanes) {
    CXImage image;
    image.setColorTable(greys(2));
    CXWordImage picture(2, 2);
    picture.pixels = {0, 1, 1, 0};
    CXBitmap mask(2, 2, true);
    mask.bits[0] = 0x40;  // row 0: only pixel 1 shown
    image.storePixels(picture, &mask);
    CXWordImage back;
    ASSERT_TRUE(image.decodeIndices(back));
    // A pixel that is in no plane reads back as index 0, so the masked pixel looks like a real 0
    // here. Only decodeMask tells the two apart.
    EXPECT_EQ(back.pixels, (std::vector<uint32_t>{0, 1, 1, 0}));
    CXBitmap shown = image.decodeMask();
    EXPECT_FALSE(shown.get(0, 0));
    EXPECT_TRUE(shown.get(1, 0));
    EXPECT_TRUE(shown.get(0, 1));
    // The masked pixel is in neither plane.
    Bytes plane0(8);
    const Bytes &b0 = image.getDataBlocks()[0];
    CXImage::decompressBytes(b0.data(), b0.size(), plane0.data(), plane0.size());
    EXPECT_EQ(plane0[0], 0x00);
    // Row 1 starts at byte 4 because rows are padded to four bytes. Its pixel 1 has index 0 and is
    // shown, hence 0x40.
    EXPECT_EQ(plane0[4], 0x40);
}

TEST(ImageCoding, NoPictureWithoutDataOrSize) {
    CXImage empty;
    CXWordImage out;
    EXPECT_FALSE(empty.decodeIndices(out));
    CXImage gif;
    const uint8_t bytes[] = {'G', 'I', 'F', '8', '9', 'a'};
    // These six bytes are only a signature, with no picture size behind them. They are kept as
    // file bytes, and decodeIndices answers false for them.
    gif.setFileData(bytes, sizeof bytes, IF_FORMAT_GIF);
    EXPECT_EQ(gif.getCoding(), CXImageCoding::fileBytes);
    EXPECT_FALSE(gif.decodeIndices(out));
}
