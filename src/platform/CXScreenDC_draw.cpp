// The X11 display as a drawing device: every CXDC operation is one or two
// Xlib requests on the current drawable, none of them waits for the server.
#include "CXScreenDC_xlib.h"

#include "CXFontList.h"
#include "CXGeometry.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// These numbers are Xlib's own (FillSolid is 0, FillTiled 1, FillStippled 2, FillOpaqueStippled
// 3). setFillStyle hands the style to XSetFillStyle unconverted, so they must not be renumbered.
constexpr uint16_t FILL_TILED = 1;
constexpr uint16_t FILL_STIPPLED = 2;
constexpr uint16_t FILL_OPAQUE_STIPPLED = 3;
constexpr const char epsPlaceholder[] = "Error opening DPS extension";

// Null for no font as well as for a font without a loaded structure, so callers need a single
// test. Where a font has a font set too, the set wins: textWidth, setFont and drawText all check
// it.
XFontStruct *fontStructOf(const CXFont *font) {
    return font ? static_cast<XFontStruct *>(font->fontStruct) : nullptr;
}
XFontSet fontSetOf(const CXFont *font) { return font ? static_cast<XFontSet>(font->fontSet) : nullptr; }

// Xlib takes counts as int; longer texts are cut there rather than wrapped.
int clampLength(uint32_t length) { return int(std::min<uint32_t>(length, 0x7fffffff)); }

// x modulo size, never negative.
int positiveModulo(int x, int size) { return ((x % size) + size) % size; }

} // namespace

// A text of n bytes holds (n + 1) / 2 characters; an odd last byte is the
// first byte of a character whose second byte is 0, so nothing past the
// text is read.
static const XChar2b *wideCharacters(CXScreenDC::XState &s, const char *text, uint32_t length,
                                     int &count) {
    // Three bytes "abc" give (3 + 1) / 2 = 2 characters: 'a' 'b', then 'c' with a second byte of
    // 0.
    count = int(std::min<uint32_t>((length + 1) / 2, 0x7fffffff));
    // The buffer belongs to the connection state and is reused, so the pointer returned holds only
    // until the next call; measure or draw with it before converting another text.
    s.wideText.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(i) * 2;
        // The first byte of each pair is the high one (byte1, the row of the font), whatever the
        // byte order of the machine.
        s.wideText[size_t(i)].byte1 = static_cast<unsigned char>(text[at]);
        s.wideText[size_t(i)].byte2 = at + 1 < length ? static_cast<unsigned char>(text[at + 1]) : 0;
    }
    return s.wideText.data();
}

// Converts into a buffer shared by drawLines and fillPolygon. The result is valid until the next
// call; that suffices because Xlib copies the points into its request before it returns.
static const XPoint *xPoints(CXScreenDC::XState &s, const CXPoint *points, uint16_t count) {
    s.points.resize(count);
    for (uint16_t i = 0; i < count; ++i) s.points[i] = XPoint{points[i].x, points[i].y};
    return s.points.data();
}

// The rectangle is recorded even while no display is open. The request also puts the clip origin
// back to 0, 0, so a setClipOrigin meant for this clip has to come after it.
void CXScreenDC::setClip(const CXRect &rect) {
    XState &s = *state;
    s.clip = XRectangle{rect.x, rect.y, rect.width, rect.height};
    s.clipped = true;
    if (!s.display) return;
    XSetClipRectangles(s.display, s.currentGC(), 0, 0, &s.clip, 1, YXBanded);
}

// Only the flag is dropped; s.clip keeps its last rectangle and means nothing while clipped is
// false. Removing the mask also ends a clip made by setClipRegion.
void CXScreenDC::clearClip() {
    XState &s = *state;
    s.clipped = false;
    if (s.display) XSetClipMask(s.display, s.currentGC(), None);
}

// Measures with the font's own data, in the same order of choice as drawText (font set, two-byte,
// one-byte), so that the width fits what is drawn. The context's font plays no part.
uint16_t CXScreenDC::textWidth(CXFont *font, const char *text, uint32_t length) {
    if (!state->display || !text || length == 0) return 0;
    long width = 0;
    if (XFontSet set = fontSetOf(font)) {
        width = XmbTextEscapement(set, text, clampLength(length));
    } else if (XFontStruct *fs = fontStructOf(font)) {
        if (font->twoByte) {
            int count = 0;
            const XChar2b *wide = wideCharacters(*state, text, length, count);
            width = XTextWidth16(fs, wide, count);
        } else {
            width = XTextWidth(fs, text, clampLength(length));
        }
    } else {
        return 0;
    }
    // An escapement can be negative, which becomes 0; a sum of 70000 becomes 65535.
    return uint16_t(std::clamp<long>(width, 0, 65535));
}

