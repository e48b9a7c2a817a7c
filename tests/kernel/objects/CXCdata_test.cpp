// Per-card data: raw text laid out into paragraphs, the card id and its
// raw-text bit, copying, and the hilite and text records as stored.
#include "CXCdata.h"

#include "CXParagraph.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::string;
using Lines = std::vector<std::string>;

// The most significant byte comes first, so 12 becomes 0, 0, 0, 12. The braces build the string
// from a list of characters, which keeps the zero bytes.
Bytes be32(uint32_t v) {
    return Bytes{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// A string with a 1-byte length counting the NUL.
Bytes string1(const std::string &s) { return Bytes(1, char(s.size() + 1)) + s + Bytes(1, '\0'); }
// A paragraph record: tag 12, the text with a 2-byte length counting the NUL.
Bytes paragraph(const std::string &s) {
    // For "one" the length is 4, and the record is 12, 0, 4, the three letters and a NUL. An empty
    // text still has length 1.
    const size_t n = s.size() + 1;
    return Bytes{char(12), char(n >> 8), char(n)} + s + Bytes(1, '\0');
}

// The tests pass this buffer to setRawText and do not free it afterwards, so each call needs a
// fresh one. The extra byte carries the terminating NUL.
char *mallocText(const std::string &s) {
    char *t = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

// The list is circular, so the walk ends when it is back at its start, and a ring of one gives one
// text. The ring must not be null, because the first paragraph is read before any test.
Lines textsOf(CXParagraph *ring) {
    Lines out;
    CXParagraph *p = ring;
    do {
        out.push_back(p->getText());
        p = listNext(p);
    } while (p != ring);
    return out;
}

// Closes the stream on leaving the scope, which covers the early return of a failed ASSERT too.
struct Closer {
    CXStream *stream;
    ~Closer() { osStreamClose(stream); }
};

// Loads a record from bytes (which follow its tag byte); the status, and in
// rest the bytes the load left unread.
int loadFrom(CXCdata &d, const Bytes &bytes, uint8_t tag, Bytes *rest = nullptr) {
    Closer c{osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())))};
    const int status = d.load(c.stream, tag, "2.3");
    // Read only after the load, so it shows where the load stopped: a byte that it consumed by
    // mistake would be missing here.
    if (rest) {
        rest->clear();
        uint8_t b = 0;
        while (streamReadUint8(b, c.stream) == IO_NORMAL) rest->push_back(char(b));
    }
    return status;
}

// Runs write over a stream into a file; the bytes written, with the status
// in status.
Bytes writtenBy(const std::function<int(CXStream *)> &write, int &status) {
    // Test cases run as parallel processes: each writes its own file.
    const std::string path = testing::TempDir() + "cxcdata_" + std::to_string(getpid());
    CXStream *s = osStreamOpen(path.c_str(), "w");
    EXPECT_NE(s, nullptr);
    // When the file cannot be opened, write does not run and status keeps the value the caller
    // gave it. Callers therefore start it with a value other than the one they expect.
    if (!s) return Bytes();
    status = write(s);
    // Closed before the file is read back, so that output still in a buffer reaches the file
    // first.
    osStreamClose(s);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as the
    // declaration of a function.
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return written;
}

Bytes saveOf(CXCdata &d, uint8_t tag, int &status) {
    return writtenBy([&](CXStream *s) { return d.save(s, tag); }, status);
}

// Empty lines vanish when raw text is laid out: "a\n\nb" gives two paragraphs. When no line has
// any text, as with "" and "\n\n", one empty paragraph is made so that the ring is not empty.
TEST(CardData, RawTextBecomesOneParagraphPerNonEmptyLine) {
    struct Case {
        const char *raw;
        Lines paragraphs;
    } cases[] = {
        {"a\nb", {"a", "b"}},      {"a\n\nb", {"a", "b"}}, {"", {""}},
        {"\na\n", {"a"}},          {"\n\n", {""}},         {"one line", {"one line"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        CXCdata d(7);
        d.setRawText(mallocText(c.raw));
        ASSERT_TRUE(d.isRaw());
        // Asking for the paragraphs is what lays the raw text out. Afterwards the raw text is gone
        // and the raw bit is off, the id is unchanged, and a second request answers the same ring
        // instead of building a new one.
        CXParagraph *ring = d.getParagraphs();
        EXPECT_EQ(textsOf(ring), c.paragraphs);
        EXPECT_FALSE(d.isRaw());
        EXPECT_EQ(d.getRawText(), nullptr);
        EXPECT_EQ(d.getId(), 7u);
        EXPECT_EQ(d.getParagraphs(), ring);
    }
}

TEST(CardData, ALineLongerThanAParagraphGoesOnInTheNext) {
    // Ten characters too many for one paragraph, so this line takes two and "end" becomes the
    // third. The two pieces are compared joined: nothing may be lost or added at the break,
    // wherever it falls.
    const std::string line(PARAGRAPH_MAX_LENGTH + 10, 'x');
    CXCdata d(1);
    d.setRawText(mallocText(line + "\nend"));
    const Lines texts = textsOf(d.getParagraphs());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0] + texts[1], line);
    EXPECT_EQ(texts[2], "end");
}

