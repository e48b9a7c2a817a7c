// Drawing a graphic through the drawing device (the screen and the printer
// share it): fill, outline, arrowheads, markers, label and border, and the
// hit test that follows what is drawn.
#include "CXGraphic.h"

#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXTextConv.h"
#include "CXTextStyle.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Paints the graphic in layers, back to front, and decides whether a probe touches what was
// painted. draw settles the drawing box and passes it on to the fill, the outline and the label,
// with the markers laid over the outline and the border last. Fill, outline, markers and label
// each set their own colour on the shared device, so none may count on what the one before left.
// The hit test starts at intersects, which sends small probes to a test per style built on the
// same box, points and line width.
constexpr uint16_t SLOT_FORE = 0, SLOT_BACK = 1, SLOT_HILITE = 2, SLOT_BORDER = 3, SLOT_BOTTOM = 5;
constexpr uint16_t LINE_SOLID = 0, LINE_ON_OFF_DASH = 1;
constexpr uint16_t CAP_BUTT = 1, CAP_ROUND = 2, CAP_PROJECTING = 3;
constexpr uint16_t JOIN_MITER = 0, JOIN_ROUND = 1, JOIN_BEVEL = 2;
constexpr uint16_t RAISED_BEVEL = 0;
constexpr int16_t FOCUS_MARGIN = 3;
// A selection or marquee probe at most this wide tests the shape itself.
constexpr uint16_t PRECISE_PROBE = 2;
const uint8_t focusDashes[] = {1, 1};
// Markers cost points x marker points; a file may hold 65535 of each, which
// would draw for minutes.  Beyond this much work they are left out.
constexpr uint64_t MARKER_WORK_LIMIT = uint64_t(1) << 22;

// Truncates toward zero before clamping: -2.9 gives -2 and 40000.7 gives 32767. Clamping comes
// before the cast, as a double outside the 16-bit range has no defined conversion.
int16_t coordinate(double value) {
    return int16_t(std::clamp<double>(std::trunc(value), INT16_MIN + 1, INT16_MAX));
}

int16_t coordinate(int64_t value) { return int16_t(std::clamp<int64_t>(value, INT16_MIN + 1, INT16_MAX)); }

// Calls f(first, count) for each run between separators.
template <class F> void forEachRun(const CXPoint *list, size_t count, F f) {
    // The loop runs one step past the end, so the last run is handed over without needing a
    // separator after it. A, B, separator, C gives the runs (A, B) and (C); separators in a row
    // give nothing. The length is passed on in 16 bits, so a run may hold at most 65535 points.
    size_t start = 0;
    for (size_t i = 0; i <= count; ++i) {
        if (i < count && !isSeparator(list[i])) continue;
        if (i > start) f(list + start, uint16_t(i - start));
        start = i + 1;
    }
}

// Only lengths X and PostScript accept make a dash pattern; a list read
// from a file with others draws solid.
bool usableDashes(const std::vector<int8_t> &dashes) {
    if (dashes.empty() || dashes.size() > GRAPHIC_LIST_LIMIT) return false;
    return std::all_of(dashes.begin(), dashes.end(), [](int8_t d) { return d > 0; });
}

bool hasArea(const CXRect &r) { return r.width != 0 && r.height != 0; }

}  // namespace

// Runs stay open unless their first point is repeated at the end, which closePolygon sees to. A
// run of a single point draws nothing.
void CXGraphic::drawPolylines(CXDC &dc, const CXPoint *list, size_t count) {
    forEachRun(list, count, [&](const CXPoint *run, uint16_t n) {
        if (n >= 2) dc.drawLines(run, n);
    });
}

void CXGraphic::fillPolygons(CXDC &dc, const CXPoint *list, size_t count) {
    forEachRun(list, count, [&](const CXPoint *run, uint16_t n) {
        if (n >= 3) dc.fillPolygon(run, n);
    });
}

