// The expression base: the argument parsers and their errors, argument
// nodes and their value cache, comparison, positions and the freeing of
// deep trees.
#include "CXExpression.h"

#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Arguments are numbers and quoted literals: bare words would need a
// handler to become variables in.

std::string valueOf(CXExpression *e) {
    // The three outcomes stay distinguishable in the joined strings: "-" for an argument that is
    // not there, "!" for one whose evaluation fails, and the empty string for one that evaluates
    // to empty text.
    if (!e) return "-";
    CXEvalContext c;
    if (!e->eval(c)) return "!";
    // The value may be only a number at this point, so the text form has to be made before it is
    // read.
    c.ensureText();
    return std::string(c.text.view());
}

// An expression whose evaluation fails.
class Failing : public CXExpression {
public:
    // It fails without logging anything, so an error found in the log after using this node comes
    // from the code that evaluated it.
    int eval(CXEvalContext &) override { return 0; }
};

class Expression : public ScriptTest {
protected:
};

TEST_F(Expression, ArgumentListsOfUpToFive) {
    // Codes are compared in the order they were logged. For "(1," the missing operand gives 103
    // first, and the argument list that needed it adds 110.
    struct Case {
        const char *text;
        int result;
        std::string values;  // the arguments' values, joined by "|"
        const char *codes;
    } cases[] = {
        {"()", 1, "", ""},
        {"(1)", 1, "1", ""},
        {"( \"a b\" , 2 )", 1, "a b|2", ""},
        {"(1, 2, 3, 4, 5)", 1, "1|2|3|4|5", ""},
        {"(,2)", 1, "|2", ""},  // an empty first argument
        {"(1, 2, 3, 4, 5, 6)", 0, "", "113"},
        {"(1 2)", 0, "", "114"},
        {"1", 0, "", "112"},
        {"", 0, "", "112"},
        {"(1", 0, "", "113"},
        {"(1,", 0, "", "103,110"},
        {"(1,)", 0, "", "103,110"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The whole log is compared below, so codes left by the previous case would make this one
        // fail.
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        CXExpression node;
        CXExpression *args[CX_MAX_ARGUMENTS] = {};
        // 99 is more than any list here can hold, so a parser that returns without setting the
        // count fails the checks instead of passing by chance.
        uint16_t count = 99;
        EXPECT_EQ(node.parseArguments(point, args, count), c.result);
        std::string values;
        // Only the first value goes without a bar, so an empty first argument still shows: "(,2)"
        // gives "" and then "|2".
        for (uint16_t i = 0; i < count; ++i) values += (i ? "|" : "") + valueOf(args[i]);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(codesOf(parse), c.codes);
        // A failed parse must report no arguments, even when some were read before the error, as
        // with "(1 2)". The caller then has nothing to evaluate or free.
        if (!c.result) {
            EXPECT_EQ(count, 0);
        }
        // Freeing must also null the slots it frees. Those past the count have been null since the
        // initializer, so the loop can check the whole array.
        CXExpression::freeArguments(args, count);
        for (CXExpression *a : args) EXPECT_EQ(a, nullptr);
    }
}

// Each parser has its own number of output parameters. The wrappers give them one signature by
// passing consecutive slots of a single array, so one loop can run every case. Slots that a parser
// does not take stay null and print as "-".
TEST_F(Expression, ArgumentShapesOfBuiltInFunctions) {
    using Parser = std::function<int(CXExpression &, CXScriptPoint &, bool, CXExpression **)>;
    // This parser has no outputs, so the array is ignored and its row must show five dashes.
    const Parser none = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **) {
        return n.parseNoArguments(p, the);
    };
    const Parser optional = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseOptionalArgument(p, the, a[0]);
    };
    const Parser one = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseOneArgument(p, the, a[0]);
    };
    const Parser oneOrTwo = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseOneOrTwoArguments(p, the, a[0], a[1]);
    };
    const Parser two = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseTwoArguments(p, the, a[0], a[1]);
    };
    const Parser twoOrThree = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseTwoOrThreeArguments(p, the, a[0], a[1], a[2]);
    };
    const Parser three = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseThreeArguments(p, the, a[0], a[1], a[2]);
    };
    // This wrapper uses slots 0 to 4, so CX_MAX_ARGUMENTS, the size of the array passed in, must
    // be at least five.
    const Parser fourOrFive = [](CXExpression &n, CXScriptPoint &p, bool the, CXExpression **a) {
        return n.parseFourOrFiveArguments(p, the, a[0], a[1], a[2], a[3], a[4]);
    };
    struct Case {
        const char *name;
        // A reference to one of the parser objects above, which therefore have to be declared
        // before the table and live as long as it does.
        const Parser &parser;
        // True parses the form that follows "the", where the argument is introduced by "of"
        // instead of standing in parentheses.
        bool theForm;
        const char *text;
        int result;
        std::string values;  // the five outputs, "-" for none
        const char *codes;
        const char *next;    // the token read afterwards, when given
    } cases[] = {
        {"none ()", none, false, "()", 1, "-|-|-|-|-", "", nullptr},
        {"none (1)", none, false, "(1)", 0, "-|-|-|-|-", "", nullptr},
        {"none, the", none, true, "of 1", 1, "-|-|-|-|-", "", "of"},
        {"optional ()", optional, false, "()", 1, "-|-|-|-|-", "", nullptr},
        {"optional (x)", optional, false, "(\"x\")", 1, "x|-|-|-|-", "", nullptr},
        {"optional (x,y)", optional, false, "(1, 2)", 0, "-|-|-|-|-", "", nullptr},
        {"optional, the of", optional, true, "of \"x\"", 1, "x|-|-|-|-", "", nullptr},
        {"optional, the", optional, true, "x", 1, "-|-|-|-|-", "", "x"},
        {"one (x)", one, false, "(\"x\")", 1, "x|-|-|-|-", "", nullptr},
        {"one ()", one, false, "()", 0, "-|-|-|-|-", "", nullptr},
        {"one, the of", one, true, "of \"x\"", 1, "x|-|-|-|-", "", nullptr},
        {"one, the without of", one, true, "x", 0, "-|-|-|-|-", "111", nullptr},
        {"oneOrTwo (a,b)", oneOrTwo, false, "(1,2)", 1, "1|2|-|-|-", "", nullptr},
        {"oneOrTwo (a)", oneOrTwo, false, "(1)", 1, "1|-|-|-|-", "", nullptr},
        {"oneOrTwo (a,b,c)", oneOrTwo, false, "(1,2,3)", 0, "-|-|-|-|-", "", nullptr},
        {"oneOrTwo, the", oneOrTwo, true, "of 1", 1, "1|-|-|-|-", "", nullptr},
        {"two", two, false, "(1,2)", 1, "1|2|-|-|-", "", nullptr},
        {"two, the", two, true, "(1,2)", 1, "1|2|-|-|-", "", nullptr},
        {"two short", two, false, "(1)", 0, "-|-|-|-|-", "", nullptr},
        {"twoOrThree", twoOrThree, false, "(1,2,3)", 1, "1|2|3|-|-", "", nullptr},
        {"twoOrThree two", twoOrThree, false, "(1,2)", 1, "1|2|-|-|-", "", nullptr},
        {"twoOrThree one", twoOrThree, false, "(1)", 0, "-|-|-|-|-", "", nullptr},
        {"three", three, false, "(1,2,3)", 1, "1|2|3|-|-", "", nullptr},
        {"three short", three, false, "(1,2)", 0, "-|-|-|-|-", "", nullptr},
        {"fourOrFive five", fourOrFive, false, "(1,2,3,4,5)", 1, "1|2|3|4|5", "", nullptr},
        {"fourOrFive four", fourOrFive, false, "(1,2,3,4)", 1, "1|2|3|4|-", "", nullptr},
        {"fourOrFive six", fourOrFive, false, "(1,2,3,4,5,6)", 0, "-|-|-|-|-", "113", nullptr},
        {"fourOrFive three", fourOrFive, false, "(1,2,3)", 0, "-|-|-|-|-", "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        CXExpression node;
        CXExpression *args[CX_MAX_ARGUMENTS] = {};
        EXPECT_EQ(c.parser(node, point, c.theForm, args), c.result);
        std::string values;
        // All five slots are printed whatever the parser takes, so an argument left behind by a
        // failed parse shows up. "two short" reads a 1 before it fails, yet must print five
        // dashes.
        for (int i = 0; i < 5; ++i) values += (i ? "|" : "") + valueOf(args[i]);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(codesOf(parse), c.codes);
        // Checks that a word which does not belong to the function is left for the caller. After
        // "the" with no "of", an optional argument counts as absent, and "x" must still be the
        // next token.
        if (c.next) {
            TokenClass tc;
            ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
            EXPECT_EQ(point.getToken().view(), c.next);
        }
        // The arguments belong to the caller once parsed. Deleting the null slots does nothing, so
        // no count is needed.
        for (CXExpression *a : args) delete a;
    }
}

