// The operators evaluated through parsed expressions: each one's result and
// execution errors, short-circuit logic, division by zero and overflow,
// bitwise conversions, comparisons, text joins, "is" and "there is"; and
// the operator and function factories.
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFactories.h"
#include "CXGlobals.h"
#include "CXOperators.h"
#include "CXScriptPoint.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unistd.h>

namespace {

// Runs operator expressions from source text to value and compares both the value and the errors
// logged on the way. Most tests are tables of Case rows handed to check, which calls evaluate for
// each row; evaluate clears the logs, parses, evaluates and returns the text. The execution log is
// left filled afterwards, so codesOf(exec) must be read before the next evaluate. The last tests
// skip the text and ask the factories for nodes directly.
struct Case {
    const char *text;
    const char *value;  // "!" when evaluation fails
    const char *codes;  // execution error codes, in order
};

class Operators : public ScriptTest {
protected:

    // Parses text in item mode and evaluates it into context; the value's
    // text, or "!" when evaluation fails.
    std::string evaluate(const std::string &text, CXEvalContext &context) {
        // Both logs are shared by the whole test and would otherwise carry the codes of one
        // expression into the next.
        parse.clear();
        exec.clear();
        // Null for the object, so the expression is parsed without a script object behind it.
        CXScriptPoint point(nullptr, nullptr, text.c_str());
        CXExpression *root = nullptr;
        const int parsed = point.parseExpression(false, true, root);
        EXPECT_EQ(parsed, 1) << codesOf(parse);
        // Text left over would mean that only a leading part was parsed, and a value could look
        // right for the wrong expression.
        EXPECT_TRUE(point.atEnd()) << point.getCurrent();
        // Preset to the failure mark, so a failed parse and a failed evaluation both return it
        // without a branch of their own.
        std::string value = "!";
        // The parse result is tested first, so root is not used after a failed parse.
        if (parsed && root->eval(context)) {
            // The value may still be a number at this point, as it is after arithmetic, so the
            // text has to be made before it is read.
            context.ensureText();
            value = std::string(context.text.view());
        }
        // The parser hands the tree over through root, and the caller has to delete it. Deleting
        // null is harmless if the parse left nothing.
        delete root;
        return value;
    }

    void check(const Case *cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const Case &c = cases[i];
            SCOPED_TRACE(c.text);
            // A new context for each row, so that a value or a setting from one row cannot affect
            // the next.
            CXEvalContext context;
            EXPECT_EQ(evaluate(c.text, context), c.value);
            // Codes come in the order logged, innermost first: in "true and (1/0)" the division
            // logs 344, then "and" adds 12 for its right side.
            EXPECT_EQ(codesOf(exec), c.codes);
        }
    }
    // Deduces the row count from the array, so the tables need no count of their own. The call
    // inside has two arguments and therefore goes to the overload above.
    template <size_t N>
    void check(const Case (&cases)[N]) {
        check(cases, N);
    }

};

TEST_F(Operators, Logic) {
    // Only the word true, in any case, counts as true. "yes" and 1 count as false, so "not 1" is
    // true. A failing operand adds a code that tells the side: for "and" 11 is the left and 12 the
    // right.
    const Case cases[] = {
        {"true and TRUE", "true", ""},
        {"true and \"yes\"", "false", ""},
        {"\"True\" or false", "true", ""},
        {"false or false", "false", ""},
        {"not 1", "true", ""},
        {"not \"TRUE\"", "false", ""},
        {"no false", "true", ""},
        // The right side runs only when the left does not decide.
        {"false and (1/0)", "false", ""},
        {"true or (1/0)", "true", ""},
        {"true and (1/0)", "!", "344,12"},
        {"false or (1/0)", "!", "344,338"},
        {"(1/0) and true", "!", "344,11"},
        {"(1/0) or true", "!", "344,337"},
        {"not (1/0)", "!", "344,305"},
    };
    check(cases);
}

