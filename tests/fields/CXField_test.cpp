// The field record: loading and saving the same bytes with tab stops and
// per-card texts, stored tab stops checked as they are read, old files,
// scrollbar records, truncated records; and the text of cards as the
// field keeps it.
#include "CXField.h"
#include "CXScrollbar.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXEvalContext.h"
#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t VISIBLE_TRAVERSAL_FIXED = 0x800 | 0x2000 | 0x20000;

// x and y go through uint16_t, so a negative position is stored as its two's complement bits.
Bytes objectRecord(uint32_t id, const char *name, uint32_t flags, int16_t x, int16_t y, uint16_t w, uint16_t h) {
    return u32(id) + str2(name) + u32(flags) + u16(0) + u16(0) + u16(0) + u16(uint16_t(x)) + u16(uint16_t(y)) +
           u16(w) + u16(h);
}

// Margins 8, 8, 6, 6 and the indent.
Bytes marginsAndIndent(int16_t indent) { return u16(8) + u16(8) + u16(6) + u16(6) + u16(uint16_t(indent)); }

// Tag byte 11 opens one card's text. The top bit of cardId says that raw text follows instead of
// paragraph records, as for card 1004 in fieldRecord.
Bytes cardText(uint32_t cardId, const Bytes &paragraphs) { return u8(11) + u32(cardId) + paragraphs; }

// A field record (after its tag) and the tag of the card record after it.
const Bytes fieldRecord =
    objectRecord(1005, "Notes", VISIBLE_TRAVERSAL_FIXED | FF_TAB_STOPS, 10, 20, 200, 100) + marginsAndIndent(-4) +
    u16(3) + u16(20) + u16(40) + u16(100)                                          // tab stops
    + cardText(1002, paragraphRecord("one") + paragraphRecord("two\tcols"))        // card 1002
    + cardText(1003, u8(12) + str2("styled") + blockRecord(0x10000, u16(3), 0, 3)  // card 1003
                         + blockRecord(0, "", 3, 3))
    + cardText(0x80000000u | 1004, Bytes(1, char(4)) + "a\nb" + u8(0));           // raw text
// A load must stop in front of this byte: it shows that the field has no more card texts, and it
// belongs to the next record.
const Bytes nextTag = u8(4);

// Returns the status of the load, 0 for success. What load left unread goes to rest, taken while
// the stream is still open, so a test can tell that nothing of the next record was swallowed.
int loadField(CXField &field, const Bytes &bytes, const char *version = "2.3", Bytes *rest = nullptr) {
    CXStream *s = memoryStream(bytes);
    const int status = field.load(s, version);
    if (rest) *rest = restOf(s);
    osStreamClose(s);
    return status;
}

Bytes saved(CXField &field) {
    return bytesWritten([&](CXStream *s) { return field.save(s); });
}

TEST(FieldRecord, LoadsAndSavesTheSameBytes) {
    CXStack stack;
    CXField field;
    field.setOwner(&stack);
    Bytes rest;
    ASSERT_EQ(loadField(field, fieldRecord + nextTag, "2.3", &rest), 0);
    EXPECT_EQ(rest, nextTag);
    EXPECT_EQ(field.getName(), "Notes");
    EXPECT_EQ(field.getFirstIndent(), -4);
    EXPECT_EQ(field.getTabStops(), (std::vector<int16_t>{20, 40, 100}));
    EXPECT_EQ(field.getText(1002), "one\ntwo\tcols");
    EXPECT_EQ(field.getText(1003), "styled");
    // This must come before the text of card 1004 is asked for: that turns the raw text into
    // paragraphs, and a save after it could no longer be expected to give the bytes loaded.
    EXPECT_EQ(saved(field), u8(TAG_FIELD) + fieldRecord) << "raw text is written back raw";
    // Asking for the raw text lays it out into paragraphs.
    EXPECT_EQ(field.getText(1004), "a\nb");
}