TEST_F(Expression, ArgumentNodeChainsHaveNoLimit) {
    std::string many = "(";
    // Builds "(0,1,...,999)", so each argument's value equals its index and the last one must read
    // "999".
    for (int i = 0; i < 1000; ++i) many += (i ? "," : "") + std::to_string(i);
    many += ")";
    struct Case {
        // An owned string, unlike in the other tables, because the long list is built at run time.
        std::string text;
        int result;
        uint32_t length;
        const char *codes;
    } cases[] = {
        {"(1, \"b\", 3)", 1, 3, ""}, {"()", 1, 0, ""},      {many, 1, 1000, ""},
        {"(1 2)", 0, 0, "114"},      {"(1,", 0, 0, "103,246,110"}, {"a", 0, 0, "112"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text.c_str());
        CXExpression node;
        CXArgNode *chain = nullptr;
        EXPECT_EQ(node.parseArgumentList(point, chain), c.result);
        EXPECT_EQ(CXArgNode::chainLength(chain), c.length);
        EXPECT_EQ(codesOf(parse), c.codes);
        // Only the long list has this length, so this picks out that case. It checks that the
        // 16-bit count agrees with the full one and that the order is kept up to the last node.
        if (c.length == 1000) {
            EXPECT_EQ(CXArgNode::chainCount16(chain), 1000);
            CXArgNode *last = chain;
            while (last->getNext()) last = last->getNext();
            CXEvalContext ctx;
            ASSERT_EQ(last->eval(ctx), 1);
            EXPECT_EQ(std::string(ctx.text.view()), "999");
        }
        CXArgNode::deleteChain(chain);
    }
    // The list is appended to a chain that holds nodes already.
    CXArgNode *chain = new CXArgNode(CXTextSpan("first"));
    // One node is there already and one is parsed, which makes the two expected below. A parser
    // that replaced the chain would give one.
    CXScriptPoint point(nullptr, nullptr, "(\"second\")");
    CXExpression node;
    ASSERT_EQ(node.parseArgumentList(point, chain), 1);
    EXPECT_EQ(CXArgNode::chainLength(chain), 2u);
    CXArgNode::deleteChain(chain);
}