// "div" cuts toward zero and "mod" takes the sign of the left side, so the two fit together: -7
// div 2 is -3, -7 mod 2 is -1, and -3 * 2 - 1 is -7 again. An operand that is no number logs 569
// first, then the operator's code for that side, such as 361 for the left of "+" and 362 for the
// right.
TEST_F(Operators, Arithmetic) {
    // Several rows sit on numeric edges. -2147483648 div -1 is one more than a signed 32-bit
    // integer can hold and must still come out whole. 0 * -1 is negative zero in floating point
    // but must read "0". 1e17 div 3 ends in 32 because doubles of that size are 4 apart.
    const Case cases[] = {
        {"1 + 2", "3", ""},
        {"\"3\" + \" 4\"", "7", ""},
        {"0.1 + 0.2", "0.3", ""},
        {"5 - 7", "-2", ""},
        {"-\"5\"", "-5", ""},
        {"+\"5\"", "5", ""},
        {"-0", "0", ""},
        {"0 * -1", "0", ""},
        {"6 * 7", "42", ""},
        {"7 / 2", "3.5", ""},
        {"1 / 3", "0.333333", ""},
        {"7 div 2", "3", ""},
        {"-7 div 2", "-3", ""},
        {"7.9 div 2", "3", ""},
        {"-7 mod 2", "-1", ""},
        {"7 mod -2", "1", ""},
        {"7.5 mod 2", "1.5", ""},
        {"-4 mod 2", "0", ""},
        {"1e17 div 3", "33333333333333332", ""},
        {"-2147483648 div -1", "2147483648", ""},
        {"-2147483648 mod -1", "0", ""},
        {"2147483647 mod 2147483647", "0", ""},
        {"-2147483648 div 2", "-1073741824", ""},
        {"-7 div -2", "3", ""},
        {"-7 mod -2", "-1", ""},
        {"2147483648 div 3", "715827882", ""},
        {"0.5 div 0.25", "2", ""},
        {"3 mod 0.5", "0", ""},
        {"(0 * -1) - 0", "0", ""},
        {"-0.0 * 5", "0", ""},
        {"2 ^ 10", "1024", ""},
        {"2 ^ 0.5", "1.414214", ""},
        {"0 ^ 3", "0", ""},
        {"4 ^ -1", "0.25", ""},
        {"\"abc\" + 1", "!", "569,361"},
        {"1 + \"abc\"", "!", "569,362"},
        {"-\"abc\"", "!", "569,284"},
        {"\"x\" - 1", "!", "569,283"},
        {"\"x\" * 2", "!", "569,546"},
        {"2 * \"x\"", "!", "569,547"},
        {"\"x\" / 2", "!", "569,341"},
        {"2 / \"x\"", "!", "569,342"},
        {"\"x\" div 2", "!", "569,141"},
        {"2 div \"x\"", "!", "569,142"},
        {"\"x\" mod 2", "!", "569,287"},
        {"2 mod \"x\"", "!", "569,288"},
        {"\"x\" ^ 2", "!", "569,367"},
        {"2 ^ \"x\"", "!", "569,368"},
    };
    check(cases);
}

// Division by zero is its own error whatever the left side, and no result
// that is not a finite number is ever reported as a value.
TEST_F(Operators, DivisionByZeroAndOverflow) {
    // The zero divisor has to be caught before the result is looked at: 7 / 0 would be infinite
    // and would otherwise log 343, the code that 1e308 / 1e-308 gets. The text "inf" is accepted
    // as a number, so there is no 569, and "+" fails only on its result, with 363.
    const Case cases[] = {
        {"7 / 0", "!", "344"},
        {"-7 / 0", "!", "344"},
        {"0 / 0", "!", "344"},
        {"7 div 0", "!", "144"},
        {"-7 div 0", "!", "144"},
        {"0 div 0", "!", "144"},
        {"7 mod 0", "!", "290"},
        {"0 mod 0", "!", "290"},
        {"7.5 mod 0", "!", "290"},
        {"1e308 + 1e308", "!", "363"},
        {"-1e308 - 1e308", "!", "285"},
        {"1e308 * 10", "!", "548"},
        {"1e308 / 1e-308", "!", "343"},
        {"1e308 div 1e-308", "!", "143"},
        {"\"inf\" mod 2", "!", "289"},
        {"10 ^ 400", "!", "369"},
        {"0 ^ -1", "!", "369"},
        {"(-8) ^ 0.5", "!", "369"},
        {"\"inf\" + 0", "!", "363"},
        {"-\"inf\"", "!", "285"},
        {"\"nan\" * 1", "!", "548"},
    };
    check(cases);
}

