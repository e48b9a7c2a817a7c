// Conversions between text and numbers, and the small text utilities the
// whole engine shares: case-insensitive search, chunk offsets, line splitting,
// the stable sort behind the sort command, array growth and object naming.
// Text arrives as length-counted spans and is never read past its length.
#pragma once

#include "CXTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------------------
// Text to number

// Passed as the delimiter of textParseInteger when no delimiter ends a number.
constexpr int TEXT_NO_DELIMITER = -1;

// Scans one integer from text (length bytes), advancing both past it: blanks,
// an optional sign, "0x" for hexadecimal or (with allowOctal) a leading zero
// for octal, the digits, then the delimiter (consumed) or blanks.  A '.' may
// follow the digits: with dropFraction the fraction is skipped, without it
// only zeros may follow the point.  ok tells whether a number was read; on
// failure the cursor rests on the offending character.  Values outside the
// int32 range fail.
int32_t textParseInteger(const char *&text, uint32_t &length, int delimiter, bool &ok,
                         bool dropFraction = false, bool allowOctal = false);

// What textScanInteger read.
enum IntegerScan : uint8_t {
    INTEGER_NONE = 0,   // no integer at the cursor
    INTEGER_OK = 1,
    INTEGER_RANGE = 2,  // a well-formed integer beyond the int32 range
};

// textParseInteger for readers of lists and fields: the same scan and the
// same cursor, and besides the value it tells an integer out of range apart
// from no integer, and (tookDelimiter, optional) whether the delimiter ended
// the number.  value is left alone unless the answer is INTEGER_OK.
IntegerScan textScanInteger(const char *&text, uint32_t &length, int delimiter, int32_t &value,
                            bool *tookDelimiter = nullptr, bool dropFraction = false,
                            bool allowOctal = false);

// Longest list textToIntegerList reads.
constexpr uint32_t TEXT_LIST_MAX = 8;

// count (1 to TEXT_LIST_MAX) integers separated by commas that make up the
// whole text, blanks allowed around each; only zeros may follow a point.
// values is left alone on failure.
bool textToIntegerList(CXTextSpan text, int32_t *values, uint32_t count);

// Whole-text integer conversions: true when the entire text (blanks around
// allowed) is one integer in range.  The 16-bit forms drop fraction digits
// (3.5 is 3); the 32-bit forms accept only zeros after a point (3.0).
// Outputs are left alone on failure.
bool textToInt16(CXTextSpan text, int16_t &value);
bool textToUint16(CXTextSpan text, uint16_t &value);
bool textToInt32(CXTextSpan text, int32_t &value);
bool textToUint32(CXTextSpan text, uint32_t &value);

// "x,y" and "left,top,right,bottom": integers separated by commas, blanks
// allowed around each number.
bool textToPoint(CXTextSpan text, int16_t &x, int16_t &y);
bool textToRect(CXTextSpan text, int16_t &left, int16_t &top, int16_t &right, int16_t &bottom);

// True when the whole text is a number: short texts are tried as integers
// first (octal when allowOctal, the caller's convertOctals setting), the rest
// as decimal or hexadecimal floating point with optional exponent, "inf" and
// "nan", with blanks before and after.  Independent of the locale.
bool textToDouble(CXTextSpan text, double &value, bool allowOctal = false);

// "true" or "false" in any case.
bool textToBoolean(CXTextSpan text, bool &value);
// For "true" sets, for "false" clears mask in flags and reports in changed
// whether the word changed; any other text leaves both alone and answers false.
bool textToFlagBit(CXTextSpan text, uint32_t &flags, uint32_t mask, bool &changed);

// ---------------------------------------------------------------------------
// Number to text

// Bytes (with a terminating NUL) that doubleToTextInto needs for any value in
// the given format.
uint32_t doubleToTextSize(uint16_t width, uint16_t maxDecimals);

// Writes value as the C library's "%0*.*f" would (width, maxDecimals), then
// drops trailing fraction zeros down to minDecimals and the point when no
// decimal is left.  Writes a terminating NUL.  Returns the length, or 0 with
// nothing written when capacity is below doubleToTextSize(width, maxDecimals).
uint32_t doubleToTextInto(char *buffer, uint32_t capacity, double value, uint16_t width,
                          uint16_t maxDecimals, uint16_t minDecimals);

// The same into a string: doubleAppendText adds to its end, doubleToText
// replaces its contents.  Both reuse the string's capacity.  Return the length
// of the number's text.
uint32_t doubleAppendText(std::string &out, double value, uint16_t width, uint16_t maxDecimals,
                          uint16_t minDecimals);
uint32_t doubleToText(std::string &out, double value, uint16_t width, uint16_t maxDecimals,
                      uint16_t minDecimals);

// Removes trailing zeros after the point of a formatted number while more
// than minDecimals remain, and the point with the last one; nothing when
// maxDecimals is 0.  Returns the new length (the text is not NUL-terminated
// by this call).
uint32_t numberTrimZeros(char *text, uint32_t length, uint16_t maxDecimals, uint16_t minDecimals);

