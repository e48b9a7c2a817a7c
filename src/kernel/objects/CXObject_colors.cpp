// The colour and pattern slots of objects: their sparse storage, setting
// them from property texts, the property rows that read and write them, the
// effective colour drawing asks for, and the shared frame drawings.
#include "CXObject.h"

#include "CXControl.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXObjectColors.h"
#include "CXPixmapCache.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t PATTERN_BITS = 8;      // pattern slot k is mask bit 8 + k
// Setting pattern 5 stores image id 141, and reading it back takes the 136 off again. A number
// such as 300 is stored and answered as it is.
constexpr uint32_t BUILT_IN_PATTERNS = 136; // script numbers up to 135 name the built-in images
constexpr uint32_t LAST_BUILT_IN_ID = 299;
// getColorOrPattern passes over a slot colour with this pixel and goes on as if the slot held no
// colour.
constexpr uint32_t UNALLOCATED = 0xffffffff;
constexpr uint16_t EE_COLOR_SLOT = 309;
constexpr uint16_t EE_COLOR_LIST = 310;
constexpr uint16_t EE_PIXEL = 325;
constexpr uint16_t EE_PATTERN = 326;
constexpr uint16_t FILL_SOLID = 0;
constexpr uint16_t FILL_TILED = 1;
constexpr uint16_t FILL_STIPPLED = 2;
// Slot numbers are also mask bits and the offsets from P_FORECOLOR, P_FOREPATTERN and P_FOREPIXEL
// that slotOf computes, so their order is tied to the property codes.
constexpr uint16_t SLOT_FORE = 0, SLOT_BACK = 1, SLOT_HILITE = 2, SLOT_BORDER = 3, SLOT_TOP = 4, SLOT_BOTTOM = 5,
                   SLOT_SHADOW = 6, SLOT_FOCUS = 7;

// Indexed by ink number; must follow the numbering 0 to CX_INK_MAX.
const char *const kInkNames[] = {
    "clear",           "srcAnd",  "srcAndReverse", "srcCopy",      "notSrcAnd", "noop",
    "srcXor",          "srcOr",   "notSrcOrReverse", "notSrcXor",  "reverse",   "srcOrReverse",
    "notSrcCopy",      "notSrcOr", "notSrcOrReverse", "set",       "srcBic",    "notSrcBic",
    "blend",           "addpin",  "addOver",       "subPin",       "transparent", "addMax",
    "subOver",         "adMin",
};
// End of the table that follows the ink numbering.
static_assert(sizeof kInkNames / sizeof kInkNames[0] == CX_INK_MAX + 1, "one name per ink");

// Number of set bits of mask below bit.
uint16_t bitsBelow(uint16_t mask, uint16_t bit) {
    // Mask 0x0025 has bits 0, 2 and 5 set; below bit 5 there are two, so slot 5 lives at index 2
    // of the dense arrays.
    uint16_t n = 0;
    for (uint16_t b = 0; b < bit; ++b) n += (mask >> b) & 1;
    return n;
}

// Script numbers name the built-in pattern images; other ids are images.
uint32_t storedPatternId(uint32_t number) { return number < BUILT_IN_PATTERNS ? number + BUILT_IN_PATTERNS : number; }
uint32_t scriptPatternNumber(uint32_t id) {
    return id > BUILT_IN_PATTERNS && id <= LAST_BUILT_IN_ID ? id - BUILT_IN_PATTERNS : id;
}

// The line of text that begins at start, and start moved past its LF.
CXTextSpan nextLine(CXTextSpan text, uint32_t &start) {
    // start must not be past the end of text. For "ab" LF LF "7" the calls answer "ab", an empty
    // line and "7", leaving start at 3, 4 and 5.
    const char *begin = text.text + start;
    const void *lf = std::memchr(begin, '\n', text.length - start);
    const uint32_t length = lf ? uint32_t(static_cast<const char *>(lf) - begin) : text.length - start;
    // Only a line that ended in LF skips one more character; the last line leaves start exactly at
    // text.length, which ends the caller's loop.
    start += length + (lf ? 1 : 0);
    return CXTextSpan(begin, length);
}

