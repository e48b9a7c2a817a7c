// The paint selection: marking a rectangle with the select tool, lifting
// its pixels into a floating selection that moves with the pointer,
// dropping it back, the image clipboard (cut, copy, clear, paste as a
// floating selection), the crawling marquee, and cropping or extending the
// picture by a Control-held resize; and selecting the image itself, which
// the magnifier follows.
#include "CXImage_paint.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXDLlist.h"
#include "CXObjptr.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>

// Keeps the one paint selection of the program: its rectangle, lifted pixels and mask are static
// and shared, and selectionImage names the image that owns them. A press starts a marquee or
// lasso, or grabs the selection under the pointer; dragging resizes or moves it, and landing
// stamps the floating pixels back into the canvas. The state bits IS_SELECTION, IS_FLOATING and
// IS_MOVING_SELECTION tell how far this has gone, and several steps depend on the order in which
// they change. The rectangle is in picture coordinates and goes through toCard for redrawing. Code
// that changes the canvas frees the stored data and marks the image edited, so that storeEdits can
// follow.
CXRect CXPaintStep::selectionRect;
// Offset into the dash pattern, 0 to 7; moving it on is what makes the marquee crawl.
uint8_t CXPaintStep::antsPhase = 0;
// The tool a paste switched away from, 0 when there is none. dropSelection sets it to 0, so it has
// to be read before that call.
uint32_t CXPaintStep::savedPasteTool = 0;
// Position (0,0) here and in floatMask is the top left of selectionRect. The mask tells which
// pixels belong to the selection, so a lassoed shape need not be a rectangle.
CXWordImage CXPaintStep::floatPixels;
CXBitmap CXPaintStep::floatMask;

namespace {

using Step = CXPaintStep;

// The ants' timer: one per image, told apart by this name's address.
const char antsTimerName[] = "internal";

// Dashes of the marquee: 4 on, 4 off.
const uint8_t antsDashes[] = {4, 4};

// Sets one delay of at least 1 ms; antsTick arms the next one itself.
void armAnts(CXImage *image, uint32_t delayMs) {
    if (screen) screen->addTimer(image, antsTimerName, std::max<uint32_t>(delayMs, 1));
}

// The rectangle the two points span, both included.
CXRect spannedBy(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The points may come in any order. From 3 to 7 gives left 3 and width 5, the extra 1 counting
    // the end point itself.
    const int32_t left = std::min(x0, x1), top = std::min(y0, y1);
    return CXRect{int16_t(std::clamp<int32_t>(left, INT16_MIN, INT16_MAX)),
                  int16_t(std::clamp<int32_t>(top, INT16_MIN, INT16_MAX)),
                  uint16_t(std::min<int32_t>(std::abs(x1 - x0) + 1, 65535)),
                  uint16_t(std::min<int32_t>(std::abs(y1 - y0) + 1, 65535))};
}

bool hasArea(const CXRect &r) { return r.width && r.height; }

// An empty rectangle is left out, so that its position cannot stretch the result.
CXRect unionOf(const CXRect &a, const CXRect &b) {
    if (!hasArea(a)) return b;
    if (!hasArea(b)) return a;
    return rectUnion(a, b);
}

}  // namespace

// --- Showing the selection

void CXPaintStep::overlayFloating(const CXImage &image, const CXRect &area, std::vector<uint32_t> &row, uint32_t y,
                                  std::vector<uint32_t> *maskRow) {
    // Works on one row of the picture, row[0] being the pixel at area.x. The canvas itself is not
    // touched, so the selection can move without leaving a trace.
    if (selectionImage != &image || !(image.getStateBit(IS_FLOATING)) || !floatPixels.width) return;
    const CXRect &s = selectionRect;
    const int32_t fy = int32_t(y) - s.y;
    if (fy < 0 || fy >= floatPixels.height) return;
    for (uint32_t i = 0; i < area.width; ++i) {
        const int32_t fx = int32_t(area.x) + int32_t(i) - s.x;
        // Pixels outside the selection's shape are skipped, and the picture below shows through.
        if (fx < 0 || fx >= floatPixels.width || !floatMask.get(uint32_t(fx), uint32_t(fy))) continue;
        row[i] = floatPixels.at(uint32_t(fx), uint32_t(fy));
        // A floating pixel shows even where the picture beneath is transparent.
        if (maskRow) (*maskRow)[i] = 1;
    }
}

