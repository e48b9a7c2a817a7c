// The HyperCard conversion: the character, style, font and icon tables,
// hand-made stacks that pin down parts, texts, runs and hilites, and every
// real stack of the test data converted and checked against what the reader
// holds.
#include "CXHcConvert.h"

#include "CXAudioClip.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXCdata.h"
#include "CXField.h"
#include "CXGroup.h"
#include "CXHcImporter.h"
#include "CXImage.h"
#include "CXParagraph.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextStyle.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

// The low bits 0x55 are in every result, and each recognised input bit adds one bit of its own:
// 0x0100 adds 0x2, 0x0200 adds 0x100, 0x0400 adds 0x1000 and 0x8000 adds 0x4000, so all four
// together give 0x5157. The bits 0x0800, 0x1000, 0x2000 and 0x4000 add nothing, and 0xFFFF counts
// as no style at all rather than as every bit set.
TEST(HcConvertTables, TextStyles) {
    const struct {
        uint16_t hc, engine;
    } cases[] = {
        {0xFFFF, 0x55}, {0x0000, 0x55},          {0x0100, 0x57},          {0x0200, 0x155},
        {0x0400, 0x1055}, {0x8000, 0x4055},      {0x0800, 0x55},          {0x1000 | 0x2000 | 0x4000, 0x55},
        {0x0100 | 0x0200 | 0x0400 | 0x8000, 0x5157},
    };
    for (const auto &c : cases) EXPECT_EQ(hcTextStyle(c.hc), c.engine) << std::hex << c.hc;
}

// The lookup is case-sensitive: "Monaco" gives courier, while "monaco" matches nothing and falls
// back to helvetica. The empty name and a null pointer take the same fallback, so callers may pass
// on a failed font lookup.
TEST(HcConvertTables, FontNames) {
    const struct {
        const char *mac, *engine;
    } cases[] = {
        {"Courier", "courier"}, {"Monaco", "courier"},     {"Chicago", "helvetica"}, {"Geneva", "helvetica"},
        {"Helvetica", "helvetica"}, {"New York", "times"}, {"Times", "times"},       {"Palatino", "times"},
        {"monaco", "helvetica"}, {"Zapf Dingbats", "helvetica"}, {"", "helvetica"},
    };
    for (const auto &c : cases) EXPECT_STREQ(hcFontName(c.mac), c.engine) << c.mac;
    EXPECT_STREQ(hcFontName(nullptr), "helvetica");
}

// Scripts and texts convert by different rules. A script may grow, since 0xAD becomes the two
// characters <> and 0xB2 and 0xB3 become <= and >=; a text has to keep its length.
TEST(HcConvertTables, TextAndScriptCharacters) {
    // 0x8E is e acute in the Macintosh set, 0xE9 in ISO 8859-1.
    const struct {
        std::string mac, script;
    } cases[] = {
        {"a\rb", "a\nb"},
        {"if x \xAD y", "if x <> y"},
        {"\xB2\xB3\xC2", "<=>=\\"},
        {"caf\x8E\r\xAD", "caf\xE9\n<>"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hcConvertScript(c.mac), c.script) << c.mac;
        // Texts convert one for one, so style-run offsets still fit; the
        // symbols go through the character table like any other byte.
        const std::string text = hcConvertText(c.mac);
        // This length check guards the style runs, whose offsets count bytes of the unconverted
        // text. One byte turned into two would shift every later run.
        EXPECT_EQ(text.size(), c.mac.size()) << c.mac;
        std::string table = c.mac;
        std::replace(table.begin(), table.end(), '\r', '\n');
        // The expected text is built in place from the same character table the conversion relies
        // on, so this checks the line ends and the use of the table, not the table's own entries.
        if (!table.empty()) textMacToIso(table.data(), uint32_t(table.size()));
        EXPECT_EQ(text, table) << c.mac;
    }
}

// The set holds the icons the stack brings itself, and those ids pass through unchanged: 1000
// stays 1000 here, but becomes 344 in the button test, whose stacks have no icons. Zero stays zero
// and means no icon, and ids as far apart as -5 and 31999 all end at 330.
TEST(HcConvertTables, IconIds) {
    const std::unordered_set<int32_t> own = {1000, 4242};
    const struct {
        int32_t hc;
        uint32_t engine;
    } cases[] = {
        {0, 0}, {1000, 1000}, {4242, 4242}, {1001, 344}, {1002, 379}, {1003, 379},
        {1004, 342}, {2002, 361}, {24694, 330}, {31999, 330}, {-5, 330},
    };
    for (const auto &c : cases) EXPECT_EQ(hcMapIconId(own, c.hc), c.engine) << c.hc;
}

