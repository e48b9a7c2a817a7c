// The scrollbars groups and fields embed: the pointer routing (a press on
// one makes it hold the mouse until the release, and its owner scrolls to
// the thumb after each event) and the properties that show and size them.
#include "CXScrollbar.h"

#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t EE_SCROLLBAR_NOT_BOOLEAN = 318;
constexpr uint16_t EE_BAD_SCROLLBAR_WIDTH = 183;

uint32_t holdBit(const CXEmbeddedScrollbars &bars, const CXScrollbar *bar) {
    return bar == bars.horizontal ? CS_HSCROLL_MOUSE : CS_VSCROLL_MOUSE;
}

// A script the routing runs (through its owner's scrollbarDrag) may hide
// the very scrollbar that is handling the event.  That scrollbar is closed
// at once, so its own code stops at its next open check, and freed only
// when the outermost routing call returns.
int routingDepth = 0;
std::vector<CXScrollbar *> retiredBars;

struct RoutingScope {
    RoutingScope() { ++routingDepth; }
    ~RoutingScope() {
        if (--routingDepth != 0) return;
        std::vector<CXScrollbar *> dead;
        dead.swap(retiredBars);
        for (CXScrollbar *bar : dead) delete bar;
    }
    RoutingScope(const RoutingScope &) = delete;
    RoutingScope &operator=(const RoutingScope &) = delete;
};

}  // namespace

void CXEmbeddedScrollbars::discard(CXControl &owner, CXScrollbar *&slot, bool vertical) {
    CXScrollbar *bar = slot;
    slot = nullptr;
    owner.setState(false, vertical ? CS_VSCROLL_MOUSE : CS_HSCROLL_MOUSE);
    if (!bar) return;
    if (routingDepth == 0) {
        delete bar;
        return;
    }
    while (bar->getOpenCount() > 0) bar->close();
    retiredBars.push_back(bar);
}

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
    RoutingScope scope;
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
    RoutingScope scope;
    CXScrollbar *bar = at(x, y);
    if (!bar) return false;
    owner.setState(true, holdBit(*this, bar));
    bar->onMouseMove(x, y);
    bar->onMouseDown(button);
    owner.readScrollbars();
    return true;
}

bool CXEmbeddedScrollbars::release(uint16_t button) {
    RoutingScope scope;
    CXScrollbar *held = holding();
    if (!held) return false;
    held->onMouseUp(button);
    owner.setState(false, holdBit(*this, held));
    owner.readScrollbars();
    return true;
}

bool CXEmbeddedScrollbars::doubleClick(int16_t x, int16_t y, uint16_t button, bool down) {
    RoutingScope scope;
    CXScrollbar *bar = down ? at(x, y) : holding();
    if (!bar) return false;
    owner.setState(down, holdBit(*this, bar));
    if (down) bar->onDoubleDown(button);
    else bar->onDoubleUp(button);
    owner.readScrollbars();
    return true;
}

// --- The control's side

bool CXControl::scrollbarMouseMove(int16_t x, int16_t y, CXScrollbar *h, CXScrollbar *v) {
    CXEmbeddedScrollbars bars{*this, h, v};
    if (!bars.holding()) {
        if ((state & CS_SELECTED) || stackEffectiveTool(getStack()) != T_BROWSE || !bars.at(x, y)) return false;
    }
    lastMouseX = x;
    lastMouseY = y;
    bars.move(x, y);
    return true;
}

bool CXControl::scrollbarMouseDown(uint16_t button, CXScrollbar *h, CXScrollbar *v) {
    return CXEmbeddedScrollbars{*this, h, v}.press(lastMouseX, lastMouseY, button);
}

bool CXControl::scrollbarMouseUp(uint16_t button, CXScrollbar *h, CXScrollbar *v) {
    return CXEmbeddedScrollbars{*this, h, v}.release(button);
}

bool CXControl::scrollbarDoubleDown(uint16_t button, CXScrollbar *h, CXScrollbar *v) {
    return CXEmbeddedScrollbars{*this, h, v}.doubleClick(lastMouseX, lastMouseY, button, true);
}

bool CXControl::scrollbarDoubleUp(uint16_t button, CXScrollbar *h, CXScrollbar *v) {
    return CXEmbeddedScrollbars{*this, h, v}.doubleClick(lastMouseX, lastMouseY, button, false);
}

int CXControl::setScrollbarProperty(PropertyCode code, CXEvalContext &context, int32_t hScroll, int32_t vScroll,
                                    uint16_t &width, CXScrollbar *&h, CXScrollbar *&v, bool &changed) {
    changed = false;
    switch (code) {
    case P_HSCROLLBAR:
    case P_VSCROLLBAR: {
        const bool vertical = code == P_VSCROLLBAR;
        const uint32_t bit = vertical ? CF_VSCROLLBAR : CF_HSCROLLBAR;
        bool shown = false;
        if (!readPropertyBoolean(context, shown, EE_SCROLLBAR_NOT_BOOLEAN)) return 0;
        changed = shown != ((flags & bit) != 0);
        setFlag(shown, bit);
        CXScrollbar *&slot = vertical ? v : h;
        // A slot left empty under a set flag (a record without its
        // scrollbar) is filled now too.
        if (!shown) {
            CXEmbeddedScrollbars::discard(*this, slot, vertical);
        } else if (!slot) {
            slot = CXScrollbar::makeEmbedded(*this);
            if (getOpenCount() != 0) {
                slot->open();
                width = slot->getThickness();
            }
        }
        if (getOpenCount() != 0) layoutScrollbars();
        return 1;
    }
    case P_SCROLLBARWIDTH: {
        // A width the 16 bits do not hold is refused, not cut short.
        int32_t value = 0;
        context.ensureText();
        if (!textToInt32(context.text, value) || value < 0 || value > UINT16_MAX)
            return propertyFailed(EE_BAD_SCROLLBAR_WIDTH, context.text);
        if (uint16_t(value) == width) return 1;
        width = uint16_t(value);
        changed = true;
        layoutScrollbars();
        return 1;
    }
    case P_HSCROLL:
    case P_VSCROLL: {
        int32_t value = 0;
        if (!context.getInt4(value, 0, 0, 0)) return 0;
        if (getOpenCount() == 0) return 1;
        // The difference is taken wide: it may be any two offsets apart.
        const int64_t wanted = int64_t(value) - (code == P_HSCROLL ? hScroll : vScroll);
        const int32_t delta = int32_t(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX));
        if (code == P_HSCROLL) scrollHorizontally(delta);
        else scrollVertically(delta, true);
        resetScrollbars(true);
        return 1;
    }
    default: return 0;
    }
}
