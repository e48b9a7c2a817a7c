// The mathematical functions: values (numbers without text), the call forms
// and parse errors, argument and result errors (never a non-finite value),
// the two roundings, powers and random numbers.
#include "CXMathFunctions.h"

#include "CXCodes.h"
#include "CXFunction_testsupport.h"

#include <cerrno>
#include <cmath>
#include <set>

namespace {

using MathFunctions = FunctionTest;

// The double nearest to pi; the expected angles below are fractions of it, so they carry at most a
// rounding step of their own.
const double PI = 3.14159265358979323846;

// Each row runs through call(), which parses the argument text and evaluates the node. Rows with
// quoted arguments such as "-3" also show that a text is converted to a number before the function
// sees it.
TEST_F(MathFunctions, ValuesAreNumbersWithoutText) {
    struct Case {
        int16_t code;
        const char *args;
        double value;
    } cases[] = {
        {F_ABS, "(\"-3\")", 3},
        {F_ABS, "(2.5)", 2.5},
        {F_ACOS, "(1)", 0},
        {F_ACOS, "(0)", PI / 2},
        {F_ACOS, "(\"-1\")", PI},
        {F_ASIN, "(1)", PI / 2},
        {F_ASIN, "(\"-0.5\")", -PI / 6},
        {F_ATAN, "(1)", PI / 4},
        {F_ATAN, "(\"inf\")", PI / 2},
        {F_COS, "(0)", 1},
        {F_SIN, "(0)", 0},
        {F_TAN, "(0)", 0},
        {F_EXP, "(1)", std::exp(1.0)},
        {F_EXP, "(\"-1000\")", 0},  // underflow gives the rounded value
        {F_EXP1, "(0)", 0},
        {F_EXP2, "(10)", 1024},
        {F_EXP2, "(\"-2\")", 0.25},
        {F_EXP2, "(0.5)", std::sqrt(2.0)},
        {F_EXP10, "(3)", 1000},
        {F_EXP10, "(\"-2\")", 0.01},
        {F_LN, "(1)", 0},
        {F_LN1, "(0)", 0},
        {F_LOG2, "(8)", 3},
        {F_LOG10, "(1000)", 3},
        {F_SQRT, "(16)", 4},
        {F_SQRT, "(\"\")", 0},  // the empty text is 0
        {F_TRUNC, "(\"-2.7\")", -2},
        {F_TRUNC, "(2.7)", 2},
        {F_ATAN2, "(1, 1)", PI / 4},
        {F_ATAN2, "(1, \"-1\")", 3 * PI / 4},
        {F_ATAN2, "(0, 0)", 0},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args);
        // Stops at the first row that does not evaluate, since its kind and number would mean
        // nothing. Both code lists are printed because either stage may have failed.
        ASSERT_TRUE(r.parsed && r.evaluated) << c.code << c.args << " " << r.parseCodes
                                             << r.execCodes;
        EXPECT_EQ(r.kind, VK_NUMBER) << c.code << c.args;
        // The tolerance is relative for large values and absolute for small ones: 1.024e-12 for an
        // expected 1024, but 1e-15 for an expected 0, where a purely relative one would shrink to
        // nothing.
        EXPECT_NEAR(r.number, c.value, 1e-15 * std::max(1.0, std::fabs(c.value)))
            << c.code << c.args;
    }
    // Integral logarithms and powers come out exact.
    EXPECT_EQ(call(F_LOG2, "(1024)").number, 10.0);
    // The near check in the table would let 2.9999999999999996 pass, which is what dividing the
    // natural logarithms of 1000 and 10 gives in doubles. Here only 3 itself will do.
    EXPECT_EQ(call(F_LOG10, "(1000)").number, 3.0);
    // The result must be the very double that the literal 0.001 stands for, not a neighbour of it.
    EXPECT_EQ(call(F_EXP10, "(\"-3\")").number, 0.001);
    // Used as text, a number takes the context's format.
    EXPECT_EQ(call(F_SQRT, "(2)").text, "1.414214");
}

