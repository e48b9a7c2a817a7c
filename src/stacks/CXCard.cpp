// The card: its references to controls and background groups, the stored
// record, opening and closing, the key and message paths, adding and
// removing controls, and the card's properties.
#include "CXCard.h"

#include "CXCardHistory.h"
#include "CXCdata.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXTools.h"
#include "CXTooltip.h"

#include <cstdio>
#include <vector>

namespace {

// Stack modes from which on the stack shows as a menu.
constexpr uint16_t STACK_MODE_MENU = 6;
// Tool number of the browse tool.
constexpr uint32_t TOOL_BROWSE = 1;

void logError(uint16_t code, CXTextSpan text = CXTextSpan()) {
    if (execErrors) execErrors->addWithText(code, 0, 0, text);
}

}  // namespace

// --- Construction

CXCard::CXCard() { flags &= ~OF_SHOW_BORDER; }

CXCard::CXCard(const CXCard &other) : CXObject(other) {
    if (!other.objects) return;
    const CXObjptr *r = other.objects;
    do {
        CXObjptr *copy = new CXObjptr;
        copy->setParent(this);
        copy->setId(r->getId());
        listAppend(objects, copy);
        r = listNext(r);
    } while (r != other.objects);
}

CXCard::~CXCard() {
    if (recentCards) recentCards->removeCard(this);
    if (pushedCards) pushedCards->removeCard(this);
    while (openCount > 0) close();
    keyFocus = oldKeyFocus = mouseFocus = nullptr;
    while (objects) {
        CXObjptr *r = listRemove(objects, objects);
        // A detached card is the only holder of its card controls; the
        // groups stay with the stack, which may show them on other cards.
        if (isDetached()) {
            CXObject *control = r->getObject();
            if (control && control->getType() != CT_GROUP) delete control;
        }
        delete r;
    }
    destroyList(savedCardData);
}

// --- The stored record

int CXCard::save(CXStream *stream) {
    if (StreamStatus s = streamWriteUint8(TAG_CARD, stream)) return s;
    if (int s = saveObjectRecord(stream)) return s;
    if (int s = saveCustomPropertySets(stream)) return s;
    if (!objects) return IO_NORMAL;
    const CXObjptr *r = objects;
    do {
        if (int s = r->save(stream)) return s;
        r = listNext(r);
    } while (r != objects);
    return IO_NORMAL;
}

int CXCard::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    if (int s = loadCustomPropertySets(stream)) return s;
    for (;;) {
        uint8_t tag = 0;
        if (StreamStatus s = streamReadUint8(tag, stream)) return s;
        // The references have no count: the first other tag belongs to the
        // next record of the stack.
        if (tag != TAG_OBJECT_REFERENCE) return osStreamSkip(stream, -1);
        CXObjptr *r = new CXObjptr;
        r->setParent(this);
        if (int s = r->load(stream)) {
            delete r;
            return s;
        }
        listAppend(objects, r);
    }
}

// --- References

unsigned CXCard::countReferences() const { return listCount(objects); }

CXObjptr *CXCard::findReference(const CXObject *control) const {
    if (!objects || !control) return nullptr;
    CXObjptr *r = objects;
    do {
        if (r->getObject() == control) return r;
        r = listNext(r);
    } while (r != objects);
    return nullptr;
}

void CXCard::deleteReference(CXObjptr *reference) {
    if (keyFocus == reference) keyFocus = nullptr;
    if (oldKeyFocus == reference) oldKeyFocus = nullptr;
    if (mouseFocus == reference) mouseFocus = nullptr;
    delete listRemove(objects, reference);
}

void CXCard::resolveObjects() {
    if (!objects || isDetached()) return;
    forgetObjects();
    CXObjptr *r = objects;
    for (unsigned n = countReferences(); n > 0; --n) {
        CXObjptr *next = listNext(r);
        CXObject *control = r->getObject();
        // A second reference to the same control (only a damaged file makes
        // one) would open it twice and, once detached, delete it twice.
        bool duplicate = false;
        for (CXObjptr *e = objects; control && e != r; e = listNext(e))
            if (e->getObject() == control) duplicate = true;
        if (!control || duplicate) deleteReference(r);
        if (!objects) return;
        r = next;
    }
}

