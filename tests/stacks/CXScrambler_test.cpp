// The keyed and keyless scrambler, its swap passes and the password digest.
#include "CXScrambler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The scrambler's buffers are released with free, so the smart pointer needs this deleter in place
// of delete. Holding them this way also releases them when an ASSERT leaves a test early.
struct Freer {
    void operator()(char *p) const { std::free(p); }
};
using Owned = std::unique_ptr<char, Freer>;

// Texts of every kind of byte, including high bytes and lengths around the
// key size and the swap distances.
std::vector<std::string> sampleTexts() {
    std::vector<std::string> texts = {"", "a", "password", "ninechars", "on mouseUp\n  go next card\nend mouseUp"};
    std::string high;
    // Counting starts at 1 because the samples go out through c_str(), where a zero byte would end
    // the text early.
    for (int i = 1; i < 256; i++) high.push_back(char(i));
    texts.push_back(high);
    std::string longer;
    // The remainder lies in 0 to 254, so the added 1 keeps zero out: i = 0 gives 1, i = 1 gives
    // 38, i = 7 gives 5. As 37 and 255 share no factor, all 255 values occur before the pattern
    // repeats.
    for (int i = 0; i < 3000; i++) longer.push_back(char(1 + (i * 37) % 255));
    texts.push_back(longer);
    return texts;
}

// The third key has bytes above 0x7F, which are negative where char is signed, and the last is
// shorter than the eight characters of the others.
const char *const sampleKeys[] = {"abcdefgh", "zzzzzzzz", "\x01\xFF\x80\x7F\x10\x20\x30\x40", "ab"};

TEST(ScramblerTest, KeyedScramblingIsUndoneExactly) {
    for (const std::string &text : sampleTexts()) {
        for (const char *key : sampleKeys) {
            SCOPED_TRACE(testing::Message() << text.size() << " bytes, key " << testing::PrintToString(key));
            Owned scrambled(scrambleWithKey(text.c_str(), key));
            ASSERT_NE(scrambled, nullptr);
            EXPECT_EQ(scrambled.get()[text.size()], '\0');
            // The empty text cannot differ from itself, and a one-byte text is not required to
            // change either. Lengths are taken from the text, so the comparison would hold even
            // with zeros among the scrambled bytes.
            if (text.size() > 2) {
                EXPECT_NE(std::string(scrambled.get(), text.size()), text);
            }

            // The terminator position is the reader's and stays untouched.
            std::vector<char> buffer(scrambled.get(), scrambled.get() + text.size() + 1);
            // The length given to descrambleWithKey counts the terminator position: nine text
            // bytes are passed as 10. A write to that last position would destroy the mark.
            buffer[text.size()] = '#';
            descrambleWithKey(buffer.data(), key, uint32_t(text.size() + 1));
            EXPECT_EQ(std::string(buffer.data(), text.size()), text);
            EXPECT_EQ(buffer[text.size()], '#');
        }
    }
}

TEST(ScramblerTest, ValuesWithZeroBytesRoundTripOverTheirWholeLength) {
    // The explicit 15 is needed, since construction from the bare literal would stop after the
    // "a". The last of the 15 is itself a zero byte that belongs to the value.
    const std::string value("a\0b\0\0cde\0fghij\0", 15);
    const char *key = "qwertyui";
    Owned scrambled(scrambleString(CXTextSpan(value.data(), uint32_t(value.size())), key));
    ASSERT_NE(scrambled, nullptr);
    std::string back(scrambled.get(), value.size());
    // Here the length is that of the value alone, unlike descrambleWithKey, whose length includes
    // the terminator position.
    descrambleBuffer(&back[0], key, uint32_t(back.size()));
    EXPECT_EQ(back, value);
}

