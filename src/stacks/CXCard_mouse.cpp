// The card's share of the pointer: moves find the topmost control that
// claims the pointer (the mouse focus), presses and releases go to it, and a
// press on the card itself acts by the tool in effect (the pointer tool's
// marquee among them).  Every step may run handlers.
#include "CXCard.h"

#include "CXControl.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGraphic.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXTooltip.h"
#include "CXUIDC.h"

#include <algorithm>
#include <vector>

// Routes pointer events through two pieces of state: mouseFocus, the reference that has the
// pointer, and mouseHeld, set by a press. While the button is held, moves go first to the focused
// control, or to the card if the press landed there; otherwise hitTest chooses the focus anew. A
// pointer tool press starts the marquee in these globals, moves stretch it and change the
// selection, and the release ends it. A browse press on the card also starts the timer behind
// "mouseStillDown" and "idle". Because handlers can alter the card during most steps, references
// are looked up again and button state is reread after calls.
int16_t marqueeStartX = 0;
int16_t marqueeStartY = 0;
// The marquee as of the last move. The next move compares it with the new rectangle to find the
// controls that went in or out.
CXRect marqueeRect;
// When true, touching the marquee is enough to select a control; when false, the control has to
// lie wholly inside it.
bool selectionModeIntersect = false;

namespace {

// onTimer compares its message with the same word spelled out, so the two have to change together.
const char cardIdleTimerName[] = "idle";

CXObject *controlOf(CXObjptr *reference) { return reference ? reference->getObject() : nullptr; }

bool buttonDown(uint16_t button) {
    // Button 1 is bit 0, so button 3 tests mask 4. The range check comes first because button 0
    // would give a negative shift.
    return button >= 1 && button <= 5 && (buttonState & (1u << (button - 1))) != 0;
}

void setNoTip() {
    if (tooltipWindow) tooltipWindow->setTip(nullptr);
}

bool rectWithin(const CXRect &inner, const CXRect &outer) {
    // Shared edges count as inside. The far edges are summed in 32 bits, as x 30000 plus width
    // 10000 is already too large for a 16-bit coordinate.
    return inner.x >= outer.x && inner.y >= outer.y &&
           int32_t(inner.x) + inner.width <= int32_t(outer.x) + outer.width &&
           int32_t(inner.y) + inner.height <= int32_t(outer.y) + outer.height;
}

// The rectangle two corners span, at least one pixel each way.
CXRect spanned(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t left = std::min(x1, x2), top = std::min(y1, y2);
    // The size is the distance between the corners: from (10, 20) to (4, 20) gives left 4, width 6
    // and height 1. Taking the difference in 32 bits keeps corners at opposite ends of the 16-bit
    // range from overflowing.
    const int32_t width = std::max(1, std::abs(int32_t(x2) - x1));
    const int32_t height = std::max(1, std::abs(int32_t(y2) - y1));
    return CXRect{left, top, uint16_t(std::min<int32_t>(width, 65535)), uint16_t(std::min<int32_t>(height, 65535))};
}

bool isPaintTool(uint32_t tool) {
    switch (tool) {
    case T_BRUSH: case T_BUCKET: case T_CURVE: case T_LINE: case T_OVAL: case T_PENCIL: case T_POLYGON:
    case T_RECTANGLE: case T_REGULAR_POLYGON: case T_ROUNDED_RECTANGLE: case T_SPRAY: case T_TEXT:
        return true;
    default: return false;
    }
}

// The release that came while a handler waited is handled as the card's
// own, without its "mouseUp".
void releaseSilently(CXCard *card, uint16_t button) {
    // onMouseUp still has to run, since it clears mouseHeld; otherwise later moves would be
    // treated as part of a press that is over.
    CXScopedGlobal<bool> locked(lockMessages, true);
    card->onMouseUp(button);
}

}  // namespace

// A copy of the list that stays valid to walk while the ring changes. It holds the card's direct
// controls only, so those inside a group are represented by the group, and references without an
// object are left out.
std::vector<CXObject *> CXCard::controlsBottomUp() {
    std::vector<CXObject *> list;
    for (CXObjptr *r : ringOf(objects))
        if (CXObject *control = r->getObject()) list.push_back(control);
    return list;
}

