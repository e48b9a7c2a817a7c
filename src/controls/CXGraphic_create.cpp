// The graphic under the pointer: drawing a new graphic out with the graphic
// tool (a box by dragging its corner, a line or curve by dragging, a polygon
// one press per vertex), and the clicks and releases of a finished one.
// Every message sent here runs scripts.
#include "CXGraphic.h"

#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXSelection.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>

namespace {

int16_t clampCoordinate(double value) {
    return int16_t(std::clamp<double>(std::trunc(value), INT16_MIN + 1, INT16_MAX));
}

CXPoint snapped(int16_t x, int16_t y) {
    gridSnap(x);
    gridSnap(y);
    return CXPoint{x, y};
}

}  // namespace

bool CXGraphic::isDrawnByPoints() const {
    const uint8_t style = getStyle();
    return style == GS_POLYGON || style == GS_CURVE || style == GS_LINE;
}

void CXGraphic::beginCreation(int16_t x, int16_t y) {
    points.clear();
    dropReferencePoints();
    dropComputedPoints();
    const CXPoint corner = snapped(x, y);
    rect = CXRect{corner.x, corner.y, 1, 1};
    state |= CS_CREATING | CS_PRESSED;
    // The press is the new graphic's, as for a control made with any other
    // tool; the selection waits for the end, so that no handles show while
    // the shape is drawn.
    const ExecStatus status = sendMessageWithText("mouseDown", "1");
    selectWhenDrawn = !((status == ES_NORMAL && !exitToTop) || getCantSelect());
    if (selectWhenDrawn) exitToTop = false;
    onMouseMove(x, y);
}

// The buffer is bounded by what the device draws in one request, but always
// holds the two points a line starts with.
void CXGraphic::startPointCreation() {
    const uint16_t most = screen ? screen->getMaxPoints() : GRAPHIC_MIN_CREATION_POINTS;
    creationLimit = std::max(most, GRAPHIC_MIN_CREATION_POINTS);
    anchor = snapped(rect.x, rect.y);
    points.clear();
    dropReferencePoints();
    if (getStyle() != GS_CURVE) points.assign(2, anchor);
    points.reserve(creationLimit);
    if (getStyle() == GS_POLYGON && screen) {
        screen->grabPointer(getStackWindow());
        holdsGrab = true;
    }
    state |= GST_DRAGGING;
}

// With Shift held the segment from the anchor turns to the nearest of
// `the slices` directions (paintSlices), keeping its length.
CXPoint CXGraphic::constrainedPoint(int16_t x, int16_t y) const {
    const CXPoint p = snapped(x, y);
    if (!(modifierState & MS_SHIFT) || paintSlices == 0) return p;
    const double dx = double(p.x) - anchor.x, dy = double(p.y) - anchor.y;
    const double step = 2 * M_PI / paintSlices;
    const double theta = std::floor((std::atan2(dy, dx) + step / 2) / step) * step;
    const double r = std::sqrt(dx * dx + dy * dy);
    return CXPoint{clampCoordinate(anchor.x + std::trunc(r * std::cos(theta))),
                   clampCoordinate(anchor.y + std::trunc(r * std::sin(theta)))};
}

void CXGraphic::trackCreation(int16_t x, int16_t y) {
    const CXRect old = rect;
    if (!isDrawnByPoints()) {
        const CXPoint corner = snapped(x, y);
        const int32_t left = std::min(anchor.x, corner.x), top = std::min(anchor.y, corner.y);
        const int32_t width = std::max(1, std::abs(int32_t(corner.x) - anchor.x));
        const int32_t height = std::max(1, std::abs(int32_t(corner.y) - anchor.y));
        rect = CXRect{int16_t(left), int16_t(top), uint16_t(std::min(width, int32_t(UINT16_MAX))),
                      uint16_t(std::min(height, int32_t(UINT16_MAX)))};
        dropComputedPoints();
    } else if (getStyle() == GS_CURVE) {
        if (points.size() < creationLimit) points.push_back(CXPoint{x, y});
    } else if (!points.empty()) {
        points.back() = constrainedPoint(x, y);
    }
    fitRectToPoints();
    redrawRect(rectUnion(old, rect), true);
    sendMessageWithNumbers("mouseMove", x, y);
}

