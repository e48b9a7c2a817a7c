// Importing picture files into images: every format read as netpbm (or
// djpeg) reads the same file, transparency becoming the mask, recognition
// by the first bytes, the rect and name an import sets, and referenced
// files that secure mode does not read.
#include "CXImage.h"

#include "ReaderFixtures.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Imports dir/name into image; the importer's status, 2 when the file
// cannot be opened.
int importPath(CXImage &image, const std::string &path, const std::string *maskPath = nullptr) {
    CXStream *stream = osStreamOpen(path.c_str(), "r");
    if (!stream) return 2;
    CXStream *mask = maskPath ? osStreamOpen(maskPath->c_str(), "r") : nullptr;
    // The path goes along with the open stream because an unnamed image takes its name from the
    // last part of the path, as the tests below check.
    const int status = image.importFile(path.c_str(), stream, mask);
    osStreamClose(stream);
    if (mask) osStreamClose(mask);
    return status;
}

// What the image exports as PPM (or PBM with mask), as bytes.
std::string exported(CXImage &image, const std::string &dir, bool mask = false) {
    // The name is fixed within dir, so each call overwrites the export of the call before.
    const std::string path = dir + (mask ? "/export.pbm" : "/export.ppm");
    CXStream *out = osStreamOpen(path.c_str(), "wb");
    if (!out) return {};
    const int status = mask ? image.exportPBM(out) : image.exportPPMData(out);
    osStreamClose(out);
    // A failed export gives an empty string rather than a partial file, and the comparisons of the
    // callers then fail.
    return status == 0 ? readFile(path) : std::string();
}

// The largest difference of one channel between two pictures of one size.
int maxChannelDifference(const CXWordImage &a, const CXWordImage &b) {
    // The loop indexes b with the positions of a, so the caller must have checked that both have
    // the same size. Shifts 0, 8 and 16 pick blue, green and red in turn.
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
            worst = std::max(worst, std::abs(int((a.pixels[i] >> shift) & 0xff) - int((b.pixels[i] >> shift) & 0xff)));
    return worst;
}

// Both commands run in a temporary directory through the shell. The test adds the redirection
// itself, sending the output of make to "file" and that of reference to "ref.ppm".
struct FormatCase {
    const char *name;
    // Counts above 256 do not fit a palette, so 400 forces true colour where the format has both
    // kinds, while 60 leaves room for a colour table.
    uint32_t colours;       // distinct colours of the source picture
    const char *make;       // src.ppm -> file
    const char *reference;  // file -> standard output as PPM
    int tolerance;          // per channel
};

// Every format but jpeg must match exactly. For jpeg, djpeg is told to use the integer transform
// and simple chroma upsampling, and a difference of 2 per channel is allowed. Several commands end
// in ppmtoppm because the reference must be a PPM even when the file holds grey or bits.
const FormatCase formatCases[] = {
    {"gif", 60, "pamtogif src.ppm", "giftopnm file", 0},
    {"png", 60, "pnmtopng src.ppm", "pngtopam file", 0},
    {"png true colour", 400, "pnmtopng src.ppm", "pngtopam file", 0},
    {"jpeg", 400, "pnmtojpeg --quality=85 src.ppm", "djpeg -dct int -nosmooth -pnm file", 2},
    {"bmp", 60, "ppmtobmp src.ppm", "bmptopnm file", 0},
    {"raw ppm", 400, "cat src.ppm", "cat file", 0},
    {"plain ppm", 12, "pnmtoplainpnm src.ppm", "ppmtoppm < file", 0},
    {"pgm", 400, "ppmtopgm src.ppm", "ppmtoppm < file", 0},
    {"pbm", 12, "ppmtopgm src.ppm | pgmtopbm -threshold", "ppmtoppm < file", 0},
    {"xbm", 12, "ppmtopgm src.ppm | pgmtopbm -threshold | pbmtoxbm", "xbmtopbm file | ppmtoppm", 0},
    {"xpm", 60, "ppmtoxpm -hexonly src.ppm", "xpmtoppm file", 0},
    {"xwd", 60, "pnmtoxwd src.ppm", "xwdtopnm file | pamdepth 255", 0},
};