// Only the loaded font counts; name, size and style are ignored. A font set is not put into the
// context, since the Xmb calls take it as an argument.
void CXScreenDC::setFont(CXTextSpan, uint16_t, uint16_t, CXFont *font) {
    XState &s = *state;
    XFontStruct *fs = fontStructOf(font);
    if (!s.display || !fs || fontSetOf(font)) return;
    XSetFont(s.display, s.currentGC(), fs->fid);
}

// Only the pixel value is used, so the colour must already have one; the red, green and blue parts
// are not looked up here.
void CXScreenDC::setForeground(const CXColor &colour) {
    if (state->display) XSetForeground(state->display, state->currentGC(), colour.pixel);
}

void CXScreenDC::setBackground(const CXColor &colour) {
    if (state->display) XSetBackground(state->display, state->currentGC(), colour.pixel);
}

void CXScreenDC::setDashes(uint16_t offset, const uint8_t *dashes, uint16_t count) {
    // An empty dash list is a protocol error; a zero dash too.
    if (!state->display || !dashes || count == 0) return;
    // The whole list is checked before anything is sent: one zero refuses all of it, and the
    // context keeps the dashes it had.
    for (uint16_t i = 0; i < count; ++i)
        if (dashes[i] == 0) return;
    XSetDashes(state->display, state->currentGC(), offset,
               reinterpret_cast<const char *>(dashes), count);
}

// A tile whose size cannot be read (a pixmap that is gone, or of another
// depth) is not used: the fill stays solid instead of tiling with garbage.
void CXScreenDC::setFillStyle(uint16_t style, CXPixmap pattern, int16_t x, int16_t y) {
    XState &s = *state;
    if (!s.display || style > FILL_OPAQUE_STIPPLED) return;
    GC gc = s.currentGC();
    int originX = x, originY = y;
    if (style == FILL_TILED) {
        uint16_t width = 0, height = 0, depth = 0;
        if (pattern == 0 || !getPixmapGeometry(pattern, width, height, depth)) {
            // The tile and its origin stay as they were; only the style changes.
            XSetFillStyle(s.display, gc, FillSolid);
            return;
        }
        XSetTile(s.display, gc, pattern);
        // A tiling repeats every width pixels, so the origin can be reduced without changing the
        // picture: x = -3 with a width of 8 gives ((-3 % 8) + 8) % 8 = 5.
        originX = positiveModulo(x, width);
        originY = positiveModulo(y, height);
    } else if (style == FILL_STIPPLED || style == FILL_OPAQUE_STIPPLED) {
        // Without a pattern the stipple kept in the connection state stands in.
        XSetStipple(s.display, s.gc, pattern ? Pixmap(pattern) : s.stipple);
    }
    XSetTSOrigin(s.display, s.gc, originX, originY);
    XSetFillStyle(s.display, gc, int(style));
}

// All four numbers reach Xlib unconverted, so callers must use its values (LineSolid is 0, for
// example). A width of 0 is X's thin line, not an invisible one.
void CXScreenDC::setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) {
    if (state->display) XSetLineAttributes(state->display, state->currentGC(), width, style, cap, join);
}

void CXScreenDC::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    XState &s = *state;
    if (s.display) XDrawLine(s.display, s.drawable, s.currentGC(), x1, y1, x2, y2);
}

void CXScreenDC::drawLines(const CXPoint *points, uint16_t count) {
    XState &s = *state;
    // The points are absolute positions and the path is not closed: a closed outline has to repeat
    // its first point. A single point draws nothing.
    if (!s.display || !points || count < 2) return;
    XDrawLines(s.display, s.drawable, s.currentGC(), const_cast<XPoint *>(xPoints(s, points, count)), count,
               CoordModeOrigin);
}

