// Paragraphs and style blocks: the stored records byte for byte, repairs of
// block records that disagree with their text, attributes of ranges, and
// inserting, splitting, joining and deleting, with the paragraph size limit.
#include "CXParagraph.h"

#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The blocks as "index+length" with "/flags" in hex when any, joined by spaces.
std::string blocksOf(CXParagraph &p) {
    std::string out;
    for (CXBlock *b : ringOf(p.getBlocks())) {
        if (!out.empty()) out += ' ';
        out += std::to_string(b->getIndex()) + "+" + std::to_string(b->getLength());
        // The tab flag is masked out, so a block that carries nothing else prints without a slash
        // and the expected strings do not depend on tabs in the text.
        const uint32_t attributes = b->getFlags() & ~BF_HAS_TAB;
        if (attributes) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "/%x", unsigned(attributes));
            out += hex;
        }
    }
    return out;
}

std::vector<std::string> textsOf(CXParagraph *ring) {
    std::vector<std::string> out;
    // Built from pointer and length, so a zero byte left in a paragraph would show up in the
    // comparison instead of ending the string early.
    for (CXParagraph *p : ringOf(ring)) out.emplace_back(p->getText(), p->getLength());
    return out;
}

// A ring owner that frees the ring.
struct Ring {
    // Has to point at a paragraph that is still in the ring. Paragraphs that a split or an
    // insertion adds to the ring are freed along with it and need no owner of their own.
    CXParagraph *head = nullptr;
    ~Ring() { destroyList(head); }
};

// Loads the record from bytes followed by the tag of a card record, as in a
// file (truncated: the bytes alone).
int loadParagraph(CXParagraph &p, const Bytes &bytes, Bytes *rest = nullptr, const char *version = "2.3",
                  CXStack *stack = nullptr, bool truncated = false) {
    // The paragraph's own tag byte is not part of the bytes, because load starts behind it. save
    // does write it, which is why saved results are compared with u8(12) in front of the record.
    const Bytes all = truncated ? bytes : bytes + u8(4);
    CXStream *s = memoryStream(all);
    const int status = p.load(s, version, stack);
    // Has to be read before the stream is closed. It shows how far load went, on failure as well.
    if (rest) *rest = restOf(s);
    osStreamClose(s);
    return status;
}

Bytes saved(CXParagraph &p) {
    return bytesWritten([&](CXStream *s) { return p.save(s); });
}

// The caller owns the result and gives it to a Ring or a unique_ptr. Where the test inserts line
// feeds or long text it must be a Ring, since more paragraphs may join it.
CXParagraph *paragraphWith(const std::string &text) {
    CXParagraph *p = new CXParagraph;
    p->setText(CXTextSpan(text.data(), uint32_t(text.size())));
    return p;
}

// Three 16-bit components without a name. A name follows as a string of its own if the block's
// flags announce it: 0x40000 for the name of the text colour 0x4000, 0x100000 for that of the
// background 0x20000.
const Bytes red = u16(0xFFFF) + u16(0) + u16(0);

