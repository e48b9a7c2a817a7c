// The EPS object: the comments it reads (box, "(atend)", pages, previews,
// binary EPS files made by epstool and by hand), the scales it fits, its
// properties and their errors, its record written and read byte for byte,
// and what it prints, rendered by Ghostscript.
#include "CXEPS.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXPrinterDC.h"
#include "CXPropertyTable.h"
#include "CXRecordingDC.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTestFiles.h"
#include "MediaTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads a record (tag included) as the stack reader does, followed by the
// tag of a next record.
int load(CXEPS &eps, Bytes bytes, const char *version = "2.3") {
    // The parameter is a copy, so the extra tag does not reach the caller's bytes, and the copy
    // outlives the stream that reads from it.
    bytes.push_back(4);
    CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size())));
    uint8_t tag = 0;
    int status = streamReadUint8(tag, s);
    // Any tag but 19 gives 99, a status of this helper, so a record that starts with the wrong tag
    // fails the caller's check for 0.
    if (status == 0) status = tag == 19 ? eps.load(s, version) : 99;
    osStreamClose(s);
    return status;
}

// The binary EPS header: magic, PostScript offset and length, then the
// preview sections' offsets and lengths and a checksum.
std::string binaryEps(const std::string &postScript, const std::string &preview, uint32_t claimedLength) {
    std::string out = "\xC5\xD0\xD3\xC6";
    auto little = [&out](uint32_t v) {
        // The header stores its numbers with the lowest byte first, the opposite of the order in
        // the stack file's records.
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    // The magic takes 4 bytes, the six numbers 24 and the checksum 2, so the PostScript begins at
    // byte 30.
    const uint32_t header = 30;
    little(header);
    // The length is passed in separately from the text so that a case can claim more than is
    // there.
    little(claimedLength);
    little(0);
    little(0);
    little(header + uint32_t(postScript.size()));
    little(uint32_t(preview.size()));
    out += "\xff\xff";
    return out + postScript + preview;
}

// Sends script errors to a log of its own and takes the screen away for each test, then puts both
// back. With one point to a pixel, expected sizes follow from the box and the scale alone.
class EPSTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLog = execErrors;
        execErrors = &errors;
        savedScreen = screen;
        screen = nullptr;
        epsPointsPerPixelX = epsPointsPerPixelY = 1.0;
    }
    void TearDown() override {
        execErrors = savedLog;
        screen = savedScreen;
    }
    // Returns the whole text of the log; the cases search it for an error number.
    std::string firstError() const { return std::string(errors.getText().view()); }

    CXErrorLog errors;
    CXErrorLog *savedLog = nullptr;
    CXUIDC *savedScreen = nullptr;
};

}  // namespace

TEST_F(EPSTest, ANewObjectAnswersItsDefaults) {
    CXEPS eps;
    for (const CXPropertyRow<CXEPS> &row : epsPropertyTable()) {
        // A row without a default text has no fixed answer to compare, so it is passed over.
        if (!row.defaultText) continue;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(get(eps, row.code), row.defaultText);
    }
    // 612 x 792 points at 0.5, one point a pixel, inside a 2-pixel border.
    EXPECT_EQ(eps.getRect().width, 306 + 4);
    EXPECT_EQ(eps.getRect().height, 396 + 4);
}

