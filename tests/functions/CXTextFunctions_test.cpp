// The text and encoding functions: values and result kinds, the call forms
// and parse errors, offsets with skip counts and settings, base conversion,
// the character-set, UTF-16, URL and base64 codings and scrambling.
#include "CXTextFunctions.h"

#include "CXCodes.h"
#include "CXFunction_testsupport.h"

#include <cctype>

namespace {

using TextFunctions = FunctionTest;

// Operands put in directly, for texts that a quoted literal cannot hold.
template <class F>
struct WithOffsetOperands : F {
    // The operands are assigned straight to the node, without parsing. A null skip stands for a
    // call with two arguments. The members need "this->" because the base class depends on the
    // template parameter.
    WithOffsetOperands(CXExpression *pattern, CXExpression *text, CXExpression *skip) {
        this->pattern = pattern;
        this->text = text;
        this->skip = skip;
    }
    // Plain texts are wrapped in fixed values first and then passed to the constructor above.
    WithOffsetOperands(std::string pattern, std::string text, CXExpression *skip = nullptr)
        : WithOffsetOperands(FixedValue::text(std::move(pattern)),
                             FixedValue::text(std::move(text)), skip) {}
};

// A length or character code counts as both number and text, while the other functions give text
// alone. The code of an empty text is empty text and not 0. For a character number the low 8 bits
// count: 321 - 256 = 65 and -191 + 256 = 65, both "A".
TEST_F(TextFunctions, ValuesAndTheirKinds) {
    struct Case {
        int16_t code;
        const char *args;
        ValueKind kind;
        // Some results contain zero bytes, so the expected text carries its own length.
        std::string text;
    } cases[] = {
        {F_LENGTH, "(\"hello\")", VK_BOTH, "5"},
        {F_LENGTH, "(\"\")", VK_BOTH, "0"},
        {F_LENGTH, "(3.50)", VK_BOTH, "4"},  // the number's own text
        {F_CHARTONUM, "(\"A\")", VK_BOTH, "65"},
        {F_CHARTONUM, "(\"\xE9t\xE9\")", VK_BOTH, "233"},  // bytes above 127 are not negative
        {F_CHARTONUM, "(\"\")", VK_TEXT, ""},
        {F_NUMTOCHAR, "(321)", VK_TEXT, "A"},                // low 8 bits
        {F_NUMTOCHAR, "(65.5)", VK_TEXT, "B"},               // half away from zero
        {F_NUMTOCHAR, "(\"-191\")", VK_TEXT, "A"},
        {F_NUMTOCHAR, "(0)", VK_TEXT, std::string(1, '\0')},
        {F_NUMTOCHAR, "(1e10)", VK_TEXT, std::string(1, '\0')},  // 1e10 is 0 modulo 256
        {F_TOLOWER, "(\"AbC 1\")", VK_TEXT, "abc 1"},
        {F_TOUPPER, "(\"aBc 1\")", VK_TEXT, "ABC 1"},
        {F_ISNUMBER, "(\"\")", VK_TEXT, "true"},
        {F_ISNUMBER, "(\"1e3\")", VK_TEXT, "true"},
        {F_ISNUMBER, "(\" -12.5 \")", VK_TEXT, "true"},
        {F_ISNUMBER, "(\"abc\")", VK_TEXT, "false"},
        {F_ISNUMBER, "(\"12a\")", VK_TEXT, "false"},
        {F_ISOTOMAC, "(\"caf\xE9\")", VK_TEXT, "caf\x8E"},
        {F_MACTOISO, "(\"caf\x8E\")", VK_TEXT, "caf\xE9"},
        {F_UNIENCODE, "(\"AB\")", VK_TEXT, std::string("A\0B\0", 4)},
        {F_UNIENCODE, "(\"\")", VK_TEXT, ""},
        {F_UNIDECODE, "(\"AxBy\")", VK_TEXT, "AB"},
        {F_UNIDECODE, "(\"AxB\")", VK_TEXT, "A"},  // an odd last byte is dropped
        {F_URLENCODE, "(\"a b&c\")", VK_TEXT, "a+b%26c"},
        {F_URLDECODE, "(\"a+b%26c\")", VK_TEXT, "a b&c"},
        {F_BASE64ENCODE, "(\"hello\")", VK_TEXT, "aGVsbG8="},
        {F_BASE64DECODE, "(\"aGVsbG8=\")", VK_TEXT, "hello"},
    };
    for (const Case &c : cases) {
        // The UTF-16 rows put the low byte first: "AB" becomes A, 0, B, 0. Decoding keeps the
        // first byte of each pair whatever the second one is, so "AxBy" gives "AB".
        const CallResult r = call(c.code, c.args);
        EXPECT_TRUE(r.parsed && r.evaluated) << c.args << " " << r.parseCodes << r.execCodes;
        EXPECT_EQ(r.kind, c.kind) << c.code << c.args;
        EXPECT_EQ(r.text, c.text) << c.code << c.args;
    }
}

// Under the format "0.00" an ordinary number 3 would read "3.00". These results are counts, codes
// and positions, and their text must stay whole.
TEST_F(TextFunctions, IntegerResultsIgnoreTheNumberFormat) {
    const auto twoDecimals = [](CXEvalContext &c) {
        c.setText("0.00");
        c.parseNumberFormat();
    };
    // The first element names its type because the type of the list is deduced from it. The bare
    // braces after it could not supply one.
    for (const auto &[code, args] : {std::pair<int16_t, const char *>{F_LENGTH, "(\"abc\")"},
                                     {F_CHARTONUM, "(\"c\")"},
                                     {F_OFFSET, "(\"c\", \"abc\")"}}) {
        const CallResult r = call(code, args, false, twoDecimals);
        EXPECT_EQ(r.kind, VK_BOTH) << args;
        EXPECT_EQ(r.text.find('.'), std::string::npos) << args << " gave " << r.text;
    }
}

// The lengths are given explicitly, since a string built from a bare literal would end at the
// first zero byte. The functions must work past that byte: "a", 0, "b" has length 3, and its last
// letter is still raised to upper case.
TEST_F(TextFunctions, WholeTextsWithZeroBytes) {
    struct Case {
        CXExpression *node;
        std::string text;
    } cases[] = {
        {new WithOperand<CXLength>(FixedValue::text(std::string("a\0b", 3))), "3"},
        {new WithOperand<CXUniEncode>(FixedValue::text(std::string("a\0", 2))),
         std::string("a\0\0\0", 4)},
        {new WithOperand<CXUniDecode>(FixedValue::text(std::string("A\0B\0", 4))), "AB"},
        {new WithOperand<CXToUpper>(FixedValue::text(std::string("a\0b", 3))),
         std::string("A\0B", 3)},
        {new WithOperand<CXLength>(FixedValue::number(1.0 / 3.0)), "8"},  // "0.333333"
    };
    for (const Case &c : cases) {
        // The nodes are created with the table, and each is freed at the end of its own round.
        std::unique_ptr<CXExpression> node(c.node);
        const CallResult r = evaluate(*node);
        EXPECT_TRUE(r.evaluated);
        EXPECT_EQ(r.text, c.text);
    }
}

// Besides the brackets there is the form "the length of x", which theForm selects. Leaving out
// "of" gives 111 before the function's own code, and a missing bracket gives 112. A wrong number
// of arguments gives the function's own code alone.
TEST_F(TextFunctions, CallFormsAndParseErrors) {
    struct Case {
        int16_t code;
        const char *args;
        bool theForm;
        const char *codes;  // empty: parses
    } cases[] = {
        {F_LENGTH, "of \"abc\"", true, ""},
        {F_LENGTH, "\"abc\"", true, "111,198"},  // the length x
        {F_LENGTH, "()", false, "198"},
        {F_LENGTH, "(1, 2)", false, "198"},
        {F_LENGTH, "", false, "112,198"},
        {F_CHARTONUM, "", false, "112,26"},
        {F_NUMTOCHAR, "", false, "112,238"},
        {F_TOLOWER, "", false, "112,395"},
        {F_TOUPPER, "", false, "112,397"},
        {F_ISNUMBER, "", false, "112,192"},
        {F_ISOTOMAC, "", false, "112,193"},
        {F_MACTOISO, "", false, "112,211"},
        {F_UNIENCODE, "", false, "112,406"},
        {F_UNIDECODE, "", false, "112,405"},
        {F_URLENCODE, "", false, "112,412"},
        {F_URLDECODE, "", false, "112,411"},
        {F_BASE64ENCODE, "", false, "112,21"},
        {F_BASE64DECODE, "", false, "112,20"},
        {F_CXENCRYPT, "", false, "112,85"},
        {F_OFFSET, "(\"a\")", false, "239"},
        {F_LINEOFFSET, "(\"a\", \"b\", 1, 2)", false, "239"},
        {F_ITEMOFFSET, "of \"a\"", true, "112,239"},
        {F_WORDOFFSET, "(\"a\" \"b\")", false, "114,239"},
        {F_BASECONVERT, "(1, 10)", false, "22"},  // the target base is required
        {F_BASECONVERT, "(1, 10, 2, 3)", false, "22"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args, c.theForm);
        // A row is expected to parse exactly when its list of codes is empty.
        EXPECT_EQ(r.parsed, *c.codes == '\0') << c.code << " " << c.args;
        EXPECT_EQ(r.parseCodes, c.codes) << c.code << " " << c.args;
    }
}

// The failing operand logs nothing itself here, so the function's own code stands alone. The text
// "x" is no number and logs 569 first. The texts "inf" and "nan" do convert, so they log no 569,
// but they have no character number and are still refused.
TEST_F(TextFunctions, ArgumentErrors) {
    struct Case {
        CXExpression *node;
        const char *codes;
    } cases[] = {
        {new WithOperand<CXLength>(FixedValue::failing()), "259"},
        {new WithOperand<CXCharToNum>(FixedValue::failing()), "55"},
        {new WithOperand<CXNumToChar>(FixedValue::failing()), "307"},
        {new WithOperand<CXNumToChar>(FixedValue::text("x")), "569,307"},
        {new WithOperand<CXNumToChar>(FixedValue::text("inf")), "307"},
        {new WithOperand<CXNumToChar>(FixedValue::text("nan")), "307"},
        {new WithOperand<CXToLower>(FixedValue::failing()), "549"},
        {new WithOperand<CXToUpper>(FixedValue::failing()), "551"},
        {new WithOperand<CXIsNumber>(FixedValue::failing()), "251"},
        {new WithOperand<CXIsoToMac>(FixedValue::failing()), "252"},
        {new WithOperand<CXMacToIso>(FixedValue::failing()), "273"},
        {new WithOperand<CXUniEncode>(FixedValue::failing()), "559"},
        {new WithOperand<CXUniDecode>(FixedValue::failing()), "558"},
        {new WithOperand<CXUrlEncode>(FixedValue::failing()), "563"},
        {new WithOperand<CXUrlDecode>(FixedValue::failing()), "562"},
        {new WithOperand<CXBase64Encode>(FixedValue::failing()), "34"},
        {new WithOperand<CXBase64Decode>(FixedValue::failing()), "33"},
        {new WithOperand<CXEncrypt>(FixedValue::failing()), "162"},
    };
    for (const Case &c : cases) {
        // Ownership passes to this pointer in each round, and the checks below never leave the
        // loop early.
        std::unique_ptr<CXExpression> node(c.node);
        const CallResult r = evaluate(*node);
        EXPECT_FALSE(r.evaluated) << c.codes;
        EXPECT_EQ(r.execCodes, c.codes);
    }
}

// The result counts from the first part after the skipped ones, not from the start of the text.
// For "b" in "abcb" with a skip of 2, the search sees "cb" and answers 2. No match, an empty
// pattern, a negative skip or a skip past the end give 0, and a skip of 0.4 rounds to 0.
TEST_F(TextFunctions, Offsets) {
    const auto caseSensitive = [](CXEvalContext &c) { c.caseSensitive = true; };
    // Without this setting a part matches if it contains the pattern: "b" is found in item 2 of
    // "a,bc,b". With it the part must equal the pattern, which is first true of item 3.
    const auto wholeMatches = [](CXEvalContext &c) { c.wholeMatches = true; };
    // With this delimiter "a;b;c" has three items and "c" is the third. Under the comma the whole
    // text is one item that contains "c", so the answer is 1.
    const auto semicolons = [](CXEvalContext &c) { c.itemDelimiter = ';'; };
    struct Case {
        // Words are separated by any run of blanks or tabs, and leading blanks make no word. In "
        // a b", tab, "c d" a skip of 1 passes over "a", and "d" is then the third word.
        int16_t code;
        const char *args;
        std::function<void(CXEvalContext &)> settings;
        const char *result;
    } cases[] = {
        {F_OFFSET, "(\"b\", \"abcb\")", nullptr, "2"},
        {F_OFFSET, "(\"b\", \"abcb\", 2)", nullptr, "2"},  // counted from the third character
        {F_OFFSET, "(\"cb\", \"abcb\", 1)", nullptr, "2"},
        {F_OFFSET, "(\"z\", \"abc\")", nullptr, "0"},
        {F_OFFSET, "(\"\", \"abc\")", nullptr, "0"},
        {F_OFFSET, "(\"b\", \"abc\", 5)", nullptr, "0"},
        {F_OFFSET, "(\"a\", \"abc\", \"-1\")", nullptr, "0"},
        {F_OFFSET, "(\"a\", \"abc\", 0.4)", nullptr, "1"},
        {F_OFFSET, "(\"B\", \"abc\")", nullptr, "2"},
        {F_OFFSET, "(\"B\", \"abc\")", caseSensitive, "0"},
        {F_OFFSET, "(\"b\", \"abc\")", wholeMatches, "2"},  // characters ignore wholeMatches
        {F_OFFSET, "(1, 314)", nullptr, "2"},
        {F_ITEMOFFSET, "(\"c\", \"a,b,c\")", nullptr, "3"},
        {F_ITEMOFFSET, "(\"c\", \"a,b,c\", 1)", nullptr, "2"},
        {F_ITEMOFFSET, "(\"c\", \"a,b,c\", 3)", nullptr, "0"},
        {F_ITEMOFFSET, "(\"c\", \"a,b,c\", 9)", nullptr, "0"},
        {F_ITEMOFFSET, "(\"b\", \"a,bc,b\")", nullptr, "2"},
        {F_ITEMOFFSET, "(\"b\", \"a,bc,b\")", wholeMatches, "3"},
        {F_ITEMOFFSET, "(\"c\", \"a;b;c\")", semicolons, "3"},
        {F_ITEMOFFSET, "(\"c\", \"a;b;c\")", nullptr, "1"},
        {F_WORDOFFSET, "(\"c\", \"a b  c d\")", nullptr, "3"},
        {F_WORDOFFSET, "(\"c\", \"a b  c d\", 2)", nullptr, "1"},
        {F_WORDOFFSET, "(\"d\", \"  a b\tc d\", 1)", nullptr, "3"},
        {F_WORDOFFSET, "(\"a\", \"a b\", \"-2\")", nullptr, "0"},
        {F_LINEOFFSET, "(\"b\", \"abc\")", nullptr, "1"},
        {F_LINEOFFSET, "(\"b\", \"abc\", 1)", nullptr, "0"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args, false, c.settings);
        // A failing row does not end the loop, so one run reports the rest as well.
        EXPECT_TRUE(r.evaluated) << c.args << " " << r.parseCodes << r.execCodes;
        EXPECT_EQ(r.kind, VK_BOTH) << c.args;
        EXPECT_EQ(r.text, c.result) << c.code << c.args;
    }
}

// These texts hold line feeds and double quotes, so they are given as operands and not parsed from
// a literal. A quoted stretch is one word even with a blank inside: in "x y" z, the pattern y is
// in word 1 and z is word 2.
TEST_F(TextFunctions, OffsetsSkipLinesAndQuotedWords) {
    struct Case {
        CXExpression *node;
        const char *result;
    } cases[] = {
        {new WithOffsetOperands<CXLineOffset>("c", "a\nb\nc"), "3"},
        {new WithOffsetOperands<CXLineOffset>("b", "a\nb\nc\nb"), "2"},
        {new WithOffsetOperands<CXWordOffset>("z", "\"x y\" z"), "2"},
        {new WithOffsetOperands<CXWordOffset>("y", "\"x y\" z"), "1"},
        {new WithOffsetOperands<CXWordOffset>("x", "\"a b\" \"x c\" x"), "2"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CXExpression> node(c.node);
        const CallResult r = evaluate(*node);
        EXPECT_TRUE(r.evaluated);
        EXPECT_EQ(r.text, c.result);
    }
    // With skip counts (the third operand).
    struct Skipped {
        const char *pattern;
        const char *text;
        // Skipping works on whole lines or words. With 1 skipped, the lines a, b, c, b begin at b
        // and the answer is 1. With 2 skipped they begin at c and it is 2. A skip of 5 passes the
        // end and gives 0.
        double skip;
        const char *result;
        bool words;
    } skipped[] = {
        {"b", "a\nb\nc\nb", 1, "1", false},
        {"b", "a\nb\nc\nb", 2, "2", false},
        {"b", "a\nb", 5, "0", false},
        {"z", "\"x y\" z \"q z\"", 1, "1", true},  // the quoted word is one word
        {"x", "\"x y\" z", 1, "0", true},
    };
    for (const Skipped &s : skipped) {
        // Each round makes a new skip node, because the offset node built below takes it as its
        // operand.
        CXExpression *skip = FixedValue::number(s.skip);
        std::unique_ptr<CXExpression> node;
        if (s.words)
            node.reset(new WithOffsetOperands<CXWordOffset>(s.pattern, s.text, skip));
        else
            node.reset(new WithOffsetOperands<CXLineOffset>(s.pattern, s.text, skip));
        EXPECT_EQ(evaluate(*node).text, s.result) << s.text << " skip " << s.skip;
    }
}

// The skip count is evaluated first, then the pattern, then the text, and evaluation stops at the
// first failure. With all three failing just 331 appears, with a good skip 332, and 333 needs a
// good pattern as well.
TEST_F(TextFunctions, OffsetErrorsInEvaluationOrder) {
    struct Case {
        CXExpression *pattern, *text, *skip;
        const char *codes;
    } cases[] = {
        {FixedValue::text("a"), FixedValue::text("a"), FixedValue::text("x"), "569,331"},
        {FixedValue::failing(), FixedValue::failing(), FixedValue::failing(), "331"},
        {FixedValue::failing(), FixedValue::failing(), FixedValue::number(1), "332"},
        {FixedValue::text("a"), FixedValue::failing(), nullptr, "333"},
    };
    for (const Case &c : cases) {
        WithOffsetOperands<CXOffset> node(c.pattern, c.text, c.skip);
        EXPECT_EQ(evaluate(node).execCodes, c.codes);
    }
}

// The arguments are the number, its base and the target base, so "ff" from 16 gives 15 * 16 + 15 =
// 255. Both bases must lie from 2 to 36 after rounding. A bad target base gives 35 and a bad
// source base 37.
TEST_F(TextFunctions, BaseConversion) {
    struct Case {
        // A character that is no digit of the base can still move the value up one place. "1 2" in
        // base 16 runs 1, then 1 * 16 = 16 for the blank, then 16 * 16 + 2 = 258. In base 10 the
        // "x" of "12x" and the dot of "1.5" give error 38 instead.
        const char *args;
        const char *result;  // null: fails
        const char *codes;
    } cases[] = {
        {"(\"ff\", 16, 10)", "255", ""},
        {"(\"FF\", 16, 2)", "11111111", ""},
        {"(10, 10, 2)", "1010", ""},
        {"(\"-12\", 10, 16)", "-C", ""},
        {"(\"+12\", 10, 16)", "C", ""},
        {"(\"z\", 36, 10)", "35", ""},
        {"(0, 10, 36)", "0", ""},
        {"(\"\", 10, 2)", "0", ""},
        {"(\"9\", 2, 10)", "9", ""},            // a digit counts even when not below the base
        {"(\"1g\", 16, 10)", "16", ""},         // a letter beyond the base only shifts
        {"(\"1 2\", 16, 10)", "258", ""},
        {"(\"FFFFFFFF\", 16, 10)", "4294967295", ""},
        {"(\"100000001\", 16, 10)", "1", ""},   // 32-bit wrap
        {"(\"12\", 10.4, 16.5)", "C", ""},      // bases round half away from zero
        {"(\"12x\", 10, 16)", nullptr, "38"},
        {"(\"1.5\", 10, 16)", nullptr, "38"},
        {"(1, 10, 1)", nullptr, "35"},
        {"(1, 10, 37)", nullptr, "35"},
        {"(1, 10, \"x\")", nullptr, "569,35"},
        {"(1, 1, 10)", nullptr, "37"},
        {"(1, 37, 10)", nullptr, "37"},
        {"(1, \"ten\", 10)", nullptr, "569,37"},
    };
    for (const Case &c : cases) {
        const CallResult r = call(F_BASECONVERT, c.args);
        ASSERT_TRUE(r.parsed) << c.args;
        // A null result marks a row that must fail, and then there is no text or kind to compare.
        EXPECT_EQ(r.evaluated, c.result != nullptr) << c.args;
        if (c.result) {
            EXPECT_EQ(r.text, c.result) << c.args;
            EXPECT_EQ(r.kind, VK_TEXT) << c.args;
        }
        // This check is made for successful rows too, whose log must stay empty.
        EXPECT_EQ(r.execCodes, c.codes) << c.args;
    }
    // The offending number text comes with error 38.
    call(F_BASECONVERT, "(\"12x\", 10, 16)");
    // The plain codes leave out the offending text, so the full log row is compared here.
    EXPECT_EQ(std::string(exec.getText().view()), "38,1,1,12x");
}

// The exact coded text is not fixed here. The test holds just the properties that callers can see:
// the same length, printable characters, a change from the input and the same output for the same
// input.
TEST_F(TextFunctions, EncryptGivesPrintableTextOfTheSameLengthUpToAZeroByte) {
    const CallResult r = call(F_CXENCRYPT, "(\"Hello, world\")");
    ASSERT_TRUE(r.evaluated);
    EXPECT_EQ(r.kind, VK_TEXT);
    EXPECT_EQ(r.text.size(), 12u);
    EXPECT_NE(r.text, "Hello, world");
    // isprint is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    for (char c : r.text) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << int(c);
    EXPECT_EQ(call(F_CXENCRYPT, "(\"Hello, world\")").text, r.text);

    // The 13 bytes are 5 letters, the zero byte and 7 more characters. What follows the zero byte
    // must have no influence, so the result equals that of "Hello" alone.
    WithOperand<CXEncrypt> cut(FixedValue::text(std::string("Hello\0, world", 13)));
    EXPECT_EQ(evaluate(cut).text, call(F_CXENCRYPT, "(\"Hello\")").text);
}

TEST_F(TextFunctions, CodingsRoundTripEveryByte) {
    std::string all;
    // Each byte stands at the index equal to its value, beginning with the zero byte.
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    // A CR that is not before an LF decodes to an LF, so leave CR out.
    std::string urlSafe = all;
    // Index 13 is therefore the CR. The other 255 bytes remain, among them the LF, which comes
    // back unchanged.
    urlSafe.erase(13, 1);
    struct Case {
        CXExpression *encode;
        std::string input;
    } cases[] = {
        {new WithOperand<CXBase64Encode>(FixedValue::text(all)), all},
        {new WithOperand<CXUrlEncode>(FixedValue::text(urlSafe)), urlSafe},
        {new WithOperand<CXUniEncode>(FixedValue::text(all)), all},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CXExpression> encoder(c.encode);
        // The coded text feeds the decoder, so an error made alike in both directions would pass.
        // The fixed values in the tests above cover that.
        const CallResult coded = evaluate(*encoder);
        ASSERT_TRUE(coded.evaluated);
        std::unique_ptr<CXExpression> decoder;
        // The type of the encoder selects its counterpart. The cast works because the wrapper with
        // the operand derives from the function class. What is neither base64 nor URL coding is
        // taken as UTF-16, so another coding in the table needs its own branch here.
        if (dynamic_cast<CXBase64Encode *>(encoder.get()))
            decoder.reset(new WithOperand<CXBase64Decode>(FixedValue::text(coded.text)));
        else if (dynamic_cast<CXUrlEncode *>(encoder.get()))
            decoder.reset(new WithOperand<CXUrlDecode>(FixedValue::text(coded.text)));
        else
            decoder.reset(new WithOperand<CXUniDecode>(FixedValue::text(coded.text)));
        // Both sides are strings with their own length, so the comparison also covers what follows
        // the zero byte.
        EXPECT_EQ(evaluate(*decoder).text, c.input);
    }
}

}  // namespace
