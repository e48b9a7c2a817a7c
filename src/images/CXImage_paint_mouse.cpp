// How the image routes the pointer: by the tool in effect, moves, presses
// and releases go to the paint tools, the pointer tool's selection or the
// browse messages; a polygon goes on over several presses.
#include "CXImage_paint.h"

#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"

namespace {

// The tools that only claim the pointer inside the image to paint.
bool claimsNothing(uint32_t tool) {
    // With these tools onMouseMove still records the position but answers false, even over the
    // image.
    switch (tool) {
    case T_BUTTON:
    case T_DROPPER:
    case T_FIELD:
    case T_GRAPHIC:
    case T_SCROLLBAR:
    case T_PLAYER:
        return true;
    default:
        return false;
    }
}

bool isObjectEditTool(uint32_t tool) {
    // Moves under these tools are handed to CXControl once no paint drag or selection is in the
    // way.
    return tool == T_BROWSE || tool == T_HELP || tool == T_IMAGE || tool == T_POINTER;
}

}  // namespace

bool CXImage::onMouseMove(int16_t x, int16_t y) {
    if (!(isVisible() || showInvisibles)) return false;
    const uint32_t tool = stackEffectiveTool(getStack());
    if ((flags & OF_DISABLED) && tool == T_BROWSE) return false;
    // A drag under way comes before the checks of tool and rectangle, so it carries on when the
    // pointer leaves the image. continuePaint takes no arguments, so the position is stored first.
    if (state & (IS_PAINT_DRAG | IS_MOVING_SELECTION | IS_MOVING_AREA)) {
        lastMouseX = x;
        lastMouseY = y;
        continuePaint();
        return true;
    }
    // A resting selection lasts only while a selecting tool is in effect; the first move under
    // another tool drops it, then is handled as usual.
    if (state & IS_SELECTION) {
        if (tool == T_SELECT || tool == T_LASSO) return true;
        dropSelection();
    }
    if (isObjectEditTool(tool)) return CXControl::onMouseMove(x, y);
    lastMouseX = x;
    lastMouseY = y;
    if (claimsNothing(tool)) return false;
    // An image that refers to a file is not claimed for painting, even with the pointer over it.
    return rectContainsPoint(rect, x, y) && !(flags & IF_FILE_REFERENCE);
}

bool CXImage::onMouseDown(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseDown(button);
    // One press at a time: a second button is refused until onMouseUp clears CS_PRESSED.
    if (state & CS_PRESSED) return false;
    state |= CS_PRESSED;
    if (button == 2) {
        sendMessageWithNumber("mouseDown", 2);
        return true;
    }
    // The button is noted only when a figure starts. During a polygon the flag must keep telling
    // which button began it, as pressDuringPolygon compares later presses with it.
    if (button == 3 && !(state & IS_PAINT_DRAG)) CXPaintStep::rightButtonPaint = true;
    if (state & IS_PAINT_DRAG) {
        pressDuringPolygon(button);
        return true;
    }
    const uint32_t tool = stackEffectiveTool(getStack());
    switch (tool) {
    case T_HELP:
        return true;
    case T_BROWSE:
        sendMessageWithNumber("mouseDown", button);
        return true;
    case T_IMAGE:
    case T_POINTER:
        if (button != 1) {
            sendMessageWithNumber("mouseDown", button);
            return true;
        }
        // Magnification ends before the selection begins, so the handles work on the image at its
        // ordinary view.
        if (state & IS_MAGNIFIED) stopMagnify(true);
        beginSelect();
        // A lent pixmap cannot take another size: its handles move it.
        if ((state & CS_SIZING) && (state & IS_BORROWED_IMAGE) && selection) {
            state = (state & ~CS_SIZING) | CS_MOVING;
            selection->startDrag(lastMouseX, lastMouseY);
        }
        return true;
    case T_POLYGON:
        // A polygon goes on between presses, when no button is held, so the pointer is grabbed for
        // it explicitly.
        if (screen && getStack()) screen->grabPointer(getStack()->getWindow());
        break;
    default:
        break;
    }
    // A borrowed image is not painted on, yet the press is still claimed.
    if (!(state & IS_BORROWED_IMAGE)) beginPaint();
    return true;
}