void CXScreenDC::drawSegments(const CXSegment *segments, uint16_t count) {
    XState &s = *state;
    if (!s.display || !segments || count == 0) return;
    // The copy gives X its own segment layout, so that all segments go out in one call.
    std::vector<XSegment> xs(count);
    for (uint16_t i = 0; i < count; ++i)
        xs[i] = XSegment{segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2};
    XDrawSegments(s.display, s.drawable, s.currentGC(), xs.data(), count);
}

// y is the baseline, not the top of the text. imageText also fills the box behind the characters
// with the context's background.
void CXScreenDC::drawText(int16_t x, int16_t y, const char *text, uint32_t length, CXFont *font,
                          bool imageText) {
    XState &s = *state;
    if (!s.display || !text || length == 0) return;
    GC gc = s.currentGC();
    if (XFontSet set = fontSetOf(font)) {
        if (imageText) XmbDrawImageString(s.display, s.drawable, set, gc, x, y, text, clampLength(length));
        else XmbDrawString(s.display, s.drawable, set, gc, x, y, text, clampLength(length));
    } else if (font && font->twoByte) {
        // This branch and the one below draw with the font in the context; the font argument only
        // selects the kind of call. setFont must therefore have run first, as drawEps does.
        int count = 0;
        const XChar2b *wide = wideCharacters(s, text, length, count);
        if (imageText) XDrawImageString16(s.display, s.drawable, gc, x, y, wide, count);
        else XDrawString16(s.display, s.drawable, gc, x, y, wide, count);
    } else if (fontStructOf(font)) {
        if (imageText) XDrawImageString(s.display, s.drawable, gc, x, y, text, clampLength(length));
        else XDrawString(s.display, s.drawable, gc, x, y, text, clampLength(length));
    }
}

// The outline covers exactly width x height pixels, so X is given one less;
// an empty rectangle would wrap to 65535 and is not drawn.
void CXScreenDC::drawRect(const CXRect &rect) {
    XState &s = *state;
    if (!s.display || rect.width == 0 || rect.height == 0) return;
    // X draws nothing for an outline of size 0; one pixel wide it is the fill.
    if (rect.width == 1 || rect.height == 1) {
        XFillRectangle(s.display, s.drawable, s.currentGC(), rect.x, rect.y, rect.width, rect.height);
        return;
    }
    // X draws an outline one pixel wider and higher than the size it is given: x = 5 and width 10
    // are sent as 9 and cover columns 5 to 14.
    XDrawRectangle(s.display, s.drawable, s.currentGC(), rect.x, rect.y, rect.width - 1u, rect.height - 1u);
}

void CXScreenDC::fillRect(const CXRect &rect) {
    XState &s = *state;
    if (!s.display || rect.width == 0 || rect.height == 0) return;
    // A fill covers exactly width x height, so nothing is subtracted here, unlike in drawRect.
    XFillRectangle(s.display, s.drawable, s.currentGC(), rect.x, rect.y, rect.width, rect.height);
}

