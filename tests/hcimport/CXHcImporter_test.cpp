// The HyperCard reader against the real stacks of the test data (read a
// second time by the independent reader hc_dump.py), their MacBinary and
// BinHex wrappings made by hfsutils and macutils, hand-made resource forks
// and damaged files.
#include "CXHcImporter.h"
#include "CXStream.h"
#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

// The real stacks lie in shared/testdata next to the checkout (or next to
// the folder of worktrees).
std::string testdataDir() {
    // TestBitmap.stack is the probe: a folder without it counts as absent, even when other stacks
    // lie there. The first candidate that has it wins, and the empty result makes the fixture skip
    // its tests.
    for (const char *up : {"/../shared/testdata/hypercard", "/../../shared/testdata/hypercard"}) {
        std::string dir = std::string(CX_SOURCE_DIR) + up;
        struct stat st;
        if (stat((dir + "/TestBitmap.stack").c_str(), &st) == 0)
            return dir;
    }
    return std::string();
}

// Gives the names without their ".stack" ending, since the tests build other file names from them,
// such as name + ".bin". The size test keeps out a file called just ".stack", which would give an
// empty name. A folder that can't be opened gives an empty list. Sorting is needed because readdir
// promises no order.
std::vector<std::string> stackNames(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".stack") == 0)
                names.push_back(name.substr(0, name.size() - 6));
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes big-endian, as Macintosh files store their numbers, over two bytes the string must
// already have; it doesn't grow the string. Higher bits of v are cut off, which is how negative
// numbers get in: -5 arrives as 0xFFFFFFFB and is stored as FF FB.
void put16(std::string &s, size_t at, unsigned v) {
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}
// Two big-endian halves, the high one first: 0x00010210 becomes 00 01 02 10. Four bytes must
// already exist at that place.
void put32(std::string &s, size_t at, uint32_t v) {
    put16(s, at, v >> 16);
    put16(s, at + 2, v & 0xFFFF);
}

// Run with python3 from a temporary folder, so its path is built from the source directory and not
// from the current one.
const std::string dumper = std::string(CX_SOURCE_DIR) + "/tests/hcimport/hc_dump.py";

// Quotes raw Macintosh text so that a record stays on one line and can be compared as text: a
// carriage return becomes \x0D. The quote and the backslash are coded too, so the result is
// unambiguous. hc_dump.py has to escape in just the same way, or equal records would differ.
std::string esc(const std::string &raw) {
    std::string out = "\"";
    char hex[8];
    // Going through unsigned char keeps bytes from 0x80 up positive; a negative value would print
    // as more than two hex digits.
    for (unsigned char c : raw) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += char(c);
        } else {
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Cards and backgrounds both go through here for the part of them that is a layer. Parts come
// first and texts after them, each in stored order, because the comparison with hc_dump.py is by
// plain text.
void dumpLayer(std::ostringstream &out, const CXHclayer &layer) {
    for (const CXHcpart &p : layer.parts)
        out << " part type=" << int(p.type) << " id=" << p.id << " rect=" << p.rect.left << ',' << p.rect.top << ','
            << p.rect.right << ',' << p.rect.bottom << " style=" << int(p.style) << " name=" << esc(p.name)
            << " script=" << esc(p.script) << '\n';
    for (const CXHctext &t : layer.contents) {
        out << " text card=" << t.cardId << " part=" << t.partId << " cardPart=" << t.cardPart
            << " text=" << esc(t.text);
        // The first run brings the label and later ones a comma, so two runs print as "
        // runs=0:1,3:2" and a text without runs prints no label at all.
        for (size_t i = 0; i < t.styleRuns.size(); i++)
            out << (i ? "," : " runs=") << t.styleRuns[i].offset << ':' << t.styleRuns[i].style;
        out << '\n';
    }
}

// The records in the form hc_dump.py prints them.
std::string dump(const CXHcImporter &hc) {
    // The order of the sections and the spelling of each field are a contract with hc_dump.py: a
    // field added here needs the same change there. The log, the wrapping and the resources are
    // left out, so that stacks which came in by different ways can be compared by their records
    // alone.
    std::ostringstream out;
    out << "stack version=" << hc.version() << " width=" << hc.cardWidth << " height=" << hc.cardHeight
        << " script=" << esc(hc.stackScript) << '\n';
    for (const CXHccard &c : hc.cards) {
        out << "card id=" << c.id << " bkgd=" << c.backgroundId << " bitmap=" << c.bitmapId
            << " flags=" << int(c.flags) << " marked=" << c.marked << " name=" << esc(c.name)
            << " script=" << esc(c.script) << '\n';
        dumpLayer(out, c);
    }
    for (const CXHcbkgd &b : hc.backgrounds) {
        out << "bkgd id=" << b.id << " bitmap=" << b.bitmapId << " flags=" << int(b.flags)
            << " name=" << esc(b.name) << " script=" << esc(b.script) << '\n';
        dumpLayer(out, b);
    }
    for (const CXHcFont &f : hc.fonts)
        out << "font id=" << f.id << " name=" << esc(f.name) << '\n';
    for (const CXHcStyle &s : hc.styles)
        out << "style number=" << s.number << " font=" << s.fontId << " style=" << s.style << " size=" << s.size << '\n';
    // An empty rectangle prints as "none" whatever its coordinates are, so only rectangles with an
    // area are compared number by number.
    auto rect = [](const CXHcRect &r) {
        return r.empty() ? std::string("none")
                         : std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
                               std::to_string(r.bottom);
    };
    for (const CXHcbmap &b : hc.bitmaps)
        out << "bitmap id=" << b.id << " mask=" << rect(b.maskRect) << " image=" << rect(b.imageRect) << '\n';
    return out.str();
}

int readString(CXHcImporter &hc, const std::string &bytes) {
    return hc.readBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

int readPath(CXHcImporter &hc, const std::string &path) {
    std::string bytes = readFile(path);
    return hc.readBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

// Runs a shell script in dir with HOME there (hfsutils keeps its current
// volume in HOME); its exit status.
int runScript(const std::string &dir, const std::string &script) {
    // With set -e the first failing tool ends the script, and its status is what the caller
    // checks. The stream is a temporary that is destroyed at the end of this statement, so the
    // file is written out and closed before sh opens it.
    std::ofstream(dir + "/run.sh") << "HOME=\"$PWD\"; export HOME\nset -e\n" << script;
    return runCommandIn(dir, "sh run.sh");
}

// Googletest makes a new fixture object for each test, so each one gets its own temporary folder
// and its own list of names. A skip in SetUp also keeps the test body from running, so the bodies
// can take dir as found.
class RealStacks : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testdataDir();
        if (dir.empty())
            GTEST_SKIP() << "the HyperCard test stacks (shared/testdata/hypercard) are not there";
        names = stackNames(dir);
    }
    std::string dir;
    std::vector<std::string> names;
    CXTempDir temp{"cxhc"};
};

// Every stack reads; its cards (in page order), backgrounds, parts and texts
// are those the independent reader finds.
TEST_F(RealStacks, RecordsMatchTheIndependentReader) {
    // Pins the number of stacks, so that a missing file or a failed listing can't let the loop
    // pass with less work than meant.
    ASSERT_EQ(names.size(), 22u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string path = dir + "/" + name + ".stack";
        // The output of the command is read back from temp.path as "out" and its messages as
        // "err". The next stack uses the same folder, so the comparison has to come before the
        // next run.
        ASSERT_EQ(runCommandIn(temp.path, "python3 '" + dumper + "' '" + path + "'"), 0) << readFile(temp.path + "/err");
        CXHcImporter hc;
        ASSERT_EQ(readPath(hc, path), 0) << hc.error();
        EXPECT_EQ(dump(hc), readFile(temp.path + "/out"));
        EXPECT_FALSE(hc.cards.empty());
        EXPECT_LT(hc.maxId(), 0x7FFFFFFFu);  // the stack's own id -1 is no object id
        // Beyond matching the other reader, the records must fit together: fonts, backgrounds and
        // pictures that a card names by id must be found through the importer's own lookups.
        for (const CXHccard &card : hc.cards) {
            for (const CXHcpart &part : card.parts)  // by the table, or by the standard numbers in 1.x
                EXPECT_NE(hc.fontName(part.textFontId), nullptr) << "card " << card.id << " part " << part.id;
            // Compares addresses: the lookup has to give the element within hc.cards itself. A
            // second card with the same id would fail here too, since one lookup can't give both.
            EXPECT_EQ(hc.findCard(card.id), &card);
            EXPECT_NE(hc.findBackground(card.backgroundId), nullptr) << "card " << card.id;
            // An id of 0 stands for a card without a picture, so there is nothing to find.
            if (card.bitmapId) {
                EXPECT_NE(hc.findBitmap(card.bitmapId), nullptr) << "card " << card.id;
            }
            EXPECT_GE(hc.maxId(), card.id);
        }
    }
}

// The stacks through the stream entry, as the stack file reader hands them
// over.
TEST_F(RealStacks, ReadThroughAStream) {
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // The stream is closed before the dumps are compared, so by then the importer must hold
        // all that dump prints without going back to the stream.
        CXHcImporter direct, streamed;
        ASSERT_EQ(readPath(direct, dir + "/" + name + ".stack"), 0);
        CXStream *stream = osStreamOpen((dir + "/" + name + ".stack").c_str(), "r");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(streamed.readFile(stream), 0) << streamed.error();
        osStreamClose(stream);
        EXPECT_EQ(dump(streamed), dump(direct));
    }
}

