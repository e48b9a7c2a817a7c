// The button record: loading and saving the same bytes, the family and
// menu mouse button nibbles, the accelerator key's character set, old
// files, truncation; the per-card hilites, copies and the decorations
// that are undone by what was applied.
#include "CXButton.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGroup.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "../fields/FieldBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lays down the part all the records here begin with: id, name, flags, three words of zero, then
// the rect. The tag byte is left out because load() starts after it; that is why saved bytes are
// compared with TAG_BUTTON put in front. The casts keep the bits of a negative x or y.
Bytes objectRecord(uint32_t id, const char *name, uint32_t flags, int16_t x, int16_t y, uint16_t w, uint16_t h) {
    return u32(id) + str2(name) + u32(flags) + u16(0) + u16(0) + u16(0) + u16(uint16_t(x)) + u16(uint16_t(y)) +
           u16(w) + u16(h);
}

Bytes hiliteRecord(uint32_t cardId, bool on) { return u8(TAG_CARD_HILITE) + u32(cardId) + u8(on ? 1 : 0); }

// A tabbed button with every optional field present.
constexpr uint32_t everyField = 0x800 | 0x2000 | BS_MENU | BF_HAS_HILITE_ICON | BF_HAS_LABEL | BF_HAS_LABEL_WIDTH |
                                BF_HAS_TEXT | BF_HAS_MENU_LINES | BF_SHOW_NAME;
// The flags and the fields have to agree: each BF_HAS_ bit in everyField announces one optional
// field, and the four margins are there because BF_DEFAULT_MARGINS is not set. A field added
// without its bit would shift all that follows it.
const Bytes fullRecord = objectRecord(1010, "Tabs", everyField, 10, 20, 120, 30)
                         + u32(2001)                          // icon
                         + u32(2002)                          // hiliteIcon
                         + str2("Label")                      // label
                         + u16(40)                            // labelWidth
                         + u16(5) + u16(6) + u16(7) + u16(8)  // margins
                         + str2(nullptr)                      // menuName: none
                         + str2("One\nTwo\nThree")            // text
                         + u8(0x72)                           // family 7, menuMouseButton 2
                         + u8(MM_TABBED)                      // menuMode
                         + u16(3)                             // menuHistory (tabbed, with a text)
                         + u16(9)                             // menuLines
                         + str2("Ctrl+T")                     // acceleratorText
                         + u16('t')                           // accelKey
                         + u8(2)                              // accelMods
                         + u8(1)                              // mnemonic
                         + hiliteRecord(1002, true) + hiliteRecord(1003, false);
// A plain button: default margins, nothing optional but the shared byte
// of family and menuMouseButton, and the accelerator key.
Bytes plain(uint8_t familyAndMouse, uint16_t key) {
    // BF_DEFAULT_MARGINS leaves out the four margin words, and menu mode 0 leaves out the
    // menuHistory word. The byte of family and mouse button and the key are the only values that
    // callers vary.
    return objectRecord(1011, "OK", 0x800 | BF_DEFAULT_MARGINS, 0, 0, 60, 20) + u32(0) + str2(nullptr) +
           u8(familyAndMouse) + u8(0) + str2(nullptr) + u16(key) + u8(0) + u8(0);
}
// The byte 0x01 is family 0 in the high nibble and menu mouse button 1 in the low one.
const Bytes plainRecord = plain(0x01, 0);
// Hilite records may follow a button in any number, so load() has to look at the next tag to know
// that they have ended. This byte serves as that tag and must still be unread afterwards.
const Bytes nextTag = u8(4);

// Loads the record and the next record's tag that ends it.
int loadButton(CXButton &button, const Bytes &record, const char *version = "2.3", Bytes *rest = nullptr) {
    // The joined bytes need a name of their own: the stream borrows them, and a temporary would be
    // gone before load() reads it.
    const Bytes bytes = record + nextTag;
    CXStream *s = memoryStream(bytes);
    const int status = button.load(s, version);
    // What is left has to be taken before the stream is closed.
    if (rest) *rest = restOf(s);
    osStreamClose(s);
    return status;
}

// The result begins with the tag byte. Callers that load it again drop that byte with substr(1),
// since load() expects the tag to have been read.
Bytes saved(CXButton &button) {
    return bytesWritten([&](CXStream *s) { return button.save(s); });
}

