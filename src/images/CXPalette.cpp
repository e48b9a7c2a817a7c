// The colour palette control: cells of the display's palette colours laid
// over the control's rect, the picked cell's pixel as selectedColor, and
// its record.
#include "CXPalette.h"

#include "CXDC.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXPropertyTable.h"
#include "CXStream.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint8_t PALETTE_TAG = 17;
constexpr uint16_t EE_BAD_COLOR = 103;
constexpr uint16_t FILL_SOLID = 0;
constexpr uint16_t SUNKEN = 2;

// The screen's depth wins over the device's when there is a screen, so the grid follows the
// display even if dc has another depth.
uint16_t screenDepth(CXDC &dc) { return screen ? screen->getDepth() : dc.getDepth(); }

// The palette colour of a cell, with its pixel (the plain device has no
// palette: index n is pixel n).
CXColor paletteColor(uint16_t index) {
    CXColor c;
    // Set before the lookup, so that the index stands as the pixel when there is no screen to ask.
    c.pixel = index;
    if (screen) screen->getPaletteColor(index, c);
    return c;
}

}  // namespace

// draw and cellAt both take their grid from here and number cells row by row, so a cell's index is
// row * columns + column. The listed depths give exactly 2^depth cells, such as 64 at 6 bits;
// every other depth gets 256.
void CXColors::getCellGrid(uint16_t depth, uint16_t &columns, uint16_t &rows) {
    switch (depth) {
    case 1: columns = 2; rows = 1; break;
    case 2: columns = 2; rows = 2; break;
    case 4: columns = 4; rows = 4; break;
    case 6: columns = 8; rows = 8; break;
    default: columns = 16; rows = 16; break;
    }
}

int32_t CXColors::cellAt(int16_t x, int16_t y, uint16_t depth) const {
    // The empty rect is ruled out first because the height and width are divisors below.
    if (!rect.width || !rect.height || !rectContainsPoint(rect, x, y)) return -1;
    uint16_t columns = 0, rows = 0;
    getCellGrid(depth, columns, rows);
    // Multiplying before dividing keeps the fraction. In a 160 x 100 rect at 8 bits, a point 35
    // right and 30 down gives row 30 * 16 / 100 = 4 and column 16 * 35 / 160 = 3, so index 67.
    const int32_t row = (int32_t(y) - rect.y) * rows / rect.height;
    const int32_t column = columns * (int32_t(x) - rect.x) / rect.width;
    return row * columns + column;
}

void CXColors::draw(CXDC &dc, const CXRect &) {
    uint16_t columns = 0, rows = 0;
    getCellGrid(screenDepth(dc), columns, rows);
    dc.setFillStyle(FILL_SOLID, 0, 0, 0);
    const CXRect inner = rectInset(rect, int16_t(borderWidth));
    const int32_t w = inner.width, h = inner.height;
    CXRect selected{0, 0, 0, 0};
    for (int32_t i = 0; i < rows; ++i) {
        // Each edge is worked out from the whole height, not added up, so one row's bottom is the
        // next one's top and no gap opens. A height of 100 in 16 rows puts edges at 0, 6, 12, 18,
        // 25 and the last at 100.
        const int32_t top = inner.y + i * h / rows, bottom = inner.y + (i + 1) * h / rows;
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t left = inner.x + j * w / columns, right = inner.x + (j + 1) * w / columns;
            const CXRect cell{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
            const CXColor c = paletteColor(uint16_t(i * columns + j));
            dc.setForeground(c);
            dc.fillRect(cell);
            // Several indices may share a pixel. The first match of nonzero width is kept, and
            // that width also records that a cell was found.
            if (c.pixel == selectedColor && !selected.width) selected = cell;
        }
    }
    // The bevel goes on after every cell, so that no neighbour covers it.
    if (selected.width) draw3dBorder(dc, selected, SUNKEN, borderWidth);
    if (flags & OF_SHOW_BORDER) {
        if (flags & OF_3D) draw3dBorder(dc, rect, SUNKEN, borderWidth);
        else drawBorder(dc, rect, borderWidth);
    }
}

