// Style blocks: attributes, merging tests and the stored block record.
//
// Block record (big-endian; string: 2-byte length counting the NUL):
//   tag 13, flags 4
//   [flags & 0x8]      font index 2 (up to version 1.3: name string, size 2, style 2)
//   [flags & 0x4000]   foreground red, green, blue 2 each  [and 0x40000] its name string
//   [flags & 0x20000]  background red, green, blue 2 each  [and 0x100000] its name string
//                      (before version 2.0 the name is always there)
//   [flags & 0x10000]  shift 2 (signed)
//   index 2, length 2
#include "CXBlock.h"

#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTextConv.h"

#include <cstdlib>
#include <cstring>

namespace {

// Orders versions by their first three characters, with the sign convention of strncmp: "1.3.5"
// counts as equal to "1.3". A null version is taken as 2.3, which selects the newer record layout
// in every test below.
int compareVersion(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3);
}

StreamStatus readName(std::string &name, CXStream *stream) {
    char *text = nullptr;
    StreamStatus s = streamReadString(text, stream, 2);
    name.assign(text ? text : "");
    // The string read is a malloc buffer that belongs to this function. It is released on a failed
    // read too, and freeing null does nothing.
    std::free(text);
    return s;
}

StreamStatus writeName(const std::string &name, CXStream *stream) {
    return streamWriteString(name.empty() ? nullptr : name.c_str(), stream, 2);
}

StreamStatus readColor(CXColor &c, CXStream *stream) {
    StreamStatus s = streamReadUint16(c.red, stream);
    if (s == IO_NORMAL) s = streamReadUint16(c.green, stream);
    if (s == IO_NORMAL) s = streamReadUint16(c.blue, stream);
    return s;
}

StreamStatus writeColor(const CXColor &c, CXStream *stream) {
    StreamStatus s = streamWriteUint16(c.red, stream);
    if (s == IO_NORMAL) s = streamWriteUint16(c.green, stream);
    if (s == IO_NORMAL) s = streamWriteUint16(c.blue, stream);
    return s;
}

bool sameColor(const CXColor &a, const CXColor &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Lengths are compared first, so the text comparison stays within both strings. Case does not
// count.
bool sameName(CXTextSpan a, const std::string &b) {
    return a.length == b.size() && textEqualNoCase(a.text, b.data(), a.length);
}

}  // namespace

// The copy starts outside any list, and neither the open count nor the cached width is taken over.
// The attributes are duplicated, so changing one block's style cannot alter the other's.
CXBlock::CXBlock(const CXBlock &other)
    : CXDLlist(), flags(other.flags), index(other.index), length(other.length) {
    if (other.attrs) attrs = std::make_unique<Attributes>(*other.attrs);
}

// Attributes are allocated on first use, so plain blocks carry none. The rule behind the getters
// and save is that a set font, colour or shift bit means attrs exists; they follow the pointer on
// the strength of the bit alone.
CXBlock::Attributes &CXBlock::attributes() {
    if (!attrs) attrs = std::make_unique<Attributes>();
    return *attrs;
}

// To be called after attribute bits have been cleared, so that a block back to plain style gives
// up its storage.
void CXBlock::trimAttributes() {
    if (!hasAttributes()) attrs.reset();
}

int CXBlock::load(CXStream *stream, const char *version, CXStack *stack) {
    // The flags lead the record because each optional field below is present only when its bit is
    // set.
    if (StreamStatus s = streamReadUint32(flags, stream)) return s;
    if (flags & BF_FONT) {
        // Old records spell the font out. It is turned into an index of the stack's font table
        // here, so the rest of the class deals with indexes only; without a stack the index
        // becomes 0.
        if (compareVersion(version, "1.3") <= 0) {
            std::string name;
            uint16_t size = 0, style = 0;
            if (StreamStatus s = readName(name, stream)) return s;
            if (StreamStatus s = streamReadUint16(size, stream)) return s;
            if (StreamStatus s = streamReadUint16(style, stream)) return s;
            attributes().fontIndex =
                stack ? stack->findOrAddFont(CXTextSpan(name.data(), uint32_t(name.size())), size, style) : 0;
        } else if (StreamStatus s = streamReadUint16(attributes().fontIndex, stream)) {
            return s;
        }
    }
    if (flags & BF_FORE_COLOR) {
        if (StreamStatus s = readColor(attributes().fore, stream)) return s;
        if ((flags & BF_FORE_NAME))
            if (StreamStatus s = readName(attributes().foreName, stream)) return s;
    }
    if (flags & BF_BACK_COLOR) {
        if (StreamStatus s = readColor(attributes().back, stream)) return s;
        const bool old = compareVersion(version, "2.0") < 0;
        if (old || (flags & BF_BACK_NAME)) {
            if (StreamStatus s = readName(attributes().backName, stream)) return s;
            // An old record has the name whatever its bit says, so it was read to stay in step
            // with the stream, and the bit is now set from what was found. Version "1.4" with the
            // bit clear and the name "red" ends with the bit set; an empty name ends with it
            // clear.
            if (old) flags = attrs->backName.empty() ? flags & ~BF_BACK_NAME : flags | BF_BACK_NAME;
        }
    }
    if (flags & BF_SHIFT)
        if (StreamStatus s = streamReadInt16(attributes().shift, stream)) return s;
    if (StreamStatus s = streamReadUint16(index, stream)) return s;
    if (StreamStatus s = streamReadUint16(length, stream)) return s;
    // Name bits without their colour stored no name: they mean nothing.
    if (!(flags & BF_FORE_COLOR)) flags &= ~BF_FORE_NAME;
    // Both name bits are settled before the trim: one left without its colour could send
    // getForeName or getBackName to attributes that are no longer there.
    if (!(flags & BF_BACK_COLOR)) flags &= ~BF_BACK_NAME;
    trimAttributes();
    return IO_NORMAL;
}

