// Drawing of scroll bars, scales and progress bars in the four looks, all
// through the drawing device so that it prints as it shows.
#include "CXScrollbar.h"

#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint16_t LF_WINDOWS95 = 4;
constexpr uint16_t SLOT_FORE = 0, SLOT_BACK = 1, SLOT_HILITE = 2, SLOT_TOP = 4, SLOT_BOTTOM = 5, SLOT_SHADOW = 6;
constexpr uint16_t RAISED = 1, SUNKEN = 2;
// The fill style is state of the drawing device and outlives the call that sets it, so code that
// stipples puts FILL_SOLID back before it leaves.
constexpr uint16_t FILL_SOLID = 0, FILL_OPAQUE_STIPPLED = 3;

// Geometry is worked out in 32 bits and narrowed here by saturating, so 40000 becomes 32767
// instead of wrapping round to a negative coordinate.
int16_t coordinate(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }
// A negative length becomes 0, which hasArea then rejects. Callers rely on this when they subtract
// margins from a bar too small to hold them.
uint16_t length16(int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX)); }
CXPoint point(int32_t x, int32_t y) { return CXPoint{coordinate(x), coordinate(y)}; }
bool hasArea(const CXRect &r) { return r.width != 0 && r.height != 0; }

// The fixed colours some looks draw with, given a pixel once.
struct FixedColor {
    uint8_t red, green, blue;
};
constexpr FixedColor MAC_TROUGH_DISABLED = {232, 232, 232};
constexpr FixedColor MAC_THUMB = {153, 153, 255};
constexpr FixedColor MAC_THUMB_PRESSED = {102, 102, 204};
// Ordered dark to light, which the users of the table depend on: drawMacProgress walks it from the
// outside in and takes entry 3 for a disabled bar, and drawThumbGrip takes entry 1 for the dark
// and entry 4 for the light half of a ridge.
constexpr FixedColor MAC_PROGRESS[5] = {{0, 0, 85}, {51, 51, 153}, {102, 102, 204}, {153, 153, 255}, {204, 204, 255}};

// A colour given by its components, with a pixel taken from the display
// once for each colour met.
void setColorValue(CXDC &dc, const CXColor &wanted) {
    // Shared by all scrollbars and kept for the life of the program. Entries are matched on the
    // three components alone, and the entry handed to the device is the stored one, since that
    // carries the pixel.
    static std::vector<CXColor> cache;
    for (const CXColor &entry : cache)
        if (entry.red == wanted.red && entry.green == wanted.green && entry.blue == wanted.blue) {
            dc.setForeground(entry);
            return;
        }
    CXColor colour = wanted;
    colour.flags = 7;
    if (screen) screen->allocColor(colour);
    cache.push_back(colour);
    dc.setForeground(colour);
}

void setFixedColor(CXDC &dc, const FixedColor &c) {
    CXColor colour;
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 153
    // becomes 39321.
    colour.red = uint16_t(c.red * 257);
    colour.green = uint16_t(c.green * 257);
    colour.blue = uint16_t(c.blue * 257);
    setColorValue(dc, colour);
}

// An integer fraction of a length, with a range of 0 giving none of it.
int32_t shareOf(double part, double whole, int32_t length) {
    // The quotient is tested as well as the divisor, because a tiny range or a value that is not
    // finite can still give infinity or NaN, which must not reach the integer conversion below.
    if (whole == 0 || !std::isfinite(part / whole)) return 0;
    // A range that runs backwards works too, as both differences are then negative: start 100, end
    // 0 and value 75 give -25 / -100, a quarter of the length. The clamp keeps the result within 0
    // to length, and the fraction is cut off, not rounded.
    return int32_t(std::clamp(part / whole, 0.0, 1.0) * length);
}

}  // namespace