// Evaluates without the evaluate helper, which would turn the value into text. Keeping the number
// matters for precision: the text of 1 / 3 has only six decimals.
TEST_F(Operators, ArithmeticResultsStayNumbers) {
    const char *texts[] = {"1 + 2", "-3", "6 * 7", "7 / 2", "7 div 2", "7 mod 2", "2 ^ 3",
                           "bitnot 0", "1 bitor 2"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, text);
        CXExpression *root = nullptr;
        // An assertion rather than an expectation, because root is used right after it.
        ASSERT_EQ(point.parseExpression(false, true, root), 1);
        CXEvalContext context;
        ASSERT_EQ(root->eval(context), 1);
        EXPECT_EQ(context.kind, VK_NUMBER);
        delete root;
    }
}

TEST_F(Operators, Bitwise) {
    // Operands are rounded and reduced to 32 bits, and the result is read as unsigned. -2.5
    // becomes -3, whose lowest byte is 253; 4294967297 is 2^32 + 1 and keeps only the 1. A number
    // too large logs one code for its side, and so does "nan"; text that is no number logs 569
    // before it.
    const Case cases[] = {
        {"-1 bitand 255", "255", ""},
        {"bitnot 0", "4294967295", ""},
        {"bitnot -1", "0", ""},
        {"5 bitor 2", "7", ""},
        {"6 bitxor 3", "5", ""},
        {"2.5 bitor 0", "3", ""},        // half away from zero
        {"-2.5 bitand 255", "253", ""},  // -3
        {"4294967297 bitand 3", "1", ""}, // the low 32 bits
        {"1e30 bitand 1", "!", "13"},
        {"1 bitand 1e30", "!", "14"},
        {"1e30 bitor 1", "!", "339"},
        {"1 bitor -1e30", "!", "340"},
        {"1e30 bitxor 1", "!", "577"},
        {"1 bitxor 1e30", "!", "578"},
        {"bitnot 1e20", "!", "306"},
        {"\"nan\" bitand 1", "!", "13"},
        {"\"a\" bitor 1", "!", "569,339"},
        {"bitnot \"a\"", "!", "569,306"},
    };
    check(cases);
}

TEST_F(Operators, Comparisons) {
    // Two sides that both read as numbers are compared as numbers, so "10" > "9" holds. Otherwise
    // text order decides: "10a" is no number, and "1" sorts before "9". The octal escapes 255, 262
    // and 263 are the bytes AD, B2 and B3 that the keyword table maps to <>, <= and >=. On failure
    // the side (179 left, 180 right) is logged before the operator's own code.
    const Case cases[] = {
        {"10 = 10.0", "true", ""},
        {"\" 10\" = \"10.0\"", "true", ""},
        {"\"abc\" < \"abd\"", "true", ""},
        {"\"abc\" < \"ABD\"", "true", ""},
        {"\"abc\" < \"abcd\"", "true", ""},
        {"10 > 9", "true", ""},
        {"\"10\" > \"9\"", "true", ""},
        {"\"10a\" > \"9\"", "false", ""},   // text order
        {"\"a\" <> \"A\"", "false", ""},
        {"2 <= 2", "true", ""},
        {"3 >= 4", "false", ""},
        {"\"\" < 0", "true", ""},
        {"\"a\" \255 \"b\"", "true", ""},   // the one-byte forms
        {"1 \262 1", "true", ""},
        {"1 \263 2", "false", ""},
        {"(1/0) = 1", "!", "344,179,163"},
        {"1 = (1/0)", "!", "344,180,163"},
        {"1 <> (1/0)", "!", "344,180,304"},
        {"1 < (1/0)", "!", "344,180,261"},
        {"1 <= (1/0)", "!", "344,180,260"},
        {"1 >= (1/0)", "!", "344,180,212"},
        {"1 > (1/0)", "!", "344,180,213"},
    };
    check(cases);
}

