// What fields answer to the click, found and selected queries: the text at
// a point of the card agrees with where the field draws each character, the
// press of the browse tool makes the click field (forgotten when the field
// closes or goes), and the selection and found ranges with their chunks.
#include "CXClickQueries.h"

#include "../fields/OpenField.h"
#include "CXCodes.h"
#include "CXGlobals.h"
#include "CXTools.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The point formatLoc gives for an offset.
bool locOf(CXField &field, uint32_t offset, int32_t &x, int32_t &y) {
    // The result is true only when both numbers were read. On failure x or y may keep its old
    // value, which is why callers assert before using them. The string formatLoc returns is a
    // temporary that lives until the end of this statement, long enough for sscanf.
    return std::sscanf(field.formatLoc(offset).c_str(), "%d,%d", &x, &y) == 2;
}

// A round trip: formatLoc turns an offset into a point and findRangeAtLoc must turn that point
// back into the same offset. With both mode flags false the answer is a single character, given as
// a half-open range, so offset 7 must come back as 7 to 8.
TEST(FieldRanges, TheCharacterAtEachDrawnPlaceIsThatCharacter) {
    OpenField f("alpha beta\ngamma");
    const std::string text = "alpha beta\ngamma";
    for (uint32_t offset = 0; offset < text.size(); ++offset) {
        // The line end at offset 10 has no drawn character to hit.
        if (text[offset] == '\n') continue;
        SCOPED_TRACE(offset);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(locOf(f.field, offset, x, y));
        uint32_t start = 0, end = 0;
        // x is passed exactly as formatLoc gave it, so the left edge of a character has to count
        // as that character and not as the one before it.
        ASSERT_TRUE(f.field.findRangeAtLoc(x, y + 2, false, false, start, end));
        EXPECT_EQ(start, offset);
        EXPECT_EQ(end, offset + 1);
    }
}

TEST(FieldRanges, WordsLinesAndPointsOutsideTheText) {
    OpenField f("alpha beta\ngamma");
    int32_t x = 0, y = 0;
    const struct Case {
        uint32_t offset;  // where the point is
        bool wholeLine;
        bool wordMode;
        bool hit;
        uint32_t start, end;
    } cases[] = {
        {7, false, true, true, 6, 10},  // inside "beta": the word
        {0, false, true, true, 0, 5},
        {5, false, true, true, 0, 0},   // the space: nothing, at the paragraph start
        {12, false, true, true, 11, 16},
        {7, true, true, true, 0, 11},   // the first line with its line end
        {13, true, false, true, 11, 16}, // the last line has none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        ASSERT_TRUE(locOf(f.field, c.offset, x, y));
        // 99 lies outside the text, so the zeros expected for the space must really have been
        // written by the call.
        uint32_t start = 99, end = 99;
        EXPECT_EQ(f.field.findRangeAtLoc(x, y + 2, c.wholeLine, c.wordMode, start, end), c.hit);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(f.field.getRangeText(start, end), std::string("alpha beta\ngamma").substr(c.start, c.end - c.start));
    }
    // Below the last line nothing is hit.
    ASSERT_TRUE(locOf(f.field, 11, x, y));
    uint32_t start = 0, end = 0;
    // x and y belong to offset 11, the start of the last line, so 60 more pixels land under all
    // the text.
    EXPECT_FALSE(f.field.findRangeAtLoc(x, y + 60, false, true, start, end));
    // A closed field shows no text to hit.
    CXField closed;
    closed.setText(0, CXTextSpan("alpha"), false);
    EXPECT_FALSE(closed.findRangeAtLoc(x, y, false, false, start, end));
}