// Fresh template objects for the conversion, freed afterwards.
class HcConvertTest : public ScriptTest {
protected:
    // The converted stack goes first, while the templates and the base fixture's state are still
    // in place. Tests that convert in a loop delete it themselves and reset the pointer to null,
    // which makes this delete do nothing.
    void TearDown() override {
        delete converted;
        ScriptTest::TearDown();
    }
    // The fixture owns the result. A second call overwrites the pointer without freeing the
    // earlier stack, so a test must delete that one before it converts again.
    CXStack *convert(CXHcImporter &importer, const std::string &name = "/tmp/Tools.hc") {
        converted = hcConvertStack(importer, name);
        return converted;
    }
    // Copies the ring into a vector in ring order, so that tests can index the cards and compare
    // their order with the importer's.
    static std::vector<CXCard *> cardsOf(CXStack *stack) {
        std::vector<CXCard *> out;
        for (CXCard *c : ringOf(stack->getCards())) out.push_back(c);
        return out;
    }
    // Looks at the stack's own controls and one level down inside groups, where the background
    // parts are. The first object with the id ends the search, so a match of another type gives
    // null, just as an unknown id does.
    template <class T>
    static T *controlById(CXStack *stack, uint32_t id) {
        for (CXObject *o : ringOf(stack->getControls())) {
            if (o->getId() == id) return dynamic_cast<T *>(o);
            if (auto *g = dynamic_cast<CXGroup *>(o))
                for (CXControl *c : ringOf(g->getControls()))
                    if (c->getId() == id) return dynamic_cast<T *>(c);
        }
        return nullptr;
    }
    // The alternative id holds the HyperCard part number, while the object's id is the engine's.
    // The type counts in the match, so a field 1 and a button 1 stay apart. The search runs to the
    // end and the last match wins, so tests give parts of one type different numbers.
    template <class T>
    static T *partOf(CXStack *stack, uint16_t altId) {
        T *found = nullptr;
        auto look = [&](CXObject *o) {
            if (auto *t = dynamic_cast<T *>(o); t && o->getAltId() == altId) found = t;
        };
        for (CXObject *o : ringOf(stack->getControls())) {
            look(o);
            if (auto *g = dynamic_cast<CXGroup *>(o))
                for (CXControl *c : ringOf(g->getControls())) look(c);
        }
        return found;
    }

    // No display: nothing arms the periodic alarm, which has no handler here.
    SavedGlobal<bool> headless{noUiMode, true};
    // Members are initialised in the order of their declaration. These have to come before the
    // unique_ptrs below, which read the globals only after the new templates are in them.
    SavedGlobal<CXStack *> stackTemplate{templateStack, new CXStack};
    SavedGlobal<CXCard *> cardTemplate{templateCard, new CXCard};
    SavedGlobal<CXGroup *> groupTemplate{templateGroup, new CXGroup};
    SavedGlobal<CXButton *> buttonTemplate{templateButton, new CXButton};
    SavedGlobal<CXField *> fieldTemplate{templateField, new CXField};
    SavedGlobal<CXImage *> imageTemplate{templateImage, new CXImage};
    // Takes ownership of the template now in the global. Destruction runs in reverse order, so the
    // templates are freed before the SavedGlobal members go.
    std::unique_ptr<CXStack> ownStack{templateStack};
    std::unique_ptr<CXCard> ownCard{templateCard};
    std::unique_ptr<CXGroup> ownGroup{templateGroup};
    std::unique_ptr<CXButton> ownButton{templateButton};
    std::unique_ptr<CXField> ownField{templateField};
    std::unique_ptr<CXImage> ownImage{templateImage};
    // Null whenever there is nothing for TearDown to free.
    CXStack *converted = nullptr;
};

CXHcpart makePart(uint8_t type, int16_t id, uint16_t flags = 0, uint8_t style = 0) {
    CXHcpart p;
    p.type = type;
    p.id = id;
    // The order is left, top, right, bottom, so the control should end up at x 10, 100 wide and 40
    // high, which the field test checks.
    p.rect = {10, 20, 110, 60};
    p.flags = flags;
    p.style = style;
    p.textFontId = 3;  // Geneva in the standard numbering
    // Text size and line height differ on purpose: the button test tells 12 from 16 to see which
    // of them became the text height.
    p.textSize = 12;
    // This value means no style is given, and converts to the same plain 0x55 as zero does.
    p.textStyle = 0xFFFF;
    p.lineHeight = 16;
    p.name = "part " + std::to_string(id);
    return p;
}

// The cardPart flag decides where the part number is looked up: among the card's own parts when
// true, among its background's when false. The same number can exist in both places.
CXHctext makeText(uint32_t card, int16_t part, bool cardPart, std::string text) {
    CXHctext t;
    t.cardId = card;
    t.partId = part;
    t.cardPart = cardPart;
    t.text = std::move(text);
    return t;
}

// A background 2000 under the cards of the ids given, in that order.
void addCards(CXHcImporter &importer, std::initializer_list<uint32_t> ids) {
    // Only the first call adds the background, so later calls put more cards under the same one,
    // and backgrounds[0] is valid after any call.
    if (importer.backgrounds.empty()) {
        CXHcbkgd bg;
        bg.id = 2000;
        bg.name = "bg";
        importer.backgrounds.push_back(bg);
    }
    for (uint32_t id : ids) {
        CXHccard card;
        card.id = id;
        // The link is by id and not by position; it has to equal the id of the background added
        // above.
        card.backgroundId = 2000;
        card.name = "card " + std::to_string(id);
        importer.cards.push_back(card);
    }
}

