// The stored form of the object base: the common object record that every
// object of a stack file begins with, and the records of its named custom
// property sets.
//
// Common object record (big-endian; string(n): n-byte length counting the
// NUL, 0 for none):
//   id         4       name   string(2)      flags   4
//   [flags & 0x8, version > "1.3"]   font index 2, text height 2
//   [flags & 0x8, version <= "1.3"]  font name string(2), text height 2,
//                                    text size 2, text style 2
//   [flags & 0x10]     script string(2)
//   mask       2       bits 0-7 colour slots, 8-15 pattern slots
//   colours    2       count c, then c x (red 2, green 2, blue 2, name string(2))
//   extras     2       bits 0-3 pattern count p; bits 8-15 the optional fields
//   patterns   p x 4
//   rect       x 2, y 2, width 2, height 2
//   [0x8000] default custom property set (array record)
//   [0x4000] border width 1   [0x2000] shadow offset 1   [0x1000] tool tip string(2)
//   [0x0800] altId 2          [0x0400] ink 1             [0x0200] cantSelect, no data
//   [0x0100] script string(4), for scripts too long for field 5
#include "CXObject.h"

#include "CXStack.h"
#include "CXStream.h"
#include "CXVarCell.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t CUSTOM_SET_TAG = 24;

constexpr uint16_t EX_PATTERN_COUNT = 0x000f;
constexpr uint16_t EX_CUSTOM_PROPERTIES = 0x8000;
constexpr uint16_t EX_BORDER_WIDTH = 0x4000;
constexpr uint16_t EX_SHADOW_OFFSET = 0x2000;
constexpr uint16_t EX_TOOL_TIP = 0x1000;
constexpr uint16_t EX_ALT_ID = 0x0800;
constexpr uint16_t EX_INK = 0x0400;
constexpr uint16_t EX_CANT_SELECT = 0x0200;
constexpr uint16_t EX_LONG_SCRIPT = 0x0100;

// Longest script the 2-byte length of field 5 holds with its NUL.
constexpr size_t SHORT_SCRIPT_MAX = 0xfffe;

// Smallest stored sizes, to refuse counts the remaining bytes cannot hold
// before anything is allocated for them.
constexpr uint32_t COLOR_ENTRY_MIN = 8;   // three components and an empty name length
constexpr uint32_t PATTERN_ENTRY_SIZE = 4;

// Compares the first three characters of a stack file version.
int compareVersion(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3);
}

// A string field into text; none reads as empty.
StreamStatus readText(std::string &text, CXStream *stream, uint8_t width) {
    char *buffer = nullptr;
    StreamStatus status = streamReadString(buffer, stream, width);
    if (status != IO_NORMAL) return status;
    if (buffer) text.assign(buffer);
    else text.clear();
    std::free(buffer);
    return IO_NORMAL;
}

const char *orNone(const std::string &text) { return text.empty() ? nullptr : text.c_str(); }

// Fails (3, a truncated record) when fewer than count entries of entrySize
// bytes remain; streams whose size is unknown (pipes) are left to the reads.
StreamStatus checkRoom(CXStream *stream, uint32_t count, uint32_t entrySize) {
    uint32_t remaining = 0;
    if (!osStreamRemaining(stream, remaining)) return IO_NORMAL;
    return uint64_t(count) * entrySize <= remaining ? IO_NORMAL : IO_EOF;
}

uint16_t bitCount8(uint16_t bits) {
    uint16_t n = 0;
    for (bits &= 0xff; bits; bits &= uint16_t(bits - 1)) ++n;
    return n;
}

// The mask with only its lowest keep bits of the byte at shift left set.
uint16_t keepLowestBits(uint16_t mask, unsigned shift, uint16_t keep) {
    uint16_t out = mask & uint16_t(~(0xffu << shift));
    for (unsigned k = 0; k < 8 && keep > 0; ++k) {
        uint16_t bit = uint16_t(1u << (shift + k));
        if (mask & bit) {
            out |= bit;
            --keep;
        }
    }
    return out;
}

}  // namespace

