// The control base: construction, opening, keyboard focus, drawing and
// redraw routing, margins, lookups and placing a new control.
#include "CXControl.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXStack.h"
#include "CXTextConv.h"
#include "CXSelection.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

CXControl *controlUnderMouse = nullptr;
uint16_t lookAndFeel = LF_MOTIF;
CXStack *mouseStack = nullptr;
uint16_t sizeUnit = 8;

namespace {

// The state bits a first open keeps: messages switched off, bit 0x2 and
// the selection.
constexpr uint32_t CS_KEPT_ON_OPEN = CS_NO_MESSAGES | 0x2 | CS_SELECTED;

bool hasArea(const CXRect &r) { return r.width != 0 && r.height != 0; }

}  // namespace

int16_t offsetCoordinate(int16_t value, int32_t delta) {
    return int16_t(std::clamp<int32_t>(int32_t(value) + delta, INT16_MIN, INT16_MAX));
}

CXControl::CXControl() {
    rect.x = -1;
    rect.y = -1;
    rect.width = uint16_t(16 * sizeUnit);
    rect.height = uint16_t(4 * sizeUnit);
}

CXControl::CXControl(const CXControl &other)
    : CXObject(other), leftMargin(other.leftMargin), rightMargin(other.rightMargin),
      topMargin(other.topMargin), bottomMargin(other.bottomMargin) {
    if ((state & CS_KEY_FOCUS) && lookAndFeel == LF_MOTIF) {
        rect = rectInset(rect, focusBorderWidth);
        setState(false, CS_KEY_FOCUS);
    }
}

// The display's move would step a control that is gone.
CXControl::~CXControl() {
    if (screen) screen->stopMoving(this, false);
    if (selection) selection->forget(this);
    if (controlUnderMouse == this) controlUnderMouse = nullptr;
}

void CXControl::open() {
    if (openCount == 0) state &= CS_KEPT_ON_OPEN;
    CXObject::open();
}

void CXControl::close() {
    if (controlUnderMouse == this) controlUnderMouse = nullptr;
    CXObject::close();
}

// --- Keyboard focus

void CXControl::takeKeyFocus() {
    if (!(flags & OF_TRAVERSAL)) return;
    setState(true, CS_KEY_FOCUS);
    if (lookAndFeel == LF_MOTIF) rect = rectInset(rect, int16_t(-focusBorderWidth));
    redrawRect(rect, false);
    sendMessage("focusIn");
}

void CXControl::dropKeyFocus() {
    if (!(state & CS_KEY_FOCUS)) return;
    setState(false, CS_KEY_FOCUS);
    const CXRect focused = rect;
    if (lookAndFeel == LF_MOTIF) rect = rectInset(rect, focusBorderWidth);
    redrawRect(focused, true);
    sendMessage("focusOut");
}

bool CXControl::setKeyFocusTo(CXControl *control) { return control == this; }

bool CXControl::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (CXObject::onKeyDown(keyText, keysym)) return true;
    if (keysym != ' ' && keysym != 0xff0d && keysym != 0xff8d) return false;
    sendMessageWithText("mouseUp", "1");
    return true;
}

// --- Drawing

void CXControl::draw(CXDC &, const CXRect &) {
    std::fprintf(stderr, "Control: ERROR tried to draw control id %u\n", unsigned(id));
}

void CXControl::drawClipped(CXDC &dc, const CXRect &dirty) {
    if (openCount == 0 || !(isVisible() || showInvisibles)) return;
    const CXRect area = rectIntersect(dirty, rect);
    if (!hasArea(area)) return;
    dc.setClip(area);
    draw(dc, area);
    if (state & CS_SELECTED) {
        // The children of a group have set and cleared clips of their own.
        dc.setClip(area);
        drawSelectionHandles(dc);
    }
    dc.clearClip();
}

// Only an opaque control drawn with source copy, that takes messages,
// that nothing covers and that covers the whole area (not the old place
// of a control made smaller) can be drawn alone; anything else needs the
// card area behind it.
void CXControl::redrawRect(const CXRect &area, bool now) {
    if (!now && (openCount == 0 || !(isVisible() || showInvisibles))) return;
    CXStack *stack = getStack();
    if (!stack) return;
    if (lockScreenCount != 0) {
        stack->addPendingRect(area);
        return;
    }
    const bool alone = !now && (flags & OF_OPAQUE) && !(state & CS_NO_MESSAGES) && ink == 3 &&
                       rectIntersect(area, rect) == area && (!owner || owner->isUncovered(this, area));
    if (alone)
        stack->updateControl(this);
    else
        stack->updateRect(area);
}

