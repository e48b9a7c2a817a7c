// Chunk expressions: parsing clauses and sources, clause extents, the text
// ranges of lines, items, words, tokens and characters, and the value, put,
// delete and count actions on variables and literal texts.
#include "CXChunk.h"

#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// Converts the context's value to text in place before copying it, so a context holding a number
// holds text afterwards; check kind or number before calling this. The returned string is a copy
// and stays valid when the variable behind the span changes.
std::string textOf(CXEvalContext &c) {
    c.ensureText();
    return std::string(c.text.view());
}

// An extent expression with a fixed number (negative ones included, which
// the one-operand parser in use cannot read).
CXExpression *number(double value) { return new CXConstant(CXTextSpan("n"), value); }

// An extent expression that changes a variable when it is evaluated, as a
// user function may.
class Rewriting : public CXExpression {
public:
    // Keeps both pointers as they are, so the cell and the characters must outlive the expression.
    // The tests pass v and string literals.
    Rewriting(CXVarCell *cell, const char *text, double value)
        : cell(cell), text(text), value(value) {}
    // The write to the cell comes first, so whoever asked for the number finds the variable
    // already changed when it gets the answer. Whatever the context held before is overwritten
    // with value, and 1 reports success.
    int eval(CXEvalContext &context) override {
        cell->setText(CXTextSpan(text));
        context.setNumber(value);
        return 1;
    }
    CXVarCell *cell;
    const char *text;
    double value;
};

// Fails without logging an error code of its own. The codes seen in a test that uses it therefore
// come from the code that called it, which is what lets the expected lists be exact.
class Failing : public CXExpression {
public:
    int eval(CXEvalContext &) override { return 0; }
};

// Holds one empty global, v, that is made anew for each test. The helpers set its text, parse a
// chunk against it and read the result back. The variable must exist before chunkOfV is called,
// because a destination chunk looks its name up while parsing.
class Chunk : public ScriptTest {
protected:
    // The base set-up runs first and v is added on top of it. TearDown goes the other way round,
    // deleting the globals before the base class takes its own state down.
    void SetUp() override {
        ScriptTest::SetUp();
        v = addGlobalVariable(CXTextSpan("v"), CXTextSpan());
    }
    void TearDown() override {
        deleteGlobalVariables();
        ScriptTest::TearDown();
    }

    // Parses text (which must outlive the chunk) as a chunk.
    std::unique_ptr<CXChunk> parseChunk(const char *text, bool destination, int &result,
                                        bool theForm = false) {
        // The script point reads directly from text, with no script object behind it. rest is
        // taken after the parse and points into the same characters, so it tells where the parser
        // stopped only as long as they exist. The chunk is returned even when parsing failed;
        // callers must look at result.
        CXScriptPoint point(nullptr, nullptr, text);
        auto chunk = std::make_unique<CXChunk>(destination);
        result = chunk->parse(point, theForm);
        rest = point.getCurrent();
        return chunk;
    }
    // A chunk of the global v, such as "line 2 of v".
    std::unique_ptr<CXChunk> chunkOfV(const char *text) {
        // Parses as a destination, which makes v a variable source that can be read, put into and
        // deleted from alike. A failed parse is only recorded here and the chunk still comes back,
        // so the caller's own assertions run too.
        int result = 0;
        auto chunk = parseChunk(text, true, result);
        EXPECT_EQ(result, 1) << text << ": " << codesOf(parse);
        return chunk;
    }
    void setV(const std::string &text) { v->setText(CXTextSpan(text)); }
    std::string vText() const { return std::string(v->getText().view()); }

    // The value of a chunk of v holding text, or "!" and the error codes.
    std::string valueIn(const std::string &text, const char *chunkText) {
        // The text is set before parsing and evaluating, and the chunk is built anew for each
        // call. The "!" keeps a failure apart from an empty value, which is the normal answer for
        // a unit that is not there. The exec log is not cleared here, so codes of earlier failures
        // in the same test would show as well.
        setV(text);
        auto chunk = chunkOfV(chunkText);
        CXEvalContext c;
        if (!chunk->eval(c)) return "!" + codesOf(exec);
        return textOf(c);
    }

    // Belongs to the list of globals, not to the fixture; the pointer is stale once
    // deleteGlobalVariables has run.
    CXVarCell *v = nullptr;
    // Where the last parseChunk stopped, as a pointer into the text it was given.
    const char *rest = "";
};

// ---------------------------------------------------------------------------
// Extents

TEST_F(Chunk, ClauseExtentsOfOrdinalsNumbersAndRanges) {
    const double inf = std::numeric_limits<double>::infinity();
    // n is the number of units in the text, start the zero-based first unit and count how many
    // follow. Negative numbers have n added: -2 to -1 with n = 5 gives units 3 and 4, so start 3
    // and count 2. A range that begins too far back is cut to the start (-9 to 2 gives 0 and 2),
    // while a single unit too far back, such as -6, gives a count of 0. The middle is n / 2
    // rounded down, hence 2 for both 5 and 4.
    struct Case {
        int32_t mode;
        double first, last;
        int32_t n;
        int32_t start, count;
    } cases[] = {
        {CT_FIRST, 0, 0, 5, 0, 1},
        {CT_TENTH, 0, 0, 5, 9, 1},
        {CT_LAST, 0, 0, 5, 4, 1},
        {CT_LAST, 0, 0, 0, 0, 0},        // no units: nothing
        {CT_MIDDLE, 0, 0, 5, 2, 1},
        {CT_MIDDLE, 0, 0, 4, 2, 1},
        {CM_EXPRESSION, 3, 0, 5, 2, 1},
        {CM_EXPRESSION, 2.5, 0, 5, 2, 1},  // rounds half away from zero
        {CM_EXPRESSION, 2.49, 0, 5, 1, 1},
        {CM_EXPRESSION, 0, 0, 5, 0, 0},   // char 0 is empty
        {CM_EXPRESSION, -1, 0, 5, 4, 1},  // counts from the end
        {CM_EXPRESSION, -5, 0, 5, 0, 1},
        {CM_EXPRESSION, -6, 0, 5, 0, 0},
        {CM_EXPRESSION, 9, 0, 5, 8, 1},   // beyond the end is the caller's to handle
        {CM_RANGE, 2, 4, 5, 1, 3},
        {CM_RANGE, -2, -1, 5, 3, 2},
        {CM_RANGE, 3, 1, 5, 2, 0},
        {CM_RANGE, -9, 2, 5, 0, 2},
        {CM_RANGE, 0, 2, 5, 0, 2},
        {CM_EXPRESSION, 1e300, 0, 5, INT32_MAX, 1},  // huge values clamp
        {CM_EXPRESSION, inf, 0, 5, INT32_MAX, 1},
        {CM_RANGE, 1, inf, 5, 0, INT32_MAX},
        {CM_RANGE, -inf, 2, 5, 0, 2},
        {CM_EXPRESSION, -inf, 0, 5, 0, 0},
    };
    CXChunk chunk(false);
    for (const Case &c : cases) {
        CXChunkClause clause;
        clause.mode = c.mode;
        clause.type = CT_CHARACTER;
        // Only these two modes read an expression; ordinals such as CT_LAST carry everything in
        // the mode, and their first and last columns are unused.
        if (c.mode == CM_EXPRESSION || c.mode == CM_RANGE) clause.start = number(c.first);
        if (c.mode == CM_RANGE) clause.end = number(c.last);
        CXEvalContext context;
        // No row expects -7, so a result that was not written cannot pass as a right one.
        int32_t start = -7, count = -7;
        EXPECT_EQ(chunk.getClauseExtent(clause, context, c.n, start, count), 1);
        EXPECT_EQ(start, c.start) << c.mode << " " << c.first << " " << c.last << " n=" << c.n;
        EXPECT_EQ(count, c.count) << c.mode << " " << c.first << " " << c.last << " n=" << c.n;
    }
    // Zero, infinite, reversed and out-of-range numbers are all ordinary input here: they give
    // empty or clamped extents and log nothing.
    EXPECT_EQ(codesOf(exec), "");
}

