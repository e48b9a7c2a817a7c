// The paint tools on an image: the memory picture painting works on and
// the pixmaps that follow it, the press, drag and release of each tool,
// the constraints (Shift, centred, grid), the flood fill, and the one-step
// undo that exchanges the picture with the one before the last step.
#include "CXImage_paint.h"

#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"

#include <algorithm>
#include <cmath>

// A press, handled by beginPaint, loads the picture into paintPixels and paintMask, takes the undo
// copy and starts the chosen tool. Drag events go through continuePaint and the release through
// endPaint, and both choose their path again from the tool and the state bits. Tools write to
// memory through a CXPaintCanvas, whose touched area putCanvasArea then copies to the pixmaps
// before the card is redrawn. The CXPaintStep statics hold one step at a time, shared by all
// images, so a press must come before its drags and release. Mouse positions are card coordinates;
// subtracting rect.x and rect.y gives picture coordinates.
CXImage *editedImage = nullptr;

namespace {

// The shapes the tools have until images give theirs: a round brush 8
// pixels across, a 16-pixel square eraser and a scatter of spray dots,
// each with its hot spot at the centre.
CXToolShape discShape(uint16_t diameter) {
    // A pixel belongs to the disc when its centre lies within the radius. For diameter 8 the
    // radius is 4: in row 0, x = 2 gives 2.25 + 12.25 = 14.5, within 16, while x = 1 gives 18.5
    // and stays out, so that row covers x 2 to 5.
    CXToolShape shape;
    shape.bits.reset(diameter, diameter, false);
    const double r = diameter / 2.0;
    for (uint32_t y = 0; y < diameter; ++y)
        for (uint32_t x = 0; x < diameter; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            if (dx * dx + dy * dy <= r * r) shape.bits.set(x, y);
        }
    shape.hotX = shape.hotY = int16_t(diameter / 2 + 1);
    return shape;
}

CXToolShape squareShape(uint16_t side) {
    CXToolShape shape;
    shape.bits.reset(side, side, true);
    shape.hotX = shape.hotY = int16_t(side / 2 + 1);
    return shape;
}

CXToolShape sprayDots() {
    CXToolShape shape;
    shape.bits.reset(16, 16, false);
    // A fixed scatter: every 7th pixel of the disc, so the stamps of a
    // spray stroke fill in gradually.
    const CXToolShape disc = discShape(16);
    // The index runs through the 16 by 16 square row by row, so 21 is x 5, y 1. Since 16 is no
    // multiple of 7, the dots shift from row to row and form no columns.
    for (uint32_t i = 0; i < 256; i += 7)
        if (disc.bits.get(i % 16, i / 16)) shape.bits.set(i % 16, i / 16);
    shape.hotX = shape.hotY = 9;
    return shape;
}

}  // namespace

CXToolShape brushShape = discShape(8);
CXToolShape eraserShape = squareShape(16);
CXToolShape sprayShape = sprayDots();

bool CXPaintStep::rightButtonPaint = false;
int16_t CXPaintStep::dragStartX = 0;
int16_t CXPaintStep::dragStartY = 0;
CXRect CXPaintStep::shapeRect;
// Kept in card coordinates, as the mouse reports them; finishCurve turns them into picture
// coordinates.
std::vector<CXPoint> CXPaintStep::paintPoints;
// The picture as it was when the shape began. restoreScratch takes the previous figure away with
// it, and endPaint empties it, which turns later restores into no-ops.
CXWordImage CXPaintStep::scratchPixels;
CXBitmap CXPaintStep::scratchMask;
// In picture coordinates: the area the last drawn figure touched, which has to be restored before
// the next figure is drawn.
CXRect CXPaintStep::lastFigure;