// The flag theForm chooses between the form with "of" and the form with parentheses. Only the
// latter takes a second argument: round accepts both forms, while atan2 needs two values and so
// fails with "of 1". In the failing rows the function's own code comes last: a missing argument
// gives "112,2" for abs, one argument too many gives "2" alone.
TEST_F(MathFunctions, CallFormsAndParseErrors) {
    struct Case {
        int16_t code;
        const char *args;
        bool theForm;
        const char *codes;  // empty: parses
    } cases[] = {
        {F_ABS, "of \"-3\"", true, ""},
        {F_ROUND, "of 2.5", true, ""},
        {F_ROUND, "(2.5, 1)", false, ""},
        {F_ABS, "", false, "112,2"},
        {F_ACOS, "", false, "112,4"},
        {F_ASIN, "", false, "112,13"},
        {F_ATAN, "", false, "112,18"},
        {F_COS, "", false, "112,60"},
        {F_SIN, "", false, "112,359"},
        {F_TAN, "", false, "112,390"},
        {F_EXP, "", false, "112,109"},
        {F_EXP1, "", false, "112,89"},
        {F_EXP2, "", false, "112,90"},
        {F_EXP10, "", false, "112,88"},
        {F_LN, "", false, "112,200"},
        {F_LN1, "", false, "112,199"},
        {F_LOG2, "", false, "112,210"},
        {F_LOG10, "", false, "112,209"},
        {F_SQRT, "", false, "112,363"},
        {F_TRUNC, "", false, "112,398"},
        {F_RANDOM, "", false, "112,285"},
        {F_ROUND, "", false, "112,332"},
        {F_STATROUND, "(1, 2, 3)", false, "332"},
        {F_ABS, "(1, 2)", false, "2"},
        {F_ABS, "\"-3\"", true, "111,2"},
        {F_ATAN2, "(1)", false, "17"},
        {F_ATAN2, "of 1", true, "112,17"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args, c.theForm);
        // An empty code column means that the call must parse, so the one column states both
        // expectations.
        EXPECT_EQ(r.parsed, *c.codes == '\0') << c.code << " " << c.args;
        EXPECT_EQ(r.parseCodes, c.codes) << c.code << " " << c.args;
    }
}

// Shows which stage failed. A text that is no number gives 569 and then the function's code, as in
// "569,6" for acos of "x"; an argument that converts but has no finite result gives a single code,
// as in "7" for acos of 2. Some functions use one code for both stages, such as 3 for abs and 475
// for round. For atan2 the codes 27 and 28 tell the first argument from the second.
TEST_F(MathFunctions, ArgumentAndResultErrors) {
    struct Case {
        int16_t code;
        const char *args;
        const char *codes;
    } cases[] = {
        {F_ABS, "(\"x\")", "569,3"},
        {F_ABS, "(\"inf\")", "3"},  // the result would not be finite
        {F_TRUNC, "(\"nan\")", "552"},
        {F_ACOS, "(\"x\")", "569,6"},
        {F_ACOS, "(2)", "7"},
        {F_ASIN, "(2)", "23"},
        {F_ATAN, "(\"nan\")", "31"},
        {F_COS, "(\"inf\")", "124"},
        {F_SIN, "(\"inf\")", "506"},
        {F_TAN, "(\"inf\")", "542"},
        {F_EXP, "(1000)", "178"},
        {F_EXP1, "(1000)", "167"},
        {F_EXP2, "(2000)", "169"},
        {F_EXP2, "(2000.5)", "169"},
        {F_EXP10, "(400)", "165"},
        {F_LN, "(0)", "265"},       // negative infinity is no value
        {F_LN, "(\"-1\")", "265"},
        {F_LN1, "(\"-1\")", "263"},
        {F_LOG2, "(0)", "272"},
        {F_LOG10, "(\"-5\")", "270"},
        {F_SQRT, "(\"-1\")", "511"},
        {F_SQRT, "(\"x\")", "569,510"},
        {F_ATAN2, "(\"x\", 1)", "569,27"},
        {F_ATAN2, "(1, \"x\")", "569,28"},
        {F_ATAN2, "(\"nan\", 1)", "29"},
        {F_RANDOM, "(\"x\")", "569,436"},
        {F_ROUND, "(\"x\")", "569,475"},
        {F_ROUND, "(\"inf\")", "475"},
        {F_STATROUND, "(1, \"nan\")", "475"},
        {F_ROUND, "(\"1.7e308\", \"-308\")", "475"},  // rounds up beyond a double
    };
    for (const Case &c : cases) {
        // The C math library may set errno for arguments such as exp of 1000 or the logarithm of
        // 0. It is cleared for each row so that a leftover from one row is not charged to the
        // next, and the last check of the row wants it still 0.
        errno = 0;
        const CallResult r = call(c.code, c.args);
        ASSERT_TRUE(r.parsed) << c.code << c.args;
        EXPECT_FALSE(r.evaluated) << c.code << c.args << " gave " << r.text;
        EXPECT_EQ(r.execCodes, c.codes) << c.code << c.args;
        EXPECT_EQ(errno, 0) << c.code << c.args;
    }
    // Errors stand at the function's place and carry the value that failed.
    call(F_ABS, "(\"x\")");
    // This reads the whole error text, where the tables compare codes only. It holds just these
    // two lines although many failing calls came before, so a new call must start with an empty
    // list. The conversion error stands before the function's own.
    EXPECT_EQ(std::string(exec.getText().view()), "569,1,1,x\n3,1,1,x");
}

