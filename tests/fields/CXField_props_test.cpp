// What an open field does that scripts cannot reach without a display:
// hilited lines of lists and of a selection, page heights, the formatted
// text and height, the layout changes of properties, and ranges of the
// shown text selected, deleted and pasted over.
#include "CXField.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "OpenField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FieldProperties, ListFieldsHiliteTheLinesGiven) {
    OpenField f("a\nb\nc\nd");
    const struct Case {
        const char *set;
        const char *get;
        bool accepted;
    } cases[] = {
        {"2,4", "2,4", true}, {"3", "3", true}, {"", "", true},
        {"1,9", "1", true},   // no line 9: nothing to hilite there
        {"1,x", "1", false},  // refused, the old hilites stay
    };
    ASSERT_EQ(f.set(P_HILITEDLINES, "2"), 1);
    EXPECT_EQ(f.get(P_HILITEDLINES), "") << "not a list field";
    f.set(P_LISTBEHAVIOR, "true");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        ++errorSuppressCount;
        EXPECT_EQ(f.set(P_HILITEDLINES, c.set), c.accepted ? 1 : 0);
        --errorSuppressCount;
        EXPECT_EQ(f.get(P_HILITEDLINES), c.get);
    }
    EXPECT_EQ(f.get(P_DONTWRAP), "false");
    f.set(P_HILITEDLINES, "2,3");
    f.set(P_LISTBEHAVIOR, "false");
    f.set(P_LISTBEHAVIOR, "true");
    EXPECT_EQ(f.get(P_HILITEDLINES), "") << "a change of listBehavior clears the hilites";
}

TEST(FieldProperties, LayoutFollowsTheWidthTheIndentAndDontWrap) {
    // Content 112 (a border of 2), lines of 96 between the margins; 89
    // characters in words of 9.
    const std::string words = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg hhhhhhhhh iiiiiiiii";
    OpenField f(words.c_str());
    EXPECT_EQ(f.get(P_FORMATTEDTEXT), words);
    EXPECT_EQ(f.get(P_PAGEHEIGHTS), "20");
    // The first line is 76 wide: seven words and their space.
    f.set(P_FIRSTINDENT, "20");
    EXPECT_EQ(f.get(P_FORMATTEDTEXT),
              "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg\nhhhhhhhhh iiiiiiiii");
    EXPECT_EQ(f.get(P_PAGEHEIGHTS), "40");
    // Content 62: a first line of 26 and lines of 46.
    f.set(P_WIDTH, "66");
    EXPECT_EQ(f.get(P_FORMATTEDTEXT),
              "aaaaaaaaa bbbbbbbbb\nccccccccc ddddddddd eeeeeeeee fffffffff\nggggggggg hhhhhhhhh iiiiiiiii");
    f.set(P_DONTWRAP, "true");
    EXPECT_EQ(f.get(P_FORMATTEDTEXT), words);
    EXPECT_EQ(f.get(P_FORMATTEDWIDTH), std::to_string(8 + 89 + 66 + 8 - 62 - 2));
}

TEST(FieldProperties, PagesHoldWholeLines) {
    OpenField f("1\n2\n3\n4\n5\n6\n7");
    // Content height 100 less margins 16: four lines of 20 a page.
    EXPECT_EQ(f.get(P_PAGEHEIGHTS), "80,60");
    EXPECT_EQ(f.get(P_FORMATTEDHEIGHT), std::to_string(8 + 100 + 7 * 20 + 8 - 96 - 6));
    f.field.close();
    EXPECT_EQ(f.get(P_FORMATTEDHEIGHT), "0") << "closed";
    EXPECT_EQ(f.get(P_PAGEHEIGHTS), "");
    f.field.open();
}

}  // namespace

