// The text and encoding functions.  Each evaluates its operands into the
// context and leaves its result there; conversions that keep or shrink the
// length work in place in the context's own buffer.
#include "CXTextFunctions.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXScrambler.h"
#include "CXScriptPoint.h"
#include "CXStream.h"
#include "CXTextCoding.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const CXTextSpan TRUE_TEXT("true", 4);
const CXTextSpan FALSE_TEXT("false", 5);

// The bytes that separate words: the space and TAB to CR.
bool isBlank(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The context's value as text: a number-only value formatted, an array the
// empty text.
void makeText(CXEvalContext &context) {
    if (context.kind == VK_ARRAY)
        context.clear();
    else
        context.ensureText();
}

// The context's text, moved into its own buffer so that it may be changed in
// place; null when memory ran out.  An empty text gives a pointer that must
// not be written.
char *ownedText(CXEvalContext &context) {
    if (!context.copyToBuffer()) return nullptr;
    return const_cast<char *>(context.text.text);  // the context's own buffer
}

// A scratch text the encoders write into before the result is copied into
// the context; kept between calls so that its storage is reused.
std::string &codingScratch() {
    static std::string scratch;
    return scratch;
}

// The coded text becomes the value (false when it is too long for one or
// memory runs out); a very large scratch is given back.
bool takeScratch(CXEvalContext &context) {
    std::string &scratch = codingScratch();
    const bool ok = scratch.size() <= UINT32_MAX - 256 &&
                    context.copyText(scratch.data(), uint32_t(scratch.size()));
    if (scratch.capacity() > (1u << 20))
        std::string().swap(scratch);
    else
        scratch.clear();
    return ok;
}

// Steps over up to count chunks from p: lines end at line feeds, items at
// the delimiter, and words are runs of non-blanks, or a double quote through
// the next double quote, after blanks.  Stops early at end.
const char *stepChunks(const char *p, const char *end, ChunkType type, uint32_t count,
                       char itemDelimiter) {
    if (type == CT_WORD) {
        for (uint32_t n = 0; n < count && p < end; ++n) {
            while (p < end && isBlank(uint8_t(*p))) ++p;
            if (p < end && *p == '"') {
                ++p;
                while (p < end && *p != '"') ++p;
                if (p < end) ++p;
            } else {
                while (p < end && !isBlank(uint8_t(*p))) ++p;
            }
        }
        return p;
    }
    const char delimiter = type == CT_LINE ? '\n' : itemDelimiter;
    for (uint32_t n = 0; n < count && p < end; ++n) {
        const void *found = std::memchr(p, delimiter, size_t(end - p));
        p = found ? static_cast<const char *>(found) + 1 : end;
    }
    return p;
}

// The position caches of the offset functions: lines share the line cache
// of chunk reads (the start of line index); items and words keep their own
// unit, since a word here runs to its closing quote across lines and the
// position is the one after index - 1 chunks.
constexpr uint32_t OFFSET_UNIT = 1u << 31;

uint32_t offsetUnit(ChunkType type, char itemDelimiter) {
    return OFFSET_UNIT | uint32_t(type) << 8 | (type == CT_ITEM ? uint8_t(itemDelimiter) : 0);
}

// The chunk position the cell remembers: after index - 1 chunks.
bool cachedChunk(const CXVarCell &cell, ChunkType type, char itemDelimiter, uint32_t &index,
                 uint32_t &offset) {
    if (type == CT_LINE) return cell.getLineCache(index, offset);
    return cell.getUnitCache(offsetUnit(type, itemDelimiter), 0, index, offset);
}

void rememberChunk(CXVarCell &cell, ChunkType type, char itemDelimiter, uint32_t index,
                   uint32_t offset) {
    if (type == CT_LINE)
        cell.setLineCache(index, offset);
    else
        cell.setUnitCache(offsetUnit(type, itemDelimiter), 0, index, offset);
}

// The text after its first count chunks.  When cell holds this very text
// the walk goes on from the position its cache remembers, so successive
// calls through a text cost the distance between them, and the position
// reached is remembered; a text that is no variable's is walked from its
// start.
CXTextSpan skipChunks(CXTextSpan text, ChunkType type, uint32_t count, char itemDelimiter,
                      CXVarCell *cell) {
    const char *end = text.text + text.length;
    if (cell) {
        const CXTextSpan own = cell->getText();
        if (own.text != text.text || own.length != text.length) cell = nullptr;
    }
    const char *p = text.text;
    uint32_t done = 0;
    uint32_t index, offset;
    if (cell && count > 0 && cachedChunk(*cell, type, itemDelimiter, index, offset) &&
        index - 1 <= count && offset <= text.length) {
        p = text.text + offset;
        done = index - 1;
    }
    p = stepChunks(p, end, type, count - done, itemDelimiter);
    if (cell && count > 0 && count < UINT32_MAX && p < end)
        rememberChunk(*cell, type, itemDelimiter, count + 1, uint32_t(p - text.text));
    return CXTextSpan(p, uint32_t(end - p));
}

}  // namespace

