// The video clip: its defaults and properties with their errors, the record
// with each optional field written and read byte for byte, file import, the
// temporary file the player plays and the copies the stack and clipboard
// make.
#include "CXVideoClip.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTestFiles.h"
#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds the first length bytes of a record through a memory stream. The tag is read here, so
// clip.load starts after it. SIZE_MAX is clamped to the record's size, and a tag other than 21
// answers 99, so 0 means only a successful load.
int load(CXVideoClip &clip, const Bytes &bytes, size_t length = SIZE_MAX, bool marked = true) {
    Bytes data(bytes.begin(), bytes.begin() + long(std::min(length, bytes.size())));
    // The 4 follows the whole record. Cuts are loaded with marked false, because after a cut of
    // one byte the 4 would stand in the missing byte's place and restore the full length.
    if (marked) data.push_back(4);
    CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data.data()), uint32_t(data.size())));
    uint8_t tag = 0;
    int status = streamReadUint8(tag, s);
    if (status == 0) status = tag == 21 ? clip.load(s, "2.3") : 99;
    osStreamClose(s);
    return status;
}

// The length is passed because the literal holds zero bytes: from the pointer alone the string
// would end after "MV". The line feed and carriage return would show any newline conversion.
const std::string movieBytes("MV\0\xff\x01\n\r\0zz", 10);

class VideoClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Errors are read back from the fixture's own log. TearDown restores the global pointer
        // before that log is destroyed, so it never dangles.
        savedLog = execErrors;
        execErrors = &errors;
    }
    void TearDown() override { execErrors = savedLog; }
    CXErrorLog errors;
    CXErrorLog *savedLog = nullptr;
};

}  // namespace

TEST_F(VideoClipTest, ANewClipAnswersItsDefaults) {
    CXVideoClip clip;
    for (const CXPropertyRow<CXVideoClip> &row : videoClipPropertyTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(get(clip, row.code), row.defaultText);
    }
    EXPECT_TRUE(clip.writeTempFile().empty()) << "no bytes, no file";
}

TEST_F(VideoClipTest, PropertiesAndTheirErrors) {
    // A null read skips the read-back; error is searched for as a substring. Refused rows expect a
    // new clip's value to remain: 70000 is over the 16-bit limit of 65535 and leaves the frame
    // rate empty, and "big" leaves the scale at 1.
    struct Case {
        PropertyCode code;
        std::string value;
        int result;
        const char *read;
        const char *error;
    } cases[] = {
        {P_FRAMERATE, "15", 1, "15", ""},
        {P_FRAMERATE, "", 1, "", ""},
        {P_FRAMERATE, "65535", 1, "65535", ""},
        {P_FRAMERATE, "70000", 0, "", "320"},
        {P_FRAMERATE, "fast", 0, "", "320"},
        {P_SCALE, "0.5", 1, "0.5", ""},
        {P_SCALE, "big", 0, "1", "320"},
        {P_SCALE, "1e300", 0, "1", "320"},
        {P_DONTREFRESH, "TRUE", 1, "true", ""},
        {P_DONTREFRESH, "maybe", 0, "false", "318"},
        {P_TEXT, movieBytes, 1, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        CXVideoClip clip;
        // The rows share one log; without this a 320 from one row would satisfy the next.
        errors.clear();
        EXPECT_EQ(set(clip, c.code, c.value), c.result);
        if (c.read) {
            EXPECT_EQ(get(clip, c.code), c.read);
        }
        EXPECT_NE(std::string(errors.getText().view()).find(c.error), std::string::npos);
    }
    CXVideoClip clip;
    ASSERT_EQ(set(clip, P_TEXT, movieBytes), 1);
    EXPECT_EQ(get(clip, P_SIZE), "10");
    EXPECT_EQ(get(clip, P_TEXT), movieBytes);
}

TEST_F(VideoClipTest, RecordsRoundTripByteForByte) {
    // A frame rate adds 2 bytes to the record and a scale 4. An empty frame rate adds nothing, and
    // neither does a null scale, which is never set.
    struct Case {
        const char *what;
        const char *frameRate;
        const char *scale;
        std::string movie;
        size_t optionalBytes;
    } cases[] = {
        {"bytes only", "", nullptr, movieBytes, 0},
        {"a frame rate", "15", nullptr, movieBytes, 2},
        {"a scale", "", "0.5", "", 4},
        {"both", "24", "-2.25", movieBytes, 6},
    };
    CXVideoClip bare;
    bare.setId(9);
    const size_t bareSize = saved(bare).size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXVideoClip clip;
        clip.setId(9);
        ASSERT_EQ(set(clip, P_FRAMERATE, c.frameRate), 1);
        if (c.scale) {
            ASSERT_EQ(set(clip, P_SCALE, c.scale), 1);
        }
        ASSERT_EQ(set(clip, P_TEXT, c.movie), 1);
        const Bytes first = saved(clip);
        // For "both" this is the bare record plus 10 movie bytes plus 6. The bare clip has the
        // same id, so the id cannot account for a difference.
        EXPECT_EQ(first.size(), bareSize + c.movie.size() + c.optionalBytes);
        CXVideoClip copy;
        ASSERT_EQ(load(copy, first), 0);
        EXPECT_EQ(saved(copy), first);
        EXPECT_EQ(get(copy, P_FRAMERATE), c.frameRate);
        EXPECT_EQ(get(copy, P_TEXT), c.movie);
        // Every cut of the record is refused.
        for (size_t length = 1; length < first.size(); ++length) {
            CXVideoClip cut;
            EXPECT_NE(load(cut, first, length, false), 0) << length;
        }
    }
}