// The tip lies one arrow length beyond `to`, the two back corners the same length away at 135
// degrees on either side. From (0,0) to (10,0) with length 6 the corners are (16,0), (6,4) and
// (6,-4). Equal points give no direction, so no head is drawn. It is filled in the colour already
// set, here the outline's.
void CXGraphic::drawArrowhead(CXDC &dc, const CXPoint &from, const CXPoint &to) {
    if (arrowSize == 0 || from == to) return;
    const double length = getArrowLength();
    const double theta = std::atan2(double(to.y) - from.y, double(to.x) - from.x);
    const double side = 3 * M_PI / 4;
    const CXPoint head[3] = {
        {coordinate(to.x + std::trunc(length * std::cos(theta))), coordinate(to.y + std::trunc(length * std::sin(theta)))},
        {coordinate(to.x + std::trunc(length * std::cos(theta + side))),
         coordinate(to.y + std::trunc(length * std::sin(theta + side)))},
        {coordinate(to.x + std::trunc(length * std::cos(theta - side))),
         coordinate(to.y + std::trunc(length * std::sin(theta - side)))},
    };
    dc.fillPolygon(head, 3);
}

void CXGraphic::draw(CXDC &dc, const CXRect &) {
    // The ink is a state of the screen, not of this graphic, so it is set only when it differs
    // from plain copying and put back at the end; an early return in between would leave it on for
    // whatever is drawn next.
    const bool inked = screen && ink != CX_INK_SRC_COPY;
    if (inked) screen->setFunction(ink);
    if (lookAndFeel == LF_MOTIF && (flags & OF_TRAVERSAL) && (state & CS_KEY_FOCUS))
        drawFocusBorder(dc, rect, uint16_t(focusBorderWidth));
    const CXRect box = drawingBox();
    // Called for its effect alone: fillShape and outlineShape read computedPoints directly and
    // would find an empty or outdated list after a change of size, angle or sides.
    if (getStyle() == GS_REGULAR) regularVertices();
    // The fill goes first so that the outline covers its edge.
    if (flags & GRF_FILLED) fillShape(dc, box);
    // A line size of 0 leaves out the arrowheads too, as they are drawn with the outline.
    if (lineSize > 0) outlineShape(dc, box);
    drawMarkers(dc);
    if ((flags & GRF_SHOW_NAME) && !getLabel().empty()) drawLabel(dc, box);
    // Takes back the width, dashes and caps the outline or markers left, before the border is
    // drawn.
    dc.setLineAttributes(0, LINE_SOLID, CAP_BUTT, JOIN_BEVEL);
    if (flags & OF_SHOW_BORDER) {
        if (flags & OF_3D) draw3dBorder(dc, rect, RAISED_BEVEL, borderWidth);
        else drawBorder(dc, rect, borderWidth);
    }
    if (inked) screen->setFunction(CX_INK_SRC_COPY);
}

// A line has no case here, so its filled flag paints nothing. A negative radius, which the
// property accepts, counts as 0.
void CXGraphic::fillShape(CXDC &dc, const CXRect &box) {
    setDrawingColor(dc, SLOT_BACK, false, false);
    switch (getStyle()) {
    case GS_RECTANGLE: dc.fillRect(box); break;
    case GS_ROUND_RECT: dc.fillRoundRect(box, uint16_t(std::max<int16_t>(roundRadius, 0))); break;
    case GS_OVAL: dc.fillArc(box, int16_t(startAngle), int16_t(arcAngle)); break;
    case GS_REGULAR: dc.fillPolygon(computedPoints.data(), uint16_t(computedPoints.size())); break;
    case GS_POLYGON:
    case GS_CURVE: fillPolygons(dc, points.data(), points.size()); break;
    default: break;
    }
}

