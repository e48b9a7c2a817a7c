// The expression parser: tree shapes (precedence, associativity, prefix
// operators, groups, the item comma), where an expression ends, how bare
// words resolve, the parse errors, and the guard against deep recursion.
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFuncref.h"
#include "CXGlobals.h"
#include "CXOperators.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"
#include "CXArgNode.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

const char *symbolOf(const CXExpression &e) {
    static const struct {
        const std::type_info &type;
        const char *symbol;
    } symbols[] = {
        {typeid(CXOr), " or "},         {typeid(CXAnd), " and "},
        {typeid(CXNot), "not "},        {typeid(CXOrBits), " bitor "},
        {typeid(CXXorBits), " bitxor "}, {typeid(CXAndBits), " bitand "},
        {typeid(CXNotBits), "bitnot "}, {typeid(CXEqual), "="},
        {typeid(CXNotEqual), "<>"},     {typeid(CXLessThan), "<"},
        {typeid(CXLessThanEqual), "<="}, {typeid(CXGreaterThanEqual), ">="},
        {typeid(CXGreaterThan), ">"},   {typeid(CXContains), " contains "},
        {typeid(CXConcat), "&"},        {typeid(CXConcatSpace), "&&"},
        {typeid(CXItem), ","},          {typeid(CXPlus), "+"},
        {typeid(CXMinus), "-"},         {typeid(CXTimes), "*"},
        {typeid(CXOver), "/"},          {typeid(CXDiv), " div "},
        {typeid(CXMod), " mod "},       {typeid(CXPow), "^"},
        {typeid(CXIs), " is "},         {typeid(CXThere), "there "},
    };
    for (const auto &s : symbols)
        if (typeid(e) == s.type) return s.symbol;
    return "?";
}

// The tree written out: operators in parentheses, groups in brackets,
// literals quoted, numbers as written.
std::string shape(const CXExpression *e) {
    if (!e) return "_";
    if (auto c = dynamic_cast<const CXConstant *>(e)) return std::string(c->text.view());
    if (auto l = dynamic_cast<const CXLiteral *>(e)) return "'" + std::string(l->text.view()) + "'";
    if (auto v = dynamic_cast<const CXVarref *>(e)) return v->hasKey() ? "var[]" : "var";
    if (auto f = dynamic_cast<const CXFuncref *>(e))
        return std::string(f->getName().view()) + "(" +
               std::to_string(CXArgNode::chainLength(f->getArguments())) + ")";
    if (dynamic_cast<const CXGrouping *>(e)) return "[" + shape(e->right) + "]";
    if (!e->left) return std::string("(") + symbolOf(*e) + shape(e->right) + ")";
    return "(" + shape(e->left) + symbolOf(*e) + shape(e->right) + ")";
}

std::string valueOf(CXExpression *e) {
    CXEvalContext c;
    if (!e || !e->eval(c)) return "!";
    c.ensureText();
    return std::string(c.text.view());
}

// A handler no earlier case has declared names in.
CXScriptHandler *freshHandler() {
    static CXScriptHandler pool[64];
    static size_t used = 0;
    return &pool[used++ % 64];
}

class ExpressionParser : public ScriptTest {
protected:
    void TearDown() override {
        explicitVariables = false;
        ScriptTest::TearDown();
    }

    // Parses text and reports the result, the tree, the parse error codes
    // and what the point reads next.
    struct Outcome {
        int result;
        std::string shape;
        std::string codes;
        std::string rest;
        std::string value;
    };
    Outcome run(const char *text, bool singleFactor = false, bool itemComma = true,
                CXScriptHandler *handler = nullptr) {
        parse.clear();
        exec.clear();
        CXScriptPoint point(nullptr, nullptr, text);
        point.setHandler(handler);
        CXExpression *root = reinterpret_cast<CXExpression *>(&parse);  // must be overwritten
        Outcome o;
        o.result = point.parseExpression(singleFactor, itemComma, root);
        o.shape = shape(root);
        o.codes = codesOf(parse);
        // Locals only have cells while their handler runs.
        o.value = o.result && !handler ? valueOf(root) : "";
        o.rest = point.getCurrent();
        delete root;
        return o;
    }

