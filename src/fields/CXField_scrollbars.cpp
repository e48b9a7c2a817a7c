// A field's embedded scrollbars: made and deleted with its hScrollbar and
// vScrollbar, laid along the right and bottom edges of its text, showing
// its scroll offsets, and moving the text when the pointer works them.
#include "CXField.h"

#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXScrollbar.h"
#include "CXStream.h"
#include "CXTools.h"

#include <algorithm>

namespace {

constexpr uint8_t TAG_SCROLLBAR = 15;

}  // namespace

// The first scrollbar records are the vertical one, then the horizontal
// one, as the flags say they show; the record of the next object follows.
int CXField::loadScrollbars(CXStream *stream, const char *version) {
    for (;;) {
        uint8_t tag = 0;
        if (streamReadUint8(tag, stream) != IO_NORMAL) return IO_NORMAL;
        CXScrollbar **slot = nullptr;
        if (tag == TAG_SCROLLBAR && (flags & FF_VSCROLLBAR) && !vScrollbarObject) slot = &vScrollbarObject;
        else if (tag == TAG_SCROLLBAR && (flags & FF_HSCROLLBAR) && !hScrollbarObject) slot = &hScrollbarObject;
        if (!slot) return osStreamSkip(stream, -1);
        auto *bar = new CXScrollbar;
        bar->setOwner(this);
        const int status = bar->load(stream, version);
        if (status != 0) {
            delete bar;
            return status;
        }
        bar->allowMessages(false);
        if (slot == &vScrollbarObject) scrollbarWidth = bar->getThickness();
        *slot = bar;
    }
}

void CXField::readScrollbars() {
    if ((flags & FF_HSCROLLBAR) && hScrollbarObject)
        setScroll(false, int32_t(std::clamp(hScrollbarObject->getThumbPosition(), 0.0, double(INT32_MAX))));
    if ((flags & FF_VSCROLLBAR) && vScrollbarObject)
        setScroll(true, int32_t(std::clamp(vScrollbarObject->getThumbPosition(), 0.0, double(INT32_MAX))));
}

void CXField::layoutScrollbars() {
    const CXRect text = getTextRect();
    const int32_t right = rectRight(text), bottom = rectBottom(text);
    const int32_t corner = (hScrollbarObject && vScrollbarObject) ? scrollbarWidth : 0;
    if (vScrollbarObject)
        vScrollbarObject->setRect(rectSet(int16_t(std::clamp<int32_t>(right, INT16_MIN, INT16_MAX)), text.y,
                                          scrollbarWidth, uint16_t(std::min<int32_t>(UINT16_MAX, text.height + corner))));
    if (hScrollbarObject)
        hScrollbarObject->setRect(rectSet(text.x, int16_t(std::clamp<int32_t>(bottom, INT16_MIN, INT16_MAX)),
                                          text.width, scrollbarWidth));
    resetScrollbars(false);
}

// A page is what the text area shows, a line the field's text height.
void CXField::resetScrollbars(bool positionOnly) {
    const CXRect text = getTextRect();
    const double line = textHeight ? textHeight : 16;
    if (hScrollbarObject) {
        if (positionOnly) hScrollbarObject->moveThumb(hScroll);
        else hScrollbarObject->setScrollValues(hScroll, text.width, line, double(getMaxHScroll()) + text.width);
    }
    if (vScrollbarObject) {
        if (positionOnly) vScrollbarObject->moveThumb(vScroll);
        else vScrollbarObject->setScrollValues(vScroll, text.height, line, double(getMaxVScroll()) + text.height);
    }
}

CXEmbeddedScrollbars CXField::shownScrollbars() {
    return CXEmbeddedScrollbars{*this, (flags & FF_HSCROLLBAR) ? hScrollbarObject : nullptr,
                                (flags & FF_VSCROLLBAR) ? vScrollbarObject : nullptr};
}