void CXGraphic::outlineShape(CXDC &dc, const CXRect &box) {
    setDrawingColor(dc, SLOT_FORE, false, false);
    uint16_t lineStyle = LINE_SOLID;
    if ((flags & GRF_DASHES) && usableDashes(dashes)) {
        // The cast from signed to unsigned bytes keeps the values, since usableDashes has let only
        // positive ones through.
        dc.setDashes(0, reinterpret_cast<const uint8_t *>(dashes.data()), uint16_t(dashes.size()));
        lineStyle = LINE_ON_OFF_DASH;
    }
    switch (getStyle()) {
    case GS_RECTANGLE:
        dc.setLineAttributes(lineSize, lineStyle, CAP_BUTT, JOIN_MITER);
        dc.drawRect(box);
        break;
    case GS_ROUND_RECT:
        dc.setLineAttributes(lineSize, lineStyle, CAP_BUTT, JOIN_BEVEL);
        dc.drawRoundRect(box, uint16_t(std::max<int16_t>(roundRadius, 0)));
        break;
    case GS_OVAL: {
        dc.setLineAttributes(lineSize, lineStyle, CAP_ROUND, JOIN_ROUND);
        dc.drawArc(box, int16_t(startAngle), int16_t(arcAngle));
        // An unfilled arc stays open, and a full circle has no slice to close.
        if (!(flags & GRF_FILLED) || arcAngle == 360) break;
        // The two radii close the pie slice.
        const int32_t cx = int32_t(box.x) + box.width / 2, cy = int32_t(box.y) + box.height / 2;
        // Angles run counterclockwise from the right while y grows downward, hence the subtraction
        // for y. In a box of 100 by 60 at (0,0), start 0 and arc 90 draw radii from (50,30) to
        // (100,30) and to (50,0).
        for (double a : {double(startAngle), double(startAngle) + arcAngle}) {
            const double r = a * M_PI / 180;
            dc.drawLine(int16_t(cx), int16_t(cy), coordinate(cx + std::trunc(std::cos(r) * box.width * 0.5)),
                        coordinate(cy - std::trunc(box.height * std::sin(r) * 0.5)));
        }
        break;
    }
    case GS_REGULAR:
        dc.setLineAttributes(lineSize, lineStyle, CAP_BUTT, JOIN_ROUND);
        dc.drawLines(computedPoints.data(), uint16_t(computedPoints.size()));
        break;
    case GS_POLYGON:
    case GS_CURVE:
    case GS_LINE: {
        const bool arrows = (flags & (GRF_START_ARROW | GRF_END_ARROW)) != 0;
        // A projecting cap runs half the line width past the end point, which would show around an
        // arrowhead; with arrows the line therefore stops flat at the point.
        const uint16_t cap = (flags & GRF_ROUND_ENDS) ? CAP_ROUND : arrows ? CAP_BUTT : CAP_PROJECTING;
        dc.setLineAttributes(lineSize, lineStyle, cap, JOIN_BEVEL);
        drawPolylines(dc, points.data(), points.size());
        const size_t n = points.size();
        // Guards points[1] and points[n - 2] below. Arrowheads go on the first and last point of
        // the whole list, not on each run.
        if (n < 2) break;
        if (flags & GRF_START_ARROW) drawArrowhead(dc, points[1], points[0]);
        if (flags & GRF_END_ARROW) drawArrowhead(dc, points[n - 2], points[n - 1]);
        break;
    }
    default: break;
    }
}

// The marker outline is moved from vertex to vertex in a copy, so the
// stored offsets are never disturbed.
void CXGraphic::drawMarkers(CXDC &dc) {
    if (getStyle() != GS_POLYGON || !(flags & GRF_MARKER_DRAWN) || points.empty() || markerPoints.empty() ||
        markerLineSize == 0)
        return;
    // The markers are left out altogether, not cut short: 65535 vertices with 64 marker points are
    // still drawn, with 65 they are not.
    if (uint64_t(points.size()) * markerPoints.size() > MARKER_WORK_LIMIT) return;
    dc.setLineAttributes(markerLineSize, LINE_SOLID, CAP_ROUND, JOIN_ROUND);
    std::vector<CXPoint> marker(markerPoints.size());
    for (const CXPoint &vertex : points) {
        if (isSeparator(vertex)) continue;
        for (size_t i = 0; i < marker.size(); ++i) {
            const CXPoint &m = markerPoints[i];
            // A separator is copied unmoved; shifted by the vertex it would become an ordinary
            // point and join two runs.
            marker[i] = isSeparator(m) ? m
                                       : CXPoint{coordinate(int64_t(vertex.x) + m.x), coordinate(int64_t(vertex.y) + m.y)};
        }
        // The interior goes under its outline. The two use different colours, so both are set
        // again for each vertex.
        if (flags & GRF_MARKER_FILLED) {
            setDrawingColor(dc, SLOT_BORDER, false, false);
            fillPolygons(dc, marker.data(), marker.size());
        }
        setDrawingColor(dc, SLOT_HILITE, false, false);
        drawPolylines(dc, marker.data(), marker.size());
    }
}

