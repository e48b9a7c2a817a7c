// Services of the control base for scrolling controls and the looks: fast
// area scrolling by shifting pixels, arrow glyphs in the current look, and
// the colours the Macintosh and Windows 95 looks share.
#include "CXControl.h"

#include "CXCard.h"
#include "CXDC.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXScreenDC.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <algorithm>

namespace {

constexpr uint16_t SLOT_FORE = 0, SLOT_BACK = 1, SLOT_HILITE = 2, SLOT_BORDER = 3, SLOT_TOP = 4, SLOT_BOTTOM = 5;
constexpr uint16_t RAISED = 1, SUNKEN = 2;
constexpr uint16_t LF_WINDOWS95 = 4;

// The defaults of the shared colours, in table order.
constexpr uint16_t defaultControlColors[controlColorCount][3] = {
    {0x7070, 0x7070, 0x7070}, {0xcccc, 0xcccc, 0xffff}, {0x9999, 0x9999, 0xffff}, {0x6666, 0x6666, 0xcccc},
    {0x3333, 0x3333, 0x9999}, {0x0000, 0x0000, 0x5555}, {0xe8e8, 0xe8e8, 0xe8e8},
};

CXColor colourOf(const uint16_t rgb[3]) {
    CXColor colour;
    colour.red = rgb[0];
    colour.green = rgb[1];
    colour.blue = rgb[2];
    return colour;
}

CXPoint at(int32_t x, int32_t y) {
    return CXPoint{int16_t(std::clamp(x, -32768, 32767)), int16_t(std::clamp(y, -32768, 32767))};
}

}  // namespace

CXColor controlColors[controlColorCount] = {
    colourOf(defaultControlColors[0]), colourOf(defaultControlColors[1]), colourOf(defaultControlColors[2]),
    colourOf(defaultControlColors[3]), colourOf(defaultControlColors[4]), colourOf(defaultControlColors[5]),
    colourOf(defaultControlColors[6]),
};
CXPixmap controlStipple = 0;

// --- Fast area scrolling

CXRect CXControl::uncoveredStrip(const CXRect &area, int16_t delta, bool vertical, int32_t limit) {
    const int32_t magnitude = delta < 0 ? -int32_t(delta) : delta;
    const int32_t first = vertical ? area.y : area.x;
    const int32_t end = first + (vertical ? area.height : area.width);
    // At the leading edge for a negative delta, at the trailing edge for a
    // positive one; never left of 0 nor past the limit (the card's side).
    int32_t start = delta <= 0 ? first : end - magnitude;
    int32_t stop = delta <= 0 ? first + magnitude : std::min(end, limit);
    start = std::max<int32_t>(std::max(start, first), 0);
    stop = std::min(stop, end);
    CXRect strip = area;
    const int16_t at = int16_t(std::clamp(start, -32768, 32767));
    const uint16_t length = uint16_t(std::clamp(stop - start, 0, 65535));
    if (vertical) {
        strip.y = at;
        strip.height = length;
    } else {
        strip.x = at;
        strip.width = length;
    }
    return strip;
}

void CXControl::scrollArea(const CXRect &area, int16_t delta, bool vertical) {
    // A hidden control shows nothing to move.
    if (delta == 0 || area.width == 0 || area.height == 0 || !(isVisible() || showInvisibles)) return;
    CXStack *stack = getStack();
    const int32_t across = vertical ? area.height : area.width;
    const int32_t magnitude = delta < 0 ? -int32_t(delta) : delta;
    CXScreenDC *display = CXScreenDC::active();
    const CXWindow window = stack ? stack->getWindow() : 0;
    // A shift as large as the area, a locked screen or no window: the whole
    // area is drawn (or kept pending) as it now is.
    if (!display || window == 0 || lockScreenCount != 0 || magnitude >= across) {
        redrawRect(area, false);
        return;
    }
    display->shiftWindowArea(window, area, vertical ? 0 : int16_t(-delta), vertical ? int16_t(-delta) : 0);
    const CXRect bounds = stack->getRect();
    const CXRect strip = uncoveredStrip(area, delta, vertical, vertical ? bounds.height : bounds.width);
    // The strip alone: an opaque control asked to redraw would draw all of
    // itself, over the pixels just moved.
    if (strip.width != 0 && strip.height != 0) stack->updateRect(strip);
}

void CXControl::scrollAreaHorizontally(const CXRect &area, int16_t delta) { scrollArea(area, delta, false); }
void CXControl::scrollAreaVertically(const CXRect &area, int16_t delta) { scrollArea(area, delta, true); }

// --- Arrows

