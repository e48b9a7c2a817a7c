// The format function: the walk over the format text, its escapes, and its
// directives, each formatted by the C library's snprintf (or, for texts,
// padded here, so that texts holding zero bytes come through whole).
#include "CXFormat.h"

#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t FORMAT_PARSE_ERROR = 124;
constexpr uint16_t FORMAT_ERROR = 196;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The byte a simple escape letter stands for, or -1.
int simpleEscape(char c) {
    switch (c) {
    case '"': case '\'': case '?': case '\\': return c;
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return -1;
    }
}

// The escape whose backslash came just before f[i]: appends its byte and
// returns the index after it.  Unknown escapes and a backslash at the end
// give a zero byte; "\x" without a hexadecimal digit consumes only the x.
uint32_t appendEscape(const char *f, uint32_t n, uint32_t i, std::string &out) {
    if (i == n) {
        out.push_back('\0');
        return n;
    }
    const char c = f[i];
    const int simple = simpleEscape(c);
    if (simple >= 0) {
        out.push_back(char(simple));
        return i + 1;
    }
    uint8_t value = 0;
    uint32_t j = i + 1;
    if (c == 'x') {
        while (j < n && hexValue(f[j]) >= 0) value = uint8_t(value * 16 + hexValue(f[j++]));
    } else if (isDigit(c)) {
        // Every decimal digit counts, each taken as an octal one.
        j = i;
        while (j < n && isDigit(f[j])) value = uint8_t(value * 8 + (f[j++] - '0'));
    }
    out.push_back(char(value));
    return j;
}

// One directive after its "%".
struct Directive {
    bool flags[5] = {};        // "-", "#", "0", " ", "+"
    int32_t width = 0;         // 0: none
    int32_t precision = -1;    // -1: none
    bool halfWord = false;     // "h": integers print 16 bits
    char conversion = 0;
};

const char FLAG_CHARS[] = "-#0 +";
constexpr int LEFT_FLAG = 0;

// The values still to be used, the context they are evaluated into, and the
// function's position for the errors of their conversion.
struct FormatValues {
    CXArgNode *next;
    CXEvalContext &context;
    uint16_t line;
    uint16_t column;
};

// The next value into the context, the chain advanced; false when none is
// left or it does not evaluate.
bool nextValue(FormatValues &values) {
    if (!values.next) return false;
    CXArgNode *node = values.next;
    values.next = node->getNext();
    return node->eval(values.context) != 0;
}

// Error 569 with the value's text.
void logNotANumber(const FormatValues &values) {
    const CXEvalContext &context = values.context;
    const bool hasText = context.kind == VK_TEXT || context.kind == VK_BOTH;
    execFailed(569, values.line, values.column, hasText ? context.text : CXTextSpan());
}

// The value as a number; a value that is no number logs 569.
bool valueNumber(FormatValues &values, double &x) {
    CXEvalContext &context = values.context;
    if (context.kind != VK_ARRAY && context.textToNumber()) {
        x = context.number;
        return true;
    }
    logNotANumber(values);
    return false;
}

// The next value rounded half away from zero into [low, high]; NaN is no
// integer (569).
bool nextInteger(FormatValues &values, double low, double high, double &x) {
    if (!nextValue(values) || !valueNumber(values, x)) return false;
    if (std::isnan(x)) {
        logNotANumber(values);
        return false;
    }
    x = std::round(x);
    if (x < low) x = low;
    if (x > high) x = high;
    return true;
}

bool nextInt32(FormatValues &values, int32_t &out) {
    double x;
    if (!nextInteger(values, INT32_MIN, INT32_MAX, x)) return false;
    out = int32_t(x);
    return true;
}

// Decimal digits at f[i], advancing i; false when the number passes the
// field limit.
bool readField(const char *f, uint32_t n, uint32_t &i, int32_t &out) {
    uint32_t value = 0;
    while (i < n && isDigit(f[i])) {
        value = value * 10 + uint32_t(f[i++] - '0');
        if (value > FORMAT_MAX_FIELD) return false;
    }
    out = int32_t(value);
    return true;
}

// flags, width, precision and length letter of the directive at f[i]; the
// values of "*" come from the chain.
bool readDirective(const char *f, uint32_t n, uint32_t &i, FormatValues &values, Directive &d) {
    for (const char *flag; i < n && f[i] && (flag = std::strchr(FLAG_CHARS, f[i])); ++i)
        d.flags[flag - FLAG_CHARS] = true;
    if (i < n && f[i] == '*') {
        ++i;
        int32_t w;
        if (!nextInt32(values, w)) return false;
        const int64_t magnitude = w < 0 ? -int64_t(w) : int64_t(w);
        if (w < 0) d.flags[LEFT_FLAG] = true;
        if (magnitude > FORMAT_MAX_FIELD) return false;
        d.width = int32_t(magnitude);
    } else if (!readField(f, n, i, d.width)) {
        return false;
    }
    if (i < n && f[i] == '.') {
        ++i;
        if (i < n && f[i] == '*') {
            ++i;
            double x;
            if (!nextInteger(values, 0, UINT32_MAX, x) || x > FORMAT_MAX_FIELD)
                return false;
            d.precision = int32_t(x);
        } else if (!readField(f, n, i, d.precision)) {
            return false;
        }
    }
    if (i < n && (f[i] == 'l' || f[i] == 'h')) d.halfWord = f[i++] == 'h';
    if (i >= n) return false;
    d.conversion = f[i++];
    return true;
}