bool CXControl::intersects(const CXRect &area) {
    if (!(isVisible() || showInvisibles)) return false;
    return hasArea(rectIntersect(area, rect));
}

void CXControl::select() {
    setState(true, CS_SELECTED);
    dropKeyFocus();
    redrawRect(rect, false);
}

void CXControl::deselect() {
    if (!(state & CS_SELECTED)) return;
    setState(false, CS_SELECTED);
    redrawRect(rect, true);
}

// --- Saving and the operations the control classes fill in

// The focus border is not part of the control: the record keeps the rect
// without it.
int CXControl::save(CXStream *stream) {
    const CXRect real = rect;
    if ((state & CS_KEY_FOCUS) && lookAndFeel == LF_MOTIF) rect = rectInset(rect, focusBorderWidth);
    const int status = saveObjectRecord(stream);
    rect = real;
    return status == 0 ? 0 : 2;
}

CXControl *CXControl::clone(bool, uint16_t) {
    std::fprintf(stderr, "Control: ERROR tried to clone control id %u\n", unsigned(id));
    return nullptr;
}

void CXControl::installAccelerators(CXStack *) {}
void CXControl::removeAccelerators(CXStack *) {}
CXCdata *CXControl::takeCardData(uint32_t, bool) { return nullptr; }
void CXControl::restoreCardData(CXCdata *) {}

void CXControl::takeCardRecords(uint32_t cardId, bool copyIt, CXCardRecords &records) {
    records.add(this, takeCardData(cardId, copyIt));
}

void CXControl::restoreCardRecords(CXCardRecords &records, uint32_t cardId) {
    CXCdata *record = records.take(this);
    if (!record) return;
    if (record->getId() != 0) record->setId(cardId);
    restoreCardData(record);
}

void CXControl::purgeCardData() {}
// The stack font table arrives with the stack data model; until then a
// control's font index means the same in every stack.
void CXControl::remapFromStack(CXStack *) {}
void CXControl::scrollHorizontally(int32_t) {}
void CXControl::scrollVertically(int32_t, bool) {}
void CXControl::readScrollbars() {}
void CXControl::layoutScrollbars() {}
void CXControl::resetScrollbars(bool) {}
void CXControl::flipHorizontal() {}
void CXControl::flipVertical() {}

// --- Lookups

CXControl *CXControl::findByNumber(ChunkType type, uint32_t &counter) {
    if (!matchesType(type)) return nullptr;
    if (counter == 0) return this;
    --counter;
    return nullptr;
}

CXControl *CXControl::findByName(ChunkType type, CXTextSpan text) {
    if (!matchesType(type) || name.empty()) return nullptr;
    return textNamesObject(text, getType(), CXTextSpan(name)) ? this : nullptr;
}

// An id of 0 names no object (unsaved controls and unset altIds are 0).
CXControl *CXControl::findById(ChunkType type, uint32_t wanted, bool useAltId) {
    if (!matchesType(type) || wanted == 0) return nullptr;
    if (wanted == id || (useAltId && wanted == altId)) return this;
    return nullptr;
}

bool CXControl::countUpTo(ChunkType type, CXControl *target, uint32_t &counter) {
    if (matchesType(type)) ++counter;
    return target == this;
}

// --- Margins

int CXControl::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                           bool effective) {
    if (code >= P_MARGINS && code <= P_BOTTOMMARGIN) return getMarginProperty(code, context);
    if (code == P_VISIBLE || code == P_INVISIBLE) {
        const bool visible = (flags & OF_VISIBLE) != 0;
        context.setText((code == P_VISIBLE) == visible ? CXTextSpan("true") : CXTextSpan("false"));
        return 1;
    }
    return CXObject::getProperty(cardId, code, context, index, effective);
}

int CXControl::getMarginProperty(PropertyCode code, CXEvalContext &context) {
    switch (code) {
    case P_LEFTMARGIN: context.setInteger(leftMargin); return 1;
    case P_RIGHTMARGIN: context.setInteger(rightMargin); return 1;
    case P_TOPMARGIN: context.setInteger(topMargin); return 1;
    case P_BOTTOMMARGIN: context.setInteger(bottomMargin); return 1;
    default: break;
    }
    if (leftMargin == rightMargin && leftMargin == topMargin && leftMargin == bottomMargin) {
        context.setInteger(leftMargin);
        return 1;
    }
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%d,%d,%d,%d", leftMargin, topMargin, rightMargin,
                                bottomMargin);
    return context.copyText(text, uint32_t(n)) ? 1 : 0;
}

