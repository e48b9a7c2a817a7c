// The 16-bit text style word with its script words ("bold,italic"), and the
// shared setter and getter of the five text properties that objects, fields
// and text blocks delegate to.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

// Weight 0-9 in bits 0-3, width 0-9 in bits 4-7, then single bits.
enum TextStyleBits : uint16_t {
    TS_WEIGHT_MASK = 0x000F,
    TS_WIDTH_MASK = 0x00F0,
    TS_ITALIC = 0x0100,
    TS_OBLIQUE = 0x0200,
    TS_BOX = 0x0400,
    TS_THREED_BOX = 0x0800,
    TS_UNDERLINE = 0x1000,
    TS_STRIKEOUT = 0x2000,
    TS_GROUP = 0x4000,   // linked text
    TS_PLAIN = 0x0055,   // weight 5 "medium", width 5 "normal"
};

constexpr uint16_t TS_WEIGHT_BOLD = 7;
constexpr uint16_t TS_WEIGHT_MEDIUM = 5;
constexpr uint16_t TS_WIDTH_NORMAL = 5;

// Alignment lives in the owner's flag word, apart from the style.
enum TextAlignBits : uint32_t {
    TA_MASK = 0x600,
    TA_LEFT = 0x000,
    TA_CENTER = 0x200,
    TA_RIGHT = 0x400,
};

// The property codes of the text properties.
enum TextPropertyCode : uint16_t {
    P_TEXT_ALIGN = 208,
    P_TEXT_FONT = 209,
    P_TEXT_HEIGHT = 210,
    P_TEXT_SIZE = 211,
    P_TEXT_STYLE = 212,
};

// Execution error codes of a bad text property value.
enum TextPropertyError : uint16_t {
    EE_TEXT_ALIGN = 308,
    EE_TEXT_STYLE = 312,
    EE_TEXT_HEIGHT = 329,
    EE_TEXT_SIZE = 330,
};

uint16_t textStyleGetWeight(uint16_t style);
uint16_t textStyleGetWidth(uint16_t style);

// The weight and width words; a field value of 10 or more is "undefined".
const char *textStyleWeightName(uint16_t style);
const char *textStyleWidthName(uint16_t style);

// The slant letter of an X font name: "i" italic, "o" oblique, else "r".
const char *textStyleSlantLetter(uint16_t style);
// "italic", "oblique" or ""; italic wins when both bits are set.
const char *textStyleSlantWord(uint16_t style);

// Each answers whether word (any case) is one of its words; the weight and
// width setters replace their field, the slant setter adds its bit.
bool textStyleSetWeight(uint16_t &style, CXTextSpan word);
bool textStyleSetWidth(uint16_t &style, CXTextSpan word);
bool textStyleSetSlant(uint16_t &style, CXTextSpan word);

// The style of a comma-separated list of words ("Bold, Italic"); the empty
// text is plain.  False, with style untouched, at the first unknown word.
bool textStyleFromText(CXTextSpan text, uint16_t &style);
// The words of a style: "plain", or the list in the fixed order weight,
// slant, box, threedbox, underline, strikeout, group, width.
void textStyleToText(uint16_t style, std::string &out);

// Sets one text property from its text.  textFont points fontName at the
// text (the caller copies it).  On a bad value nothing changes, the error
// code is added with the text to the execution error log (execErrors, when
// there is one) and the answer is false; a code that is not a text property
// is also false.
bool textPropertySet(uint16_t code, CXTextSpan text, uint32_t &alignFlags, CXTextSpan &fontName,
                     uint16_t &height, uint16_t &size, uint16_t &style);

// Writes the text of one text property into value.  For textAlign with both
// alignment bits set, value is left as it was.  False only for a code that is
// not a text property.
bool textPropertyGet(uint16_t code, std::string &value, uint32_t alignFlags, CXTextSpan fontName,
                     uint16_t height, uint16_t size, uint16_t style);
