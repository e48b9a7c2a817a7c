// The function base: the no-argument call forms, the object-parameter
// parser, the operand helpers and their errors, and the result check.
#include "CXFunction.h"

#include "CXChunk.h"
#include "CXFunction_testsupport.h"
#include "CXVarCell.h"

#include <cerrno>
#include <cmath>
#include <limits>

namespace {

// The base as the functions without arguments use it.
class NoArguments : public CXFunction {};

// Exposes the object-parameter parser.
class ObjectProbe : public CXFunction {
public:
    explicit ObjectProbe(bool required) : required(required) {}
    // The parser stores the chunk through a reference to this member, so the probe owns whatever
    // arrives; when nothing was stored the pointer is still null and the delete does nothing.
    ~ObjectProbe() override { delete object; }
    // Passing the member by reference lets a test see after the call whether an object came out,
    // on a refused parse as well as an accepted one.
    int parse(CXScriptPoint &point, bool theForm) override {
        return parseObjectParameter(point, theForm, required, object);
    }
    bool required;
    CXChunk *object = nullptr;
};

// An operand that leaves a fixed value.
class Fixed : public CXExpression {
public:
    explicit Fixed(std::function<void(CXEvalContext &)> put) : put(std::move(put)) {}
    int eval(CXEvalContext &context) override {
        // Calling an empty std::function would throw, so an empty one stands for an operand that
        // fails: 0 is returned and the context stays untouched.
        if (!put) return 0;
        put(context);
        return 1;
    }
    std::function<void(CXEvalContext &)> put;
};

// Exposes the operand helpers of a one-operand function (codes 7 and 9).
class OperandProbe : public CXOneArgFunction {
public:
    explicit OperandProbe(CXExpression *e) : CXOneArgFunction(7, 9) {
        operand = e;
        line = 3;
        column = 4;
    }
    bool text(CXEvalContext &c) { return evalArgumentText(c); }
    bool real(CXEvalContext &c, double &v) { return evalReal(operand, c, argumentCode, v); }
    bool int4(CXEvalContext &c, int32_t &v) { return evalInt4(operand, c, argumentCode, v); }
    bool result(CXEvalContext &c, long double v, uint16_t code) {
        return setNumberResult(c, v, code);
    }
};

using Base = FunctionTest;

// Where two codes are expected, the specific one comes first and the function's own 126 follows:
// "(1" logs 113 for the unclosed parenthesis, then 126. An argument where none is allowed, as in
// "(1)", logs 126 alone.
TEST_F(Base, FunctionsWithoutArgumentsTakeTheFormOrEmptyParentheses) {
    struct Case {
        const char *text;
        bool theForm;
        int result;
        const char *codes;
    } cases[] = {
        {"", true, 1, ""},
        {"()", false, 1, ""},
        {"( )", false, 1, ""},
        {"(1)", false, 0, "126"},        // date(1)
        {"", false, 0, "112,126"},       // the call form needs its parentheses
        {"(1", false, 0, "113,126"},
        {"(1 2)", false, 0, "114,126"},
    };
    for (const Case &c : cases) {
        parse.clear();
        NoArguments node;
        CXScriptPoint point(nullptr, nullptr, c.text);
        EXPECT_EQ(node.parse(point, c.theForm), c.result) << c.text;
        EXPECT_EQ(codesOf(parse), c.codes) << c.text;
    }
}

// Each row pairs the two switches, "the" form and required object, with a text. An absent object
// is accepted when it is not required: the result is 1, the pointer stays null and the text is
// left unread, so "& x" still has "& x" to go. The same absence with required set gives 0 and code
// 112.
TEST_F(Base, ObjectParameterForms) {
    struct Case {
        const char *text;
        bool theForm;
        bool required;
        int result;
        bool object;
        const char *codes;
        const char *rest;  // what the parser left unread
    } cases[] = {
        {"of field 2", true, true, 1, true, "", ""},
        {"of field 2", true, false, 1, true, "", ""},
        {"(field 2) & x", false, true, 1, true, "", " & x"},
        {"(field 2)", true, true, 1, true, "", ""},  // "the" and parentheses
        {"", true, false, 1, false, "", ""},        // the selectedText
        {"& x", true, false, 1, false, "", "& x"},
        {"()", false, false, 1, false, "", ""},
        {"", true, true, 0, false, "112", ""},
        {"field 2", false, true, 0, false, "112", ""},
        {"()", false, true, 0, false, "103,32,127", ""},  // the chunk's source is missing
        {"of word 1", true, true, 0, false, "37,127", ""},  // a chunk still needing its container
        {"of 7", true, true, 1, true, "", ""},              // a chunk of a text names no object
        {"(7)", false, false, 1, true, "", ""},
        {"(field 2", false, true, 0, false, "113", ""},
        {"(field 2 3)", false, false, 0, false, "113", ""},
    };
    for (const Case &c : cases) {
        parse.clear();
        // A new probe for each row starts with a null object and deletes its chunk at the end of
        // the pass, so no row sees the object of the one before.
        ObjectProbe node(c.required);
        CXScriptPoint point(nullptr, nullptr, c.text);
        EXPECT_EQ(node.parse(point, c.theForm), c.result) << c.text;
        EXPECT_EQ(node.object != nullptr, c.object) << c.text;
        EXPECT_EQ(codesOf(parse), c.codes) << c.text;
        // The position is compared after a successful parse, where the caller goes on reading:
        // "(field 2) & x" must stop right behind the parenthesis, at " & x". The empty rest in the
        // refused rows is a filler and is not checked.
        if (c.result) {
            EXPECT_STREQ(point.getCurrent(), c.rest) << c.text;
        }
    }
}

// A number becomes text by the format in force, so 2.5 under "0.00" gives "2.50", while a text
// such as "abc" passes unchanged under the same pattern. An array ends as empty text.
TEST_F(Base, TextOperandsFormatNumbersAndEmptyArrays) {
    struct Case {
        std::function<void(CXEvalContext &)> put;
        const char *format;  // numberFormat pattern, or null for the default
        const char *text;
    } cases[] = {
        {[](CXEvalContext &c) { c.setNumber(1.0 / 3.0); }, nullptr, "0.333333"},
        {[](CXEvalContext &c) { c.setNumber(2.5); }, "0.00", "2.50"},
        {[](CXEvalContext &c) { c.setNumber(7); }, "000", "007"},
        {[](CXEvalContext &c) { c.setText("abc"); }, "0.00", "abc"},
        {[](CXEvalContext &c) { c.setArray(new CXVarCell, true); }, nullptr, ""},
    };
    for (const Case &c : cases) {
        OperandProbe probe(new Fixed(c.put));
        CXEvalContext context;
        // The pattern is read from the context's own text, so it has to be parsed before the
        // operand is evaluated, which puts its value into the same context.
        if (c.format) {
            context.setText(c.format);
            context.parseNumberFormat();
        }
        ASSERT_TRUE(probe.text(context));
        EXPECT_NE(context.kind, VK_ARRAY);
        EXPECT_EQ(std::string(context.text.view()), c.text);
    }
}

// Both helpers run on the same operand and must log the same errors. The integer rows show the
// rounding and the limit: "-2.5" gives -3, half away from zero, and "1e99" gives INT32_MAX instead
// of failing. Empty text counts as 0. For "abc" the conversion logs 569 first and the function's
// code 9 second; an operand that fails itself leaves no text to add, hence the bare "9,3,4".
TEST_F(Base, NumericOperandErrorsCarryTheFunctionsPositionAndText) {
    struct Case {
        std::function<void(CXEvalContext &)> put;  // null: the operand fails
        bool ok;
        double real;
        int32_t int4;
        const char *log;
    } cases[] = {
        {[](CXEvalContext &c) { c.setText(" 2.5 "); }, true, 2.5, 3, ""},
        {[](CXEvalContext &c) { c.setText("-2.5"); }, true, -2.5, -3, ""},
        {[](CXEvalContext &c) { c.setText(""); }, true, 0, 0, ""},
        {[](CXEvalContext &c) { c.setText("1e99"); }, true, 1e99, INT32_MAX, ""},
        {[](CXEvalContext &c) { c.setText("abc"); }, false, 0, 0, "569,3,4,abc\n9,3,4,abc"},
        {nullptr, false, 0, 0, "9,3,4"},
    };
    for (const Case &c : cases) {
        OperandProbe probe(new Fixed(c.put));
        exec.clear();
        CXEvalContext context;
        // Starting at -1, which no row expects, makes a helper that reports success without
        // storing a value fail the comparison.
        double real = -1;
        EXPECT_EQ(probe.real(context, real), c.ok);
        if (c.ok) {
            EXPECT_EQ(real, c.real);
        }
        EXPECT_EQ(std::string(exec.getText().view()), c.log);
        // The log is emptied and a second context used, so the integer helper is judged by its own
        // errors and its own evaluation of the operand.
        exec.clear();
        CXEvalContext second;
        int32_t int4 = -1;
        EXPECT_EQ(probe.int4(second, int4), c.ok);
        if (c.ok) {
            EXPECT_EQ(int4, c.int4);
        }
        EXPECT_EQ(std::string(exec.getText().view()), c.log);
    }
}

// A result is refused when it is not finite as a double or when errno holds EDOM, even beside a
// finite value such as 2.0. ERANGE alone does not refuse: the underflow row is accepted with it.
TEST_F(Base, ResultCheckRefusesNonFiniteNumbersAndDomainErrors) {
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        long double value;
        int presetErrno;
        uint16_t code;
        bool ok;
    } cases[] = {
        {2.5L, 0, 5, true},
        {1e-4000L, ERANGE, 5, true},  // underflow: the rounded value
        {1e4000L, 0, 5, false},       // beyond a double
        {inf, 0, 5, false},
        {-inf, ERANGE, 5, false},
        {std::nanl(""), 0, 5, false},
        {2.0L, EDOM, 5, false},
        {inf, 0, 0, true},            // no result code: no check
    };
    for (const Case &c : cases) {
        // No operand is needed, because the check works on the value handed to it.
        OperandProbe probe(nullptr);
        exec.clear();
        CXEvalContext context;
        // Math functions report domain errors through errno, so the preset stands in for one. It
        // is set right before the call, after the clearing and the construction that could change
        // errno themselves.
        errno = c.presetErrno;
        EXPECT_EQ(probe.result(context, c.value, c.code), c.ok) << double(c.value);
        // Accepted or refused, the check must leave errno at 0, or a stale EDOM would spoil the
        // next function's result.
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(codesOf(exec), c.ok ? "" : "5");
        if (c.ok) {
            EXPECT_EQ(context.kind, VK_NUMBER);
        }
    }
}

}  // namespace
