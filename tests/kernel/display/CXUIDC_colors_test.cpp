// Colours of the display interface: the built-in name table, the colour
// parser in every form, colour lists, colorNames, the colormap property on a
// plain and on a PseudoColor display, picking and the colour setter.
#include "CXColorNames.h"
#include "CXGlobals.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint16_t red, green, blue;
};

// Compares the three components only; pixel and flags are checked separately where they matter.
bool sameRgb(const CXColor &c, Rgb want) {
    return c.red == want.red && c.green == want.green && c.blue == want.blue;
}

std::string rgbText(const CXColor &c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Multiplying by 257 repeats the byte in both halves of the 16 bits: 128 becomes 32896 (0x8080)
// and 255 becomes 65535, so full intensity stays full.
Rgb bytes(uint8_t r, uint8_t g, uint8_t b) {
    return {uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)};
}

// The cast keeps bytes above 127 from reaching tolower as negative values, for which its behaviour
// is undefined.
std::string lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Empty lines are kept, and n line feeds give n + 1 entries: "a\n" yields "a" and "", because the
// loop still runs once when start equals the size. An empty text yields one empty line.
std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// --- The name table

TEST(ColorNameTable, HasEveryEntrySortedWithoutRegardToCase) {
    // A table with fewer rows than its declared size would end in zeroed entries; this pass
    // catches them before the names are used as strings below.
    for (size_t i = 0; i < COLOR_NAME_COUNT; ++i) {
        ASSERT_NE(colorNameTable[i].name, nullptr) << "entry " << i << " missing";
        ASSERT_NE(colorNameTable[i].name[0], '\0') << "entry " << i << " empty";
    }
    EXPECT_STREQ(colorNameTable[0].name, "AliceBlue");
    EXPECT_STREQ(colorNameTable[COLOR_NAME_COUNT - 1].name, "YellowGreen");
    // Neighbours may be equal, since some names occur twice; a strict comparison would fail on
    // those pairs.
    for (size_t i = 1; i < COLOR_NAME_COUNT; ++i)
        EXPECT_LE(lower(colorNameTable[i - 1].name), lower(colorNameTable[i].name))
            << "out of order at " << i;
}

TEST(ColorNameTable, OnlyTheThreeKnownNamesRepeatAndWithDifferentValues) {
    // Maps each lower-case name to the rows holding it, so spellings that differ only in case
    // count as the same name.
    std::map<std::string, std::vector<size_t>> where;
    for (size_t i = 0; i < COLOR_NAME_COUNT; ++i) where[lower(colorNameTable[i].name)].push_back(i);
    std::vector<std::string> repeated;
    // The map iterates in sorted order, so the repeated names come out alphabetically whatever
    // their row numbers.
    for (const auto &[name, indexes] : where) {
        if (indexes.size() < 2) continue;
        repeated.push_back(name);
        ASSERT_EQ(indexes.size(), 2u) << name;
        const CXColorName &a = colorNameTable[indexes[0]];
        const CXColorName &b = colorNameTable[indexes[1]];
        EXPECT_TRUE(a.red != b.red || a.green != b.green || a.blue != b.blue) << name;
    }
    EXPECT_EQ(repeated, (std::vector<std::string>{"antiquewhite4", "beige", "gray0"}));
    // Three names take two rows each, so there are three fewer distinct names than rows.
    EXPECT_EQ(where.size(), COLOR_NAME_COUNT - 3);
}

TEST(ColorNameTable, EveryNameIsFoundInAnyCase) {
    for (const CXColorName &entry : colorNameTable) {
        // The lower-case spelling is tried beside the table's own, so the lookup can't depend on
        // the stored capitals.
        const std::string spelled[] = {entry.name, lower(entry.name)};
        for (const std::string &text : spelled) {
            const CXColorName *found = findColorName(CXTextSpan(text.c_str()));
            ASSERT_NE(found, nullptr) << text;
            // Names are compared rather than row addresses, because a repeated name may be
            // answered by either of its two rows.
            EXPECT_EQ(lower(found->name), lower(entry.name));
        }
    }
}

