// Number conversions: the integer scanner, whole-text number tests, the
// locale-independent decimal scanner, number formatting and the numberFormat
// text, and the stored fixed-point and extended formats.
#include "CXTextConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// White space as the C library classifies it in the "C" locale.
inline bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

inline bool isHexDigit(unsigned char c) {
    // Setting bit 0x20 turns 'A' to 'F' into lower case, so one range test serves both cases.
    return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// Moves p and n together, so that p + n stays the end of the text; the scanner keeps to this
// throughout.
inline void skipBlanks(const char *&p, uint32_t &n) {
    while (n && isBlank(static_cast<unsigned char>(*p))) {
        ++p;
        --n;
    }
}

// Compares as int, so a delimiter value outside 0 to 255 matches no byte at all.
inline bool isDelimiter(unsigned char c, int delimiter) { return int(c) == delimiter; }

// After the digits: consumes the delimiter, or blanks and a delimiter that
// follows them.  Reports whether a delimiter was taken.
bool endNumber(const char *&p, uint32_t &n, int delimiter) {
    // The caller guarantees n > 0 here. The delimiter is tested before blanks are skipped, because
    // a delimiter that is itself a blank would otherwise be swallowed with them.
    if (isDelimiter(static_cast<unsigned char>(*p), delimiter)) {
        ++p;
        --n;
        return true;
    }
    skipBlanks(p, n);
    if (n && isDelimiter(static_cast<unsigned char>(*p), delimiter)) {
        ++p;
        --n;
        return true;
    }
    return false;
}

constexpr uint64_t kMagnitudeLimit = uint64_t(1) << 32;  // beyond every 32-bit value

// The integer scanner behind textScanInteger and the whole-text
// conversions.  A number needs at least one digit; a well-formed number
// whose magnitude reaches 2^32 is INTEGER_RANGE.  tookDelimiter (optional)
// tells whether the delimiter ended it.
IntegerScan scanInteger(const char *&p, uint32_t &n, int delimiter, bool dropFraction,
                        bool allowOctal, int64_t &value, bool *tookDelimiter) {
    // The flag is cleared before the first return, so callers can read it after a failed scan too.
    // p and n, in contrast, may have moved on failure.
    if (tookDelimiter) *tookDelimiter = false;
    skipBlanks(p, n);
    if (!n) return INTEGER_NONE;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        --n;
        if (!n) return INTEGER_NONE;
    }
    // Remembers how much text followed the sign, which later tells a lone "." from a point with
    // something beside it.
    const uint32_t afterSign = n;
    unsigned base = 10;
    bool digits = false;
    // Needs at least one character after "0x". Plain "0x" is read as the digit 0 followed by an
    // 'x', which the check after the digits rejects.
    if (n >= 3 && p[0] == '0' && (p[1] | 0x20) == 'x') {
        base = 16;
        p += 2;
        n -= 2;
    } else if (p[0] == '0' && allowOctal) {
        base = 8;  // the zero itself is a digit: "0" is 0
        ++p;
        --n;
        digits = true;
    }

    uint64_t magnitude = 0;
    for (; n; ++p, --n) {
        unsigned char c = static_cast<unsigned char>(*p);
        unsigned d;
        if (isDigit(c)) {
            // With allowOctal, "017" is 1 * 8 + 7 = 15 and "019" is 1 * 8 + 9 = 17.
            d = c - '0';  // 8 and 9 count in base 8 too
        } else if (base == 16 && isHexDigit(c)) {
            d = (c | 0x20) - 'a' + 10;
        } else {
            break;
        }
        // Capping the magnitude at 2^32 keeps the product far inside 64 bits however many digits
        // follow. Once reached, the cap stays, so the range check can wait until the syntax has
        // been checked.
        magnitude = std::min(magnitude * base + d, kMagnitudeLimit);
        digits = true;
    }

    if (n) {
        unsigned char c = static_cast<unsigned char>(*p);
        // When '.' is the delimiter it ends the number and isn't taken for a decimal point.
        if (c == '.' && !isDelimiter(c, delimiter)) {
            if (afterSign < 2) return INTEGER_NONE;
            ++p;
            --n;
            // With dropFraction the fraction is cut off: "3.7" gives 3 and "-3.7" gives -3.
            // Without it only zeros are passed over, so "3.00" gives 3, while the 5 in "3.5" fails
            // the test below. Fraction digits count as digits, so ".0" is 0.
            while (n && (dropFraction ? isDigit(static_cast<unsigned char>(*p)) : *p == '0')) {
                digits = true;
                ++p;
                --n;
            }
            // p has moved past the fraction, so the character that ends the number must be fetched
            // again.
            if (n) c = static_cast<unsigned char>(*p);
        }
        if (n) {
            // Anything touching the number other than a blank or the delimiter makes it malformed,
            // as in "12a". Text after a blank is left for the caller: "12 34" succeeds with "34"
            // remaining, so whole-text callers must check n.
            if (!isDelimiter(c, delimiter) && !isBlank(c)) return INTEGER_NONE;
            bool took = endNumber(p, n, delimiter);
            if (tookDelimiter) *tookDelimiter = took;
        }
    }
    if (!digits) return INTEGER_NONE;
    // Tested after the syntax, so a malformed text is INTEGER_NONE however large its digits are.
    if (magnitude >= kMagnitudeLimit) return INTEGER_RANGE;
    // The magnitude is below 2^32 here, so the negation can't overflow; results run from
    // -4294967295 to 4294967295 and callers narrow them further.
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    // Blanks after the delimiter are passed over too, so a next scan starts at the next item and a
    // whole-text caller finds n at 0.
    skipBlanks(p, n);
    return INTEGER_OK;
}