// MacBinary and BinHex files made by hfsutils (hcopy -m, -b) and macutils
// (binhex of the MacBinary file) read as the raw stack does, named by their
// Macintosh name.
TEST_F(RealStacks, WrappedStacksReadTheSame) {
    // One volume of 2048 blocks of 1024 bytes, 2 MB, takes all the stacks, so it must grow if the
    // test data does. On the volume each stack gets the name with " HC" added, which lets the
    // check of macName tell the name inside the wrapping from the name of the file.
    std::string script = "dd if=/dev/zero of=vol.hfs bs=1024 count=2048 2>/dev/null\nhformat -l Stacks vol.hfs >/dev/null\n";
    for (const std::string &name : names)
        script += "hcopy -r '" + dir + "/" + name + ".stack' ':" + name + " HC'\nhattrib -t STAK -c WILD ':" + name +
                  " HC'\nhcopy -m ':" + name + " HC' " + name + ".bin\nhcopy -b ':" + name + " HC' " + name +
                  ".hqx\nbinhex " + name + ".bin > " + name + ".mu.hqx\n";
    // Unmounting and running come once, after the commands for all the stacks have been collected,
    // so a failure of one tool fails the whole test here, before any wrapped file is read.
    script += "humount\n";
    ASSERT_EQ(runScript(temp.path, script), 0) << readFile(temp.path + "/err");
    for (const std::string &name : names) {
        CXHcImporter raw;
        ASSERT_EQ(readPath(raw, dir + "/" + name + ".stack"), 0);
        // BinHex appears twice because the two files come from different encoders, hcopy and
        // binhex, which needn't lay out their text alike.
        const struct {
            const char *suffix;
            CXHcWrapping wrapping;
        } wrappings[] = {{".bin", CXHcWrapping::macBinary}, {".hqx", CXHcWrapping::binHex}, {".mu.hqx", CXHcWrapping::binHex}};
        for (const auto &w : wrappings) {
            SCOPED_TRACE(name + w.suffix);
            CXHcImporter hc;
            ASSERT_EQ(readPath(hc, temp.path + "/" + name + w.suffix), 0) << hc.error();
            EXPECT_EQ(hc.wrapping, w.wrapping);
            EXPECT_EQ(hc.macName, name + " HC");
            EXPECT_EQ(dump(hc), dump(raw));
            // A wrapping may not add a message of its own: the log has to equal that of the raw
            // stack, including whatever the stack itself gives rise to.
            EXPECT_EQ(hc.log(), raw.log());
        }
    }
}

// Every picture of the stacks decodes without a problem of its coding, to
// the size of its rectangle.
TEST_F(RealStacks, PicturesDecodeCleanly) {
    size_t pictures = 0, allSetMasks = 0;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        CXHcImporter hc;
        ASSERT_EQ(readPath(hc, dir + "/" + name + ".stack"), 0);
        // Reading may already have logged something about the stack; comparing with this copy
        // afterwards shows only what decoding adds.
        const std::string logBefore = hc.log();
        for (CXHcbmap &bitmap : hc.bitmaps) {
            SCOPED_TRACE(bitmap.id);
            // Both values are taken before decodeBitmap, which uses up the coded layers. A mask
            // with an empty rectangle is not counted, as it has no pixels to check.
            bool maskAllSet = bitmap.codedMask.allSet && !bitmap.maskRect.empty();
            const CXHcRect stored = bitmap.codedMask.stored;
            hc.decodeBitmap(bitmap);
            EXPECT_TRUE(bitmap.decoded);
            EXPECT_TRUE(bitmap.codedImage.coded.empty() && bitmap.codedMask.coded.empty());
            EXPECT_EQ(bitmap.image.width, bitmap.imageRect.width());
            EXPECT_EQ(bitmap.image.height, bitmap.imageRect.height());
            EXPECT_EQ(bitmap.mask.width, bitmap.maskRect.width());
            if (maskAllSet) {
                allSetMasks++;
                int wrong = 0;  // set exactly within the rectangle the block gives
                // The mask spans maskRect, which can be wider than the stored rectangle. With
                // stored columns 10 to 50 in a maskRect from 0 to 64, the pixels 10 to 49 must be
                // set and those on both sides clear. Mismatches are counted, so a wrong mask gives
                // one failure and not one per pixel.
                for (int y = 0; y < bitmap.mask.height; y++)
                    for (int x = 0; x < bitmap.mask.width; x++)
                        wrong += bitmap.mask.pixel(x, y) != (x + bitmap.maskRect.left >= stored.left &&
                                                             x + bitmap.maskRect.left < stored.right);
                EXPECT_EQ(wrong, 0);
            }
            pictures++;
        }
        EXPECT_EQ(hc.log(), logBefore);
    }
    // The totals show that the loops really saw the pictures, and that the check of the all-set
    // masks above was reached and not merely skipped.
    EXPECT_EQ(pictures, 53u);
    EXPECT_GE(allSetMasks, 21u);
}