void CXImage::drawMarquee(CXDC &dc) {
    if (scriptDragging || selectionImage != this || !(state & IS_SELECTION)) return;
    const CXRect r = CXPaintStep::toCard(*this, CXPaintStep::selectionRect);
    // An empty rectangle must stop here: width - 1 below would wrap from 0 to 65535.
    if (!hasArea(r)) return;
    dc.setLineAttributes(0, 2, 1, 2);
    dc.setDashes(CXPaintStep::antsPhase, antsDashes, 2);
    // Dashes alternate black and white, so the marquee shows on dark and light pictures alike.
    dc.setForeground(dc.getBlack());
    dc.setBackground(dc.getWhite());
    dc.drawRect(CXRect{r.x, r.y, uint16_t(r.width - 1), uint16_t(r.height - 1)});
    // The line settings and background are set again for whatever is drawn next with the same
    // context.
    dc.setLineAttributes(0, 0, 1, 2);
    dc.setBackground(dc.getBackground());
}

// Returns false for a message that is not its own, true for one it has dealt with.
bool CXImage::antsTick(CXTextSpan message) {
    if (message.view() != antsTimerName || getFrameListSize() >= 2) return false;
    // Returning without arming the timer again is what ends the crawling once the selection is
    // gone.
    if (selectionImage != this || !(state & IS_SELECTION)) return true;
    // The pattern is 4 on and 4 off, 8 in all, so after 7 comes 0 and the movement has no jump.
    CXPaintStep::antsPhase = uint8_t((CXPaintStep::antsPhase + 1) % 8);
    redrawRect(CXPaintStep::toCard(*this, CXPaintStep::selectionRect), false);
    armAnts(this, moveSpeed);
    return true;
}

// --- Lifting, stamping, erasing

void CXImage::liftSelection(bool keepSource) {
    // Clipped first, as the loops read the canvas at every position of this rectangle.
    const CXRect s = rectClipTo(CXPaintStep::selectionRect, 0, 0, paintPixels.width, paintPixels.height);
    CXPaintStep::selectionRect = s;
    CXPaintStep::floatPixels = CXWordImage(s.width, s.height);
    CXPaintStep::floatMask.reset(s.width, s.height, false);
    for (uint32_t y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < s.width; ++x) {
            CXPaintStep::floatPixels.at(x, y) = paintPixels.at(s.x + x, s.y + y);
            if (paintMask.get(s.x + x, s.y + y)) CXPaintStep::floatMask.set(x, y);
        }
    // Must come before IS_FLOATING is set: with that bit eraseSelectionArea would wipe the pixels
    // just lifted instead of those in the canvas.
    if (!keepSource) eraseSelectionArea();
    state |= IS_FLOATING;
}

// Writes the floating pixels into the canvas at the selection's place. The selection goes on
// floating, which lets grabSelection leave a copy behind; landSelection is what ends it.
void CXImage::stampSelection() {
    if (!(state & IS_FLOATING) || !paintPixels.width) return;
    const CXRect &s = CXPaintStep::selectionRect;
    CXPaintCanvas c(paintPixels, paintMask);
    for (uint32_t y = 0; y < CXPaintStep::floatPixels.height; ++y)
        for (uint32_t x = 0; x < CXPaintStep::floatPixels.width; ++x) {
            // Only the pixels of the shape are written, so the corners of a lassoed box do not
            // overwrite the picture.
            if (!CXPaintStep::floatMask.get(x, y)) continue;
            c.ink.pixel = CXPaintStep::floatPixels.at(x, y);
            c.plot(s.x + int32_t(x), s.y + int32_t(y));
        }
    shownMask = paintMask;
    // The stored data no longer matches the canvas, so it is dropped and the image marked as
    // having edits to store.
    freeStoredData();
    state |= IS_EDITED;
    editedImage = this;
}