// Converts a text that holds one number and nothing else but blanks. Octal is off, so "010" is 10.
// value is set only on success.
bool wholeInteger(CXTextSpan text, bool dropFraction, int64_t low, int64_t high, int64_t &value) {
    const char *p = text.text;
    uint32_t n = text.length;
    int64_t v;
    if (scanInteger(p, n, TEXT_NO_DELIMITER, dropFraction, false, v, nullptr) != INTEGER_OK)
        return false;
    // A nonzero n means that something followed the number, as in "12 34".
    if (n || v < low || v > high) return false;
    value = v;
    return true;
}

// count int16 numbers separated by commas making up the whole text.
bool textToInt16List(CXTextSpan text, int16_t *out, uint32_t count) {
    int32_t values[TEXT_LIST_MAX];
    // This call also refuses a count above TEXT_LIST_MAX before it stores anything, which keeps
    // values within its bounds.
    if (!textToIntegerList(text, values, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (values[i] < INT16_MIN || values[i] > INT16_MAX) return false;
    // Copied only after each number has passed the int16 range, so a failure leaves out untouched.
    std::copy(values, values + count, out);
    return true;
}

// For a conversion out of the double range: true when the text's magnitude
// was too large (infinity), false when too small (zero).  digits points at
// the first mantissa digit (after "0x" for hexadecimal), end past the match.
bool decimalOrderIsPositive(const char *digits, const char *end, bool hex) {
    const char *p = digits;
    auto isMantissaDigit = [hex](unsigned char c) { return hex ? isHexDigit(c) : isDigit(c); };
    while (p < end && *p == '0') ++p;
    // The place of the first nonzero digit relative to the point: "123" has order 3, "0.5" order 0
    // and "0.001" order -2.
    int64_t order = 0;
    while (p < end && isMantissaDigit(static_cast<unsigned char>(*p))) {
        ++order;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        // Zeros after the point lower the order only when no nonzero digit came before it.
        if (order == 0) {
            while (p < end && *p == '0') {
                --order;
                ++p;
            }
        }
        while (p < end && isMantissaDigit(static_cast<unsigned char>(*p))) ++p;
    }
    int64_t exponent = 0;
    if (p < end && ((*p | 0x20) == (hex ? 'p' : 'e'))) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        while (p < end && isDigit(static_cast<unsigned char>(*p))) {
            // The cap keeps an exponent with very many digits from overflowing; at that size its
            // sign decides the outcome.
            exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1000000000);
            ++p;
        }
        if (negative) exponent = -exponent;
    }
    // A hexadecimal digit is worth four binary places and its 'p' exponent counts binary places,
    // hence the factor 4. "1e400" gives 1 + 400, too large; "0.001e-400" gives -2 - 400, too
    // small.
    return (hex ? order * 4 : order) + exponent > 0;
}

// End of the hexadecimal floating-point number that starts at digits (after
// "0x"): digits, an optional point and digits, and a 'p' exponent only when
// a sign and at least one digit make it whole.  The library's hexadecimal
// reader is given only this much, since it takes some malformed exponents.
const char *hexFloatEnd(const char *p, const char *end) {
    while (p < end && isHexDigit(static_cast<unsigned char>(*p))) ++p;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isHexDigit(static_cast<unsigned char>(*p))) ++p;
    }
    if (p < end && (*p | 0x20) == 'p') {
        // Looks ahead with q and moves p only once a digit is found. For "1p+" the end stays
        // before the 'p', and the caller then rejects the text for what is left over.
        const char *q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        if (q < end && isDigit(static_cast<unsigned char>(*q))) {
            while (q < end && isDigit(static_cast<unsigned char>(*q))) ++q;
            p = q;
        }
    }
    return p;
}

