// The properties a scrollbar answers itself: its values and range, number
// format, style, orientation and showValue, and the two repeat timings it
// reports as its own.  The rest are the control's.
#include "CXScrollbar.h"

#include "CXEvalContext.h"
#include "CXGlobalProperties.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"

#include <cctype>
#include <cmath>

namespace {

constexpr uint16_t EE_NOT_BOOLEAN = 318;
constexpr uint16_t EE_NOT_NUMBER = 320;
constexpr uint16_t EE_REPEAT_DELAY = 396;
constexpr uint16_t EE_REPEAT_RATE = 397;

// Compares the whole word with the text's case folded, so word must be given in lower case:
// "Scale" matches "scale", while "scal" and "scales" do not. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
bool sameWord(CXTextSpan text, const char *word) {
    size_t i = 0;
    for (; i < text.length && word[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(text.text[i])) != word[i]) return false;
    return i == text.length && word[i] == 0;
}

}  // namespace

// The setters return 0 when a value can't be read and change nothing in that case; setProperty
// then returns before it marks or redraws anything. They write straight into the scrollbar's
// fields and leave redrawing to setProperty, which compares the fields before and after.
struct CXScrollbarProps {
    using Call = CXPropertyCall;

    // A finite number from the value, else error 320 with its text.
    static bool readNumber(Call &c, double &value) {
        // Infinities and NaN are refused along with text that is no number, since they would spoil
        // the range arithmetic that the stored values go through.
        if (c.context.textToNumber() && std::isfinite(c.context.number)) {
            value = c.context.number;
            return true;
        }
        c.context.ensureText();
        propertyFailed(EE_NOT_NUMBER, c.context.text);
        return false;
    }
    // Numbers are given out in the scrollbar's own number format, so what a script reads back
    // follows formatWidth and the two decimal limits, not the full precision of the field.
    static int putNumber(CXScrollbar &s, Call &c, double value) {
        c.context.setFormattedNumber(value, s.formatWidth, s.formatMaxDecimals, s.formatMinDecimals);
        return 1;
    }
    // The increments step the way the range runs.
    static double directed(const CXScrollbar &s, double value) {
        // On a range from 100 down to 0, an increment given as 5 or as -5 is kept as -5.
        return s.startValue < s.endValue ? std::fabs(value) : -std::fabs(value);
    }

    static int getThumbSize(CXScrollbar &s, Call &c) { return putNumber(s, c, s.thumbSize); }
    static int getThumbPosition(CXScrollbar &s, Call &c) { return putNumber(s, c, s.thumbPosition); }
    static int getLineInc(CXScrollbar &s, Call &c) { return putNumber(s, c, s.lineInc); }
    static int getPageInc(CXScrollbar &s, Call &c) { return putNumber(s, c, s.pageInc); }

    // A thumb is a length: a negative size counts as its magnitude.
    static int setThumbSize(CXScrollbar &s, Call &c) {
        double value = 0;
        if (!readNumber(c, value)) return 0;
        value = std::fabs(value);
        // An unchanged size ends here, so increments that were set separately survive setting
        // thumbSize to the value it already has.
        if (value == s.thumbSize) return 1;
        s.thumbSize = value;
        s.updateDisabledState();
        // The position passes through setValue again once the new size is in place.
        s.setValue(s.thumbPosition, "scrollbarDrag");
        // A new size replaces both increments: 8192 gives a page of 8192 and a line of 512. Custom
        // increments therefore have to be set after thumbSize. Both are positive here, whatever
        // way the range runs; the mouse and key handlers apply the direction themselves when they
        // step.
        s.pageInc = s.thumbSize;
        s.lineInc = s.thumbSize * 0.0625;
        return 1;
    }
    static int setThumbPosition(CXScrollbar &s, Call &c) {
        double value = 0;
        if (!readNumber(c, value)) return 0;
        s.setValue(value, "scrollbarDrag");
        return 1;
    }
    static int setIncrement(CXScrollbar &s, Call &c) {
        double value = 0;
        if (!readNumber(c, value)) return 0;
        (c.code == P_LINEINCREMENT ? s.lineInc : s.pageInc) = directed(s, value);
        return 1;
    }

