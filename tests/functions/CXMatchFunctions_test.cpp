// matchText, matchChunk and replaceText as nodes: their parse errors, the
// backslashes their quoted literals keep, and the errors of arguments that
// do not evaluate.  Their results are tested by the script tests.
#include "CXMatchFunctions.h"

#include "CXArgNode.h"
#include "CXCodes.h"
#include "CXFunction_testsupport.h"

namespace {

using MatchFunctions = FunctionTest;

TEST_F(MatchFunctions, ParseErrors) {
    const struct {
        int16_t code;
        const char *args;
        const char *codes;  // empty: parses
    } cases[] = {
        {F_MATCHTEXT, "(\"abc\", \"b\")", ""},
        {F_MATCHTEXT, "(\"abc\")", "221"},
        {F_MATCHTEXT, "()", "221"},
        {F_MATCHCHUNK, "(\"abc\")", "221"},
        {F_MATCHCHUNK, "(\"abc\", \"b\", 1, 2, 3)", ""},  // variables are checked when run
        {F_REPLACETEXT, "(\"abc\", \"b\", \"c\")", ""},
        {F_REPLACETEXT, "(\"abc\", \"b\")", "322"},  // the replacement is required
        {F_REPLACETEXT, "(\"abc\")", "322"},
    };
    for (const auto &c : cases) {
        const CallResult r = call(c.code, c.args);
        EXPECT_EQ(r.parsed, *c.codes == '\0') << c.code << " " << c.args;
        EXPECT_EQ(r.parseCodes.substr(r.parseCodes.rfind(',') + 1), c.codes)
            << c.code << " " << c.args << " " << r.parseCodes;
    }
}

// In matchText and matchChunk a backslash keeps the quote after it inside
// the literal and both reach the pattern; replaceText reads literals as
// every other function does.
TEST_F(MatchFunctions, BackslashesInLiterals) {
    // The text holds say \"hi; the pattern y \\\"h is a space, a backslash and
    // a quote after the y.
    EXPECT_EQ(value(F_MATCHTEXT, "(\"say \\\"hi\", \"y \\\\\\\"h\")"), "true");
    EXPECT_EQ(value(F_MATCHTEXT, "(\"say \\\"hi\", \"y \\\"h\")"), "false");
    EXPECT_EQ(value(F_MATCHTEXT, "(\"a\\b\", \"\\\\\")"), "true");
    EXPECT_EQ(value(F_MATCHCHUNK, "(\"a\\\"b\", \"\\\"\")"), "true");
    EXPECT_EQ(value(F_REPLACETEXT, "(\"x\\\", \"x\", \"y\")"), "y\\");
}

// A node with its arguments put in by the test.
template <class F>
struct WithArguments : F {
    explicit WithArguments(std::initializer_list<CXExpression *> list) {
        for (CXExpression *e : list) {
            CXArgNode *node = new CXArgNode;
            node->setExpression(e);
            CXArgNode::appendToChain(this->arguments, node);
        }
    }
};

struct ReplaceWith : CXReplaceText {
    ReplaceWith(CXExpression *t, CXExpression *p, CXExpression *r) {
        text = t;
        pattern = p;
        replacement = r;
    }
};

TEST_F(MatchFunctions, ArgumentsThatFail) {
    const struct {
        CXExpression *node;
        const char *codes;
    } cases[] = {
        {new WithArguments<CXMatchText>({FixedValue::text("abc"), FixedValue::failing()}),
         "345,278"},
        {new WithArguments<CXMatchText>({FixedValue::failing(), FixedValue::text("b")}),
         "345,279"},
        {new WithArguments<CXMatchChunk>({FixedValue::failing(), FixedValue::text("b")}),
         "345,279"},
        // A fixed value is no variable.
        {new WithArguments<CXMatchText>(
             {FixedValue::text("abc"), FixedValue::text("b"), FixedValue::text("v")}),
         "276"},
        {new WithArguments<CXMatchChunk>({FixedValue::text("abc"), FixedValue::text("(b)"),
                                          FixedValue::text("s"), FixedValue::text("e")}),
         "276"},
        {new ReplaceWith(FixedValue::text("abc"), FixedValue::text("b"), FixedValue::failing()),
         "466"},
        {new ReplaceWith(FixedValue::text("abc"), FixedValue::failing(), FixedValue::text("x")),
         "465"},
        {new ReplaceWith(FixedValue::failing(), FixedValue::text("b"), FixedValue::text("x")),
         "466"},
        {new ReplaceWith(FixedValue::text("abc"), FixedValue::text("(b"), FixedValue::text("x")),
         "465"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<CXExpression> node(c.node);
        const CallResult r = evaluate(*node);
        EXPECT_FALSE(r.evaluated) << c.codes;
        EXPECT_EQ(r.execCodes, c.codes);
    }
}

TEST_F(MatchFunctions, EmptyPatternLeavesTheTextUnevaluated) {
    ReplaceWith node(FixedValue::failing(), FixedValue::text(""), FixedValue::text("x"));
    const CallResult r = evaluate(node);
    EXPECT_TRUE(r.evaluated) << r.execCodes;
    EXPECT_EQ(r.text, "");
}

// Numbers and texts with zero bytes: a number is matched as its text, and a
// zero byte ends the subject, the pattern and the replacement.
TEST_F(MatchFunctions, ValuesThatAreNotPlainText) {
    ReplaceWith number(FixedValue::number(1.5), FixedValue::text("\\."), FixedValue::text(","));
    EXPECT_EQ(evaluate(number).text, "1,5");
    ReplaceWith zeros(FixedValue::text(std::string("ab\0b", 4)), FixedValue::text("b"),
                      FixedValue::text(std::string("x\0y", 3)));
    EXPECT_EQ(evaluate(zeros).text, std::string("ax\0b", 4));
    WithArguments<CXMatchText> afterZero(
        {FixedValue::text(std::string("a\0b", 3)), FixedValue::text("b")});
    EXPECT_EQ(evaluate(afterZero).text, "false");
    WithArguments<CXMatchText> patternZero(
        {FixedValue::text("ab"), FixedValue::text(std::string("a\0z", 3))});
    EXPECT_EQ(evaluate(patternZero).text, "true");
}

}  // namespace
