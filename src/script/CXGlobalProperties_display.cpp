// Global properties answered by the display: the bell, the colormap, the
// pointer, gamma, buffering, the backdrop and the engine's highlight
// colours.  Without a window system the plain device's answers stand.
#include "CXGlobalProperties.h"

#include "CXErrorLog.h"
#include "CXGeometry.h"
#include "CXGlobalProperties_internal.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXUIDC.h"

#include <string>

std::string backdrop = "none";
double screenGamma = 2.2;

// The engine's highlight colours: dark blue for the hilite and the accent,
// black for the selection handles.
CXNamedColor hiliteColor = {{0, 0, 0, 0x8080, 7}, std::string()};
CXNamedColor accentColor = {{0, 0, 0, 0x8080, 7}, std::string()};
CXNamedColor selectionHandleColor = {{0, 0, 0, 0, 7}, std::string()};

namespace {

// --- The bell

template <uint16_t Code>
int getBeep(CXEvalContext &c, bool) {
    std::string text;
    if (screen) screen->getBeep(Code, text);
    return answerText(c, text);
}

template <uint16_t Code>
int setBeep(CXEvalContext &c, uint16_t line, uint16_t column) {
    uint32_t value;
    if (!c.getUint4(value, line, column, 410)) return 0;
    if (screen) screen->setBeep(Code, int32_t(std::min<uint32_t>(value, INT32_MAX)));
    return 1;
}

// --- The colormap

int getColormap(CXEvalContext &c, bool) {
    if (!screen) return getEmpty(c, false);
    screen->getColormapProperty(c);
    return 1;
}

int setColormap(CXEvalContext &c, uint16_t line, uint16_t column) {
    const CXTextSpan text = valueText(c);
    if (screen && screen->setColormapProperty(text)) return 1;
    return execFailed(383, line, column);
}

// --- The pointer

// Where the pointer was last known to be: the display may leave a query's
// outputs as they were (the plain device always does), so a reading
// starts from here and never from unset values.
CXPoint knownPointer = {0, 0};

int getScreenMouseLoc(CXEvalContext &c, bool) {
    int16_t x = knownPointer.x;
    int16_t y = knownPointer.y;
    if (screen) screen->queryMouse(x, y);
    knownPointer = {x, y};
    return answerText(c, std::to_string(x) + ',' + std::to_string(y));
}

// The error of a value that is no point has no place in the script.
int setScreenMouseLoc(CXEvalContext &c, uint16_t, uint16_t) {
    CXPoint point;
    if (!pointFromText(valueText(c), point)) return execFailed(316, 0, 0);
    knownPointer = point;
    if (screen) screen->setMouse(point.x, point.y);
    return 1;
}

// --- Gamma, depth and buffering

int getScreenGamma(CXEvalContext &c, bool) {
    c.setFormattedNumber(screenGamma, c.width, c.maxDecimals, c.minDecimals);
    return 1;
}

int setScreenGamma(CXEvalContext &c, uint16_t line, uint16_t column) {
    double value;
    if (!c.getReal(value, line, column, 420)) return 0;
    screenGamma = value;
    return 1;
}

uint16_t screenDepth() { return screen ? screen->getDepth() : 1; }

int getBufferMode(CXEvalContext &c, bool) {
    switch (screenDepth()) {
    case 1: return answerConstant(c, "bw");
    case 2: return answerConstant(c, "4");
    case 4: return answerConstant(c, "16");
    case 8: return answerConstant(c, "256");
    case 16: return answerConstant(c, "thousands");
    default: return answerConstant(c, "millions");
    }
}

int getColorWorld(CXEvalContext &c, bool) { return answerBoolean(c, screenDepth() > 1); }

// --- The backdrop

// Only a change does anything; "none" and "0" take the backdrop away.
int setBackdrop(CXEvalContext &c, uint16_t, uint16_t) {
    const CXTextSpan text = valueText(c);
    const std::string value(text.text ? text.text : "", text.length);
    if (value == backdrop) return 1;
    if (value == "none" || value == "0") {
        backdrop = "none";
        if (screen) screen->clearBackdrop();
        return 1;
    }
    backdrop = value;
    if (screen) screen->setBackdrop(backdrop.c_str());
    return 1;
}

// --- Colours

template <CXNamedColor *Colour>
int getColour(CXEvalContext &c, bool) {
    return answerText(c, colorText(Colour->colour, Colour->name));
}

template <CXNamedColor *Colour>
int setColour(CXEvalContext &c, uint16_t line, uint16_t column) {
    return colorFromText(Colour->colour, Colour->name, c, line, column) ? 1 : 0;
}

// The card showing the selection redraws its handles in the new colour.
int setSelectionHandleColor(CXEvalContext &c, uint16_t line, uint16_t column) {
    if (!setColour<&selectionHandleColor>(c, line, column)) return 0;
    if (lockDisplay.redrawAll) lockDisplay.redrawAll(false);
    return 1;
}

const GlobalProperty displayProperties[] = {
    {P_BEEPLOUDNESS, getBeep<P_BEEPLOUDNESS>, setBeep<P_BEEPLOUDNESS>},
    {P_BEEPPITCH, getBeep<P_BEEPPITCH>, setBeep<P_BEEPPITCH>},
    {P_BEEPDURATION, getBeep<P_BEEPDURATION>, setBeep<P_BEEPDURATION>},
    {P_COLORMAP, getColormap, setColormap},
    {P_SCREENMOUSELOC, getScreenMouseLoc, setScreenMouseLoc},
    {P_SCREENGAMMA, getScreenGamma, setScreenGamma},
    {P_BUFFERMODE, getBufferMode, setIgnored},
    {P_BACKDROP, getString<&backdrop>, setBackdrop},
    {P_COLORWORLD, getColorWorld, setIgnored},
    {P_ACCENTCOLOR, getColour<&accentColor>, setColour<&accentColor>},
    {P_SELECTIONHANDLECOLOR, getColour<&selectionHandleColor>, setSelectionHandleColor},
    {P_HILITECOLOR, getColour<&hiliteColor>, setColour<&hiliteColor>},
};

}  // namespace

std::string colorText(const CXColor &colour, const std::string &name) {
    if (!name.empty()) return name;
    return std::to_string(colour.red >> 8) + ',' + std::to_string(colour.green >> 8) + ',' +
           std::to_string(colour.blue >> 8);
}

GlobalPropertyTable displayGlobalProperties() { return tableOf(displayProperties); }