int CXControl::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                           CXTextSpan index) {
    if (code >= P_MARGINS && code <= P_BOTTOMMARGIN) return setMarginProperty(code, context);
    if (code == P_VISIBLE || code == P_INVISIBLE) return setVisibleProperty(code, context);
    return CXObject::setProperty(cardId, code, context, name, index);
}

// A change refits the enclosing group, redraws the card area the control
// covers unless the group redrew, and, under the pointer, tracks the
// pointer again.
int CXControl::setVisibleProperty(PropertyCode code, CXEvalContext &context) {
    bool value = false;
    if (!context.getBoolean(value, 0, 0, 318)) return 0;
    const uint32_t oldFlags = flags;
    setFlag(code == P_VISIBLE ? value : !value, OF_VISIBLE);
    if (flags == oldFlags) return 1;
    if (!fitParentGroup(true) && openCount != 0) redrawRect(rect, true);
    trackVisibilityChange(oldFlags);
    if (!(flags & OF_VISIBLE)) giveUpKeyFocus();
    return 1;
}

int CXControl::setMarginProperty(PropertyCode code, CXEvalContext &context) {
    context.ensureText();
    const CXTextSpan text = context.text;
    int16_t values[4];
    bool ok;
    if (code == P_MARGINS) {
        int32_t four[4];
        ok = textToInt16(text, values[0]);
        if (ok) {
            values[1] = values[2] = values[3] = values[0];
        } else {
            ok = textToIntegerList(text, four, 4);
            for (int i = 0; ok && i < 4; ++i) {
                ok = four[i] >= INT16_MIN && four[i] <= INT16_MAX;
                values[i] = int16_t(four[i]);
            }
        }
    } else {
        ok = textToInt16(text, values[0]);
    }
    if (!ok) {
        execFailed(EE_CONTROL_BAD_MARGIN, 0, 0, text);
        return 0;
    }
    switch (code) {
    case P_LEFTMARGIN: leftMargin = values[0]; break;
    case P_RIGHTMARGIN: rightMargin = values[0]; break;
    case P_TOPMARGIN: topMargin = values[0]; break;
    case P_BOTTOMMARGIN: bottomMargin = values[0]; break;
    default:  // left, top, right, bottom
        leftMargin = values[0];
        topMargin = values[1];
        rightMargin = values[2];
        bottomMargin = values[3];
        break;
    }
    if (openCount != 0) redrawRect(rect, false);
    return 1;
}

// Showing or hiding the control under the pointer changes which control
// the pointer is over: the card tracks the pointer again.
void CXControl::trackVisibilityChange(uint32_t oldFlags) {
    if (flags == oldFlags || openCount == 0) return;
    CXStack *stack = getStack();
    if (!stack || stack != mouseStack || !rectContainsPoint(rect, mouseX, mouseY)) return;
    CXCard *card = stack->getCurrentCard();
    if (card) trackPointerOn(card, mouseX, mouseY);
}

// --- Placing a new control

// The new place goes through setRect, so that what a control keeps in card
// coordinates (a graphic's points) moves with it.
void CXControl::attach(uint16_t placement) {
    CXStack *stack = getStack();
    CXRect placed = rect;
    if (placement == PLACE_CENTERED && rect.x == -1 && rect.y == -1 && stack) {
        CXCard *card = stack->getCurrentCard();
        const CXRect area = card ? card->getRect() : CXRect{};
        placed = rectCenterIn(area, rect);
    }
    if (placement == PLACE_OFFSET) {
        placed.x = offsetCoordinate(rect.x, pasteOffset);
        placed.y = offsetCoordinate(rect.y, pasteOffset);
    }
    if (!(placed == rect)) setRect(placed);
    const ChunkType ownerType = owner ? owner->getType() : CT_UNDEFINED;
    if (owner && ownerType != CT_CARD && ownerType != CT_STACK) {
        static_cast<CXGroup *>(owner)->appendControl(this);
    } else if (stack) {
        CXCard *card = ownerType == CT_CARD ? static_cast<CXCard *>(owner) : stack->getCurrentCard();
        stack->appendControl(this);
        if (id == 0) id = stack->newId();
        if (card) {
            card->appendControl(this, false);
            redrawRect(rect, false);
        }
    }
    sendNewMessage();
}

void CXControl::sendNewMessage() {
    std::string message = std::string("new") + getTypeName();
    if (message.size() > 3) message[3] = char(std::toupper(static_cast<unsigned char>(message[3])));
    sendMessage(CXTextSpan(message));
    if (getType() == CT_GROUP) sendMessage("newBackground");
}