// The values the engine is known by, and the ones of the repeated names
// that the binary search meets first.
TEST(ColorNameTable, TellingRowsHaveTheEngineValues) {
    // Beige and Gray0 each have two rows with different values, so their expectations here pin
    // down which row the search returns: 245,243,215 rather than 245,245,220, and 0,0,0 rather
    // than 21,5,23. Changing the order of equal names or the way the search halves the table can
    // change the answer.
    const struct {
        const char *name;
        Rgb rgb;
    } cases[] = {
        {"AliceBlue", bytes(239, 247, 255)}, {"AntiqueWhite", bytes(249, 232, 210)},
        {"Beige", bytes(245, 243, 215)},     {"Black", bytes(0, 0, 0)},
        {"Blue", bytes(0, 0, 255)},          {"Gray", bytes(190, 190, 190)},
        {"Gray0", bytes(0, 0, 0)},           {"Gray50", bytes(116, 113, 112)},
        {"Green", bytes(0, 255, 0)},         {"Navy", bytes(0, 0, 128)},
        {"Orange", bytes(248, 122, 23)},     {"Red", bytes(255, 0, 0)},
        {"White", bytes(255, 255, 255)},     {"Yellow", bytes(255, 255, 0)},
        {"YellowGreen", bytes(154, 205, 50)},
    };
    for (const auto &c : cases) {
        CXColor colour;
        ASSERT_TRUE(CXUIDC::parseColorName(CXTextSpan(c.name), colour)) << c.name;
        EXPECT_TRUE(sameRgb(colour, c.rgb)) << c.name << " gave " << rgbText(colour);
        // A parsed colour carries flags 7; the colour list tests below use flags 0 for an entry
        // left unset.
        EXPECT_EQ(colour.flags, 7);
    }
    // The other rows of the repeated telling names are kept in the table.
    bool beige = false, gray0 = false;
    for (const CXColorName &e : colorNameTable) {
        // The |= gathers over all rows, so the position of the matching row doesn't matter.
        beige |= std::string(e.name) == "Beige" && e.red == 245 && e.green == 245 && e.blue == 220;
        gray0 |= std::string(e.name) == "Gray0" && e.red == 21 && e.green == 5 && e.blue == 23;
    }
    EXPECT_TRUE(beige);
    EXPECT_TRUE(gray0);
}

