// The graphic's life: construction, copies, and how its points follow the
// rect when the graphic is moved, resized or flipped.
#include "CXGraphic.h"

#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXUIDC.h"

#include <algorithm>
#include <utility>

namespace {

// A coordinate computed from a point, kept off the separator value.
int16_t pointCoordinate(int64_t value) {
    return int16_t(std::clamp<int64_t>(value, INT16_MIN + 1, INT16_MAX));
}

// One coordinate of a reference point laid into a box: scaled from the
// reference length to the box's, then moved to the box's origin.
int16_t scaleCoordinate(int16_t reference, uint16_t from, uint16_t to, int16_t origin) {
    int64_t v = reference;
    if (from != 0) v = v * to / from;
    return pointCoordinate(v + origin);
}

}  // namespace

CXGraphic::CXGraphic() {
    flags |= GRF_ROUND_ENDS | OF_ALIGN_CENTER;
    flags &= ~(OF_SHOW_BORDER | GRF_FILLED | OF_TRAVERSAL);
}

CXGraphic::CXGraphic(const CXGraphic &other)
    : CXControl(other),
      lineSize(other.lineSize),
      angle(other.angle),
      startAngle(other.startAngle),
      arcAngle(other.arcAngle),
      roundRadius(other.roundRadius),
      arrowSize(other.arrowSize),
      polySides(other.polySides),
      markerLineSize(other.markerLineSize),
      dashes(other.dashes),
      points(other.points),
      markerPoints(other.markerPoints),
      label(other.label) {
    // A copy is never in the middle of being drawn out.
    state &= ~(CS_CREATING | GST_DRAGGING | CS_PRESSED);
}

CXGraphic::~CXGraphic() { releasePointer(); }

CXControl *CXGraphic::clone(bool attachIt, uint16_t placement) {
    CXGraphic *copy = new CXGraphic(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

bool CXGraphic::setPoints(std::vector<CXPoint> list) {
    if (list.size() > GRAPHIC_LIST_LIMIT) return false;
    points = std::move(list);
    dropReferencePoints();
    return true;
}

void CXGraphic::ensureReferencePoints() {
    if (!referencePoints.empty() || points.empty()) return;
    referenceBox = innerRect(rect);
    referencePoints = points;
    pointsOffset(referencePoints.data(), uint32_t(referencePoints.size()), -int32_t(referenceBox.x),
                 -int32_t(referenceBox.y));
}

void CXGraphic::layFromReference(const CXRect &box) {
    const size_t n = std::min(points.size(), referencePoints.size());
    for (size_t i = 0; i < n; ++i) {
        const CXPoint &r = referencePoints[i];
        if (isSeparator(r)) {
            points[i] = r;
            continue;
        }
        points[i].x = scaleCoordinate(r.x, referenceBox.width, box.width, box.x);
        points[i].y = scaleCoordinate(r.y, referenceBox.height, box.height, box.y);
    }
}

void CXGraphic::setRect(const CXRect &newRect) {
    if (!points.empty()) {
        if (newRect.width == rect.width && newRect.height == rect.height) {
            pointsOffset(points.data(), uint32_t(points.size()), int32_t(newRect.x) - rect.x,
                         int32_t(newRect.y) - rect.y);
        } else {
            ensureReferencePoints();
            layFromReference(innerRect(newRect));
        }
    }
    rect = newRect;
    dropComputedPoints();
}

// A flip without a reference cache makes one first, so that a flip is never
// lost; the shape is laid into the box again at once.
void CXGraphic::flipHorizontal() {
    ensureReferencePoints();
    for (CXPoint &p : referencePoints)
        if (!isSeparator(p)) p.x = pointCoordinate(int64_t(referenceBox.width) - p.x);
    layFromReference(innerRect(rect));
    dropComputedPoints();
}

void CXGraphic::flipVertical() {
    ensureReferencePoints();
    for (CXPoint &p : referencePoints)
        if (!isSeparator(p)) p.y = pointCoordinate(int64_t(referenceBox.height) - p.y);
    layFromReference(innerRect(rect));
    dropComputedPoints();
}

void CXGraphic::releasePointer() {
    if (!holdsGrab) return;
    holdsGrab = false;
    if (screen) screen->ungrabPointer();
}
