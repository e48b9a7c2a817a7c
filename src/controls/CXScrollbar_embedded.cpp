// The pointer routing of the scrollbars groups and fields embed: a press
// on one makes it hold the mouse until the release, and its owner scrolls
// to the thumb after each event.
#include "CXScrollbar.h"

#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXUIDC.h"

namespace {

uint32_t holdBit(const CXEmbeddedScrollbars &bars, const CXScrollbar *bar) {
    return bar == bars.horizontal ? CS_HSCROLL_MOUSE : CS_VSCROLL_MOUSE;
}

}  // namespace

CXScrollbar *CXEmbeddedScrollbars::at(int16_t x, int16_t y) const {
    for (CXScrollbar *bar : {horizontal, vertical})
        if (bar && rectContainsPoint(bar->getRect(), x, y)) return bar;
    return nullptr;
}

CXScrollbar *CXEmbeddedScrollbars::holding() const {
    if (horizontal && owner.getStateBit(CS_HSCROLL_MOUSE)) return horizontal;
    if (vertical && owner.getStateBit(CS_VSCROLL_MOUSE)) return vertical;
    return nullptr;
}

bool CXEmbeddedScrollbars::move(int16_t x, int16_t y) {
    if (CXScrollbar *held = holding()) {
        held->onMouseMove(x, y);
        owner.readScrollbars();
        if (screen) screen->sync();
        return true;
    }
    CXScrollbar *bar = at(x, y);
    if (bar) bar->onMouseMove(x, y);
    return bar != nullptr;
}

bool CXEmbeddedScrollbars::press(int16_t x, int16_t y, uint16_t button) {
    CXScrollbar *bar = at(x, y);
    if (!bar) return false;
    owner.setState(true, holdBit(*this, bar));
    bar->onMouseMove(x, y);
    bar->onMouseDown(button);
    owner.readScrollbars();
    return true;
}

bool CXEmbeddedScrollbars::release(uint16_t button) {
    CXScrollbar *held = holding();
    if (!held) return false;
    held->onMouseUp(button);
    owner.setState(false, holdBit(*this, held));
    owner.readScrollbars();
    return true;
}

bool CXEmbeddedScrollbars::doubleClick(int16_t x, int16_t y, uint16_t button, bool down) {
    CXScrollbar *bar = down ? at(x, y) : holding();
    if (!bar) return false;
    owner.setState(down, holdBit(*this, bar));
    if (down) bar->onDoubleDown(button);
    else bar->onDoubleUp(button);
    owner.readScrollbars();
    return true;
}
