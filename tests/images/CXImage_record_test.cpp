// The image record: each stored coding written and read back byte for
// byte, the writer's rules for file data and file references, the reader's
// refusal of blocks the file cannot hold, old stacks' colour coding, and
// images inside stacks and groups.
#include "CXImage.h"

#include "CXGroup.h"
#include "CXStack.h"
#include "CXStream.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Multiplying by 257 repeats an 8-bit value in both bytes of the 16-bit channel, so entry 1 gets
// red 37 * 257 = 0x2525. 37 and 91 are odd, so each channel runs through all 256 values before it
// repeats. The first 256 entries therefore differ, and entry 256 equals entry 0.
std::vector<CXColor> rainbow(size_t n) {
    std::vector<CXColor> table(n);
    for (size_t i = 0; i < n; ++i) {
        table[i].red = uint16_t((i * 37 % 256) * 257);
        table[i].green = uint16_t((i * 91 % 256) * 257);
        table[i].blue = uint16_t((255 - i % 256) * 257);
    }
    return table;
}

// The modulo keeps each value below count, so it is a valid index for a table of that many
// colours; count must not be 0. Rows start 11 apart and the x / 4 term adds a step at every fourth
// column, so the runs are not plain copies of each other.
CXWordImage picture(uint16_t w, uint16_t h, uint32_t count) {
    CXWordImage p(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p.at(x, y) = (x * 3 + y * 11 + (x / 4)) % count;
    return p;
}

Bytes saved(CXImage &image) {
    WrittenBytes out;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    // After a failed save the bytes written so far are still returned.
    EXPECT_EQ(image.save(&out.stream), 0);
    return out.bytes();
}

// Loads an image record (tag included) as the stack reader does; a record
// read whole is followed by the tag of the next record.
int loadImage(CXImage &image, Bytes bytes, const char *version = "2.3", bool whole = true) {
    if (whole) bytes.push_back(0);
    CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size())));
    uint8_t tag = 0;
    int status = streamReadUint8(tag, s);
    // The tag is consumed here because load starts behind it. 99 stands for a wrong tag, apart
    // from the 0 and 2 the tests expect from load itself.
    if (status == 0) status = tag == 14 ? image.load(s, version) : 99;
    osStreamClose(s);
    return status;
}

// An image of each stored kind, at a rect of its natural size.
std::unique_ptr<CXImage> makeImage(size_t colours, bool trueColor, bool withMask) {
    // The colour table and the true colour flag are set before storePixels, so the image already
    // knows its kind when the pixels arrive. The rect equals the 19 x 7 picture, so a first save
    // needs no separate natural size. The width is no multiple of 8, which leaves the last mask
    // byte of a row partly used.
    auto image = std::make_unique<CXImage>();
    image->setId(77);
    image->setName("Pic");
    image->setRect(CXRect{10, 20, 19, 7});
    image->setColorTable(rainbow(colours));
    if (trueColor) image->setFlag(true, IF_TRUE_COLOR);
    CXWordImage p = picture(19, 7, trueColor ? 0x1000000 : uint32_t(colours));
    // For true colour the pattern yields only small values, at most 18 * 3 + 6 * 11 + 4 = 124. The
    // odd factor spreads them over 24 bits and keeps different values different; 0 stays 0.
    if (trueColor)
        for (uint32_t &v : p.pixels) v = v * 0x9e3779 & 0xffffff;
    CXBitmap mask(19, 7, true);
    // Clears four bits in a mask that is otherwise all set, so the stored mask has something to
    // lose.
    mask.bits[5] = 0x0f;
    image->storePixels(p, withMask ? &mask : nullptr);
    return image;
}

}  // namespace

