// The format function: every conversion with widths, precisions and flags,
// the escapes, the values' use and the failures of directives.
#include "CXFormat.h"

#include "CXArgNode.h"
#include "CXCodes.h"
#include "CXFunction_testsupport.h"

namespace {

using Format = FunctionTest;

// A format over operands put in by the test.
struct WithArguments : CXFormat {
    // Bypasses the parser: each expression is wrapped in an argument node and appended in list
    // order, so the first is the format and the rest are its values. This lets a test pass
    // operands that script text can't easily express, such as texts with zero bytes or a failing
    // expression.
    explicit WithArguments(std::initializer_list<CXExpression *> values) {
        for (CXExpression *e : values) {
            CXArgNode *node = new CXArgNode;
            node->setExpression(e);
            CXArgNode::appendToChain(arguments, node);
        }
    }
};

// Integer and floating conversions round differently: "%d" makes 2.5 into 3, while "%.0f" gives 2
// and "%.1f" turns 2.25 into 2.2, since exact ties go to the even digit. "%d" stops at the largest
// 32-bit value for 1e12, but the h forms keep the low 16 bits, so 65537 becomes 1. "%c" keeps the
// low 8 bits: 321 - 256 is 65, an "A". A negative width taken from a value means left alignment.
TEST_F(Format, Conversions) {
    struct Case {
        // In the raw strings the outer parentheses are delimiters and the inner ones belong to the
        // script. Backslashes reach the script parser untouched.
        const char *args;  // the script text after the word "format"
        std::string result;
    } cases[] = {
        {R"(("%5.2f", 3.14159))", " 3.14"},
        {R"(("%f|%.0f|%#.0f", 1, 2.5, 3))", "1.000000|2|3."},
        {R"(("%e|%E", 12345.678, 0.5))", "1.234568e+04|5.000000E-01"},
        {R"(("%g|%G|%g", 0.0001, "1e-10", 100000))", "0.0001|1E-10|100000"},
        {R"(("%-4d|", 7))", "7   |"},
        {R"(("%05d", "-42"))", "-0042"},
        {R"(("%+d|% d|%+.3d", 5, 5, 7))", "+5| 5|+007"},
        {R"(("%d|%d|%i", 2.5, "-2.5", 7))", "3|-3|7"},  // half away from zero
        {R"(("%d", 1e12))", "2147483647"},
        {R"(("%x|%X|%#x|%o|%#o", 255, 255, 255, 8, 8))", "ff|FF|0xff|10|010"},
        {R"(("%u|%x", "-1", "-1"))", "4294967295|ffffffff"},
        {R"(("%hd|%hu|%hx", 65537, "-1", 65536))", "1|65535|0"},
        {R"(("%ld|%lf", 5, 0.5))", "5|0.500000"},
        {R"(("%*d", 5, 42))", "   42"},
        {R"(("%*d", "-5", 42))", "42   "},
        {R"(("%-*d|", 3, 1))", "1  |"},
        {R"(("%.*f", 2, 3.14159))", "3.14"},
        {R"(("%*.*f", 6, 1, 2.25))", "   2.2"},
        {R"(("%c%c%c", 65, 321, 66.4))", "AAB"},
        {R"(("%3c|%-3c|", 66, 67))", "  B|C  |"},
        {R"(("%s", "abc"))", "abc"},
        {R"(("%5s|%-5s|", "ab", "cd"))", "   ab|cd   |"},
        {R"(("%2s", "abcdef"))", "abcdef"},  // never cut to the width
        {R"(("%.2s|%5.1s|", "abcdef", "xyz"))", "ab|    x|"},
        {R"(("%s", 12))", "12"},
        {R"(("%%|100%%"))", "%|100%"},
        {R"(("no directives"))", "no directives"},
        {R"(("%d", 1, 2, 3))", "1"},  // values left over are not used
        {R"(("[%s][%s]", "", "x"))", "[][x]"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(F_FORMAT, c.args);
        ASSERT_TRUE(r.parsed) << c.args << " " << r.parseCodes;
        EXPECT_TRUE(r.evaluated) << c.args << " " << r.execCodes;
        // The result is text even where it looks like a number.
        EXPECT_EQ(r.kind, VK_TEXT) << c.args;
        EXPECT_EQ(r.text, c.result) << c.args;
    }
}

// Octal and hexadecimal escapes take every digit that follows, not at most three, and keep the low
// 8 bits. In "\1234" the sum is 512 + 128 + 24 + 4 = 668, and 668 - 512 = 156, which is 0x9C. The
// digit 9 is accepted as well, so "\9" is a tab. An unknown letter, or "\x" without digits, gives
// a zero byte. Expected texts holding zero bytes need an explicit length, or std::string would
// stop at the first one.
TEST_F(Format, Escapes) {
    struct Case {
        const char *args;
        std::string result;
    } cases[] = {
        {R"(("a\tb\nc"))", "a\tb\nc"},
        {R"(("\a\b\f\r\v"))", "\a\b\f\r\v"},
        {R"(("\"q\" \'s\' \? \\"))", "\"q\" 's' ? \\"},
        {R"(("\101\x41"))", "AA"},
        {R"(("\x414"))", "\x14"},         // every hexadecimal digit, the low 8 bits
        {R"(("\xg"))", std::string("\0g", 2)},
        {R"(("\q|"))", std::string("\0|", 2)},
        {R"(("\0|\9|\1234"))", std::string("\0|\t|\x9C", 5)},  // decimal digits as octal
        {R"(("%d\n", 5))", "5\n"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(F_FORMAT, c.args);
        ASSERT_TRUE(r.parsed) << c.args << " " << r.parseCodes;
        EXPECT_TRUE(r.evaluated) << c.args << " " << r.execCodes;
        EXPECT_EQ(r.text, c.result) << c.args;
    }
}

// A zero byte in the format ends it: in the second case "%d" is not reached, so the lack of a
// value is no failure. A zero byte inside a value is copied like any other character. A backslash
// at the very end of the format yields a zero byte.
TEST_F(Format, TextsWithZeroBytesAndNumbersAlone) {
    struct Case {
        CXExpression *node;
        std::string result;
    } cases[] = {
        {new WithArguments({FixedValue::text("ab\\")}), std::string("ab\0", 3)},
        {new WithArguments({FixedValue::text(std::string("ab\0%d", 5))}), "ab"},
        {new WithArguments({FixedValue::text("<%s>"), FixedValue::text(std::string("x\0y", 3))}),
         std::string("<x\0y>", 5)},
        {new WithArguments({FixedValue::number(2.5)}), "2.5"},
        {new WithArguments({FixedValue::text("%s"), FixedValue::number(1.0 / 3.0)}), "0.333333"},
        {new WithArguments({FixedValue::text("%.3f"), FixedValue::number(1.0 / 3.0)}), "0.333"},
    };
    for (const Case &c : cases) {
        // The table holds raw pointers; each node is taken over here. The checks below don't leave
        // the loop, so every node gets freed.
        std::unique_ptr<CXExpression> node(c.node);
        const CallResult r = evaluate(*node);
        EXPECT_TRUE(r.evaluated) << r.execCodes;
        EXPECT_EQ(r.text, c.result);
    }
}

TEST_F(Format, LongDirectivesAreWhole) {
    const CallResult r = call(F_FORMAT, R"(("%300d|%-400s|", 1, "x"))");
    ASSERT_TRUE(r.evaluated);
    // The padding must come out in full: 299 spaces before "1" and 399 after "x".
    EXPECT_EQ(r.text, std::string(299, ' ') + "1|x" + std::string(399, ' ') + "|");
}

// A star uses up a value of its own, so "%*d" with only 5 has nothing left to print. Some
// conversions known from C, such as "%n", "%p", "%a" and "%lld", are refused. The size limit also
// holds for widths and precisions taken from values, and a negative width is judged by its
// magnitude.
TEST_F(Format, FailingDirectives) {
    struct Case {
        const char *args;
        const char *codes;
    } cases[] = {
        {R"(("%d"))", "196"},  // no value left
        {R"(("%d %d", 1))", "196"},
        {R"(("%s"))", "196"},
        {R"(("%*d", 5))", "196"},
        {R"(("abc%"))", "196"},
        {R"(("%q", 1))", "196"},
        {R"(("%n", 1))", "196"},
        {R"(("%p", 1))", "196"},
        {R"(("%a", 1))", "196"},
        {R"(("%lld", 1))", "196"},
        {R"(("%d", "x"))", "569,196"},
        {R"(("%f", "x"))", "569,196"},
        {R"(("%c", "nan"))", "569,196"},
        {R"(("%*d", "x", 1))", "569,196"},
        {R"(("%.*f", "x", 1))", "569,196"},
        {R"(("%2000000d", 1))", "196"},  // widths beyond the field limit
        {R"(("%.2000000f", 1))", "196"},
        {R"(("%*d", 2000000, 1))", "196"},
        {R"(("%*d", "-2000000", 1))", "196"},
        {R"(("%.*s", 2000000, "a"))", "196"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(F_FORMAT, c.args);
        ASSERT_TRUE(r.parsed) << c.args << " " << r.parseCodes;
        EXPECT_FALSE(r.evaluated) << c.args << " gave " << r.text;
        EXPECT_EQ(r.execCodes, c.codes) << c.args;
    }
    // 196 comes without text; a value that fails logs its own error first.
    call(F_FORMAT, R"(("%d", "x"))");
    // Only this call's errors appear, although the loop above logged many: call starts with an
    // empty log.
    EXPECT_EQ(std::string(exec.getText().view()), "569,1,1,x\n196,1,1");
    WithArguments badValue({FixedValue::text("%d"), FixedValue::failing()});
    EXPECT_EQ(evaluate(badValue).execCodes, "345,196");
    WithArguments badFormat({FixedValue::failing()});
    // A format that can't be evaluated gives the same two codes as a failing value.
    EXPECT_EQ(evaluate(badFormat).execCodes, "345,196");
}

// 124 closes the list in every case, after any code for the syntax itself. The form with "of" is
// refused even with a valid operand.
TEST_F(Format, ParseNeedsAFormatAndKeepsEscapesInLiterals) {
    struct Case {
        const char *args;
        bool theForm;
        const char *codes;
    } cases[] = {
        {"()", false, "124"},
        {"", false, "112,124"},
        {"of \"%d\"", true, "112,124"},
        {"(\"%d\" 1)", false, "114,124"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(F_FORMAT, c.args, c.theForm);
        EXPECT_FALSE(r.parsed) << c.args;
        EXPECT_EQ(r.parseCodes, c.codes) << c.args;
    }
    call(F_FORMAT, "()");
    EXPECT_EQ(std::string(parse.getText().view()), "124,1,1");

    // The escapes flag holds only while the arguments are parsed.
    for (bool before : {false, true}) {
        std::unique_ptr<CXExpression> node(newBuiltinFunction(F_FORMAT));
        // The text after the call shows why the flag must be put back: "c\" closes at its last
        // quote only when escapes are off. Inside the call the escaped quote must not end the
        // literal.
        CXScriptPoint point(nullptr, nullptr, R"(("a\"b") & "c\")");
        // Both starting values are tried, so simply switching the flag off after parsing would
        // fail.
        point.escapes = before;
        ASSERT_EQ(node->parse(point, false), 1);
        EXPECT_EQ(point.escapes, before);
    }
}

}  // namespace
