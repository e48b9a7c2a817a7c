// Text and number conversion: which texts are numbers, how numbers are
// written, the numberFormat text, stored number formats and the shared text
// utilities.
#include "CXTextConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A span over a heap copy of exactly the text's bytes, so reads past the
// length land outside the allocation (caught under AddressSanitizer).
struct ExactText {
    // Copies by size, so embedded NULs survive and no terminator follows the text. An empty text
    // still gets one byte and thus a real address, which matters where a null text is treated
    // differently, as in textSplitLines.
    explicit ExactText(const std::string &s) : bytes(new char[s.size() ? s.size() : 1]), size(s.size()) {
        std::memcpy(bytes.get(), s.data(), s.size());
    }
    // The span borrows the heap bytes and is valid only while this object lives. A temporary
    // ExactText inside a call expression is enough, since it lasts until the full expression ends.
    CXTextSpan span() const { return CXTextSpan(bytes.get(), uint32_t(size)); }
    std::unique_ptr<char[]> bytes;
    size_t size;
};

// ---------------------------------------------------------------------------
// Whole-text integers

struct IntegerCase {
    // One text with its outcome in three conversions. A value counts only where its Ok flag is
    // true; for uint32 just the acceptance is recorded.
    const char *text;
    bool int16Ok;
    int16_t int16Value;
    bool int32Ok;
    int32_t int32Value;
    bool uint32Ok;
};

// Runs the same text through three target types so that their differences show: 32768 is too large
// for 16 bits but fits 32, 4294967295 fits only the unsigned form, and -5 is refused by that form
// alone. Blanks around a number are accepted, blanks inside it are not.
TEST(TextConv, WholeTextIntegers) {
    const IntegerCase cases[] = {
        {"12", true, 12, true, 12, true},
        {" 12 ", true, 12, true, 12, true},
        {"\t+7\n", true, 7, true, 7, true},
        {"-5", true, -5, true, -5, false},
        {"12 34", false, 0, false, 0, false},
        {"12abc", false, 0, false, 0, false},
        {"", false, 0, false, 0, false},
        {" ", false, 0, false, 0, false},
        {"-", false, 0, false, 0, false},
        {"- ", false, 0, false, 0, false},   // a sign without digits
        {". ", false, 0, false, 0, false},   // a point without digits
        {".", false, 0, false, 0, false},
        {"0x1F", true, 31, true, 31, true},
        {"0X1f", true, 31, true, 31, true},
        {"0x", false, 0, false, 0, false},
        {"0x ", false, 0, false, 0, false},
        {"1f", false, 0, false, 0, false},   // hex digits need the prefix
        {"017", true, 17, true, 17, true},   // no octal in these conversions
        {"3.0", true, 3, true, 3, true},
        {"3.", true, 3, true, 3, true},
        {"3.5", true, 3, false, 0, false},   // 16-bit forms drop the fraction
        {".5", true, 0, false, 0, false},
        {"1.2.3", false, 0, false, 0, false},
        {"32767", true, 32767, true, 32767, true},
        {"-32768", true, -32768, true, -32768, false},
        {"32768", false, 0, true, 32768, true},
        {"2147483647", false, 0, true, 2147483647, true},
        {"-2147483648", false, 0, true, INT32_MIN, false},
        {"4294967295", false, 0, false, 0, true},
        {"4294967296", false, 0, false, 0, false},
        {"99999999999999999999", false, 0, false, 0, false},
        {"0xFFFFFFFF", false, 0, false, 0, true},
    };
    for (const IntegerCase &c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        ExactText t(c.text);
        // 99 is not the expected value of any case, so finding it afterwards proves that a failed
        // conversion left its output alone.
        int16_t i16 = 99;
        int32_t i32 = 99;
        uint32_t u32 = 99;
        ASSERT_EQ(textToInt16(t.span(), i16), c.int16Ok);
        EXPECT_EQ(i16, c.int16Ok ? c.int16Value : 99);  // untouched on failure
        ASSERT_EQ(textToInt32(t.span(), i32), c.int32Ok);
        if (c.int32Ok) {
            EXPECT_EQ(i32, c.int32Value);
        }
        EXPECT_EQ(textToUint32(t.span(), u32), c.uint32Ok);
    }
}