TEST_F(VideoClipTest, AScaleIsStoredInFixedPoint) {
    CXVideoClip clip;
    ASSERT_EQ(set(clip, P_SCALE, "0.5"), 1);
    const Bytes record = saved(clip);
    ASSERT_GE(record.size(), 4u);
    // The scale ends the record, high byte first. 0.5 times 65535 is 32767.5, stored as 32767, or
    // 00 00 7f ff. Dividing by 65535 gives 0.499992, so the copy is compared with that and not
    // with 0.5.
    const Bytes tail(record.end() - 4, record.end());
    EXPECT_EQ(tail, (Bytes{0x00, 0x00, 0x7f, 0xff})) << "32767";
    CXVideoClip copy;
    ASSERT_EQ(load(copy, record), 0);
    EXPECT_NEAR(copy.getScale(), 0.499992, 1e-6);
}

TEST_F(VideoClipTest, ASizeBeyondTheRecordIsRefusedBeforeAllocating) {
    CXVideoClip clip;
    Bytes record = saved(clip);
    // The size word follows the object record: make it claim 4 GB.
    CXVideoClip probe;
    ASSERT_EQ(load(probe, record), 0);
    // This clip has no movie and no optional fields, so its size word is taken to be the last four
    // bytes, and those are replaced. The unchanged record loaded above, so the refusal comes from
    // the size.
    record.resize(record.size() - 4);
    for (int i = 0; i < 4; ++i) record.push_back(0xff);
    CXVideoClip big;
    EXPECT_NE(load(big, record), 0);
}

TEST_F(VideoClipTest, ImportAndTheTemporaryFileKeepTheBytes) {
    CXTempDir dir("cxvideo");
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/clip.mov";
    {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movieBytes.data(), 1, movieBytes.size(), f);
        std::fclose(f);
    }
    CXStream *stream = osStreamOpen(path.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    CXVideoClip clip;
    ASSERT_TRUE(clip.importFile(path.c_str(), stream));
    osStreamClose(stream);
    EXPECT_EQ(clip.getName(), "clip.mov");
    EXPECT_EQ(get(clip, P_SIZE), "10");

    const char *savedTmp = std::getenv("TMPDIR");
    setenv("TMPDIR", dir.path.c_str(), 1);
    const std::string temp = clip.writeTempFile();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.compare(0, dir.path.size(), dir.path), 0) << "made by the temporary-name service";
    EXPECT_EQ(readFile(temp), movieBytes);
    // A directory that cannot hold the file leaves nothing and answers none.
    setenv("TMPDIR", (dir.path + "/missing").c_str(), 1);
    EXPECT_TRUE(clip.writeTempFile().empty());
    if (savedTmp) setenv("TMPDIR", savedTmp, 1);
    else unsetenv("TMPDIR");
}

TEST_F(VideoClipTest, CopiesKeepTheMovieAndPasteJoinsTheDefaultStack) {
    CXStack stack;
    auto *clip = new CXVideoClip;
    clip->setName("Intro");
    ASSERT_EQ(set(*clip, P_TEXT, movieBytes), 1);
    ASSERT_EQ(set(*clip, P_FRAMERATE, "12"), 1);
    ASSERT_EQ(set(*clip, P_SCALE, "2"), 1);
    clip->setOwner(&stack);
    stack.addVideoClip(clip);

    CXStack copy(stack);
    auto *copied = static_cast<CXVideoClip *>(copy.getVideoClips());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getId(), clip->getId()) << "the stack's copy keeps the id";
    EXPECT_EQ(get(*copied, P_TEXT), movieBytes);
    EXPECT_EQ(get(*copied, P_FRAMERATE), "12");
    EXPECT_EQ(get(*copied, P_SCALE), "2");

    // The default stack is swapped only around the paste and put back before the next assertion
    // can leave the test, since target is a local object.
    CXStack *savedDefault = defaultStack;
    CXStack target;
    defaultStack = &target;
    CXObject *pasted = clip->paste();
    defaultStack = savedDefault;
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(target.getVideoClips(), pasted);
    EXPECT_EQ(get(*static_cast<CXVideoClip *>(pasted), P_TEXT), movieBytes);
    // The clip must leave the stack's list before it is deleted, or the stack would still point at
    // it.
    EXPECT_TRUE(clip->remove());
    EXPECT_EQ(stack.getVideoClips(), nullptr);
    delete clip;
}

// A stored scale whose double does not convert back to it exactly is still
// written as it was read.
TEST_F(VideoClipTest, StoredScalesThatDoNotConvertBackExactlyRoundTrip) {
    for (uint32_t stored : {4194261u, 4194289u, 32767u}) {
        SCOPED_TRACE(stored);
        CXVideoClip clip;
        ASSERT_EQ(set(clip, P_SCALE, "3"), 1);
        Bytes record = saved(clip);
        // Scale 3 was set only so that the record has the four-byte field to overwrite. The high
        // byte goes first: 4194261 becomes 00 3f ff d5.
        for (int i = 0; i < 4; ++i) record[record.size() - 4 + size_t(i)] = uint8_t(stored >> (24 - 8 * i));
        CXVideoClip copy;
        ASSERT_EQ(load(copy, record), 0);
        EXPECT_EQ(saved(copy), record);
    }
}
