// The object-state and single-service commands' grammar, and replace's text
// rule, including case-blind matches, which are no exact copies of the
// pattern.
#include "CXObjectState.h"

#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks the text rule of replace by calling replaceAll directly, then the grammar of the
// neighbouring commands by parsing the text after each command word. No statement is executed: the
// first test needs no script at all, and the second compares the codes in the fixture's parse log
// with a table.
TEST(ReplaceText, EveryOccurrenceLeftToRightWithoutOverlaps) {
    // The search goes on behind each match and does not look into the replacement: "aaa" gives "b"
    // for the first two letters and keeps the third, so "ba". In the XXXX row four matches of one
    // letter become 4 * 6 = 24 letters.
    const struct Case {
        const char *text;
        const char *pattern;
        const char *replacement;
        bool caseSensitive;
        const char *result;
    } cases[] = {
        {"aaaa", "aa", "a", true, "aa"},
        {"aaa", "aa", "b", true, "ba"},
        {"abcabc", "abc", "", true, ""},
        {"Hello hello HELLO", "hello", "bye", false, "bye bye bye"},
        {"Hello hello HELLO", "hello", "bye", true, "Hello bye HELLO"},
        // Case-blind matches that are not exact copies of the pattern, with
        // a longer replacement: the result grows past any count of exact
        // matches.
        {"XXXX", "x", "yyyyyy", false, "yyyyyyyyyyyyyyyyyyyyyyyy"},
        {"no match here", "zz", "q", false, "no match here"},
        {"x", "x", "", false, ""},
        {"\xC0\xE0", "\xE0", "-", true, "\xC0-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CXReplace::replaceAll(CXTextSpan(c.text), CXTextSpan(c.pattern), CXTextSpan(c.replacement),
                                        c.caseSensitive),
                  c.result)
            << c.text << " / " << c.pattern;
}

class ObjectStateTest : public ScriptTest {};

TEST_F(ObjectStateTest, ParseErrors) {
    // An empty last column means the text parses without an error. For replace, "with" and "in"
    // may be left out, but once written they need a value after them. A built-in property such as
    // name gives define the same code as no name at all.
    const CommandParseCase cases[] = {
        {CMD_ENABLE, "group 1", ""},
        {CMD_DISABLE, "group 1 and group 2", ""},
        {CMD_HILITE, "", "71"},
        {CMD_UNHILITE, "group 1 and", "71"},
        {CMD_DEFINE, "myProp of this stack", ""},
        {CMD_UNDEFINE, "myProp on card 1", ""},
        {CMD_DEFINE, "", "68"},
        {CMD_DEFINE, "name of this stack", "68"},
        {CMD_DEFINE, "myProp of", "67"},
        {CMD_REPLACE, "\"a\" with \"b\" in field 1", ""},
        {CMD_REPLACE, "\"a\" \"b\" field 1", ""},
        {CMD_REPLACE, "", "321"},
        {CMD_REPLACE, "\"a\" with", "321"},
        {CMD_REPLACE, "\"a\" with \"b\" in", "320"},
        {CMD_REVERT, "", ""},
        {CMD_RENAME, "file \"a\" to \"b\"", ""},
        {CMD_RENAME, "directory \"a\" to \"b\"", ""},
        {CMD_RENAME, "", "298"},
        {CMD_RENAME, "\"a\" to", "298"},
        {CMD_LAUNCH, "\"true\"", ""},
        {CMD_LAUNCH, "\"doc\" with \"prog\"", ""},
        {CMD_LAUNCH, "", "197"},
        {CMD_LAUNCH, "\"doc\" with", "197"},
    };
    expectParseCodes(parse, cases);
}

}  // namespace
