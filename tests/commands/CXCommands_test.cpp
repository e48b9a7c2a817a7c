// The put, get, set, convert and arithmetic commands, parsed from the words
// after their command word and run against variables: what they store,
// what they leave alone when they fail, and the errors they log.
#include "CXArithmetic.h"
#include "CXCodes.h"
#include "CXCommandFactory.h"
#include "CXConvert.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

// Commands are parsed from text by parsed(), executed by run() in the fixture's shared context,
// and then judged by the global variables and the log text they leave. The fixture redirects the
// engine's global error logs to its own, records what is put into the message box and sets the
// time zone to UTC, so results do not depend on the machine. Every test starts with new special
// variables, and the old logs and zone are put back afterwards.
std::string logText(const CXErrorLog &log) { return std::string(log.getText().view()); }

// This list outlives each fixture object, so SetUp has to clear it.
std::vector<std::string> shown;
void recordShown(CXEvalContext &c) {
    // The value may still be held as a number, so its text must be made before it is read.
    c.ensureText();
    shown.emplace_back(c.text.view());
}

// The engine reaches its logs, hook and variables through globals, so what SetUp replaces must be
// undone in TearDown, before the members that the globals point to are destroyed.
class Commands : public testing::Test {
protected:
    void SetUp() override {
        savedExec = execErrors;
        savedParse = parseErrors;
        execErrors = &exec;
        parseErrors = &parse;
        createSpecialVariables();
        messageBoxPutHook = recordShown;
        shown.clear();
        // The value is copied because setenv may invalidate the pointer from getenv. The separate
        // flag tells an unset TZ from an empty one, which must be restored differently.
        savedTz = std::getenv("TZ") ? std::getenv("TZ") : "";
        hadTz = std::getenv("TZ") != nullptr;
        setenv("TZ", "UTC0", 1);
        // The C library reads TZ again here, and the expected dates in the convert tests rely on
        // it.
        tzset();
    }
    void TearDown() override {
        messageBoxPutHook = nullptr;
        deleteGlobalVariables();
        execErrors = savedExec;
        parseErrors = savedParse;
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The command of that code parsed from text (what follows the command
    // word) in a handler; null when the parse failed.
    std::unique_ptr<CXStatement> parsed(int16_t code, const char *text) {
        CXScriptPoint point(nullptr, nullptr, text);
        point.setHandler(&handler);
        std::unique_ptr<CXStatement> statement(newCommandStatement(code));
        if (!statement || !statement->parse(point)) return nullptr;
        // Only a successful parse updates this, so a test must check the pointer before it trusts
        // the remaining text.
        rest = point.getCurrent();
        return statement;
    }

    // Parses and runs text; -1 when the parse fails.
    int run(int16_t code, const char *text) {
        // The -1 for a failed parse is distinct from the 1 and 0 that the tests expect from exec
        // for success and failure, so a table can tell a command that was refused from one that
        // ran and failed.
        auto statement = parsed(code, text);
        if (!statement) return -1;
        return statement->exec(context);
    }

    void assign(const char *name, const char *value) {
        findOrCreateGlobalVariable(CXTextSpan(name))->setText(CXTextSpan(value));
    }
    CXVarCell *cell(const char *name) { return findGlobalVariable(CXTextSpan(name)); }
    std::string value(const char *name) {
        CXVarCell *c = cell(name);
        // A missing variable gets its own marker, since an existing but empty one gives "".
        if (!c) return "<none>";
        CXEvalContext e;
        c->eval(e, false);
        e.ensureText();
        return std::string(e.text.view());
    }
    // The context carries the key in and the element's value out. The variable itself must already
    // exist.
    std::string element(const char *name, const char *key) {
        CXEvalContext e;
        e.setText(CXTextSpan(key));
        cell(name)->eval(e, true);
        e.ensureText();
        return std::string(e.text.view());
    }

    CXScriptHandler handler;
    // One context serves every run in a test, so a setting made by one command is still there for
    // the next.
    CXEvalContext context;
    CXErrorLog exec, parse;
    CXErrorLog *savedExec = nullptr, *savedParse = nullptr;
    std::string savedTz;
    bool hadTz = false;
    std::string rest;  // the text the parse left
};

// Besides the classes it makes, the factory must return null for a code it has no class for, which
// parsed() relies on.
TEST_F(Commands, FactoryMakesTheCommandClasses) {
    for (int16_t code : {CMD_PUT, CMD_GET, CMD_SET, CMD_CONVERT, CMD_ADD, CMD_SUBTRACT,
                         CMD_MULTIPLY, CMD_DIVIDE}) {
        std::unique_ptr<CXStatement> s(newCommandStatement(code));
        EXPECT_NE(s, nullptr) << code;
    }
    EXPECT_NE(dynamic_cast<CXDivide *>(std::unique_ptr<CXStatement>(
                  newCommandStatement(CMD_DIVIDE)).get()), nullptr);
    EXPECT_EQ(newCommandStatement(CMD_GO), nullptr);
    EXPECT_EQ(newCommandStatement(0), nullptr);
}

TEST_F(Commands, ArithmeticOnVariables) {
    // Each failing row expects x to keep its old text. Empty counts as zero, so subtracting 3 from
    // it gives -3. Results beyond the range of a double are refused: 10 times 1e308 would be
    // infinite, and so would 1e308 divided by 1e-308, which logs a different code from division by
    // zero.
    struct Case {
        int16_t code;
        const char *before;  // x's text, or null for no variable x
        const char *text;
        int status;
        const char *after;
        const char *log;
    } cases[] = {
        {CMD_ADD, "", "2 to x", 1, "2", ""},
        {CMD_ADD, "5", "2.5 to x", 1, "7.5", ""},
        {CMD_ADD, "5", "3 x", 1, "8", ""},  // the preposition may be left out
        {CMD_ADD, "1", "1 rel x", 1, "2", ""},
        {CMD_ADD, nullptr, "4 to x", 1, "4", ""},  // a new variable starts empty
        {CMD_ADD, "abc", "2 to x", 0, "abc", "8,1,1"},
        {CMD_ADD, "1", "abc to x", 0, "1", "9,1,1"},
        {CMD_ADD, "1", "inf to x", 0, "1", "10,1,1"},  // no infinity stored
        {CMD_SUBTRACT, "5", "3 from x", 1, "2", ""},
        {CMD_SUBTRACT, "", "3 x", 1, "-3", ""},
        {CMD_SUBTRACT, "x1", "3 from x", 0, "x1", "532,1,1"},
        {CMD_SUBTRACT, "1", "nan from x", 0, "1", "534,1,1"},
        {CMD_MULTIPLY, "6", "x by 7", 1, "42", ""},
        {CMD_MULTIPLY, "6", "x 0.5", 1, "3", ""},
        {CMD_MULTIPLY, "10", "x by 1e308", 0, "10", "303,1,1"},
        {CMD_MULTIPLY, "q", "x by 2", 0, "q", "300,1,1"},
        {CMD_MULTIPLY, "2", "x by q", 0, "2", "301,1,1"},
        {CMD_DIVIDE, "7", "x by 2", 1, "3.5", ""},
        {CMD_DIVIDE, "5", "x by 0", 0, "5", "140,1,1"},
        {CMD_DIVIDE, "-5", "x by 0", 0, "-5", "140,1,1"},
        {CMD_DIVIDE, "0", "x by 0", 0, "0", "140,1,1"},
        {CMD_DIVIDE, "1e308", "x by 1e-308", 0, "1e308", "139,1,1"},
        {CMD_DIVIDE, "1", "x by z", 0, "1", "137,1,1"},
        {CMD_DIVIDE, "z", "x by 1", 0, "z", "136,1,1"},
    };
    for (const Case &c : cases) {
        // The variables are discarded for each row, so the row with a null before really has no x
        // and a value from the previous row cannot pass for this one's. The special variables are
        // then made again.
        deleteGlobalVariables();
        createSpecialVariables();
        exec.clear();
        if (c.before) assign("x", c.before);
        EXPECT_EQ(run(c.code, c.text), c.status) << c.text;
        EXPECT_EQ(value("x"), c.after) << c.text;
        EXPECT_EQ(logText(exec), c.log) << c.text;
    }
}

TEST_F(Commands, ArithmeticParseErrors) {
    struct Case {
        int16_t code;
        const char *text;
        int firstCode;  // the command's own code comes last
        int code2;
    } cases[] = {
        {CMD_ADD, "", 103, 6},       {CMD_ADD, "1 to", 37, 5},
        {CMD_SUBTRACT, "", 103, 380}, {CMD_SUBTRACT, "1 from \"q\"", 37, 379},
        {CMD_MULTIPLY, "", 37, 233},  {CMD_MULTIPLY, "x by", 103, 234},
        {CMD_DIVIDE, "\"q\" by 2", 37, 72}, {CMD_DIVIDE, "x by", 103, 73},
        {CMD_ADD, "1 to x[2", 417, 5},
    };
    for (const Case &c : cases) {
        parse.clear();
        assign("x", "1");
        EXPECT_EQ(run(c.code, c.text), -1) << c.text;
        const std::string log = logText(parse);
        // The conversion stops at the first comma, so it yields just the code that opens the log.
        EXPECT_EQ(std::atoi(log.c_str()), c.firstCode) << c.text << ": " << log;
        // The last line starts after the last newline. With a single line rfind finds nothing, and
        // adding one to npos wraps to 0, which selects the whole log.
        EXPECT_EQ(std::atoi(log.substr(log.rfind('\n') + 1).c_str()), c.code2)
            << c.text << ": " << log;
    }
}

TEST_F(Commands, ArithmeticKeepsNumbersNumeric) {
    assign("total", "0");
    // 0.5 and its sums are exact in binary, so the stored 1.5 can be compared for equality.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run(CMD_ADD, "0.5 to total"), 1);
    EXPECT_EQ(cell("total")->getKind(), VK_NUMBER);
    EXPECT_EQ(cell("total")->getNumber(), 1.5);
    // The format applies only where the number becomes text.
    CXEvalContext e;
    // With no decimals allowed 1.5 is shown as "2", although the variable still holds 1.5.
    e.maxDecimals = 0;
    e.width = 1;
    cell("total")->eval(e, false);
    e.ensureText();
    EXPECT_EQ(std::string(e.text.view()), "2");
}

TEST_F(Commands, ArithmeticOnArrayElements) {
    CXVarCell *a = findOrCreateGlobalVariable(CXTextSpan("a"));
    CXEvalContext v;
    // The element starts at 5, so adding 2 gives 7 and multiplying by 3 gives 21. No variable k
    // exists, and the bare word serves as the key.
    v.setInteger(5);
    a->set(v, CXTextSpan("k"), true, false, false);
    ASSERT_EQ(run(CMD_ADD, "2 to a[k]"), 1);
    EXPECT_EQ(element("a", "k"), "7");
    ASSERT_EQ(run(CMD_MULTIPLY, "a[k] by 3"), 1);
    EXPECT_EQ(element("a", "k"), "21");
    // A missing element behaves like a missing variable: it counts as empty and is created, so
    // adding 1 stores 1.
    ASSERT_EQ(run(CMD_ADD, "1 to a[new]"), 1);
    EXPECT_EQ(element("a", "new"), "1");
    // The array as a whole is no number.
    EXPECT_EQ(run(CMD_ADD, "1 to a"), 0);
    EXPECT_EQ(logText(exec), "8,1,1");
}

TEST_F(Commands, PutForms) {
    assign("x", "ab");
    EXPECT_EQ(run(CMD_PUT, "3"), 1);
    EXPECT_EQ(run(CMD_PUT, "\"c\" after x"), 1);
    EXPECT_EQ(value("x"), "abc");
    EXPECT_EQ(run(CMD_PUT, "\"z\" before x"), 1);
    EXPECT_EQ(value("x"), "zabc");
    EXPECT_EQ(run(CMD_PUT, "\"q\" into x"), 1);
    EXPECT_EQ(value("x"), "q");
    EXPECT_EQ(run(CMD_PUT, "4 onto y"), 1);
    EXPECT_EQ(value("y"), "4");
    // Only the put without a destination reached the hook, and that value is also kept in msg. The
    // four puts with a container did not touch it.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "3");
    EXPECT_EQ(value("msg"), "3");
    EXPECT_EQ(logText(exec), "");
}

// An unknown word is no error for put: the parse succeeds and leaves that word for whoever
// continues after the statement.
TEST_F(Commands, PutEndsBeforeAWordItDoesNotKnow) {
    ASSERT_NE(parsed(CMD_PUT, "3 y"), nullptr);
    EXPECT_EQ(rest, "y");
    ASSERT_NE(parsed(CMD_PUT, "3 into x y"), nullptr);
    EXPECT_EQ(rest, "y");
}

TEST_F(Commands, PutParseErrors) {
    // The words "as", "at" and "by" are rejected with 283, unlike the plain word in the test
    // above, which merely ends the command.
    struct Case {
        const char *text;
        int code;  // the last code logged
    } cases[] = {
        {"", 282}, {"x as y", 283}, {"x at y", 283}, {"x by y", 283}, {"x into", 281},
        {"x into \"q\"", 281},
    };
    for (const Case &c : cases) {
        parse.clear();
        EXPECT_EQ(run(CMD_PUT, c.text), -1) << c.text;
        const std::string log = logText(parse);
        EXPECT_EQ(std::atoi(log.substr(log.rfind('\n') + 1).c_str()), c.code) << c.text;
    }
}

TEST_F(Commands, GetPutsTheValueIntoIt) {
    EXPECT_EQ(run(CMD_GET, "\"hello\""), 1);
    EXPECT_EQ(value("it"), "hello");
    EXPECT_EQ(run(CMD_GET, "12"), 1);
    EXPECT_EQ(value("it"), "12");
    // With no expression the parse itself fails, so nothing is executed.
    EXPECT_EQ(run(CMD_GET, ""), -1);
    EXPECT_EQ(std::atoi(logText(parse).substr(logText(parse).rfind('\n') + 1).c_str()), 132);
}

TEST_F(Commands, SetAssignsTheContextSettings) {
    ASSERT_EQ(run(CMD_SET, "the itemDelimiter to \"|\""), 1);
    EXPECT_EQ(context.itemDelimiter, '|');
    ASSERT_EQ(run(CMD_SET, "numberFormat to \"0.0\""), 1);
    // The format "0.0" has one digit after the point, so one decimal is kept.
    EXPECT_EQ(context.maxDecimals, 1);
    ASSERT_EQ(run(CMD_SET, "the caseSensitive to true"), 1);
    EXPECT_TRUE(context.caseSensitive);

    // The value is not a boolean, so the setting keeps its old state and two errors are logged,
    // both carrying the rejected text.
    EXPECT_EQ(run(CMD_SET, "the wholeMatches to \"perhaps\""), 0);
    EXPECT_EQ(logText(exec), "419,1,1,perhaps\n493,1,1,perhaps");
    EXPECT_FALSE(context.wholeMatches);
}

TEST_F(Commands, SetParseErrors) {
    // Leaving out "to" logs 353 even when a value follows, while "to" without a value logs 350.
    struct Case {
        const char *text;
        int code;  // the last code logged
    } cases[] = {
        {"", 351},
        {"the numberFormat 3", 353},
        {"the numberFormat", 353},
        {"the numberFormat to", 350},
        {"the + to 3", 351},
        {"the width to 3", 351},  // an object property needs its object
    };
    for (const Case &c : cases) {
        parse.clear();
        EXPECT_EQ(run(CMD_SET, c.text), -1) << c.text;
        const std::string log = logText(parse);
        EXPECT_EQ(std::atoi(log.substr(log.rfind('\n') + 1).c_str()), c.code) << c.text << log;
    }
}

TEST_F(Commands, ConvertDates) {
    // 86400 seconds is exactly one day after the start of 1970 in UTC, so it is midnight on
    // Friday, January 2. The last date item is 6 because the week counts from Sunday as 1. A
    // failed conversion is no script error: the command still returns 1, x keeps its text and only
    // the result tells of it.
    struct Case {
        const char *before;
        const char *text;
        const char *after;   // x afterwards
        const char *result;  // the result afterwards
    } cases[] = {
        {"86400", "x to dateItems", "1970,1,2,0,0,0,6", ""},
        {"1970,1,2,0,0,0,6", "x to seconds", "86400", ""},
        {"86400", "x to short date", "1/2/70", ""},
        {"86400", "x to date", "1/2/70", ""},
        {"86400", "x to short date and long time", "1/2/70 12:00:00 AM", ""},
        {"86400", "x to long date", "Friday, January 2, 1970", ""},
        {"86400", "x to abbrev date", "Fri, Jan 2, 1970", ""},
        {"hello", "x to seconds", "hello", "invalid date"},
        {"86400", "x to english", "86400", "invalid date"},
    };
    for (const Case &c : cases) {
        exec.clear();
        assign("x", c.before);
        // The old text shows that a successful conversion empties the result.
        resultVariable->setText(CXTextSpan("stale"));
        EXPECT_EQ(run(CMD_CONVERT, c.text), 1) << c.text;
        EXPECT_EQ(value("x"), c.after) << c.text;
        CXEvalContext r;
        resultVariable->eval(r, false);
        EXPECT_EQ(std::string(r.text.view()), c.result) << c.text;
        EXPECT_EQ(logText(exec), "") << c.text;
    }
}

TEST_F(Commands, ConvertAnExpressionIntoIt) {
    assign("it", "untouched");
    // A quoted literal cannot take the converted value back, so the value goes into "it" and
    // replaces what was there.
    ASSERT_EQ(run(CMD_CONVERT, "\"86400\" to dateItems"), 1);
    EXPECT_EQ(value("it"), "1970,1,2,0,0,0,6");
    EXPECT_EQ(logText(parse), "");  // the quiet container attempt leaves nothing
}

TEST_F(Commands, ConvertParseErrors) {
    struct Case {
        const char *text;
        int code;  // the first code logged
    } cases[] = {
        {"x to long", 56},        {"x to long and", 54}, {"x to", 56},
        {"x to foo", 57},         {"x seconds", 58},     {"x to long short date", 57},
        {"x to date and", 56},    {"x to date and seconds", 57},
    };
    for (const Case &c : cases) {
        parse.clear();
        EXPECT_EQ(run(CMD_CONVERT, c.text), -1) << c.text;
        // Here the first code is the telling one, while the set and put tables look at the last.
        EXPECT_EQ(std::atoi(logText(parse).c_str()), c.code) << c.text << ": " << logText(parse);
    }
    // No operand: the expression's own error, then the command's.
    parse.clear();
    EXPECT_EQ(run(CMD_CONVERT, ""), -1);
    // The leading newline demands that 55 starts a later line, after the expression's error.
    EXPECT_NE(logText(parse).find("\n55,"), std::string::npos) << logText(parse);
    // A second format ends the command; the rest is left for the handler.
    ASSERT_NE(parsed(CMD_CONVERT, "x to time and date y"), nullptr);
    EXPECT_EQ(rest, " y");
    ASSERT_NE(parsed(CMD_CONVERT, "x to seconds y"), nullptr);
    EXPECT_EQ(rest, " y");
    ASSERT_NE(parsed(CMD_CONVERT, "x to date y"), nullptr);
    // After a single date the parser must look at the next word for an "and", so the blank is
    // already consumed. After "seconds" or a second format it stops at once and the blank remains.
    EXPECT_EQ(rest, "y");
}

}  // namespace