// The numberFormat text of a format, as "0.######" for 8, 6, 0.
void numberFormatToText(std::string &out, uint16_t width, uint16_t maxDecimals,
                        uint16_t minDecimals);
// Reads a numberFormat text: its length is the width (less a final point),
// zeros after the point the minimum and the '#'s after them the rest of the
// maximum decimals.
void numberFormatFromText(CXTextSpan text, uint16_t &width, uint16_t &maxDecimals,
                          uint16_t &minDecimals);

// Stored numbers: "fixed" values are the number times 65535; the 10-byte
// big-endian IEEE 754 extended format holds AIFF sample rates.
double fixedToDouble(int32_t value);
// Truncates toward zero; values beyond the int32 range give its ends, NaN 0.
int32_t doubleToFixed(double value);
double extendedToDouble(const uint8_t bytes[10]);

// ---------------------------------------------------------------------------
// Text utilities

// The length bytes of a and b are equal without regard to case (the C
// library's tolower, as the search utilities compare).
bool textEqualNoCase(const char *a, const char *b, uint32_t length);
// The text is the word (lowercase ASCII, NUL-terminated) but for the case of
// its ASCII letters: the fixed words of properties and keywords.
bool textIsWord(CXTextSpan text, const char *word);

// Copy text.length bytes lower- or upper-cased; destination must hold them.
void textCopyLower(char *destination, CXTextSpan text);
void textCopyUpper(char *destination, CXTextSpan text);

// Finds the first occurrence of pattern in text; an empty pattern or text
// never matches.  Without caseSensitive both compare lower-cased.
bool textFind(CXTextSpan pattern, CXTextSpan text, uint32_t &offset, bool caseSensitive);

// The lineOffset, itemOffset and wordOffset rule: the number (from 1) of the
// line (CT_LINE), word (CT_WORD) or item (any other type, split at
// itemDelimiter) of text in which pattern occurs, as a whole chunk when whole
// is set; 0 when it does not.
uint32_t textChunkOffset(CXTextSpan pattern, CXTextSpan text, bool whole, ChunkType chunk,
                         bool caseSensitive, char itemDelimiter);

// Append text to a growing buffer, after a line feed (or a comma) unless
// first is set.
void textAppendLine(std::string &buffer, CXTextSpan text, bool first);
void textAppendItem(std::string &buffer, CXTextSpan text, bool first);

// Splits text at line feeds into lines (replacing what lines held): a final
// line feed adds no empty line, the empty text is one empty line, and no text
// (a null pointer) gives no lines.  The spans point into text.
void textSplitLines(const char *text, uint32_t length, std::vector<CXTextSpan> &lines);
inline void textSplitLines(CXTextSpan text, std::vector<CXTextSpan> &lines) {
    textSplitLines(text.text, text.length, lines);
}

// strtok without skipping delimiters: returns the NUL-terminated text up to
// the first of delimiters, which is overwritten by a NUL, and keeps the place
// after it in position.  A null text continues from position (errno EINVAL
// and null when there is none); an empty rest gives null.  Empty tokens are
// returned.
char *textNextToken(char *text, const char *delimiters, char *&position);

// One element of a sort: key text for text and international keys, key
// number for numeric and date/time keys, and the caller's element.
struct CXSortKey {
    std::string text;
    double number = 0.0;
    void *item = nullptr;
};

enum SortDirection : uint16_t { SORT_ASCENDING = 11, SORT_DESCENDING = 12 };
enum SortKeyKind : uint16_t {
    SORT_TEXT = 7,
    SORT_NUMERIC = 8,
    SORT_INTERNATIONAL = 9,   // the locale's collation
    SORT_DATETIME = 10,       // keys already converted to numbers
};

// Stable merge sort of count keys in place; equal keys keep their order in
// both directions.  False (nothing moved) for an unknown direction or kind.
bool sortKeys(CXSortKey *keys, uint32_t count, uint16_t direction, uint16_t kind);

// Reallocates a malloc'ed array to newCount elements of elementSize bytes,
// copying the first min(oldCount, newCount); newCount 0 frees it.  False,
// with the array untouched, when the size overflows or memory runs out.
bool arrayResize(void *&array, uint32_t oldCount, uint32_t newCount, size_t elementSize);
template <class T>
bool arrayResize(T *&array, uint32_t oldCount, uint32_t newCount) {
    static_assert(std::is_trivially_copyable<T>::value, "arrayResize copies bytes");
    void *raw = array;
    if (!arrayResize(raw, oldCount, newCount, sizeof(T))) return false;
    array = static_cast<T *>(raw);
    return true;
}

// "down" for true, "up" for false.
const char *upDownWord(bool down);

// The word that names objects of a type ("button", "colorPalette"), empty for
// chunk types without one.
const char *chunkTypeWord(ChunkType type);

// True when text names an object of the given type and name: the bare name,
// or the type word followed by the name in double quotes (any case).
bool textNamesObject(CXTextSpan text, ChunkType type, CXTextSpan name);