// A stop is kept when it lies right of the one kept before it. From 0, 10, 10, 5, 20 the 0 goes,
// 10 stays, the second 10 and the 5 are not greater than 10, and 20 stays. 40000 and 50000 both
// come down to 32767, so the second is a repeat and goes.
TEST(FieldRecord, StoredTabStopsAreUsedOnlyAsTheyMustBe) {
    const struct Case {
        std::vector<uint16_t> stored;
        std::vector<int16_t> used;
        bool flagKept;
    } cases[] = {
        {{0, 10, 10, 5, 20}, {10, 20}, true},      // zero, repeated and decreasing stops go
        {{40000, 50000}, {32767}, true},           // past 32767: not negative
        {{0}, {}, false},                          // nothing usable: no stops at all
        {{}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.size());
        Bytes stops = u16(uint16_t(c.stored.size()));
        for (uint16_t s : c.stored) stops += u16(s);
        CXField field;
        ASSERT_EQ(loadField(field, objectRecord(1, "", VISIBLE_TRAVERSAL_FIXED | FF_TAB_STOPS, 0, 0, 50, 50) +
                                       marginsAndIndent(0) + stops + nextTag),
                  0);
        EXPECT_EQ(field.getTabStops(), c.used);
        // With no usable stop the flag is cleared too, so a flag still set after loading means
        // that there are stops to use.
        EXPECT_EQ(field.getFlag(FF_TAB_STOPS), c.flagKept);
    }
}

// The records of 1.3 and 2.0 lose 2 pixels on each side: x 10 becomes 12 and width 100 becomes 100
// - 4 = 96. The list field of 2.0 also gains OF_TRAVERSAL. The 2.1 record is taken as it stands,
// so its list field stays without the flag.
TEST(FieldRecord, OldFilesLoseTheFocusBorderAndListsTakeTraversal) {
    const struct Case {
        const char *version;
        uint32_t flags;
        int16_t x;
        uint16_t width;
        bool traversal;
    } cases[] = {
        {"2.0", 0x800 | FF_LIST_BEHAVIOR, 12, 96, true},
        {"1.3", 0x800, 12, 96, false},
        {"2.1", 0x800 | FF_LIST_BEHAVIOR, 10, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        CXField field;
        ASSERT_EQ(loadField(field, objectRecord(1, "", c.flags, 10, 10, 100, 60) + marginsAndIndent(0) + nextTag,
                            c.version),
                  0);
        EXPECT_EQ(field.getRect().x, c.x);
        EXPECT_EQ(field.getRect().width, c.width);
        EXPECT_EQ(field.getFlag(OF_TRAVERSAL), c.traversal);
    }
}

TEST(FieldRecord, ScrollbarRecordsAreTheFieldsOwnOnlyWhenItHasScrollbars) {
    // Just a tag and an id, too short for a scrollbar. The plain field leaves it unread, so the
    // missing bytes matter only to the field that has a scrollbar.
    const Bytes scrollbar = u8(15) + u32(0);
    CXField plain;
    Bytes rest;
    ASSERT_EQ(loadField(plain, objectRecord(1, "", 0x800, 0, 0, 50, 50) + marginsAndIndent(0) + scrollbar, "2.3",
                        &rest),
              0);
    EXPECT_EQ(rest, scrollbar) << "another object's record is left for the stack";
    EXPECT_EQ(plain.getVScrollbar(), nullptr);
    CXField cut;
    EXPECT_NE(loadField(cut, objectRecord(1, "", 0x800 | FF_VSCROLLBAR, 0, 0, 50, 50) + marginsAndIndent(0) +
                                 scrollbar),
              0) << "a scrollbar record cut short";
    // A whole one (no values stored) becomes the field's vertical
    // scrollbar, which sends no messages, and is written back.
    const Bytes whole = u8(15) + objectRecord(2, "V", 0x2961, 30, 0, 20, 50);
    const Bytes record = objectRecord(1, "", 0x800 | FF_VSCROLLBAR, 0, 0, 50, 50) + marginsAndIndent(0);
    CXField scrolling;
    ASSERT_EQ(loadField(scrolling, record + whole + u8(4), "2.3", &rest), 0);
    EXPECT_EQ(rest, u8(4));
    ASSERT_NE(scrolling.getVScrollbar(), nullptr);
    EXPECT_TRUE(scrolling.getVScrollbar()->getStateBit(OS_NO_MESSAGES));
    EXPECT_EQ(scrolling.getVScrollbar()->getRect(), (CXRect{30, 0, 20, 50}));
    EXPECT_EQ(scrolling.getHScrollbar(), nullptr);
    const Bytes saved = bytesWritten([&](CXStream *s) { return scrolling.save(s); });
    // Without this check the subtraction below would wrap round for a short save, and substr would
    // throw.
    ASSERT_GE(saved.size(), whole.size());
    EXPECT_EQ(saved.substr(saved.size() - whole.size()), whole);
}

TEST(FieldRecord, EveryTruncationFails) {
    const Bytes whole = fieldRecord + nextTag;
    // n stops one short of the field record's length, so the longest prefix lacks just its last
    // byte. The complete record with no tag after it is not tried.
    for (size_t n = 0; n + 1 < whole.size(); ++n) {
        SCOPED_TRACE(n);
        CXField field;
        EXPECT_NE(loadField(field, whole.substr(0, n)), 0);
    }
}

TEST(Field, CardTextsAreKeptPerCardAndSharedUnderZero) {
    CXField field;
    field.setText(7, CXTextSpan("seven\nlines"), false);
    field.setText(8, CXTextSpan("eight"), false);
    EXPECT_EQ(field.getText(7), "seven\nlines");
    EXPECT_EQ(field.getText(8), "eight");
    // With false the record leaves the field and is the caller's until restoreCardData hands it
    // back. Its id ties it to a card, so changing 7 to 9 in between moves the text to card 9. With
    // true, as below, the caller gets a copy that it has to delete.
    CXCdata *taken = field.takeCardData(7, false);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->getId(), 7u);
    EXPECT_EQ(field.getText(7), "") << "the card's record went";
    taken->setId(9);
    field.restoreCardData(taken);
    EXPECT_EQ(field.getText(9), "seven\nlines");
    CXCdata *copy = field.takeCardData(8, true);
    EXPECT_EQ(field.getText(8), "eight") << "a copy leaves the record";
    delete copy;

    // From here the card ids used below lead to the one record with id 0, so a text set for card 8
    // is also what card 9 shows.
    field.setFlag(true, FF_SHARED_TEXT);
    field.setText(8, CXTextSpan("for all"), false);
    EXPECT_EQ(field.getText(9), "for all");
    EXPECT_EQ(field.findCardData(123, false)->getId(), 0u);
}