// The card picture of TestBitmap drawn on white is TestBitmap-1.gif.
TEST_F(RealStacks, BitmapMatchesTheReferenceImage) {
    ASSERT_EQ(runCommandIn(temp.path, "giftopnm '" + dir + "/TestBitmap-1.gif'"), 0);
    std::string pbm = readFile(temp.path + "/out");
    std::istringstream header(pbm);
    std::string magic;
    int width = 0, height = 0;
    // Extraction stops right behind the height, at the single whitespace byte that ends a P4
    // header; the pixels begin one byte further on, hence the + 1 below.
    header >> magic >> width >> height;
    ASSERT_EQ(magic, "P4");
    // P4 rows are padded to whole bytes: 512 pixels take 64 bytes, 513 would take 65. The size
    // check after it proves that header and rows fill the file exactly, so the index in the pixel
    // loop stays inside the string.
    size_t rowBytes = size_t(width + 7) / 8, start = size_t(header.tellg()) + 1;
    ASSERT_EQ(pbm.size(), start + rowBytes * size_t(height));

    CXHcImporter hc;
    ASSERT_EQ(readPath(hc, dir + "/TestBitmap.stack"), 0);
    ASSERT_EQ(hc.cards.size(), 1u);
    // The pointer leads into hc.bitmaps, and decodeBitmap fills that element in place, so the same
    // pointer shows the pixels afterwards.
    CXHcbmap *picture = hc.findBitmap(hc.cards[0].bitmapId);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->image.empty());  // until decoded
    hc.decodeBitmap(*picture);
    EXPECT_EQ(hc.log(), "");
    int differing = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // x and y count from the corner of the card, while the picture's pixels count from the
            // corner of its own rectangle, so its left and top are taken off.
            bool black = picture->image.pixel(x - picture->imageRect.left, y - picture->imageRect.top);
            // The leftmost pixel is the highest bit and 1 is black in P4: pixel 10 lies in byte 1
            // under the mask 0x80 >> 2 = 0x20.
            bool expected = (uint8_t(pbm[start + size_t(y) * rowBytes + size_t(x) / 8]) & (0x80 >> (x & 7))) != 0;
            differing += black != expected;
        }
    EXPECT_EQ(differing, 0);
}

// --- Resource forks

