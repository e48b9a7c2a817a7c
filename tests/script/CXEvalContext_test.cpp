// The evaluation context: number conversions and their error lines, the
// buffer rules, text building, text-mode reads, URL splitting and the
// temporary copies.
#include "CXEvalContext.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Reads the text field as it is and converts nothing, so a context that holds only a number has to
// be turned into text first.
std::string textOf(const CXEvalContext &c) { return std::string(c.text.view()); }
std::string logText(const CXErrorLog *log) { return std::string(log->getText().view()); }

// Adds nothing to the base fixture; it gives these tests a suite name of their own along with the
// base's setup.
class EvalContext : public ScriptTest {
protected:
};

// A value given as text (kind 1) or as a number only (kind 2).
struct Value {
    // Null selects the number. An empty string is still a text, and the conversions read it as 0.
    const char *text;
    double number;
};
void put(CXEvalContext &c, const Value &v) {
    if (v.text)
        c.copyText(v.text, uint32_t(std::strlen(v.text)));
    else
        c.setNumber(v.number);
}

// Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3. Results outside the type are
// held at its limit without an error, so 1e12 becomes 2147483647 and -1 read as unsigned becomes
// 0. A text that is no number gives 0 and two log lines at the caller's position, first 569 and
// then the code passed in. "-inf" is accepted and clamped, while "nan" is refused.
TEST_F(EvalContext, IntegerConversionsRoundClampAndReport) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        char type;  // '2' getInt2, '4' getInt4, 'u' getUint4
        Value in;
        int64_t expected;
        bool ok;
        const char *log;
    } cases[] = {
        {'4', {"2.5", 0}, 3, true, ""},
        {'4', {"-2.5", 0}, -3, true, ""},
        {'4', {"2.4999", 0}, 2, true, ""},
        {'4', {" 12 ", 0}, 12, true, ""},
        {'4', {"0x1F", 0}, 31, true, ""},
        {'4', {"", 0}, 0, true, ""},
        {'4', {"abc", 0}, 0, false, "569,4,9,abc\n77,4,9,abc"},
        {'4', {"12x", 0}, 0, false, "569,4,9,12x\n77,4,9,12x"},
        {'4', {"nan", 0}, 0, false, "569,4,9,nan\n77,4,9,nan"},
        {'4', {nullptr, 1e12}, 2147483647, true, ""},
        {'4', {nullptr, -1e12}, -2147483647 - 1, true, ""},
        {'4', {nullptr, inf}, 2147483647, true, ""},
        {'4', {nullptr, 2147483647.4}, 2147483647, true, ""},
        {'2', {nullptr, 70000}, 32767, true, ""},
        {'2', {nullptr, 32767.5}, 32767, true, ""},
        {'2', {"-inf", 0}, -32768, true, ""},
        {'2', {nullptr, -32768.4}, -32768, true, ""},
        {'2', {"x", 0}, 0, false, "569,4,9,x\n77,4,9,x"},
        {'u', {nullptr, -1}, 0, true, ""},
        {'u', {nullptr, 4294967295.4}, 4294967295, true, ""},
        {'u', {nullptr, 1e20}, 4294967295, true, ""},
        {'u', {"7.5", 0}, 8, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.text ? c.in.text : std::to_string(c.in.number));
        exec.clear();
        CXEvalContext ctx;
        put(ctx, c.in);
        // This and the start values below are not expected in any row, so a failed conversion has
        // to write 0 and not leave its argument alone.
        int64_t got = -99;
        bool ok = false;
        if (c.type == '2') {
            int16_t v = -99;
            ok = ctx.getInt2(v, 4, 9, 77);
            got = v;
        } else if (c.type == '4') {
            int32_t v = -99;
            ok = ctx.getInt4(v, 4, 9, 77);
            got = v;
        } else {
            uint32_t v = 99;
            ok = ctx.getUint4(v, 4, 9, 77);
            got = v;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(logText(&exec), c.log);
    }
}

