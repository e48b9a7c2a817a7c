// The scrollbar's value model: defaults, clamping of a new value in either
// direction of the range, the properties and their errors, the bar and
// thumb geometry, and the stored record read and written byte for byte,
// with the writer keeping scaled values inside 16 bits and the reader
// refusing to take sizes negative or values that are no numbers.
#include "CXScrollbar.h"

#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXStream.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t PLAIN = 0x00002961; // visible, threeD, opaque, showBorder, traversalOn, horizontal

// Reads a property the way a script would see it, as text. A property that refuses gives "failed",
// which then shows up as a mismatch in the caller's comparison. The result is a copy, since the
// context holding the text ends with this function.
std::string get(CXScrollbar &s, PropertyCode code) {
    CXEvalContext context;
    if (!s.getProperty(0, code, context, CXTextSpan(), false)) return "failed";
    // A getter may leave a number in the context, so it is turned into text before the text is
    // read.
    context.ensureText();
    return std::string(context.text.view());
}

// Hands back setProperty's own answer: 1 when the value was taken, 0 when it was refused. Tests
// that need a value in place check it, the others look at what follows from it.
int set(CXScrollbar &s, PropertyCode code, const char *value) {
    CXEvalContext context;
    context.setText(CXTextSpan(value));
    return s.setProperty(0, code, context, CXTextSpan(), CXTextSpan());
}

// The bytes start with the record's tag, which load() below does not expect: a caller that loads
// them again drops the first byte.
Bytes saved(CXScrollbar &s) {
    WrittenBytes out;
    EXPECT_EQ(s.save(&out.stream), 0);
    return out.bytes();
}

// Loads a record (after its tag) followed by the tag of another record.
int load(CXScrollbar &s, Bytes bytes, const char *version = "2.3") {
    // Has to come before the stream is made: growing the vector can move its bytes, and the stream
    // is opened on their address.
    bytes.push_back(4);
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size())));
    // The status is kept so that the stream is closed whether the load succeeded or failed.
    const int status = s.load(stream, version);
    osStreamClose(stream);
    return status;
}

// The record of a scrollbar 200 x 16 at 10,20 with id 5, without its tag.
StackFixture recordHead(uint32_t flags) {
    StackFixture f;
    f.object(5, "Bar", flags, nullptr, 10, 20, 200, 16);
    return f;
}

}  // namespace

// The property table is both the source of the defaults and the list of what to check, so a row
// added with a default and a getter is tested without a change here.
TEST(ScrollbarValues, ANewScrollbarAnswersTheDefaultsOfItsTable) {
    CXScrollbar s;
    size_t checked = 0;
    for (const CXPropertyRow<CXScrollbar> &row : scrollbarPropertyTable()) {
        if (!row.defaultText || !row.get) continue;
        EXPECT_EQ(get(s, row.code), row.defaultText) << row.name;
        ++checked;
    }
    // Guards against a table whose rows were nearly all skipped, with which the loop would pass
    // having compared next to nothing.
    EXPECT_GE(checked, 9u);
    EXPECT_EQ(s.getRect().width, 20);
    EXPECT_EQ(s.getRect().height, 20);
    EXPECT_TRUE(s.getFlag(OF_TRAVERSAL));
}

