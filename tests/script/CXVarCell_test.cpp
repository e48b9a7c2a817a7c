// Variables: the hash and growth of arrays, assignment and its side
// effects, reading and removing, the array record (written and read
// against byte fixtures, corrupt ones included), bracketed keys, the line
// cache, variable references and the leaf nodes.
#include "CXVarCell.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXScrambler.h"
#include "CXScriptPoint.h"
#include "CXStream.h"
#include "CXVarref.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

std::string textOf(const CXEvalContext &c) { return std::string(c.text.view()); }
// Assigns text (or, with number set, a number-only value) to the cell.
int assign(CXVarCell &cell, const std::string &text, const char *key = nullptr,
           bool append = false, bool caseSensitive = false) {
    CXEvalContext c;
    c.caseSensitive = caseSensitive;
    c.copyText(text.data(), uint32_t(text.size()));
    // A null key means the variable itself, while "" would be the element with the empty key. The
    // true asks for the debugger to be notified; tests of quiet assignments call set directly with
    // false.
    return cell.set(c, key ? CXTextSpan(key) : CXTextSpan(), key != nullptr, true, append);
}

std::string read(CXVarCell &cell, const char *key = nullptr, bool caseSensitive = false) {
    // eval takes the key from the context's text and puts the value in its place. ensureText then
    // turns a number-only value into text.
    CXEvalContext c;
    c.caseSensitive = caseSensitive;
    if (key) c.setText(key);
    cell.eval(c, key != nullptr);
    c.ensureText();
    return textOf(c);
}

std::string keysOf(const CXVarCell &cell) {
    CXEvalContext c;
    cell.getKeys(c);
    return textOf(c);
}

Bytes saveBytes(const CXVarCell &cell, StreamStatus expected = IO_NORMAL) {
    CXStream stream;
    stream.file = std::tmpfile();
    EXPECT_NE(stream.file, nullptr);
    EXPECT_EQ(cell.saveArray(&stream), expected);
    std::fflush(stream.file);
    Bytes out(size_t(std::ftell(stream.file)), '\0');
    std::rewind(stream.file);
    EXPECT_EQ(std::fread(&out[0], 1, out.size(), stream.file), out.size());
    std::fclose(stream.file);
    return out;
}

StreamStatus loadBytes(CXVarCell &cell, const Bytes &bytes) {
    CXStream *stream = osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
    StreamStatus status = cell.loadArray(stream);
    osStreamClose(stream);
    return status;
}