// Reports the error and answers false, so a setter can leave with the report in one return
// statement.
bool failed(uint16_t code, CXTextSpan text) {
    execFailed(code, 0, 0, text);
    return false;
}

}  // namespace

// A number past the table reads as the source copy ink, so the index stays inside kInkNames.
const char *inkName(uint8_t ink) { return kInkNames[ink <= CX_INK_MAX ? ink : CX_INK_SRC_COPY]; }

int inkNumber(CXTextSpan name) {
    // Lengths are compared first, so a mere beginning of a name does not match. "notSrcOrReverse"
    // stands at both 8 and 14; the search answers 8.
    for (int i = 0; i <= CX_INK_MAX; ++i)
        if (name.length == std::strlen(kInkNames[i]) && textEqualNoCase(name.text, kInkNames[i], name.length))
            return i;
    return -1;
}

// --- Storage

bool CXObject::findColorIndex(uint16_t slot, uint16_t &index) const {
    // index is set even when the slot is unset: it is then the place where addColorSlot must
    // insert to keep the arrays in slot order.
    index = bitsBelow(colorPatternMask, slot);
    return slot < CX_COLOR_SLOTS && (colorPatternMask & (1u << slot));
}

bool CXObject::findPatternIndex(uint16_t slot, uint16_t &index) const {
    // Colour bits lie below the pattern bits and must be taken off. Mask 0x0501 holds colour slot
    // 0 and pattern slots 0 and 2: for pattern slot 2, two bits lie below bit 10, less one colour
    // bit, giving index 1.
    index = uint16_t(bitsBelow(colorPatternMask, uint16_t(PATTERN_BITS + slot)) - bitsBelow(colorPatternMask, PATTERN_BITS));
    return slot < CX_COLOR_SLOTS && (colorPatternMask & (1u << (PATTERN_BITS + slot)));
}

// Answers the index of the slot, making an empty entry only if there is none. It leaves a pattern
// in the same slot alone; callers remove that first, since a slot is meant to hold a colour or a
// pattern, not both.
uint16_t CXObject::addColorSlot(uint16_t slot) {
    uint16_t index = 0;
    if (findColorIndex(slot, index)) return index;
    // colors and colorNames are parallel and must grow at the same index, together with the mask
    // bit; otherwise every later lookup of a higher slot would hit the wrong entry.
    colors.insert(colors.begin() + index, CXColor());
    colorNames.insert(colorNames.begin() + index, std::string());
    colorPatternMask |= uint16_t(1u << slot);
    colorCount = uint16_t(colors.size());
    return index;
}

// index must come from a findColorIndex that answered true. Afterwards the indexes of all higher
// colour slots are one less, so an index found earlier must be looked up again.
void CXObject::removeColorSlot(uint16_t slot, uint16_t index) {
    // Must run before the erase, while the entry still holds the colour to give back to the
    // screen.
    if (openCount != 0 && screen) screen->freeColor(colors[index]);
    colors.erase(colors.begin() + index);
    colorNames.erase(colorNames.begin() + index);
    colorPatternMask &= uint16_t(~(1u << slot));
    colorCount = uint16_t(colors.size());
}

// The counterpart of addColorSlot for the upper half of the mask. A new entry starts with id 0 and
// pixmap 0; the caller fills them in.
uint16_t CXObject::addPatternSlot(uint16_t slot) {
    uint16_t index = 0;
    if (findPatternIndex(slot, index)) return index;
    patternIds.insert(patternIds.begin() + index, 0);
    patternPixmaps.insert(patternPixmaps.begin() + index, 0);
    colorPatternMask |= uint16_t(1u << (PATTERN_BITS + slot));
    patternCount = uint16_t(patternIds.size());
    return index;
}