// --- Length, codes, case and numbers

int CXLength::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    setCountResult(context, context.text.length);
    return 1;
}

int CXCharToNum::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    if (context.text.length == 0) {
        context.clear();
        return 1;
    }
    context.setInteger(uint8_t(context.text.text[0]));
    return 1;
}

int CXNumToChar::eval(CXEvalContext &context) {
    double value;
    if (!evalReal(operand, context, argumentCode, value)) return 0;
    if (!std::isfinite(value)) {
        execErrorWithValue(argumentCode, context);
        return 0;
    }
    double low = std::fmod(std::round(value), 256.0);
    if (low < 0) low += 256.0;
    const char byte = char(uint8_t(low));
    if (!context.copyText(&byte, 1)) {
        execError(argumentCode);
        return 0;
    }
    return 1;
}

int CXToLower::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    context.toLower();
    return 1;
}

int CXToUpper::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    context.toUpper();
    return 1;
}

int CXIsNumber::eval(CXEvalContext &context) {
    if (!evalArgument(context)) return 0;
    const bool number = context.kind != VK_ARRAY && context.textToNumber();
    context.setText(number ? TRUE_TEXT : FALSE_TEXT);
    return 1;
}

// --- Offsets

CXChunkOffset::~CXChunkOffset() {
    delete pattern;
    delete text;
    delete skip;
}

// offset ::= "(" expr "," expr [ "," expr ] ")"
int CXChunkOffset::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseTwoOrThreeArguments(point, theForm, pattern, text, skip)) return 1;
    return parseFailed(239, point);
}

int CXChunkOffset::eval(CXEvalContext &context) {
    int32_t skipCount = 0;
    if (skip && !evalInt4(skip, context, 331, skipCount)) return 0;
    if (!evalOperand(pattern, context, 332)) return 0;
    makeText(context);
    // The pattern must outlive the evaluation of the text, which may change
    // the variable it lies in.
    if (!context.copyToBuffer()) {
        execError(332);
        return 0;
    }
    CXEvalContext textContext(context);
    if (!evalOperand(text, textContext, 333)) return 0;
    makeText(textContext);

    // A negative count skips past every text.
    const CXTextSpan subject = textContext.text;
    if (skipCount < 0 || uint32_t(skipCount) > subject.length) {
        context.setInteger(0);
        return 1;
    }
    const uint32_t count = uint32_t(skipCount);
    uint32_t result = 0;
    if (chunkType == CT_CHARACTER) {
        const CXTextSpan rest(subject.text + count, subject.length - count);
        uint32_t at;
        if (textFind(context.text, rest, at, context.caseSensitive)) result = at + 1;
    } else {
        const CXTextSpan rest =
            skipChunks(subject, chunkType, count, context.itemDelimiter, text->getVar());
        result = textChunkOffset(context.text, rest, context.wholeMatches, chunkType,
                                 context.caseSensitive, context.itemDelimiter);
    }
    setCountResult(context, result);
    return 1;
}

// --- Number bases

CXBaseConvert::~CXBaseConvert() {
    delete number;
    delete sourceBase;
    delete targetBase;
}

// baseConvert ::= "(" expr "," expr "," expr ")"
int CXBaseConvert::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseTwoOrThreeArguments(point, theForm, number, sourceBase, targetBase)) {
        if (targetBase) return 1;
        delete number;
        delete sourceBase;
        number = sourceBase = nullptr;
    }
    return parseFailed(22, point);
}