TEST_F(HcConvertTest, StackNameFlagsAndCardOrder) {
    CXHcImporter importer;
    importer.cardWidth = 640;
    importer.cardHeight = 480;
    importer.stackScript = "on openStack\r  put 1 \xAD 2\rend openStack";
    // The ids are deliberately out of numerical order. A conversion that sorted its cards by id
    // would fail the order check below.
    addCards(importer, {3003, 3001, 3002});
    importer.cards[1].marked = true;
    importer.cards[2].flags = HC_LAYER_CANT_DELETE | HC_LAYER_DONT_SEARCH;
    CXStack *stack = convert(importer);
    ASSERT_NE(stack, nullptr);
    // The name is the last component of the path given to convert, and the file name stays empty,
    // so the converted stack has no file of its own yet.
    EXPECT_EQ(stack->getName(), "Tools.hc");
    EXPECT_TRUE(stack->getFileName().empty());
    for (uint32_t bit : {SF_DYNAMIC_PATHS, SF_HC_ADDRESSING, SF_HC_STACK}) EXPECT_TRUE(stack->getFlag(bit)) << bit;
    EXPECT_EQ(stack->getScript(), "on openStack\n  put 1 <> 2\nend openStack");
    EXPECT_EQ(stack->getRect().width, 640);
    EXPECT_EQ(stack->getRect().height, 480);
    const std::vector<CXCard *> cards = cardsOf(stack);
    ASSERT_EQ(cards.size(), 3u);
    const uint32_t order[] = {3003, 3001, 3002};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cards[i]->getId(), order[i]);
        // Only the card at index 1 was marked, so this also catches a mark that lands on a
        // neighbour.
        EXPECT_EQ(cards[i]->isMarked(), i == 1);
        // The background is the first reference of each card.
        ASSERT_NE(cards[i]->getObjects(), nullptr);
        EXPECT_EQ(cards[i]->getObjects()->getId(), 2000u);
    }
    EXPECT_EQ(stack->getCurrentCard(), cards[0]);
    EXPECT_TRUE(cards[2]->getFlag(CF_CANT_DELETE));
    EXPECT_TRUE(cards[2]->getFlag(CF_DONT_SEARCH));
    EXPECT_FALSE(cards[0]->getFlag(CF_CANT_DELETE));
    ASSERT_NE(controlById<CXGroup>(stack, 2000), nullptr);
}

// Covers a named sound with the extreme sample values and an unnamed one without samples, which
// still has to become a clip. The clips must come out in the order of the sounds.
TEST_F(HcConvertTest, SoundsBecomeAudioClips) {
    CXHcImporter importer;
    importer.cardWidth = 512;
    importer.cardHeight = 342;
    addCards(importer, {3001});
    const struct {
        int16_t id;
        const char *name;
        uint16_t rate;
        std::vector<int8_t> samples;
    } sounds[] = {
        {-16000, "Boing", 11127, {0, 127, -128, -1, 5}},
        {8000, "", 22254, {}},
    };
    for (const auto &s : sounds) {
        CXHcsnd sound;
        sound.id = s.id;
        sound.name = s.name;
        sound.rate = s.rate;
        sound.samples = s.samples;
        importer.sounds.push_back(sound);
    }
    CXStack *stack = convert(importer);
    ASSERT_NE(stack, nullptr);
    std::vector<CXAudioClip *> clips;
    for (CXObject *o : ringOf(stack->getAudioClips())) clips.push_back(static_cast<CXAudioClip *>(o));
    ASSERT_EQ(clips.size(), std::size(sounds));
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(sounds[i].name);
        EXPECT_EQ(clips[i]->getName(), sounds[i].name);
        EXPECT_EQ(clips[i]->getOwner(), stack);
        EXPECT_EQ(clips[i]->getRate(), sounds[i].rate);
        EXPECT_EQ(clips[i]->getFormat(), 0);
        EXPECT_EQ(clips[i]->getChannels(), 1);
        EXPECT_EQ(clips[i]->getWidth(), 1);
        std::vector<int8_t> samples;
        // The engine stores bytes, and reading them as signed must give back the old values: -128
        // is stored as 0x80. A conversion to unsigned samples centred on 128 would fail here.
        for (uint8_t b : clips[i]->getSamples()) samples.push_back(int8_t(b));
        EXPECT_EQ(samples, sounds[i].samples);
        // Clip ids are new: no card's or background's.
        EXPECT_NE(clips[i]->getId(), 3001u);
        EXPECT_NE(clips[i]->getId(), 2000u);
        EXPECT_NE(clips[i]->getId(), 0u);
    }
    EXPECT_NE(clips[0]->getId(), clips[1]->getId());
    // The conversion empties the importer's sound list, so the importer is not unchanged
    // afterwards. Whoever needs the reader's data later has to copy it first.
    EXPECT_TRUE(importer.sounds.empty());
}