// y is the baseline: the underline runs one pixel below it, the strikeout half the ascent above
// it. The width is measured only when one of them is drawn.
void CXGraphic::drawLabelLine(CXDC &dc, int16_t x, int16_t y, CXTextSpan line, CXFont *font, uint16_t style,
                              int16_t ascent) {
    dc.drawText(x, y, line.text, line.length, font, false);
    if (!(style & (TS_UNDERLINE | TS_STRIKEOUT))) return;
    const int32_t width = dc.textWidth(font, line.text, line.length);
    const int16_t end = coordinate(int64_t(x) + width);
    if (style & TS_UNDERLINE) dc.drawLine(x, coordinate(int64_t(y) + 1), end, coordinate(int64_t(y) + 1));
    if (style & TS_STRIKEOUT) dc.drawLine(x, coordinate(int64_t(y) - ascent / 2), end, coordinate(int64_t(y) - ascent / 2));
}

void CXGraphic::drawLabel(CXDC &dc, const CXRect &box) {
    const std::string &text = getLabel();
    std::vector<CXTextSpan> lines;
    textSplitLines(CXTextSpan(text.data(), uint32_t(text.size())), lines);
    if (lines.empty()) return;
    std::string fontName;
    uint16_t size = 0, style = 0;
    effectiveFont(fontName, size, style);
    CXFont *font = dispatcher ? dispatcher->getFont(CXTextSpan(fontName), size, style, false) : nullptr;
    setDrawingColor(dc, SLOT_FORE, false, false);
    dc.setFont(CXTextSpan(fontName), size, style, font);
    int16_t ascent = 0, descent = 0;
    getFontMetrics(ascent, descent);
    // Without a set text height a line takes four thirds of the font size, so size 12 gives 16.
    const int64_t height = textHeight ? textHeight : int64_t(size) * 4 / 3;
    // A single line is centred by its ascent alone, several by their full line heights. With a box
    // height of 100 at y 0, no margins and ascent 10, one line has its baseline at 50 + 10 - 5 =
    // 55; three lines of 16 start at 50 + 10 - 24 = 36 and fill 26 to 74.
    const int64_t block = lines.size() == 1 ? ascent : int64_t(lines.size()) * height;
    int64_t baseline = topMargin + int64_t(box.y) + (int64_t(box.height) - topMargin - bottomMargin) / 2 + ascent - block / 2;
    const int64_t centre = leftMargin + int64_t(box.x) + (int64_t(box.width) - leftMargin - rightMargin) / 2;
    const bool embossed = lookAndFeel != LF_MOTIF && (flags & OF_DISABLED);
    // Where the first line starts and how wide it is, for the focus outline.
    int64_t firstX = 0, firstWidth = 0;
    for (const CXTextSpan &line : lines) {
        const int64_t width = dc.textWidth(font, line.text, line.length);
        int64_t x = leftMargin + int64_t(box.x) + borderWidth - 2;
        if (flags & OF_ALIGN_CENTER) x = centre - width / 2;
        else if (flags & OF_ALIGN_RIGHT) x = int64_t(box.x) + box.width - rightMargin - width - borderWidth + 2;
        // Comparing addresses finds the first line, which works because the loop goes by
        // reference.
        if (&line == &lines.front()) {
            firstX = x;
            firstWidth = width;
        }
        // The embossed look is two copies: one a pixel right and down in the foreground colour,
        // then the text itself over it in the other. The foreground is set again afterwards for
        // the next line's lower copy.
        if (embossed) {
            drawLabelLine(dc, coordinate(x + 1), coordinate(baseline + 1), line, font, style, ascent);
            setDrawingColor(dc, SLOT_BOTTOM, false, false);
        }
        drawLabelLine(dc, coordinate(x), coordinate(baseline), line, font, style, ascent);
        if (embossed) setDrawingColor(dc, SLOT_FORE, false, false);
        baseline += height;
    }
    if (!(state & CS_KEY_FOCUS)) return;
    // The focus outline: dotted, round the one line or inside the box.
    dc.setDashes(0, focusDashes, 2);
    dc.setLineAttributes(0, LINE_ON_OFF_DASH, CAP_BUTT, JOIN_BEVEL);
    if (lines.size() == 1) {
        // The loop has already moved the baseline on by one height, so that is taken off again: 71
        // - 16 - 10 puts the top at 45 for a baseline of 55.
        const int64_t top = baseline - height - ascent;
        dc.drawRect(CXRect{coordinate(firstX - 2), coordinate(top - 1), uint16_t(std::clamp<int64_t>(firstWidth + 4, 0, UINT16_MAX)),
                           uint16_t(std::clamp<int64_t>(int64_t(ascent) + descent + 2, 0, UINT16_MAX))});
    } else {
        dc.drawRect(rectInset(box, FOCUS_MARGIN));
    }
}

