// Global properties of printing (printCardBorders to printTextStyle): the
// layout settings, the print command and the font table are the printer's;
// the text settings of printed headers are kept here.  Every bad value is
// execution error 405.
#include "CXGlobalProperties_internal.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXPrinterDC.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXTextStyle.h"

#include <string>
#include <vector>

namespace {

// One code covers three kinds of failure: no printer, text that does not parse, and a value the
// printer turns down. A script that needs to know which one it was has only the offending text,
// which is passed along with the code.
constexpr uint16_t EE_PRINT_BAD = 405;

// The fields mirror the argument list of textPropertyGet and textPropertySet, so both can work on
// them directly. Because they live outside the printer, these settings can be read and set even
// while printer is null, unlike the others here.
struct TextSettings {
    uint32_t textAlign = 0;
    std::string textFont = "helvetica";
    uint16_t textHeight = 18;
    uint16_t textSize = 14;
    uint16_t textStyle = 0x55;  // plain

    TextSettings() {
        CXTextSpan font;
        uint16_t height = 0, size = 0, style = 0;
        // The default alignment goes through the same parser as a script's value, so it gets the
        // same encoding as a later set of "center". The four locals only fill the remaining
        // reference parameters and are dropped, which leaves the font, height, size and style
        // initialisers above untouched.
        textPropertySet(P_TEXTALIGN, CXTextSpan("center", 6), textAlign, font, height, size, style);
    }
};

// Built on first use and then shared by reference, so a change made by one setter lasts and the
// next getter sees it. Building it here also keeps the textPropertySet call in the constructor out
// of static initialisation.
TextSettings &textSettings() {
    static TextSettings kept;
    return kept;
}

// The printer exists from start-up to shutdown; a property used outside
// that time has nothing to read or set.
int noPrinter(CXEvalContext &c, uint16_t line, uint16_t column) {
    return execFailed(EE_PRINT_BAD, line, column, valueText(c));
}

using Flag = bool CXPrintSettings::*;
using FlagSetter = void (CXPrinterDC::*)(bool);

// The member pointer is a template argument, so each flag gets its own plain function that fits
// the property table. With no printer the answer is false.
template <Flag F>
int getPrintFlag(CXEvalContext &c, bool) {
    return answerBoolean(c, printer && printer->getSettings().*F);
}

template <FlagSetter Set>
int setPrintFlag(CXEvalContext &c, uint16_t line, uint16_t column) {
    // A bad value is 405, not the boolean error.
    CXTextSpan text = valueText(c);
    bool value;
    // This test must come before the call through the member pointer below, which dereferences
    // printer.
    if (!printer) return noPrinter(c, line, column);
    if (!textToBoolean(text, value)) return execFailed(EE_PRINT_BAD, line, column, text);
    (printer->*Set)(value);
    return 1;
}

// Integers separated by commas, exactly N of them.
template <size_t N>
bool parseIntegers(CXTextSpan text, int32_t (&out)[N]) {
    uint32_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        uint32_t end = start;
        while (end < text.length && text.text[end] != ',') ++end;
        // The text ended while more numbers are still due: "3" for two values stops here.
        if (end == text.length && i + 1 < N) return false;
        if (!textToInt32(CXTextSpan(text.text + start, end - start), out[i])) return false;
        start = end + 1;
    }
    // After the last number, start is one past the end only if that number ran to the end of the
    // text. "3,4" has length 3 and leaves start at 4, so it passes; "3,4,5" leaves 4 against
    // length 5, and "3,4," leaves 4 against length 4, so both fail. On failure out may already be
    // partly filled.
    return start > text.length;  // no more than N
}

// Writes the form parseIntegers accepts, without spaces, so a list that was read can be set again:
// {3, 4} gives "3,4".
template <size_t N>
int answerIntegers(CXEvalContext &c, const int32_t (&values)[N]) {
    std::string text;
    for (size_t i = 0; i < N; ++i) {
        if (i) text += ',';
        text += std::to_string(values[i]);
    }
    return answerText(c, text);
}

