// Rectangle arithmetic, point lists, hit tests, rounded outlines, grid
// snapping and X geometry strings.
#include "CXGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The explicit casts let the tables use plain int literals, since braces would refuse the
// narrowing. A value outside the field's range wraps silently, so the literals have to fit.
CXRect R(int x, int y, int w, int h) { return CXRect{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)}; }
CXPoint P(int x, int y) { return CXPoint{int16_t(x), int16_t(y)}; }
// Marks a break between the parts of a point list; the tests below expect it to survive offsetting
// and to keep hit tests from joining the points around it.
const CXPoint S = separatorPoint();

std::string show(const CXRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Separators print as a bar, so lists can be compared as text and a failure shows both lists in
// readable form.
std::string show(const std::vector<CXPoint> &pts) {
    std::string out;
    for (const CXPoint &p : pts) out += isSeparator(p) ? "| " : std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return out;
}

TEST(CXGeometry, QuarterCircleTable) {
    buildQuarterCircleTable();
    // Entry 0 is the start of the arc, and each later entry lies 9 degrees further on. Entries 1
    // and 9 mirror each other about the full radius of 32767: 32767 - 404 = 32363 and 32767 - 5125
    // = 27642.
    EXPECT_EQ(quarterCirclePoints[0], P(0, 0));
    EXPECT_EQ(quarterCirclePoints[1], P(5125, 404));   // 9 degrees
    EXPECT_EQ(quarterCirclePoints[9], P(32363, 27642)); // 81 degrees
    // Both coordinates must grow strictly, so no two table points coincide and the arc does not
    // turn back.
    for (int i = 1; i < QUARTER_CIRCLE_POINTS; ++i) {
        EXPECT_GT(quarterCirclePoints[i].x, quarterCirclePoints[i - 1].x) << i;
        EXPECT_GT(quarterCirclePoints[i].y, quarterCirclePoints[i - 1].y) << i;
    }
}

TEST(CXGeometry, RoundRectOutline) {
    struct Case {
        CXRect rect;
        int32_t radius;
        // The limit is (side - 1) / 2, rounded down, taken for each axis on its own: 100 by 50
        // gives 49 and 24. A negative radius counts as 0.
        int32_t rx, ry;  // the radii the outline must use
    } cases[] = {
        {R(10, 20, 100, 50), 200, 49, 24},  // radius limited by half of each side
        {R(0, 0, 100, 50), 10, 10, 10},
        {R(-5, -5, 7, 9), 0, 0, 0},
        {R(3, 4, 1, 1), 5, 0, 0},
        {R(3, 4, 0, 0), 5, 0, 0},  // empty rectangle: degenerate but sound
        {R(0, 0, 40, 40), -7, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(show(c.rect) + " r" + std::to_string(c.radius));
        // Starts with three stray points, to show that the outline replaces the old contents
        // instead of being appended to them.
        std::vector<CXPoint> pts(3, P(1, 1));
        roundRectToPoints(pts, c.rect, c.radius);
        ASSERT_EQ(pts.size(), ROUND_RECT_POINTS);
        // The last point repeats the first, which closes the outline for the edge loop below.
        EXPECT_EQ(pts[40], pts[0]);
        int32_t left = c.rect.x, top = c.rect.y;
        // The outline runs through the last pixel inside the rectangle, hence the - 1. For an
        // empty rectangle this lies one before the left or top edge.
        int32_t lastX = left + c.rect.width - 1, lastY = top + c.rect.height - 1;
        // Where each corner arc starts and ends.
        EXPECT_EQ(pts[0], P(lastX - c.rx, top));
        EXPECT_EQ(pts[19], P(lastX - c.rx, lastY));
        EXPECT_EQ(pts[20], P(left + c.rx, lastY));
        EXPECT_EQ(pts[39], P(left + c.rx, top));
        // The table is scaled by radius / 32767 with integer division. In the first case x is 109
        // - 49 + 48 = 108 and y is 20 + 20 = 40.
        EXPECT_EQ(pts[9], P(lastX - c.rx + 32363 * c.rx / 32767, top + 27642 * c.ry / 32767));
        // With width 0, lastX is less than left, so no point could pass the range check below.
        if (c.rect.width == 0) continue;
        int64_t area2 = 0;  // shoelace sum: positive runs clockwise on screen
        // Stops one short because each step reads the next point too; the closing point supplies
        // the last edge. The 64-bit sum leaves ample room for products of 16-bit coordinates.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            EXPECT_TRUE(pts[i].x >= left && pts[i].x <= lastX && pts[i].y >= top && pts[i].y <= lastY) << i;
            area2 += int64_t(pts[i].x) * pts[i + 1].y - int64_t(pts[i + 1].x) * pts[i].y;
        }
        // A side of one or two pixels can flatten the outline to a line or a point, whose area is
        // 0, so the direction is checked on larger rectangles.
        if (c.rect.width > 2 && c.rect.height > 2) {
            EXPECT_GT(area2, 0);
        }
    }
}

TEST(CXGeometry, RoundRectNearCoordinateLimitsStaysInRange) {
    std::vector<CXPoint> pts;
    roundRectToPoints(pts, R(32000, 32000, 2000, 2000), 300);
    ASSERT_EQ(pts.size(), ROUND_RECT_POINTS);
    // The far edge would be 32000 + 1999 = 33999, beyond 32767. A coordinate that wrapped would
    // turn negative and fail this check.
    for (const CXPoint &p : pts) EXPECT_TRUE(p.x >= 32000 && p.y >= 32000);
}

TEST(CXGeometry, PointsToText) {
    // A separator becomes an empty line between its neighbours. Alone it gives empty text, which
    // reads back as no points, so that one list does not survive a round trip.
    struct Case {
        std::vector<CXPoint> points;
        const char *text;
    } cases[] = {
        {{P(1, 2), S, P(3, 4)}, "1,2\n\n3,4"},
        {{}, ""},
        {{P(-5, 0)}, "-5,0"},
        {{S}, ""},
        {{P(-32767, 32767), P(0, -32768)}, "-32767,32767\n0,-32768"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointsToText(c.points.data(), uint32_t(c.points.size())), c.text);
}

TEST(CXGeometry, TextToPoints) {
    // Numbers are paired by commas, and a pair that starts but cannot be finished, or is out of
    // range, leaves a separator in its place. Text with no pair at all, such as "abc", also gives
    // one separator, while empty text gives an empty list.
    struct Case {
        const char *text;
        std::vector<CXPoint> points;
    } cases[] = {
        {"1,2\n\n3,4", {P(1, 2), S, P(3, 4)}},
        {"1,2\n3,4", {P(1, 2), P(3, 4)}},
        {" 5 , 6 \n7,8", {P(5, 6), P(7, 8)}},
        {"1,2\nabc\n3,4", {P(1, 2), P(3, 4)}},     // text between pairs is passed over
        {"1,2\n3,x\n5,6", {P(1, 2), S, P(5, 6)}},  // a bad pair gives a separator
        {"40000,1\n2,3", {S, P(2, 3)}},           // out of 16-bit range
        {"-32767,32767", {P(-32767, 32767)}},
        {"1,2,3,4", {P(1, 2), P(3, 4)}},
        {"0x10,-0x2", {P(16, -2)}},
        {"0x10.0,2", {P(16, 2)}},  // zeros after a point, in any base
        {"1.0,2.00", {P(1, 2)}},
        {"1,2\n\n", {P(1, 2), S}},
        {"1", {S}},
        {"-", {S}},
        {"abc", {S}},
        {"\xff\xfe", {S}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The stray point must be gone afterwards, even when the text is empty.
        std::vector<CXPoint> pts{P(9, 9)};
        textToPoints(pts, CXTextSpan(c.text));
        EXPECT_EQ(show(pts), show(c.points));
    }
}

TEST(CXGeometry, PointListTextRoundTrips) {
    std::vector<CXPoint> lists[] = {
        {P(1, 2), S, P(3, 4)},
        {P(-100, 7), P(0, 0), S, P(32767, -32768), P(5, 5)},
    };
    for (const auto &list : lists) {
        std::string text = pointsToText(list.data(), uint32_t(list.size()));
        std::vector<CXPoint> back;
        textToPoints(back, CXTextSpan(text));
        EXPECT_EQ(show(back), show(list)) << text;
    }
}

TEST(CXGeometry, PointsOffsetLeavesSeparators) {
    std::vector<CXPoint> pts{P(1, 2), S, P(-32760, 32760)};
    // For the last point, -32760 - 20 = -32780 stops at -32767, one short of the 16-bit minimum,
    // and 32760 + 20 = 32780 stops at 32767.
    pointsOffset(pts.data(), uint32_t(pts.size()), -20, 20);
    EXPECT_EQ(pts[0], P(-19, 22));
    EXPECT_EQ(pts[1], S);
    // Clamped, and never onto the separator's x.
    EXPECT_EQ(pts[2], P(-32767, 32767));
}

TEST(CXGeometry, GridSnap) {
    struct Case {
        bool enabled;
        uint16_t size;
        int16_t in, out;
        // The returned multiple of the grid size, while the coordinate itself is changed in place.
        // On a grid of 8, 13 gives index 2 and becomes 16; the halfway value 12 goes up to 16 as
        // well. When the nearest multiple does not fit in 16 bits, the next one towards zero is
        // taken: 30000 on 60000 gives 0. Without snapping the index is 0 and the coordinate stays.
        int32_t index;
    } cases[] = {
        {false, 8, 13, 13, 0},
        {true, 0, 13, 13, 0},  // size 0: no snapping
        {true, 1, -5, -5, -5},
        {true, 8, 13, 16, 2},
        {true, 8, 11, 8, 1},
        {true, 8, 12, 16, 2},
        {true, 10, -3, 0, 0},
        {true, 10, -7, -10, -1},  // nearest multiple on the negative side too
        {true, 10, -16, -20, -2},
        {true, 10, 32767, 32760, 3276},    // 32770 would not fit
        {true, 10, -32768, -32760, -3276}, // nor would -32770
        {true, 60000, 30000, 0, 0},
    };
    // The grid settings are globals that other tests share, so they are put back at the end. The
    // loop uses EXPECT because a failing ASSERT would return before the restore.
    const bool savedGrid = gridEnabled;
    const uint16_t savedSize = gridSize;
    for (const Case &c : cases) {
        gridEnabled = c.enabled;
        gridSize = c.size;
        int16_t v = c.in;
        EXPECT_EQ(gridSnap(v), c.index) << c.in << " on " << c.size;
        EXPECT_EQ(v, c.out) << c.in << " on " << c.size;
    }
    gridEnabled = savedGrid;
    gridSize = savedSize;
}

TEST(CXGeometry, ContainmentTests) {
    // The right and bottom edges are exclusive: x from 10 to 14 is inside, and 15 is already
    // outside.
    CXRect r = R(10, 10, 5, 5);
    struct {
        int x, y;
        bool in;
    } points[] = {{10, 10, true}, {14, 14, true}, {15, 10, false}, {9, 12, false}, {12, 15, false}};
    for (auto &p : points) EXPECT_EQ(rectContainsPoint(r, p.x, p.y), p.in) << p.x << "," << p.y;

    // Containment compares edges, not pixels, so the empty rectangle at 15,15 is within r although
    // rectContainsPoint refuses that corner. The inner rectangle at 11 with width 5 ends at 16,
    // past 15, and fails.
    struct {
        CXRect inner, outer;
        bool within;
    } rects[] = {
        {r, r, true},
        {R(11, 11, 5, 4), r, false},
        {R(15, 15, 0, 0), r, true},
        {R(9, 10, 2, 2), r, false},
        {R(-32768, 0, 65535, 1), R(-32768, 0, 65535, 1), true},
    };
    for (auto &c : rects) EXPECT_EQ(rectIsWithin(c.inner, c.outer), c.within) << show(c.inner);
}

TEST(CXGeometry, RectangleArithmetic) {
    // Corner points are inclusive: 5 and 1 give a width of 5 - 1 + 1 = 5, and the full 16-bit span
    // of 65536 is cut to 65535. Centring rounds down, so (10 - 15) / 2 gives -3. A rectangle too
    // big to move inside is aligned with the left and top.
    struct Case {
        const char *what;
        // Subtraction changes the rectangle when the other one spans a full side and covers an
        // edge: a strip from -10 with height 30 ends at 20, leaving y 20 and height 80. A positive
        // scale multiplies and a negative one divides by its magnitude, truncating towards zero:
        // -7 by -3 gives -2. For toScreen, x is 100 + 10 = 110 and y is 50 + 10 - 30 = 30.
        CXRect got, want;
    } cases[] = {
        {"fromPoints", rectFromPoints(5, 7, 1, 2), R(1, 2, 5, 6)},
        {"fromPoints one", rectFromPoints(3, 3, 3, 3), R(3, 3, 1, 1)},
        {"fromPoints wide", rectFromPoints(-32768, 0, 32767, 0), R(-32768, 0, 65535, 1)},
        {"centerIn", rectCenterIn(R(0, 0, 100, 100), R(7, 7, 10, 20)), R(45, 40, 10, 20)},
        {"centerIn bigger", rectCenterIn(R(0, 0, 10, 10), R(0, 0, 15, 15)), R(-3, -3, 15, 15)},
        {"moveInside right", rectMoveInside(R(95, 95, 10, 10), 0, 0, 100, 100), R(90, 90, 10, 10)},
        {"moveInside left", rectMoveInside(R(-5, -5, 10, 10), 0, 0, 100, 100), R(0, 0, 10, 10)},
        {"moveInside wider", rectMoveInside(R(50, 50, 200, 200), 0, 0, 100, 100), R(0, 0, 200, 200)},
        {"moveInside inside", rectMoveInside(R(5, 6, 7, 8), 0, 0, 100, 100), R(5, 6, 7, 8)},
        {"intersect", rectIntersect(R(0, 0, 10, 10), R(5, 6, 10, 10)), R(5, 6, 5, 4)},
        {"intersect apart", rectIntersect(R(0, 0, 10, 10), R(20, 3, 5, 5)), R(20, 3, 0, 5)},
        {"intersect touching", rectIntersect(R(0, 0, 10, 10), R(10, 0, 5, 5)), R(10, 0, 0, 5)},
        {"clipTo", rectClipTo(R(-5, -5, 20, 20), 0, 0, 10, 10), R(0, 0, 10, 10)},
        {"union", rectUnion(R(0, 0, 10, 10), R(20, 30, 5, 5)), R(0, 0, 25, 35)},
        {"union inside", rectUnion(R(0, 0, 10, 10), R(2, 2, 3, 3)), R(0, 0, 10, 10)},
        {"union too wide", rectUnion(R(-32768, 0, 10, 10), R(32000, 0, 2000, 10)), R(-32768, 0, 65535, 10)},
        {"subtract top strip", rectSubtract(R(0, 0, 100, 100), R(0, -10, 100, 30)), R(0, 20, 100, 80)},
        {"subtract strip at top", rectSubtract(R(0, 0, 100, 100), R(0, 0, 100, 30)), R(0, 30, 100, 70)},
        {"subtract bottom strip", rectSubtract(R(0, 0, 100, 100), R(0, 70, 100, 50)), R(0, 0, 100, 70)},
        {"subtract left strip", rectSubtract(R(0, 0, 100, 100), R(-10, 0, 30, 100)), R(20, 0, 80, 100)},
        {"subtract right strip", rectSubtract(R(0, 0, 100, 100), R(60, 0, 50, 100)), R(0, 0, 60, 100)},
        {"subtract other", rectSubtract(R(0, 0, 100, 100), R(10, 10, 5, 5)), R(0, 0, 100, 100)},
        {"subtract apart", rectSubtract(R(0, 0, 100, 100), R(0, -50, 100, 10)), R(0, 0, 100, 100)},
        {"subtract all", rectSubtract(R(0, 0, 100, 100), R(0, -5, 100, 200)), R(0, 195, 100, 0)},
        {"inset to nothing", rectInset(R(0, 0, 3, 3), 2), R(2, 2, 0, 0)},
        {"inset", rectInset(R(0, 0, 10, 6), 2), R(2, 2, 6, 2)},
        {"inset grows", rectInset(R(0, 0, 10, 6), -3), R(-3, -3, 16, 12)},
        {"inset grows clamped", rectInset(R(-32768, 0, 65535, 10), -1), R(-32768, -1, 65535, 12)},
        {"scale up", rectScale(R(10, -20, 30, 40), 2), R(20, -40, 60, 80)},
        {"scale down", rectScale(R(10, -20, 30, 40), -2), R(5, -10, 15, 20)},
        {"scale down truncates", rectScale(R(-7, 7, 7, 8), -3), R(-2, 2, 2, 2)},
        {"scale by most negative", rectScale(R(-32768, 32767, 65535, 1), -32768), R(-1, 0, 1, 0)},
        {"scale clamps", rectScale(R(20000, -20000, 40000, 1), 2), R(32767, -32768, 65535, 2)},
        {"toScreen", rectToScreen(R(100, 50, 400, 300), 30, R(10, 10, 5, 5)), R(110, 30, 5, 5)},
    };
    // Every result was computed while the table was built, so the row's label is what identifies a
    // failing operation.
    for (const Case &c : cases) EXPECT_EQ(show(c.got), show(c.want)) << c.what;
}

TEST(CXGeometry, RectAndPointText) {
    // The text holds left, top, right and bottom, not the size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(rectToText(R(10, 20, 30, 40)), "10,20,40,60");
    // The right edge, 32767 + 65535 = 98302, does not fit the 16-bit fields, so both writing and
    // reading need wider arithmetic.
    EXPECT_EQ(rectToText(R(32767, -32768, 65535, 0)), "32767,-32768,98302,-32768");
    EXPECT_EQ(pointToText(P(-3, 4)), "-3,4");

    // Exactly four comma-separated numbers are required, with spaces allowed around them. Equal
    // edges give an empty rectangle, but reversed edges, a left edge beyond 16 bits or a width
    // over 65535 make the text invalid.
    struct {
        const char *text;
        bool ok;
        CXRect rect;
    } rects[] = {
        {"10,20,40,60", true, R(10, 20, 30, 40)},
        {" 1, 2, 3 ,4 ", true, R(1, 2, 2, 2)},
        {"5,5,5,5", true, R(5, 5, 0, 0)},
        {"32767,-32768,98302,-32768", true, R(32767, -32768, 65535, 0)},
        {"1,2,3", false, {}},
        {"1,2,3,4,", false, {}},
        {"1,2,3,4,5", false, {}},
        {"1 2 3 4", false, {}},
        {"a,b,c,d", false, {}},
        {"10,10,5,15", false, {}},  // right left of left
        {"0,0,70000,1", false, {}},
        {"40000,0,40001,1", false, {}},
        {"", false, {}},
    };
    for (auto &c : rects) {
        // The preset value proves that refused text leaves the caller's rectangle untouched.
        CXRect r = R(-1, -1, 1, 1);
        EXPECT_EQ(rectFromText(CXTextSpan(c.text), r), c.ok) << c.text;
        EXPECT_EQ(show(r), show(c.ok ? c.rect : R(-1, -1, 1, 1))) << c.text;
    }

    struct {
        const char *text;
        bool ok;
        CXPoint point;
    } points[] = {
        {"1,2", true, P(1, 2)},
        {" 3 , -4 ", true, P(3, -4)},
        {"1,2,", false, {}},
        {"1,", false, {}},
        {",1", false, {}},
        {"70000,1", false, {}},
    };
    for (auto &c : points) {
        CXPoint p = P(9, 9);
        EXPECT_EQ(pointFromText(CXTextSpan(c.text), p), c.ok) << c.text;
        EXPECT_EQ(p, c.ok ? c.point : P(9, 9)) << c.text;
    }
}

TEST(CXGeometry, PolylineHitTest) {
    std::vector<CXPoint> horizontal{P(0, 0), P(10, 0)}, vertical{P(0, 0), P(0, 10)},
        diagonal{P(0, 0), P(10, 10)}, broken{P(0, 0), P(10, 0), S, P(10, 10), P(20, 10)};
    struct Case {
        const std::vector<CXPoint> *line;
        // Distance 1 still hits at tolerance 0, while distance 2 misses at tolerance 1 and hits at
        // 2. The point 0,10 is about 7.07 from the diagonal, so it misses at 2 and hits at 8. The
        // coordinates of two thousand million check that products too big for 32 bits do not give
        // a false hit.
        int x, y, tolerance;
        bool hit;
    } cases[] = {
        {&horizontal, 5, 0, 0, true},  // on the segment: 0 < 2
        {&horizontal, 5, 1, 0, true},
        {&horizontal, 5, 2, 0, false},
        {&horizontal, 5, 2, 1, false},
        {&horizontal, 5, -2, 2, true},
        {&horizontal, 13, 0, 2, false},  // past the end
        {&horizontal, 11, 0, 1, true},
        {&vertical, 1, 5, 0, true},
        {&vertical, 0, 12, 1, false},
        {&diagonal, 5, 5, 0, true},
        {&diagonal, 0, 10, 2, false},
        {&diagonal, 0, 10, 8, true},
        {&diagonal, 12, 12, 2, false},  // beyond the far end
        {&diagonal, 11, 11, 2, true},
        {&diagonal, 2000000000, -2000000000, 3, false},
        {&broken, 10, 5, 0, false},  // no segment through the separator
        {&broken, 15, 10, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(polylineHitTest(c.line->data(), uint32_t(c.line->size()), c.x, c.y, c.tolerance), c.hit)
            << show(*c.line) << " at " << c.x << "," << c.y << " tol " << c.tolerance;
    // A single point forms no segment, so even a click exactly on it misses.
    CXPoint one = P(3, 3);
    EXPECT_FALSE(polylineHitTest(&one, 1, 3, 3, 5));
}

TEST(CXGeometry, PolygonHitTest) {
    // The closing edge is the square's right side, the one a ray to the
    // right from the centre crosses.
    std::vector<CXPoint> closed{P(10, 10), P(0, 10), P(0, 0), P(10, 0), P(10, 10)};
    // Without the closing point the right side is missing. A ray from 5,5 to the right then
    // crosses no edge instead of one, and the point counts as outside: the hit test does not close
    // the polygon itself.
    std::vector<CXPoint> open(closed.begin(), closed.end() - 1);
    // Two closed squares in one list; 10,10 lies between them and must stay outside, so no edge
    // may be drawn across the separator.
    std::vector<CXPoint> two{P(0, 0), P(4, 0), P(4, 4), P(0, 4), P(0, 0), S,
                             P(20, 20), P(30, 20), P(30, 30), P(20, 30), P(20, 20)};
    // At y 15 the sloping sides lie at x 7.5 and 12.5. A ray from 3,15 crosses both, an even
    // count, and one from 17,15 crosses neither, so both points are outside.
    std::vector<CXPoint> triangle{P(0, 0), P(20, 0), P(10, 20), P(0, 0)};
    struct Case {
        const std::vector<CXPoint> *poly;
        int x, y;
        bool in;
    } cases[] = {
        {&closed, 5, 5, true},
        {&open, 5, 5, false},
        {&closed, 15, 5, false},
        {&closed, -1, 5, false},
        {&closed, 5, 11, false},
        {&two, 25, 25, true},
        {&two, 2, 2, true},
        {&two, 10, 10, false},
        {&triangle, 10, 10, true},
        {&triangle, 3, 15, false},
        {&triangle, 17, 15, false},
        {&closed, 2000000000, 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(polygonHitTest(c.poly->data(), uint32_t(c.poly->size()), c.x, c.y), c.in)
            << show(*c.poly) << " at " << c.x << "," << c.y;
}

TEST(CXGeometry, ParseGeometry) {
    // Parts the text does not give keep these values: "x50" changes just the height, and "+7" just
    // x.
    const CXRect start = R(5, 6, 300, 200);
    // A negative offset is measured from the far screen edge, using the size after the text has
    // changed it: "-10-20" gives 1024 - 300 - 10 = 714 and 768 - 200 - 20 = 548. So -0 differs
    // from +0: "100X50-0+0" puts x at 1024 - 100 = 924.
    struct Case {
        const char *text;
        bool ok;
        CXRect rect;
    } cases[] = {
        {"-10-20", true, R(714, 548, 300, 200)},
        {"300x200", true, R(5, 6, 300, 200)},
        {"640x480", true, R(5, 6, 640, 480)},
        {"=+10+20", true, R(10, 20, 300, 200)},
        {"100X50-0+0", true, R(924, 0, 100, 50)},
        {"x50", true, R(5, 6, 300, 50)},
        {"400", true, R(5, 6, 400, 200)},
        {"+7", true, R(7, 6, 300, 200)},
        {"-2000+0", true, R(-1276, 0, 300, 200)},
        {"300x200+5 trailing", false, start},
        {"300x200+5x", false, start},
        {"", false, start},
        {"=", false, start},
        {"abc", false, start},
        {"300x", false, start},
        {"X50", false, start},
        {"+", false, start},
        {"+10-", false, start},
        {"+-10", false, start},
        {"99999x1", false, start},
        {"+40000", false, start},
    };
    for (const Case &c : cases) {
        // A fresh copy for each row, since a refused text must leave all four fields as they were,
        // even if its first part was valid, as in "300x200+5x".
        CXRect r = start;
        EXPECT_EQ(parseGeometry(CXTextSpan(c.text), r, 1024, 768), c.ok) << c.text;
        EXPECT_EQ(show(r), show(c.rect)) << c.text;
    }
}

}  // namespace