void CXObject::removePatternSlot(uint16_t slot, uint16_t index) {
    // The pixmap goes back to the cache before its handle is erased from the object.
    if (pixmapCache) pixmapCache->release(patternPixmaps[index]);
    patternIds.erase(patternIds.begin() + index);
    patternPixmaps.erase(patternPixmaps.begin() + index);
    colorPatternMask &= uint16_t(~(1u << (PATTERN_BITS + slot)));
    patternCount = uint16_t(patternIds.size());
}

// --- Setting from texts

bool CXObject::setColorFromText(uint16_t slot, CXTextSpan text) {
    if (slot >= CX_COLOR_SLOTS) return false;
    uint16_t index = 0;
    // Empty text clears just the colour; a pattern in the slot stays.
    if (text.empty()) {
        if (findColorIndex(slot, index)) removeColorSlot(slot, index);
        return true;
    }
    CXColor parsed;
    std::string name;
    // Parsing comes before any change, so a text that fails leaves the slot with its former colour
    // or pattern.
    if (!CXUIDC::parseColor(text, parsed, name)) return failed(EE_COLOR_SLOT, text);
    if (findPatternIndex(slot, index)) removePatternSlot(slot, index);
    index = addColorSlot(slot);
    // Only an open object trades display colours: the old entry is freed before it is overwritten.
    // A closed one just stores the parsed value.
    if (openCount != 0 && screen) {
        screen->freeColor(colors[index]);
        screen->allocColor(parsed);
    }
    colors[index] = parsed;
    colorNames[index] = std::move(name);
    return true;
}

bool CXObject::setColorsFromText(CXTextSpan text) {
    CXColor parsed[CX_COLOR_SLOTS];
    std::string names[CX_COLOR_SLOTS];
    // The list is checked whole before any slot changes.
    if (!CXUIDC::parseColorList(text, parsed, names, CX_COLOR_SLOTS)) return failed(EE_COLOR_LIST, text);
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS; ++slot) {
        uint16_t index = 0;
        // Unlike an empty text for a single slot, a list drops the pattern of every slot,
        // including those it gives no colour.
        if (findPatternIndex(slot, index)) removePatternSlot(slot, index);
        // Zero flags mark a list position without a colour, which clears the slot.
        if (parsed[slot].flags == 0) {
            if (findColorIndex(slot, index)) removeColorSlot(slot, index);
            continue;
        }
        // Looked up afresh for each slot, because removals and additions shift the dense arrays.
        index = addColorSlot(slot);
        if (openCount != 0 && screen) {
            screen->freeColor(colors[index]);
            screen->allocColor(parsed[slot]);
        }
        colors[index] = parsed[slot];
        colorNames[index] = std::move(names[slot]);
    }
    return true;
}

bool CXObject::setPatternFromText(uint16_t slot, CXTextSpan text) {
    if (slot >= CX_COLOR_SLOTS) return false;
    uint16_t index = 0;
    if (text.empty()) {
        if (findPatternIndex(slot, index)) removePatternSlot(slot, index);
        return true;
    }
    uint32_t number = 0;
    if (!textToUint32(text, number)) return failed(EE_PATTERN, text);
    // A valid number replaces a colour in the slot; this waits until the text has parsed, so a bad
    // number changes nothing.
    if (findColorIndex(slot, index)) removeColorSlot(slot, index);
    index = addPatternSlot(slot);
    // An existing slot may still hold the pixmap of its former id, which must be released before
    // the new one takes its place.
    if (pixmapCache) pixmapCache->release(patternPixmaps[index]);
    patternIds[index] = storedPatternId(number);
    // Pixmaps are fetched only while the object is open; a closed object records the id alone.
    if (openCount != 0 && pixmapCache) patternPixmaps[index] = pixmapCache->getPixmap(patternIds[index], this);
    return true;
}