TEST(ColorNameTable, LookupIgnoresBlanksAndCaseButNothingElse) {
    // The text is a std::string because two cases contain a zero byte; a plain C string would end
    // there and turn "red\0blue" into the valid name "red".
    const struct {
        std::string text;
        const char *found; // null: not a name
    } cases[] = {
        {"Light Goldenrod Yellow", "LightGoldenrodYellow"},
        {"lightgoldenrodyellow", "LightGoldenrodYellow"},
        {"LIGHTGOLDENRODYELLOW", "LightGoldenrodYellow"},
        {" navy\tblue\n", "NavyBlue"},
        {"gray 1 0 0", "Gray100"},
        {"", nullptr},
        {"   ", nullptr},
        {"Re", nullptr},
        {"Redd", nullptr},
        {"Light-Blue", nullptr},
        {std::string("red\0", 4), nullptr},
        {std::string("red\0blue", 8), nullptr},
        {"zzz", nullptr},
        {"\xff\xfe", nullptr},
    };
    for (const auto &c : cases) {
        // The span is built from data and size so that an embedded zero byte reaches the lookup as
        // part of the name.
        const CXColorName *entry =
            findColorName(CXTextSpan(c.text.data(), uint32_t(c.text.size())));
        if (!c.found) {
            EXPECT_EQ(entry, nullptr) << "'" << c.text << "'";
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.text;
        EXPECT_STREQ(entry->name, c.found);
    }
}

// --- "#" forms

TEST(ParseColorName, HashFormsWidenEachComponentByRepeatingItsBits) {
    // One to four hex digits per component are widened to 16 bits by repeating them from the top.
    // One digit 1 gives 0x1111, two digits 80 give 0x8080, and three digits abc give 0xABCA: the
    // 12 bits, then their top four again. Filling with zeros instead would make "#f00" darker than
    // "#ffff00000000".
    const struct {
        const char *text;
        Rgb rgb;
    } cases[] = {
        {"#f00", {65535, 0, 0}},
        {"#ff0000", {65535, 0, 0}},
        {"#fff000000", {65535, 0, 0}},
        {"#ffff00000000", {65535, 0, 0}},
        {"#FF8000", {65535, 0x8080, 0}},
        {"#abcabcabc", {0xABCA, 0xABCA, 0xABCA}},
        {"#123", {0x1111, 0x2222, 0x3333}},
        {"#0123456789ab", {0x0123, 0x4567, 0x89AB}},
    };
    for (const auto &c : cases) {
        CXColor colour;
        // A value the parser has no reason to produce, so any write to the pixel shows in the
        // check below.
        colour.pixel = 99;
        ASSERT_TRUE(CXUIDC::parseColorName(CXTextSpan(c.text), colour)) << c.text;
        EXPECT_TRUE(sameRgb(colour, c.rgb)) << c.text << " gave " << rgbText(colour);
        EXPECT_EQ(colour.flags, 7);
        EXPECT_EQ(colour.pixel, 99u) << "the pixel is the display's, not the parser's";
    }
}

TEST(ParseColorName, MalformedHashFormsFail) {
    // The digit count must split evenly into three components of one to four digits, so "#12" and
    // the seven digits of "#ff00000" fail. "#-10" has an acceptable length but a sign, which a
    // general number reader would take; blanks, allowed within names, are refused here too.
    for (const char *text : {"#", "#12", "#ff00gg", "#ff0000 ", "#ff00000", "# ff0000",
                             "#ffff0000000g", "#fffffffffffff", "#-10"}) {
        CXColor colour;
        EXPECT_FALSE(CXUIDC::parseColorName(CXTextSpan(text), colour)) << text;
    }
}

// --- Every form

TEST(ParseColor, NumbersGiveTriplesAndPaletteEntries) {
    // Single numbers fit a palette. For 1 to 215, n - 1 is read as three base-6 digits for red,
    // green and blue, each lowering its component from 255 by 51. Thus 2 gives 255,255,204, and
    // 215 gives 214 = 5*36 + 5*6 + 4, so 0,0,51. Then come ten entries each of red (216 to 225),
    // green, blue and grey, running from 238 down to 17. Numbers below 1 count as white, those
    // above 255 as black.
    const struct {
        const char *text;
        Rgb rgb;
    } cases[] = {
        {"255,128,0", {65535, 32896, 0}},
        {" 10 , 20 , 30 ", bytes(10, 20, 30)},
        {"0x10,0,0", bytes(16, 0, 0)},
        {"1,2,3.0", bytes(1, 2, 3)},
        {"1,2,3,", bytes(1, 2, 3)},
        {"1", bytes(255, 255, 255)},
        {"0", bytes(255, 255, 255)},
        {"-7", bytes(255, 255, 255)},
        {"2", bytes(255, 255, 204)},
        {"7", bytes(255, 204, 255)},
        {"37", bytes(204, 255, 255)},
        {"215", bytes(0, 0, 51)},
        {"216", bytes(238, 0, 0)},
        {"225", bytes(17, 0, 0)},
        {"226", bytes(0, 238, 0)},
        {"236", bytes(0, 0, 238)},
        {"246", bytes(238, 238, 238)},
        {"255", bytes(17, 17, 17)},
        {"256", bytes(0, 0, 0)},
        {"999", bytes(0, 0, 0)},
    };
    for (const auto &c : cases) {
        CXColor colour;
        // Starts with a value so that a parser that merely leaves the name alone is told apart
        // from one that clears it.
        std::string name = "old";
        ASSERT_TRUE(CXUIDC::parseColor(CXTextSpan(c.text), colour, name)) << c.text;
        EXPECT_TRUE(sameRgb(colour, c.rgb)) << c.text << " gave " << rgbText(colour);
        EXPECT_EQ(colour.flags, 7);
        EXPECT_EQ(name, "") << "numbers carry no name";
    }
}

TEST(ParseColor, ComponentsAboveTheByteRangeAreClampedNotWrapped) {
    // Keeping only the low byte would turn 300 into 44, 256 into 0 and -1 into 255. Clamping has
    // to come before the widening by 257, since 256 * 257 no longer fits in 16 bits.
    const struct {
        const char *text;
        Rgb rgb;
    } cases[] = {
        {"300,0,0", bytes(255, 0, 0)},
        {"-1,256,65536", bytes(0, 255, 255)},
        {"2147483647,-2147483648,255", bytes(255, 0, 255)},
    };
    for (const auto &c : cases) {
        CXColor colour;
        std::string name;
        ASSERT_TRUE(CXUIDC::parseColor(CXTextSpan(c.text), colour, name)) << c.text;
        EXPECT_TRUE(sameRgb(colour, c.rgb)) << c.text << " gave " << rgbText(colour);
    }
}

TEST(ParseColor, NamesAndHashFormsKeepTheTextAsWritten) {
    // The name lookup ignores blanks and case, but the name handed back keeps both, so a property
    // reads back exactly what was written.
    for (const char *text : {"Light Goldenrod Yellow", "NAVY", "#FF0000", "#f00"}) {
        CXColor colour;
        std::string name = "previous";
        ASSERT_TRUE(CXUIDC::parseColor(CXTextSpan(text), colour, name)) << text;
        EXPECT_EQ(name, text);
    }
}

TEST(ParseColor, TextThatIsNoColourChangesNeitherColourNorName) {
    // Two or four components, trailing characters and fractions all fail. The last text is too
    // large for a 32-bit integer and is refused, unlike 999, which is a valid number beyond the
    // palette and gives black.
    for (const char *text : {"255,0", "1,2,3,4", "5,abc", "5 6", "1,2,x", "12abc", "1.5", "",
                             "nocolour", "#12", "99999999999"}) {
        CXColor colour;
        // Each field gets its own known value, so a parser that writes some components before
        // noticing the error is caught.
        colour.pixel = 4;
        colour.red = 1;
        colour.green = 2;
        colour.blue = 3;
        colour.flags = 7;
        std::string name = "Tomato";
        EXPECT_FALSE(CXUIDC::parseColor(CXTextSpan(text), colour, name)) << text;
        EXPECT_EQ(rgbText(colour), "1,2,3") << text;
        EXPECT_EQ(colour.pixel, 4u);
        EXPECT_EQ(name, "Tomato") << text;
    }
}

// --- Colour lists

class ColorList : public testing::Test {
protected:
    // Fills every entry with recognisable old values. Afterwards flags 0 with an empty name means
    // the parser cleared the entry, while flags 7 with "was" and its index means it never touched
    // it.
    void SetUp() override {
        for (size_t i = 0; i < 4; ++i) {
            colours[i].pixel = uint32_t(10 + i);
            colours[i].red = colours[i].green = colours[i].blue = uint16_t(i);
            colours[i].flags = 7;
            names[i] = "was" + std::to_string(i);
        }
    }
    // count may be smaller than the arrays, which lets a test look at entries beyond it.
    bool parse(const std::string &text, size_t count = 4) {
        return CXUIDC::parseColorList(CXTextSpan(text.data(), uint32_t(text.size())), colours,
                                      names, count);
    }
    CXColor colours[4];
    std::string names[4];
};

TEST_F(ColorList, EmptyLinesAndMissingLinesLeaveEntriesUnset) {
    ASSERT_TRUE(parse("red\n\n0,0,255"));
    EXPECT_TRUE(sameRgb(colours[0], bytes(255, 0, 0)));
    EXPECT_EQ(colours[0].flags, 7);
    EXPECT_EQ(names[0], "red");
    EXPECT_EQ(colours[1].flags, 0);
    EXPECT_EQ(names[1], "");
    EXPECT_TRUE(sameRgb(colours[2], bytes(0, 0, 255)));
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(colours[3].flags, 0) << "past the last line";
    EXPECT_EQ(names[3], "");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(colours[i].pixel, 10 + i) << "pixels stay";
}

TEST_F(ColorList, LinesPastTheCountAreIgnoredEvenWhenNoColour) {
    // With a count of 2 the third line is never judged, so its bad text does not fail the list,
    // and entry 2 keeps what SetUp gave it.
    ASSERT_TRUE(parse("#00ff00\nnavy\nnot a colour", 2));
    EXPECT_EQ(names[0], "#00ff00");
    EXPECT_EQ(names[1], "navy");
    EXPECT_EQ(names[2], "was2");
    EXPECT_EQ(colours[2].flags, 7);
}

TEST_F(ColorList, AFailingLineChangesNoEntry) {
    // The two good lines come before the bad "1,2", so an implementation that stored each line as
    // it read it would leave entries 0 and 1 changed.
    EXPECT_FALSE(parse("red\nblue\n1,2\nwhite"));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(names[i], "was" + std::to_string(i));
        EXPECT_EQ(colours[i].red, i);
        EXPECT_EQ(colours[i].flags, 7);
    }
}

