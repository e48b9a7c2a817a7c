// The evaluation context: value storage and its buffer rules, the number
// conversions with their error reports, text building and URL splitting.
#include "CXEvalContext.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXMemory.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct LowerTable {
    uint8_t map[256];
    LowerTable() {
        // The loop index runs over 0 to 255, the values tolower accepts besides EOF, so no signed
        // char ever reaches it.
        for (int i = 0; i < 256; ++i) map[i] = uint8_t(std::tolower(i));
    }
};

// Buffer sizes: (needed + 256) rounded down to a multiple of 256, so a
// buffer keeps between 1 and 256 spare bytes.  0 when that overflows.
uint32_t roundedSize(uint64_t needed) {
    // The sum is made in 64 bits, so it can't wrap for a 32-bit length. 0 gives 256, 255 gives
    // 256, 256 gives 512 and 300 gives 512.
    uint64_t size = (needed + 256) & ~uint64_t(255);
    return size > UINT32_MAX ? 0 : uint32_t(size);
}

// Compares addresses as integers because ordering pointers into unrelated blocks is unspecified.
// The range is half-open: a pointer just past the last byte counts as outside, and so does
// everything when there is no buffer.
bool inside(const char *p, const char *start, uint32_t size) {
    if (!start) return false;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t s = reinterpret_cast<uintptr_t>(start);
    return a >= s && a < s + size;
}

// Digits of an unsigned value into out (at least 10 bytes); the length.
uint32_t writeUnsigned(char *out, uint32_t value) {
    char digits[10];
    uint32_t n = 0;
    // The loop body runs before the test so that 0 still yields one digit. Digits come out lowest
    // first and are reversed below; 4294967295 fills all ten places.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    for (uint32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

// Rounds half away from zero, then clamps into T's range (no undefined
// conversion for any finite value; NaN is refused before).
template <class T>
T roundClamp(double value) {
    // Adding half with the sign of the value and letting the cast cut the fraction rounds away
    // from zero: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and
    // gives 2.
    const double r = value < 0 ? value - 0.5 : value + 0.5;
    // The bounds lie one outside the range because the cast truncates. For int16_t, -32768.5 is
    // above -32769 and still truncates to -32768, while -32769 itself must be clamped. Both bounds
    // are exact in a double for types of up to 32 bits.
    const double low = double(std::numeric_limits<T>::min()) - 1.0;
    const double high = double(std::numeric_limits<T>::max()) + 1.0;
    if (r <= low) return std::numeric_limits<T>::min();
    if (r >= high) return std::numeric_limits<T>::max();
    // Going through int64_t covers the ranges of both int32_t and uint32_t, so one cast serves the
    // signed and unsigned types.
    return T(int64_t(r));
}

// The flag is needed because CD_NUL appends a real NUL byte, which the return value alone couldn't
// tell from having no delimiter. CD_NONE and unknown numbers clear it.
char delimiterByte(uint8_t delimiter, bool &has) {
    has = true;
    switch (delimiter) {
    case CD_SPACE: return ' ';
    case CD_COMMA: return ',';
    case CD_NUL: return '\0';
    case CD_LF: return '\n';
    default: has = false; return '\0';
    }
}

bool startsWith(const char *text, uint32_t n, const char *prefix) {
    size_t length = std::strlen(prefix);
    // The length is tested first so that memcmp doesn't read past a text shorter than the prefix.
    // The match is case-sensitive.
    return n >= length && std::memcmp(text, prefix, length) == 0;
}

}  // namespace

const uint8_t *scriptLowerMap() {
    // Built once, on the first call; a later change of locale doesn't alter the table, so bytes
    // lowercased at different times stay comparable.
    static const LowerTable table;
    return table.map;
}

uint8_t scriptLower(uint8_t byte) { return scriptLowerMap()[byte]; }

char *valueBufferResize(char *block, size_t oldSize, size_t newSize) {
    if (!block) return static_cast<char *>(memAlloc(newSize));
    // A failed realloc leaves the old block valid, which is what lets the fallback below still
    // copy from it.
    if (void *grown = std::realloc(block, newSize)) return static_cast<char *>(grown);
    // realloc has no reserve handling; the allocator's own path frees a
    // reserve and logs the shortage.
    char *fresh = static_cast<char *>(memAlloc(newSize));
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
    memFree(block);
    return fresh;
}