// --- Writing

int CXObject::saveObjectRecord(CXStream *stream) {
    StreamStatus status = streamWriteUint32(id, stream);
    if (status == IO_NORMAL) status = streamWriteString(orNone(name), stream, 2);
    if (status != IO_NORMAL) return status;

    uint16_t extras = uint16_t(patternIds.size()) & EX_PATTERN_COUNT;
    uint32_t storedFlags = flags;
    const bool longScript = (flags & OF_HAS_SCRIPT) && script.size() > SHORT_SCRIPT_MAX;
    if (longScript) {
        storedFlags &= ~OF_HAS_SCRIPT;
        extras |= EX_LONG_SCRIPT;
    }
    status = streamWriteUint32(storedFlags, stream);
    if (status == IO_NORMAL && (flags & OF_HAS_FONT)) {
        status = streamWriteUint16(fontIndex, stream);
        if (status == IO_NORMAL) status = streamWriteUint16(textHeight, stream);
    }
    if (status == IO_NORMAL && (storedFlags & OF_HAS_SCRIPT)) status = streamWriteString(script.c_str(), stream, 2);
    if (status == IO_NORMAL) status = streamWriteUint16(colorPatternMask, stream);
    if (status == IO_NORMAL) status = streamWriteUint16(uint16_t(colors.size()), stream);
    for (size_t i = 0; i < colors.size() && status == IO_NORMAL; ++i) {
        status = streamWriteUint16(colors[i].red, stream);
        if (status == IO_NORMAL) status = streamWriteUint16(colors[i].green, stream);
        if (status == IO_NORMAL) status = streamWriteUint16(colors[i].blue, stream);
        if (status == IO_NORMAL) status = streamWriteString(orNone(colorNames[i]), stream, 2);
    }
    if (status != IO_NORMAL) return status;

    if (customPropertySets) extras |= EX_CUSTOM_PROPERTIES;
    if (borderWidth != 2) extras |= EX_BORDER_WIDTH;
    if (shadowOffset != 4) extras |= EX_SHADOW_OFFSET;
    if (!toolTip.empty()) extras |= EX_TOOL_TIP;
    if (altId != 0) extras |= EX_ALT_ID;
    if (ink != CX_INK_SRC_COPY) extras |= EX_INK;
    if (extraFlags & OX_CANT_SELECT) extras |= EX_CANT_SELECT;
    status = streamWriteUint16(extras, stream);
    for (size_t i = 0; i < patternIds.size() && status == IO_NORMAL; ++i)
        status = streamWriteUint32(patternIds[i], stream);
    if (status == IO_NORMAL) status = streamWriteInt16(rect.x, stream);
    if (status == IO_NORMAL) status = streamWriteInt16(rect.y, stream);
    if (status == IO_NORMAL) status = streamWriteUint16(rect.width, stream);
    if (status == IO_NORMAL) status = streamWriteUint16(rect.height, stream);

    if (status == IO_NORMAL && (extras & EX_CUSTOM_PROPERTIES)) {
        // Named sets follow the object as their own records, but a reader
        // links them after a default set: an object with only named sets
        // stores an empty default set.
        const CXVarCell *defaultSet = nullptr;
        for (const CXVarCell *set = customPropertySets; set && !defaultSet; set = set->next)
            if (set->getName().empty()) defaultSet = set;
        CXVarCell empty;
        status = (defaultSet ? defaultSet : &empty)->saveArray(stream);
    }
    if (status == IO_NORMAL && (extras & EX_BORDER_WIDTH)) status = streamWriteUint8(borderWidth, stream);
    if (status == IO_NORMAL && (extras & EX_SHADOW_OFFSET)) status = streamWriteInt8(shadowOffset, stream);
    if (status == IO_NORMAL && (extras & EX_TOOL_TIP)) status = streamWriteString(toolTip.c_str(), stream, 2);
    if (status == IO_NORMAL && (extras & EX_ALT_ID)) status = streamWriteUint16(altId, stream);
    if (status == IO_NORMAL && (extras & EX_INK)) status = streamWriteUint8(ink, stream);
    if (status == IO_NORMAL && longScript) status = streamWriteString(script.c_str(), stream, 4);
    return status;
}

