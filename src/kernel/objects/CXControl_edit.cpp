// Cut, copy, paste, deletion and undo of a single control.
#include "CXControl.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXErrorLog.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXSelection.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"

#include <optional>

namespace {

// The message that announces the deletion of a control of the type; none
// for the types that have no such message.
const char *deleteMessage(ChunkType type) {
    switch (type) {
    case CT_GROUP: return "deleteGroup";
    case CT_BUTTON: return "deleteButton";
    case CT_SCROLLBAR: return "deleteScrollbar";
    case CT_PLAYER: return "deletePlayer";
    case CT_IMAGE: return "deleteImage";
    case CT_GRAPHIC: return "deleteGraphic";
    case CT_EPS: return "deleteEPS";
    case CT_FIELD: return "deleteField";
    default: return nullptr;
    }
}

}  // namespace

bool CXControl::mayRemove() {
    CXStack *stack = getStack();
    if (owner && runningCount == 0 && !(stack && stack->getFlag(SF_CANT_MODIFY))) return true;
    execFailed(EE_CONTROL_CANT_DELETE, 0, 0);
    return false;
}

void CXControl::sendDeleteMessage() {
    const ChunkType type = getType();
    if (type == CT_FIELD && clipboard) clipboard->forgetObject(this);
    const char *message = deleteMessage(type);
    if (message) sendMessage(message);
    if (type == CT_GROUP) sendMessage("deleteBackground");
}

bool CXControl::unlink() {
    if (!owner) return false;
    CXStack *stack = getStack();
    const ChunkType ownerType = owner->getType();
    if (ownerType == CT_CARD) {
        const CXRect old = rect;
        if (!static_cast<CXCard *>(owner)->removeControl(this, false)) return false;
        if (stack) stack->removeControl(this);
        if (stack) stack->updateRect(old);
    } else if (ownerType == CT_GROUP) {
        static_cast<CXGroup *>(owner)->removeControl(this);
    } else {
        if (stack) stack->removeControl(this);
    }
    // A control off the card is under no pointer.
    if (controlUnderMouse == this) controlUnderMouse = nullptr;
    return true;
}

bool CXControl::remove() {
    if (!mayRemove()) return false;
    sendDeleteMessage();
    // The deletion handler may have taken the control off already.
    return unlink();
}

bool CXControl::cut(bool clear) {
    if (!clipboard || !remove()) return false;
    if (clear) clipboard->clear();
    clipboard->copyObject(this, getStackWindow());
    return true;
}

bool CXControl::copy(bool clear) {
    if (!clipboard) return false;
    if (clear) clipboard->clear();
    CXControl *duplicate = clone(false, 0);
    if (!duplicate) return false;
    clipboard->copyObject(duplicate, getStackWindow());
    return true;
}

// The clone is made as if the control lay on the target card, so that it
// gets that card as owner; a control cut from this stack keeps its id.
CXObject *CXControl::paste() {
    CXStack *target = defaultStack;
    if (!target || target->getMode() != 1) return nullptr;
    CXCard *card = target->getCurrentCard();
    if (!card) return nullptr;
    CXStack *oldStack = getStack();
    CXObject *savedOwner = owner;
    owner = card;
    CXControl *pasted = clone(false, 0);
    owner = savedOwner;
    if (!pasted) return nullptr;

    if (id != 0 && pasted->getStack() == oldStack && !oldStack->getFlag(SF_HC_STACK)) {
        pasted->id = id;
        id = 0;
    }
    pasted->remapFromStack(oldStack);
    const CXRect cardRect = card->getRect();
    const CXRect &r = pasted->rect;
    if (!rectContainsPoint(cardRect, int32_t(r.x) + r.width / 2, int32_t(r.y) + r.height / 2))
        pasted->rect = rectCenterIn(cardRect, r);
    pasted->attach(0);
    if (currentTool == T_POINTER && pasted->openCount != 0) {
        pasted->setState(true, CS_SELECTED);
        if (selection) selection->selectOnly(pasted);
        pasted->redrawRect(pasted->rect, false);
    }
    return pasted;
}

// Each undo turns the record into its own reverse, so a second undo redoes.
void CXControl::undo(CXUndoRecord *record) {
    if (!record) return;
    const CXRect old = rect;
    CXRect changed = rect;
    switch (record->kind) {
    case UK_MOVED:
        if (isMovable()) {
            changed.x = offsetCoordinate(rect.x, -int32_t(record->dx));
            changed.y = offsetCoordinate(rect.y, -int32_t(record->dy));
            record->dx = int16_t(-record->dx);
            record->dy = int16_t(-record->dy);
        }
        break;
    case UK_RESIZED:
        changed = record->rect;
        record->rect = old;
        break;
    case UK_DELETED:
        restoreDeleted(record);
        return;
    case UK_RESTORED:
        deleteAgain(record);
        return;
    default:
        return;
    }
    setRect(changed);
    redrawRect(rectUnion(old, changed), true);
}

// Back on the current card at its old layer and selected.  Nothing here
// may run a script: the undo log is being walked, and a handler could
// empty it.  The selection change is announced later, by a delayed message.
void CXControl::restoreDeleted(CXUndoRecord *record) {
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    if (!card) return;
    owner = card;
    stack->appendControl(this);
    card->appendControl(this, false);
    card->setControlLayer(this, record->layer);
    const bool savedLock = lockMessages;
    lockMessages = true;
    if (selection) selection->add(this);
    lockMessages = savedLock;
    if (screen) screen->delayMessage(this, "selectedObjectChanged", std::nullopt, std::nullopt);
    record->kind = UK_RESTORED;
}

// The redo of a deletion takes the control off again without the deletion
// message and without dropping a field from the clipboard: either could
// empty the undo log while it is being walked (a handler clearing the
// selection, the clipboard clearing the log), and the log entry then owning
// this control would be freed under the walk.  The control stays alive,
// owned by the entry, so a clip that refers to it stays valid.
void CXControl::deleteAgain(CXUndoRecord *record) {
    if (!mayRemove()) return;
    const bool savedLock = lockMessages;
    lockMessages = true;
    const bool removed = unlink();
    lockMessages = savedLock;
    if (removed) record->kind = UK_DELETED;
}