std::string hex(const std::vector<uint8_t> &bytes) {
    // Two lowercase digits a byte with nothing between them, so four bytes give eight characters;
    // the expected strings of the bitmap tests are written in this form.
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// The icons, cursors, sounds and kept resources in the form hc_dump.py
// --resources writes what it put into the fork.
std::string dumpResources(const CXHcImporter &hc) {
    std::ostringstream out;
    for (const CXHcbmap &icon : hc.icons)
        out << "icon " << icon.id << ' ' << esc(icon.name) << ' ' << icon.imageRect.left << ' ' << icon.imageRect.top
            << ' ' << hex(icon.image.bits) << '\n';
    for (const CXHcbmap &cursor : hc.cursors) {
        // Image and mask go out as one run of hex digits, the image first, in the order a CURS
        // resource keeps them. The hot spot follows, horizontal before vertical.
        std::vector<uint8_t> both = cursor.image.bits;
        both.insert(both.end(), cursor.mask.bits.begin(), cursor.mask.bits.end());
        out << "cursor " << cursor.id << ' ' << esc(cursor.name) << ' ' << cursor.imageRect.left << ' '
            << cursor.imageRect.top << ' ' << hex(both) << ' ' << cursor.xHot << ' ' << cursor.yHot << '\n';
    }
    for (const CXHcsnd &sound : hc.sounds) {
        out << "sound " << sound.id << ' ' << esc(sound.name) << ' ' << sound.rate << ' ';
        // The cast makes a sample print as a number even where its type is a character type.
        for (size_t i = 0; i < sound.samples.size(); i++)
            out << (i ? "," : "") << int(sound.samples[i]);
        out << '\n';
    }
    // Of these only type, id and name are compared, not their data.
    for (const CXHcResource &r : hc.otherResources)
        out << "other " << r.type << ' ' << r.id << ' ' << esc(r.name) << '\n';
    return out.str();
}

TEST_F(RealStacks, ResourceForkInMacBinaryAndBinHex) {
    std::string base = dir + "/TestCantAbort.stack";
    // One run of hc_dump.py gives the fork inside res.bin and, in res.txt, the list of what it put
    // there. binhex then wraps that same res.bin, so both files must give the same resources.
    ASSERT_EQ(runScript(temp.path, "python3 '" + dumper + "' --resources res '" + base + "'\nbinhex res.bin > res.hqx\n"), 0)
        << readFile(temp.path + "/err");
    for (const char *file : {"res.bin", "res.hqx"}) {
        SCOPED_TRACE(file);
        CXHcImporter hc;
        ASSERT_EQ(readPath(hc, temp.path + "/" + file), 0) << hc.error();
        EXPECT_EQ(hc.macName, "Resource Stack");
        EXPECT_EQ(dumpResources(hc), readFile(temp.path + "/res.txt"));
        // These lines are searched for within the log, so other messages may stand beside them. A
        // cursor that is too short and resources that aren't converted are reported, yet readBytes
        // gives 0: they don't make the stack fail.
        for (const char *line : {"Not converting PICT id     7 \"picture\"\n", "Not converting PICT id     8 \"\"\n",
                                 "Error: CURS id 129 is too short\n"})
            EXPECT_NE(hc.log().find(line), std::string::npos) << line << " in\n" << hc.log();
        EXPECT_GE(hc.maxId(), 1019u);  // the resource ids count
    }
}

// Note 60 plays at the recorded rate, and each semitone below it raises the rate by the twelfth
// root of 2: 40000 at note 59 gives 42378, with the fraction dropped. An octave down about doubles
// it; the 44507 expected for 22254 is one less than the exact double, so even a small change in
// the arithmetic shows here. Note 0 would need 65000 * 32, far above 65535.
TEST(HcSound, RateFollowsTheBaseNote) {
    const struct {
        uint16_t rate;
        uint8_t baseNote;
        uint16_t played;
    } cases[] = {
        {22254, 60, 22254}, {22254, 48, 44507}, {22254, 72, 11127}, {11025, 61, 10406},
        {65000, 0, 65000},  // five octaves up leaves 16 bits: the recorded rate stays
        {2, 127, 2},        // far below 1 sample a second: likewise
        {40000, 59, 42378},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hcSoundRate(c.rate, c.baseNote), c.played) << c.rate << " at note " << int(c.baseNote);
}

// --- The bitmap decompressor

std::string rowsHex(const CXHcBits &bits) { return hex(bits.bits); }

// Each case is a short coded image with its rows worked out by hand. In {0x00, 0x12, 0xAB, 0x10,
// 0xCD} the byte 0x12 means two zero bytes and one data byte, AB, and 0x10 no zero and one data
// byte, CD: 0000abcd. In {0xE1, 0xC1, ...} at width 64, 0xE1 gives 16 zero bytes, two rows, and
// 0xC1 eight literal bytes, the third.
TEST(HcBitmap, Opcodes) {
    const struct {
        const char *what;
        // For the XOR modes, 0x88 shows the order of work: the row 01 02 04 08 10 20 40 80 takes
        // in the result two bytes to its left, not the input, giving 01 02 05 0a 15 2a 55 aa. With
        // 0x8A the second row is combined with the finished first one: 11 ^ F0 = e1, 22 ^ 0F = 2d.
        std::vector<uint8_t> in;
        // Widths here are multiples of 32, so a row has width / 8 bytes and needs no padding.
        int width, height;
        // The whole image from top to bottom, also where decoding stops early: rows done before
        // the stop are kept and the rest stay white. The pattern case has nine rows because
        // patterns repeat every eight: the 0x0F stored in row 0 comes back in row 8.
        const char *rows;
        // Only the start of the log has to match, so a message may go on with an offset that the
        // table doesn't give. An empty string is stricter: then nothing at all may be logged.
        const char *logged;
    } cases[] = {
        {"repeated white rows, then one black", {0xA3, 0x81, 0x82}, 32, 4, "000000000000000000000000ffffffff", ""},
        {"a 0x00 byte is skipped", {0x00, 0x12, 0xAB, 0x10, 0xCD}, 32, 1, "0000abcd", ""},
        {"0x88 XORs two bytes back, byte rows only",
         {0x88, 0x80, 1, 2, 4, 8, 16, 32, 64, 128, 0xC1, 1, 2, 4, 8, 16, 32, 64, 128}, 64, 2,
         "01020408102040800102050a152a55aa", ""},
        {"0x8F runs across the first row", {0x8F, 0xC1, 1, 2, 4, 8, 16, 32, 64, 128}, 64, 1, "0103070f1f3f7fff", ""},
        {"0x8A XORs the row above, not on the first row",
         {0x8A, 0x40, 0xF0, 0x0F, 0x00, 0xFF, 0x40, 0x11, 0x22, 0x33, 0x44}, 32, 2, "f00f00ffe12d33bb", ""},
        {"0x8B XORs two rows up", {0x8B, 0x40, 1, 2, 3, 4, 0x40, 5, 6, 7, 8, 0x40, 0x10, 0x20, 0x30, 0x40}, 32, 3,
         "010203040506070811223344", ""},
        {"0x8C runs bit by bit, carried across bytes", {0x8C, 0x40, 0x80, 0x00, 0x00, 0x01}, 32, 1, "fffffffe", ""},
        {"0x8D runs bits, then XORs the row above", {0x8D, 0x40, 0x80, 0, 0, 0, 0x40, 0x80, 0, 0, 0}, 32, 2,
         "ffffffff00000000", ""},
        {"0x8E runs 2-bit groups", {0x8E, 0x40, 0x40, 0, 0, 0}, 32, 1, "55555555", ""},
        {"0x83 stores the row's pattern byte", {0x83, 0x0F, 0x84, 0x84, 0xA5, 0x81, 0x84}, 32, 9,
         "0f0f0f0f55555555aaaaaaaa00000000000000000000000000000000000000000f0f0f0f", ""},
        // After the case above stored 0x0F: each bitmap starts from the gray.
        {"patterns by row, fresh for each bitmap", {0x84, 0xA2, 0x84}, 32, 3, "aaaaaaaa55555555aaaaaaaa", ""},
        {"row copies find zeros before the first row", {0x86, 0x82, 0x81, 0x86, 0x85}, 32, 5,
         "00000000ffffffff00000000ffffffffffffffff", ""},
        {"a count of 0 writes no row", {0xA0, 0x81, 0x82}, 32, 1, "ffffffff", ""},
        {"0x80 is never repeated and resets the count", {0xA3, 0x80, 0x11, 0x22, 0x33, 0x44, 0x82}, 32, 3,
         "11223344ffffffff00000000", "Error: bitmap data ends"},
        {"zero runs", {0xE1, 0xC1, 1, 2, 3, 4, 5, 6, 7, 8}, 64, 3, "000000000000000000000000000000000102030405060708",
         ""},
        {"an unknown opcode stops", {0x82, 0x90, 0x82}, 32, 2, "ffffffff00000000",
         "Unknown BMAP opcode 90 at offset 2, line 1\n"},
        {"writing past the last row stops", {0xC1, 1, 2, 3, 4, 5, 6, 7, 8}, 32, 1, "01020304",
         "Error: ran off end of image at offset"},
        {"input ending early leaves the rest white", {0x82}, 32, 2, "ffffffff00000000", "Error: bitmap data ends"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so that no message of an earlier case can satisfy or spoil
        // the check of the log.
        CXHcContext context;
        CXHcBits bits = decodeHcBitmap(c.in.data(), c.in.size(), c.width, c.height, &context);
        EXPECT_EQ(rowsHex(bits), c.rows);
        if (*c.logged)
            EXPECT_EQ(context.log.compare(0, strlen(c.logged), c.logged), 0) << context.log;
        else
            EXPECT_EQ(context.log, "");
    }
}

// An impossible size gives an empty result, not a partly filled image. The last pair would need
// about 134 million bytes (4096 a row) for two bytes of input. No context is passed, so the
// refusal also has to work without a log to write to.
TEST(HcBitmap, RefusesImpossibleSizes) {
    // 0xA0 | 31 repeats the next opcode 31 times, and 0x81 is a white row: valid data, so only the
    // sizes can be the cause of a refusal.
    const uint8_t white[] = {0xA0 | 31, 0x81};
    for (auto size : {std::pair<int, int>{0, 10}, {32, 0}, {-32, 10}, {32, -1}, {32767, 32767}}) {
        CXHcBits bits = decodeHcBitmap(white, sizeof white, size.first, size.second, nullptr);
        EXPECT_TRUE(bits.empty()) << size.first << " x " << size.second;
    }
}

// A version-2 BMAP block: image rectangle (top, left, bottom, right), no
// mask, and the image's coded bytes.
std::string bitmapBlock(const int (&rect)[4], const std::string &coded);

// The block stores exact columns, but the image is widened to multiples of 32: columns 10 to 50
// become 0 to 64, and 40 to 100 become 32 to 128, 96 wide. Without coded data just the stored
// columns are set, 2 rows * 40 = 80 pixels in the first case.
TEST(HcBitmap, BlockRectanglesAndLayers) {
    const struct {
        int rect[4];  // top, left, bottom, right as stored
        std::string coded;
        // These describe the rectangle after widening, so they differ from the stored one unless
        // it already begins and ends on a multiple of 32.
        int left, width, height;
        int setPixels;
    } cases[] = {
        {{0, 10, 2, 50}, "", 0, 64, 2, 2 * 40},        // no data: the stored rectangle is set
        {{5, 40, 6, 100}, "", 32, 96, 1, 60},
        {{0, 64, 1, 96}, "\x82", 64, 32, 1, 32},      // one black row
        {{0, 0, 3, 32}, "\xA3\x81", 0, 32, 3, 0},     // three white rows
        {{7, 7, 7, 7}, "", 0, 0, 0, 0},                // an empty rectangle: no image
    };
    for (const auto &c : cases) {
        // The left edge differs from case to case and so serves as the name of the case in a
        // failure.
        SCOPED_TRACE(c.rect[1]);
        CXHcContext context;
        CXHcbmap bitmap;
        std::string error, block = bitmapBlock(c.rect, c.coded);
        ASSERT_TRUE(hcParseBitmap(CXHcBytes(reinterpret_cast<const uint8_t *>(block.data()), block.size()), context,
                                  bitmap, error))
            << error;
        bitmap.decode(&context);
        EXPECT_EQ(bitmap.imageRect.left, c.left);
        EXPECT_EQ(bitmap.imageRect.width(), c.width);
        EXPECT_EQ(bitmap.imageRect.height(), c.height);
        EXPECT_EQ(bitmap.image.width, c.width);
        EXPECT_TRUE(bitmap.mask.empty());
        // Counts set bits over all bytes, the widened margins included, so a bit set outside the
        // stored columns makes the sum too high.
        int set = 0;
        for (uint8_t b : bitmap.image.bits)
            set += __builtin_popcount(b);
        EXPECT_EQ(set, c.setPixels);
        // 77 is the id bitmapBlock writes; parsing a block has to raise the context's highest id
        // to it.
        EXPECT_EQ(context.maxId, 77u);
    }
}

// --- Card records

// A part record: id, type, rect (top, left, bottom, right), name and script.
std::string partRecord(int id, int type, const int (&rect)[4], const std::string &name, const std::string &script);
// A version-2 CARD block (id 2001 on background 1001) of parts and texts,
// followed by the card's name and script.
std::string cardBlock(const std::vector<std::string> &parts, const std::vector<std::string> &texts,
                      const std::string &tail);

// The outcome goes out through ok and error because the ASSERT macros of googletest can only stand
// in functions that return void; the caller asserts on them. The card returned is meaningful only
// when ok is true.
CXHccard parseCard(const std::string &block, CXHcContext &context, bool &ok, std::string &error) {
    CXHccard card;
    ok = hcParseCard(CXHcBytes(reinterpret_cast<const uint8_t *>(block.data()), block.size()), context, card, error);
    return card;
}

// Layout: part id, length of the body, body, then a zero byte if needed to keep the next entry on
// an even offset. The length leaves out that padding: "\0next" is 5 bytes, stored as length 5 in
// an entry of 10 bytes. A reader that steps by the length alone would start the next entry one
// byte early.
std::string entry(int partId, const std::string &body) {
    std::string e(4, '\0');
    put16(e, 0, unsigned(partId));
    put16(e, 2, unsigned(body.size()));
    e += body;
    if (e.size() % 2)
        e += '\0';
    return e;
}

// A negative id means a part of the card itself, a positive one a part of the background. The body
// starts with a zero byte before plain text. With the high bit set, the first word holds the size
// of the style table: 0x800A is 10 bytes, this word and two runs of 4 bytes, (0, 1) and (3, 2),
// and the text follows.
TEST(HcRecords, Texts) {
    const struct {
        const char *what;
        std::string entry;
        int partId;
        bool cardPart;
        const char *text;
        const char *runs;
    } cases[] = {
        {"a card part's text", entry(-5, std::string("\0hello", 6)), 5, true, "hello", ""},
        {"a background part's text on this card", entry(5, std::string("\0hello", 6)), 5, false, "hello", ""},
        {"an odd length is padded", entry(3, std::string("\0odd", 4)), 3, false, "odd", ""},
        {"two style runs", entry(-1, std::string("\x80\x0A\0\0\0\x01\0\x03\0\x02" "abcdef", 16)), 1, true, "abcdef",
         "0:1,3:2"},
        {"an empty text", entry(-2, ""), 2, true, "", ""},
        {"a NUL ends the text", entry(-2, std::string("\0ab\0cd", 6)), 2, true, "ab", ""},
    };
    // In stored order: top, left, bottom, right.
    const int rect[4] = {10, 20, 29, 119};
    const std::string part = partRecord(1, HC_PART_BUTTON, rect, "b", "");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CXHcContext context;
        bool ok = false;
        std::string error;
        // One part stands before the texts and the name and script behind them, so each case also
        // proves that the parser steps over the parts and ends exactly behind the last text.
        CXHccard card = parseCard(cardBlock({part}, {c.entry, entry(-9, std::string("\0next", 5))}, std::string("n\0s\0", 4)),
                                  context, ok, error);
        ASSERT_TRUE(ok) << error;
        ASSERT_EQ(card.contents.size(), 2u);
        const CXHctext &t = card.contents[0];
        EXPECT_EQ(t.cardId, 2001u);
        EXPECT_EQ(t.partId, c.partId);
        EXPECT_EQ(t.cardPart, c.cardPart);
        EXPECT_EQ(t.text, c.text);
        std::string runs;
        for (const CXHcStyleRun &r : t.styleRuns)
            runs += (runs.empty() ? "" : ",") + std::to_string(r.offset) + ":" + std::to_string(r.style);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(card.contents[1].text, "next");  // found where the first one ends
        EXPECT_EQ(card.contents[1].partId, 9);
        EXPECT_EQ(card.name, "n");
        EXPECT_EQ(card.script, "s");
    }
}

// The part of unknown type stands between two good ones, so the button with id 300 is found only
// if the parser steps on by the size of the record it leaves out. An unknown type costs that one
// part and a log line; the card still parses.
TEST(HcRecords, Parts) {
    const int rect[4] = {10, 20, 29, 119};
    CXHcContext context;
    bool ok = false;
    std::string error;
    CXHccard card = parseCard(cardBlock({partRecord(4, HC_PART_FIELD, rect, "field 4", "on mouseUp\rbeep\rend mouseUp"),
                                         partRecord(7, 3, rect, "odd", ""), partRecord(300, HC_PART_BUTTON, rect, "", "")},
                                        {}, std::string("card\0on openCard", 17)),
                              context, ok, error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(card.parts.size(), 2u);  // the part of type 3 is left out
    EXPECT_EQ(context.log, "Error: Unknown object type 3\n");
    const CXHcpart &field = card.parts[0];
    EXPECT_TRUE(field.isField());
    EXPECT_EQ(field.id, 4);
    EXPECT_EQ(field.rect.left, 20);
    EXPECT_EQ(field.rect.top, 10);
    // 119 - 20 = 99 and 29 - 10 = 19: right and bottom lie just outside the part.
    EXPECT_EQ(field.rect.width(), 99);
    EXPECT_EQ(field.rect.height(), 19);
    EXPECT_EQ(field.name, "field 4");
    EXPECT_EQ(field.script, "on mouseUp\rbeep\rend mouseUp");
    EXPECT_TRUE(card.parts[1].isButton());
    EXPECT_EQ(card.name, "card");
    EXPECT_EQ(card.script, "on openCard");  // no NUL before the block's end
    EXPECT_EQ(card.backgroundId, 1001u);
    EXPECT_EQ(context.maxId, 2001u);
}

// --- Damaged files

// Offset of the n-th block of a type in a raw stack, or npos.
size_t blockAt(const std::string &file, const char *type, int n = 0) {
    size_t at = 0;
    // A block needs at least its 8 bytes of size and type to be looked at, so a shorter rest ends
    // the walk.
    while (at + 8 <= file.size()) {
        // Only the low 24 bits count as the size, the same rule that lets the importer read a file
        // with stray bits in the top byte.
        size_t size = (uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
                       uint32_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3])) & 0xFFFFFF;
        // n is counted down only on a block of the right type, since the && skips it for others:
        // with n = 1 the first match lowers it to 0 and the second one is returned.
        if (file.compare(at + 4, 4, type) == 0 && n-- == 0)
            return at;
        // A size below 8 can't even cover the block's own header, and a size of 0 would keep the
        // loop at the same place for good.
        if (size < 8)
            break;
        at += size;
    }
    return std::string::npos;
}