TEST_F(ColorList, WorksWithoutNamesAndWithAFinalLineFeed) {
    // Passing no names array is allowed. The final line feed leaves an empty third line, so entry
    // 2 is cleared, while entry 3 lies beyond the count of 3 and stays as it was.
    ASSERT_TRUE(CXUIDC::parseColorList(CXTextSpan("white\n1\n"), colours, nullptr, 3));
    EXPECT_TRUE(sameRgb(colours[0], bytes(255, 255, 255)));
    EXPECT_TRUE(sameRgb(colours[1], bytes(255, 255, 255)));
    EXPECT_EQ(colours[2].flags, 0);
    EXPECT_EQ(colours[3].flags, 7) << "past the count";
}

// --- colorNames

TEST(ListColorNames, AllNamesInTableOrderOnePerLine) {
    CXEvalContext context;
    CXUIDC::listColorNames(context);
    const std::vector<std::string> lines = splitLines(std::string(context.text.view()));
    // splitLines would report one more, empty line if the text ended in a line feed, so this
    // equality also proves that there is none.
    ASSERT_EQ(lines.size(), COLOR_NAME_COUNT);
    for (size_t i = 0; i < COLOR_NAME_COUNT; ++i) EXPECT_EQ(lines[i], colorNameTable[i].name);
}