// Line n sets slot n - 1, an empty line clearing it; slots past the last
// line are cleared and lines past the eighth are not read.  Every line is
// checked before any slot changes.
bool CXObject::setPatternsFromText(CXTextSpan text) {
    // Spans not reached by the loop stay empty and so clear their slots. "3" LF LF "140" stores id
    // 139 in slot 0 and 140 in slot 2, and clears the patterns of the other slots.
    CXTextSpan lines[CX_COLOR_SLOTS];
    uint32_t start = 0;
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS && start < text.length; ++slot) {
        lines[slot] = nextLine(text, start);
        uint32_t number = 0;
        if (!lines[slot].empty() && !textToUint32(lines[slot], number)) return failed(EE_PATTERN, text);
    }
    // The result can be ignored: each line is empty or has already parsed as a number, and slot is
    // in range. An empty line leaves a colour in its slot.
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS; ++slot) setPatternFromText(slot, lines[slot]);
    return true;
}

// --- The property rows

uint16_t CXObjectColors::slotOf(PropertyCode code) {
    // Each of the three code ranges must stay contiguous and in slot order, since the slot is the
    // plain difference. P_FORECOLOR + 3 gives slot 3, the border.
    if (code >= P_FOREPIXEL && code <= P_FOCUSPIXEL) return uint16_t(code - P_FOREPIXEL);
    if (code >= P_FORECOLOR && code <= P_FOCUSCOLOR) return uint16_t(code - P_FORECOLOR);
    if (code >= P_FOREPATTERN && code <= P_FOCUSPATTERN) return uint16_t(code - P_FOREPATTERN);
    // Outside the ranges only the two brush codes mean slot 1; any other code falls to slot 0.
    return code == P_BRUSHCOLOR || code == P_BRUSHPATTERN ? SLOT_BACK : SLOT_FORE;
}

namespace {

// An unset slot: the parent's answer with the effective flag (the
// dispatcher's defaults at the top), else empty.
int inherited(CXObject &o, CXPropertyCall &c, PropertyCode code) {
    CXObject *parent = o.getParent();
    // An object without a parent asks the dispatcher; the dispatcher itself has nobody left to
    // ask, which ends the climb.
    if (!parent && &o != dispatcher) parent = dispatcher;
    // The effective flag is passed on, so a parent whose slot is also unset asks its own parent in
    // turn.
    if (c.effective && parent) return parent->getProperty(c.cardId, code, c.context, CXTextSpan(), true);
    c.context.clear();
    return 1;
}

// The eight slot texts of a get row, LF between.
int joinSlots(CXObject &o, CXPropertyCall &c, PropertyCode first, int (*get)(CXObject &, CXPropertyCall &)) {
    std::string all;
    for (uint16_t slot = 0; slot < CX_COLOR_SLOTS; ++slot) {
        CXEvalContext one;
        // Each slot is read into a context of its own, so c.context is written only once all eight
        // have succeeded.
        CXPropertyCall call{c.cardId, PropertyCode(first + slot), one, CXTextSpan(), CXTextSpan(), c.effective, 0, 0};
        if (!get(o, call)) return 0;
        one.ensureText();
        // The separator is added for unset slots too, so the text has seven LFs and line n is
        // always slot n - 1, as the list setters expect.
        if (slot) all += '\n';
        all.append(one.text.text, one.text.length);
    }
    return putPropertyText(c.context, all);
}

// Turns a setter's success into the row's 1 or 0. The setter runs as the argument, before this
// body, so the redraw already sees the new slots.
int redrawn(CXObject &o, bool done) {
    if (done && o.getOpenCount() != 0 && o.getType() != CT_UNDEFINED) o.redrawRect(o.getRect(), false);
    return done ? 1 : 0;
}

}  // namespace

