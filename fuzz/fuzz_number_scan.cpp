// Fuzzes the number scanners over arbitrary bytes.  The input is copied into
// a heap block of exactly its size, so any read past a span's end is caught
// by AddressSanitizer.  The decimal scanner is also checked against the C
// library's strtod, whose grammar it follows.
#include "CXTextConv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const char *text, size_t size) {
    std::fprintf(stderr, "number scan mismatch: %s on \"%.*s\"\n", what, int(size), text);
    std::abort();
}

// What the decimal scanner should answer: strtod converts something, and
// only blanks follow.  Runs in the "C" locale, as libFuzzer leaves it.
bool strtodAccepts(const char *text, size_t size, double &value) {
    std::string copy(text, size);
    char *end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return false;
    while (*end == ' ' || (*end >= '\t' && *end <= '\r')) ++end;
    return *end == '\0';
}

void checkDouble(const char *text, size_t size) {
    CXTextSpan span(text, uint32_t(size));
    double ours = 0;
    bool ok = textToDouble(span, ours, false);
    double octal = 0;
    textToDouble(span, octal, true);
    // strtod stops at a NUL; spans do not.
    if (std::memchr(text, '\0', size)) return;
    double expected = 0;
    bool expectedOk = strtodAccepts(text, size, expected);
    if (ok != expectedOk) fail("accepted differently", text, size);
    if (ok && !(ours == expected || (std::isnan(ours) && std::isnan(expected))))
        fail("different value", text, size);
}

void checkIntegers(const char *text, size_t size) {
    CXTextSpan span(text, uint32_t(size));
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int16_t a, b, c, d;
    textToInt16(span, i16);
    textToUint16(span, u16);
    bool isInt32 = textToInt32(span, i32);
    textToUint32(span, u32);
    textToPoint(span, a, b);
    textToRect(span, a, b, c, d);
    // A whole-text 32-bit integer is also a number of the same value.
    double v = 0;
    if (isInt32 && (!textToDouble(span, v) || v != double(i32))) fail("integer not a number", text, size);

    // Scan the text as a list, as the comma lists of properties are read:
    // the cursor must only move forward and stay inside the text.
    for (int delimiter : {int(','), int('\n'), TEXT_NO_DELIMITER}) {
        for (int mode = 0; mode < 4; ++mode) {
            const char *p = text;
            uint32_t n = uint32_t(size);
            while (n) {
                const char *before = p;
                bool ok = false;
                textParseInteger(p, n, delimiter, ok, mode & 1, mode & 2);
                if (p < before || p + n != text + size) fail("cursor out of step", text, size);
                if (p == before) {   // stuck on a character that is no number
                    ++p;
                    --n;
                }
            }
        }
    }
}

void checkFormats(const char *text, size_t size) {
    CXTextSpan span(text, uint32_t(size));
    uint16_t width, maxDecimals, minDecimals;
    numberFormatFromText(span, width, maxDecimals, minDecimals);
    double v = 0;
    if (!textToDouble(span, v)) v = double(size) / 7.0;
    // Keep the C library's side of very wide formats out of the loop.
    uint16_t w = uint16_t(width % 512), mx = uint16_t(maxDecimals % 512), mn = uint16_t(minDecimals % 512);
    std::string out;
    doubleToText(out, v, w, mx, mn);
    // The width counts the decimals before trimming; trimming takes at most
    // the decimals and the point.
    if (std::isfinite(v) && out.size() + mx + 1u < w) fail("number narrower than its width", text, size);
    if (std::isfinite(v) && mx == 0 && out.find('.') != std::string::npos)
        fail("decimal point without decimals", text, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::memcpy(exact.get(), data, size);
    const char *text = exact.get();
    checkDouble(text, size);
    checkIntegers(text, size);
    checkFormats(text, size);
    return 0;
}
