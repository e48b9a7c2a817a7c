// The list functions over several values and over one comma-separated text,
// their errors, long lists, and the finance functions against known values.
#include "CXStatsFunctions.h"

#include "CXArgNode.h"
#include "CXCodes.h"
#include "CXFunction_testsupport.h"

#include <cmath>

namespace {

using StatsFunctions = FunctionTest;

// A list function over operands put in by the test.
template <class F>
struct WithArguments : F {
    // The nodes join the chain in the order of the list, so the first expression given is the
    // first value of the function. Filling the chain here bypasses the parser and lets a test use
    // operands that no source text can express, such as one that fails.
    explicit WithArguments(std::initializer_list<CXExpression *> values) {
        for (CXExpression *e : values) {
            CXArgNode *node = new CXArgNode;
            node->setExpression(e);
            CXArgNode::appendToChain(this->arguments, node);
        }
    }
};

// A single argument is read as a comma-separated list, while two or more arguments are one value
// each. So "1,2,3" alone averages to 6 / 3 = 2, and (1, "") averages to (1 + 0) / 2 = 0.5. No
// values, or a list of blanks, give 0.
TEST_F(StatsFunctions, ValuesAndItemLists) {
    // With this setting the separate value "010" is octal 8, so the sum with 1 is 9. Inside one
    // text the item 010 stays decimal, so the sum is 10 + 1 = 11.
    const auto octals = [](CXEvalContext &c) { c.convertOctals = true; };
    struct Case {
        int16_t code;
        const char *args;
        double value;
        std::function<void(CXEvalContext &)> settings;
    } cases[] = {
        {F_AVERAGE, "(1, 2, 3)", 2, nullptr},
        {F_AVERAGE, "(\"1,2,3\")", 2, nullptr},
        {F_AVERAGE, "()", 0, nullptr},
        {F_AVERAGE, "(1, \"\")", 0.5, nullptr},  // the empty value is 0
        {F_SUM, "(\" 1 , 2 ,\t3 \")", 6, nullptr},
        {F_SUM, "(\"1,2,\")", 3, nullptr},     // a final comma adds no item
        {F_SUM, "(\"1,2, \")", 3, nullptr},
        {F_SUM, "(\"\")", 0, nullptr},
        {F_SUM, "(\"   \")", 0, nullptr},
        {F_SUM, "(\"1e2,0x10\")", 116, nullptr},
        {F_SUM, "(\"1\", \" 2 \")", 3, nullptr},
        {F_MAX, "(\"-5\", \"-3\")", -3, nullptr},  // the first value counts although below 0
        {F_MAX, "(\"3,9,2\")", 9, nullptr},
        {F_MAX, "()", 0, nullptr},
        {F_MIN, "(\"7\")", 7, nullptr},
        {F_MIN, "(\"3, -9, 2\")", -9, nullptr},
        {F_MIN, "(4, 8)", 4, nullptr},
        // Separate values follow convertOctals; the items of a list do not.
        {F_SUM, "(\"010\", 1)", 9, octals},
        {F_SUM, "(\"010,1\")", 11, octals},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args, false, c.settings);
        // The loop stops at a call that fails, because its kind and number would mean nothing.
        ASSERT_TRUE(r.parsed && r.evaluated) << c.args << " " << r.parseCodes << r.execCodes;
        EXPECT_EQ(r.kind, VK_NUMBER) << c.args;
        EXPECT_DOUBLE_EQ(r.number, c.value) << c.code << c.args;
    }
}

TEST_F(StatsFunctions, ANumberAloneIsReadAsItsFormattedText) {
    WithArguments<CXSum> sum({FixedValue::number(2.75)});
    EXPECT_DOUBLE_EQ(evaluate(sum).number, 2.75);
    // Under the format "0" the lone number 2.75 becomes the text "3", which is then read as a list
    // of one item. The pattern has to be set before parseNumberFormat can read it.
    const CallResult r = evaluate(sum, [](CXEvalContext &c) {
        c.setText("0");
        c.parseNumberFormat();
    });
    EXPECT_DOUBLE_EQ(r.number, 3);
}

// A log row starts with the error code and may end with the offending text. The item's error comes
// first, then the function's own. An empty item between commas is an error, unlike a blank one
// after the last comma.
TEST_F(StatsFunctions, ErrorsOfValuesAndItems) {
    struct Case {
        int16_t code;
        const char *args;
        const char *log;
    } cases[] = {
        {F_SUM, "(\"1,,2\")", "200,0,0\n537,1,1"},
        {F_SUM, "(\"1,x,2\")", "200,0,0,x\n537,1,1"},
        {F_SUM, "(\",\")", "200,0,0\n537,1,1"},
        {F_AVERAGE, "(\"1, 2 3\")", "200,0,0,2 3\n32,1,1"},
        {F_MAX, "(1, \"2,3\")", "198,1,1\n280,1,1"},  // a second value is one number
        {F_MIN, "(\"a\", 1)", "198,1,1\n286,1,1"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args);
        ASSERT_TRUE(r.parsed) << c.args;
        EXPECT_FALSE(r.evaluated) << c.args;
        // The whole log is compared here, not just the codes, so that the text of the bad item is
        // checked too.
        EXPECT_EQ(std::string(exec.getText().view()), c.log) << c.args;
    }
    // An argument that fails logs its own 345 first.
    struct Failing {
        CXExpression *node;
        const char *codes;
    } failing[] = {
        {new WithArguments<CXAverage>({FixedValue::failing()}), "345,198,32"},
        {new WithArguments<CXSum>({FixedValue::number(1), FixedValue::failing()}), "345,198,537"},
    };
    for (const Failing &f : failing) {
        // The table holds raw pointers, so each node gets an owner here. The check below does not
        // leave the loop, and so the remaining nodes are freed as well.
        std::unique_ptr<CXExpression> node(f.node);
        EXPECT_EQ(evaluate(*node).execCodes, f.codes);
    }
}