// The empty paragraph is made on the first request and stays, so a pointer to it is still good
// after the next request.
TEST(CardData, NoTextGivesOneEmptyParagraphThatIsKept) {
    CXCdata d(3);
    CXParagraph *ring = d.getParagraphs();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(textsOf(ring), Lines{""});
    EXPECT_EQ(d.getParagraphs(), ring);
    EXPECT_EQ(listCount(ring), 1u);
}

// The raw bit and the id share one number in the stored record, so setting one must not disturb
// the other. A new id keeps the raw state, and a raw bit passed in with the id is dropped: without
// raw text to go with it, the object would claim text that it lacks.
TEST(CardData, TheRawBitStaysOutOfTheCardId) {
    CXCdata raw(5);
    raw.setRawText(mallocText("x"));
    raw.setId(9);
    EXPECT_TRUE(raw.isRaw());
    EXPECT_EQ(raw.getId(), 9u);

    CXCdata plain;
    EXPECT_EQ(plain.getId(), 0u);
    plain.setId(CDATA_RAW_TEXT | 4);
    EXPECT_FALSE(plain.isRaw());
    EXPECT_EQ(plain.getId(), 4u);
}

// Original and copy are both destroyed at the end of the test, so they may share neither the raw
// buffer nor the paragraph ring. Copying raw text keeps it raw and does not lay it out.
TEST(CardData, CopiesOwnTheirOwnText) {
    CXCdata raw(2);
    raw.setRawText(mallocText("a\nb"));
    CXCdata rawCopy(raw);
    ASSERT_TRUE(rawCopy.isRaw());
    EXPECT_NE(rawCopy.getRawText(), raw.getRawText());
    EXPECT_STREQ(rawCopy.getRawText(), "a\nb");

    CXCdata laidOut(2);
    laidOut.setRawText(mallocText("first\nsecond\nthird"));
    CXParagraph *ring = laidOut.getParagraphs();
    CXCdata copy(laidOut);
    EXPECT_EQ(copy.getId(), 2u);
    CXParagraph *copied = copy.getParagraphs();
    EXPECT_NE(copied, ring);
    EXPECT_EQ(textsOf(copied), (Lines{"first", "second", "third"}));

    CXCdata button(8);
    button.setHilite(true);
    EXPECT_TRUE(CXCdata(button).getHilite());
}