TEST_F(Operators, ComparisonsFollowCaseSensitivity) {
    CXEvalContext context;
    // Set once for all four expressions: evaluate clears the logs but leaves the settings of the
    // context alone.
    context.caseSensitive = true;
    EXPECT_EQ(evaluate("\"a\" = \"A\"", context), "false");
    EXPECT_EQ(evaluate("\"Hello\" contains \"ell\"", context), "true");
    EXPECT_EQ(evaluate("\"Hello\" contains \"ELL\"", context), "false");
    EXPECT_EQ(evaluate("\"B\" is in \"abc\"", context), "false");
}

TEST_F(Operators, TextJoins) {
    // Numbers are turned into text before joining, so 1.5 & 2 gives "1.52". The comma binds more
    // loosely than "+": in 1, 2 + 3, "x" the sum is made first, giving "1,5,x". An empty text is
    // not contained in anything here, not even in "abc".
    const Case cases[] = {
        {"\"a\" & \"b\"", "ab", ""},
        {"\"a\" && \"b\"", "a b", ""},
        {"1 & 2", "12", ""},
        {"1.5 & 2", "1.52", ""},
        {"(1 + 1) & (2 * 2)", "24", ""},
        {"(1 / 3) && 1", "0.333333 1", ""},
        {"\"\" & \"\"", "", ""},
        {"\"a\" & \"b\" & \"c\" && \"d\"", "abc d", ""},
        {"1, 2", "1,2", ""},
        {"1, 2 + 3, \"x\"", "1,5,x", ""},
        {"\"Hello\" contains \"ELL\"", "true", ""},
        {"\"abc\" contains \"\"", "false", ""},
        {"\"abc\" contains \"abcd\"", "false", ""},
        {"12345 contains 34", "true", ""},
        {"(1/0) & 1", "!", "344,112"},
        {"1 & (1/0)", "!", "344,113"},
        {"(1/0) && 1", "!", "344,110"},
        {"1 && (1/0)", "!", "344,111"},
        {"(1/0), 1", "!", "344,253"},
        {"1, (1/0)", "!", "344,254"},
        {"(1/0) contains 1", "!", "344,114"},
        {"1 contains (1/0)", "!", "344,115"},
    };
    check(cases);
}

// The item comma always puts a comma byte, whatever the item delimiter;
// with no right operand it leaves the comma at the end.
TEST_F(Operators, ItemCommaIgnoresTheItemDelimiter) {
    CXEvalContext context;
    // If the join used the delimiter, the result would be "1;2".
    context.itemDelimiter = ';';
    EXPECT_EQ(evaluate("1, 2", context), "1,2");

    // Built by hand, without the parser, to get a node that has a left operand and no right one.
    CXItem item;
    item.left = newOperator(0);  // a plain node: fails
    CXEvalContext failing;
    EXPECT_EQ(item.eval(failing), 0);
    // 253 stands alone because the plain node logs nothing itself. The log was empty before, since
    // the evaluate above cleared it and then succeeded.
    EXPECT_EQ(codesOf(exec), "253");
    delete item.left;
    CXScriptPoint point(nullptr, nullptr, "\"a\"");
    CXExpression *left = nullptr;
    ASSERT_EQ(point.parseExpression(false, true, left), 1);
    item.left = left;
    CXEvalContext trailing;
    ASSERT_EQ(item.eval(trailing), 1);
    EXPECT_EQ(std::string(trailing.text.view()), "a,");
}