// Each row names bits that must be on and bits that must be off; bits in neither column are not
// checked. Some results depend on both inputs: 0x0040 shows lines in style 1 but not in the
// scrolling style 7. The flag 0x0020 widens the margin from 8 to 14, and 0x0400 removes the fixed
// line height that style 1 has without it.
TEST_F(HcConvertTest, FieldFlagsAndStyles) {
    const struct {
        uint16_t flags;
        uint8_t style;
        uint32_t set, clear;
        int16_t margin;
    } cases[] = {
        {0x0100, 0, FF_LOCK_TEXT | OF_3D, OF_OPAQUE | OF_SHOW_BORDER, 8},
        {0x0400, 1, OF_3D | OF_OPAQUE, FF_FIXED_LINE_HEIGHT, 8},
        {0x0000, 1, FF_FIXED_LINE_HEIGHT, 0, 8},
        {0x0800 | 0x1000 | 0x2000, 2, FF_SHARED_TEXT | FF_DONT_SEARCH | FF_DONT_WRAP | 0x160, 0, 8},
        {0x8000, 4, OF_SHOW_BORDER | OF_OPAQUE | OF_SHADOW, OF_VISIBLE, 8},
        {0x0040, 7, FF_VSCROLLBAR | 0x160, FF_SHOW_LINES, 8},
        {0x0040 | 0x0020, 1, FF_SHOW_LINES, 0, 14},
        {0x0080 | 0x0010, 0, FF_LIST_BEHAVIOR | OF_TRAVERSAL | FF_MULTIPLE_HILITES, 0, 8},
        {0x0200, 3, FF_AUTO_TAB, OF_OPAQUE | OF_SHOW_BORDER, 8},
    };
    for (const auto &c : cases) {
        CXHcImporter importer;
        addCards(importer, {3001});
        importer.cards[0].parts.push_back(makePart(HC_PART_FIELD, 1, c.flags, c.style));
        CXStack *stack = convert(importer);
        auto *field = partOf<CXField>(stack, 1);
        ASSERT_NE(field, nullptr);
        // Comparing with the whole mask demands every listed bit. A plain test for non-zero would
        // pass with just one of them.
        EXPECT_EQ(field->getFlags() & c.set, c.set) << std::hex << c.flags << " style " << int(c.style);
        EXPECT_EQ(field->getFlags() & c.clear, 0u) << std::hex << c.flags << " style " << int(c.style);
        EXPECT_EQ(field->getLeftMargin(), c.margin);
        EXPECT_EQ(field->getBottomMargin(), c.margin);
        // The scrollbar is an object besides its flag, and only style 7 may have one.
        EXPECT_EQ(field->getVScrollbar() != nullptr, c.style == 7);
        EXPECT_EQ(field->getRect().x, 10);
        EXPECT_EQ(field->getRect().width, 100);
        EXPECT_EQ(field->getRect().height, 40);
        // Freed inside the loop because the next convert call would overwrite the pointer.
        delete converted;
        converted = nullptr;
    }
}

// The bits column serves twice: all its bits must be on, and its part under BF_STYLE_MASK must
// equal the button's style exactly. Styles 5 and 6 drop both the icon and the centring: style 5
// with icon 1000 and alignment 1 gives icon 0 and is not centred, while style 0 with the same
// input gives icon 344 and is centred.
TEST_F(HcConvertTest, ButtonStylesAndIcons) {
    const struct {
        uint8_t style;
        int16_t icon;
        uint8_t textAlign;
        uint32_t bits;      // the flag bits the style sets
        uint32_t engineIcon;
        bool centred;
    } cases[] = {
        {0, 1000, 1, 0x107, 344, true},         {1, 0, 0, 0x40000147, 0, false},
        {2, 0, 0xFF, 0xE0000167, 0, false},     {3, 0, 0, 0x40000061, 0, false},
        {4, 0, 0, 0xC00000E7, 0, false},        {5, 1000, 1, 0x103, 0, false},
        {6, 2002, 1, 0x104, 0, false},          {8, 2002, 0, 0xE0000160, 361, false},
        {9, 0, 0, 0xE0000160 | BF_DEFAULT, 0, false}, {10, 5, 0, 0x40000006, 330, false},
    };
    for (const auto &c : cases) {
        CXHcImporter importer;
        addCards(importer, {3001});
        CXHcpart part = makePart(HC_PART_BUTTON, 4, 0x0010, c.style);
        part.iconId = c.icon;
        part.textAlign = c.textAlign;
        importer.cards[0].parts.push_back(part);
        CXStack *stack = convert(importer);
        auto *button = partOf<CXButton>(stack, 4);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getFlags() & c.bits, c.bits) << int(c.style);
        EXPECT_EQ(button->getStyle(), c.bits & BF_STYLE_MASK) << int(c.style);
        EXPECT_EQ(button->getIcon(), c.engineIcon) << int(c.style);
        EXPECT_EQ(button->getFlag(BF_SHOW_ICON), c.engineIcon != 0) << int(c.style);
        EXPECT_EQ(button->getFlag(OF_ALIGN_CENTER), c.centred) << int(c.style);
        // An alignment of 0xFF means right-aligned, which only the style 2 row uses; 1 means
        // centred and 0 sets neither flag.
        EXPECT_EQ(button->getFlag(OF_ALIGN_RIGHT), c.textAlign == 0xFF && c.style != 5 && c.style != 6);
        // With an icon the text height is the part's text size, 12; without one it is the line
        // height, 16.
        EXPECT_EQ(button->getTextHeight(), c.engineIcon ? 12 : 16) << int(c.style);
        delete converted;
        converted = nullptr;
    }
}