int CXObjectColors::getColor(CXObject &o, Call &c) {
    const uint16_t slot = slotOf(c.code);
    uint16_t index = 0;
    // The code is rebuilt from the slot, so a brushColor request goes to the parent as the
    // background colour code.
    if (!o.findColorIndex(slot, index)) return inherited(o, c, PropertyCode(P_FORECOLOR + slot));
    return putPropertyText(c.context, colorText(o.colors[index], o.colorNames[index]));
}

int CXObjectColors::setColor(CXObject &o, Call &c) {
    c.context.ensureText();
    return redrawn(o, o.setColorFromText(slotOf(c.code), c.context.text));
}

int CXObjectColors::getColors(CXObject &o, Call &c) { return joinSlots(o, c, P_FORECOLOR, getColor); }

int CXObjectColors::setColors(CXObject &o, Call &c) {
    c.context.ensureText();
    return redrawn(o, o.setColorsFromText(c.context.text));
}

int CXObjectColors::getPattern(CXObject &o, Call &c) {
    const uint16_t slot = slotOf(c.code);
    uint16_t index = 0;
    if (!o.findPatternIndex(slot, index)) return inherited(o, c, PropertyCode(P_FOREPATTERN + slot));
    // The answer is a number, not text; joinSlots calls ensureText on it before joining.
    c.context.setNumber(double(scriptPatternNumber(o.patternIds[index])));
    return 1;
}

int CXObjectColors::setPattern(CXObject &o, Call &c) {
    c.context.ensureText();
    return redrawn(o, o.setPatternFromText(slotOf(c.code), c.context.text));
}

int CXObjectColors::getPatterns(CXObject &o, Call &c) { return joinSlots(o, c, P_FOREPATTERN, getPattern); }

int CXObjectColors::setPatterns(CXObject &o, Call &c) {
    c.context.ensureText();
    return redrawn(o, o.setPatternsFromText(c.context.text));
}

int CXObjectColors::getPixel(CXObject &o, Call &c) {
    const uint16_t slot = slotOf(c.code);
    uint16_t index = 0;
    // A closed object does not answer its own pixel even if the slot is set, because colours are
    // allocated only while it is open.
    if (o.openCount == 0 || !o.findColorIndex(slot, index)) return inherited(o, c, c.code);
    // Only the low 24 bits are answered: 0xFF112233 reads as 0x112233, that is 1122867.
    c.context.setInteger(int32_t(o.colors[index].pixel & 0xFFFFFF));
    return 1;
}

// The pixel as the display has it: its components are read back.
int CXObjectColors::setPixel(CXObject &o, Call &c) {
    c.context.ensureText();
    uint32_t pixel = 0;
    if (!textToUint32(c.context.text, pixel)) return propertyFailed(EE_PIXEL, c.context.text);
    const uint16_t slot = slotOf(c.code);
    uint16_t index = 0;
    if (o.findPatternIndex(slot, index)) o.removePatternSlot(slot, index);
    index = o.addColorSlot(slot);
    CXColor &colour = o.colors[index];
    colour.pixel = pixel;
    if (screen) screen->queryColor(colour);
    // A name left from an earlier colour would no longer describe the new pixel.
    o.colorNames[index].clear();
    return redrawn(o, true);
}

int CXObjectColors::getInk(CXObject &o, Call &c) { return putPropertyText(c.context, inkName(o.ink)); }

int CXObjectColors::setInk(CXObject &o, Call &c) {
    c.context.ensureText();
    const int number = inkNumber(c.context.text);
    // An unknown name is ignored without an error, and naming the present ink causes no redraw;
    // both still answer 1.
    if (number >= 0 && uint8_t(number) != o.ink) {
        o.ink = uint8_t(number);
        redrawn(o, true);
    }
    return 1;
}

// --- Drawing

