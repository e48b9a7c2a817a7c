// The bytes of the URL client's requests: request line, Host line, headers
// of the script, authorization, body, and the encoding of hostile paths.
#include "CXHttpRequest.h"

#include "CXTextCoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

std::string build(const CXHttpRequestParts &parts) {
    std::string out = "kept|";
    EXPECT_TRUE(httpBuildRequest(parts, out));
    EXPECT_EQ(out.compare(0, 5, "kept|"), 0) << "the builder appends";
    return out.substr(5);
}

CXHttpRequestParts get(const char *host, const char *path) {
    CXHttpRequestParts p;
    p.method = "GET";
    p.host = host;
    p.path = path;
    return p;
}

TEST(CXHttpRequest, ExactBytes) {
    struct Case {
        const char *what;
        CXHttpRequestParts parts;
        std::string bytes;
    };
    CXHttpRequestParts port = get("Example.org", "a/b");
    port.port = 8080;
    CXHttpRequestParts proxy = get("example.org", "x");
    proxy.viaProxy = true;
    CXHttpRequestParts proxyPort = proxy;
    proxyPort.port = 81;
    proxyPort.user = "u:p";
    CXHttpRequestParts headers = get("h", "");
    headers.headers = "Accept: */*\r\nX-A: 1\r\n";
    CXHttpRequestParts ownHost = get("h", "");
    ownHost.headers = "X-A: 1\r\nhOST: other\r\n";
    CXHttpRequestParts unended = get("h", "");
    unended.headers = "X-A: 1";
    CXHttpRequestParts post = get("h", "form");
    post.method = "POST";
    post.body = "a=1&b=2";
    CXHttpRequestParts auth = get("h", "");
    auth.user = "Aladdin:open sesame";
    CXHttpRequestParts nulBody = post;
    nulBody.method = "PUT";
    nulBody.body = CXTextSpan("\0\r\n", 3);

    const Case cases[] = {
        {"plain get", get("example.org", "index.html"),
         "GET /index.html HTTP/1.0\r\nHost: example.org\r\n\r\n"},
        {"empty path", get("example.org", ""), "GET / HTTP/1.0\r\nHost: example.org\r\n\r\n"},
        {"port other than 80, host as written", port,
         "GET /a/b HTTP/1.0\r\nHost: Example.org:8080\r\n\r\n"},
        {"proxy names the whole URL", proxy,
         "GET http://example.org/x HTTP/1.0\r\nHost: example.org\r\n\r\n"},
        {"proxy: no user in the request line", proxyPort,
         "GET http://example.org:81/x HTTP/1.0\r\nHost: example.org:81\r\n"
         "Authorization: Basic dTpw\r\n\r\n"},
        {"script headers after Host", headers,
         "GET / HTTP/1.0\r\nHost: h\r\nAccept: */*\r\nX-A: 1\r\n\r\n"},
        {"a Host line of the script replaces ours", ownHost,
         "GET / HTTP/1.0\r\nX-A: 1\r\nhOST: other\r\n\r\n"},
        {"an unended last header line is ended", unended,
         "GET / HTTP/1.0\r\nHost: h\r\nX-A: 1\r\n\r\n"},
        {"post with body", post,
         "POST /form HTTP/1.0\r\nHost: h\r\nContent-Length: 7\r\n\r\na=1&b=2"},
        {"basic authorization", auth,
         "GET / HTTP/1.0\r\nHost: h\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"},
        {"binary body sent as it is", nulBody,
         "PUT /form HTTP/1.0\r\nHost: h\r\nContent-Length: 3\r\n\r\n\0\r\n"s},
    };
    for (const Case &c : cases) EXPECT_EQ(build(c.parts), c.bytes) << c.what;
}

// Credentials longer than one line of the base64 coder stay on one header
// line and decode back.
TEST(CXHttpRequest, LongCredentialsOnOneLine) {
    const std::string user = "someone.with.a.long.name@example.org:" + std::string(120, 'p');
    CXHttpRequestParts parts = get("h", "");
    parts.user = CXTextSpan(user);
    const std::string out = build(parts);
    const std::string prefix = "Authorization: Basic ";
    const size_t at = out.find(prefix);
    ASSERT_NE(at, std::string::npos);
    const size_t end = out.find("\r\n", at);
    const std::string coded = out.substr(at + prefix.size(), end - at - prefix.size());
    EXPECT_EQ(coded.find('\n'), std::string::npos);
    std::string decoded;
    base64Decode(CXTextSpan(coded), decoded);
    EXPECT_EQ(decoded, user);
    EXPECT_EQ(out.substr(end), "\r\n\r\n");
}

TEST(CXHttpRequest, PathEncoding) {
    struct {
        std::string path, sent;
    } cases[] = {
        {"a b", "a%20b"},
        {"x\r\nHost: evil\r\n", "x%0D%0AHost:%20evil%0D%0A"},
        {"already%20coded/%zz", "already%20coded/%zz"},
        {"\x7f\x80\xff\t"s, "%7F%80%FF%09"},
        {"nul\0here"s, "nul%00here"},
        {"q?a=1&b=~#f", "q?a=1&b=~#f"},
    };
    for (auto &c : cases) {
        std::string out;
        httpEncodePath(CXTextSpan(c.path), out);
        EXPECT_EQ(out, c.sent) << c.path;
    }
    // The request line keeps one line whatever the path holds.
    CXHttpRequestParts parts = get("h", "a\r\nb c");
    const std::string out = build(parts);
    EXPECT_EQ(out.substr(0, out.find("\r\n")), "GET /a%0D%0Ab%20c HTTP/1.0");
}

// A host that could break the request into other lines is refused.
TEST(CXHttpRequest, RefusesUnsafeHosts) {
    const std::string hosts[] = {"", "a b", "a\r\nX: 1", "a\tb", "h\x7f", "h\xc3\xa9", "h\0x"s};
    for (const std::string &host : hosts) {
        CXHttpRequestParts parts = get("", "");
        parts.host = CXTextSpan(host);
        std::string out = "before";
        EXPECT_FALSE(httpBuildRequest(parts, out)) << host;
        EXPECT_EQ(out, "before");
    }
}

TEST(CXHttpRequest, HeadersHaveHost) {
    struct {
        const char *text;
        bool has;
    } cases[] = {
        {"", false},         {"Host: a\r\n", true},          {"X: 1\nHOST:a", true},
        {"X-Host: a\r\n", false}, {"X: 1\r\n Host: a", false}, {"Hostname: a", false},
    };
    for (auto &c : cases) EXPECT_EQ(httpHeadersHaveHost(c.text), c.has) << c.text;
}

}  // namespace