// ---------------------------------------------------------------------------
// Life

void CXEvalContext::freeBuffer() { memFree(buffer); }

void CXEvalContext::copySettings(const CXEvalContext &other) {
    width = other.width;
    maxDecimals = other.maxDecimals;
    minDecimals = other.minDecimals;
    centuryCutoff = other.centuryCutoff;
    convertOctals = other.convertOctals;
    caseSensitive = other.caseSensitive;
    wholeMatches = other.wholeMatches;
    itemDelimiter = other.itemDelimiter;
}

void CXEvalContext::deleteOwnedArray() {
    // The array pointer still holds the deleted address on return, so the caller must overwrite it
    // at once, as releaseArray does.
    delete array;
    ownsArray = false;
}

// ---------------------------------------------------------------------------
// Setting the value


void CXEvalContext::setArray(CXVarCell *variable, bool owned) {
    // This case must come before releaseArray, which would delete an owned variable that is just
    // being set again.
    if (variable == array) {
        // Already referred to: only the ownership may change.
        ownsArray = owned;
    } else {
        releaseArray();
        array = variable;
        ownsArray = owned;
    }
    text = CXTextSpan(buffer ? buffer : "", 0);
    kind = VK_ARRAY;
}

char *CXEvalContext::getBuffer(uint32_t n) {
    if (buffer && n <= bufferSize) return buffer;
    const uint32_t size = roundedSize(n);
    // Must be asked before the buffer is replaced, since the test compares the text with the
    // current block.
    const bool textWasInBuffer = isTextInBuffer();
    // The new block is obtained before the old one is freed, so after a shortage the old buffer is
    // still there for the empty text to point at.
    char *fresh = size ? static_cast<char *>(memAlloc(size)) : nullptr;
    if (!fresh) {
        text = CXTextSpan(buffer ? buffer : "", 0);
        kind = VK_TEXT;
        return nullptr;
    }
    memFree(buffer);
    buffer = fresh;
    bufferSize = size;
    // The old contents are gone; a text that lay there must not dangle.
    if (textWasInBuffer) text = CXTextSpan(buffer, 0);
    return buffer;
}

bool CXEvalContext::copyText(const char *bytes, uint32_t n) {
    if (n == 0) {
        releaseArray();
        text = CXTextSpan(buffer ? buffer : "", 0);
        kind = VK_TEXT;
        return true;
    }
    // A source inside the buffer may overlap the target, for example after substring has moved the
    // start of the text, hence memmove.
    if (buffer && n <= bufferSize) {
        std::memmove(buffer, bytes, n);
    } else {
        const uint32_t size = roundedSize(n);
        char *fresh = size ? static_cast<char *>(memAlloc(size)) : nullptr;
        if (!fresh) {
            clear();
            return false;
        }
        std::memcpy(fresh, bytes, n);  // bytes may lie in the old buffer
        memFree(buffer);
        buffer = fresh;
        bufferSize = size;
    }
    // The array is released only after the bytes are copied, so the source may also lie in the
    // owned variable.
    releaseArray();
    text = CXTextSpan(buffer, n);
    kind = VK_TEXT;
    return true;
}

bool CXEvalContext::copyTextToBuffer() {
    if (isTextInBuffer()) return true;
    // copyText turns the value into kind 1, so the kind is put back afterwards to keep a number
    // that belongs to the text. On failure the value stays the empty text that copyText left.
    const ValueKind keep = kind;
    const double keepNumber = number;
    if (!copyText(text.text, text.length)) return false;
    kind = keep;
    number = keepNumber;
    return true;
}

void CXEvalContext::setInteger(int32_t value) {
    // The longest result is a sign and ten digits, 11 bytes.
    char *out = getBuffer(12);
    releaseArray();
    number = value;
    // getBuffer has already emptied the text, but the number needs no memory, so the value
    // survives as a number only.
    if (!out) {
        kind = VK_NUMBER;
        return;
    }
    uint32_t n = 0;
    uint32_t magnitude = uint32_t(value);
    if (value < 0) {
        out[n++] = '-';
        // Negating in unsigned arithmetic avoids the overflow that -value would have for the
        // smallest integer; -2147483648 gives the magnitude 2147483648.
        magnitude = 0u - magnitude;
    }
    n += writeUnsigned(out + n, magnitude);
    text = CXTextSpan(out, n);
    kind = VK_BOTH;
}