TEST(ParagraphRecord, WellFormedRecordsLoadAndSaveTheSameBytes) {
    // The fields of a block follow its flags: a font number for 0x8, a signed shift for 0x10000,
    // colours as above. A single block without attributes is not written, so plain text is saved
    // as the text alone. A plain block next to a styled one is written, as in the last row, since
    // it marks where the style ends.
    const struct Case {
        const char *what;
        Bytes record;  // after the tag byte
        const char *text;
        const char *blocks;
    } cases[] = {
        {"no text", u16(0), "", "0+0"},
        {"empty text", str2(""), "", "0+0"},
        {"plain text writes no block", str2("hello"), "hello", "0+5"},
        {"one coloured block with its name", str2("hello") + blockRecord(0x44000, red + str2("red"), 0, 5), "hello",
         "0+5/44000"},
        {"font then shift",
         str2("abcdef") + blockRecord(0x8, u16(2), 0, 2) + blockRecord(0x10000, u16(uint16_t(-3)), 2, 4), "abcdef",
         "0+2/8 2+4/10000"},
        {"background without name, then plain",
         str2("ab cd") + blockRecord(0x20000, red, 0, 3) + blockRecord(0, "", 3, 2), "ab cd", "0+3/20000 3+2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXParagraph p;
        Bytes rest;
        ASSERT_EQ(loadParagraph(p, c.record, &rest), 0);
        EXPECT_EQ(rest, u8(4)) << "the byte after the paragraph is left for the caller";
        EXPECT_EQ(saved(p), u8(12) + c.record);
        EXPECT_EQ(std::string(p.getText()), c.text);
        EXPECT_EQ(blocksOf(p), c.blocks);
    }
}

TEST(ParagraphRecord, BlocksThatDisagreeWithTheTextAreRepaired) {
    // After loading, the blocks cover the text without gap or overlap. Each starts where the one
    // before it ended, whatever index was stored: 900 becomes 2, and the overlapping 1 becomes 4.
    // Lengths are cut at the end of the text, the last block is stretched to it, and a block for
    // which no text is left is dropped.
    const struct Case {
        const char *what;
        Bytes blocks;
        const char *expected;
    } cases[] = {
        {"index past the text", blockRecord(0x8, u16(1), 0, 2) + blockRecord(0x10000, u16(1), 900, 2),
         "0+2/8 2+3/10000"},
        {"length past the text", blockRecord(0x8, u16(1), 0, 60000), "0+5/8"},
        {"overlapping", blockRecord(0x8, u16(1), 0, 4) + blockRecord(0x10000, u16(2), 1, 1), "0+4/8 4+1/10000"},
        {"gap before the first", blockRecord(0x8, u16(1), 3, 2), "0+5/8"},
        {"more blocks than text", blockRecord(0x8, u16(1), 0, 5) + blockRecord(0x10000, u16(1), 5, 3), "0+5/8"},
        {"too short", blockRecord(0x8, u16(1), 0, 1) + blockRecord(0x10000, u16(1), 1, 1), "0+1/8 1+4/10000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXParagraph p;
        ASSERT_EQ(loadParagraph(p, str2("hello") + c.blocks), 0);
        EXPECT_EQ(blocksOf(p), c.expected);
    }
}

TEST(ParagraphRecord, EveryTruncationFailsWithoutCrashing) {
    // The flags ask for both colours and both names, so the cuts fall into every kind of field the
    // record has: text, flags, components, names, index and length.
    const Bytes record = str2("hello") + blockRecord(0x144000 | 0x20000, red + str2("red") + red + str2("x"), 0, 5);
    for (size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(n);
        CXParagraph p;
        EXPECT_NE(loadParagraph(p, record.substr(0, n), nullptr, "2.3", nullptr, true), 0);
        p.getBlocks();
        // A failed load still has to leave a paragraph that can be used: it has a first block, and
        // that block does not reach past the text that was read.
        EXPECT_LE(p.getBlocks()->getEnd(), p.getLength());
    }
}

TEST(ParagraphRecord, OldFilesNameTheirFontsAndKeepBackgroundNamesAlways) {
    CXStack stack;
    CXParagraph p;
    // Up to 1.3 the font is name, size and style; before 2.0 a background
    // colour always has a name, empty or not.
    const Bytes oldFont = blockRecord(0x8, str2("times") + u16(18) + u16(1), 0, 2);
    const Bytes oldBack = blockRecord(0x20000, red + str2(""), 2, 3);
    // The stack is needed here, because a font stored by name is entered in the stack's font table
    // and the block keeps its number.
    ASSERT_EQ(loadParagraph(p, str2("hello") + oldFont + oldBack, nullptr, "1.3", &stack), 0);
    ASSERT_EQ(stack.getFonts().size(), 1u);
    EXPECT_EQ(stack.getFonts()[0].name, "times");
    EXPECT_EQ(blocksOf(p), "0+2/8 2+3/20000");
    // Saving uses the newer form: the font becomes its number 0 in the stack's table, and the
    // empty background name is gone along with its flag.
    EXPECT_EQ(saved(p), u8(12) + str2("hello") + blockRecord(0x8, u16(0), 0, 2) + blockRecord(0x20000, red, 2, 3));
}

TEST(Paragraph, MergingIgnoresColourNamesAndKeepsTheFirst) {
    CXParagraph p;
    // Both halves have the same colour, but only the first has a name. No merge is asked for here,
    // yet the saved record holds one block of length 4 with the flags and the name of the first.
    ASSERT_EQ(loadParagraph(p, str2("abcd") + blockRecord(0x44000, red + str2("red"), 0, 2) +
                                   blockRecord(0x4000, red, 2, 2)),
              0);
    EXPECT_EQ(saved(p), u8(12) + str2("abcd") + blockRecord(0x44000, red + str2("red"), 0, 4));
}

TEST(Paragraph, SetAttributeSplitsBlocksAndFontsEqualToTheFieldsLeaveNone) {
    CXStack stack;
    // The style a block without attributes falls back to. It is passed to each call because a
    // block stores only what differs from it.
    CXTextFont field;
    field.name = "helvetica";
    field.size = 12;
    field.style = 0;
    field.stack = &stack;
    std::unique_ptr<CXParagraph> p(paragraphWith("hello world"));
    CXTextAttribute size{P_TEXTSIZE, CXTextSpan(), 18, nullptr, CXTextSpan(), 0};
    p->setAttribute(6, 11, size, field);
    EXPECT_EQ(blocksOf(*p), "0+6 6+5/8");
    CXColor blue;
    blue.blue = 0xFFFF;
    CXTextAttribute color{P_FORECOLOR, CXTextSpan(), 0, &blue, CXTextSpan("blue"), 0};
    p->setAttribute(2, 8, color, field);
    // The colour from 2 to 8 cuts both older blocks, 0+6 at 2 and 6+5 at 8. The part from 6 to 8
    // has both attributes, so its flags combine to 0x44008.
    EXPECT_EQ(blocksOf(*p), "0+2 2+4/44000 6+2/44008 8+3/8");
    CXRangeAttributes a;
    // From 3 to 9 the size is first the field's 12 and then 18, and the colour ends at 8, so both
    // are mixed. From 6 to 8 lies inside a single block and nothing is.
    p->getAttributes(3, 9, field, a);
    EXPECT_EQ(a.mixed, MIXED_SIZE | MIXED_COLOR);
    p->getAttributes(6, 8, field, a);
    EXPECT_EQ(a.mixed, 0);
    EXPECT_EQ(a.size, 18);
    EXPECT_TRUE(a.hasFore);
    // Back to the field's own size: the font attribute goes.
    CXTextAttribute same{P_TEXTSIZE, CXTextSpan(), 12, nullptr, CXTextSpan(), 0};
    p->setAttribute(0, 11, same, field);
    // A null colour removes the attribute together with its name.
    CXTextAttribute noColor{P_FORECOLOR, CXTextSpan(), 0, nullptr, CXTextSpan(), 0};
    p->setAttribute(0, 11, noColor, field);
    // Joins the neighbours that have become equal. One block without attributes remains, and the
    // saved record then holds the text alone.
    p->mergeBlocks();
    EXPECT_EQ(blocksOf(*p), "0+11");
    EXPECT_EQ(saved(*p), u8(12) + str2("hello world"));
}

TEST(Paragraph, InsertingSplitsAtLineFeedsAndMovesTheCaret) {
    // Text behind the caret moves to the last new paragraph, and the caret stands in front of it:
    // "a\nb" at 2 in "hello" gives "hea" and "bllo" with the caret at 1 in the second. Zero bytes
    // are dropped, so three inserted bytes move the caret by 2. That row needs the explicit
    // length, as the literal would otherwise end at the zero.
    const struct Case {
        const char *text;
        uint32_t caret;
        std::string inserted;
        std::vector<std::string> paragraphs;
        size_t caretParagraph;
        uint32_t caretAfter;
    } cases[] = {
        {"hello", 5, "!", {"hello!"}, 0, 6},
        {"hello", 0, ">", {">hello"}, 0, 1},
        {"hello", 2, "a\nb", {"hea", "bllo"}, 1, 1},
        {"hello", 5, "\n", {"hello", ""}, 1, 0},
        {"ab", 1, "\n\n", {"a", "", "b"}, 2, 0},
        {"", 0, "x\ny\nz", {"x", "y", "z"}, 2, 1},
        {"ab", 1, std::string("1\0" "2", 3), {"a12b"}, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.inserted);
        Ring ring;
        ring.head = paragraphWith(c.text);
        ring.head->setCaret(c.caret);
        CXParagraph *last = nullptr;
        const bool split =
            ring.head->insertText(CXTextSpan(c.inserted.data(), uint32_t(c.inserted.size())), &last);
        EXPECT_EQ(textsOf(ring.head), c.paragraphs);
        EXPECT_EQ(split, c.paragraphs.size() > 1);
        // The output names the paragraph that now holds the caret. It is set without a split too,
        // where it is the paragraph itself.
        EXPECT_EQ(ringSnapshot(ring.head)[c.caretParagraph], last);
        EXPECT_EQ(last->getCaret(), c.caretAfter);
    }
}

TEST(Paragraph, InsertedTextTakesTheStyleOfTheBlockAtTheCaretAndLaterBlocksMove) {
    CXParagraph p;
    ASSERT_EQ(loadParagraph(p, str2("abcdef") + blockRecord(0x8, u16(1), 0, 3) + blockRecord(0x10000, u16(2), 3, 3)),
              0);
    // Index 1 lies inside the first block, so that one grows from 3 to 5 and the second moves from
    // 3 to 5 with its length unchanged.
    p.setCaret(1);
    p.insertText(CXTextSpan("XY"));
    EXPECT_EQ(blocksOf(p), "0+5/8 5+3/10000");
    // At a boundary the later block grows.
    p.setCaret(5);
    p.insertText(CXTextSpan("Z"));
    EXPECT_EQ(blocksOf(p), "0+5/8 5+4/10000");
    EXPECT_EQ(std::string(p.getText()), "aXYbcZdef");
}

TEST(Paragraph, SplitAndJoinKeepTextAndBlocks) {
    Ring ring;
    ring.head = new CXParagraph;
    ASSERT_EQ(loadParagraph(*ring.head, str2("abcdef") + blockRecord(0x8, u16(1), 0, 4) +
                                            blockRecord(0x10000, u16(2), 4, 2)),
              0);
    // Covers an empty first half, a cut inside a block, a cut on the block boundary and an empty
    // second half. The same paragraph is used again each time, so a round that does not restore it
    // exactly spoils the next.
    for (uint32_t at : {0u, 2u, 4u, 6u}) {
        SCOPED_TRACE(at);
        ring.head->setCaret(at);
        CXParagraph *rest = ring.head->split();
        EXPECT_EQ(listNext(ring.head), rest);
        EXPECT_EQ(std::string(ring.head->getText()) + "|" + rest->getText(),
                  std::string("abcdef").substr(0, at) + "|" + std::string("abcdef").substr(at));
        // The blocks form a ring, so the one before the first is the last. Its end must have
        // shrunk with the text.
        EXPECT_LE(listPrev(ring.head->getBlocks())->getEnd(), ring.head->getLength());
        ASSERT_TRUE(ring.head->joinNext(ring.head));
        EXPECT_EQ(listNext(ring.head), ring.head);
        // A cut at 2 leaves two blocks with the same font after the join, 0+2 and 2+2. They have
        // to be merged before the result can equal the original 0+4.
        ring.head->mergeBlocks();
        EXPECT_EQ(blocksOf(*ring.head), "0+4/8 4+2/10000");
    }
}

TEST(Paragraph, DeletingRangesShortensAndDropsBlocks) {
    // A caret behind the range moves back by the deleted length (5 to 3 for 0 to 2), one inside it
    // goes to the start, and one before it stays. An end past the text is cut to it. Deleting
    // everything leaves one empty block that keeps the first block's style, so the paragraph is
    // not without a block.
    const struct Case {
        uint32_t start, end;
        const char *text;
        const char *blocks;
        uint32_t caret;  // from 5
    } cases[] = {
        {0, 2, "cdefgh", "0+2/8 2+4/10000", 3},  {1, 7, "ah", "0+1/8 1+1/10000", 1},
        {4, 6, "abcdgh", "0+4/8 4+2/10000", 4},  {0, 8, "", "0+0/8", 0},
        {2, 4, "abefgh", "0+2/8 2+4/10000", 3},  {6, 99, "abcdef", "0+4/8 4+2/10000", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        CXParagraph p;
        ASSERT_EQ(loadParagraph(p, str2("abcdefgh") + blockRecord(0x8, u16(1), 0, 4) +
                                       blockRecord(0x10000, u16(2), 4, 4)),
                  0);
        p.setCaret(5);
        p.deleteRange(c.start, c.end);
        EXPECT_EQ(std::string(p.getText()), c.text);
        EXPECT_EQ(blocksOf(p), c.blocks);
        EXPECT_EQ(p.getCaret(), c.caret);
    }
}

TEST(Paragraph, SelectedPartCopiesWithItsStyles) {
    CXParagraph p;
    ASSERT_EQ(loadParagraph(p, str2("abcdefgh") + blockRecord(0x8, u16(1), 0, 4) +
                                   blockRecord(0x10000, u16(2), 4, 4)),
              0);
    p.setSelection(2, 6, false, false);
    EXPECT_EQ(p.getSelectedText(), "cdef");
    // The copy belongs to the caller. Its blocks are cut to the selection and counted from its
    // start: 2 to 4 and 4 to 6 become 0+2 and 2+2.
    std::unique_ptr<CXParagraph> copy(p.copySelectionAsParagraph());
    EXPECT_EQ(std::string(copy->getText()), "cdef");
    EXPECT_EQ(blocksOf(*copy), "0+2/8 2+2/10000");
    p.deleteSelection();
    EXPECT_EQ(std::string(p.getText()), "abgh");
    EXPECT_FALSE(p.hasSelection());
}

// --- The size limit: one limit everywhere, no character lost, no wrap.

TEST(ParagraphLimit, LongTextGoesOnInNewParagraphsWithoutLoss) {
    const struct Case {
        uint32_t existing;  // characters already there, caret at the end
        uint32_t inserted;
        bool withLineFeed;
    } cases[] = {
        {0, PARAGRAPH_MAX_LENGTH + 1, false},
        {0, 3 * PARAGRAPH_MAX_LENGTH + 17, false},
        {PARAGRAPH_MAX_LENGTH, 10, false},   // full: no room at all
        {PARAGRAPH_MAX_LENGTH - 1, 2, false},
        {100, 70000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.existing) + " + " + std::to_string(c.inserted));
        Ring ring;
        ring.head = paragraphWith(std::string(c.existing, 'a'));
        ring.head->setCaret(c.existing);
        std::string inserted(c.inserted, 'b');
        // The line feed becomes a paragraph boundary and not a character, hence the 1 taken off
        // the total below: 100 + 70000 - 1 = 70099.
        if (c.withLineFeed) inserted[c.inserted / 2] = '\n';
        ring.head->insertText(CXTextSpan(inserted.data(), uint32_t(inserted.size())));
        size_t total = 0;
        for (CXParagraph *p : ringOf(ring.head)) {
            EXPECT_LE(p->getTextSize(), uint32_t(PARAGRAPH_MAX_SIZE));
            EXPECT_EQ(p->getBlocks()->getEnd(), p->getLength()) << "one block covers each";
            total += p->getLength();
        }
        EXPECT_EQ(total, c.existing + c.inserted - (c.withLineFeed ? 1 : 0));
    }
}

TEST(ParagraphLimit, TextInsertedInTheMiddleOfAFullParagraphKeepsBothHalves) {
    Ring ring;
    // Leaves room for 3 more characters, while 10 are inserted in front of "zz". The overflow has
    // to come between the inserted text and the old ending, so the order matters here as much as
    // the count.
    ring.head = paragraphWith(std::string(PARAGRAPH_MAX_LENGTH - 5, 'a') + "zz");
    ring.head->setCaret(PARAGRAPH_MAX_LENGTH - 5);
    ring.head->insertText(CXTextSpan("0123456789"));
    std::string all;
    for (CXParagraph *p : ringOf(ring.head)) all.append(p->getText(), p->getLength());
    EXPECT_EQ(all, std::string(PARAGRAPH_MAX_LENGTH - 5, 'a') + "0123456789zz");
}

TEST(ParagraphLimit, JoinsPastTheLimitAreRefusedAndOversizedParagraphsStay) {
    Ring ring;
    ring.head = paragraphWith(std::string(40000, 'a'));
    CXParagraph *second = paragraphWith(std::string(30000, 'b'));
    // The ring takes over the second paragraph, and its owner frees both.
    ring.head->insertRingAfter(second);
    // 40000 + 30000 characters pass the limit. The refusal must leave both paragraphs in place,
    // not join a part of them.
    EXPECT_FALSE(ring.head->joinNext(ring.head));
    EXPECT_EQ(textsOf(ring.head).size(), 2u);

    // A stored paragraph longer than the limit is kept whole; it never grows.
    CXParagraph big;
    const std::string longest(65534, 'c');
    ASSERT_EQ(loadParagraph(big, str2(longest)), 0);
    EXPECT_EQ(big.getLength(), 65534u);
    Ring bigRing;
    bigRing.head = new CXParagraph;
    ASSERT_EQ(loadParagraph(*bigRing.head, str2(longest)), 0);
    bigRing.head->setCaret(10);
    bigRing.head->insertText(CXTextSpan("xyz"));
    std::string all;
    for (CXParagraph *p : ringOf(bigRing.head)) all.append(p->getText(), p->getLength());
    // Reading the ring in order has to give the old text with "xyz" at 10, however the pieces were
    // divided among paragraphs.
    EXPECT_EQ(all, longest.substr(0, 10) + "xyz" + longest.substr(10));
    EXPECT_EQ(saved(big), u8(12) + str2(longest));
}

}  // namespace

namespace {

TEST(ParagraphEditing, DeletingByFunction) {
    // Codes 1 and 2 delete the character and the word before the caret, 3 and 4 those after it.
    // The result is 0 if something was deleted, -1 if nothing lies before the caret and 1 if
    // nothing lies after it. From inside a word, code 2 takes just the part before the caret, so
    // "one two" at 5 becomes "one wo".
    const struct Case {
        const char *text;
        uint32_t caret;
        int code;
        int result;
        const char *after;
        uint32_t caretAfter;
    } cases[] = {
        {"abc", 2, 1, 0, "ac", 1},           {"abc", 0, 1, -1, "abc", 0},
        {"one two  ", 9, 2, 0, "one ", 4},   {"one two", 5, 2, 0, "one wo", 4},
        {"abc", 3, 3, 1, "abc", 3},          {"abc", 1, 3, 0, "ac", 1},
        // On the first of two spaces before a word: both spaces and the word.
        {"a  word b", 1, 4, 0, "a b", 1},    {"one two", 0, 4, 0, " two", 0},
        {"", 0, 2, -1, "", 0},               {"", 0, 4, 1, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.caret) + " #" + std::to_string(c.code));
        std::unique_ptr<CXParagraph> p(paragraphWith(c.text));
        p->setCaret(c.caret);
        EXPECT_EQ(p->deleteByFunction(c.code), c.result);
        EXPECT_EQ(std::string(p->getText()), c.after);
        EXPECT_EQ(p->getCaret(), c.caretAfter);
    }
}

TEST(ParagraphEditing, MovingTheCaret) {
    const std::string text = "One two.  Three four. End";
    // Codes 17 and 19 move by a character, 18 and 20 by a word, 28 and 32 by a sentence, 29 and 33
    // to the ends of the paragraph. The result is 0 after a move. A caret that cannot move gets a
    // code back, its own except for words: 18 at the start gives 17, and 20 at the end gives 19.
    // Code 28 also stays put at the start of a later sentence, as at 10, although there is text
    // before it.
    const struct Case {
        uint32_t caret;
        int code;
        int result;
        uint32_t caretAfter;
    } cases[] = {
        {0, 17, 17, 0},  {5, 17, 0, 4},   {25, 19, 19, 25}, {5, 19, 0, 6},
        {6, 18, 0, 4},   {4, 18, 0, 0},   {0, 18, 17, 0},   {10, 18, 0, 4},
        {0, 20, 0, 3},   {3, 20, 0, 8},   {25, 20, 19, 25},
        {14, 28, 0, 10}, {10, 28, 28, 10}, {2, 28, 0, 0} /* no "." before: the start */,
        {0, 28, 28, 0},  {2, 32, 0, 8},    {8, 32, 0, 21},  {22, 32, 0, 25}, {25, 32, 32, 25},
        {7, 29, 0, 0},   {0, 29, 29, 0},   {7, 33, 0, 25},  {25, 33, 33, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.caret) + " #" + std::to_string(c.code));
        std::unique_ptr<CXParagraph> p(paragraphWith(text));
        p->setCaret(c.caret);
        EXPECT_EQ(p->moveCaret(c.code), c.result);
        EXPECT_EQ(p->getCaret(), c.caretAfter);
    }
}

}  // namespace
