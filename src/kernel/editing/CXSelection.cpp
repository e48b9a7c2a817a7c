// The selection and the operations on all selected objects.
#include "CXSelection.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXCodes.h"
#include "CXControl.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXObject.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUndoLog.h"
#include "CXVarCell.h"

#include <algorithm>
#include <vector>

namespace {

const char SELECTED_OBJECT_CHANGED[] = "selectedObjectChanged";

// Cards and stacks have types up to CT_MARKED; controls and groups above.
bool isControl(const CXObject *object) { return object->getType() > CT_MARKED; }

// The position of the object on the current card of its stack, capped at 65535. It is 0 when there
// is no card or the object is not found there, and sortByLayer then puts it first.
uint16_t layerOf(CXObject *object) {
    CXStack *stack = object->getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    uint32_t layer = 0;
    if (!card || !card->countControls(CT_LAYER, CT_UNDEFINED, object, layer, false)) return 0;
    return uint16_t(std::min<uint32_t>(layer, UINT16_MAX));
}

// Coordinates are subtracted and added as int32 and then limited here: 32767 less -10 gives 32777,
// which becomes 32767 instead of wrapping to a negative number.
int16_t clampCoordinate(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

CXGroup *keptGroups = nullptr;

void deleteKeptGroups() { destroyList(keptGroups); }

CXSelnode::CXSelnode(CXObject *selected) : object(selected) { object->select(); }

CXSelnode::~CXSelnode() {
    if (object) object->deselect();
}

CXSelection::~CXSelection() {
    while (head) {
        CXSelnode *node = listRemove(head, head);
        // Cleared so that the node's destructor does not call deselect.
        node->object = nullptr;
        delete node;
    }
}

CXSelnode *CXSelection::find(const CXObject *object) const {
    if (!head || !object) return nullptr;
    for (CXSelnode *node : ringOf(head)) {
        if (node->object == object) return node;
    }
    return nullptr;
}

CXSelnode *CXSelection::unlink(CXSelnode *node) {
    if (cursor == node) {
        CXSelnode *following = listNext(node);
        // The cursor must not stay on a node that is about to be deleted. It moves to the
        // following one, or to null when the node was the last in selection order or the only one.
        cursor = following != head && following != node ? following : nullptr;
    }
    return listRemove(head, node);
}

CXObject *CXSelection::getFirst() {
    // There is one cursor for the whole selection, so a second walk begun inside another moves the
    // first one as well. listIds and copy therefore gather the objects before they work on them.
    cursor = head;
    return head ? head->object : nullptr;
}

CXObject *CXSelection::getNext() {
    if (!cursor) return nullptr;
    cursor = listNext(cursor);
    // The ring wraps, so coming back to the head is the end of the walk.
    if (cursor == head) cursor = nullptr;
    return cursor ? cursor->object : nullptr;
}

void CXSelection::listIds(CXEvalContext &context) {
    context.clear();
    context.setText(CXTextSpan());
    std::vector<CXObject *> objects;
    for (CXObject *o = getFirst(); o; o = getNext()) objects.push_back(o);
    CXEvalContext value;
    bool first = true;
    for (CXObject *o : objects) {
        value.clear();
        o->getProperty(0, P_LONG_ID, value, CXTextSpan(), false);
        value.ensureText();
        context.concat(value.text, CD_LF, first);
        first = false;
    }
}

void CXSelection::clear(bool sendMessage) {
    if (lock) return;
    CXObject *last = nullptr;
    while (head) {
        CXSelnode *node = unlink(head);
        last = node->object;
        delete node;
    }
    cursor = nullptr;
    if (undoLog) undoLog->clear();
    // Sent when the ring is already empty and the undo log cleared, so a handler sees the final
    // state.
    if (sendMessage && last) last->sendMessage(SELECTED_OBJECT_CHANGED);
}

void CXSelection::selectOnly(CXObject *object) {
    // While the lock is held this does nothing, and the object joins the present selection instead
    // of replacing it.
    clear(false);
    add(object);
}

void CXSelection::add(CXObject *object) {
    // An object that is already selected gets no second node and no message.
    if (!object || find(object)) return;
    if (head) {
        CXObject *first = head->object;
        if (first->getStack() != object->getStack() || !isControl(first)) clear(false);
    }
    if (selectedField) CXField::unselectText(selectedField, false, false);
    listAppend(head, new CXSelnode(object));
    object->sendMessage(SELECTED_OBJECT_CHANGED);
}

void CXSelection::remove(CXObject *object) {
    CXSelnode *node = find(object);
    if (!node) return;
    // Out of the ring before the message, so a handler that lists the selection no longer finds
    // the object.
    unlink(node);
    object->sendMessage(SELECTED_OBJECT_CHANGED);
    delete node;
}

void CXSelection::forget(const CXObject *object) {
    while (CXSelnode *node = find(object)) {
        unlink(node);
        node->object = nullptr;
        delete node;
    }
}

void CXSelection::makeFirst(CXObject *object) {
    if (CXSelnode *node = find(object)) listMoveToFront(head, node);
}

void CXSelection::sortByLayer() {
    const unsigned n = count();
    if (n < 2) return;
    std::vector<CXSortKey> keys(n);
    CXSortKey *key = keys.data();
    for (CXSelnode *node : ringOf(head)) {
        key->number = layerOf(node->object);
        key->item = node;
        ++key;
    }
    // The ring is emptied only after the sort has succeeded; a failure leaves the old order in
    // place.
    if (!sortKeys(keys.data(), n, SORT_ASCENDING, SORT_NUMERIC)) return;
    while (head) listRemove(head, head);
    // The same nodes are linked again, so no object is deselected or selected on the way and the
    // drag offsets survive.
    for (CXSortKey &key : keys) listAppend(head, static_cast<CXSelnode *>(key.item));
}

CXObject *CXSelection::duplicate(CXObject *object) {
    // Clones are made from the lowest layer up, and as each goes on top they keep the order of
    // their originals.
    sortByLayer();
    CXObject *given = nullptr;
    CXSelnode *node = head;
    for (unsigned left = count(); left > 0; --left, node = listNext(node)) {
        CXObject *original = node->object;
        CXControl *control = isControl(original) ? dynamic_cast<CXControl *>(original) : nullptr;
        CXObject *clone = control ? control->clone(true, 0) : nullptr;
        // An original that gives no clone, which includes any card or stack, stays selected in its
        // node.
        if (!clone) continue;
        // The node is kept and only its object exchanged, so neither its constructor nor its
        // destructor runs and the selected state has to be moved by hand.
        clone->select();
        original->deselect();
        node->object = clone;
        if (original == object) given = clone;
    }
    // Waits until every node has been exchanged, so a handler does not meet a half-replaced
    // selection.
    if (given) given->sendMessage(SELECTED_OBJECT_CHANGED);
    return given;
}

bool CXSelection::haveSameOwner() const {
    // Needs a non-empty selection; group checks that first.
    const CXObject *owner = head->object->getOwner();
    for (const CXSelnode *node : ringOf<const CXSelnode>(head)) {
        if (node->object->getOwner() != owner) return false;
    }
    return true;
}

void CXSelection::group() {
    if (resultVariable) resultVariable->clear();
    if (!head) return;
    const ChunkType firstType = head->object->getType();
    // The comparison relies on the order of the type codes, and looks at the first object only.
    if (firstType < CT_GROUP || firstType > CT_FIELD) return;
    if (!haveSameOwner()) {
        if (resultVariable) resultVariable->setText(CXTextSpan("Controls don't have the same owner."));
        return;
    }
    // Has to precede the loop below: the controls are taken off in this order and enter the new
    // group in it.
    sortByLayer();
    CXObject *owner = head->object->getOwner();
    std::vector<CXObject *> controls;
    while (head) {
        CXSelnode *node = unlink(head);
        CXObject *control = node->object;
        // Deselects the control before it leaves its owner, so the members of the new group are
        // not left selected.
        delete node;
        controls.push_back(control);
        if (owner && owner->getType() == CT_CARD) {
            static_cast<CXCard *>(owner)->removeControl(control, false);
            // A control on a card is also taken out of the stack's own controls; one inside a
            // group only leaves that group.
            if (CXStack *stack = control->getStack()) stack->removeControl(control);
        } else if (owner && owner->getType() == CT_GROUP) {
            static_cast<CXGroup *>(owner)->removeControl(static_cast<CXControl *>(control));
        }
    }
    CXGroup *newGroup = nullptr;
    if (keptGroups) {
        newGroup = keptGroups;
        // A kept group must leave its list before use, because that list owns its members and
        // deleteKeptGroups would delete it.
        listRemove(keptGroups, newGroup);
    } else {
        newGroup = templateGroup ? new CXGroup(*templateGroup) : new CXGroup;
    }
    CXControl *ring = nullptr;
    for (CXObject *control : controls) listAppend(ring, static_cast<CXControl *>(control));
    newGroup->adoptControls(ring, owner);
    // The loop has emptied the ring, so the new group is the only object selected.
    listAppend(head, new CXSelnode(newGroup));
    newGroup->sendMessage(SELECTED_OBJECT_CHANGED);
}

bool CXSelection::copy() {
    // Comes before the test for an empty selection, so copying nothing still empties the
    // clipboard; cut does the same.
    if (clipboard) clipboard->clear();
    if (!head) return false;
    std::vector<CXObject *> objects;
    for (CXObject *o = getFirst(); o; o = getNext()) objects.push_back(o);
    for (CXObject *o : objects) o->copy(false);
    return true;
}

bool CXSelection::cut() {
    if (clipboard) clipboard->clear();
    if (!head) return false;
    // Read while the objects are still in place; the stack gets the message because they will be
    // gone by then.
    CXStack *stack = head->object->getStack();
    while (head) {
        CXSelnode *node = unlink(head);
        CXObject *object = node->object;
        // Deselects the object first, so it does not reach the clipboard as a selected one.
        delete node;
        object->cut(false);
    }
    if (stack) stack->sendMessage(SELECTED_OBJECT_CHANGED);
    return true;
}

bool CXSelection::deleteObjects() {
    // Earlier entries go first, so that one undo covers just the controls removed here.
    if (undoLog) undoLog->clear();
    if (!head) return false;
    CXStack *stack = head->object->getStack();
    while (head) {
        CXSelnode *node = unlink(head);
        CXObject *object = node->object;
        if (isControl(object)) {
            // Must be read before remove, since a control that has left the card has no layer
            // there.
            const uint16_t layer = layerOf(object);
            if (object->remove()) {
                // The undo entry owns the removed control from now on.
                node->object = nullptr;
                // With the node's object set to null its destructor no longer deselects, so the
                // selected bit is cleared here.
                object->setSelected(false);
                if (undoLog) undoLog->add(object, CXUndoRecord::deleted(layer));
            }
        }
        // For a card, a stack or a control that could not be removed, the node still holds the
        // object and this deselects it.
        delete node;
    }
    if (stack) stack->sendMessage(SELECTED_OBJECT_CHANGED);
    return true;
}

void CXSelection::startDrag(int16_t x, int16_t y) {
    if (!head) return;
    dragOriginX = head->object->getRect().x;
    dragOriginY = head->object->getRect().y;
    for (CXSelnode *node : ringOf(head)) {
        const CXRect &r = node->object->getRect();
        // An object at left 100 with the pointer at 130 gets 30; dragging to 150 then puts its
        // left at 120, before the grid is applied.
        node->offsetX = clampCoordinate(int32_t(x) - r.x);
        node->offsetY = clampCoordinate(int32_t(y) - r.y);
    }
}

void CXSelection::dragTo(int16_t x, int16_t y) {
    if (!head) return;
    CXObject *firstObject = head->object;
    CXRect area = firstObject->getRect();
    for (CXSelnode *node : ringOf(head)) {
        CXObject *object = node->object;
        int16_t left = clampCoordinate(int32_t(x) - node->offsetX);
        int16_t top = clampCoordinate(int32_t(y) - node->offsetY);
        if (node == head) {
            gridSnap(left);
            gridSnap(top);
            // The pointer is worked back from the snapped first object, so the others keep their
            // distance from it. If 123 snaps to 120 with an offset of 30, x becomes 150 and an
            // object with an offset of 5 goes to 145. This needs the head to come first in the
            // walk.
            x = clampCoordinate(int32_t(node->offsetX) + left);
            y = clampCoordinate(int32_t(node->offsetY) + top);
        }
        // A locked first object stays where it is, but its snapped position still sets the
        // movement of the others.
        if (!object->getFlag(OF_LOCK_LOCATION)) {
            const CXRect old = object->getRect();
            // Takes in the old place as well as the new one, so that what the object uncovers is
            // redrawn too.
            area = rectUnion(area, old);
            CXRect moved = old;
            moved.x = left;
            moved.y = top;
            object->setRect(moved);
            if (CXObject *parent = object->getOwner(); parent && parent->getType() == CT_GROUP)
                static_cast<CXGroup *>(parent)->computeBounds(true);
            // The rectangle is asked for again, so the area covers where the object really ended
            // up after setRect.
            area = rectUnion(area, object->getRect());
        }
    }
    if (CXStack *stack = firstObject->getStack()) stack->updateRect(area);
}

bool CXSelection::endDrag() {
    if (!head) return false;
    const CXRect &r = head->object->getRect();
    // A drag that ends where it began leaves the undo log as it was.
    if (r.x == dragOriginX && r.y == dragOriginY) return false;
    const int16_t dx = clampCoordinate(int32_t(r.x) - dragOriginX);
    const int16_t dy = clampCoordinate(int32_t(r.y) - dragOriginY);
    if (undoLog) undoLog->clear();
    for (CXSelnode *node : ringOf(head)) {
        // Each object gets the distance the first one covered: from 100 to 120 is a dx of 20.
        if (undoLog) undoLog->add(node->object, CXUndoRecord::moved(dx, dy));
    }
    return true;
}

void CXSelection::redrawCard() {
    if (!head) return;
    CXStack *stack = head->object->getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    if (card) stack->updateRect(card->getRect());
}
