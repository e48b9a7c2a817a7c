// Global properties: which property codes have a meaning without an object,
// the index of the topic tables (CXGlobalProperties_*.cpp) by code, and the
// six conversion settings (caseSensitive, centuryCutoff, convertOctals,
// itemDelimiter, numberFormat, wholeMatches), which live in the evaluating
// context, so a change lasts only as long as the handler run whose context
// it changed.
#include "CXProperty.h"

#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobalProperties_internal.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXStack.h"
#include "CXTextConv.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct CodeRange {
    uint16_t first;
    uint16_t last;
};

// Codes that never take an object.
constexpr CodeRange globalOnlyCodes[] = {
    {6, 9},     {11, 14},   {16, 16},   {18, 24},   {26, 28},   {31, 101},  {104, 105},
    {108, 118}, {120, 126}, {188, 188}, {192, 193}, {195, 196}, {198, 199}, {205, 206},
    {216, 216}, {222, 222}, {270, 270}, {418, 418},
};

// Codes that are global unless "of" follows.
constexpr CodeRange dualCodes[] = {
    {10, 10},   {15, 15},   {17, 17},   {25, 25},   {29, 30},   {102, 103}, {106, 107},
    {119, 119}, {152, 152}, {189, 191}, {194, 194}, {197, 197}, {200, 202}, {204, 204},
    {207, 212}, {236, 237}, {271, 271}, {368, 370}, {376, 376},
};

template <size_t N>
bool inRanges(const CodeRange (&ranges)[N], uint16_t code) {
    for (const CodeRange &r : ranges)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

// --- The context's conversion settings

int getCaseSensitive(CXEvalContext &c, bool) { return answerBoolean(c, c.caseSensitive); }
int getConvertOctals(CXEvalContext &c, bool) { return answerBoolean(c, c.convertOctals); }
int getWholeMatches(CXEvalContext &c, bool) { return answerBoolean(c, c.wholeMatches); }

int getCenturyCutoff(CXEvalContext &c, bool) {
    c.setInteger(c.centuryCutoff);
    return 1;
}

int getItemDelimiter(CXEvalContext &c, bool) {
    // The delimiter lives in the context, which the copy below overwrites.
    const char delimiter = c.itemDelimiter;
    return c.copyText(&delimiter, 1) ? 1 : 0;
}

int getNumberFormat(CXEvalContext &c, bool) {
    std::string pattern;
    numberFormatToText(pattern, c.width, c.maxDecimals, c.minDecimals);
    return c.copyText(pattern.data(), uint32_t(pattern.size())) ? 1 : 0;
}

int setContextFlag(CXEvalContext &c, bool &field, uint16_t line, uint16_t column) {
    bool value;
    if (!valueBoolean(c, value, line, column)) return 0;
    field = value;
    return 1;
}

int setCaseSensitive(CXEvalContext &c, uint16_t l, uint16_t col) {
    return setContextFlag(c, c.caseSensitive, l, col);
}
int setConvertOctals(CXEvalContext &c, uint16_t l, uint16_t col) {
    return setContextFlag(c, c.convertOctals, l, col);
}
int setWholeMatches(CXEvalContext &c, uint16_t l, uint16_t col) {
    return setContextFlag(c, c.wholeMatches, l, col);
}

// The cut-off is a 16-bit count of years; values outside 0 to 65535 take the
// nearest end rather than wrapping round to a far-off century.
int setCenturyCutoff(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint16_t value;
    if (!valueCount16(c, value, 424, line, column)) return 0;
    c.centuryCutoff = value;
    return 1;
}

// The value's first byte.  An empty value leaves the NUL byte as the
// delimiter: no text a script builds holds one, so every text is then a
// single item, and the setting still reads back as what was set.
int setItemDelimiter(CXEvalContext &c, uint16_t, uint16_t) {
    c.ensureText();
    const bool hasText = (c.kind == VK_TEXT || c.kind == VK_BOTH) && c.text.length > 0;
    c.itemDelimiter = hasText ? c.text.text[0] : '\0';
    return 1;
}

int setNumberFormat(CXEvalContext &c, uint16_t, uint16_t) {
    c.parseNumberFormat();
    return 1;
}

const GlobalProperty contextProperties[] = {
    {P_CASESENSITIVE, getCaseSensitive, setCaseSensitive},
    {P_CENTURYCUTOFF, getCenturyCutoff, setCenturyCutoff},
    {P_CONVERTOCTALS, getConvertOctals, setConvertOctals},
    {P_ITEMDELIMITER, getItemDelimiter, setItemDelimiter},
    {P_NUMBERFORMAT, getNumberFormat, setNumberFormat},
    {P_WHOLEMATCHES, getWholeMatches, setWholeMatches},
};

// Every entry of the topic tables by its code, built on first use.  Two
// entries of one code are a programming error caught here.
class PropertyIndex {
public:
    PropertyIndex() {
        const GlobalPropertyTable tables[] = {
            contextGlobalProperties(), engineGlobalProperties(), displayGlobalProperties(),
            paintGlobalProperties(), printGlobalProperties(),
        };
        for (const GlobalPropertyTable &table : tables) {
            for (size_t i = 0; i < table.count; ++i) {
                const GlobalProperty &entry = table.entries[i];
                assert(entry.code <= MAX_PROPERTY_CODE && !byCode[entry.code] &&
                       "a global property code has two entries");
                byCode[entry.code] = &entry;
            }
        }
    }
    const GlobalProperty *find(uint16_t code) const {
        return code <= MAX_PROPERTY_CODE ? byCode[code] : nullptr;
    }

private:
    const GlobalProperty *byCode[MAX_PROPERTY_CODE + 1] = {};
};

const GlobalProperty *findGlobalProperty(uint16_t code) {
    static const PropertyIndex index;
    return index.find(code);
}

const char trueText[] = "true";
const char falseText[] = "false";

}  // namespace

