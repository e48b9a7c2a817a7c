// The image's side of the magnifier: opening the "Magnify" stack on an area
// of the image, the crawling frame that marks the area, drawing the area
// enlarged from what the card shows, and the magnifier's pointer mapped
// back onto the image.
#include "CXImage.h"

#include "CXCard.h"
#include "CXDC.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXImage_paint.h"
#include "CXMagnifier.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The tick that keeps the frame crawling; timers are told apart by this
// pointer.
const char magnifyTimerName[] = "internal2";
constexpr int16_t FRAME_BAND = 8;     // the frame's width outside the area
constexpr uint16_t AREA_PIXELS = 32;  // image pixels the view shows at first
constexpr int32_t PALETTE_MODE = 4;
// The tick never runs faster than this, whatever moveSpeed says.
constexpr uint32_t MIN_TICK_MS = 20;

// Where the frame's stripes stand; advances by one each tick.
uint8_t framePhase = 0;
// A press in the magnifier is held.
bool magnifierPressed = false;

uint16_t factor() { return magnifyFactor ? magnifyFactor : 8; }

// The tools with which the magnifier stays open.
bool keepsMagnifier(uint32_t tool) {
    switch (tool) {
    case T_BUTTON:
    case T_DROPPER:
    case T_FIELD:
    case T_GRAPHIC:
    case T_HELP:
    case T_SCROLLBAR:
    case T_PLAYER:
        return false;
    default:
        return true;
    }
}