TEST(ImageImport, EveryFormatShowsWhatItsReferenceReads) {
    for (const FormatCase &c : formatCases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir;
        ASSERT_FALSE(dir.path.empty());
        const CXWordImage source = patternPicture(37, 21, c.colours);
        ASSERT_TRUE(writeBytes(dir.path + "/src.ppm", ppmBytes(source)));
        ASSERT_EQ(runPipeline(dir.path, std::string(c.make) + " > file"), 0);
        ASSERT_EQ(runPipeline(dir.path, std::string(c.reference) + " > ref.ppm"), 0);
        const CXWordImage reference = readReferencePpm(dir.path + "/ref.ppm");
        // This checks the reference before the import, so a tool that produced nothing useful is
        // reported here and not as a fault of the importer.
        ASSERT_EQ(reference.width, 37);

        CXImage image;
        // The 5 x 5 rect differs from the 37 x 21 picture, so the size checks below can only pass
        // if the import changed it.
        image.setRect(CXRect{10, 10, 5, 5});
        ASSERT_EQ(importPath(image, dir.path + "/file"), 0);
        // The natural size is known at once, and the rect takes it.
        EXPECT_EQ(image.getNaturalWidth(), 37);
        EXPECT_EQ(image.getNaturalHeight(), 21);
        EXPECT_EQ(image.getRect().width, 37);
        EXPECT_EQ(image.getRect().height, 21);
        EXPECT_EQ(image.getName(), "file");

        const std::string ppm = exported(image, dir.path);
        // The export goes back through a file so that the same reader decodes both pictures, and a
        // difference then comes from the import or the export.
        ASSERT_TRUE(writeBytes(dir.path + "/mine.ppm", ppm));
        const CXWordImage mine = readReferencePpm(dir.path + "/mine.ppm");
        // Equal sizes must be settled before maxChannelDifference, which walks both pixel vectors
        // with one index.
        ASSERT_EQ(mine.width, reference.width);
        ASSERT_EQ(mine.height, reference.height);
        EXPECT_LE(maxChannelDifference(mine, reference), c.tolerance);
    }
}

struct MaskCase {
    const char *name;
    // The %s stands for the colour as six hex digits. A null command marks the case where the
    // picture stays opaque and the mask comes from a second file.
    const char *make;  // src.ppm -> file, with the first colour of the picture transparent
};

TEST(ImageImport, TransparencyBecomesTheMask) {
    const CXWordImage source = patternPicture(19, 11, 9);
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06x", unsigned(source.pixels[0]));
    const MaskCase cases[] = {
        {"gif", "pamtogif -transparent=#%s src.ppm"},
        {"png", "pnmtopng -transparent=#%s src.ppm"},
        {"xpm", "ppmtoxpm -hexonly src.ppm | sed 's/#%s\"/None\"/I'"},
        {"pbm mask", nullptr},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir;
        ASSERT_TRUE(writeBytes(dir.path + "/src.ppm", ppmBytes(source)));
        // The expected mask: every pixel not of the transparent colour.
        std::string pbm = "P1\n19 11\n";
        // The mask is worked out from the source picture alone: 0 for the transparent colour, 1
        // for the rest, the same sense as in the exported PBM.
        for (uint32_t p : source.pixels) pbm += p == source.pixels[0] ? "0 " : "1 ";
        ASSERT_TRUE(writeBytes(dir.path + "/mask.pbm", pbm));
        CXImage image;
        if (c.make) {
            char line[160];
            std::snprintf(line, sizeof line, c.make, colour);
            ASSERT_EQ(runPipeline(dir.path, std::string(line) + " > file"), 0);
            ASSERT_EQ(importPath(image, dir.path + "/file"), 0);
        } else {
            // Here src.ppm is imported as it is, with the mask read from a stream of its own.
            const std::string maskPath = dir.path + "/mask.pbm";
            ASSERT_EQ(importPath(image, dir.path + "/src.ppm", &maskPath), 0);
        }
        // The expected mask was written as plain text, while the export writes packed bits.
        // pnmtopnm converts it to the raw form so that the two can be compared byte for byte.
        ASSERT_EQ(runPipeline(dir.path, "pnmtopnm mask.pbm > want.pbm"), 0);
        EXPECT_EQ(exported(image, dir.path, true), readFile(dir.path + "/want.pbm"));
        // Hidden pixels export black, the others as they are.
        ASSERT_TRUE(writeBytes(dir.path + "/mine.ppm", exported(image, dir.path)));
        const CXWordImage mine = readReferencePpm(dir.path + "/mine.ppm");
        // The loop below reads both vectors by one index, so a wrong size has to stop the case
        // here.
        ASSERT_EQ(mine.pixels.size(), source.pixels.size());
        for (size_t i = 0; i < mine.pixels.size(); ++i)
            ASSERT_EQ(mine.pixels[i], source.pixels[i] == source.pixels[0] ? 0u : source.pixels[i]) << i;
    }
}

