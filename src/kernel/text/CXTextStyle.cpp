// Text style words both ways and the text property setter and getter.
#include "CXTextStyle.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXTextConv.h"

namespace {

// Indexed by the weight field; must follow its numbering 0 to 9.
const char *const kWeightWords[] = {
    "undefined", "ultralight", "extralight", "light",    "semilight",
    "medium",    "demibold",   "bold",       "extrabold", "ultrabold",
};
// Indexed by the width field; must follow its numbering 0 to 9.
const char *const kWidthWords[] = {
    "undefined", "ultracondensed", "extracondensed", "condensed",     "semicondensed",
    "normal",    "semiexpanded",   "expanded",       "extraexpanded", "ultraexpanded",
};
// End of the two tables that follow the field numbering.
static_assert(sizeof kWeightWords / sizeof kWeightWords[0] == 10, "ten weights");
static_assert(sizeof kWidthWords / sizeof kWidthWords[0] == 10, "ten widths");

// Bits listed by the getter, in the order they are written.
struct StyleBitWord {
    uint16_t bit;
    const char *word;
};
// The slant bits are absent because textStyleToText writes the slant itself before it walks this
// table.
const StyleBitWord kBitWords[] = {
    {TS_BOX, "box"},
    {TS_THREED_BOX, "threedbox"},
    {TS_UNDERLINE, "underline"},
    {TS_STRIKEOUT, "strikeout"},
    {TS_GROUP, "group"},
};

// Each position must match the bits table in setAlign, which is indexed by the position found
// here.
const char *const kAlignWords[] = {"left", "center", "right"};

// Position of word in a table of count words, or -1.
int findWord(CXTextSpan word, const char *const *table, int count) {
    for (int i = 0; i < count; ++i)
        if (textIsWord(word, table[i])) return i;
    return -1;
}

// Every style word but the weights, widths and slants, applied to style.
bool applyOtherWord(uint16_t &style, CXTextSpan word) {
    // Either word resets the whole style, so what stood earlier in a list is lost: "bold,plain"
    // ends as 0x0055, while "plain,bold" ends as 0x0057.
    if (textIsWord(word, "plain") || textIsWord(word, "mixed")) {
        style = TS_PLAIN;
    } else if (textIsWord(word, "box")) {
        // The two box kinds exclude each other, so the later word wins: "box,threedbox" on a plain
        // style gives 0x0855.
        style = uint16_t((style | TS_BOX) & ~TS_THREED_BOX);
    } else if (textIsWord(word, "threedbox")) {
        style = uint16_t((style | TS_THREED_BOX) & ~TS_BOX);
    } else if (textIsWord(word, "underline")) {
        style |= TS_UNDERLINE;
    } else if (textIsWord(word, "strikeout")) {
        style |= TS_STRIKEOUT;
    } else if (textIsWord(word, "group")) {
        style |= TS_GROUP;
    } else {
        return false;
    }
    return true;
}

// Records a bad property value, with the text, in the execution error log
// (which drops it while errorSuppressCount is above 0).
bool failWith(uint16_t code, CXTextSpan text) {
    execFailed(code, 0, 0, text);
    return false;
}

bool setAlign(CXTextSpan text, uint32_t &flags) {
    // Empty text counts as position 0, left, and is not an error.
    int which = text.empty() ? 0 : findWord(text, kAlignWords, 3);
    if (which < 0) return failWith(EE_TEXT_ALIGN, text);
    static const uint32_t bits[] = {TA_LEFT, TA_CENTER, TA_RIGHT};
    // Only the two alignment bits are replaced; the owner's other flags in the same word survive.
    // With flags 0x410, "center" gives 0x010 | 0x200 = 0x210.
    flags = (flags & ~uint32_t(TA_MASK)) | bits[which];
    return true;
}

void appendWord(std::string &out, const char *word) {
    // The comma depends on what out already holds, so a list has to start from an empty string.
    if (!out.empty()) out.push_back(',');
    out.append(word);
}

}  // namespace

uint16_t textStyleGetWeight(uint16_t style) { return style & TS_WEIGHT_MASK; }
uint16_t textStyleGetWidth(uint16_t style) { return (style & TS_WIDTH_MASK) >> 4; }

const char *textStyleWeightName(uint16_t style) {
    uint16_t weight = textStyleGetWeight(style);
    // The four-bit field can hold 10 to 15, which the table does not cover, hence the check before
    // indexing.
    return weight < 10 ? kWeightWords[weight] : kWeightWords[0];
}

const char *textStyleWidthName(uint16_t style) {
    uint16_t width = textStyleGetWidth(style);
    return width < 10 ? kWidthWords[width] : kWidthWords[0];
}

const char *textStyleSlantLetter(uint16_t style) {
    if (style & TS_ITALIC) return "i";
    if (style & TS_OBLIQUE) return "o";
    return "r";
}

const char *textStyleSlantWord(uint16_t style) {
    if (style & TS_ITALIC) return "italic";
    if (style & TS_OBLIQUE) return "oblique";
    return "";
}

bool textStyleSetWeight(uint16_t &style, CXTextSpan word) {
    int weight = findWord(word, kWeightWords, 10);
    if (weight < 0) return false;
    // The table position is the field value: "bold" is at 7, so 0x0055 becomes 0x0057.
    style = uint16_t((style & ~TS_WEIGHT_MASK) | weight);
    return true;
}