void CXEvalContext::setFormattedNumber(double value, uint16_t w, uint16_t decimals,
                                       uint16_t minimum) {
    const uint32_t capacity = doubleToTextSize(w, decimals);
    char *out = getBuffer(capacity);
    releaseArray();
    number = value;
    if (!out) {
        kind = VK_NUMBER;
        return;
    }
    text = CXTextSpan(out, doubleToTextInto(out, capacity, value, w, decimals, minimum));
    kind = VK_BOTH;
}


// ---------------------------------------------------------------------------
// Reading the value

void CXEvalContext::logNotANumber(uint16_t line, uint16_t column, uint16_t code) {
    // Only kinds 1 and 3 have a text that belongs to the value; for the others the text field may
    // be left over from earlier, so an empty span is reported.
    const CXTextSpan shown = (kind == VK_TEXT || kind == VK_BOTH) ? text : CXTextSpan();
    execFailed(569, line, column, shown);
    execFailed(code, line, column, shown);
}

bool CXEvalContext::realValue(double &value, uint16_t line, uint16_t column, uint16_t code) {
    if (hasNumber() && number != CX_NO_NUMBER) {
        value = number;
        return true;
    }
    // A value that was never set reads as 0 without an error and keeps its kind.
    if (kind == VK_NONE) {
        value = 0.0;
        return true;
    }
    // A successful conversion makes the value kind 3, so the next read takes the number directly.
    // A kind 3 value holding CX_NO_NUMBER isn't parsed again: textToNumber refuses it, and the
    // error is logged.
    if ((kind == VK_TEXT || kind == VK_BOTH) && textToNumber() && hasNumber()) {
        value = number;
        return true;
    }
    logNotANumber(line, column, code);
    value = 0.0;
    return false;
}

// The value rounded half away from zero and clamped to T; NaN is no number.
template <class T>
bool CXEvalContext::getInteger(T &value, uint16_t line, uint16_t column, uint16_t code) {
    double real;
    bool ok = realValue(real, line, column, code);
    // NaN compares false with both bounds in roundClamp and would reach the integer cast, which is
    // undefined for it.
    if (ok && std::isnan(real)) {
        logNotANumber(line, column, code);
        ok = false;
    }
    value = ok ? roundClamp<T>(real) : T(0);
    return ok;
}

bool CXEvalContext::getInt2(int16_t &value, uint16_t line, uint16_t column, uint16_t code) {
    return getInteger(value, line, column, code);
}

bool CXEvalContext::getInt4(int32_t &value, uint16_t line, uint16_t column, uint16_t code) {
    return getInteger(value, line, column, code);
}

bool CXEvalContext::getUint4(uint32_t &value, uint16_t line, uint16_t column, uint16_t code) {
    return getInteger(value, line, column, code);
}

bool CXEvalContext::getBoolean(bool &value, uint16_t line, uint16_t column, uint16_t code) {
    // Makes an unset value the empty text, so it goes through the text test below like any other
    // text.
    if (kind == VK_NONE) clear();
    if ((kind == VK_TEXT || kind == VK_BOTH) && textToBoolean(text, value)) return true;
    value = false;
    if (kind != VK_NUMBER) return execFailed(code, line, column, kind == VK_ARRAY ? CXTextSpan() : text);
    // The number is formatted into a local string rather than the buffer, so reporting the error
    // leaves the value number-only.
    std::string shown;
    doubleToText(shown, number, width, maxDecimals, minDecimals);
    return execFailed(code, line, column, CXTextSpan(shown));
}

bool CXEvalContext::numberToText() {
    if (!hasNumber() || number == CX_NO_NUMBER) return false;
    setFormattedNumber(number, width, maxDecimals, minDecimals);
    // setFormattedNumber falls back to kind 2 when memory runs out, so the kind tells whether the
    // text was made.
    return kind == VK_BOTH;
}