// --- The colormap property

TEST(ColormapProperty, PlainDisplayIsFixedAndRefusesSetting) {
    CXUIDC display;
    CXEvalContext context;
    display.getColormapProperty(context);
    EXPECT_EQ(context.text.view(), "fixed");
    EXPECT_FALSE(display.setColormapProperty(CXTextSpan("red")));
}

// A PseudoColor display of four cells whose colormap holds known values.
class PseudoColorDisplay : public CXUIDC {
public:
    uint16_t getVisualClass() override { return 3; }
    uint16_t getColormapSize() override { return 4; }
    // Works from the pixel of each entry, so the caller must number the cells before asking. Cell
    // 1 gets red 0x1000, which is listed by its high byte as 16; 0x8000 shows as 128 and 0xFFFF as
    // 255.
    void queryColormap(CXColor *colours, uint16_t count) override {
        ++queries;
        for (uint16_t i = 0; i < count; ++i) {
            colours[i].red = uint16_t(colours[i].pixel * 0x1000);
            colours[i].green = 0x8000;
            colours[i].blue = 0xFFFF;
        }
    }
    // Takes copies at the moment of the call, so the tests see what the display would have been
    // sent and not what the cells hold later.
    void storeColors() override {
        ++stores;
        stored.assign(colormapCells.begin(), colormapCells.end());
        uses.assign(cellUseCounts.begin(), cellUseCounts.end());
    }
    int queries = 0;
    int stores = 0;
    std::vector<CXColor> stored;
    std::vector<int16_t> uses;
};

std::string colormapOf(CXUIDC &display) {
    CXEvalContext context;
    display.getColormapProperty(context);
    return std::string(context.text.view());
}

TEST(ColormapProperty, PseudoColorListsEveryCellAndKeepsNames) {
    PseudoColorDisplay display;
    // Unlike the list of colour names, this text ends every line, including the last, with a line
    // feed.
    EXPECT_EQ(colormapOf(display), "0,128,255\n16,128,255\n32,128,255\n48,128,255\n");
    EXPECT_EQ(display.queries, 1);

    // Cell 0 gets a name, cell 1 an empty line, cell 2 numbers and cell 3 no line. Cells 1 and 3
    // are stored with flags 0 but keep their components, which is why they still list as
    // 16,128,255 and 48,128,255 below.
    ASSERT_TRUE(display.setColormapProperty(CXTextSpan("Red\n\n1,2,3")));
    EXPECT_EQ(display.stores, 1);
    ASSERT_EQ(display.stored.size(), 4u);
    EXPECT_TRUE(sameRgb(display.stored[0], bytes(255, 0, 0)));
    EXPECT_EQ(display.stored[1].flags, 0) << "an empty line leaves the cell unset";
    EXPECT_EQ(display.stored[3].flags, 0);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(display.stored[i].pixel, i);
    // Every cell counts as used once after a set, including the two whose colour was left alone.
    EXPECT_EQ(display.uses, (std::vector<int16_t>{1, 1, 1, 1}));
    EXPECT_EQ(colormapOf(display), "Red\n16,128,255\n1,2,3\n48,128,255\n");
    EXPECT_EQ(display.queries, 1) << "the copy is read once";
}