// BinHex 4.0 text of already run-length coded bytes.
std::string binHexText(const std::string &packed) {
    // The place of a character in this string is its 6-bit value, so the order must stay as it is.
    static const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    std::string out = "(converted)\r:";
    // Works as a queue of bits: 8 go in with each byte and 6 come out with each character, so
    // three bytes make four characters. Bits already used are left in place; the & 63 hides them,
    // and the shifts push them out at the top.
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : packed) {
        bits = bits << 8 | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 63];
        }
    }
    // The 2 or 4 bits left over are moved up and filled with zeros. A single byte 0x41 gives the
    // values 16 and, from its last two bits 01, again 16.
    if (count)
        out += alphabet[(bits << (6 - count)) & 63];
    return out + ":\r";
}

// A BinHex header for a file named n with the given fork lengths.
std::string binHexHeader(const std::string &name, uint32_t dataLength, uint32_t resourceLength) {
    // After the length byte and the name come a zero version byte, type, creator, flags, the two
    // fork lengths and the header's CRC. So the data length lies at 1 + n + 1 + 4 + 4 + 2 = n + 12
    // and the resource length at n + 16. The CRC stays zero, and the case of the good stack
    // expects such a file to read.
    std::string h(1, char(name.size()));
    h += name + '\0' + "STAKWILD" + std::string(2, '\0') + std::string(8, '\0') + std::string(2, '\0');
    put32(h, name.size() + 12, dataLength);
    put32(h, name.size() + 16, resourceLength);
    return h;
}