bool CXEvalContext::convertTextToNumber() {
    if (kind == VK_NONE) {
        setEmpty();
        return true;
    }
    if (kind != VK_TEXT) return false;
    if (text.length == 0) {
        number = 0.0;
        kind = VK_BOTH;
        return true;
    }
    double value;
    // The result goes to a local first, so a text that is no number leaves the number field and
    // kind as they were.
    if (!textToDouble(text, value, convertOctals)) return false;
    number = value;
    kind = VK_BOTH;
    return true;
}

void CXEvalContext::makeTextOfNumber() {
    switch (kind) {
    case VK_NUMBER:
        // Falls back to the empty text for CX_NO_NUMBER or a shortage. After ensureText the kind
        // is therefore 1, 3 or 4, never 0 or 2, and callers need to handle only the array case.
        if (!numberToText()) clear();
        break;
    case VK_NONE:
        clear();
        break;
    default:
        break;
    }
}

void CXEvalContext::toLower() {
    ensureText();
    if (kind == VK_ARRAY) return;
    if (isTextInBuffer()) {
        char *p = const_cast<char *>(text.text);  // our own buffer
        textCopyLower(p, text);
    } else {
        // The span is saved because getBuffer empties the text on failure. Replacing the buffer
        // can't invalidate it, as this branch runs only when the text lies elsewhere.
        const CXTextSpan source = text;
        char *out = getBuffer(source.length);
        if (!out) return;
        textCopyLower(out, source);
        text = CXTextSpan(out, source.length);
    }
    kind = VK_TEXT;
}

void CXEvalContext::toUpper() {
    ensureText();
    if (kind == VK_ARRAY) return;
    if (isTextInBuffer()) {
        char *p = const_cast<char *>(text.text);
        textCopyUpper(p, text);
    } else {
        const CXTextSpan source = text;
        char *out = getBuffer(source.length);
        if (!out) return;
        textCopyUpper(out, source);
        text = CXTextSpan(out, source.length);
    }
    kind = VK_TEXT;
}

void CXEvalContext::parseNumberFormat() {
    ensureText();
    numberFormatFromText(kind == VK_ARRAY ? CXTextSpan() : text, width, maxDecimals, minDecimals);
}

// ---------------------------------------------------------------------------
// Building text

bool CXEvalContext::isTextInBuffer() const { return inside(text.text, buffer, bufferSize); }

bool CXEvalContext::growKeeping(uint32_t n, uint32_t keep) {
    if (buffer && n <= bufferSize) return true;
    const uint32_t size = roundedSize(n);
    if (!size) return false;
    // Passes keep rather than the old buffer size, so the fallback copy carries over only the
    // bytes in use. On failure the buffer and its size are unchanged.
    char *grown = valueBufferResize(buffer, keep, size);
    if (!grown) return false;
    buffer = grown;
    bufferSize = size;
    return true;
}

bool CXEvalContext::textIntoBuffer(uint32_t extra) {
    if (kind == VK_ARRAY) releaseArray();
    if (kind != VK_TEXT && kind != VK_BOTH) ensureText();
    // A released array still has kind 4 here; it starts the building as an empty text.
    if (kind == VK_ARRAY || (kind != VK_TEXT && kind != VK_BOTH)) {
        text = CXTextSpan(buffer ? buffer : "", 0);
        kind = VK_TEXT;
    }
    const uint64_t needed = uint64_t(text.length) + extra;
    if (needed > UINT32_MAX - 256) return false;
    const uint32_t length = text.length;
    if (isTextInBuffer()) {
        // substring can leave the text starting inside the buffer. It is moved to the front before
        // growing, because growKeeping keeps only the first bytes. With "abcdef" narrowed to
        // "cde", the offset is 2 and three bytes move.
        const uint32_t offset = uint32_t(text.text - buffer);
        if (offset) std::memmove(buffer, buffer + offset, length);
        if (!growKeeping(uint32_t(needed), length)) return false;
    } else if (buffer && needed <= bufferSize) {
        if (length) std::memcpy(buffer, text.text, length);
    } else {
        const uint32_t size = roundedSize(needed);
        char *fresh = size ? static_cast<char *>(memAlloc(size)) : nullptr;
        if (!fresh) return false;
        if (length) std::memcpy(fresh, text.text, length);
        memFree(buffer);
        buffer = fresh;
        bufferSize = size;
    }
    text = CXTextSpan(buffer, length);
    return true;
}

