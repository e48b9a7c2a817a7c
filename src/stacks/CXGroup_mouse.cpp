// The pointer over a group: moves go to the topmost child that takes them,
// which becomes the mouse focus; presses and releases go to that child,
// and the pointer tool selects the group as a whole.  Every step may run
// handlers of the group or its children.
#include "CXGroup.h"

#include "CXGlobals.h"
#include "CXScrollbar.h"
#include "CXTools.h"

#include <vector>

bool selectGroupedControls = true;

// True with the pointer tool when no child is under the pointer, or when grouped controls may not
// be selected singly. It depends on mouseFocus, so the answer can change with each move.
bool CXGroup::selectsWhole() const {
    return stackEffectiveTool(const_cast<CXGroup *>(this)->getStack()) == T_POINTER &&
           (!mouseFocus || !selectGroupedControls);
}

bool CXGroup::onMouseMove(int16_t x, int16_t y) {
    if (!getFlag(OF_VISIBLE) && !showInvisibles) {
        // The child is forgotten without a leave message, as the group no longer shows.
        mouseFocus = nullptr;
        mouseHeld = 0;
        return false;
    }
    const uint32_t tool = stackEffectiveTool(getStack());
    // Disabling stops only the browse tool; the editing tools still reach the group and its
    // children.
    if ((flags & OF_DISABLED) && tool == T_BROWSE) return false;
    if (state & CS_POPUP_MENU) return CXObject::onMouseMove(x, y);
    // While the group itself is moved, selected or grabbed it acts as a plain control and its
    // children see no moves. A group without children does the same.
    if ((state & (CS_MOVING | CS_SELECTED | CS_GRABBED)) || !controls) return CXControl::onMouseMove(x, y);
    lastMouseX = x;
    lastMouseY = y;
    if (tool != T_BROWSE && tool != T_POINTER && tool != T_HELP) return false;
    // A held press stays with the child it went down on.
    if (mouseHeld) {
        // If the child declines the move, the hold ends and the ordinary search below runs for
        // this same move.
        if (mouseFocus && mouseFocus->onMouseMove(x, y)) return true;
        mouseHeld = 0;
    }
    // The scrollbars are asked before the children, so a child lying under one loses the pointer.
    if (scrollbarMouseMove(x, y)) {
        if (CXControl *old = mouseFocus) {
            // Cleared before the call, so that a handler run by the leave does not find the old
            // child still set as the focus.
            mouseFocus = nullptr;
            old->onMouseLeave();
        }
        return true;
    }
    // The control's own test comes before any child is asked: when it refuses the move, the
    // current child is left and the search is skipped.
    if (!CXControl::onMouseMove(x, y)) {
        if (CXControl *old = mouseFocus) {
            mouseFocus = nullptr;
            old->onMouseLeave();
        }
        return false;
    }
    // Gathered first: a child's handlers may change the ring.
    const std::vector<CXControl *> children = ringSnapshot(controls);
    // The ring starts at the bottom layer, so walking it backwards asks the topmost child first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CXControl *child = *it;
        if (child->onMouseMove(x, y)) {
            if (child == mouseFocus) return true;
            if (CXControl *old = mouseFocus) old->onMouseLeave();
            mouseFocus = child;
            // A nested group gets no enter call, since its own onMouseMove has already passed the
            // pointer on to a child of its own.
            if (child->getType() != CT_GROUP) child->onMouseEnter();
            return true;
        }
        // A child that lets go of the pointer hears that it left.
        if (child == mouseFocus) {
            mouseFocus = nullptr;
            child->onMouseLeave();
        }
    }
    // A group selected beforehand returned further up, so this is true only if the group became
    // selected during the walk.
    return (state & CS_SELECTED) != 0;
}

// The card's mouse focus already leads to the group while the button is
// held, so the child only has to become the group's own.
void CXGroup::giveMouseFocus(CXObject *child) {
    CXControl *taker = nullptr;
    for (CXControl *c : ringOf(controls))
        if (c == child) taker = c;
    if (!taker) {
        CXControl::giveMouseFocus(child);
        return;
    }
    mouseFocus = taker;
    // The new focus is told the present pointer position at once instead of waiting for the next
    // move.
    taker->onMouseMove(mouseX, mouseY);
}

// Either the child is told or the group sends the message itself, not both. Any held press and
// scrollbar drag end here too.
void CXGroup::onMouseLeave() {
    mouseHeld = 0;
    if (CXControl *old = mouseFocus) {
        mouseFocus = nullptr;
        old->onMouseLeave();
    } else {
        sendMessage("mouseLeave");
    }
    state &= ~(CS_PRESSED | CS_HSCROLL_MOUSE | CS_VSCROLL_MOUSE);
}

