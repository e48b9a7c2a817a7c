// Rectangle arithmetic, point lists, hit tests, rounded outlines, grid
// snapping and X geometry strings.
#include "CXGeometry.h"

#include "CXTextConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// Geometry on 16-bit rectangles and points: sums are formed in 32 or 64 bits and narrowed at the
// end, clamped where they could leave the field. The readers of rectangle, point and geometry
// texts build their result in locals and assign it only after everything has passed, so a failed
// read leaves the caller's value alone. Functions that walk a point list test for separators
// first, so one array can hold several polylines. Two pieces of state are shared: the grid
// settings gridSnap reads, and the quarter-circle table, which roundRectToPoints builds if that
// has not happened yet.
CXPoint quarterCirclePoints[QUARTER_CIRCLE_POINTS];
bool gridEnabled = true;
uint16_t gridSize = 4;

namespace {

// Set once the table is filled; without this flag an outline asked for early would be computed
// from zeros.
bool quarterCircleBuilt = false;

constexpr int32_t INT16_LOW = std::numeric_limits<int16_t>::min();
constexpr int32_t INT16_HIGH = std::numeric_limits<int16_t>::max();
constexpr int32_t UINT16_HIGH = std::numeric_limits<uint16_t>::max();

int16_t clamp16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, INT16_LOW, INT16_HIGH));
}

// A negative difference becomes 0, which is how the rectangle functions turn "no overlap" or
// "shrunk away" into an empty size instead of a huge unsigned one.
uint16_t clampSize(int64_t v) {
    return uint16_t(std::clamp<int64_t>(v, 0, UINT16_HIGH));
}

bool fitsInt16(int64_t v) { return v >= INT16_LOW && v <= INT16_HIGH; }

// Division rounding toward minus infinity (divisor > 0).
int32_t floorDiv(int32_t value, int32_t divisor) {
    // C++ division truncates toward zero, so a negative value with a remainder needs one less: -5
    // / 4 gives -1 with remainder -1, and the answer is -2.
    int32_t q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void appendInt(std::string &out, int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room here.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(res.ptr - buf));
}

// Reads one or more decimal digits; false when there are none or the value
// exceeds `limit`.
bool readDecimal(const char *&p, const char *end, uint32_t limit, uint32_t &value) {
    if (p == end || !isDigit(*p)) return false;
    uint64_t v = 0;
    while (p != end && isDigit(*p)) {
        // Once v exceeds the limit it stops growing, so a long run of digits cannot overflow it;
        // the loop still steps over the remaining digits. With limit 65535, "65536" ends at 65536
        // and is refused.
        if (v <= limit) v = v * 10 + uint32_t(*p - '0');
        ++p;
    }
    if (v > limit) return false;
    value = uint32_t(v);
    return true;
}

// The point of segment a-b nearest to (x, y): vertical and horizontal
// segments clamp the free coordinate; others project perpendicularly onto
// the segment's line and clamp to the segment's ends.
bool segmentNear(CXPoint a, CXPoint b, int32_t x, int32_t y, int64_t limit) {
    int32_t lowX = std::min(a.x, b.x), highX = std::max(a.x, b.x);
    int32_t lowY = std::min(a.y, b.y), highY = std::max(a.y, b.y);
    int32_t nearX, nearY;
    if (a.x == b.x) {
        nearX = a.x;
        nearY = std::clamp(y, lowY, highY);
    } else if (a.y == b.y) {
        nearX = std::clamp(x, lowX, highX);
        nearY = a.y;
    } else {
        double slope = double(b.y - a.y) / double(b.x - a.x);
        double offset = a.y - slope * a.x;
        // Neither coordinate is constant here, so slope is finite and not 0. The perpendicular has
        // the opposite sign, which keeps slope - normal away from 0. For the segment (0,0)-(10,10)
        // and the point (0,10), slope is 1, normal -1 and the lines meet at (5,5).
        double normal = -1.0 / slope;
        double ix = (y - normal * x - offset) / (slope - normal);
        double iy = slope * std::trunc(ix) + offset;
        // Clamping before the conversion keeps it defined for far points.
        nearX = int32_t(std::clamp(std::trunc(ix), double(lowX), double(highX)));
        nearY = int32_t(std::clamp(std::trunc(iy), double(lowY), double(highY)));
    }
    // Squared distances are compared in 64 bits, which avoids a square root and leaves room for
    // points far outside the 16-bit range.
    int64_t dx = int64_t(x) - nearX, dy = int64_t(y) - nearY;
    return dx * dx + dy * dy < limit;
}

}  // namespace

