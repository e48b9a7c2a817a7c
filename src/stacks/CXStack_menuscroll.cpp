// Menu stacks taller than the screen: kept on the screen when they open, cut
// to it, and scrolled by moving the card's controls, with arrow strips at
// the cut edges, while the pointer rests near them or the keyboard focus
// moves past them.
#include "CXStack.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXDC.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXObjptr.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The timer of a scrolling menu; timers are told apart by this pointer.
constexpr char internalTimerName[] = "internal";
constexpr uint16_t LOOK_WIN95 = 4;
// The margin a menu keeps from the screen's top and bottom edges.
constexpr int32_t SCREEN_MARGIN = 8;
// The band at the top of a scrolled menu where the pointer scrolls it up.
constexpr int32_t TOP_ZONE = 8;
// A pulldown is cut below its button only while this part of the
// screen's usable height is left for it; with less it moves up instead.
constexpr int32_t PULLDOWN_LEAST_PART = 4;
// While the menu scrolls the card sees the pointer far from every item,
// so that none is lit.
constexpr int16_t POINTER_AWAY = INT16_MAX;

// How far the items of a menu needing full pixels, shown in shown, can
// scroll (item coordinates are 16-bit).
int32_t mostScroll(int32_t full, int32_t shown) { return std::clamp(full - shown, 0, int32_t(INT16_MAX)); }

int16_t place16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

bool scrollsUp(uint8_t state) {
    return state == CXStack::MENU_SCROLL_UP || state == CXStack::MENU_SCROLL_FAST_UP;
}

}  // namespace

bool CXStack::fitMenuToScreen(const CXRect &over, uint16_t screenWidth, uint16_t screenHeight) {
    if (fullMenuHeight == 0) fullMenuHeight = rect.height;
    const int32_t full = fullMenuHeight;
    const int32_t screenH = screenHeight;
    const int32_t usable = std::max(1, screenH - 2 * SCREEN_MARGIN);
    bool kept = mode == 6 || mode == 7 || mode == 9;
    // An option menu drops like a pulldown in the Windows 95 look; in the
    // others it is kept on the screen only when its current item's place
    // would leave its top off it, or it could not fit between the margins.
    if (mode == 8) kept = lookAndFeel == LOOK_WIN95 || rect.y < 0 || full > usable;
    if (!kept || screenHeight == 0) return false;

    const int32_t width = rect.width;
    int32_t x = rect.x;
    if (x + width > screenWidth) x = int32_t(screenWidth) - width;
    if (x < 0) x = 0;
    // A cascade with no room on the right opens on the left of its item.
    if (mode == 9 && x < rect.x) x = std::max(0, int32_t(over.x) + 4 - width);

    const int32_t placedTop = rect.y;
    const int32_t bottomLine = screenH - SCREEN_MARGIN;
    int32_t top = std::max(placedTop, SCREEN_MARGIN);
    int32_t height = full;
    if (top + full > bottomLine) {
        const int32_t room = bottomLine - top;
        if (mode == 6 && room >= std::max(1, usable / PULLDOWN_LEAST_PART)) {
            height = room;
        } else if (full > usable) {
            top = SCREEN_MARGIN;
            height = usable;
        } else {
            top = bottomLine - full;
        }
    }
    rect.x = place16(x);
    rect.y = place16(top);
    rect.height = uint16_t(std::clamp<int32_t>(height, 1, UINT16_MAX));
    minHeight = maxHeight = rect.height;
    if (currentCard) currentCard->setRect(CXRect{0, 0, rect.width, rect.height});
    // What the move down took off the top stays off it: an option menu's
    // current item still lies over its button.
    moveMenuItems(top - placedTop);
    return true;
}

int32_t CXStack::moveMenuItems(int32_t n) {
    const int32_t to = std::clamp(int32_t(menuScrollOffset) + n, 0, mostScroll(fullMenuHeight, rect.height));
    const int32_t change = to - menuScrollOffset;
    if (change == 0 || !currentCard) return 0;
    menuScrollOffset = int16_t(to);
    if (!currentCard->getObjects()) return change;
    for (CXObjptr *ref : ringOf(currentCard->getObjects())) {
        CXObject *control = ref->getObject();
        if (!control) continue;
        CXRect moved = control->getRect();
        moved.y = place16(int32_t(moved.y) - change);
        control->setRect(moved);
    }
    return change;
}

int32_t CXStack::scrollMenu(int32_t n) {
    const int32_t change = moveMenuItems(n);
    if (change != 0) shiftMenuPicture(change);
    return change;
}

void CXStack::scrollMenuToFocus() {
    if (!isMenuCut() || !currentCard) return;
    const CXObject *focused = currentCard->getKeyFocusControl();
    if (!focused) return;
    // In the menu's own coordinates: the part shown lies between the
    // strips, but a strip shows only where there is more to scroll to.
    const int32_t shown = rect.height, most = mostScroll(fullMenuHeight, shown);
    const int32_t top = int32_t(focused->getRect().y) + menuScrollOffset;
    const int32_t bottom = top + focused->getRect().height;
    int32_t to = menuScrollOffset;
    const int32_t topStrip = to > 0 ? menuArrowStrip : 0;
    const int32_t bottomStrip = to < most ? menuArrowStrip : 0;
    if (top < to + topStrip) to = top - menuArrowStrip;
    else if (bottom > to + shown - bottomStrip) to = bottom + menuArrowStrip - shown;
    scrollMenu(std::clamp(to, 0, most) - menuScrollOffset);
}