TEST(ScramblerTest, TheKeyMatters) {
    const char *text = "the same text under two keys";
    Owned a(scrambleWithKey(text, "abcdefgh"));
    // The keys differ in their eighth character alone, so a scrambler that ignored the end of the
    // key would fail here.
    Owned b(scrambleWithKey(text, "abcdefgi"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(std::string(a.get(), std::strlen(text)), std::string(b.get(), std::strlen(text)));
    // Descrambling with the wrong key does not give the text back.
    std::string wrong(b.get(), std::strlen(text) + 1);
    descrambleWithKey(&wrong[0], "abcdefgh", uint32_t(wrong.size()));
    // The terminator copied into the string is cut off first; left in, it would make the two
    // unequal by length alone.
    EXPECT_NE(wrong.substr(0, std::strlen(text)), text);
}

TEST(ScramblerTest, EmptyAndDegenerateCallsChangeNothing) {
    Owned empty(scrambleWithKey("", "abcdefgh"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty.get()[0], '\0');
    // There is no terminator here. Length 1 means an empty text plus its terminator position, and
    // length 0 not even that, so the x has to survive both.
    char one[1] = {'x'};
    descrambleWithKey(one, "abcdefgh", 1);
    descrambleWithKey(one, "abcdefgh", 0);
    descrambleWithKey(one, nullptr, 1);
    descrambleBuffer(nullptr, "abcdefgh", 5);
    EXPECT_EQ(one[0], 'x');
    // A null text or key gives null, while an empty text gives an allocated empty string, so a
    // caller can tell the two apart.
    EXPECT_EQ(scrambleWithKey(nullptr, "abcdefgh"), nullptr);
    EXPECT_EQ(scrambleWithKey("x", nullptr), nullptr);
    EXPECT_EQ(scrambleText(nullptr), nullptr);
}

TEST(ScramblerTest, KeylessScramblingKeepsTextPrintable) {
    std::vector<std::string> texts = sampleTexts();
    std::string printable;
    for (int c = 32; c < 127; c++) printable.push_back(char(c));
    texts.push_back(printable);
    for (const std::string &text : texts) {
        SCOPED_TRACE(testing::Message() << text.size() << " bytes");
        Owned scrambled(scrambleText(text.c_str()));
        ASSERT_NE(scrambled, nullptr);
        // The scrambler stops at the first NUL, so the input here is all of it.
        ASSERT_EQ(std::strlen(scrambled.get()), std::strlen(text.c_str()));
        for (size_t i = 0; i < std::strlen(text.c_str()); i++) {
            // Bytes from 128 up would be negative as signed char, and the failure message would
            // show them so.
            unsigned char c = static_cast<unsigned char>(scrambled.get()[i]);
            // Newlines and high bytes have to land in this range too. With 255 possible input
            // values, 95 output values and an unchanged length, different texts must share a
            // result, so no way back is tested.
            EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << i << " is " << int(c);
        }
    }
    Owned a(scrambleText(printable.c_str()));
    EXPECT_NE(std::string(a.get()), printable);
    Owned b(scrambleText(printable.c_str()));
    EXPECT_STREQ(a.get(), b.get());
}

TEST(ScramblerTest, BackwardSwapPassesUndoForwardOnes) {
    // Distances run past the largest length, which covers no distance, a distance equal to the
    // length and one beyond it. At length 0 the data pointer may be null.
    for (uint32_t n = 0; n <= 20; n++) {
        for (uint32_t d = 0; d <= 24; d++) {
            SCOPED_TRACE(testing::Message() << "n " << n << ", d " << d);
            std::vector<uint8_t> original(n);
            for (uint32_t i = 0; i < n; i++) original[i] = uint8_t(i + 1);
            std::vector<uint8_t> bytes = original;
            swapPassForward(bytes.data(), n, d);
            // Any pass that has a pair to swap moves bytes.
            EXPECT_EQ(bytes == original, d == 0 || d >= n);
            swapPassBackward(bytes.data(), n, d);
            EXPECT_EQ(bytes, original);
        }
    }
}

TEST(ScramblerTest, ForwardPassSwapsInAscendingOrder) {
    // With distance 1 each byte is carried along to the end.
    uint8_t bytes[] = {1, 2, 3, 4, 5};
    swapPassForward(bytes, 5, 1);
    // The swaps give 2 1 3 4 5, then 2 3 1 4 5, 2 3 4 1 5 and 2 3 4 5 1. Starting from the far end
    // instead would give 5 1 2 3 4.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{2, 3, 4, 5, 1}));
    swapPassBackward(bytes, 5, 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

bool isDigest(const char *d) {
    if (!d) return false;
    // The loop leaves at the first byte that is no letter, a terminator included, so a shorter
    // string is not read past its end.
    for (int i = 0; i < 8; i++)
        if (d[i] < 'a' || d[i] > 'z') return false;
    return d[8] == '\0';
}

std::string digestOf(const std::string &password, const char *salt) {
    Owned d(passwordDigest(CXTextSpan(password.data(), uint32_t(password.size())), salt));
    // The check accepts null and reports it as a failure without stopping, so the function can
    // still return an empty string.
    EXPECT_TRUE(isDigest(d.get())) << testing::PrintToString(password);
    return d ? std::string(d.get()) : std::string();
}

TEST(DigestTest, EveryPasswordGivesEightLowercaseLetters) {
    const char *salts[] = {"saltsalt", "AbCdEfGhI", "\xFF\xFE\x80\x81\x01\x02\x03\x04\x05", "", nullptr};
    std::vector<std::string> passwords = {"", "a", "ab", "secret", "Secret", "password1"};
    // None of these 256 two-byte passwords equals one of the six above, so the set must end with
    // 262 digests. The first one begins with a zero byte and counts in full, since the span
    // carries its length.
    for (int b = 0; b < 256; b++) passwords.push_back(std::string(1, char(b)) + "x");
    std::set<std::string> seen;
    for (const char *salt : salts) {
        for (const std::string &password : passwords) {
            std::string d = digestOf(password, salt);
            // The pointer comparison picks out the first salt's round; digests made under other
            // salts say nothing about collisions under this one.
            if (salt == salts[0]) seen.insert(d);
        }
    }
    // Distinct passwords give distinct digests under one salt.
    EXPECT_EQ(seen.size(), passwords.size());
    EXPECT_EQ(digestOf("secret", "saltsalt"), digestOf("secret", "saltsalt"));
    // The same bytes in another order are another password.
    EXPECT_NE(digestOf("ab", "saltsalt"), digestOf("ba", "saltsalt"));
    EXPECT_NE(digestOf("secret", "saltsalt"), digestOf("terces", "saltsalt"));
    EXPECT_NE(digestOf("secret", "saltsalt"), digestOf("secret", "saltsalu"));
}

TEST(DigestTest, EvenLengthPasswordsMixTheirTerminator) {
    // Two bytes are an even length, so the zero after them is mixed in and the result matches the
    // three bytes a, b, 0. Length 0 counts as even as well, while the odd "abc" takes no
    // terminator and differs from "abc" with a zero added.
    EXPECT_EQ(digestOf("ab", "saltsalt"), digestOf(std::string("ab\0", 3), "saltsalt"));
    EXPECT_EQ(digestOf("", "saltsalt"), digestOf(std::string("\0", 1), "saltsalt"));
    EXPECT_NE(digestOf("abc", "saltsalt"), digestOf(std::string("abc\0", 4), "saltsalt"));
}

TEST(DigestTest, ShortSaltsAreNotReadPastTheirEnd) {
    // A heap block of exactly the salt's size: the address checker catches
    // any read beyond it.
    std::unique_ptr<char[]> salt(new char[3]);
    std::memcpy(salt.get(), "ab", 3);
    // The length of 9 keeps the letters behind the zero byte. Equal digests then show that nothing
    // after the salt's terminator counts.
    std::string padded("ab\0zzzzzz", 9);
    EXPECT_EQ(digestOf("pw", salt.get()), digestOf("pw", padded.c_str()));
    EXPECT_EQ(digestOf("pw", ""), digestOf("pw", nullptr));
}

TEST(DigestTest, LongPasswordsUseTheirFirst65535Bytes) {
    std::string longer(70000, 'p');
    longer[100] = 'q';
    std::string cut = longer.substr(0, 65535);
    EXPECT_EQ(digestOf(longer, "saltsalt"), digestOf(cut, "saltsalt"));
    // 65533 is odd like 65535, so the terminator rule for even lengths plays no part and the
    // difference comes from the last two bytes.
    EXPECT_NE(digestOf(cut, "saltsalt"), digestOf(longer.substr(0, 65533), "saltsalt"));
}

TEST(DigestTest, DigestsWorkAsKeys) {
    Owned key(passwordDigest(CXTextSpan("hunter2"), "saltsalt"));
    ASSERT_NE(key, nullptr);
    const char *text = "card script";
    Owned scrambled(scrambleWithKey(text, key.get()));
    // The terminator is copied along because the descrambling length counts it and the string
    // comparison below needs it.
    std::string back(scrambled.get(), std::strlen(text) + 1);
    descrambleWithKey(&back[0], key.get(), uint32_t(back.size()));
    EXPECT_STREQ(back.c_str(), text);
}

} // namespace