// Paints the whole control whatever the dirty rect is, from back to front: focus ring, trough,
// arrows, thumb or progress fill, value text and frame.
void CXScrollbar::draw(CXDC &dc, const CXRect &) {
    // The ink is set on the screen, not on this control, so it must be put back at the end; a
    // return added in between would leave it in force for whatever is drawn next.
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(ink);
    // Must come before any geometry: isHorizontal reads the orientation bits, and barLength,
    // barAcross and barStart as well as the branches below depend on it.
    followRectOrientation();
    const bool mac = lookAndFeel == LF_MACINTOSH;
    const CXRect bar = getBarRect();
    // The negative inset grows the rect, so the focus ring lies around the bar and not on it.
    if (lookAndFeel == LF_MOTIF && (state & CS_KEY_FOCUS))
        drawFocusBorder(dc, rectInset(bar, int16_t(-focusBorderWidth)), focusBorderWidth);
    // The inset equals the thickness drawFrame uses, 1 pixel for Macintosh and borderWidth
    // elsewhere, so the trough stays inside the frame.
    const CXRect inner = rectInset(bar, int16_t(mac ? 1 : borderWidth));
    drawTrough(dc, inner);
    if (isScrollBar()) drawArrows(dc, bar);
    const CXRect thumb = getThumbRect(thumbPosition);
    // Progress bars and horizontal scales outside Motif have painters of their own. What is left,
    // scroll bars, vertical scales and Motif scales, gets the rectangular thumb, and that one is
    // left out while the control is disabled.
    if (isProgress()) {
        if (mac && isHorizontal()) drawMacProgress(dc, inner);
        else drawProgress(dc, inner);
    } else if (isScale() && isHorizontal() && lookAndFeel != LF_MOTIF) {
        if (mac) drawMacScale(dc, thumb);
        else drawScale(dc, inner, thumb);
    } else if (!(flags & OF_DISABLED) && hasArea(thumb)) {
        drawThumb(dc, thumb);
    }
    // Text and frame come last, so the text lies over the thumb and the frame over the outer edges
    // of the arrow squares, which are drawn over the full bar.
    if (flags & SF_SHOW_VALUE) drawValueText(dc, bar, thumb);
    if (flags & OF_SHOW_BORDER) drawFrame(dc, bar);
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(CX_INK_SRC_COPY);
}

void CXScrollbar::drawTrough(CXDC &dc, const CXRect &inner) {
    const bool mac = lookAndFeel == LF_MACINTOSH;
    const bool disabled = (flags & OF_DISABLED) != 0;
    if (lookAndFeel == LF_WINDOWS95 && isScrollBar()) {
        dc.setForeground(dc.getGray());
        dc.setBackground(dc.getWhite());
        dc.setFillStyle(FILL_OPAQUE_STIPPLED, 0, inner.x, inner.y);
        dc.fillRect(inner);
        // The fills that follow use the same device and would come out stippled without this
        // reset.
        dc.setFillStyle(FILL_SOLID, 0, 0, 0);
    }
    if (mac && disabled && !isScale()) {
        setFixedColor(dc, MAC_TROUGH_DISABLED);
        dc.fillRect(inner);
    }
    // A disabled control never gets the shadow fill, so the fixed grey painted just above stays
    // visible.
    bool filled = (flags & OF_OPAQUE) && !disabled;
    // For Windows 95 this also lets the stipple of a horizontal scroll bar show.
    if ((lookAndFeel == LF_PM || lookAndFeel == LF_WINDOWS95) && isHorizontal() && !isProgress()) filled = false;
    // This scale has no trough of its own; drawMacScale paints a narrow groove instead.
    if (mac && isHorizontal() && isScale()) filled = false;
    if (filled) {
        setDrawingColor(dc, SLOT_SHADOW, false, false);
        dc.fillRect(inner);
    }
    if (!mac || !isScrollBar()) return;
    // The arrow squares' inner edges and the sunken track between them.
    const int32_t side = barAcross(inner);
    // Measured on the inner rect: for a 20-pixel bar the side is 18, so the dividing line at start
    // + 18 falls on the last pixel column of the 20-pixel arrow square.
    const int32_t start = barStart(inner), end = barStart(inner) + barLength(inner);
    dc.setForeground(dc.getBlack());
    CXRect track = inner;
    if (isHorizontal()) {
        dc.drawLine(coordinate(start + side), inner.y, coordinate(start + side), coordinate(rectBottom(inner) - 1));
        dc.drawLine(coordinate(end - side - 1), inner.y, coordinate(end - side - 1),
                    coordinate(rectBottom(inner) - 1));
        track.x = coordinate(start + side + 1);
        // Takes off both squares and both dividing lines. A bar of 200 by 20 has an inner rect of
        // 198 by 18, and 198 - 36 - 2 leaves a track of 160, the bar without its two 20-pixel
        // squares.
        track.width = length16(barLength(inner) - 2 * side - 2);
    } else {
        dc.drawLine(inner.x, coordinate(start + side), coordinate(rectRight(inner) - 1), coordinate(start + side));
        dc.drawLine(inner.x, coordinate(end - side - 1), coordinate(rectRight(inner) - 1),
                    coordinate(end - side - 1));
        track.y = coordinate(start + side + 1);
        track.height = length16(barLength(inner) - 2 * side - 2);
    }
    // On a bar with no room between the arrows the length was clamped to 0, and the track is left
    // out.
    if (hasArea(track)) draw3dBorder(dc, track, SUNKEN, 1);
}

