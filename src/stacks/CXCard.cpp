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
#include <memory>
#include <vector>

namespace {

// Stack modes from which on the stack shows as a menu.
constexpr uint16_t STACK_MODE_MENU = 6;
// Tool number of the browse tool.
constexpr uint32_t TOOL_BROWSE = 1;

}  // namespace

// --- Construction

CXCard::CXCard() { flags &= ~OF_SHOW_BORDER; }

// The controls themselves are not duplicated. Each new reference gets this card as parent and the
// same id, but no object pointer, so the copy finds its controls by id when it first asks for
// them.
CXCard::CXCard(const CXCard &other) : CXObject(other) {
    for (const CXObjptr *r : ringOf(other.objects)) {
        CXObjptr *copy = new CXObjptr;
        copy->setParent(this);
        copy->setId(r->getId());
        listAppend(objects, copy);
    }
}

CXCard::~CXCard() {
    // These lists and the tooltip window may still know this card, so they must drop it before it
    // goes. Each of the globals may be null.
    if (recentCards) recentCards->removeCard(this);
    if (pushedCards) pushedCards->removeCard(this);
    if (tooltipWindow) tooltipWindow->forgetCard(this);
    while (openCount > 0) close();
    // The focus pointers refer to entries of the ring deleted below. They are cleared after the
    // closing loop, since close may still have to drop the key focus.
    keyFocus = oldKeyFocus = mouseFocus = nullptr;
    while (objects) {
        CXObjptr *r = listRemove(objects, objects);
        // A detached card is the only holder of its card controls; the
        // groups stay with the stack, which may show them on other cards.
        if (isDetached()) {
            // The control has to be fetched while the reference still exists, because the
            // reference is the only way to reach it.
            CXObject *control = r->getObject();
            if (control && control->getType() != CT_GROUP) delete control;
        }
        delete r;
    }
}

// --- The stored record

int CXCard::save(CXStream *stream) {
    // load does not read this tag back: it starts at the object record, so its caller must already
    // have consumed the tag.
    if (StreamStatus s = streamWriteUint8(TAG_CARD, stream)) return s;
    if (int s = saveObjectRecord(stream)) return s;
    if (int s = saveCustomPropertySets(stream)) return s;
    for (const CXObjptr *r : ringOf(objects))
        if (int s = r->save(stream)) return s;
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
        // The unique_ptr frees the reference when its record fails to load. It joins the ring only
        // once it is complete, and references read earlier stay on the card.
        auto r = std::make_unique<CXObjptr>();
        r->setParent(this);
        if (int s = r->load(stream)) return s;
        listAppend(objects, r.release());
    }
}

// --- References

unsigned CXCard::countReferences() const { return listCount(objects); }

CXObjptr *CXCard::findReference(const CXObject *control) const {
    if (!control) return nullptr;
    for (CXObjptr *r : ringOf(objects))
        if (r->getObject() == control) return r;
    return nullptr;
}

// Deletes the reference but not its control. The focus pointers alias entries of the ring, so any
// that means this one must be cleared first.
void CXCard::deleteReference(CXObjptr *reference) {
    if (keyFocus == reference) keyFocus = nullptr;
    if (oldKeyFocus == reference) oldKeyFocus = nullptr;
    if (mouseFocus == reference) mouseFocus = nullptr;
    delete listRemove(objects, reference);
}

void CXCard::resolveObjects() {
    if (!objects || isDetached()) return;
    // Clearing the old pointers makes getObject look every control up again by id, so one deleted
    // in the meantime is noticed.
    forgetObjects();
    CXObjptr *r = objects;
    // The count is taken before the loop because deletions shrink the ring. With four references
    // of which the second is deleted, the loop still takes four steps and sees each original entry
    // once. For the same reason next is fetched before r can be deleted.
    for (unsigned n = countReferences(); n > 0; --n) {
        CXObjptr *next = listNext(r);
        CXObject *control = r->getObject();
        // A second reference to the same control (only a damaged file makes
        // one) would open it twice and, once detached, delete it twice.
        bool duplicate = false;
        // Only entries before r are compared, so the first reference to a control survives: of
        // controls A, B, A, the third entry is deleted.
        for (CXObjptr *e = objects; control && e != r; e = listNext(e))
            if (e->getObject() == control) duplicate = true;
        if (!control || duplicate) deleteReference(r);
        if (!objects) return;
        r = next;
    }
}

void CXCard::forgetObjects() {
    // A detached card reaches its controls only through these pointers, so clearing them would
    // lose the controls.
    if (isDetached()) return;
    for (CXObjptr *r : ringOf(objects)) r->clearObject();
}

CXObjptr *CXCard::appendControl(CXObject *control, bool redraw) {
    // On an open card the new control must be opened as open() would have done. On a closed card
    // it waits for the next open().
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
    // The control was opened only if the card is open, so only then is it closed and handed back
    // to the stack. It is not deleted; that stays with the caller.
    if (openCount > 0) {
        control->close();
        control->setOwner(getStack());
        if (redraw) redrawRect(rect, false);
    }
    return true;
}

