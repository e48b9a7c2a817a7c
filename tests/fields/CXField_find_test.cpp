// The search of a field's text by find mode, from a starting offset.
#include "CXField.h"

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
