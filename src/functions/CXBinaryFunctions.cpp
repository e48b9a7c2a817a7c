// binaryEncode and binaryDecode.  Sizes are computed in 64 bits and checked
// against the text limit before anything grows; numbers become binary units
// through explicit conversions (wrapping integers, saturating floats), never
// through a cast whose result is undefined.
#include "CXBinaryFunctions.h"

#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXVarCell.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

char *appendZeroBytes(CXEvalContext &context, uint64_t n) {
    const uint64_t length = context.text.length;
    if (n > CX_BINARY_TEXT_LIMIT - length) return nullptr;
    const uint64_t needed = length + n;
    if (needed > context.getBufferSize()) {
        // Reserve room for as much again, then append into it.
        const uint64_t room = std::min(std::max(needed, 2 * length), CX_BINARY_TEXT_LIMIT);
        if (!context.appendChars('\0', uint32_t(room - length))) return nullptr;
        context.substring(0, uint32_t(length));
    }
    return context.appendChars('\0', uint32_t(n));
}

bool nextBinaryItem(CXTextSpan templateText, uint32_t &position, CXBinaryItem &item) {
    if (position >= templateText.length) return false;
    item.letter = templateText.text[position++];
    item.star = false;
    item.count = 1;
    if (position < templateText.length && templateText.text[position] == '*') {
        item.star = true;
        ++position;
        return true;
    }
    bool digits = false;
    uint64_t count = 0;
    while (position < templateText.length && templateText.text[position] >= '0' &&
           templateText.text[position] <= '9') {
        const uint64_t digit = uint64_t(templateText.text[position++] - '0');
        count = count > (CX_BINARY_COUNT_LIMIT - digit) / 10 ? CX_BINARY_COUNT_LIMIT
                                                             : count * 10 + digit;
        digits = true;
    }
    if (digits) item.count = count;
    return true;
}

CXBinaryFunction::~CXBinaryFunction() { CXArgNode::deleteChain(arguments); }

// binary ::= "(" expr { "," expr } ")"
int CXBinaryFunction::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    if (parseArgumentList(point, arguments) && arguments) return 1;
    return parseFailedAt(parseCode, line, column);
}