bool CXEvalContext::concat(CXTextSpan span, uint8_t delimiter, bool first) {
    if (span.length && inside(span.text, buffer, bufferSize)) {
        // The buffer moves below; append from a copy.
        std::string copy(span.text, span.length);
        // The copy lies outside the buffer, so the recursion ends after one level.
        return concat(CXTextSpan(copy), delimiter, first);
    }
    bool hasDelimiter;
    const char separator = delimiterByte(delimiter, hasDelimiter);
    const uint32_t extra = (hasDelimiter && !first) ? 1 : 0;
    // The sum is checked in 64 bits before it is passed on as 32 bits, where it could wrap to a
    // small number and leave too little room.
    if (uint64_t(span.length) + extra > UINT32_MAX || !textIntoBuffer(span.length + extra)) {
        kind = VK_TEXT;
        return false;
    }
    char *end = buffer + text.length;
    if (extra) *end++ = separator;
    if (span.length) std::memcpy(end, span.text, span.length);
    // Appending "c" with CD_COMMA to "a,b" adds one separator and one byte, so the length goes
    // from 3 to 5. The number no longer matches the text, hence kind 1.
    text.length += extra + span.length;
    kind = VK_TEXT;
    return true;
}

bool CXEvalContext::concatInteger(uint16_t value, uint8_t delimiter, bool first) {
    char digits[10];
    const uint32_t n = writeUnsigned(digits, value);
    return concat(CXTextSpan(digits, n), delimiter, first);
}

bool CXEvalContext::replaceRange(CXTextSpan span, uint32_t start, uint32_t end) {
    ensureText();
    if (kind == VK_ARRAY) clear();
    const CXTextSpan old = text;
    if (end > old.length) end = old.length;
    // Clamping end first and then start makes a reversed range an insertion at end: for 11 bytes,
    // start 9 and end 4 both become 4 and nothing is removed. Replacing 6 to 11 of "hello world"
    // with "big" gives 6 + 3 + 0 = 9 bytes.
    if (start > end) start = end;
    const uint64_t length = uint64_t(start) + span.length + (old.length - end);
    if (length > UINT32_MAX - 256) return false;
    // The pieces can be written straight into the existing buffer only when neither the old text
    // nor the span lies there; otherwise the copies would overwrite bytes still to be read.
    const bool fresh = !buffer || bufferSize < length || isTextInBuffer() ||
                       (span.length && inside(span.text, buffer, bufferSize));
    char *out = buffer;
    uint32_t size = bufferSize;
    if (fresh) {
        size = roundedSize(length);
        out = size ? static_cast<char *>(memAlloc(size)) : nullptr;
        if (!out) return false;
    }
    // Empty pieces are skipped because memcpy requires valid pointers even for zero bytes, and an
    // empty span may have none.
    if (start) std::memcpy(out, old.text, start);
    if (span.length) std::memcpy(out + start, span.text, span.length);
    if (old.length > end) std::memcpy(out + start + span.length, old.text + end, old.length - end);
    if (fresh) {
        // Freed only now, since the old text and the span may have been read from it.
        memFree(buffer);
        buffer = out;
        bufferSize = size;
    }
    text = CXTextSpan(buffer, uint32_t(length));
    kind = VK_TEXT;
    return true;
}

char *CXEvalContext::appendChars(char byte, uint32_t n) {
    if (!textIntoBuffer(n)) {
        kind = VK_TEXT;
        return nullptr;
    }
    // The returned pointer lets the caller fill in the bytes; it holds only until an operation
    // moves or replaces the buffer.
    char *start = buffer + text.length;
    std::memset(start, byte, n);
    text.length += n;
    kind = VK_TEXT;
    return start;
}

void CXEvalContext::substring(uint32_t start, uint32_t end) {
    ensureText();
    if (kind == VK_ARRAY) clear();
    if (end > text.length) end = text.length;
    if (start > end) start = end;
    // The text goes on pointing into the same storage, so a borrowed text stays borrowed. With 5
    // bytes, the range 3 to 9 gives the last two and 7 to 9 gives an empty text.
    text = CXTextSpan(text.text + start, end - start);
    kind = VK_TEXT;
}

