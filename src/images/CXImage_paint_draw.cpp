// The figures the paint tools draw, rasterised into the memory picture of
// the image being painted: spans, thin and wide lines with dashes, even-odd
// polygons, rectangles, ovals and pies, and tool-shape stamps.  Each costs in
// proportion to the pixels it covers.
#include "CXImage_paint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

struct DPoint {
    double x, y;
};

// Even-odd fill of a closed outline of real points: a pixel is in when its
// centre is.
void fillOutline(CXPaintCanvas &c, const std::vector<DPoint> &pts) {
    // An outline of one or two points has no inside, so nothing is filled.
    if (pts.size() < 3) return;
    double minY = pts[0].y, maxY = pts[0].y;
    for (const DPoint &p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Rows are clipped to the picture before the loop, so a figure reaching far outside costs
    // nothing there. Columns are left to span, which clips them itself.
    const int32_t y0 = std::max<int32_t>(0, int32_t(std::floor(minY)));
    const int32_t y1 = std::min<int32_t>(int32_t(c.pixels.height) - 1, int32_t(std::ceil(maxY)));
    std::vector<double> xs;
    for (int32_t y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const DPoint &a = pts[i];
            const DPoint &b = pts[(i + 1) % pts.size()];
            // Each edge owns its upper end but not its lower one. A vertex lying exactly on the
            // sample row is therefore counted once where the outline passes through it, which
            // keeps the crossings in pairs. Horizontal edges never match, so the division by b.y -
            // a.y cannot be by zero.
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
                xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A centre on the left crossing is in, one on the right crossing is out. Crossings at
            // 2.0 and 5.0 give from = 2 and to = 4, and a neighbour starting at 5.0 begins with
            // pixel 5, so touching figures neither overlap nor leave a gap.
            const int32_t from = int32_t(std::ceil(xs[i] - 0.5));
            const int32_t to = int32_t(std::ceil(xs[i + 1] - 0.5)) - 1;
            if (from <= to) c.span(y, from, to);
        }
    }
}

// A disc of the given diameter centred on the pixel.
void fillDisc(CXPaintCanvas &c, int32_t x, int32_t y, uint16_t diameter) {
    // An even diameter has no middle pixel and reaches one further to the left and up: diameter 4
    // at x = 10 covers 8..11, diameter 5 covers 8..12.
    const int32_t r = diameter / 2;
    paintOval(c, x - r, y - r, x - r + diameter - 1, y - r + diameter - 1, 0, 360, true, 0);
}

void thinSegment(CXPaintCanvas &c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    forEachLinePoint(x1, y1, x2, y2, [&c](int32_t x, int32_t y) { c.plot(x, y); });
}

// A wide segment as the polygon around its centre line: ends project by
// half the width, or are round.
void wideSegment(CXPaintCanvas &c, double x1, double y1, double x2, double y2, const CXPenStyle &pen) {
    const double w = pen.width / 2.0;
    double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A segment of no length has no direction to normalise. Taking it as horizontal avoids
    // dividing by zero and still gives a dot: with projecting ends, width 4 at 10, 10 fills the
    // square of pixels 8..11.
    if (length == 0) {
        dx = 1;
        dy = 0;
    } else {
        dx /= length;
        dy /= length;
    }
    // The centre line runs through the pixel centres.
    x1 += 0.5;
    y1 += 0.5;
    x2 += 0.5;
    y2 += 0.5;
    // Round ends add no length here, because the discs drawn below supply it.
    const double cap = pen.roundEnds ? 0.0 : w;
    const double ax = x1 - dx * cap, ay = y1 - dy * cap, bx = x2 + dx * cap, by = y2 + dy * cap;
    // The normal to the direction, half the width long. Adding and subtracting it at both ends
    // gives the four corners, listed in order around the outline.
    const double nx = -dy * w, ny = dx * w;
    fillOutline(c, {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}});
    if (pen.roundEnds) {
        fillDisc(c, int32_t(std::floor(x1)), int32_t(std::floor(y1)), pen.width);
        fillDisc(c, int32_t(std::floor(x2)), int32_t(std::floor(y2)), pen.width);
    }
}

void solidSegment(CXPaintCanvas &c, double x1, double y1, double x2, double y2, const CXPenStyle &pen) {
    // Dashes arrive with fractional ends, so the thin line rounds them to whole pixels while the
    // wide one keeps the fractions.
    if (pen.width <= 1)
        thinSegment(c, int32_t(std::lround(x1)), int32_t(std::lround(y1)), int32_t(std::lround(x2)),
                    int32_t(std::lround(y2)));
    else
        wideSegment(c, x1, y1, x2, y2, pen);
}