void CXControl::drawArrow(CXDC &dc, int16_t x, int16_t y, uint16_t size, uint16_t direction, bool boxed,
                          bool pressed) {
    if (size == 0 || lookAndFeel == LF_PM) return;
    if (lookAndFeel == LF_MOTIF) {
        drawMotifArrow(dc, x, y, size, direction, pressed);
        return;
    }
    const bool mac = lookAndFeel == LF_MACINTOSH;
    const bool opaque = (flags & OF_OPAQUE) != 0;
    // A scrollbar inside a field is coloured like the field's surroundings.
    CXObject *colours = this;
    if (getType() == CT_SCROLLBAR && getParent() && getParent()->getType() == CT_FIELD && getParent()->getParent())
        colours = getParent()->getParent();
    const CXRect square{x, y, size, size};
    if (boxed) {
        colours->setDrawingColor(dc, SLOT_BACK, opaque && pressed && mac, false);
        dc.fillRect(square);
    }
    const int32_t s = mac ? size + 2 : size;
    const int32_t base = s / 2 - 2 + (mac ? 1 : 0);
    if (base > 0) {
        const int32_t height = base / 2;
        const int32_t baseOffset = (s - base) / 2, apexOffset = (s - height) / 2;
        const int32_t shift = pressed && lookAndFeel == LF_WINDOWS95 ? 0 : -1;
        // Along the base, from its start; across, from the square's edge to
        // the base line and to the apex.  An odd base has a flat apex two
        // pixels wide.
        const int32_t along0 = baseOffset + shift, along1 = baseOffset + base + shift;
        const int32_t apexA = baseOffset + base / 2 + shift, apexB = baseOffset + (base + 1) / 2 + shift;
        const bool pointsForward = direction == CX_ARROW_DOWN || direction == CX_ARROW_RIGHT;
        const int32_t baseAcross = (pointsForward ? apexOffset : apexOffset + height) + shift;
        const int32_t apexAcross = (pointsForward ? apexOffset + height : apexOffset) + shift;
        const bool horizontal = direction == CX_ARROW_LEFT || direction == CX_ARROW_RIGHT;
        auto place = [&](int32_t along, int32_t across) {
            return horizontal ? at(x + across, y + along) : at(x + along, y + across);
        };
        const CXPoint outline[5] = {place(along0, baseAcross), place(along1, baseAcross), place(apexB, apexAcross),
                                    place(apexA, apexAcross), place(along0, baseAcross)};
        if (!opaque)
            setDrawingColor(dc, SLOT_FORE, false, false);
        else if (pressed && !boxed && mac)
            setDrawingColor(dc, SLOT_HILITE, false, false);
        else
            dc.setForeground((flags & OF_DISABLED) ? dc.getGray() : dc.getBlack());
        dc.fillPolygon(outline, 5);
        dc.drawLines(outline, 5);
    }
    if (!boxed) return;
    if (mac) {
        draw3dBorder(dc, square, pressed ? SUNKEN : RAISED, 1);
    } else if (pressed) {
        setDrawingColor(dc, SLOT_BORDER, false, false);
        dc.drawRect(CXRect{x, y, uint16_t(size - 1), uint16_t(size - 1)});
    } else {
        draw3dBorder(dc, square, RAISED, borderWidth);
    }
}

// A triangle in the background colour, outlined twice (the second time one
// pixel further in): the sides facing up and left in the bottom colour,
// the others in the top colour; pressed, the two change places.  Without
// 3-D both are the border colour.
void CXControl::drawMotifArrow(CXDC &dc, int16_t x, int16_t y, uint16_t size, uint16_t direction, bool pressed) {
    const int32_t s = size;
    CXPoint apex, first, second;
    switch (direction) {
    case CX_ARROW_UP: apex = at(x + s / 2, y + 1), first = at(x + s - 1, y + s - 2), second = at(x + 1, y + s - 2); break;
    case CX_ARROW_DOWN: apex = at(x + s / 2, y + s - 1), first = at(x + 1, y + 1), second = at(x + s - 1, y + 1); break;
    case CX_ARROW_LEFT: apex = at(x, y + s / 2), first = at(x + s - 2, y + s - 1), second = at(x + s - 2, y + 1); break;
    default: apex = at(x + s - 1, y + s / 2), first = at(x + 1, y + 1), second = at(x + 1, y + s - 1); break;
    }
    const CXPoint triangle[3] = {apex, first, second};
    setDrawingColor(dc, SLOT_BACK, false, false);
    dc.fillPolygon(triangle, 3);
    const bool threeD = (flags & OF_3D) != 0;
    const uint16_t shade = threeD ? (pressed ? SLOT_TOP : SLOT_BOTTOM) : SLOT_BORDER;
    const uint16_t light = threeD ? (pressed ? SLOT_BOTTOM : SLOT_TOP) : SLOT_BORDER;
    const bool twoShaded = direction == CX_ARROW_UP || direction == CX_ARROW_LEFT;
    const int32_t cx = (int32_t(apex.x) + first.x + second.x) / 3, cy = (int32_t(apex.y) + first.y + second.y) / 3;
    for (int32_t inset = 0; inset < 2; ++inset) {
        auto in = [&](CXPoint p) {
            return at(p.x + (cx > p.x ? inset : cx < p.x ? -inset : 0), p.y + (cy > p.y ? inset : cy < p.y ? -inset : 0));
        };
        const CXPoint a = in(apex), b = in(first), c = in(second);
        setDrawingColor(dc, shade, false, false);
        if (twoShaded) {
            const CXPoint sides[3] = {a, b, c};
            dc.drawLines(sides, 3);
            setDrawingColor(dc, light, false, false);
            dc.drawLine(c.x, c.y, a.x, a.y);
        } else {
            dc.drawLine(a.x, a.y, b.x, b.y);
            setDrawingColor(dc, light, false, false);
            const CXPoint sides[3] = {b, c, a};
            dc.drawLines(sides, 3);
        }
    }
}

// --- Shared colours

void CXControl::allocateDefaultColors() {
    if (!screen) return;
    if (const CXColor *system = screen->getSystemColors())
        for (size_t i = 1; i <= 5; ++i) controlColors[i] = system[i - 1];
    for (size_t i = controlColorCount; i-- > 0;) controlColors[i].pixel = screen->allocColor(controlColors[i]);
    if (controlStipple == 0) {
        uint32_t bits[8];
        for (size_t row = 0; row < 8; ++row) bits[row] = row % 2 == 0 ? 0x88888888u : 0x22222222u;
        controlStipple = screen->createStipple(32, 8, bits);
    }
}

void CXControl::freeDefaultColors() {
    if (!screen) return;
    for (CXColor &colour : controlColors) screen->freeColor(colour);
}