    SavedGlobal<const char *> savedBase{recursionBase};
};

TEST_F(ExpressionParser, PrecedenceAndAssociativity) {
    struct Case {
        const char *text;
        const char *shape;
        const char *value;
    } cases[] = {
        {"2 ^ 3 ^ 2", "(2^(3^2))", "512"},
        {"2 ^ 2 ^ 1 ^ 2", "(2^(2^(1^2)))", "4"},
        {"8 - 3 - 2", "((8-3)-2)", "3"},
        {"10 div 3 * 3", "((10 div 3)*3)", "9"},
        {"-2 ^ 2", "((-2)^2)", "4"},
        {"2 ^ -1", "(2^(-1))", "0.5"},
        {"2 * -3 ^ 2", "(2*((-3)^2))", "18"},
        {"1 + 2 * 3", "(1+(2*3))", "7"},
        {"(1 + 2) * 3", "([(1+2)]*3)", "9"},
        {"2 * (3 + 4) ^ 2", "(2*([(3+4)]^2))", "98"},
        {"-(1 + 2) * 3", "((-[(1+2)])*3)", "-9"},
        {"(((1)))", "[[[1]]]", "1"},
        {"- - 3", "(-(-3))", "3"},
        {"not not true", "(not (not true))", "true"},
        {"not a = b", "((not 'a')='b')", "false"},
        {"bitnot 0 bitand 1", "((bitnot 0) bitand 1)", "1"},
        {"1 , 2 & 3", "((1,2)&3)", "1,23"},
        {"\"a\" & \"b\" && \"c\"", "(('a'&'b')&&'c')", "ab c"},
        {"1 & 2 + 3", "(1&(2+3))", "15"},
        {"1 < 2 = true", "((1<2)=true)", "true"},
        {"true = 1 is in 1", "(true=(1 is 1))", "true"},
        {"1 + 2 < 4 and 3 > 2", "(((1+2)<4) and (3>2))", "true"},
        {"true or false and false", "(true or (false and false))", "true"},
        {"6 bitand 3 bitor 8", "((6 bitand 3) bitor 8)", "10"},
        {"5 bitxor 1 bitand 3", "(5 bitxor (1 bitand 3))", "4"},
        {"1 bitor 6 bitxor 3", "(1 bitor (6 bitxor 3))", "5"},
        {"1 + 1 is a number", "( is (1+1))", "true"},
        {"x is not a number and true", "(( is 'x') and true)", "true"},
        {"there is a folder \"/\"", "(there '/')", "true"},
        // "there is" takes the whole rest as the name.
        {"there is a file \"/\" or false", "(there ('/' or false))", "false"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = run(c.text);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.codes, "");
        EXPECT_EQ(o.shape, c.shape);
        EXPECT_EQ(o.value, c.value);
    }
}