// Pixels narrower than a byte: bits wide at x, the first in the high bits
// when msb.
uint32_t getSubPixel(const uint8_t *row, uint32_t x, unsigned bits, bool msb) {
    const uint32_t bit = x * bits;
    const unsigned shift = msb ? 8 - bits - bit % 8 : bit % 8;
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void putSubPixel(uint8_t *row, uint32_t x, unsigned bits, bool msb, uint32_t value) {
    const uint32_t bit = x * bits;
    const unsigned shift = msb ? 8 - bits - bit % 8 : bit % 8;
    const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
    row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// Row y of source into the first line of strip, each pixel f times.
void enlargeRow(const CXDeviceImage &source, uint32_t y, CXDeviceImage &strip, uint16_t f) {
    const uint8_t *in = source.data + size_t(y) * source.bytesPerLine;
    uint8_t *out = strip.data;
    const unsigned bpp = source.bitsPerPixel;
    if (bpp % 8 == 0) {
        const unsigned n = bpp / 8;
        for (uint32_t x = 0; x < source.width; ++x)
            for (uint16_t k = 0; k < f; ++k) std::memcpy(out + (size_t(x) * f + k) * n, in + size_t(x) * n, n);
        return;
    }
    const bool msb = bpp == 1 ? source.bitOrder == CXDeviceImage::MSB_FIRST
                              : source.byteOrder == CXDeviceImage::MSB_FIRST;
    for (uint32_t x = 0; x < source.width; ++x) {
        const uint32_t v = getSubPixel(in, x, bpp, msb);
        for (uint16_t k = 0; k < f; ++k) putSubPixel(out, x * f + k, bpp, msb, v);
    }
}

bool enlargeable(const CXDeviceImage &image) {
    const unsigned bpp = image.bitsPerPixel;
    return image.format == CXDeviceImage::Z_PIXMAP &&
           (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) && image.data &&
           uint64_t(image.bytesPerLine) * image.height <= image.dataSize;
}

}  // namespace

// The paint tools reach the magnifier through these: Control with a
// painting tool starts magnifying at the pointer (card coordinates) or ends
// it, and painted areas show in the magnifier as they change.
CXMagnifyHooks magnifyHooks{
    [](CXImage *image, int16_t x, int16_t y) {
        if (image->getStateBit(IS_MAGNIFIED)) {
            image->stopMagnify(true);
            return;
        }
        const CXRect &at = image->getRect();
        image->startMagnify(int16_t(x - at.x), int16_t(y - at.y));
    },
    [](CXImage *image, const CXRect &area) { image->updateMagnified(area); },
};

CXRect CXImage::magnifyBounds() {
    CXRect visible = rect;
    if (CXStack *stack = getStack())
        if (CXCard *card = stack->getCurrentCard()) {
            const CXRect &c = card->getRect();
            if (c.width && c.height) visible = rectIntersect(rect, CXRect{0, 0, c.width, c.height});
        }
    return CXRect{int16_t(visible.x - rect.x), int16_t(visible.y - rect.y), visible.width, visible.height};
}

CXRect CXImage::magnifyFrameRect() const {
    const CXRect area{int16_t(rect.x + magnifyArea.x), int16_t(rect.y + magnifyArea.y), magnifyArea.width,
                      magnifyArea.height};
    return rectInset(area, -FRAME_BAND);
}

void CXImage::startMagnify(int16_t x, int16_t y) {
    CXStack *stack = getStack();
    CXStack *magnify = stack ? stack->findStackByName(CXTextSpan(magnifyStackName)) : nullptr;
    if (!magnify) return;
    if (magnifiedImage && magnifiedImage != this) magnifiedImage->stopMagnify(false);
    magnifiedImage = this;
    state |= IS_MAGNIFIED;
    const uint16_t f = factor();
    auto setSize = [&](PropertyCode code, uint32_t value) {
        const std::string text = std::to_string(value);
        magnify->setPropertyFromText(code, CXTextSpan(text.c_str()));
    };
    setSize(P_MAXWIDTH, uint32_t(rect.width) * f);
    setSize(P_MAXHEIGHT, uint32_t(rect.height) * f);
    setSize(P_WIDTH, uint32_t(std::min<uint16_t>(rect.width, AREA_PIXELS)) * f);
    setSize(P_HEIGHT, uint32_t(std::min<uint16_t>(rect.height, AREA_PIXELS)) * f);
    const CXRect &view = magnify->getRect();
    CXRect area{0, 0, uint16_t(view.width / f), uint16_t(view.height / f)};
    area.x = int16_t(x - area.width / 2);
    area.y = int16_t(y - area.height / 2);
    const CXRect bounds = magnifyBounds();
    magnifyArea = rectMoveInside(area, bounds.x, bounds.y, bounds.width, bounds.height);
    if (openCount && stack) stack->updateRect(magnifyFrameRect());
    magnify->openInMode(stack->getRect(), PALETTE_MODE);
    if (screen && magnifiedImage == this) screen->addTimer(this, magnifyTimerName, std::max(moveSpeed, MIN_TICK_MS));
}

void CXImage::stopMagnify(bool closeStack) {
    const bool was = (state & IS_MAGNIFIED) != 0;
    state &= ~IS_MAGNIFIED;
    if (magnifiedImage == this) magnifiedImage = nullptr;
    if (screen) screen->cancelMessages(this, magnifyTimerName);
    magnifierPressed = false;
    CXStack *stack = getStack();
    if (was && openCount && stack) stack->updateRect(magnifyFrameRect());
    if (!closeStack || !stack) return;
    CXStack *magnify = stack->findStackByName(CXTextSpan(magnifyStackName));
    if (magnify && magnify->getMode() != 0) magnify->close();
}

void CXImage::magnifyTick() {
    if (!(state & IS_MAGNIFIED)) return;
    if (!keepsMagnifier(stackEffectiveTool(getStack()))) {
        stopMagnify(true);
        return;
    }
    // A paint selection moves the phase on its own timer.
    if (selectionImage != this) framePhase = uint8_t((framePhase + 1) % 8);
    if (CXStack *stack = getStack()) stack->updateRect(magnifyFrameRect());
    if (screen && (state & IS_MAGNIFIED)) screen->addTimer(this, magnifyTimerName, std::max(moveSpeed, MIN_TICK_MS));
}

void CXImage::drawMagnifyFrame(CXDC &dc) {
    const CXRect area{int16_t(rect.x + magnifyArea.x), int16_t(rect.y + magnifyArea.y), magnifyArea.width,
                      magnifyArea.height};
    for (int n = FRAME_BAND - 1; n >= 0; --n) {
        dc.setForeground(((n + framePhase) & 4) ? dc.getBlack() : dc.getWhite());
        dc.drawRect(rectInset(area, int16_t(n - FRAME_BAND)));
    }
}

void CXImage::updateMagnified(const CXRect &cardRect) {
    if (!(state & IS_MAGNIFIED) || !magnifierControl) return;
    const int16_t f = int16_t(factor());
    CXRect r{int16_t(cardRect.x - rect.x - magnifyArea.x), int16_t(cardRect.y - rect.y - magnifyArea.y),
             cardRect.width, cardRect.height};
    r = rectIntersect(r, CXRect{0, 0, magnifyArea.width, magnifyArea.height});
    if (!r.width || !r.height) return;
    r = rectScale(r, f);
    const CXRect &view = magnifierControl->getRect();
    r.x = int16_t(r.x + view.x);
    r.y = int16_t(r.y + view.y);
    magnifierControl->redrawRect(r, true);
}

void CXImage::drawMagnified(const CXRect &local) {
    if (!screen || !magnifierControl || !(state & IS_MAGNIFIED)) return;
    const int32_t f = factor();
    // Only the image pixels whose enlarged squares meet local.
    const int32_t x0 = std::max<int32_t>(0, local.x / f);
    const int32_t y0 = std::max<int32_t>(0, local.y / f);
    const int32_t x1 = std::min<int32_t>(magnifyArea.width, (rectRight(local) + f - 1) / f);
    const int32_t y1 = std::min<int32_t>(magnifyArea.height, (rectBottom(local) + f - 1) / f);
    if (x0 >= x1 || y0 >= y1) return;
    const CXDrawable target = screen->getDrawable() ? screen->getDrawable() : magnifierControl->getStackDrawable();
    CXDeviceImage *shown =
        screen->getImage(getStackDrawable(), int16_t(rect.x + magnifyArea.x + x0), int16_t(rect.y + magnifyArea.y + y0),
                         uint16_t(x1 - x0), uint16_t(y1 - y0));
    if (!shown) return;
    if (!enlargeable(*shown)) {
        std::fprintf(stderr, "Image: ERROR depth %d not supported\n", int(shown->depth));
        screen->destroyImage(shown);
        return;
    }
    CXDeviceImage *strip = screen->createImage(shown->depth, uint16_t((x1 - x0) * f), uint16_t(f), true, 0, false, true);
    if (!strip || strip->bitsPerPixel != shown->bitsPerPixel || !enlargeable(*strip)) {
        screen->destroyImage(strip);
        screen->destroyImage(shown);
        return;
    }
    strip->byteOrder = shown->byteOrder;
    strip->bitOrder = shown->bitOrder;
    const CXRect &view = magnifierControl->getRect();
    screen->setDrawable(target, 0);
    for (int32_t y = y0; y < y1; ++y) {
        enlargeRow(*shown, uint32_t(y - y0), *strip, uint16_t(f));
        for (int32_t line = 1; line < f; ++line)
            std::memcpy(strip->data + size_t(line) * strip->bytesPerLine, strip->data, strip->bytesPerLine);
        screen->putImage(strip, 0, 0, int16_t(view.x + x0 * f), int16_t(view.y + y * f), strip->width, uint16_t(f));
    }
    screen->destroyImage(strip);
    screen->destroyImage(shown);
}

bool CXImage::onMagnifyFrame(int16_t x, int16_t y) const {
    if (!(state & IS_MAGNIFIED)) return false;
    const CXRect area{int16_t(rect.x + magnifyArea.x), int16_t(rect.y + magnifyArea.y), magnifyArea.width,
                      magnifyArea.height};
    return rectContainsPoint(magnifyFrameRect(), x, y) && !rectContainsPoint(area, x, y);
}

void CXImage::beginAreaMove() {
    state |= IS_MOVING_AREA;
    CXPaintStep::dragStartX = mouseX;
    CXPaintStep::dragStartY = mouseY;
}

void CXImage::continueAreaMove() {
    const CXRect oldFrame = magnifyFrameRect();
    const int32_t dx = int32_t(mouseX) - CXPaintStep::dragStartX, dy = int32_t(mouseY) - CXPaintStep::dragStartY;
    const CXRect wanted{offsetCoordinate(magnifyArea.x, dx), offsetCoordinate(magnifyArea.y, dy), magnifyArea.width,
                        magnifyArea.height};
    const CXRect bounds = magnifyBounds();
    const CXRect placed = rectMoveInside(wanted, bounds.x, bounds.y, bounds.width, bounds.height);
    if (placed.x == magnifyArea.x && placed.y == magnifyArea.y) return;
    // The anchor follows by what the area really moved, so a pointer
    // pushed past the edge has to come back before the area does.
    CXPaintStep::dragStartX = offsetCoordinate(CXPaintStep::dragStartX, placed.x - magnifyArea.x);
    CXPaintStep::dragStartY = offsetCoordinate(CXPaintStep::dragStartY, placed.y - magnifyArea.y);
    magnifyArea = placed;
    if (CXStack *stack = getStack(); stack && openCount) stack->updateRect(rectUnion(oldFrame, magnifyFrameRect()));
    if (magnifierControl) magnifierControl->redrawRect(magnifierControl->getRect(), true);
}

void CXImage::endAreaMove() { state &= ~IS_MOVING_AREA; }

namespace {

// The paint tools read the pointer from mouseX and mouseY: while the
// magnifier passes a move, press or release on, they hold the image pixel
// under the magnifier's pointer.
struct PointerOnImage {
    CXScopedGlobal<int16_t> x, y;
    PointerOnImage(int16_t imageX, int16_t imageY) : x(mouseX, imageX), y(mouseY, imageY) {}
};

}  // namespace

bool CXImage::magnifierMouseMove(int16_t x, int16_t y) {
    const int16_t f = int16_t(factor());
    const int16_t px = int16_t(rect.x + magnifyArea.x + std::max<int16_t>(x, 0) / f);
    const int16_t py = int16_t(rect.y + magnifyArea.y + std::max<int16_t>(y, 0) / f);
    // A drag under way goes on as on the image itself.
    if (state & CS_PRESSED) {
        PointerOnImage at(px, py);
        onMouseMove(px, py);
        return true;
    }
    lastMouseX = px;
    lastMouseY = py;
    return true;
}

bool CXImage::magnifierMouseDown(uint16_t button) {
    if (magnifierPressed) return false;
    if (stackEffectiveTool(getStack()) == T_DROPPER) {
        if (screen && magnifierControl) {
            const int16_t f = int16_t(factor());
            const CXRect &view = magnifierControl->getRect();
            const int16_t x = int16_t(view.x + (lastMouseX - magnifyArea.x - rect.x) * f);
            const int16_t y = int16_t(view.y + (lastMouseY - magnifyArea.y - rect.y) * f);
            screen->pickScreenColor(magnifierControl->getStackWindow(), x, y, nullptr);
        }
        if (CXCard *card = getCard(0)) card->sendMessage("colorChanged");
        return true;
    }
    if (modifierState & MS_CONTROL) {
        stopMagnify(true);
        return false;
    }
    magnifierPressed = true;
    if (button == 2) return false;
    PointerOnImage at(lastMouseX, lastMouseY);
    return onMouseDown(button);
}

bool CXImage::magnifierMouseUp(uint16_t button) {
    magnifierPressed = false;
    PointerOnImage at(lastMouseX, lastMouseY);
    return (state & CS_PRESSED) ? onMouseUp(button) : false;
}

bool CXImage::magnifierDoubleDown(uint16_t button) {
    PointerOnImage at(lastMouseX, lastMouseY);
    return onDoubleDown(button);
}

bool CXImage::magnifierDoubleUp(uint16_t button) {
    PointerOnImage at(lastMouseX, lastMouseY);
    return onDoubleUp(button);
}
