// Editing a control with the pointer tool: the eight selection handles and
// their hit test, selecting, moving (alone or copied) and resizing by a
// handle, and a new control drawn out with its object tool.
#include "CXControl.h"

#include "CXDC.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"

#include <algorithm>

uint16_t handleSize = 8;

namespace {

// Fill styles of the drawing device.
constexpr uint16_t FILL_SOLID = 0, FILL_STIPPLED = 2;

int16_t toCoordinate(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

// Handle indexes 0-7 run top-left, top-middle, top-right, middle-left,
// middle-right, bottom-left, bottom-middle, bottom-right.
constexpr uint32_t handleEdges[8] = {
    CS_SIZE_TOP | CS_SIZE_LEFT,    CS_SIZE_TOP,    CS_SIZE_TOP | CS_SIZE_RIGHT,    CS_SIZE_LEFT,
    CS_SIZE_RIGHT,                 CS_SIZE_BOTTOM | CS_SIZE_LEFT, CS_SIZE_BOTTOM, CS_SIZE_BOTTOM | CS_SIZE_RIGHT};

// One direction of a resize.  The start edge (left or top) follows the
// pointer and stops one size unit before the far edge; the end edge follows
// it and leaves at least one unit.  Both land on the grid.
void resizeSpan(bool start, bool end, int16_t pointer, int16_t grab, int32_t &origin, int32_t &length) {
    const int32_t unit = sizeUnit;
    if (start) {
        const int32_t far = origin + length;
        int16_t edge = toCoordinate(int32_t(pointer) - grab);
        gridSnap(edge);
        origin = std::min<int32_t>(edge, far - unit);
        length = far - origin;
    } else if (end) {
        int16_t edge = toCoordinate(int32_t(pointer) + grab);
        gridSnap(edge);
        length = std::max<int32_t>(edge - origin, unit);
    }
}

// Whether the pointer crossed the side opposite the held edge of one
// direction; the held edge bit then moves to that side, one size unit on.
bool crossesOver(uint32_t &state, uint32_t startEdge, uint32_t endEdge, int16_t pointer, int32_t &origin,
                 int32_t length) {
    const int32_t unit = sizeUnit;
    if ((state & endEdge) && pointer < origin) {
        state = (state & ~endEdge) | startEdge;
        origin -= unit;
        return true;
    }
    if ((state & startEdge) && pointer > origin + length) {
        state = (state & ~startEdge) | endEdge;
        origin += unit;
        return true;
    }
    return false;
}

// Resizing about the centre: the side that did not follow the pointer
// moves the other way by as much.  A size pulled below one unit stays one
// unit wide around the same centre.
void mirrorSpan(int32_t oldOrigin, int32_t oldLength, int32_t &origin, int32_t &length) {
    if (origin == oldOrigin) origin = oldOrigin + oldLength - length;
    length += oldOrigin - origin;
    const int32_t unit = sizeUnit;
    if (length < unit) {
        origin += (length - unit) / 2;
        length = unit;
    }
}

// The handle colour with a pixel from the display, taken again only when
// the colour changed.
const CXColor &handleColour() {
    static CXColor allocated;
    static bool valid = false;
    const CXColor &wanted = selectionHandleColor.colour;
    if (!valid || allocated.red != wanted.red || allocated.green != wanted.green || allocated.blue != wanted.blue) {
        allocated = wanted;
        allocated.flags = 7;
        if (screen) screen->allocColor(allocated);
        valid = true;
    }
    return allocated;
}

}  // namespace

void CXControl::getHandleRects(CXRect handles[8]) const {
    int32_t side = handleSize;
    const int32_t third = std::min(rect.width, rect.height) / 3;
    if (third < side) side = third < 4 ? 3 : third;
    const int32_t columns[3] = {rect.x, rect.x + (int32_t(rect.width) - side) / 2, rect.x + int32_t(rect.width) - side};
    const int32_t rows[3] = {rect.y, rect.y + (int32_t(rect.height) - side) / 2, rect.y + int32_t(rect.height) - side};
    static constexpr uint8_t at[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int i = 0; i < 8; ++i)
        handles[i] = CXRect{toCoordinate(columns[at[i][0]]), toCoordinate(rows[at[i][1]]), uint16_t(side),
                            uint16_t(side)};
}

void CXControl::drawSelectionHandles(CXDC &dc) {
    if (scriptDragging) return;
    CXRect handles[8];
    getHandleRects(handles);
    dc.setForeground(handleColour());
    const bool locked = !isMovable();
    if (locked) dc.setFillStyle(FILL_STIPPLED, 0, 0, 0);
    dc.fillRects(handles, 8);
    if (locked) dc.setFillStyle(FILL_SOLID, 0, 0, 0);
}

uint32_t CXControl::handleAt() {
    if (!isMovable()) return 0;
    CXRect handles[8];
    getHandleRects(handles);
    for (int i = 7; i >= 0; --i) {
        if (!rectContainsPoint(handles[i], lastMouseX, lastMouseY)) continue;
        const uint32_t edges = handleEdges[i];
        if (edges & CS_SIZE_TOP) grabOffsetY = toCoordinate(int32_t(lastMouseY) - rect.y);
        if (edges & CS_SIZE_BOTTOM) grabOffsetY = toCoordinate(int32_t(rect.y) + rect.height - lastMouseY);
        if (edges & CS_SIZE_LEFT) grabOffsetX = toCoordinate(int32_t(lastMouseX) - rect.x);
        if (edges & CS_SIZE_RIGHT) grabOffsetX = toCoordinate(int32_t(rect.x) + rect.width - lastMouseX);
        return edges;
    }
    return 0;
}

void CXControl::resizeTo(int16_t x, int16_t y) {
    const CXRect old = rect;
    int32_t left = rect.x, top = rect.y, width = rect.width, height = rect.height;
    resizeSpan(state & CS_SIZE_LEFT, state & CS_SIZE_RIGHT, x, grabOffsetX, left, width);
    resizeSpan(state & CS_SIZE_TOP, state & CS_SIZE_BOTTOM, y, grabOffsetY, top, height);
    // Shift keeps the control square, cutting the longer side at the edge
    // being dragged.
    if (modifierState & MS_SHIFT) {
        if (width > height) {
            if (state & CS_SIZE_LEFT) left += width - height;
            width = height;
        } else if (height > width) {
            if (state & CS_SIZE_TOP) top += height - width;
            height = width;
        }
    }
    lastMouseX = x;
    lastMouseY = y;
    // Dragged across the opposite side, the handle becomes the one there
    // and the contents are mirrored.
    if (crossesOver(state, CS_SIZE_LEFT, CS_SIZE_RIGHT, x, left, width)) flipHorizontal();
    if (crossesOver(state, CS_SIZE_TOP, CS_SIZE_BOTTOM, y, top, height)) flipVertical();
    if (drawCentered) {
        mirrorSpan(old.x, old.width, left, width);
        mirrorSpan(old.y, old.height, top, height);
    }
    const CXRect resized{toCoordinate(left), toCoordinate(top), uint16_t(std::clamp<int32_t>(width, 1, UINT16_MAX)),
                         uint16_t(std::clamp<int32_t>(height, 1, UINT16_MAX))};
    if (resized == old) return;
    setRect(resized);
    redrawRect(rectUnion(old, rect), true);
}

void CXControl::beginSelect(bool dragAllowed) {
    const ExecStatus status = sendMessageWithText("mouseDown", "1");
    if ((status == ES_NORMAL && !exitToTop) || getCantSelect()) return;
    exitToTop = false;
    if (CXStack *stack = getStack()) stack->setKeyFocus(nullptr);
    dropKeyFocus();
    // The drag redraws from the buffer between its steps.
    if (CXStack *stack = getStack()) stack->createBackBuffer();
    state |= handleAt();
    if (!selection) return;
    const bool onHandle = (state & CS_SIZING) != 0;
    const bool mac = lookAndFeel == LF_MACINTOSH;
    const uint16_t copyKey = mac ? MS_ALT : MS_CONTROL;
    const uint16_t otherKeys = MS_SHIFT | (mac ? MS_CONTROL : MS_ALT);
    if (dragAllowed && (modifierState & copyKey) && !(modifierState & otherKeys) && !onHandle) {
        beginCopyDrag();
        return;
    }
    const bool shift = (modifierState & MS_SHIFT) != 0;
    if (state & CS_SELECTED) {
        if (shift && !onHandle) {
            selection->remove(this);
            return;
        }
        selection->makeFirst(this);
    } else if (shift) {
        selection->add(this);
    } else {
        selection->selectOnly(this);
    }
    if (!dragAllowed) return;
    if (onHandle) {
        if (undoLog) {
            undoLog->clear();
            undoLog->add(this, CXUndoRecord::resized(rect));
        }
        return;
    }
    state |= CS_MOVING;
    selection->startDrag(lastMouseX, lastMouseY);
}

// The selection is copied and the copy of this control takes the pointer:
// it moves while the original stays.
void CXControl::beginCopyDrag() {
    if (!(state & CS_SELECTED)) selection->selectOnly(this);
    CXObject *duplicated = selection->duplicate(this);
    state &= ~(CS_CREATING | CS_PRESSED | CS_MOVING | CS_SIZING);
    if (!duplicated || duplicated->getType() <= CT_CARD) return;
    CXControl *copy = static_cast<CXControl *>(duplicated);
    const int16_t x = offsetCoordinate(lastMouseX, -1), y = offsetCoordinate(lastMouseY, -1);
    copy->setFlag(false, OF_LOCK_LOCATION);
    copy->lastMouseX = lastMouseX;
    copy->lastMouseY = lastMouseY;
    if (CXObject *holder = copy->getOwner()) holder->giveMouseFocus(copy);
    // The original has lost the pointer to its copy: it lets go of its own
    // press state, or it would ignore the next press.
    onMouseLeave();
    copy->state |= CS_PRESSED | CS_MOVING;
    selection->startDrag(x, y);
}

void CXControl::endSelect() {
    const uint32_t was = state;
    state &= ~(CS_CREATING | CS_MOVING | CS_SIZING);
    if (was & CS_MOVING) {
        if (selection && selection->endDrag()) sendMessage("moveControl");
    } else if (was & CS_CREATING) {
        sendNewMessage();
    } else if (was & CS_SIZING) {
        // Only a press on a handle resizes: a click that a handler took, a
        // shift-click that deselected or a double click report nothing.
        sendMessage("resizeControl");
    }
    redrawRect(rect, false);
    sendMessageWithText("mouseUp", "1");
}

void CXControl::beginCreateByDrag(int16_t x, int16_t y) {
    gridSnap(x);
    gridSnap(y);
    setRect(CXRect{x, y, sizeUnit, sizeUnit});
    lastMouseX = offsetCoordinate(x, int32_t(sizeUnit) - 1);
    lastMouseY = offsetCoordinate(y, int32_t(sizeUnit) - 1);
    state |= CS_CREATING | CS_PRESSED;
    beginSelect(false);
    onMouseMove(x, y);
}