bool propertyIsGlobalOnly(uint16_t code) { return inRanges(globalOnlyCodes, code); }

bool propertyIsDual(uint16_t code) { return inRanges(dualCodes, code); }

bool propertyHasGlobalMeaning(uint16_t code) {
    if (code == P_ADDRESS || code == P_LIBRARIES) return false;
    return propertyIsGlobalOnly(code) || propertyIsDual(code);
}

int getGlobalProperty(uint16_t code, CXEvalContext &context, bool effective, uint16_t line,
                      uint16_t column) {
    const GlobalProperty *p = findGlobalProperty(code);
    if (p && p->get(context, effective)) return 1;
    // A code without an entry (or a reader short of memory) fails as a
    // property that cannot be read.
    return execFailed(423, line, column);
}

int setGlobalProperty(uint16_t code, CXEvalContext &context, uint16_t line, uint16_t column) {
    const GlobalProperty *p = propertyHasGlobalMeaning(code) ? findGlobalProperty(code) : nullptr;
    if (p) return p->set(context, line, column);
    return execFailed(415, line, column, valueText(context));
}

// --- Shared by the topic files

GlobalPropertyTable contextGlobalProperties() { return tableOf(contextProperties); }

int answerBoolean(CXEvalContext &context, bool value) {
    context.setText(value ? CXTextSpan(trueText, 4) : CXTextSpan(falseText, 5));
    return 1;
}

int answerInteger(CXEvalContext &context, int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) {
        context.setInteger(int32_t(value));
        return 1;
    }
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    if (!context.copyText(digits, uint32_t(n))) return 0;
    context.number = double(value);
    context.kind = VK_BOTH;
    return 1;
}

int answerText(CXEvalContext &context, CXTextSpan text) {
    return context.copyText(text.text ? text.text : "", text.length) ? 1 : 0;
}

int answerConstant(CXEvalContext &context, const char *text) {
    context.setText(CXTextSpan(text, uint32_t(std::strlen(text))));
    return 1;
}

bool valueBoolean(CXEvalContext &context, bool &value, uint16_t line, uint16_t column) {
    return context.getBoolean(value, line, column, EE_GLOBAL_NOT_BOOLEAN);
}

bool valueCount16(CXEvalContext &context, uint16_t &value, uint16_t code, uint16_t line,
                  uint16_t column) {
    int32_t number;
    if (!context.getInt4(number, line, column, code)) return false;
    value = uint16_t(std::clamp<int32_t>(number, 0, UINT16_MAX));
    return true;
}

bool valueCount32(CXEvalContext &context, uint32_t &value, uint16_t code, uint16_t line,
                  uint16_t column) {
    return context.getUint4(value, line, column, code);
}

CXTextSpan valueText(CXEvalContext &context) {
    context.ensureText();
    return (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
}

CXStack *scriptStack(const CXEvalContext &context) {
    CXStack *stack = context.object ? context.object->getStack() : nullptr;
    return stack ? stack : defaultStack;
}

int getEmpty(CXEvalContext &context, bool) {
    context.setText(CXTextSpan("", 0));
    return 1;
}
int getTrue(CXEvalContext &context, bool) { return answerBoolean(context, true); }
int getFalse(CXEvalContext &context, bool) { return answerBoolean(context, false); }
int setIgnored(CXEvalContext &, uint16_t, uint16_t) { return 1; }
