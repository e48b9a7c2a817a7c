// Integer geometry shared by objects, windows and graphics: rectangle
// arithmetic, point lists and their text form, hit tests, rounded-rectangle
// outlines, grid snapping and X geometry strings.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// In point lists a point with this x separates polylines; every operation on
// a list leaves such points alone.
constexpr int16_t POINT_SEPARATOR = -32768;

inline bool isSeparator(const CXPoint &p) { return p.x == POINT_SEPARATOR; }
inline CXPoint separatorPoint() { return CXPoint{POINT_SEPARATOR, POINT_SEPARATOR}; }

// A quarter circle of radius 32767 from the top (0, 0) towards the right, in
// 9-degree steps; rounded outlines scale it to their radii.
constexpr int QUARTER_CIRCLE_POINTS = 10;
extern CXPoint quarterCirclePoints[QUARTER_CIRCLE_POINTS];

// Fills quarterCirclePoints.  Start-up calls it once; calling it again is
// harmless.
void buildQuarterCircleTable();

// Number of points in a rounded-rectangle outline (the last repeats the first).
constexpr uint32_t ROUND_RECT_POINTS = 41;

// The grid properties used by the editing tools.
extern bool gridEnabled;
extern uint16_t gridSize;

// While the grid is on (and its size is not 0) moves the coordinate to the
// nearest multiple of gridSize and answers the multiple's index; otherwise
// answers 0 and leaves the coordinate alone.
int32_t gridSnap(int16_t &coordinate);

// Rectangles.  The right edge is x + width and the bottom y + height, both
// exclusive.  Results that would leave the 16-bit ranges are clamped.
CXRect rectSet(int16_t x, int16_t y, uint16_t width, uint16_t height);
inline int32_t rectRight(const CXRect &r) { return int32_t(r.x) + r.width; }
inline int32_t rectBottom(const CXRect &r) { return int32_t(r.y) + r.height; }
bool rectContainsPoint(const CXRect &rect, int32_t x, int32_t y);
// True when inner lies entirely inside outer.
bool rectIsWithin(const CXRect &inner, const CXRect &outer);
// The rectangle whose inclusive corners are the two points.
CXRect rectFromPoints(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// inner's size, centred on outer.
CXRect rectCenterIn(const CXRect &outer, const CXRect &inner);
// rect moved (not resized) into the area; the left and top edges win when it
// does not fit.
CXRect rectMoveInside(const CXRect &rect, int16_t x, int16_t y, uint16_t width, uint16_t height);
CXRect rectClipTo(const CXRect &rect, int16_t x, int16_t y, uint16_t width, uint16_t height);
// The overlap; without overlap the width or height is 0, at the larger start.
CXRect rectIntersect(const CXRect &a, const CXRect &b);
// The smallest rectangle holding both.
CXRect rectUnion(const CXRect &a, const CXRect &b);
// rect without a strip that spans its full width or full height; any other
// strip leaves rect as it is.
CXRect rectSubtract(const CXRect &rect, const CXRect &strip);
// Shrinks by n on every side (grows for a negative n); a size smaller than
// 2n becomes 0.
CXRect rectInset(const CXRect &rect, int16_t n);
// Multiplies every field by factor, or divides them by -factor when the
// factor is negative.
CXRect rectScale(const CXRect &rect, int16_t factor);
// A rectangle in stack-window coordinates to screen coordinates, given the
// window's rectangle on the screen and the stack's vertical scroll.  The form
// that takes a stack passes these two.
CXRect rectToScreen(const CXRect &stackWindow, int32_t verticalScroll, const CXRect &rect);

// Text forms: a rectangle is "left,top,right,bottom", a point "x,y".
std::string rectToText(const CXRect &rect);
std::string pointToText(const CXPoint &point);
// False, leaving the output alone, unless the text is four integers (two for
// a point) separated by commas, within the 16-bit ranges, with right not left
// of left and bottom not above top.
bool rectFromText(CXTextSpan text, CXRect &rect);
bool pointFromText(CXTextSpan text, CXPoint &point);

// Point lists.
// One "x,y" line per point, an empty line for a separator, LF between lines
// and none after the last.
std::string pointsToText(const CXPoint *points, uint32_t count);
// Replaces points with the list read from text: lines of two comma-separated
// integers; a bad or out-of-range pair and an empty line give a separator.
void textToPoints(std::vector<CXPoint> &points, CXTextSpan text);
void pointsOffset(CXPoint *points, uint32_t count, int32_t dx, int32_t dy);
// Replaces points with the closed, clockwise 41-point outline of rect with
// corners of the given radius (limited to half the smaller side).
void roundRectToPoints(std::vector<CXPoint> &points, const CXRect &rect, int32_t radius);

// True when (x, y) is closer than about tolerance to a segment of the
// polyline; segments that touch a separator do not count.
bool polylineHitTest(const CXPoint *points, uint32_t count, int32_t x, int32_t y, int32_t tolerance);
// Even-odd test.  The list is not closed implicitly: a closed polygon repeats
// its first point at the end.  Edges that touch a separator do not count.
bool polygonHitTest(const CXPoint *points, uint32_t count, int32_t x, int32_t y);

// An X geometry string ([=][width][{xX}height][{+-}x[{+-}y]]) over rect:
// the parts given replace the rectangle's fields, a '-' offset counts from
// the right or bottom of the screen.  False, leaving rect alone, for an empty
// or malformed text or one with anything after the geometry.
bool parseGeometry(CXTextSpan text, CXRect &rect, uint16_t screenWidth, uint16_t screenHeight);