TEST(ButtonRecord, LoadsAndSavesTheSameBytes) {
    const struct Case {
        const char *label;
        const Bytes &record;
    } cases[] = {{"every field", fullRecord}, {"plain", plainRecord}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXButton button;
        Bytes rest;
        ASSERT_EQ(loadButton(button, c.record, "2.3", &rest), 0);
        EXPECT_EQ(rest, nextTag) << "the next record's tag is left";
        // Comparing the whole output also covers the fields that have no check of their own below,
        // such as the accelerator text and the mnemonic.
        EXPECT_EQ(saved(button), u8(TAG_BUTTON) + c.record);
    }
    CXButton button;
    ASSERT_EQ(loadButton(button, fullRecord), 0);
    EXPECT_EQ(button.getIcon(), 2001u);
    EXPECT_EQ(button.getHiliteIcon(), 2002u);
    EXPECT_EQ(button.getLabel().value_or("none"), "Label");
    EXPECT_EQ(button.getText().value_or("none"), "One\nTwo\nThree");
    EXPECT_FALSE(button.getMenuName().has_value());
    // The shared byte 0x72 splits into family 7 and mouse button 2.
    EXPECT_EQ(button.getFamily(), 7u);
    EXPECT_EQ(button.getMenuMouseButton(), 2u);
    EXPECT_EQ(button.getMenuHistory(), 3u);
    EXPECT_EQ(button.getLeftMargin(), 5);
    EXPECT_EQ(button.getBottomMargin(), 8);
    EXPECT_EQ(button.getAccelKey(), 't');
    // With the shared flag set every card gets the same answer, so it is cleared to see the two
    // loaded records: on for card 1002, off for card 1003.
    button.setFlag(false, BF_SHARED_HILITE);
    EXPECT_TRUE(button.getCardHilite(1002));
    EXPECT_FALSE(button.getCardHilite(1003));
}

// The word has no flag of its own; whether it is there follows from the mode and the text. A
// loader that decided wrongly would read two bytes too many or too few, and the rest of the stream
// would no longer be just the next tag.
TEST(ButtonRecord, MenuHistoryIsStoredOnlyForOptionAndTabbedButtonsWithItems) {
    const struct Case {
        uint8_t mode;
        bool withText;
        bool stored;
    } cases[] = {
        {MM_OPTION, true, true},     {MM_TABBED, true, true},     {MM_OPTION, false, false},
        {MM_PULLDOWN, true, false},  {MM_COMBOBOX, true, false},  {MM_NONE, true, false},
    };
    for (const Case &c : cases) {
        // Mode and text make one number, so a failure names its row: mode times ten, plus 1 with a
        // text.
        SCOPED_TRACE(int(c.mode) * 10 + c.withText);
        const uint32_t flags = 0x800 | BF_DEFAULT_MARGINS | (c.withText ? BF_HAS_TEXT : 0);
        const Bytes record = objectRecord(1, "M", flags, 0, 0, 50, 20) + u32(0) + str2(nullptr) +
                             (c.withText ? str2("a\nb") : Bytes()) + u8(1) + u8(c.mode) +
                             (c.stored ? u16(2) : Bytes()) + str2(nullptr) + u16(0) + u8(0) + u8(0);
        CXButton button;
        Bytes rest;
        ASSERT_EQ(loadButton(button, record, "2.3", &rest), 0);
        EXPECT_EQ(rest, nextTag);
        // Without a stored word the history keeps its starting value of 1. The stored value is 2
        // so that the two can be told apart.
        EXPECT_EQ(button.getMenuHistory(), c.stored ? 2u : 1u);
        EXPECT_EQ(saved(button), u8(TAG_BUTTON) + record);
    }
}

