// How a card draws itself into a drawing device: its background, its
// controls bottom to top, its border and the pointer tool's marquee.
#include "CXCard.h"

#include "CXControl.h"
#include "CXDC.h"
#include "CXGeometry.h"
#include "CXStack.h"

namespace {

constexpr uint16_t SLOT_BACK_COLOR = 1;
constexpr uint16_t LOOK_WINDOWS95 = 4;
constexpr uint16_t MODE_OPTION_MENU = 8;
constexpr uint16_t MODE_COMBOBOX_MENU = 10;
// X11 line values: width 0 is the thinnest line.
constexpr uint16_t LINE_SOLID = 0;
constexpr uint16_t LINE_DOUBLE_DASH = 2;
constexpr uint16_t CAP_BUTT = 1;
constexpr uint16_t JOIN_BEVEL = 2;
constexpr uint8_t marqueeDashes[2] = {4, 4};

// Whether the dirty area reaches into the band of the card's border.
bool touchesBorder(const CXRect &dirty, const CXRect &card, int32_t border) {
    return dirty.x < border || dirty.y < border || int32_t(dirty.x) + dirty.width >= int32_t(card.width) - border ||
           int32_t(dirty.y) + dirty.height >= int32_t(card.height) - border;
}

} // namespace

void CXCard::draw(CXDC &dc, const CXRect &dirty) {
    dc.beginCard(rect);
    flags |= OF_OPAQUE;
    const CXStack *stack = getStack();
    const uint16_t mode = stack ? stack->getMode() : 0;
    const bool reversed =
        lookAndFeel == LOOK_WINDOWS95 && (mode == MODE_OPTION_MENU || mode == MODE_COMBOBOX_MENU);
    setDrawingColor(dc, SLOT_BACK_COLOR, reversed, false);
    dc.fillRect(dirty);
    for (CXObjptr *r : ringOf(objects))
        if (CXControl *control = asControl(r->getObject())) control->drawClipped(dc, dirty);
    if (dc.wantsCardBorders() && (flags & OF_SHOW_BORDER) && touchesBorder(dirty, rect, borderWidth)) {
        const CXRect card{0, 0, rect.width, rect.height};
        dc.setClip(dirty);
        if (flags & OF_3D) draw3dBorder(dc, card, 0, borderWidth);
        else drawBorder(dc, card, borderWidth);
        dc.clearClip();
    }
    if ((state & CS_MARQUEE) == CS_MARQUEE) drawMarquee(dc);
    dc.endCard();
}

// Black and white dashes, so that the marquee shows on any background; the
// line style and the background are put back for whatever draws next.
void CXCard::drawMarquee(CXDC &dc) {
    dc.setLineAttributes(0, LINE_DOUBLE_DASH, CAP_BUTT, JOIN_BEVEL);
    dc.setForeground(dc.getBlack());
    dc.setBackground(dc.getWhite());
    dc.setDashes(0, marqueeDashes, 2);
    dc.drawRect(marqueeRect);
    dc.setLineAttributes(0, LINE_SOLID, CAP_BUTT, JOIN_BEVEL);
    dc.setBackground(CXColor{});
}