bool insideOval(double dx, double dy, double a, double b) {
    // paintOval also asks this about the hole of a ring. When the ring is as thick as a radius or
    // thicker, the hole's radius is zero or less, nothing counts as inside it, and the outline
    // comes out solid.
    if (a <= 0 || b <= 0) return false;
    return (dx * dx) / (a * a) + (dy * dy) / (b * b) <= 1.0;
}

// Whether the direction lies within the pie from start over arc degrees.
bool insideArc(double dx, double dy, double a, double b, int32_t start, int32_t arc) {
    if (arc >= 360 || arc <= -360) return true;
    // dy is negated because rows grow downwards while angles run counter-clockwise. Dividing by
    // the radii measures the angle as on a circle stretched to the oval, so 45 degrees points at
    // the corner of the bounding box whatever its proportions.
    double angle = std::atan2(-dy / b, dx / a) * 180.0 / PI;
    // A clockwise arc is turned into the same arc run the other way: start 90 with arc -90 becomes
    // start 0 with arc 90.
    if (arc < 0) {
        start += arc;
        arc = -arc;
    }
    // fmod keeps the sign of its argument, so negative results are lifted by a full turn, here and
    // for rel. With start 270, a direction of -45 gives -315, then 45, which is in for any arc of
    // 45 or more.
    double from = std::fmod(double(start), 360.0);
    if (from < 0) from += 360.0;
    double rel = std::fmod(angle - from, 360.0);
    if (rel < 0) rel += 360.0;
    return rel <= arc;
}

}  // namespace

void CXPaintCanvas::span(int32_t y, int32_t x0, int32_t x1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y < 0 || y >= pixels.height) return;
    x0 = std::max<int32_t>(x0, 0);
    x1 = std::min<int32_t>(x1, int32_t(pixels.width) - 1);
    // A span wholly off the side ends up reversed by the clipping. It must leave before the box is
    // widened, or touched() would report pixels that were not painted.
    if (x0 > x1) return;
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    uint32_t *row = &pixels.pixels[size_t(y) * pixels.width];
    uint8_t *bits = mask.row(uint32_t(y));
    for (int32_t x = x0; x <= x1; ++x) {
        // The mask keeps its leftmost pixel in the high bit: x = 10 is bit 0x20 of byte 1.
        const uint8_t bit = uint8_t(0x80u >> (x % 8));
        if (ink.erase) {
            bits[x / 8] &= uint8_t(~bit);
            row[x] = 0;
            continue;
        }
        bits[x / 8] |= bit;
        // The tile is indexed by picture position, not by the figure's own, so separate strokes
        // join without a seam: with a tile 8 wide, x = 19 takes column 3. A tile without size
        // falls back to the plain pixel, which also avoids a remainder by zero.
        if (ink.tile && ink.tile->width && ink.tile->height)
            row[x] = ink.tile->at(uint32_t(x) % ink.tile->width, uint32_t(y) % ink.tile->height);
        else
            row[x] = ink.pixel;
    }
}

CXRect CXPaintCanvas::touchedRect() const {
    // The reset box holds the extreme integers, whose difference would overflow, so it is answered
    // first. Otherwise the bounds are inclusive: left 3 and right 7 make a width of 5.
    if (!touched()) return CXRect{0, 0, 0, 0};
    return CXRect{int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1)};
}

void paintLine(CXPaintCanvas &c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CXPenStyle &pen) {
    if (!pen.dashes || pen.dashes->empty()) {
        solidSegment(c, x1, y1, x2, y2, pen);
        return;
    }
    // Dashes measured along the line: on, off, on, ... from its start.
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        solidSegment(c, x1, y1, x2, y2, pen);
        return;
    }
    const std::vector<uint8_t> &dashes = *pen.dashes;
    double at = 0;
    for (size_t i = 0; at < length; ++i) {
        // A zero entry counts as one pixel, so at advances on every pass and the loop ends. On and
        // off follow i rather than the index in the list, so a list of odd length swaps roles on
        // each repeat: a single 3 means 3 on, 3 off.
        const double dash = std::max<double>(1, dashes[i % dashes.size()]);
        const double end = std::min(length, at + dash);
        if (i % 2 == 0) {
            // The thin line's dash covers dash pixels: its last one is end - 1.
            const double last = pen.width <= 1 ? std::max(at, end - 1) : end;
            // With dashes 4, 2 on a long horizontal thin line, the first dash paints pixels 0..3
            // and the next starts at 6 and paints 6..9.
            solidSegment(c, x1 + dx * at / length, y1 + dy * at / length, x1 + dx * last / length,
                         y1 + dy * last / length, pen);
        }
        at = end;
    }
}