// Success keeps the text and adds the number, which makes the kind VK_BOTH; failure leaves a
// text-only value. Leading zeros depend on the context: "010" is 10 by default and 8 with
// convertOctals. Blanks within the text are refused, as in "12 34".
TEST_F(EvalContext, TextToNumberRules) {
    struct Case {
        const char *text;
        bool octals;
        bool ok;
        double number;
    } cases[] = {
        {"", false, true, 0},      {"010", false, true, 10}, {"010", true, true, 8},
        {"1e3", false, true, 1000}, {"-.5", false, true, -0.5}, {"12 34", false, false, 0},
        {"true", false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXEvalContext ctx;
        // The setting belongs to the context and has to be in place before the conversion reads
        // it.
        ctx.convertOctals = c.octals;
        ctx.copyText(c.text, uint32_t(std::strlen(c.text)));
        EXPECT_EQ(ctx.textToNumber(), c.ok);
        if (c.ok) {
            EXPECT_EQ(ctx.kind, VK_BOTH);
            EXPECT_DOUBLE_EQ(ctx.number, c.number);
        } else {
            EXPECT_EQ(ctx.kind, VK_TEXT);  // nothing changed
        }
        EXPECT_EQ(textOf(ctx), c.text);
    }
    // getReal converts a text-only value and keeps the number with it.
    CXEvalContext ctx;
    ctx.setText("0.25");
    double real = 0;
    EXPECT_TRUE(ctx.getReal(real, 1, 1, 5));
    EXPECT_EQ(real, 0.25);
    EXPECT_EQ(ctx.kind, VK_BOTH);
    // The log is still empty although "12 34" and "true" failed above: textToNumber only returns
    // false, and the error lines come from the getters that are given a position and a code.
    EXPECT_EQ(logText(&exec), "");
}

// Case is ignored, but the whole text must match. "true " with its blank is refused, unlike " 12 "
// in the integer conversions. A refused value gives false and one log line with the caller's code
// and the text; a number is logged in its text form.
TEST_F(EvalContext, BooleansAcceptOnlyTheTwoWords) {
    struct Case {
        Value in;
        bool ok;
        bool value;
        const char *log;
    } cases[] = {
        {{"true", 0}, true, true, ""},
        {{"TRUE", 0}, true, true, ""},
        {{"fAlSe", 0}, true, false, ""},
        {{"yes", 0}, false, false, "300,2,3,yes"},
        {{"true ", 0}, false, false, "300,2,3,true "},
        {{nullptr, 1}, false, false, "300,2,3,1"},  // a number is no boolean
    };
    for (const Case &c : cases) {
        exec.clear();
        CXEvalContext ctx;
        put(ctx, c.in);
        // Starts as the opposite of the expected value, so getBoolean has to write its argument on
        // failure as well.
        bool value = !c.value;
        EXPECT_EQ(ctx.getBoolean(value, 2, 3, 300), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(logText(&exec), c.log);
    }
    exec.clear();
    CXEvalContext none;  // kind 0 is cleared: the empty text
    bool value = true;
    EXPECT_FALSE(none.getBoolean(value, 2, 3, 300));
    // The refused text is empty, so the log line ends after the column.
    EXPECT_EQ(logText(&exec), "300,2,3");
}

// Decimals are rounded to maxDecimals, and trailing zeros are dropped down to minDecimals: with 4
// and 2, 3.14159 gives "3.1416" and 3 gives "3.00". With no decimals the width pads with zeros, so
// 7 at width 3 is "007". Large whole numbers are written out without an exponent, as 1e15 shows.
TEST_F(EvalContext, NumbersBecomeTextInTheContextsFormat) {
    struct Case {
        double number;
        uint16_t width, maxDecimals, minDecimals;
        const char *expected;
    } cases[] = {
        {3.14159, 8, 6, 0, "3.14159"}, {2, 8, 6, 0, "2"},         {-0.5, 8, 6, 0, "-0.5"},
        {3.14159, 6, 4, 2, "3.1416"},  {3, 6, 4, 2, "3.00"},       {7, 3, 0, 0, "007"},
        {1e15, 0, 0, 0, "1000000000000000"},
    };
    for (const Case &c : cases) {
        CXEvalContext ctx;
        ctx.width = c.width;
        ctx.maxDecimals = c.maxDecimals;
        ctx.minDecimals = c.minDecimals;
        ctx.setNumber(c.number);
        EXPECT_TRUE(ctx.numberToText());
        EXPECT_EQ(ctx.kind, VK_BOTH);
        EXPECT_EQ(textOf(ctx), c.expected);
        EXPECT_TRUE(ctx.isTextInBuffer());
    }
    CXEvalContext none;
    // CX_NO_NUMBER marks the number part as absent, so there is nothing to convert: the call
    // returns false and the text stays.
    none.setTextAndNumber("pi", CX_NO_NUMBER);
    EXPECT_FALSE(none.numberToText());
    EXPECT_EQ(textOf(none), "pi");

    // setInteger fills text and number together, so no conversion is needed before the checks. The
    // smallest value is written as a subtraction because 2147483648 does not fit an int.
    for (int32_t v : {0, 7, -42, 2147483647, -2147483647 - 1}) {
        CXEvalContext ctx;
        ctx.setInteger(v);
        EXPECT_EQ(textOf(ctx), std::to_string(v));
        EXPECT_EQ(ctx.number, v);
        EXPECT_EQ(ctx.kind, VK_BOTH);
    }
    // The width is the length of the whole pattern with its point, 6. Four characters follow the
    // point and set the maximum; the two zeros among them set the minimum.
    CXEvalContext format;
    format.setText("0.00##");
    format.parseNumberFormat();
    EXPECT_EQ(format.width, 6);
    EXPECT_EQ(format.maxDecimals, 4);
    EXPECT_EQ(format.minDecimals, 2);
}

// getBuffer rounds a request up to a multiple of 256 and never shrinks: 257 gives 512, and asking
// for 10 afterwards still leaves 1024. A request that fits keeps the buffer and its text. A larger
// one replaces the buffer, so a caller must not expect its old content back.
TEST_F(EvalContext, BufferGrowthRoundsAndGetBufferDiscards) {
    CXEvalContext ctx;
    EXPECT_EQ(ctx.getBufferSize(), 0u);
    struct Step {
        uint32_t request;
        uint32_t size;
    } steps[] = {{1, 256}, {256, 256}, {257, 512}, {300, 512}, {1000, 1024}, {10, 1024}};
    for (const Step &s : steps) {
        ASSERT_NE(ctx.getBuffer(s.request), nullptr);
        EXPECT_EQ(ctx.getBufferSize(), s.size) << s.request;
    }
    // A text in the buffer survives a request that fits, and is dropped
    // (not left dangling) when the buffer is replaced.
    ctx.copyText("kept", 4);
    ctx.getBuffer(100);
    EXPECT_EQ(textOf(ctx), "kept");
    ctx.getBuffer(5000);
    // 5000 is rounded up to 20 times 256.
    EXPECT_EQ(ctx.getBufferSize(), 5120u);
    EXPECT_EQ(textOf(ctx), "");

    // Text building keeps the text while it grows, to the same sizes.
    CXEvalContext grow;
    std::string expected;
    uint32_t size = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string piece = "piece" + std::to_string(i);
        // The last argument marks the first piece, which starts the text; later pieces are
        // appended to it.
        grow.concat(CXTextSpan(piece), CD_NONE, i == 0);
        expected += piece;
        ASSERT_EQ(textOf(grow), expected);
        // The expected size changes only when the text has outgrown it. The formula adds a full
        // 256 before cutting, so growing to exactly 256 characters would give 512, whereas
        // getBuffer(256) gives 256.
        if (size < expected.size()) size = uint32_t((expected.size() + 256) & ~size_t(255));
        EXPECT_EQ(grow.getBufferSize(), size);
    }
}

// A context kept for the calls of a handler: each call starts with what a
// new context holds, whatever the last call left, and a big buffer does
// not stay between calls while a small one does.
TEST_F(EvalContext, AKeptContextStartsEachCallAsANewOne) {
    // Most checks compare with this untouched context and not with literals, so they follow the
    // defaults if those change. A new setting in the context needs a line in both lists below, or
    // a startCall that forgets it goes unnoticed.
    const CXEvalContext fresh;
    CXEvalContext kept;
    CXVarCell *array = new CXVarCell(CXTextSpan("a", 1), false);
    kept.setArray(array, true);  // owned: deleted when the call starts
    kept.traceId = "trace";
    kept.width = 3;
    kept.maxDecimals = 1;
    kept.minDecimals = 1;
    kept.centuryCutoff = 50;
    kept.convertOctals = true;
    kept.caseSensitive = true;
    kept.wholeMatches = true;
    kept.itemDelimiter = ';';
    int owner = 0;
    // Behind this pointer is an int and not a CXObject, so startCall may store it but must not
    // follow it.
    CXObject *const object = reinterpret_cast<CXObject *>(&owner);
    kept.startCall(object, nullptr, nullptr);
    EXPECT_EQ(kept.object, object);
    EXPECT_EQ(kept.traceId, nullptr);
    EXPECT_EQ(kept.kind, fresh.kind);
    EXPECT_EQ(kept.text.length, 0u);
    EXPECT_EQ(kept.number, fresh.number);
    EXPECT_EQ(kept.getArray(), nullptr);
    EXPECT_FALSE(kept.ownsArrayValue());
    EXPECT_EQ(kept.width, fresh.width);
    EXPECT_EQ(kept.maxDecimals, fresh.maxDecimals);
    EXPECT_EQ(kept.minDecimals, fresh.minDecimals);
    EXPECT_EQ(kept.centuryCutoff, fresh.centuryCutoff);
    EXPECT_EQ(kept.convertOctals, fresh.convertOctals);
    EXPECT_EQ(kept.caseSensitive, fresh.caseSensitive);
    EXPECT_EQ(kept.wholeMatches, fresh.wholeMatches);
    EXPECT_EQ(kept.itemDelimiter, fresh.itemDelimiter);

    // endCall frees a buffer that is larger than keep. Building 100 bytes gives 256, which stays;
    // 65280 is already a multiple of 256 and stays too; 70000 is rounded up to 70144, over the
    // limit, and is freed. With keep at 0 even the smallest buffer goes.
    struct Case {
        uint32_t built;
        uint32_t keep;
        bool bufferStays;
    } cases[] = {{100, 65536, true}, {65536 - 256, 65536, true}, {70000, 65536, false}, {10, 0, false}};
    for (const Case &c : cases) {
        CXEvalContext call;
        ASSERT_NE(call.getBuffer(c.built), nullptr);
        const uint32_t size = call.getBufferSize();
        call.copyText("x", 1);
        call.endCall(c.keep);
        EXPECT_EQ(call.getBufferSize(), c.bufferStays ? size : 0u) << c.built;
        // The next call must work whether or not the buffer was freed: copyText gets a new one if
        // needed, and no text from the last call may show.
        call.startCall(nullptr, nullptr, nullptr);
        call.copyText("y", 1);
        EXPECT_EQ(textOf(call), "y");
    }
}

// The delimiter goes before a piece unless the last argument marks it as the first, so three
// pieces get two delimiters and none at either end.
TEST_F(EvalContext, ConcatenationWithEachDelimiter) {
    struct Case {
        uint8_t delimiter;
        const char *expected;
    } cases[] = {
        {CD_NONE, "abc"}, {CD_SPACE, "a b c"}, {CD_COMMA, "a,b,c"}, {CD_LF, "a\nb\nc"},
    };
    for (const Case &c : cases) {
        CXEvalContext ctx;
        ctx.concat("a", c.delimiter, true);
        ctx.concat("b", c.delimiter, false);
        ctx.concat("c", c.delimiter, false);
        EXPECT_EQ(textOf(ctx), c.expected);
        EXPECT_EQ(ctx.kind, VK_TEXT);
    }
    CXEvalContext nul;
    nul.concat("x", CD_NUL, true);
    nul.concat("y", CD_NUL, false);
    // Compared with an explicit length, since a plain C string would end at the NUL between the
    // two letters. That is why CD_NUL is not a row of the table.
    EXPECT_EQ(textOf(nul), std::string("x\0y", 3));

    // A number-only value is made text first; integers append as text.
    CXEvalContext number;
    number.setNumber(1.5);
    number.concat("x", CD_SPACE, false);
    number.concatInteger(65535, CD_COMMA, false);
    EXPECT_EQ(textOf(number), "1.5 x,65535");

    // A borrowed text moves into the buffer; the context's own text may be
    // appended to itself.
    const std::string outside = "out";
    // Starts with a borrowed "out". The first call gives "out,out" in the context's own buffer.
    // The second is handed a span of that buffer while it extends it, and must append the seven
    // characters as they were before the call, giving four words.
    CXEvalContext self;
    self.setText(CXTextSpan(outside));
    self.concat(self.text, CD_COMMA, false);
    self.concat(self.text, CD_COMMA, false);
    EXPECT_EQ(textOf(self), "out,out,out,out");
    EXPECT_TRUE(self.isTextInBuffer());
    EXPECT_EQ(outside, "out");
}

// The range counts from 0 and leaves out its end: 1 to 4 of "hello" removes "ell" and gives "ho".
// Positions past the text are brought back to its length, so 9 to 12 appends. With a start of 4
// and an end of 2 the insertion happens at 2, and nothing is removed.
TEST_F(EvalContext, ReplaceRangeAppendCharsAndSubstring) {
    struct Case {
        const char *text, *span;
        uint32_t start, end;
        const char *expected;
    } cases[] = {
        {"hello", "J", 0, 1, "Jello"},     {"hello", "", 1, 4, "ho"},
        {"hello", "!!", 5, 5, "hello!!"},  {"hello", "X", 9, 12, "helloX"},  // clamped
        {"hello", "X", 4, 2, "heXllo"},  // start past end: at end    {"", "new", 0, 0, "new"},
    };
    for (const Case &c : cases) {
        CXEvalContext ctx;
        ctx.setText(c.text);  // borrowed: written into the own buffer
        EXPECT_TRUE(ctx.replaceRange(c.span, c.start, c.end));
        EXPECT_EQ(textOf(ctx), c.expected);
        EXPECT_EQ(ctx.kind, VK_TEXT);
    }
    // Both sources inside the own buffer.
    CXEvalContext own;
    own.copyText("abcdef", 6);
    // The inserted "def" lies in the buffer being rearranged. Replacing two characters by three
    // moves the tail "cdef" up by one, over the source, so the source has to be used as it was
    // before that move.
    own.replaceRange(CXTextSpan(own.text.text + 3, 3), 0, 2);
    EXPECT_EQ(textOf(own), "defcdef");

    CXEvalContext chars;
    chars.copyText("ab", 2);
    // Returns the address of the first added character so that the caller can overwrite the
    // filler. It is compared with text.text read after the call, because growing may have moved
    // the buffer.
    char *start = chars.appendChars('-', 3);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start, chars.text.text + 2);
    EXPECT_EQ(textOf(chars), "ab---");
    // Takes a start and an end, not a length: 1 to 4 of "ab---" is "b--". The next call's end of
    // 99 is cut to the length 3.
    chars.substring(1, 4);
    EXPECT_EQ(textOf(chars), "b--");
    chars.substring(2, 99);
    EXPECT_EQ(textOf(chars), "-");
    // A substring that is later extended moves to the buffer start.
    chars.concat("x", CD_NONE, false);
    EXPECT_EQ(textOf(chars), "-x");
}