namespace {

constexpr int32_t MIN_BASE = 2;
constexpr int32_t MAX_BASE = 36;

// Reads text in base, wrapping at 32 bits: every byte first multiplies the
// value by the base; digits add their value even when not below the base,
// letters add 10 and up while the base allows them.  Base 10 takes "-" as
// the sign and "+" as nothing and refuses every other byte (false); other
// bases skip such bytes.
bool readInBase(CXTextSpan text, uint32_t base, uint32_t &value, bool &negative) {
    value = 0;
    negative = false;
    for (uint32_t i = 0; i < text.length; ++i) {
        value *= base;
        uint8_t c = uint8_t(text.text[i]);
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        if (c >= '0' && c <= '9') {
            value += uint32_t(c - '0');
        } else if (c >= 'A' && uint32_t(c - 'A') + 10 < base) {
            value += uint32_t(c - 'A') + 10;
        } else if (base == 10) {
            if (c == '-')
                negative = true;
            else if (c != '+')
                return false;
        }
    }
    return true;
}

// The digits of value in base, most significant first, after "-" when
// negative; the length written (at most 33 bytes).
uint32_t writeInBase(char *out, uint32_t value, uint32_t base, bool negative) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char reversed[32];
    uint32_t n = 0;
    do {
        reversed[n++] = digits[value % base];
        value /= base;
    } while (value != 0);
    uint32_t length = 0;
    if (negative) out[length++] = '-';
    while (n > 0) out[length++] = reversed[--n];
    return length;
}

}  // namespace

int CXBaseConvert::eval(CXEvalContext &context) {
    int32_t target, source;
    if (!evalInt4(targetBase, context, 35, target)) return 0;
    if (target < MIN_BASE || target > MAX_BASE) {
        execError(35);
        return 0;
    }
    if (!evalInt4(sourceBase, context, 37, source)) return 0;
    if (source < MIN_BASE || source > MAX_BASE) {
        execError(37);
        return 0;
    }
    if (!evalOperand(number, context, 36)) return 0;
    makeText(context);
    uint32_t value;
    bool negative;
    if (!readInBase(context.text, uint32_t(source), value, negative)) {
        execError(38, context.text);
        return 0;
    }
    char digits[40];
    const uint32_t length = writeInBase(digits, value, uint32_t(target), negative);
    if (!context.copyText(digits, length)) {
        execError(36);
        return 0;
    }
    return 1;
}

// --- Character sets and UTF-16

int CXIsoToMac::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    char *bytes = ownedText(context);
    if (!bytes) {
        execError(argumentCode);
        return 0;
    }
    textIsoToMac(bytes, context.text.length);
    context.kind = VK_TEXT;
    return 1;
}

int CXMacToIso::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    char *bytes = ownedText(context);
    if (!bytes) {
        execError(argumentCode);
        return 0;
    }
    textMacToIso(bytes, context.text.length);
    context.kind = VK_TEXT;
    return 1;
}

int CXUniEncode::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    const uint32_t n = context.text.length;
    if (n == 0) return 1;
    if (n > UINT32_MAX / 2 - 256 || !context.appendChars('\0', n)) {
        execError(argumentCode);
        return 0;
    }
    // The text now lies at the start of the own buffer, followed by n
    // zeros; spreading it from the end never overwrites an unread byte.
    char *bytes = const_cast<char *>(context.text.text);
    for (uint32_t i = n; i > 0; --i) {
        bytes[2 * i - 1] = '\0';
        bytes[2 * i - 2] = bytes[i - 1];
    }
    return 1;
}

int CXUniDecode::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    char *bytes = ownedText(context);
    if (!bytes) {
        execError(argumentCode);
        return 0;
    }
    const uint32_t n = context.text.length / 2;
    for (uint32_t i = 0; i < n; ++i) bytes[i] = bytes[2 * i];
    context.substring(0, n);
    return 1;
}

// --- URL, base64 and scrambling

int CXUrlEncode::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    urlEncode(context.text, codingScratch());
    if (takeScratch(context)) return 1;
    execError(argumentCode);
    return 0;
}

int CXUrlDecode::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    urlDecode(context.text, codingScratch());
    if (takeScratch(context)) return 1;
    execError(argumentCode);
    return 0;
}

int CXBase64Encode::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    base64Encode(context.text, codingScratch());
    if (takeScratch(context)) return 1;
    execError(argumentCode);
    return 0;
}

int CXBase64Decode::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    base64Decode(context.text, codingScratch());
    if (takeScratch(context)) return 1;
    execError(argumentCode);
    return 0;
}

int CXEncrypt::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    const CXTextSpan text = context.text;
    const void *nul = std::memchr(text.text, '\0', text.length);
    const uint32_t n = nul ? uint32_t(static_cast<const char *>(nul) - text.text) : text.length;
    char *scrambled = scrambleString(CXTextSpan(text.text, n), nullptr);
    const bool ok = scrambled && context.copyText(scrambled, n);
    std::free(scrambled);
    if (ok) return 1;
    execError(argumentCode);
    return 0;
}