// Fills in just what the tests need: the id at 8, the image rectangle at 40, the length of the
// coded image at 60 and its bytes from 64 on. The mask fields stay zero, which means no mask.
std::string bitmapBlock(const int (&rect)[4], const std::string &coded) {
    std::string block(64, '\0');
    memcpy(&block[4], "BMAP", 4);
    put32(block, 8, 77);
    for (int i = 0; i < 4; i++)
        put16(block, 40 + size_t(i) * 2, unsigned(rect[i]));
    put32(block, 60, uint32_t(coded.size()));
    block += coded;
    // Rounded up to a multiple of 32 as stack blocks are: two coded bytes make 66, stored as 96.
    // The length at 60 was written before and leaves out this padding; the block size can only be
    // written after it.
    block.resize((block.size() + 31) / 32 * 32);
    put32(block, 0, uint32_t(block.size()));
    return block;
}

// 30 bytes of fixed fields, then the name, two zero bytes, the script and its zero byte. A part
// named "b" without a script takes 30 + 1 + 2 + 1 = 34 bytes. The size in the first word includes
// the byte that makes it even, so it is written last; the parser reaches the next part by it.
std::string partRecord(int id, int type, const int (&rect)[4], const std::string &name, const std::string &script) {
    std::string p(30, '\0');
    put16(p, 2, unsigned(id));
    p[4] = char(type);
    for (int i = 0; i < 4; i++)
        put16(p, 6 + size_t(i) * 2, unsigned(rect[i]));
    p += name + '\0' + '\0' + script + '\0';
    if (p.size() % 2)
        p += '\0';
    put16(p, 0, unsigned(p.size()));
    return p;
}

// The fixed fields end at 54, where the first part begins; the counts of parts and texts lie at 40
// and 48. The damaged-file cases write to these same offsets, 48 and 54, of a real CARD block. The
// block isn't rounded up to 32, since it goes straight to hcParseCard and not through the walk
// over a file's blocks.
std::string cardBlock(const std::vector<std::string> &parts, const std::vector<std::string> &texts,
                      const std::string &tail) {
    std::string b(54, '\0');
    memcpy(&b[4], "CARD", 4);
    put32(b, 8, 2001);
    put32(b, 36, 1001);
    put16(b, 40, unsigned(parts.size()));
    put16(b, 48, unsigned(texts.size()));
    for (const std::string &p : parts)
        b += p;
    for (const std::string &t : texts)
        b += t;
    b += tail;
    put32(b, 0, uint32_t(b.size()));
    return b;
}