// A plain scrollbar's value is where its thumb begins, so it stops a thumb short of the end: 950
// with a thumb of 100 in 0 to 1000 becomes 900, and in 100 to 0 with a thumb of 10, 5 becomes 10.
// Scales and progress bars go to the end itself. A thumb of 80 in a range of 50 is cut to 50,
// which leaves 0 as the one possible value.
TEST(ScrollbarValues, NewValuesClampIntoTheRangeEitherWayItRuns) {
    struct Case {
        const char *what;
        double start, end, thumb;
        uint32_t style;
        double request, expected;
    } cases[] = {
        {"inside", 0, 1000, 100, 0, 400, 400},
        {"below the start", 0, 1000, 100, 0, -5, 0},
        {"the thumb past the end", 0, 1000, 100, 0, 950, 900},
        {"a scale reaches the end", 0, 1000, 100, SF_SCALE, 950, 950},
        {"a scale stops at the end", 0, 1000, 100, SF_SCALE, 1100, 1000},
        {"a progress bar reaches the end", 0, 1000, 100, SF_PROGRESS, 2000, 1000},
        {"reversed: above the start", 100, 0, 10, 0, 200, 100},
        {"reversed: the thumb past the end", 100, 0, 10, 0, 5, 10},
        {"reversed inside", 100, 0, 10, 0, 50, 50},
        {"a thumb larger than the range shrinks to it", 0, 50, 80, 0, 30, 0},
        {"an empty range keeps its start", 7, 7, 0, 0, 30, 7},
        {"a value that is no number keeps the old one", 0, 1000, 100, 0, NAN, 0},
    };
    for (const Case &c : cases) {
        CXScrollbar s;
        s.setFlag(true, c.style);
        // The call takes value, thumb, line and end but no start, so the start follows as a
        // property text. The requested value comes last, when the whole range is known.
        s.setScrollValues(0, c.thumb, 1, c.end);
        char start[32];
        std::snprintf(start, sizeof start, "%g", c.start);
        set(s, P_STARTVALUE, start);
        s.setValue(c.request, "scrollbarDrag");
        EXPECT_DOUBLE_EQ(s.getThumbPosition(), c.expected) << c.what;
    }
}

TEST(ScrollbarValues, PropertiesKeepTheirRulesAndRefuseWhatIsNoNumber) {
    CXScrollbar s;
    EXPECT_EQ(set(s, P_THUMBSIZE, "1000"), 1);
    EXPECT_EQ(get(s, P_PAGEINCREMENT), "1000");
    // Setting the thumb size also sets both increments: the page becomes the thumb, the line a
    // sixteenth of it, 1000 / 16 = 62.5. The property's text below shows this without its
    // fraction.
    EXPECT_DOUBLE_EQ(s.getLineInc(), 62.5);
    EXPECT_EQ(get(s, P_LINEINCREMENT), "62");

    set(s, P_STARTVALUE, "100");
    set(s, P_ENDVALUE, "0");
    set(s, P_LINEINCREMENT, "5");
    // The increment takes the direction of the range: from 100 down to 0, a step forward lowers
    // the value, so 5 is kept as -5.
    EXPECT_EQ(get(s, P_LINEINCREMENT), "-5");
    set(s, P_THUMBPOSITION, "200");
    // In a reversed range the start is the largest value, so 200 is held at 100.
    EXPECT_EQ(get(s, P_THUMBPOSITION), "100");
    EXPECT_TRUE(s.getFlag(SF_RANGE));
    EXPECT_TRUE(s.getFlag(SF_VALUES));

    // Back to the default range drops the texts and the range flag.
    set(s, P_STARTVALUE, "0");
    set(s, P_ENDVALUE, "65535");
    EXPECT_FALSE(s.getFlag(SF_RANGE));
    EXPECT_EQ(get(s, P_ENDVALUE), "65535");

    const struct {
        PropertyCode code;
        const char *value;
    } refused[] = {{P_THUMBPOSITION, "abc"}, {P_THUMBSIZE, "inf"}, {P_LINEINCREMENT, "nan"},
                   {P_STARTVALUE, "x1"},     {P_SHOWVALUE, "maybe"}};
    for (const auto &r : refused) {
        // Being refused is not enough: the earlier value must also survive, so it is read before
        // the attempt and compared after it.
        const std::string before = get(s, r.code);
        EXPECT_EQ(set(s, r.code, r.value), 0) << r.value;
        EXPECT_EQ(get(s, r.code), before) << r.value;
    }

    set(s, P_STYLE, "Progress");
    EXPECT_EQ(get(s, P_STYLE), "progress");
    set(s, P_STYLE, "slider");
    // An unknown style is not an error, unlike the refused values above: it turns the progress bar
    // back into a plain scrollbar.
    EXPECT_EQ(get(s, P_STYLE), "scrollbar");
    set(s, P_NUMBERFORMAT, "0.00");
    set(s, P_THUMBPOSITION, "1.5");
    // The number format shapes the text of the value: 1.5 under "0.00" reads as 1.50.
    EXPECT_EQ(get(s, P_THUMBPOSITION), "1.50");
    EXPECT_EQ(get(s, P_NUMBERFORMAT), "0.00");
}