// Outlined text has no engine style: it shows white instead.
TEST_F(HcConvertTest, OutlinedTextIsWhite) {
    for (uint8_t type : {HC_PART_FIELD, HC_PART_BUTTON}) {
        // The four values are outline alone, outline with another style, no outline, and no style
        // given. The last has bit 0x0800 set like all the others, but must not count as outlined.
        for (uint16_t style : {uint16_t(0x0800), uint16_t(0x0900), uint16_t(0x0100), uint16_t(0xFFFF)}) {
            CXHcImporter importer;
            addCards(importer, {3001});
            CXHcpart part = makePart(type, 3);
            part.textStyle = style;
            importer.cards[0].parts.push_back(part);
            CXStack *stack = convert(importer);
            // The two arms of the conditional have different pointer types, so one is cast to the
            // common base.
            CXObject *control = type == HC_PART_FIELD ? static_cast<CXObject *>(partOf<CXField>(stack, 3))
                                                      : partOf<CXButton>(stack, 3);
            ASSERT_NE(control, nullptr);
            const bool outlined = style != 0xFFFF && (style & 0x0800);
            // Bit 0 of the mask says whether the control has the first colour of its own. Without
            // an outline it must stay off, so that the control keeps the inherited colour.
            EXPECT_EQ((control->getColorPatternMask() & 1) != 0, outlined) << std::hex << style;
            if (outlined) {
                const CXColor &c = control->getColors()[0];
                // The bitwise and is 65535 only when all three components are, so one comparison
                // checks for full white.
                EXPECT_EQ(c.red & c.green & c.blue, 65535) << std::hex << style;
            }
            delete converted;
            converted = nullptr;
        }
    }
}

TEST_F(HcConvertTest, ButtonHilitesPerCardAndShared) {
    CXHcImporter importer;
    addCards(importer, {2001, 2002});
    // Background button 5 keeps a hilite per card (second flag byte 0x10);
    // background button 6 shares one, hilited by 0x40, and shows its text.
    CXHcpart own = makePart(HC_PART_BUTTON, 5, 0x0010, 0);
    CXHcpart shared = makePart(HC_PART_BUTTON, 6, 0x0040, 0);
    importer.backgrounds[0].parts = {own, shared};
    // For a background button with a hilite per card, the card's text is the hilite state, "1" for
    // on and "0" for off. It must not turn up as the button's text, which is why perCard has none
    // at the end.
    importer.cards[0].contents.push_back(makeText(2001, 5, false, "1"));
    importer.cards[1].contents.push_back(makeText(2002, 5, false, "0"));
    // A text kept by the background itself belongs to no card, hence the card id 0.
    importer.backgrounds[0].contents.push_back(makeText(0, 6, false, "shared\rtext"));
    CXStack *stack = convert(importer);
    auto *perCard = partOf<CXButton>(stack, 5);
    auto *common = partOf<CXButton>(stack, 6);
    ASSERT_TRUE(perCard && common);
    EXPECT_FALSE(perCard->getFlag(BF_SHARED_HILITE));
    EXPECT_TRUE(perCard->getCardHilite(2001));
    EXPECT_FALSE(perCard->getCardHilite(2002));
    EXPECT_TRUE(common->getFlag(BF_SHARED_HILITE));
    // With a shared hilite the answer does not come from a record of the card: no text for this
    // button was given on card 2001.
    EXPECT_TRUE(common->getCardHilite(2001));
    ASSERT_TRUE(common->getText().has_value());
    EXPECT_EQ(*common->getText(), "shared\ntext");
    EXPECT_FALSE(perCard->getText().has_value());
}

// A damaged file can give one card two texts for a background part: the
// last one counts, for field texts and button hilites alike, and every card
// keeps its own record.
TEST_F(HcConvertTest, ACardsSecondTextForAPartReplacesTheFirst) {
    CXHcImporter importer;
    addCards(importer, {2001, 2002});
    importer.backgrounds[0].parts = {makePart(HC_PART_FIELD, 1), makePart(HC_PART_BUTTON, 5, 0x0010, 0)};
    // The contents keep their order, and the repeated texts are appended after these, so "second"
    // and "1" come last. Card 2002 has no text for the button, which leaves it off there.
    importer.cards[0].contents = {makeText(2001, 1, false, "first"), makeText(2001, 5, false, "0")};
    importer.cards[1].contents = {makeText(2002, 1, false, "other")};
    importer.cards[0].contents.push_back(makeText(2001, 1, false, "second"));
    importer.cards[0].contents.push_back(makeText(2001, 5, false, "1"));
    CXStack *stack = convert(importer);
    auto *field = partOf<CXField>(stack, 1);
    auto *button = partOf<CXButton>(stack, 5);
    ASSERT_TRUE(field && button);
    EXPECT_EQ(field->getText(2001), "second");
    EXPECT_EQ(field->getText(2002), "other");
    // Two cards give two records. A replaced text left behind in the list would make it three,
    // even if getText still found the right one.
    EXPECT_EQ(listCount(field->getCardTexts()), 2u);
    EXPECT_TRUE(button->getCardHilite(2001));
    EXPECT_FALSE(button->getCardHilite(2002));
}