bool CXObject::getColorOrPattern(uint16_t slot, bool reversed, bool lookDefaults, CXDC &dc, CXColor &colour,
                                 CXPixmap &pattern, int16_t &originX, int16_t &originY) {
    // Answers true with colour set, or false with pattern and its origin set. The order is own
    // colour, own pattern, disabled grey, look defaults, parent, then the fixed colours below. A
    // device of depth 1 goes straight to the fixed colours, so there the answer is always true.
    if (dc.getDepth() > 1 && slot < CX_COLOR_SLOTS) {
        uint16_t index = 0;
        if (findColorIndex(slot, index) && colors[index].pixel != UNALLOCATED) {
            colour = colors[index];
            return true;
        }
        if (findPatternIndex(slot, index)) {
            pattern = patternPixmaps[index];
            const bool stack = getType() == CT_STACK;
            // Tiles are anchored at the object's corner, or at 0,0 for a stack. A pattern
            // inherited from a parent keeps that parent's origin, since the parent fills these in.
            originX = stack ? 0 : rect.x;
            originY = stack ? 0 : rect.y;
            return false;
        }
        // Reached only without an own foreground colour or pattern, so an explicit one also shows
        // on a disabled object.
        if (slot == SLOT_FORE && (flags & OF_DISABLED)) {
            colour = dc.getGray();
            return true;
        }
        const bool plainOpaque = (flags & OF_OPAQUE) && !(flags & OF_DISABLED);
        if (lookAndFeel != LF_MOTIF && lookDefaults && plainOpaque) {
            if (slot == SLOT_BACK) {
                colour = dc.getWhite();
                return true;
            }
            if (slot == SLOT_HILITE) {
                colour = (getType() == CT_BUTTON ? accentColor : hiliteColor).colour;
                return true;
            }
        }
        CXObject *parent = getParent();
        // Parents are asked without look defaults, so the white or hilite of an opaque parent is
        // not handed down. The dispatcher is left out here, unlike in inherited; the fixed colours
        // take its place.
        if (parent && parent != dispatcher)
            return parent->getColorOrPattern(slot, reversed, false, dc, colour, pattern, originX, originY);
    }
    switch (slot) {
    case SLOT_BACK: colour = dc.getBackground(); break;
    case SLOT_FORE:
    case SLOT_BOTTOM: colour = reversed ? dc.getWhite() : dc.getBlack(); break;
    case SLOT_TOP: colour = reversed ? dc.getBlack() : dc.getWhite(); break;
    default: colour = dc.getBlack(); break;
    }
    return true;
}

void CXObject::setDrawingColor(CXDC &dc, uint16_t slot, bool hilited, bool lookDefaults) {
    if (hilited) {
        // Hilited drawing takes the hilite slot for the background and swaps the two bevel slots.
        if (slot == SLOT_BACK) slot = SLOT_HILITE;
        else if (slot == SLOT_TOP) slot = SLOT_BOTTOM;
        else if (slot == SLOT_BOTTOM) slot = SLOT_TOP;
    }
    CXColor colour;
    CXPixmap pattern = 0;
    int16_t x = 0, y = 0;
    if (!getColorOrPattern(slot, hilited, lookDefaults, dc, colour, pattern, x, y)) {
        // A pattern slot without a pixmap is drawn stippled with a null pixmap. The foreground is
        // left as it was.
        dc.setFillStyle(pattern ? FILL_TILED : FILL_STIPPLED, pattern, x, y);
        return;
    }
    if (dc.getDepth() <= 1 && slot != SLOT_BACK) {
        // Foreground and background must differ on a monochrome device.
        const uint16_t backSlot = hilited && (flags & OF_OPAQUE) ? SLOT_HILITE : SLOT_BACK;
        CXColor back;
        getColorOrPattern(backSlot, hilited, lookDefaults, dc, back, pattern, x, y);
        // At this depth the call above always yields a colour, so back is set. If both pixels are
        // 0, the drawing pixel becomes 1.
        if (back.pixel == colour.pixel) colour.pixel ^= 1;
    }
    dc.setForeground(colour);
    dc.setFillStyle(FILL_SOLID, 0, 0, 0);
}

