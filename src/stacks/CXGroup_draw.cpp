// How a group draws: its background when opaque, its children clipped to
// the content area, and its frame, which carries the title when the name
// is shown.
#include "CXGroup.h"

#include "CXDC.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXScrollbar.h"

#include <algorithm>

namespace {

constexpr uint16_t SLOT_FORE_COLOR = 0;
constexpr uint16_t SLOT_BACK_COLOR = 1;
constexpr uint16_t SLOT_BORDER_COLOR = 3;
constexpr uint16_t SLOT_TOP_COLOR = 4;
constexpr uint16_t SLOT_BOTTOM_COLOR = 5;
constexpr uint16_t SUNKEN_BEVEL = 2;

bool isEmpty(const CXRect &r) { return r.width == 0 || r.height == 0; }

// The callers add in 32 bits and the result is cut to 16 here, so a sum has to fit the 16-bit
// range to land where it was meant.
CXPoint point(int32_t x, int32_t y) { return CXPoint{int16_t(x), int16_t(y)}; }

} // namespace

void CXGroup::draw(CXDC &dc, const CXRect &dirty) {
    // A hidden group still draws while showInvisibles is on; a closed one does not.
    if (openCount == 0 || !(isVisible() || showInvisibles)) return;
    if (flags & OF_OPAQUE) {
        setDrawingColor(dc, SLOT_BACK_COLOR, false, false);
        dc.fillRect(rect);
    }
    // Children are limited to the content rectangle as well as to the dirty area, so one that is
    // scrolled partly out does not paint over the frame or the scrollbars.
    const CXRect inside = rectIntersect(contentRect(), dirty);
    if (!isEmpty(inside))
        for (CXControl *child : ringSnapshot(controls)) child->drawClipped(dc, inside);
    // The scrollbars and the frame lie outside the content rectangle, so they need this wider
    // clip. They come after the children and end up on top.
    const CXRect frame = rectIntersect(dirty, rect);
    if (isEmpty(frame)) return;
    dc.setClip(frame);
    // A scrollbar object can exist while its flag is clear, so both are tested.
    if (hScrollbarObject && (flags & GF_HSCROLLBAR)) hScrollbarObject->drawClipped(dc, frame);
    if (vScrollbarObject && (flags & GF_VSCROLLBAR)) vScrollbarObject->drawClipped(dc, frame);
    // A label takes the place of the name; with both empty the plain frame is drawn even when
    // GF_SHOW_NAME is set.
    const std::string &title = !label.empty() ? label : name;
    if ((flags & GF_SHOW_NAME) && !title.empty()) drawTitledFrame(dc, title);
    else drawFrame(dc);
    dc.clearClip();
}

void CXGroup::drawFrame(CXDC &dc) {
    if (!(flags & OF_SHOW_BORDER)) return;
    if (flags & OF_3D) draw3dBorder(dc, rect, SUNKEN_BEVEL, borderWidth);
    else drawBorder(dc, rect, borderWidth);
}

// The frame runs from the title's left end round the group to its right
// end, half an ascent below the group's top so the title sits on it.  In 3-D
// a lighter line one pixel further in gives the etched look.
void CXGroup::drawTitledFrame(CXDC &dc, const std::string &title) {
    CXTextSpan fontName;
    uint16_t height = 0, size = 0, style = 0;
    CXFont *font = nullptr;
    getFontAttributes(fontName, height, size, style, font);
    dc.setFont(fontName, size, style, font);
    int16_t ascent = 0, descent = 0;
    titleMetrics(ascent, descent);
    const uint32_t length = uint32_t(title.size());
    // The box leaves 2 pixels on each side of the text. With x 10, border 2 and a text 50 wide,
    // boxX is 18 and boxWidth 54: the line breaks from 18 to 72 and the text starts at 20.
    const int32_t boxX = int32_t(rect.x) + 6 + borderWidth;
    const int32_t boxY = int32_t(rect.y) + borderWidth / 2 - 2;
    const int32_t boxWidth = int32_t(dc.textWidth(font, title.data(), length)) + 4;
    // Without a border only the lines are left out; the title is still drawn.
    if (flags & OF_SHOW_BORDER) {
        const int32_t left = rect.x, right = int32_t(rect.x) + rect.width - 1;
        const int32_t top = int32_t(rect.y) + ascent / 2, bottom = int32_t(rect.y) + rect.height - 1;
        const bool threeD = (flags & OF_3D) != 0;
        // One pass for every two pixels of border width, so a width of 1 draws no line. In 3-D a
        // width of 4 puts the first colour at insets 0 and 1 and the second at 2, because the
        // second pass draws over the lighter line of the first.
        for (int32_t t = 0; t < borderWidth / 2; ++t) {
            const CXPoint outline[6] = {point(boxX, top + t),          point(left + t, top + t),
                                        point(left + t, bottom - t),   point(right - t, bottom - t),
                                        point(right - t, top + t),     point(boxX + boxWidth, top + t)};
            setDrawingColor(dc, threeD ? SLOT_TOP_COLOR : SLOT_BORDER_COLOR, threeD, false);
            dc.drawLines(outline, 6);
            if (!threeD) continue;
            const int32_t u = t + 1;
            const CXPoint in[6] = {point(boxX, top + u),        point(left + u, top + u),
                                   point(left + u, bottom - u), point(right - u, bottom - u),
                                   point(right - u, top + u),   point(boxX + boxWidth, top + u)};
            // Six points give five segments; the stretch from the last point back to the first
            // stays open for the title.
            CXSegment light[5];
            for (int i = 0; i < 5; ++i) light[i] = CXSegment{in[i].x, in[i].y, in[i + 1].x, in[i + 1].y};
            setDrawingColor(dc, SLOT_BOTTOM_COLOR, true, false);
            dc.drawSegments(light, 5);
        }
    }
    setDrawingColor(dc, SLOT_FORE_COLOR, false, false);
    // The text is placed one ascent below the box top: with y 100, border 2 and ascent 12 that is
    // 111, while the top line runs at 106, behind the letters.
    dc.drawText(int16_t(boxX + 2), int16_t(boxY + ascent), title.data(), length, font, false);
}
