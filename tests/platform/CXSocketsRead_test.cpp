// When a queued socket read completes and what it takes, with the data
// arriving whole and byte by byte (the terminator search resumes).
#include "CXSocketsRead.h"

#include "CXSockets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Sets just the count and leaves the terminator and word flags at their defaults. A count of 0 is
// a request of its own: it is met by whatever is buffered, not by taking nothing.
CXReadWant bytes(uint64_t count) {
    CXReadWant w;
    w.count = count;
    return w;
}

// The terminator is a std::string, so it can hold a NUL byte. repeat is the number of terminators
// to pass: until("\n", 3) on "1\n2\n3\n4\n" takes 6 bytes, through the third LF.
CXReadWant until(std::string terminator, uint64_t repeat = 1) {
    CXReadWant w;
    w.hasTerminator = true;
    w.terminator = std::move(terminator);
    w.repeat = repeat;
    return w;
}

// A word counts once a blank follows it, and that one blank is taken too: words(2) on "alpha beta
// gamma" takes 11 bytes, but on "a b" it waits, since more letters of the second word may follow.
CXReadWant words(uint64_t repeat) {
    CXReadWant w;
    w.words = true;
    w.repeat = repeat;
    return w;
}

struct Case {
    const char *what;
    CXReadWant want;
    std::string buffered;
    // closed means that no more data will come, which completes a read with what is there. With
    // failed also set the read stays incomplete.
    bool closed, failed;
    bool complete;
    // taken and eof count just for rows where complete is true; waiting rows fill them with "" and
    // false.
    std::string taken;
    bool eof;
};

// Matches do not share bytes: for until("aa", 2), "aaa" holds one match and a spare byte, while
// "aaaa" holds two. Rows with NUL data need the s suffix, because a plain literal would end at the
// NUL.
const Case cases[] = {
    {"count met", bytes(3), "abcdef", false, false, true, "abc", false},
    {"count not yet met", bytes(10), "abc", false, false, false, "", false},
    {"count cut by the end of data", bytes(10), "abc", true, false, true, "abc", true},
    {"count with a failed socket", bytes(10), "abc", true, true, false, "", false},
    {"count 0 takes what is buffered", bytes(0), "abc", false, false, true, "abc", false},
    {"count 0 with nothing buffered waits", bytes(0), "", false, false, false, "", false},
    {"count 0 at the end", bytes(0), "", true, false, true, "", true},
    {"count 0 with data at the end", bytes(0), "ab", true, false, true, "ab", true},
    {"up to LF", until("\n"), "abc\r\nrest", false, false, true, "abc\r\n", false},
    {"terminator not yet seen", until("\n"), "abc", false, false, false, "", false},
    {"terminator never seen, data ended", until("\n"), "abc", true, false, true, "abc", true},
    {"long terminator", until("END"), "xxENxENDyy", false, false, true, "xxENxEND", false},
    {"empty terminator takes everything", until(""), "abc", false, false, true, "abc", false},
    {"end of transmission never matches", until("\4"), "a\4b", false, false, false, "", false},
    {"end of transmission at the end", until("\4"), "a\4b", true, false, true, "a\4b", true},
    {"three lines", until("\n", 3), "1\n2\n3\n4\n", false, false, true, "1\n2\n3\n", false},
    {"three lines, two there", until("\n", 3), "1\n2\n3", false, false, false, "", false},
    {"overlapping terminators count apart", until("aa", 2), "aaa", false, false, false, "", false},
    {"overlapping terminators, enough", until("aa", 2), "aaaa", false, false, true, "aaaa", false},
    {"NUL in data", until("\0"s), "a\0b"s, false, false, true, "a\0"s, false},
    {"two words through the blank after them", words(2), "alpha beta gamma", false, false, true, "alpha beta ",
     false},
    {"words across runs of any blanks", words(2), "  a \t\r\n b\nc", false, false, true, "  a \t\r\n b\n",
     false},
    {"a word not ended yet", words(2), "a b", false, false, false, "", false},
    {"words cut by the end of data", words(3), "a b", true, false, true, "a b", true},
    {"no words wanted", words(0), "abc", false, false, true, "", false},
};