// Family 15 is the largest that fits: 15 << 4 | 3 gives the byte 0xF3. Family 16 would need a
// fifth bit, and 0x10003 would look like a valid 3 if it were cut to 16 bits before the range
// check.
TEST(ButtonRecord, FamilyAndMenuMouseButtonKeepTheirOwnNibbles) {
    const struct Case {
        uint32_t family;
        bool accepted;
    } cases[] = {{0, true}, {1, true}, {15, true}, {16, false}, {255, false}, {0x10003, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        CXButton button;
        ASSERT_EQ(loadButton(button, plain(0x03, 0)), 0);
        EXPECT_EQ(button.setFamily(c.family), c.accepted);
        // A refused family leaves the old one, which is 0 from the byte 0x03, and does not store
        // the low bits of the bad value.
        const uint32_t kept = c.accepted ? c.family : 0;
        EXPECT_EQ(saved(button), u8(TAG_BUTTON) + plain(uint8_t(kept << 4 | 3), 0));
        CXButton again;
        ASSERT_EQ(loadButton(again, saved(button).substr(1)), 0);
        EXPECT_EQ(again.getFamily(), kept);
        EXPECT_EQ(again.getMenuMouseButton(), 3u) << "the family does not leak into the mouse button";
    }
}

// A key code is either a character or a keysym, and only characters have a counterpart in the
// other set. 65474 is 0xFFC2, so a conversion that looked at the low byte alone would take it for
// the character 0xC2.
TEST(ButtonRecord, TheAcceleratorKeyIsConvertedOnlyFromMacintoshFiles) {
    const struct Case {
        bool macFile;
        uint16_t stored;
        uint16_t loaded;
    } cases[] = {
        {false, 0xe9, 0xe9},     // ISO e acute stays
        {true, 0x8e, 0xe9},      // Macintosh e acute becomes ISO
        {true, 'k', 'k'},        // ASCII is the same in both
        {false, 65474, 65474},   // keysyms (f5) are no characters
        {true, 65474, 65474},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        macCharsetInput = c.macFile;
        CXButton button;
        const int status = loadButton(button, plain(0x01, c.stored));
        // The flag is global, so it is put back before the assertion, which leaves the test when
        // it fails and would otherwise let later tests read their files as Macintosh ones.
        macCharsetInput = false;
        ASSERT_EQ(status, 0);
        EXPECT_EQ(button.getAccelKey(), c.loaded);
        // Saved and loaded again from an ISO file, the key stays.
        CXButton again;
        // The flag is off by now, so a key converted on the first load must not be converted a
        // second time.
        ASSERT_EQ(loadButton(again, saved(button).substr(1)), 0);
        EXPECT_EQ(again.getAccelKey(), c.loaded);
    }
}

TEST(ButtonRecord, OldFilesLoseTheirDecorationsAndNamedMenusBecomeMenus) {
    // Every row stores the rect 10,10,60,20. The ring takes 4 pixels from each side, giving
    // 14,14,52,12, and the focus border takes 2, giving 12,12,56,16. The two named rows store
    // equal flags, and yet the pulldown ends without autoArm and traversal while the cascade ends
    // with both.
    const struct Case {
        const char *label;
        uint32_t flags;
        const char *menuName;
        uint8_t mode;
        CXRect rect;
        uint32_t style;
        bool autoArm, traversal, opaque;
    } cases[] = {
        {"default ring", 0x800 | BF_DEFAULT, nullptr, 0, {14, 14, 52, 12}, 0, false, false, false},
        {"focus border", 0x800 | 0x2000, nullptr, 0, {12, 12, 56, 16}, 0, false, true, false},
        {"autoArm keeps its rect", 0x800 | 0x2000 | BF_AUTO_ARM, nullptr, 0, {10, 10, 60, 20}, 0, true, true, true},
        {"named menu", 0x800 | BF_AUTO_ARM, "Edit", MM_PULLDOWN, {10, 10, 60, 20}, BS_MENU, false, false, true},
        {"named cascade", 0x800 | BF_AUTO_ARM, "Sub", MM_CASCADE, {10, 10, 60, 20}, BS_MENU, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes record = objectRecord(1, "B", c.flags | BF_DEFAULT_MARGINS, 10, 10, 60, 20) + u32(0) +
                             str2(c.menuName) + u8(1) + u8(c.mode) + str2(nullptr) + u16(0) + u8(0) + u8(0);
        CXButton button;
        ASSERT_EQ(loadButton(button, record, "2.0"), 0);
        EXPECT_EQ(button.getRect(), c.rect);
        EXPECT_EQ(button.getStyle(), c.style);
        EXPECT_EQ(button.getFlag(BF_AUTO_ARM), c.autoArm);
        EXPECT_EQ(button.getFlag(OF_TRAVERSAL), c.traversal);
        EXPECT_EQ(button.getFlag(OF_OPAQUE), c.opaque);
        // The same bytes are read once more as a newer version, which shows that the rect changes
        // because of the version and not because of the flags.
        CXButton current;
        ASSERT_EQ(loadButton(current, record, "2.3"), 0);
        EXPECT_EQ(current.getRect(), (CXRect{10, 10, 60, 20})) << "newer files are taken as they are";
    }
}

TEST(ButtonRecord, EveryTruncationFails) {
    // A record ends only at the next record's tag.
    const Bytes whole = fullRecord + nextTag;
    // The longest prefix tried is the full record without the tag after it. It has to fail as
    // well, because the loader cannot tell that no further hilite record was coming.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        CXButton button;
        const Bytes prefix = whole.substr(0, length);  // the stream borrows it
        CXStream *stream = memoryStream(prefix);
        EXPECT_NE(button.load(stream, "2.3"), 0);
        osStreamClose(stream);
    }
}

// --- Hilites, copies and decorations

TEST(Button, HilitesArePerCardUnlessShared) {
    // A new button starts with the shared hilite on, so the value put for card 1002 also answers
    // for card 1003.
    CXButton button;
    button.putCardHilite(1002, 1);
    EXPECT_TRUE(button.getCardHilite(1003)) << "a shared hilite serves every card";
    button.setFlag(false, BF_SHARED_HILITE);
    EXPECT_FALSE(button.getCardHilite(1002)) << "each card reads its own record again";
    // The value 2 is the mixed state. A card's record holds only on or off, so it reads back as
    // on.
    button.putCardHilite(1002, 2);
    EXPECT_TRUE(button.getCardHilite(1002)) << "mixed stores true";
    EXPECT_FALSE(button.getCardHilite(1003));

    // Without copying, the record leaves the button's list and belongs to the caller until
    // restoreCardData() gives it back, so it is not deleted here. The copy taken further down
    // stays with the test, which deletes it.
    CXCdata *taken = button.takeCardData(1002, false);
    EXPECT_FALSE(button.getCardHilite(1002)) << "taking without copy detaches the record";
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->getHilite());
    // The new id moves the hilite to another card: once restored, the record answers for 1005.
    taken->setId(1005);
    button.restoreCardData(taken);
    EXPECT_TRUE(button.getCardHilite(1005));
    CXCdata *copy = button.takeCardData(1005, true);
    EXPECT_TRUE(button.getCardHilite(1005)) << "a copy leaves the record";
    delete copy;
}

