// A style block: one run of a paragraph's text whose characters share their
// attributes (font, colours, shift), with its stored record (tag 13).
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CXFont;
class CXParagraph;
class CXStack;
struct CXStream;

// Flag-word bits of a block (stored as they are).
constexpr uint32_t BF_FONT = 0x8;
constexpr uint32_t BF_FORE_COLOR = 0x4000;
constexpr uint32_t BF_SHIFT = 0x10000;
constexpr uint32_t BF_BACK_COLOR = 0x20000;
constexpr uint32_t BF_FORE_NAME = 0x40000;
constexpr uint32_t BF_HAS_TAB = 0x80000;
constexpr uint32_t BF_BACK_NAME = 0x100000;
constexpr uint32_t BF_ATTRIBUTES = BF_FONT | BF_FORE_COLOR | BF_BACK_COLOR | BF_SHIFT | BF_FORE_NAME | BF_BACK_NAME;
constexpr uint8_t TAG_BLOCK = 13;

// The font a field gives its unstyled text, and the stack whose font table
// block font indexes refer to (none: blocks cannot take fonts of their own).
struct CXTextFont {
    std::string name;
    uint16_t size = 0;
    uint16_t style = 0;
    CXStack *stack = nullptr;
};

// What the attributes of a run are set to (CXParagraph::setAttribute).
struct CXTextAttribute {
    PropertyCode property;     // 150, 151, 213, or 209, 211, 212
    CXTextSpan value;          // the font name of textFont
    uint16_t number = 0;       // size or style
    const CXColor *color = nullptr;  // null removes the colour
    CXTextSpan colorName;
    int16_t shift = 0;
};

class CXBlock : public CXDLlist {
public:
    CXBlock() = default;
    // Flags, index, length and a deep copy of the attributes; not open, width
    // not measured.
    CXBlock(const CXBlock &other);
    CXBlock &operator=(const CXBlock &) = delete;
    ~CXBlock() override = default;

    // The record after its tag byte; old files (version up to 1.3) name the
    // font, which is looked up or added in stack (index 0 without one).
    int load(CXStream *stream, const char *version, CXStack *stack);
    int save(CXStream *stream) const;

    // Opens count; opening clears the width cache.
    void open();
    void close();
    bool isOpen() const { return openCount > 0; }

    uint16_t getIndex() const { return index; }
    uint16_t getLength() const { return length; }
    uint32_t getEnd() const { return uint32_t(index) + length; }
    uint32_t getFlags() const { return flags; }
    // Sets the range and the tab bit from the paragraph text.
    void setRange(const char *text, uint16_t newIndex, uint16_t newLength);
    void moveRange(int32_t delta, int32_t lengthDelta);

    // Equal style for merging: the length-0 other always is; colour names
    // do not count.
    bool sameStyle(const CXBlock &other) const;
    bool hasAttributes() const { return (flags & BF_ATTRIBUTES) != 0; }

    // The attribute setters; font changes need the field's font and stack.
    void setFontAttribute(PropertyCode property, CXTextSpan value, uint16_t number, const CXTextFont &field);
    // With no colour the colour and its name go; an empty name keeps none.
    void setForeColor(const CXColor *color, CXTextSpan name) { setColor(color, name, true); }
    void setBackColor(const CXColor *color, CXTextSpan name) { setColor(color, name, false); }
    void setShift(int16_t value);

    bool getFontIndex(uint16_t &fontIndex) const;
    // Name, size and style of the block's own font; false without one.
    bool getFontAttributes(const CXTextFont &field, std::string &name, uint16_t &size, uint16_t &style) const;
    bool getForeColor(CXColor &color) const;
    bool getBackColor(CXColor &color) const;
    bool getShift(int16_t &value) const;
    const std::string *getForeName() const;
    const std::string *getBackName() const;
    // Registers the font of the block (by index in oldStack) in newStack.
    void remapFonts(CXStack *oldStack, CXStack *newStack);

    // The cached width of the whole block (0: not measured).
    uint32_t cachedWidth = 0;

private:
    struct Attributes {
        CXColor fore;
        CXColor back;
        std::string foreName;
        std::string backName;
        uint16_t fontIndex = 0;
        int16_t shift = 0;
    };
    Attributes &attributes();
    void setColor(const CXColor *color, CXTextSpan name, bool fore);
    // Drops the record once no attribute is left.
    void trimAttributes();

    uint32_t flags = 0;
    std::unique_ptr<Attributes> attrs;
    uint16_t index = 0;
    uint16_t length = 0;
    int16_t openCount = 0;
};
