// The parsing operations commands share: argument lists, targets, modifier
// keys and durations, with what each leaves unread and its parse errors.
#include "CXStatement.h"

#include "CXArgNode.h"
#include "CXChunk.h"
#include "CXErrorLog.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The code of the log's last line (the outermost part that failed), or 0.
int lastCode(const CXErrorLog &log) {
    // stoi stops at the first comma, so a line such as "370,1,3" gives 370. A log of one line has
    // no line feed and is read from its start.
    const std::string text(log.getText().view());
    if (text.empty()) return 0;
    const size_t lf = text.rfind('\n');
    return std::stoi(text.substr(lf == std::string::npos ? 0 : lf + 1));
}

// What follows the parsed part: the next token's text, or "" at the line end.
std::string rest(CXScriptPoint &point) {
    // This consumes the token, so it can be asked only once per place. A tokenizer error gives ""
    // too, like the line end.
    TokenClass tokenClass;
    return point.nextToken(tokenClass) == PS_NORMAL ? std::string(point.getToken().view()) : "";
}

class SharedParse : public ScriptTest {
protected:
    CXStatement statement;
};

TEST_F(SharedParse, ArgumentLists) {
    // An empty list is a success, also right before else, which stays unread for the caller. A
    // comma demands another argument (370), and a second value without a comma is refused (372)
    // rather than left unread.
    const struct Case {
        const char *text;
        int result;
        uint32_t count;
        const char *left; // the token after the list
        int error;
    } cases[] = {
        {"", 1, 0, "", 0},
        {"1, \"two\", 3", 1, 3, "", 0},
        {"1 + 2, 3 & 4", 1, 2, "", 0},
        {"1 else put 2", 1, 1, "else", 0},
        {"else", 1, 0, "else", 0},
        {"1,", 0, 0, "", 370},
        {"1 2", 0, 0, "", 372},
        {"1, )", 0, 0, "", 370},
    };
    for (const Case &c : cases) {
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        CXArgNode *chain = nullptr;
        EXPECT_EQ(statement.parseArguments(point, chain), c.result) << c.text;
        EXPECT_EQ(lastCode(parse), c.error) << c.text;
        // After a failure the count and the place of the point are left open. The chain is deleted
        // either way; it starts as null for a parse that made none.
        if (c.result) {
            EXPECT_EQ(CXArgNode::chainLength(chain), c.count) << c.text;
            EXPECT_EQ(rest(point), c.left) << c.text;
        }
        CXArgNode::deleteChain(chain);
    }
}

TEST_F(SharedParse, Targets) {
    // Targets are joined by and; a comma is an error here (374), unlike in argument lists. to and
    // else end the list and stay unread.
    const struct Case {
        const char *text;
        int result;
        uint32_t count;
        const char *left;
        int error;
    } cases[] = {
        {"", 1, 0, "", 0},
        {"else put 1", 1, 0, "else", 0},
        {"field 1", 1, 1, "", 0},
        {"field 1 and button 2 else", 1, 2, "else", 0},
        {"field 1 to 3", 1, 1, "to", 0},
        {"field 1 and", 0, 0, "", 367},
        {"field 1, field 2", 0, 0, "", 374},
        {")", 0, 0, "", 367},
    };
    for (const Case &c : cases) {
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        CXChunk *chain = nullptr;
        EXPECT_EQ(statement.parseTargets(point, chain, true), c.result) << c.text;
        EXPECT_EQ(lastCode(parse), c.error) << c.text;
        uint32_t count = 0;
        for (CXChunk *target = chain; target; target = target->next) ++count;
        // Checked after failures too: a parse that fails must hand back no targets, even when
        // field 1 was read before the and that has nothing after it.
        EXPECT_EQ(count, c.count) << c.text;
        if (c.result) {
            EXPECT_EQ(rest(point), c.left) << c.text;
        }
        CXStatement::deleteTargets(chain);
        EXPECT_EQ(chain, nullptr);
    }
}

TEST_F(SharedParse, ModifierKeys) {
    // shiftKey has the value 1 and controlKey 2; commandKey with optionKey gives 6. The four names
    // of the third row give just 7, as some share a bit. Unlike an empty argument list, an empty
    // key list is an error (373).
    const struct Case {
        const char *text;
        int result;
        uint16_t mask;
        const char *left;
        int error;
    } cases[] = {
        {"shiftKey", 1, 1, "", 0},
        {"commandKey, optionKey", 1, 6, "", 0},
        {"altKey,ctrlKey,shiftKey,metaKey", 1, 7, "", 0},
        {"controlKey else beep", 1, 2, "else", 0},
        {"", 0, 0, "", 373},
        {"else", 0, 0, "", 373},
        {"capsLockKey", 0, 0, "", 369},
        {"shiftKey optionKey", 0, 0, "", 372},
        {"shiftKey,", 0, 0, "", 369},
    };
    for (const Case &c : cases) {
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        // 99 is no expected mask, so a parse that succeeds without setting it is caught.
        uint16_t mask = 99;
        EXPECT_EQ(statement.parseModifierKeys(point, mask), c.result) << c.text;
        EXPECT_EQ(lastCode(parse), c.error) << c.text;
        if (c.result) {
            EXPECT_EQ(mask, c.mask) << c.text;
            EXPECT_EQ(rest(point), c.left) << c.text;
        }
    }
}

TEST_F(SharedParse, Durations) {
    // 184 is the unit when no unit word follows and also for ticks. Seconds give 148 and millisecs
    // 100. minutes is not taken as a unit: it stays unread and the unit remains 184. Without in
    // nothing is consumed; in without a value fails with 368.
    const struct Case {
        const char *text;
        int result;
        bool expression;
        uint16_t unit;
        const char *left;
        int error;
    } cases[] = {
        {"", 1, false, 184, "", 0},
        {"with 3", 1, false, 184, "with", 0},
        {"in 3", 1, true, 184, "", 0},
        {"in 3 ticks", 1, true, 184, "", 0},
        {"in 2 seconds", 1, true, 148, "", 0},
        {"in 2 second", 1, true, 148, "", 0},
        {"in 10 millisecs", 1, true, 100, "", 0},
        {"in 1 + 1 sec with", 1, true, 148, "with", 0},
        {"in 5 minutes", 1, true, 184, "minutes", 0},
        {"in", 0, false, 184, "", 368},
    };
    for (const Case &c : cases) {
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        CXExpression *expression = nullptr;
        // Starting from 0 shows that the parse sets 184 itself, also without a duration and in the
        // failing case.
        uint16_t unit = 0;
        EXPECT_EQ(statement.parseDuration(point, expression, unit), c.result) << c.text;
        EXPECT_EQ(lastCode(parse), c.error) << c.text;
        EXPECT_EQ(expression != nullptr, c.expression) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
        if (c.result) {
            EXPECT_EQ(rest(point), c.left) << c.text;
        }
        delete expression;
    }
}

TEST_F(SharedParse, APlainStatementFailsWhenRun) {
    // A statement that is no particular command must not pass as an empty step: it reports on
    // stderr and fails.
    CXEvalContext context;
    testing::internal::CaptureStderr();
    EXPECT_EQ(statement.exec(context), ES_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: tried to exec a statement\n");
}

}  // namespace