TEST(ColormapProperty, AFailedSetLeavesTheCellsAndStoresNothing) {
    PseudoColorDisplay display;
    ASSERT_TRUE(display.setColormapProperty(CXTextSpan("navy")));
    const std::string before = colormapOf(display);
    // "white" is valid and comes first, so cell 0 would change from navy if the lines were applied
    // one at a time. The store count stays at the 1 from the first set.
    EXPECT_FALSE(display.setColormapProperty(CXTextSpan("white\nno such colour")));
    EXPECT_EQ(display.stores, 1);
    EXPECT_EQ(colormapOf(display), before);
}

// --- Picking

// A display whose every pixel is 42, which it reports as 10,20,30.
class PickDisplay : public CXUIDC {
public:
    // Records each request so that tests can check which drawable and which point were read.
    CXDeviceImage *getImage(CXDrawable drawable, int16_t x, int16_t y, uint16_t width,
                            uint16_t height) override {
        asked.push_back({drawable, x, y, width, height});
        return createImage(8, width, height, true, 42, false, true);
    }
    // Counts the call and then passes the image on to the base class, which still has to dispose
    // of it.
    void destroyImage(CXDeviceImage *image) override {
        ++destroyed;
        CXUIDC::destroyImage(image);
    }
    // Any other pixel is left unanswered, so a pick that read the wrong value can't come out as
    // 10,20,30.
    void queryColor(CXColor &colour) override {
        if (colour.pixel != 42) return;
        colour.red = 10 * 257;
        colour.green = 20 * 257;
        colour.blue = 30 * 257;
    }
    // The allocated pixel 77 differs from the 42 on the screen, so a test can tell a colour that
    // was merely read from one that was allocated.
    uint32_t allocColor(CXColor &colour) override {
        colour.pixel = 77;
        return 77;
    }
    void freeColor(CXColor &colour) override { freed.push_back(colour.pixel); }
    uint16_t queryModifiers() override { return modifiers; }
    CXWindow getRootWindow() override { return 5; }

    struct Request {
        CXDrawable drawable;
        int16_t x, y;
        uint16_t width, height;
    };
    std::vector<Request> asked;
    std::vector<uint32_t> freed;
    int destroyed = 0;
    uint16_t modifiers = 0;
};

TEST(PickScreenColor, PlainDisplayAnswersBlackPixelZero) {
    CXUIDC display;
    CXColor colour;
    // Non-zero start values show that the answer is really written and not just left over.
    colour.pixel = 9;
    colour.red = 9;
    ASSERT_TRUE(display.pickScreenColor(0, 3, 4, &colour));
    EXPECT_EQ(colour.pixel, 0u);
    EXPECT_EQ(rgbText(colour), "0,0,0");
    EXPECT_EQ(colour.flags, 7);
}

TEST(PickScreenColor, IntoARecordTouchesNeitherPenNorBrush) {
    SavedGlobal<CXPaintColor> pen(penColor), brush(brushColor);
    PickDisplay display;
    CXColor colour;
    ASSERT_TRUE(display.pickScreenColor(0, 3, 4, &colour));
    ASSERT_EQ(display.asked.size(), 1u);
    EXPECT_EQ(display.asked[0].drawable, 5u) << "no window: the root";
    EXPECT_EQ(display.asked[0].x, 3);
    EXPECT_EQ(display.asked[0].y, 4);
    EXPECT_EQ(display.asked[0].width, 1);
    EXPECT_EQ(display.destroyed, 1);
    // A pick into a record reports the pixel as read, 42; 77 here would mean that a colour had
    // been allocated for it.
    EXPECT_EQ(colour.pixel, 42u);
    EXPECT_TRUE(sameRgb(colour, bytes(10, 20, 30)));
    EXPECT_TRUE(display.freed.empty());
    EXPECT_EQ(rgbText(penColor.colour), "0,0,0");
}