void CXEvalContext::convertTextRead() {
    if (!textIntoBuffer(0)) return;
    char *p = buffer;
    const uint32_t n = text.length;
    // The write position never passes the read position, since each step reads one or two bytes
    // and writes one, so the conversion is done in place.
    uint32_t out = 0;
    for (uint32_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c == '\r') {
            // Skips the LF of a pair so that it counts once: a, CR, LF, b becomes a, LF, b. A CR
            // as the last byte is still converted.
            if (i + 1 < n && p[i + 1] == '\n') ++i;
            c = '\n';
        } else if (c == '\0') {
            c = ' ';
        }
        p[out++] = c;
    }
    text.length = out;
    kind = VK_TEXT;
}

// ---------------------------------------------------------------------------
// URL splitting

void CXEvalContext::splitURL(uint16_t &scheme, char *&host, char *&path, uint16_t &port,
                             char *&user) {
    scheme = URL_NONE;
    host = nullptr;
    path = nullptr;
    port = 80;
    // The extra byte is for the final NUL. On failure the outputs keep the defaults set above;
    // user is not touched, so the caller must initialise it.
    if (!textIntoBuffer(1)) return;
    char *s = buffer;
    const uint32_t n = text.length;
    s[n] = '\0';
    text.length = n + 1;
    kind = VK_TEXT;

    if (startsWith(s, n, "file:") && n >= 7) {
        scheme = URL_FILE;
        path = s + 5;
        return;
    }
    if (startsWith(s, n, "binfile:") && n >= 10) {
        scheme = URL_BINFILE;
        path = s + 8;
        return;
    }
    if (startsWith(s, n, "resfile:") && n >= 10) {
        scheme = URL_RESFILE;
        path = s + 8;
        return;
    }
    if (startsWith(s, n, "mailto:") && n >= 9) {
        scheme = URL_MAILTO;
        path = s + 9;
        if (char *at = static_cast<char *>(std::memchr(path, '@', size_t(s + n - path)))) {
            *at = '\0';
            host = at + 1;
        }
        return;
    }
    char *start;
    // The schemes with a colon are tested before the bare "ftp" and "www", since "ftp" would match
    // them too. The start is set past two bytes after the colon, which are taken to be slashes
    // without a test.
    if (startsWith(s, n, "ftp:") && n >= 6) {
        scheme = URL_FTP;
        start = s + 6;
    } else if (startsWith(s, n, "http:") && n >= 7) {
        scheme = URL_HTTP;
        start = s + 7;
    } else if (startsWith(s, n, "ftp")) {
        scheme = URL_FTP;
        start = s;
    } else if (startsWith(s, n, "www")) {
        scheme = URL_HTTP;
        start = s;
    } else {
        scheme = URL_FILE;
        path = s;
        return;
    }

    char *const end = s + n;
    // The user part ends at an at sign before the path; an at sign inside
    // the path belongs to the path.
    char *slash = static_cast<char *>(std::memchr(start, '/', size_t(end - start)));
    // With u@h:81/a@b after the scheme, the search stops at the slash, so user is "u", host "h",
    // port 81 and path "a@b".
    char *limit = slash ? slash : end;
    if (char *at = static_cast<char *>(std::memchr(start, '@', size_t(limit - start)))) {
        *at = '\0';
        user = start;
        start = at + 1;
    }
    host = start;
    if (slash) {
        *slash = '\0';
        path = slash + 1;
    } else if (scheme == URL_HTTP) {
        // Only an HTTP URL without a slash gets the empty path; for FTP the path stays null.
        path = end;  // the final NUL: the empty path
    }
    // Runs after the user part and the path are cut off, so a colon in either isn't taken for the
    // port separator.
    if (char *colon = std::strchr(host, ':')) {
        *colon = '\0';
        uint32_t value = 0;
        for (const char *d = colon + 1; *d >= '0' && *d <= '9'; ++d) {
            value = value * 10 + uint32_t(*d - '0');
            // Stopping at the first value beyond the range keeps the sum below 655360, so a long
            // row of digits can't overflow. 70000 gives port 0, as does a colon with no digit
            // after it.
            if (value > 65535) break;
        }
        port = value > 65535 ? 0 : uint16_t(value);
    }
}
