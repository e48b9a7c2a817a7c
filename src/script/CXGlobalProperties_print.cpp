// Global properties of printing (printCardBorders to printTextStyle): kept
// here with their defaults until the printer lays out its pages from them.
// Every bad value is execution error 405.
#include "CXGlobalProperties_internal.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXTextConv.h"
#include "CXTextStyle.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint16_t EE_PRINT_BAD = 405;

struct PrintSettings {
    bool cardBorders = false;
    bool colors = true;
    bool rotated = false;
    bool rowsFirst = true;
    double scale = 1.0;
    std::string command = "lpr %s";
    std::vector<std::string> fontTable; // one line of six fields per row
    int16_t gutters[2] = {36, 36};            // horizontal, vertical
    int16_t margins[4] = {72, 72, 72, 72};    // left, top, right, bottom
    int16_t paperSize[2] = {612, 792};        // width, height as set
    uint32_t textAlign = 0;
    std::string textFont = "helvetica";
    uint16_t textHeight = 18;
    uint16_t textSize = 14;
    uint16_t textStyle = 0x55;  // plain

    PrintSettings() {
        CXTextSpan font;
        uint16_t height = 0, size = 0, style = 0;
        textPropertySet(P_TEXTALIGN, CXTextSpan("center", 6), textAlign, font, height, size, style);
    }
};

PrintSettings &settings() {
    static PrintSettings kept;
    return kept;
}

template <bool PrintSettings::*Flag>
int getPrintFlag(CXEvalContext &c, bool) {
    return answerBoolean(c, settings().*Flag);
}

template <bool PrintSettings::*Flag>
int setPrintFlag(CXEvalContext &c, uint16_t line, uint16_t column) {
    // A bad value is 405, not the boolean error.
    CXTextSpan text = valueText(c);
    bool value;
    if (!textToBoolean(text, value)) return execFailed(EE_PRINT_BAD, line, column, text);
    settings().*Flag = value;
    return 1;
}

// Integers separated by commas, exactly N of them.
template <size_t N>
bool parseIntegers(CXTextSpan text, int16_t (&out)[N]) {
    int16_t values[N];
    uint32_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        uint32_t end = start;
        while (end < text.length && text.text[end] != ',') ++end;
        if (end == text.length && i + 1 < N) return false;
        if (!textToInt16(CXTextSpan(text.text + start, end - start), values[i])) return false;
        start = end + 1;
    }
    if (start <= text.length) return false;  // more than N
    std::copy(values, values + N, out);
    return true;
}

template <size_t N>
int answerIntegers(CXEvalContext &c, const int16_t (&values)[N]) {
    std::string text;
    for (size_t i = 0; i < N; ++i) {
        if (i) text += ',';
        text += std::to_string(values[i]);
    }
    return answerText(c, text);
}

template <size_t N, int16_t (PrintSettings::*List)[N]>
int getList(CXEvalContext &c, bool) {
    return answerIntegers(c, settings().*List);
}

template <size_t N, int16_t (PrintSettings::*List)[N]>
int setList(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    if (!parseIntegers(text, settings().*List)) return execFailed(EE_PRINT_BAD, line, column, text);
    return 1;
}

int getCommand(CXEvalContext &c, bool) { return answerText(c, settings().command); }

// Every "%" must start "%%" or "%s": the command is a format for the file.
int setCommand(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    for (uint32_t i = 0; i < text.length; ++i) {
        if (text.text[i] != '%') continue;
        if (i + 1 >= text.length || (text.text[i + 1] != '%' && text.text[i + 1] != 's'))
            return execFailed(EE_PRINT_BAD, line, column, text);
        ++i;
    }
    settings().command.assign(text.text ? text.text : "", text.length);
    return 1;
}

int getFontTable(CXEvalContext &c, bool) {
    std::string text;
    for (size_t i = 0; i < settings().fontTable.size(); ++i) {
        if (i) text += '\n';
        text += settings().fontTable[i];
    }
    return answerText(c, text);
}