// True means a control claimed the pointer; false means the move went to the card. Getting here
// ends any hold, also when the pressed control has just declined a move.
bool CXCard::hitTest(int16_t x, int16_t y, bool again) {
    mouseHeld = 0;
    // Gathered first: handlers may change the references.  A control whose
    // reference went meanwhile is passed over.
    const std::vector<CXObject *> controls = controlsBottomUp();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        CXObject *control = *it;
        if (!findReference(control)) continue;
        if (control->onMouseMove(x, y)) {
            // Looked up again because the control's own move handler may have taken it off the
            // card. It claimed the pointer all the same, so the search ends without changing the
            // focus.
            CXObjptr *reference = findReference(control);
            if (!reference || reference == mouseFocus) return true;
            CXObject *old = controlOf(mouseFocus);
            // The new focus is in place before the old control is told, so handlers that run on
            // leaving already see it.
            mouseFocus = reference;
            if (old) old->onMouseLeave();
            if (control->getType() != CT_GROUP)
                if (CXControl *entered = asControl(control)) entered->onMouseEnter();
            return true;
        }
        if (mouseFocus && controlOf(mouseFocus) == control) {
            // It let go of the pointer: the controls below it get their turn,
            // from the top again (once: a handler that keeps handing the
            // focus back cannot loop here).
            mouseFocus = nullptr;
            if (control->getType() != CT_GROUP) control->onMouseLeave();
            // On the second pass the loop just carries on to the controls below instead of
            // starting over.
            if (!again) return hitTest(x, y, true);
        }
    }
    setNoTip();
    sendMessageWithNumbers("mouseMove", x, y);
    return false;
}

void CXCard::extendMarquee(int16_t x, int16_t y) {
    const CXRect old = marqueeRect;
    marqueeRect = spanned(marqueeStartX, marqueeStartY, x, y);
    // Covers the old and new outlines and grows by the rectangle of each control whose selection
    // changes, so one redraw at the end is enough.
    CXRect dirty = rectUnion(old, marqueeRect);
    for (CXObject *control : controlsBottomUp()) selectByMarquee(control, old, marqueeRect, dirty);
    redrawRect(dirty, false);
}

// When grouped controls can be selected, a group with children passes the marquee on to them and
// is not selected itself. The group's own cantSelect is then ignored, but each child's still
// holds. A group without children is tested like a plain control.
void CXCard::selectByMarquee(CXObject *control, const CXRect &oldMarquee, const CXRect &newMarquee, CXRect &dirty) {
    const bool group = control->getType() == CT_GROUP;
    if (control->getCantSelect() && !(selectGroupedControls && group)) return;
    if (group && selectGroupedControls) {
        CXGroup *g = static_cast<CXGroup *>(control);
        if (CXControl *children = g->getControls()) {
            for (CXControl *child : ringSnapshot(children)) selectByMarquee(child, oldMarquee, newMarquee, dirty);
            return;
        }
    }
    CXControl *c = asControl(control);
    if (!c) return;
    const CXRect &rect = c->getRect();
    const bool wasInside = selectionModeIntersect ? c->intersects(oldMarquee) : rectWithin(rect, oldMarquee);
    const bool isInside = selectionModeIntersect ? c->intersects(newMarquee) : rectWithin(rect, newMarquee);
    // Only a crossing changes anything, so controls selected before a Shift press stay selected
    // while the marquee leaves them alone. With the whole-inside rule, a control from x 50 to 70
    // is added when the marquee's right edge goes from 60 to 80, and removed when it returns to
    // 60.
    if (wasInside == isInside) return;
    if (selection) {
        if (isInside)
            selection->add(c);
        else
            selection->remove(c);
    }
    c->setState(isInside, CS_SELECTED);
    dirty = rectUnion(dirty, rect);
}

bool CXCard::onMouseMove(int16_t x, int16_t y) {
    if (getStateBit(OS_POPUP_MENU)) return CXObject::onMouseMove(x, y);
    if (!mouseHeld && tooltipWindow) tooltipWindow->trackPointer(x, y, this);
    // A held button keeps the card marked as inside even beyond its edges, so that onMouseUp still
    // accepts a release out there.
    setState(mouseHeld || rectContainsPoint(rect, x, y), CS_INSIDE);
    if (!objects) {
        sendMessageWithNumbers("mouseMove", x, y);
        mouseFocus = nullptr;
        return false;
    }
    // The pressed control keeps receiving moves outside its bounds. If it declines one, the code
    // falls through to hitTest, which drops the hold and looks for another control.
    if (mouseHeld && mouseFocus) {
        if (CXObject *control = controlOf(mouseFocus))
            if (control->onMouseMove(x, y)) return true;
    } else if (mouseHeld) {
        // The button went down on the card itself.
        if ((state & CS_MARQUEE) == CS_MARQUEE) extendMarquee(x, y);
        sendMessageWithNumbers("mouseMove", x, y);
        return true;
    }
    return hitTest(x, y);
}

