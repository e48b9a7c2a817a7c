// Base64 and URL coding, including hostile input to the decoders, and path
// clean-up.
#include "CXTextCoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The byte at index i has the value i; the round-trip tests rely on that order.
std::string allBytes() {
    std::string s;
    // The counter is an int because a byte-sized one would wrap before reaching 256 and the loop
    // would not end.
    for (int b = 0; b < 256; ++b) s += char(b);
    return s;
}

std::string b64(const std::string &text) {
    std::string out;
    base64Encode(CXTextSpan(text), out);
    return out;
}

TEST(CXTextCoding, Base64Encode) {
    // The lengths cover all three remainders modulo 3, hence two, one or no '='. Without its s
    // suffix the last text would end at its leading NUL.
    struct {
        std::string text, coded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},
        {"\0\xff\x80"s, "AP+A"},
    };
    for (auto &c : cases) EXPECT_EQ(b64(c.text), c.coded) << c.text;
}

// Three bytes make four characters, and a LF follows each full run of 72, that is 54 bytes. So 110
// bytes make 37 groups, 148 characters, plus 2 LFs: 150.
TEST(CXTextCoding, Base64LineBreaks) {
    struct {
        size_t bytes;
        size_t lineFeeds;
        size_t length;
    } cases[] = {
        {51, 0, 68},
        {52, 1, 73},        // the 18th group padded, then a LF
        {54, 1, 73},        // exactly 72 characters, then a LF
        {55, 1, 77},        // 72, LF, 4 more
        {108, 2, 146},
        {110, 2, 150},
    };
    for (auto &c : cases) {
        std::string coded = b64(std::string(c.bytes, 'x'));
        EXPECT_EQ(coded.size(), c.length) << c.bytes;
        size_t at = 0, feeds = 0;
        while ((at = coded.find('\n', at)) != std::string::npos) {
            // A full line with its LF is 73 characters, so LFs belong at indexes 72, 145 and so
            // on.
            EXPECT_EQ((at + 1) % 73, 0u) << c.bytes << " LF at " << at;
            ++feeds;
            ++at;
        }
        EXPECT_EQ(feeds, c.lineFeeds) << c.bytes;
    }
}

TEST(CXTextCoding, Base64RoundTrips) {
    std::string bytes = allBytes();
    // Steps of 1 up to 70 cover the padding forms and the first line break; six steps of 31 then
    // land exactly on 256.
    for (size_t n = 0; n <= bytes.size(); n += (n < 70 ? 1 : 31)) {
        std::string text = bytes.substr(256 - n);
        std::string back;
        base64Decode(CXTextSpan(b64(text)), back);
        EXPECT_EQ(back, text) << n;
    }
}

// Characters outside the alphabet are skipped, NUL included, and bits short of a full byte are
// dropped: YQ holds 12 bits, giving 'a' and 4 left over.
TEST(CXTextCoding, Base64DecodeHostileInput) {
    struct {
        std::string coded, text;
    } cases[] = {
        {"YW\nJj", "abc"},
        {"YWJj\n", "abc"},
        {"Y W\tJ\r\nj", "abc"},
        {"YQ", "a"},   // missing padding
        {"YWI", "ab"},
        {"Y", ""},     // six bits make no byte
        {"!!!!", ""},
        {"YQ==YWJj", "a"},  // '=' ends the decoding
        {"Y=WJj", ""},
        {"=", ""},
        {"\xff\x80YW\0Jj\xfe"s, "abc"},
        {"", ""},
    };
    for (auto &c : cases) {
        std::string text = c.coded;
        base64Decode(text);
        EXPECT_EQ(text, c.text) << c.coded;
    }
}

TEST(CXTextCoding, EncodersAcceptTheirOwnBuffer) {
    // The span points into s, which is also the output. The result has 4 characters against 3, so
    // unread input must survive the writing.
    std::string s = "abc";
    base64Encode(CXTextSpan(s), s);
    EXPECT_EQ(s, "YWJj");
    s = "a b";
    urlEncode(CXTextSpan(s), s);
    EXPECT_EQ(s, "a+b");
}