// One background field keeps a separate text for each card, while a card field has only its own
// card's. The cardPart flag of each text sends it to the right one.
TEST_F(HcConvertTest, FieldTextsGoToTheirPartsWithStyleRuns) {
    CXHcImporter importer;
    addCards(importer, {3001, 3002});
    importer.backgrounds[0].parts = {makePart(HC_PART_FIELD, 1)};
    importer.cards[0].parts = {makePart(HC_PART_FIELD, 2)};
    importer.cards[0].contents = {makeText(3001, 1, false, "ab\rcd"), makeText(3001, 2, true, "caf\x8E"), makeText(3001, 9, true, "lost")};
    importer.cards[1].contents = {makeText(3002, 1, false, "second")};
    CXStack *stack = convert(importer);
    auto *bgField = partOf<CXField>(stack, 1);
    auto *cardField = partOf<CXField>(stack, 2);
    ASSERT_TRUE(bgField && cardField);
    EXPECT_EQ(bgField->getText(3001), "ab\ncd");
    EXPECT_EQ(bgField->getText(3002), "second");
    EXPECT_EQ(cardField->getText(3001), "caf\xE9");
    // The part id no part has is dropped, and the card's references are the
    // background and the card field.
    EXPECT_EQ(cardsOf(stack)[0]->countReferences(), 2u);
}

// --- The real stacks

std::string testdataDir() {
    // The source directory may lie at either of two depths below the shared data. One known file
    // proves the directory is there; if neither place has it, the empty result makes the tests
    // skip.
    for (const char *up : {"/../shared/testdata/hypercard", "/../../shared/testdata/hypercard"}) {
        std::string dir = std::string(CX_SOURCE_DIR) + up;
        struct stat st;
        if (stat((dir + "/TestBitmap.stack").c_str(), &st) == 0) return dir;
    }
    return std::string();
}

std::vector<std::string> stackFiles(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            // Longer than six characters means there is a name before the suffix, and keeps the
            // subtraction from wrapping on short names.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".stack") == 0) names.push_back(name);
        }
        closedir(d);
    }
    // readdir gives no fixed order; sorting makes each run go through the stacks in the same
    // sequence.
    std::sort(names.begin(), names.end());
    return names;
}

// Each style run's size and font name show at the run's first character.
void checkRuns(const CXHcImporter &importer, CXField &field, uint32_t cardId, const CXHctext &text) {
    // The field's own font is what a run falls back on for anything it does not set itself, so
    // getAttributes needs it as the base.
    const CXTextFont font = field.textFont();
    const size_t length = text.text.size();
    for (size_t r = 0; r < text.styleRuns.size(); ++r) {
        const CXHcStyle *style = importer.lookupStyle(text.styleRuns[r].style);
        const size_t start = text.styleRuns[r].offset;
        // A run has no length of its own: it lasts until the next run's offset, and the last one
        // until the end of the text.
        const size_t end = r + 1 < text.styleRuns.size() ? text.styleRuns[r + 1].offset : length;
        // Skips runs that show on no character: an unknown style, an empty run, one starting past
        // the end, or one starting on a return, which separates paragraphs and lies in none of
        // them.
        if (!style || start >= end || start >= length || text.text[start] == '\r') continue;
        // The paragraph holding the run's start, and the offset in it.
        CXParagraph *p = field.getParagraphs(cardId);
        size_t at = start;
        // Each return before the run moves on one paragraph. In "ab\rcd" a run at 4 passes one
        // return and lands in the second paragraph.
        for (size_t i = 0; i < start; ++i)
            if (text.text[i] == '\r') p = static_cast<CXParagraph *>(p->next());
        // Finds the last return before the run. At 0 the subtraction would wrap round and search
        // the whole text from its end, so 0 is kept as it is.
        const size_t lineStart = text.text.rfind('\r', start == 0 ? 0 : start - 1);
        // Turns the offset in the text into one in the paragraph: in "ab\rcd" the return is at 2,
        // so a run at 4 gives 4 - 2 - 1 = 1, the d. On the first line there is no return and the
        // offset stays as it was.
        if (lineStart != std::string::npos && lineStart < start) at = start - lineStart - 1;
        CXRangeAttributes got;
        p->getAttributes(uint32_t(at), uint32_t(at + 1), font, got);
        SCOPED_TRACE("run at " + std::to_string(start));
        // A size or font of -1 and a style of 0xFFFF mean that the run leaves that attribute
        // alone, so there is nothing to compare.
        if (style->size != -1) {
            EXPECT_EQ(got.size, style->size);
        }
        if (style->fontId != -1 && importer.fontName(style->fontId)) {
            EXPECT_EQ(got.fontName, hcFontName(importer.fontName(style->fontId)));
        }
        if (style->style != 0xFFFF) {
            EXPECT_EQ(got.style, hcTextStyle(style->style));
        }
    }
}