TEST(Field, ALongTextLosesNoCharacter) {
    CXField field;
    std::string text(200000, 'x');
    text[70000] = '\n';
    field.setText(1, CXTextSpan(text.data(), uint32_t(text.size())), false);
    const std::string back = field.getText(1);
    // The line longer than a paragraph goes on in the next paragraphs.
    std::string expected = text;
    unsigned count = 0;
    for (CXParagraph *p : ringOf(field.getParagraphs(1))) {
        EXPECT_LE(p->getTextSize(), uint32_t(PARAGRAPH_MAX_SIZE));
        ++count;
    }
    EXPECT_EQ(count, 4u);
    // getText puts a newline between the pieces of a cut line too, and those cannot be told from
    // the real one. So newlines are left out on both sides and the other 199999 characters are
    // compared in order.
    std::string joined;
    for (char c : back)
        if (c != '\n') joined += c;
    expected.erase(70000, 1);
    EXPECT_EQ(joined, expected);
}

TEST(Field, CopiesHoldTheirOwnTexts) {
    CXField field;
    field.setText(3, CXTextSpan("original"), false);
    std::unique_ptr<CXField> copy(static_cast<CXField *>(field.clone(false, 0)));
    field.setText(3, CXTextSpan("changed"), false);
    EXPECT_EQ(copy->getText(3), "original");
}

}  // namespace