// Puts one square at each end of the full bar, as long as the bar is thick but no longer than the
// bar. On a bar shorter than two squares they overlap, and the second is drawn over the first.
void CXScrollbar::drawArrows(CXDC &dc, const CXRect &bar) {
    const int32_t side = barAcross(bar);
    // scrollbarMode is shared by all scrollbars, so it counts only together with this control's
    // own pressed bit; otherwise the arrows of the others would look pressed too.
    const bool pressed = (state & CS_PRESSED) != 0;
    CXRect first = bar, second = bar;
    if (isHorizontal()) {
        first.width = second.width = length16(std::min<int32_t>(side, bar.width));
        second.x = coordinate(rectRight(bar) - second.width);
        drawArrow(dc, first, CX_ARROW_LEFT, pressed && scrollbarMode == SP_LINE_DEC);
        drawArrow(dc, second, CX_ARROW_RIGHT, pressed && scrollbarMode == SP_LINE_INC);
    } else {
        first.height = second.height = length16(std::min<int32_t>(side, bar.height));
        second.y = coordinate(rectBottom(bar) - second.height);
        drawArrow(dc, first, CX_ARROW_UP, pressed && scrollbarMode == SP_LINE_DEC);
        drawArrow(dc, second, CX_ARROW_DOWN, pressed && scrollbarMode == SP_LINE_INC);
    }
}

// The control base's arrow glyph in its square, boxed: raised, sunken
// while pressed, grey when disabled; the Presentation Manager look has
// none.
void CXScrollbar::drawArrow(CXDC &dc, const CXRect &square, uint16_t direction, bool pressed) {
    if (!hasArea(square)) return;
    // The base class is named explicitly because this class declares a drawArrow of its own, which
    // hides the inherited one. The smaller side keeps the glyph square.
    CXControl::drawArrow(dc, square.x, square.y, std::min(square.width, square.height), direction, true, pressed);
}

// Blocks of two thirds of the height with 2-pixel gaps, or one bar in the
// object's own hilite colour; a range of 0 fills nothing.
void CXScrollbar::drawProgress(CXDC &dc, const CXRect &inner) {
    const CXRect r = rectInset(inner, 1);
    if (!hasArea(r)) return;
    const bool horizontal = isHorizontal();
    const int32_t length = horizontal ? r.width : r.height;
    const int32_t fill = shareOf(thumbPosition - startValue, endValue - startValue, length);
    if (fill <= 0) return;
    const int32_t start = horizontal ? r.x : r.y;
    uint16_t index = 0;
    // The fill is chosen in three steps: an own hilite colour gives one solid bar, an own hilite
    // pattern gives blocks in that pattern, and without either the blocks take the accent colour.
    if (findColorIndex(SLOT_HILITE, index)) {
        setDrawingColor(dc, SLOT_HILITE, false, false);
        dc.fillRect(horizontal ? CXRect{r.x, r.y, length16(fill), r.height} : CXRect{r.x, r.y, r.width, length16(fill)});
        return;
    }
    if (findPatternIndex(SLOT_HILITE, index)) {
        setDrawingColor(dc, SLOT_HILITE, false, false);
    } else {
        setColorValue(dc, accentColor.colour);
    }
    const int32_t across = horizontal ? r.height : r.width;
    // With 16 pixels across, a block is 10 long and the next starts 12 further on. The minimum of
    // 1 matters when the bar is 1 pixel across, where two thirds would be cut to 0.
    const int32_t block = std::max<int32_t>(1, across * 2 / 3);
    std::vector<CXRect> blocks;
    // A block that starts inside the filled part is drawn whole, so the blocks may reach past it:
    // a fill of 25 with blocks of 10 starts them at 0, 12 and 24, and the last ends at 34. Only
    // the end of the trough shortens a block.
    for (int32_t at = start; at < start + fill; at += block + 2) {
        const int32_t size = std::min(block, start + length - at);
        if (size <= 0) break;
        blocks.push_back(horizontal ? CXRect{coordinate(at), r.y, length16(size), r.height}
                                    : CXRect{r.x, coordinate(at), r.width, length16(size)});
    }
    for (size_t i = 0; i < blocks.size(); i += UINT16_MAX)
        dc.fillRects(blocks.data() + i, uint16_t(std::min<size_t>(UINT16_MAX, blocks.size() - i)));
    // Drawing in a pattern may have changed the fill style, so it is reset for what follows.
    dc.setFillStyle(FILL_SOLID, 0, 0, 0);
}