// Has two targets: a floating selection is blanked and stays in place as an empty one, with the
// canvas untouched; otherwise the rectangle is erased from the canvas.
void CXImage::eraseSelectionArea() {
    if (state & IS_FLOATING) {
        std::fill(CXPaintStep::floatPixels.pixels.begin(), CXPaintStep::floatPixels.pixels.end(), 0u);
        CXPaintStep::floatMask.reset(CXPaintStep::floatPixels.width, CXPaintStep::floatPixels.height, false);
    } else if (paintPixels.width) {
        CXPaintCanvas c(paintPixels, paintMask);
        c.ink.erase = true;
        const CXRect &s = CXPaintStep::selectionRect;
        // The corners are inclusive: x 10 and width 5 erase 10 to 14.
        fillRectArea(c, s.x, s.y, int32_t(s.x) + s.width - 1, int32_t(s.y) + s.height - 1);
        freeStoredData();
        state |= IS_EDITED;
        editedImage = this;
    }
    putCanvasArea(CXPaintStep::selectionRect);
}

void CXImage::grabSelection() {
    state |= IS_MOVING_SELECTION;
    // With Control a copy stays behind. A selection not yet lifted is lifted without erasing, one
    // already floating is stamped where it is. Without Control a floating selection needs nothing
    // more before it moves.
    const bool copy = (modifierState & MS_CONTROL) != 0;
    if (!(state & IS_FLOATING)) liftSelection(copy);
    else if (copy) stampSelection();
}

void CXImage::landSelection() {
    // The stamping must come before the flags are cleared, since stampSelection returns at once
    // without IS_FLOATING.
    if (state & IS_FLOATING) stampSelection();
    state &= ~(IS_SELECTION | IS_FLOATING | IS_MOVING_SELECTION);
    // Empty images release the memory and keep overlayFloating from drawing anything.
    CXPaintStep::floatPixels = CXWordImage();
    CXPaintStep::floatMask = CXBitmap();
    if (selectionImage == this) selectionImage = nullptr;
    if (screen) screen->cancelMessages(this, antsTimerName);
}

// Lands the selection and brings the display up to date: first the canvas area is put to the
// pixmap, then the card is redrawn from it, then a magnified view follows.
void CXImage::dropSelection() {
    const CXRect area = CXPaintStep::selectionRect;
    landSelection();
    putCanvasArea(area);
    const CXRect card = CXPaintStep::toCard(*this, area);
    redrawRect(card, false);
    if (magnifyHooks.follow) magnifyHooks.follow(this, card);
    CXPaintStep::savedPasteTool = 0;
}

// --- The select tool's press, drag and release

void CXImage::beginMarquee() {
    // The selection's data is shared by all images, so another image's selection has to land
    // before this one takes it over.
    if (selectionImage && selectionImage != this) selectionImage->dropSelection();
    // The mouse is in card coordinates, the selection relative to the image's corner.
    const int32_t x = mouseX - rect.x, y = mouseY - rect.y;
    if (state & IS_SELECTION) {
        if (rectContainsPoint(CXPaintStep::selectionRect, x, y)) {
            // The raw pointer position, without the grid, is where the move is measured from.
            CXPaintStep::dragStartX = mouseX;
            CXPaintStep::dragStartY = mouseY;
            grabSelection();
            return;
        }
        if (CXPaintStep::savedPasteTool) {
            // Read before dropSelection sets it to 0. The press only goes back to the former tool
            // and starts no new marquee.
            const uint32_t tool = CXPaintStep::savedPasteTool;
            dropSelection();
            toolChoose(this, tool, CXTextSpan());
            return;
        }
        dropSelection();
    }
    int16_t ax = mouseX, ay = mouseY;
    gridSnap(ax);
    gridSnap(ay);
    CXPaintStep::dragStartX = ax;
    CXPaintStep::dragStartY = ay;
    // A marquee starts as the single pixel under the snapped point, clipped to the picture, and
    // grows in continueMarquee.
    CXPaintStep::selectionRect =
        rectClipTo(CXRect{int16_t(ax - rect.x), int16_t(ay - rect.y), 1, 1}, 0, 0, paintPixels.width, paintPixels.height);
    state |= IS_SELECTION | IS_PAINT_DRAG;
    selectionImage = this;
    armAnts(this, moveSpeed);
}