TEST_F(Operators, IsForms) {
    // "within" takes a point and a rectangle as left, top, right, bottom: "3,5" is outside
    // "0,0,3,4" because 5 is beyond the bottom 4. "among" compares whole items or words, so "b" is
    // not found in "a,bc". Plain "is" goes through the comparison's operand step, which logs 179
    // before 248, whereas "is in" logs 246 or 247 directly.
    const Case cases[] = {
        {"\"a\" is \"A\"", "true", ""},
        {"1 is not 2", "true", ""},
        {"1 is no 1", "false", ""},
        {"\"bc\" is in \"abcd\"", "true", ""},
        {"\"x\" is not in \"abc\"", "true", ""},
        {"\"3,4\" is within \"0,0,3,4\"", "true", ""},  // edges included
        {"\"0,0\" is within \"0,0,3,4\"", "true", ""},
        {"\"4,4\" is within \"0,0,3,4\"", "false", ""},
        {"\"3,5\" is not within \"0,0,3,4\"", "true", ""},
        {"\"b\" is among the items of \"a,b,c\"", "true", ""},
        {"\"b\" is among the items of \"a,bc\"", "false", ""},
        {"\"bc\" is not among items \"a,bc\"", "false", ""},
        {"\"bc\" is among the words of \"a bc d\"", "true", ""},
        {"\"b\" is among the words of \"a bc d\"", "false", ""},
        {"\"x\" is within \"0,0,3,4\"", "!", "249"},
        {"\"1,1\" is within \"0,0\"", "!", "250"},
        {"(1/0) is in \"a\"", "!", "344,246"},
        {"\"a\" is in (1/0)", "!", "344,247"},
        {"(1/0) is 1", "!", "344,179,248"},
    };
    check(cases);
}

TEST_F(Operators, IsAType) {
    // An integer may be written "5.0", but 3000000000, above the largest signed 32-bit value, is
    // refused. "nan" is no number here, although arithmetic accepts it as an operand and fails
    // only on the result. In 1 / 4 is a number the division comes first, since it ranks above
    // "is".
    const Case cases[] = {
        {"\"TRUE\" is a boolean", "true", ""},
        {"\"false\" is a logical", "true", ""},
        {"\"yes\" is a boolean", "false", ""},
        {"5 is an integer", "true", ""},
        {"\"5.0\" is an integer", "true", ""},
        {"5.5 is an integer", "false", ""},
        {"\"3000000000\" is an integer", "false", ""},
        {"\"1e3\" is a number", "true", ""},
        {"\" 12 \" is a number", "true", ""},
        {"\"abc\" is a number", "false", ""},
        {"\"\" is a number", "false", ""},
        {"\"nan\" is a number", "false", ""},
        {"1 / 4 is a number", "true", ""},
        {"\"abc\" is not a number", "true", ""},
        {"\"1,2\" is a point", "true", ""},
        {"\"1,2,3\" is a point", "false", ""},
        {"\"1,2,3,4\" is a rect", "true", ""},
        {"\"1,2,3\" is a rect", "false", ""},
        {"\"255,0,0\" is a color", "true", ""},
        {"\"#ff0000\" is a color", "true", ""},
        {"\"#ff00\" is a color", "false", ""},
        {"\"12:30\" is a date", "true", ""},
        {"\"hello\" is a date", "false", ""},
        {"(1/0) is a number", "!", "344,246"},
    };
    check(cases);
}