// CR LF becomes one LF and a lone CR becomes one too, so "\r\r\n" gives two: the first CR stands
// alone and the second belongs to the pair. A NUL becomes a space.
TEST_F(EvalContext, TextModeReadsTurnLineEndsIntoLF) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\r\n\r", "\n\n"},
        {"a\r\nb\rc\n", "a\nb\nc\n"},
        {std::string("x\0y", 3), "x y"},
        {"\r\r\n", "\n\n"},
        {"", ""},
    };
    for (const Case &c : cases) {
        CXEvalContext ctx;
        ctx.setText(CXTextSpan(c.in));
        ctx.convertTextRead();
        EXPECT_EQ(textOf(ctx), c.out);
        // The input is borrowed and must not be written to, so a converted text has to be in the
        // context's own buffer. Empty input has nothing to convert and is exempt.
        EXPECT_TRUE(c.in.empty() || ctx.isTextInBuffer());
    }
}

TEST_F(EvalContext, URLsSplitIntoTheirParts) {
    struct Case {
        const char *url;
        uint16_t scheme;
        const char *user, *host, *path;
        uint16_t port;
    } cases[] = {
        {"http://joe@www.example.com:8080/a/b.html", URL_HTTP, "joe", "www.example.com", "a/b.html", 8080},
        {"www.example.com", URL_HTTP, nullptr, "www.example.com", "", 80},
        {"/usr/local/stacks/home.cx", URL_FILE, nullptr, nullptr, "/usr/local/stacks/home.cx", 80},
        {"file:/tmp/x", URL_FILE, nullptr, nullptr, "/tmp/x", 80},
        {"binfile:/tmp/x", URL_BINFILE, nullptr, nullptr, "/tmp/x", 80},
        {"resfile:/tmp/x", URL_RESFILE, nullptr, nullptr, "/tmp/x", 80},
        {"mailto://joe@example.com", URL_MAILTO, nullptr, "example.com", "joe", 80},
        {"ftp://ftp.x.org/pub/f", URL_FTP, nullptr, "ftp.x.org", "pub/f", 80},
        {"ftp://ftp.x.org", URL_FTP, nullptr, "ftp.x.org", nullptr, 80},
        {"ftp.x.org:21/pub", URL_FTP, nullptr, "ftp.x.org", "pub", 21},
        {"http://host/~p@q", URL_HTTP, nullptr, "host", "~p@q", 80},  // @ in the path
        {"http://host:99999/", URL_HTTP, nullptr, "host", "", 0},     // no such port
        {"HTTP://host/", URL_FILE, nullptr, nullptr, "HTTP://host/", 80},  // case-sensitive
        {"file:a", URL_FILE, nullptr, nullptr, "file:a", 80},  // too short for file:
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        CXEvalContext ctx;
        ctx.setText(c.url);
        // Port 1 is in no row, so splitURL has to set the port even for URLs without one.
        uint16_t scheme = 99, port = 1;
        char *host = nullptr, *path = nullptr, *user = nullptr;
        ctx.splitURL(scheme, host, path, port, user);
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(port, c.port);
        // Keeps null and the empty string apart: a null expectation is met only by a null pointer,
        // and an empty one only by a real empty string.
        auto same = [](const char *got, const char *want) {
            return want ? (got && std::string(got) == want) : got == nullptr;
        };
        EXPECT_TRUE(same(user, c.user)) << (user ? user : "(null)");
        EXPECT_TRUE(same(host, c.host)) << (host ? host : "(null)");
        EXPECT_TRUE(same(path, c.path)) << (path ? path : "(null)");
        EXPECT_EQ(ctx.text.length, std::strlen(c.url) + 1);  // the NUL is counted
    }
}