void CXImage::continueMarquee() {
    int16_t px = mouseX, py = mouseY;
    gridSnap(px);
    gridSnap(py);
    const CXRect old = CXPaintStep::selectionRect;
    if (state & IS_MOVING_SELECTION) {
        // Measured from the last position taken into account, not from the original press.
        const int32_t dx = px - CXPaintStep::dragStartX, dy = py - CXPaintStep::dragStartY;
        const CXRect wanted{offsetCoordinate(old.x, dx), offsetCoordinate(old.y, dy), old.width, old.height};
        const CXRect placed = rectMoveInside(wanted, 0, 0, paintPixels.width, paintPixels.height);
        CXPaintStep::selectionRect = placed;
        // The start moves only as far as the selection really did. If it sits at 90, is asked for
        // 100 and stops at 95, the start moves by 5; the pointer must come back over the other 5
        // before the selection follows, so it stays under the same spot.
        CXPaintStep::dragStartX = int16_t(CXPaintStep::dragStartX + (placed.x - old.x));
        CXPaintStep::dragStartY = int16_t(CXPaintStep::dragStartY + (placed.y - old.y));
    } else {
        int32_t ax = CXPaintStep::dragStartX, ay = CXPaintStep::dragStartY, x = px, y = py;
        if (modifierState & MS_SHIFT) {
            // Shift makes a square of the shorter side: from (10,10) to (30,18) the side is 8 and
            // the corner becomes (18,18).
            const int32_t side = std::min(std::abs(x - ax), std::abs(y - ay));
            x = ax + (x < ax ? -side : side);
            y = ay + (y < ay ? -side : side);
        }
        if (::drawCentered) {
            // The anchor becomes the centre: with ax 20 and x 26 the opposite edge is 14, so 14 to
            // 26 is spanned. This comes after the square, which thus stays square.
            ax = 2 * ax - x;
            ay = 2 * ay - y;
        }
        CXPaintStep::selectionRect = rectClipTo(spannedBy(ax - rect.x, ay - rect.y, x - rect.x, y - rect.y), 0, 0,
                                                paintPixels.width, paintPixels.height);
    }
    // The old area is included so that the marquee and floating pixels disappear from where they
    // were.
    const CXRect changed = unionOf(old, CXPaintStep::selectionRect);
    putCanvasArea(changed);
    redrawRect(CXPaintStep::toCard(*this, changed), false);
}

void CXImage::endMarquee() {
    state &= ~(IS_MOVING_SELECTION | IS_PAINT_DRAG);
    const CXRect &s = CXPaintStep::selectionRect;
    // A side of 2 pixels or less counts as a click rather than a selection.
    if ((state & IS_SELECTION) && (s.width <= 2 || s.height <= 2)) dropSelection();
}

// --- The lasso

void CXImage::beginLasso() {
    if (selectionImage && selectionImage != this) selectionImage->dropSelection();
    auto &points = CXPaintStep::paintPoints;
    if (state & IS_SELECTION) {
        // The same choice as for the marquee: a press inside the box moves the selection, one
        // outside lands it and starts a new path.
        if (rectContainsPoint(CXPaintStep::selectionRect, mouseX - rect.x, mouseY - rect.y)) {
            CXPaintStep::dragStartX = mouseX;
            CXPaintStep::dragStartY = mouseY;
            grabSelection();
            return;
        }
        dropSelection();
    }
    // The path is kept in card coordinates, as it may leave the image. Nothing is selected until
    // endLasso, so IS_SELECTION is not set yet.
    points.assign(1, CXPoint{mouseX, mouseY});
    state |= IS_PAINT_DRAG;
}

