// The grammar of choose, doMenu, edit and reset, and doMenu's table of
// menu items.
#include "CXChoose.h"

#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grammar tests need the script fixture for its parse log, while the menu test calls
// menuItemScript directly and needs no fixture. That function maps a menu item to the script that
// carries it out, or to null when the item is unknown.
class ToolCommandsTest : public ScriptTest {};

TEST_F(ToolCommandsTest, ParseErrors) {
    // A tool name may be several words or an expression, but the word "tool" must close it:
    // "browse" alone logs 29, while a missing name logs 28.
    const CommandParseCase cases[] = {
        {CMD_CHOOSE, "browse tool", ""},
        {CMD_CHOOSE, "the rounded rectangle tool", ""},
        {CMD_CHOOSE, "spray can tool", ""},
        {CMD_CHOOSE, "\"pen\" & \"cil\" tool", ""},
        {CMD_CHOOSE, "", "28"},
        {CMD_CHOOSE, "the", "28"},
        {CMD_CHOOSE, "browse", "29"},
        {CMD_CHOOSE, "\"pencil\"", "29"},
        {CMD_CHOOSE, "(", "27"},
        {CMD_DOMENU, "\"Next\"", ""},
        {CMD_DOMENU, "", "76"},
        {CMD_EDIT, "the script of this card", ""},
        {CMD_EDIT, "script of card 1", ""},
        {CMD_EDIT, "", "83"},
        {CMD_EDIT, "scrypt of card 1", "83"},
        {CMD_EDIT, "the script", "82"},
        {CMD_EDIT, "the script card 1", "82"},
        {CMD_EDIT, "the script of", "84"},
        {CMD_RESET, "paint", ""},
        {CMD_RESET, "the templateField", ""},
        {CMD_RESET, "", "28"},
        {CMD_RESET, "the", "28"},
        {CMD_RESET, "everything", "329"},
    };
    expectParseCodes(parse, cases);
}

// The dots belong to the item, so "Find..." matches and "find" does not; a prefix such as "nex" or
// a longer text such as "next card" fails as well.
TEST(MenuItems, MatchWholeItemsWithoutRegardToCase) {
    const struct Case {
        const char *item;
        const char *script; // null: not an item doMenu knows
    } cases[] = {
        {"next", "go to next card"},
        {"NEXT", "go to next card"},
        {"Quit HyperCard", "quit"},
        {"Quit", "quit"},
        {"Find...", "modeless \"Find\""},
        {"find", nullptr},
        {"nex", nullptr},
        {"next card", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        const char *script = menuItemScript(c.item);
        // Unknown items leave the loop here, because the string comparison below needs a script to
        // compare.
        if (!c.script) {
            EXPECT_EQ(script, nullptr);
            continue;
        }
        ASSERT_NE(script, nullptr);
        EXPECT_STREQ(script, c.script);
    }
    // The two scripts of several lines.
    const std::string newStack = menuItemScript("New Stack...");
    // The prefix length counts the newline: "create stack" is 12 characters, so 13 also proves
    // that the first line ends there.
    EXPECT_EQ(newStack.substr(0, 13), "create stack\n");
    EXPECT_NE(newStack.find("modal \"Stack Properties\""), std::string::npos);
    const std::string open = menuItemScript("open stack...");
    // The first line is 39 characters plus its newline, and the lowercase item shows that case is
    // ignored for these scripts too.
    EXPECT_EQ(open.substr(0, 40), "answer file \"Choose a stack to open...\"\n");
    EXPECT_NE(open.find("end if"), std::string::npos);
}

} // namespace