TEST_F(Operators, ThereIs) {
    // A writable array, because mkdtemp puts the name it chose over the X characters.
    char dir[] = "/tmp/cxopsXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string file = std::string(dir) + "/f";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    const std::string d = std::string("\"") + dir + "\"";
    const std::string p = "\"" + file + "\"";
    // The text is a std::string because the paths are known only at run time. In the row with &
    // "x" the join ranks above "there", so the question is about the path with an x added, which
    // does not exist.
    const struct {
        std::string text;
        const char *value;
    } cases[] = {
        {"there is a file " + p, "true"},
        {"there is a file " + d, "false"},
        {"there is a folder " + d, "true"},
        {"there is a directory " + p, "false"},
        {"there is not a file " + p, "false"},
        {"there is no file " + p + " & \"x\"", "true"},
        {"there is a process \"no such process\"", "false"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CXEvalContext context;
        EXPECT_EQ(evaluate(c.text, context), c.value);
        EXPECT_EQ(codesOf(exec), "");
    }
    CXEvalContext context;
    // The failing operand makes the whole test fail instead of answering false; 544 follows the
    // division's 344.
    EXPECT_EQ(evaluate("there is a file (1/0)", context), "!");
    EXPECT_EQ(codesOf(exec), "344,544");
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(file.c_str());
    rmdir(dir);
}

// The factory binds each operator code to its class and rank.
TEST_F(Operators, OperatorFactory) {
    // A higher rank binds tighter: "*" with 11 is done before "+" with 10, and both before "&"
    // with 9. Codes outside 1 to 26 must give the plain base node with rank 14, not null.
    const struct {
        int16_t code;
        const std::type_info &type;
        int32_t rank;
    } cases[] = {
        {1, typeid(CXGrouping), 1},        {2, typeid(CXNot), 13},
        {3, typeid(CXNotBits), 13},        {4, typeid(CXPow), 12},
        {5, typeid(CXThere), 8},           {6, typeid(CXTimes), 11},
        {7, typeid(CXOver), 11},           {8, typeid(CXDiv), 11},
        {9, typeid(CXMod), 11},            {10, typeid(CXPlus), 10},
        {11, typeid(CXMinus), 10},         {12, typeid(CXConcat), 9},
        {13, typeid(CXConcatSpace), 9},    {14, typeid(CXLessThan), 8},
        {15, typeid(CXLessThanEqual), 8},  {16, typeid(CXGreaterThanEqual), 8},
        {17, typeid(CXGreaterThan), 8},    {18, typeid(CXContains), 8},
        {19, typeid(CXNotEqual), 7},       {20, typeid(CXEqual), 7},
        {21, typeid(CXIs), 7},             {22, typeid(CXAndBits), 6},
        {23, typeid(CXXorBits), 5},        {24, typeid(CXOrBits), 4},
        {25, typeid(CXAnd), 3},            {26, typeid(CXOr), 2},
        {0, typeid(CXExpression), 14},     {27, typeid(CXExpression), 14},
        {-1, typeid(CXExpression), 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        CXExpression *node = newOperator(c.code);
        ASSERT_TRUE(node);
        // typeid on the object gives its actual class, so a node of a base or derived class would
        // not pass.
        EXPECT_TRUE(typeid(*node) == c.type) << typeid(*node).name();
        EXPECT_EQ(node->rank, c.rank);
        delete node;
    }
}

// A function code without a class gives a plain node: it parses, takes
// nothing from the text and fails when evaluated.
TEST_F(Operators, FunctionFactoryFallsBackVisibly) {
    // Codes 171 and 182 do have words, "templatebutton" and "templatestack", while 198 has none;
    // all of them must still give a node.
    for (int16_t code : {int16_t(0), int16_t(171), int16_t(182), int16_t(198), int16_t(201)}) {
        SCOPED_TRACE(code);
        CXExpression *node = newFunction(code);
        ASSERT_TRUE(node);
        CXScriptPoint point(nullptr, nullptr, "(1)");
        EXPECT_EQ(node->parse(point, false), 1);
        // The point has not moved, so the "(1)" stays for whoever parses next.
        EXPECT_STREQ(point.getCurrent(), "(1)");
        CXEvalContext context;
        EXPECT_EQ(node->eval(context), 0);
        delete node;
    }
}

}  // namespace