int CXObject::saveCustomPropertySets(CXStream *stream) {
    StreamStatus status = IO_NORMAL;
    for (const CXVarCell *set = customPropertySets; set && status == IO_NORMAL; set = set->next) {
        CXTextSpan setName = set->getName();
        if (setName.empty()) continue;
        std::string text(setName.view());
        status = streamWriteUint8(CUSTOM_SET_TAG, stream);
        if (status == IO_NORMAL) status = streamWriteString(text.c_str(), stream, 2);
        if (status == IO_NORMAL) status = set->saveArray(stream);
    }
    return status;
}

// --- Reading

int CXObject::loadObjectRecord(CXStream *stream, const char *version) {
    uint16_t extras = 0;
    StreamStatus status = streamReadUint32(id, stream);
    if (status == IO_NORMAL) status = readText(name, stream, 2);
    if (status == IO_NORMAL) status = streamReadUint32(flags, stream);
    if (status == IO_NORMAL && (flags & OF_HAS_FONT)) status = loadFontReference(stream, version);
    if (status == IO_NORMAL && (flags & OF_HAS_SCRIPT)) status = readText(script, stream, 2);
    if (status == IO_NORMAL) status = loadColorsAndPatterns(stream, extras);
    if (status == IO_NORMAL) status = streamReadInt16(rect.x, stream);
    if (status == IO_NORMAL) status = streamReadInt16(rect.y, stream);
    if (status == IO_NORMAL) status = streamReadUint16(rect.width, stream);
    if (status == IO_NORMAL) status = streamReadUint16(rect.height, stream);
    if (status != IO_NORMAL) return status;

    if (extras & EX_CUSTOM_PROPERTIES) {
        freeCustomPropertySets();
        CXVarCell *set = defaultPropertySet();
        status = set->loadArray(stream);
        if (status != IO_NORMAL) return status;
        if (compareVersion(version, "2.3") < 0) set->splitBracketKeys();
    }
    if (extras & EX_BORDER_WIDTH) status = streamReadUint8(borderWidth, stream);
    if (status == IO_NORMAL && (extras & EX_SHADOW_OFFSET)) status = streamReadInt8(shadowOffset, stream);
    if (status == IO_NORMAL && (extras & EX_TOOL_TIP)) status = readText(toolTip, stream, 2);
    if (status == IO_NORMAL && (extras & EX_ALT_ID)) status = streamReadUint16(altId, stream);
    if (status == IO_NORMAL && (extras & EX_INK)) {
        uint8_t value = CX_INK_SRC_COPY;
        status = streamReadUint8(value, stream);
        setInk(value);
    }
    if (status == IO_NORMAL) setCantSelect((extras & EX_CANT_SELECT) != 0);
    if (status == IO_NORMAL && (extras & EX_LONG_SCRIPT)) {
        status = readText(script, stream, 4);
        if (status == IO_NORMAL) flags |= OF_HAS_SCRIPT;
    }
    return status;
}

StreamStatus CXObject::loadFontReference(CXStream *stream, const char *version) {
    if (compareVersion(version, "1.3") > 0) {
        StreamStatus status = streamReadUint16(fontIndex, stream);
        if (status == IO_NORMAL) status = streamReadUint16(textHeight, stream);
        return status;
    }
    // Old files name the font; the stack's font table gets an entry for it.
    std::string fontName;
    uint16_t size = 0;
    uint16_t style = 0;
    StreamStatus status = readText(fontName, stream, 2);
    if (status == IO_NORMAL) status = streamReadUint16(textHeight, stream);
    if (status == IO_NORMAL) status = streamReadUint16(size, stream);
    if (status == IO_NORMAL) status = streamReadUint16(style, stream);
    if (status == IO_NORMAL) {
        CXStack *stack = getStack();
        fontIndex = stack ? stack->findOrAddFont(CXTextSpan(fontName), size, style) : 0;
    }
    return status;
}