// The raster operation that inverts what it draws over.
constexpr uint16_t FUNCTION_XOR = 6;

void CXImage::continueLasso() {
    auto &points = CXPaintStep::paintPoints;
    // Once the limit is reached further movement is ignored, and the release works with the points
    // gathered so far.
    if (points.empty() || points.size() >= CXPaintStep::maxPoints() - 1) return;
    const CXPoint from = points.back();
    points.push_back(CXPoint{mouseX, mouseY});
    // The path is inverted onto the window as it grows, never painted: the
    // card underneath stays as it was, and the release redraws the path's
    // box to take it away.
    if (CXStack *stack = getStack())
        if (screen && screen->setDrawable(stack->getWindow(), 0)) {
            CXColor invert = screen->getBlack();
            // Black XOR white: applied to a black pixel it gives white, and to a white one black.
            invert.pixel ^= screen->getWhite().pixel;
            screen->setFunction(FUNCTION_XOR);
            screen->setForeground(invert);
            screen->drawLine(from.x, from.y, mouseX, mouseY);
            // Copying is set again, or later drawing on this screen would invert too.
            screen->setFunction(CX_INK_SRC_COPY);
            screen->endDrawing();
        }
}

// The card area the lasso's path crossed, with the image's rect.
CXRect CXImage::lassoTrailRect() const {
    // Starting from the image's rect, the box is larger than it only if the path went outside,
    // which is what endLasso tests.
    CXRect box = rect;
    for (const CXPoint &p : CXPaintStep::paintPoints) box = rectUnion(box, CXRect{p.x, p.y, 1, 1});
    return box;
}

void CXImage::endLasso() {
    state &= ~IS_PAINT_DRAG;
    // Has to be worked out before the points are cleared below.
    const CXRect trail = lassoTrailRect();
    std::vector<CXPoint> outline;
    for (const CXPoint &p : CXPaintStep::paintPoints)
        outline.push_back(CXPoint{int16_t(p.x - rect.x), int16_t(p.y - rect.y)});
    CXPaintStep::paintPoints.clear();
    // The inverted path goes wherever it ran, also outside the image.
    if (trail.width != rect.width || trail.height != rect.height) redrawRect(trail, false);
    // Fewer than three points enclose nothing.
    if (outline.size() < 3 || !paintPixels.width) {
        redrawRect(rect, false);
        return;
    }
    // The enclosed pixels, as a region of the picture's size.
    CXWordImage unused(paintPixels.width, paintPixels.height);
    // This mask alone receives the shape; the pixels beside it are there because a canvas needs
    // both.
    CXBitmap region(paintPixels.width, paintPixels.height, false);
    CXPaintCanvas enclosed(unused, region);
    fillPolygon(enclosed, outline);
    // The outline is drawn as well as the filling, so that the pixels under the path itself belong
    // to the selection.
    paintPolyline(enclosed, outline, CXPenStyle{});
    const CXRect box = enclosed.touchedRect();
    // The same least size as for a marquee.
    if (box.width <= 2 || box.height <= 2) {
        redrawRect(rect, false);
        return;
    }
    CXPaintStep::selectionRect = box;
    CXPaintStep::floatPixels = CXWordImage(box.width, box.height);
    CXPaintStep::floatMask.reset(box.width, box.height, false);
    CXPaintCanvas hole(paintPixels, paintMask);
    hole.ink.erase = true;
    for (uint32_t y = 0; y < box.height; ++y)
        for (uint32_t x = 0; x < box.width; ++x) {
            const uint32_t u = box.x + x, v = box.y + y;
            if (!region.get(u, v)) continue;
            // A transparent pixel inside the path is not taken along, so it will not cover
            // anything when the selection lands.
            if (paintMask.get(u, v)) {
                CXPaintStep::floatPixels.at(x, y) = paintPixels.at(u, v);
                CXPaintStep::floatMask.set(x, y);
            }
            // With Control the pixels stay: the lasso lifts a copy.
            if (!(modifierState & MS_CONTROL)) hole.plot(int32_t(u), int32_t(v));
        }
    freeStoredData();
    // A lasso floats from the release on, whereas a marquee is lifted only when it is grabbed.
    state |= IS_EDITED | IS_SELECTION | IS_FLOATING;
    editedImage = this;
    selectionImage = this;
    armAnts(this, moveSpeed);
    putCanvasArea(box);
    redrawRect(rect, false);
}