bool CXGroup::onMouseDown(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseDown(button);
    if (selectsWhole()) {
        if (button != 1) {
            sendMessageWithNumber("mouseDown", button);
            return true;
        }
        // A second press before the release is refused, which keeps beginSelect and endSelect
        // paired.
        if (state & CS_PRESSED) return false;
        state |= CS_PRESSED;
        beginSelect();
        return true;
    }
    if (stackEffectiveTool(getStack()) == T_BROWSE && scrollbarMouseDown(button)) return true;
    CXControl *child = mouseFocus;
    if (!child) return false;
    // Set before the child's handlers run, because they may cause onMouseLeave, which clears it.
    // The value returned at the end therefore tells whether the press is still held, not just
    // whether the child accepted it.
    mouseHeld = 1;
    state |= CS_PRESSED;
    if (!child->onMouseDown(button)) {
        mouseHeld = 0;
        state &= ~CS_PRESSED;
    }
    return mouseHeld != 0;
}

bool CXGroup::onMouseUp(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseUp(button);
    // The release that ends a grab goes straight to the child and leaves the radio family alone.
    if (state & CS_GRABBED) {
        state &= ~(CS_GRABBED | CS_PRESSED);
        mouseHeld = 0;
        return mouseFocus ? mouseFocus->onMouseUp(button) : false;
    }
    if (selectsWhole()) {
        if (button != 1) {
            sendMessageWithNumber("mouseUp", button);
            return true;
        }
        if (!(state & CS_PRESSED)) return false;
        state &= ~CS_PRESSED;
        endSelect();
        return true;
    }
    state &= ~CS_PRESSED;
    if (stackEffectiveTool(getStack()) == T_BROWSE && scrollbarMouseUp(button)) return true;
    CXControl *child = mouseFocus;
    // While this is set, walkFocus gives the keyboard focus to this child instead of searching, so
    // a handler that moves the focus during the release stays on the clicked control. It must be
    // cleared on every way out.
    eventChild = child;
    updateRadioFamily(0, child);
    mouseHeld = 0;
    if (!child) {
        eventChild = nullptr;
        return true;
    }
    const bool handled = child->onMouseUp(button);
    eventChild = nullptr;
    // Done again because the release itself may have hilited the button, and its siblings must
    // then be unhilited.
    if (handled) updateRadioFamily(0, child);
    return handled;
}

bool CXGroup::onDoubleDown(uint16_t button) {
    // With the pointer tool a double click belongs to the group as a control, even over a child.
    if (stackEffectiveTool(getStack()) == T_POINTER) return CXControl::onDoubleDown(button);
    if (scrollbarDoubleClick(button, true)) return true;
    return mouseFocus ? mouseFocus->onDoubleDown(button) : false;
}

bool CXGroup::onDoubleUp(uint16_t button) {
    if (stackEffectiveTool(getStack()) == T_POINTER) return CXControl::onDoubleUp(button);
    if (scrollbarDoubleClick(button, false)) return true;
    return mouseFocus ? mouseFocus->onDoubleUp(button) : false;
}

// --- The embedded scrollbars

CXEmbeddedScrollbars CXGroup::shownScrollbars() {
    // A scrollbar whose flag is clear is passed as null, so a hidden one takes no events even
    // though its object is kept. The pair is built anew for each event and follows flag changes.
    return CXEmbeddedScrollbars{*this, (flags & GF_HSCROLLBAR) ? hScrollbarObject : nullptr,
                                (flags & GF_VSCROLLBAR) ? vScrollbarObject : nullptr};
}

bool CXGroup::scrollbarMouseMove(int16_t x, int16_t y) {
    const CXEmbeddedScrollbars bars = shownScrollbars();
    // The class name is needed: the group's own function of this name hides the inherited one that
    // takes the bars.
    return CXControl::scrollbarMouseMove(x, y, bars.horizontal, bars.vertical);
}

bool CXGroup::scrollbarMouseDown(uint16_t button) {
    const CXEmbeddedScrollbars bars = shownScrollbars();
    return CXControl::scrollbarMouseDown(button, bars.horizontal, bars.vertical);
}

bool CXGroup::scrollbarMouseUp(uint16_t button) {
    const CXEmbeddedScrollbars bars = shownScrollbars();
    return CXControl::scrollbarMouseUp(button, bars.horizontal, bars.vertical);
}

bool CXGroup::scrollbarDoubleClick(uint16_t button, bool down) {
    const CXEmbeddedScrollbars bars = shownScrollbars();
    return down ? scrollbarDoubleDown(button, bars.horizontal, bars.vertical)
                : scrollbarDoubleUp(button, bars.horizontal, bars.vertical);
}