TEST_F(ExpressionParser, WhereAnExpressionEnds) {
    struct Case {
        const char *text;
        bool singleFactor;
        bool itemComma;
        const char *shape;
        const char *rest;
    } cases[] = {
        // One factor: an operand with its prefix operators, or a group.
        {"x & y", true, true, "'x'", "& y"},  // a name looks at the token after it
        {"-3 + 4", true, true, "(-3)", " + 4"},
        {"(1 + 2) * 3", true, true, "[(1+2)]", " * 3"},
        {"not true and false", true, true, "(not true)", " and false"},
        // Without item mode a comma ends the expression unread.
        {"1, 2", false, false, "1", ", 2"},
        {"1 + 2, 3", false, false, "(1+2)", ", 3"},
        {", 2", false, false, "''", ", 2"},  // an empty argument
        // A ")" with no group open belongs to the caller.
        {"1 + 2) * 3", false, true, "(1+2)", ") * 3"},
        // Words that cannot continue an expression are left unread.
        {"1 + 2 into x", false, true, "(1+2)", "into x"},
        {"x then y", false, true, "'x'", "then y"},
        {"3 (4)", false, true, "3", "(4)"},
        {"1 + 2\nput 3", false, true, "(1+2)", "\nput 3"},
        {"1 + 2; put 3", false, true, "(1+2)", "; put 3"},
        {"1 -- a comment", false, true, "1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = run(c.text, c.singleFactor, c.itemComma);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.codes, "");
        EXPECT_EQ(o.shape, c.shape);
        EXPECT_EQ(o.rest, c.rest);
    }
}

TEST_F(ExpressionParser, ParseErrors) {
    struct Case {
        const char *text;
        bool itemComma;
        const char *codes;
    } cases[] = {
        {"line", true, "98"},            // a chunk that does not parse
        {"1 + * 2", true, "101"},
        {"* 2", true, "101"},
        {"1 , , 2", true, "101"},
        {", 1", true, "101"},
        {"1 not 2", true, "102"},
        {"1 bitnot", true, "102"},
        {"", true, "103"},
        {"1 +", true, "103"},
        {"()", true, "103"},
        {"(1 + )", true, "103"},
        {"1 + , 2", false, "103"},       // not an empty argument: an operand is missing
        {"(, 2)", false, "103"},
        {"(1 + 2", true, "105"},
        {"((1)", true, "105"},
        {"into", true, "106"},
        {"lines", true, "106"},
        {"[1]", true, "106"},
        {"! 1", true, "106"},
        {"1.2.3", true, "107"},
        {"(1 2)", true, "108"},
        {"(1 then", true, "108"},
        {"(1, 2)", false, "108"},
        {"1 & \"open", true, "249"},     // the tokenizer's error fails the expression
        {"x \"open", true, "249"},
        {"x is", true, "190"},
        {"x is a", true, "189"},
        {"x is a thing", true, "189"},
        {"x is among the line of y", true, "188"},
        {"x is integer", true, "191"},
        {"there", true, "392"},
        {"there is", true, "393"},
        {"there is a file", true, "103,391"},
        {"x[1", true, "106"},            // no handler: nowhere to declare x
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = run(c.text, false, c.itemComma);
        EXPECT_EQ(o.result, 0);
        // The tree built up to the error ("1 +" has its operator) is freed.
        EXPECT_EQ(o.shape, "_");
        // The code of the cause comes last; a chunk adds its own before.
        const std::string codes(c.codes);
        ASSERT_GE(o.codes.size(), codes.size());
        EXPECT_EQ(o.codes.substr(o.codes.size() - codes.size()), codes);
        if (std::string(c.text) != "line") {
            EXPECT_EQ(o.codes, codes);
        }
    }
}

// Unclosed parentheses, nested deeper than any machine stack would allow
// when parsed recursively, parse flat; the tree is freed without recursion.
TEST_F(ExpressionParser, DeepParenthesesParseWithoutRecursion) {
    const size_t n = 200000;
    const std::string text = std::string(n, '(') + "1" + std::string(n, ')') + " + 1";
    CXScriptPoint point(nullptr, nullptr, text.c_str());
    CXExpression *root = nullptr;
    ASSERT_EQ(point.parseExpression(false, true, root), 1);
    EXPECT_EQ(codesOf(parse), "");
    ASSERT_TRUE(root);
    EXPECT_TRUE(dynamic_cast<CXPlus *>(root));
    delete root;
}

// Evaluation and nested parses (function arguments) recurse; past the
// stack limit they fail with error 2 instead of overflowing the stack.
TEST_F(ExpressionParser, StackGuardStopsDeepRecursion) {
    const char here = 0;
    recursionBase = &here;

    // Prefix operators, since a group's evaluation may be a tail call.
    std::string text;
    for (size_t i = 0; i < 300000; ++i) text += "- ";
    text += "1";
    {
        CXScriptPoint point(nullptr, nullptr, text.c_str());
        CXExpression *root = nullptr;
        ASSERT_EQ(point.parseExpression(false, true, root), 1);
        CXEvalContext context;
        EXPECT_EQ(root->eval(context), 0);
        EXPECT_EQ(codesOf(exec).substr(0, 1), "2");
        delete root;
    }

    std::string calls;
    for (size_t i = 0; i < 100000; ++i) calls += "f(";
    calls += "1";
    calls += std::string(100000, ')');
    parse.clear();
    CXScriptPoint point(nullptr, nullptr, calls.c_str());
    CXExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), 0);
    EXPECT_EQ(codesOf(parse).substr(0, 1), "2");
    delete root;
}

