// The scrollbar's value model: construction, clamping a new value and
// sending its message, and the geometry of the bar and the thumb that the
// drawing and the hit tests share.
#include "CXScrollbar.h"

#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGlobalProperties.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a scrollbar's value within its range, tells the scripts about changes and turns values
// into pixels and back. setValue() clamps, redraws and then sends messages, while
// setScrollValues() and moveThumb() store what they are given without a message. getBarRect() and
// getThumbRect() supply the geometry to redrawing, partAt() and the pointer conversions, and they
// rely on orientation and barThickness, which setRect() and open() bring up to date. The press
// mode declared here and the drag's base value are globals shared by all scrollbars, so they
// describe one press at a time.
uint16_t scrollbarMode = SP_NONE;
// The value dragValue() adds the pointer's movement to, so it must be set before a drag is
// followed.
double scrollbarDragValue = 0;

namespace {

// The thicknesses of a scroll bar in the Macintosh look and in the others.
constexpr uint16_t MAC_THICKNESS = 16;
constexpr uint16_t THICKNESS = 20;
constexpr int32_t SCALE_THUMB = 30;
// Used both to place the thumb and to scale a drag, when thumbs are not proportional.
constexpr int32_t FIXED_THUMB = 17;
// The least length of a proportional thumb outside the Macintosh look, which uses the bar's
// thickness instead.
constexpr int32_t MIN_THUMB = 8;

// A double toward zero as an integer; NaN gives 0 and the ends of the
// range are kept far from overflow.
int32_t truncated(double value) {
    if (!(value == value)) return 0;
    // The clamp comes before the cast because converting a double outside the range of int32_t is
    // undefined. Stopping at 2^30 also leaves room for callers to add a 16-bit coordinate.
    return int32_t(std::clamp(value, -1073741824.0, 1073741824.0));
}

// Saturates instead of wrapping: 40000 becomes 32767, not a negative position.
int16_t coordinate(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }
// A negative length becomes 0; a bare cast would turn -5 into 65531.
uint16_t length16(int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX)); }

// A thumb's start kept on its track, for values outside the range (a file
// or an owner may store them).
int32_t within(int32_t thumbStart, int32_t trackStart, int32_t trackLength, int32_t thumbLength) {
    // The outer max lets the track's start win when the thumb is longer than the track: start 20,
    // length 10 and thumb 17 give 20, not 13.
    return std::max(trackStart, std::min(thumbStart, trackStart + trackLength - thumbLength));
}

// A rect given along and across a bar: for a horizontal bar along is x.
CXRect barRect(bool horizontal, int32_t along, int32_t across, int32_t length, int32_t thickness) {
    if (horizontal) return CXRect{coordinate(along), coordinate(across), length16(length), length16(thickness)};
    return CXRect{coordinate(across), coordinate(along), length16(thickness), length16(length)};
}

}  // namespace

CXScrollbar::CXScrollbar() {
    // Both sides start at the default thickness, which open() recognises and exchanges for the one
    // of the current look.
    rect.width = THICKNESS;
    rect.height = THICKNESS;
    flags |= OF_TRAVERSAL | SF_HORIZONTAL;
}

// Written by hand, so a field added to the class must be added here too or copies will start with
// its default.
CXScrollbar::CXScrollbar(const CXScrollbar &other)
    : CXControl(other), thumbPosition(other.thumbPosition), thumbSize(other.thumbSize), lineInc(other.lineInc),
      pageInc(other.pageInc), barThickness(other.barThickness), formatWidth(other.formatWidth),
      formatMaxDecimals(other.formatMaxDecimals), formatMinDecimals(other.formatMinDecimals),
      startText(other.startText), endText(other.endText), startValue(other.startValue),
      endValue(other.endValue) {
    // A copy made during a drag must not take itself for the one being dragged.
    state &= ~SS_DRAGGING;
}

// The press of a scrollbar that goes away must not be taken for another's.
CXScrollbar::~CXScrollbar() {
    if (state & CS_PRESSED) scrollbarMode = SP_NONE;
}