void buildQuarterCircleTable() {
    // pi / 20: ten points from 0 to 81 degrees.
    constexpr double step = 0.15707963267948966;
    for (int i = 0; i < QUARTER_CIRCLE_POINTS; ++i) {
        double a = i * step;
        // The sine gives x and 32767 minus the cosine gives y, so the arc starts at (0,0) and ends
        // at 81 degrees with (32363,27642). The 90-degree point is not stored.
        quarterCirclePoints[i].x = int16_t(int32_t(std::sin(a) * 32767));
        quarterCirclePoints[i].y = int16_t(32767 - int32_t(std::cos(a) * 32767));
    }
    quarterCircleBuilt = true;
}

int32_t gridSnap(int16_t &coordinate) {
    if (!gridEnabled || gridSize == 0) return 0;
    int32_t size = gridSize;
    // Adding half the size before the floor division picks the nearest multiple, with ties going
    // up. With size 4, 6 becomes 8 and -7 gives floor(-5 / 4) = -2, so -8; truncation would have
    // moved it to -4.
    int32_t index = floorDiv(coordinate + size / 2, size);
    int32_t snapped = index * size;
    // Some multiple (0 at least) always lies in range; step back to it.
    if (snapped > INT16_HIGH) {
        --index;
        snapped -= size;
    } else if (snapped < INT16_LOW) {
        ++index;
        snapped += size;
    }
    coordinate = int16_t(snapped);
    return index;
}

CXRect rectSet(int16_t x, int16_t y, uint16_t width, uint16_t height) {
    return CXRect{x, y, width, height};
}

bool rectContainsPoint(const CXRect &rect, int32_t x, int32_t y) {
    // The left and top edges belong to the rectangle and the right and bottom ones do not: x 10
    // with width 5 holds 10 to 14, and a width of 0 holds nothing.
    return x >= rect.x && x < rectRight(rect) && y >= rect.y && y < rectBottom(rect);
}

bool rectIsWithin(const CXRect &inner, const CXRect &outer) {
    // Edges may coincide, so a rectangle lies within itself.
    return inner.x >= outer.x && inner.y >= outer.y && rectRight(inner) <= rectRight(outer) &&
           rectBottom(inner) <= rectBottom(outer);
}

CXRect rectFromPoints(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Both corners are part of the rectangle, hence the + 1: two equal points give a 1 by 1
    // rectangle. The widest span, -32768 to 32767, would be 65536 and is clamped to 65535.
    return CXRect{std::min(x1, x2), std::min(y1, y2), clampSize(std::abs(int32_t(x2) - x1) + 1),
                  clampSize(std::abs(int32_t(y2) - y1) + 1)};
}

CXRect rectCenterIn(const CXRect &outer, const CXRect &inner) {
    // Flooring keeps the rounding direction the same when inner is the larger one: width 10 in 15
    // starts 2 to the right, width 15 in 10 starts 3 to the left.
    return CXRect{clamp16(outer.x + floorDiv(int32_t(outer.width) - inner.width, 2)),
                  clamp16(outer.y + floorDiv(int32_t(outer.height) - inner.height, 2)), inner.width,
                  inner.height};
}

CXRect rectMoveInside(const CXRect &rect, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    int32_t left = rect.x, top = rect.y;
    int32_t areaRight = int32_t(x) + width, areaBottom = int32_t(y) + height;
    // The far edge is corrected before the near one, so the near edge has the last word. Width 50
    // in an area from 10 to 30 first moves to -20 and then back to 10.
    if (left + rect.width > areaRight) left = areaRight - rect.width;
    if (left < x) left = x;
    if (top + rect.height > areaBottom) top = areaBottom - rect.height;
    if (top < y) top = y;
    return CXRect{clamp16(left), clamp16(top), rect.width, rect.height};
}

CXRect rectClipTo(const CXRect &rect, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    return rectIntersect(rect, CXRect{x, y, width, height});
}