// Nested outlines that shrink by a pixel, darkest outside.
void CXScrollbar::drawMacProgress(CXDC &dc, const CXRect &inner) {
    // Drawn before the early returns, so an empty progress bar still shows its sunken edge.
    draw3dBorder(dc, inner, SUNKEN, 1);
    const CXRect r = rectInset(inner, 1);
    if (!hasArea(r)) return;
    const int32_t fill = shareOf(thumbPosition - startValue, endValue - startValue, r.width);
    if (fill <= 0) return;
    CXRect done{r.x, r.y, length16(fill), r.height};
    if (flags & OF_DISABLED) {
        setFixedColor(dc, MAC_PROGRESS[3]);
        dc.fillRect(done);
        return;
    }
    // A done part 12 pixels high gets outlines at heights 12, 10, 8, 6 and 4 in the five colours,
    // and the remaining 2 rows are filled with the last one. Taller bars go on repeating the
    // lightest colour.
    for (size_t ring = 0; hasArea(done); ++ring) {
        setFixedColor(dc, MAC_PROGRESS[std::min<size_t>(ring, 4)]);
        // Another inset would leave nothing, so the rest is filled instead of outlined.
        if (done.width <= 2 || done.height <= 2) {
            dc.fillRect(done);
            break;
        }
        // An outline covers one pixel more than the width and height it is given, hence the 1
        // taken off both.
        dc.drawRect(CXRect{done.x, done.y, length16(done.width - 1), length16(done.height - 1)});
        done = rectInset(done, 1);
    }
}

CXObject *CXScrollbar::fieldSurroundings() const {
    CXObject *parent = getParent();
    // A scrollbar in a group gives null as well, and drawThumb then uses the scrollbar's own back
    // colour.
    return parent && parent->getType() == CT_FIELD ? parent->getParent() : nullptr;
}

// Fills the thumb, then gives it an edge, then marks the middle if it belongs to a scale.
// Horizontal scales arrive here only in the Motif look.
void CXScrollbar::drawThumb(CXDC &dc, const CXRect &thumb) {
    const bool mac = lookAndFeel == LF_MACINTOSH;
    // A thumb that is not opaque, and every Motif thumb, is the back colour.
    const bool plain = lookAndFeel == LF_MOTIF || !(flags & OF_OPAQUE);
    if (plain) {
        setDrawingColor(dc, SLOT_BACK, false, false);
    } else if (mac) {
        setFixedColor(dc, state & SS_DRAGGING ? MAC_THUMB_PRESSED : MAC_THUMB);
    } else if (CXObject *surroundings = fieldSurroundings()) {
        // A field's scrollbar is coloured like what the field lies on.
        surroundings->setDrawingColor(dc, SLOT_BACK, false, false);
    } else {
        setDrawingColor(dc, SLOT_BACK, false, false);
    }
    dc.fillRect(thumb);
    // On a device of depth 1 the thumb gets neither grip nor border.
    if (dc.getDepth() > 1) {
        if (mac && isScrollBar()) drawThumbGrip(dc, thumb);
        else if (flags & OF_3D) draw3dBorder(dc, thumb, RAISED, borderWidth);
        else drawBorder(dc, thumb, 1);
    }
    // The middle mark is two adjacent lines, the top-shadow colour at one pixel before the centre
    // and the bottom-shadow colour at the centre, kept inside the border by the inset.
    if (!isScale()) return;
    const CXRect groove = rectInset(thumb, int16_t(borderWidth));
    if (!hasArea(groove)) return;
    if (isHorizontal()) {
        const int32_t x = groove.x + groove.width / 2;
        setDrawingColor(dc, SLOT_TOP, false, false);
        dc.drawLine(coordinate(x - 1), groove.y, coordinate(x - 1), coordinate(rectBottom(groove) - 1));
        setDrawingColor(dc, SLOT_BOTTOM, false, false);
        dc.drawLine(coordinate(x), groove.y, coordinate(x), coordinate(rectBottom(groove) - 1));
    } else {
        const int32_t y = groove.y + groove.height / 2;
        setDrawingColor(dc, SLOT_TOP, false, false);
        dc.drawLine(groove.x, coordinate(y - 1), coordinate(rectRight(groove) - 1), coordinate(y - 1));
        setDrawingColor(dc, SLOT_BOTTOM, false, false);
        dc.drawLine(groove.x, coordinate(y), coordinate(rectRight(groove) - 1), coordinate(y));
    }
}