TEST(CXTextCoding, UrlEncode) {
    struct {
        std::string text, coded;
    } cases[] = {
        {"a b\n", "a+b%0D%0A"},
        {"AZaz09*-.@_", "AZaz09*-.@_"},
        {"\r", "%0D"},
        {"\0"s, "%00"},
        {"~/?&=%+", "%7E%2F%3F%26%3D%25%2B"},
        {"\xc3\xa9\xff", "%C3%A9%FF"},
        {"", ""},
    };
    for (auto &c : cases) {
        std::string out = "old";
        urlEncode(CXTextSpan(c.text), out);
        EXPECT_EQ(out, c.coded) << c.text;
    }
}

// A malformed escape of full length is still consumed: in %%41 the second '%' counts as 0 and the
// 4 gives byte 4, leaving the 1 as plain text.
TEST(CXTextCoding, UrlDecode) {
    struct {
        std::string coded, text;
    } cases[] = {
        {"a+b%0D%0A", "a b\n"},
        {"%41%62", "Ab"},
        {"%4a%4A", "JJ"},
        {"%zz", "\0"s},     // not hexadecimal: counts as 0
        {"%g1", "\x01"},
        {"%4", "%4"},       // truncated escapes stay as they are
        {"%", "%"},
        {"abc%", "abc%"},
        {"ab%4", "ab%4"},
        {"a%0Db", "ab"},    // a decoded CR is dropped
        {"\r\n", "\n"},
        {"\r", "\n"},
        {"\r\r\n", "\n\n"},
        {"\n", "\n"},
        {"%%41", "\x04" "1"},
        {"", ""},
    };
    for (auto &c : cases) {
        std::string text = c.coded;
        urlDecode(text);
        EXPECT_EQ(text, c.text) << c.coded;
    }
}

TEST(CXTextCoding, UrlRoundTripsEveryByteButCR) {
    std::string bytes = allBytes();
    // The decoder drops a decoded CR, so byte 13 could not come back. Byte 10 stays in, as %0D%0A
    // turns into a LF again.
    bytes.erase(13, 1);
    std::string coded, back;
    urlEncode(CXTextSpan(bytes), coded);
    urlDecode(CXTextSpan(coded), back);
    EXPECT_EQ(back, bytes);
}

// A .. removes the component before it and stops at the root; in a relative path with nothing left
// to remove it is kept.
TEST(CXTextCoding, PathNormalize) {
    struct {
        std::string path, normal;
    } cases[] = {
        {"/a/b/../c/./d", "/a/c/d"},
        {"/a/./b", "/a/b"},
        {"/a/.", "/a/"},
        {"/a/b/..", "/a/"},
        {"/..", "/"},
        {"/../b", "/b"},
        {"/a/../../b", "/b"},
        {"/", "/"},
        {"/a/b/", "/a/b/"},
        {"/a//b/../c", "/a//c"},
        {"/a/.../b", "/a/.../b"},  // only . and .. are special
        {"/a/..b/c", "/a/..b/c"},
        {"a/../b", "b"},           // relative paths stay relative
        {"../b", "../b"},
        {"../../a/..", "../../"},
        {"a/b/../../..", "../"},
        {"./a", "a"},
        {"a/..", "."},
        {".", "."},
        {"", ""},
    };
    for (auto &c : cases) {
        std::string p = c.path;
        pathNormalize(p);
        EXPECT_EQ(p, c.normal) << c.path;
    }
}

TEST(CXTextCoding, PathFromBackslashes) {
    std::string p = "C:\\dir\\file.txt";
    pathFromBackslashes(p);
    EXPECT_EQ(p, "C:/dir/file.txt");
}

}  // namespace