namespace {

// Looks at the paragraphs themselves, since getText gives the same text whether they are open or
// closed.
bool anyParagraphOpen(CXField &field, uint32_t cardId) {
    for (CXParagraph *p : ringOf(field.getParagraphs(cardId)))
        if (p->isOpen()) return true;
    return false;
}

TEST(Field, OpenedAgainForTheNextCardShowsItsTextAndKeepsTheOldAside) {
    // With shared text both cards show the very same paragraphs; with a text per card, one set
    // must be closed while the other stays open.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        CXStack stack;
        CXCard *one = new CXCard;
        one->setId(1);
        stack.addCard(one);
        CXField field;
        field.setOwner(&stack);
        field.setFlag(shared, FF_SHARED_TEXT);
        field.setText(1, CXTextSpan("one"), false);
        field.open();
        EXPECT_EQ(field.getText(0), "one");
        // Going to the next card opens it before the old one closes.
        CXCard *two = new CXCard;
        two->setId(2);
        stack.addCard(two);
        // With shared text this call would replace the one text there is, and the checks for "one"
        // below would fail.
        if (!shared) field.setText(2, CXTextSpan("two"), false);
        // This open comes without a close before it, so the field now needs two: the first ends
        // the showing of the old card, the second that of the new one.
        field.open();
        EXPECT_EQ(field.getText(0), shared ? "one" : "two");
        field.close();
        EXPECT_TRUE(field.isOpen());
        EXPECT_EQ(field.getText(0), shared ? "one" : "two");
        EXPECT_EQ(field.getText(1), "one");
        if (!shared) {
            EXPECT_FALSE(anyParagraphOpen(field, 1)) << "the old card's text was closed";
        }
        field.close();
        EXPECT_FALSE(field.isOpen());
        EXPECT_FALSE(anyParagraphOpen(field, 2));
    }
}

}  // namespace

namespace {

TEST(Field, MenuListsAndComboBoxesShowOneTextOnEveryCard) {
    CXField menu;
    // The 18 comes back as the text height. Card 77 was given no text of its own and still shows
    // the items.
    menu.initMenuList(CXTextSpan("Open\nSave\nQuit"), 18, true);
    EXPECT_EQ(menu.getFlags(), 0x80372960u | FF_VSCROLLBAR);
    EXPECT_EQ(menu.getTextHeight(), 18);
    EXPECT_EQ(menu.getTopMargin(), 6);
    EXPECT_EQ(menu.getBottomMargin(), 6);
    EXPECT_EQ(menu.getBorderWidth(), 0);
    EXPECT_EQ(menu.getText(77), "Open\nSave\nQuit");

    CXField owner;  // any control can own the combo box line
    owner.setId(42);
    owner.setName("Choice");
    CXField combo;
    combo.initComboBox(&owner, CXTextSpan("first"));
    EXPECT_EQ(combo.getOwner(), &owner);
    EXPECT_EQ(combo.getId(), 42u);
    EXPECT_EQ(combo.getName(), "Choice");
    EXPECT_EQ(combo.getFlags(), 0x136960u);
    EXPECT_EQ(combo.getText(5), "first");
}

}  // namespace

namespace {

// Two texts are in play, card 5's own and the shared one. setFlag just changes which of them is
// looked at, while setting the property swaps them so that the shown text stays. Card and shared
// text go from mine and everyone's to everyone's and mine, then back again.
TEST(Field, TurningSharedTextOnAndOffKeepsShowingTheSameText) {
    CXStack stack;
    CXCard *card = new CXCard;
    card->setId(5);
    stack.addCard(card);
    CXField field;
    field.setOwner(&stack);
    field.setText(5, CXTextSpan("mine"), false);
    field.setFlag(true, FF_SHARED_TEXT);
    field.setText(0, CXTextSpan("everyone's"), false);
    field.setFlag(false, FF_SHARED_TEXT);
    field.open();
    ASSERT_EQ(field.getText(0), "mine");
    const auto setShared = [&](const char *value) {
        CXEvalContext context;
        context.setText(CXTextSpan(value));
        return field.setProperty(0, P_SHAREDTEXT, context, CXTextSpan(), CXTextSpan());
    };
    ASSERT_EQ(setShared("true"), 1);
    EXPECT_EQ(field.getText(0), "mine") << "the shown text becomes the shared text";
    field.setFlag(false, FF_SHARED_TEXT);
    EXPECT_EQ(field.getText(5), "everyone's") << "the card took the old shared text";
    // The flag was off just to look at the card's own text. It must be on again here, or the
    // property would have nothing to turn off.
    field.setFlag(true, FF_SHARED_TEXT);
    ASSERT_EQ(setShared("false"), 1);
    EXPECT_EQ(field.getText(0), "mine") << "still shown, now the card's";
    field.setFlag(true, FF_SHARED_TEXT);
    EXPECT_EQ(field.getText(0), "everyone's");
    field.setFlag(false, FF_SHARED_TEXT);
    field.close();
}

}  // namespace