// A control that already has the pointer just gets a move at the current position. Otherwise the
// old focus is let go first; a child that is not on the card causes that leave and nothing more.
void CXCard::giveMouseFocus(CXObject *child) {
    CXObjptr *reference = findReference(child);
    if (reference != mouseFocus || !reference) {
        onMouseLeave();
        if (!reference) return;
        mouseFocus = reference;
    }
    child->onMouseMove(mouseX, mouseY);
}

void CXCard::onMouseLeave() {
    setNoTip();
    setState(false, CS_INSIDE);
    // While a button is held the focus stays, so the release still reaches the pressed control,
    // and the card gets the "mouseLeave" instead. Otherwise the focus is cleared before the
    // control hears of it.
    if (mouseFocus && !mouseHeld) {
        CXObject *control = controlOf(mouseFocus);
        mouseFocus = nullptr;
        if (control) control->onMouseLeave();
    } else {
        sendMessage("mouseLeave");
    }
}

bool CXCard::onMouseDown(uint16_t button) {
    if (getStateBit(OS_POPUP_MENU)) return CXObject::onMouseDown(button);
    if (tooltipWindow) tooltipWindow->dismiss();
    // Set before any handler runs, so that moves arriving during the press already count as a
    // drag.
    mouseHeld = 1;
    const uint32_t tool = stackEffectiveTool(getStack());
    if (CXObject *control = controlOf(mouseFocus)) {
        if (!control->onMouseDown(button) && tool == T_BROWSE) sendMessageWithText("mouseDown", "1");
        // The handler may have waited long enough for the button to come up, so the button state
        // is read afresh here.
        if (!buttonDown(button)) releaseSilently(this, button);
        return true;
    }
    // The middle and right buttons send their message but report the press as not handled, and
    // they never reach the tools. Buttons above 3 are taken without a message.
    if (button == 2 || button == 3) {
        sendMessageWithNumber("mouseDown", button);
        return false;
    }
    if (button != 1) return true;
    return pressOnCard(tool, button);
}

// A press of button 1 on the card's own background, by the tool.
bool CXCard::pressOnCard(uint32_t tool, uint16_t button) {
    if (isPaintTool(tool)) {
        // One image among the card's direct controls is enough to refuse the press here. Only a
        // card without one gets a new paint image, which is given the pointer position first and
        // then the press, so that painting starts at once.
        for (CXObject *control : controlsBottomUp())
            if (control->getType() == CT_IMAGE) return false;
        if (CXImage *image = createPaintImage()) {
            image->onMouseMove(mouseX, mouseY);
            image->onMouseDown(button);
        }
        return true;
    }
    switch (tool) {
    case T_BROWSE:
        dropKeyFocus();
        // The timer sends "mouseStillDown" while the button stays down.
        armIdleTimer();
        sendMessageWithText("mouseDown", "1");
        if (!buttonDown(1)) releaseSilently(this, 1);
        return true;
    case T_DROPPER: {
        CXStack *stack = getStack();
        if (screen && stack) screen->pickScreenColor(stack->getWindow(), mouseX, mouseY, nullptr);
        sendMessage("colorChanged");
        return true;
    }
    case T_HELP: return true;
    case T_GRAPHIC:
        // The new graphic takes the pointer until it is drawn out.
        if (CXControl *graphic = newToolControl(tool)) {
            // With mouseHeld already set, this focus makes the following moves go straight to the
            // new control, which is how the drag sizes it.
            mouseFocus = appendControl(graphic, false);
            static_cast<CXGraphic *>(graphic)->beginCreation(mouseX, mouseY);
        }
        return true;
    case T_BUTTON:
    case T_FIELD:
    case T_SCROLLBAR:
    case T_PLAYER:
    case T_IMAGE:
        if (CXControl *control = newToolControl(tool)) {
            mouseFocus = appendControl(control, false);
            control->beginCreateByDrag(mouseX, mouseY);
        }
        return true;
    case T_POINTER:
        // Shift keeps the present selection so that the marquee can add to it.
        if (!(modifierState & MS_SHIFT) && selection) selection->clear(true);
        setState(true, CS_MARQUEE);
        marqueeStartX = mouseX;
        marqueeStartY = mouseY;
        // Starts as one pixel at the pointer, the least that spanned gives, so the first move has
        // a valid old rectangle to compare with.
        marqueeRect = CXRect{mouseX, mouseY, 1, 1};
        return true;
    default:
        // The eraser, lasso and select tools act on images only.
        return false;
    }
}