TEST_F(Expression, ArgumentNodesCacheValues) {
    // A text in the context's own buffer is copied, any other is borrowed.
    CXArgNode node;
    CXEvalContext owned;
    owned.copyText("owned", 5);
    node.setValue(owned);
    // Overwrites the context's buffer with a text of the same length. A node that had only kept
    // the pointer would now read "XXXXX".
    owned.copyText("XXXXX", 5);
    CXEvalContext out;
    ASSERT_EQ(node.eval(out), 1);
    EXPECT_EQ(std::string(out.text.view()), "owned");
    EXPECT_EQ(out.kind, VK_TEXT);
    EXPECT_EQ(out.text.text, node.getText().text);  // eval does not copy

    const std::string outside = "outside";
    CXEvalContext borrowed;
    borrowed.setTextAndNumber(CXTextSpan(outside), 7);
    node.setValue(borrowed);
    // The same address means that nothing was copied, so a borrowed text must outlive the node's
    // use of it.
    EXPECT_EQ(node.getText().text, outside.data());
    ASSERT_EQ(node.eval(out), 1);
    EXPECT_EQ(out.kind, VK_BOTH);
    EXPECT_EQ(out.number, 7);

    CXEvalContext number;
    number.setNumber(1.5);
    node.setValue(number);
    ASSERT_EQ(node.eval(out), 1);
    EXPECT_EQ(out.kind, VK_NUMBER);
    EXPECT_EQ(out.number, 1.5);

    // An array the context owns is copied into the node.
    CXVarCell *array = new CXVarCell(CXTextSpan("a"), false);
    CXEvalContext element;
    element.setText("v");
    array->set(element, CXTextSpan("k"), true, false, false);
    CXEvalContext holder;
    // Passing true hands the array to the context, so the test does not delete it. Clearing the
    // context below frees it.
    holder.setArray(array, true);
    node.setValue(holder);
    holder.clear();  // the context's array is gone
    ASSERT_EQ(node.eval(out), 1);
    ASSERT_EQ(out.kind, VK_ARRAY);
    EXPECT_EQ(out.getArray()->getElementCount(), 1u);
    // The context here refers to the array the node itself holds. Freeing the old cache before
    // copying the new value would read freed memory, so the node has to cope with being given its
    // own array.
    node.setValue(out);  // its own copy, shown back to it
    ASSERT_EQ(node.eval(out), 1);
    EXPECT_EQ(out.getArray()->getElementCount(), 1u);

    // No cache and no expression: the context is left alone.
    CXArgNode empty;
    CXEvalContext untouched;
    untouched.setText("same");
    // An empty node still reports success, so a caller cannot tell from the result that no value
    // was written.
    EXPECT_EQ(empty.eval(untouched), 1);
    EXPECT_EQ(std::string(untouched.text.view()), "same");
    EXPECT_EQ(empty.getVar(), nullptr);

    // A failing expression: 345 at the argument's position.
    CXArgNode failing;
    failing.setExpression(new Failing);
    failing.line = 3;
    failing.column = 8;
    EXPECT_EQ(failing.eval(untouched), 0);
    // The log text is the code, line and column. Since the inner expression logs nothing, this is
    // the only entry.
    EXPECT_EQ(std::string(exec.getText().view()), "345,3,8");

    // By-reference parameters reach the variable through the expression.
    CXVarCell cell(CXTextSpan("x"), false);
    // Declared after the cell and so destroyed before it, which keeps the reference from outliving
    // its variable.
    CXArgNode reference;
    reference.setExpression(new CXVarref(&cell));
    EXPECT_EQ(reference.getVar(), &cell);
}

