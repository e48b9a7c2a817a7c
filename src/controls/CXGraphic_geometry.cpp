// The graphic's geometry: the control rect around the points, the box
// inside the rect, the arrowhead length and the regular polygon's vertices.
#include "CXGraphic.h"

#include "CXGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts between the box around the points and the control's rect, and derives the vertices of a
// regular polygon. outerRect adds the room that line, arrowheads and markers need, and innerRect
// takes it off; both use lineGrowth and applyMarkerExtent, so a change there reaches both
// directions. fitRectToPoints has to follow a change of points, line, arrows or markers, or the
// rect no longer encloses the drawing. Sums are made in 64 bits and narrowed once at the end.
constexpr int32_t MIN_POLYGON_SIZE = 8;

// A rect from wide values, kept inside the 16-bit ranges.
CXRect wideRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    return CXRect{int16_t(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX)),
                  int16_t(std::clamp<int64_t>(y, INT16_MIN, INT16_MAX)),
                  uint16_t(std::clamp<int64_t>(width, 0, UINT16_MAX)),
                  uint16_t(std::clamp<int64_t>(height, 0, UINT16_MAX))};
}

// A rect as wide values, so that growing and shrinking cannot wrap.
struct WideRect {
    int64_t x, y, width, height;
    explicit WideRect(const CXRect &r) : x(r.x), y(r.y), width(r.width), height(r.height) {}
    // A negative n shrinks, and the size may then pass below zero: width 4 after grow(-3) is -2.
    // innerRect raises such sizes before narrowing.
    void grow(int64_t n) {
        x -= n;
        y -= n;
        width += 2 * n;
        height += 2 * n;
    }
    CXRect narrow() const { return wideRect(x, y, width, height); }
};

bool isPointStyle(uint8_t style) { return style == GS_POLYGON || style == GS_CURVE || style == GS_LINE; }

}  // namespace

uint16_t CXGraphic::getArrowLength() const {
    // The product is formed before the shift. Arrow size 3 gives (11 >> 3) + 5 = 6 for line size 1
    // and (44 >> 3) + 5 = 10 for line size 4.
    const int64_t length = ((int64_t(arrowSize) + 8) * lineSize >> 3) + 2 + arrowSize;
    return uint16_t(std::min<int64_t>(length, INT16_MAX));
}

void CXGraphic::pointsBounds(const CXPoint *list, size_t count, int32_t &left, int32_t &top, int32_t &right,
                             int32_t &bottom) {
    // The bounds start inside out, so a list with no real points returns right < left.
    // fitRectToPoints checks for this, and applyMarkerExtent then finds no side to move.
    left = top = INT16_MAX;
    right = bottom = INT16_MIN;
    for (size_t i = 0; i < count; ++i) {
        const CXPoint &p = list[i];
        if (isSeparator(p)) continue;
        left = std::min<int32_t>(left, p.x);
        top = std::min<int32_t>(top, p.y);
        right = std::max<int32_t>(right, p.x);
        bottom = std::max<int32_t>(bottom, p.y);
    }
}

// How far the line (and the arrowheads) reach outside the box of points.
int64_t CXGraphic::lineGrowth() const {
    if (lineSize == 0) return 0;
    const uint8_t style = getStyle();
    // Straight boxes and ovals need half the line and a pixel; the other styles get more, as their
    // corners can reach further. Line size 4 gives 3 here and 4 below.
    if (style == GS_RECTANGLE || style == GS_ROUND_RECT || style == GS_OVAL || style > GS_LINE)
        return lineSize / 2 + 1;
    int64_t n = int64_t((lineSize / 2) * 1.5 + 1);
    // The arrowhead's room is added on all four sides, whichever way it points: arrow size 3 with
    // line size 1 adds 3 + 6 - 2 = 7.
    if (flags & (GRF_START_ARROW | GRF_END_ARROW)) n += getArrowLength() / 2 + 2 * int64_t(arrowSize) - 2;
    return n;
}

namespace {

// Moves the edges out (sign 1) or back in (sign -1) by how far the marker
// outline reaches left of, right of, above and below its vertex.
void applyMarkerExtent(WideRect &r, const std::vector<CXPoint> &markers, int64_t sign) {
    int32_t left, top, right, bottom;
    CXGraphic::pointsBounds(markers.data(), markers.size(), left, top, right, bottom);
    // left is negative here, so with sign 1 the edge moves left and the width grows: a marker from
    // -4 to 4 turns a width of 10 into 18. A side on which the marker stays within its vertex is
    // not moved.
    if (left < 0) {
        r.x += sign * left;
        r.width -= sign * left;
    }
    if (right > 0) r.width += sign * right;
    if (top < 0) {
        r.y += sign * top;
        r.height -= sign * top;
    }
    if (bottom > 0) r.height += sign * bottom;
}

}  // namespace

