// binaryEncode and binaryDecode: the templates perl's pack and unpack share
// with them, run through cx and through perl at test time; and, in process,
// what perl does otherwise: the argument rules, errors, short data, and the
// limits on counts, sizes and number conversions.
#include "CXArgNode.h"
#include "CXBinaryData_testsupport.h"
#include "CXBinaryFunctions.h"
#include "CXCodes.h"
#include "CXFunction_testsupport.h"
#include "CXVarref.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

using Strings = std::vector<std::string>;

// A perl string literal of the text (single quotes, escaped).
std::string perlQuote(const std::string &text) {
    // Perl gives special meaning inside single quotes to nothing but the quote and the backslash,
    // so escaping these two carries any other text unchanged, with no $ or @ interpolated.
    std::string q = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') q += '\\';
        q += c;
    }
    return q + "'";
}

// Adds quotes but escapes nothing: a double quote in the text would end the script literal early.
// Data with arbitrary bytes goes through bytesLiteral instead.
std::string scriptQuote(const std::string &text) { return "\"" + text + "\""; }

// Applies quote to each part and puts the separator between parts. An empty list gives an empty
// string, so a caller that writes something before the list must itself decide whether a comma is
// needed.
std::string joined(const Strings &parts, const std::string &separator,
                   std::string (*quote)(const std::string &)) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + quote(parts[i]);
    return out;
}

// --- Against perl

struct PackCase {
    const char *templateText;
    Strings values;
    // What perl's pack takes where it differs: x uses no value in perl.
    Strings perlValues;
    // Needed beside perlValues because an empty list is a real answer there: x3 takes one value in
    // cx and none in perl.
    bool perlDiffers;
};

// Leaves perlValues empty and the flag false, which makes the test hand the same values to both
// programs.
PackCase same(const char *t, Strings values) { return {t, values, {}, false}; }
PackCase differs(const char *t, Strings values, Strings perlValues) {
    return {t, values, perlValues, true};
}