    static int getNumberFormat(CXScrollbar &s, Call &c) {
        std::string text;
        numberFormatToText(text, s.formatWidth, s.formatMaxDecimals, s.formatMinDecimals);
        return putPropertyText(c.context, text);
    }
    static int setNumberFormat(CXScrollbar &s, Call &c) {
        c.context.ensureText();
        uint16_t width = 0, maximum = 0, minimum = 0;
        numberFormatFromText(c.context.text, width, maximum, minimum);
        // An unchanged format leaves SF_RANGE alone. A changed one must raise it, because save
        // writes the format only together with the range texts, and only under that flag.
        if (width == s.formatWidth && maximum == s.formatMaxDecimals && minimum == s.formatMinDecimals) return 1;
        s.flags |= SF_RANGE;
        s.formatWidth = width;
        s.formatMaxDecimals = maximum;
        s.formatMinDecimals = minimum;
        return 1;
    }

    static int getStyle(CXScrollbar &s, Call &c) {
        c.context.setText(CXTextSpan(s.isScale() ? "scale" : s.isProgress() ? "progress" : "scrollbar"));
        return 1;
    }
    static int setStyle(CXScrollbar &s, Call &c) {
        c.context.ensureText();
        // Both bits are cleared first, which keeps scale and progress from being set together. A
        // word that is neither gives the plain scrollbar without an error.
        s.flags &= ~(SF_SCALE | SF_PROGRESS);
        if (sameWord(c.context.text, "scale")) s.flags |= SF_SCALE;
        else if (sameWord(c.context.text, "progress")) s.flags |= SF_PROGRESS;
        return 1;
    }

    static int getOrientation(CXScrollbar &s, Call &c) {
        c.context.setText(CXTextSpan(s.flags & SF_ORIENTATION ? "horizontal" : "vertical"));
        return 1;
    }

    // The text is returned as it was set, not reformatted from the number: a start given as "010"
    // reads back as "010". An empty text stands for the default.
    static int getStartValue(CXScrollbar &s, Call &c) {
        return putPropertyText(c.context, s.startText.empty() ? std::string("0") : s.startText);
    }
    static int getEndValue(CXScrollbar &s, Call &c) {
        return putPropertyText(c.context, s.endText.empty() ? std::string("65535") : s.endText);
    }
    // An empty text, or the default range, forgets both texts.
    static int setRangeEnd(CXScrollbar &s, Call &c) {
        const bool start = c.code == P_STARTVALUE;
        c.context.ensureText();
        if (c.context.text.empty()) {
            s.resetRange();
        } else {
            // The text is copied before readNumber converts the context, so the original spelling
            // can be kept beside the number.
            const std::string text(c.context.text.view());
            double value = 0;
            if (!readNumber(c, value)) return 0;
            (start ? s.startValue : s.endValue) = value;
            // The test covers both ends after the new one is in. With an end of 100, a start of 0
            // is still kept as text; setting the end to 65535 with a start of 0 resets the range.
            if (s.startValue != 0 || s.endValue != SCROLLBAR_DEFAULT_END) {
                s.flags |= SF_RANGE;
                (start ? s.startText : s.endText) = text;
            } else {
                s.resetRange();
            }
        }
        // The current position is applied again because the range beneath it may have moved.
        s.setValue(s.thumbPosition, "scrollbarDrag");
        return 1;
    }

    static int getShowValue(CXScrollbar &s, Call &c) { return putPropertyBoolean(c.context, s.flags & SF_SHOW_VALUE); }
    static int setShowValue(CXScrollbar &s, Call &c) {
        c.context.ensureText();
        // The result in changed is not used, since setProperty compares the flags itself.
        bool changed = false;
        if (!textToFlagBit(c.context.text, s.flags, SF_SHOW_VALUE, changed))
            return propertyFailed(EE_NOT_BOOLEAN, c.context.text);
        return 1;
    }

    // Both timings are globals, so the scrollbar argument goes unused and a setting made through
    // one scrollbar affects the repeat of all of them.
    static int getRepeat(CXScrollbar &, Call &c) {
        c.context.setInteger(c.code == P_REPEATDELAY ? repeatDelay : repeatRate);
        return 1;
    }
    static int setRepeat(CXScrollbar &, Call &c) {
        const bool delay = c.code == P_REPEATDELAY;
        int32_t value = 0;
        // A delay may be 0 but a rate starts at 1. The upper bound lets the value fit the 16-bit
        // globals without being cut by the cast.
        if (!readPropertyInteger(c.context, delay ? 0 : 1, UINT16_MAX, delay ? EE_REPEAT_DELAY : EE_REPEAT_RATE,
                                 value))
            return 0;
        (delay ? repeatDelay : repeatRate) = uint16_t(value);
        return 1;
    }
};