CXRect rectIntersect(const CXRect &a, const CXRect &b) {
    int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int32_t right = std::min(rectRight(a), rectRight(b));
    int32_t bottom = std::min(rectBottom(a), rectBottom(b));
    // Each start is one of the input coordinates, so the plain casts lose nothing. Ranges 0 to 10
    // and 20 to 30 give a start of 20 and 10 - 20 = -10, clamped to 0.
    return CXRect{int16_t(left), int16_t(top), clampSize(right - left), clampSize(bottom - top)};
}

CXRect rectUnion(const CXRect &a, const CXRect &b) {
    // Empty rectangles are not skipped: one at (100,100) still stretches the result out to that
    // corner.
    int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int32_t right = std::max(rectRight(a), rectRight(b));
    int32_t bottom = std::max(rectBottom(a), rectBottom(b));
    return CXRect{int16_t(left), int16_t(top), clampSize(right - left), clampSize(bottom - top)};
}

CXRect rectSubtract(const CXRect &rect, const CXRect &strip) {
    CXRect out = rect;
    // A strip equal to rect matches this case too and leaves height 0.
    if (strip.x == rect.x && strip.width == rect.width) {
        if (strip.y <= rect.y) {
            // A strip over the top edge leaves what lies below it.
            int32_t top = std::max(rectBottom(strip), int32_t(rect.y));
            out.y = clamp16(top);
            out.height = clampSize(rectBottom(rect) - top);
        } else {
            // A strip that starts below the top keeps only what lies above it: from height 100, a
            // strip at offset 40 with height 10 leaves 40, and the rows under the strip go as
            // well. A strip starting past the bottom changes nothing.
            out.height = clampSize(std::min(int32_t(strip.y), rectBottom(rect)) - rect.y);
        }
    } else if (strip.y == rect.y && strip.height == rect.height) {
        if (strip.x <= rect.x) {
            int32_t left = std::max(rectRight(strip), int32_t(rect.x));
            out.x = clamp16(left);
            out.width = clampSize(rectRight(rect) - left);
        } else {
            out.width = clampSize(std::min(int32_t(strip.x), rectRight(rect)) - rect.x);
        }
    }
    return out;
}

CXRect rectInset(const CXRect &rect, int16_t n) {
    // The origin moves by n even when the size runs out: width 10 with n = 6 gives -2, clamped to
    // 0.
    return CXRect{clamp16(int32_t(rect.x) + n), clamp16(int32_t(rect.y) + n),
                  clampSize(int32_t(rect.width) - 2 * n), clampSize(int32_t(rect.height) - 2 * n)};
}

CXRect rectScale(const CXRect &rect, int16_t factor) {
    if (factor < 0) {
        int32_t d = -int32_t(factor);
        // Division truncates toward zero, field by field: with factor -2 an x of -3 becomes -1.
        // Magnitudes can only shrink, so no clamping is needed. A factor of 0 takes the
        // multiplying path below and gives an all-zero rectangle.
        return CXRect{int16_t(rect.x / d), int16_t(rect.y / d), uint16_t(rect.width / d),
                      uint16_t(rect.height / d)};
    }
    int64_t f = factor;
    return CXRect{clamp16(rect.x * f), clamp16(rect.y * f), clampSize(rect.width * f),
                  clampSize(rect.height * f)};
}

CXRect rectToScreen(const CXRect &stackWindow, int32_t verticalScroll, const CXRect &rect) {
    return CXRect{clamp16(int64_t(rect.x) + stackWindow.x),
                  clamp16(int64_t(rect.y) + stackWindow.y - verticalScroll), rect.width, rect.height};
}

std::string rectToText(const CXRect &rect) {
    std::string out;
    out.reserve(24);
    appendInt(out, rect.x);
    out += ',';
    appendInt(out, rect.y);
    out += ',';
    appendInt(out, rectRight(rect));
    out += ',';
    appendInt(out, rectBottom(rect));
    return out;
}

std::string pointToText(const CXPoint &point) {
    std::string out;
    appendInt(out, point.x);
    out += ',';
    appendInt(out, point.y);
    return out;
}