// A proportional thumb takes its share of the track, 161 * 500 / 1000 = 80 pixels, and a value of
// 500 moves it as far from the track's start: 20 + 80 = 100. The right arrow begins at 180, so a
// value of 900 leaves it at 100 too. The Motif scale's thumb is 30 wide and travels the other 170
// pixels, so half way is 85.
TEST(ScrollbarGeometry, TheThumbFollowsLookStyleAndSettings) {
    struct Case {
        const char *what;
        CXRect rect;
        uint32_t style;
        uint16_t look;
        bool proportional;
        double start, end, thumb, value;
        CXRect expected;
    } cases[] = {
        // Bar 200 x 20 without border: track from 20, 161 long.
        {"proportional half", {0, 0, 200, 20}, 0, LF_MOTIF, true, 0, 1000, 500, 0, {20, 0, 80, 20}},
        {"proportional at the end", {0, 0, 200, 20}, 0, LF_MOTIF, true, 0, 1000, 500, 500, {100, 0, 80, 20}},
        {"a tiny thumb grows to 8", {0, 0, 200, 20}, 0, LF_MOTIF, true, 0, 1000, 10, 500, {97, 0, 8, 20}},
        {"a Macintosh minimum is the thickness", {0, 0, 200, 16}, 0, LF_MACINTOSH, true, 0, 1000, 10, 0,
         {16, 0, 16, 16}},
        {"a value past the end keeps the thumb on the track", {0, 0, 200, 20}, 0, LF_MOTIF, true, 0, 1000, 500, 900,
         {100, 0, 80, 20}},
        {"a value before the start too", {0, 0, 200, 20}, 0, LF_MOTIF, false, 0, 1000, 100, -500, {20, 0, 17, 20}},
        {"the thumb fills a full range", {0, 0, 200, 20}, 0, LF_MOTIF, true, 0, 1000, 1000, 0, {20, 0, 160, 20}},
        {"fixed 17 pixels", {0, 0, 100, 20}, 0, LF_MOTIF, false, 0, 1000, 100, 0, {20, 0, 17, 20}},
        {"too short for a thumb", {0, 0, 60, 20}, 0, LF_MOTIF, false, 0, 1000, 100, 0, {0, 0, 0, 0}},
        {"vertical", {0, 0, 20, 200}, 0, LF_MOTIF, true, 0, 1000, 500, 250, {0, 60, 20, 80}},
        {"reversed range", {0, 0, 200, 20}, 0, LF_MOTIF, true, 1000, 0, 500, 500, {100, 0, 80, 20}},
        {"Motif scale", {0, 0, 200, 20}, SF_SCALE, LF_MOTIF, true, 0, 100, 0, 50, {85, 0, 30, 20}},
        {"Macintosh scale", {0, 0, 200, 20}, SF_SCALE, LF_MACINTOSH, true, 0, 100, 0, 100, {181, 0, 15, 16}},
        {"a Macintosh scale thinner than its thumb", {0, 0, 200, 10}, SF_SCALE, LF_MACINTOSH, true, 0, 100, 0, 0,
         {7, 0, 15, 10}},
        {"a Macintosh scale narrower than its thumb", {0, 0, 20, 16}, SF_SCALE, LF_MACINTOSH, true, 0, 100, 0, 0,
         {7, 0, 13, 16}},
        {"Windows 95 scale", {0, 0, 200, 30}, SF_SCALE, 4, true, 0, 100, 0, 0, {0, 0, 11, 20}},
        {"a scale with an empty range", {0, 0, 200, 20}, SF_SCALE, LF_MOTIF, true, 5, 5, 0, 5, {0, 0, 30, 20}},
    };
    // The look and the proportional setting are globals that the geometry reads, so they are put
    // back for the tests that run after this one. The checks inside the loop do not end the test,
    // so a failing case still reaches the restore.
    const uint16_t savedLook = lookAndFeel;
    const bool savedProportional = proportionalThumbs;
    for (const Case &c : cases) {
        lookAndFeel = c.look;
        proportionalThumbs = c.proportional;
        CXScrollbar s;
        // The expected rects are those of a bar without a border, whose arrows are as long as the
        // bar is thick.
        s.setFlag(false, OF_SHOW_BORDER);
        s.setFlag(true, c.style);
        s.setRect(c.rect);
        s.setScrollValues(c.value, c.thumb, 1, c.end);
        char start[32];
        std::snprintf(start, sizeof start, "%g", c.start);
        set(s, P_STARTVALUE, start);
        const CXRect t = s.getThumbRect(c.value);
        EXPECT_EQ(t, c.expected) << c.what << ": " << t.x << "," << t.y << "," << t.width << "," << t.height;
    }
    lookAndFeel = savedLook;
    proportionalThumbs = savedProportional;
}