// Checks both ends of the range: 65535 is taken, 65536 and -1 are refused. As with the signed
// 16-bit form, a fraction is cut off, so 7.9 gives 7.
TEST(TextConv, Uint16Range) {
    const struct {
        const char *text;
        bool ok;
        uint16_t value;
    } cases[] = {{"0", true, 0}, {"65535", true, 65535}, {"65536", false, 0},
                 {"-1", false, 0}, {"7.9", true, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t v = 0;
        ASSERT_EQ(textToUint16(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// Input and outcome of one cursor scan. The value matters only when ok is true, but rest is
// compared for failures too, because the place where a scan stops is part of its contract.
struct ScanCase {
    const char *text;
    int delimiter;
    bool dropFraction;
    bool allowOctal;
    bool ok;
    int32_t value;
    const char *rest;  // what remains after the scan
};

// The scan moves the caller's pointer and length forward and consumes one delimiter, so a list can
// be read by calling again. In base 8 the digits 8 and 9 keep their face value: 019 is 1*8+9 = 17.
// Without dropFraction a fraction of zeros passes, while 1.5 fails at the 5, after the point has
// been consumed.
TEST(TextConv, ParseIntegerCursorAndBases) {
    const ScanCase cases[] = {
        {"017", TEXT_NO_DELIMITER, false, true, true, 15, ""},
        {"019", TEXT_NO_DELIMITER, false, true, true, 17, ""},   // 8 and 9 count in base 8
        {"017", TEXT_NO_DELIMITER, false, false, true, 17, ""},
        {"0", TEXT_NO_DELIMITER, false, true, true, 0, ""},
        {"0x1F", TEXT_NO_DELIMITER, false, true, true, 31, ""},
        {"-0x10", TEXT_NO_DELIMITER, false, false, true, -16, ""},
        {"12,34", ',', false, false, true, 12, "34"},
        {"12 , 34", ',', false, false, true, 12, "34"},
        {"12 34", ',', false, false, true, 12, "34"},   // blanks end a number too
        {"1.5,2", ',', true, false, true, 1, "2"},
        {"1.00,2", ',', false, false, true, 1, "2"},
        {"1.5,2", ',', false, false, false, 0, "5,2"},
        {"12x", TEXT_NO_DELIMITER, false, false, false, 0, "x"},
        {"2147483648", TEXT_NO_DELIMITER, false, false, false, 0, ""},
        {"-2147483648", TEXT_NO_DELIMITER, false, false, true, INT32_MIN, ""},
        {"7\n8", '\n', false, false, true, 7, "8"},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        ExactText t(c.text);
        const char *p = t.bytes.get();
        uint32_t n = uint32_t(t.size);
        // Starts as the opposite of the expected result, so a call that forgets to set it fails
        // the check.
        bool ok = !c.ok;
        int32_t v = textParseInteger(p, n, c.delimiter, ok, c.dropFraction, c.allowOctal);
        ASSERT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(std::string(p, n), c.rest);
        // Pointer and length must move by the same amount; otherwise the next scan would read past
        // the text or miss its tail.
        EXPECT_EQ(p + n, t.bytes.get() + t.size);
    }
}

// The three results separate text that is no number from a number that is too large. After
// INTEGER_RANGE the cursor has still passed the whole number and its delimiter: 4294967296,1
// leaves 1, so a caller could go on. Bad syntax outranks size, which is why 99999999999x is
// INTEGER_NONE.
TEST(TextConv, ScanIntegerTellsRangeAndDelimiter) {
    const struct {
        const char *text;
        int delimiter;
        IntegerScan scan;
        bool took;
        const char *rest;
    } cases[] = {
        {"12,3", ',', INTEGER_OK, true, "3"},
        {"12 , 3", ',', INTEGER_OK, true, "3"},
        {"12 3", ',', INTEGER_OK, false, "3"},   // ended by blanks, no delimiter
        {"12", ',', INTEGER_OK, false, ""},
        {"4294967296,1", ',', INTEGER_RANGE, true, "1"},
        {"2147483648", TEXT_NO_DELIMITER, INTEGER_RANGE, false, ""},
        {"-2147483649 ", TEXT_NO_DELIMITER, INTEGER_RANGE, false, ""},
        {"99999999999x", ',', INTEGER_NONE, false, "x"},  // malformed before too large
        {"x", ',', INTEGER_NONE, false, "x"},
        {"", ',', INTEGER_NONE, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ExactText t(c.text);
        const char *p = t.bytes.get();
        uint32_t n = uint32_t(t.size);
        int32_t value = 77;
        // took tells a consumed delimiter from mere blanks: both "12,3" and "12 3" leave 3, but
        // only the first sets it. It starts inverted so that the scan has to write it in either
        // case.
        bool took = !c.took;
        ASSERT_EQ(textScanInteger(p, n, c.delimiter, value, &took), c.scan);
        EXPECT_EQ(took, c.took);
        EXPECT_EQ(std::string(p, n), c.rest);
        if (c.scan != INTEGER_OK) {
            EXPECT_EQ(value, 77) << "value written on failure";
        }
    }

    // A list must hold exactly the requested count: too few items, too many, an empty item or a
    // delimiter at the end make it fail, and so does a count of 0.
    const struct {
        const char *text;
        uint32_t count;
        bool ok;
    } lists[] = {
        {"1,-2,40000", 3, true}, {" 1 , 2 ", 2, true},  {"1,2,", 2, false}, {"1 2", 2, false},
        {"1,,2", 3, false},      {"7", 1, true},        {"", 1, false},     {"1,2", 0, false},
        {"1,2,3,4,5,6,7,8,9", 9, false},  // longer than a list may be
    };
    for (const auto &c : lists) {
        SCOPED_TRACE(c.text);
        ExactText t(c.text);
        // The first slots hold 5 so that a partial result shows. In "1,,2" the first item is
        // valid, yet it must not be stored once the second one fails.
        int32_t values[TEXT_LIST_MAX + 1] = {5, 5, 5};
        ASSERT_EQ(textToIntegerList(t.span(), values, c.count), c.ok);
        if (!c.ok) {
            EXPECT_EQ(values[0], 5) << "values written on failure";
        }
    }
    // Left uninitialised on purpose of the check: a successful call has to fill all three slots
    // itself, in text order.
    int32_t three[3];
    ASSERT_TRUE(textToIntegerList(CXTextSpan("1, -2 ,40000"), three, 3));
    EXPECT_EQ((std::vector<int32_t>(three, three + 3)), (std::vector<int32_t>{1, -2, 40000}));
}

// A point is exactly two 16-bit integers around one comma, with blanks allowed beside them. Range
// is checked for each coordinate, so 32768,0 fails while -32768,32767 passes, and a fraction of
// zeros as in 1.0 is accepted.
TEST(TextConv, PointsAndRects) {
    const struct {
        const char *text;
        bool ok;
        int16_t x, y;
    } points[] = {
        {"1,2", true, 1, 2},      {" 1, 2 ", true, 1, 2},   {"1 ,2", true, 1, 2},
        {"-3,+4", true, -3, 4},   {"1,2,", false, 0, 0},    {"1 2", false, 0, 0},
        {"1,2,3", false, 0, 0},   {",5", false, 0, 0},      {"1,", false, 0, 0},
        {"32768,0", false, 0, 0}, {"-32768,32767", true, -32768, 32767},
        {"1.0,2", true, 1, 2},
    };
    for (const auto &c : points) {
        SCOPED_TRACE(c.text);
        ExactText t(c.text);
        int16_t x = 0, y = 0;
        ASSERT_EQ(textToPoint(t.span(), x, y), c.ok);
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
    const struct {
        const char *text;
        bool ok;
    } rects[] = {{"1,2,3,4", true}, {" 1 , 2 , 3 , 4 ", true}, {"1,,3,4", false},
                 {"1,2,3", false},  {"1,2,3,4,", false},       {"1,2,3,4,5", false}};
    for (const auto &c : rects) {
        SCOPED_TRACE(c.text);
        ExactText t(c.text);
        // The four numbers in the text differ, so two outputs stored in the wrong order would not
        // go unnoticed.
        int16_t l = 0, tp = 0, r = 0, b = 0;
        ASSERT_EQ(textToRect(t.span(), l, tp, r, b), c.ok);
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{l, tp, r, b}), (std::vector<int>{1, 2, 3, 4}));
        }
    }
}

// ---------------------------------------------------------------------------
// Text to double

struct DoubleCase {
    // A std::string rather than a C string, because some texts are put together at run time from
    // 400 zeros.
    std::string text;
    bool allowOctal;
    bool ok;
    double value;
};

// A failed conversion must leave the output as it was, and a successful one must give the exact
// double, since the comparison allows no tolerance. Hexadecimal texts may carry a binary exponent:
// 0x1.8p1 is 1.5*2 = 3. Results beyond the range become infinity and those too small become 0;
// neither counts as a failure.
TEST(TextConv, TextToDouble) {
    const double inf = HUGE_VAL;
    // 400 digits exceed the range of a double in both directions: a 1 before them is 1e400, read
    // as infinity, and a 1 behind them after a point is 1e-401, read as 0. They also outgrow a
    // small fixed buffer, so a bad character at the very end must still be found.
    const std::string longZeros(400, '0');
    const DoubleCase cases[] = {
        {"12", false, true, 12},
        {" 12 ", false, true, 12},
        {"1.5", false, true, 1.5},
        {" -2.5e-3\t", false, true, -2.5e-3},
        {"+1E3", false, true, 1000},
        {".5", false, true, 0.5},
        {"5.", false, true, 5},
        {"0x1F", false, true, 31},
        {"0x1.8p1", false, true, 3},
        {"0X.8", false, true, 0.5},
        {"0x1p+3", false, true, 8},
        {" 0x.fp-4 ", false, true, 0.9375 / 16},
        {"0x1p+-3", false, false, 0},   // a malformed exponent is not part of the number
        {"0x1p", false, false, 0},
        {"017", false, true, 17},
        {"017", true, true, 15},
        {"019", true, true, 17},
        {"0000000017", true, true, 17},   // long texts read as decimals
        {"1234567890123", false, true, 1234567890123.0},
        {"inf", false, true, inf},
        {"-Infinity", false, true, -inf},
        {"1e999", false, true, inf},
        {"-1e999", false, true, -inf},
        {"1e-999", false, true, 0},
        {"0x1p-2000", false, true, 0},
        {"1" + longZeros, false, true, inf},
        {"0." + longZeros + "1", false, true, 0},
        {"1e-310", false, true, 1e-310},
        {"0.1000000000000000055511151231257827", false, true, 0.1},
        {"12 34", false, false, 0},
        {"1,5", false, false, 0},   // a decimal comma is not a number
        {"1e", false, false, 0},
        {"1e+", false, false, 0},
        {"+-1", false, false, 0},
        {"--1", false, false, 0},
        {"", false, false, 0},
        {" ", false, false, 0},
        {"abc", false, false, 0},
        {"0x", false, false, 0},
        {"0xg", false, false, 0},
        {"0x-1", false, false, 0},
        {"infinit", false, false, 0},
        {"1.5x", false, false, 0},
        // Nothing is cut off a long text before it is read.
        {"1" + longZeros + "x", false, false, 0},
        {"1." + longZeros + "1", false, true, 1},
    };
    for (const DoubleCase &c : cases) {
        // Only the first 40 characters go into the trace, which keeps the messages for the
        // 400-digit texts readable.
        SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\" octal " + std::to_string(c.allowOctal));
        ExactText t(c.text);
        double v = -12345;
        ASSERT_EQ(textToDouble(t.span(), v, c.allowOctal), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        } else {
            EXPECT_EQ(v, -12345);
        }
    }
    // NaN compares unequal to everything, itself included, so these texts cannot sit in the table
    // and are checked with isnan.
    double v = 0;
    ASSERT_TRUE(textToDouble("nan", v));
    EXPECT_TRUE(std::isnan(v));
    ASSERT_TRUE(textToDouble(" -nan(x1) ", v));
    EXPECT_TRUE(std::isnan(v));
}

// The tails are chosen to change the value if they were read: 12e5 would be 1200000 instead of 12,
// and 0x1Fp3 would be 31*8 = 248 instead of 31. The 12-digit case does the same for a long text.
TEST(TextConv, SpansAreNotReadPastTheirLength) {
    // Each span is the head of a longer buffer; the tail must not count.
    const struct {
        const char *buffer;
        uint32_t length;
        double value;
    } cases[] = {
        {"12e5", 2, 12},
        {"1.5x", 3, 1.5},
        {"123456789012e5", 12, 123456789012.0},
        {"0x1Fp3", 4, 31},
        {"7 8", 1, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.buffer);
        double v = 0;
        ASSERT_TRUE(textToDouble(CXTextSpan(c.buffer, c.length), v));
        EXPECT_EQ(v, c.value);
        int32_t i = 0;
        // The integer conversion is tried only for whole values that fit 32 bits; 1.5 and
        // 123456789012 are left to the double conversion.
        if (c.value == std::trunc(c.value) && c.value < 1e9) {
            ASSERT_TRUE(textToInt32(CXTextSpan(c.buffer, c.length), i));
            EXPECT_EQ(i, int32_t(c.value));
        }
    }
}

// The lengths must match as well as the letters, so a prefix, a longer word or a trailing NUL is
// refused. '@' and '`' differ in the same single bit as 'A' and 'a', so folding by that bit
// without testing for a letter would wrongly make them equal.
TEST(TextConv, FixedWordsIgnoreTheCaseOfAsciiLetters) {
    const struct {
        std::string text;
        const char *word;
        bool is;
    } cases[] = {
        {"threedbox", "threedbox", true}, {"ThreeDBox", "threedbox", true},
        {"threedbo", "threedbox", false}, {"threedboxes", "threedbox", false},
        {"", "", true},                   {"", "box", false},
        {"@", "`", false},                // only letters fold
        {std::string("bo\0", 3), "bo", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ExactText t(c.text);
        EXPECT_EQ(textIsWord(t.span(), c.word), c.is);
    }
    // The third argument bounds the comparison: "Decamber" differs at its fourth letter, within
    // the 8 compared, while "Dx" and "dy" agree because just one is looked at.
    EXPECT_TRUE(textEqualNoCase("DECember", "december", 8));
    EXPECT_FALSE(textEqualNoCase("Decamber", "december", 8));
    EXPECT_TRUE(textEqualNoCase("Dx", "dy", 1));   // only the given length counts
}

// Unlike the number conversions, these do not trim blanks: "true " is refused. Both functions must
// accept the same texts, so they share one table.
TEST(TextConv, BooleansAndFlagBits) {
    const struct {
        const char *text;
        bool ok;
        bool value;
    } cases[] = {{"true", true, true},   {"TRUE", true, true},   {"False", true, false},
                 {"yes", false, false},  {"", false, false},     {"true ", false, false},
                 {"tru", false, false},  {"falsey", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        bool v = !c.value;
        ASSERT_EQ(textToBoolean(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }

        // Bit 0x10 is a neighbour that has to survive the change of bit 0x1. For true the flags go
        // from 0x10 to 0x11, for false from 0x11 to 0x10, and a refused text leaves them as they
        // started.
        uint32_t flags = c.value ? 0x10 : 0x11;   // the bit starts opposite
        bool changed = false;
        ASSERT_EQ(textToFlagBit(c.text, flags, 0x1, changed), c.ok);
        if (c.ok) {
            EXPECT_EQ(flags, c.value ? 0x11u : 0x10u);
            EXPECT_TRUE(changed);
            // changed is still true from the first call, so this repeat proves that the function
            // writes false when the bit already has the wanted state.
            ASSERT_TRUE(textToFlagBit(c.text, flags, 0x1, changed));
            EXPECT_FALSE(changed);   // already so
        } else {
            EXPECT_EQ(flags, c.value ? 0x10u : 0x11u);
        }
    }
}

// ---------------------------------------------------------------------------
// Number to text

struct FormatCase {
    // One value with its format: width is a minimum length before trimming, maxDecimals the digits
    // rounded to, and minDecimals the digits that trimming must leave.
    double value;
    uint16_t width, maxDecimals, minDecimals;
    const char *text;
};

// The number is padded with zeros to the width at maxDecimals, and trailing zeros are trimmed
// afterwards. So 2 with 12,6,0 is first 00002.000000 and then 00002, shorter than the width.
// Infinity is padded with blanks instead, and a sign survives rounding to zero.
TEST(TextConv, DoubleToText) {
    const FormatCase cases[] = {
        {2.5, 0, 6, 0, "2.5"},
        {2, 0, 6, 0, "2"},
        {1.25, 0, 6, 3, "1.250"},
        {3.14159, 6, 4, 2, "3.1416"},
        {3, 6, 4, 2, "3.00"},
        {0.1, 8, 6, 0, "0.1"},
        {-0.5, 8, 6, 0, "-0.5"},
        {1.0 / 3, 8, 6, 0, "0.333333"},
        {2, 12, 6, 0, "00002"},          // padded to the untrimmed width
        {-3.5, 10, 2, 0, "-000003.5"},
        {-3, 10, 2, 2, "-000003.00"},
        {5, 5, 0, 0, "00005"},
        {2.5, 0, 0, 0, "2"},             // ties go to even
        {3.5, 0, 0, 0, "4"},
        {0.125, 0, 2, 0, "0.12"},
        {1e20, 8, 6, 0, "100000000000000000000"},
        {-0.0, 8, 6, 0, "-0"},
        {-0.0000001, 8, 6, 0, "-0"},
        {HUGE_VAL, 8, 6, 0, "     inf"},
        {-HUGE_VAL, 0, 6, 0, "-inf"},
        {9.999999, 0, 2, 0, "10"},
        {123.456, 0, 1, 3, "123.5"},     // minimum above maximum keeps all
    };
    // Reused for all cases without being cleared, so the call has to replace the old text, not add
    // to it.
    std::string out = "previous";
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        uint32_t length = doubleToText(out, c.value, c.width, c.maxDecimals, c.minDecimals);
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(length, out.size());
    }
    // The appending form must keep what is already there; its result follows the existing
    // characters.
    out = "x=";
    doubleAppendText(out, 2.5, 8, 6, 0);
    EXPECT_EQ(out, "x=2.5");
}

// With equal minimum and maximum decimals nothing is trimmed, so the C library's output can be
// compared directly. The largest double has 309 digits before the point; with the point and 200
// decimals it needs 510 characters, far more than the width of 300 suggests.
TEST(TextConv, DoubleToTextLongFormatsDoNotOverflow) {
    std::string out;
    const double values[] = {1.0 / 3, -1e300, 1.7976931348623157e308, 42, -HUGE_VAL};
    for (double v : values) {
        SCOPED_TRACE(v);
        doubleToText(out, v, 300, 200, 200);
        // 1024 bytes hold the longest expected text, about 510 characters, with its terminator.
        char expected[1024];
        std::snprintf(expected, sizeof expected, "%0*.*f", 300, 200, v);
        EXPECT_EQ(out, expected);
        EXPECT_GE(out.size(), 300u);
    }
    doubleToText(out, 1.5, 2000, 1500, 1500);
    EXPECT_EQ(out.size(), 2000u);
    EXPECT_EQ(out.substr(0, 6), "000000");
    // 1.5 with 1500 decimals takes 1502 characters, so the number starts 1502 from the end and the
    // 498 places before it are padding zeros.
    EXPECT_EQ(out.substr(out.size() - 1502, 3), "1.5");

    char small[32];
    // The text "1.5" would fit 32 bytes, yet the call returns 0: room is judged by the format, not
    // by the value at hand. A buffer of doubleToTextSize for the same width and decimals is
    // accepted.
    EXPECT_EQ(doubleToTextInto(small, sizeof small, 1.5, 8, 6, 0), 0u);
    std::vector<char> enough(doubleToTextSize(8, 6));
    EXPECT_EQ(doubleToTextInto(enough.data(), uint32_t(enough.size()), 1.5, 8, 6, 0), 3u);
    // The comparison reads a C string, so the call must also write the terminator, which the
    // returned length of 3 does not count.
    EXPECT_STREQ(enough.data(), "1.5");
}

// Reference: the C library's formatting and a plain trim of trailing zeros.
std::string referenceFormat(double v, int width, int maxDecimals, int minDecimals) {
    // The widest format used has 200 decimals, so even the largest double stays near 510
    // characters. The buffer is shared between calls, but the result is copied out of it before
    // returning.
    static char buffer[2048];
    int n = std::snprintf(buffer, sizeof buffer, "%0*.*f", width, maxDecimals, v);
    std::string s(buffer, size_t(n));
    size_t point = s.find('.');
    // Without a point there are no decimals to trim. Going on would strip zeros that belong to a
    // whole number, turning 100 into 1, and for inf or nan there is no position to count from.
    if (maxDecimals == 0 || point == std::string::npos) return s;
    while (s.size() - point - 1 > size_t(minDecimals) && s.back() == '0') s.pop_back();
    // When minDecimals is 0 the trimming can eat all decimals, as in 2.000000, and the bare point
    // left behind has to go as well.
    if (s.back() == '.') s.pop_back();
    return s;
}

// Compares the formatter with the reference over many values and formats, so that a shortcut for
// common numbers cannot drift from the slow, exact way. The formats include no decimals, a minimum
// above the maximum (10,2,4) and a very wide one.
TEST(TextConv, DoubleToTextAgreesWithTheCLibrary) {
    struct Format {
        uint16_t width, maxDecimals, minDecimals;
    };
    const Format formats[] = {{8, 6, 0}, {0, 0, 0}, {6, 4, 2}, {12, 3, 1},
                              {20, 10, 0}, {1, 15, 15}, {40, 20, 5}, {10, 2, 4},
                              {300, 200, 0}};
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 rng(20240611);
    // Hand-picked edges come first: both zeros, ties, powers of two where 53, 63 or 64 bits run
    // out, the smallest and largest doubles, infinities and NaNs of both signs.
    std::vector<double> values = {0.0,    -0.0,   0.5,    -0.5,    1.5,     2.5,
                                  1e15,   1e16,   1e17,   9007199254740992.0,
                                  9223372036854775808.0,  18446744073709551616.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")};
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_int_distribution<int64_t> whole(-100000000000LL, 100000000000LL);
    std::uniform_int_distribution<int> scale(0, 12);
    while (values.size() < 40000) {
        uint64_t bits = rng();
        double v;
        // Copying the bits reaches values that arithmetic rarely yields, such as NaNs, infinities
        // and subnormals. It is also the defined way to view an integer's bits as a double.
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);                                            // any bit pattern
        // Shifting by 11 leaves 53 bits, which a double holds exactly. Divided by 2^53 they give a
        // value from 0 up to but not including 1, and ldexp then scales it by 2^-30 to 2^30.
        values.push_back(std::ldexp(double(int64_t(rng() >> 11)) / 9007199254740992.0,
                                    exponent(rng)));                    // ordinary magnitudes
        values.push_back(double(whole(rng)));                           // whole numbers
        // Dividing by a power of two is exact here, so the decimals really end in 5, as in 5/2 =
        // 2.5. Rounding to fewer places then meets true ties, where the even neighbour must win.
        values.push_back(double(whole(rng)) / double(1 << scale(rng))); // exact ties
        values.push_back(double(whole(rng) % 100000) / 1000.0);         // short decimals
    }
    std::string out;
    size_t compared = 0;
    for (const Format &f : formats) {
        // The widest format is slow to produce in the C library; fewer values.
        size_t count = f.width >= 300 ? values.size() / 8 : values.size();
        for (size_t i = 0; i < count; ++i) {
            double v = values[i];
            doubleToText(out, v, f.width, f.maxDecimals, f.minDecimals);
            std::string expected = referenceFormat(v, f.width, f.maxDecimals, f.minDecimals);
            // Stops at the first difference; a systematic fault would otherwise report many
            // thousands of lines.
            if (out != expected) {
                ADD_FAILURE() << "value " << v << " format " << f.width << "," << f.maxDecimals
                              << "," << f.minDecimals << ": got " << out << " expected "
                              << expected;
                return;
            }
            ++compared;
        }
    }
    // Guards against a test that passes by comparing too little. At least 40000 values in eight
    // formats, plus an eighth of them in the wide one, make about 325000 comparisons.
    EXPECT_GT(compared, 250000u);
}

// ---------------------------------------------------------------------------
// numberFormat text

TEST(TextConv, NumberFormatText) {
    // The places before the point are what the width leaves after the decimals and the point:
    // 10,2,2 gives 10-2-1 = 7 zeros. For 3,6,0 nothing is left, so the text has 7 characters and
    // cannot give the width 3 back.
    const struct {
        uint16_t width, maxDecimals, minDecimals;
        const char *text;
        bool readsBack;   // reading the text gives the same three numbers
    } cases[] = {
        {8, 6, 0, "0.######", true},
        {6, 4, 2, "0.00##", true},
        {3, 0, 0, "000", true},
        {5, 0, 0, "00000", true},
        {10, 2, 2, "0000000.00", true},
        {3, 6, 0, ".######", false},   // width too small for the decimals
        {0, 0, 0, "", true},
    };
    std::string out;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        numberFormatToText(out, c.width, c.maxDecimals, c.minDecimals);
        EXPECT_EQ(out, c.text);
        // Starting from 99 shows that all three outputs are written, even for an empty text, which
        // has to yield three zeros.
        uint16_t w = 99, mx = 99, mn = 99;
        numberFormatFromText(CXTextSpan(out), w, mx, mn);
        if (c.readsBack) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(mx, c.maxDecimals);
            EXPECT_EQ(mn, c.minDecimals);
        }
    }
    // Minimum decimals are the zeros directly after the point, and the maximum adds the '#' that
    // follow them. Zeros after a '#' count in the width alone: 0.0#0 gives width 5, maximum 2,
    // minimum 1. A point with no decimals behind it is left out of the width, so "00." is 2 wide.
    const struct {
        const char *text;
        uint16_t width, maxDecimals, minDecimals;
    } reads[] = {{"00.", 2, 0, 0}, {"#.##", 4, 2, 0}, {"0.0#0", 5, 2, 1}, {"0.##00", 6, 2, 0}};
    for (const auto &r : reads) {
        SCOPED_TRACE(r.text);
        uint16_t w = 0, mx = 0, mn = 0;
        numberFormatFromText(ExactText(r.text).span(), w, mx, mn);
        EXPECT_EQ(w, r.width);
        EXPECT_EQ(mx, r.maxDecimals);
        EXPECT_EQ(mn, r.minDecimals);
    }
}

// ---------------------------------------------------------------------------
// Stored number formats

TEST(TextConv, FixedPoint) {
    // One is stored as 65535, not 65536, in both directions. Hence 1.5 is 98302.5 before it
    // becomes an integer and ends as 98302, with the same magnitude for -1.5. Values out of range
    // stop at the 32-bit limits, and NaN becomes 0.
    EXPECT_EQ(fixedToDouble(65535), 1.0);
    EXPECT_EQ(fixedToDouble(-131070), -2.0);
    const struct {
        double value;
        int32_t fixed;
    } cases[] = {{1.0, 65535},          {1.5, 98302},          {-1.5, -98302},
                 {0.0, 0},              {1e10, INT32_MAX},     {-1e10, INT32_MIN},
                 {HUGE_VAL, INT32_MAX}, {std::nan(""), 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(doubleToFixed(c.value), c.fixed);
    }
}

// The results are compared exactly. The row for 1 plus 2^-40 differs from the one for 1.0 in a
// single late byte, so a conversion that used just the leading bytes would fail there.
TEST(TextConv, ExtendedToDouble) {
    const struct {
        uint8_t bytes[10];
        double value;
    } cases[] = {
        {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
        {{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050.0},
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
        {{0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, -2.0},
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0x80, 0, 0}, 1.0 + std::ldexp(1.0, -40)},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        {{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, HUGE_VAL},
        {{0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, -HUGE_VAL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(extendedToDouble(c.bytes), c.value);
    }
}

// ---------------------------------------------------------------------------
// Text utilities

TEST(TextConv, Find) {
    const struct {
        const char *pattern;
        const char *text;
        bool caseSensitive;
        bool found;
        uint32_t offset;
    } cases[] = {
        {"lo", "Hello", true, true, 3},  {"LO", "Hello", true, false, 0},
        {"LO", "Hello", false, true, 3}, {"hello", "Hello", false, true, 0},
        {"", "abc", false, false, 0},    {"a", "", false, false, 0},
        {"abcd", "abc", false, false, 0}, {"c", "abc", false, true, 2},
        {"aab", "aaab", true, true, 1},  {"AAB", "aaab", false, true, 1},
        // False starts in both cases before the match, and a match at the end.
        {"nEEdle", "nNeNeeNeedLenabc", false, true, 6},
        {"ab", "aAaAaAb", false, true, 5}, {"ab", "aAaAaAc", false, false, 0},
        {"Xy", "abxY", false, true, 2},   {"1x", "11X1", false, true, 1},
        {"a", "Ba", false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        uint32_t offset = 77;
        ASSERT_EQ(textFind(ExactText(c.pattern).span(), ExactText(c.text).span(), offset,
                           c.caseSensitive),
                  c.found);
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
        }
    }
}

// Case-insensitive finds through long texts, with the match (or its false
// starts) on both sides of the search windows' edges, agree with a plain
// search of the lowered texts.
TEST(TextConv, FindAgreesWithPlainSearchAcrossLongTexts) {
    // A fixed seed keeps the 400 texts the same in each run.
    std::mt19937 random(7);
    auto lowered = [](std::string t) {
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a plain char may hold.
        for (char &c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    // Few letters in both cases make false starts frequent. There are eight characters before the
    // terminator, matching the modulo 8 used to pick them. As 'd' and 'l' are missing, "needle"
    // can occur only where the test plants it.
    const char alphabet[] = "aAbBnN e";
    for (int round = 0; round < 400; ++round) {
        const size_t length = size_t(random() % 140000);
        std::string text(length, ' ');
        for (char &c : text) c = alphabet[random() % 8];
        std::string pattern = round % 3 == 0 ? "NeEdLe" : round % 3 == 1 ? "ab" : "bNa";
        if (length > 20 && round % 2 == 0) {
            // Capped at length - 10 so that the six replaced characters lie inside the text and
            // its length stays the same.
            const size_t at = std::min(length - 10, size_t(random() % length));
            text.replace(at, 6, "needle");
        }
        // Lowering both sides and searching plainly is slow but simple, which makes it a suitable
        // judge of the result.
        const size_t expected = lowered(text).find(lowered(pattern));
        uint32_t offset = 0;
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(textFind(CXTextSpan(pattern), CXTextSpan(text), offset, false),
                  expected != std::string::npos);
        if (expected != std::string::npos) {
            EXPECT_EQ(offset, expected);
        }
    }
}

// The result is a chunk number counted from 1, with 0 for not found. A whole match must start and
// end on chunk borders: in "ba,a,a" the "a,a" at offset 1 begins inside an item, so the one at
// offset 3 counts and gives item 2. Without whole, a hit inside a chunk is enough, so "is" is
// found in word 1, "this".
TEST(TextConv, ChunkOffset) {
    const struct {
        const char *pattern;
        const char *text;
        ChunkType chunk;
        bool whole;
        bool caseSensitive;
        char itemDelimiter;
        uint32_t result;
    } cases[] = {
        {"b", "a,b,c", CT_ITEM, false, false, ',', 2},
        {"b", "ab,b", CT_ITEM, false, false, ',', 1},
        {"b", "ab,b", CT_ITEM, true, false, ',', 2},
        {"b", "ab,bc,b", CT_ITEM, true, false, ',', 3},
        {"a,a", "ba,a,a", CT_ITEM, true, false, ',', 2},   // a match across items
        {"x", "a,b", CT_ITEM, true, false, ',', 0},
        {"", "a,b", CT_ITEM, false, false, ',', 0},
        {"B", "a,b", CT_ITEM, true, false, ',', 2},
        {"B", "a,b", CT_ITEM, true, true, ',', 0},
        {"c", "a;b;c", CT_ITEM, true, false, ';', 3},
        {"c", "a;b;c", CT_ITEM, true, false, ',', 0},
        {"two", "one\ntwo\nthree", CT_LINE, true, false, ',', 2},
        {"thr", "one\ntwo\nthree", CT_LINE, false, false, ',', 3},
        {"thr", "one\ntwo\nthree", CT_LINE, true, false, ',', 0},
        {"is", "this is it", CT_WORD, true, false, ',', 2},
        {"is", "this is it", CT_WORD, false, false, ',', 1},
        {"IT", "this is it", CT_WORD, true, true, ',', 0},
        {"IT", "this is it", CT_WORD, true, false, ',', 3},
        {"\"a b\"", "x \"a b\" y", CT_WORD, true, false, ',', 2},
        {"y", "x \"a b\" y", CT_WORD, true, false, ',', 3},
        {"b", "x \"a b\" y", CT_WORD, false, false, ',', 2},
        {"y", "x \"a b", CT_WORD, false, false, ',', 0},   // an open quote runs to the end
        {"z", "  \t\n z ", CT_WORD, true, false, ',', 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        EXPECT_EQ(textChunkOffset(ExactText(c.pattern).span(), ExactText(c.text).span(), c.whole,
                                  c.chunk, c.caseSensitive, c.itemDelimiter),
                  c.result);
    }
}

// A LF ends a line rather than separating two, so "a\n" is one line and not two. An empty text
// still counts as one empty line.
TEST(TextConv, SplitLines) {
    using Lines = std::vector<std::string>;
    const struct {
        const char *text;
        Lines lines;
    } cases[] = {
        {"", {""}},         {"a", {"a"}},          {"a\nb", {"a", "b"}},
        {"a\n", {"a"}},     {"\n", {""}},          {"a\n\nb\n", {"a", "", "b"}},
    };
    std::vector<CXTextSpan> spans(3);   // replaced, not appended to
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The spans point into these bytes, so the copy has to outlive them; the lines are turned
        // into strings before it goes.
        ExactText t(c.text);
        textSplitLines(t.span(), spans);
        Lines got;
        for (CXTextSpan s : spans) got.emplace_back(s.text, s.length);
        EXPECT_EQ(got, c.lines);
    }
    // A null text has no lines at all, in contrast to an empty one with a real address.
    textSplitLines(nullptr, 0, spans);
    EXPECT_TRUE(spans.empty());
}

// The first call passes the text, later ones pass nullptr and continue from position. Adjacent
// delimiters give an empty token, unlike strtok, which would merge them.
TEST(TextConv, NextTokenKeepsEmptyTokens) {
    char text[] = "a,,b;c";
    char *position = nullptr;
    std::vector<std::string> tokens;
    for (char *t = textNextToken(text, ",;", position); t; t = textNextToken(nullptr, ",;", position))
        tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b", "c"}));

    // An empty text yields no token, not one empty token. Without a text and without a saved
    // position there is nothing to continue, which is reported through errno; it is cleared first
    // so that an older value cannot pass the check.
    char empty[] = "";
    EXPECT_EQ(textNextToken(empty, ",", position), nullptr);
    errno = 0;
    char *none = nullptr;
    EXPECT_EQ(textNextToken(nullptr, ",", none), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

// The flag marks the first entry. For later ones the separator is written before the text, so
// adding an empty line after "two" leaves a LF at the end, and no separator trails an item list.
TEST(TextConv, AppendLineAndItem) {
    std::string buffer;
    textAppendLine(buffer, "one", true);
    textAppendLine(buffer, "two", false);
    textAppendLine(buffer, CXTextSpan(), false);
    EXPECT_EQ(buffer, "one\ntwo\n");
    buffer.clear();
    textAppendItem(buffer, "a", true);
    textAppendItem(buffer, "b", false);
    EXPECT_EQ(buffer, "a,b");
}

// Items of a sorted key array, as the numbers the test put in them.
std::vector<int> itemOrder(const std::vector<CXSortKey> &keys) {
    std::vector<int> out;
    // The pointers are never followed; they carry small integers, turned back here by the reverse
    // cast.
    for (const CXSortKey &k : keys) out.push_back(int(reinterpret_cast<intptr_t>(k.item)));
    return out;
}

// Stores each number's original index as the key's item, so the order after sorting shows where
// each key came from, even among equal numbers.
std::vector<CXSortKey> numericKeys(const std::vector<double> &numbers) {
    std::vector<CXSortKey> keys;
    for (size_t i = 0; i < numbers.size(); ++i) {
        CXSortKey k;
        k.number = numbers[i];
        k.item = reinterpret_cast<void *>(intptr_t(i));
        keys.push_back(std::move(k));
    }
    return keys;
}

// Equal keys keep their original order in both directions, so descending is not ascending read
// backwards: that would give 2, 0, 1, 3 instead of 0, 2, 1, 3. Sorting by date and time uses the
// number field as well.
TEST(TextConv, SortKeysIsStableBothWays) {
    // 2, 1, 2', 0: item numbers 0 to 3.
    auto keys = numericKeys({2, 1, 2, 0});
    ASSERT_TRUE(sortKeys(keys.data(), uint32_t(keys.size()), SORT_ASCENDING, SORT_NUMERIC));
    EXPECT_EQ(itemOrder(keys), (std::vector<int>{3, 1, 0, 2}));
    keys = numericKeys({2, 1, 2, 0});
    ASSERT_TRUE(sortKeys(keys.data(), uint32_t(keys.size()), SORT_DESCENDING, SORT_DATETIME));
    EXPECT_EQ(itemOrder(keys), (std::vector<int>{0, 2, 1, 3}));

    // Text keys compare as unsigned bytes.
    std::vector<CXSortKey> text(4);
    // The accented word starts with byte 0xE9, negative where char is signed. Compared as unsigned
    // it comes last, after B (0x42), a (0x61) and b (0x62).
    const char *words[] = {"b", "\xe9t\xe9", "B", "a"};
    for (int i = 0; i < 4; ++i) {
        text[size_t(i)].text = words[i];
        text[size_t(i)].item = reinterpret_cast<void *>(intptr_t(i));
    }
    ASSERT_TRUE(sortKeys(text.data(), 4, SORT_ASCENDING, SORT_TEXT));
    EXPECT_EQ(itemOrder(text), (std::vector<int>{2, 3, 0, 1}));

    // An unknown direction or sort type is refused before anything moves, so the order from the
    // previous sort must still stand.
    EXPECT_FALSE(sortKeys(text.data(), 4, 3, SORT_TEXT));
    EXPECT_FALSE(sortKeys(text.data(), 4, SORT_ASCENDING, 6));
    EXPECT_EQ(itemOrder(text), (std::vector<int>{2, 3, 0, 1}));
}

TEST(TextConv, SortKeysMatchesStableSortOnManyKeys) {
    std::mt19937 rng(7);
    // Just 21 different numbers among up to 1000 keys give many equal ones; without them an
    // unstable sort could pass.
    std::uniform_int_distribution<int> small(0, 20);
    // The sizes include no key and a single key, which must succeed as well, and odd counts that
    // do not split evenly.
    for (uint32_t n : {0u, 1u, 2u, 3u, 17u, 1000u}) {
        for (uint16_t direction : {SORT_ASCENDING, SORT_DESCENDING}) {
            SCOPED_TRACE(n);
            std::vector<double> numbers(n);
            for (double &d : numbers) d = small(rng);
            auto keys = numericKeys(numbers);
            auto expected = keys;
            // The reference compares with > for the descending case instead of reversing an
            // ascending result, because a reversal would also turn equal keys around.
            std::stable_sort(expected.begin(), expected.end(),
                             [direction](const CXSortKey &a, const CXSortKey &b) {
                                 return direction == SORT_ASCENDING ? a.number < b.number
                                                                    : a.number > b.number;
                             });
            ASSERT_TRUE(sortKeys(keys.data(), n, direction, SORT_NUMERIC));
            EXPECT_EQ(itemOrder(keys), itemOrder(expected));
        }
    }
}

// Follows one array through its life: null with 0 elements allocates, growing and shrinking keep
// the elements that fit, and resizing to 0 releases the memory and sets the pointer to null. That
// last step is why no separate release is needed.
TEST(TextConv, ArrayResize) {
    int32_t *array = nullptr;
    ASSERT_TRUE(arrayResize(array, 0, 3));
    for (int i = 0; i < 3; ++i) array[i] = i + 10;
    ASSERT_TRUE(arrayResize(array, 3, 5));
    EXPECT_EQ((std::vector<int32_t>(array, array + 3)), (std::vector<int32_t>{10, 11, 12}));
    ASSERT_TRUE(arrayResize(array, 5, 2));
    EXPECT_EQ((std::vector<int32_t>(array, array + 2)), (std::vector<int32_t>{10, 11}));

    // The call with an explicit element size has to notice that count times size exceeds size_t. A
    // wrapped product would allocate far too little; on refusal the old block must stay valid, as
    // the next resize uses it.
    void *raw = array;
    EXPECT_FALSE(arrayResize(raw, 2, UINT32_MAX, SIZE_MAX / 2));   // size overflows
    EXPECT_EQ(raw, static_cast<void *>(array));
    ASSERT_TRUE(arrayResize(array, 2, 0));
    EXPECT_EQ(array, nullptr);
}

// A text names an object by its bare name or by the type's word followed by the quoted name,
// ignoring case in both. The word must fit the type, the closing quote must be there and the whole
// name must match. A type without a word, such as CT_LAYER, takes the quoted name alone, and a
// lone quote must not serve as both opening and closing one.
TEST(TextConv, NamesObject) {
    const struct {
        const char *text;
        ChunkType type;
        const char *name;
        bool names;
    } cases[] = {
        {"OK", CT_BUTTON, "OK", true},
        {"ok", CT_BUTTON, "OK", true},
        {"button \"OK\"", CT_BUTTON, "OK", true},
        {"Button \"ok\"", CT_BUTTON, "OK", true},
        {"field \"OK\"", CT_BUTTON, "OK", false},
        {"field \"OK\"", CT_FIELD, "OK", true},
        {"scrollbar \"S\"", CT_SCROLLBAR, "S", true},
        {"player \"P\"", CT_PLAYER, "P", true},
        {"scrollbar \"S\"", CT_PLAYER, "S", false},
        {"colorpalette \"C\"", CT_COLOR_PALETTE, "C", true},
        {"eps \"E\"", CT_EPS, "E", true},
        {"button \"OK", CT_BUTTON, "OK", false},
        {"button \"OKAY\"", CT_BUTTON, "OK", false},
        {"\"OK\"", CT_LAYER, "OK", true},     // a type without a word
        {"\"OK\"", CT_BUTTON, "OK", false},
        {"", CT_BUTTON, "OK", false},
        {"\"\"", CT_BUTTON, "", false},
        {"\"", CT_LAYER, "x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.name);
        EXPECT_EQ(textNamesObject(ExactText(c.text).span(), c.type, ExactText(c.name).span()),
                  c.names);
    }
}

}  // namespace