namespace {

// The picture before the last paint step, and the image it belongs to:
// only that image's undo may use or free it.
struct UndoPicture {
    // Compared as an address and never followed. forgetImage clears it, so that a later image at
    // the same address can't take over the old picture.
    const CXImage *owner = nullptr;
    CXWordImage pixels;
    CXBitmap mask;
};
UndoPicture undoPicture;

// The tiles of the pen and brush patterns, read from their pixmaps once
// per painting step.
CXWordImage penTile;
// Inks hold pointers to these two tiles, so they have to stay in place while a canvas uses such an
// ink.
CXWordImage brushTile;
// The display the default pen and brush colours were allocated on.
const CXUIDC *inksAllocatedOn = nullptr;

// The tile is emptied first, so each failure leaves its width at 0. inkOf takes that as having no
// tile and paints with the plain colour instead.
void readTile(CXPixmap pattern, CXWordImage &tile) {
    tile = CXWordImage();
    uint16_t w = 0, h = 0, depth = 0;
    if (!pattern || !screen || !screen->getPixmapGeometry(pattern, w, h, depth) || !w || !h) return;
    CXDeviceImage *image = screen->getImage(pattern, 0, 0, w, h);
    if (!image) return;
    if (image->width == w && image->height == h) {
        tile = CXWordImage(w, h);
        for (uint32_t y = 0; y < h; ++y) unpackImageRow(*image, y, &tile.pixels[size_t(y) * w]);
    }
    screen->destroyImage(image);
}

void prepareInks() {
    // Colours are allocated once per display, but the patterns are read again on each call, since
    // a pattern may have been replaced since the last step.
    if (screen && inksAllocatedOn != screen) {
        screen->allocColor(penColor.colour);
        screen->allocColor(brushColor.colour);
        inksAllocatedOn = screen;
    }
    readTile(penColor.pattern, penTile);
    readTile(brushColor.pattern, brushTile);
}

CXPaintInk inkOf(const CXPaintColor &colour, const CXWordImage &tile) {
    CXPaintInk ink;
    ink.pixel = colour.colour.pixel;
    if (colour.pattern && tile.width) ink.tile = &tile;
    return ink;
}

CXRect unionOf(const CXRect &a, const CXRect &b) {
    // An empty rectangle must not count as a point: lastFigure starts as 0,0,0,0, and taking that
    // corner in would stretch the area to the picture's origin.
    if (!a.width || !a.height) return b;
    if (!b.width || !b.height) return a;
    return rectUnion(a, b);
}

uint32_t toolOf(CXImage &image) { return stackEffectiveTool(image.getStack()); }

// The line from the anchor to the pointer under Shift turns to the nearest
// of slices directions, keeping its length.
void snapAngle(int32_t ax, int32_t ay, int32_t &x, int32_t &y) {
    const double dx = x - ax, dy = y - ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    // With 8 slices the step is 45 degrees. From anchor 0,0 a pointer at 10,3 has length 10.44 and
    // an angle of about 17 degrees, which rounds to 0 and gives 10,0. A slice count of 0 is taken
    // as 1, avoiding a division by zero.
    const double step = 2 * 3.14159265358979323846 / std::max<uint16_t>(paintSlices, 1);
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    x = ax + int32_t(length * std::cos(angle));
    y = ay + int32_t(length * std::sin(angle));
}

// The larger distance reduced to the smaller, each keeping its direction.
void makeSquare(int32_t ax, int32_t ay, int32_t &x, int32_t &y) {
    const int32_t dx = x - ax, dy = y - ay;
    // From anchor 10,10 a pointer at 50,-10 has distances 40 and -20; the side becomes 20 and the
    // point 30,-10. If either distance is 0, the point falls back on the anchor.
    const int32_t side = std::min(std::abs(dx), std::abs(dy));
    x = ax + (dx < 0 ? -side : side);
    y = ay + (dy < 0 ? -side : side);
}

}  // namespace

// --- The memory picture and the pixmaps

bool CXImage::ensurePaintCanvas() {
    // A nonzero width marks the memory picture as present, so repeated calls cost nothing and keep
    // what has been painted.
    if (paintPixels.width) return true;
    if (!screen) return false;
    ensureDisplayForm();
    const uint16_t w = pixmapWidth ? pixmapWidth : rect.width;
    const uint16_t h = pixmapHeight ? pixmapHeight : rect.height;
    if (!w || !h) return false;
    const uint16_t depth = screen->getDepth();
    CXBitmap mask;
    CXDeviceImage *picture = imagePixmap ? buildDisplayImage(*screen, depth, w, h, &mask) : nullptr;
    paintPixels = CXWordImage(w, h);
    // A picture of another size is not used, as its rows would not fit the w by h buffer; the
    // canvas then starts transparent. If just the mask fails to fit, the picture counts as opaque
    // throughout.
    if (picture && picture->width == w && picture->height == h) {
        for (uint32_t y = 0; y < h; ++y) unpackImageRow(*picture, y, &paintPixels.pixels[size_t(y) * w]);
        if (mask.width == w && mask.height == h) paintMask = mask;
        else paintMask.reset(w, h, true);
    } else {
        // Nothing to show yet: a transparent picture of the rect's size.
        paintMask.reset(w, h, false);
    }
    if (picture) screen->destroyImage(picture);
    // An image without a pixmap gets one now, and its size fields follow, so that the pixmap and
    // the memory picture agree. The drawable in use before is selected again afterwards.
    if (!imagePixmap) {
        const CXDrawable drawable = screen->getDrawable();
        imagePixmap = screen->createPixmap(w, h, depth);
        screen->setDrawable(drawable, 0);
        pixmapWidth = w;
        pixmapHeight = h;
        naturalWidth = w;
        naturalHeight = h;
    }
    // Sends the whole picture once, which also creates the mask pixmap if there was none.
    putCanvasArea(CXRect{0, 0, w, h});
    return true;
}