TEST(Button, CopiesKeepTheirHilitesAndLoseTheRingTheSourceShows) {
    // An open default button has its rect enlarged by the ring. A copy starts closed, so it has to
    // get the rect without the ring; otherwise its own open() would enlarge it a second time.
    CXButton source;
    source.setFlag(false, BF_SHARED_HILITE);
    source.setFlag(true, BF_DEFAULT);
    source.setRect(CXRect{20, 20, 60, 20});
    source.putCardHilite(1002, 1);
    CXButton closedCopy(source);
    EXPECT_EQ(closedCopy.getRect(), (CXRect{20, 20, 60, 20})) << "a closed default button shows no ring";
    source.open();
    ASSERT_TRUE(source.isRingShown());
    CXButton openCopy(source);
    EXPECT_EQ(openCopy.getRect(), (CXRect{20, 20, 60, 20}));
    EXPECT_TRUE(openCopy.getCardHilite(1002));
    EXPECT_FALSE(openCopy.isRingShown());
    source.close();
}

// The ring adds 4 pixels on each side in Motif and 1 in the other look, so 20,20,60,20 becomes
// 16,16,68,28 or 19,19,62,22. If closing went by the look of that moment, a button opened in Motif
// and closed in the other would be left at 17,17,66,26.
TEST(Button, DecorationsAreUndoneByTheAmountApplied) {
    const uint16_t savedLook = lookAndFeel;
    const struct Case {
        uint16_t openLook, closeLook;
        CXRect shown;
    } cases[] = {
        {LF_MOTIF, LF_MOTIF, {16, 16, 68, 28}},
        {LF_MOTIF, 4, {16, 16, 68, 28}},
        {4, LF_MOTIF, {19, 19, 62, 22}},
        {4, 4, {19, 19, 62, 22}},
    };
    const CXRect plain{20, 20, 60, 20};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.openLook * 10 + c.closeLook);
        CXButton button;
        button.setFlag(true, BF_DEFAULT);
        button.setRect(plain);
        lookAndFeel = c.openLook;
        button.open();
        EXPECT_EQ(button.getRect(), c.shown);
        lookAndFeel = c.closeLook;
        // Saved while open and after the look has changed, so save() too has to take off what
        // open() added.
        const Bytes record = saved(button);
        CXButton reloaded;
        ASSERT_EQ(loadButton(reloaded, record.substr(1)), 0);
        EXPECT_EQ(reloaded.getRect(), plain) << "the record holds the undecorated rect";
        button.close();
        EXPECT_EQ(button.getRect(), plain);
    }
    lookAndFeel = savedLook;
}