void CXCard::forgetObjects() {
    if (!objects || isDetached()) return;
    CXObjptr *r = objects;
    do {
        r->clearObject();
        r = listNext(r);
    } while (r != objects);
}

CXObjptr *CXCard::appendControl(CXObject *control, bool redraw) {
    if (openCount > 0) {
        control->setOwner(this);
        control->open();
    }
    CXObjptr *r = new CXObjptr;
    r->setParent(this);
    r->setObject(control);
    listAppend(objects, r);
    if (redraw) redrawRect(rect, false);
    return r;
}

bool CXCard::removeControl(CXObject *control, bool redraw) {
    CXObjptr *r = findReference(control);
    if (!r) return false;
    deleteReference(r);
    if (openCount > 0) {
        control->close();
        control->setOwner(getStack());
        if (redraw) redrawRect(rect, false);
    }
    return true;
}

void CXCard::changeControlId(uint32_t oldId, uint32_t newId) {
    if (!objects) return;
    CXObjptr *r = objects;
    do {
        if (r->getId() == oldId) {
            r->setId(newId);
            return;
        }
        r = listNext(r);
    } while (r != objects);
}

bool CXCard::holdsControlId(uint32_t controlId) {
    if (!objects) return false;
    CXObjptr *r = objects;
    do {
        CXObject *control = r->getObject();
        if (control && control->getId() == controlId) return true;
        r = listNext(r);
    } while (r != objects);
    return false;
}

bool CXCard::hasControlId(uint32_t controlId) const {
    if (!objects) return false;
    const CXObjptr *r = objects;
    do {
        if (r->getId() == controlId) return true;
        r = listNext(r);
    } while (r != objects);
    return false;
}

// --- Opening and closing

void CXCard::open() {
    resolveObjects();
    CXObject::open();
    if (objects) {
        CXObjptr *r = objects;
        do {
            if (CXObject *control = r->getObject()) {
                control->setOwner(this);
                control->open();
            }
            r = listNext(r);
        } while (r != objects);
    }
    defaultButton = activeDefaultButton;
    mouseHeld = 0;
    oldKeyFocus = keyFocus = mouseFocus = nullptr;
}

void CXCard::close() {
    if (openCount == 0) return;
    CXStack *stack = getStack();
    if (!stack || stack->getMode() < STACK_MODE_MENU) dropKeyFocus();
    CXObject::close();
    if (objects) {
        CXObjptr *r = objects;
        do {
            if (CXObject *control = r->getObject()) control->close();
            r = listNext(r);
        } while (r != objects);
    }
    forgetObjects();
    defaultButton = activeDefaultButton = nullptr;
}

void CXCard::forgetDefaultButton(CXObject *button) {
    if (activeDefaultButton == button) activeDefaultButton = nullptr;
}

void CXCard::setSize(uint16_t width, uint16_t height) {
    rect = CXRect{0, 0, width, height};
}

// --- Keys

bool CXCard::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (tooltipWindow) tooltipWindow->setTip(nullptr);
    CXObject *focused = keyFocus ? keyFocus->getObject() : nullptr;
    if (focused && stackEffectiveTool(getStack()) == TOOL_BROWSE) return focused->onKeyDown(keyText, keysym);
    return CXObject::onKeyDown(keyText, keysym);
}

bool CXCard::onKeyUp(CXTextSpan keyText, uint32_t keysym) {
    CXObject *focused = keyFocus ? keyFocus->getObject() : nullptr;
    if (focused && stackEffectiveTool(getStack()) == TOOL_BROWSE) return focused->onKeyUp(keyText, keysym);
    return CXObject::onKeyUp(keyText, keysym);
}

// --- Geometry

