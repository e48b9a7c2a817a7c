// The paint tools' shared state and drawing steps, for the image files that
// paint (strokes and shapes, the mouse routing, the paint selection).
#pragma once

#include "CXImage.h"

#include <cstdint>
#include <vector>

// How a figure lands on the picture: shown in a pixel value or a tile of
// pixel values (anchored at the picture's top left), or made transparent.
struct CXPaintInk {
    bool erase = false;
    uint32_t pixel = 0;
    const CXWordImage *tile = nullptr;
};

// The picture being painted with the ink in use and the box of every pixel
// touched since the box was last reset (image coordinates).
struct CXPaintCanvas {
    CXWordImage &pixels;
    CXBitmap &mask;
    CXPaintInk ink;
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;

    CXPaintCanvas(CXWordImage &p, CXBitmap &m) : pixels(p), mask(m) {}
    // Pixels x0..x1 of row y (inclusive, in any order), clipped.
    void span(int32_t y, int32_t x0, int32_t x1);
    void plot(int32_t x, int32_t y) { span(y, x, x); }
    bool touched() const { return left <= right && top <= bottom; }
    CXRect touchedRect() const;
    void resetTouched() { left = top = INT32_MAX, right = bottom = INT32_MIN; }
};

// Calls step(x, y) for every pixel of the one-pixel line from x1, y1 to
// x2, y2, both ends included: one pixel per step of the major axis.
template <class Step>
void forEachLinePoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Step step) {
    const int32_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = -(y2 > y1 ? y2 - y1 : y1 - y2);
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        step(x1, y1);
        if (x1 == x2 && y1 == y2) return;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Figures, in image coordinates.  width 0 or 1 is the thin line; dashes
// (on, off, ... lengths) apply to thin and wide lines alike.
struct CXPenStyle {
    uint16_t width = 0;
    bool roundEnds = false;
    const std::vector<uint8_t> *dashes = nullptr;
};
void paintLine(CXPaintCanvas &c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CXPenStyle &pen);
void paintPolyline(CXPaintCanvas &c, const std::vector<CXPoint> &points, const CXPenStyle &pen);
// Even-odd fill of the closed outline, a pixel filled when its centre lies
// inside.
void fillPolygon(CXPaintCanvas &c, const std::vector<CXPoint> &points);
// Rectangles and ovals span the corner pixels x0,y0 and x1,y1 inclusive.
void paintRectOutline(CXPaintCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CXPenStyle &pen);
void fillRectArea(CXPaintCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// An oval's pie from start over arc degrees (counter-clockwise from three
// o'clock), filled or as its outline.
void paintOval(CXPaintCanvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t start, int32_t arc,
               bool fill, uint16_t width);
// The shape with its hot spot on x, y.
void stampShape(CXPaintCanvas &c, const CXToolShape &shape, int32_t x, int32_t y);

// The state one painting step keeps between press, moves and release.
struct CXPaintStep {
    static bool rightButtonPaint;
    static int16_t dragStartX;  // the previous pointer or the figure's anchor (card coordinates)
    static int16_t dragStartY;
    static CXRect shapeRect;    // the figure's corners, image coordinates
    static std::vector<CXPoint> paintPoints;  // the curve or polygon (card coordinates)
    static CXWordImage scratchPixels;  // the picture when the figure began
    static CXBitmap scratchMask;
    static CXRect lastFigure;   // what the figure covered at the last move (image coordinates)
    // The paint selection of selectionImage (image coordinates), the
    // marquee's dash offset, the tool a paste replaced, and the floating
    // pixels at the selection's size.
    static CXRect selectionRect;
    static uint8_t antsPhase;
    static uint32_t savedPasteTool;
    static CXWordImage floatPixels;
    static CXBitmap floatMask;

    // The floating selection over row y (image coordinates) of area, whose
    // values row holds; maskRow, when given, is set where it shows.
    static void overlayFloating(const CXImage &image, const CXRect &area, std::vector<uint32_t> &row, uint32_t y,
                                std::vector<uint32_t> *maskRow);

    // The ink of the pen and of the brush for the tools, and the pen's line.
    static CXPaintInk penInk();
    static CXPaintInk fillInk();
    static CXPenStyle penStyle();
    // The picture under area is put back from the scratch copy.
    static void restoreScratch(CXImage &image, const CXRect &area);
    // A curve or polygon takes vertices while it has fewer than this less
    // one: what the display draws in one call (the plain device's limit of
    // 1 is no real limit).
    static size_t maxPoints();
    // The undo copy's owner forgets it when image goes.
    static void forgetImage(CXImage *image);
    // The pixmaps and the screen show the canvas's touched box.  Redraws.
    static void showTouched(CXImage &image, const CXPaintCanvas &canvas);
    static CXRect toCard(const CXImage &image, const CXRect &area);
};