void CXImage::putCanvasArea(const CXRect &area) {
    if (!screen || !paintPixels.width) return;
    // Callers may pass areas that reach past the picture's edge. Clipping keeps the row arithmetic
    // below inside paintPixels, and an area wholly outside ends the call.
    const CXRect a = rectClipTo(area, 0, 0, paintPixels.width, paintPixels.height);
    if (!a.width || !a.height) return;
    const CXDrawable drawable = screen->getDrawable();
    const uint16_t depth = screen->getDepth();
    // The mask pixmap is made whole the first time the picture has one.
    const bool newMask = !maskPixmap;
    if (newMask) maskPixmap = screen->createPixmap(paintPixels.width, paintPixels.height, 1);
    // The colours need just the changed area, but a newly created mask pixmap has nothing in it
    // yet, so its first transfer covers the full size.
    const CXRect m = newMask ? CXRect{0, 0, paintPixels.width, paintPixels.height} : a;
    // A floating selection is laid over the rows on their way to the pixmaps. The rows are copies,
    // so paintPixels and paintMask keep what lies beneath it.
    const bool floating = selectionImage == this && (state & IS_FLOATING);
    if (imagePixmap) {
        CXDeviceImage *rows = screen->createImage(depth, a.width, a.height, false, 0, true, true);
        if (rows) {
            std::vector<uint32_t> values(a.width);
            for (uint32_t y = 0; y < a.height; ++y) {
                const uint32_t *from = &paintPixels.pixels[size_t(a.y + y) * paintPixels.width + uint32_t(a.x)];
                std::copy_n(from, a.width, values.begin());
                if (floating) CXPaintStep::overlayFloating(*this, a, values, a.y + y, nullptr);
                packImageRow(*rows, y, values.data());
            }
            if (screen->setDrawable(imagePixmap, depth)) screen->putImage(rows, 0, 0, a.x, a.y, a.width, a.height);
            screen->destroyImage(rows);
        }
    }
    if (maskPixmap) {
        CXDeviceImage *rows = screen->createImage(1, m.width, m.height, false, 0, true, true);
        if (rows) {
            // overlayFloating takes both colour and mask values; in this pass the mask is wanted,
            // and the colour row is a throwaway.
            std::vector<uint32_t> values(m.width), unused(m.width);
            for (uint32_t y = 0; y < m.height; ++y) {
                for (uint32_t x = 0; x < m.width; ++x) values[x] = paintMask.get(m.x + x, m.y + y);
                if (floating) CXPaintStep::overlayFloating(*this, m, unused, m.y + y, &values);
                packImageRow(*rows, y, values.data());
            }
            if (screen->setDrawable(maskPixmap, 1)) screen->putImage(rows, 0, 0, m.x, m.y, m.width, m.height);
            screen->destroyImage(rows);
        }
    }
    // The transfers selected the pixmaps as drawables, so the caller's own drawable is put back
    // for whatever it draws next.
    screen->endDrawing();
    if (drawable) screen->setDrawable(drawable, 0);
}

CXRect CXPaintStep::toCard(const CXImage &image, const CXRect &area) {
    const CXRect &r = image.getRect();
    return rectSet(offsetCoordinate(r.x, area.x), offsetCoordinate(r.y, area.y), area.width, area.height);
}

// The common end of a stroke: pixmaps first, then the card, then the magnifier, so the redraw
// comes after the new pixels have been sent. A canvas that touched nothing causes no redraw.
void CXPaintStep::showTouched(CXImage &image, const CXPaintCanvas &canvas) {
    if (!canvas.touched()) return;
    const CXRect area = canvas.touchedRect();
    image.putCanvasArea(area);
    const CXRect card = toCard(image, area);
    image.redrawRect(card, false);
    if (magnifyHooks.follow) magnifyHooks.follow(&image, card);
}

void CXPaintStep::restoreScratch(CXImage &image, const CXRect &area) {
    CXWordImage &px = image.paintPixels;
    // Without a copy of the same size there is nothing to restore. This covers calls made when no
    // shape is under way, since the copy is then empty.
    if (scratchPixels.width != px.width || scratchPixels.height != px.height) return;
    const CXRect a = rectClipTo(area, 0, 0, px.width, px.height);
    for (uint32_t y = a.y; y < uint32_t(a.y) + a.height; ++y) {
        std::copy_n(&scratchPixels.pixels[size_t(y) * px.width + a.x], a.width, &px.pixels[size_t(y) * px.width + a.x]);
        for (uint32_t x = a.x; x < uint32_t(a.x) + a.width; ++x) {
            // The area may start or end within a mask byte, so bits are exchanged singly and their
            // neighbours stay as they are. For x = 10 this is byte 1 and bit 0x20.
            const uint8_t bit = uint8_t(0x80u >> (x % 8));
            uint8_t &dst = image.paintMask.row(y)[x / 8];
            dst = uint8_t((dst & ~bit) | (scratchMask.row(y)[x / 8] & bit));
        }
    }
}