// Each line holds six comma-separated fields; one short line keeps the
// old table.
int setFontTable(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    std::vector<std::string> rows;
    uint32_t start = 0;
    while (start < text.length) {
        uint32_t end = start;
        uint32_t commas = 0;
        while (end < text.length && text.text[end] != '\n') commas += text.text[end++] == ',';
        if (commas < 5) return execFailed(EE_PRINT_BAD, line, column, text);
        rows.emplace_back(text.text + start, end - start);
        start = end + 1;
    }
    settings().fontTable = std::move(rows);
    return 1;
}

int getScale(CXEvalContext &c, bool) {
    c.setFormattedNumber(settings().scale, c.width, c.maxDecimals, c.minDecimals);
    return 1;
}

int setScale(CXEvalContext &c, uint16_t line, uint16_t column) {
    double value;
    const CXTextSpan text = valueText(c);
    if (!textToDouble(text, value)) return execFailed(EE_PRINT_BAD, line, column, text);
    settings().scale = value;
    return 1;
}

// The text settings read and set as the objects' text properties.
template <uint16_t Code>
int getTextSetting(CXEvalContext &c, bool) {
    const PrintSettings &s = settings();
    std::string value;
    const CXTextSpan font(s.textFont.data(), uint32_t(s.textFont.size()));
    textPropertyGet(Code, value, s.textAlign, font, s.textHeight, s.textSize, s.textStyle);
    return answerText(c, value);
}

template <uint16_t Code>
int setTextSetting(CXEvalContext &c, uint16_t line, uint16_t column) {
    PrintSettings &s = settings();
    const CXTextSpan text = valueText(c);
    CXTextSpan font(s.textFont.data(), uint32_t(s.textFont.size()));
    // The text property's own error gives way to the printer's.
    ++errorSuppressCount;
    const bool ok = textPropertySet(Code, text, s.textAlign, font, s.textHeight, s.textSize, s.textStyle);
    --errorSuppressCount;
    if (!ok) return execFailed(EE_PRINT_BAD, line, column, text);
    if (Code == P_TEXTFONT) s.textFont.assign(font.text ? font.text : "", font.length);
    return 1;
}

const GlobalProperty printProperties[] = {
    {P_PRINTCARDBORDERS, getPrintFlag<&PrintSettings::cardBorders>,
     setPrintFlag<&PrintSettings::cardBorders>},
    {P_PRINTCOLORS, getPrintFlag<&PrintSettings::colors>, setPrintFlag<&PrintSettings::colors>},
    {P_PRINTCOMMAND, getCommand, setCommand},
    {P_PRINTFONTTABLE, getFontTable, setFontTable},
    {P_PRINTGUTTERS, getList<2, &PrintSettings::gutters>, setList<2, &PrintSettings::gutters>},
    {P_PRINTMARGINS, getList<4, &PrintSettings::margins>, setList<4, &PrintSettings::margins>},
    {P_PRINTPAPERSIZE, getList<2, &PrintSettings::paperSize>,
     setList<2, &PrintSettings::paperSize>},
    {P_PRINTROTATED, getPrintFlag<&PrintSettings::rotated>, setPrintFlag<&PrintSettings::rotated>},
    {P_PRINTROWSFIRST, getPrintFlag<&PrintSettings::rowsFirst>,
     setPrintFlag<&PrintSettings::rowsFirst>},
    {P_PRINTSCALE, getScale, setScale},
    {P_PRINTTEXTALIGN, getTextSetting<P_TEXTALIGN>, setTextSetting<P_TEXTALIGN>},
    {P_PRINTTEXTFONT, getTextSetting<P_TEXTFONT>, setTextSetting<P_TEXTFONT>},
    {P_PRINTTEXTHEIGHT, getTextSetting<P_TEXTHEIGHT>, setTextSetting<P_TEXTHEIGHT>},
    {P_PRINTTEXTSIZE, getTextSetting<P_TEXTSIZE>, setTextSetting<P_TEXTSIZE>},
    {P_PRINTTEXTSTYLE, getTextSetting<P_TEXTSTYLE>, setTextSetting<P_TEXTSTYLE>},
};

}  // namespace

GlobalPropertyTable printGlobalProperties() { return tableOf(printProperties); }