bool CXCard::onMouseUp(uint16_t button) {
    if (getStateBit(OS_POPUP_MENU)) return CXObject::onMouseUp(button);
    if (CXObject *control = controlOf(mouseFocus)) {
        // Cleared before the control's handlers run, so a move they cause is hit-tested afresh
        // rather than bound to this control.
        mouseHeld = 0;
        // The control ends its grab itself (redrawn, "mouseUp"); the release
        // ends it whatever the control does with it.  Controls are deleted
        // only by the main loop, so the control is still there.
        const bool handled = control->onMouseUp(button);
        if (control->getStateBit(OS_GRABBED)) control->setState(false, OS_GRABBED);
        return handled;
    }
    // Neither inside nor drawing a marquee, the card has no claim on this release. The hold still
    // ends, but no message is sent.
    if (!(state & (CS_INSIDE | CS_MARQUEE))) {
        mouseHeld = 0;
        return false;
    }
    const uint32_t tool = stackEffectiveTool(getStack());
    if (button == 1) {
        if (tool == T_BROWSE) {
            sendMessageWithText("mouseUp", "1");
        } else if (tool == T_HELP) {
            sendHelp();
        } else if (tool == T_POINTER && (state & CS_MARQUEE) == CS_MARQUEE) {
            // The selection was kept up to date as the marquee moved, so the release only ends the
            // state and redraws the last rectangle.
            setState(false, CS_MARQUEE);
            redrawRect(marqueeRect, false);
        }
    } else if (button == 2 || button == 3) {
        sendMessageWithNumber("mouseUp", button);
    }
    mouseHeld = 0;
    return true;
}

bool CXCard::onDoubleDown(uint16_t button) {
    if (CXObject *control = controlOf(mouseFocus)) {
        // A double press holds the control as a single one does, until onDoubleUp or onMouseUp
        // lets go.
        mouseHeld = 1;
        return control->onDoubleDown(button);
    }
    const uint32_t tool = stackEffectiveTool(getStack());
    if (button == 2 || button == 3)
        sendMessageWithNumber("mouseDoubleDown", button);
    else if (button == 1 && (tool == T_BROWSE || tool == T_POINTER))
        sendMessageWithText("mouseDoubleDown", "1");
    return false;
}

bool CXCard::onDoubleUp(uint16_t button) {
    if (CXObject *control = controlOf(mouseFocus)) {
        mouseHeld = 0;
        return control->onDoubleUp(button);
    }
    const uint32_t tool = stackEffectiveTool(getStack());
    if (button == 2 || button == 3) {
        sendMessageWithNumber("mouseDoubleUp", button);
    } else if (button == 1 && tool == T_BROWSE) {
        sendMessageWithText("mouseDoubleUp", "1");
    } else if (button == 1 && tool == T_POINTER) {
        // A double click with the pointer tool takes the key focus away first. With Alt it then
        // opens the card's script; without it, the card itself becomes the sole selection and
        // "mouseDoubleUp" is sent.
        if (CXStack *stack = getStack()) stack->setKeyFocus(nullptr);
        if (modifierState & MS_ALT) {
            editScript();
        } else {
            if (selection) selection->selectOnly(this);
            sendMessageWithText("mouseDoubleUp", "1");
        }
    }
    return false;
}

void CXCard::armIdleTimer() {
    if (screen) screen->addTimer(this, cardIdleTimerName, idleRate);
}

// Each tick has to ask for the next one, and does so only if it sent something. With no button
// down and no idle handler the timer therefore lapses, until a browse press on the card arms it
// again. Another tool or a closed card ends it too. A failed handler is not reported: the result
// for "idle" is ES_NORMAL throughout.
ExecStatus CXCard::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.view() != "idle") return CXObject::onTimer(message, parameters);
    if (openCount == 0) return ES_NORMAL;
    const bool browse = stackEffectiveTool(getStack()) == T_BROWSE;
    if (!browse) return ES_NORMAL;
    bool sent = false;
    ExecStatus status = ES_NORMAL;
    // A press on a control is not the card's to repeat, so "mouseStillDown" needs the pointer to
    // be on the card itself.
    if (!mouseFocus && buttonState != 0) {
        status = sendMessage("mouseStillDown");
        sent = true;
    }
    // The idle message is sent only if the handler bits call for it, and it is skipped when
    // "mouseStillDown" has just failed.
    if ((handlerBits & HB_IDLE) && status != ES_ERROR) {
        status = sendMessage("idle");
        sent = true;
    }
    // A handler that failed stops the timer rather than failing again at
    // every tick; a closed card lets it lapse.
    if (sent && status != ES_ERROR && openCount != 0) armIdleTimer();
    return ES_NORMAL;
}