namespace {

using S = CXScrollbarProps;
using Row = CXPropertyRow<CXScrollbar>;

// Where two rows share a handler, as the increments, range ends and timings do, the handler tells
// them apart by c.code.
const Row scrollbarRows[] = {
    {"numberformat", P_NUMBERFORMAT, PT_TEXT, "", S::getNumberFormat, S::setNumberFormat},
    {"style", P_STYLE, PT_TEXT, "scrollbar", S::getStyle, S::setStyle},
    {"thumbsize", P_THUMBSIZE, PT_TEXT, "8192", S::getThumbSize, S::setThumbSize},
    {"thumbposition", P_THUMBPOSITION, PT_TEXT, "0", S::getThumbPosition, S::setThumbPosition},
    {"lineincrement", P_LINEINCREMENT, PT_TEXT, "512", S::getLineInc, S::setIncrement},
    {"pageincrement", P_PAGEINCREMENT, PT_TEXT, "8192", S::getPageInc, S::setIncrement},
    {"orientation", P_ORIENTATION, PT_TEXT, "horizontal", S::getOrientation, nullptr},
    {"startvalue", P_STARTVALUE, PT_TEXT, "0", S::getStartValue, S::setRangeEnd},
    {"endvalue", P_ENDVALUE, PT_TEXT, "65535", S::getEndValue, S::setRangeEnd},
    {"showvalue", P_SHOWVALUE, PT_BOOLEAN, "false", S::getShowValue, S::setShowValue},
    {"repeatdelay", P_REPEATDELAY, PT_INTEGER, nullptr, S::getRepeat, S::setRepeat},
    {"repeatrate", P_REPEATRATE, PT_INTEGER, nullptr, S::getRepeat, S::setRepeat},
};

const CXPropertyTable<CXScrollbar> scrollbarTable(scrollbarRows);

}  // namespace

const CXPropertyTable<CXScrollbar> &scrollbarPropertyTable() { return scrollbarTable; }

int CXScrollbar::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                             bool effective) {
    // The lambda is the way on to the control for properties the table doesn't answer; it captures
    // by reference and is meant to run only within this call.
    return scrollbarTable.get(*this, cardId, code, context, index, effective,
                              [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

// Every successful setting of the scrollbar's own properties marks the
// values stored; a change redraws the whole control.
int CXScrollbar::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                             CXTextSpan index) {
    if (!scrollbarTable.find(code)) {
        const int result = CXControl::setProperty(cardId, code, context, name, index);
        // The font of the value text sizes the bar beside it.
        if (result && openCount != 0) {
            const uint16_t oldThickness = barThickness;
            computeBarThickness();
            if (barThickness != oldThickness) redrawRect(rect, true);
        }
        return result;
    }
    const uint32_t oldFlags = flags;
    // All six values are recorded because one setting can alter several: a new thumbSize also
    // changes lineInc and pageInc.
    const double before[6] = {thumbPosition, thumbSize, lineInc, pageInc, startValue, endValue};
    const uint16_t oldFormat[3] = {formatWidth, formatMaxDecimals, formatMinDecimals};
    const int result = scrollbarTable.set(*this, cardId, code, context, name, index,
                                          [&] { return CXControl::setProperty(cardId, code, context, name, index); });
    if (!result) return 0;
    // The timings belong to no single scrollbar and are not part of its record, so there is
    // nothing to mark or redraw.
    if (code == P_REPEATDELAY || code == P_REPEATRATE) return 1;
    // Without this bit save skips the values, and the range texts and number format with them. It
    // goes on even when nothing changed, so the comparison of flags below masks it out.
    flags |= SF_VALUES;
    const double after[6] = {thumbPosition, thumbSize, lineInc, pageInc, startValue, endValue};
    bool changed = (flags & ~SF_VALUES) != (oldFlags & ~SF_VALUES) || formatWidth != oldFormat[0] ||
                   formatMaxDecimals != oldFormat[1] || formatMinDecimals != oldFormat[2];
    // Only numbers are compared, so changing an endValue text from "10" to "10.0" keeps the new
    // text but redraws nothing.
    for (int i = 0; i < 6; ++i) changed = changed || before[i] != after[i];
    if (changed && openCount != 0) {
        // The thickness is computed before the redraw so that drawing uses the new one; a closed
        // scrollbar skips both.
        computeBarThickness();
        redrawRect(rect, code != P_THUMBPOSITION);
    }
    return 1;
}