TEST(ImageImport, RecognisesFilesByTheirFirstBytes) {
    // The frame starts only after 512 leading bytes. The string that follows is given its length
    // of 14 explicitly, since it contains zero bytes that would otherwise end it at once.
    std::string pict(512, '\0');
    // Frame top 2, left 3, bottom 12, right 23, then the version-2 opcode.
    pict += std::string("\x00\x00\x00\x02\x00\x03\x00\x0c\x00\x17\x00\x11\x02\xff", 14) + std::string(40, 'x');
    // With the six signature bytes this makes 46 bytes. The first case stops at 6 + 25 = 31 and is
    // refused in spite of a good signature, so the length counts as well.
    const std::string gifTail(40, '\x01');
    struct Case {
        const char *name;
        std::string bytes;
        // The accepted cases hold only filler after their first bytes, so status 0 means that the
        // format was recognised, not that the picture could be decoded.
        int status;
    } cases[] = {
        {"31-byte gif", std::string("GIF89a") + std::string(25, '\x01'), 2},
        {"gif of an unknown version", "GIF88a" + gifTail, 2},
        {"gif 87a", "GIF87a" + gifTail, 0},
        {"#define that is no bitmap", "#define" + std::string(40, ' '), 2},
        {"pict after its header", pict, 0},
        {"zeros then no picture: xwd", std::string(600, '\0'), 2},
        {"empty", "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir;
        ASSERT_TRUE(writeBytes(dir.path + "/f", c.bytes));
        CXImage image;
        EXPECT_EQ(importPath(image, dir.path + "/f"), c.status);
    }
    CXTempDir dir;
    ASSERT_TRUE(writeBytes(dir.path + "/p", pict));
    CXImage image;
    ASSERT_EQ(importPath(image, dir.path + "/p"), 0);
    // The size comes from the frame: right 23 less left 3 is 20, and bottom 12 less top 2 is 10.
    EXPECT_EQ(image.getNaturalWidth(), 20);
    EXPECT_EQ(image.getNaturalHeight(), 10);
    ASSERT_EQ(image.getDataBlocks().size(), 1u);
    // The leading 512 bytes are not kept. Of the 566 bytes in the file, the 14 of the frame and
    // opcode and the 40 of filler remain, 54 in all.
    EXPECT_EQ(image.getDataBlocks()[0].size(), pict.size() - 512);
    EXPECT_EQ(image.getCoding(), CXImageCoding::fileBytes);
}

TEST(ImageImport, NameAndLockedRect) {
    CXTempDir dir;
    ASSERT_TRUE(writeBytes(dir.path + "/logo.ppm", ppmBytes(patternPicture(8, 6, 3))));
    CXImage named;
    named.setName("Mine");
    // The lock keeps the rect at 30 x 40 through the import, while the natural size still becomes
    // that of the file.
    named.setFlag(true, OF_LOCK_LOCATION);
    named.setRect(CXRect{0, 0, 30, 40});
    ASSERT_EQ(importPath(named, dir.path + "/logo.ppm"), 0);
    EXPECT_EQ(named.getName(), "Mine");
    EXPECT_EQ(named.getRect().width, 30);
    EXPECT_EQ(named.getRect().height, 40);
    EXPECT_EQ(named.getNaturalWidth(), 8);
    CXImage unnamed;
    ASSERT_EQ(importPath(unnamed, dir.path + "/logo.ppm"), 0);
    EXPECT_EQ(unnamed.getName(), "logo.ppm");
}

TEST(ImageImport, ReferencedFileIsNotReadInSecureMode) {
    CXTempDir dir;
    const std::string path = dir.path + "/pic.ppm";
    ASSERT_TRUE(writeBytes(path, ppmBytes(patternPicture(9, 7, 5))));
    for (bool secure : {true, false}) {
        SCOPED_TRACE(secure);
        // The global is set just around the load and cleared before the checks, so a failing check
        // cannot leave it on for later tests.
        secureMode = secure;
        CXImage image;
        image.setFileReference(path);
        image.loadReferencedFile();
        secureMode = false;
        EXPECT_EQ((image.getState() & IS_MISSING_FILE) != 0, secure);
        // Without its file the image keeps the size of its rect.
        EXPECT_EQ(image.getNaturalWidth(), secure ? image.getRect().width : 9);
        // In secure mode no bytes may be held at all, so the missing-file state is not the only
        // sign that the file was left unread.
        EXPECT_EQ(image.getDataBlocks().empty(), secure);
    }
}

}  // namespace