bool CXGraphic::onMouseMove(int16_t x, int16_t y) {
    if (!(isVisible() || showInvisibles)) return false;
    if ((flags & OF_DISABLED) && stackEffectiveTool(getStack()) == T_BROWSE) return false;
    const uint8_t style = getStyle();
    if ((state & (CS_MOVING | CS_SIZING)) && style != GS_RECTANGLE && style != GS_OVAL) dropComputedPoints();
    if (isBeingCreated() && !(state & GST_DRAGGING)) {
        if (isDrawnByPoints()) {
            startPointCreation();
        } else {
            anchor = snapped(rect.x, rect.y);
            state |= GST_DRAGGING;
        }
    }
    if (!(state & GST_DRAGGING)) return CXControl::onMouseMove(x, y);
    lastMouseX = x;
    lastMouseY = y;
    trackCreation(x, y);
    return true;
}

// Drawing out ends: the pointer is let go, the finished shape shows, and
// the pointer tool's release step has the new graphic announce itself.
void CXGraphic::finishCreation() {
    releasePointer();
    state &= ~(GST_DRAGGING | CS_PRESSED);
    if (selectWhenDrawn && selection) selection->selectOnly(this);
    selectWhenDrawn = false;
    redrawRect(rect, true);
    endSelect();
}

bool CXGraphic::onMouseDown(uint16_t button) {
    const bool drawingPolygon = isBeingCreated() && (state & GST_DRAGGING) && getStyle() == GS_POLYGON;
    if (drawingPolygon) {
        if (points.size() >= 2 && points.back() == points.front()) {
            finishCreation();
            return true;
        }
        // The moving point stays where it is; a full buffer ends the polygon.
        if (points.size() >= creationLimit) {
            finishCreation();
            return true;
        }
        anchor = points.back();
        points.push_back(anchor);
        return true;
    }
    if (state & CS_PRESSED) return false;
    if (state & CS_POPUP_MENU) return CXObject::onMouseDown(button);
    if (button != 1) {
        state |= CS_PRESSED;
        sendMessageWithNumber("mouseDown", button);
        return true;
    }
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE:
        state |= CS_PRESSED;
        sendMessageWithText("mouseDown", "1");
        return true;
    case T_GRAPHIC:
    case T_POINTER:
        state |= CS_PRESSED;
        beginSelect();
        return true;
    case T_HELP:
        state |= CS_PRESSED;
        return true;
    default: return false;
    }
}

bool CXGraphic::onMouseUp(uint16_t button) {
    if (isBeingCreated() && (state & GST_DRAGGING) && getStyle() == GS_POLYGON) return true;
    if (!(state & CS_PRESSED)) return false;
    state &= ~(CS_PRESSED | GST_DRAGGING);
    if (state & CS_GRABBED) {
        endGrab(button);
        return true;
    }
    // A handler may have changed the tool meanwhile: the release still ends
    // the drawing out.
    if (isBeingCreated()) {
        finishCreation();
        return true;
    }
    const bool inside = rectContainsPoint(rect, lastMouseX, lastMouseY);
    if (button != 1) {
        sendMessageWithNumber(inside ? "mouseUp" : "mouseRelease", button);
        return true;
    }
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE: sendMessageWithText(inside ? "mouseUp" : "mouseRelease", "1"); break;
    case T_GRAPHIC:
    case T_POINTER: endSelect(); break;
    case T_HELP: sendHelp(); break;
    default: break;
    }
    return true;
}

// A graphic closed while it is drawn out (its card or stack closes) lets go
// of the pointer and keeps the points fixed so far.
void CXGraphic::close() {
    if (openCount <= 1 && isBeingCreated()) {
        if ((state & GST_DRAGGING) && getStyle() == GS_POLYGON && !points.empty()) points.pop_back();
        releasePointer();
        state &= ~(GST_DRAGGING | CS_CREATING | CS_PRESSED);
        fitRectToPoints();
    }
    CXControl::close();
}

bool CXGraphic::onDoubleDown(uint16_t button) { return CXControl::onDoubleDown(button); }

// A double click ends a polygon where the first click of the pair fixed
// its last vertex: the rubber-band point goes.
bool CXGraphic::onDoubleUp(uint16_t button) {
    if (isBeingCreated() && (state & GST_DRAGGING) && getStyle() == GS_POLYGON) {
        if (!points.empty()) points.pop_back();
        fitRectToPoints();
        finishCreation();
        return true;
    }
    return CXControl::onDoubleUp(button);
}