// Writes the current layout whatever version the block was loaded from: the font as an index, and
// a background name only with its bit. That is why load brings old blocks into this form.
int CXBlock::save(CXStream *stream) const {
    if (StreamStatus s = streamWriteUint8(TAG_BLOCK, stream)) return s;
    if (StreamStatus s = streamWriteUint32(flags, stream)) return s;
    if (flags & BF_FONT)
        if (StreamStatus s = streamWriteUint16(attrs->fontIndex, stream)) return s;
    if (flags & BF_FORE_COLOR) {
        if (StreamStatus s = writeColor(attrs->fore, stream)) return s;
        if (flags & BF_FORE_NAME)
            if (StreamStatus s = writeName(attrs->foreName, stream)) return s;
    }
    if (flags & BF_BACK_COLOR) {
        if (StreamStatus s = writeColor(attrs->back, stream)) return s;
        if (flags & BF_BACK_NAME)
            if (StreamStatus s = writeName(attrs->backName, stream)) return s;
    }
    if (flags & BF_SHIFT)
        if (StreamStatus s = streamWriteInt16(attrs->shift, stream)) return s;
    if (StreamStatus s = streamWriteUint16(index, stream)) return s;
    return streamWriteUint16(length, stream);
}

void CXBlock::open() {
    // Only the first of several nested opens discards the cached width; later ones keep what has
    // been measured since.
    if (openCount++ == 0) cachedWidth = 0;
}

void CXBlock::close() {
    // A close without a matching open leaves the count at 0 instead of wrapping or going negative.
    if (openCount > 0) --openCount;
}

// The text is that of the whole paragraph, not of the block: the new range must lie inside it, as
// the tab search starts at text + newIndex. A null text or an empty range clears the tab bit.
void CXBlock::setRange(const char *text, uint16_t newIndex, uint16_t newLength) {
    index = newIndex;
    length = newLength;
    cachedWidth = 0;
    const bool tab = text && newLength > 0 && std::memchr(text + newIndex, '\t', newLength) != nullptr;
    flags = tab ? flags | BF_HAS_TAB : flags & ~BF_HAS_TAB;
}

// Adjusts the range after an edit without looking at the text. Index 10 and length 5 with deltas
// -3 and 2 become 7 and 7. The sums must stay within 0 to 65535, or the narrowing wraps. A pure
// move keeps the cached width, and the tab bit is not recomputed as it is in setRange.
void CXBlock::moveRange(int32_t delta, int32_t lengthDelta) {
    index = uint16_t(int32_t(index) + delta);
    if (lengthDelta != 0) {
        length = uint16_t(int32_t(length) + lengthDelta);
        cachedWidth = 0;
    }
}

bool CXBlock::sameStyle(const CXBlock &other) const {
    // An empty block has no characters to show its style on, so it matches anything. Only the
    // other block is tested, so the answer can depend on which of the two is asked.
    if (other.length == 0) return true;
    // The tab bit follows the text, not the style, and names do not count.
    constexpr uint32_t ignored = BF_HAS_TAB | BF_FORE_NAME | BF_BACK_NAME;
    // Once the remaining bits agree, both blocks have the same kinds of attribute. This is what
    // allows the lines below to test a bit in one block and then follow the pointers of both.
    if ((flags & ~ignored) != (other.flags & ~ignored)) return false;
    if (!hasAttributes()) return true;
    if ((flags & BF_FONT) && attrs->fontIndex != other.attrs->fontIndex) return false;
    if ((flags & BF_FORE_COLOR) && !sameColor(attrs->fore, other.attrs->fore)) return false;
    if ((flags & BF_BACK_COLOR) && !sameColor(attrs->back, other.attrs->back)) return false;
    return !(flags & BF_SHIFT) || attrs->shift == other.attrs->shift;
}