// Builds the 128-byte header and the data fork, with a resource length of zero. The length byte
// keeps nameLength as given while at most 63 letters are written, which is the room a name has; a
// length of 200 thus tests that the reader cuts it.
std::string macBinaryOf(const std::string &data, const char *type, unsigned nameLength) {
    std::string h(128, '\0');
    h[1] = char(nameLength);
    for (unsigned i = 0; i < nameLength && i < 63; i++)
        h[2 + i] = 'n';
    // Zero bytes at 0, 74 and 82 are part of what marks a MacBinary header; they hold zero already
    // and are named here for that reason.
    h[74] = h[82] = 0;
    memcpy(&h[65], type, 4);
    put32(h, 83, uint32_t(data.size()));
    // Each fork is filled up to a multiple of 128: 130 bytes of data get 126 zeros, 256 get none.
    // A resource fork can therefore be appended directly to the result.
    return h + data + std::string((128 - data.size() % 128) % 128, '\0');
}

TEST_F(RealStacks, DamagedFilesFailWithAReason) {
    const std::string good = readFile(dir + "/TestCantAbort.stack");
    const std::string contents = readFile(dir + "/TestContents.stack");
    const std::string bitmap = readFile(dir + "/TestBitmap.stack");
    ASSERT_NE(blockAt(good, "MAST"), std::string::npos);
    // The string is taken by value, so each case damages its own copy and the good file stays
    // whole for the next one.
    auto edit = [](std::string s, const std::function<void(std::string &)> &change) {
        change(s);
        return s;
    };
    // The last argument asks for the second BMAP block of TestBitmap. In that block the
    // rectangle's bottom lies at 44 and its right edge at 46, and 0xFFF0 there reads as -16, above
    // the top.
    const size_t mast = blockAt(good, "MAST"), card = blockAt(contents, "CARD"), bmap = blockAt(bitmap, "BMAP", 1);
    const struct {
        const char *what;
        std::string file;
        const char *error;  // empty: the file reads
    } cases[] = {
        {"an empty file", "", "file is not a HyperCard stack"},
        {"a text file", "hello, world\n", "file is not a HyperCard stack"},
        {"stray top bits of a block size are cleared", edit(good, [&](std::string &s) { s[mast] = 0x40; }), ""},
        {"a block size below 8", edit(good, [&](std::string &s) { put32(s, mast, 4); }), "bad size of block MAST"},
        {"a block size not a multiple of 32", edit(good, [&](std::string &s) { put32(s, mast, 0x210); }),
         "bad size of block MAST"},
        {"a block reaching past the file", edit(good, [&](std::string &s) { put32(s, mast, 0x100000); }),
         "bad size of block MAST"},
        {"a short STAK block", edit(good.substr(0, 64), [](std::string &s) { put32(s, 0, 64); }),
         "STAK block is too short"},
        {"an unknown stack format", edit(good, [](std::string &s) { put32(s, 16, 11); }),
         "unknown HyperCard stack format 11"},
        {"a part reaching past its block", edit(contents, [&](std::string &s) { put16(s, card + 54, 0xFFF0); }),
         "a part of card"},
        {"a part too short for its fields", edit(contents, [&](std::string &s) { put16(s, card + 54, 4); }),
         "a part of card"},
        {"more texts than the block holds", edit(contents, [&](std::string &s) { put16(s, card + 48, 500); }),
         "a text of card"},
        {"a bitmap rectangle with a negative height",
         edit(bitmap, [&](std::string &s) { put16(s, bmap + 44, 0xFFF0); }), "has a bad rectangle"},
        {"a bitmap rectangle 32767 x 32767 in a small block",
         edit(bitmap, [&](std::string &s) { put16(s, bmap + 44, 32767), put16(s, bmap + 46, 32767); }),
         "has a bad rectangle"},
        {"a MacBinary file of type TEXT", macBinaryOf(good, "TEXT", 5), "is not a HyperCard stack (type TEXT)"},
        {"a MacBinary name longer than 63 is cut", macBinaryOf(good, "STAK", 200), ""},
        {"a MacBinary data fork longer than the file", edit(macBinaryOf(good, "STAK", 5), [](std::string &s) {
             // Near the top of a signed 32-bit number: adding the 128 bytes of the header to it in
             // that type would overflow, so the length must be compared in a way that avoids this.
             put32(s, 83, 0x7FFFFFF0);
         }), "shorter than its header"},
        {"a BinHex character outside the alphabet", "(x)\r:!!!~!!!:\r", "outside its alphabet"},
        {"a BinHex header cut short", binHexText("\x05Sta"), "BinHex header is incomplete"},
        {"a BinHex file shorter than its header says", binHexText(binHexHeader("S", 100000, 0) + good.substr(0, 4000)),
         "shorter than its header says"},
        // Each pair "0x90 0xFF" repeats the last byte 254 more times: without
        // the header's lengths as a bound this grows 127 times the input.
        {"BinHex runs stop at the lengths of the header", binHexText([] {
             // The header promises 5000 bytes, while the 20000 pairs would unpack to about 5
             // million. Cut at 5000, the data is all "A", so the first block has the type AAAA and
             // a size of 0x414141 once the top byte is cleared, which reaches far past the end:
             // the error the case expects.
             std::string runs = binHexHeader("S", 5000, 0) + "A";
             for (int i = 0; i < 20000; i++)
                 runs += "\x90\xFF";
             return runs;
         }()),
         "bad size of block AAAA"},
        {"BinHex of a good stack", binHexText(binHexHeader("Good", uint32_t(good.size()), 0) + [&] {
             std::string escaped;  // a literal 0x90 is 0x90 0x00
             for (char c : good)
                 escaped += c == '\x90' ? std::string("\x90\0", 2) : std::string(1, c);
             return escaped + "\0\0";
         }()),
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CXHcImporter hc;
        int status = readString(hc, c.file);
        if (*c.error) {
            // Status 2 stands for a file that can't be used, and error() then holds the reason;
            // only a part of the text is compared, as messages may name ids.
            EXPECT_EQ(status, 2);
            EXPECT_NE(hc.error().find(c.error), std::string::npos) << hc.error();
        } else {
            EXPECT_EQ(status, 0) << hc.error();
            // The cases that read are all made from TestCantAbort, which has one card, so the
            // count shows that the contents arrived and not just a good status.
            EXPECT_EQ(hc.cards.size(), 1u);
        }
    }
}

// An unknown block is logged, and the stack reads.
TEST_F(RealStacks, UnknownBlocksAreLoggedAndSkipped) {
    std::string stack = readFile(dir + "/TestBackgroundProperties.stack");
    // A FREE block holds none of the stack's records, so renaming it loses nothing. Its size
    // stays, and the reader can step over it to the blocks behind.
    size_t free = blockAt(stack, "FREE");
    ASSERT_NE(free, std::string::npos);
    memcpy(&stack[free + 4], "WXYZ", 4);
    CXHcImporter hc;
    ASSERT_EQ(readString(hc, stack), 0) << hc.error();
    // The log gives the type as hex digits: W, X, Y, Z are 57, 58, 59, 5a.
    EXPECT_NE(hc.log().find("Error: unknown section type -> 5758595a\n"), std::string::npos) << hc.log();
    EXPECT_EQ(hc.cards.size(), 5u);
}

// A resource fork: data area at 16 holding one ICON's data, the map after
// it with one type of count references, all to that data.
std::string forkOf(uint16_t typesMinusOne, unsigned count, uint32_t mapOffset = 0, uint32_t dataAt = 0) {
    // A resource in the data area is its length and then its bytes, here 128 for one icon, so the
    // area is 132 bytes and the map normally begins at 16 + 132 = 148.
    std::string data(4, '\0');
    put32(data, 0, 128);
    data += std::string(128, '\x55');
    // 30 bytes reach through the type count and 8 more hold the one type entry. The list of types
    // starts at 28, and its offset to the references counts from there: 28 + 10 = 38, just where
    // they are appended.
    std::string map(30 + 8, '\0');
    put16(map, 24, 28);
    // The format stores counts less one, so 0 is one type and 0xFFFF wraps around to none.
    put16(map, 28, typesMinusOne);
    memcpy(&map[30], "ICON", 4);
    put16(map, 34, uint16_t(count - 1));
    put16(map, 36, 10);
    for (unsigned i = 0; i < count; i++) {
        std::string ref(12, '\0');
        put16(ref, 0, 100 + i);
        // 0xFFFF as the name offset means that the resource has no name.
        put16(ref, 2, 0xFFFF);
        // The top byte of this word is the attributes and the lower three the offset into the data
        // area, so dataAt must stay below 0x1000000.
        put32(ref, 4, dataAt);
        map += ref;
    }
    // The name list would start where the references end; this can only be set once all of them
    // are in place.
    put16(map, 26, uint16_t(map.size()));
    std::string fork(16, '\0');
    put32(fork, 0, 16);
    // Zero stands for the true place of the map; another value points the header elsewhere while
    // the map itself stays where it is.
    put32(fork, 4, mapOffset ? mapOffset : uint32_t(16 + data.size()));
    put32(fork, 8, uint32_t(data.size()));
    put32(fork, 12, uint32_t(map.size()));
    return fork + data + map;
}

// Damage in the resource fork costs resources and a log line, not the stack: each case must still
// read with status 0. A thousand references to one icon would ask for 128000 bytes of data out of
// a fork of about 12000, which is treated as damage.
TEST_F(RealStacks, DamagedResourceForks) {
    const struct {
        const char *what;
        std::string fork;
        size_t icons;
        const char *logged;  // empty: nothing
    } cases[] = {
        {"one icon", forkOf(0, 1), 1, ""},
        {"a type count of 0xFFFF is none", forkOf(0xFFFF, 1), 0, ""},
        {"a map beyond the fork", forkOf(0, 1, 0x7FFFFFFF), 0, "Error: the resource fork is damaged\n"},
        {"a resource beyond the fork", forkOf(0, 1, 0, 0x10000), 0,
         "Error: resource ICON id 100 lies outside the resource fork\n"},
        {"many references to the same data", forkOf(0, 1000), 0, "Error: the resource fork is damaged\n"},
    };
    std::string stack = readFile(dir + "/TestCantAbort.stack");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = macBinaryOf(stack, "STAK", 4);
        // The resource length lies at 87 in the MacBinary header, right behind the data length. It
        // has to be set before the fork is appended, or the reader would see no fork.
        put32(file, 87, uint32_t(c.fork.size()));
        CXHcImporter hc;
        ASSERT_EQ(readString(hc, file + c.fork), 0) << hc.error();
        if (*c.logged)
            EXPECT_EQ(hc.log(), c.logged);
        else
            EXPECT_EQ(hc.log(), "");
        // Where the table says 0, one icon may still be there, since reading can have got that far
        // before the damage was found.
        if (c.icons)
            EXPECT_EQ(hc.icons.size(), c.icons);
        else
            EXPECT_LE(hc.icons.size(), 1u);
    }
}