TEST(ImageRecord, EveryCodingRoundTripsByteForByte) {
    struct Case {
        const char *what;
        size_t colours;
        bool trueColor;
        bool mask;
    } cases[] = {
        {"two planes with a mask", 2, false, true},
        {"eight planes", 8, false, false},
        {"4-bit indices", 10, false, true},
        {"8-bit indices", 200, false, false},
        {"16-bit indices", 300, false, false},
        {"true colour", 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The pattern's highest value is 124, so the cases with 200 and 300 colours hold the same
        // pixels and differ by the table length alone.
        std::unique_ptr<CXImage> image = makeImage(c.colours, c.trueColor, c.mask);
        const Bytes first = saved(*image);
        CXImage loaded;
        ASSERT_EQ(loadImage(loaded, first), 0);
        EXPECT_EQ(loaded.getColorCount(), c.colours);
        EXPECT_EQ(loaded.getDataBlocks(), image->getDataBlocks());
        EXPECT_EQ(loaded.getMaskData(), image->getMaskData());
        CXWordImage a, b;
        ASSERT_TRUE(image->decodeIndices(a));
        ASSERT_TRUE(loaded.decodeIndices(b));
        EXPECT_EQ(a.pixels, b.pixels);
        // Saving the loaded image again catches what the getters above do not compare, such as
        // flags, name and rect.
        EXPECT_EQ(saved(loaded), first);
    }
}

TEST(ImageRecord, TheNaturalSizeIsStoredOnceItDiffersFromTheRect) {
    std::unique_ptr<CXImage> image = makeImage(2, false, false);
    const size_t plain = saved(*image).size();
    image->setRect(CXRect{10, 20, 40, 30});
    Bytes scaled = saved(*image);
    // The extra four bytes are the natural width and height, 16 bits each.
    EXPECT_EQ(scaled.size(), plain + 4);
    EXPECT_TRUE(image->getFlags() & IF_HAS_SIZE);
    CXImage loaded;
    ASSERT_EQ(loadImage(loaded, scaled), 0);
    // 19 x 7 can only come from the stored size here, since the rect in the record is 40 x 30.
    EXPECT_EQ(loaded.getNaturalWidth(), 19);
    EXPECT_EQ(loaded.getNaturalHeight(), 7);
    EXPECT_EQ(loaded.getRect().width, 40);
    // The flag stays: the same rect again still writes the size.
    image->setRect(CXRect{10, 20, 19, 7});
    EXPECT_EQ(saved(*image).size(), plain + 4);
}

TEST(ImageRecord, GifDataSavesNoColoursButKeepsItsTable) {
    CXImage image;
    image.setRect(CXRect{0, 0, 2, 2});
    image.setColorTable(rainbow(12));
    // Only the start of a GIF: the signature, then width 2 and height 2 as little-endian words.
    // The record has to carry these ten bytes unchanged as its single data block.
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0};
    image.setFileData(gif, sizeof gif, IF_FORMAT_GIF);
    image.setFlag(true, IF_HAS_REPEAT);
    const Bytes bytes = saved(image);
    // The save leaves the image in memory with its 12 colours; the loaded copy below has none, so
    // the table was left out of the record alone.
    EXPECT_EQ(image.getColorCount(), 12);
    EXPECT_EQ(image.getColorPatternMask() & 0xff, 0x7f);
    CXImage loaded;
    ASSERT_EQ(loadImage(loaded, bytes), 0);
    EXPECT_EQ(loaded.getColorCount(), 0);
    ASSERT_EQ(loaded.getDataBlocks().size(), 1u);
    EXPECT_EQ(loaded.getDataBlocks()[0], Bytes(gif, gif + sizeof gif));
    EXPECT_EQ(loaded.getFlags() & IF_FORMAT_FIELD, IF_FORMAT_GIF);
    EXPECT_EQ(saved(loaded), bytes);
}