void CXObject::drawShadow(CXDC &dc, const CXRect &area, int16_t offset) {
    setDrawingColor(dc, SLOT_SHADOW, false, false);
    const int32_t x = area.x, y = area.y, w = area.width, h = area.height;
    // Sizes are clamped at 0 before narrowing: a width of 3 with offset 5 gives -2, which would
    // otherwise wrap to 65534.
    auto strip = [](int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
        return CXRect{int16_t(sx), int16_t(sy), uint16_t(std::max<int32_t>(sw, 0)), uint16_t(std::max<int32_t>(sh, 0))};
    };
    CXRect strips[2];
    if (offset >= 0) {
        // The strips lie inside area, along its bottom and right. For 100 by 50 at 10,20 and
        // offset 4 they are 96 by 4 at 14,66 and 4 by 46 at 106,24.
        strips[0] = strip(x + offset, y + h - offset, w - offset, offset);
        strips[1] = strip(x + w - offset, y + offset, offset, h - offset);
    } else {
        const int32_t a = -int32_t(offset);
        // A negative offset puts the strips along the top and left: with -4 the same area gives 96
        // by 4 at 10,20 and 4 by 42 at 10,24.
        strips[0] = strip(x, y, w - a, a);
        strips[1] = strip(x, y + a, a, h - 2 * a);
    }
    dc.fillRects(strips, 2);
}

namespace {

void drawNestedOutlines(CXDC &dc, CXRect area, uint16_t count) {
    // Ends early once the rectangle has no width or height, so count may exceed what the area has
    // room for.
    for (uint16_t i = 0; i < count && area.width > 0 && area.height > 0; ++i) {
        dc.drawRect(area);
        area = rectInset(area, 1);
    }
}

}  // namespace

void CXObject::drawBorder(CXDC &dc, const CXRect &area, uint16_t count) {
    setDrawingColor(dc, SLOT_BORDER, false, false);
    drawNestedOutlines(dc, area, count);
}

void CXObject::drawFocusBorder(CXDC &dc, const CXRect &area, uint16_t count) {
    if (lookAndFeel != LF_MOTIF) return;
    setDrawingColor(dc, SLOT_FOCUS, false, false);
    drawNestedOutlines(dc, area, count);
}