// A box that cannot be read leaves the default of 612 by 792 points, and a document without page
// comments counts as one page. Positions are held to 16 bits with a sign and extents to 16 bits
// without, so the huge box starts at -32768 and ends at -32768 + 65535 = 32767, while its top is 0
// + 65535.
TEST_F(EPSTest, CommentsGiveTheBoxAndThePages) {
    struct Case {
        const char *what;
        std::string text;
        const char *box;
        const char *pages;
    } cases[] = {
        {"a box on a later line", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 220\n", "10,20,110,220", "1"},
        {"the box deferred to the end", "%!PS\n%%BoundingBox: (atend)\nx\n%%Trailer\n%%BoundingBox: 0 0 50 50\n",
         "0,0,50,50", "1"},
        {"comments in any case", "%!PS\n%%boundingbox: -5 -6 7 8\n", "-5,-6,7,8", "1"},
        {"fractions are cut", "%!PS\n%%BoundingBox: 1.9 2.9 11.5 12.99\n", "1,2,10,12", "1"},
        {"only on the first line", "%%BoundingBox: 10 20 30 40\n", "0,0,612,792", "1"},
        {"three numbers", "%!PS\n%%BoundingBox: 10 20 30\n%%Page: 1 1\n", "0,0,612,792", "1"},
        {"not numbers", "%!PS\n%%BoundingBox: nan nan nan nan\n", "0,0,612,792", "1"},
        {"an empty box keeps a 1-point extent", "%!PS\n%%BoundingBox: 5 5 5 5\n", "5,5,6,6", "1"},
        {"numbers beyond the fields", "%!PS\n%%BoundingBox: -1e9 0 1e9 1e12\n", "-32768,0,32767,65535", "1"},
        {"three pages", "%!PS\n%%Pages: 3\n%%Page: 1 1\na\n%%Page: 2 2\nb\n%%page: 3 3\nc\n", "0,0,612,792", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXEPS eps;
        eps.setPostScript(c.text.data(), c.text.size());
        EXPECT_EQ(get(eps, P_BOUNDINGBOX), c.box);
        EXPECT_EQ(get(eps, P_PAGECOUNT), c.pages);
    }
}

// The offsets point at the comments themselves, the first at 12 and the second at 30. A page is
// handed out from one character earlier, so the line end before its comment comes along: the
// header keeps that character too, and neighbouring pages share one.
TEST_F(EPSTest, PagesAreCutAtTheirCommentsForDrawing) {
    const std::string text = "%!PS\nheader\n%%Page: 1 1\nfirst\n%%Page: 2 2\nsecond\n%%Page: 3 3\nthird\n";
    CXEPS eps;
    eps.setPostScript(text.data(), text.size());
    ASSERT_EQ(eps.getPageOffsets().size(), 3u);
    EXPECT_EQ(eps.getPageOffsets()[0], text.find("%%Page: 1"));
    struct Case {
        const char *page;
        std::string shown;
    } cases[] = {
        {"1", "\n%%Page: 1 1\nfirst\n"},
        {"2", "\n%%Page: 2 2\nsecond\n"},
        {"9", "\n%%Page: 3 3\nthird\n"},
        {"0", "\n%%Page: 1 1\nfirst\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        // A page number out of range is accepted and brought to the nearest page: 9 shows the
        // third, 0 the first.
        ASSERT_EQ(set(eps, P_CURRENTPAGE, c.page), 1);
        const char *header = nullptr, *page = nullptr;
        uint32_t headerLength = 0, pageLength = 0;
        // The two pieces come back as pointers with lengths. The lengths are needed because a
        // piece ends in the middle of the text, not at a NUL.
        eps.selectPage(header, headerLength, page, pageLength);
        EXPECT_EQ(std::string(header, headerLength), "%!PS\nheader\n");
        EXPECT_EQ(std::string(page, pageLength), c.shown);
    }
    EXPECT_EQ(get(eps, P_CURRENTPAGE), "1");
}

// Whatever does not hold together is kept unchanged, down to the last byte. The section near 2^32
// tests the sum of offset and length: 0xFFFFFFF0 + 30 wraps to 14 in 32 bits, which would seem to
// lie within the file.
TEST_F(EPSTest, PreviewsAndBinaryHeadersAreDropped) {
    const std::string body = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 3 4\nshowpage\n";
    // The piece begins with a line end and stops without one, so taking it out leaves exactly one
    // line end between the text before and after it. Its first 20 characters hold the start
    // comment but no end.
    const std::string preview = "\n%%BeginPreview: 8 1 1 1\n%ff\n%%EndPreview";
    struct Case {
        const char *what;
        std::string file;
        std::string kept;
    } cases[] = {
        {"an interchange preview", "%!PS\n%%BoundingBox: 1 2 3 4" + preview + "\nrest\n",
         "%!PS\n%%BoundingBox: 1 2 3 4\nrest\n"},
        {"an end before the start", "%!PS\n%%EndPreview\n%%BeginPreview: 1\n", "%!PS\n%%EndPreview\n%%BeginPreview: 1\n"},
        {"a start without an end", "%!PS" + preview.substr(0, 20), "%!PS" + preview.substr(0, 20)},
        {"a binary file", binaryEps(body, "TIFFDATA", uint32_t(body.size())), body},
        {"a section past the data", binaryEps(body, "", uint32_t(body.size() + 1)),
         binaryEps(body, "", uint32_t(body.size() + 1))},
        {"a section near 2^32", binaryEps(body, "", 0xFFFFFFF0u), binaryEps(body, "", 0xFFFFFFF0u)},
        {"a wrong magic", "\xC5\xD0\xD3\xC7" + binaryEps(body, "", 5).substr(4),
         "\xC5\xD0\xD3\xC7" + binaryEps(body, "", 5).substr(4)},
        {"a header cut short", std::string("\xC5\xD0\xD3\xC6\x1e", 5), std::string("\xC5\xD0\xD3\xC6\x1e", 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXEPS eps;
        eps.setPostScript(c.file.data(), c.file.size());
        EXPECT_EQ(eps.getData(), c.kept);
        // The size counts the bytes that were kept, not those of the file handed in.
        EXPECT_EQ(get(eps, P_SIZE), std::to_string(c.kept.size()));
    }
}

// Ghostscript computes the real box of a drawing; epstool writes it into the
// file and adds the previews the object has to drop.
TEST_F(EPSTest, FilesMadeByEpstoolImportWithTheirRealBox) {
    if (std::system("command -v epstool >/dev/null 2>&1 && command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "epstool or gs is not installed";
    CXTempDir dir("cxeps");
    ASSERT_FALSE(dir.path.empty());
    {
        std::FILE *f = std::fopen((dir.path + "/in.eps").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The file claims a full page, but its rectangle covers only 30 to 130 across and 40 to 90
        // up, so a box taken from the original claim would be noticed.
        std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 612 792\n%%EndComments\n"
                   "0 0 1 setrgbcolor 30 40 100 50 rectfill\nshowpage\n%%EOF\n",
                   f);
        std::fclose(f);
    }
    ASSERT_EQ(runCommandIn(dir.path, "epstool --copy --bbox in.eps boxed.eps"), 0) << readFile(dir.path + "/err");
    // Both previews are added to the file with the corrected box, so all three files must give the
    // same box.
    ASSERT_EQ(runCommandIn(dir.path, "epstool --add-tiff4-preview boxed.eps tiff.eps"), 0) << readFile(dir.path + "/err");
    ASSERT_EQ(runCommandIn(dir.path, "epstool --add-interchange-preview boxed.eps epsi.eps"), 0)
        << readFile(dir.path + "/err");
    // The box Ghostscript found for epstool: around the drawing, at most
    // two points out.
    int l = 0, b = 0, r = 0, t = 0;
    const std::string boxed = readFile(dir.path + "/boxed.eps");
    // The line end in front makes sure that the comment found starts a line.
    const size_t at = boxed.find("\n%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << boxed;
    // In a scanf format two percent signs match one, so four are needed for the two in the
    // comment.
    ASSERT_EQ(std::sscanf(boxed.c_str() + at, "\n%%%%BoundingBox: %d %d %d %d", &l, &b, &r, &t), 4);
    EXPECT_TRUE(l <= 30 && b <= 40 && r >= 130 && t >= 90 && l >= 28 && b >= 38 && r <= 132 && t <= 92) << boxed;
    const std::string box = std::to_string(l) + "," + std::to_string(b) + "," + std::to_string(r) + "," +
                            std::to_string(t);
    for (const char *name : {"boxed.eps", "tiff.eps", "epsi.eps"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path + "/" + name;
        CXStream *stream = osStreamOpen(path.c_str(), "r");
        ASSERT_NE(stream, nullptr);
        CXEPS eps;
        ASSERT_TRUE(eps.importFile(path.c_str(), stream));
        osStreamClose(stream);
        // The object is named after the last part of the path, without the directory.
        EXPECT_EQ(eps.getName(), name);
        EXPECT_EQ(get(eps, P_BOUNDINGBOX), box);
        EXPECT_EQ(eps.getData().compare(0, 4, "%!PS"), 0) << "only the PostScript section stays";
        EXPECT_EQ(eps.getData().find("%%BeginPreview"), std::string::npos);
        // The rect fits the box at the scale of 0.5 (and the border).
        EXPECT_EQ(eps.getRect().width, (r - l) / 2 + 4);
        EXPECT_EQ(eps.getRect().height, (t - b) / 2 + 4);
    }
    // Had the tool written plain text here, the loop would have passed without ever testing a
    // binary header.
    const std::string binary = readFile(dir.path + "/tiff.eps");
    EXPECT_EQ(binary.compare(0, 4, "\xC5\xD0\xD3\xC6"), 0) << "epstool wrote a binary EPS";
}

// With one scale the smaller ratio wins, so the whole box fits: 100/200 = 0.5 against 100/100 = 1
// gives 0.5 for both axes. A border takes 2 pixels from each side, which leaves 100 of 104. An
// empty rect still gives 1/100, so no scale becomes 0.
TEST_F(EPSTest, ScalesFitTheBoxIntoTheRect) {
    struct Case {
        const char *what;
        bool independently;
        bool border;
        uint16_t width, height;
        const char *box;
        double xScale, yScale;
    } cases[] = {
        {"width limits", false, false, 100, 100, "0,0,200,100", 0.5, 0.5},
        {"height limits", false, false, 100, 100, "0,0,100,400", 0.25, 0.25},
        {"each axis", true, false, 100, 100, "0,0,200,400", 0.5, 0.25},
        {"inside the border", false, true, 104, 104, "0,0,200,100", 0.5, 0.5},
        {"an empty rect keeps a scale above 0", false, false, 0, 0, "0,0,100,100", 0.01, 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXEPS eps;
        eps.setFlag(c.border, OF_SHOW_BORDER);
        eps.setFlag(c.independently, EF_SCALE_INDEPENDENTLY);
        eps.setRect(CXRect{0, 0, c.width, c.height});
        // The box is set last because setting it fits the scales again, using the flags and the
        // rect given before.
        ASSERT_EQ(set(eps, P_BOUNDINGBOX, c.box), 1);
        EXPECT_DOUBLE_EQ(eps.getXScale(), c.xScale);
        EXPECT_DOUBLE_EQ(eps.getYScale(), c.yScale);
    }
}

// Numbers out of range are accepted here and brought into range, unlike the values in the next
// test. An extent follows from the rect and the scale: 300 / 1 = 300 across and 200 / 4 = 50 up.
// An inverted box keeps its lower left corner and gets an extent of 1, so 10,20,5,10 reads as
// 10,20,11,21.
TEST_F(EPSTest, SettingTheProperties) {
    struct Step {
        PropertyCode code;
        std::string value;
        PropertyCode read;
        const char *answer;
    } steps[] = {
        {P_POSTSCRIPT, std::string(100, 'x'), P_SIZE, "101"},
        {P_SCALE, "2", P_YSCALE, "2"},
        {P_XSCALE, "1", P_XEXTENT, "300"},
        {P_XSCALE, "1", P_SCALEINDEPENDENTLY, "true"},
        {P_YSCALE, "4", P_YEXTENT, "50"},
        {P_BOUNDINGBOX, "10,20,5,10", P_BOUNDINGBOX, "10,20,11,21"},
        {P_XEXTENT, "-3", P_XEXTENT, "1"},
        {P_ANGLE, "-90", P_ANGLE, "-90"},
        {P_PROLOG, "/x 1 def", P_PROLOG, "/x 1 def"},
        {P_CURRENTPAGE, "5", P_CURRENTPAGE, "1"},
        {P_RETAINPOSTSCRIPT, "false", P_RETAINPOSTSCRIPT, "false"},
    };
    CXEPS eps;
    eps.setRect(CXRect{0, 0, 300, 200});
    // All steps work on one object, so each starts from what the earlier ones left. The second row
    // setting xScale, for example, shows that this also turns independent scaling on.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.value);
        // The first step stores 100 characters and reads a size of 101, because a text set through
        // the property is kept with a NUL at its end.
        ASSERT_EQ(set(eps, s.code, s.value), 1);
        EXPECT_EQ(get(eps, s.read), s.answer);
    }
    EXPECT_EQ(get(eps, P_POSTSCRIPT), std::string(100, 'x')) << "read back without its NUL";
}

TEST_F(EPSTest, BadValuesAreRefusedWithTheirErrors) {
    struct Case {
        PropertyCode code;
        const char *value;
        const char *error;
    } cases[] = {
        {P_SCALE, "big", "320"},       {P_SCALE, "0", "320"},      {P_XSCALE, "-1", "320"},
        {P_ANGLE, "40000", "320"},     {P_XOFFSET, "x", "320"},    {P_CURRENTPAGE, "one", "320"},
        {P_RETAINIMAGE, "yes", "318"}, {P_SCALEINDEPENDENTLY, "1", "318"},
        {P_BOUNDINGBOX, "1,2,3", "322"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        CXEPS eps;
        // The log is emptied for each case, so the number found below comes from this value and
        // not from an earlier one.
        errors.clear();
        // Text that is no number, a scale of 0 or less, a number too large for the angle and a box
        // of three numbers are all refused. The two switches take neither "yes" nor "1".
        EXPECT_EQ(set(eps, c.code, c.value), 0);
        EXPECT_NE(firstError().find(c.error), std::string::npos) << firstError();
        // A refused value must leave the object as it was, so scale and box still read as the
        // defaults.
        EXPECT_EQ(get(eps, P_XSCALE), "0.5");
        EXPECT_EQ(get(eps, P_BOUNDINGBOX), "0,0,612,792");
    }
}

TEST_F(EPSTest, RecordsRoundTripByteForByte) {
    struct Case {
        const char *what;
        bool independently;
        bool image;
        const char *text;
    } cases[] = {
        {"one scale", false, false, "%!PS\n%%BoundingBox: 0 0 10 10\n"},
        {"two scales and pages", true, false, "%!PS\n%%Page: 1 1\na\n%%Page: 2 2\nb\n"},
        {"a retained image", false, true, "%!PS\n"},
        {"no text", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXEPS eps;
        eps.setId(12);
        eps.setName("Drawing");
        eps.setPostScript(c.text, std::strlen(c.text));
        ASSERT_EQ(set(eps, P_PROLOG, "/p 1 def"), 1);
        ASSERT_EQ(set(eps, P_ANGLE, "45"), 1);
        // Setting one axis turns independent scaling on, so this has to come before the line that
        // sets the switch to what the case wants. Switching it off brings both axes back to one
        // scale.
        ASSERT_EQ(set(eps, P_YSCALE, "0.25"), 1);
        ASSERT_EQ(set(eps, P_SCALEINDEPENDENTLY, c.independently ? "true" : "false"), 1);
        // Only the document with two page comments can stay on page 2; the others go back to page
        // 1.
        ASSERT_EQ(set(eps, P_CURRENTPAGE, "2"), 1);
        if (c.image) {
            auto picture = std::make_unique<CXImage>();
            picture->setColorTable({CXColor{}, CXColor{}});
            picture->storePixels(CXWordImage(3, 2), nullptr);
            // The object takes over the image, and the record then has to carry it.
            eps.setRetainedImage(std::move(picture));
        }
        const Bytes first = saved(eps);
        CXEPS copy;
        ASSERT_EQ(load(copy, first), 0);
        // Equal bytes show that nothing was lost between load and save, but not that the values
        // were understood, so the lines below compare these one by one.
        EXPECT_EQ(saved(copy), first);
        EXPECT_EQ(copy.getData(), eps.getData());
        EXPECT_EQ(get(copy, P_BOUNDINGBOX), get(eps, P_BOUNDINGBOX));
        EXPECT_EQ(get(copy, P_CURRENTPAGE), get(eps, P_CURRENTPAGE));
        // A single scale is stored once and read back for both axes.
        EXPECT_EQ(eps.getXScale() != eps.getYScale(), c.independently);
        // Scales are stored in steps of 1/65535, so a value read back may differ from the one set
        // by up to one step.
        EXPECT_NEAR(copy.getYScale(), eps.getYScale(), 1.0 / 65535);
        EXPECT_NEAR(copy.getXScale(), eps.getXScale(), 1.0 / 65535);
        EXPECT_EQ(copy.getPageOffsets(), eps.getPageOffsets());
        EXPECT_EQ(copy.getRetainedImage() != nullptr, c.image);
        // The clone is a separate object that the caller has to delete.
        CXEPS *clone = static_cast<CXEPS *>(eps.clone(false, 0));
        EXPECT_EQ(clone->getData(), eps.getData());
        EXPECT_EQ(clone->getPageOffsets(), eps.getPageOffsets());
        delete clone;
    }
}

// In a record the flag tells the reader that an image follows. Saved with the flag set and no
// image, the record would make the reader take the following bytes for one, so save() leaves the
// flag out.
TEST_F(EPSTest, AStrayRetainImageFlagIsNotStored) {
    CXEPS eps;
    ASSERT_EQ(set(eps, P_RETAINIMAGE, "true"), 1);
    const Bytes first = saved(eps);
    CXEPS copy;
    ASSERT_EQ(load(copy, first), 0) << "no image record is expected after the extents";
    EXPECT_EQ(get(copy, P_RETAINIMAGE), "false");
}

// The object record, then the fields after it, as a file of the version
// stores them.
Bytes record(const std::string &text, uint32_t size, const std::vector<uint32_t> &pages, bool newFile) {
    CXEPS plain;
    plain.setId(3);
    Bytes head = saved(plain);
    // Cut after the object record: the plain object's fields start with its
    // size word 0, prolog length 0 and the scale.
    const size_t fields = head.size() - (4 + 2 + 4 + 2 * 5 + 2 + 2) ;
    // The 24 bytes taken off are the size, the prolog's length, the scale, five words, the current
    // page and the page count. What stays is the tag and the object record, to which fields with
    // chosen values are added.
    head.resize(fields);
    StackFixture f;
    // The size is written as given, even when it does not match the text that follows.
    f.u32(size);
    f.bytes.insert(f.bytes.end(), text.begin(), text.end());
    // No prolog, then a scale of 32767/65535, which is about 0.5, three words of zero and the two
    // extents of 100.
    f.u16(0).u32(32767).u16(0).u16(0).u16(0).u16(100).u16(100);
    // Old files end after the extents; the current page and the page list belong to newer ones.
    if (newFile) {
        f.u16(1).u16(uint16_t(pages.size()));
        for (uint32_t p : pages) f.u32(p);
    }
    head.insert(head.end(), f.bytes.begin(), f.bytes.end());
    return head;
}

// A wrong size makes the record unreadable, but a wrong page list does not: it can be found again
// from the comments in the text. The list is accepted only if it rises strictly and stays within
// the text, so 19,5 and 5,9999 and 5,5 all lead back to the real offsets.
TEST_F(EPSTest, RecordsThatContradictThemselvesAreReadSafely) {
    const std::string text = "%!PS\n%%Page: 1 1\na\n%%Page: 2 2\nb\n";
    // The first line takes 5 bytes, and the first page's comment and its "a" take 12 and 2, which
    // puts the second comment at 19.
    const std::vector<uint32_t> real = {5, 19};
    struct Case {
        const char *what;
        Bytes bytes;
        const char *version;
        int status;
        std::vector<uint32_t> pages;
    } cases[] = {
        {"stored pages", record(text, uint32_t(text.size()), real, true), "2.3", 0, real},
        {"an old file finds its pages", record(text, uint32_t(text.size()), {}, false), "1.3", 0, real},
        {"pages out of order are found anew", record(text, uint32_t(text.size()), {19, 5}, true), "2.3", 0, real},
        {"a page past the text is found anew", record(text, uint32_t(text.size()), {5, 9999}, true), "2.3", 0, real},
        {"a size beyond the bytes", record(text, 0xFFFFFFFFu, real, true), "2.3", 3, {}},
        {"a page twice", record(text, uint32_t(text.size()), std::vector<uint32_t>(2, 5), true), "2.3", 0,
         real},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXEPS eps;
        const int status = load(eps, c.bytes, c.version);
        // Only failure or success is compared; the 3 in the table is not checked as such.
        EXPECT_EQ(status != 0, c.status != 0) << status;
        if (status == 0) {
            EXPECT_EQ(eps.getData(), text);
            EXPECT_EQ(eps.getPageOffsets(), c.pages);
        }
    }
    // Every cut of a whole record is refused.
    const Bytes whole = record(text, uint32_t(text.size()), real, true);
    // The cuts start at one byte because the tag is read before load() is called, and they stop
    // one short of the whole record.
    for (size_t length = 1; length < whole.size(); ++length) {
        CXEPS eps;
        Bytes cut(whole.begin(), whole.begin() + long(length));
        CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(cut.data()), uint32_t(cut.size())));
        uint8_t tag = 0;
        ASSERT_EQ(streamReadUint8(tag, s), 0);
        EXPECT_NE(eps.load(s, "2.3"), 0) << length;
        osStreamClose(s);
    }
}

// The border of 2 turns the rect 10,20,104,54 into an inner area of 12,22,100,50. The diagonals
// end on its last pixels, 12 + 99 = 111 and 22 + 49 = 71. While the object is being moved, the two
// dashed lines take the place of the document.
TEST_F(EPSTest, TheScreenShowsAPlaceholderAndMovingShowsDiagonals) {
    CXEPS eps;
    eps.setFlag(false, OF_OPAQUE);
    eps.setRect(CXRect{10, 20, 104, 54});
    CXRecordingDC dc;
    eps.draw(dc, eps.getRect());
    EXPECT_NE(dc.text().find("drawEps 12,22,100,50"), std::string::npos) << dc.text();
    dc.clear();
    eps.setState(true, CS_MOVING);
    eps.draw(dc, eps.getRect());
    EXPECT_EQ(dc.text().find("drawEps"), std::string::npos) << dc.text();
    EXPECT_NE(dc.text().find("drawLine 12,22,111,71"), std::string::npos) << dc.text();
    EXPECT_NE(dc.text().find("drawLine 12,71,111,22"), std::string::npos) << dc.text();
    EXPECT_NE(dc.text().find("setDashes 0 4,4"), std::string::npos) << dc.text();
}

namespace {

// Holds a page as three bytes a pixel, row after row with nothing between the rows. blueAt() does
// not check its range, so callers must stay within width and height. It allows some tolerance
// around pure blue.
struct Rendered {
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool blueAt(int x, int y) const {
        const size_t i = (size_t(y) * width + size_t(x)) * 3;
        return pixels[i] < 40 && pixels[i + 1] < 40 && pixels[i + 2] > 200;
    }
};

}  // namespace

// Printed, the document fills the object's rect and nothing else: the page
// is rendered at one pixel a point, the card placed 72 points in.
TEST_F(EPSTest, PrintingEmbedsTheDocumentInTheRect) {
    if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
    CXTempDir dir("cxepsprint");
    ASSERT_FALSE(dir.path.empty());
    CXPrinterDC printer;
    // The print command copies the job into the test's directory instead of sending it to a
    // printer, so it can be rendered afterwards.
    ASSERT_TRUE(printer.setPrintCommand("cp %s " + dir.path + "/job.ps"));
    // The drawing fills its box of 200 by 100 points completely, so the edges of the blue area on
    // the page are the edges of the object. Its box does not start at 0,0, which also tests that
    // the origin is moved.
    const std::string doc = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 100 300 200\n"
                            "0 0 1 setrgbcolor 100 100 200 100 rectfill showpage\n";
    struct Case {
        const char *what;
        CXRect rect;
    } cases[] = {
        {"at the card's corner", CXRect{0, 0, 100, 50}},
        {"further in", CXRect{40, 120, 100, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXStack stack;
        stack.setRect(CXRect{0, 0, 300, 200});
        CXEPS eps;
        eps.setOwner(&stack);
        eps.setFlag(false, OF_SHOW_BORDER);
        eps.setFlag(false, OF_OPAQUE);
        eps.setPostScript(doc.data(), doc.size());
        // Setting the rect fits the scale: 100 pixels for 200 points gives 0.5.
        eps.setRect(c.rect);
        ASSERT_DOUBLE_EQ(eps.getXScale(), 0.5);
        ASSERT_TRUE(printer.beginPrinting());
        printer.beginCard(CXRect{0, 0, 300, 200});
        eps.draw(printer, c.rect);
        printer.endCard();
        ASSERT_TRUE(printer.endPrinting(true));
        ASSERT_EQ(runCommandIn(dir.path, "gs -dSAFER -dNOPAUSE -dBATCH -q -sDEVICE=png16m -r72 "
                                         "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA "
                                         "-sOutputFile=page.png job.ps"),
                  0)
            << readFile(dir.path + "/err");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir.path + "/page.png").c_str()));
        // The format has to be chosen before the buffer is sized, because PNG_IMAGE_SIZE works
        // from it.
        image.format = PNG_FORMAT_RGB;
        Rendered page;
        page.width = image.width;
        page.height = image.height;
        page.pixels.resize(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, page.pixels.data(), 0, nullptr));
        // For the second case this gives 112 and 192, counted from the top left of the page.
        const int left = 72 + c.rect.x, top = 72 + c.rect.y;
        // The points tested lie 2 or 3 pixels from the edges of the 100 by 50 rect, inside and
        // outside, so rounding at an edge does not matter while a wrong scale or position does.
        EXPECT_TRUE(page.blueAt(left + 2, top + 2));
        EXPECT_TRUE(page.blueAt(left + 97, top + 47));
        EXPECT_FALSE(page.blueAt(left + 103, top + 25)) << "right of the rect";
        EXPECT_FALSE(page.blueAt(left + 50, top + 53)) << "below the rect";
        // The object at the card's corner has no room above it within the card, so this check is
        // left to the other case.
        if (c.rect.y > 3) {
            EXPECT_FALSE(page.blueAt(left + 50, top - 3)) << "above the rect";
        }
    }
}

// A stack with an EPS object on its card and another inside a group reads
// both and writes the same bytes back.
TEST_F(EPSTest, StacksAndGroupsHoldEPSObjects) {
    // Each record is made by saving an object of its own, so the fixture holds what save() writes,
    // tag included.
    auto epsRecord = [](uint32_t id, const char *text) {
        CXEPS eps;
        eps.setId(id);
        eps.setPostScript(text, std::strlen(text));
        return saved(eps);
    };
    const Bytes onCard = epsRecord(1003, "%!PS\n%%BoundingBox: 1 2 3 4\n%%Page: 1 1\n");
    const Bytes inGroup = epsRecord(1005, "%!PS\n%%BoundingBox: 5 6 7 8\n");
    StackFixture f;
    f.plainStack(1005, "S").card(1002, "C", {1003, 1004});
    f.bytes.insert(f.bytes.end(), onCard.begin(), onCard.end());
    // The group's object record comes first, then the EPS record inside it, then the byte that
    // ends the group.
    f.u8(5).object(1004, "G", 0x800);
    f.bytes.insert(f.bytes.end(), inGroup.begin(), inGroup.end());
    f.u8(6);
    // The reader needs a closing 0 after the stack. It goes into a copy, since the stack's own
    // save() does not write it and the output is compared with the bytes without it.
    StackFixture marked = f;
    marked.u8(0);
    CXStream *s = fixtureStream(marked);
    uint8_t tag = 0;
    ASSERT_EQ(streamReadUint8(tag, s), 0);
    CXStack stack;
    ASSERT_EQ(stack.load(s, "2.3", tag), 0);
    osStreamClose(s);
    WrittenBytes out;
    ASSERT_EQ(stack.save(&out.stream), 0);
    EXPECT_EQ(out.bytes(), f.bytes);
}

// Stored scales whose doubles do not convert back exactly are still written
// as they were read.
TEST_F(EPSTest, StoredScalesThatDoNotConvertBackExactlyRoundTrip) {
    // Both values lie just above 64 x 65535 = 4194240, where the quotient as a double may come out
    // slightly low. Multiplied and cut again, it could then lose 1, and a file would change merely
    // by being loaded and saved.
    for (uint32_t stored : {4194261u, 4194289u}) {
        SCOPED_TRACE(stored);
        CXEPS eps;
        Bytes record = saved(eps);
        // The scale follows the size word, no text and the prolog's length.
        const size_t at = record.size() - (4 + 2 * 5 + 2 + 2);
        // The bytes are stored with the highest first, so the shifts run 24, 16, 8, 0.
        for (int i = 0; i < 4; ++i) record[at + size_t(i)] = uint8_t(stored >> (24 - 8 * i));
        CXEPS copy;
        ASSERT_EQ(load(copy, record), 0);
        EXPECT_NEAR(copy.getXScale(), stored / 65535.0, 1e-12);
        EXPECT_EQ(saved(copy), record);
    }
}

// A record with empty extents reads them as 1 point: the scales divide by
// them.
TEST_F(EPSTest, StoredExtentsOfZeroReadAsOne) {
    CXEPS eps;
    // The default border leaves 96 of these 100 pixels, which is the number the last check relies
    // on.
    eps.setRect(CXRect{0, 0, 100, 100});
    Bytes record = saved(eps);
    // xExtent and yExtent come before currentPage and the page count.
    for (size_t i = record.size() - 8; i < record.size() - 4; ++i) record[i] = 0;
    CXEPS copy;
    ASSERT_EQ(load(copy, record), 0);
    EXPECT_EQ(copy.getXExtent(), 1);
    EXPECT_EQ(copy.getYExtent(), 1);
    // Loading keeps the stored scale, so the fit is asked for here. It divides the 96 pixels by
    // the extent of 1 and gives 96; with an extent of 0 there would be no usable scale.
    copy.fitScale();
    EXPECT_DOUBLE_EQ(copy.getXScale(), 96.0);
}