void CXCard::changeControlId(uint32_t oldId, uint32_t newId) {
    for (CXObjptr *r : ringOf(objects)) {
        if (r->getId() == oldId) {
            r->setId(newId);
            return;
        }
    }
}

// Looks at the resolved controls, so a reference whose control cannot be found does not count.
// hasControlId compares the stored ids alone and needs no lookup, which suits a closed card.
bool CXCard::holdsControlId(uint32_t controlId) {
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        if (control && control->getId() == controlId) return true;
    }
    return false;
}

bool CXCard::hasControlId(uint32_t controlId) const {
    for (const CXObjptr *r : ringOf(objects))
        if (r->getId() == controlId) return true;
    return false;
}

// --- Opening and closing

void CXCard::open() {
    resolveObjects();
    CXObject::open();
    for (CXObjptr *r : ringOf(objects)) {
        if (CXObject *control = r->getObject()) {
            // A group can be on several cards, so its owner is set anew whenever a card opens,
            // before the group itself is opened.
            control->setOwner(this);
            control->open();
        }
    }
    defaultButton = activeDefaultButton;
    mouseHeld = 0;
    oldKeyFocus = keyFocus = mouseFocus = nullptr;
}

void CXCard::close() {
    if (openCount == 0) return;
    CXStack *stack = getStack();
    // The focus is dropped while the controls are still open. In a menu stack, of mode 6 or
    // higher, this step is left out.
    if (!stack || stack->getMode() < STACK_MODE_MENU) dropKeyFocus();
    CXObject::close();
    for (CXObjptr *r : ringOf(objects))
        if (CXObject *control = r->getObject()) control->close();
    // This must follow the loop above, which needs the pointers to close the controls.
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
    if (tooltipWindow) tooltipWindow->dismiss();
    CXObject *focused = keyFocus ? keyFocus->getObject() : nullptr;
    // Keys go to the focused control only while the browse tool is in effect. With any other tool,
    // or without a focus, the card handles them itself.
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
    // Ring order is stacking order, so only the entries after the child can cover it. The walk
    // ends on returning to the head; for the last entry it does not run at all. A child without a
    // reference counts as uncovered.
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
    // A card of 400 by 300 with nothing visible gives the empty rectangle at 200, 150. Width 0
    // also marks that no control was taken yet: the first visible one replaces the bounds, since a
    // union would pull in the card's centre.
    CXRect bounds{int16_t(rect.width / 2), int16_t(rect.height / 2), 0, 0};
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        if (control && control->isVisible())
            bounds = bounds.width == 0 ? control->getRect() : rectUnion(bounds, control->getRect());
    }
    return bounds;
}

// --- The message path

ExecStatus CXCard::handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool passing,
                                 bool includeBackgrounds) {
    // A closed card holds no control pointers, so they are looked up for this message and
    // forgotten again on every way out.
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
        // Going backwards asks the topmost group first.
        for (CXObjptr *r : ringBackwards(objects)) {
            CXObject *control = r->getObject();
            if (control && control->getType() == CT_GROUP) groups.push_back(control);
        }
        for (CXObject *group : groups) {
            ExecStatus s = group->handleMessage(kind, message, parameters, false, false);
            if (s != ES_PASS && s != ES_NOT_HANDLED) {
                status = s;
                break;
            }
            // One pass is remembered: if the first group passes and the second does not handle the
            // message, the status stays ES_PASS. Any other result ends the round above.
            if (s == ES_PASS) status = ES_PASS;
        }
    }
    // A closed card keeps no pointers that a deletion elsewhere could
    // leave dangling.
    if (closed) forgetObjects();
    if (owner && (status == ES_PASS || status == ES_NOT_HANDLED)) {
        ExecStatus further = owner->handleMessage(kind, message, parameters, passing, false);
        // When a handler here passed the message and the owner has none for it, the caller still
        // learns that it was passed. Otherwise the owner's status counts.
        status = (status == ES_PASS && further == ES_NOT_HANDLED) ? ES_PASS : further;
    }
    // Only the first object to report an error is recorded, so an owner further up does not
    // replace it.
    if (status == ES_ERROR && !errorObject) errorObject = this;
    return status;
}

bool CXCard::sendBackgroundMessages(CXTextSpan message, CXCard *otherCard) {
    resolveObjects();
    // Ids are kept rather than pointers, because a handler run by one message may delete a group
    // named in a later one. With groups 3 and 5 here and 5 also on otherCard, only 3 is collected;
    // with a null otherCard, both are.
    std::vector<uint32_t> groupIds;
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        if (control && control->getType() == CT_GROUP && !(otherCard && otherCard->hasControlId(control->getId())))
            groupIds.push_back(control->getId());
    }
    if (openCount == 0) forgetObjects();
    // The message goes to this card with the group's id as its number, not to the group. The first
    // error stops the rest.
    for (uint32_t groupId : groupIds)
        if (sendMessageWithNumber(message, int32_t(groupId)) == ES_ERROR) return false;
    return true;
}