CXControl *CXScrollbar::clone(bool attachIt, uint16_t placement) {
    CXScrollbar *copy = new CXScrollbar(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

// Starts from the template scrollbar when there is one. The owner's 3D and disabled flags are
// copied once, at this moment; nothing here keeps them in step later.
CXScrollbar *CXScrollbar::makeEmbedded(CXControl &owner) {
    CXScrollbar *bar = templateScrollbar ? new CXScrollbar(*templateScrollbar) : new CXScrollbar;
    bar->setOwner(&owner);
    bar->setFlag(false, OF_TRAVERSAL);
    bar->setFlag(owner.getFlag(OF_3D), OF_3D);
    bar->setFlag(owner.getFlag(OF_DISABLED), OF_DISABLED);
    bar->allowMessages(false);
    return bar;
}

// Keeps the source's flags, unlike makeEmbedded(), which takes some from the owner. The owner has
// to be set anew because the source may belong to another control.
CXScrollbar *CXScrollbar::copyEmbedded(const CXScrollbar &source, CXControl &owner) {
    CXScrollbar *bar = new CXScrollbar(source);
    bar->setOwner(&owner);
    bar->allowMessages(false);
    return bar;
}

void CXScrollbar::open() {
    // A side exactly as thick as the other look's default is taken for a default and exchanged: in
    // the Macintosh look 200 by 20 becomes 200 by 16. Other sizes stay. This precedes the two
    // calls at the end, which work from the final rect.
    const uint16_t from = lookAndFeel == LF_MACINTOSH ? THICKNESS : MAC_THICKNESS;
    const uint16_t to = lookAndFeel == LF_MACINTOSH ? MAC_THICKNESS : THICKNESS;
    if (rect.width == from) rect.width = to;
    if (rect.height == from) rect.height = to;
    CXControl::open();
    followRectOrientation();
    computeBarThickness();
}

void CXScrollbar::setRect(const CXRect &newRect) {
    rect = newRect;
    // Orientation comes first, since computeBarThickness() asks for it. Nothing is redrawn here.
    followRectOrientation();
    computeBarThickness();
}

void CXScrollbar::followRectOrientation() {
    flags &= ~SF_ORIENTATION;
    // The comparison is strict, so a square scrollbar does not get the horizontal flag.
    if (rect.width > rect.height) flags |= SF_HORIZONTAL;
}

std::string CXScrollbar::formatValue(double value) const {
    std::string text;
    doubleToText(text, value, formatWidth, formatMaxDecimals, formatMinDecimals);
    return text;
}

// --- Values

void CXScrollbar::setValue(double value, const char *message) {
    const double old = thumbPosition;
    const double range = std::fabs(endValue - startValue);
    // The thumb is cut down for good, so that below endValue less the thumb cannot fall on the far
    // side of startValue.
    if (thumbSize > range) thumbSize = range;
    // Only a scroll bar's thumb takes up part of the range: from 0 to 100 with a thumb of 20 the
    // highest value is 80, while a scale reaches 100.
    const double t = isScrollBar() ? thumbSize : 0;
    // A value that is not finite stands for the old one, which is still clamped below in case the
    // range has changed.
    double v = std::isfinite(value) ? value : old;
    if (startValue < endValue) {
        if (v < startValue) v = startValue;
        else if (v + t > endValue) v = endValue - t;
    } else {
        // The range runs downward here: from 100 to 0 with a thumb of 20, a value of 5 becomes 20.
        if (v > startValue) v = startValue;
        else if (v - t < endValue) v = endValue + t;
    }
    // Stored before the tests below, so a closed or hidden scrollbar takes the value too, only
    // without redraw or message.
    thumbPosition = v;
    // An unchanged value ends the matter, except in the line modes, where the message goes out
    // even when the value is already at its limit.
    if (v == old && scrollbarMode != SP_LINE_DEC && scrollbarMode != SP_LINE_INC) return;
    if (!stillOpen() || !(isVisible() || showInvisibles)) return;
    if (v != old) redrawValueChange(old);
    // The text is kept in a local because both messages refer to it through a span, and the first
    // handler may change the scrollbar's value or format.
    const std::string text = formatValue(v);
    const ExecStatus status = sendMessageWithText(message, CXTextSpan(text));
    // A handler that closed the scrollbar (went to another card) ends it.
    if (!stillOpen()) return;
    // A message nobody handled, or one that was passed, is followed by scrollbarDrag. The
    // comparison keeps scrollbarDrag itself from being sent twice.
    if ((status == ES_PASS || status == ES_NOT_HANDLED) && std::strcmp(message, "scrollbarDrag") != 0)
        sendMessageWithText("scrollbarDrag", CXTextSpan(text));
}

bool CXScrollbar::redrawsBehind() const {
    return (flags & SF_SHOW_VALUE) || (isScale() && lookAndFeel != LF_MOTIF);
}

// Redrawing both thumb areas gives the picture the old thumb's pixels
// copied to the new place would, at the cost of those two areas only.
void CXScrollbar::redrawValueChange(double oldValue) {
    if (flags & SF_SHOW_VALUE) {
        const CXRect bar = getBarRect();
        CXRect strip = rect;
        if (!isHorizontal()) {
            // The text of a vertical bar stands to its right after a gap of 2: a bar at x 10 and
            // 12 wide gives a strip from 24 to the control's right edge.
            const int32_t left = int32_t(bar.x) + bar.width + 2;
            strip.x = coordinate(left);
            strip.width = length16(rectRight(rect) - left);
        } else if (lookAndFeel == LF_MOTIF) {
            // In Motif the text lies above the bar, so the strip ends 2 rows short of it: with the
            // control at y 10 and the bar at y 30 it is 18 high.
            strip.height = length16(int32_t(bar.y) - 2 - rect.y);
        } else {
            // The text sits on the bar's bottom edge, centred on the thumb
            // and wider than it: its rows go across the whole control.
            int16_t ascent = 0, descent = 0;
            getFontMetrics(ascent, descent);
            const int32_t top = std::min<int32_t>(rectBottom(getThumbRect(oldValue)),
                                                  rectBottom(rect) - ascent - descent);
            // With a font taller than the control the computed top would lie above it, so the
            // strip starts no higher than the control.
            strip.y = coordinate(std::max<int32_t>(top, rect.y));
            strip.height = length16(rectBottom(rect) - strip.y);
        }
        if (strip.width && strip.height) redrawRect(strip, true);
    }
    if (isProgress()) {
        redrawRect(rect, false);
        return;
    }
    const CXRect before = getThumbRect(oldValue);
    const CXRect after = getThumbRect(thumbPosition);
    // A small change may not move the thumb by a whole pixel; the value text has already been
    // redrawn above.
    if (before == after) return;
    redrawRect(before, true);
    redrawRect(after, true);
}

// Values that are not finite leave their field alone. The position is not clamped, and nothing is
// redrawn or sent. The page increment follows the thumb's size.
void CXScrollbar::setScrollValues(double position, double size, double lineIncrement, double end) {
    if (std::isfinite(position)) thumbPosition = position;
    if (std::isfinite(size)) thumbSize = pageInc = std::fabs(size);
    if (std::isfinite(lineIncrement)) lineInc = lineIncrement;
    if (std::isfinite(end)) endValue = end;
    // Comes last because it compares the new thumb size with the new range.
    updateDisabledState();
}

// Moves the thumb without clamping and without a message, unlike setValue().
void CXScrollbar::moveThumb(double position) {
    if (position == thumbPosition || !std::isfinite(position)) return;
    const double old = thumbPosition;
    thumbPosition = position;
    if (openCount == 0) return;
    // The value text lies beside the thumb or is wider than it, in every
    // look.
    if (flags & SF_SHOW_VALUE) {
        redrawRect(rect, true);
        return;
    }
    const bool behind = redrawsBehind();
    // thumbPosition is already the new one, so redrawing the old area removes the thumb from it.
    redrawRect(getThumbRect(old), behind);
    redrawRect(getThumbRect(position), behind);
}

void CXScrollbar::updateDisabledState() {
    // A thumb as large as the whole range leaves nothing to scroll: size 100 on a range from 0 to
    // 100 disables the bar. The flag is written either way, so an earlier setting of OF_DISABLED
    // is replaced.
    const bool full = thumbSize == std::fabs(endValue - startValue);
    setFlag(lookAndFeel != LF_MOTIF && isScrollBar() && full, OF_DISABLED);
}

// Leaves the thumb's position and size alone. barThickness may depend on the texts cleared here
// and is not worked out again.
void CXScrollbar::resetRange() {
    flags &= ~SF_RANGE;
    startValue = 0;
    endValue = SCROLLBAR_DEFAULT_END;
    startText.clear();
    endText.clear();
}

// --- Geometry

CXRect CXScrollbar::getBarRect() const {
    CXRect bar = rect;
    if (lookAndFeel == LF_MOTIF && (state & CS_KEY_FOCUS)) bar = rectInset(bar, focusBorderWidth);
    if ((flags & SF_SHOW_VALUE) && (lookAndFeel == LF_MOTIF || !isHorizontal())) {
        if (isHorizontal()) {
            // barThickness is a stored result and may be larger than the bar, which the focus
            // border can have narrowed since, so the smaller of the two counts.
            const uint16_t thickness = std::min(barThickness, bar.height);
            // The bar keeps the bottom rows and leaves those above to the text: 40 high with a
            // thickness of 24 moves it down by 16.
            bar.y = coordinate(int32_t(bar.y) + bar.height - thickness);
            bar.height = thickness;
        } else {
            bar.width = std::min(barThickness, bar.width);
        }
    }
    return bar;
}

void CXScrollbar::computeBarThickness() {
    const bool horizontal = isHorizontal();
    const bool focused = lookAndFeel == LF_MOTIF && (state & CS_KEY_FOCUS);
    // Without a value text, or with one drawn over a horizontal bar, the bar takes the full
    // thickness.
    if (!(flags & SF_SHOW_VALUE) || (lookAndFeel != LF_MOTIF && horizontal)) {
        barThickness = horizontal ? rect.height : rect.width;
        return;
    }
    std::string fontName;
    uint16_t size = 0, style = 0;
    if (horizontal) {
        effectiveFont(fontName, size, style);
        // Without a set text height the rows are estimated as four thirds of the font size: size
        // 12 gives 16 rows, which leaves 24 of a height of 40.
        const int32_t textRows = textHeight ? textHeight : int32_t(size) * 4 / 3;
        barThickness = length16(int32_t(rect.height) - (focused ? 2 * focusBorderWidth : 0) - textRows);
        return;
    }
    const int32_t w = int32_t(rect.width) - (focused ? 2 * focusBorderWidth : 0);
    // The label's width is that of the longest of the format, the start text and the end text,
    // counted in zeros. An empty end text counts as five characters.
    size_t digits = std::max<size_t>(formatWidth, 1);
    digits = std::max(digits, startText.size());
    digits = std::max(digits, endText.empty() ? size_t(5) : endText.size());
    // Stays 1 when there is no screen to measure with, so a thickness still comes out.
    uint16_t zeroWidth = 1;
    if (screen) {
        effectiveFont(fontName, size, style);
        CXFont *font = dispatcher ? dispatcher->getFont(CXTextSpan(fontName), size, style, false) : nullptr;
        zeroWidth = screen->textWidth(font, "0", 1);
    }
    const int32_t label = int32_t(length16(int32_t(std::min<size_t>(digits, UINT16_MAX)) * zeroWidth));
    // A bar narrower than its label has no room left for the bar.
    if (w <= 0 || label >= w) {
        barThickness = 0;
        return;
    }
    // The bar gives up the label's width and then the same share of the rest: with w 100 and a
    // label of 40, 40 + 60 * 40 / 100 is 64, leaving 36.
    barThickness = length16(w - (label + (w - label) * label / w));
}

// Takes the value as an argument so that the place of an old thumb can still be found after the
// value has changed.
CXRect CXScrollbar::getThumbRect(double v) const {
    const bool horizontal = isHorizontal();
    const bool mac = lookAndFeel == LF_MACINTOSH;
    const bool flatScale = isScale() && horizontal && lookAndFeel != LF_MOTIF;
    CXRect bar = getBarRect();
    if ((flags & OF_SHOW_BORDER) && !flatScale) bar = rectInset(bar, int16_t(mac ? 1 : borderWidth));
    const double r = endValue - startValue;
    const double offset = v - startValue;
    int32_t start = barStart(bar);
    int32_t length = barLength(bar);
    const int32_t across = barAcross(bar);
    const int32_t acrossStart = horizontal ? bar.y : bar.x;

    if (flatScale) {
        int32_t thumbWidth = 0, thumbHeight = 0;
        if (mac) {
            // A bar 111 long keeps 100 here, so the thumb, 15 wide, has 85 pixels to travel.
            start += 7;
            length -= 11;
            thumbWidth = 15;
            thumbHeight = 16;
        } else {
            // Thin bars get a smaller thumb in proportion: 13 across gives a width of 5 and a
            // height of 7. At 4 across the height would be -2, which the clamp below raises to 0.
            thumbWidth = across > 25 ? 11 : across * 11 / 26;
            thumbHeight = std::min<int32_t>(across, 26) - 6;
        }
        // A bar thinner than the thumb's shape keeps it within.
        thumbHeight = std::max(0, std::min(thumbHeight, across));
        // An empty range would divide by zero, so the thumb stays at the start. In a downward
        // range offset and r are both negative, and the quotient is positive again.
        const int32_t left = start + (r == 0 ? 0 : truncated(offset * (length - thumbWidth) / r));
        // A bar narrower than the thumb's shape shows as much as fits.
        return rectIntersect(barRect(true, within(left, start, length, thumbWidth), acrossStart, thumbWidth, thumbHeight),
                             bar);
    }
    if (isScale()) {
        // A bar shorter than the thumb shows the thumb as long as the bar.
        const int32_t thumbLength = std::max(0, std::min(SCALE_THUMB, length));
        const int32_t top = start + (r == 0 ? 0 : truncated(offset * (length - thumbLength) / r));
        return barRect(horizontal, within(top, start, length, thumbLength), acrossStart, thumbLength, across);
    }
    const int32_t rectLength = horizontal ? rect.width : rect.height;
    const int32_t rectAcross = horizontal ? rect.height : rect.width;
    // A rect no more than three times as long as it is thick shows no thumb: 60 by 20 has none, 61
    // by 20 has one. Callers get an empty rect then.
    if (thumbSize == 0 || rectLength <= 3 * rectAcross) return barRect(horizontal, start, acrossStart, 0, 0);

    // The track starts past the arrow, which is as long as the bar is thick.
    const int32_t trackStart = start + across;
    if (!proportionalThumbs) {
        // The value stops a thumb's size short of the end, so that shorter span is spread over the
        // room. With a range of 100, a thumb of 20, length 200 and 20 across, the room is 143, and
        // value 40 lies 71 pixels along.
        const double span = r >= 0 ? r - thumbSize : r + thumbSize;
        const int32_t room = length - 2 * across - FIXED_THUMB;
        const int32_t top = trackStart + (span == 0 ? 0 : truncated(offset * room / span));
        return barRect(horizontal, within(top, trackStart, room + FIXED_THUMB, FIXED_THUMB), acrossStart,
                       FIXED_THUMB, across);
    }
    const int32_t track = length - 2 * across + 1;
    const double magnitude = std::fabs(r);
    // A thumb that fills the range fills the track. Returning here also keeps the divisions below
    // from meeting a range of zero.
    if (r == 0 || thumbSize == magnitude) return barRect(horizontal, trackStart, acrossStart, track - 1, across);
    // With length 200 and 20 across, the track is 161: value 40 in a range from 0 to 100 lies 64
    // pixels along, and a thumb of size 20 is 32 long.
    int32_t top = trackStart + truncated(offset * track / r);
    int32_t thumbLength = std::max(0, truncated(track * thumbSize / magnitude));
    const int32_t minimum = mac ? across : MIN_THUMB;
    if (thumbLength < minimum) {
        // The thumb's far end moves back by the share of the growth that
        // the value's place in the range asks for.
        const double farEnd = offset / r + thumbSize / magnitude;
        // On a track of 161 with a range of 100 and a thumb of size 1, value 99 starts at 159 with
        // length 1. Growing it to 8 moves the start back by 7 to 152, so the thumb ends at 160,
        // still on the track.
        top = std::max(trackStart, top - truncated(farEnd * (minimum - thumbLength)));
        thumbLength = minimum;
    }
    // On a very short track even the minimum is too long, so the track's length has the last word.
    thumbLength = std::min(thumbLength, std::max(0, track - 1));
    return barRect(horizontal, within(top, trackStart, track - 1, thumbLength), acrossStart, thumbLength, across);
}

uint16_t CXScrollbar::partAt(int32_t along, bool shift) const {
    const CXRect bar = getBarRect();
    const int32_t arrow = isScale() ? 0 : barAcross(bar) - 1;
    const int32_t start = barStart(bar);
    // The arrows are tested before the thumb. On a bar 200 long and 20 across, offsets up to 18
    // hit the first arrow and those from 182 the second; shift turns a line step into a jump to
    // that end.
    if (along < start + arrow) return shift ? SP_BEGINNING : SP_LINE_DEC;
    if (along > start + barLength(bar) - arrow) return shift ? SP_END : SP_LINE_INC;
    const CXRect thumb = getThumbRect(thumbPosition);
    const int32_t thumbStart = barStart(thumb);
    if (along < thumbStart) return SP_PAGE_DEC;
    if (along > thumbStart + barLength(thumb)) return SP_PAGE_INC;
    // What remains is the thumb itself, which is no part to step by.
    return SP_NONE;
}

double CXScrollbar::valueAtPointer(int32_t along) const {
    const CXRect bar = getBarRect();
    const int32_t arrow = isScale() ? 0 : barAcross(bar) - 1;
    int32_t margin = 8;
    double base = startValue;
    if (isScale()) {
        margin = 15;
    } else if (proportionalThumbs) {
        margin = arrow;
        // Half a thumb is taken off so that the thumb's middle comes under the pointer: halfway
        // along a range from 0 to 100 with a thumb of 20 the result is 40, and the thumb covers 40
        // to 60.
        base = startValue > endValue ? startValue + thumbSize / 2 : startValue - thumbSize / 2;
    }
    const int32_t room = barLength(bar) - 2 * margin;
    if (room <= 0) return base;
    // Not clamped: near the ends the result can lie outside the range, so it needs the limits
    // setValue() applies.
    return base + (endValue - startValue) * double(along - (barStart(bar) + margin)) / room;
}

double CXScrollbar::dragValue(int32_t d) const {
    const CXRect bar = getBarRect();
    const int32_t length = barLength(bar), across = barAcross(bar);
    double span = endValue - startValue;
    int32_t room = 0;
    if (isScale()) {
        room = length - SCALE_THUMB;
    } else if (proportionalThumbs) {
        // The same length as the track in getThumbRect(), so a proportional thumb keeps pace with
        // the pointer: on 161 pixels and a range of 100, 16 pixels change the value by about 9.9.
        room = length - 2 * across + 1;
    } else {
        span -= thumbSize;
        room = length - 2 * across - FIXED_THUMB;
    }
    // A bar too short to move a thumb along keeps the value.
    if (room <= 0) return scrollbarDragValue;
    // Worked out from the base value each time and not from the last result, so rounding does not
    // add up during a drag. The result is not clamped.
    return scrollbarDragValue + span * d / room;
}