size_t CXPaintStep::maxPoints() {
    // A limit under 3, or no display, falls back on 65535, because curveSegment subtracts 1 from
    // the result and needs room for a real outline.
    const uint16_t limit = screen ? screen->getMaxPoints() : 0;
    return limit >= 3 ? limit : 65535;
}

void CXPaintStep::forgetImage(CXImage *image) {
    // Drops the references kept here to an image, including the undo picture's memory; a pointer
    // left behind would be compared with or followed later.
    if (undoPicture.owner == image) undoPicture = UndoPicture();
    if (editedImage == image) editedImage = nullptr;
    if (selectionImage == image) selectionImage = nullptr;
}

// --- Inks

CXPaintInk CXPaintStep::penInk() {
    // The right button comes before Alt and makes the pen erase. The modifiers are read at each
    // call, so pressing Alt during a drag changes the ink from the next figure or segment on.
    if (rightButtonPaint) return CXPaintInk{true, 0, nullptr};
    if (modifierState & MS_ALT) return inkOf(brushColor, brushTile);
    return inkOf(penColor, penTile);
}

CXPaintInk CXPaintStep::fillInk() {
    // Unlike penInk, this takes no notice of Alt.
    if (rightButtonPaint) return CXPaintInk{true, 0, nullptr};
    return inkOf(brushColor, brushTile);
}

CXPenStyle CXPaintStep::penStyle() {
    CXPenStyle pen;
    pen.width = paintLineSize;
    pen.roundEnds = paintRoundEnds;
    // The style points to the shared dash list and holds no copy, so changes to the list show up
    // in a style already made.
    pen.dashes = &paintDashes;
    return pen;
}

// --- Undo

void CXImage::undo(CXUndoRecord *record) {
    if (!record || record->kind != UK_PAINTED) {
        // A deletion undone or done again changes which images are placed.
        CXControl::undo(record);
        ++imageGeneration;
        return;
    }
    // Refused during a drag, since the tool is still working from its own copy of the picture, and
    // for an image that doesn't own the undo picture.
    if ((state & IS_PAINT_DRAG) || undoPicture.owner != this || !ensurePaintCanvas()) return;
    // Swapping and not copying makes the same call serve as redo: a second undo brings the later
    // picture back.
    std::swap(paintPixels, undoPicture.pixels);
    std::swap(paintMask, undoPicture.mask);
    if (paintPixels.width != pixmapWidth || paintPixels.height != pixmapHeight) {
        // A crop came between: the pixmaps take the picture's size again.
        if (screen) {
            screen->freePixmap(imagePixmap);
            screen->freePixmap(maskPixmap);
            imagePixmap = screen->createPixmap(paintPixels.width, paintPixels.height, screen->getDepth());
        }
        // With no mask pixmap left, putCanvasArea below creates one of the new size and fills it
        // completely.
        maskPixmap = 0;
        pixmapWidth = naturalWidth = paintPixels.width;
        pixmapHeight = naturalHeight = paintPixels.height;
        rect.width = pixmapWidth;
        rect.height = pixmapHeight;
    }
    putCanvasArea(CXRect{0, 0, paintPixels.width, paintPixels.height});
    shownMask = paintMask;
    state |= IS_EDITED;
    editedImage = this;
    redrawRect(rect, false);
    if (magnifyHooks.follow) magnifyHooks.follow(this, rect);
}

void CXImage::freeUndo(CXUndoRecord *record) {
    if (!record || record->kind != UK_PAINTED) {
        CXControl::freeUndo(record);
        return;
    }
    // Only this image's own copy: another image's undo stays usable.
    if (undoPicture.owner == this) undoPicture = UndoPicture();
}

// --- Press, drag and release