// Ridges across the middle of the thumb, two pixels apart, in the thumb's
// dark and light colours, then a frame.
void CXScrollbar::drawThumbGrip(CXDC &dc, const CXRect &thumb) {
    const bool horizontal = isHorizontal();
    // Leaves a margin at the thumb's ends and allows 10 pixels at most. A ridge is a dark and a
    // light line, so that makes five ridges; a thumb smaller than the margin gives a negative room
    // and no ridges.
    const int32_t room = horizontal ? std::min<int32_t>(thumb.width - 6, 10) : std::min<int32_t>(thumb.height - 4, 10);
    const int32_t ridges = std::max<int32_t>(0, room / 2);
    const int32_t middleX = thumb.x + thumb.width / 2, middleY = thumb.y + thumb.height / 2;
    for (int32_t i = 0; i < ridges; ++i) {
        // Centres the ridges on the middle: five ridges lie at -4, -2, 0, 2 and 4, three at -2, 0
        // and 2.
        const int32_t offset = 2 * i - ridges + 1;
        setFixedColor(dc, MAC_PROGRESS[1]);
        if (horizontal) {
            dc.drawLine(coordinate(middleX + offset), coordinate(thumb.y + 3), coordinate(middleX + offset),
                        coordinate(rectBottom(thumb) - 4));
        } else {
            dc.drawLine(coordinate(thumb.x + 3), coordinate(middleY + offset), coordinate(rectRight(thumb) - 4),
                        coordinate(middleY + offset));
        }
        setFixedColor(dc, MAC_PROGRESS[4]);
        if (horizontal) {
            dc.drawLine(coordinate(middleX + offset + 1), coordinate(thumb.y + 3), coordinate(middleX + offset + 1),
                        coordinate(rectBottom(thumb) - 4));
        } else {
            dc.drawLine(coordinate(thumb.x + 3), coordinate(middleY + offset + 1), coordinate(rectRight(thumb) - 4),
                        coordinate(middleY + offset + 1));
        }
    }
    dc.setForeground(dc.getBlack());
    dc.drawRect(CXRect{thumb.x, thumb.y, length16(thumb.width - 1), length16(thumb.height - 1)});
}

// The pointer-shaped thumb of the flat scales: a rectangle whose bottom
// narrows to a point.
static void pointerOutline(const CXRect &thumb, CXPoint (&outline)[5]) {
    const int32_t left = thumb.x, right = rectRight(thumb) - 1, top = thumb.y, bottom = rectBottom(thumb) - 1;
    // Starting the point half a width above the bottom gives sides of 45 degrees: a thumb 11 wide
    // and 20 high at the origin has its shoulders at y 14 and its tip at (5, 19). A very low thumb
    // starts narrowing at its top edge.
    const int32_t shoulder = std::max<int32_t>(top, bottom - thumb.width / 2);
    // The corners run clockwise from the top left. Both scale painters pick their lit and shaded
    // edges by index, so the order must not change.
    outline[0] = point(left, top);
    outline[1] = point(right, top);
    outline[2] = point(right, shoulder);
    outline[3] = point((left + right) / 2, bottom);
    outline[4] = point(left, shoulder);
}

