// The grammar of select, place, group, ungroup, undo and redo.
#include "CXSelect.h"

#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each case hands a command's words to the parser and compares the error codes logged with the
// third column, where an empty string means a clean parse. Nothing is executed, so the fields and
// cards named need not exist.
class SelectTest : public ScriptTest {};

TEST_F(SelectTest, ParseErrors) {
    // For select, "the" alone gives the same 342 as no words, while a dangling "before" or "and"
    // gives 344. Group and ungroup also parse without an object.
    const CommandParseCase cases[] = {
        {CMD_SELECT, "empty", ""},
        {CMD_SELECT, "the empty", ""},
        {CMD_SELECT, "word 2 of field 1", ""},
        {CMD_SELECT, "before text of field 1", ""},
        {CMD_SELECT, "text after field 1", ""},
        {CMD_SELECT, "field 1 and field 2", ""},
        {CMD_SELECT, "", "342"},
        {CMD_SELECT, "the", "342"},
        {CMD_SELECT, "before", "344"},
        {CMD_SELECT, "field 1 and", "344"},
        {CMD_PLACE, "background 1 onto card 2", ""},
        {CMD_PLACE, "bg 1 into cd 3", ""},
        {CMD_PLACE, "", "253"},
        {CMD_PLACE, "background 1 onto", "254"},
        {CMD_GROUP, "", ""},
        {CMD_GROUP, "field 1 and field 2", ""},
        {CMD_UNGROUP, "", ""},
        {CMD_UNGROUP, "group 1", ""},
        {CMD_UNDO, "", ""},
        {CMD_REDO, "", ""},
    };
    expectParseCodes(parse, cases);
}

} // namespace