void CXImage::beginPaint() {
    if (moveHooks.createBackBuffer && getStack()) moveHooks.createBackBuffer(getStack());
    // A press on the frame of the magnified area takes the area along.
    if (onMagnifyFrame(mouseX, mouseY)) {
        beginAreaMove();
        return;
    }
    // Another image's selection and unsaved edits are settled before this image takes over, while
    // editedImage still points to the other one.
    if (selectionImage && selectionImage != this) selectionImage->dropSelection();
    if (editedImage && editedImage != this) editedImage->storeEdits();
    // Has to precede the steps below: the undo copy needs the memory picture, and the stored data
    // may go only once that picture has been built.
    if (!ensurePaintCanvas()) return;
    editedImage = this;
    prepareInks();
    const uint32_t tool = toolOf(*this);
    const int16_t x = mouseX, y = mouseY;
    // From now on the pixmaps are the picture.
    freeStoredData();
    state |= IS_EDITED;
    if (undoLog) {
        // Clearing the log before adding the record leaves one step in it, matching the single
        // undo picture.
        undoLog->clear();
        undoLog->add(this, new CXUndoRecord(UK_PAINTED));
    }
    undoPicture.owner = this;
    // Full copies, made before any tool writes; taken later, they would already contain the first
    // dot or figure of this step.
    undoPicture.pixels = paintPixels;
    undoPicture.mask = paintMask;

    const bool control = (modifierState & MS_CONTROL) != 0;
    switch (tool) {
    case T_BRUSH:
    case T_ERASER:
    case T_SPRAY:
    case T_PENCIL:
        // Control with a painting tool toggles the magnifier. It returns before IS_PAINT_DRAG is
        // set, so no stroke begins.
        if (control) {
            CXPaintStep::rightButtonPaint = false;
            if (magnifyHooks.toggle) magnifyHooks.toggle(this, x, y);
            return;
        }
        // The stroke's start is set to the press itself, so the first call paints from that point
        // to the same point and a click needs no drag to take effect.
        CXPaintStep::dragStartX = x;
        CXPaintStep::dragStartY = y;
        state |= IS_PAINT_DRAG;
        if (tool == T_PENCIL) pencilStroke();
        else brushStroke(tool);
        return;
    case T_BUCKET:
        if (rectContainsPoint(rect, x, y)) bucketFill(int16_t(x - rect.x), int16_t(y - rect.y), CXPaintStep::rightButtonPaint);
        return;
    case T_LINE:
    case T_OVAL:
    case T_RECTANGLE:
    case T_ROUNDED_RECTANGLE:
    case T_REGULAR_POLYGON:
        beginShape();
        drawShape(tool);
        return;
    case T_SELECT:
        beginMarquee();
        return;
    case T_LASSO:
        beginLasso();
        return;
    case T_POLYGON:
        // The polygon needs the copy made by beginShape for its rubber band. It then shares the
        // curve's setup, where the raw press position replaces the grid-snapped start.
        beginShape();
        drawShape(T_LINE);
        [[fallthrough]];
    case T_CURVE:
        CXPaintStep::paintPoints.clear();
        CXPaintStep::paintPoints.push_back(CXPoint{x, y});
        CXPaintStep::dragStartX = x;
        CXPaintStep::dragStartY = y;
        state |= IS_PAINT_DRAG;
        return;
    default:
        return;
    }
}

void CXImage::continuePaint() {
    if (state & IS_MOVING_AREA) {
        continueAreaMove();
        return;
    }
    if (!paintPixels.width) return;
    const uint32_t tool = toolOf(*this);
    // A selection being moved goes to the marquee path whatever the tool, so the lasso takes the
    // drag just while it is still being drawn. endPaint tests in the same order.
    if (tool == T_LASSO && !(state & IS_MOVING_SELECTION)) {
        continueLasso();
        return;
    }
    if (tool == T_SELECT || (state & IS_MOVING_SELECTION)) {
        continueMarquee();
        return;
    }
    switch (tool) {
    case T_BRUSH:
    case T_ERASER:
    case T_SPRAY:
        brushStroke(tool);
        break;
    case T_PENCIL:
        pencilStroke();
        break;
    case T_CURVE:
        curveSegment();
        return;
    case T_LINE:
    case T_OVAL:
    case T_RECTANGLE:
    case T_ROUNDED_RECTANGLE:
    case T_REGULAR_POLYGON:
        drawShape(tool);
        return;
    case T_POLYGON:
        drawShape(T_POLYGON);
        return;
    default:
        return;
    }
    // Reached by the freehand tools: the next segment starts where this one ended. Shapes return
    // earlier, because their start is the fixed anchor, and the curve finds its last point in
    // paintPoints.
    CXPaintStep::dragStartX = mouseX;
    CXPaintStep::dragStartY = mouseY;
}

void CXImage::endPaint() {
    if (state & IS_MOVING_AREA) {
        endAreaMove();
        return;
    }
    const uint32_t tool = toolOf(*this);
    if (tool == T_LASSO && !(state & IS_MOVING_SELECTION)) {
        endLasso();
        return;
    }
    if (tool == T_SELECT || (state & IS_MOVING_SELECTION)) {
        endMarquee();
        return;
    }
    state &= ~IS_PAINT_DRAG;
    switch (tool) {
    case T_LINE:
        // With the right button the line stays as the last drag step drew it.
        if (!CXPaintStep::rightButtonPaint) drawShape(tool);
        break;
    case T_OVAL:
    case T_RECTANGLE:
    case T_ROUNDED_RECTANGLE:
    case T_REGULAR_POLYGON:
        drawShape(tool);
        break;
    case T_POLYGON:
        // The rubber band goes; the outline is drawn whole below.
        CXPaintStep::restoreScratch(*this, CXPaintStep::lastFigure);
        // The pixmaps need the restored area too; restoreScratch changes just the memory picture,
        // and the band would otherwise remain wherever the final outline doesn't cover it.
        putCanvasArea(CXPaintStep::lastFigure);
        if (screen) screen->ungrabPointer();
        finishCurve();
        break;
    case T_CURVE:
        finishCurve();
        break;
    default:
        break;
    }
    // Frees the full-size copies and empties lastFigure, so the next shape can't restore parts of
    // this one.
    CXPaintStep::scratchPixels = CXWordImage();
    CXPaintStep::scratchMask = CXBitmap();
    CXPaintStep::lastFigure = CXRect{0, 0, 0, 0};
    shownMask = paintMask;
}