// Numbers in a record have their high byte first: be16(3) is 00 03.
Bytes be16(uint32_t v) { return Bytes{char(v >> 8), char(v)}; }
Bytes be32(uint32_t v) { return Bytes{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// The length byte counts the terminator: "a" becomes 02 61 00. That limits a key to 254 bytes.
Bytes key(const std::string &k) { return Bytes(1, char(k.size() + 1)) + k + Bytes(1, '\0'); }

class VarCell : public ScriptTest {
protected:
    // These are globals. Resetting them here, not at the end of a test, also covers a test that an
    // ASSERT leaves early.
    void TearDown() override {
        traceActive = false;
        messageBoxPutHook = nullptr;
        updateVariableHook = nullptr;
        stringScrambleKey = nullptr;
        ScriptTest::TearDown();
    }
};

// --- The table

TEST_F(VarCell, HashIgnoresCaseAndKeysCompareByTheContextsSetting) {
    // Each step multiplies the hash by 9 and adds the lowercase byte: "ab" is 97 * 9 + 98 = 971,
    // and "AB" is the same.
    struct Case {
        const char *key;
        uint32_t hash;
    } cases[] = {{"", 0}, {"a", 97}, {"A", 97}, {"ab", 9 * 97 + 98}, {"AB", 9 * 97 + 98}};
    for (const Case &c : cases) EXPECT_EQ(arrayKeyHash(CXTextSpan(c.key)), c.hash) << c.key;

    CXVarCell x(CXTextSpan("x"), false);
    assign(x, "1", "A");
    assign(x, "2", "a");
    EXPECT_EQ(x.getElementCount(), 1u);
    EXPECT_EQ(read(x, "A"), "2");
    EXPECT_EQ(keysOf(x), "A\n");  // the first spelling stays the key

    // The hash ignores case in both modes, so A and a share a bucket and only the comparison keeps
    // them apart. The setting comes with the context, so the reads have to ask for it too.
    CXVarCell y(CXTextSpan("y"), false);
    assign(y, "1", "A", false, true);
    assign(y, "2", "a", false, true);
    EXPECT_EQ(y.getElementCount(), 2u);
    EXPECT_EQ(read(y, "A", true), "1");
    EXPECT_EQ(read(y, "a", true), "2");
}

TEST_F(VarCell, NineElementsFitEightBucketsTheTenthDoubles) {
    CXVarCell x(CXTextSpan("x"), false);
    for (int i = 1; i <= 12; ++i) {
        const std::string k = "key" + std::to_string(i);
        assign(x, "v" + std::to_string(i), k.c_str());
        EXPECT_EQ(x.getBucketCount(), i <= 9 ? 8u : 16u) << i;
    }
    EXPECT_EQ(x.getElementCount(), 12u);
    // Growing moves elements to new buckets, so all twelve are looked up again, in another case.
    for (int i = 1; i <= 12; ++i) {
        const std::string k = "KEY" + std::to_string(i);
        EXPECT_EQ(read(x, k.c_str()), "v" + std::to_string(i));
    }
    // Key bytes count every key and its terminator.
    EXPECT_EQ(x.getKeyBytes(), 9u * 5 + 3u * 6);
}

TEST_F(VarCell, KeysListBucketsInOrderEachChainFromItsFront) {
    // With 8 buckets: a and q share bucket 1 (q, pushed later, leads it),
    // b is in 2 and c in 3.
    CXVarCell x(CXTextSpan("x"), false);
    for (const char *k : {"a", "b", "c", "q"}) assign(x, "v", k);
    EXPECT_EQ(keysOf(x), "q\na\nb\nc\n");

    // The copy meets q before a and puts each at the front of its new chain, so a leads. Code that
    // compares the key lists of a variable and its copy cannot count on equal order.
    CXVarCell copy(x);
    EXPECT_EQ(keysOf(copy), "a\nq\nb\nc\n");  // a copy reverses each chain
    EXPECT_EQ(read(copy, "q"), "v");

    CXVarCell scalar(CXTextSpan("s"), false);
    assign(scalar, "text");
    EXPECT_EQ(keysOf(scalar), "");
}

TEST_F(VarCell, MissingElementsAndEmptyCellsReadAsEmptyAndZero) {
    CXVarCell x(CXTextSpan("x"), false);
    // Null asks for the cell itself and "nothing" for an element of a cell that is no array.
    // Neither is an error: both give "" and 0 at once, so the result works as text and in
    // arithmetic. The cast gives the list one element type.
    for (const char *k : {(const char *)nullptr, "nothing"}) {
        CXEvalContext c;
        if (k) c.setText(k);
        x.eval(c, k != nullptr);
        EXPECT_EQ(c.kind, VK_BOTH);
        EXPECT_EQ(textOf(c), "");
        EXPECT_EQ(c.number, 0.0);
    }
}

// --- Assignment

TEST_F(VarCell, NumbersStayNumbersUntilTextIsAsked) {
    CXVarCell x(CXTextSpan("x"), false);
    CXEvalContext c;
    c.setNumber(2.5);
    x.set(c, CXTextSpan(), false, false, false);
    EXPECT_EQ(x.getKind(), VK_NUMBER);
    EXPECT_EQ(x.getBufferSize(), 0u);

    CXEvalContext out;
    x.eval(out, false);
    EXPECT_EQ(out.kind, VK_NUMBER);
    EXPECT_EQ(out.number, 2.5);

    // Appending formats the number with the context's format first.
    assign(x, "x", nullptr, true);
    EXPECT_EQ(x.getKind(), VK_TEXT);
    EXPECT_EQ(read(x), "2.5x");

    // Reads borrow the variable's buffer.
    CXEvalContext borrowed;
    x.eval(borrowed, false);
    // Equal pointers mean nothing was copied, so a context read from a variable can rely on its
    // text only as long as the variable is unchanged.
    EXPECT_EQ(borrowed.text.text, x.getText().text);
}

TEST_F(VarCell, AppendingGrowsGeometricallyUpToALimit) {
    // s = (n + 16) rounded down to 16; appending to an existing buffer
    // doubles that, adding at most 262140.
    CXVarCell x(CXTextSpan("x"), false);
    // 3 gives 19, rounded down to 16, and 15 still fits. 17 gives 32, doubled to 64, and a length
    // of 64 fills that exactly, so no byte is kept for a terminator. 65 gives 80, doubled to 160.
    // 1065 gives 1072, doubled to 2144.
    struct Step {
        uint32_t add;
        uint32_t size;
    } steps[] = {{3, 16}, {12, 16}, {2, 64}, {47, 64}, {1, 160}, {1000, 2144}};
    uint32_t length = 0;
    for (const Step &s : steps) {
        assign(x, std::string(s.add, 'a'), nullptr, true);
        length += s.add;
        EXPECT_EQ(x.getText().length, length);
        EXPECT_EQ(x.getBufferSize(), s.size) << length;
    }
    // A megabyte appended byte by byte takes few reallocations.
    CXVarCell big(CXTextSpan("big"), false);
    // The set holds the distinct sizes, so its count shows how often the buffer grew. The size
    // doubles at first and later grows in steps of about 262140. The last check bounds the spare
    // room at the end.
    std::set<uint32_t> sizes;
    CXEvalContext one;
    one.copyText("z", 1);
    for (int i = 0; i < (1 << 20); ++i) {
        big.set(one, CXTextSpan(), false, false, true);
        sizes.insert(big.getBufferSize());
    }
    EXPECT_EQ(big.getText().length, 1u << 20);
    EXPECT_LT(sizes.size(), 25u);
    EXPECT_LE(big.getBufferSize(), (1u << 20) + 262140 + 32);

    // A value appended to itself.
    CXVarCell self(CXTextSpan("s"), false);
    assign(self, "ab");
    for (int i = 0; i < 5; ++i) {
        CXEvalContext c;
        // c borrows the buffer that set is about to enlarge, which may move it, so the bytes must
        // still be found after that. Five doublings turn one "ab" into 32.
        self.eval(c, false);
        self.set(c, CXTextSpan(), false, false, true);
    }
    std::string doubled;
    for (int i = 0; i < 32; ++i) doubled += "ab";
    EXPECT_EQ(read(self), doubled);
}

TEST_F(VarCell, AnArrayIsNoElementButCopiesIntoAVariable) {
    CXVarCell source(CXTextSpan("source"), false);
    assign(source, "1", "one");
    CXVarCell target(CXTextSpan("target"), false);

    CXEvalContext c;
    source.eval(c, false);
    ASSERT_EQ(c.kind, VK_ARRAY);
    EXPECT_EQ(target.set(c, CXTextSpan("k"), true, true, false), 0);
    EXPECT_EQ(logText(exec), "568,0,0");

    EXPECT_EQ(target.set(c, CXTextSpan(), false, true, false), 1);
    assign(source, "changed", "one");
    EXPECT_EQ(read(target, "one"), "1");  // a deep copy

    // An element read back into its own array's variable.
    CXEvalContext element;
    // The context borrows its text from an element of the very array that the set replaces. The
    // value must be taken over before the elements are freed, or "changed" would be lost.
    element.setText("one");
    source.eval(element, true);
    source.set(element, CXTextSpan(), false, false, false);
    EXPECT_FALSE(source.isArray());
    EXPECT_EQ(read(source), "changed");
}

TEST_F(VarCell, RemovingAnElementOrTheWholeValue) {
    CXVarCell x(CXTextSpan("x"), false);
    // 1 + 2 + 3 letters and three terminators make 9 key bytes. Removing bb, found without regard
    // to case, takes off 3. A missing key changes nothing.
    for (const char *k : {"a", "bb", "ccc"}) assign(x, "v", k);
    EXPECT_EQ(x.getKeyBytes(), 9u);

    CXEvalContext c;
    c.setText("BB");
    x.remove(c, true);
    EXPECT_EQ(x.getElementCount(), 2u);
    EXPECT_EQ(x.getKeyBytes(), 6u);
    c.setText("missing");
    x.remove(c, true);
    EXPECT_EQ(x.getElementCount(), 2u);

    // The record then counts the elements it holds.
    const Bytes saved = saveBytes(x);
    EXPECT_EQ(saved.substr(0, 4), be32(2));

    x.remove(c, false);
    EXPECT_FALSE(x.isArray());
    EXPECT_EQ(x.getKind(), VK_NONE);
    EXPECT_EQ(x.getBufferSize(), 0u);
}

// --- Side effects

TEST_F(VarCell, DollarNamesReachTheEnvironment) {
    unsetenv("CXTESTVAR");
    CXVarCell env(CXTextSpan("$CXTESTVAR"), false);
    assign(env, "on");
    ASSERT_NE(std::getenv("CXTESTVAR"), nullptr);
    EXPECT_STREQ(std::getenv("CXTESTVAR"), "on");
    assign(env, "+more", "ignoredKey", true);  // $ variables have no elements
    EXPECT_STREQ(std::getenv("CXTESTVAR"), "on+more");
    EXPECT_FALSE(env.isArray());

    CXEvalContext number;
    number.setNumber(3);
    env.set(number, CXTextSpan(), false, false, false);
    EXPECT_STREQ(std::getenv("CXTESTVAR"), "3");
    EXPECT_EQ(env.getKind(), VK_BOTH);

    CXEvalContext c;
    env.remove(c, false);
    EXPECT_EQ(std::getenv("CXTESTVAR"), nullptr);

    // Argument globals ($ and a digit) stay apart from the environment.
    unsetenv("1");
    CXVarCell argument(CXTextSpan("$1"), false);
    assign(argument, "stack.cx");
    EXPECT_EQ(std::getenv("1"), nullptr);
}

// The hooks below are plain functions with no state of their own, so they record into vectors at
// namespace scope. These outlive a test, so a test clears its vector first.
std::vector<std::string> shown;
void recordShown(CXEvalContext &c) {
    c.ensureText();
    shown.emplace_back(c.text.view());
}

std::vector<std::string> updates;
void recordUpdate(CXEvalContext &c, CXVarCell &v) {
    c.ensureText();
    updates.push_back(std::string(v.getName().view()) + "=" + std::string(c.text.view()));
}

TEST_F(VarCell, TheMessageBoxShowsTheWholeNewValue) {
    shown.clear();
    messageBoxPutHook = recordShown;
    CXVarCell msg(CXTextSpan("msg"), false);
    assign(msg, "Hello");
    assign(msg, ", world", nullptr, true);
    CXVarCell local(CXTextSpan("MSG"), false);  // any variable of that name
    assign(local, "x");
    CXVarCell other(CXTextSpan("msgs"), false);
    assign(other, "y");
    CXEvalContext number;  // numbers too, also after the cell is renamed
    number.setNumber(7);
    // Notify is false here and 7 still shows: that flag is for the debugger, not for the message
    // box.
    msg.set(number, CXTextSpan(), false, false, false);
    // The block comes from malloc and is not freed here, since adoptName takes it over. From then
    // on the cell counts as a message box, so the name check must follow a rename and not only the
    // constructor.
    other.adoptName(static_cast<char *>(std::memcpy(std::malloc(4), "Msg", 4)));
    number.setNumber(8);
    other.set(number, CXTextSpan(), false, false, false);
    EXPECT_EQ(shown, (std::vector<std::string>{"Hello", "Hello, world", "x", "7", "8"}));
}

TEST_F(VarCell, TheDebuggerHearsOfNotifiedAssignmentsWhileTracing) {
    updates.clear();
    updateVariableHook = recordUpdate;
    CXVarCell v(CXTextSpan("v"), false);
    // An assignment is reported if the hook is set, tracing is on and notify is true. The first
    // one lacks tracing and the last lacks notify. An append reports the joined text.
    assign(v, "off");  // not tracing
    traceActive = true;
    assign(v, "a");
    assign(v, "b", nullptr, true);
    CXEvalContext quiet;
    quiet.setText("q");
    v.set(quiet, CXTextSpan(), false, false, false);  // without notify
    EXPECT_EQ(updates, (std::vector<std::string>{"v=a", "v=ab"}));
}

// --- Array record

TEST_F(VarCell, RecordBytesOfAnArray) {
    // Buckets of 8: "a" in 1, "n" in 6, "bc" (hash 981) in 5.
    CXVarCell x(CXTextSpan("x"), false);
    // The count comes first, then key, value length and value for each element in bucket order.
    // For "a" that is 02 61 00, then 00 01, then 31. The hashes 97, 981 and 110 leave 1, 5 and 6
    // when divided by 8.
    assign(x, "1", "a");
    assign(x, "", "bc");
    CXEvalContext number;
    number.setNumber(2.5);
    x.set(number, CXTextSpan("n"), true, false, false);
    const Bytes expected = be32(3) +
                           key("a") + be16(1) + "1" +
                           key("bc") + be16(0) +
                           key("n") + be16(3) + "2.5";  // a number is written as text
    EXPECT_EQ(saveBytes(x), expected);

    CXVarCell none(CXTextSpan("none"), false);
    EXPECT_EQ(saveBytes(none), be32(0));

    CXVarCell loaded(CXTextSpan("y"), false);
    EXPECT_EQ(loadBytes(loaded, expected), IO_NORMAL);
    EXPECT_EQ(loaded.getElementCount(), 3u);
    EXPECT_EQ(loaded.getBucketCount(), 8u);
    EXPECT_EQ(loaded.getKeyBytes(), 2u + 3u + 2u);
    EXPECT_EQ(read(loaded, "A"), "1");
    EXPECT_EQ(read(loaded, "n"), "2.5");
    EXPECT_EQ(saveBytes(loaded), expected);

    CXVarCell empty(CXTextSpan("e"), false);
    EXPECT_EQ(loadBytes(empty, be32(0)), IO_NORMAL);
    EXPECT_FALSE(empty.isArray());
}

// Elements sharing a bucket are read back in the order they were written:
// a record read and saved again is the same bytes, also after the table
// grew (a script's array of nine elements in eight buckets reads back into
// sixteen, then stays).
TEST_F(VarCell, ARecordReadAndSavedAgainKeepsItsBytes) {
    for (int elements : {3, 9, 40}) {
        SCOPED_TRACE(elements);
        CXVarCell x(CXTextSpan("x"), false);
        for (int i = 0; i < elements; ++i) assign(x, std::to_string(i * 7), ("key" + std::to_string(i)).c_str());
        CXVarCell first(CXTextSpan("first"), false);
        // The comparison is between first and second, not with x: nine elements sit in eight
        // buckets in x and in sixteen after loading, so the order of the first record may differ.
        ASSERT_EQ(loadBytes(first, saveBytes(x)), IO_NORMAL);
        const Bytes once = saveBytes(first);
        CXVarCell second(CXTextSpan("second"), false);
        ASSERT_EQ(loadBytes(second, once), IO_NORMAL);
        EXPECT_EQ(saveBytes(second), once);
        EXPECT_EQ(keysOf(second), keysOf(first));
        EXPECT_EQ(second.getElementCount(), uint32_t(elements));
    }
}

TEST_F(VarCell, LongKeysAndLongValues) {
    CXVarCell x(CXTextSpan("x"), false);
    // A length byte holds at most 255 with the terminator, so a key of 300 letters is cut to 254
    // and comes back that short. 70000 does not fit 16 bits; the bit 0x40000000 in the count then
    // says that value lengths take four bytes.
    const std::string longKey(300, 'k');
    const std::string longValue(70000, 'v');
    assign(x, longValue, longKey.c_str());
    const Bytes saved = saveBytes(x);
    const Bytes expected = be32(0x40000001) + Bytes(1, char(255)) + std::string(254, 'k') +
                           Bytes(1, '\0') + be32(70000) + longValue;
    EXPECT_EQ(saved, expected);

    CXVarCell loaded(CXTextSpan("y"), false);
    ASSERT_EQ(loadBytes(loaded, saved), IO_NORMAL);
    EXPECT_EQ(keysOf(loaded), std::string(254, 'k') + "\n");
    EXPECT_EQ(read(loaded, std::string(254, 'k').c_str()), longValue);
}

TEST_F(VarCell, ScrambledRecords) {
    static const char digest[] = "abcdefgh";
    CXVarCell x(CXTextSpan("x"), false);
    assign(x, std::string("v\0w", 3), "key");
    stringScrambleKey = digest;
    // With a scramble key set, the count carries the bit 0x80000000 and the key and value bytes
    // are scrambled. The lengths and the key's terminator stay plain, and scrambling keeps the
    // number of bytes, 3 and 3.
    const Bytes saved = saveBytes(x);
    char *k = scrambleString(CXTextSpan("key"), digest);
    char *v = scrambleString(CXTextSpan("v\0w", 3), digest);
    const Bytes expected = be32(0x80000001) + Bytes(1, char(4)) + Bytes(k, 3) + Bytes(1, '\0') +
                           be16(3) + Bytes(v, 3);
    std::free(k);
    std::free(v);
    EXPECT_EQ(saved, expected);

    CXVarCell back(CXTextSpan("y"), false);
    ASSERT_EQ(loadBytes(back, saved), IO_NORMAL);
    EXPECT_EQ(keysOf(back), "key\n");
    EXPECT_EQ(read(back, "key"), std::string("v\0w", 3));

    // Without a key being set the bytes are taken as they stand.
    stringScrambleKey = nullptr;
    CXVarCell raw(CXTextSpan("z"), false);
    const Bytes plain = be32(0x80000001) + key("k") + be16(2) + "ok";
    ASSERT_EQ(loadBytes(raw, plain), IO_NORMAL);
    EXPECT_EQ(read(raw, "k"), "ok");
}

TEST_F(VarCell, CorruptRecordsFailWithoutTrustingTheirCounts) {
    // keys is what the cell holds afterwards: elements read whole before the data ran out are
    // kept, so "huge count" ends with IO_EOF but still holds a. A key length of 0 is an error and
    // not just an early end, because the terminator alone makes it 1. 0x3FFFFFFF is the largest
    // count that leaves the two flag bits clear.
    struct Case {
        const char *what;
        Bytes bytes;
        StreamStatus status;
        std::string keys;
    } cases[] = {
        {"no header", Bytes("\0\0", 2), IO_EOF, ""},
        {"count beyond the data", be32(5), IO_EOF, ""},
        {"huge count", be32(0x3FFFFFFF) + key("a") + be16(1) + "x", IO_EOF, "a\n"},
        {"key length 0", be32(1) + Bytes(1, '\0') + be16(0), IO_ERROR, ""},
        {"truncated key", be32(1) + Bytes(1, char(9)) + "abc", IO_EOF, ""},
        {"value beyond the data", be32(2) + key("a") + be16(1) + "x" + key("b") + be16(60000) + "yy",
         IO_EOF, "a\n"},
        {"huge wide value", be32(0x40000001) + key("a") + be32(0xFFFFFFF0) + "x", IO_EOF, ""},
        {"duplicate key replaces", be32(2) + key("a") + be16(1) + "1" + key("a") + be16(1) + "2",
         IO_NORMAL, "a\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXVarCell cell(CXTextSpan("x"), false);
        EXPECT_EQ(loadBytes(cell, c.bytes), c.status);
        EXPECT_EQ(keysOf(cell), c.keys);
        // Buckets follow the data, not the count a record claims.
        EXPECT_LE(cell.getBucketCount(), 8u);
    }
    CXVarCell dup(CXTextSpan("x"), false);
    // Index 7 is the duplicate case, so new cases belong after it. The second value replaces the
    // first, and the key is counted once, with its 2 bytes.
    loadBytes(dup, cases[7].bytes);
    EXPECT_EQ(read(dup, "a"), "2");
    EXPECT_EQ(dup.getElementCount(), 1u);
    EXPECT_EQ(dup.getKeyBytes(), 2u);
}

TEST_F(VarCell, BracketedKeysMoveIntoTheirSets) {
    CXVarCell defaults(CXTextSpan(""), false);
    // colors[fg] goes to this set although the case differs. The sets form a chain through next,
    // and splitBracketKeys is called on the default set at its front.
    CXVarCell existing(CXTextSpan("Colors"), true);
    defaults.next = &existing;
    assign(defaults, "red", "colors[fg]");
    assign(defaults, "18", "font[size]");
    assign(defaults, "plain", "width");
    assign(defaults, "odd", "a]b[c");  // no "]" after the "["
    // The part before the bracket names the set and the part inside becomes the key there:
    // font[size] ends up as size in font. A key without that form stays where it is.
    defaults.splitBracketKeys();

    EXPECT_EQ(defaults.getElementCount(), 2u);
    EXPECT_EQ(read(defaults, "width"), "plain");
    EXPECT_EQ(read(defaults, "a]b[c"), "odd");
    EXPECT_EQ(read(existing, "fg"), "red");

    // "font" was missing: made right after the default set.
    CXVarCell *made = defaults.next;
    ASSERT_NE(made, &existing);
    EXPECT_EQ(made->getName().view(), "font");
    EXPECT_EQ(made->next, &existing);
    EXPECT_EQ(read(*made, "size"), "18");
    // existing is a local, so the links are cut before the cells go, and only made, which came
    // from the split, is deleted.
    defaults.next = existing.next = nullptr;
    delete made;

    // A set name reaches to its first NUL, as a saved name reads back: one
    // that starts with a NUL is the default set, never a set without a name
    // (which no record can hold).
    CXVarCell old(CXTextSpan(""), false);
    // The lengths are given because a C string would stop at the first NUL. assign takes such
    // strings for keys, so set is called directly.
    const std::string nulKey("\0x[k]", 6), nulInside("ab\0c[j]", 8);
    CXEvalContext value;
    value.setText(CXTextSpan("v"));
    old.set(value, CXTextSpan(nulKey.data(), uint32_t(nulKey.size())), true, false, false);
    old.set(value, CXTextSpan(nulInside.data(), uint32_t(nulInside.size())), true, false, false);
    old.splitBracketKeys();
    // The NUL ends the set name before it starts, so k lands in the default set and the x is
    // dropped. In the same way the c after the NUL in the other key is dropped, which leaves ab.
    EXPECT_EQ(read(old, "k"), "v");
    ASSERT_NE(old.next, nullptr);
    EXPECT_EQ(old.next->getName().view(), "ab");
    EXPECT_EQ(read(*old.next, "j"), "v");
    EXPECT_EQ(old.next->next, nullptr);
    delete old.next;
    old.next = nullptr;
}

TEST_F(VarCell, EveryChangeInvalidatesTheLineCache) {
    CXVarCell x(CXTextSpan("x"), false);
    assign(x, "a\nb\nc");
    uint32_t index = 0, offset = 0;
    EXPECT_FALSE(x.getLineCache(index, offset));
    x.setLineCache(3, 4);
    ASSERT_TRUE(x.getLineCache(index, offset));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(offset, 4u);

    const std::vector<std::function<void()>> changes = {
        [&] { assign(x, "new"); },
        [&] { assign(x, "more", nullptr, true); },
        [&] { x.setText("t"); },
        [&] { x.setNumber(1); },
        [&] { x.assignText("each"); },
        [&] { x.clear(); },
        [&] {
            CXEvalContext c;
            x.remove(c, false);
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        x.setLineCache(2, 2);
        changes[i]();
        EXPECT_FALSE(x.getLineCache(index, offset)) << i;
    }
}

// --- Sharing a text with parameters

// Every way a value can change, for the table below.
const std::vector<std::pair<const char *, std::function<void(CXVarCell &)>>> &valueChanges() {
    // A change gets the cell as a parameter so that it can be tried on the owner as well as on a
    // borrower. A new way to change a value belongs in this table, or the sharing rules go
    // untested for it.
    static const std::vector<std::pair<const char *, std::function<void(CXVarCell &)>>> changes = {
        {"set", [](CXVarCell &c) { assign(c, "new"); }},
        {"append", [](CXVarCell &c) { assign(c, "+more", nullptr, true); }},
        {"element", [](CXVarCell &c) { assign(c, "e", "k"); }},
        {"setText", [](CXVarCell &c) { c.setText(CXTextSpan("t")); }},
        {"setBorrowedText", [](CXVarCell &c) { c.setBorrowedText(CXTextSpan("script")); }},
        {"setNumber", [](CXVarCell &c) { c.setNumber(7); }},
        {"number by set",
         [](CXVarCell &c) {
             CXEvalContext n;
             n.setNumber(8);
             c.set(n, CXTextSpan(), false, false, false);
         }},
        {"assignText", [](CXVarCell &c) { c.assignText(CXTextSpan("each")); }},
        {"clear", [](CXVarCell &c) { c.clear(); }},
        {"clearScalar", [](CXVarCell &c) { c.clearScalar(); }},
        {"initArray", [](CXVarCell &c) { c.initArray(8); }},
        {"remove",
         [](CXVarCell &c) {
             CXEvalContext none;
             c.remove(none, false);
         }},
    };
    return changes;
}

TEST_F(VarCell, ASharedTextOutlivesEveryChangeOnEitherSide) {
    const std::string text(5000, 'x');
    for (const auto &change : valueChanges()) {
        // Side 0 changes the owner, which must leave both borrowers their text. Side 1 changes the
        // borrower first, which must leave the owner and second alone.
        for (int side = 0; side < 2; ++side) {
            CXVarCell owner(CXTextSpan("owner"), false), first(CXTextSpan("p"), false),
                second(CXTextSpan("q"), false);
            assign(owner, text + "!");
            ASSERT_TRUE(first.shareValueOf(owner));
            // A borrower passed on shares with the owner itself.
            ASSERT_TRUE(second.shareValueOf(first));
            // Equal pointers show that second uses the owner's buffer directly, so first can
            // change without taking the text from it.
            EXPECT_EQ(second.getText().text, owner.getText().text) << change.first;
            CXVarCell &changed = side == 0 ? owner : first;
            CXVarCell &unchanged = side == 0 ? first : owner;
            change.second(changed);
            EXPECT_EQ(read(unchanged), text + "!") << change.first << side;
            EXPECT_EQ(read(second), text + "!") << change.first << side;
            EXPECT_FALSE(first.isBorrowing() && side == 1) << change.first;
            // Later changes of the owner reach no borrower that left.
            assign(owner, "last");
            EXPECT_EQ(read(second), text + "!") << change.first << side;
        }
    }
}

TEST_F(VarCell, BorrowersCopyWhenTheOwnerGoesAway) {
    CXVarCell keeper(CXTextSpan("p"), false);
    {
        // The block ends the owner's life while keeper still borrows. The text has to be kept
        // alive for keeper when the owner is destroyed.
        CXVarCell owner(CXTextSpan("owner"), false);
        assign(owner, "going away");
        ASSERT_TRUE(keeper.shareValueOf(owner));
    }
    EXPECT_FALSE(keeper.isBorrowing());
    EXPECT_EQ(read(keeper), "going away");

    // A borrower that goes away leaves the owner's list.
    CXVarCell owner(CXTextSpan("owner"), false);
    assign(owner, "stays");
    {
        // Here the borrower goes first. If it stayed on the owner's list, the assignment after the
        // block would reach a destroyed cell.
        CXVarCell brief(CXTextSpan("p"), false);
        ASSERT_TRUE(brief.shareValueOf(owner));
    }
    assign(owner, "changed");
    EXPECT_EQ(read(owner), "changed");
}

TEST_F(VarCell, AnOwnerReplacingItsValueHandsTheTextToABorrower) {
    const std::string text(3000, 'y');
    // These replace the value without writing into the old buffer, so the buffer can change hands
    // with no copy. Assigning or appending new text is not in this list.
    const std::pair<const char *, void (*)(CXVarCell &)> replacements[] = {
        {"clear", [](CXVarCell &c) { c.clear(); }},
        {"clearScalar", [](CXVarCell &c) { c.clearScalar(); }},
        {"setNumber", [](CXVarCell &c) { c.setNumber(5); }},
        {"setBorrowedText", [](CXVarCell &c) { c.setBorrowedText(CXTextSpan("lit")); }},
    };
    for (const auto &replace : replacements) {
        CXVarCell owner(CXTextSpan("owner"), false), first(CXTextSpan("p"), false),
            second(CXTextSpan("q"), false);
        assign(first, "a buffer of its own first");
        assign(owner, text);
        ASSERT_TRUE(first.shareValueOf(owner));
        ASSERT_TRUE(second.shareValueOf(owner));
        const char *const shared = owner.getText().text;
        replace.second(owner);
        // One borrower owns the very bytes now and lends them to the other.
        CXVarCell &heir = second.isBorrowing() ? first : second;
        CXVarCell &other = second.isBorrowing() ? second : first;
        EXPECT_FALSE(heir.isBorrowing()) << replace.first;
        EXPECT_TRUE(other.isBorrowing()) << replace.first;
        EXPECT_EQ(heir.getText().text, shared) << replace.first;
        EXPECT_EQ(other.getText().text, shared) << replace.first;
        EXPECT_FALSE(owner.isLending()) << replace.first;
        EXPECT_EQ(read(first), text) << replace.first;
        EXPECT_EQ(read(second), text) << replace.first;
        // The old owner goes on with a buffer of its own.
        assign(owner, "new value");
        EXPECT_EQ(read(owner), "new value") << replace.first;
        EXPECT_EQ(read(first), text) << replace.first;
        // The heir changing still leaves the other its text.
        assign(heir, "heir changed");
        EXPECT_EQ(read(other), text) << replace.first;
    }

    // An owner that goes away hands over the same way.
    CXVarCell keeper(CXTextSpan("p"), false);
    const char *shared = nullptr;
    {
        CXVarCell owner(CXTextSpan("owner"), false);
        assign(owner, text);
        ASSERT_TRUE(keeper.shareValueOf(owner));
        shared = owner.getText().text;
    }
    EXPECT_FALSE(keeper.isBorrowing());
    EXPECT_EQ(keeper.getText().text, shared);
    EXPECT_EQ(read(keeper), text);
}

TEST_F(VarCell, OnlyTextsWithAKnownLifetimeAreShared) {
    CXVarCell cell(CXTextSpan("p"), false), source(CXTextSpan("v"), false);
    // Each refusal leaves cell as it was: a number has no text, a borrowed text belongs to
    // something else, an array has no single text, and a cell cannot borrow from itself.
    assign(cell, "mine");
    source.setNumber(3);
    EXPECT_FALSE(cell.shareValueOf(source));
    source.setBorrowedText(CXTextSpan("script text"));
    EXPECT_FALSE(cell.shareValueOf(source));
    assign(source, "e", "k");
    EXPECT_FALSE(cell.shareValueOf(source));
    EXPECT_FALSE(cell.shareValueOf(cell));
    EXPECT_EQ(read(cell), "mine");

    // Sharing back with a borrower of its own: the borrower owns a copy
    // first, so the two never lend to each other.
    CXVarCell other(CXTextSpan("q"), false);
    assign(cell, "both ways");
    ASSERT_TRUE(other.shareValueOf(cell));
    // cell lends to other at this point. other stops borrowing and becomes the lender, so its
    // later change leaves "both ways" with cell.
    ASSERT_TRUE(cell.shareValueOf(other));
    EXPECT_FALSE(other.isBorrowing());
    assign(other, "other");
    EXPECT_EQ(read(cell), "both ways");
}

// --- References and leaves

TEST_F(VarCell, ReferencesWithKeys) {
    // The kinds of bracket may be mixed, as in [1}. A reference without a bracket is valid, has no
    // key and consumes nothing. In "[1 after" the error is placed at 1, the token before the
    // failing one. "[" logs two entries, the failed expression first and the reference around it
    // second.
    struct Case {
        const char *source;
        int ok;
        bool keyed;
        const char *log;
        const char *rest;  // the token the point reads next
    } cases[] = {
        {"[\"k\"] after", 1, true, "", "after"},
        {"{1} after", 1, true, "", "after"},
        {"[1} after", 1, true, "", "after"},
        {"after", 1, false, "", "after"},
        {"[1 after", 0, false, "417,1,2,after", nullptr},
        {"[", 0, false, "103,1,1\n416,1,1", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        parse.clear();
        CXVarCell cell(CXTextSpan("x"), false);
        CXVarref ref(&cell);
        CXScriptPoint point(nullptr, nullptr, c.source);
        EXPECT_EQ(ref.parseKey(point), c.ok);
        EXPECT_EQ(ref.hasKey(), c.keyed);
        EXPECT_EQ(logText(parse), c.log);
        if (c.rest) {
            TokenClass tc;
            ASSERT_EQ(point.nextToken(tc), PS_NORMAL);
            EXPECT_EQ(point.getToken().view(), c.rest);
        }
    }

    CXVarCell cell(CXTextSpan("x"), false);
    CXVarref keyed(&cell);
    CXScriptPoint point(nullptr, nullptr, "[\"color\"]");
    ASSERT_EQ(keyed.parseKey(point), 1);
    // An element is no variable cell of its own, so a keyed reference gives null here; the one
    // without a key below gives the cell.
    EXPECT_EQ(keyed.getVar(), nullptr);
    CXEvalContext value;
    value.setText("red");
    EXPECT_EQ(keyed.set(value, false), 1);
    EXPECT_EQ(read(cell, "color"), "red");
    CXEvalContext out;
    EXPECT_EQ(keyed.eval(out), 1);
    EXPECT_EQ(textOf(out), "red");
    CXEvalContext gone;
    EXPECT_EQ(keyed.deleteVariable(gone), 1);
    EXPECT_EQ(cell.getElementCount(), 0u);

    CXVarref plain(&cell);
    EXPECT_EQ(plain.getVar(), &cell);
}

// An expression that always fails, as a key.
class Failing : public CXExpression {
public:
    int eval(CXEvalContext &) override { return 0; }
};

TEST_F(VarCell, KeysThatFailAndReferencesWithoutCells) {
    CXVarCell cell(CXTextSpan("x"), false);
    assign(cell, "v", "k");
    CXVarref ref(&cell);
    // Set by hand to find them in the log: each of the three operations reports 568 at 7,3. The
    // failing key stops them before the cell is touched, so its one element stays.
    ref.line = 7;
    ref.column = 3;
    ref.setKeyExpression(new Failing);
    CXEvalContext value;
    value.setText("v");
    EXPECT_EQ(ref.eval(value), 0);
    EXPECT_EQ(ref.set(value, false), 0);
    EXPECT_EQ(ref.deleteVariable(value), 0);
    EXPECT_EQ(logText(exec), "568,7,3\n568,7,3\n568,7,3");
    EXPECT_EQ(cell.getElementCount(), 1u);

    // A handler slot with no running call is reported, not followed.
    CXVarref local(static_cast<CXScriptHandler *>(nullptr), 0, false);
    CXEvalContext c;
    testing::internal::CaptureStderr();
    EXPECT_EQ(local.eval(c), 0);
    EXPECT_EQ(local.set(c, false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CXVarref: ERROR no variable behind a reference\n"
              "CXVarref: ERROR no variable behind a reference\n");
    EXPECT_EQ(local.getVar(), nullptr);
}

TEST_F(VarCell, AssignTextHasNoSideEffects) {
    shown.clear();
    messageBoxPutHook = recordShown;
    CXVarCell msg(CXTextSpan("msg"), false);
    CXVarref ref(&msg);
    std::string item = "item 1";
    // The cell is named msg and the hook is set, but assignText passes the hook by, unlike set. It
    // copies the text, so the change of item afterwards does not show.
    EXPECT_TRUE(ref.assignText(CXTextSpan(item)));
    item = "gone";  // the loop's container goes away
    EXPECT_EQ(read(msg), "item 1");
    EXPECT_TRUE(shown.empty());
}

TEST_F(VarCell, ConstantsAndLiterals) {
    // With a number the constant answers as both kinds, with CX_NO_NUMBER as text only. None of
    // the three nodes is a variable, so getVar gives null.
    CXConstant number(CXTextSpan("12"), 12);
    CXConstant textOnly(CXTextSpan("done"), CX_NO_NUMBER);
    CXLiteral literal(CXTextSpan("hello"));
    struct Case {
        CXExpression *node;
        ValueKind kind;
        const char *text;
    } cases[] = {{&number, VK_BOTH, "12"}, {&textOnly, VK_TEXT, "done"}, {&literal, VK_TEXT, "hello"}};
    for (const Case &c : cases) {
        CXEvalContext ctx;
        EXPECT_EQ(c.node->eval(ctx), 1);
        EXPECT_EQ(ctx.kind, c.kind);
        EXPECT_EQ(textOf(ctx), c.text);
        EXPECT_EQ(c.node->getVar(), nullptr);
    }
}

// --- Globals

TEST_F(VarCell, SpecialAndStartupGlobals) {
    ASSERT_EQ(globalVariables, nullptr);
    createSpecialVariables();
    addGlobalVariable(CXTextSpan("$HOME"), CXTextSpan("/home/u"));
    EXPECT_EQ(resultVariable->getName().view(), "CXresult");
    EXPECT_EQ(dialogDataVariable->getName().view(), "CXdialogdata");
    std::vector<std::string> chain;
    for (CXVarCell *c = globalVariables; c; c = c->next) chain.emplace_back(c->getName().view());
    // New globals go to the front, so the order is the reverse of creation. The result and dialog
    // data variables are not in this chain.
    EXPECT_EQ(chain, (std::vector<std::string>{"$HOME", "each", "msg"}));
    EXPECT_EQ(findGlobalVariable(CXTextSpan("MSG")), messageBoxVariable);
    EXPECT_EQ(read(*findGlobalVariable(CXTextSpan("$home"))), "/home/u");
    EXPECT_EQ(findGlobalVariable(CXTextSpan("nothing")), nullptr);
    CXVarCell *made = findOrCreateGlobalVariable(CXTextSpan("counter"));
    // A missing name makes a new cell at the front. The second call, in another case, finds that
    // cell and makes none.
    EXPECT_EQ(globalVariables, made);
    EXPECT_EQ(findOrCreateGlobalVariable(CXTextSpan("COUNTER")), made);
    deleteGlobalVariables();
    EXPECT_EQ(globalVariables, nullptr);
    EXPECT_EQ(resultVariable, nullptr);
}

}  // namespace