int getGutters(CXEvalContext &c, bool) {
    // Without a printer the defaults of a fresh CXPrintSettings are answered instead of an error.
    const CXPrintSettings s = printer ? printer->getSettings() : CXPrintSettings();
    const int32_t values[2] = {s.horizontalGutter, s.verticalGutter};
    return answerIntegers(c, values);
}

int getMargins(CXEvalContext &c, bool) {
    const CXPrintSettings s = printer ? printer->getSettings() : CXPrintSettings();
    // The order left, top, right, bottom is the one applyMargins hands on; change both together or
    // a value read and set back would move to other sides.
    const int32_t values[4] = {s.leftMargin, s.topMargin, s.rightMargin, s.bottomMargin};
    return answerIntegers(c, values);
}

int getPaperSize(CXEvalContext &c, bool) {
    const CXPrintSettings s = printer ? printer->getSettings() : CXPrintSettings();
    const int32_t values[2] = {s.paperWidth, s.paperHeight};
    return answerIntegers(c, values);
}

// Values out of the printer's range (negative, beyond 16 bits) are refused
// as a malformed list is.
template <size_t N, bool (*Apply)(const int32_t (&)[N])>
int setIntegers(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    int32_t values[N];
    if (!printer) return noPrinter(c, line, column);
    // The order matters: Apply sees the values only once all N have been parsed, and the apply
    // functions use printer without testing it, relying on the check above.
    if (!parseIntegers(text, values) || !Apply(values))
        return execFailed(EE_PRINT_BAD, line, column, text);
    return 1;
}

bool applyGutters(const int32_t (&v)[2]) { return printer->setGutters(v[0], v[1]); }
bool applyMargins(const int32_t (&v)[4]) { return printer->setMargins(v[0], v[1], v[2], v[3]); }
bool applyPaperSize(const int32_t (&v)[2]) { return printer->setPaperSize(v[0], v[1]); }

int getCommand(CXEvalContext &c, bool) {
    return answerText(c, printer ? printer->getPrintCommand() : std::string());
}

// Every "%" must start "%%" or "%s": the command is a format for the file.
int setCommand(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    if (!printer) return noPrinter(c, line, column);
    if (!printer->setPrintCommand(text.view())) return execFailed(EE_PRINT_BAD, line, column, text);
    return 1;
}

int getFontTable(CXEvalContext &c, bool) {
    std::string text;
    if (printer) {
        for (const CXPrinterDC::FontRow &row : printer->getFontTable()) {
            // Testing for empty text is enough to find the first row, since even a row of empty
            // fields adds five commas.
            if (!text.empty()) text += '\n';
            for (int i = 0; i < 6; ++i) text += (i ? "," : "") + row.fields[i];
        }
    }
    return answerText(c, text);
}

// Each line holds six comma-separated fields; one short line keeps the
// old table.
int setFontTable(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    if (!printer) return noPrinter(c, line, column);
    // Rows are collected here and handed over only after the whole text has parsed, which is what
    // lets a bad line leave the old table alone. Empty text has no lines and so sets a table
    // without rows.
    std::vector<CXPrinterDC::FontRow> rows;
    uint32_t start = 0;
    while (start < text.length) {
        CXPrinterDC::FontRow row;
        uint32_t end = start;
        for (int field = 0; field < 6; ++field) {
            const uint32_t from = end;
            // The last field runs to the line end.
            while (end < text.length && text.text[end] != '\n' && (field == 5 || text.text[end] != ','))
                ++end;
            row.fields[field].assign(text.text + from, end - from);
            // The length is tested first so that the byte at end is not read past the text. A
            // blank line between two rows fails here at its first field.
            if (field < 5 && (end >= text.length || text.text[end] != ','))
                return execFailed(EE_PRINT_BAD, line, column, text);
            if (field < 5) ++end;
        }
        rows.push_back(std::move(row));
        // Skips the newline. If it was the last character, start equals the length and the loop
        // ends without adding an empty row.
        start = end + 1;
    }
    printer->setFontTable(std::move(rows));
    return 1;
}