// The general error precedes the function's own: 112 where the opening bracket is missing, 114
// where two arguments lack a comma. A wrong number of arguments gives just the function's own
// code, as with 8 for an annuity of one argument.
TEST_F(StatsFunctions, ParseErrors) {
    struct Case {
        int16_t code;
        const char *args;
        bool theForm;
        const char *codes;
    } cases[] = {
        {F_AVERAGE, "", false, "112,19"},
        {F_MAX, "(1 2)", false, "114,222"},
        {F_MIN, "", false, "112,226"},
        {F_SUM, "of 1", true, "112,383"},
        {F_ANNUITY, "(1)", false, "8"},
        {F_COMPOUND, "", false, "112,51"},
        {F_COMPOUND, "(1, 2, 3)", false, "51"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args, c.theForm);
        EXPECT_FALSE(r.parsed) << c.args;
        EXPECT_EQ(r.parseCodes, c.codes) << c.code << c.args;
    }
}

TEST_F(StatsFunctions, LongListsKeepTheirCount) {
    // More values than a 16-bit count holds.
    std::string ones = "100";
    // The list has 70001 items that add up to 70100. A 16-bit count would wrap to 70001 - 65536 =
    // 4465 and give an average near 15.7 instead of about 1.0014.
    for (int i = 0; i < 70000; ++i) ones += ",1";
    struct Case {
        int16_t code;
        double value;
    } cases[] = {
        {F_AVERAGE, (100.0 + 70000.0) / 70001.0},
        {F_MAX, 100},
        {F_SUM, 70100},
        {F_MIN, 1},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, "(\"" + ones + "\")");
        ASSERT_TRUE(r.evaluated);
        EXPECT_DOUBLE_EQ(r.number, c.value) << c.code;
    }
    CXListAccumulator list(F_AVERAGE);
    // 65536 is the first count whose low 16 bits are 0, so a narrower counter would divide 131072
    // by 0 here.
    for (uint32_t i = 0; i < 65536; ++i) list.add(2.0);
    EXPECT_EQ(list.count, 65536u);
    EXPECT_DOUBLE_EQ(list.result(), 2.0);
}

// The compound factor is (1 + rate) ^ periods, so 1.05 ^ 2 = 1.1025. The annuity factor is (1 - (1
// + rate) ^ -periods) / rate, so a rate of -0.5 over one period gives (1 - 2) / -0.5 = 2.
TEST_F(StatsFunctions, Finance) {
    struct Case {
        int16_t code;
        const char *args;
        double value;
    } cases[] = {
        {F_COMPOUND, "(0.05, 2)", 1.1025},
        {F_COMPOUND, "(0, 5)", 1},
        {F_COMPOUND, "(0.1, 0.5)", std::sqrt(1.1)},
        {F_COMPOUND, "(0.1, \"-1\")", 1 / 1.1},
        {F_ANNUITY, "(0.1, 2)", (1 - 1 / (1.1 * 1.1)) / 0.1},  // about 1.7355
        {F_ANNUITY, "(0.05, 10)", 7.721734929184818},
        {F_ANNUITY, "(0, 12)", 12},  // the limit at a rate of 0
        {F_ANNUITY, "(\"-0.5\", 1)", 2},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args);
        ASSERT_TRUE(r.evaluated) << c.args << " " << r.execCodes;
        EXPECT_EQ(r.kind, VK_NUMBER);
        // The expected values are computed by other steps than the function's, so the last bits
        // may differ.
        EXPECT_NEAR(r.number, c.value, 1e-12) << c.code << c.args;
    }
    // As text the result is rounded to six decimals by the default number format.
    EXPECT_EQ(call(F_ANNUITY, "(0.1, 2)").text, "1.735537");

    // An operand that is not a number logs 569 and then the code for its place. Numbers that lead
    // to no finite real result log no 569, just the function's code.
    struct Failure {
        int16_t code;
        const char *args;
        const char *codes;
    } failures[] = {
        {F_ANNUITY, "(\"x\", 1)", "569,16"},
        {F_ANNUITY, "(1, \"x\")", "569,15"},
        {F_ANNUITY, "(\"-1\", 1)", "16"},  // 1 / 0
        {F_COMPOUND, "(\"x\", 1)", "569,107"},
        {F_COMPOUND, "(1, \"x\")", "569,106"},
        {F_COMPOUND, "(\"-2\", 0.5)", "107"},  // the root of -1
        {F_COMPOUND, "(1, 2000)", "107"},      // beyond a double
    };
    for (const Failure &f : failures) {
        const CallResult r = call(f.code, f.args);
        EXPECT_FALSE(r.evaluated) << f.args;
        EXPECT_EQ(r.execCodes, f.codes) << f.code << f.args;
    }
}

}  // namespace