// The format word picks the layout; a version byte that disagrees is only
// logged.
TEST_F(RealStacks, TheFormatWordPicksTheLayout) {
    // One stack of each layout, so the test crosses the version byte in both directions.
    for (const char *name : {"TestV1", "TestCardsBackgrounds"}) {
        SCOPED_TRACE(name);
        std::string stack = readFile(dir + "/" + name + ".stack");
        CXHcImporter plain;
        ASSERT_EQ(readString(plain, stack), 0);
        // With an empty log to begin with, the message found below can only come from the changed
        // byte.
        EXPECT_EQ(plain.log(), "");
        // Swaps the version byte at 108 between 1 and 2. The format word at 16 stays, and since
        // dump prints version(), equal dumps show that the version follows that word too.
        stack[108] = char(3 - plain.version());
        CXHcImporter crossed;
        ASSERT_EQ(readString(crossed, stack), 0) << crossed.error();
        EXPECT_EQ(dump(crossed), dump(plain));
        EXPECT_NE(crossed.log().find("does not match its version byte"), std::string::npos) << crossed.log();
    }
}

// A page table that names a page twice lists its cards once.
TEST_F(RealStacks, APageListedTwice) {
    std::string stack = readFile(dir + "/TestCardsBackgrounds.stack");
    size_t list = blockAt(stack, "LIST");
    ASSERT_NE(list, std::string::npos);
    CXHcImporter once;
    ASSERT_EQ(readString(once, stack), 0);
    // The number of pages is at 16 of the block and the entries of 6 bytes begin at 48, so the
    // second one is at 54. It is overwritten in place: inserting bytes would change the block's
    // size and move the blocks behind it.
    put32(stack, list + 16, 2);                                  // two pages,
    stack.replace(list + 54, 6, stack.substr(list + 48, 6));     // the same one
    CXHcImporter twice;
    ASSERT_EQ(readString(twice, stack), 0) << twice.error();
    // The second mention is logged and passed over; without that the cards of the page would
    // appear twice in the dump.
    EXPECT_EQ(dump(twice), dump(once));
    EXPECT_NE(twice.log().find("is missing or listed twice"), std::string::npos) << twice.log();
}

}  // namespace