// Changes one of font name, size and style and keeps the other two. An empty name or a number of 0
// returns that part to the field's own value. Without a stack there is no font table to enter the
// result in, and nothing changes.
void CXBlock::setFontAttribute(PropertyCode property, CXTextSpan value, uint16_t number, const CXTextFont &field) {
    if (!field.stack) return;
    std::string name;
    uint16_t size = 0, style = 0;
    // The starting point is the block's own font where it has one, else the field's, so the parts
    // not being set keep their present look.
    if (!getFontAttributes(field, name, size, style)) {
        name = field.name;
        size = field.size;
        style = field.style;
    }
    switch (property) {
    case P_TEXTFONT: name = value.empty() ? field.name : std::string(value.view()); break;
    case P_TEXTSIZE: size = number ? number : field.size; break;
    case P_TEXTSTYLE: style = number ? number : field.style; break;
    default: return;
    }
    // A result equal to the field's font needs no entry of its own. With the field at size 12 and
    // the block at 14 but otherwise alike, setting size 0 gives 12, which matches, and the font
    // bit is dropped.
    if (size == field.size && style == field.style &&
        sameName(CXTextSpan(name.data(), uint32_t(name.size())), field.name)) {
        flags &= ~BF_FONT;
        trimAttributes();
    } else {
        attributes().fontIndex = field.stack->findOrAddFont(CXTextSpan(name.data(), uint32_t(name.size())), size, style);
        flags |= BF_FONT;
    }
    // The characters may now have other widths, so the measured one no longer holds.
    cachedWidth = 0;
}

void CXBlock::setColor(const CXColor *color, CXTextSpan name, bool fore) {
    const uint32_t colorBit = fore ? BF_FORE_COLOR : BF_BACK_COLOR;
    const uint32_t nameBit = fore ? BF_FORE_NAME : BF_BACK_NAME;
    if (!color) {
        flags &= ~(colorBit | nameBit);
        // The attributes may outlive this call because of a font or another colour, so the name is
        // emptied explicitly rather than left to the trim.
        if (attrs) (fore ? attrs->foreName : attrs->backName).clear();
        trimAttributes();
        return;
    }
    Attributes &a = attributes();
    (fore ? a.fore : a.back) = *color;
    std::string &kept = fore ? a.foreName : a.backName;
    // The span is copied by length, as it need not end in a NUL. An empty name also replaces an
    // earlier one, so a colour given without a name does not keep the name of the colour before
    // it.
    kept.assign(name.text ? name.text : "", name.length);
    flags |= colorBit;
    flags = kept.empty() ? flags & ~nameBit : flags | nameBit;
}

// A shift of 0 is still an attribute: the bit is set, the record stores it, and sameStyle tells
// the block from one without a shift.
void CXBlock::setShift(int16_t value) {
    attributes().shift = value;
    flags |= BF_SHIFT;
}

bool CXBlock::getFontIndex(uint16_t &fontIndex) const {
    if (!(flags & BF_FONT)) return false;
    fontIndex = attrs->fontIndex;
    return true;
}

bool CXBlock::getFontAttributes(const CXTextFont &field, std::string &name, uint16_t &size,
                                uint16_t &style) const {
    // The index means something only within the stack's font table, so without a stack the answer
    // is the same as for a block with no font. The outputs are then untouched, which
    // setFontAttribute relies on to fill in the field's values.
    if (!(flags & BF_FONT) || !field.stack) return false;
    CXTextSpan fontName;
    CXFont *font = nullptr;
    field.stack->getFontInfo(attrs->fontIndex, fontName, size, style, font);
    name.assign(fontName.text ? fontName.text : "", fontName.length);
    return true;
}

bool CXBlock::getForeColor(CXColor &color) const {
    if (!(flags & BF_FORE_COLOR)) return false;
    color = attrs->fore;
    return true;
}

bool CXBlock::getBackColor(CXColor &color) const {
    if (!(flags & BF_BACK_COLOR)) return false;
    color = attrs->back;
    return true;
}

bool CXBlock::getShift(int16_t &value) const {
    if (!(flags & BF_SHIFT)) return false;
    value = attrs->shift;
    return true;
}

// The pointer leads into the block's attributes, so it holds only until they are changed or
// trimmed; callers that need the name longer must copy it.
const std::string *CXBlock::getForeName() const { return (flags & BF_FORE_NAME) ? &attrs->foreName : nullptr; }
const std::string *CXBlock::getBackName() const { return (flags & BF_BACK_NAME) ? &attrs->backName : nullptr; }

// A font index belongs to one stack's table, so a block that moves to another stack needs it
// translated: the old index is resolved to name, size and style, and the new table is asked for
// the same font. Index 3 in one stack may be 7 in the other.
void CXBlock::remapFonts(CXStack *oldStack, CXStack *newStack) {
    if (!(flags & BF_FONT) || !oldStack || !newStack || oldStack == newStack) return;
    CXTextSpan name;
    uint16_t size = 0, style = 0;
    CXFont *font = nullptr;
    oldStack->getFontInfo(attrs->fontIndex, name, size, style, font);
    // The name points into the old table, which the lookup does not change.
    const std::string copy(name.view());
    attrs->fontIndex = newStack->findOrAddFont(CXTextSpan(copy.data(), uint32_t(copy.size())), size, style);
    // The new stack's font may measure differently, so the width has to be worked out again.
    cachedWidth = 0;
}
