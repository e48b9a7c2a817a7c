// The reply reader of the URL client over crafted replies, each fed whole
// and in pieces of every small size, as reads would deliver it.
#include "CXHttpReply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Expected {
    bool headersDone;
    uint16_t status;
    bool lengthKnown;
    uint64_t length;
    std::string body;
    bool complete;
};

struct Case {
    const char *what;
    std::string reply;
    Expected want;
};

// Feeds reply in pieces of the given size into one growing buffer, as the
// client's reads do, and checks the reader at the end.
void feed(const Case &c, size_t piece) {
    CXHttpReply reader;
    std::string data;
    for (size_t at = 0; at < c.reply.size(); at += piece) {
        data.append(c.reply, at, piece);
        data.reserve(data.size() * 2);  // the block may move between reads
        reader.scan(data.data(), data.size());
    }
    SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
    EXPECT_EQ(reader.headersDone(), c.want.headersDone);
    EXPECT_EQ(reader.status(), c.want.status);
    EXPECT_EQ(reader.lengthKnown(), c.want.lengthKnown);
    EXPECT_EQ(reader.contentLength(), c.want.length);
    const CXTextSpan body = reader.body(data.data(), data.size());
    EXPECT_EQ(std::string(body.text, body.length), c.want.body);
    EXPECT_EQ(reader.complete(data.size()), c.want.complete);
}

const std::string big = std::string(300, 'x');

const Case cases[] = {
    {"no Content-Length: until the close", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nhello",
     {true, 200, false, 0, "hello", false}},
    {"Content-Length reached", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello",
     {true, 200, true, 5, "hello", true}},
    {"Content-Length not yet reached", "HTTP/1.1 404 Not Found\r\ncontent-length: 10\r\n\r\nhello",
     {true, 404, true, 10, "hello", false}},
    {"bytes beyond the length are not body", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhello",
     {true, 200, true, 2, "he", true}},
    {"LF-only line ends", "HTTP/1.0 200 OK\nContent-Length:3\n\nabcdef",
     {true, 200, true, 3, "abc", true}},
    {"mixed line ends", "HTTP/1.0 301 Moved\r\nA: b\n\r\nbody", {true, 301, false, 0, "body", false}},
    {"huge Content-Length is only a number", "HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551615\r\n\r\nab",
     {true, 200, true, 18446744073709551615ull, "ab", false}},
    {"overflowing Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\nab",
     {true, 200, false, 0, "ab", false}},
    {"negative Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nab",
     {true, 200, false, 0, "ab", false}},
    {"malformed Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\nab",
     {true, 200, false, 0, "ab", false}},
    {"empty Content-Length", "HTTP/1.0 200 OK\r\nContent-Length:  \r\n\r\nab",
     {true, 200, false, 0, "ab", false}},
    {"contradicting Content-Lengths", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
     {true, 200, false, 0, "ab", false}},
    {"agreeing Content-Lengths", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-length: 2\r\n\r\nab",
     {true, 200, true, 2, "ab", true}},
    {"Content-Length zero", "HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n",
     {true, 204, true, 0, "", true}},
    {"Content-Length in the body is body", "HTTP/1.0 200 OK\r\n\r\nContent-Length: 3\r\n\r\n",
     {true, 200, false, 0, "Content-Length: 3\r\n\r\n", false}},
    {"Content-Length only at a line start", "HTTP/1.0 200 OK\r\nX-Content-Length: 3\r\n\r\nabcd",
     {true, 200, false, 0, "abcd", false}},
    {"no HTTP prefix: all body", "hello\r\n\r\nworld", {false, 0, false, 0, "hello\r\n\r\nworld", false}},
    {"shorter than the prefix", "HT", {false, 0, false, 0, "HT", false}},
    {"empty reply", "", {false, 0, false, 0, "", false}},
    {"headers cut after a line end", "HTTP/1.0 200 OK\r\nServer: x\r\n", {false, 0, false, 0, "", false}},
    {"headers cut inside a line", "HTTP/1.0 200 OK\r\nServ", {false, 0, false, 0, "HTTP/1.0 200 OK\r\nServ", false}},
    {"malformed status line", "HTTP/x 2000\r\n\r\nb", {true, 0, false, 0, "b", false}},
    {"status line without reason", "HTTP/1.0 500\r\n\r\nb", {true, 500, false, 0, "b", false}},
    {"NUL bytes in headers and body", "HTTP/1.0 200 OK\r\nX: \0\r\nContent-Length: 3\r\n\r\n\0a\0"s,
     {true, 200, true, 3, "\0a\0"s, true}},
    {"long body", "HTTP/1.0 200 OK\r\nContent-Length: 300\r\n\r\n" + big, {true, 200, true, 300, big, true}},
};

TEST(CXHttpReply, CraftedRepliesInPieces) {
    for (const Case &c : cases)
        for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(1) << 20}) feed(c, piece);
}

TEST(CXHttpReply, StatusLines) {
    struct {
        const char *line;
        uint16_t code;
    } lines[] = {
        {"HTTP/1.0 200 OK", 200}, {"HTTP/1.1 404 Not Found", 404}, {"http/1.0 302", 302},
        {"HTTP/10.25 599 x", 599}, {"HTTP/1.0  200 OK", 0},       {"HTTP/1 200 OK", 0},
        {"HTTP/1.0 20 OK", 0},    {"HTTP/1.0 2000", 0},            {"HTTP/.0 200", 0},
        {"ICY 200 OK", 0},        {"", 0},
    };
    for (auto &l : lines) EXPECT_EQ(httpParseStatusLine(l.line), l.code) << l.line;
}

}  // namespace