namespace {

TEST(FieldRanges, RangesOfTheShownText) {
    OpenField f("one\ntwo\nthree");
    EXPECT_EQ(f.field.getTextSize(), 14u);
    const struct Case {
        uint32_t start, end;
        const char *text;
    } cases[] = {
        {0, 3, "one"}, {0, 4, "one\n"}, {2, 6, "e\ntw"}, {4, 13, "two\nthree"}, {8, 99, "three"}, {5, 5, ""}, {6, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        EXPECT_EQ(f.field.getRangeText(c.start, c.end), c.text);
    }
}

TEST(FieldRanges, SelectingDeletingAndPasting) {
    OpenField f("one\ntwo\nthree");
    selectedField = nullptr;
    uint32_t start = 0, end = 0;
    EXPECT_FALSE(f.field.getSelectionRange(start, end)) << "not the selected field";
    ASSERT_TRUE(f.field.selectRange(2, 6));
    EXPECT_EQ(selectedField, &f.field);
    ASSERT_TRUE(f.field.getSelectionRange(start, end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 6u);
    f.field.pasteText(CXTextSpan("NE TW"));
    EXPECT_EQ(f.field.getText(0), "onNE TWo\nthree");
    EXPECT_FALSE(f.field.deleteSelection(false)) << "the paste left nothing selected";
    EXPECT_TRUE(f.field.deleteSelection(true));
    f.field.selectRange(8, 9);  // the line end: the lines join
    EXPECT_TRUE(f.field.deleteSelection(false));
    EXPECT_EQ(f.field.getText(0), "onNE TWothree");
    // The offset past the end never reaches round to the first line.
    f.field.selectRange(10, 500);
    f.field.pasteText(CXTextSpan("!"));
    EXPECT_EQ(f.field.getText(0), "onNE TWoth!");
    selectedField = nullptr;
}

TEST(FieldRanges, TheFirstHilitedLineOfAList) {
    OpenField f("a\nb\nc");
    EXPECT_EQ(f.field.getHilitedLine(), 3u) << "none hilited: the number of lines";
    f.set(P_LISTBEHAVIOR, "true");
    f.set(P_HILITEDLINES, "2,3");
    EXPECT_EQ(f.field.getHilitedLine(), 2u);
    f.field.selectRange(0, 1);
    EXPECT_EQ(f.get(P_HILITEDLINES), "1") << "selecting in a list hilites the lines";
    selectedField = nullptr;
}

}  // namespace

namespace {

// A ring of paragraphs with one shifted run, as the clipboard keeps them.
CXParagraph *clipOf(const std::vector<std::string> &lines) {
    CXParagraph *ring = nullptr;
    for (const std::string &line : lines) {
        CXParagraph *p = new CXParagraph;
        p->setText(CXTextSpan(line.data(), uint32_t(line.size())));
        listAppend(ring, p);
    }
    CXTextAttribute shift{P_TEXTSHIFT, CXTextSpan(), 0, nullptr, CXTextSpan(), 4};
    ring->setAttribute(0, 1, shift, CXTextFont());
    return ring;
}

TEST(FieldRanges, PastingParagraphsKeepsTheirStylesAndTheClipboardsRing) {
    const struct Case {
        uint32_t selStart, selEnd;
        std::vector<std::string> clip;
        const char *after;
        uint32_t caret;
    } cases[] = {
        {2, 2, {"XY"}, "abXYcd\nef", 4},
        {2, 4, {"1", "2"}, "ab1\n2\nef", 5},
        {0, 0, {"one", "two", "three"}, "one\ntwo\nthreeabcd\nef", 13},
        {9, 9, {"!"}, "abcd\nef!", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        OpenField f("abcd\nef");
        CXParagraph *clip = clipOf(c.clip);
        f.field.selectRange(c.selStart, c.selEnd);
        f.field.pasteParagraphs(clip);
        EXPECT_EQ(f.field.getText(0), c.after);
        uint32_t start = 0, end = 0;
        f.field.getSelectionRange(start, end);
        EXPECT_EQ(start, c.caret);
        // The clipboard keeps its own paragraphs.
        EXPECT_EQ(std::string(clip->getText()), c.clip[0]);
        destroyList(clip);
        // The first pasted character kept its shift.
        CXEvalContext context;
        const uint32_t at = c.selStart > 7 ? 7 : c.selStart;
        ASSERT_EQ(f.field.getRangeProperty(0, P_TEXTSHIFT, context, false, at, at + 1), 1);
        context.ensureText();
        EXPECT_EQ(std::string(context.text.view()), "4");
        selectedField = nullptr;
    }
}

}  // namespace