// --- Strokes

void CXImage::pencilStroke() {
    CXPaintCanvas c(paintPixels, paintMask);
    // The pencil takes the plain pen colour, with no pattern and no Alt exchange, and the default
    // pen style in place of the chosen line size and dashes.
    c.ink = CXPaintStep::rightButtonPaint ? CXPaintInk{true, 0, nullptr} : CXPaintInk{false, penColor.colour.pixel, nullptr};
    paintLine(c, CXPaintStep::dragStartX - rect.x, CXPaintStep::dragStartY - rect.y, mouseX - rect.x,
              mouseY - rect.y, CXPenStyle{});
    CXPaintStep::showTouched(*this, c);
}

void CXImage::brushStroke(uint32_t tool) {
    const CXToolShape &shape = tool == T_ERASER ? eraserShape : tool == T_SPRAY ? sprayShape : brushShape;
    CXPaintCanvas c(paintPixels, paintMask);
    // The eraser erases with either button; the brush and the spray do so with the right one,
    // through fillInk.
    c.ink = tool == T_ERASER ? CXPaintInk{true, 0, nullptr} : CXPaintStep::fillInk();
    const int32_t x2 = mouseX - rect.x, y2 = mouseY - rect.y;
    // The spray stamps once per event and doesn't fill the gap between two positions, so its
    // density depends on how many events arrive.
    if (tool == T_SPRAY) {
        stampShape(c, shape, x2, y2);
    } else {
        // One stamp per step of the line's major axis.
        forEachLinePoint(CXPaintStep::dragStartX - rect.x, CXPaintStep::dragStartY - rect.y, x2, y2,
                         [&](int32_t x, int32_t y) { stampShape(c, shape, x, y); });
    }
    CXPaintStep::showTouched(*this, c);
}

void CXImage::curveSegment() {
    auto &points = CXPaintStep::paintPoints;
    // Stops one short of the limit, which leaves room for the closing point finishCurve may add:
    // at 65535 the drag collects up to 65534 points. Beyond that the drag adds nothing more.
    if (points.empty() || points.size() >= CXPaintStep::maxPoints() - 1) return;
    const CXPoint from = points.back();
    const CXPoint to{mouseX, mouseY};
    points.push_back(to);
    CXPaintCanvas c(paintPixels, paintMask);
    c.ink = CXPaintStep::penInk();
    paintLine(c, from.x - rect.x, from.y - rect.y, to.x - rect.x, to.y - rect.y, CXPaintStep::penStyle());
    CXPaintStep::showTouched(*this, c);
}

void CXImage::finishCurve() {
    std::vector<CXPoint> points;
    points.reserve(CXPaintStep::paintPoints.size() + 1);
    for (const CXPoint &p : CXPaintStep::paintPoints)
        points.push_back(CXPoint{int16_t(p.x - rect.x), int16_t(p.y - rect.y)});
    CXPaintStep::paintPoints.clear();
    CXPaintCanvas c(paintPixels, paintMask);
    // The fill goes first, as it would cover the pen line. Closing the list also closes the
    // outline: points A, B, C become A, B, C, A and get three edges, while an unfilled curve keeps
    // two and stays open.
    if (paintFilled && points.size() > 2) {
        if (!(points.back() == points.front())) points.push_back(points.front());
        c.ink = CXPaintStep::fillInk();
        fillPolygon(c, points);
    }
    if (points.size() > 1) {
        c.ink = CXPaintStep::penInk();
        paintPolyline(c, points, CXPaintStep::penStyle());
    }
    CXPaintStep::showTouched(*this, c);
}

// --- Shapes

void CXImage::beginShape() {
    CXPaintStep::scratchPixels = paintPixels;
    CXPaintStep::scratchMask = paintMask;
    int16_t x = mouseX, y = mouseY;
    gridSnap(x);
    gridSnap(y);
    CXPaintStep::dragStartX = x;
    CXPaintStep::dragStartY = y;
    CXPaintStep::shapeRect = CXRect{int16_t(x - rect.x), int16_t(y - rect.y), 1, 1};
    // An empty last figure makes the first drawShape of the step restore nothing.
    CXPaintStep::lastFigure = CXRect{0, 0, 0, 0};
    state |= IS_PAINT_DRAG;
}