bool textStyleSetWidth(uint16_t &style, CXTextSpan word) {
    int width = findWord(word, kWidthWords, 10);
    if (width < 0) return false;
    // The position moves up into bits 4-7: "condensed" is at 3, so 0x0055 becomes 0x0035.
    style = uint16_t((style & ~TS_WIDTH_MASK) | (width << 4));
    return true;
}

bool textStyleSetSlant(uint16_t &style, CXTextSpan word) {
    if (textIsWord(word, "italic")) {
        // The oblique bit is not cleared, so "oblique,italic" leaves both set and reads back as
        // italic alone.
        style |= TS_ITALIC;
        return true;
    }
    if (textIsWord(word, "oblique")) {
        style |= TS_OBLIQUE;
        return true;
    }
    return false;
}

bool textStyleFromText(CXTextSpan text, uint16_t &style) {
    // Parsing starts from plain, not from the caller's style, so the list replaces the old style:
    // "bold" alone drops an earlier italic. "Bold, Italic" goes 0x0055, 0x0057, 0x0157.
    uint16_t result = TS_PLAIN;
    const char *p = text.text;
    const char *end = p + text.length;
    while (p < end) {
        // The search is bounded by the remaining length because a span has no terminating NUL.
        const char *comma = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
        CXTextSpan word(p, uint32_t((comma ? comma : end) - p));
        // A setter that refuses a word leaves result alone, so the next can try it. The order
        // matters for "undefined", which is in both tables: the weight setter takes it and the
        // width stays.
        if (!textStyleSetWeight(result, word) && !textStyleSetWidth(result, word) &&
            !textStyleSetSlant(result, word) && !applyOtherWord(result, word))
            return false;
        if (!comma) break;
        // Spaces are skipped only after a comma; those at the start of the text or before a comma
        // remain part of the word.
        p = comma + 1;
        while (p < end && *p == ' ') ++p;
        if (p == end) return false;  // nothing after the last comma
    }
    style = result;
    return true;
}

void textStyleToText(uint16_t style, std::string &out) {
    // Must come first, since appendWord would otherwise add to the caller's old text.
    out.clear();
    if (style == TS_PLAIN) {
        out = "plain";
        return;
    }
    // Medium weight, like normal width below, is left out because textStyleFromText starts from
    // both. For example, 0x0147 is written as "bold,italic,semicondensed".
    if (textStyleGetWeight(style) != TS_WEIGHT_MEDIUM) appendWord(out, textStyleWeightName(style));
    if (style & (TS_ITALIC | TS_OBLIQUE)) appendWord(out, textStyleSlantWord(style));
    for (const StyleBitWord &b : kBitWords)
        if (style & b.bit) appendWord(out, b.word);
    if (textStyleGetWidth(style) != TS_WIDTH_NORMAL) appendWord(out, textStyleWidthName(style));
    // Bits outside the words (the field's private 0x8000) alone read as plain.
    if (out.empty()) out = "plain";
}

bool textPropertySet(uint16_t code, CXTextSpan text, uint32_t &alignFlags, CXTextSpan &fontName,
                     uint16_t &height, uint16_t &size, uint16_t &style) {
    switch (code) {
    case P_TEXT_ALIGN:
        return setAlign(text, alignFlags);
    case P_TEXT_FONT:
        // Only the span is stored, so fontName is valid no longer than the characters behind text.
        fontName = text;
        return true;
    case P_TEXT_HEIGHT: {
        // Heights and sizes are stored unsigned: negative values are refused.
        uint16_t value;
        // The conversion goes into a local so that a refused value leaves height as it was. 32767
        // is the largest value accepted.
        if (!textToUint16(text, value) || value > INT16_MAX) return failWith(EE_TEXT_HEIGHT, text);
        height = value;
        return true;
    }
    case P_TEXT_SIZE: {
        // Empty text skips the conversion and stores this 0 as the size.
        uint16_t value = 0;
        if (!text.empty() && (!textToUint16(text, value) || value > INT16_MAX))
            return failWith(EE_TEXT_SIZE, text);
        size = value;
        return true;
    }
    case P_TEXT_STYLE:
        // The style can be passed directly because the parser writes it only after every word has
        // been accepted.
        if (!textStyleFromText(text, style)) return failWith(EE_TEXT_STYLE, text);
        return true;
    // An unknown code adds nothing to the error log, unlike a bad value, though both answer false.
    default:
        return false;
    }
}

bool textPropertyGet(uint16_t code, std::string &value, uint32_t alignFlags, CXTextSpan fontName,
                     uint16_t height, uint16_t size, uint16_t style) {
    switch (code) {
    case P_TEXT_ALIGN:
        switch (alignFlags & TA_MASK) {
        case TA_LEFT: value = "left"; break;
        case TA_CENTER: value = "center"; break;
        case TA_RIGHT: value = "right"; break;
        default: break;  // both bits: not a valid alignment, left unchanged
        }
        return true;
    case P_TEXT_FONT:
        // The length is passed explicitly because the span need not end in a NUL.
        value.assign(fontName.text, fontName.length);
        return true;
    case P_TEXT_HEIGHT:
        value = std::to_string(height);
        return true;
    case P_TEXT_SIZE:
        value = std::to_string(size);
        return true;
    case P_TEXT_STYLE:
        textStyleToText(style, value);
        return true;
    default:
        return false;
    }
}