void expectCase(const Case &c, const CXReadCheck &check, const std::string &what) {
    EXPECT_EQ(check.complete, c.complete) << what;
    // A read that still waits has no length or eof to compare.
    if (!check.complete) return;
    EXPECT_EQ(c.buffered.substr(0, check.length), c.taken) << what;
    EXPECT_EQ(check.eof, c.eof) << what;
}

TEST(CXSocketsRead, Whole) {
    for (const Case &c : cases) {
        CXReadWant want = c.want;
        expectCase(c, socketCheckRead(want, CXTextSpan(c.buffered), c.closed, c.failed), c.what);
    }
}

// The same data arriving one byte at a time, checked after each byte: a
// read of whatever is buffered completes with the first byte; every other
// read completes at the same place as with the data whole.
TEST(CXSocketsRead, ByteByByte) {
    for (const Case &c : cases) {
        // One copy serves every step of a case, so search progress kept in the want carries over
        // from check to check. A new copy for each step would search from the start again.
        CXReadWant want = c.want;
        CXReadCheck check;
        // Starts at 0 so that rows with an empty buffer get a check too, and stops at the first
        // completion, so check holds the earliest one.
        for (size_t n = 0; n <= c.buffered.size() && !check.complete; ++n) {
            // The end or failure is reported with the final byte; earlier, it would cut a read
            // such as bytes(10) at "" instead of "abc".
            const bool last = n == c.buffered.size();
            check = socketCheckRead(want, CXTextSpan(c.buffered.data(), uint32_t(n)), last && c.closed,
                                    last && c.failed);
        }
        // words(0) has a count of 0 as well but takes nothing, so word reads must be ruled out
        // first.
        const bool anything =
            !c.want.words && (c.want.hasTerminator ? c.want.terminator.empty() : c.want.count == 0);
        if (anything && !c.buffered.empty()) {
            EXPECT_TRUE(check.complete) << c.what;
            EXPECT_EQ(check.length, 1u) << c.what;
            // Even the row "ab" with closed set ends here without eof: it completes at 1 byte of
            // 2, before closed is passed on.
            EXPECT_FALSE(check.eof) << c.what;
            continue;
        }
        expectCase(c, check, std::string(c.what) + " (byte by byte)");
    }
}

// However a read waits for its terminator or words, it takes no more than
// a script may ask one read for.
TEST(CXSocketsRead, NoReadTakesMoreThanTheLimit) {
    // This data holds no terminator and no blank, so the limit alone can complete these reads.
    const std::string full(size_t(SOCKET_READ_MAX), 'x');
    for (CXReadWant want : {until("\n"), until("\4"), words(1), until("\n", 5)}) {
        // The check one byte below the limit gets its own copy, so its search progress cannot
        // affect the check at the limit.
        CXReadWant shorter = want;
        EXPECT_FALSE(socketCheckRead(shorter, CXTextSpan(full.data(), uint32_t(full.size() - 1)), false, false)
                         .complete);
        const CXReadCheck check = socketCheckRead(want, CXTextSpan(full.data(), uint32_t(full.size())), false, false);
        EXPECT_TRUE(check.complete);
        EXPECT_EQ(check.length, full.size());
        EXPECT_FALSE(check.eof);
    }
}

TEST(CXSocketsRead, LineEnds) {
    struct {
        CXReadWant want;
        std::string in, out;
    } cases[] = {
        {until("\n"), "abc\r\n", "abc\n"},
        {until("\n", 2), "a\r\nb\r\n", "a\nb\n"},
        {until("\n"), "abc\r", "abc\r"},  // a lone CR at the end of data stays
        {until("\r\n"), "abc\r\n", "abc\r\n"},
        {bytes(5), "abc\r\n", "abc\r\n"},
    };
    // CR LF becomes LF when the terminator is exactly LF. A read that names CR LF itself, or goes
    // by count, keeps its bytes as they came.
    for (auto &c : cases) {
        std::string text = c.in;
        socketDeliverLines(c.want, text);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