// --- The image clipboard

CXImage *CXImage::copySelection() {
    // Pending edits are stored first, before the image is copied below.
    storeEdits();
    if (!clipboard || !screen || !ensurePaintCanvas()) return nullptr;
    const bool selected = selectionImage == this && (state & IS_SELECTION);
    // Without a selection the whole picture is taken.
    const CXRect area = selected ? CXPaintStep::selectionRect : CXRect{0, 0, paintPixels.width, paintPixels.height};
    const bool floating = selected && (state & IS_FLOATING);
    CXDeviceImage *rows = screen->createImage(screen->getDepth(), area.width, area.height, true, 0, false, true);
    // Failing here or above leaves the clipboard with what it held, since it is cleared only once
    // the copy is complete.
    if (!rows) return nullptr;
    CXBitmap mask(area.width, area.height, false);
    std::vector<uint32_t> row(area.width);
    for (uint32_t y = 0; y < area.height; ++y) {
        for (uint32_t x = 0; x < area.width; ++x) {
            const uint32_t u = area.x + x, v = area.y + y;
            // A floating selection is asked by its own mask, in its own coordinates, and may reach
            // beyond the canvas. Otherwise the position is checked against the canvas before it is
            // read.
            const bool shown = floating ? CXPaintStep::floatMask.get(x, y) : u < paintPixels.width && v < paintPixels.height && paintMask.get(u, v);
            row[x] = !shown ? 0 : floating ? CXPaintStep::floatPixels.at(x, y) : paintPixels.at(u, v);
            if (shown) mask.set(x, y);
        }
        packImageRow(*rows, y, row.data());
    }
    // The copy starts with all of this image's settings; its size, colours and data are then
    // replaced by those of the selected area.
    CXImage *copy = new CXImage(*this);
    copy->setRect(CXRect{0, 0, area.width, area.height});
    const CXWordImage indices = copy->buildColorTable(*screen, *rows, &mask);
    screen->destroyImage(rows);
    copy->storePixels(indices, &mask);
    clipboard->clear();
    CXStack *stack = getStack();
    clipboard->copyImage(copy, stack ? stack->getWindow() : 0);
    return copy;
}

CXImage *CXImage::cutSelection() {
    CXImage *copy = copySelection();
    if (!paintPixels.width) return copy;
    if (!(selectionImage == this && (state & IS_SELECTION))) {
        // Without a selection the cut takes the whole picture.
        CXPaintStep::selectionRect = CXRect{0, 0, paintPixels.width, paintPixels.height};
        const uint32_t saved = state;
        // The bit is hidden for one call so that the erasing goes to the canvas. Only this bit is
        // put back afterwards: restoring the whole state would lose the IS_EDITED just set.
        state &= ~IS_FLOATING;
        eraseSelectionArea();
        state = (state & ~IS_FLOATING) | (saved & IS_FLOATING);
    } else {
        eraseSelectionArea();
    }
    redrawRect(rect, false);
    return copy;
}

void CXImage::clearSelection() {
    if (!ensurePaintCanvas()) return;
    // Unlike a cut, clearing without a selection does nothing.
    if (!(selectionImage == this && (state & IS_SELECTION))) return;
    eraseSelectionArea();
    redrawRect(rect, false);
}