// A horizontal bar with its value shown above it in the Motif look leaves
// the text's height free; a change of the font moves the bar at once.
TEST(ScrollbarGeometry, TheBarMakesRoomForTheValueTextAsItsFontChanges) {
    const uint16_t savedLook = lookAndFeel;
    lookAndFeel = LF_MOTIF;
    struct Case {
        PropertyCode code;
        const char *value;
        uint16_t thickness;
    } cases[] = {
        {P_TEXTSIZE, "24", 40 - 32},
        {P_TEXTSIZE, "12", 40 - 16},
        {P_TEXTHEIGHT, "30", 40 - 30},
    };
    for (const Case &c : cases) {
        // Declared before the scrollbar it owns, so it is destroyed after it. Both are new for
        // each case, so that a text height set in one case cannot decide another.
        CXStack stack;
        CXScrollbar s;
        s.setOwner(&stack);
        s.setRect(CXRect{0, 0, 200, 40});
        ASSERT_EQ(set(s, P_SHOWVALUE, "true"), 1);
        ASSERT_EQ(set(s, P_TEXTSIZE, "15"), 1);
        // The font is changed while the scrollbar is open, as the bar has to move without being
        // closed and opened again.
        s.open();
        ASSERT_EQ(s.getBarThickness(), 40 - 20) << "a text of size 15 is 20 pixels high";
        ASSERT_EQ(set(s, c.code, c.value), 1) << c.value;
        EXPECT_EQ(s.getBarThickness(), c.thickness) << c.value;
        // The text's room is at the top, so the bar keeps to the bottom edge: at size 24 the text
        // takes 32 of the 40 pixels, and the bar is 8 thick from y 32.
        EXPECT_EQ(s.getBarRect(), (CXRect{0, int16_t(40 - c.thickness), 200, c.thickness})) << c.value;
        s.close();
    }
    lookAndFeel = savedLook;
}