bool CXCard::isUncovered(CXObject *child, const CXRect &area) {
    CXObjptr *r = findReference(child);
    if (!r) return true;
    for (r = listNext(r); r != objects; r = listNext(r)) {
        CXObject *control = r->getObject();
        if (!control || !control->isVisible()) continue;
        CXRect overlap = rectIntersect(control->getRect(), area);
        if (overlap.width > 0 && overlap.height > 0) return false;
    }
    return true;
}

void CXCard::redrawRect(const CXRect &area, bool) {
    if (CXStack *stack = getStack()) stack->updateRect(area);
}

CXRect CXCard::getFormattedRect() {
    CXRect bounds{int16_t(rect.width / 2), int16_t(rect.height / 2), 0, 0};
    if (!objects) return bounds;
    CXObjptr *r = objects;
    do {
        CXObject *control = r->getObject();
        if (control && control->isVisible())
            bounds = bounds.width == 0 ? control->getRect() : rectUnion(bounds, control->getRect());
        r = listNext(r);
    } while (r != objects);
    return bounds;
}

// --- The message path

ExecStatus CXCard::handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool passing,
                                 bool includeBackgrounds) {
    const bool closed = openCount == 0;
    if (closed) resolveObjects();
    ExecStatus status = CXObject::handleMessage(kind, message, parameters, false, false);
    if (!passing) {
        if (closed) forgetObjects();
        return status;
    }

    if (includeBackgrounds && (status == ES_NOT_HANDLED || status == ES_PASS) && objects) {
        // The groups are gathered first: a handler may take references off
        // the card while the message goes round.
        std::vector<CXObject *> groups;
        CXObjptr *r = listPrev(objects);
        do {
            CXObject *control = r->getObject();
            if (control && control->getType() == CT_GROUP) groups.push_back(control);
            r = listPrev(r);
        } while (r != listPrev(objects));
        for (CXObject *group : groups) {
            ExecStatus s = group->handleMessage(kind, message, parameters, false, false);
            if (s != ES_PASS && s != ES_NOT_HANDLED) {
                status = s;
                break;
            }
            if (s == ES_PASS) status = ES_PASS;
        }
    }
    // A closed card keeps no pointers that a deletion elsewhere could
    // leave dangling.
    if (closed) forgetObjects();
    if (owner && (status == ES_PASS || status == ES_NOT_HANDLED)) {
        ExecStatus further = owner->handleMessage(kind, message, parameters, passing, false);
        status = (status == ES_PASS && further == ES_NOT_HANDLED) ? ES_PASS : further;
    }
    if (status == ES_ERROR && !errorObject) errorObject = this;
    return status;
}

bool CXCard::sendBackgroundMessages(CXTextSpan message, CXCard *otherCard) {
    resolveObjects();
    std::vector<uint32_t> groupIds;
    if (objects) {
        CXObjptr *r = objects;
        do {
            CXObject *control = r->getObject();
            if (control && control->getType() == CT_GROUP && !(otherCard && otherCard->hasControlId(control->getId())))
                groupIds.push_back(control->getId());
            r = listNext(r);
        } while (r != objects);
    }
    if (openCount == 0) forgetObjects();
    for (uint32_t groupId : groupIds)
        if (sendMessageWithNumber(message, int32_t(groupId)) == ES_ERROR) return false;
    return true;
}

// --- Properties

int CXCard::propertyError(uint16_t code) {
    logError(code);
    return 0;
}