bool rectFromText(CXTextSpan text, CXRect &rect) {
    int32_t v[4];
    if (!textToIntegerList(text, v, 4)) return false;
    if (!fitsInt16(v[0]) || !fitsInt16(v[1])) return false;
    // Right and bottom are checked only through the size, since they may lie beyond 32767: x 30000
    // with width 10000 is written by rectToText as 40000 and must read back.
    int64_t width = int64_t(v[2]) - v[0], height = int64_t(v[3]) - v[1];
    if (width < 0 || width > UINT16_HIGH || height < 0 || height > UINT16_HIGH) return false;
    rect = CXRect{int16_t(v[0]), int16_t(v[1]), uint16_t(width), uint16_t(height)};
    return true;
}

bool pointFromText(CXTextSpan text, CXPoint &point) {
    int16_t x, y;
    if (!textToPoint(text, x, y)) return false;
    point = CXPoint{x, y};
    return true;
}

std::string pointsToText(const CXPoint *points, uint32_t count) {
    std::string out;
    out.reserve(size_t(count) * 12);
    for (uint32_t i = 0; i < count; ++i) {
        if (i) out += '\n';
        // The line break is already written, so skipping the coordinates leaves the empty line:
        // (1,2), separator, (3,4) becomes "1,2", an empty line, "3,4".
        if (isSeparator(points[i])) continue;
        appendInt(out, points[i].x);
        out += ',';
        appendInt(out, points[i].y);
    }
    return out;
}

void textToPoints(std::vector<CXPoint> &points, CXTextSpan text) {
    points.clear();
    const char *p = text.text;
    uint32_t left = text.length;
    while (left) {
        const char *before = p;
        int32_t x = 0, y = 0;
        bool okX = textScanInteger(p, left, ',', x) == INTEGER_OK;
        bool okY = textScanInteger(p, left, ',', y) == INTEGER_OK;
        // Pass over line ends and other separators to where a number can start.
        while (left && !isDigit(*p) && *p != '-' && *p != '+') {
            ++p;
            --left;
        }
        bool good = okX && okY && fitsInt16(x) && fitsInt16(y);
        // A bad pair is replaced, not dropped, so the points before and after it are not joined by
        // a line.
        points.push_back(good ? CXPoint{int16_t(x), int16_t(y)} : separatorPoint());
        // An empty line: the two characters just consumed are both LF.
        if (p - text.text > 2 && p[-1] == '\n' && p[-2] == '\n') points.push_back(separatorPoint());
        if (p == before) {  // never stall on a character nothing consumes
            ++p;
            --left;
        }
    }
}

void pointsOffset(CXPoint *points, uint32_t count, int32_t dx, int32_t dy) {
    for (uint32_t i = 0; i < count; ++i) {
        CXPoint &p = points[i];
        if (isSeparator(p)) continue;
        // A moved point must not land on the separator's x.
        p.x = int16_t(std::clamp<int64_t>(int64_t(p.x) + dx, INT16_LOW + 1, INT16_HIGH));
        // Only x marks a separator, so y may use the full range.
        p.y = clamp16(int64_t(p.y) + dy);
    }
}

void roundRectToPoints(std::vector<CXPoint> &points, const CXRect &rect, int32_t radius) {
    if (!quarterCircleBuilt) buildQuarterCircleTable();
    if (points.size() != ROUND_RECT_POINTS) points.assign(ROUND_RECT_POINTS, CXPoint{});
    radius = std::max(radius, 0);
    // Each axis has its own limit: a 100 by 50 rectangle with radius 80 gets rx 49 and ry 24.
    // Neither can exceed 32767, so the products with table entries below fit in 32 bits.
    const int32_t rx = std::min(radius, (int32_t(rect.width) - 1) / 2);
    const int32_t ry = std::min(radius, (int32_t(rect.height) - 1) / 2);
    const int32_t x = rect.x, y = rect.y;
    // The x where the right-hand corners' curves begin, not the right edge: with width 100 and rx
    // 49 it is x + 50.
    const int32_t right = x + rect.width - 1 - rx;
    const int32_t bottom = y + rect.height - 1;
    const CXPoint *q = quarterCirclePoints;
    auto put = [&](int i, int32_t px, int32_t py) { points[size_t(i)] = CXPoint{clamp16(px), clamp16(py)}; };
    for (int i = 0; i < QUARTER_CIRCLE_POINTS; ++i) {
        // Reading the table backwards for every second corner keeps the outline clockwise: top
        // right runs down from the top, bottom right runs from the side to the bottom, then bottom
        // left and top left follow likewise.
        int m = QUARTER_CIRCLE_POINTS - 1 - i;
        put(i, right + q[i].x * rx / 32767, y + q[i].y * ry / 32767);
        put(10 + i, right + rx * q[m].x / 32767, bottom - ry * q[m].y / 32767);
        put(20 + i, x + rx - rx * q[i].x / 32767, y + rect.height - ry * q[i].y / 32767 - 1);
        put(30 + i, x + rx - rx * q[m].x / 32767, y + ry * q[m].y / 32767);
    }
    points[40] = points[0];
}