// Empty rectangles are left out, and if none remains no request is made. Pixels where rectangles
// overlap are drawn more than once, which shows with a function such as GXxor.
void CXScreenDC::fillRects(const CXRect *rects, uint16_t count) {
    XState &s = *state;
    if (!s.display || !rects || count == 0) return;
    std::vector<XRectangle> xs;
    xs.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
        if (rects[i].width != 0 && rects[i].height != 0)
            xs.push_back(XRectangle{rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    if (!xs.empty()) XFillRectangles(s.display, s.drawable, s.currentGC(), xs.data(), int(xs.size()));
}

void CXScreenDC::fillPolygon(const CXPoint *points, uint16_t count) {
    XState &s = *state;
    // Complex promises X nothing about the shape, so outlines that are concave or cross themselves
    // are allowed; a wrong promise of Convex would give undefined results. X closes the path
    // itself.
    if (!s.display || !points || count < 3) return;
    XFillPolygon(s.display, s.drawable, s.currentGC(), const_cast<XPoint *>(xPoints(s, points, count)), count,
                 Complex, CoordModeOrigin);
}

void CXScreenDC::drawRoundRect(const CXRect &rect, uint16_t radius) {
    if (rect.width == 0 || rect.height == 0) return;
    std::vector<CXPoint> outline;
    // The curve becomes a list of points, drawn as joined lines with the current line attributes.
    // drawLines does the check for an open display.
    roundRectToPoints(outline, rect, radius);
    drawLines(outline.data(), uint16_t(outline.size()));
}

void CXScreenDC::fillRoundRect(const CXRect &rect, uint16_t radius) {
    if (rect.width == 0 || rect.height == 0) return;
    std::vector<CXPoint> outline;
    roundRectToPoints(outline, rect, radius);
    fillPolygon(outline.data(), uint16_t(outline.size()));
}

void CXScreenDC::drawArc(const CXRect &oval, int16_t start, int16_t angle) {
    XState &s = *state;
    if (!s.display || oval.width == 0 || oval.height == 0) return;
    // Angles come in degrees and X counts in 64ths: 90 becomes 5760. They start at three o'clock
    // and run counterclockwise when positive. The protocol holds them in 16 bits, so degrees must
    // stay within -512 to 511.
    XDrawArc(s.display, s.drawable, s.currentGC(), oval.x, oval.y, oval.width - 1u, oval.height - 1u,
             start * 64, angle * 64);
}

void CXScreenDC::fillArc(const CXRect &oval, int16_t start, int16_t angle) {
    XState &s = *state;
    if (!s.display || oval.width == 0 || oval.height == 0) return;
    // The same reduced box as in drawArc, so that a fill and an outline of one oval match.
    XFillArc(s.display, s.drawable, s.currentGC(), oval.x, oval.y, oval.width - 1u, oval.height - 1u,
             start * 64, angle * 64);
}

// With a mask the pixels under its set bits are cleared (AND NOT all ones)
// and the pixmap is ORed into them.  The mask's clear bits must leave the
// drawable alone, so the plane is copied with background 0 whatever the
// context's background is, and that background is put back afterwards.
void CXScreenDC::drawImage(CXPixmap mask, CXPixmap pixmap, int16_t sx, int16_t sy, uint16_t width,
                           uint16_t height, int16_t dx, int16_t dy, CXDrawable, uint16_t function) {
    XState &s = *state;
    if (!s.display || pixmap == 0 || width == 0 || height == 0) return;
    // X knows 16 functions, 0 to 15; any other number is drawn as a plain copy.
    if (function > 15) function = GXcopy;
    GC gc = s.currentGC();
    if (mask == 0) {
        XSetFunction(s.display, gc, function);
        XCopyArea(s.display, pixmap, s.drawable, gc, sx, sy, width, height, dx, dy);
        // The context is left at GXcopy, not at the function it had before, so a setFunction does
        // not outlast an image.
        XSetFunction(s.display, gc, GXcopy);
        return;
    }
    XGCValues saved;
    XGetGCValues(s.display, gc, GCBackground, &saved); // Xlib's own copy: no round trip
    XSetForeground(s.display, gc, ~0ul);
    XSetBackground(s.display, gc, 0);
    // GXandInverted stores NOT source AND drawable. A set mask bit supplies all ones and leaves 0;
    // a clear bit supplies the background 0 and leaves the drawable's pixel.
    XSetFunction(s.display, gc, GXandInverted);
    XCopyPlane(s.display, mask, s.drawable, gc, sx, sy, width, height, dx, dy, 1);
    XSetBackground(s.display, gc, saved.background);
    // Over the cleared pixels 0 OR p gives p, which amounts to a copy. Outside the mask the OR
    // still happens, so the pixmap must be 0 there for the drawable to show through unchanged.
    // Functions other than GXcopy are applied as given.
    XSetFunction(s.display, gc, function == GXcopy ? GXor : function);
    XCopyArea(s.display, pixmap, s.drawable, gc, sx, sy, width, height, dx, dy);
    XSetFunction(s.display, gc, GXcopy);
}

// The screen renders no PostScript: it names what is missing in the middle
// of the rectangle.
void CXScreenDC::drawEps(double, double, double, double, double, int16_t, int16_t, CXTextSpan,
                         const char *, uint32_t, const char *, uint32_t, CXTextSpan fontName,
                         uint16_t fontSize, uint16_t fontStyle, CXFont *font, const CXRect &rect) {
    // Needed before drawText, which draws a plain font from the context.
    setFont(fontName, fontSize, fontStyle, font);
    const uint32_t length = uint32_t(std::strlen(epsPlaceholder));
    const int width = textWidth(font, epsPlaceholder, length);
    const int ascent = font ? font->ascent : 0;
    // With x 10, width 200 and a text 120 wide: 10 + 100 - 60 = 50. A text wider than the
    // rectangle starts left of it.
    const int x = rect.x + rect.width / 2 - width / 2;
    // Half the ascent moves the baseline below the middle: y 20, height 100 and ascent 12 give 20
    // + 50 + 6 = 76.
    const int y = rect.y + rect.height / 2 + ascent / 2;
    drawText(int16_t(x), int16_t(y), epsPlaceholder, length, font, false);
}

void CXScreenDC::setGraphicsExposures(bool on) {
    // Decides whether a copy from a partly hidden source makes the server report the areas it
    // could not fill. It acts on the context copyArea uses for depths other than 1.
    if (state->display) XSetGraphicsExposures(state->display, state->gc, on ? True : False);
}

void CXScreenDC::copyArea(CXDrawable source, CXDrawable dest, uint16_t depth, int16_t sx, int16_t sy,
                          uint16_t width, uint16_t height, int16_t dx, int16_t dy, uint16_t function) {
    XState &s = *state;
    if (!s.display || source == 0 || dest == 0 || width == 0 || height == 0) return;
    // A context works only with drawables of its depth. The choice follows the depth argument, not
    // the current drawable, because dest may be a different one.
    GC gc = depth == 1 ? s.gc1 : s.gc;
    // For GXcopy, or a number above 15, the function is not touched and the copy uses the one in
    // the context.
    const bool setFn = function != GXcopy && function <= 15;
    if (setFn) XSetFunction(s.display, gc, function);
    XCopyArea(s.display, source, dest, gc, sx, sy, width, height, dx, dy);
    if (setFn) XSetFunction(s.display, gc, GXcopy);
}

void CXScreenDC::copyPlane(CXDrawable source, CXDrawable dest, int16_t sx, int16_t sy, uint16_t width,
                           uint16_t height, int16_t dx, int16_t dy, uint16_t function, uint32_t pixel) {
    XState &s = *state;
    if (!s.display || source == 0 || dest == 0 || width == 0 || height == 0) return;
    const bool setFn = function != GXcopy && function <= 15;
    // Set bits of the source's lowest plane are painted in pixel, clear bits in the context's
    // background. pixel remains the foreground afterwards.
    XSetForeground(s.display, s.gc, pixel);
    if (setFn) XSetFunction(s.display, s.gc, function);
    XCopyPlane(s.display, source, dest, s.gc, sx, sy, width, height, dx, dy, 1);
    if (setFn) XSetFunction(s.display, s.gc, GXcopy);
}

// Regions live in Xlib's memory, not on the server, so they work without an open display. The
// caller owns the result and gives it back through destroyRegion.
CXRegion CXScreenDC::createRegion() { return CXRegion(XCreateRegion()); }

void CXScreenDC::destroyRegion(CXRegion region) {
    if (region) XDestroyRegion(reinterpret_cast<Region>(region));
}

void CXScreenDC::unionRectWithRegion(const CXRect &rect, CXRegion source, CXRegion dest) {
    if (!source || !dest) return;
    XRectangle r{rect.x, rect.y, rect.width, rect.height};
    // dest receives the union and may be source itself, which adds the rectangle in place.
    XUnionRectWithRegion(&r, reinterpret_cast<Region>(source), reinterpret_cast<Region>(dest));
}

void CXScreenDC::subtractRegion(CXRegion a, CXRegion b, CXRegion dest) {
    if (!a || !b || !dest) return;
    // dest becomes the part of a that lies outside b; its former content is replaced.
    XSubtractRegion(reinterpret_cast<Region>(a), reinterpret_cast<Region>(b), reinterpret_cast<Region>(dest));
}

void CXScreenDC::setClipOrigin(int16_t x, int16_t y) {
    if (state->display) XSetClipOrigin(state->display, state->currentGC(), x, y);
}

void CXScreenDC::setClipRegion(CXRegion region) {
    // Xlib copies the region into the context, so the caller may change or destroy it afterwards.
    // A null region leaves the clip as it is; clearClip removes it.
    if (state->display && region) XSetRegion(state->display, state->currentGC(), reinterpret_cast<Region>(region));
}

void CXScreenDC::setFunction(uint16_t function) {
    // Numbers above 15 are ignored and the old function stays. What is set here lasts until a call
    // such as drawImage puts GXcopy back.
    if (state->display && function <= 15) XSetFunction(state->display, state->currentGC(), function);
}