// The record is a 4-byte id and one byte for the hilite. A stored 2 reads as true and is written
// back as 1, so such a record changes when it is saved. The written form begins with the tag 9,
// which the stored form lacks because the load gets its tag as a parameter.
TEST(CardData, HiliteRecordsReadAnyNonZeroByteAndWriteOne) {
    struct Case {
        Bytes stored;
        uint32_t id;
        bool hilite;
        Bytes written;
    } cases[] = {
        {be32(12) + Bytes(1, 0), 12, false, Bytes(1, 9) + be32(12) + Bytes(1, 0)},
        {be32(12) + Bytes(1, 1), 12, true, Bytes(1, 9) + be32(12) + Bytes(1, 1)},
        {be32(0) + Bytes(1, 2), 0, true, Bytes(1, 9) + be32(0) + Bytes(1, 1)},
        // A button has no raw text: the bit is dropped.
        {be32(CDATA_RAW_TEXT | 6) + Bytes(1, 1), 6, true, Bytes(1, 9) + be32(6) + Bytes(1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        CXCdata d;
        ASSERT_EQ(loadFrom(d, c.stored, TAG_CARD_HILITE), 0);
        EXPECT_EQ(d.getId(), c.id);
        EXPECT_FALSE(d.isRaw());
        EXPECT_EQ(d.getHilite(), c.hilite);
        // Starts at a value that does not mean success, so the 0 checked below must come from the
        // save.
        int status = -1;
        EXPECT_EQ(saveOf(d, TAG_CARD_HILITE, status), c.written);
        EXPECT_EQ(status, 0);
    }
}

TEST(CardData, TextRecordsReadParagraphsUpToTheNextTagAndWriteThemBack) {
    const Bytes body = be32(3) + paragraph("one") + paragraph("") + paragraph("two");
    CXCdata d;
    Bytes rest;
    // The two bytes after the body begin another record. The load has to see the first of them to
    // know that the paragraphs are over, but must leave it for the next reader.
    ASSERT_EQ(loadFrom(d, body + "\x0a\x01", TAG_CARD_TEXT, &rest), 0);
    EXPECT_EQ(rest, "\x0a\x01");
    EXPECT_EQ(d.getId(), 3u);
    int status = -1;
    EXPECT_EQ(saveOf(d, TAG_CARD_TEXT, status), Bytes(1, 11) + body);
    EXPECT_EQ(status, 0);
    // The empty paragraph in the middle survives, because stored paragraphs are taken as they are;
    // it is the layout of raw text that drops empty lines.
    EXPECT_EQ(textsOf(d.getParagraphs()), (Lines{"one", "", "two"}));

    // Saving does not make the empty paragraph that getParagraphs would: an object without text is
    // written as its tag and id alone.
    CXCdata none(4);
    EXPECT_EQ(saveOf(none, TAG_CARD_TEXT, status), Bytes(1, 11) + be32(4));
}

TEST(CardData, ShortRawTextIsKeptRawAndLongRawTextWhole) {
    const std::string shortText = "x\ny";
    const Bytes stored = be32(CDATA_RAW_TEXT | 5) + string1(shortText);
    CXCdata d;
    // No byte follows the record here, and none is needed: raw text ends by its own length,
    // whereas paragraphs end at the next tag.
    ASSERT_EQ(loadFrom(d, stored, TAG_CARD_TEXT), 0);
    ASSERT_TRUE(d.isRaw());
    EXPECT_STREQ(d.getRawText(), "x\ny");
    int status = -1;
    EXPECT_EQ(saveOf(d, TAG_CARD_TEXT, status), Bytes(1, 11) + stored);

    // The largest raw text a 1-byte length holds still goes out raw.
    const std::string longest(STREAM_STRING_MAX_1 - 1, 'r');
    CXCdata edge(6);
    edge.setRawText(mallocText(longest));
    EXPECT_EQ(saveOf(edge, TAG_CARD_TEXT, status), Bytes(1, 11) + be32(CDATA_RAW_TEXT | 6) + string1(longest));

    // One more character would be cut as raw text: it goes out as
    // paragraphs, all of it.
    const std::string first(200, 'a'), second(100, 'b');
    CXCdata big(6);
    big.setRawText(mallocText(first + "\n" + second));
    const Bytes written = saveOf(big, TAG_CARD_TEXT, status);
    EXPECT_EQ(status, 0);
    // The id is written without the raw bit, since that bit tells the load which of the two forms
    // follows.
    EXPECT_EQ(written, Bytes(1, 11) + be32(6) + paragraph(first) + paragraph(second));
    CXCdata back;
    // The first byte is cut off because loadFrom passes the tag on its own. The added 7 is the tag
    // that ends the paragraphs; without it the load would run into the end of the stream and fail.
    ASSERT_EQ(loadFrom(back, written.substr(1) + "\x07", TAG_CARD_TEXT), 0);
    EXPECT_EQ(textsOf(back.getParagraphs()), (Lines{first, second}));
}

TEST(CardData, EveryTruncatedRecordFailsCleanly) {
    const Bytes records[] = {
        be32(3) + paragraph("one") + paragraph("two") + "\x07",
        be32(CDATA_RAW_TEXT | 3) + string1("raw"),
    };
    for (const Bytes &full : records) {
        // Each shorter prefix is tried, from no bytes up to one byte less than the whole. For the
        // first record the last of these lacks just the closing tag, and that must fail too.
        for (size_t n = 0; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            CXCdata d;
            EXPECT_NE(loadFrom(d, full.substr(0, n), TAG_CARD_TEXT), 0);
        }
    }
    // A full hilite record has 5 bytes, so the lengths 0 to 4 are all too short.
    for (size_t n = 0; n < 5; ++n) {
        CXCdata d;
        EXPECT_NE(loadFrom(d, (be32(1) + Bytes(1, 1)).substr(0, n), TAG_CARD_HILITE), 0);
    }
    // A length byte that claims more than remains.
    CXCdata d;
    // The length byte 0xc8 claims 200 bytes where 3 are left. It is a literal of its own because a
    // hex escape would otherwise take in the letters a, b and c as digits.
    EXPECT_EQ(loadFrom(d, be32(CDATA_RAW_TEXT) + "\xc8" + "abc", TAG_CARD_TEXT), IO_EOF);
    EXPECT_EQ(d.getRawText(), nullptr);
    // After the failed load the object can still be used and behaves like one without text.
    EXPECT_EQ(textsOf(d.getParagraphs()), Lines{""});
}

TEST(CardData, WrongTagsAndFailedWritesAreReported) {
    CXCdata d(1);
    testing::internal::CaptureStderr();
    // Tag 10 belongs to neither kind of record handled here. Both directions refuse a wrong tag
    // with IO_ERROR, and the save does so before it writes anything.
    EXPECT_EQ(loadFrom(d, be32(1) + Bytes(1, 1), 10), IO_ERROR);
    int status = 0;
    EXPECT_EQ(saveOf(d, 12, status), "");
    EXPECT_EQ(status, IO_ERROR);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR"), std::string::npos);

    // Memory streams cannot be written: the first write fails and ends it.
    const Bytes nothing;
    Closer c{osStreamOpenMemory(CXTextSpan(nothing.data(), 0))};
    EXPECT_NE(d.save(c.stream, TAG_CARD_TEXT), 0);
    EXPECT_NE(d.save(c.stream, TAG_CARD_HILITE), 0);
}

TEST(CardData, AControlsRecordsLoadAsOneRingUpToAnotherTag) {
    // A zero byte in these records is built with Bytes(1, 0), because a literal "\x00" added to a
    // string would end at once and add nothing. The second case mixes a laid-out record with a raw
    // one, and the raw bit does not show in the ids.
    struct Case {
        const char *name;
        uint8_t tag;
        Bytes records;  // as stored, each with its tag byte
        Bytes after;    // the byte that ends the ring
        Lines ids;
    } cases[] = {
        {"hilites", TAG_CARD_HILITE, "\x09" + be32(0) + "\x01" + "\x09" + be32(5) + Bytes(1, 0), "\x08", {"0", "5"}},
        {"texts", TAG_CARD_TEXT, "\x0b" + be32(3) + paragraph("a") + "\x0b" + be32(CDATA_RAW_TEXT | 4) + string1("b"),
         "\x0f", {"3", "4"}},
        {"none", TAG_CARD_TEXT, "", "\x0a", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stored = c.records + c.after;
        CXStream *s = osStreamOpenMemory(CXTextSpan(stored.data(), uint32_t(stored.size())));
        CXCdata *ring = nullptr;
        EXPECT_EQ(CXCdata::loadRing(s, c.tag, "2.3", ring), 0);
        uint8_t next = 0;
        // The byte that ended the ring must still be there to read, since it is the tag of
        // whatever comes next.
        EXPECT_EQ(streamReadUint8(next, s), IO_NORMAL);
        EXPECT_EQ(Bytes(1, char(next)), c.after);
        osStreamClose(s);
        Lines ids;
        // The successor of the last element is the first, so the loop turns that into null to
        // stop. A null ring, as in the case without records, is not entered at all.
        for (CXCdata *d = ring; d; d = listNext(d) == ring ? nullptr : listNext(d))
            ids.push_back(std::to_string(d->getId()));
        EXPECT_EQ(ids, c.ids);
        int status = -1;
        // Saving the ring gives back exactly the bytes it was loaded from, tags included, and an
        // empty ring writes nothing and still succeeds.
        EXPECT_EQ(writtenBy([&](CXStream *out) { return CXCdata::saveRing(out, c.tag, ring); }, status), c.records);
        EXPECT_EQ(status, 0);
        destroyList(ring);
    }
}

TEST(CardData, ARingStopsAtTheFirstRecordThatFails) {
    // The second record stops after its id, with the hilite byte absent.
    const Bytes stored = "\x09" + be32(1) + "\x01" + "\x09" + be32(2);
    CXStream *s = osStreamOpenMemory(CXTextSpan(stored.data(), uint32_t(stored.size())));
    CXCdata *ring = nullptr;
    EXPECT_EQ(CXCdata::loadRing(s, TAG_CARD_HILITE, "2.3", ring), IO_EOF);
    osStreamClose(s);
    // The record read in full before the failure stays in the ring, so the caller has a list to
    // destroy even when the status is an error.
    ASSERT_EQ(listCount(ring), 1u);
    EXPECT_EQ(ring->getId(), 1u);
    destroyList(ring);
}

}  // namespace
