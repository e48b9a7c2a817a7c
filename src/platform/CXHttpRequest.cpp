// The request builder of the HTTP/1.0 URL client.
#include "CXHttpRequest.h"

#include "CXTextCoding.h"
#include "CXTextConv.h"

#include <cstring>

namespace {

bool unsafeInLine(unsigned char c) { return c <= ' ' || c >= 127; }

bool startsWithNoCase(const char *text, size_t length, const char *prefix) {
    const size_t n = std::strlen(prefix);
    return length >= n && textEqualNoCase(text, prefix, uint32_t(n));
}

void append(std::string &out, CXTextSpan text) { out.append(text.text, text.length); }

// "Host: " host [":" port] CR LF; the port only when it is not HTTP's own.
void appendHostLine(const CXHttpRequestParts &parts, std::string &out) {
    out += "Host: ";
    append(out, parts.host);
    if (parts.port != 80) out += ':' + std::to_string(parts.port);
    out += "\r\n";
}

// The base64 coder breaks its output into lines; a header value must stay on
// one line, so the breaks are dropped.
void appendAuthorization(CXTextSpan user, std::string &out) {
    std::string coded;
    base64Encode(user, coded);
    out += "Authorization: Basic ";
    for (char c : coded)
        if (c != '\n') out += c;
    out += "\r\n";
}

// request-target: "/" path, or through a proxy "http://" host [":" port] "/"
// path, which leaves out the user and password the URL may carry.
void appendTarget(const CXHttpRequestParts &parts, std::string &out) {
    if (parts.viaProxy) {
        out += "http://";
        append(out, parts.host);
        if (parts.port != 80) out += ':' + std::to_string(parts.port);
    }
    out += '/';
    httpEncodePath(parts.path, out);
}

}  // namespace

void httpEncodePath(CXTextSpan path, std::string &out) {
    static const char hex[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < path.length; ++i) {
        const unsigned char c = static_cast<unsigned char>(path.text[i]);
        if (!unsafeInLine(c)) {
            out += char(c);
            continue;
        }
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
}

bool httpHeadersHaveHost(CXTextSpan text) {
    const char *p = text.text;
    const char *const end = text.text + text.length;
    while (p < end) {
        if (startsWithNoCase(p, size_t(end - p), "host:")) return true;
        const void *lf = std::memchr(p, '\n', size_t(end - p));
        if (!lf) break;
        p = static_cast<const char *>(lf) + 1;
    }
    return false;
}

bool httpBuildRequest(const CXHttpRequestParts &parts, std::string &out) {
    if (parts.host.empty()) return false;
    for (uint32_t i = 0; i < parts.host.length; ++i)
        if (unsafeInLine(static_cast<unsigned char>(parts.host.text[i]))) return false;

    out.reserve(out.size() + 64 + parts.host.length * 2 + parts.path.length * 3 +
                parts.headers.length + parts.user.length * 2 + parts.body.length);
    append(out, parts.method);
    out += ' ';
    appendTarget(parts, out);
    out += " HTTP/1.0\r\n";
    if (!httpHeadersHaveHost(parts.headers)) appendHostLine(parts, out);
    if (!parts.headers.empty()) {
        append(out, parts.headers);
        // A last line without its end would run into the next line.
        if (parts.headers.text[parts.headers.length - 1] != '\n') out += "\r\n";
    }
    if (!parts.user.empty()) appendAuthorization(parts.user, out);
    if (!parts.body.empty()) out += "Content-Length: " + std::to_string(parts.body.length) + "\r\n";
    out += "\r\n";
    append(out, parts.body);
    return true;
}