// Every case adds one statement to a single cx script and one to a single perl program, so each
// interpreter starts once. The results come back in case order as base64 ended by "|", a character
// outside the base64 alphabet, and are paired by position.
TEST(CXBinaryAgainstPerl, EncodingGivesTheBytesOfPack) {
    const std::vector<PackCase> cases = {
        same("a5", {"abc"}), same("A5", {"abc"}), same("a2", {"abc"}), same("a*", {"hello"}),
        same("A*", {"x y"}), same("a0C", {"unused", "65"}),
        same("B8", {"01000001"}), same("b8", {"10000010"}), same("B4", {"1010"}),
        same("b3", {"101"}), same("B*", {"1100110011"}), same("b12", {"101100111000"}),
        same("B20", {"1"}),
        same("H2", {"4a"}), same("h2", {"a4"}), same("H3", {"123"}), same("h3", {"123"}),
        same("H*", {"DEADbeef"}), same("h*", {"0f1e2d"}), same("H6", {"ab"}),
        same("c", {"255"}), same("c", {"-1"}), same("C", {"200"}), same("C", {"256"}),
        same("s", {"258"}), same("s", {"-2"}), same("S", {"65535"}), same("S", {"65536"}),
        same("n", {"258"}), same("n", {"70000"}), same("n", {"-1"}),
        same("i", {"-123456"}), same("i", {"2147483647"}), same("i", {"-2147483648"}),
        same("I", {"4294967295"}), same("I", {"-1"}), same("N", {"305419896"}), same("N", {"-1"}),
        same("f", {"1.5"}), same("f", {"-0.1"}), same("f", {"1e300"}), same("f", {"-1e300"}),
        same("d", {"-0.1"}), same("d", {"3.141592653589793"}), same("d", {"1e300"}),
        same("s3", {"1", "2", "3"}), same("C2N*", {"1", "2", "16909060"}),
        same("a2n2B8H*", {"xyz", "1", "2", "11110000", "c0ffee"}),
        differs("x3", {"ignored"}, {}), differs("a3x2n", {"ab", "", "513"}, {"ab", "513"}),
        differs("Cx*C", {"1", "2", "3"}, {"1", "3"}),
    };
    std::string script, perl = "use MIME::Base64;\n";
    for (const PackCase &c : cases) {
        // The leading comma is left out for a case without values, which would otherwise give a
        // call with a dangling argument. Numbers too are passed as quoted text, so their
        // conversion is part of what is compared.
        script += "  put base64Encode(binaryEncode(" + scriptQuote(c.templateText) +
                  (c.values.empty() ? "" : ", ") + joined(c.values, ", ", scriptQuote) +
                  ")) & \"|\"\n";
        const Strings &perlValues = c.perlDiffers ? c.perlValues : c.values;
        // The empty second argument of encode_base64 stops it from adding its usual line breaks.
        perl += "print encode_base64(pack(" + perlQuote(c.templateText) +
                (perlValues.empty() ? "" : ", ") + joined(perlValues, ", ", perlQuote) +
                "), ''), \"|\";\n";
    }
    ScratchDir dir;
    dir.write("pack.pl", perl);
    const Strings expected = barFields(dir.output("perl pack.pl"));
    const Strings actual = barFields(dir.runScript(script));
    // Both counts are asserted before the loop indexes the lists: a statement that printed nothing
    // would shift the later pairs and let the index run past the end.
    ASSERT_EQ(expected.size(), cases.size());
    ASSERT_EQ(actual.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(fromBase64(actual[i]), fromBase64(expected[i])) << cases[i].templateText;
}

// Bytes from a literal, NUL bytes included.
template <size_t N>
std::string raw(const char (&s)[N]) {
    // N counts the NUL the compiler puts after the literal, hence N - 1. The explicit length keeps
    // inner NULs: "nul\0inside" gives 10 bytes, where a plain conversion would stop after 3.
    return std::string(s, N - 1);
}

struct UnpackCase {
    const char *templateText;
    std::string data;
    // The arguments after the data: variables v0, v1, ... whose values are
    // compared, and "skip" where cx's x passes over an argument.
    Strings arguments;
};

// Perl returns its values as a list while cx stores them into variables, so the script decodes and
// then prints the variables in argument order. Since x yields no value in perl, the "skip"
// arguments are not printed, which keeps the two lists aligned.
TEST(CXBinaryAgainstPerl, DecodingGivesTheValuesOfUnpack) {
    // The floating-point samples (1.5, -2.25 and 1.5) are exact in binary, so their decimal text
    // does not depend on how many digits a program prints. Multi-byte s, i, f and d data is
    // written low byte first, n and N high byte first.
    const std::vector<UnpackCase> cases = {
        {"a3A5", raw("abcde  \0\0"), {"v0", "v1"}},
        {"A*", "padded   ", {"v0"}},
        {"a*", raw("nul\0inside"), {"v0"}},
        {"B8b8", "AA", {"v0", "v1"}},
        {"B*", raw("\x0f\xf0"), {"v0"}},
        {"b12", raw("\x35\xfa"), {"v0"}},
        {"H*", raw("\x01\xab\xff"), {"v0"}},
        {"h5", raw("\x12\x34\x56"), {"v0"}},
        {"c4", raw("\x00\x7f\x80\xff"), {"v0", "v1", "v2", "v3"}},
        {"C4", raw("\x00\x7f\x80\xff"), {"v0", "v1", "v2", "v3"}},
        {"s2S2", raw("\x01\x02\xff\xff\x00\x80\xff\xff"), {"v0", "v1", "v2", "v3"}},
        {"n2", raw("\x01\x02\xff\xfe"), {"v0", "v1"}},
        {"iIN", raw("\xfe\xff\xff\xff\xfe\xff\xff\xff\x12\x34\x56\x78"), {"v0", "v1", "v2"}},
        {"f2", raw("\x00\x00\xc0\x3f\x00\x00\x10\xc0"), {"v0", "v1"}},
        {"d", raw("\x00\x00\x00\x00\x00\x00\xf8\x3f"), {"v0"}},
        {"x2C2", raw("\x01\x02\x03\x04"), {"skip", "v0", "v1"}},
        {"a2x2a2", "abcdef", {"v0", "skip", "v1"}},
    };
    std::string script, perl = "use MIME::Base64;\n";
    size_t shownCount = 0;
    for (const UnpackCase &c : cases) {
        // One template can give several values, so the expected total is counted here instead of
        // taken from the number of cases. Arguments of skip, v0, v1 add 3 - 1 = 2.
        shownCount += c.arguments.size() - size_t(std::count(c.arguments.begin(), c.arguments.end(), "skip"));
        // Texts can hold any byte; every value travels as base64.
        std::string show;
        for (const std::string &name : c.arguments)
            if (name != "skip") show += " & base64Encode(" + name + ") & \"|\"";
        // The names go in unquoted because they must be variables that cx can store into. The
        // result of binaryDecode is not compared here. All cases share one handler, so a variable
        // that a decode fails to set still holds the value of an earlier case. The comma before
        // the names is fixed, so a case needs at least one argument.
        script += "  get binaryDecode(" + scriptQuote(c.templateText) + ", " +
                  bytesLiteral(c.data) + ", " +
                  joined(c.arguments, ", ", [](const std::string &s) { return s; }) +
                  ")\n  put empty" + show + "\n";
        // Encodes every unpacked value on its own, numbers as their decimal text, to match what
        // the script prints for its variables.
        perl += "print map { encode_base64($_, '') . '|' } unpack(" + perlQuote(c.templateText) +
                ", decode_base64('" + toBase64(c.data) + "'));\n";
    }
    ScratchDir dir;
    dir.write("unpack.pl", perl);
    const Strings expected = barFields(dir.output("perl unpack.pl"));
    const Strings actual = barFields(dir.runScript(script));
    ASSERT_EQ(expected.size(), shownCount);
    ASSERT_EQ(actual.size(), shownCount);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(fromBase64(actual[i]), fromBase64(expected[i])) << "value " << i;
}

// --- In process

// A node with an argument chain the test builds: fixed values (never
// variables) and references to the test's own variables.
template <class F>
struct WithArguments : F {
    // Appends at the end of the chain, so the order of the calls is the order of the arguments:
    // the template comes first. Returning the node lets calls be strung together, and "this->" is
    // required because arguments belongs to a base that depends on F.
    WithArguments &value(CXExpression *e) {
        CXArgNode *node = new CXArgNode;
        node->setExpression(e);
        CXArgNode::appendToChain(this->arguments, node);
        return *this;
    }
    WithArguments &text(const std::string &t) { return value(FixedValue::text(t)); }
    WithArguments &number(double n) { return value(FixedValue::number(n)); }
    // The reference is built on the address of the cell, so the cell must stay in place until the
    // node has been evaluated.
    WithArguments &variable(CXVarCell &cell) { return value(new CXVarref(&cell)); }
};

using Encode = WithArguments<CXBinaryEncode>;
using Decode = WithArguments<CXBinaryDecode>;

// Tests reach the functions in two ways: call and value take argument source text and include
// parsing, while Encode and Decode nodes are built directly, which allows failing arguments, NaN
// and variables that the test can read back.
class CXBinaryFunctionsTest : public FunctionTest {
protected:
    // The bytes an encoding gives, or "error:<codes>".
    std::string encoded(Encode &node) {
        // Folding success and failure into one string lets a single comparison check both; a
        // failure shows its codes in the order they were recorded, such as "error:345,47".
        const CallResult r = evaluate(node);
        return r.evaluated ? r.text : "error:" + r.execCodes;
    }

    // ensureText comes before the read so that a decoded number can be compared as text, as in
    // "97". The result is a copy because the context holding the text ends with this call.
    std::string textOf(CXVarCell &cell) {
        CXEvalContext value;
        cell.eval(value, false);
        value.ensureText();
        return std::string(value.text.view());
    }

    // A deque, because adding at its end leaves references to earlier elements valid. Tests hold
    // several of these references at once, and a growing vector would move the cells from under
    // them.
    std::deque<CXVarCell> cells;
    // A variable holding text.
    CXVarCell &variable(const std::string &initial = "") {
        cells.emplace_back();
        cells.back().setText(CXTextSpan(initial));
        return cells.back();
    }
};

// A missing template is refused while parsing, with a different code for each function. An empty
// template is accepted and encodes to nothing, and values beyond what the template uses are
// ignored.
TEST_F(CXBinaryFunctionsTest, BothNeedATemplateArgument) {
    for (int16_t code : {F_BINARYENCODE, F_BINARYDECODE}) {
        const CallResult r = call(code, "()");
        EXPECT_FALSE(r.parsed);
        EXPECT_EQ(r.parseCodes, code == F_BINARYENCODE ? "24" : "23");
    }
    EXPECT_EQ(value(F_BINARYENCODE, "(\"\")"), "");
    EXPECT_EQ(value(F_BINARYENCODE, "(\"a2\", \"xyz\", \"not used\")"), "xy");
}

// These calls parse and then fail when evaluated. Code 46 marks a missing or failing value, 45 a
// bad letter, digit, number or size, and 47 a failing template; an underlying error comes before
// them, as in "569,45".
TEST_F(CXBinaryFunctionsTest, EncodingErrorsNameTheirCause) {
    struct Case {
        const char *args;
        const char *codes;
    };
    // Two of the oversized counts are powers of two on purpose: 8589934592 is 2^33, and
    // 17179869184 hexadecimal digits make 2^33 bytes. Cut to 32 bits, either size would be 0 and
    // pass for an empty result.
    const Case cases[] = {
        {"(\"C\")", "46"},                       // no value
        {"(\"C2\", 1)", "46"},                   // the repeat has no value
        {"(\"z\", 1)", "45"},                    // no such letter
        {"(\"@0\", 1)", "45"},                   // @ is read even with a count of 0
        {"(\"B4\", \"10x1\")", "45"},            // not a bit
        {"(\"h2\", \"g0\")", "45"},              // not a hexadecimal digit
        {"(\"n\", \"many\")", "569,45"},         // not a number
        {"(\"a99999999999999999999\", \"\")", "45"},  // beyond a text: no allocation tried
        {"(\"x8589934592\", 0)", "45"},
        {"(\"H17179869184\", \"\")", "45"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(F_BINARYENCODE, c.args);
        EXPECT_TRUE(r.parsed) << c.args;
        EXPECT_FALSE(r.evaluated) << c.args;
        EXPECT_EQ(r.execCodes, c.codes) << c.args;
    }
    // The bad bit comes with the argument's text.
    call(F_BINARYENCODE, "(\"B4\", \"10x1\")");
    EXPECT_NE(logText(exec).find("10x1"), std::string::npos);
    // A failing template or value.
    Encode failingTemplate;
    failingTemplate.value(FixedValue::failing());
    EXPECT_EQ(encoded(failingTemplate), "error:345,47");  // 345: the argument's own
    Encode failingValue;
    failingValue.text("C").value(FixedValue::failing());
    EXPECT_EQ(encoded(failingValue), "error:345,46");
}

// In the second template, x2 passes over the first "u" and writes two NULs, a1 writes "b", x*
// passes over the second "u" and writes nothing, and a1 writes "c", four bytes in all.
TEST_F(CXBinaryFunctionsTest, ACountOfZeroPassesOverItsValueUnread) {
    // The failing value is never evaluated; the next item takes the one after.
    Encode node;
    node.text("C0a1").value(FixedValue::failing()).text("q");
    EXPECT_EQ(encoded(node), "q");
    // x takes a value it does not use; x* appends nothing.
    EXPECT_EQ(value(F_BINARYENCODE, "(\"x2a1x*a1\", \"u\", \"b\", \"u\", \"c\")"),
              std::string("\0\0bc", 4));
}

// The numbers are given as doubles, not as script text, so that NaN and the infinities reach the
// conversion itself.
TEST_F(CXBinaryFunctionsTest, NumbersBecomeUnitsByExplicitRules) {
    struct Case {
        const char *templateText;
        double number;
        std::string bytes;
    };
    const double inf = HUGE_VAL;
    // Expected bytes that contain a NUL are built with an explicit length, since a bare literal
    // would be cut there. Wrapping keeps the low 32 bits: 2^32 + 5 leaves 5, and -(2^32) - 1
    // leaves -1, which is four 0xff bytes. The f results are written low byte first, so infinity,
    // 0x7f800000, ends in 0x7f.
    const Case cases[] = {
        {"C", 2.5, "\x03"},                 // half away from zero
        {"c", -2.5, "\xfd"},                // -3
        {"C", 2.49, "\x02"},
        {"C", NAN, std::string(1, '\0')},   // NaN and the infinities give 0
        {"N", inf, std::string(4, '\0')},
        {"n", -inf, std::string(2, '\0')},
        {"N", 4294967296.0 + 5, std::string("\0\0\0\x05", 4)},  // wraps modulo 2^32
        {"i", -4294967297.0, "\xff\xff\xff\xff"},
        {"I", 1e30, std::string(4, '\0')},  // a multiple of 2^47: low bits 0
        {"f", 3.5e38, std::string("\0\0\x80\x7f", 4)},             // beyond float: infinity
        {"f", 3.4028235e38, "\xff\xff\x7f\x7f"},                  // rounds to the largest float
        {"f", -inf, std::string("\0\0\x80\xff", 4)},
    };
    for (const Case &c : cases) {
        Encode node;
        node.text(c.templateText).number(c.number);
        EXPECT_EQ(encoded(node), c.bytes) << c.templateText << " " << c.number;
    }
}

// Drives the template reader directly, as counts this large could not be seen in an encoded
// result. 18446744073709551617 is 2^64 + 1, which would wrap to 1 in 64 bits; the reader stops at
// CX_BINARY_COUNT_LIMIT instead.
TEST_F(CXBinaryFunctionsTest, CountsSaturateInsteadOfWrapping) {
    struct Case {
        const char *templateText;
        uint64_t count;
    };
    const Case cases[] = {
        {"a12", 12},
        {"a007", 7},
        {"b4294967296", uint64_t(1) << 32},            // past 32 bits, not 0
        {"h18446744073709551617", CX_BINARY_COUNT_LIMIT},  // past 64 bits, not 1
        {"C99999999999999999999999999", CX_BINARY_COUNT_LIMIT},
    };
    for (const Case &c : cases) {
        uint32_t position = 0;
        CXBinaryItem item;
        const CXTextSpan text(c.templateText);
        ASSERT_TRUE(nextBinaryItem(text, position, item));
        EXPECT_EQ(item.count, c.count) << c.templateText;
        // The digits must be consumed even after the count has reached its limit; any left over
        // would be read as the next item's letter. With the position at the end, the following
        // call returns false.
        EXPECT_EQ(position, text.length);
        EXPECT_FALSE(nextBinaryItem(text, position, item));
    }
}

// A text item with too little data leaves its variable alone, while a number item empties its own.
// The result counts the values stored, so both give 0 here.
TEST_F(CXBinaryFunctionsTest, DecodingShortDataKeepsOrEmptiesAsTheLetterSays) {
    CXVarCell &text = variable("kept");
    CXVarCell &number = variable("emptied");
    CXVarCell &extra = variable("emptied too");
    Decode node;
    node.text("a10").text("abc").variable(text);
    CallResult r = evaluate(node);
    EXPECT_EQ(r.text, "0");
    EXPECT_EQ(textOf(text), "kept");

    Decode numbers;
    // i needs four bytes and finds three. The variable after it is emptied as well, though the
    // template has no item for it.
    numbers.text("i").text("abc").variable(number).variable(extra);
    r = evaluate(numbers);
    EXPECT_EQ(r.text, "0");
    EXPECT_EQ(textOf(number), "");
    EXPECT_EQ(textOf(extra), "");

    // Two values of two bytes each; the third finds one byte.
    CXVarCell &a = variable("x"), &b = variable("x"), &c = variable("x");
    Decode repeat;
    repeat.text("s3").text(raw("\x01\x00\x02\x00\x03")).variable(a).variable(b).variable(c);
    r = evaluate(repeat);
    EXPECT_EQ(r.text, "2");
    EXPECT_EQ(textOf(a) + "," + textOf(b) + "," + textOf(c), "1,2,");
}

// Literals stand where variables are required in three cases: 41 is reported when the first one is
// a literal, 43 when a later one is. The last case shows that arguments beyond the template's
// needs are checked too, since its single C is already satisfied by v.
TEST_F(CXBinaryFunctionsTest, DecodingErrorsNameTheirCause) {
    CXVarCell &v = variable("before");
    struct Case {
        // A function builds the arguments because source text could not express a failing value or
        // refer to the test's own variable.
        std::function<void(Decode &)> build;
        const char *codes;
    };
    const std::vector<Case> cases = {
        {[](Decode &d) { d.value(FixedValue::failing()); }, "345,44"},
        {[](Decode &d) { d.text("C"); }, "43"},
        {[](Decode &d) { d.text("C").value(FixedValue::failing()); }, "345,43"},
        {[](Decode &d) { d.text("C").text("ab").text("literal"); }, "41"},
        {[&](Decode &d) { d.text("@").text("ab").variable(v); }, "42"},
        {[&](Decode &d) { d.text("C2").text("ab").variable(v).text("literal"); }, "43"},
        {[&](Decode &d) { d.text("C").text("ab").variable(v).text("literal"); }, "43"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Decode node;
        cases[i].build(node);
        const CallResult r = evaluate(node);
        EXPECT_FALSE(r.evaluated) << i;
        EXPECT_EQ(r.execCodes, cases[i].codes) << i;
    }
    // Values stored before the error stay.
    EXPECT_EQ(textOf(v), "97");
}

// x* moves to the end of the data, so the a1 after it starts with nothing left and empties its
// variable. This differs from a10 on "abc", where some data remains but not enough, and the
// variable is kept.
TEST_F(CXBinaryFunctionsTest, DecodingStopsAtTheEndOfTheData) {
    CXVarCell &a = variable("x"), &b = variable("x"), &skipped = variable("untouched");
    Decode node;
    node.text("a2x*a1").text("abcd").variable(a).variable(skipped).variable(b);
    const CallResult r = evaluate(node);
    EXPECT_EQ(r.text, "1");
    EXPECT_EQ(textOf(a), "ab");
    EXPECT_EQ(textOf(skipped), "untouched");  // x passed over it
    EXPECT_EQ(textOf(b), "");                 // no data left for its item
}

TEST_F(CXBinaryFunctionsTest, DecodingReadsFromACopyOfTheData) {
    // The data lies in the variable the first item stores into.
    CXVarCell &data = variable("abcdef");
    CXVarCell &rest = variable();
    Decode node;
    // The first data argument is the source and the second is the target of a2. Storing "ab"
    // shortens that variable to two bytes, so a4, which starts at offset 2, could find "cdef" only
    // in a copy taken beforehand.
    node.text("a2a4").variable(data).variable(data).variable(rest);
    const CallResult r = evaluate(node);
    EXPECT_EQ(r.text, "2");
    EXPECT_EQ(textOf(data), "ab");
    EXPECT_EQ(textOf(rest), "cdef");
}

// 99999999999 binary digits need about 12.5 billion bytes and the data has 3. Unlike the oversized
// counts in encoding, this is no error: the decode evaluates, stores nothing and gives 0.
TEST_F(CXBinaryFunctionsTest, AHugeDigitCountFindsTooLittleData) {
    CXVarCell &v = variable("kept");
    Decode node;
    node.text("b99999999999").text("abc").variable(v);
    const CallResult r = evaluate(node);
    EXPECT_TRUE(r.evaluated);
    EXPECT_EQ(r.text, "0");
    EXPECT_EQ(textOf(v), "kept");
}

}  // namespace