// Presentation Manager and Windows 95: a groove of four lines, the pointer
// thumb and, unless the value shows, ticks below.
void CXScrollbar::drawScale(CXDC &dc, const CXRect &inner, const CXRect &thumb) {
    const double f = inner.height > 25 ? 1.0 : double(inner.height) / 26.0;
    // The groove moves up with the height of the control but lies at most 8 pixels down. With a
    // rect 24 high and an inner rect 20 high, f is 20 / 26, and 4.6 is cut to 4, so the groove
    // starts 5 pixels below the top.
    const int32_t grooveY = rect.y + std::min<int32_t>(int32_t(f * rect.height / 4) + 1, 8);
    const int16_t left = rect.x, right = coordinate(rectRight(rect) - 1);
    const CXColor *lineColors[2] = {&dc.getGray(), &dc.getBlack()};
    for (int32_t i = 0; i < 4; ++i) {
        if (i < 2) dc.setForeground(*lineColors[i]);
        else setDrawingColor(dc, SLOT_TOP, false, false);
        dc.drawLine(left, coordinate(grooveY + i), right, coordinate(grooveY + i));
    }
    if (hasArea(thumb)) {
        CXPoint outline[5];
        pointerOutline(thumb, outline);
        // Unlike the rectangular thumb, this one stays visible on a disabled control and only
        // changes colour.
        setDrawingColor(dc, (flags & OF_DISABLED) ? SLOT_SHADOW : SLOT_BACK, false, false);
        dc.fillPolygon(outline, 5);
        // Left and top edges. The shaded line below starts and ends at the same corners, so the
        // two together close the outline.
        const CXPoint lit[3] = {outline[4], outline[0], outline[1]};
        setDrawingColor(dc, SLOT_TOP, false, false);
        dc.drawLines(lit, 3);
        const CXPoint shaded[4] = {outline[1], outline[2], outline[3], outline[4]};
        setDrawingColor(dc, SLOT_BOTTOM, false, false);
        dc.drawLines(shaded, 4);
    }
    if (flags & SF_SHOW_VALUE) return;
    // Ticks mark the page steps; a step of 0 leaves only the ends, and no
    // more ticks are drawn than the scale has pixels.
    const double step = std::fabs(pageInc - lineInc);
    const double range = std::fabs(endValue - startValue);
    int32_t n = 1;
    // The cap is applied before the conversion, so a huge quotient cannot overflow the integer.
    // With the default values the step is 8192 - 512 = 7680, and 65535 / 7680 = 8.5 gives 8
    // intervals and 9 ticks.
    if (step > 0 && std::isfinite(range / step)) n = int32_t(std::min(range / step, double(rect.width)));
    n = std::max<int32_t>(n, 1);
    const int32_t w = thumb.width;
    // The ticks begin half a thumb in from the left edge: a rect 200 wide at x 0 with a thumb of
    // 11 has its first tick at 5 and its last at 195.
    const int32_t span = int32_t(rect.width) - w + 1;
    // rectBottom is already the first row below the thumb, so the extra 1 leaves an empty row
    // between them.
    const int32_t top = rectBottom(thumb) + 1;
    std::vector<CXSegment> ticks;
    for (int32_t i = 0; i <= n; ++i) {
        // The product is taken in 64 bits, as tick number and span can each come near 65535.
        // Dividing last spreads the rounding, so the final tick lands exactly on the end of the
        // span.
        const int32_t x = w / 2 + rect.x + int32_t(int64_t(i) * span / n);
        const int32_t tall = (i == 0 || i == n) ? 4 : 3;
        ticks.push_back(CXSegment{coordinate(x), coordinate(top), coordinate(x), coordinate(top + tall - 1)});
    }
    setDrawingColor(dc, SLOT_FORE, false, false);
    // The count passed is 16 bits wide, while a scale of 65535 intervals has 65536 ticks, so they
    // go out in batches.
    for (size_t i = 0; i < ticks.size(); i += UINT16_MAX)
        dc.drawSegments(ticks.data() + i, uint16_t(std::min<size_t>(UINT16_MAX, ticks.size() - i)));
}

