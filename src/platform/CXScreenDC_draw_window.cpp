// Stack windows drawn through back buffers: a card area is drawn into a
// pixmap of the window's size and copied to the window in one request, so
// the window never shows half a redraw and an exposure is one copy.
#include "CXScreenDC_xlib.h"

#include "CXCard.h"
#include "CXGeometry.h"

#include <cstdlib>

// The buffer follows the card's size: a card of another size gets a new one.
unsigned long CXScreenDC::backBufferFor(CXWindow window, uint16_t width, uint16_t height) {
    XState &s = *state;
    auto found = s.backBuffers.find(window);
    if (found != s.backBuffers.end()) {
        if (found->second.width == width && found->second.height == height) return found->second.pixmap;
        CXPixmap old = CXPixmap(found->second.pixmap);
        freePixmap(old);
        s.backBuffers.erase(found);
    }
    const CXPixmap pixmap = createPixmap(width, height, 0);
    if (pixmap) s.backBuffers[window] = XState::BackBuffer{Pixmap(pixmap), width, height};
    return Pixmap(pixmap);
}

void CXScreenDC::drawCardArea(CXWindow window, CXCard *card, const CXRect &area, bool toWindow) {
    XState &s = *state;
    if (!s.display || window == 0 || !card) return;
    const CXRect &cardRect = card->getRect();
    const CXRect dirty = rectIntersect(area, CXRect{0, 0, cardRect.width, cardRect.height});
    if (dirty.width == 0 || dirty.height == 0) return;
    const auto kept = s.backBuffers.find(window);
    const bool fresh = kept == s.backBuffers.end() || kept->second.width != cardRect.width ||
                       kept->second.height != cardRect.height;
    const Pixmap buffer = backBufferFor(window, cardRect.width, cardRect.height);
    const Drawable savedDrawable = s.drawable;
    const int savedDepth = s.drawableDepth;
    // Without a buffer (the server refused one) the card draws on the window.
    setDrawable(buffer ? CXDrawable(buffer) : window, 0);
    // A new buffer holds nothing yet: the whole card goes into it, since an
    // expose later copies any part of it to the window.
    card->draw(*this, fresh && buffer ? CXRect{0, 0, cardRect.width, cardRect.height} : dirty);
    if (buffer && toWindow) XCopyArea(s.display, buffer, window, s.gc, dirty.x, dirty.y, dirty.width, dirty.height, dirty.x, dirty.y);
    setDrawable(CXDrawable(savedDrawable), uint16_t(savedDepth));
}

bool CXScreenDC::copyBackBuffer(CXWindow window, const CXRect &area) {
    XState &s = *state;
    auto found = s.backBuffers.find(window);
    if (!s.display || found == s.backBuffers.end()) return false;
    const XState::BackBuffer &b = found->second;
    const CXRect part = rectIntersect(area, CXRect{0, 0, b.width, b.height});
    if (part.width == 0 || part.height == 0) return true;
    XSetClipMask(s.display, s.gc, None);
    XCopyArea(s.display, b.pixmap, window, s.gc, part.x, part.y, part.width, part.height, part.x, part.y);
    return true;
}

void CXScreenDC::shiftWindowArea(CXWindow window, const CXRect &area, int16_t dx, int16_t dy) {
    XState &s = *state;
    if (!s.display || window == 0) return;
    // The part of the area that stays inside it after the move.
    const int32_t width = int32_t(area.width) - std::abs(int32_t(dx));
    const int32_t height = int32_t(area.height) - std::abs(int32_t(dy));
    if (width <= 0 || height <= 0) return;
    const int32_t sx = dx < 0 ? area.x - dx : area.x, sy = dy < 0 ? area.y - dy : area.y;
    const int32_t tx = dx > 0 ? area.x + dx : area.x, ty = dy > 0 ? area.y + dy : area.y;
    const auto found = s.backBuffers.find(window);
    const Drawable target = found != s.backBuffers.end() ? Drawable(found->second.pixmap) : Drawable(window);
    XSetClipMask(s.display, s.gc, None);
    XCopyArea(s.display, target, target, s.gc, sx, sy, unsigned(width), unsigned(height), tx, ty);
    if (target != Drawable(window))
        XCopyArea(s.display, target, window, s.gc, area.x, area.y, area.width, area.height, area.x, area.y);
}

void CXScreenDC::dropBackBuffer(CXWindow window) {
    auto found = state->backBuffers.find(window);
    if (found == state->backBuffers.end()) return;
    CXPixmap pixmap = CXPixmap(found->second.pixmap);
    freePixmap(pixmap);
    state->backBuffers.erase(found);
}

CXWindow CXScreenDC::getBackBuffer(CXWindow window) {
    const auto found = state->backBuffers.find(window);
    return found == state->backBuffers.end() ? 0 : CXWindow(found->second.pixmap);
}
