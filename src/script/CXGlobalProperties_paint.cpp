// Global properties of the paint tools (the pen and brush, their colours
// and patterns, the shapes, line size, dashes, angles and the grid) and the
// card lists read without an object (recentCards, the menubar).  The image
// code reads the settings from CXGlobalProperties.h.
#include "CXGlobalProperties.h"

#include "CXCardHistory.h"
#include "CXErrorLog.h"
#include "CXGeometry.h"
#include "CXGlobalProperties_internal.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXLockState.h"
#include "CXPixmapCache.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>
#include <string>

uint16_t paintLineSize = 0;
std::vector<uint8_t> paintDashes;
bool paintRoundEnds = false;
bool paintFilled = false;
bool drawCentered = false;
bool paintMultiple = false;
uint16_t paintMultiSpace = 1;
int16_t paintRoundRadius = 15;
uint16_t paintStartAngle = 0;
uint16_t paintArcAngle = 360;
uint16_t paintPolySides = 4;
uint16_t paintSlices = 16;
uint32_t brushShapeId = 108;
uint32_t eraserShapeId = 102;
uint32_t sprayShapeId = 134;
uint32_t penPatternId = 0;
uint32_t brushPatternId = 0;

namespace {

// Shapes are images 101 to 135 and patterns images 137 to 299; a script
// names the built-in ones by their place in the range.
constexpr uint32_t SHAPE_BASE = 100;
constexpr uint32_t LAST_SHAPE = 135;
constexpr uint32_t PATTERN_BASE = 136;
constexpr uint32_t LAST_PATTERN = 299;

// --- Shapes

template <uint32_t *Shape>
int getShape(CXEvalContext &c, bool) {
    return answerInteger(c, *Shape <= LAST_SHAPE ? *Shape - SHAPE_BASE : *Shape);
}

// The image must exist in the script's stack or anywhere; its mask becomes
// the tool's shape and its picture the tool's cursor.  The cursor shows
// again.
template <uint32_t *Shape>
int setShape(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint32_t id;
    if (!c.getUint4(id, line, column, 411)) return 0;
    if (id <= LAST_SHAPE) id += SHAPE_BASE;
    CXStack *stack = scriptStack(c);
    CXObject *image = stack ? stack->findObjectById(CT_IMAGE, id) : nullptr;
    if (!image) return execFailed(412, line, column);
    *Shape = id;
    if (image->getType() == CT_IMAGE)
        static_cast<CXImage *>(image)->setBrushShape(Shape == &brushShapeId ? P_BRUSH
                                                     : Shape == &eraserShapeId ? P_ERASER : P_SPRAY);
    if (lockDisplay.resetCursor) lockDisplay.resetCursor(nullptr, true);
    return 1;
}

// --- Colours and patterns of the pen and the brush

struct PaintInk {
    CXPaintColor *colour;
    uint32_t *patternId;
    uint16_t numberError;  // the value is no number
    uint16_t missingError; // no pattern image of that id
};

const PaintInk penInk = {&penColor, &penPatternId, 425, 426};
const PaintInk brushInk = {&brushColor, &brushPatternId, 413, 414};

// The pattern the ink held goes back to the cache.
void dropPattern(const PaintInk &ink) {
    if (ink.colour->pattern && pixmapCache) pixmapCache->release(ink.colour->pattern);
    ink.colour->pattern = 0;
    *ink.patternId = 0;
}

template <const PaintInk *Ink>
int getInkColour(CXEvalContext &c, bool) {
    return answerText(c, colorText(Ink->colour->colour, Ink->colour->name));
}

// An image being painted reads its pixmaps back before the ink changes.
template <const PaintInk *Ink>
int setInkColour(CXEvalContext &c, uint16_t line, uint16_t column) {
    CXColor colour = Ink->colour->colour;
    std::string name = Ink->colour->name;
    if (!colorFromText(colour, name, c, line, column)) return 0;
    if (toolChangeHooks.readBackPaintPixmaps) toolChangeHooks.readBackPaintPixmaps();
    if (screen) screen->freeColor(Ink->colour->colour);
    dropPattern(*Ink);
    Ink->colour->colour = colour;
    Ink->colour->name = std::move(name);
    return 1;
}

template <const PaintInk *Ink>
int getInkPattern(CXEvalContext &c, bool) {
    const uint32_t id = *Ink->patternId;
    if (id == 0) return getEmpty(c, false);
    return answerInteger(c, id > PATTERN_BASE && id <= LAST_PATTERN ? id - PATTERN_BASE : id);
}

template <const PaintInk *Ink>
int setInkPattern(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint32_t id;
    if (!c.getUint4(id, line, column, Ink->numberError)) return 0;
    if (id <= LAST_PATTERN) id += PATTERN_BASE;
    const CXPixmap pixmap = pixmapCache ? pixmapCache->getPixmap(id, c.object) : 0;
    if (!pixmap) return execFailed(Ink->missingError, line, column);
    if (toolChangeHooks.readBackPaintPixmaps) toolChangeHooks.readBackPaintPixmaps();
    dropPattern(*Ink);
    Ink->colour->pattern = pixmap;
    *Ink->patternId = id;
    return 1;
}

// --- Line size, angles and counts

int getLineSize(CXEvalContext &c, bool) { return answerInteger(c, paintLineSize ? paintLineSize : 1); }

// A width of 1 is drawn as the thin line, width 0.
int setLineSize(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint16_t value;
    if (!valueCount16(c, value, 392, line, column)) return 0;
    paintLineSize = value == 1 ? 0 : value;
    return 1;
}

template <uint16_t *Angle, uint16_t Error, uint16_t Modulus>
int setAngle(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint16_t value;
    if (!valueCount16(c, value, Error, line, column)) return 0;
    *Angle = value % Modulus;
    return 1;
}

int getRoundRadius(CXEvalContext &c, bool) { return answerInteger(c, paintRoundRadius); }

int setRoundRadius(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint16_t value;
    if (!valueCount16(c, value, 400, line, column)) return 0;
    paintRoundRadius = int16_t(std::min<uint16_t>(value, INT16_MAX));
    return 1;
}

// At least 3 sides, and no more points than the display draws in one
// polygon.  The plain device's limit (1) is no real limit: it is applied
// only when it leaves room for a triangle.
int setPolySides(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint16_t value;
    if (!valueCount16(c, value, 395, line, column)) return 0;
    const uint16_t limit = screen ? screen->getMaxPoints() : 0;
    if (limit >= 3) value = std::min(value, limit);
    paintPolySides = std::max<uint16_t>(value, 3);
    return 1;
}

// The grid snaps by division: a size below 1 is 1.
int setGridSize(CXEvalContext &c, uint16_t line, uint16_t column) {
    return setCount16<&gridSize, 390, 1>(c, line, column);
}

// --- Dashes: comma-separated lengths, kept as bytes

int getDashes(CXEvalContext &c, bool) {
    std::string text;
    for (size_t i = 0; i < paintDashes.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(paintDashes[i]);
    }
    return answerText(c, text);
}

// Every length must be a number; a length is 1 to 255 (the window system
// draws no dash of 0).  The empty text means solid lines.
int setDashes(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    std::vector<uint8_t> dashes;
    uint32_t start = 0;
    while (start < text.length) {
        uint32_t end = start;
        while (end < text.length && text.text[end] != ',') ++end;
        double length;
        const CXTextSpan item(text.text + start, end - start);
        if (!textToDouble(item, length)) return execFailed(211, line, column, text);
        dashes.push_back(uint8_t(std::clamp(std::round(length), 1.0, 255.0)));
        start = end + 1;
    }
    paintDashes = std::move(dashes);
    return 1;
}

// --- Lists read without an object

int getRecentCards(CXEvalContext &c, bool effective) {
    if (!recentCards) return getEmpty(c, effective);
    recentCards->listIds(nullptr, c);
    return 1;
}

int getRecentNames(CXEvalContext &c, bool effective) {
    if (!recentCards) return getEmpty(c, effective);
    recentCards->listNames(nullptr, c);
    return 1;
}

int getMenubar(CXEvalContext &c, bool) {
    std::string name;
    if (menubar) menubar->getNameProperty(P_LONG_NAME, name);
    return answerText(c, name);
}

const GlobalProperty paintProperties[] = {
    {P_PENWIDTH, getLineSize, setLineSize},
    {P_PENHEIGHT, getLineSize, setLineSize},
    {P_BRUSH, getShape<&brushShapeId>, setShape<&brushShapeId>},
    {P_BRUSHCOLOR, getInkColour<&brushInk>, setInkColour<&brushInk>},
    {P_BRUSHPATTERN, getInkPattern<&brushInk>, setInkPattern<&brushInk>},
    {P_FILLBACK, getEmpty, setIgnored},
    {P_CENTERED, getFlag<&drawCentered>, setFlag<&drawCentered>},
    {P_ERASER, getShape<&eraserShapeId>, setShape<&eraserShapeId>},
    {P_FILLED, getFlag<&paintFilled>, setFlag<&paintFilled>},
    {P_GRID, getFlag<&gridEnabled>, setFlag<&gridEnabled>},
    {P_GRIDSIZE, getCount<&gridSize>, setGridSize},
    {P_LINESIZE, getLineSize, setLineSize},
    {P_MULTIPLE, getFlag<&paintMultiple>, setFlag<&paintMultiple>},
    {P_MULTISPACE, getCount<&paintMultiSpace>, setCount16<&paintMultiSpace, 394>},
    {P_PENCOLOR, getInkColour<&penInk>, setInkColour<&penInk>},
    {P_PENPATTERN, getInkPattern<&penInk>, setInkPattern<&penInk>},
    {P_PENBACK, getEmpty, setIgnored},
    {P_POLYSIDES, getCount<&paintPolySides>, setPolySides},
    {P_SLICES, getCount<&paintSlices>, setCount16<&paintSlices, 401, 2>},
    {P_SPRAY, getShape<&sprayShapeId>, setShape<&sprayShapeId>},
    {P_ROUNDENDS, getFlag<&paintRoundEnds>, setFlag<&paintRoundEnds>},
    {P_TEXTALIGN, getEmpty, setIgnored},
    {P_TEXTFONT, getEmpty, setIgnored},
    {P_TEXTHEIGHT, getEmpty, setIgnored},
    {P_TEXTSIZE, getEmpty, setIgnored},
    {P_TEXTSTYLE, getEmpty, setIgnored},
    {P_RECENTCARDS, getRecentCards, setIgnored},
    {P_RECENTNAMES, getRecentNames, setIgnored},
    {P_MENUBAR, getMenubar, setIgnored},
    {P_STARTANGLE, getCount<&paintStartAngle>, setAngle<&paintStartAngle, 402, 360>},
    {P_ARCANGLE, getCount<&paintArcAngle>, setAngle<&paintArcAngle, 380, 361>},
    {P_ROUNDRADIUS, getRoundRadius, setRoundRadius},
    {P_DASHES, getDashes, setDashes},
};

}  // namespace

GlobalPropertyTable paintGlobalProperties() { return tableOf(paintProperties); }