TEST_F(Chunk, AnyPicksAUnitInRange) {
    CXChunk chunk(false);
    CXChunkClause clause;
    clause.mode = CT_ANY;
    CXEvalContext context;
    // With four units and 200 draws, the chance of missing a given unit is 0.75 to the power of
    // 200, about 1 in 10^25, so the final check does not depend on luck in practice.
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i) {
        int32_t start = -1, count = 0;
        ASSERT_EQ(chunk.getClauseExtent(clause, context, 4, start, count), 1);
        // These bounds have to be assertions that end the test, because start is used as an index
        // into seen a few lines further on.
        ASSERT_GE(start, 0);
        ASSERT_LT(start, 4);
        EXPECT_EQ(count, 1);
        seen[start] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(Chunk, ExtentFailuresAndOddModes) {
    // Codes are listed in the order they are logged, innermost first: the text "abc" logs 569 for
    // not being a number and then 62 for the clause. A range tells its ends apart, 67 for the
    // start and 66 for the end. NaN does evaluate, yet is refused as a position and logs 62 alone.
    struct Case {
        int32_t mode;
        CXExpression *start;
        CXExpression *end;
        int result;
        const char *codes;
    } cases[] = {
        {CM_EXPRESSION, new Failing, nullptr, 0, "62"},
        {CM_EXPRESSION, new CXLiteral(CXTextSpan("abc")), nullptr, 0, "569,62"},
        {CM_EXPRESSION, number(std::nan("")), nullptr, 0, "62"},
        {CM_RANGE, new Failing, number(2), 0, "67"},
        {CM_RANGE, number(1), new Failing, 0, "66"},
        {CT_NEXT, nullptr, nullptr, 1, ""},  // "bad extents": the first unit
    };
    CXChunk chunk(false);
    for (Case &c : cases) {
        exec.clear();
        CXChunkClause clause;
        clause.mode = c.mode;
        clause.start = c.start;
        clause.end = c.end;
        CXEvalContext context;
        int32_t start = -1, count = -1;
        // Captured for each row, although only the successful one is compared: an unsupported mode
        // is reported on stderr and not in the exec log, and the call still returns 1 with the
        // first unit as its extent.
        testing::internal::CaptureStderr();
        EXPECT_EQ(chunk.getClauseExtent(clause, context, 5, start, count), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(codesOf(exec), c.codes) << c.mode;
        if (c.result) {
            EXPECT_EQ(err, "CXChunk: ERROR bad extents\n");
            EXPECT_EQ(start, 0);
            EXPECT_EQ(count, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Values

struct ValueCase {
    // One read: the text put into v, the chunk parsed against it and the value expected. The value
    // is empty both for a unit that is empty and for one that does not exist, since reading past
    // the end is not an error.
    const char *text;
    const char *chunk;
    const char *value;
};

TEST_F(Chunk, LinesOfAText) {
    // A range is cut to the lines there are, so 2 to 9 of three lines gives "b\nc", with the line
    // end between them but none after. A range that runs backwards is empty. A menuitem is counted
    // just like a line.
    const ValueCase cases[] = {
        {"a\nb\nc", "line 1 of v", "a"},
        {"a\nb\nc", "line 3 of v", "c"},
        {"a\nb\nc", "line 4 of v", ""},
        {"a\nb\nc", "line 0 of v", ""},
        {"a\nb\nc", "last line of v", "c"},
        {"a\nb\nc", "middle line of v", "b"},
        {"a\nb\nc", "second line of v", "b"},
        {"a\nb\nc", "line 2 to 3 of v", "b\nc"},
        {"a\nb\nc", "line 2 to 9 of v", "b\nc"},
        {"a\nb\nc", "line 3 to 1 of v", ""},
        {"a\n", "line 2 of v", ""},  // a final line end starts no line
        {"a\n", "last line of v", "a"},
        {"\n\nx", "line 3 of v", "x"},
        {"", "line 1 of v", ""},
        {"", "last line of v", ""},
        {"one\ntwo", "menuitem 2 of v", "two"},
    };
    for (const ValueCase &c : cases) EXPECT_EQ(valueIn(c.text, c.chunk), c.value) << c.chunk;
}

TEST_F(Chunk, ItemsOfATextAndOfALine) {
    const ValueCase cases[] = {
        {"a,b,c", "item 2 of v", "b"},
        {"a,b,c", "item 4 of v", ""},
        {"a,b,c", "item 2 to 3 of v", "b,c"},
        {"a,b,c", "last item of v", "c"},
        {"a,b,", "last item of v", "b"},
        {"a,b,", "item 3 of v", ""},
        {",", "item 1 of v", ""},
        {"a,b\nc,d", "item 2 of line 2 of v", "d"},
        {"a,b\nc,d", "item 3 of line 1 of v", ""},
        {"a,b\nc,d", "item 2 of v", "b\nc"},  // items do not stop at line ends
    };
    for (const ValueCase &c : cases) EXPECT_EQ(valueIn(c.text, c.chunk), c.value) << c.chunk;
}

TEST_F(Chunk, WordsWithBlanksAndQuotes) {
    // Runs of blanks count as one separator, and leading ones are skipped. A quoted stretch is one
    // word and keeps its quotes. A range is one piece of the original text, so words 2 to 3 come
    // back with the tab that stood between them.
    const ValueCase cases[] = {
        {"  one two\tthree  ", "word 1 of v", "one"},
        {"  one two\tthree  ", "word 3 of v", "three"},
        {"  one two\tthree  ", "word 4 of v", ""},
        {"  one two\tthree  ", "word 2 to 3 of v", "two\tthree"},
        {"  one two\tthree  ", "last word of v", "three"},
        {"say \"hello there\" now", "word 2 of v", "\"hello there\""},
        {"say \"hello there\" now", "word 3 of v", "now"},
        {"\"a b\" c", "word 2 of v", "c"},
        {"a \"b c", "word 2 of v", "\"b c"},   // an open quote runs to the end
        {"\"ab\ncd\" e", "word 1 of v", "\"ab"}, // ... or stops before a line end
        {"\"ab\ncd\" e", "word 2 of v", "cd\""},
        {"", "word 1 of v", ""},
        {"   ", "last word of v", ""},
    };
    for (const ValueCase &c : cases) EXPECT_EQ(valueIn(c.text, c.chunk), c.value) << c.chunk;
}

TEST_F(Chunk, TokensAreScriptTokens) {
    // The first text has six tokens: put, x, +, 1, into and the quoted string, which makes token 7
    // empty. As with words, a range runs from the start of its first token to the end of its last,
    // so 2 to 4 gives "x+1".
    const ValueCase cases[] = {
        {"put x+1 into \"a b\"", "token 1 of v", "put"},
        {"put x+1 into \"a b\"", "token 3 of v", "+"},
        {"put x+1 into \"a b\"", "token 2 to 4 of v", "x+1"},
        {"put x+1 into \"a b\"", "last token of v", "\"a b\""},
        {"put x+1 into \"a b\"", "token 7 of v", ""},
        {"a\nb", "token 2 of v", "b"},     // line ends are skipped
        {"a -- b\nc", "token 2 of v", "c"}, // and comments
        {"f(1,2)", "token 2 to 3 of v", "(1"},
        {"a \"open", "token 2 of v", "\"open"},
        {"", "token 1 of v", ""},
    };
    for (const ValueCase &c : cases) EXPECT_EQ(valueIn(c.text, c.chunk), c.value) << c.chunk;
    // Tokens are read with the script's own rules, but a text that is not a valid script is
    // ordinary data here and must leave the parse log empty.
    EXPECT_EQ(codesOf(parse), "");  // the open quote logs nothing
}

TEST_F(Chunk, CharactersAndNestedChunks) {
    const ValueCase cases[] = {
        {"hello", "char 1 of v", "h"},
        {"hello", "character 5 of v", "o"},
        {"hello", "char 6 of v", ""},
        {"hello", "char 2 to 4 of v", "ell"},
        {"hello", "char 0 of v", ""},
        {"hello", "last char of v", "o"},
        {"hello", "middle char of v", "l"},
        {"", "char 1 of v", ""},
        {"x\none two three four", "char 2 of word 3 of line 2 of v", "h"},
        {"a b,c d", "word 2 of item 2 of v", "d"},
        {"a b,c d", "char 1 to 2 of item 1 of v", "a "},
        {"ab,cd\nef,gh", "char 2 of item 2 of line 2 of v", "h"},
        {"x\nab cd", "token 2 of line 2 of v", "cd"},
    };
    for (const ValueCase &c : cases) EXPECT_EQ(valueIn(c.text, c.chunk), c.value) << c.chunk;
}

TEST_F(Chunk, NegativeAndHugeExtentsInTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    // The numbers are planted in the parsed clause, because infinity has no spelling in a chunk.
    // Counting from the end follows the same rules as counting forward: "a\nb\nc\n" has three
    // lines, as its final line end starts none, so line -2 is "b".
    struct Case {
        const char *text;
        const char *chunk;  // its clause's start (and end) are replaced
        double first, last;
        const char *value;
    } cases[] = {
        {"hello", "char 1 of v", -1, 0, "o"},
        {"hello", "char 1 to 1 of v", -2, -1, "lo"},
        {"hello", "char 1 to 1 of v", -99, 2, "he"},
        {"hello", "char 1 to 1 of v", 2, inf, "ello"},
        {"hello", "char 1 of v", inf, 0, ""},
        {"hello", "char 1 of v", -inf, 0, ""},
        {"a,b,c", "item 1 of v", -1, 0, "c"},
        {"a\nb\nc\n", "line 1 of v", -2, 0, "b"},
        {"one two three", "word 1 of v", -2, 0, "two"},
        {"a + b", "token 1 of v", -1, 0, "b"},
    };
    for (const Case &c : cases) {
        setV(c.text);
        auto chunk = chunkOfV(c.chunk);
        // Each case has exactly one text clause, so the order in which the slots are tried does
        // not matter; the first one that is set is the one to change.
        CXChunkClause *clause = chunk->character ? chunk->character
                                : chunk->item    ? chunk->item
                                : chunk->line    ? chunk->line
                                : chunk->word    ? chunk->word
                                                 : chunk->token;
        // The clause holds a plain pointer that it owns. The parsed expression must be deleted
        // before the slot is overwritten, and the new one must come from the heap because the
        // clause takes it over.
        delete clause->start;
        clause->start = number(c.first);
        // Only the "1 to 1" texts have an end expression. For the others the last column is a
        // filler that is not used.
        if (clause->end) {
            delete clause->end;
            clause->end = number(c.last);
        }
        CXEvalContext context;
        ASSERT_EQ(chunk->eval(context), 1) << c.chunk;
        EXPECT_EQ(textOf(context), c.value) << c.chunk << " " << c.first;
    }
}

TEST_F(Chunk, ValueOfALiteralSourceAndOfANumber) {
    // These sources are values and not variables, so they are parsed with destination off. A
    // number is cut up as its text: 12.5 becomes "12.5", whose characters 3 to 4 are ".5".
    const struct {
        const char *chunk;
        const char *value;
    } cases[] = {
        {"item 2 of \"a,b,c\"", "b"},
        {"word 2 of \"one two\"", "two"},
        {"char 2 of 12.5", "2"},
        {"char 3 to 4 of 12.5", ".5"},
        {"first char of \"xyz\"", "x"},
    };
    for (const auto &c : cases) {
        int result = 0;
        auto chunk = parseChunk(c.chunk, false, result);
        ASSERT_EQ(result, 1) << c.chunk << ": " << codesOf(parse);
        CXEvalContext context;
        ASSERT_EQ(chunk->eval(context), 1) << c.chunk;
        EXPECT_EQ(textOf(context), c.value) << c.chunk;
    }
}

TEST_F(Chunk, ChunksInsideExpressions) {
    // The chunk's source is one factor: what follows applies to the chunk.
    const struct {
        const char *text;
        const char *value;
        const char *rest;
    } cases[] = {
        {"item 2 of \"a,b,c\" & \"!\"", "b!", ""},
        {"char -2 to -1 of \"hello\"", "lo", ""},
        {"char (1+1) of \"hello\"", "e", ""},
        {"char 1 + 1 of \"abc\"", "b", ""},
        {"char 2 of 12345 + 1", "3", ""},
        {"line 2 of \"a\" & return & \"b\"", "\nb", ""},
        {"char 2 of word 2 of \"ab cd\"", "d", ""},
        {"the last word of (\"x\" && \"y\")", "y", ""},
        {"word 1 of \"a b\" into t", "a", "into t"},
    };
    for (const auto &c : cases) {
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, c.text);
        CXExpression *root = nullptr;
        ASSERT_EQ(point.parseExpression(false, false, root), 1) << c.text << ": " << codesOf(parse);
        // parseExpression hands the tree over to the caller through root, so it is put under a
        // unique_ptr straight after a successful parse.
        std::unique_ptr<CXExpression> owned(root);
        CXEvalContext context;
        ASSERT_EQ(root->eval(context), 1) << c.text << ": " << codesOf(exec);
        EXPECT_EQ(textOf(context), c.value) << c.text;
        EXPECT_STREQ(point.getCurrent(), c.rest) << c.text;
    }
}

TEST_F(Chunk, ValueNarrowsTheVariablesTextWithoutCopying) {
    setV("alpha,beta,gamma");
    auto chunk = chunkOfV("item 2 of v");
    CXEvalContext context;
    ASSERT_EQ(chunk->eval(context), 1);
    // "alpha," takes up 6 bytes, so the value must start exactly there in the variable's own
    // buffer. A value read this way is a view: it must be used or copied before the variable is
    // changed again.
    EXPECT_EQ(context.text.text, v->getText().text + 6);
    EXPECT_EQ(textOf(context), "beta");
}

TEST_F(Chunk, CustomItemDelimiter) {
    setV("a;b,c;d");
    auto chunk = chunkOfV("item 2 of v");
    CXEvalContext context;
    // The delimiter belongs to the evaluation and not to the parsed chunk, so one chunk can be
    // read with different delimiters. With ";" the text has the items "a", "b,c" and "d".
    context.itemDelimiter = ';';
    ASSERT_EQ(chunk->eval(context), 1);
    EXPECT_EQ(textOf(context), "b,c");

    CXEvalContext put;
    // Padding writes the same delimiter that counting uses. "a" is one item, so reaching item 4
    // takes three more delimiters, giving "a|||" before the "x" is added.
    put.itemDelimiter = '|';
    put.setText(CXTextSpan("x"));
    setV("a");
    auto fourth = chunkOfV("item 4 of v");
    ASSERT_EQ(fourth->set(put, PREP_INTO), 1);
    EXPECT_EQ(vText(), "a|||x");
}

// ---------------------------------------------------------------------------
// Put

TEST_F(Chunk, PutIntoBeforeAndAfterChunks) {
    const struct {
        const char *text;
        const char *chunk;
        int preposition;
        const char *added;
        const char *result;
    } cases[] = {
        {"", "line 3 of v", PREP_INTO, "x", "\n\nx"},
        {"a", "line 3 of v", PREP_INTO, "x", "a\n\nx"},
        {"a\n", "line 2 of v", PREP_INTO, "x", "a\nx"},
        {"a\nb\nc", "line 2 of v", PREP_INTO, "x", "a\nx\nc"},
        {"a\nb", "line 1 of v", PREP_AFTER, "x", "ax\nb"},
        {"a\nb", "line 2 of v", PREP_BEFORE, "x", "a\nxb"},
        {"a\nb", "line 4 of v", PREP_AFTER, "x", "a\nb\n\nx"},
        {"a,b", "item 4 of v", PREP_INTO, "x", "a,b,,x"},
        {"a,b,c", "item 2 of v", PREP_INTO, "x", "a,x,c"},
        {"a,b", "item 2 of v", PREP_AFTER, "x", "a,bx"},
        {"a\nb", "item 3 of line 2 of v", PREP_INTO, "x", "a\nb,,x"},
        {"a\nb", "item 2 of line 1 of v", PREP_INTO, "x", "a,x\nb"},
        {"a", "item 2 of line 3 of v", PREP_INTO, "x", "a\n\n,x"},
        {"ab", "word 1 of v", PREP_BEFORE, "x", "xab"},
        {"ab", "char 1 of v", PREP_AFTER, "x", "axb"},
        {"one two three", "word 2 of v", PREP_INTO, "x", "one x three"},
        {"a b", "word 5 of v", PREP_INTO, "x", "a bx"},  // words are never padded
        {"abcd", "char 2 to 3 of v", PREP_INTO, "x", "axd"},
        {"abcd", "char 9 of v", PREP_INTO, "x", "abcdx"},
        {"abcd", "char 0 of v", PREP_INTO, "x", "xabcd"},
        {"a+b", "token 2 of v", PREP_INTO, "-", "a-b"},
        {"x\none two", "char 1 of word 2 of line 2 of v", PREP_INTO, "T", "x\none Two"},
        {"abc", "v", PREP_AFTER, "x", "abcx"},
        {"abc", "v", PREP_BEFORE, "x", "xabc"},
        {"abc", "v", PREP_INTO, "x", "x"},
        {"a\nb", "line 2 of v", PREP_INTO, "", "a\n"},
    };
    for (const auto &c : cases) {
        setV(c.text);
        auto chunk = chunkOfV(c.chunk);
        CXEvalContext context;
        context.setText(CXTextSpan(c.added));
        // The value to put travels in the context, which must hold it before the call. ASSERT
        // keeps a failed put from being compared as though the variable had been written.
        ASSERT_EQ(chunk->set(context, c.preposition), 1) << c.chunk << ": " << codesOf(exec);
        EXPECT_EQ(vText(), c.result) << c.text << " / " << c.chunk << " / " << c.preposition;
    }
}

TEST_F(Chunk, AnOddPrepositionPutsInto) {
    setV("a,b");
    auto chunk = chunkOfV("item 2 of v");
    CXEvalContext context;
    context.setText(CXTextSpan("x"));
    testing::internal::CaptureStderr();
    // A preposition that is none of before, into and after is reported on stderr and then treated
    // as into. The put still counts as a success, so the exec log is no place to look for it.
    ASSERT_EQ(chunk->set(context, PREP_AS), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CXChunk: ERROR bad prep in gets\n");
    EXPECT_EQ(vText(), "a,x");
}

TEST_F(Chunk, PutTakesNumbersAsText) {
    // Both sides start as numbers. The variable's 12.5 becomes the text "12.5", and its first
    // character is replaced by the text of 3, which leaves "32.5".
    v->setNumber(12.5);
    auto chunk = chunkOfV("char 1 of v");
    CXEvalContext context;
    context.setNumber(3);
    ASSERT_EQ(chunk->set(context, PREP_INTO), 1);
    EXPECT_EQ(vText(), "32.5");
}

TEST_F(Chunk, PutIntoAChunkOfAnArrayElement) {
    int result = 0;
    auto chunk = parseChunk("item 2 of v[\"k\"] into", true, result);
    ASSERT_EQ(result, 1) << codesOf(parse);
    // The parser stops right after the bracket, with the blank still unread.
    EXPECT_STREQ(rest, " into");
    CXEvalContext context;
    context.setText(CXTextSpan("x"));
    ASSERT_EQ(chunk->set(context, PREP_INTO), 1) << codesOf(exec);
    // v held an empty text until now; putting into one of its elements turns it into an array. The
    // element did not exist and counts as empty, so item 2 needs one comma of padding, which gives
    // ",x".
    EXPECT_TRUE(v->isArray());
    CXEvalContext read;
    // An array read takes its key from the context and leaves the element's value in the same
    // place.
    read.setText(CXTextSpan("k"));
    v->eval(read, true);
    EXPECT_EQ(textOf(read), ",x");
}

TEST_F(Chunk, AppendingIntoAChunkGrowsTheVariableGeometrically) {
    // Putting into the line after the last one is an append: the
    // variable's buffer is not reallocated on every put.
    setV("");
    auto chunk = chunkOfV("line 1 of v");
    // The pointer is kept so that the loop can move the clause on without parsing again. The
    // clause owns the constant once it is in the slot, so it must not be deleted here.
    CXConstant *index = new CXConstant(CXTextSpan("n"), 1);
    delete chunk->line->start;
    chunk->line->start = index;
    uint32_t reallocations = 0;
    uint32_t size = v->getBufferSize();
    std::string expected;
    for (int i = 1; i <= 2000; ++i) {
        CXEvalContext context;
        context.setText(CXTextSpan("line"));
        // With i - 1 lines in the text, putting into line i adds one line end and the word, so
        // each round is a pure append. The text ends up 4 + 1999 * 5 = 9999 bytes long.
        index->number = i;
        ASSERT_EQ(chunk->set(context, PREP_INTO), 1);
        expected += (i == 1 ? "line" : "\nline");
        if (v->getBufferSize() != size) {
            ++reallocations;
            size = v->getBufferSize();
        }
    }
    EXPECT_EQ(vText(), expected);
    // Doubling from a single byte would reach 9999 bytes in 14 steps, so 40 leaves room for a
    // gentler growth factor but not for a buffer enlarged every few puts.
    EXPECT_LT(reallocations, 40u);
}

TEST_F(Chunk, PaddingBeyondWhatATextCanHoldFails) {
    setV("a");
    auto chunk = chunkOfV("line 1 of v");
    delete chunk->line->start;
    // The number does not fit the signed 32-bit extents, and the padding it asks for is refused
    // before a byte is written: the put logs 64 and 79, and v keeps its old text.
    chunk->line->start = number(4294967295.0);
    CXEvalContext context;
    context.setText(CXTextSpan("x"));
    EXPECT_EQ(chunk->set(context, PREP_INTO), 0);
    EXPECT_EQ(codesOf(exec), "64,79");
    EXPECT_EQ(vText(), "a");
}

TEST_F(Chunk, PutRefusesAnArrayAsText) {
    setV("abc");
    // Declared before the context that refers to it, so that it is still there when the context is
    // destroyed.
    CXVarCell array(CXTextSpan("a"), false);
    array.initArray(8);
    auto chunk = chunkOfV("char 1 of v");
    CXEvalContext context;
    context.setArray(&array, false);
    // An array has no text form that could go into a character, so the put must fail before the
    // variable is touched; the old text is checked below for that reason.
    EXPECT_EQ(chunk->set(context, PREP_INTO), 0);
    EXPECT_EQ(codesOf(exec), "81");
    EXPECT_EQ(vText(), "abc");
}

// ---------------------------------------------------------------------------
// Delete

TEST_F(Chunk, DeleteTakesTheDelimiterAlong) {
    const struct {
        const char *text;
        const char *chunk;
        const char *result;
    } cases[] = {
        {"a\nb\nc", "line 2 of v", "a\nc"},
        {"a\nb\nc", "line 3 of v", "a\nb"},
        {"a\nb\nc", "line 1 of v", "b\nc"},
        {"a\nb\nc", "line 2 to 3 of v", "a"},
        {"a", "line 1 of v", ""},
        {"a\n", "line 2 of v", "a"},
        {"a\nb", "line 5 of v", "a\nb"},  // nothing there: nothing changes
        {"a\nb", "line 2 to 1 of v", "a\nb"},
        {"a,b,c", "item 2 of v", "a,c"},
        {"a,b,c", "item 3 of v", "a,b"},
        {"a,b,c", "item 1 of v", "b,c"},
        {"a,b,c", "item 9 of v", "a,b,c"},
        {"x\na,b,c", "item 2 of line 2 of v", "x\na,c"},
        {"a,b\nc", "item 2 of line 1 of v", "a\nc"},
        {"one two three", "word 3 of v", "one two"},
        {"one two three", "word 1 of v", "two three"},
        {"one two three", "word 2 of v", "one three"},
        {"one two\nthree", "word 2 of line 1 of v", "one\nthree"},
        {"  one", "word 1 of v", ""},
        {"abc", "char 2 of v", "ac"},
        {"abc", "char 2 to 3 of v", "a"},
        {"abc", "char 7 of v", "abc"},
        {"a + b", "token 2 of v", "a  b"},
        {"abc", "v", ""},
    };
    for (const auto &c : cases) {
        setV(c.text);
        auto chunk = chunkOfV(c.chunk);
        CXEvalContext context;
        ASSERT_EQ(chunk->remove(context), 1) << c.chunk << ": " << codesOf(exec);
        EXPECT_EQ(vText(), c.result) << c.text << " / " << c.chunk;
    }
}

TEST_F(Chunk, GetTextRangeForDeleteAndPad) {
    const struct {
        const char *text;
        const char *chunk;
        bool pad, forDelete;
        uint32_t start, end;
        const char *after;  // the context's text afterwards
    } cases[] = {
        {"a\nb\nc", "line 2 of v", false, false, 2, 3, "a\nb\nc"},
        {"a\nb\nc", "line 2 of v", false, true, 2, 4, "a\nb\nc"},
        {"a\nb\nc", "line 3 of v", false, true, 3, 5, "a\nb\nc"},
        {"a", "line 3 of v", true, false, 3, 3, "a\n\n"},
        {"a,b", "item 4 of v", true, false, 5, 5, "a,b,,"},
        {"a\nb", "item 2 of line 1 of v", true, false, 2, 2, "a,\nb"},
        {"a", "line 3 of v", false, false, 1, 1, "a"},
    };
    for (const auto &c : cases) {
        setV(c.text);
        auto chunk = chunkOfV(c.chunk);
        CXEvalContext context;
        // The range is worked out on the context's text, so the caller must load it first. Padding
        // changes that text too, and the offsets then apply to the padded version and not to the
        // variable.
        context.setText(v->getText());
        uint32_t start = 99, end = 99;
        ASSERT_EQ(chunk->getTextRange(context, start, end, c.pad, c.forDelete), 1) << c.chunk;
        EXPECT_EQ(start, c.start) << c.text << " / " << c.chunk;
        EXPECT_EQ(end, c.end) << c.text << " / " << c.chunk;
        EXPECT_EQ(textOf(context), c.after) << c.text << " / " << c.chunk;
        EXPECT_EQ(vText(), c.text);  // the variable itself is left alone
    }
}

// ---------------------------------------------------------------------------
// Count

TEST_F(Chunk, CountingUnits) {
    // The counts follow the rules of reading: a final delimiter starts no further unit, so "a\n"
    // is one line and "a,b," two items. An empty text has no units at all. "put 1+2" has the
    // tokens put, 1, + and 2.
    const struct {
        const char *text;
        int type;
        double count;
    } cases[] = {
        {"a\n", CT_LINE, 1},
        {"a\nb", CT_LINE, 2},
        {"\n", CT_LINE, 1},
        {"", CT_LINE, 0},
        {"", CT_ITEM, 0},
        {"a,b,", CT_ITEM, 2},
        {",", CT_ITEM, 1},
        {"", CT_WORD, 0},
        {"   ", CT_WORD, 0},
        {"\"a b\" c", CT_WORD, 2},
        {"put 1+2", CT_TOKEN, 4},
        {"abc", CT_CHARACTER, 3},
    };
    for (const auto &c : cases) {
        setV(c.text);
        auto chunk = chunkOfV("v");
        CXEvalContext context;
        ASSERT_EQ(chunk->count(c.type, 0, context), 1);
        // The count replaces whatever the context held, and its number is only meaningful once the
        // kind says so.
        EXPECT_EQ(context.kind, VK_NUMBER);
        EXPECT_EQ(context.number, c.count) << c.text << " " << c.type;
    }
    setV("a b\nc d e");
    auto line2 = chunkOfV("line 2 of v");
    CXEvalContext context;
    ASSERT_EQ(line2->count(CT_WORD, 0, context), 1);
    EXPECT_EQ(context.number, 3);
}

// ---------------------------------------------------------------------------
// Parsing

TEST_F(Chunk, ParsingClausesIntoTheirSlots) {
    // Each check looks at the slots of the parsed chunk and not at a value. The casts in some of
    // them rely on the expression being a plain number or quoted string, as it is in their rows.
    struct Case {
        const char *text;
        bool theForm;
        std::function<bool(const CXChunk &)> check;
    } cases[] = {
        {"field 1 card 2", false, [](const CXChunk &c) {
             // The object and its card fill separate slots, and the "of" between them may be left
             // out.
             return c.object && c.object->type == CT_FIELD && c.card &&
                    c.card->mode == CM_EXPRESSION;
         }},
        {"field 1 of card 2", false, [](const CXChunk &c) { return c.object && c.card; }},
        {"line 2 in field 1", false, [](const CXChunk &c) {
             return c.line && c.object && c.object->type == CT_FIELD;
         }},
        {"card field 2", false, [](const CXChunk &c) {
             // "card" directly before an object type says which layer the object is on. It becomes
             // the object's scope and must not take up the card slot, which stays free for a real
             // card clause.
             return c.object && c.object->type == CT_FIELD && c.object->scope == CT_CARD &&
                    !c.card;
         }},
        {"bg button 3", false, [](const CXChunk &c) {
             return c.object && c.object->type == CT_BUTTON && c.object->scope == CT_BACKGROUND &&
                    !c.background;
         }},
        {"button id 12", false,
         [](const CXChunk &c) { return c.object && c.object->mode == CM_ID; }},
        {"first marked card", true, [](const CXChunk &c) {
             // An ordinal is stored as the clause's mode, so there is no start expression to
             // evaluate; "marked" is kept as a flag on the chunk.
             return c.card && c.card->mode == CT_FIRST && c.marked && !c.card->start;
         }},
        {"recent card", false,
         [](const CXChunk &c) { return c.card && c.card->mode == CT_RECENT; }},
        {"group 1 of group 2", false, [](const CXChunk &c) {
             // outermost first
             return c.groups && c.groups->next && !c.groups->next->next &&
                    static_cast<CXConstant *>(c.groups->start)->number == 2;
         }},
        {"stack \"A\" of stack \"B\"", false, [](const CXChunk &c) {
             // Stacks are chained like groups, with the outermost at the head: the list starts
             // with "B", although "A" is written first.
             return c.stacks && c.stacks->next &&
                    static_cast<CXLiteral *>(c.stacks->start)->text.view() == "B";
         }},
        {"card 1 of bg 2 of stack 3", false, [](const CXChunk &c) {
             return c.card && c.background && c.stacks;
         }},
        {"menuitem 3 of menu 2", false, [](const CXChunk &c) {
             return c.line && c.object && c.object->type == CT_MENU;
         }},
        {"char 2 to 4 of field 1", false, [](const CXChunk &c) {
             return c.character && c.character->mode == CM_RANGE && c.character->end && c.object;
         }},
        {"url \"file:x\"", false, [](const CXChunk &c) { return c.url && c.url->type == CT_URL; }},
        {"me", false, [](const CXChunk &c) { return c.sourceKind == CS_ME; }},
        {"target", true, [](const CXChunk &c) { return c.sourceKind == CS_TARGET; }},
        {"templateButton", true, [](const CXChunk &c) {
             return c.sourceKind == CS_TEMPLATE_BUTTON;
         }},
        {"templateStack", true, [](const CXChunk &c) { return c.sourceKind == CS_TEMPLATE_STACK; }},
        {"selectedField()", true, [](const CXChunk &c) {
             return c.sourceKind == CS_FIELD_FUNCTION && c.function == 151;
         }},
        {"line 2 of the selectedField", false, [](const CXChunk &c) {
             // Here the field function is parsed as an expression of its own and becomes the
             // source, and the line clause then applies to the text it gives.
             return c.line && c.source && c.sourceKind == CS_PARSED;
         }},
        {"word 1 of field 1 of me", false, [](const CXChunk &c) {
             return c.word && c.object && c.sourceKind == CS_ME;
         }},
    };
    for (const Case &c : cases) {
        parse.clear();
        int result = 0;
        auto chunk = parseChunk(c.text, false, result, c.theForm);
        EXPECT_EQ(result, 1) << c.text << ": " << codesOf(parse);
        // A row that does not parse is recorded and passed over, so its check does not run on a
        // half-filled chunk and the remaining rows are still tried.
        if (result) {
            EXPECT_TRUE(c.check(*chunk)) << c.text;
        }
    }
}

TEST_F(Chunk, ParseErrors) {
    const struct {
        const char *text;
        bool destination;
        const char *codes;
    } cases[] = {
        {"line 2 of item 3 of v", false, "33"},
        {"field 1 of field 2", false, "33"},
        {"button 1 of field 2", false, "33"},
        {"field 1 of button 2", false, "33"},  // one control slot
        {"field 1 of card field 2", false, "33"},
        {"char 1 to 2 to 3 of \"x\"", false, "35"},
        {"first char to 3 of \"x\"", false, "37"},
        {"word 1 of", false, "37"},
        {"word 1", false, "37"},
        {"the first", false, "37"},
        {"word 1 into x", false, "34"},
        {"word 1 of buttons", false, "37"},
        {"field 1 of 5", false, "37"},
        {"line 1 of 5", true, "31"},
        {"line 1 of the foo", true, "40"},
        {"line 1 of nosuchvariable", true, "40"},
        {"the selectedField(", false, "32"},
        {"item 2 of v[1", true, "417"},
    };
    for (const auto &c : cases) {
        parse.clear();
        // Starts as success, so that a parse which left result untouched would be noticed.
        int result = 1;
        auto chunk = parseChunk(c.text, c.destination, result);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(codesOf(parse), c.codes) << c.text;
    }
}

TEST_F(Chunk, AChunkEndsAfterItsSource) {
    // A "to" belongs to the chunk only while the number of a text clause is being read. After the
    // source, as in "item 2 of v to y", and after an object number, as in "button 2 to 3", it is
    // left for the caller.
    const struct {
        const char *text;
        bool destination;
        const char *rest;
    } cases[] = {
        {"word 1 of \"s\" into t", false, "into t"},
        {"item 2 of \"x\" to y", false, "to y"},
        {"item 2 of v to y", true, "to y"},
        {"line 1 of v into", true, "into"},
        {"char 1 of \"a\" & \"b\"", false, "& \"b\""},
        {"field 1 into x", false, "into x"},
        {"button 2 to 3", false, "to 3"},
        {"field 1 is 2", false, "is 2"},
    };
    for (const auto &c : cases) {
        int result = 0;
        auto chunk = parseChunk(c.text, c.destination, result);
        EXPECT_EQ(result, 1) << c.text << ": " << codesOf(parse);
        // Whether the blank before the rest was read depends on who stopped.
        std::string left(rest);
        left.erase(0, left.find_first_not_of(' '));
        EXPECT_EQ(left, c.rest) << c.text;
    }
}

TEST_F(Chunk, DestinationVariablesAreTheVisibleGlobals) {
    CXVarCell *other = addGlobalVariable(CXTextSpan("Other"), CXTextSpan("a,b"));
    int result = 0;
    // Written in lower case on purpose: the global is called "Other", and names are matched
    // without regard to case.
    auto chunk = parseChunk("item 2 of other", true, result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(chunk->sourceKind, CS_VARIABLE);
    EXPECT_EQ(chunk->getVar(), nullptr);  // it has a clause
    auto whole = parseChunk("other", true, result);
    ASSERT_EQ(result, 1);
    // A chunk without any clause stands for the whole variable, and only then does getVar give the
    // cell itself.
    EXPECT_EQ(whole->getVar(), other);
}

// ---------------------------------------------------------------------------
// Objects, URLs and failures

TEST_F(Chunk, ObjectsCannotBeResolvedYet) {
    // Reading and writing whole URLs is built: tests/scripts/url does both
    // against a loopback server.
    const struct {
        // Codes run from the innermost step outwards: 87 for an object and 88 for "me" or the
        // selection, then a code for the action, which is 73 for reading and deleting and 90 for a
        // put. Counting buttons adds none.
        const char *text;
        bool destination;
        int action;  // 0 eval, 1 put, 2 delete, 3 getObject, 4 count buttons
        const char *codes;
    } cases[] = {
        {"field 1", false, 0, "87,73"},
        {"line 2 of field 1", false, 0, "87,73"},
        {"me", false, 0, "88,73"},
        {"field 1", true, 1, "87,90"},
        {"the selection", true, 1, "88,90"},
        {"field 1", true, 2, "87,73"},
        {"line 1 of url (sqrt(-1))", true, 1, "511,62"},  // the address fails
        {"v", true, 3, "65"},  // the text of v is read as a chunk: no resolution yet
        {"card 1", false, 4, "87"},
    };
    // Only the row that asks v for an object uses this text. It passes false as getObject's last
    // argument and logs 65 alone; the same text read with true, further down, logs 87 first.
    setV("field 2");
    for (const auto &c : cases) {
        exec.clear();
        int result = 0;
        auto chunk = parseChunk(c.text, c.destination, result);
        ASSERT_EQ(result, 1) << c.text << ": " << codesOf(parse);
        CXEvalContext context;
        context.setText(CXTextSpan("x"));
        // Starts as null and is checked after each row, so a failed call must not leave an object
        // behind.
        CXObject *object = nullptr;
        uint32_t cardId = 0;
        int done = 1;
        switch (c.action) {
        case 0: done = chunk->eval(context); break;
        case 1: done = chunk->set(context, PREP_INTO); break;
        case 2: done = chunk->remove(context); break;
        case 3: done = chunk->getObject(context, object, cardId, false); break;
        default: done = chunk->count(CT_BUTTON, 0, context); break;
        }
        EXPECT_EQ(done, 0) << c.text;
        EXPECT_EQ(codesOf(exec), c.codes) << c.text;
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(Chunk, AVariableHoldingAChunkIsReadAsOne) {
    // The lone 65 shows that resolving was not even tried, because the text did not parse as a
    // chunk or had something left over. A line end after the chunk is accepted.
    const struct {
        const char *value;
        const char *codes;
    } cases[] = {
        {"field 2", "87,65"},        // parsed, then resolved (no objects yet)
        {"field 2 garbage", "65"},   // must take the whole text
        {"field 2\n", "87,65"},
        {"word 1 of", "65"},
    };
    for (const auto &c : cases) {
        exec.clear();
        setV(c.value);
        auto chunk = chunkOfV("v");
        CXEvalContext context;
        CXObject *object = nullptr;
        uint32_t cardId = 0;
        EXPECT_EQ(chunk->getObject(context, object, cardId, true), 0);
        EXPECT_EQ(codesOf(exec), c.codes) << c.value;
        EXPECT_EQ(codesOf(parse), "");  // the tentative parse logs nothing
    }
    // A chunk with no object at all resolves to none, silently.
    int result = 0;
    auto text = parseChunk("item 1 of \"a\"", false, result);
    exec.clear();
    CXEvalContext context;
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    EXPECT_EQ(text->getObject(context, object, cardId, true), 0);
    EXPECT_EQ(codesOf(exec), "");
}

TEST_F(Chunk, FailingClausesAndSources) {
    setV("abc");
    auto chunk = chunkOfV("char 1 of v");
    delete chunk->character->start;
    chunk->character->start = new Failing;
    CXEvalContext context;
    EXPECT_EQ(chunk->eval(context), 0);
    // The log grows from the inside out: 62 for the number, then 60 and 79 on the way up through
    // the text range. Reading adds 78 at the end, while put and delete stop at 79.
    EXPECT_EQ(codesOf(exec), "62,60,79,78");

    exec.clear();
    context.setText(CXTextSpan("x"));
    EXPECT_EQ(chunk->set(context, PREP_INTO), 0);
    EXPECT_EQ(codesOf(exec), "62,60,79");
    // The extent is worked out before anything is written, so a clause that fails leaves the
    // variable as it was.
    EXPECT_EQ(vText(), "abc");

    exec.clear();
    EXPECT_EQ(chunk->remove(context), 0);
    EXPECT_EQ(codesOf(exec), "62,60,79");

    exec.clear();
    CXChunk sourced(false);
    // A source set by hand, without parsing. There are no clauses, so the failure is reported by
    // the single code 77. The chunk takes the expression over, which is why it is allocated.
    sourced.source = new Failing;
    EXPECT_EQ(sourced.eval(context), 0);
    EXPECT_EQ(codesOf(exec), "77");
}

TEST_F(Chunk, ClausesAreEvaluatedBeforeTheTextIsRead) {
    // The line number comes from an expression that rewrites v (as a user
    // function may): the value is taken from v as it is afterwards.
    setV("old text that is long enough to live in a buffer of its own\nsecond");
    auto chunk = chunkOfV("line 1 of v");
    delete chunk->line->start;
    chunk->line->start = new Rewriting(v, "a\nb\nc", 3);
    CXEvalContext context;
    ASSERT_EQ(chunk->eval(context), 1);
    EXPECT_EQ(textOf(context), "c");

    setV("old text that is long enough to live in a buffer of its own\nsecond");
    CXEvalContext put;
    put.setText(CXTextSpan("x"));
    ASSERT_EQ(chunk->set(put, PREP_INTO), 1);
    EXPECT_EQ(vText(), "a\nb\nx");
}

// ---------------------------------------------------------------------------
// Position caches

TEST_F(Chunk, LineCacheFollowsTheVariable) {
    std::string text;
    // The last line gets no line end, so the text has exactly 300 lines.
    for (int i = 1; i <= 300; ++i) text += "l" + std::to_string(i) + (i < 300 ? "\n" : "");
    setV(text);
    auto chunk = chunkOfV("line 1 of v");
    CXConstant *index = new CXConstant(CXTextSpan("n"), 1);
    delete chunk->line->start;
    chunk->line->start = index;
    // Reading in ascending order lets each lookup go on from the line found before. The values are
    // asserted in each round, so a cache that drifts by one line is caught where it starts.
    for (int i = 1; i <= 300; ++i) {
        index->number = i;
        CXEvalContext context;
        ASSERT_EQ(chunk->eval(context), 1);
        ASSERT_EQ(textOf(context), "l" + std::to_string(i));
    }
    uint32_t cachedIndex = 0, offset = 0;
    // The cache lives in the variable and not in the chunk. It holds a line number counted from 1
    // and the offset where that line begins, here that of the last line read.
    ASSERT_TRUE(v->getLineCache(cachedIndex, offset));
    EXPECT_EQ(cachedIndex, 300u);
    EXPECT_EQ(v->getText().view().substr(offset, 4), "l300");

    // Backwards reads scan again from the start.
    index->number = 2;
    CXEvalContext back;
    ASSERT_EQ(chunk->eval(back), 1);
    EXPECT_EQ(textOf(back), "l2");

    // A changed value invalidates the cache.
    setV("x\ny\nz");
    index->number = 3;
    CXEvalContext changed;
    ASSERT_EQ(chunk->eval(changed), 1);
    EXPECT_EQ(textOf(changed), "z");

    // A put keeps the line it went into cached, at the right place.
    CXEvalContext put;
    put.setText(CXTextSpan("new\nlines"));
    index->number = 2;
    ASSERT_EQ(chunk->set(put, PREP_INTO), 1);
    EXPECT_EQ(vText(), "x\nnew\nlines\nz");
    index->number = 4;
    CXEvalContext after;
    ASSERT_EQ(chunk->eval(after), 1);
    EXPECT_EQ(textOf(after), "z");
}

TEST_F(Chunk, ItemAndWordCachesFollowTheirLine) {
    setV("a,b,c\nd,e,f\ng h i");
    auto items = chunkOfV("item 1 of line 1 of v");
    CXConstant *itemIndex = new CXConstant(CXTextSpan("n"), 1);
    CXConstant *lineIndex = new CXConstant(CXTextSpan("n"), 1);
    delete items->item->start;
    items->item->start = itemIndex;
    delete items->line->start;
    items->line->start = lineIndex;
    const char *expected[2][3] = {{"a", "b", "c"}, {"d", "e", "f"}};
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < 3; ++i) {
            lineIndex->number = l + 1;
            itemIndex->number = i + 1;
            CXEvalContext context;
            ASSERT_EQ(items->eval(context), 1);
            EXPECT_EQ(textOf(context), expected[l][i]);
        }
    // Another delimiter is another unit: nothing cached for ";" applies.
    CXEvalContext semicolons;
    semicolons.itemDelimiter = ';';
    itemIndex->number = 1;
    // lineIndex is still 2 from the loop above. Without any ";" in it the whole second line is one
    // item.
    ASSERT_EQ(items->eval(semicolons), 1);
    EXPECT_EQ(textOf(semicolons), "d,e,f");

    auto words = chunkOfV("word 1 of line 3 of v");
    CXConstant *wordIndex = new CXConstant(CXTextSpan("n"), 1);
    delete words->word->start;
    words->word->start = wordIndex;
    // The fourth entry is one word beyond the end, which must read as empty with the third word
    // still cached.
    const char *letters[] = {"g", "h", "i", ""};
    for (int i = 0; i < 4; ++i) {
        wordIndex->number = i + 1;
        CXEvalContext context;
        ASSERT_EQ(words->eval(context), 1);
        EXPECT_EQ(textOf(context), letters[i]);
    }
    // After a put into an item, the next items are still found.
    CXEvalContext put;
    put.setText(CXTextSpan("longer,still"));
    lineIndex->number = 2;
    itemIndex->number = 2;
    ASSERT_EQ(items->set(put, PREP_INTO), 1);
    EXPECT_EQ(vText(), "a,b,c\nd,longer,still,f\ng h i");
    itemIndex->number = 4;
    CXEvalContext fourth;
    ASSERT_EQ(items->eval(fourth), 1);
    EXPECT_EQ(textOf(fourth), "f");
}

// Words and tokens counted from the end are found from the end (with what
// earlier reads of the variable found kept); they must be the ones counted
// from the start, whatever quotes, zero bytes and line ends lie before them.
TEST_F(Chunk, UnitsFromTheEndAreTheUnitsCountedFromTheStart) {
    std::string longLine;
    // Three thousand words on one line, with a tab instead of a blank after every seventh, make a
    // text long enough for a search from the end to differ from one that starts at the front.
    for (int i = 0; i < 3000; ++i) longLine += "w" + std::to_string(i) + (i % 7 ? " " : "\t");
    // A long line of script tokens: operators, numbers, semicolons and
    // minus signs between and without blanks.
    std::string scriptLine;
    const char *const joins[] = {"<>", " - ", ";", "(1.5e+3)", " ", "-y*", "\t&&", "\r+"};
    for (int i = 0; i < 1000; ++i) scriptLine += "x" + std::to_string(i) + joins[i % 8];
    // Texts with a zero byte are built with an explicit length, since a plain C string would stop
    // there: "a\0b c\nd e" is 9 bytes. The "\xC2" is split from the "b" after it because b is a
    // hex digit and would be read as part of the escape.
    const std::string texts[] = {
        "one two three",
        "a \"b c\" d",
        "x\n\"open quote and words\nlast line words",
        "first\nlast \"quoted tail and more",
        "quote\"inside a\"word here",
        "  lead and trail  \n\n",
        "tab\tsep\rcr\vvt\fff end",
        "",
        "   \n  ",
        longLine,
        "\"q\n" + longLine,
        std::string("put 1 into x -- a comment\nget \"a b\" & c"),
        std::string("a\0b c\nd e", 9),
        std::string("x y\nz\0w v", 9),
        std::string("one\0", 4) + "\n" + longLine,
        scriptLine,
        "a b -- c d " + scriptLine,
        scriptLine + " # a comment to the end",
        scriptLine + " - -x --",
        "first \"q\" line\n" + scriptLine,
        "x -- a comment\n" + scriptLine,
        scriptLine + " \\ continued\nnext",
        "a\xC2" "b " + scriptLine,
        scriptLine.substr(0, 3000) + std::string("\0 z ", 4) + scriptLine.substr(3000),
    };
    const std::string appended[] = {" more", " words\nand", " \"q", "\n\n", " tail"};
    // The value of a chunk of v as it is now.
    auto value = [this](const std::string &chunkText) {
        // A new chunk is parsed for each read, but what earlier reads found is kept with v, so the
        // caches still take part. The "!" keeps a failed read from passing as an empty unit.
        auto chunk = chunkOfV(chunkText.c_str());
        CXEvalContext c;
        return chunk->eval(c) ? textOf(c) : "!" + codesOf(exec);
    };
    // Every unit and range counted from the end against the same counted
    // from the start (units are never empty, so the first empty one counts
    // them).
    auto compare = [&](const std::string &unit, const std::string &label) {
        // Counts forward until the first empty answer. The limit of 4000 lies above the 3000 words
        // of the longest line and ends the loop if no empty answer came.
        int n = 0;
        while (n < 4000 && !value(unit + " " + std::to_string(n + 1) + " of v").empty()) ++n;
        // In a text of up to 15 units each k is tried, including n + 1 and n + 2, which lie before
        // the first unit and must be empty. In longer texts the steps grow to 97 from k = 12 on,
        // so 3000 words take 42 rounds instead of 3002; single steps return if k lands close to n.
        for (int k = 1; k <= n + 2; k += (k < 12 || k > n - 4 ? 1 : 97)) {
            const std::string fromEnd = unit + " -" + std::to_string(k) + " of v";
            // The k-th unit from the end is unit n - k + 1 from the start: of three units, -1 is
            // the third and -3 the first.
            const std::string fromStart =
                k <= n ? unit + " " + std::to_string(n - k + 1) + " of v" : std::string();
            ASSERT_EQ(value(fromEnd), fromStart.empty() ? "" : value(fromStart)) << label << ": " << fromEnd;
            // A range needs at least two units to say more than the single read above, and it must
            // start inside the text to have a counterpart counted forward.
            if (k <= n && k > 1) {
                const std::string range = unit + " -" + std::to_string(k) + " to -1 of v";
                const std::string forward =
                    unit + " " + std::to_string(n - k + 1) + " to " + std::to_string(n) + " of v";
                ASSERT_EQ(value(range), value(forward)) << label << ": " << range;
            }
        }
    };
    for (const std::string &text : texts) {
        setV(text);
        for (const char *unit : {"word", "token"}) compare(unit, "text " + text.substr(0, 30));
        // Appends keep what was found about the text before them.
        for (const std::string &more : appended) {
            // The pieces add up, as v is not reset between them. From the third on, the text
            // before the new piece holds an open quote, which may swallow what is appended until a
            // line end comes.
            CXEvalContext piece;
            piece.setText(CXTextSpan(more));
            // The last argument makes this an append; with false, as further down, the same call
            // replaces the whole value.
            ASSERT_EQ(v->set(piece, CXTextSpan(), false, false, true), 1);
            for (const char *unit : {"word", "token"}) compare(unit, "after " + more);
        }
        // A put of a whole new value into the variable forgets it, and so
        // does a put into the text.
        std::string changed = vText();
        // The guard keeps size() - 3 from wrapping round on a short text. The third byte from the
        // end is then replaced by six bytes with a quote and a zero byte among them, so units near
        // the end change while the rest stays the same.
        if (changed.size() > 3) {
            changed.replace(changed.size() - 3, 1, std::string(" \"x\0 y", 6));
            CXEvalContext whole;
            whole.setText(CXTextSpan(changed));
            ASSERT_EQ(v->set(whole, CXTextSpan(), false, false, false), 1);
            for (const char *unit : {"word", "token"}) compare(unit, "after a put into v");
        }
        for (const char *where : {"char -4 of v", "char 2 of v"}) {
            // char -4 has to lie inside the text to replace something, so shorter texts are passed
            // over.
            if (vText().size() < 5) break;
            auto middle = chunkOfV(where);
            CXEvalContext quote;
            // One character is replaced by four, among them a quote. The first put changes the
            // words near the end; the second does so near the start, where an open quote can
            // regroup the rest of its line and shifts all later offsets by three.
            quote.setText(CXTextSpan(" \"q "));
            ASSERT_EQ(middle->set(quote, PREP_INTO), 1);
            for (const char *unit : {"word", "token"}) compare(unit, std::string("after a put into ") + where);
        }
    }
}

// ---------------------------------------------------------------------------
// Text clauses taken from another chunk

TEST_F(Chunk, TakeTextClausesReplacesClausesOfTheSameKinds) {
    setV("ab cd\nef gh");
    auto into = chunkOfV("char 1 of v");
    auto from = chunkOfV("word 2 of line 2 of v");
    into->takeTextClauses(*from);
    // The clauses are moved and not copied, so each still has a single owner. The chunk they came
    // from is left with its source alone.
    EXPECT_FALSE(from->hasTextClause());
    ASSERT_TRUE(into->character && into->word && into->line);
    CXEvalContext context;
    ASSERT_EQ(into->eval(context), 1);
    EXPECT_EQ(textOf(context), "g");
}

}  // namespace