// Every real stack converts: the cards in the reader's order with their
// parts, each field holding on each card what the reader read for it.
TEST_F(HcConvertTest, RealStacksConvertPartForPart) {
    const std::string dir = testdataDir();
    if (dir.empty()) GTEST_SKIP() << "the HyperCard test stacks are not there";
    const std::vector<std::string> files = stackFiles(dir);
    // Without a minimum, an empty or unreadable directory would let the test pass with nothing
    // converted.
    ASSERT_GE(files.size(), 22u);
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        CXStream *stream = osStreamOpen((dir + "/" + file).c_str(), "r");
        ASSERT_NE(stream, nullptr);
        CXHcImporter importer;
        ASSERT_EQ(importer.readFile(stream), 0) << importer.error();
        osStreamClose(stream);
        // The conversion may take data out of the importer, so every later comparison uses this
        // copy made beforehand.
        const CXHcImporter copy = importer;
        CXStack *stack = convert(importer, dir + "/" + file);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->getName(), file);
        const std::vector<CXCard *> cards = cardsOf(stack);
        ASSERT_EQ(cards.size(), copy.cards.size());
        for (size_t i = 0; i < cards.size(); ++i) {
            const CXHccard &from = copy.cards[i];
            EXPECT_EQ(cards[i]->getId(), from.id);
            EXPECT_EQ(cards[i]->getName(), from.name);
            // One reference for the background, one for the card's picture if it has one, and one
            // for each part: a card with a picture and three parts has five.
            const unsigned expected = 1 + (from.bitmapId != 0) + unsigned(from.parts.size());
            EXPECT_EQ(cards[i]->countReferences(), expected) << from.id;
            for (const CXHctext &text : from.contents) {
                const CXHcbkgd *bg = copy.findBackground(from.backgroundId);
                const CXHcpart *part = text.cardPart ? from.findPart(text.partId)
                                                     : bg ? bg->findPart(text.partId) : nullptr;
                // Button texts are left out, since a button can hold them as hilites, and so are
                // texts whose part number no part has.
                if (!part || !part->isField()) continue;
                // Card parts and background parts may share an id: the
                // card's are found through the card's references.
                CXField *field = nullptr;
                if (text.cardPart) {
                    for (CXObjptr *r : ringOf(cards[i]->getObjects()))
                        if (auto *f = dynamic_cast<CXField *>(r->getObject()); f && f->getAltId() == uint16_t(part->id))
                            field = f;
                } else if (CXGroup *g = controlById<CXGroup>(stack, from.backgroundId)) {
                    for (CXControl *c : ringOf(g->getControls()))
                        if (auto *f = dynamic_cast<CXField *>(c); f && f->getAltId() == uint16_t(part->id)) field = f;
                }
                ASSERT_NE(field, nullptr) << "part " << part->id;
                // A shared field has one text for all cards, so the card's own text is not what it
                // shows.
                if (field->getFlag(FF_SHARED_TEXT)) continue;
                EXPECT_EQ(field->getText(from.id), hcConvertText(text.text)) << "part " << part->id;
                checkRuns(copy, *field, from.id, text);
            }
        }
        for (const CXHcbkgd &bg : copy.backgrounds) {
            auto *group = controlById<CXGroup>(stack, bg.id);
            ASSERT_NE(group, nullptr) << bg.id;
            // The group holds the background's parts and, if there is one, its picture as one more
            // child.
            EXPECT_EQ(group->countChildren(), bg.parts.size() + (bg.bitmapId != 0 ? 1 : 0)) << bg.id;
        }
        delete converted;
        converted = nullptr;
    }
}