// A copy takes over the settings but starts without a buffer, so writing to it cannot change the
// original's text.
TEST_F(EvalContext, CopiesShareSettingsButNotStorage) {
    CXEvalContext original;
    original.width = 3;
    original.maxDecimals = 1;
    original.caseSensitive = true;
    original.itemDelimiter = ';';
    original.copyText("value", 5);

    CXEvalContext copy(original);
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.maxDecimals, 1);
    EXPECT_TRUE(copy.caseSensitive);
    EXPECT_EQ(copy.itemDelimiter, ';');
    EXPECT_EQ(copy.getBufferSize(), 0u);
    EXPECT_FALSE(copy.isTextInBuffer());
    copy.copyText("other", 5);
    EXPECT_EQ(textOf(original), "value");
    EXPECT_EQ(textOf(copy), "other");

    // The array stays the original's to delete.
    CXVarCell *array = new CXVarCell(CXTextSpan("a"), false);
    original.setArray(array, true);
    {
        // The temporary sees the same array but does not own it, so the array outlives the inner
        // block. If both owned it, the block's end would delete it and original.clear() would
        // delete it again.
        CXEvalContext temporary(original);
        EXPECT_EQ(temporary.getArray(), array);
        EXPECT_FALSE(temporary.ownsArrayValue());
    }
    EXPECT_TRUE(original.ownsArrayValue());
    original.clear();  // deletes it
    EXPECT_EQ(original.getArray(), nullptr);
    // Clearing leaves an empty text, not a value without a kind.
    EXPECT_EQ(original.kind, VK_TEXT);
}

// Borrowed text is copied into the buffer before its case changes, so source keeps its capitals.
// The second conversion finds the text in the buffer already. Blanks and digits stay as they are.
TEST_F(EvalContext, CaseConversionInPlaceAndFromBorrowedText) {
    const std::string source = "MiXeD 1";
    CXEvalContext ctx;
    ctx.setText(CXTextSpan(source));
    ctx.toLower();
    EXPECT_EQ(textOf(ctx), "mixed 1");
    EXPECT_EQ(source, "MiXeD 1");
    ctx.toUpper();
    EXPECT_EQ(textOf(ctx), "MIXED 1");
    EXPECT_TRUE(ctx.isTextInBuffer());
}

}  // namespace