int CXCard::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                        bool effective) {
    switch (code) {
    case P_NUMBER:
    case P_LAYER:
    {
        CXStack *stack = getStack();
        context.setInteger(int32_t(stack ? stack->cardNumber(this) : 0));
    }
        return 1;
    case P_CANTDELETE:
        context.setText(getFlag(CF_CANT_DELETE) ? "true" : "false");
        return 1;
    case P_MARK:
        context.setText(getFlag(CF_MARKED) ? "true" : "false");
        return 1;
    case P_DONTSEARCH:
        context.setText(getFlag(CF_DONT_SEARCH) ? "true" : "false");
        return 1;
    case P_SHOWPICT:
        context.setText("true");
        return 1;
    case P_FORMATTEDLEFT:
    case P_FORMATTEDTOP:
    case P_FORMATTEDWIDTH:
    case P_FORMATTEDHEIGHT:
    case P_FORMATTEDRECT: {
        const CXRect r = getFormattedRect();
        if (code == P_FORMATTEDLEFT) context.setInteger(r.x);
        else if (code == P_FORMATTEDTOP) context.setInteger(r.y);
        else if (code == P_FORMATTEDWIDTH) context.setInteger(r.width);
        else if (code == P_FORMATTEDHEIGHT) context.setInteger(r.height);
        else {
            char text[48];
            int n = std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.x, r.y, r.x + r.width, r.y + r.height);
            return context.copyText(text, uint32_t(n)) ? 1 : 0;
        }
        return 1;
    }
    case P_BACKGROUNDNAMES: {
        std::string names;
        const bool closed = openCount == 0;
        if (closed) resolveObjects();
        if (objects) {
            CXObjptr *r = objects;
            do {
                CXObject *control = r->getObject();
                std::string one;
                if (control && control->getType() == CT_GROUP && control->getNameProperty(P_SHORT_NAME, one)) {
                    if (!names.empty()) names += '\n';
                    names += one;
                }
                r = listNext(r);
            } while (r != objects);
        }
        if (closed) forgetObjects();
        return context.copyText(names.data(), uint32_t(names.size())) ? 1 : 0;
    }
    case P_DEFAULTBUTTON: {
        CXObject *button = activeDefaultButton ? activeDefaultButton : defaultButton;
        if (!button) {
            context.clear();
            return 1;
        }
        std::string longId = button->getLongId();
        return context.copyText(longId.data(), uint32_t(longId.size())) ? 1 : 0;
    }
    case P_LOCKLOCATION:
    case P_DISABLED:
    case P_ENABLED:
    case P_OPAQUE:
    case P_SHADOW:
    case P_INVISIBLE:
    case P_VISIBLE:
    case P_TOOLTIP:
    case P_TRAVERSALON:
        return propertyError(328);
    default:
        return CXObject::getProperty(cardId, code, context, index, effective);
    }
}

int CXCard::setNumber(CXEvalContext &context) {
    CXStack *stack = getStack();
    const uint32_t count = stack ? listCount(stack->getCards()) : 0;
    uint32_t number = 0;
    if (textIsWord(context.text, "top")) {
        number = count + 1;
    } else if (textIsWord(context.text, "bottom")) {
        number = 1;
    } else if (!textToUint32(context.text, number)) {
        logError(320, context.text);
        return 0;
    }
    if (owner && stack) stack->moveCard(this, int32_t(std::min<uint32_t>(number, INT32_MAX)));
    return 1;
}

int CXCard::setCardFlag(CXEvalContext &context, uint32_t mask) {
    bool changed = false;
    if (textToFlagBit(context.text, flags, mask, changed)) return 1;
    logError(318, context.text);
    return 0;
}

int CXCard::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                        CXTextSpan index) {
    context.ensureText();
    switch (code) {
    case P_NUMBER:
    case P_LAYER:
        return setNumber(context);
    case P_MARK:
        return setCardFlag(context, CF_MARKED);
    case P_CANTDELETE:
        return setCardFlag(context, CF_CANT_DELETE);
    case P_DONTSEARCH:
        return setCardFlag(context, CF_DONT_SEARCH);
    case P_SHOWPICT:
        return 1;
    case P_BOTTOM: case P_BOTTOMLEFT: case P_BOTTOMRIGHT:
    case P_HEIGHT: case P_LEFT: case P_LOCATION: case P_LOCKLOCATION: case P_DISABLED: case P_ENABLED:
    case P_OPAQUE: case P_RECTANGLE: case P_RIGHT: case P_SHADOW:
    case P_TOP: case P_TOPLEFT: case P_TOPRIGHT: case P_INVISIBLE: case P_VISIBLE: case P_WIDTH:
    case P_TOOLTIP: case P_TRAVERSALON:
        return propertyError(328);
    default:
        return CXObject::setProperty(cardId, code, context, name, index);
    }
}