StreamStatus CXObject::loadColorsAndPatterns(CXStream *stream, uint16_t &extras) {
    colors.clear();
    colorNames.clear();
    patternIds.clear();
    patternPixmaps.clear();
    colorCount = patternCount = 0;
    extras = 0;

    uint16_t count = 0;
    StreamStatus status = streamReadUint16(colorPatternMask, stream);
    if (status == IO_NORMAL) status = streamReadUint16(count, stream);
    if (status == IO_NORMAL) status = checkRoom(stream, count, COLOR_ENTRY_MIN);
    for (uint16_t i = 0; i < count && status == IO_NORMAL; ++i) {
        CXColor colour;
        std::string colourName;
        status = streamReadUint16(colour.red, stream);
        if (status == IO_NORMAL) status = streamReadUint16(colour.green, stream);
        if (status == IO_NORMAL) status = streamReadUint16(colour.blue, stream);
        if (status == IO_NORMAL) status = readText(colourName, stream, 2);
        if (status != IO_NORMAL) break;
        // Until the object opens, the pixel holds the entry's index.
        colour.pixel = i;
        colour.flags = 7;
        colors.push_back(colour);
        colorNames.push_back(std::move(colourName));
    }
    if (status == IO_NORMAL) status = streamReadUint16(extras, stream);
    const uint16_t patterns = extras & EX_PATTERN_COUNT;
    if (status == IO_NORMAL) status = checkRoom(stream, patterns, PATTERN_ENTRY_SIZE);
    for (uint16_t i = 0; i < patterns && status == IO_NORMAL; ++i) {
        uint32_t patternId = 0;
        status = streamReadUint32(patternId, stream);
        if (status == IO_NORMAL) patternIds.push_back(patternId);
    }
    patternPixmaps.assign(patternIds.size(), 0);
    makeSlotsConsistent();
    return status;
}

void CXObject::makeSlotsConsistent() {
    // Entries are found through the mask, so mask and arrays must agree: a
    // slot bit without its entry is cleared (highest slots first), and an
    // entry without a slot bit is dropped.
    uint16_t colourSlots = bitCount8(colorPatternMask);
    uint16_t patternSlots = bitCount8(uint16_t(colorPatternMask >> 8));
    if (colors.size() > colourSlots && !keepAllColors) {
        colors.resize(colourSlots);
        colorNames.resize(colourSlots);
    }
    if (patternIds.size() > patternSlots) {
        patternIds.resize(patternSlots);
        patternPixmaps.resize(patternSlots);
    }
    colorPatternMask = keepLowestBits(colorPatternMask, 0, uint16_t(colors.size()));
    colorPatternMask = keepLowestBits(colorPatternMask, 8, uint16_t(patternIds.size()));
    colorCount = uint16_t(colors.size());
    patternCount = uint16_t(patternIds.size());
}

int CXObject::loadCustomPropertySets(CXStream *stream) {
    // Named sets are linked after the sets read so far, and always after a
    // default set, which writing relies on.
    CXVarCell *last = nullptr;
    for (;;) {
        uint8_t tag = 0;
        StreamStatus status = streamReadUint8(tag, stream);
        if (status != IO_NORMAL) return status;
        if (tag != CUSTOM_SET_TAG) return osStreamSkip(stream, -1);
        char *setName = nullptr;
        status = streamReadString(setName, stream, 2);
        if (status != IO_NORMAL) return status;
        // A named set record without a name would pose as the default set.
        if (!setName || !*setName) {
            std::free(setName);
            return IO_ERROR;
        }
        if (!last) {
            last = defaultPropertySet();
            while (last->next) last = last->next;
        }
        CXVarCell *set = new CXVarCell;
        set->adoptName(setName);
        last->next = set;
        last = set;
        status = set->loadArray(stream);
        if (status != IO_NORMAL) return status;
    }
}
