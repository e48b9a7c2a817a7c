// The error logs: line forms, the first position, suppression, kept texts
// and clearing.
#include "CXErrorLog.h"

#include "CXGlobals.h"
#include "CXObject.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the string from a view with its length, so a NUL inside a logged text is compared too.
std::string textOf(const CXErrorLog &log) { return std::string(log.getText().view()); }

// A line is code, line and column, then a comma and the text up to its first LF. Empty text adds
// no comma, but "\ntail" still leaves "5,1,1,": the comma depends on the text as given, not on
// what remains after the cut.
TEST(CXErrorLog, LineForms) {
    struct Case {
        uint16_t code, line, column;
        CXTextSpan text;
        std::string expected;
    } cases[] = {
        {569, 3, 7, "12x", "569,3,7,12x"},
        {569, 3, 7, "", "569,3,7"},
        {219, 0, 0, "", "219,0,0"},
        {1, 2, 3, "first\nsecond\nthird", "1,2,3,first"},
        {5, 1, 1, "\ntail", "5,1,1,"},
        {65535, 65535, 65535, "x", "65535,65535,65535,x"},
        {7, 8, 9, CXTextSpan("a\0b", 3), std::string("7,8,9,a\0b", 9)},  // spans, not C strings
    };
    for (const Case &c : cases) {
        CXErrorLog log;
        log.addWithText(c.code, c.line, c.column, c.text);
        EXPECT_EQ(textOf(log), c.expected);
    }
}

TEST(CXErrorLog, LinesPileUpAndTheFirstPositionStays) {
    CXErrorLog log;
    // Starts at 99 to show that an empty log writes zeros and does not leave the arguments
    // untouched.
    uint16_t line = 99, column = 99;
    log.getFirstPosition(line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);

    log.add(1, 0, 0);  // no position: not the first one
    log.addWithText(569, 4, 2, "abc");
    log.add(529, 9, 5);
    EXPECT_EQ(textOf(log), "1,0,0\n569,4,2,abc\n529,9,5");
    log.getFirstPosition(line, column);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(column, 2);

    log.clear();
    EXPECT_EQ(textOf(log), "");
    log.getFirstPosition(line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    log.add(3, 6, 1);
    EXPECT_EQ(textOf(log), "3,6,1");  // no LF before the first line again
    log.getFirstPosition(line, column);
    EXPECT_EQ(line, 6);
}

// Additions are dropped while the global count is not zero, here with 1 and with 2. This test has
// no fixture to reset the count, so each block sets it back to 0 before its checks.
TEST(CXErrorLog, SuppressedAdditionsAreDropped) {
    CXErrorLog log;
    log.add(100, 2, 3);
    errorSuppressCount = 1;
    log.add(101, 5, 5);
    log.addWithText(102, 6, 6, "x");
    log.addAtPosition(103, 7, 7, 1, "y");
    errorSuppressCount = 0;
    EXPECT_EQ(textOf(log), "100,2,3");

    CXErrorLog empty;
    errorSuppressCount = 2;
    empty.add(101, 5, 5);
    errorSuppressCount = 0;
    uint16_t line = 99, column = 99;
    // A dropped line must not set the first position either.
    empty.getFirstPosition(line, column);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(textOf(empty), "");
}

// The column is moved back by the distance but not below 1: 10 less 3 gives 7, while 10 less 10
// stays at 1. The 70000 row makes sure the unsigned subtraction does not wrap to a huge column.
TEST(CXErrorLog, PositionOfTheTokenBeforeTheLast) {
    struct Case {
        uint16_t column;
        uint32_t distance;
        const char *expected;
    } cases[] = {
        {10, 3, "248,2,7,tok"},
        {10, 0, "248,2,10,tok"},
        {10, 9, "248,2,1,tok"},
        {10, 10, "248,2,1,tok"},
        {10, 70000, "248,2,1,tok"},
    };
    for (const Case &c : cases) {
        CXErrorLog log;
        log.addAtPosition(248, 2, c.column, c.distance, "tok");
        EXPECT_EQ(textOf(log), c.expected) << c.column << " " << c.distance;
    }
}

// With true, the set text stands for the whole log and hides lines added later; with false, later
// lines are appended to it.
TEST(CXErrorLog, KeptTextSurvivesLinesAddedBehindIt) {
    CXErrorLog log;
    log.add(1, 1, 1);
    log.setText("my error", true);
    // Enough lines that the log's storage moves.
    for (int i = 0; i < 200; ++i) log.addWithText(219, uint16_t(i + 1), 1, "handler");
    log.add(529, 2, 1);
    EXPECT_EQ(textOf(log), "my error");
    uint16_t line = 0, column = 0;
    log.getFirstPosition(line, column);
    EXPECT_EQ(line, 1);  // setText leaves the first position alone

    log.setText("rethrown\nwith two lines", false);
    log.add(250, 4, 4);
    EXPECT_EQ(textOf(log), "rethrown\nwith two lines\n250,4,4");

    log.setText("kept", true);
    log.clear();
    log.add(1, 1, 1);
    EXPECT_EQ(textOf(log), "1,1,1");  // clearing drops the kept view
}

// clear compares the log with the one execErrors points to: clearing any other log, like parse
// here, must keep errorObject.
TEST(CXErrorLog, ClearingTheExecutionLogForgetsTheErrorObject) {
    CXErrorLog exec, parse;
    CXObject failed;
    SavedGlobal<CXErrorLog *> savedExec(execErrors, &exec);

    errorObject = &failed;
    parse.clear();
    EXPECT_EQ(errorObject, &failed);
    exec.clear();
    EXPECT_EQ(errorObject, nullptr);
}

} // namespace
