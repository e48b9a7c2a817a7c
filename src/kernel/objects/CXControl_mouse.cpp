// Pointer tracking of a control: moves, entering and leaving, double
// clicks and the "idle" timer that drives "mouseWithin", "mouseStillDown"
// and "idle".
#include "CXControl.h"

#include "CXCard.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXTooltip.h"
#include "CXUIDC.h"

#include <vector>

namespace {

// The internal timer's name: the display tells timers apart by the name
// pointer, so every "idle" timer of the control base uses this one.
const char idleTimerName[] = "idle";

CXRect pointRect(int16_t x, int16_t y) { return CXRect{x, y, 1, 1}; }

// The tools in which a control under edit still answers the pointer.
bool isObjectTool(uint32_t tool) {
    switch (tool) {
    case T_BUTTON:
    case T_FIELD:
    case T_GRAPHIC:
    case T_IMAGE:
    case T_SCROLLBAR:
    case T_PLAYER:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CXControl::onMouseMove(int16_t x, int16_t y) {
    if (!(isVisible() || showInvisibles)) return false;
    const uint32_t tool = stackEffectiveTool(getStack());
    if ((flags & OF_DISABLED) && tool == T_BROWSE) return false;

    if (state & CS_GRABBED) {
        const CXRect old = rect;
        const CXRect moved{offsetCoordinate(x, -int32_t(grabOffsetX)), offsetCoordinate(y, -int32_t(grabOffsetY)),
                           rect.width, rect.height};
        lastMouseX = x;
        lastMouseY = y;
        if (moved.x != old.x || moved.y != old.y) {
            setRect(moved);
            redrawRect(rectUnion(old, moved), true);
        }
        sendMessageWithNumbers("mouseMove", x, y);
        return true;
    }
    if (state & CS_MOVING) {
        if (selection) selection->dragTo(x, y);
        lastMouseX = x;
        lastMouseY = y;
        sendMessageWithNumbers("mouseMove", x, y);
        return true;
    }
    if (state & CS_SIZING) {
        resizeTo(x, y);
        sendMessageWithNumbers("mouseMove", x, y);
        return true;
    }
    if (state & CS_POPUP_MENU) return CXObject::onMouseMove(x, y);

    // The handle test looks at the position of the previous move, so the
    // new one is recorded after it.
    const bool hit = intersects(pointRect(x, y)) ||
                     ((state & CS_SELECTED) && rectContainsPoint(rect, x, y) && handleAt() != 0);
    lastMouseX = x;
    lastMouseY = y;
    if (hit || (state & CS_PRESSED)) sendMessageWithNumbers("mouseMove", x, y);
    const bool pressed = (state & CS_PRESSED) != 0;
    if (tool == T_BROWSE || tool == T_HELP || tool == T_POINTER) return pressed || hit;
    if (isObjectTool(tool)) return (hit && (state & CS_SELECTED)) || pressed;
    return false;
}

void CXControl::startGrab() {
    if (!rectContainsPoint(rect, mouseX, mouseY)) return;
    state |= CS_GRABBED;
    grabOffsetX = int16_t(mouseX - rect.x);
    grabOffsetY = int16_t(mouseY - rect.y);
}

void CXControl::endGrab(uint16_t button) {
    state &= ~CS_GRABBED;
    redrawRect(rect, true);
    sendMessageWithNumber("mouseUp", button);
}

// The release of a grab ends it; other releases are the object's.
bool CXControl::onMouseUp(uint16_t button) {
    if (state & CS_GRABBED) {
        endGrab(button);
        return true;
    }
    return CXObject::onMouseUp(button);
}

void CXControl::onMouseEnter() {
    if (controlUnderMouse) {
        CXControl *left = controlUnderMouse;
        controlUnderMouse = nullptr;
        left->sendMessage("mouseLeave");
    }
    sendMessage("mouseEnter");
    if ((handlerBits & HB_MOUSE_WITHIN) && !(handlerBits & HB_IDLE) && screen)
        screen->addTimer(this, idleTimerName, idleRate);
    if (stackEffectiveTool(getStack()) == T_BROWSE && tooltipWindow)
        tooltipWindow->setTip(toolTip.empty() ? nullptr : toolTip.c_str(), this);
    controlUnderMouse = this;
}

// The controls are collected first, top first: their "mouseMove" handlers
// may take references off the card (controls themselves are deleted only by
// the main loop).
void CXControl::trackPointerOn(CXCard *card, int16_t x, int16_t y) {
    std::vector<CXControl *> onCard;
    for (CXObjptr *reference : ringBackwards(card->getObjects()))
        if (CXObject *held = reference->getObject()) onCard.push_back(static_cast<CXControl *>(held));
    CXControl *taker = nullptr;
    for (CXControl *control : onCard) {
        if (control->onMouseMove(x, y)) {
            taker = control;
            break;
        }
    }
    if (taker == controlUnderMouse) return;
    if (CXControl *previous = controlUnderMouse) previous->onMouseLeave();
    if (taker) taker->onMouseEnter();
}

void CXControl::onMouseLeave() {
    setState(false, CS_PRESSED);
    if (controlUnderMouse == this) {
        controlUnderMouse = nullptr;
        sendMessage("mouseLeave");
    }
    lastMouseX = offsetCoordinate(rect.x, -1);
    lastMouseY = offsetCoordinate(rect.y, -1);
}

// Buttons 2 and 3 always report their double clicks; other buttons above
// 1 are taken without a message.
bool CXControl::onDoubleDown(uint16_t button) {
    if (button == 1) {
        const uint32_t tool = stackEffectiveTool(getStack());
        if (tool != T_BROWSE && tool != T_POINTER && !isObjectTool(tool)) return false;
        sendMessageWithText("mouseDoubleDown", "1");
        return true;
    }
    if (button == 2 || button == 3) sendMessageWithNumber("mouseDoubleDown", button);
    return true;
}

bool CXControl::onDoubleUp(uint16_t button) {
    if (button == 1) {
        const uint32_t tool = stackEffectiveTool(getStack());
        if (tool == T_POINTER || isObjectTool(tool))
            endSelect();
        else if (tool != T_BROWSE)
            return false;
        sendMessageWithText("mouseDoubleUp", "1");
        return true;
    }
    if (button == 2 || button == 3) sendMessageWithNumber("mouseDoubleUp", button);
    return true;
}

ExecStatus CXControl::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.view() != "idle") return CXObject::onTimer(message, parameters);
    if (openCount == 0) return ES_NORMAL;
    const bool browse = stackEffectiveTool(getStack()) == T_BROWSE;
    bool armed = false;
    if ((handlerBits & HB_MOUSE_WITHIN) && intersects(pointRect(lastMouseX, lastMouseY))) {
        if (browse) sendMessage("mouseWithin");
        armed = true;
    }
    if ((state & CS_PRESSED) && (handlerBits & HB_MOUSE_STILL_DOWN)) {
        if (browse) sendMessage("mouseStillDown");
        armed = true;
    }
    if (handlerBits & HB_IDLE) {
        if (browse) sendMessage("idle");
        armed = true;
    }
    if (armed && screen) screen->addTimer(this, idleTimerName, idleRate);
    return ES_NORMAL;
}
