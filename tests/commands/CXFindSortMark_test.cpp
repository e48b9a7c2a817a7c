// The parse errors of find, sort, mark and unmark, by table.
#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

// Checks, from one table, which codes the parser reports for find, sort, mark and unmark. A row
// goes through the shared helper, which compares the codes logged while parsing its words with
// those the row names. Nothing is executed, so the fields and cards in the words need not exist.
class FindSortMarkTest : public ScriptTest {};

TEST_F(FindSortMarkTest, ParseErrors) {
    // The columns are the command, the words after it and the expected code, where an empty string
    // expects none. Neighbouring rows show how far a parse got: "cards where" lacks its condition
    // and gives 214, while "cards by where" fails on the word after "by" and gives 217. A sort
    // order alone names nothing to sort, so "descending text" gives 362 just as no words do.
    const CommandParseCase cases[] = {
        {CMD_FIND, "\"x\"", ""},
        {CMD_FIND, "whole \"x y\" in field 1", ""},
        {CMD_FIND, "chars \"x\"", ""},
        {CMD_FIND, "", "120"},
        {CMD_FIND, "whole", "119"},
        {CMD_FIND, "\"x\" in", "118"},
        {CMD_FIND, "\"x\" of marked cards", ""},
        {CMD_FIND, "string \"x\" of marked cards in field 1", ""},
        {CMD_FIND, "\"x\" of", "119"},
        {CMD_FIND, "\"x\" of marked", "119"},
        {CMD_FIND, "\"x\" of marked buttons", "119"},
        {CMD_FIND, "\"x\" of marked cards in", "118"},
        {CMD_SORT, "lines of field 1 descending numeric", ""},
        {CMD_SORT, "descending numeric lines of field 1", ""},
        {CMD_SORT, "field 1", ""},
        {CMD_SORT, "by the short name of this card", ""},
        {CMD_SORT, "marked cards datetime by the date", ""},
        {CMD_SORT, "items of item 2 of field 1 by each", ""},
        {CMD_SORT, "", "362"},
        {CMD_SORT, "descending text", "362"},
        {CMD_SORT, "lines of", "361"},
        {CMD_SORT, "field 1 lines of field 2", "361"},
        {CMD_SORT, "by", "360"},
        {CMD_SORT, "lines of field 1 by", "360"},
        {CMD_MARK, "card 2", ""},
        {CMD_MARK, "all cards", ""},
        {CMD_MARK, "cards where the number of this card > 1", ""},
        {CMD_MARK, "cards by finding whole \"x\" in field 1", ""},
        {CMD_UNMARK, "cards by finding \"x\"", ""},
        {CMD_MARK, "", "216"},
        {CMD_MARK, "all", "216"},
        {CMD_MARK, "all where", "216"},
        {CMD_MARK, "where", "216"},
        {CMD_UNMARK, "finding", "216"},
        {CMD_MARK, "cards", "215"},
        {CMD_MARK, "cards all", "219"},
        {CMD_MARK, "cards where", "214"},
        {CMD_MARK, "cards by", "217"},
        {CMD_MARK, "cards by where", "217"},
        {CMD_MARK, "cards by finding", "218"},
        {CMD_MARK, "cards by finding whole", "213"},
        {CMD_UNMARK, "cards by finding \"x\" in", "212"},
        {CMD_MARK, "(", "220"},
    };
    expectParseCodes(parse, cases);
}