// "%", the flags, "*.*" and the conversion letter: the width and precision
// always go as arguments (width 0 and a negative precision mean none).
void buildSpec(const Directive &d, char conversion, char (&spec)[16]) {
    uint32_t p = 0;
    spec[p++] = '%';
    for (int k = 0; k < 5; ++k)
        if (d.flags[k]) spec[p++] = FLAG_CHARS[k];
    spec[p++] = '*';
    spec[p++] = '.';
    spec[p++] = '*';
    spec[p++] = conversion;
    spec[p] = '\0';
}

template <class T>
bool appendPrintf(std::string &out, const char *spec, int32_t width, int32_t precision, T value) {
    char small[256];
    const int n = std::snprintf(small, sizeof small, spec, int(width), int(precision), value);
    if (n < 0) return false;
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return true;
    }
    const size_t at = out.size();
    out.resize(at + size_t(n) + 1);
    std::snprintf(&out[at], size_t(n) + 1, spec, int(width), int(precision), value);
    out.resize(at + size_t(n));
    return true;
}

// %s: the whole text (cut to the precision when one is given), padded with
// blanks to the width.
void appendText(std::string &out, const Directive &d, CXTextSpan text) {
    uint32_t length = text.length;
    if (d.precision >= 0 && uint32_t(d.precision) < length) length = uint32_t(d.precision);
    const uint32_t pad = uint32_t(d.width) > length ? uint32_t(d.width) - length : 0;
    if (!d.flags[LEFT_FLAG]) out.append(pad, ' ');
    out.append(text.text, length);
    if (d.flags[LEFT_FLAG]) out.append(pad, ' ');
}

// Formats one value by the directive's conversion.
bool appendConversion(std::string &out, const Directive &d, FormatValues &values) {
    char spec[16];
    const char c = d.conversion;
    switch (c) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': {
        int32_t v;
        if (!nextInt32(values, v)) return false;
        if (c == 'd' || c == 'i') {
            buildSpec(d, 'd', spec);
            return appendPrintf(out, spec, d.width, d.precision, d.halfWord ? int(int16_t(v)) : int(v));
        }
        buildSpec(d, c, spec);
        const uint32_t u = d.halfWord ? uint32_t(uint16_t(v)) : uint32_t(v);
        return appendPrintf(out, spec, d.width, d.precision, unsigned(u));
    }
    case 'c': {
        int32_t v;
        if (!nextInt32(values, v)) return false;
        buildSpec(d, 'c', spec);
        return appendPrintf(out, spec, d.width, -1, int(uint8_t(v)));
    }
    case 'e': case 'E': case 'f': case 'g': case 'G': {
        double x;
        if (!nextValue(values) || !valueNumber(values, x)) return false;
        buildSpec(d, c, spec);
        return appendPrintf(out, spec, d.width, d.precision, x);
    }
    case 's':
        if (!nextValue(values)) return false;
        if (values.context.kind == VK_ARRAY)
            values.context.clear();
        else
            values.context.ensureText();
        appendText(out, d, values.context.text);
        return true;
    default:
        return false;
    }
}

// The largest result a context holds.
constexpr size_t FORMAT_MAX_RESULT = UINT32_MAX - 256;

// Appends the text of format (read up to its first zero byte) to out, with
// the directives' values from values.  False on any failure of a directive
// or when the result grows beyond what a value holds.
bool formatText(CXTextSpan format, FormatValues &values, std::string &out) {
    const void *nul = std::memchr(format.text, '\0', format.length);
    const uint32_t n =
        nul ? uint32_t(static_cast<const char *>(nul) - format.text) : format.length;
    const char *f = format.text;
    uint32_t i = 0;
    while (i < n) {
        uint32_t run = i;
        while (run < n && f[run] != '%' && f[run] != '\\') ++run;
        out.append(f + i, run - i);
        i = run;
        if (i == n) break;
        if (f[i++] == '\\') {
            i = appendEscape(f, n, i, out);
            continue;
        }
        if (i < n && f[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        Directive d;
        if (!readDirective(f, n, i, values, d) || !appendConversion(out, d, values) ||
            out.size() > FORMAT_MAX_RESULT)
            return false;
    }
    return true;
}

}  // namespace

CXFormat::~CXFormat() { CXArgNode::deleteChain(arguments); }

// format ::= "(" text { "," value } ")"
int CXFormat::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    const bool escapes = point.escapes;
    point.escapes = true;
    const int parsed = parseArgumentList(point, arguments);
    point.escapes = escapes;
    if (parsed && arguments) return 1;
    return parseFailedAt(FORMAT_PARSE_ERROR, line, column);
}

int CXFormat::eval(CXEvalContext &context) {
    if (!arguments || !arguments->eval(context)) {
        execError(FORMAT_ERROR);
        return 0;
    }
    if (context.kind == VK_ARRAY)
        context.clear();
    else
        context.ensureText();
    // The values may run handlers that change the variable the format lies in.
    if (!context.copyToBuffer()) {
        execError(FORMAT_ERROR);
        return 0;
    }
    CXEvalContext valueContext(context);
    FormatValues values{arguments->getNext(), valueContext, line, column};
    std::string out;
    if (!formatText(context.text, values, out) ||
        !context.copyText(out.data(), uint32_t(out.size()))) {
        execError(FORMAT_ERROR);
        return 0;
    }
    return 1;
}