CXRect CXGraphic::outerRect(const CXRect &box) const {
    if (flags & GRF_DONT_RESIZE) return box;
    WideRect r(box);
    r.grow(lineGrowth());
    if (getStyle() != GS_POLYGON) return r.narrow();
    if (flags & GRF_MARKER_DRAWN) {
        applyMarkerExtent(r, markerPoints, 1);
        r.grow(markerLineSize / 2 + 1);
        return r.narrow();
    }
    // A flat or tiny polygon is widened evenly about its middle: width 2 moves x left by 3 and
    // becomes 8.
    if (r.width < MIN_POLYGON_SIZE) {
        r.x -= (MIN_POLYGON_SIZE - r.width) / 2;
        r.width = MIN_POLYGON_SIZE;
    }
    if (r.height < MIN_POLYGON_SIZE) {
        r.y -= (MIN_POLYGON_SIZE - r.height) / 2;
        r.height = MIN_POLYGON_SIZE;
    }
    return r.narrow();
}

// The inverse of outerRect, step by step in reverse; sizes never go below
// 0 (1 for a polygon with markers).
CXRect CXGraphic::innerRect(const CXRect &area) const {
    if (flags & GRF_DONT_RESIZE) return area;
    WideRect r(area);
    const bool markers = getStyle() == GS_POLYGON && (flags & GRF_MARKER_DRAWN);
    if (markers) {
        r.grow(-(markerLineSize / 2 + 1));
        applyMarkerExtent(r, markerPoints, -1);
    }
    r.grow(-lineGrowth());
    const int64_t least = markers ? 1 : 0;
    r.width = std::max(r.width, least);
    r.height = std::max(r.height, least);
    return r.narrow();
}

void CXGraphic::fitRectToPoints() {
    if ((flags & GRF_DONT_RESIZE) || !isPointStyle(getStyle())) return;
    int32_t left, top, right, bottom;
    pointsBounds(points.data(), points.size(), left, top, right, bottom);
    // Without real points the rect stays as it was. Equal edges pass, since a vertical or
    // horizontal line has a box of width or height 0.
    if (right < left || bottom < top) return;
    rect = outerRect(wideRect(left, top, int64_t(right) - left, int64_t(bottom) - top));
}

void CXGraphic::closePolygon(std::vector<CXPoint> &list) {
    // A list already closed is not closed twice, and a full one is left open instead of growing
    // past the limit.
    if (list.empty() || list.size() >= GRAPHIC_LIST_LIMIT) return;
    if (list.back() == list.front()) return;
    list.push_back(list.front());
}

CXRect CXGraphic::drawingBox() const {
    CXRect box = rect;
    // Both insets start from rect, so a border replaces the focus border's inset. Half the line
    // comes off after that, because the stroke is centred on the box's edge.
    if (lookAndFeel == LF_MOTIF && (flags & OF_TRAVERSAL)) box = rectInset(rect, focusBorderWidth);
    if (flags & OF_SHOW_BORDER) box = rectInset(rect, int16_t(borderWidth));
    return rectInset(box, int16_t(lineSize / 2));
}

const std::vector<CXPoint> &CXGraphic::regularVertices() {
    const CXRect box = drawingBox();
    // The cache is checked against the box only. Whoever changes the angle or the number of sides
    // must call dropComputedPoints, or the old vertices stay.
    if (!computedPoints.empty() && computedBox == box) return computedPoints;
    computedBox = box;
    const uint16_t n = std::clamp<uint16_t>(polySides, 3, GRAPHIC_MAX_SIDES);
    const int32_t cx = int32_t(box.x) + box.width / 2, cy = int32_t(box.y) + box.height / 2;
    const double rx = box.width / 2 - 1, ry = box.height / 2 - 1;
    // Vertex 0 lies to the right at angle 0 and the rest follow clockwise, as y grows downward.
    // Four sides in a box of 100 by 100 at (0,0) give (99,50), (50,99), (1,50) and (50,1).
    const double start = angle * 2 * M_PI / 360, step = 2 * M_PI / n;
    computedPoints.resize(size_t(n) + 1);
    for (uint16_t i = 0; i < n; ++i) {
        const double a = start + i * step;
        computedPoints[i] = CXPoint{int16_t(std::clamp<int64_t>(cx + int64_t(rx * std::cos(a)), INT16_MIN + 1, INT16_MAX)),
                                    int16_t(std::clamp<int64_t>(cy + int64_t(ry * std::sin(a)), INT16_MIN + 1, INT16_MAX))};
    }
    // The first vertex is repeated so that the outline, drawn as an open polyline, closes.
    computedPoints[n] = computedPoints[0];
    return computedPoints;
}