// The sizes are picked to use up a length that the geometry might divide by. A Motif scale's thumb
// is 30 pixels wide, for example, so a 30-pixel scale leaves it no travel.
TEST(ScrollbarGeometry, BarsTooSmallForWhatTheyShowHaveNoRoomInsteadOfDividingByZero) {
    struct Case {
        const char *what;
        CXRect rect;
        uint32_t style;
    } cases[] = {
        {"width 0 with the value shown", {0, 0, 0, 100}, SF_SHOW_VALUE},
        {"narrower than the label", {0, 0, 12, 100}, SF_SHOW_VALUE},
        {"a 30-pixel scale", {0, 0, 30, 20}, SF_SCALE},
        {"nothing at all", {0, 0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        CXScrollbar s;
        s.setFlag(true, c.style);
        s.setRect(c.rect);
        s.computeBarThickness();
        EXPECT_LE(s.getBarThickness(), c.rect.width) << c.what;
        // A thumb with any area stays on the control.
        const CXRect t = s.getThumbRect(100);
        // A thumb without width or height means there is no room for one, and its position then
        // does not matter.
        EXPECT_TRUE(t.width == 0 || t.height == 0 || rectIsWithin(t, c.rect)) << c.what;
    }
}

// Loading and saving must give back the same bytes, so the scaling has to be exact both ways: a
// stored thumb of 6553 in a range of 1100 is about 109.99 and must come out as 6553 again.
TEST(ScrollbarRecord, RecordsRoundTripByteForByte) {
    struct Case {
        const char *what;
        StackFixture record;
    };
    std::vector<Case> cases;
    // No values stored: the record is the control's.
    cases.push_back({"defaults", recordHead(PLAIN)});
    // Values in the default range, stored as they are.
    {
        StackFixture f = recordHead(PLAIN | SF_VALUES);
        f.u16(1234).u16(8192).u16(512).u16(8192); // position, thumb, line, page
        cases.push_back({"values", f});
    }
    // A range and a number format: the values are scaled into 16 bits.
    {
        StackFixture f = recordHead(PLAIN | SF_VALUES | SF_RANGE | SF_SHOW_VALUE);
        f.u16(32767).u16(6553).u16(655).u16(6553);
        f.str("-100").str("1000"); // startValue, endValue texts
        f.u16(4).u16(2).u16(1);    // width, maximum and minimum decimals
        cases.push_back({"range", f});
    }
    {
        StackFixture f = recordHead(PLAIN | SF_VALUES | SF_RANGE | SF_SCALE);
        // Since 65535 stands for the full range, this position is the end, 10, which a scale may
        // reach, and the page is the whole range.
        f.u16(65535).u16(0).u16(3).u16(65535);
        f.none().str("10"); // the default start, a small end
        f.u16(0).u16(0).u16(0);
        cases.push_back({"scale, default start", f});
    }
    for (const Case &c : cases) {
        CXScrollbar s;
        ASSERT_EQ(load(s, c.record.bytes), 0) << c.what;
        Bytes expected = c.record.bytes;
        // The writer puts the tag 15 in front, while the loaded record began after it.
        expected.insert(expected.begin(), 15);
        EXPECT_EQ(saved(s), expected) << c.what;
    }
}

// Half of the range would be 32767.5 stored units. The fraction is dropped, so 500 comes back as
// about 499.992.
TEST(ScrollbarRecord, TheStoredPositionIsScaledByTheRange) {
    CXScrollbar s;
    set(s, P_ENDVALUE, "1000");
    set(s, P_THUMBSIZE, "100");
    set(s, P_THUMBPOSITION, "500");
    const Bytes bytes = saved(s);
    CXScrollbar back;
    ASSERT_EQ(load(back, Bytes(bytes.begin() + 1, bytes.end())), 0);
    EXPECT_NEAR(back.getThumbPosition(), 1000.0 / 65535.0 * 32767.0, 1e-9);
    // One stored unit is 1000 / 65535, about 0.015, so the tolerance allows for a single unit
    // lost.
    EXPECT_NEAR(back.getThumbSize(), 100, 0.02);
    // The loss happens once: saving the loaded scrollbar gives the same bytes, so repeated saves
    // do not make the value drift.
    EXPECT_EQ(saved(back), bytes);
}

// Sizes beyond the range are kept at the stored maximum instead of wrapping
// around 16 bits, and a reversed range stores positive sizes.
TEST(ScrollbarRecord, ScaledValuesStayWithinSixteenBits) {
    struct Case {
        const char *what;
        const char *start, *end, *line, *page;
        double lineBack, pageBack, thumbBack;
    } cases[] = {
        {"increments larger than the range", "0", "100", "512", "8192", 100, 100, 100},
        {"a reversed range", "100", "0", "5", "20", -5, -20, 100},
    };
    for (const Case &c : cases) {
        CXScrollbar s;
        set(s, P_STARTVALUE, c.start);
        set(s, P_ENDVALUE, c.end);
        set(s, P_LINEINCREMENT, c.line);
        set(s, P_PAGEINCREMENT, c.page);
        const Bytes bytes = saved(s);
        CXScrollbar back;
        ASSERT_EQ(load(back, Bytes(bytes.begin() + 1, bytes.end())), 0) << c.what;
        // One stored unit is the range over 65535.
        const double unit = 100.0 / 65535.0;
        EXPECT_NEAR(back.getLineInc(), c.lineBack, unit) << c.what;
        EXPECT_NEAR(back.getPageInc(), c.pageBack, unit) << c.what;
        EXPECT_NEAR(back.getThumbSize(), c.thumbBack, unit) << c.what;
        EXPECT_GE(back.getThumbSize(), 0) << c.what;
    }
}

TEST(ScrollbarRecord, RangeTextsThatAreNoFiniteNumbersKeepTheDefaults) {
    for (const char *text : {"inf", "nan", "-inf", "abc"}) {
        StackFixture f = recordHead(PLAIN | SF_VALUES | SF_RANGE);
        f.u16(100).u16(10).u16(1).u16(10).str(text).str(text).u16(0).u16(0).u16(0);
        CXScrollbar s;
        // A bad range text does not fail the record: the load succeeds and the default range takes
        // its place.
        ASSERT_EQ(load(s, f.bytes), 0) << text;
        EXPECT_EQ(s.getStartValue(), 0) << text;
        EXPECT_EQ(s.getEndValue(), SCROLLBAR_DEFAULT_END) << text;
        EXPECT_TRUE(std::isfinite(s.getThumbPosition())) << text;
        // Clamping against an end that is no number would spoil the value, so a plain 5 arriving
        // unchanged shows that the range is usable.
        s.setValue(5, "scrollbarDrag");
        EXPECT_EQ(s.getThumbPosition(), 5) << text;
    }
}

TEST(ScrollbarRecord, EveryCutShortRecordFailsWithoutCrashing) {
    // Values and range are both flagged, so that the cuts also fall inside the four numbers, the
    // two texts and the number format.
    StackFixture f = recordHead(PLAIN | SF_VALUES | SF_RANGE);
    f.u16(1).u16(2).u16(3).u16(4).str("5").str("60").u16(1).u16(0).u16(0);
    // Stops one byte before the full length, as the complete record is not a cut one. A new
    // scrollbar per length keeps a partial load from affecting the next.
    for (size_t n = 0; n < f.size(); ++n) {
        CXScrollbar s;
        CXStream *stream = fixtureStream(f, n);
        EXPECT_NE(s.load(stream, "2.3"), 0) << n;
        osStreamClose(stream);
    }
}

// With traversal on, a 2.0 record loses 2 pixels on each side: 10,20 200 x 16 becomes 12,22 196 x
// 12. A shown value takes 4 more on each side, which gives 16,26 188 x 4. The 2.3 record keeps its
// rect although traversal is on, and the 1.3 record keeps its own because traversal is off.
TEST(ScrollbarRecord, OldFilesTakeTheFocusBorderAndValueRoomOffTheRect) {
    struct Case {
        const char *version;
        uint32_t flags;
        CXRect expected;
    } cases[] = {
        {"2.3", PLAIN, {10, 20, 200, 16}},
        {"2.0", PLAIN, {12, 22, 196, 12}},
        {"1.3", PLAIN & ~OF_TRAVERSAL, {10, 20, 200, 16}},
        {"2.0", PLAIN | SF_SHOW_VALUE, {16, 26, 188, 4}},
    };
    for (const Case &c : cases) {
        CXScrollbar s;
        ASSERT_EQ(load(s, recordHead(c.flags).bytes, c.version), 0);
        EXPECT_EQ(s.getRect(), c.expected) << c.version << " " << c.flags;
    }
}