TEST_F(Expression, ComparisonNumericOrText) {
    // Two sides that both read entirely as numbers compare as numbers: " 10" equals "10.0", and
    // "0x10" equals "16". Otherwise they compare as text. "5 apples" is longer than "5" and so
    // greater, and blank or empty text does not count as 0. Bytes compare unsigned: "\xe9" is 233,
    // above "a" at 97, where a signed char would make it negative and reverse the result.
    struct Case {
        const char *left, *right;
        bool caseSensitive;
        int16_t result;
    } cases[] = {
        {"10", "9", false, 1},      {" 10", "10.0", false, 0}, {"abc", "ABD", false, -1},
        {"abc", "abcd", false, -1}, {"", "0", false, -1},      {"0", "", false, 1},
        {"ABC", "abc", true, -1},   {"ABC", "abc", false, 0},  {"10", "abc", false, -1},
        {"abc", "10", false, 1},    {"1e2", "100", false, 0},  {"-5", "3", false, -1},
        {"0x10", "16", false, 0},   {"  ", "0", false, -1},    {"\xe9", "a", true, 1},
        {"5 apples", "5", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        CXExpression op;
        op.left = new CXLiteral(CXTextSpan(c.left));
        op.right = new CXLiteral(CXTextSpan(c.right));
        CXEvalContext ctx;
        ctx.caseSensitive = c.caseSensitive;
        // 99 lies outside the results -1, 0 and 1, so a comparison that never writes its result is
        // noticed.
        int16_t result = 99;
        ASSERT_EQ(op.compare(ctx, result), 1);
        EXPECT_EQ(result, c.result);
    }
    // A number-only side counts as a number.
    CXExpression mixed;
    // As text, "2" would come before "2.0" and give -1. The expected 0 shows that the numbers were
    // compared.
    mixed.left = new CXConstant(CXTextSpan("2"), 2);
    mixed.right = new CXLiteral(CXTextSpan("2.0"));
    CXEvalContext ctx;
    int16_t result = 99;
    ASSERT_EQ(mixed.compare(ctx, result), 1);
    EXPECT_EQ(result, 0);

    // Failing sides log 179 or 180 at the operator.
    struct Failure {
        bool leftFails;
        const char *log;
    } failures[] = {{true, "179,2,5"}, {false, "180,2,5"}};
    for (const Failure &f : failures) {
        // The full log text is compared, so the entry from the first failure must be gone before
        // the second.
        exec.clear();
        CXExpression op;
        op.line = 2;
        op.column = 5;
        // The cast gives both branches of the conditional one pointer type. Pointers to two
        // sibling classes have no common type of their own.
        op.left = f.leftFails ? static_cast<CXExpression *>(new Failing) : new CXLiteral(CXTextSpan("a"));
        op.right = f.leftFails ? static_cast<CXExpression *>(new CXLiteral(CXTextSpan("a"))) : new Failing;
        CXEvalContext c;
        EXPECT_EQ(op.compare(c, result), 0);
        EXPECT_EQ(std::string(exec.getText().view()), f.log);
    }
}

TEST_F(Expression, BaseNodePositionAndFailures) {
    CXScriptPoint point(nullptr, nullptr, "get the value");
    TokenClass tc;
    // Two reads make "the" the current token, at column 5. The column 1 expected below therefore
    // cannot come from the current token.
    point.nextToken(tc);
    point.nextToken(tc);
    CXExpression node;
    EXPECT_EQ(node.parse(point, true), 1);
    EXPECT_EQ(node.line, 1);
    EXPECT_EQ(node.column, 1);  // "get", the token before "the"
    EXPECT_EQ(node.rank, CX_OPERAND_RANK);
    CXEvalContext ctx;
    // The base evaluation fails, so a node type that is meant to have a value must override it.
    EXPECT_EQ(node.eval(ctx), 0);
    EXPECT_EQ(node.getVar(), nullptr);

    CXScriptPoint fresh{CXTextSpan("x")};  // column 0: still at least 1
    CXExpression first;
    // No token has been read from this point yet, so there is no token position to record.
    first.recordPosition(fresh);
    EXPECT_EQ(first.column, 1);
}

// Counts the nodes alive.
class Counted : public CXExpression {
public:
    Counted() { ++alive; }
    // Runs even when the node is deleted through a base pointer, because the base destructor is
    // virtual. That keeps the count right for children freed by their parents.
    ~Counted() override { --alive; }
    static long alive;
};
long Counted::alive = 0;

TEST_F(Expression, DeepTreesAreFreedWithoutDeepRecursion) {
    // Far deeper than the machine stack could recurse.
    CXExpression *root = new Counted;
    // Builds from the bottom up, so construction needs no recursion either. Each pass puts the old
    // root on the left and a new leaf on the right, adding two nodes: 1 + 2 * 2000000 = 4000001.
    for (int i = 0; i < 2000000; ++i) {
        CXExpression *parent = new Counted;
        parent->left = root;
        parent->right = new Counted;
        root = parent;
    }
    EXPECT_EQ(Counted::alive, 4000001);
    // The left side is 2000000 levels deep. A destructor that simply deleted its children would
    // nest one call per level and exhaust the stack.
    delete root;
    EXPECT_EQ(Counted::alive, 0);

    // Subtrees of nodes freed on the way are freed too.
    CXExpression *small = new Counted;
    // The root has no left child, and its right child has two children. Freeing that only followed
    // left links, or took right children to be leaves, would leave some of the four nodes alive.
    small->right = new Counted;
    small->right->left = new Counted;
    small->right->right = new Counted;
    delete small;
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