// The floating-point part of textToDouble, with the C library's strtod
// grammar: blanks, a sign, then a decimal or "0x" hexadecimal number with an
// optional exponent, "inf", "infinity" or "nan"; only blanks may follow.
bool scanDouble(CXTextSpan text, double &value) {
    const char *p = text.text;
    const char *end = p + text.length;
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // std::from_chars accepts a minus sign of its own, so without this test "+-5" would be read as
    // a number.
    if (p == end || *p == '+' || *p == '-') return false;

    double v = 0.0;
    std::from_chars_result r;
    // std::from_chars doesn't take a "0x" prefix, so it is recognised here and reading starts
    // after it.
    bool hex = end - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x';
    const char *digits = p;
    if (hex) {
        // Without a hexadecimal mantissa strtod would stop after the 0,
        // leaving the x, and the text would not be a number.
        digits = p + 2;
        bool mantissa = end - digits >= 1 &&
                        (isHexDigit(static_cast<unsigned char>(digits[0])) ||
                         (digits[0] == '.' && end - digits >= 2 &&
                          isHexDigit(static_cast<unsigned char>(digits[1]))));
        if (!mantissa) return false;
        r = std::from_chars(digits, hexFloatEnd(digits, end), v, std::chars_format::hex);
    } else {
        r = std::from_chars(p, end, v, std::chars_format::general);
    }
    if (r.ec == std::errc::invalid_argument) return false;
    // std::from_chars leaves v unchanged when the result is out of range, so the text itself must
    // tell infinity from zero.
    if (r.ec == std::errc::result_out_of_range)
        v = decimalOrderIsPositive(digits, r.ptr, hex) ? HUGE_VAL : 0.0;
    p = r.ptr;
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    if (p != end) return false;
    // The sign was taken off before the conversion and goes back on here, so it reaches zero and
    // infinity as well.
    value = negative ? -v : v;
    return true;
}

// Longest decimal integer part a finite double can print with.
constexpr uint32_t kMaxIntegerDigits = std::numeric_limits<double>::max_exponent10 + 1;

// Below this a whole value prints through 64-bit integer conversion.
constexpr double kIntegerFastLimit = 9007199254740992.0 * 1024.0;  // 2^63

// Writes "inf" or "nan" right-aligned in width: minus infinity in width 6 is two blanks and
// "-inf". The buffer needs room for the larger of width and 4 characters, plus the NUL.
uint32_t writeNonFinite(char *out, double value, uint16_t width) {
    const char *word = std::isnan(value) ? "nan" : "inf";
    bool negative = std::signbit(value);
    uint32_t length = 3 + (negative ? 1 : 0);
    uint32_t pad = width > length ? width - length : 0;
    std::memset(out, ' ', pad);  // the C library pads these with blanks
    char *p = out + pad;
    if (negative) *p++ = '-';
    std::memcpy(p, word, 3);
    p[3] = '\0';
    return pad + length;
}

// Needs a whole value with a magnitude below 2^63, so that the cast to uint64_t is exact and the
// digits number at most 19. The result matches what the general path gives after trimming, without
// printing decimals only to remove them.
uint32_t writeWholeNumber(char *out, double value, uint16_t width, uint16_t maxDecimals,
                          uint16_t minDecimals) {
    // signbit also sees the sign of minus zero, which a comparison with 0 would miss.
    bool negative = std::signbit(value);
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, uint64_t(std::fabs(value)));
    uint32_t count = uint32_t(r.ptr - digits);
    // Padding counts the decimals the C library would print before trimming.
    uint32_t printed = (negative ? 1 : 0) + count + (maxDecimals ? 1u + maxDecimals : 0);
    // For 7 with width 10 and 6 decimals, "7.000000" would take 8 characters, so two zeros of
    // padding are written. With no minimum decimals the result is "007", shorter than the width.
    uint32_t pad = width > printed ? width - printed : 0;
    // The minimum can't exceed the maximum, and with no decimals at all the point is left out too.
    uint32_t kept = maxDecimals ? std::min(minDecimals, maxDecimals) : 0;
    char *p = out;
    if (negative) *p++ = '-';
    std::memset(p, '0', pad);
    p += pad;
    std::memcpy(p, digits, count);
    p += count;
    if (kept) {
        *p++ = '.';
        std::memset(p, '0', kept);
        p += kept;
    }
    *p = '\0';
    return uint32_t(p - out);
}

}  // namespace