// setDefault() changes the rect even of a button that is not open, whereas setting the BF_DEFAULT
// flag waits for open(). Each call is made twice because a repeated one must do nothing: growing
// again would give 12,12,76,36.
TEST(Button, SetDefaultGrowsAndShrinksOnce) {
    CXButton button;
    button.setRect(CXRect{20, 20, 60, 20});
    button.setDefault(true);
    button.setDefault(true);
    EXPECT_EQ(button.getRect(), (CXRect{16, 16, 68, 28}));
    button.setDefault(false);
    button.setDefault(false);
    EXPECT_EQ(button.getRect(), (CXRect{20, 20, 60, 20}));
}

TEST(Button, PurgeDropsTheRecordsOfCardsThatNoLongerShowTheButton) {
    CXStack stack;
    CXCard *one = new CXCard;
    one->setId(1002);
    stack.addCard(one);
    CXCard *two = new CXCard;
    two->setId(1003);
    stack.addCard(two);
    CXButton *button = new CXButton;
    button->setId(1010);
    button->setFlag(false, BF_SHARED_HILITE);
    stack.appendControl(button);
    // The stack holds the button, but only the first card places it, so the record put for card
    // 1003 below belongs to a card that does not show it.
    one->appendControl(button, false);
    button->putCardHilite(1002, 1);
    button->putCardHilite(1003, 1);
    button->purgeCardData();
    EXPECT_EQ(listCount(button->getCardHilites()), 1u) << "the record of the card without the button went";
    EXPECT_TRUE(button->getCardHilite(1002));
    button->setFlag(true, BF_SHARED_HILITE);
    button->purgeCardData();
    EXPECT_EQ(listCount(button->getCardHilites()), 0u) << "a shared hilite keeps no card's record";
}

}  // namespace

namespace {

int setTo(CXButton &button, PropertyCode code, const char *value) {
    CXEvalContext context;
    context.setText(CXTextSpan(value));
    return button.setProperty(0, code, context, CXTextSpan(), CXTextSpan());
}

// A card with radio buttons of family 3: two placed on the card, one in a
// group on it, and one of family 4.
struct Families : testing::Test {
    CXStack stack;
    CXCard *card = new CXCard;
    CXGroup *group = new CXGroup;
    // The buttons are made while the fixture's members are being initialised, which works because
    // radio() is static and needs no finished object.
    CXButton *a = radio(1101, 3), *b = radio(1102, 3), *other = radio(1103, 4), *grouped = radio(1104, 3);
    void SetUp() override {
        card->setId(1002);
        stack.addCard(card);
        for (CXButton *button : {a, b, other}) {
            stack.appendControl(button);
            card->appendControl(button, false);
        }
        group->setId(1200);
        stack.appendControl(group);
        card->appendControl(group, false);
        // This button is appended to the group and not to the card, which makes the group its
        // owner although it has the family number of a and b.
        group->appendControl(grouped);
    }
    static CXButton *radio(uint32_t id, uint32_t family) {
        CXButton *button = new CXButton;
        button->setId(id);
        setTo(*button, P_STYLE, "radiobutton");
        button->setFamily(family);
        return button;
    }
    // One digit for each button in the order a, b, other, grouped, as card 1002 sees them.
    std::string lit() {
        std::string out;
        for (CXButton *button : {a, b, other, grouped}) out += button->getCardHilite(1002) ? '1' : '0';
        return out;
    }
};

// The steps build on each other. Once other and grouped are on, lighting a gives 1011: grouped
// stays on despite its family 3, as its owner is the group. Lighting b then puts out only a,
// giving 0111. Turning b off lights no other button in its place.
TEST_F(Families, AHilitedMemberUnhilitesOnlyItsOwnersFamily) {
    const struct Step {
        CXButton *Families::*button;
        const char *value;
        const char *lit;
    } steps[] = {
        {&Families::other, "true", "0010"},
        {&Families::grouped, "true", "0011"},
        {&Families::a, "true", "1011"},
        {&Families::b, "true", "0111"},
        {&Families::b, "false", "0011"},
        {&Families::a, "mixed", "1011"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.value) + " then " + s.lit);
        EXPECT_EQ(setTo(*(this->*s.button), P_HILITE, s.value), 1);
        EXPECT_EQ(lit(), s.lit);
    }
}

}  // namespace