// TestBitmap's pictures as stored images: black where the picture is black,
// white where only the mask shows, transparent elsewhere; the background
// hides its picture as its flags say.
TEST_F(HcConvertTest, PicturesKeepEveryPixel) {
    const std::string dir = testdataDir();
    if (dir.empty()) GTEST_SKIP() << "the HyperCard test stacks are not there";
    CXStream *stream = osStreamOpen((dir + "/TestBitmap.stack").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    CXHcImporter importer;
    ASSERT_EQ(importer.readFile(stream), 0) << importer.error();
    osStreamClose(stream);
    // The reader's own decoding of every picture, to compare against.
    std::vector<CXHcbmap> pictures = importer.bitmaps;
    // The pictures are decoded into separate copies before the conversion runs, so nothing it does
    // to the importer can affect the expected pixels.
    for (CXHcbmap &b : pictures) importer.decodeBitmap(b);
    CXStack *stack = convert(importer);
    ASSERT_EQ(pictures.size(), 2u);
    for (const CXHcbmap &b : pictures) {
        SCOPED_TRACE(b.id);
        // The image keeps the bitmap's id, which is how each picture is found again.
        auto *image = controlById<CXImage>(stack, uint32_t(b.id));
        ASSERT_NE(image, nullptr);
        const CXRect r = image->getRect();
        CXWordImage indices;
        ASSERT_TRUE(image->decodeIndices(indices));
        const CXBitmap shown = image->decodeMask();
        ASSERT_EQ(indices.width, r.width);
        ASSERT_EQ(indices.height, r.height);
        const bool masked = !b.mask.empty();
        long black = 0, white = 0, differing = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                // The loop counts from the image's corner, but the reader's bitmap has its own
                // origin. Adding r.x gives the position on the card, and subtracting the left edge
                // gives the column in the bitmap: with r.x 10, a left edge of 8 and x 3, column 5.
                const bool isBlack = b.image.pixel(x + r.x - b.imageRect.left, y + r.y - b.imageRect.top);
                // Picture and mask have separate rectangles, so the mask needs its own offsets. A
                // black pixel shows even where the mask does not cover it.
                const bool isShown = isBlack || (masked && b.mask.pixel(x + r.x - b.maskRect.left, y + r.y - b.maskRect.top));
                const bool gotShown = shown.get(uint32_t(x), uint32_t(y));
                const bool gotBlack = gotShown && indices.at(uint32_t(x), uint32_t(y)) == 0;
                // Adds at most one for each pixel, so a bad picture gives one failure with a count
                // instead of thousands of messages.
                differing += gotShown != isShown || gotBlack != isBlack;
                black += isBlack;
                white += isShown && !isBlack;
            }
        EXPECT_EQ(differing, 0);
        // Rules out a match between two blank images.
        EXPECT_GT(black, 0);
        // White pixels must appear exactly when there is a mask; without one, every pixel is black
        // or transparent.
        EXPECT_EQ(white > 0, masked);
        // Index 0 is black and, with a mask, index 1 white.
        ASSERT_EQ(image->getColorCount(), masked ? 2 : 1);
        const CXColor *colors = image->getColors();
        EXPECT_EQ(colors[0].red | colors[0].green | colors[0].blue, 0);
        if (masked) {
            EXPECT_EQ(colors[1].red & colors[1].green & colors[1].blue, 65535);
        }
        // The background (flags 0x20) hides its picture; the card shows its.
        EXPECT_EQ(image->getFlag(OF_VISIBLE), b.id != 3920);
    }
}

// The stack reader's hand-off: a raw stack takes its file's name, a
// MacBinary one the Macintosh name inside it; a file that is neither gives
// no stack.
TEST_F(HcConvertTest, HandOffNamesTheStack) {
    const std::string dir = testdataDir();
    if (dir.empty()) GTEST_SKIP() << "the HyperCard test stacks are not there";
    std::string raw;
    {
        CXStream *stream = osStreamOpen((dir + "/TestContents.stack").c_str(), "r");
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(streamReadToEnd(stream, raw), IO_NORMAL);
        osStreamClose(stream);
    }
    // MacBinary: a 128-byte header (name, type STAK, fork lengths), the data
    // fork padded to 128 bytes.
    std::string wrapped(128, '\0');
    const std::string macName = "Home Stack";
    // The header keeps the name's length in byte 1 and the name itself from byte 2 on. The type
    // and creator, four characters each, start at byte 65.
    wrapped[1] = char(macName.size());
    wrapped.replace(2, macName.size(), macName);
    wrapped.replace(65, 8, "STAKWILD");
    const uint32_t length = uint32_t(raw.size());
    // The data fork length is stored at bytes 83 to 86 with the highest byte first: 0x00012A00
    // becomes 00 01 2A 00.
    for (int i = 0; i < 4; ++i) wrapped[size_t(83 + i)] = char(length >> (24 - 8 * i));
    wrapped += raw;
    // Rounds up to the next multiple of 128: 128 header bytes and 300 data bytes make 428, which
    // grows to 512. A size that is already a multiple stays.
    wrapped.resize((wrapped.size() + 127) / 128 * 128, '\0');
    const struct {
        std::string bytes, path, name;
        int status;
    } cases[] = {
        {raw, "/tmp/stacks/Tools.hc", "Tools.hc", 0},
        {wrapped, "/tmp/stacks/home.bin", "Home Stack", 0},
        {"not a stack at all, just some text that is long enough", "/tmp/x.txt", "", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        CXStream *stream = osStreamOpenMemory(CXTextSpan(c.bytes.data(), uint32_t(c.bytes.size())));
        CXStack *stack = nullptr;
        // The stack comes back through the last argument and the result is a status. On status 2
        // the pointer has to be still null, so there is nothing to free.
        EXPECT_EQ(hcImportStack(stream, c.path.c_str(), stack), c.status);
        osStreamClose(stream);
        if (c.status != 0) {
            EXPECT_EQ(stack, nullptr);
            continue;
        }
        ASSERT_NE(stack, nullptr);
        // From here on the fixture owns the stack, as it does after convert.
        converted = stack;
        EXPECT_EQ(stack->getName(), c.name);
        EXPECT_TRUE(stack->getFileName().empty());
        // Both forms hold the same data, so both must give the same two cards; for the wrapped one
        // this shows that the header was skipped.
        EXPECT_EQ(cardsOf(stack).size(), 2u);
        delete converted;
        converted = nullptr;
    }
}

}  // namespace