void CXImage::constrainDragPoint(bool isLine, int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1) {
    // The order matters: grid first, then Shift, then centring, so the mirrored corner follows the
    // constrained point. From 100,100 to 130,120 centred, the corners are 70,80 and 130,120; with
    // Shift as well they are 80,80 and 120,120.
    int16_t px = mouseX, py = mouseY;
    gridSnap(px);
    gridSnap(py);
    int32_t ax = CXPaintStep::dragStartX, ay = CXPaintStep::dragStartY;
    int32_t x = px, y = py;
    if (modifierState & MS_SHIFT) {
        if (isLine) snapAngle(ax, ay, x, y);
        else makeSquare(ax, ay, x, y);
    }
    if (::drawCentered) {
        ax = 2 * ax - x;
        ay = 2 * ay - y;
    }
    x0 = ax - rect.x;
    y0 = ay - rect.y;
    x1 = x - rect.x;
    y1 = y - rect.y;
    // Mirroring can carry a corner past 16 bits. The returned coordinates keep their full range,
    // while the rectangle's are held at the limits so that they don't wrap to the other side.
    CXPaintStep::shapeRect = rectFromPoints(int16_t(std::clamp<int32_t>(x0, INT16_MIN, INT16_MAX)),
                                            int16_t(std::clamp<int32_t>(y0, INT16_MIN, INT16_MAX)),
                                            int16_t(std::clamp<int32_t>(x1, INT16_MIN, INT16_MAX)),
                                            int16_t(std::clamp<int32_t>(y1, INT16_MIN, INT16_MAX)));
}

void CXImage::drawShape(uint32_t tool) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<CXPoint> outline;
    if (tool == T_REGULAR_POLYGON) {
        regularPolygonPoints(outline);
    } else if (tool == T_POLYGON) {
        // The rubber band from the last vertex to the pointer.
        const CXPoint &last = CXPaintStep::paintPoints.empty() ? CXPoint{CXPaintStep::dragStartX, CXPaintStep::dragStartY}
                                                                : CXPaintStep::paintPoints.back();
        x0 = last.x - rect.x;
        y0 = last.y - rect.y;
        x1 = mouseX - rect.x;
        y1 = mouseY - rect.y;
    } else {
        constrainDragPoint(tool == T_LINE, x0, y0, x1, y1);
    }
    // The figure of the last move goes, the new one is drawn.
    CXPaintStep::restoreScratch(*this, CXPaintStep::lastFigure);
    CXPaintCanvas c(paintPixels, paintMask);
    const CXPenStyle pen = CXPaintStep::penStyle();
    // Fill is drawn before the outline in each case below, so the pen stays visible on top. Lines
    // and the rubber band enclose nothing and are never filled.
    const bool fill = paintFilled && tool != T_LINE && tool != T_POLYGON;
    switch (tool) {
    case T_LINE:
    case T_POLYGON:
        c.ink = CXPaintStep::penInk();
        paintLine(c, x0, y0, x1, y1, pen);
        break;
    case T_RECTANGLE:
        if (fill) {
            c.ink = CXPaintStep::fillInk();
            fillRectArea(c, x0, y0, x1, y1);
        }
        c.ink = CXPaintStep::penInk();
        paintRectOutline(c, x0, y0, x1, y1, pen);
        break;
    case T_OVAL:
        if (fill) {
            c.ink = CXPaintStep::fillInk();
            paintOval(c, x0, y0, x1, y1, paintStartAngle, paintArcAngle, true, 0);
        }
        c.ink = CXPaintStep::penInk();
        paintOval(c, x0, y0, x1, y1, paintStartAngle, paintArcAngle, false, pen.width);
        break;
    case T_ROUNDED_RECTANGLE:
    case T_REGULAR_POLYGON: {
        if (tool == T_ROUNDED_RECTANGLE) {
            // constrainDragPoint has just set this rectangle for the current pointer position.
            const CXRect r = CXPaintStep::shapeRect;
            roundRectToPoints(outline, r, paintRoundRadius);
        }
        if (fill) {
            c.ink = CXPaintStep::fillInk();
            fillPolygon(c, outline);
        }
        c.ink = CXPaintStep::penInk();
        paintPolyline(c, outline, pen);
        break;
    }
    default:
        break;
    }
    // The old figure's area is sent along with the new one's. When a figure shrinks, the part it
    // gave up has been restored in memory but still shows on the card until it is sent.
    const CXRect shown = unionOf(CXPaintStep::lastFigure, c.touchedRect());
    CXPaintStep::lastFigure = c.touchedRect();
    if (shown.width && shown.height) {
        putCanvasArea(shown);
        const CXRect card = CXPaintStep::toCard(*this, shown);
        redrawRect(card, false);
        if (magnifyHooks.follow) magnifyHooks.follow(this, card);
    }
}