void CXStack::drawMenuScrollArrows(CXDC &dc) {
    if (!isMenuCut()) return;
    const int32_t width = rect.width, shown = rect.height;
    const int32_t strip = std::min(menuArrowStrip, shown / 2);
    const int16_t middle = place16(width / 2);
    // An arrow 10 pixels wide and 5 high, centred in its strip.
    auto paint = [&](int32_t stripTop, bool up) {
        setDrawingColor(dc, 1, false, true);
        dc.fillRect(CXRect{0, place16(stripTop), rect.width, uint16_t(strip)});
        setDrawingColor(dc, 0, false, true);
        const int32_t centre = stripTop + strip / 2;
        const int16_t tip = place16(up ? centre - 3 : centre + 3);
        const int16_t base = place16(up ? centre + 2 : centre - 2);
        const CXPoint arrow[3] = {{int16_t(middle - 5), base}, {int16_t(middle + 5), base}, {middle, tip}};
        dc.fillPolygon(arrow, 3);
    };
    if (menuScrollOffset > 0) paint(0, true);
    if (menuScrollOffset < mostScroll(fullMenuHeight, shown)) paint(shown - strip, false);
}

uint8_t CXStack::menuScrollZone(CXPoint point) const {
    if (!isMenuCut() || point.x < 0 || point.x >= rect.width) return MENU_SCROLL_NONE;
    const int32_t shown = rect.height;
    if (menuScrollOffset > 0) {
        if (point.y < 0) return MENU_SCROLL_FAST_UP;
        if (point.y < TOP_ZONE) return MENU_SCROLL_UP;
    }
    if (menuScrollOffset < mostScroll(fullMenuHeight, shown)) {
        if (point.y >= shown) return MENU_SCROLL_FAST_DOWN;
        if (point.y >= shown - menuArrowStrip) return MENU_SCROLL_DOWN;
    }
    return MENU_SCROLL_NONE;
}

void CXStack::stopMenuScrolling() {
    menuScrollState = MENU_SCROLL_NONE;
    if (screen) screen->cancelMessages(this, internalTimerName);
}

void CXStack::resetMenuScroll(bool restoreHeight) {
    stopMenuScrolling();
    moveMenuItems(-menuScrollOffset);
    menuScrollOffset = 0;
    if (restoreHeight && fullMenuHeight > rect.height) {
        rect.height = fullMenuHeight;
        minHeight = maxHeight = rect.height;
        if (currentCard) currentCard->setRect(CXRect{0, 0, rect.width, rect.height});
    }
    fullMenuHeight = 0;
}

void CXStack::stepMenuScroll() {
    int32_t step = 1;
    if (currentCard && currentCard->getObjects())
        for (CXObjptr *ref : ringOf(currentCard->getObjects()))
            if (CXObject *control = ref->getObject(); control && control->getRect().height > 0) {
                step = control->getRect().height;
                break;
            }
    scrollMenu(scrollsUp(menuScrollState) ? -step : step);
    // At either end the zone there is gone: the card sees the pointer
    // again, and the item under it lights.
    const uint8_t zone = menuScrollZone(menuPointer);
    if (zone == MENU_SCROLL_NONE) {
        stopMenuScrolling();
        if (currentCard) currentCard->onMouseMove(menuPointer.x, menuPointer.y);
        return;
    }
    menuScrollState = zone;
    const bool fast = zone == MENU_SCROLL_FAST_UP || zone == MENU_SCROLL_FAST_DOWN;
    if (screen) screen->addTimer(this, internalTimerName, fast ? syncRate : repeatRate);
}

bool CXStack::onMouseMove(int16_t x, int16_t y) {
    if (mode == 0 || !currentCard) return false;
    if (isMenuCut()) {
        menuPointer = CXPoint{x, y};
        const uint8_t zone = menuScrollZone(menuPointer);
        if (zone != MENU_SCROLL_NONE) {
            // A zone entered scrolls at once and goes on with the timer.
            if (zone != menuScrollState) {
                menuScrollState = zone;
                currentCard->onMouseMove(POINTER_AWAY, POINTER_AWAY);
                if (mode != 0 && menuScrollState == zone) stepMenuScroll();
            }
            return true;
        }
        if (menuScrollState != MENU_SCROLL_NONE) stopMenuScrolling();
    }
    return currentCard->onMouseMove(x, y);
}

ExecStatus CXStack::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.text != internalTimerName && message.view() != internalTimerName)
        return CXObject::onTimer(message, parameters);
    if (stackEffectiveTool(this) != T_BROWSE || mode == 0 || menuScrollState == MENU_SCROLL_NONE) return ES_NORMAL;
    stepMenuScroll();
    return ES_NORMAL;
}

bool CXStack::focusNext() {
    if (mode == 0 || !currentCard || stackEffectiveTool(this) != T_BROWSE || getCantModify()) return false;
    const bool moved = currentCard->focusNext();
    scrollMenuToFocus();
    return moved;
}

bool CXStack::focusPrevious() {
    if (mode == 0 || !currentCard || stackEffectiveTool(this) != T_BROWSE || getCantModify()) return false;
    const bool moved = currentCard->focusPrevious();
    scrollMenuToFocus();
    return moved;
}

bool CXStack::onKeyUp(CXTextSpan keyText, uint32_t keysym) {
    if (mode == 0 || !currentCard) return false;
    const bool handled = currentCard->onKeyUp(keyText, keysym);
    scrollMenuToFocus();
    return handled;
}