void CXImage::pasteImage(CXImage *source) {
    if (!source || !screen) return;
    if (currentTool != T_SELECT) {
        CXPaintStep::savedPasteTool = currentTool;
        toolChoose(this, T_SELECT, CXTextSpan());
    }
    // An earlier selection of this image lands first, or its floating pixels would be overwritten
    // below and lost.
    if (selectionImage == this) dropSelection();
    if (!ensurePaintCanvas()) return;
    // The source's colours need pixels: one on the clipboard is not open.
    const bool opened = source->getOpenCount() == 0;
    // Opened only if it was closed, and closed again only in that case, so an image in use
    // elsewhere stays open.
    if (opened) source->open();
    CXBitmap mask;
    CXDeviceImage *picture = source->buildDisplayImage(*screen, screen->getDepth(), 0, 0, &mask);
    if (opened) source->close();
    if (!picture) return;
    CXPaintStep::floatPixels = CXWordImage(picture->width, picture->height);
    for (uint32_t y = 0; y < picture->height; ++y)
        unpackImageRow(*picture, y, &CXPaintStep::floatPixels.pixels[size_t(y) * picture->width]);
    // A source without a mask shows every pixel.
    if (mask.width == picture->width && mask.height == picture->height) CXPaintStep::floatMask = mask;
    else CXPaintStep::floatMask.reset(picture->width, picture->height, true);
    screen->destroyImage(picture);
    const uint16_t w = CXPaintStep::floatPixels.width, h = CXPaintStep::floatPixels.height;
    // Centred on the picture: in a canvas 100 wide, a paste of 40 starts at 30 and one of 140 at
    // -20, reaching past both edges.
    CXPaintStep::selectionRect = CXRect{int16_t((int32_t(paintPixels.width) - w) / 2),
                                        int16_t((int32_t(paintPixels.height) - h) / 2), w, h};
    state |= IS_SELECTION | IS_FLOATING;
    selectionImage = this;
    // Only the first delay is repeatRate; antsTick goes on at moveSpeed.
    armAnts(this, repeatRate);
    putCanvasArea(CXPaintStep::selectionRect);
    redrawRect(rect, false);
}

CXImage *CXImage::cardTopImageOrNew(CXCard *card) {
    if (!card) return nullptr;
    // The ring runs bottom to top: the last image met is the topmost.
    CXImage *top = nullptr;
    if (CXObjptr *first = card->getObjects())
        for (CXObjptr *reference : ringOf(first))
            if (CXObject *object = reference->getObject())
                if (object->getType() == CT_IMAGE) top = static_cast<CXImage *>(object);
    // A card without an image gets a new one to paint on.
    return top ? top : card->createPaintImage();
}

// --- Cropping and extending

void CXImage::computeCropOffsets(CXRect &destination, int16_t &sourceX, int16_t &sourceY) const {
    // The part both sizes have in common, starting at the top left unless a left or top handle was
    // pulled.
    destination = CXRect{0, 0, std::min(rect.width, naturalWidth), std::min(rect.height, naturalHeight)};
    sourceX = sourceY = 0;
    // The left (top) handle keeps the right (bottom) edge of the picture.
    if (rect.width != naturalWidth && (state & CS_SIZE_LEFT)) {
        // With a natural width of 100, pulling the left handle to 130 puts the picture at 30, with
        // new space on its left. Pulling it to 70 skips the first 30 columns.
        if (rect.width > naturalWidth) destination.x = int16_t(rect.width - naturalWidth);
        else sourceX = int16_t(naturalWidth - rect.width);
    }
    if (rect.height != naturalHeight && (state & CS_SIZE_TOP)) {
        if (rect.height > naturalHeight) destination.y = int16_t(rect.height - naturalHeight);
        else sourceY = int16_t(naturalHeight - rect.height);
    }
}