void CXImage::regularPolygonPoints(std::vector<CXPoint> &points) {
    // The drag start is the centre and the pointer the first vertex. With centre 0,0, pointer 10,0
    // and 4 sides the points are 10,0, then 0,10, then -10,0, then 0,-10, and 10,0 again to close.
    // Neither the grid nor the centred setting is applied to the pointer here.
    const int32_t cx = CXPaintStep::dragStartX - rect.x, cy = CXPaintStep::dragStartY - rect.y;
    int32_t px = mouseX - rect.x, py = mouseY - rect.y;
    double dx = px - cx, dy = py - cy;
    const double radius = std::sqrt(dx * dx + dy * dy);
    double start = radius == 0 ? 0 : std::atan2(dy, dx);
    const double pi2 = 2 * 3.14159265358979323846;
    if ((modifierState & MS_SHIFT) && radius != 0) {
        const double step = pi2 / std::max<uint16_t>(paintSlices, 1);
        start = std::round(start / step) * step;
        px = cx + int32_t(radius * std::cos(start));
        py = cy + int32_t(radius * std::sin(start));
    }
    // Fewer than 3 sides would enclose no area, so a smaller setting draws a triangle.
    const uint16_t sides = std::max<uint16_t>(paintPolySides, 3);
    points.clear();
    points.push_back(CXPoint{int16_t(px), int16_t(py)});
    for (uint16_t i = 1; i < sides; ++i) {
        const double a = start + i * pi2 / sides;
        points.push_back(CXPoint{int16_t(cx + int32_t(radius * std::cos(a))), int16_t(cy + int32_t(radius * std::sin(a)))});
    }
    points.push_back(points.front());
}

// --- The bucket

void CXImage::floodFill(const CXWordImage &pixels, const CXBitmap &mask, int32_t x, int32_t y, CXBitmap &region) {
    // Reset before the checks, so a start outside the picture or a mask of another size yields an
    // empty region and the bucket paints nothing.
    region.reset(pixels.width, pixels.height, false);
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return;
    if (mask.width != pixels.width || mask.height != pixels.height) return;
    const bool shown = mask.get(uint32_t(x), uint32_t(y));
    const uint32_t value = pixels.at(uint32_t(x), uint32_t(y));
    // Transparent pixels match each other whatever colour lies beneath them; shown ones must equal
    // the start's value. Refusing pixels already in the region is what lets the fill come to an
    // end.
    const auto matches = [&](int32_t u, int32_t v) {
        if (region.get(uint32_t(u), uint32_t(v))) return false;
        if (mask.get(uint32_t(u), uint32_t(v)) != shown) return false;
        return !shown || pixels.at(uint32_t(u), uint32_t(v)) == value;
    };
    // Seeds wait on a stack; each pops into the maximal run around it,
    // whose rows above and below then give one seed per matching run.
    std::vector<std::pair<int32_t, int32_t>> seeds{{x, y}};
    const int32_t w = pixels.width, h = pixels.height;
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // A seed may have been swallowed by another run while it waited, so it is tested again.
        if (!matches(sx, sy)) continue;
        int32_t left = sx, right = sx;
        while (left > 0 && matches(left - 1, sy)) --left;
        while (right + 1 < w && matches(right + 1, sy)) ++right;
        for (int32_t u = left; u <= right; ++u) region.set(uint32_t(u), uint32_t(sy));
        for (const int32_t ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            // For a run from 3 to 9 whose neighbouring row matches at 3 to 4 and 7 to 9, the seeds
            // are 3 and 7. Staying between left and right joins pixels by their sides and not by
            // corners; parts beyond are found when the seed is popped.
            for (int32_t u = left; u <= right; ++u) {
                if (!matches(u, ny)) continue;
                seeds.emplace_back(u, ny);
                while (u + 1 <= right && matches(u + 1, ny)) ++u;
            }
        }
    }
}

void CXImage::bucketFill(int16_t x, int16_t y, bool erase) {
    if (!ensurePaintCanvas()) return;
    const bool wasBusy = cursorBusy;
    cursorBusy = true;
    CXBitmap region;
    // The region is complete before any pixel changes. Painting during the search could put the
    // value being looked for back into the picture, for example from a pattern.
    floodFill(paintPixels, paintMask, x, y, region);
    CXPaintCanvas c(paintPixels, paintMask);
    c.ink = erase ? CXPaintInk{true, 0, nullptr} : CXPaintStep::fillInk();
    for (uint32_t v = 0; v < region.height; ++v) {
        const uint8_t *bits = region.row(v);
        uint32_t u = 0;
        while (u < region.width) {
            // Whole empty bytes are skipped at once.
            if ((u % 8) == 0 && bits[u / 8] == 0) {
                u += 8;
                continue;
            }
            if (!region.get(u, v)) {
                ++u;
                continue;
            }
            const uint32_t from = u;
            while (u < region.width && region.get(u, v)) ++u;
            // The loop stops one past the run and span takes the last pixel itself: a run from 3
            // to 9 ends with u at 10 and passes 3 and 9.
            c.span(int32_t(v), int32_t(from), int32_t(u) - 1);
        }
    }
    CXPaintStep::showTouched(*this, c);
    shownMask = paintMask;
    cursorBusy = wasBusy;
}