TEST_F(ExpressionParser, BareWordsWithoutAHandler) {
    struct Case {
        const char *text;
        const char *shape;
        const char *value;
    } cases[] = {
        {"hello", "'hello'", "hello"},       // the literal a new local would hold
        {"Hello & 1", "('Hello'&1)", "Hello1"},
        {"true and false", "(true and false)", "false"},  // built-in constants
        {"f(1, 2 + 3)", "f(2)", "!"},        // a user function call
        {"f()", "f(0)", "!"},
        {"the foo", "foo(0)", "!"},          // "the" and an unknown name
        {"the foo(1)", "foo(0)", "!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = run(c.text);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.codes, "");
        EXPECT_EQ(o.shape, c.shape);
        EXPECT_EQ(o.value, c.value);
    }
    // Calling a function no handler takes is error 197 with its name.
    const Outcome o = run("g(1)");
    EXPECT_EQ(o.value, "!");
    EXPECT_EQ(std::string(exec.getText().view()).substr(0, 4), "197,");
    EXPECT_NE(std::string(exec.getText().view()).find(",g"), std::string::npos);
}

// Built-in functions parse their own arguments; "the" takes one factor.
// A function word whose arguments do not parse is a name instead (its
// errors stay in the log), unless "the" came before it.
TEST_F(ExpressionParser, FunctionWords) {
    struct Case {
        const char *text;
        int result;
        const char *value;
        const char *codes;
        const char *rest;
    } cases[] = {
        {"abs(-3) + 1", 1, "4", "", ""},
        {"the length of \"abc\" & \"d\"", 1, "3d", "", ""},
        {"length(\"ab\" & \"c\")", 1, "3", "", ""},
        {"length & 1", 1, "length1", "112,198", ""},
        {"the length", 0, "", "111,198,99", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = run(c.text);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.value, c.value);
        EXPECT_EQ(o.codes, c.codes);
        if (c.result) {
            EXPECT_EQ(o.rest, c.rest);
        }
    }
    // A declared variable of that name wins over the word.
    CXScriptHandler &handler = *freshHandler();
    CXVarref *declared = nullptr;
    ASSERT_EQ(handler.newVariable(CXTextSpan("length"), CXTextSpan(), declared), 1);
    delete declared;
    const Outcome o = run("length & 1", false, true, &handler);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shape, "(var&1)");
}

TEST_F(ExpressionParser, BareWordsInAHandler) {
    struct Case {
        const char *text;
        bool explicitNames;
        int result;
        const char *shape;
        const char *codes;
    } cases[] = {
        {"hello", false, 1, "var", ""},            // a new local
        {"x[1] & x", false, 1, "(var[]&var)", ""}, // a new array local, found again
        {"x{\"k\"}", false, 1, "var[]", ""},
        {"f(x)", false, 1, "f(1)", ""},
        {"hello", true, 0, "_", "107"},
        {"x[1]", true, 0, "_", "107"},
        {"f(1)", true, 1, "f(1)", ""},             // calls need no declaration
        {"true", true, 1, "true", ""},
        {"x[1", false, 0, "_", "417"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        explicitVariables = c.explicitNames;
        const Outcome o = run(c.text, false, true, freshHandler());
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.shape, c.shape);
        EXPECT_EQ(o.codes, c.codes);
    }
}

TEST_F(ExpressionParser, DeclaredVariablesAreFoundBeforeDeclaring) {
    CXScriptHandler &handler = *freshHandler();
    CXVarref *declared = nullptr;
    ASSERT_EQ(handler.newVariable(CXTextSpan("Count"), CXTextSpan(), declared), 1);
    delete declared;
    explicitVariables = true;  // a new declaration would fail
    const Outcome o = run("count + 1", false, true, &handler);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.shape, "(var+1)");
}

}  // namespace