// Narrows the scanner's wider result to int32: 4294967295 scans well but is INTEGER_RANGE here.
// The text and length have moved past the number even then, while value is stored only on
// INTEGER_OK.
IntegerScan textScanInteger(const char *&text, uint32_t &length, int delimiter, int32_t &value,
                            bool *tookDelimiter, bool dropFraction, bool allowOctal) {
    int64_t v;
    IntegerScan scan =
        scanInteger(text, length, delimiter, dropFraction, allowOctal, v, tookDelimiter);
    if (scan != INTEGER_OK) return scan;
    if (v < INT32_MIN || v > INT32_MAX) return INTEGER_RANGE;
    value = int32_t(v);
    return INTEGER_OK;
}

// The 0 returned on failure looks like a real zero, so callers must look at ok.
int32_t textParseInteger(const char *&text, uint32_t &length, int delimiter, bool &ok,
                         bool dropFraction, bool allowOctal) {
    int32_t value = 0;
    ok = textScanInteger(text, length, delimiter, value, nullptr, dropFraction, allowOctal) ==
         INTEGER_OK;
    return ok ? value : 0;
}

// Reads exactly count numbers. They go into a local array first, so values stays as it was when a
// later item fails.
bool textToIntegerList(CXTextSpan text, int32_t *values, uint32_t count) {
    if (count == 0 || count > TEXT_LIST_MAX) return false;
    const char *p = text.text;
    uint32_t n = text.length;
    int32_t read[TEXT_LIST_MAX];
    for (uint32_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        bool tookComma = false;
        // The last number is read without a delimiter, so a trailing comma fails the scan: "1,2,"
        // is not a list of two.
        if (textScanInteger(p, n, last ? TEXT_NO_DELIMITER : ',', read[i], &tookComma) !=
            INTEGER_OK)
            return false;
        // Each number but the last must have ended at a comma, which rules out "1 2"; after the
        // last one nothing may remain.
        if (last ? n != 0 : !tookComma) return false;
    }
    std::copy(read, read + count, values);
    return true;
}

bool textToInt16(CXTextSpan text, int16_t &value) {
    int64_t v;
    // Fractions are dropped for the 16-bit types, so "3.7" gives 3; the 32-bit conversions accept
    // a fraction of zeros only.
    if (!wholeInteger(text, true, INT16_MIN, INT16_MAX, v)) return false;
    value = int16_t(v);
    return true;
}

bool textToUint16(CXTextSpan text, uint16_t &value) {
    int64_t v;
    if (!wholeInteger(text, true, 0, UINT16_MAX, v)) return false;
    value = uint16_t(v);
    return true;
}

bool textToInt32(CXTextSpan text, int32_t &value) {
    int64_t v;
    if (!wholeInteger(text, false, INT32_MIN, INT32_MAX, v)) return false;
    value = int32_t(v);
    return true;
}

// The scanner's limit of 2^32 lies just above this range: 4294967295 passes, and 4294967296 is
// already refused by the scan.
bool textToUint32(CXTextSpan text, uint32_t &value) {
    int64_t v;
    if (!wholeInteger(text, false, 0, UINT32_MAX, v)) return false;
    value = uint32_t(v);
    return true;
}

// Takes the form "x,y", each within int16. On failure neither coordinate is changed.
bool textToPoint(CXTextSpan text, int16_t &x, int16_t &y) {
    int16_t v[2];
    if (!textToInt16List(text, v, 2)) return false;
    x = v[0];
    y = v[1];
    return true;
}

// The order in the text is left, top, right, bottom, and all four are stored or none. Nothing
// requires left to be below right.
bool textToRect(CXTextSpan text, int16_t &left, int16_t &top, int16_t &right, int16_t &bottom) {
    int16_t v[4];
    if (!textToInt16List(text, v, 4)) return false;
    left = v[0];
    top = v[1];
    right = v[2];
    bottom = v[3];
    return true;
}