namespace {

// The bytes of one value of a numeric letter; 0 for the other letters.
uint32_t unitSize(char letter) {
    switch (letter) {
    case 'c': case 'C': return 1;
    case 's': case 'S': case 'n': return 2;
    case 'i': case 'I': case 'N': case 'f': return 4;
    case 'd': return 8;
    default: return 0;
    }
}

// The value rounded half away from zero, modulo 2^64 in two's complement: a
// signed or unsigned unit of any width takes its low bits, so values beyond
// the unit's range wrap.  NaN and the infinities give 0.
uint64_t wrappedInteger(double value) {
    if (!std::isfinite(value)) return 0;
    const double low = std::fmod(std::round(value), 0x1p64);  // exact, |low| < 2^64
    return low < 0 ? 0 - uint64_t(-low) : uint64_t(low);
}

// The value in single precision as IEEE rounding gives it: beyond the
// largest float it rounds to the largest float or to infinity, which a
// plain conversion leaves undefined.
float singlePrecision(double value) {
    constexpr double halfwayToInfinity = 0x1.ffffffp127;  // FLT_MAX + half its ulp
    if (std::isnan(value)) return float(value);
    if (std::fabs(value) >= halfwayToInfinity) return value < 0 ? -HUGE_VALF : HUGE_VALF;
    if (std::fabs(value) > double(FLT_MAX)) return value < 0 ? -FLT_MAX : FLT_MAX;
    return float(value);
}

// Writes one value of a numeric letter into out (unitSize bytes): host order
// (least significant byte first on this platform) except n and N.
void writeUnit(char letter, double value, char *out) {
    if (letter == 'd') {
        std::memcpy(out, &value, 8);
        return;
    }
    if (letter == 'f') {
        const float single = singlePrecision(value);
        std::memcpy(out, &single, 4);
        return;
    }
    const uint64_t bits = wrappedInteger(value);
    const uint32_t size = unitSize(letter);
    if (letter == 'n' || letter == 'N') {
        for (uint32_t i = 0; i < size; ++i) out[i] = char(uint8_t(bits >> (8 * (size - 1 - i))));
        return;
    }
    const uint8_t u8 = uint8_t(bits);
    const uint16_t u16 = uint16_t(bits);
    const uint32_t u32 = uint32_t(bits);
    if (size == 1) std::memcpy(out, &u8, 1);
    if (size == 2) std::memcpy(out, &u16, 2);
    if (size == 4) std::memcpy(out, &u32, 4);
}

// Reads one value of a numeric letter from unitSize bytes at in.
double readUnit(char letter, const char *in) {
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    float single;
    double value;
    const auto *b = reinterpret_cast<const uint8_t *>(in);
    switch (letter) {
    case 'c': std::memcpy(&u8, in, 1); return double(int8_t(u8));
    case 'C': std::memcpy(&u8, in, 1); return double(u8);
    case 's': std::memcpy(&u16, in, 2); return double(int16_t(u16));
    case 'S': std::memcpy(&u16, in, 2); return double(u16);
    case 'n': return double(uint32_t(b[0]) << 8 | b[1]);
    case 'i': std::memcpy(&u32, in, 4); return double(int32_t(u32));
    case 'I': std::memcpy(&u32, in, 4); return double(u32);
    case 'N':
        return double(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    case 'f': std::memcpy(&single, in, 4); return double(single);
    default: std::memcpy(&value, in, 8); return value;
    }
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The context's value as text in its own buffer: a number formatted, an
// array the empty text.  Arguments evaluated later may change the variable
// the text lay in, so it is copied.
bool ownText(CXEvalContext &context) {
    if (context.kind == VK_ARRAY)
        context.clear();
    else
        context.ensureText();
    return context.copyToBuffer();
}

// The text of an argument value (a number formatted, an array empty).
CXTextSpan valueText(CXEvalContext &value) {
    if (value.kind == VK_ARRAY) value.clear();
    value.ensureText();
    return value.text;
}

// Why an encoding step failed: the code logged and whether the value's text
// goes with it.
enum EncodeFailure { EF_NONE, EF_LETTER, EF_VALUE };

// a, A: count bytes of the text, padded with NUL or blanks.
EncodeFailure encodeText(CXEvalContext &out, const CXBinaryItem &item, CXTextSpan text) {
    const uint64_t count = item.star ? text.length : item.count;
    char *p = appendZeroBytes(out, count);
    if (!p) return EF_LETTER;
    const uint64_t n = std::min<uint64_t>(count, text.length);
    if (n) std::memcpy(p, text.text, n);
    if (item.letter == 'A') std::memset(p + n, ' ', count - n);
    return EF_NONE;
}

// The digit letters: b and B take bits (8 to a byte), h and H hexadecimal
// digits (2 to a byte); the capital letters put each byte's high part first.
struct DigitForm {
    uint32_t perByte;
    bool highFirst;
};

DigitForm digitForm(char letter) {
    return DigitForm{letter == 'b' || letter == 'B' ? 8u : 2u, letter == 'B' || letter == 'H'};
}

// Where digit i sits in its byte.
uint32_t digitShift(DigitForm form, uint64_t i) {
    const uint32_t index = uint32_t(i % form.perByte);
    const uint32_t width = 8 / form.perByte;
    return (form.highFirst ? form.perByte - 1 - index : index) * width;
}

// The value of a digit of the form, or -1.
int digitValue(DigitForm form, char c) {
    if (form.perByte == 8) return c == '0' ? 0 : c == '1' ? 1 : -1;
    return hexDigitValue(c);
}

// b, B, h, H: count digits of the text into count / digits-per-byte bytes,
// rounded up.
EncodeFailure encodeDigits(CXEvalContext &out, const CXBinaryItem &item, CXTextSpan text) {
    const DigitForm form = digitForm(item.letter);
    const uint64_t count = item.star ? text.length : item.count;
    char *p = appendZeroBytes(out, count / form.perByte + (count % form.perByte != 0));
    if (!p) return EF_LETTER;
    const uint64_t n = std::min<uint64_t>(count, text.length);
    for (uint64_t i = 0; i < n; ++i) {
        const int digit = digitValue(form, text.text[i]);
        if (digit < 0) return EF_VALUE;
        p[i / form.perByte] = char(p[i / form.perByte] | digit << digitShift(form, i));
    }
    return EF_NONE;
}

}  // namespace

int CXBinaryEncode::eval(CXEvalContext &context) {
    CXEvalContext templateValue(context, CXEvalContext::EmptyValue{});
    if (!arguments->eval(templateValue) || !ownText(templateValue)) {
        execError(47);
        return 0;
    }
    // The result grows in the context; each argument is evaluated apart.
    context.clear();
    CXEvalContext value(context, CXEvalContext::EmptyValue{});
    CXArgNode *next = arguments->getNext();
    uint32_t position = 0;
    CXBinaryItem item;
    while (nextBinaryItem(templateValue.text, position, item)) {
        if (!item.star && item.count == 0 && item.letter != '@') {
            if (next) next = next->getNext();
            continue;
        }
        if (!next || !next->eval(value)) {
            execError(46);
            return 0;
        }
        next = next->getNext();
        EncodeFailure failure = EF_NONE;
        switch (item.letter) {
        case 'a': case 'A': failure = encodeText(context, item, valueText(value)); break;
        case 'b': case 'B': case 'h': case 'H':
            failure = encodeDigits(context, item, valueText(value));
            break;
        case 'x':
            if (!item.star && !appendZeroBytes(context, item.count)) failure = EF_LETTER;
            break;
        default:
            if (!unitSize(item.letter)) {
                failure = EF_LETTER;
                break;
            }
            if (!encodeNumbers(context, item, value, next)) return 0;
            break;
        }
        if (failure == EF_VALUE) {
            execError(45, value.text);
            return 0;
        }
        if (failure == EF_LETTER) {
            execError(45);
            return 0;
        }
    }
    return 1;
}

bool CXBinaryEncode::encodeNumbers(CXEvalContext &out, const CXBinaryItem &item,
                                   CXEvalContext &value, CXArgNode *&next) const {
    const uint64_t count = item.star ? 1 : item.count;
    const uint32_t size = unitSize(item.letter);
    for (uint64_t k = 0; k < count; ++k) {
        if (k > 0) {
            if (!next || !next->eval(value)) {
                execError(46);
                return false;
            }
            next = next->getNext();
        }
        double number;
        if (!value.getReal(number, line, column, 45)) return false;
        char *p = appendZeroBytes(out, size);
        if (!p) {
            execError(45);
            return false;
        }
        writeUnit(item.letter, number, p);
    }
    return true;
}

// --- Decoding

namespace {

// Assigns the value to the variable as a put into it would.
bool store(CXVarCell *cell, CXEvalContext &value) {
    return cell->set(value, CXTextSpan(), false, true, false) != 0;
}

bool storeEmpty(CXVarCell *cell, CXEvalContext &value) {
    value.clear();
    return store(cell, value);
}

// The variable behind an argument, or null (no argument, or no variable).
CXVarCell *variableOf(CXArgNode *argument) { return argument ? argument->getVar() : nullptr; }

// The text without its trailing blanks and NUL bytes.
CXTextSpan withoutPadding(CXTextSpan text) {
    while (text.length && (text.text[text.length - 1] == ' ' || text.text[text.length - 1] == '\0'))
        --text.length;
    return text;
}

// count digits of data (bits as 0 and 1, or lower-case hexadecimal digits)
// as the value's text.
bool digitsText(CXEvalContext &value, const char *data, uint64_t count, DigitForm form) {
    static const char DIGITS[] = "0123456789abcdef";
    if (count > CX_BINARY_TEXT_LIMIT) return false;
    char *out = value.getBuffer(uint32_t(count));
    if (!out) return false;
    const uint32_t mask = form.perByte == 8 ? 1 : 15;
    for (uint64_t i = 0; i < count; ++i)
        out[i] = DIGITS[(uint8_t(data[i / form.perByte]) >> digitShift(form, i)) & mask];
    value.text = CXTextSpan(out, uint32_t(count));
    value.kind = VK_TEXT;
    return true;
}

}  // namespace

int CXBinaryDecode::eval(CXEvalContext &context) {
    CXEvalContext templateValue(context, CXEvalContext::EmptyValue{});
    if (!arguments->eval(templateValue) || !ownText(templateValue)) {
        execError(44);
        return 0;
    }
    // The data is copied: storing into a variable may change the one it came from.
    CXArgNode *dataArgument = arguments->getNext();
    CXEvalContext data(context, CXEvalContext::EmptyValue{});
    if (!dataArgument || !dataArgument->eval(data) || !ownText(data)) {
        execError(43);
        return 0;
    }
    DecodeState state{data.text, 0, 0, dataArgument->getNext()};
    CXEvalContext value(context, CXEvalContext::EmptyValue{});
    uint32_t templatePosition = 0;
    CXBinaryItem item;
    while (state.position < state.data.length &&
           nextBinaryItem(templateValue.text, templatePosition, item)) {
        if (!item.star && item.count == 0 && item.letter != '@') continue;
        if (!decodeItem(item, state, value)) return 0;
    }
    // Variables no item reached are emptied.
    for (; state.next; state.next = state.next->getNext()) {
        CXVarCell *cell = state.next->getVar();
        if (!cell) {
            execError(43);
            return 0;
        }
        if (!storeEmpty(cell, value)) return 0;
    }
    setCountResult(context, state.valueCount);
    return 1;
}

bool CXBinaryDecode::decodeItem(const CXBinaryItem &item, DecodeState &state,
                                CXEvalContext &value) const {
    const uint64_t remaining = state.data.length - state.position;
    const char *at = state.data.text + state.position;
    if (item.letter == 'x') {
        state.position += uint32_t(item.star || item.count > remaining ? remaining : item.count);
        if (state.next) state.next = state.next->getNext();
        return true;
    }
    CXVarCell *cell = variableOf(state.next);
    if (!cell) {
        execError(41);
        return false;
    }
    state.next = state.next->getNext();
    // The item's size in data bytes and its text, for the text letters.
    uint64_t count = item.star ? 0 : item.count;
    uint64_t bytes = 0;
    switch (item.letter) {
    case 'a': case 'A':
        if (item.star) count = remaining;
        bytes = count;
        if (bytes > remaining) return true;  // too short: the variable keeps its value
        value.setText(CXTextSpan(at, uint32_t(count)));
        if (item.letter == 'A') value.setText(withoutPadding(value.text));
        break;
    case 'b': case 'B': case 'h': case 'H': {
        const DigitForm form = digitForm(item.letter);
        if (item.star) count = form.perByte * remaining;
        bytes = count / form.perByte + (count % form.perByte != 0);
        if (bytes > remaining) return true;
        if (!digitsText(value, at, count, form)) {
            execError(43);
            return false;
        }
        break;
    }
    default:
        if (!unitSize(item.letter)) {
            execError(42);
            return false;
        }
        return decodeNumbers(item, state, value, cell);
    }
    if (!store(cell, value)) return false;
    state.position += uint32_t(bytes);
    ++state.valueCount;
    return true;
}

bool CXBinaryDecode::decodeNumbers(const CXBinaryItem &item, DecodeState &state,
                                   CXEvalContext &value, CXVarCell *cell) const {
    const uint64_t count = item.star ? 1 : item.count;
    const uint32_t size = unitSize(item.letter);
    for (uint64_t k = 0; k < count; ++k) {
        if (state.data.length - state.position < size) {
            // Too short for one more value: the variable is emptied and the
            // data is used up.
            state.position = state.data.length;
            return storeEmpty(cell, value);
        }
        value.setNumber(readUnit(item.letter, state.data.text + state.position));
        if (!store(cell, value)) return false;
        state.position += size;
        ++state.valueCount;
        if (k + 1 < count) {
            cell = variableOf(state.next);
            if (!cell) {
                execError(43);
                return false;
            }
            state.next = state.next->getNext();
        }
    }
    return true;
}