void paintPolyline(CXPaintCanvas &c, const std::vector<CXPoint> &points, const CXPenStyle &pen) {
    // A lone point is drawn as a dot and an empty list draws nothing. The line is not closed here,
    // and as each segment is a paintLine of its own, the dashes start afresh at every vertex.
    if (points.size() == 1) paintLine(c, points[0].x, points[0].y, points[0].x, points[0].y, pen);
    for (size_t i = 1; i < points.size(); ++i)
        paintLine(c, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, pen);
}

void fillPolygon(CXPaintCanvas &c, const std::vector<CXPoint> &points) {
    std::vector<DPoint> pts;
    pts.reserve(points.size());
    // No half pixel is added, so the points name pixel corners: a square from 2 to 5 fills pixels
    // 2..4, whereas fillRectArea with the same numbers fills 2..5.
    for (const CXPoint &p : points) pts.push_back({double(p.x), double(p.y)});
    fillOutline(c, pts);
}

void fillRectArea(CXPaintCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Only the rows need ordering here, since span takes its ends in either order.
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max<int32_t>(y0, 0);
    y1 = std::min<int32_t>(y1, int32_t(c.pixels.height) - 1);
    for (int32_t y = y0; y <= y1; ++y) c.span(y, x0, x1);
}

void paintRectOutline(CXPaintCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CXPenStyle &pen) {
    paintLine(c, x0, y0, x1, y0, pen);
    paintLine(c, x1, y0, x1, y1, pen);
    paintLine(c, x1, y1, x0, y1, pen);
    paintLine(c, x0, y1, x0, y0, pen);
}

void paintOval(CXPaintCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t start, int32_t arc,
               bool fill, uint16_t width) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The corner pixels are included, so corners 2 and 5 give a radius of 2 and a centre at 4.0,
    // the boundary between pixels 3 and 4.
    const double a = (x1 - x0 + 1) / 2.0, b = (y1 - y0 + 1) / 2.0;
    const double cx = x0 + a, cy = y0 + b;
    const double ring = std::max<double>(1, width);
    const int32_t top = std::max<int32_t>(y0, 0), bottom = std::min<int32_t>(y1, int32_t(c.pixels.height) - 1);
    const int32_t left = std::max<int32_t>(x0, 0), right = std::min<int32_t>(x1, int32_t(c.pixels.width) - 1);
    const bool whole = arc >= 360 || arc <= -360;
    for (int32_t y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - cy;
        if (whole && fill) {
            // A full filled oval is one span per row.
            if (std::fabs(dy) > b) continue;
            // Half the chord at this row's centre. For corners 2..5 both ways, the top row has dy
            // = -1.5 and half about 1.32, which fills pixels 3 and 4.
            const double half = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
            const int32_t from = int32_t(std::ceil(cx - half - 0.5));
            const int32_t to = int32_t(std::ceil(cx + half - 0.5)) - 1;
            if (from <= to) c.span(y, from, to);
            continue;
        }
        for (int32_t x = left; x <= right; ++x) {
            const double dx = x + 0.5 - cx;
            if (!insideOval(dx, dy, a, b)) continue;
            // The ring lies inside the oval's edge, so a thicker outline grows inwards and stays
            // within the given corners. An outlined arc is the curved part alone, with no lines to
            // the centre.
            if (!fill && insideOval(dx, dy, a - ring, b - ring)) continue;
            if (!insideArc(dx, dy, a, b, start, arc)) continue;
            c.plot(x, y);
        }
    }
}

void stampShape(CXPaintCanvas &c, const CXToolShape &shape, int32_t x, int32_t y) {
    // Hot spots count from 1: hotX = 3 stamped at x = 20 puts the shape's first column at 18.
    const int32_t left = x - (shape.hotX - 1), top = y - (shape.hotY - 1);
    for (uint32_t row = 0; row < shape.bits.height; ++row) {
        const int32_t py = top + int32_t(row);
        if (py < 0 || py >= c.pixels.height) continue;
        // Runs of set bits become spans.
        uint32_t col = 0;
        while (col < shape.bits.width) {
            if (!shape.bits.get(col, row)) {
                ++col;
                continue;
            }
            const uint32_t from = col;
            while (col < shape.bits.width && shape.bits.get(col, row)) ++col;
            // col has stopped one past the run, while span wants the last pixel itself.
            c.span(py, left + int32_t(from), left + int32_t(col) - 1);
        }
    }
}
