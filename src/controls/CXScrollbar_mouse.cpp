// How a scrollbar answers the mouse and the keyboard: presses on the arrows
// and page areas that step at once and then repeat on a timer, thumb drags,
// the middle button's jump, and the arrow, page, Home and End keys.
#include "CXScrollbar.h"

#include "CXCard.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXNames.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>

namespace {

// The display tells timers apart by the name pointer: these are the two
// the auto-repeat uses.
const char repeatFirstName[] = "internal";
const char repeatNextName[] = "internal2";

constexpr uint32_t KEY_HOME = 0xff50;
constexpr uint32_t KEY_LEFT = 0xff51;
constexpr uint32_t KEY_UP = 0xff52;
constexpr uint32_t KEY_RIGHT = 0xff53;
constexpr uint32_t KEY_DOWN = 0xff54;
constexpr uint32_t KEY_PRIOR = 0xff55;
constexpr uint32_t KEY_NEXT = 0xff56;
constexpr uint32_t KEY_END = 0xff57;

constexpr uint16_t BUTTON_1_HELD = 1;

// Steps follow the direction the range runs, whatever sign a file or an
// embedding owner gave the increment.
double directedStep(double start, double end, double step) {
    return start <= end ? std::fabs(step) : -std::fabs(step);
}

}  // namespace

void CXScrollbar::stepPressedPart() {
    const double line = directedStep(startValue, endValue, lineInc);
    double page = directedStep(startValue, endValue, std::fabs(pageInc) - std::fabs(lineInc));
    // A page no longer than a line would stand still or step backwards.
    if (std::fabs(pageInc) <= std::fabs(lineInc)) page = directedStep(startValue, endValue, pageInc);
    const int32_t pointer = isHorizontal() ? lastMouseX : lastMouseY;
    switch (scrollbarMode) {
    case SP_LINE_DEC: setValue(thumbPosition - line, "scrollbarLineDec"); break;
    case SP_LINE_INC: setValue(thumbPosition + line, "scrollbarLineInc"); break;
    case SP_PAGE_DEC:
        setValue(thumbPosition - page, "scrollbarPageDec");
        if (stillOpen()) {
            const CXRect thumb = getThumbRect(thumbPosition);
            if (barStart(thumb) + barLength(thumb) < pointer) scrollbarMode = SP_NONE;
        }
        break;
    case SP_PAGE_INC:
        setValue(thumbPosition + page, "scrollbarPageInc");
        if (stillOpen() && barStart(getThumbRect(thumbPosition)) > pointer) scrollbarMode = SP_NONE;
        break;
    default: return;
    }
    informOwner();
}

// Only a group's or a field's own scrollbar (one that sends no messages)
// has an owner that follows it; the card's controls belong to the stack.
void CXScrollbar::informOwner() {
    if (!stillOpen() || !(state & CS_NO_MESSAGES) || !owner) return;
    if (owner->getType() == CT_GROUP || owner->getType() == CT_FIELD) static_cast<CXControl *>(owner)->readScrollbars();
}

void CXScrollbar::endPress() {
    if (state & CS_PRESSED) scrollbarMode = SP_NONE;
    setState(false, CS_PRESSED | SS_DRAGGING);
}

// The first step comes at once, before any wait, so a click whose release
// is already queued steps once; each later step first lets the display
// deliver the release.  A release the engine never saw (the button is no
// longer held) ends the press instead of repeating for ever.
ExecStatus CXScrollbar::onTimer(CXTextSpan message, CXArgNode *parameters) {
    const bool first = message.view() == repeatFirstName;
    if (!first && message.view() != repeatNextName) return CXControl::onTimer(message, parameters);
    if (!first && screen) screen->wait(double(syncRate) / 1000.0, true, true);
    if (scrollbarMode < SP_LINE_DEC || !(state & CS_PRESSED) || !stillOpen()) return ES_NORMAL;
    if (!first && !(buttonState & BUTTON_1_HELD)) {
        const uint16_t part = scrollbarMode;
        endPress();
        if (part == SP_LINE_DEC || part == SP_LINE_INC) redrawArrow(part);
        return ES_NORMAL;
    }
    if (screen) screen->addTimer(this, repeatNextName, first ? repeatDelay : repeatRate);
    stepPressedPart();
    return ES_NORMAL;
}

bool CXScrollbar::onMouseDown(uint16_t button) {
    if (state & CS_PRESSED) return false;
    if (state & CS_POPUP_MENU) return CXObject::onMouseDown(button);
    setState(true, CS_PRESSED);
    // Embedded scrollbars belong to their owner's focus.
    if (lookAndFeel != LF_MACINTOSH && (flags & OF_TRAVERSAL) && !(state & (CS_KEY_FOCUS | CS_NO_MESSAGES))) {
        if (CXCard *card = getCard(0)) card->setKeyFocus(this);
        if (!stillOpen()) return true;
    }
    const int32_t along = isHorizontal() ? lastMouseX : lastMouseY;
    dragX = lastMouseX;
    dragY = lastMouseY;
    if (button == 1) {
        switch (stackEffectiveTool(getStack())) {
        case T_BROWSE: break;
        case T_HELP: return true;
        case T_POINTER:
        case T_SCROLLBAR: beginSelect(); return true;
        default: return false;
        }
        if (sendMessageWithText(mouseDownMessage, "1") == ES_NORMAL || !stillOpen()) return true;
        if (isProgress()) return false;
        const uint16_t part = partAt(along, (modifierState & MS_SHIFT) != 0);
        scrollbarMode = part;
        switch (part) {
        case SP_NONE:
            setState(true, SS_DRAGGING);
            scrollbarDragValue = thumbPosition;
            if (lookAndFeel == LF_MACINTOSH) redrawRect(getThumbRect(thumbPosition), true);
            break;
        case SP_BEGINNING: setValue(startValue, "scrollbarBeginning"); break;
        case SP_END: setValue(endValue, "scrollbarEnd"); break;
        default:
            onTimer(CXTextSpan(repeatFirstName), nullptr);
            if ((part == SP_LINE_DEC || part == SP_LINE_INC) && stillOpen()) redrawArrow(part);
            break;
        }
        return true;
    }
    if (button == 2) {
        if (sendMessageWithText(mouseDownMessage, "2") == ES_NORMAL || !stillOpen() || isProgress()) return true;
        setState(true, SS_DRAGGING);
        setValue(valueAtPointer(along), "scrollbarDrag");
        scrollbarDragValue = thumbPosition;
        informOwner();
        return true;
    }
    if (button == 3) sendMessageWithText(mouseDownMessage, "3");
    return true;
}

