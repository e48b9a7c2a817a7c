// The reply reader of the HTTP/1.0 URL client.  Line ends may be CR LF or LF
// alone; the header block ends at an empty line.
#include "CXHttpReply.h"

#include "CXTextConv.h"

#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithNoCase(const char *text, size_t length, const char *prefix) {
    const size_t n = std::strlen(prefix);
    return length >= n && textEqualNoCase(text, prefix, uint32_t(n));
}

// Offset just past the blank line that ends a header block (LF LF or LF CR
// LF), searching from 'from'; 0 when there is none.
size_t findBlankLine(const char *data, size_t size, size_t from) {
    for (size_t i = from; i < size; ++i) {
        if (data[i] != '\n') continue;
        if (i + 1 < size && data[i + 1] == '\n') return i + 2;
        if (i + 2 < size && data[i + 1] == '\r' && data[i + 2] == '\n') return i + 3;
    }
    return 0;
}

// Length of the line at text without its end (LF, or CR LF).
size_t lineLength(const char *text, size_t size) {
    const void *lf = std::memchr(text, '\n', size);
    size_t n = lf ? size_t(static_cast<const char *>(lf) - text) : size;
    if (n > 0 && text[n - 1] == '\r') --n;
    return n;
}

}  // namespace

uint16_t httpParseStatusLine(CXTextSpan line) {
    const char *p = line.text;
    const char *const end = line.text + line.length;
    if (!startsWithNoCase(p, line.length, "http/")) return 0;
    p += 5;
    auto digits = [&]() {
        const char *start = p;
        while (p < end && isDigit(*p)) ++p;
        return p > start;
    };
    if (!digits() || p == end || *p++ != '.' || !digits()) return 0;
    if (end - p < 4 || *p++ != ' ') return 0;
    if (!isDigit(p[0]) || !isDigit(p[1]) || !isDigit(p[2])) return 0;
    if (end - p > 3 && p[3] != ' ') return 0;
    return uint16_t((p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0'));
}

bool httpParseLength(CXTextSpan value, uint64_t &length) {
    const char *p = value.text;
    const char *end = value.text + value.length;
    while (p < end && isBlank(*p)) ++p;
    while (end > p && isBlank(end[-1])) --end;
    if (p == end) return false;
    uint64_t n = 0;
    for (; p < end; ++p) {
        if (!isDigit(*p)) return false;
        const uint64_t digit = uint64_t(*p - '0');
        if (n > (UINT64_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    length = n;
    return true;
}

// header-block: status-line { header-line } blank-line
// Read once, when the blank line is found: the status and Content-Length.
void CXHttpReply::readHeaderBlock(const char *data, size_t end) {
    size_t n = lineLength(data, end);
    statusCode = httpParseStatusLine(CXTextSpan(data, uint32_t(n)));
    bool seen = false;
    bool valid = true;
    uint64_t value = 0;
    for (size_t at = n; at < end;) {
        const void *lf = std::memchr(data + at, '\n', end - at);
        if (!lf) break;
        at = size_t(static_cast<const char *>(lf) - data) + 1;
        const char *line = data + at;
        n = lineLength(line, end - at);
        if (!startsWithNoCase(line, n, "content-length:")) continue;
        uint64_t one = 0;
        const size_t skip = std::strlen("content-length:");
        if (!httpParseLength(CXTextSpan(line + skip, uint32_t(n - skip)), one) ||
            (seen && one != value))
            valid = false;
        seen = true;
        value = one;
    }
    hasLength = seen && valid;
    length = hasLength ? value : 0;
}

void CXHttpReply::scan(const char *data, size_t size) {
    if (!prefixChecked) {
        if (size < 4) return;
        prefixChecked = true;
        isHttp = std::memcmp(data, "HTTP", 4) == 0;
    }
    if (!isHttp || headerEnd != 0 || size <= scanned) return;
    // A blank line may straddle the previous end: look back two bytes.
    const size_t from = scanned > 2 ? scanned - 2 : 0;
    scanned = size;
    const size_t end = findBlankLine(data, size, from);
    if (end == 0) return;
    headerEnd = end;
    readHeaderBlock(data, end);
}

CXTextSpan CXHttpReply::body(const char *data, size_t size) const {
    if (!isHttp) return CXTextSpan(data, uint32_t(size));
    if (headerEnd == 0) {
        // No blank line (yet): headers cut short give nothing, anything else
        // is taken as it came.
        if (size > 0 && data[size - 1] == '\n') return CXTextSpan(data + size, 0);
        return CXTextSpan(data, uint32_t(size));
    }
    size_t n = size - headerEnd;
    if (hasLength && length < n) n = size_t(length);
    return CXTextSpan(data + headerEnd, uint32_t(n));
}