namespace {

// A GIF of two frames, red then blue, each with its own colour table.
TEST(ImageImport, GifFramesWithTheirOwnColourTables) {
    CXTempDir dir;
    // New palette images are filled with index 0, and all 256 entries of a palette are alike, so
    // every pixel of a frame shows that frame's one colour, whatever index the encoder chooses.
    const char *script =
        "from PIL import Image\n"
        "frames = [Image.new('P', (6, 4)) for _ in range(2)]\n"
        "frames[0].putpalette([255, 0, 0] * 256)\n"
        "frames[1].putpalette([0, 0, 255] * 256)\n"
        "frames[0].save('two.gif', save_all=True, append_images=frames[1:], duration=50)\n";
    ASSERT_TRUE(writeBytes(dir.path + "/make.py", script));
    if (runPipeline(dir.path, "/usr/bin/python3 make.py") != 0) GTEST_SKIP() << "python3-pil is not installed";
    CXImage image;
    ASSERT_EQ(importPath(image, dir.path + "/two.gif"), 0);
    const uint32_t expected[] = {0xff0000, 0x0000ff};
    // Going back to frame 1 after frame 2 shows that the colour table changes back too. Frames
    // count from 1, hence frame - 1 as the index into expected.
    for (int frame : {1, 2, 1}) {
        SCOPED_TRACE(frame);
        // The context borrows the text.
        const std::string text = std::to_string(frame);
        CXEvalContext number;
        number.setText(text.c_str());
        ASSERT_EQ(image.setProperty(0, P_CURRENTFRAME, number, "", ""), 1);
        ASSERT_TRUE(writeBytes(dir.path + "/mine.ppm", exported(image, dir.path)));
        const CXWordImage mine = readReferencePpm(dir.path + "/mine.ppm");
        // Six by four pixels. The first and last of them are then checked, so a frame drawn only
        // in part shows up.
        ASSERT_EQ(mine.pixels.size(), 24u);
        EXPECT_EQ(mine.pixels[0], expected[frame - 1]);
        EXPECT_EQ(mine.pixels[23], expected[frame - 1]);
    }
    CXEvalContext count;
    ASSERT_EQ(image.getProperty(0, P_FRAMECOUNT, count, "", false), 1);
    // The answer has to be turned into text before its text can be viewed.
    count.ensureText();
    EXPECT_EQ(std::string(count.text.view()), "2");
}

}  // namespace