void CXImage::cropToRect() {
    // Kept because the steps below can change rect before the crop uses it.
    const CXRect target = rect;
    // A picture shown scaled is cropped from its own pixels, not from the
    // scaled copy.
    if (imagePixmap && screen && !(state & IS_BORROWED_IMAGE) &&
        (pixmapWidth != naturalWidth || pixmapHeight != naturalHeight)) {
        // Opening the picture may draw elsewhere, so the current drawable is noted and set again.
        const CXDrawable drawable = screen->getDrawable();
        closeData();
        rect = target;
        openPicture(false);
        screen->setDrawable(drawable, 0);
    }
    // Making the canvas may build the display form, which re-centres the
    // rect at the natural size: the rect asked for is put back.
    const bool canvas = !(state & IS_BORROWED_IMAGE) && target.width && target.height && ensurePaintCanvas();
    rect = target;
    // Without a canvas there are no pixels to move, and the new size simply becomes the natural
    // one.
    if (!canvas || !imagePixmap) {
        naturalWidth = rect.width;
        naturalHeight = rect.height;
        return;
    }
    // The canvas holds the picture at its natural size.
    naturalWidth = paintPixels.width;
    naturalHeight = paintPixels.height;
    CXRect to;
    int16_t sx = 0, sy = 0;
    computeCropOffsets(to, sx, sy);
    CXWordImage pixels(rect.width, rect.height);
    // Starts all transparent, so space gained by extending shows nothing until it is painted.
    CXBitmap mask(rect.width, rect.height, false);
    for (uint32_t y = 0; y < to.height; ++y)
        for (uint32_t x = 0; x < to.width; ++x) {
            const uint32_t u = uint32_t(sx) + x, v = uint32_t(sy) + y;
            pixels.at(to.x + x, to.y + y) = paintPixels.at(u, v);
            if (paintMask.get(u, v)) mask.set(to.x + x, to.y + y);
        }
    // A hot spot in the middle stays there: 50 of 100 becomes 30 of 60. This must come before the
    // natural size is replaced; a hot spot elsewhere keeps its numbers.
    if (xHot == naturalWidth / 2) xHot = int16_t(rect.width / 2);
    if (yHot == naturalHeight / 2) yHot = int16_t(rect.height / 2);
    paintPixels = std::move(pixels);
    paintMask = std::move(mask);
    // The pixmaps have the old size, so they are freed and a new one made. The mask's id is set to
    // 0 so that the freed one is not used again.
    screen->freePixmap(imagePixmap);
    screen->freePixmap(maskPixmap);
    maskPixmap = 0;
    imagePixmap = screen->createPixmap(rect.width, rect.height, screen->getDepth());
    pixmapWidth = naturalWidth = rect.width;
    pixmapHeight = naturalHeight = rect.height;
    // Fills the new pixmap from the cropped canvas, and so must follow the replacement of both.
    putCanvasArea(CXRect{0, 0, rect.width, rect.height});
    shownMask = paintMask;
    freeStoredData();
    state |= IS_EDITED;
    editedImage = this;
    redrawRect(rect, false);
}

// --- Hooks

namespace {

// The hook is called without an image, so the owner is looked up when it runs.
void dropAnyPaintSelection() {
    if (selectionImage) selectionImage->dropSelection();
}

void storeEditedImage() {
    if (editedImage) editedImage->storeEdits();
}

}  // namespace

// Lets a change of tool reach the selection and the edited image through plain function pointers.
void CXImage::installPaintHooks() {
    toolChangeHooks.dropPaintSelection = dropAnyPaintSelection;
    toolChangeHooks.readBackPaintPixmaps = storeEditedImage;
}

// --- Selecting the image as a control

// The handles drawn on the card show in the magnified view, which reads
// back what the card shows.
void CXImage::select() {
    CXControl::select();
    if (state & IS_MAGNIFIED) updateMagnified(rect);
}

// The base class goes first here too, so that the magnified view is refreshed after the control's
// state has changed.
void CXImage::deselect() {
    CXControl::deselect();
    if (state & IS_MAGNIFIED) updateMagnified(rect);
}
