// Global properties: which property codes have a meaning without an object,
// and the readers and setters of those built so far.  The six conversion
// settings (caseSensitive, centuryCutoff, convertOctals, itemDelimiter,
// numberFormat, wholeMatches) live in the evaluating context, so a change
// lasts only as long as the handler run whose context it changed.
#include "CXProperty.h"

#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXTextConv.h"

#include <algorithm>
#include <iterator>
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

const char trueText[] = "true";
const char falseText[] = "false";

int booleanText(CXEvalContext &context, bool value) {
    context.setText(value ? CXTextSpan(trueText, 4) : CXTextSpan(falseText, 5));
    return 1;
}

// --- The context's conversion settings

int getCaseSensitive(CXEvalContext &c) { return booleanText(c, c.caseSensitive); }
int getConvertOctals(CXEvalContext &c) { return booleanText(c, c.convertOctals); }
int getWholeMatches(CXEvalContext &c) { return booleanText(c, c.wholeMatches); }

int getCenturyCutoff(CXEvalContext &c) {
    c.setInteger(c.centuryCutoff);
    return 1;
}

int getItemDelimiter(CXEvalContext &c) {
    // The delimiter lives in the context, which the copy below overwrites.
    const char delimiter = c.itemDelimiter;
    return c.copyText(&delimiter, 1) ? 1 : 0;
}

int getNumberFormat(CXEvalContext &c) {
    std::string pattern;
    numberFormatToText(pattern, c.width, c.maxDecimals, c.minDecimals);
    return c.copyText(pattern.data(), uint32_t(pattern.size())) ? 1 : 0;
}

int setBoolean(CXEvalContext &c, bool &field, uint16_t line, uint16_t column) {
    bool value;
    if (!c.getBoolean(value, line, column, 419)) return 0;
    field = value;
    return 1;
}

int setCaseSensitive(CXEvalContext &c, uint16_t l, uint16_t col) {
    return setBoolean(c, c.caseSensitive, l, col);
}
int setConvertOctals(CXEvalContext &c, uint16_t l, uint16_t col) {
    return setBoolean(c, c.convertOctals, l, col);
}
int setWholeMatches(CXEvalContext &c, uint16_t l, uint16_t col) {
    return setBoolean(c, c.wholeMatches, l, col);
}

// The cut-off is a 16-bit count of years; values outside 0 to 65535 take the
// nearest end rather than wrapping round to a far-off century.
int setCenturyCutoff(CXEvalContext &c, uint16_t line, uint16_t column) {
    int32_t value;
    if (!c.getInt4(value, line, column, 424)) return 0;
    c.centuryCutoff = uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX));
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

struct GlobalProperty {
    uint16_t code;
    int (*get)(CXEvalContext &context);
    int (*set)(CXEvalContext &context, uint16_t line, uint16_t column);
};

// Sorted by code; the codes without an entry are not built yet.
constexpr GlobalProperty globalProperties[] = {
    {P_CASESENSITIVE, getCaseSensitive, setCaseSensitive},
    {P_CENTURYCUTOFF, getCenturyCutoff, setCenturyCutoff},
    {P_CONVERTOCTALS, getConvertOctals, setConvertOctals},
    {P_ITEMDELIMITER, getItemDelimiter, setItemDelimiter},
    {P_NUMBERFORMAT, getNumberFormat, setNumberFormat},
    {P_WHOLEMATCHES, getWholeMatches, setWholeMatches},
};

const GlobalProperty *findGlobalProperty(uint16_t code) {
    const GlobalProperty *end = std::end(globalProperties);
    const GlobalProperty *p = std::lower_bound(
        std::begin(globalProperties), end, code,
        [](const GlobalProperty &e, uint16_t c) { return e.code < c; });
    return p != end && p->code == code ? p : nullptr;
}

// The value's text for an error report (a number-only value made text).
CXTextSpan valueText(CXEvalContext &context) {
    context.ensureText();
    return (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
}

}  // namespace

bool propertyIsGlobalOnly(uint16_t code) { return inRanges(globalOnlyCodes, code); }

bool propertyIsDual(uint16_t code) { return inRanges(dualCodes, code); }

bool propertyHasGlobalMeaning(uint16_t code) {
    if (code == P_ADDRESS || code == P_LIBRARIES) return false;
    return propertyIsGlobalOnly(code) || propertyIsDual(code);
}

int getGlobalProperty(uint16_t code, CXEvalContext &context, bool, uint16_t line,
                      uint16_t column) {
    const GlobalProperty *p = findGlobalProperty(code);
    if (p && p->get(context)) return 1;
    // Not built yet (or out of memory): the reference fails as a property
    // that cannot be read.
    return execFailed(423, line, column);
}

int setGlobalProperty(uint16_t code, CXEvalContext &context, uint16_t line, uint16_t column) {
    const GlobalProperty *p = propertyHasGlobalMeaning(code) ? findGlobalProperty(code) : nullptr;
    if (p) return p->set(context, line, column);
    return execFailed(415, line, column, valueText(context));
}