// Macintosh: a sunken groove 4 pixels high and the pointer thumb with a
// two-colour bevel.
void CXScrollbar::drawMacScale(CXDC &dc, const CXRect &thumb) {
    const CXRect bar = getBarRect();
    // The groove keeps 7 pixels clear at either end, so a bar 100 wide has one of 86. At 14 pixels
    // or less the length becomes 0 and no groove is drawn.
    const CXRect groove{coordinate(bar.x + 7), coordinate(int32_t(bar.y) + 6), length16(bar.width - 14), 4};
    if (hasArea(groove)) draw3dBorder(dc, groove, SUNKEN, 1);
    if (!hasArea(thumb)) return;
    CXPoint outline[5];
    pointerOutline(thumb, outline);
    setFixedColor(dc, state & SS_DRAGGING ? MAC_THUMB_PRESSED : MAC_THUMB);
    dc.fillPolygon(outline, 5);
    const CXPoint lit[3] = {outline[4], outline[0], outline[1]};
    dc.setForeground(dc.getWhite());
    dc.drawLines(lit, 3);
    const CXPoint shaded[4] = {outline[1], outline[2], outline[3], outline[4]};
    dc.setForeground(dc.getBlack());
    dc.drawLines(shaded, 4);
}

// Shows what formatValue returns. A horizontal bar centres the text on the thumb; a vertical one
// puts it to the right of the thumb.
void CXScrollbar::drawValueText(CXDC &dc, const CXRect &bar, const CXRect &thumb) {
    const std::string text = formatValue(thumbPosition);
    std::string fontName;
    uint16_t size = 0, style = 0;
    effectiveFont(fontName, size, style);
    // Without a dispatcher the font stays null, and the device still gets the name, size and
    // style.
    CXFont *font = dispatcher ? dispatcher->getFont(CXTextSpan(fontName), size, style, false) : nullptr;
    dc.setFont(CXTextSpan(fontName), size, style, font);
    setDrawingColor(dc, SLOT_FORE, false, false);
    int16_t ascent = 0, descent = 0;
    getFontMetrics(ascent, descent);
    const int32_t width = dc.textWidth(font, text.data(), uint32_t(text.size()));
    const bool motifFocus = lookAndFeel == LF_MOTIF && (state & CS_KEY_FOCUS);
    int32_t x = 0, y = 0;
    if (isHorizontal()) {
        x = thumb.x + (int32_t(thumb.width) - width) / 2;
        // Keeps the text inside the bar: 40 pixels of text centred on a thumb at 90 would start at
        // 75, but in a bar from 0 to 100 it is moved back to 60. The left edge is applied last, so
        // a text wider than the bar starts there and runs over on the right.
        x = std::max<int32_t>(bar.x, std::min<int32_t>(x, rectRight(bar) - width));
        // y is the baseline. Motif puts the text at the top of the control, below the focus ring
        // when there is one, and the other looks put it at the bottom.
        if (lookAndFeel == LF_MOTIF) y = rect.y + ascent + (motifFocus ? focusBorderWidth : 0);
        else y = rectBottom(rect) - descent;
    } else {
        x = thumb.x + thumb.width + (int32_t(rect.width) - thumb.width - width) / 2 -
            (motifFocus ? focusBorderWidth : 0);
        y = thumb.y + thumb.height / 2;
    }
    dc.drawText(coordinate(x), coordinate(y), text.data(), uint32_t(text.size()), font, false);
}

// Horizontal scales go without a frame in the Macintosh and Windows 95 looks, but keep it in Motif
// and Presentation Manager.
void CXScrollbar::drawFrame(CXDC &dc, const CXRect &bar) {
    const bool flatScale = isScale() && isHorizontal();
    if (lookAndFeel == LF_MACINTOSH) {
        if (isProgress()) draw3dBorder(dc, bar, SUNKEN, 1);
        else if (!flatScale) drawBorder(dc, bar, 1);
        return;
    }
    if (flatScale && lookAndFeel == LF_WINDOWS95) return;
    if (flags & OF_3D) draw3dBorder(dc, bar, SUNKEN, borderWidth);
    else drawBorder(dc, bar, borderWidth);
}