TEST(FieldRanges, ChunksNameCharactersAndTheLinesARangeTouches) {
    OpenField f("one\ntwo\nthree");
    const struct Case {
        uint32_t start, end;
        const char *chars;
        const char *lines;
    } cases[] = {
        {0, 3, "char 1 to 3", "line 1"},
        {4, 7, "char 5 to 7", "line 2"},
        // The line end belongs to the line before it.
        {4, 8, "char 5 to 8", "line 2"},
        {2, 9, "char 3 to 9", "line 1 to 3"},
        {8, 8, "char 9 to 8", "line 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chars);
        // Taken from the field itself, so the expected texts don't depend on how this field is
        // named.
        const std::string reference = " of " + f.field.getReference();
        EXPECT_EQ(f.field.formatCharChunk(c.start, c.end), c.chars + reference);
        EXPECT_EQ(f.field.formatLineChunk(0, c.start, c.end), c.lines + reference);
    }
}

TEST(FieldRanges, TheSelectionAndItsWholeLines) {
    // Without a selected field at the start, the first getSelectedRange below has to fail.
    SavedGlobal<CXObject *> selected(selectedField, nullptr);
    OpenField f("alpha beta\ngamma delta");
    uint32_t start = 0, end = 0;
    EXPECT_FALSE(f.field.getSelectedRange(false, start, end));
    EXPECT_EQ(f.field.getSelectedText(), "");
    ASSERT_TRUE(f.field.selectRange(6, 14));
    ASSERT_TRUE(f.field.getSelectedRange(false, start, end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 14u);
    EXPECT_EQ(f.field.getSelectedText(), "beta\ngam");
    ASSERT_TRUE(f.field.getSelectedRange(true, start, end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 22u);
    EXPECT_EQ(f.field.formatLineChunk(0, 6, 14), "line 1 to 2 of " + f.field.getReference());
    // Closing must clear the global too, or it would go on naming a field that no longer shows a
    // selection.
    f.field.close();
    EXPECT_EQ(selectedField, nullptr);
    f.field.open();
}

TEST(FieldRanges, TheFoundTextAndItsLine) {
    OpenField f("alpha beta\ngamma delta");
    uint32_t cardId = 0, start = 0, end = 0;
    EXPECT_FALSE(f.field.getFoundRange(false, cardId, start, end));
    // The last argument is a length, not an end: 17 plus 5 gives the range 17 to 22, which is
    // "delta".
    f.field.showFoundText(0, 17, 5);
    // The card id is an output as well, and getCardRangeText needs it together with the range to
    // read the text back.
    ASSERT_TRUE(f.field.getFoundRange(false, cardId, start, end));
    EXPECT_EQ(f.field.getCardRangeText(cardId, start, end), "delta");
    ASSERT_TRUE(f.field.getFoundRange(true, cardId, start, end));
    EXPECT_EQ(f.field.getCardRangeText(cardId, start, end), "gamma delta");
    CXField::forgetFound();
    EXPECT_FALSE(f.field.getFoundRange(false, cardId, start, end));
}

TEST(ClickField, ThePressOfTheBrowseToolMakesItAndItIsForgotten) {
    SavedGlobal<CXObject *> click(clickField, nullptr);
    SavedGlobal<uint32_t> tool(currentTool, uint32_t(T_POINTER));
    {
        // The inner block destroys the field while the test still runs, so the global can be
        // checked for a pointer left behind.
        OpenField f("text");
        f.field.onMouseDown(1);
        EXPECT_EQ(clickField, nullptr) << "the pointer tool edits the field";
        currentTool = T_BROWSE;
        // Button 2 comes before the first button 1 press with this tool, while the global is still
        // null, so a wrongly accepted press would show.
        f.field.onMouseDown(2);
        EXPECT_EQ(clickField, nullptr) << "only button 1 clicks";
        f.field.onMouseDown(1);
        EXPECT_EQ(clickField, &f.field);
        f.field.close();
        EXPECT_EQ(clickField, nullptr);
        f.field.open();
        // The global must be set again here, as close has cleared it; otherwise the check after
        // the block would pass without the destructor doing anything.
        f.field.onMouseDown(1);
        EXPECT_EQ(clickField, &f.field);
    }
    EXPECT_EQ(clickField, nullptr) << "a field that goes is forgotten";
}

TEST(ClickQueries, EveryQueryCodeHasAClass) {
    for (int16_t code : {F_CLICKCHAR, F_CLICKCHARCHUNK, F_CLICKCHUNK, F_CLICKLINE, F_CLICKTEXT, F_CLICKFIELD,
                         F_CLICKH, F_CLICKV, F_CLICKLOC, F_CLICKSTACK, F_FOUNDCHUNK, F_FOUNDFIELD, F_FOUNDLINE,
                         F_FOUNDLOC, F_FOUNDTEXT, F_SELECTEDCHUNK, F_SELECTEDLINE, F_SELECTEDLOC, F_SELECTEDTEXT,
                         F_SELECTEDFIELD, F_SELECTEDBUTTON, F_SELECTEDOBJECT}) {
        CXExpression *query = newClickQuery(code);
        EXPECT_NE(query, nullptr) << code;
        // The caller owns the query. Deleting null is harmless, so a missing class is reported and
        // the loop goes on.
        delete query;
    }
    // A code outside this family gives null rather than some default query.
    EXPECT_EQ(newClickQuery(F_ABS), nullptr);
}

} // namespace