void CXImage::pressDuringPolygon(uint16_t button) {
    auto &points = CXPaintStep::paintPoints;
    const CXPoint at{mouseX, mouseY};
    const bool onFirst = !points.empty() && points.front() == at;
    // The button that did not begin the polygon ends it: button 1 for one begun with the right
    // button, otherwise button 3.
    const bool otherButton = CXPaintStep::rightButtonPaint ? button == 1 : button == 3;
    if (onFirst || otherButton) {
        // Pressing on the first vertex repeats it at the end, which closes the outline. The other
        // button leaves the points as they are, without adding the pointer's position.
        if (onFirst) points.push_back(at);
        endPaint();
        CXPaintStep::rightButtonPaint = false;
        return;
    }
    // Presses beyond the limit are ignored and the polygon stays open. With a limit of 100 the
    // last vertex accepted is the 99th, leaving one place for the closing point.
    if (points.size() + 1 >= CXPaintStep::maxPoints()) return;
    points.push_back(at);
    // The segments so far are fixed: the rubber band starts again here.
    CXPaintStep::scratchPixels = paintPixels;
    CXPaintStep::scratchMask = paintMask;
    // The new scratch copy already contains the fixed segments, so there is no earlier figure to
    // put back at the next move.
    CXPaintStep::lastFigure = CXRect{0, 0, 0, 0};
    CXPaintStep::dragStartX = at.x;
    CXPaintStep::dragStartY = at.y;
}

bool CXImage::onMouseUp(uint16_t button) {
    if (state & CS_POPUP_MENU) return CXObject::onMouseUp(button);
    // A release whose press was not taken here is not claimed.
    if (!(state & CS_PRESSED)) return false;
    state &= ~CS_PRESSED;
    if (state & CS_GRABBED) {
        endGrab(button);
        return true;
    }
    // Moving the magnified area ends with the release, whatever the tool.
    if (state & IS_MOVING_AREA) {
        // The press grabbed the pointer for the polygon tool, and this path returns before
        // reaching that tool's case, so the grab is given up here.
        if (stackEffectiveTool(getStack()) == T_POLYGON && screen) screen->ungrabPointer();
        endPaint();
        return true;
    }
    const uint32_t tool = stackEffectiveTool(getStack());
    switch (tool) {
    case T_BROWSE:
        // A release outside the image, tested as a one-pixel rectangle, is reported as
        // mouseRelease.
        sendMessageWithNumber(intersects(CXRect{mouseX, mouseY, 1, 1}) ? "mouseUp" : "mouseRelease", button);
        return true;
    case T_HELP:
        sendHelp();
        return true;
    case T_IMAGE:
    case T_POINTER:
        if (button == 1) {
            // The crop is decided while CS_SIZING still describes the drag, hence before
            // endSelect. A rectangle already at the natural size leaves nothing to crop.
            if ((state & CS_SIZING) && (modifierState & MS_CONTROL) &&
                (rect.width != naturalWidth || rect.height != naturalHeight))
                cropToRect();
            endSelect();
            // The picture decoded for the drag is not needed past it.
            sizingPicture.reset();
            if ((state & IS_MAGNIFIED) && magnifyHooks.follow) magnifyHooks.follow(this, rect);
        } else {
            sendMessageWithNumber("mouseUp", button);
        }
        return true;
    case T_POLYGON:
        // The polygon goes on until it is closed.
        return true;
    default:
        break;
    }
    if (state & (IS_PAINT_DRAG | IS_MOVING_SELECTION)) endPaint();
    CXPaintStep::rightButtonPaint = false;
    return true;
}

bool CXImage::onDoubleDown(uint16_t button) {
    // The second press of a double click is only claimed; the polygon is finished in onDoubleUp,
    // so its end comes with the release.
    if (polygonTakesDouble(button)) return true;
    return CXControl::onDoubleDown(button);
}

bool CXImage::onDoubleUp(uint16_t button) {
    if (!polygonTakesDouble(button)) return CXControl::onDoubleUp(button);
    endPaint();
    CXPaintStep::rightButtonPaint = false;
    return true;
}

bool CXImage::polygonTakesDouble(uint16_t button) const {
    if (!(state & IS_PAINT_DRAG) || stackEffectiveTool(const_cast<CXImage *>(this)->getStack()) != T_POLYGON)
        return false;
    // Button 1 finishes a polygon however it was begun, button 3 only one begun with the right
    // button.
    return button == 1 || (button == 3 && CXPaintStep::rightButtonPaint);
}