// round takes halves away from zero, statRound takes them to the even neighbour: 2.5 gives 3 and
// 2. Negative places round to the left of the point: 1250 with -2 scales to 12.5, goes to 13 and
// comes back as 1300, while statRound of 2500 with -3 scales to 2.5, goes to 2 and gives 2000.
TEST_F(MathFunctions, Rounding) {
    struct Case {
        int16_t code;
        const char *args;
        double value;
    } cases[] = {
        {F_ROUND, "(2.5)", 3},
        {F_ROUND, "(\"-2.5\")", -3},
        {F_ROUND, "(2.4999)", 2},
        {F_ROUND, "(1.2345, 2)", 1.23},
        {F_ROUND, "(1234, \"-2\")", 1200},
        {F_ROUND, "(1250, \"-2\")", 1300},
        {F_ROUND, "(1.5, 0)", 2},
        {F_ROUND, "(2.5, 0.5)", 2.529822},  // places need not be whole: scale 10^0.5
        {F_ROUND, "(1.25, 5000)", 1.25},    // places beyond any digit keep the value
        {F_ROUND, "(123, \"-5000\")", 0},
        {F_STATROUND, "(2.5)", 2},
        {F_STATROUND, "(3.5)", 4},
        {F_STATROUND, "(\"-2.5\")", -2},
        {F_STATROUND, "(\"-3.5\")", -4},
        {F_STATROUND, "(2.4)", 2},
        {F_STATROUND, "(2.6)", 3},
        {F_STATROUND, "(\"-2.6\")", -3},
        {F_STATROUND, "(0.125, 2)", 0.12},
        {F_STATROUND, "(0.375, 2)", 0.38},
        {F_STATROUND, "(2500, \"-3\")", 2000},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args);
        ASSERT_TRUE(r.evaluated) << c.args << " " << r.execCodes;
        EXPECT_EQ(r.kind, VK_NUMBER);
        // The tolerance is wider than in the value table because 2.529822 is written to six places
        // only: 8 divided by the square root of 10 is 2.5298221.
        EXPECT_NEAR(r.number, c.value, 1e-6) << c.code << c.args;
    }
    // The places are evaluated before the value.
    call(F_ROUND, "(\"x\", \"y\")");
    // Both arguments are bad, yet both lines name y and none names x: evaluation ends at the first
    // argument that fails.
    EXPECT_EQ(std::string(exec.getText().view()), "569,1,1,y\n475,1,1,y");
}

// Calls raisePower directly, without a script, so no fixture is needed. The rows with base -2
// depend on the exponent being recognised as whole, because a negative base has no real logarithm;
// its parity then decides the sign, -8 for 3 and 4 for 2.
TEST(MathPower, IntegralExponentsBySquaringOthersByLogarithms) {
    struct Case {
        long double base, exponent, value;
    } cases[] = {
        {2, 10, 1024},
        {10, -2, 0.01L},
        {-2, 3, -8},
        {-2, 2, 4},
        {0, 3, 0},
        {0, 0.5L, 0},
        {7, 0, 1},
        {2, 0.5L, 1.41421356237309504880L},
        {-1, 1e300L, 1},  // so large an exponent is even
    };
    // Near 1024 neighbouring doubles lie about 2e-13 apart, so a tolerance of 1e-15 asks for the
    // exact value there; it leaves room only for small results such as 0.01.
    for (const Case &c : cases)
        EXPECT_NEAR(double(raisePower(c.base, c.exponent)), double(c.value), 1e-15)
            << double(c.base) << "^" << double(c.exponent);
    // raisePower reports trouble through its value: infinity for zero to a negative power, NaN for
    // a negative base with a fractional exponent.
    EXPECT_TRUE(std::isinf(raisePower(0, -1)));
    // A third has no exact binary form, so this is a fractional power of -8 and not its cube root
    // -2.
    EXPECT_TRUE(std::isnan(raisePower(-8, 1.0L / 3)));
    EXPECT_EQ(raisePower(10, 3), 1000.0L);
}

// With 600 even draws from 1 to 6 the chance that some value stays away is about 1 in 10 to the
// 46th, so the test does not fail by bad luck. A limit of 0 acts as 1, and 2.5 acts as 3.
TEST_F(MathFunctions, RandomStaysInItsRange) {
    struct Case {
        const char *args;
        int high;  // every value from 1 to high, and only those
    } cases[] = {{"(1)", 1}, {"(0)", 1}, {"(6)", 6}, {"(2.5)", 3}};
    for (const Case &c : cases) {
        std::set<double> seen;
        for (int i = 0; i < 600; ++i) {
            const CallResult r = call(F_RANDOM, c.args);
            ASSERT_TRUE(r.evaluated);
            ASSERT_EQ(r.kind, VK_NUMBER);
            seen.insert(r.number);
        }
        // The set drops repeats and keeps its members sorted, so its size counts the different
        // values drawn, begin() is the smallest and rbegin() the largest: 6, 1 and 6 for "(6)".
        EXPECT_EQ(seen.size(), size_t(c.high)) << c.args;
        EXPECT_EQ(*seen.begin(), 1.0) << c.args;
        EXPECT_EQ(*seen.rbegin(), double(c.high)) << c.args;
    }
}

}  // namespace