int getScale(CXEvalContext &c, bool) {
    const double scale = printer ? printer->getSettings().scale : 1.0;
    // The number is formatted with the width and decimal limits held in the context, so the text
    // of one scale can differ between scripts.
    c.setFormattedNumber(scale, c.width, c.maxDecimals, c.minDecimals);
    return 1;
}

int setScale(CXEvalContext &c, uint16_t line, uint16_t column) {
    double value;
    const CXTextSpan text = valueText(c);
    if (!printer) return noPrinter(c, line, column);
    if (!textToDouble(text, value) || !printer->setScale(value))
        return execFailed(EE_PRINT_BAD, line, column, text);
    return 1;
}

// The text settings read and set as the objects' text properties.
template <uint16_t Code>
int getTextSetting(CXEvalContext &c, bool) {
    const TextSettings &s = textSettings();
    std::string value;
    const CXTextSpan font(s.textFont.data(), uint32_t(s.textFont.size()));
    textPropertyGet(Code, value, s.textAlign, font, s.textHeight, s.textSize, s.textStyle);
    return answerText(c, value);
}

template <uint16_t Code>
int setTextSetting(CXEvalContext &c, uint16_t line, uint16_t column) {
    TextSettings &s = textSettings();
    const CXTextSpan text = valueText(c);
    // The span starts out viewing the kept name, so a set of another text property passes the
    // current font along.
    CXTextSpan font(s.textFont.data(), uint32_t(s.textFont.size()));
    // The text property's own error gives way to the printer's.
    ++errorSuppressCount;
    const bool ok = textPropertySet(Code, text, s.textAlign, font, s.textHeight, s.textSize, s.textStyle);
    --errorSuppressCount;
    if (!ok) return execFailed(EE_PRINT_BAD, line, column, text);
    // The span owns no characters, so a new font name has to be copied into the kept string before
    // this function returns.
    if (Code == P_TEXTFONT) s.textFont.assign(font.text ? font.text : "", font.length);
    return 1;
}

// The printText rows pass the objects' own codes, such as P_TEXTALIGN for P_PRINTTEXTALIGN,
// because those are the codes given to textPropertyGet and textPropertySet.
const GlobalProperty printProperties[] = {
    {P_PRINTCARDBORDERS, getPrintFlag<&CXPrintSettings::cardBorders>,
     setPrintFlag<&CXPrinterDC::setCardBorders>},
    {P_PRINTCOLORS, getPrintFlag<&CXPrintSettings::colors>, setPrintFlag<&CXPrinterDC::setColors>},
    {P_PRINTCOMMAND, getCommand, setCommand},
    {P_PRINTFONTTABLE, getFontTable, setFontTable},
    {P_PRINTGUTTERS, getGutters, setIntegers<2, applyGutters>},
    {P_PRINTMARGINS, getMargins, setIntegers<4, applyMargins>},
    {P_PRINTPAPERSIZE, getPaperSize, setIntegers<2, applyPaperSize>},
    {P_PRINTROTATED, getPrintFlag<&CXPrintSettings::rotated>, setPrintFlag<&CXPrinterDC::setRotated>},
    {P_PRINTROWSFIRST, getPrintFlag<&CXPrintSettings::rowsFirst>,
     setPrintFlag<&CXPrinterDC::setRowsFirst>},
    {P_PRINTSCALE, getScale, setScale},
    {P_PRINTTEXTALIGN, getTextSetting<P_TEXTALIGN>, setTextSetting<P_TEXTALIGN>},
    {P_PRINTTEXTFONT, getTextSetting<P_TEXTFONT>, setTextSetting<P_TEXTFONT>},
    {P_PRINTTEXTHEIGHT, getTextSetting<P_TEXTHEIGHT>, setTextSetting<P_TEXTHEIGHT>},
    {P_PRINTTEXTSIZE, getTextSetting<P_TEXTSIZE>, setTextSetting<P_TEXTSIZE>},
    {P_PRINTTEXTSTYLE, getTextSetting<P_TEXTSTYLE>, setTextSetting<P_TEXTSTYLE>},
};

}  // namespace

GlobalPropertyTable printGlobalProperties() { return tableOf(printProperties); }