TEST(ImageRecord, FileReferencesStoreOnlyTheName) {
    // A record by hand: control record with flags file reference, true
    // colour and GIF; the name; the hot spot 65535,2; no property sets.
    StackFixture f;
    // The coordinate 65535 is the 16-bit pattern of -1, which is what the signed hot spot reads
    // back. The file named does not exist, and the load still has to succeed.
    f.u8(14).object(5, "Ref", 0x800 | IF_FILE_REFERENCE).str("/nonexistent/pic.gif").u16(65535).u16(2);
    CXImage image;
    ASSERT_EQ(loadImage(image, f.bytes), 0);
    EXPECT_EQ(image.getFileName(), "/nonexistent/pic.gif");
    EXPECT_EQ(image.getHotX(), -1);
    EXPECT_EQ(image.getHotY(), 2);
    image.setFlag(true, IF_TRUE_COLOR | IF_FORMAT_GIF);
    // The expected bytes carry neither of the flags just set, so the writer must leave them out of
    // the record. The check after it makes sure that the image in memory still has its flag after
    // the save.
    EXPECT_EQ(saved(image), f.bytes);
    EXPECT_TRUE(image.getFlags() & IF_TRUE_COLOR);
}

TEST(ImageRecord, ImagesWithoutColoursWriteNoData) {
    StackFixture f;
    // With no colours, only the hot spot 1,1 follows the control part, which is the value a new
    // image has without a call to setHotSpot.
    f.u8(14).object(5, "Blank", 0x800).u16(1).u16(1);
    CXImage image;
    image.setId(5);
    image.setName("Blank");
    image.setRect(CXRect{0, 0, 0, 0});
    // All flags are cleared after the other setters ran, so that the flag word written is exactly
    // 0x800.
    image.setFlag(false, 0xffffffff);
    image.setFlag(true, 0x800);
    Bytes bytes = saved(image);
    EXPECT_EQ(bytes, f.bytes);
    CXImage loaded;
    EXPECT_EQ(loadImage(loaded, bytes), 0);
    EXPECT_TRUE(loaded.getDataBlocks().empty());
}

TEST(ImageRecord, BlocksTheFileCannotHoldFailTheLoad) {
    std::unique_ptr<CXImage> image = makeImage(3, false, true);
    const Bytes whole = saved(*image);
    // Cut inside each part: the first block, the third, the mask.
    const Bytes &b0 = image->getDataBlocks()[0];
    // Counts back from the end of the record: hot spot, mask, third and second block, each of the
    // last three with its 4-byte length, then the bytes of the first block. The result is the
    // offset of the first block's data, just behind its length. A change to the order or the
    // length fields of the record must be followed here.
    const size_t firstBlockAt = whole.size() - 4 /*hot*/ - image->getMaskData().size() - 4 -
                                image->getDataBlocks()[2].size() - 4 - image->getDataBlocks()[1].size() - 4 -
                                b0.size();
    struct Case {
        const char *what;
        size_t keep;
        size_t blocksKept;
    } cases[] = {
        {"first block cut", firstBlockAt + 1, 0},
        {"third block cut", whole.size() - 4 - image->getMaskData().size() - 6, 2},
        {"mask cut", whole.size() - 6, 3},
    };
    // Keeping firstBlockAt + 1 leaves one data byte of the first block. The second case drops the
    // hot spot, the mask with its length and two bytes of the third block; the last drops the hot
    // spot and two mask bytes. Blocks read before the cut must still match the source.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXImage loaded;
        // Passing false for whole keeps the helper from adding a tag byte, which would stand in
        // for one of the bytes cut off.
        EXPECT_EQ(loadImage(loaded, Bytes(whole.begin(), whole.begin() + long(c.keep)), "2.3", false), 2);
        size_t whole_blocks = 0;
        for (size_t i = 0; i < loaded.getDataBlocks().size(); ++i)
            if (loaded.getDataBlocks()[i] == image->getDataBlocks()[i]) ++whole_blocks;
        EXPECT_EQ(whole_blocks, c.blocksKept);
    }
    // A length beyond every byte left is refused before it is allocated.
    StackFixture f;
    f.u8(14).object(5, "Huge", 0x800);
    f.bytes.resize(f.bytes.size() - 14);  // back to the colour mask
    f.u16(0x1).u16(1).u16(0).u16(0).u16(0).none().u16(0).u16(0).u16(0).u16(4).u16(4);
    // The record ends with this length of 4,294,967,280 and no data behind it. The load must
    // report 2 and leave the first block present but empty.
    f.u32(0xfffffff0);
    CXImage huge;
    EXPECT_EQ(loadImage(huge, f.bytes, "2.3", false), 2);
    EXPECT_TRUE(huge.getDataBlocks()[0].empty());
}