TEST(PickScreenColor, WithoutARecordReplacesPenOrWithControlTheBrush) {
    SavedGlobal<CXPaintColor> pen(penColor), brush(brushColor);
    penColor.colour.pixel = 3;
    penColor.name = "black";
    brushColor.colour.pixel = 4;
    brushColor.pattern = 8; // a pattern is given back instead of a colour
    PickDisplay display;

    // Without a record the pen takes the colour: its old pixel 3 is given back, the new one is the
    // allocated 77, and the name "black" is cleared because a picked colour has none.
    ASSERT_TRUE(display.pickScreenColor(9, 1, 1, nullptr));
    EXPECT_EQ(display.asked.back().drawable, 9u);
    EXPECT_EQ(display.freed, (std::vector<uint32_t>{3}));
    EXPECT_EQ(penColor.colour.pixel, 77u);
    EXPECT_TRUE(sameRgb(penColor.colour, bytes(10, 20, 30)));
    EXPECT_EQ(penColor.name, "");
    EXPECT_EQ(brushColor.colour.pixel, 4u);

    // From here on the display reports the modifier that sends the pick to the brush instead of
    // the pen.
    display.modifiers = 2;
    ASSERT_TRUE(display.pickScreenColor(9, 1, 1, nullptr));
    // The list still holds only the pen's 3 from the first pick. The brush's pixel 4 must not join
    // it, because the brush was using a pattern.
    EXPECT_EQ(display.freed, (std::vector<uint32_t>{3})) << "the brush's pattern, not a colour";
    EXPECT_EQ(brushColor.pattern, 0u);
    EXPECT_EQ(brushColor.colour.pixel, 77u);
    EXPECT_TRUE(sameRgb(brushColor.colour, bytes(10, 20, 30)));
}

// A display that cannot read the screen.
class BlindDisplay : public CXUIDC {
public:
    CXDeviceImage *getImage(CXDrawable, int16_t, int16_t, uint16_t, uint16_t) override {
        return nullptr;
    }
};

TEST(PickScreenColor, AnUnreadablePixelChangesNothing) {
    SavedGlobal<CXPaintColor> pen(penColor);
    penColor.colour.red = 123;
    BlindDisplay display;
    CXColor colour;
    colour.red = 5;
    // Both forms have to fail without side effects: the record keeps its red of 5, and with no
    // record the pen keeps its 123.
    EXPECT_FALSE(display.pickScreenColor(0, 0, 0, &colour));
    EXPECT_EQ(colour.red, 5);
    EXPECT_FALSE(display.pickScreenColor(0, 0, 0, nullptr));
    EXPECT_EQ(penColor.colour.red, 123);
}

// --- The setter of the global colour properties

class ColorFromText : public ScriptTest {
protected:
    // The base class sets up first, and only then is screen replaced; TearDown undoes the two in
    // the reverse order.
    void SetUp() override {
        ScriptTest::SetUp();
        savedScreen = screen;
        screen = &display;
    }
    void TearDown() override {
        screen = savedScreen;
        ScriptTest::TearDown();
    }
    PickDisplay display;
    CXUIDC *savedScreen = nullptr;
};

TEST_F(ColorFromText, AColourIsAllocatedAndNamed) {
    CXColor colour;
    std::string name = "old";
    CXEvalContext context;
    // The blank in the text is ignored by the lookup yet kept in the name, as the check below
    // expects.
    context.setText(CXTextSpan("Dark Orange"));
    ASSERT_TRUE(colorFromText(colour, name, context, 3, 7));
    EXPECT_EQ(colour.pixel, 77u);
    EXPECT_TRUE(sameRgb(colour, bytes(255, 140, 0)));
    EXPECT_EQ(name, "Dark Orange");

    // A number in the context goes through the palette like its text would: 216 is the first of
    // the reds. The name from the previous call has to be cleared.
    context.setNumber(216);
    ASSERT_TRUE(colorFromText(colour, name, context, 3, 7));
    EXPECT_TRUE(sameRgb(colour, bytes(238, 0, 0)));
    EXPECT_EQ(name, "");
    EXPECT_EQ(logText(exec), "");
}

TEST_F(ColorFromText, NoColourLogsTheErrorAndKeepsTheOldColour) {
    CXColor colour;
    // Allocation would replace this by 77, so the 6 seen afterwards shows that a rejected text
    // never gets as far as the display.
    colour.pixel = 6;
    colour.red = 1;
    std::string name = "Tomato";
    CXEvalContext context;
    context.setText(CXTextSpan("300,1"));
    EXPECT_FALSE(colorFromText(colour, name, context, 3, 7));
    // The log line holds the error number 382, then the 3 and 7 passed to the call, then the
    // offending text, whose own comma makes it look like two more fields.
    EXPECT_EQ(logText(exec), "382,3,7,300,1");
    EXPECT_EQ(colour.pixel, 6u);
    EXPECT_EQ(colour.red, 1);
    EXPECT_EQ(name, "Tomato");
}

} // namespace