bool CXColors::onMouseMove(int16_t x, int16_t y) {
    if (!(flags & OF_VISIBLE) && !showInvisibles) return false;
    if (state & (CS_MOVING | CS_SIZING)) return CXControl::onMouseMove(x, y);
    // Kept because onMouseDown receives only the button and picks the cell from this position.
    lastMouseX = x;
    lastMouseY = y;
    if (rectContainsPoint(rect, x, y)) {
        const uint32_t tool = stackEffectiveTool(getStack());
        return tool == T_BROWSE || tool == T_POINTER;
    }
    return (state & CS_PRESSED) != 0;
}

bool CXColors::onMouseDown(uint16_t button) {
    if (state & CS_PRESSED) return false;
    state |= CS_PRESSED;
    if (button != 1) {
        sendMessageWithNumber("mouseDown", button);
        return true;
    }
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE: {
        const int32_t cell = cellAt(lastMouseX, lastMouseY, screen ? screen->getDepth() : 1);
        if (cell >= 0) {
            // The pixel is stored, not the index: draw finds the cell again by comparing pixels,
            // and getProperty asks the screen for its components.
            selectedColor = paletteColor(uint16_t(cell)).pixel;
            redrawRect(rect, true);
        }
        // Sent after the pick, so a handler that reads selectedColor gets the new colour.
        sendMessageWithText("mouseDown", "1");
        return true;
    }
    case T_POINTER: beginSelect(); return true;
    default: return false;
    }
}

bool CXColors::onMouseUp(uint16_t button) {
    if (!(state & CS_PRESSED)) return false;
    // Cleared whatever the button or tool, and before any message goes out, since onMouseDown
    // refuses a press while it is set.
    state &= ~CS_PRESSED;
    if (button != 1) {
        sendMessageWithNumber("mouseUp", button);
        return true;
    }
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE: sendMessageWithText("mouseUp", "1"); return true;
    case T_POINTER: endSelect(); return true;
    default: return false;
    }
}

int CXColors::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                          bool effective) {
    if (code != P_SELECTEDCOLOR) return CXControl::getProperty(cardId, code, context, index, effective);
    CXColor c;
    c.pixel = selectedColor;
    c.flags = 7;
    if (screen) screen->queryColor(c);
    char text[24];
    // The high byte of each component is reported: 65535, 32896, 0 becomes "255,128,0".
    const int n = std::snprintf(text, sizeof text, "%d,%d,%d", c.red >> 8, c.green >> 8, c.blue >> 8);
    return context.copyText(text, uint32_t(n)) ? 1 : 0;
}

int CXColors::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                          CXTextSpan index) {
    if (code != P_SELECTEDCOLOR) return CXControl::setProperty(cardId, code, context, name, index);
    context.ensureText();
    CXColor c;
    std::string colourName;
    // A text that does not parse leaves selectedColor as it was.
    if (!CXUIDC::parseColor(context.text, c, colourName)) return propertyFailed(EE_BAD_COLOR, context.text);
    // The cell is only borrowed to learn the colour's pixel.
    if (screen) {
        selectedColor = screen->allocColor(c);
        screen->freeColor(c);
    }
    redrawIfOpen(rect);
    return 1;
}

int CXColors::save(CXStream *stream) {
    // The tag goes first and load starts after it, so the caller of load must already have read
    // it.
    if (streamWriteUint8(PALETTE_TAG, stream) != IO_NORMAL) return 2;
    if (CXControl::save(stream) != 0) return 2;
    return saveCustomPropertySets(stream) == 0 ? 0 : 2;
}

int CXColors::load(CXStream *stream, const char *version) {
    // The parts are read in the order save writes them, and a failure in the first is returned
    // before the second is tried.
    if (int s = loadObjectRecord(stream, version)) return s;
    return loadCustomPropertySets(stream);
}

CXControl *CXColors::clone(bool attachIt, uint16_t placement) {
    CXColors *copy = new CXColors(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}