TEST(ImageRecord, OldStacksWithoutBlackReadWiderIndices) {
    struct Case {
        const char *version;
        size_t colours;
        bool black;
        bool oldCoding;
    } cases[] = {
        {"1.4", 16, false, true},  {"1.4", 256, false, true}, {"1.4", 16, true, false},
        {"1.4", 17, false, false}, {"2.3", 16, false, false},
    };
    // The same writer makes the bytes in every case; only the version handed to load differs. Of
    // these five, the old coding is expected for version 1.4 with exactly 16 or 256 colours and no
    // black: 17 colours, a black entry or version 2.3 each rule it out.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.colours << (c.black ? " black" : ""));
        CXImage image;
        image.setRect(CXRect{0, 0, 4, 1});
        std::vector<CXColor> table = rainbow(c.colours);
        for (CXColor &col : table)
            if (col.red == 0 && col.green == 0 && col.blue == 0) col.blue = 257;
        // A default colour is black, so slot 3 gives the table its one black entry.
        if (c.black) table[3] = CXColor();
        image.setColorTable(table);
        image.storePixels(picture(4, 1, uint32_t(c.colours)), nullptr);
        CXImage loaded;
        ASSERT_EQ(loadImage(loaded, saved(image), c.version), 0);
        EXPECT_EQ((loaded.getFlags() & IF_OLD_COLORS) != 0, c.oldCoding);
    }
}

TEST(ImageRecord, StacksAndGroupsHoldImagesWithLargeTables) {
    // An image of 40 colours (more than the seven slot bits) at the top of
    // the stack and inside a group; what follows each still reads.
    std::unique_ptr<CXImage> image = makeImage(40, false, true);
    // The same record goes in twice, so both copies have id 77. A reader that took too few or too
    // many colours would start the next record at the wrong byte, and the groups after the images
    // would not be found.
    const Bytes record = saved(*image);
    StackFixture f;
    f.plainStack(1005, "S").card(1002, "C", {77, 1004});
    f.bytes.insert(f.bytes.end(), record.begin(), record.end());
    f.u8(5).object(1004, "G", 0x800);
    f.bytes.insert(f.bytes.end(), record.begin(), record.end());
    f.u8(6).group(1005, "After").u8(0);
    CXStream *s = fixtureStream(f);
    uint8_t tag = 0;
    ASSERT_EQ(streamReadUint8(tag, s), 0);
    CXStack stack;
    // The stack's own tag is read first and handed to load, which continues behind it.
    ASSERT_EQ(stack.load(s, "2.3", tag), 0);
    osStreamClose(s);
    CXObject *first = stack.getControls();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getType(), CT_IMAGE);
    EXPECT_EQ(static_cast<CXImage *>(first)->getColorCount(), 40);
    CXObject *group = listNext(first);
    ASSERT_EQ(group->getType(), CT_GROUP);
    CXObject *inner = static_cast<CXGroup *>(group)->getControls();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getType(), CT_IMAGE);
    EXPECT_EQ(static_cast<CXImage *>(inner)->getColorCount(), 40);
    // The last group has to come out beside the first one, not inside it, although it follows the
    // record of the inner image.
    EXPECT_EQ(listNext(group)->getName(), "After");

    WrittenBytes out;
    ASSERT_EQ(stack.save(&out.stream), 0);
    Bytes expected = f.bytes;
    // The closing 0 belongs to the file around the stack, and the stack's save does not write it.
    expected.pop_back();
    EXPECT_EQ(out.bytes(), expected);
}
