// The search of a field's text by find mode, from a starting offset, and
// the found text scrolled into view.
#include "CXField.h"

#include "FieldEditWorld.h"

#include "CXEvalContext.h"
#include "CXPropertyCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FindCase {
    const char *text;
    uint16_t mode;  // 1 normal, 2 whole, 3 words, 4 chars, 5 string
    const char *pattern;
    uint32_t from;
    bool caseSensitive;
    int start;  // -1: not found
    uint32_t length;
};

}  // namespace

TEST(FieldFind, MatchesQualifyByModeAndTheSearchGoesOnFromAnOffset) {
    const FindCase cases[] = {
        // normal: the match starts a word and the found text is that word.
        {"the cathedral", 1, "cat", 0, false, 4, 9},
        {"concat cats", 1, "cat", 0, false, 7, 4},
        {"concat", 1, "cat", 0, false, -1, 0},
        // whole and words: the match stands between white space.
        {"cats cat", 2, "cat", 0, false, 5, 3},
        {"cats cat", 3, "cat", 0, false, 5, 3},
        {"a big dog\tbig", 2, "big dog", 0, false, 2, 7},
        {"bigger", 2, "big", 0, false, -1, 0},
        // chars and string: anywhere.
        {"concat", 4, "cat", 0, false, 3, 3},
        {"concat", 5, "CAT", 0, false, 3, 3},
        {"concat", 5, "CAT", 0, true, -1, 0},
        // Later paragraphs count the line end of those before.
        {"one\ntwo cat", 1, "cat", 0, false, 8, 3},
        {"cat\ncat", 1, "cat", 1, false, 4, 3},
        // From inside a paragraph: the rest of it, then the next ones; no wrap.
        {"cat cat", 1, "cat", 1, false, 4, 3},
        {"cat", 1, "cat", 1, false, -1, 0},
        {"cat", 1, "cat", 99, false, -1, 0},
        {"", 1, "x", 0, false, -1, 0},
        {"abc", 5, "", 0, false, -1, 0},
    };
    for (const FindCase &c : cases) {
        CXField field;
        field.setText(1, CXTextSpan(c.text), false);
        uint32_t start = 0, length = 0;
        const bool found = field.find(1, c.mode, CXTextSpan(c.pattern), c.caseSensitive, c.from, start, length);
        EXPECT_EQ(found, c.start >= 0) << c.text << " / " << c.pattern;
        if (found && c.start >= 0) {
            EXPECT_EQ(start, uint32_t(c.start)) << c.text << " / " << c.pattern;
            EXPECT_EQ(length, c.length) << c.text << " / " << c.pattern;
        }
    }
}

TEST(FieldFind, AFieldWithDontSearchIsNeverFound) {
    CXField field;
    field.setText(1, CXTextSpan("needle"), false);
    CXEvalContext value;
    value.setText(CXTextSpan("true"));
    ASSERT_TRUE(field.setProperty(1, P_DONTSEARCH, value, CXTextSpan(), CXTextSpan()));
    uint32_t start = 0, length = 0;
    EXPECT_FALSE(field.find(1, 5, CXTextSpan("needle"), false, 0, start, length));
}

namespace {

class FieldFoundView : public FieldEdit {};

// Showing found text that lies above or below the view scrolls it to the
// middle of the view; found text already in view leaves the scroll alone.
// The caret goes to the middle of the found text either way.
TEST_F(FieldFoundView, FoundTextOutsideTheViewIsScrolledIntoIt) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
    CXField *f = openField(text.c_str(), 0);
    f->dropKeyFocus();
    const CXRect view = f->getTextRect();
    const struct Step {
        int line;
        bool scrolls;
    } steps[] = {{2, false}, {20, true}, {21, false}, {0, true}, {29, true}, {27, false}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.line);
        const std::string word = "line " + std::to_string(s.line) + "\n";
        const uint32_t start = uint32_t(text.find(word));
        const uint32_t length = uint32_t(word.size() - 1);
        const int32_t before = f->getVScroll();
        f->showFoundText(shown->getId(), start, length);
        EXPECT_EQ(f->getVScroll() != before, s.scrolls);
        int64_t x = 0, top = 0;
        int32_t height = 0;
        ASSERT_TRUE(f->locateCaret(start + length / 2, x, top, height));
        EXPECT_GE(top, view.y);
        EXPECT_LE(top + height, int64_t(view.y) + view.height);
        EXPECT_EQ(CXField::getFound().field, f);
        EXPECT_EQ(CXField::getFound().start, start);
        EXPECT_EQ(f->getCaretOffset(), start + length / 2) << "the caret goes to the middle of the found text";
    }
    CXField::forgetFound();
}

}  // namespace