namespace {

void useSolid(CXDC &dc, const CXColor &colour) {
    dc.setForeground(colour);
    // The fill style is set as well, because an earlier setDrawingColor may have left a pattern
    // fill in the context.
    dc.setFillStyle(FILL_SOLID, 0, 0, 0);
}

CXSegment segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return CXSegment{int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

void drawCorner(CXDC &dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    const CXPoint points[3] = {{int16_t(x1), int16_t(y1)}, {int16_t(x2), int16_t(y2)}, {int16_t(x3), int16_t(y3)}};
    dc.drawLines(points, 3);
}

}  // namespace

void CXObject::draw3dBorder(CXDC &dc, const CXRect &area, uint16_t style, uint16_t width) {
    // The bevel takes at most half the height, so top and bottom rings do not cross: height 5 with
    // width 4 gives 2, which can also select the two-pixel bevel below.
    const uint16_t w = std::min<uint16_t>(width, area.height / 2);
    if (w == 0 || style > 3) return;
    // Styles 0 and 1 are raised, 2 and 3 sunken.
    const bool sunken = style >= 2;
    // r and b are the last pixels inside the area: x 10 and width 100 give r 109.
    const int32_t l = area.x, t = area.y, r = area.x + area.width - 1, b = area.y + area.height - 1;
    // The Presentation Manager look bevels as Motif does: its option bars,
    // buttons and fields would otherwise show no edge at all.
    if (lookAndFeel == LF_MOTIF || lookAndFeel == LF_PM || w != 2) {
        // Ring i: bottom and right edges in one batch, top and left in the other.
        std::vector<CXSegment> lower, upper;
        lower.reserve(2u * w);
        upper.reserve(2u * w);
        for (int32_t i = 0; i < w; ++i) {
            // The lower batch starts one pixel in, leaving the bottom left and top right corner
            // pixels of each ring to the upper batch, so the two colours never overlap and the
            // rings form a mitre.
            lower.push_back(segment(l + i + 1, b - i, r - i, b - i));
            lower.push_back(segment(r - i, t + i + 1, r - i, b - i));
            upper.push_back(segment(l + i, t + i, r - i, t + i));
            upper.push_back(segment(l + i, t + i, l + i, b - i));
        }
        setDrawingColor(dc, SLOT_BOTTOM, sunken, false);
        dc.drawSegments(lower.data(), uint16_t(lower.size()));
        setDrawingColor(dc, SLOT_TOP, sunken, false);
        dc.drawSegments(upper.data(), uint16_t(upper.size()));
        return;
    }
    // The two-pixel bevel of the Macintosh and Windows 95 looks: an outer and
    // an inner line for each corner.
    auto back = [&] { setDrawingColor(dc, SLOT_BACK, false, true); };
    auto top = [&](bool hilited) { setDrawingColor(dc, SLOT_TOP, hilited, false); };
    // Each colour choice below applies to the drawCorner after it; the order is outer top left,
    // inner top left, inner bottom right, outer bottom right.
    if (style == 0 || style == 2) top(style == 2);
    else if (style == 1) (flags & OF_OPAQUE) ? useSolid(dc, dc.getGray()) : back();
    else useSolid(dc, dc.getBlack());
    drawCorner(dc, l, b - 1, l, t, r - 1, t);
    if (style == 1 || style == 3) top(style == 3);
    else if (style == 0) back();
    else useSolid(dc, dc.getBlack());
    drawCorner(dc, l + 1, b - 2, l + 1, t + 1, r - 2, t + 1);
    // For style 2 in the Macintosh look neither branch runs, and the black chosen for the previous
    // corner stays in use.
    if (sunken && !(style == 2 && lookAndFeel == LF_MACINTOSH)) back();
    else if (!sunken) setDrawingColor(dc, SLOT_BOTTOM, false, false);
    drawCorner(dc, l + 1, b - 1, r - 1, b - 1, r - 1, t + 1);
    if (sunken) top(false);
    else useSolid(dc, dc.getBlack());
    // This line runs through both end pixels, l,b and r,t, which the first corner left out by
    // stopping at b - 1 and r - 1.
    drawCorner(dc, l, b, r, b, r, t);
}

void CXObject::positionRelativeTo(const CXRect &r, uint16_t horizontal, uint16_t vertical) {
    CXRect moved = rect;
    // Modes 1 to 5 are before, at the near edge, centred, at the far edge and after. With at 100,
    // size 50 and own 80 they give 20, 100, 85, 70 and 150.
    auto place = [](uint16_t mode, int32_t at, int32_t size, int32_t own) -> int32_t {
        switch (mode) {
        case 1: return at - own;
        case 2: return at;
        case 3: return at - (own - size) / 2;
        case 4: return at + size - own;
        case 5: return at + size;
        default: return INT32_MIN;
        }
    };
    const int32_t x = place(horizontal, r.x, r.width, rect.width);
    // Vertical modes are numbered 6 to 10 and mapped onto 1 to 5; anything lower becomes 0, which
    // leaves y alone.
    const int32_t y = place(uint16_t(vertical >= 6 ? vertical - 5 : 0), r.y, r.height, rect.height);
    // INT32_MIN means no move on this axis; sums of 16-bit values cannot reach it. Real positions
    // are clamped so that narrowing does not wrap.
    if (x != INT32_MIN) moved.x = int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
    if (y != INT32_MIN) moved.y = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
    if (!(moved == rect)) setRect(moved);
}