bool polylineHitTest(const CXPoint *points, uint32_t count, int32_t x, int32_t y, int32_t tolerance) {
    // The + 2 lets a tolerance of 0 still hit a point one pixel away. For tolerance 3 the limit is
    // 11, so an offset of (3,1), with 10, hits and (3,2), with 13, misses.
    int64_t limit = int64_t(tolerance) * tolerance + 2;
    for (uint32_t i = 1; i < count; ++i) {
        const CXPoint &a = points[i - 1], &b = points[i];
        if (isSeparator(a) || isSeparator(b)) continue;
        if (segmentNear(a, b, x, y, limit)) return true;
    }
    return false;
}

bool polygonHitTest(const CXPoint *points, uint32_t count, int32_t x, int32_t y) {
    uint32_t crossings = 0;
    // Edges are taken relative to (x, y); a crossing is an edge that meets
    // the positive x axis.
    for (uint32_t i = 1; i < count; ++i) {
        const CXPoint &a = points[i - 1], &b = points[i];
        if (isSeparator(a) || isSeparator(b)) continue;
        int64_t ax = int64_t(a.x) - x, ay = int64_t(a.y) - y;
        int64_t bx = int64_t(b.x) - x, by = int64_t(b.y) - y;
        // An end on the axis counts as not below it, so a vertex shared by two edges is not
        // counted twice when the outline passes through. Horizontal edges drop out here too, so by
        // - ay cannot be 0 in the division below.
        if ((ay < 0) == (by < 0)) continue;
        // In a square from 0 to 10, the point (5,5) has one edge to its right and one to its left:
        // one crossing, so inside. A point on the left side counts as inside, one on the right
        // side as outside.
        if (ax > 0 && bx > 0) ++crossings;
        else if (ax <= 0 && bx <= 0) continue;
        else if (ax - (bx - ax) * ay / (by - ay) > 0) ++crossings;
    }
    return (crossings & 1) != 0;
}

bool parseGeometry(CXTextSpan text, CXRect &rect, uint16_t screenWidth, uint16_t screenHeight) {
    const char *p = text.text, *end = text.text + text.length;
    if (p == end) return false;
    if (*p == '=') ++p;
    // Parts missing from the text keep these values, and a '-' offset without a size uses the old
    // width or height.
    CXRect r = rect;
    uint32_t n = 0;
    if (p == end || (*p != '+' && *p != '-')) {
        // A text such as "x50" goes straight on to the height and keeps the width.
        if (p == end || *p != 'x') {
            if (!readDecimal(p, end, UINT16_HIGH, n)) return false;
            r.width = uint16_t(n);
        }
    }
    if (p != end && (*p == 'x' || *p == 'X')) {
        ++p;
        if (!readDecimal(p, end, UINT16_HIGH, n)) return false;
        r.height = uint16_t(n);
    }
    // An offset after '-' counts from the screen's right (bottom) edge to the
    // window's.
    auto offset = [&](int16_t &field, int32_t screenSize, int32_t size) {
        bool fromEnd = *p++ == '-';
        if (!readDecimal(p, end, UINT16_HIGH, n)) return false;
        // The size must be known by now: "100x50-10+20" on a screen 800 wide gives x = 800 - 10 -
        // 100 = 690, and y = 20. A result outside 16 bits rejects the whole text rather than being
        // clamped.
        int64_t v = fromEnd ? int64_t(screenSize) - n - size : int64_t(n);
        if (!fitsInt16(v)) return false;
        field = int16_t(v);
        return true;
    };
    if (p != end && (*p == '+' || *p == '-')) {
        if (!offset(r.x, screenWidth, r.width)) return false;
        if (p != end && (*p == '+' || *p == '-') && !offset(r.y, screenHeight, r.height)) return false;
    }
    if (p != end) return false;
    rect = r;
    return true;
}