bool CXScrollbar::onMouseMove(int16_t x, int16_t y) {
    if (!(isVisible() || showInvisibles)) return false;
    if ((flags & OF_DISABLED) && stackEffectiveTool(getStack()) == T_BROWSE) return false;
    // The release asks whether the pointer is still over the scrollbar,
    // whatever part was pressed.
    dragX = x;
    dragY = y;
    if (!(state & SS_DRAGGING)) return CXControl::onMouseMove(x, y);
    // The press point stays in lastMouseX and lastMouseY for the drag.
    const int32_t d = isHorizontal() ? int32_t(x) - lastMouseX : int32_t(y) - lastMouseY;
    setValue(dragValue(d), "scrollbarDrag");
    informOwner();
    return true;
}

bool CXScrollbar::onMouseUp(uint16_t button) {
    if (!(state & CS_PRESSED)) return false;
    if (state & CS_POPUP_MENU) return CXObject::onMouseUp(button);
    setState(false, CS_PRESSED);
    if (state & CS_GRABBED) {
        endGrab(button);
        return true;
    }
    const bool dragging = (state & SS_DRAGGING) != 0;
    const bool inside = rectContainsPoint(rect, dragX, dragY);
    const char *message = inside ? "mouseUp" : "mouseRelease";
    if (button == 1) {
        switch (stackEffectiveTool(getStack())) {
        case T_BROWSE: break;
        case T_HELP: sendHelp(); return true;
        case T_POINTER:
        case T_SCROLLBAR: endSelect(); return true;
        default: return false;
        }
        if (dragging) {
            setState(false, SS_DRAGGING);
            if (lookAndFeel == LF_MACINTOSH) redrawRect(getThumbRect(thumbPosition), true);
        } else {
            const uint16_t part = scrollbarMode;
            scrollbarMode = SP_NONE;
            if (part == SP_LINE_DEC || part == SP_LINE_INC) redrawArrow(part);
        }
        sendMessageWithText(message, "1");
        return true;
    }
    if (button == 2) {
        if (dragging) {
            setState(false, SS_DRAGGING);
            redrawRect(rect, redrawsBehind());
        }
        sendMessageWithText(message, "2");
        return true;
    }
    if (button == 3) sendMessageWithText(message, "3");
    return true;
}

bool CXScrollbar::onDoubleDown(uint16_t button) {
    if (button == 1 && stackEffectiveTool(getStack()) == T_BROWSE) return onMouseDown(button);
    return CXControl::onDoubleDown(button);
}

bool CXScrollbar::onDoubleUp(uint16_t button) {
    if (button == 1 && stackEffectiveTool(getStack()) == T_BROWSE) return onMouseUp(button);
    return CXControl::onDoubleUp(button);
}

// Home goes to startValue itself: a range that does not start at 0 has
// its beginning there, not at the clamped 0.
bool CXScrollbar::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (!(state & CS_NO_MESSAGES) && CXObject::onKeyDown(keyText, keysym)) return true;
    if (!stillOpen()) return true;
    const double line = directedStep(startValue, endValue, lineInc);
    const double page = directedStep(startValue, endValue, pageInc);
    switch (keysym) {
    case KEY_HOME: setValue(startValue, "scrollbarBeginning"); break;
    case KEY_LEFT:
    case KEY_UP: setValue(thumbPosition - line, "scrollbarLineDec"); break;
    case KEY_RIGHT:
    case KEY_DOWN: setValue(thumbPosition + line, "scrollbarLineInc"); break;
    case KEY_PRIOR: setValue(thumbPosition - page, "scrollbarPageDec"); break;
    case KEY_NEXT: setValue(thumbPosition + page, "scrollbarPageInc"); break;
    case KEY_END: setValue(endValue, "scrollbarEnd"); break;
    default: return false;
    }
    sendMessageWithText("mouseUp", "1");
    return true;
}

void CXScrollbar::redrawArrow(uint16_t part) {
    const CXRect bar = getBarRect();
    const int32_t side = barAcross(bar);
    CXRect square = bar;
    if (isHorizontal()) {
        square.width = uint16_t(std::min<int32_t>(side, bar.width));
        if (part == SP_LINE_INC) square.x = int16_t(rectRight(bar) - square.width);
    } else {
        square.height = uint16_t(std::min<int32_t>(side, bar.height));
        if (part == SP_LINE_INC) square.y = int16_t(rectBottom(bar) - square.height);
    }
    redrawRect(square, true);
}
