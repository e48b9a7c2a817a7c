// The answer and ask commands' grammar, and how a file dialog's default path
// and reply give the remembered directory and the default file name.
#include "CXAnswer.h"

#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The tests here work on the grammar of answer and ask and on the path helpers behind the file
// dialogs. The grammar cases pair a command's text with the codes its parse should log. The path
// cases share one piece of state, the global fileDialogDirectory, which splitDefaultPath may
// change. TearDown therefore empties it before the base class cleans up, so no test starts with a
// directory left by another.
class AnswerTest : public ScriptTest {
protected:
    void TearDown() override {
        fileDialogDirectory.reset();
        ScriptTest::TearDown();
    }
};

TEST_F(AnswerTest, ParseErrors) {
    // An empty third field goes with text that parses. A second "with" is accepted only when
    // "filter" or "type" follows it, so "x" with "a" with "b" ends in 10 for answer and 15 for
    // ask.
    const CommandParseCase cases[] = {
        {CMD_ANSWER, "\"Save?\" with \"Yes\" or \"No\" or \"Cancel\"", ""},
        {CMD_ANSWER, "warning \"Low\" with \"OK\" titled \"Care\"", ""},
        {CMD_ANSWER, "file \"Open?\" with \"/tmp/a\" with filter \"*.txt\"", ""},
        {CMD_ANSWER, "file \"Open?\" of type \"TEXT\"", ""},
        {CMD_ANSWER, "folder \"Where?\" with \"/tmp\" titled \"Dir\"", ""},
        {CMD_ANSWER, "printer", ""},
        {CMD_ANSWER, "", "9"},
        {CMD_ANSWER, "warning", "9"},
        {CMD_ANSWER, "\"x\" with", "10"},
        {CMD_ANSWER, "\"x\" with \"a\" or", "10"},
        {CMD_ANSWER, "\"x\" with filter", "10"},
        {CMD_ANSWER, "\"x\" with \"a\" with \"b\"", "10"},
        {CMD_ANSWER, "\"x\" titled", "11"},
        {CMD_ASK, "\"Name?\" with \"Bob\" titled \"Who\"", ""},
        {CMD_ASK, "password clear \"Shown?\"", ""},
        {CMD_ASK, "file \"Save?\" with \"/tmp/a\" with filter \"*\" titled \"S\"", ""},
        {CMD_ASK, "file \"Save?\" with type \"TEXT\"", ""},
        {CMD_ASK, "", "14"},
        {CMD_ASK, "password", "14"},
        {CMD_ASK, "\"x\" with", "15"},
        {CMD_ASK, "\"x\" with \"a\" with \"b\"", "15"},
        {CMD_ASK, "\"x\" with \"a\" with filter", "15"},
        {CMD_ASK, "\"x\" titled", "16"},
    };
    expectParseCodes(parse, cases);
}

// The path is cut at its last slash: "a/b/c/" gives the directory "a/b/c" and an empty name, while
// "notes.txt" has no slash and gives a name only.
TEST_F(AnswerTest, DefaultPathGivesDirectoryAndName) {
    const struct Case {
        const char *path;
        const char *directory; // null: the remembered one stays
        const char *name;
    } cases[] = {
        {"/tmp/notes.txt", "/tmp", "notes.txt"},
        {"notes.txt", nullptr, "notes.txt"},
        // The only slash is the first: the root, not an empty directory.
        {"/notes.txt", "/", "notes.txt"},
        {"/", "/", ""},
        {"a/b/c/", "a/b/c", ""},
        {"", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs start with marker values, so a directory that was left alone differs from
        // one that was cleared, and an empty name proves that the old one was overwritten.
        fileDialogDirectory = std::string("before");
        std::string name = "stale";
        splitDefaultPath(c.path, name);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(*fileDialogDirectory, c.directory ? c.directory : "before");
    }
}

// The slash is normally dropped, as in "/usr/bin", but it stays when it directly follows a colon
// or is the only character left, as in "disk:/" and "/".
TEST_F(AnswerTest, ReplyGivesTheDirectoryToRemember) {
    const struct Case {
        const char *reply;
        const char *directory; // null: none
    } cases[] = {
        {"/usr/bin/tool", "/usr/bin"},
        {"/etc", "/"},
        {"disk:/file", "disk:/"},
        {"relative/file", "relative"},
        {"plain", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const std::optional<std::string> directory = directoryOfReply(c.reply);
        // This has to be an ASSERT, because the dereference below is valid only when the optional
        // holds a value.
        ASSERT_EQ(directory.has_value(), c.directory != nullptr);
        if (c.directory) {
            EXPECT_EQ(*directory, c.directory);
        }
    }
}

TEST(DialogTypeName, FollowsTheKeywordNumbers) {
    // The type number is the index into this array, so the order must follow the DT_ constants,
    // and DT_WARNING must stay within the twelve entries for the loop to be in bounds.
    const char *const names[] = {"plain",   "clear",    "error",    "file",     "folder",   "information",
                                 "password", "printer", "program", "question", "titled", "warning"};
    for (int32_t type = 0; type <= DT_WARNING; ++type) EXPECT_STREQ(dialogTypeName(type), names[type]);
    // Numbers just outside the range, on either side, fall back to "plain".
    EXPECT_STREQ(dialogTypeName(-1), "plain");
    EXPECT_STREQ(dialogTypeName(DT_WARNING + 1), "plain");
}

} // namespace