// --- Hit testing

bool CXGraphic::hitsOutlineBand(int16_t x, int16_t y) const {
    if (flags & GRF_FILLED) return true;
    int32_t band = lineSize;
    if (lookAndFeel == LF_MOTIF && (flags & OF_TRAVERSAL)) band += focusBorderWidth;
    if (flags & OF_SHOW_BORDER) band += borderWidth;
    const CXRect inside = rectInset(rect, int16_t(std::min<int32_t>(band, INT16_MAX)));
    return !hasArea(inside) || !rectContainsPoint(inside, x, y);
}

// The ellipse as drawn: the drawing box's, with the line reaching half its
// width out and, for a click, a pixel further in.  The arc angles are not
// considered.  Coordinates are of pixel centres.
bool CXGraphic::hitsOval(int16_t x, int16_t y) const {
    // Follows drawingBox, where the border's inset replaces the focus border's instead of adding
    // to it.
    int32_t inset = lineSize / 2;
    if (flags & OF_SHOW_BORDER) inset += borderWidth;
    else if (lookAndFeel == LF_MOTIF && (flags & OF_TRAVERSAL)) inset += focusBorderWidth;
    const double cx = rect.x + rect.width / 2.0, cy = rect.y + rect.height / 2.0;
    const double rx = std::max(0.0, rect.width / 2.0 - inset), ry = std::max(0.0, rect.height / 2.0 - inset);
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    // For a rect of 100 by 100 with line size 4 and no border, the radius is 48 and the reach 2.5,
    // so a probe hits between 45 and 50.5 from the centre. The reach is at least 0.5, which keeps
    // the divisions below from dividing by zero.
    const double reach = lineSize / 2.0 + 0.5;
    const double ox = rx + reach, oy = ry + reach;
    if ((dx / ox) * (dx / ox) + (dy / oy) * (dy / oy) > 1) return false;
    if (flags & GRF_FILLED) return true;
    const double ix = rx - reach - 0.5, iy = ry - reach - 0.5;
    // A ring as wide as the oval leaves no hole.
    if (ix <= 0 || iy <= 0) return true;
    return (dx / ix) * (dx / ix) + (dy / iy) * (dy / iy) > 1;
}

// With fewer than two points there is no shape to test, so any probe that got this far hits and
// the graphic can still be picked. The inside counts only when filled.
bool CXGraphic::hitsPoints(int16_t x, int16_t y) {
    const std::vector<CXPoint> &list = getStyle() == GS_REGULAR ? regularVertices() : points;
    if (list.size() < 2) return true;
    const uint32_t n = uint32_t(list.size());
    if (polylineHitTest(list.data(), n, x, y, lineSize)) return true;
    return (flags & GRF_FILLED) && polygonHitTest(list.data(), n, x, y);
}

// The cheap tests come first. A selected graphic, or a probe over 2 pixels in either direction,
// needs only to overlap the rect; a smaller probe is tested by its top left corner alone.
bool CXGraphic::intersects(const CXRect &area) {
    if (!(isVisible() || showInvisibles)) return false;
    if (!hasArea(rectIntersect(area, rect))) return false;
    if ((state & CS_SELECTED) || area.width > PRECISE_PROBE || area.height > PRECISE_PROBE) return true;
    switch (getStyle()) {
    case GS_RECTANGLE:
    case GS_ROUND_RECT: return hitsOutlineBand(area.x, area.y);
    case GS_OVAL: return hitsOval(area.x, area.y);
    case GS_REGULAR:
    case GS_POLYGON:
    case GS_CURVE:
    case GS_LINE: return hitsPoints(area.x, area.y);
    default: return true;
    }
}