bool textToDouble(CXTextSpan text, double &value, bool allowOctal) {
    // Short texts go through the integer scanner first, and nine characters can't reach its limit.
    // It also reads octal when allowed, which scanDouble doesn't do. A text such as "1.5" is no
    // integer and goes on to scanDouble.
    if (text.length <= 9) {
        const char *p = text.text;
        uint32_t n = text.length;
        int64_t v;
        if (scanInteger(p, n, TEXT_NO_DELIMITER, false, allowOctal, v, nullptr) == INTEGER_OK) {
            // A number followed by more text can't become valid in scanDouble either, so "12 34"
            // is refused at once.
            if (n) return false;
            value = double(v);
            return true;
        }
    }
    return scanDouble(text, value);
}

bool textToBoolean(CXTextSpan text, bool &value) {
    if (textIsWord(text, "true")) {
        value = true;
        return true;
    }
    if (textIsWord(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

// Sets or clears the mask bits by the word in the text. Any other text returns false and leaves
// both flags and changed untouched.
bool textToFlagBit(CXTextSpan text, uint32_t &flags, uint32_t mask, bool &changed) {
    bool on;
    if (!textToBoolean(text, on)) return false;
    uint32_t updated = on ? flags | mask : flags & ~mask;
    // Compared before flags is overwritten. With flags 5 and mask 4, "false" gives 1 and changed
    // is true; a second "false" leaves 1 and changed is false.
    changed = updated != flags;
    flags = updated;
    return true;
}

// Adds up the worst case: a sign, 309 integer digits, the point and the decimals, or width if that
// is larger, plus the NUL. Width 0 with 6 decimals needs 1 + 309 + 7 + 1 = 318 bytes.
uint32_t doubleToTextSize(uint16_t width, uint16_t maxDecimals) {
    uint32_t longest = 1 + kMaxIntegerDigits + (maxDecimals ? 1u + maxDecimals : 0);
    return std::max<uint32_t>(longest, width) + 1;
}

uint32_t doubleToTextInto(char *buffer, uint32_t capacity, double value, uint16_t width,
                          uint16_t maxDecimals, uint16_t minDecimals) {
    // A buffer below the worst-case size is refused even if this value would fit, and nothing is
    // written to it, not even a NUL. The writers below rely on this check and make none of their
    // own.
    if (!buffer || capacity < doubleToTextSize(width, maxDecimals)) return 0;
    if (!std::isfinite(value)) return writeNonFinite(buffer, value, width);
    if (std::fabs(value) < kIntegerFastLimit && value == std::trunc(value))
        return writeWholeNumber(buffer, value, width, maxDecimals, minDecimals);

    // One byte is held back, because std::to_chars writes no NUL.
    auto r = std::to_chars(buffer, buffer + capacity - 1, value, std::chars_format::fixed,
                           int(maxDecimals));
    uint32_t length = uint32_t(r.ptr - buffer);
    if (length < width) {
        // Zeros go between the sign and the digits, as the '0' flag does.
        uint32_t sign = buffer[0] == '-' ? 1 : 0;
        uint32_t pad = width - length;
        // The ranges overlap, so memmove is needed. -2.5 with width 8 and 2 decimals goes from
        // "-2.50" to "-0002.50".
        std::memmove(buffer + sign + pad, buffer + sign, length - sign);
        std::memset(buffer + sign, '0', pad);
        length = width;
    }
    // Trimming comes after padding, so width counts the untrimmed decimals and the result may be
    // shorter: "-0002.50" with no minimum decimals ends as "-0002.5".
    length = numberTrimZeros(buffer, length, maxDecimals, minDecimals);
    buffer[length] = '\0';
    return length;
}

uint32_t doubleAppendText(std::string &out, double value, uint16_t width, uint16_t maxDecimals,
                          uint16_t minDecimals) {
    uint32_t size = doubleToTextSize(width, maxDecimals);
    // With a width below 400 this covers up to 88 decimals: 1 + 309 + 1 + 88 characters and the
    // NUL make 400.
    constexpr uint32_t kLocal = 400;  // the default format and most others
    if (size <= kLocal) {
        char local[kLocal];
        uint32_t length = doubleToTextInto(local, kLocal, value, width, maxDecimals, minDecimals);
        out.append(local, length);
        return length;
    }
    size_t start = out.size();
    // Larger results are written straight into the string, grown to the worst case including the
    // NUL and then cut back to the length really used.
    out.resize(start + size);
    uint32_t length = doubleToTextInto(&out[start], size, value, width, maxDecimals, minDecimals);
    out.resize(start + length);
    return length;
}

uint32_t doubleToText(std::string &out, double value, uint16_t width, uint16_t maxDecimals,
                      uint16_t minDecimals) {
    out.clear();
    return doubleAppendText(out, value, width, maxDecimals, minDecimals);
}

// Returns the shortened length and leaves the characters alone, so the caller places the NUL.
// "2.500" with a minimum of 1 becomes "2.5".
uint32_t numberTrimZeros(char *text, uint32_t length, uint16_t maxDecimals, uint16_t minDecimals) {
    if (maxDecimals == 0 || length == 0) return length;
    const char *point = static_cast<const char *>(std::memchr(text, '.', length));
    // Without a point the zeros at the end belong to the integer, so "100" must stay whole.
    if (!point) return length;
    uint32_t decimals = length - uint32_t(point - text) - 1;
    while (decimals > minDecimals && text[length - 1] == '0') {
        --length;
        --decimals;
    }
    // With all decimals gone the point goes too: "2.000" with no minimum becomes "2".
    if (decimals == 0) --length;
    return length;
}

void numberFormatToText(std::string &out, uint16_t width, uint16_t maxDecimals,
                        uint16_t minDecimals) {
    out.clear();
    if (maxDecimals == 0) {
        out.append(width, '0');
        return;
    }
    // Width counts the decimals and the point, and the rest are leading zeros. Width 8 with 6 and
    // 2 decimals leaves 8 - 6 - 1 = 1 and gives "0.00####". The signed type matters: width 0 with
    // 6 decimals gives -7 and no leading zero.
    int32_t zeros = int32_t(width) - int32_t(maxDecimals) - 1;
    if (zeros > 0) out.append(size_t(zeros), '0');
    out.push_back('.');
    out.append(minDecimals, '0');
    if (maxDecimals > minDecimals) out.append(maxDecimals - minDecimals, '#');
}

// The reverse of numberFormatToText: "0.00####" gives width 8, a minimum of 2 and a maximum of 2 +
// 4 = 6. Without a point the width is the length of the text and both decimal counts are 0.
void numberFormatFromText(CXTextSpan text, uint16_t &width, uint16_t &maxDecimals,
                          uint16_t &minDecimals) {
    auto clamp16 = [](uint32_t v) { return uint16_t(std::min<uint32_t>(v, UINT16_MAX)); };
    uint32_t w = text.length;
    uint32_t minimum = 0;
    uint32_t hashes = 0;
    const char *point = static_cast<const char *>(std::memchr(text.text, '.', text.length));
    if (point) {
        uint32_t i = uint32_t(point - text.text) + 1;
        // A point with nothing after it doesn't count toward the width: "00." is width 2 without
        // decimals.
        if (i == text.length) --w;
        // Any character before the first '#' counts as a required decimal, not only '0'. The count
        // of optional ones then stops at the first character that isn't '#'.
        for (; i < text.length && text.text[i] != '#'; ++i) ++minimum;
        for (; i < text.length && text.text[i] == '#'; ++i) ++hashes;
    }
    width = clamp16(w);
    minDecimals = clamp16(minimum);
    maxDecimals = clamp16(minimum + hashes);
}

// The stored integer 65535 stands for 1.0, and doubleToFixed uses the same factor.
double fixedToDouble(int32_t value) { return value / 65535.0; }

int32_t doubleToFixed(double value) {
    double scaled = value * 65535.0;
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -2147483648.0) return INT32_MIN;
    // The limits above keep the cast in range. It cuts toward zero, so 0.5 scales to 32767.5 and
    // is stored as 32767.
    return int32_t(scaled);
}

// Reads the 80-bit extended format, high byte first: a sign bit, 15 exponent bits with bias 16383,
// and a 64-bit mantissa whose top bit is the integer part.
double extendedToDouble(const uint8_t bytes[10]) {
    bool negative = bytes[0] & 0x80;
    int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    auto be32 = [](const uint8_t *b) {
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    };
    uint32_t high = be32(bytes + 2);
    uint32_t low = be32(bytes + 6);
    if (exponent == 0 && high == 0 && low == 0 && !negative) return 0.0;
    // The highest exponent gives infinity whatever the mantissa holds, so a stored NaN also reads
    // as infinity.
    if (exponent == 0x7FFF) return negative ? -HUGE_VAL : HUGE_VAL;
    // Each 32-bit half fits a double exactly and is scaled by its own place value, so precision is
    // lost only where the halves are added. For exponent 16383 and high 0x80000000, the first term
    // is 2^31 * 2^-31 = 1.0.
    double v = std::ldexp(double(high), exponent - 16383 - 31) +
               std::ldexp(double(low), exponent - 16383 - 63);
    return negative ? -v : v;
}
