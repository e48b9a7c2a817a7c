// Stack windows drawn through back buffers: a card area is drawn into a
// pixmap of the window's size and copied to the window in one request, so
// the window never shows half a redraw and an exposure is one copy.
#include "CXScreenDC_xlib.h"

#include "CXCard.h"
#include "CXGeometry.h"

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

void CXScreenDC::drawCardArea(CXWindow window, CXCard *card, const CXRect &area) {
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
    if (buffer) XCopyArea(s.display, buffer, window, s.gc, dirty.x, dirty.y, dirty.width, dirty.height, dirty.x, dirty.y);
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
