// Card-level editing: deleting a card (it becomes detached and owns its
// controls), cut, copy and paste through the clipboard, cloning a card
// within a stack or into another one, and the per-card data of controls
// that travels with a detached card.
#include "CXCard.h"

#include "CXControl.h"
#include "CXCdata.h"
#include "CXClipStore.h"
#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUndoLog.h"

#include <unordered_map>

namespace {

// Execution error: the card may not be deleted.
constexpr uint16_t ERROR_CANT_DELETE = 313;

}  // namespace

bool CXCard::controlRunning() {
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        if (control && control->getRunningCount() > 0) return true;
    }
    return false;
}

void CXCard::detachGroupReferences() {
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        if (!control || control->getType() == CT_GROUP) {
            r->clearObject();
            r->setParent(nullptr);
        }
    }
}

CXObject *CXCard::detachedControl(CXObjptr *reference) {
    if (reference->getParent()) return reference->getObject();
    // A group: looked up by id in the stack the card came from.
    reference->setParent(this);
    CXObject *group = reference->getObject();
    reference->clearObject();
    reference->setParent(nullptr);
    return group;
}

bool CXCard::remove() {
    CXStack *stack = getStack();
    resolveObjects();
    if (!owner || runningCount > 0 || (stack && (stack->getFlag(SF_CANT_MODIFY) || stack->isEditingBackground())) ||
        getFlag(CF_CANT_DELETE) || controlRunning()) {
        execFailed(ERROR_CANT_DELETE, 0, 0);
        return false;
    }
    sendMessage("closeCard");
    sendMessage("deleteCard");
    if (undoLog) undoLog->clear();
    resolveObjects();

    setDetached(true);
    allowMessages(false);
    stack->removeCard(this);
    allowMessages(true);

    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        if (!control) continue;
        if (control->getType() == CT_GROUP) {
            // It stays a background of the stack.
            if (control->getOpenCount() == 0) control->setOwner(stack);
        } else {
            stack->removeControl(control);
            control->setOwner(this);
        }
        if (CXControl *held = asControl(control)) held->takeCardRecords(id, false, savedCardData);
    }
    detachGroupReferences();
    return true;
}

void CXCard::putOnClipboard(CXCard *card) {
    if (clipboard)
        clipboard->copyObject(card, getStackWindow());
    else
        delete card;
}

bool CXCard::cut(bool) {
    if (!remove()) return false;
    if (clipboard) clipboard->clear();
    putOnClipboard(this);
    return true;
}

bool CXCard::copy(bool) {
    if (clipboard) clipboard->clear();
    putOnClipboard(cloneCard(this, false, true));
    return true;
}

CXObject *CXCard::paste() {
    if (defaultStack && defaultStack->getFlag(SF_CANT_MODIFY)) return nullptr;
    return cloneCard(this, true, true);
}

void CXCard::copyCardData(CXCard *newCard, CXCard *source) {
    if (!source->savedCardData.empty()) {
        newCard->savedCardData.copyFrom(source->savedCardData);
        return;
    }
    for (CXObjptr *r : ringOf(source->objects)) {
        CXControl *control = asControl(source->isDetached() ? source->detachedControl(r) : r->getObject());
        if (control) control->takeCardRecords(source->id, true, newCard->savedCardData);
    }
}

void CXCard::restoreCardData(CXCard *card, CXStack *sourceStack) {
    for (CXObjptr *r : ringOf(card->objects)) {
        if (CXControl *control = asControl(r->getObject())) {
            control->restoreCardRecords(card->savedCardData, card->id);
            if (sourceStack) control->remapFromStack(sourceStack);
        }
    }
    card->savedCardData.clear();
}

namespace {

// A copy of the control, not attached; none for anything else.
CXObject *cloneControl(CXObject *object) {
    CXControl *control = dynamic_cast<CXControl *>(object);
    return control ? control->clone(false, 0) : nullptr;
}

// Where a card copy goes: the default stack, whether that is another stack
// than the source card's, and whether the copy joins it.
struct CloneTarget {
    CXStack *stack;
    bool otherStack;
    bool insert;
    uint32_t newId() const { return stack ? stack->newId() : 0; }
};

// The copy of a background group for a card going to another stack: a new
// group of that stack.  None when the group cannot be copied.
CXObject *copyGroup(CXObject *group, CXCard *card, const CloneTarget &to) {
    CXObject *copy = cloneControl(group);
    if (!copy) return nullptr;
    copy->setId(to.newId());
    if (to.stack) to.stack->appendControl(copy);
    copy->setOwner(card);
    return copy;
}

// The copy of a card control.  A copy that joins the stack takes over the
// id of a control of a detached card (the clipboard's card gives its
// controls away), else it gets a new id.
CXObject *copyCardControl(CXObject *control, bool fromDetached, CXCard *card, const CloneTarget &to) {
    CXObject *copy = cloneControl(control);
    if (!copy) return nullptr;
    if (to.otherStack) copy->setOwner(card);
    if (!to.insert) return copy;
    if (fromDetached && control->getId() != 0) {
        copy->setId(control->getId());
        control->setId(0);
    } else {
        copy->setId(to.newId());
    }
    if (to.stack) to.stack->appendControl(copy);
    if (to.otherStack) copy->setOwner(card);
    return copy;
}

// Notes each control of original (each child of a group) with its copy.
// The children of a group copy stand in the order of the original's.
void pairCopies(CXControl *original, CXControl *copy,
                std::unordered_map<const CXControl *, const CXControl *> &copies) {
    if (!original || !copy) return;
    copies[original] = copy;
    CXGroup *from = dynamic_cast<CXGroup *>(original);
    CXGroup *to = dynamic_cast<CXGroup *>(copy);
    if (!from || !to) return;
    CXControl *child = from->getControls();
    CXControl *childCopy = to->getControls();
    // A child that could not be copied leaves the rest unpaired.
    if (listCount(child) != listCount(childCopy)) return;
    for (size_t n = listCount(child); n > 0; --n) {
        pairCopies(child, childCopy, copies);
        child = listNext(child);
        childCopy = listNext(childCopy);
    }
}

}  // namespace

CXCard *CXCard::copyForStack(CXCard *source, CXStack *target) {
    CXCard *card = new CXCard(*source);
    card->setOwner(target);
    // The font entry is an index into a stack's font table, so a card from
    // another stack takes the matching entry of this one.
    if (source->getStack() != target && target && source->getFlag(OF_HAS_FONT)) {
        CXTextSpan fontName;
        uint16_t height = 0, fontSize = 0, fontStyle = 0;
        CXFont *font = nullptr;
        source->getFontAttributes(fontName, height, fontSize, fontStyle, font);
        const std::string name(fontName.view());
        card->fontIndex = target->findOrAddFont(CXTextSpan(name), fontSize, fontStyle);
        card->flags |= OF_HAS_FONT;
    }
    return card;
}

void CXCard::copyControlsOf(CXCard *source, CXStack *target, bool insert) {
    if (!source->objects) return;
    copyCardData(this, source);
    const CloneTarget to{target, source->getStack() != target, insert};
    // The copy's references stand in the order of the source's, one each.
    CXObjptr *from = source->objects;
    CXObjptr *reference = objects;
    // The saved records are filed under the source's controls; each copy
    // takes its original's.
    std::unordered_map<const CXControl *, const CXControl *> copies;
    for (unsigned n = source->countReferences(); n > 0; --n) {
        CXObjptr *nextFrom = listNext(from);
        CXObjptr *nextReference = listNext(reference);
        CXObject *control = source->isDetached() ? source->detachedControl(from) : from->getObject();
        bool kept = false;
        if (control && control->getType() == CT_GROUP && !to.otherStack) {
            // Within the stack the copy shows the same group.
            reference->setId(control->getId());
            kept = true;
        } else if (control) {
            CXObject *copy = control->getType() == CT_GROUP ? copyGroup(control, this, to)
                                                            : copyCardControl(control, source->isDetached(), this, to);
            if (copy) reference->setObject(copy);
            pairCopies(asControl(control), asControl(copy), copies);
            kept = copy != nullptr;
        }
        // A control that could not be found or copied leaves no reference
        // behind.
        if (!kept) deleteReference(reference);
        from = nextFrom;
        reference = nextReference;
    }
    if (!copies.empty()) savedCardData.moveTo(copies);
}

void CXCard::joinStack(CXCard *source, CXStack *sourceStack, CXStack *target) {
    const bool otherStack = sourceStack != target;
    // A card pasted from the clipboard keeps the id it had.
    if (source->isDetached() && source->id != 0) {
        id = source->id;
        source->id = 0;
    } else {
        id = target ? target->newId() : 0;
    }
    if (target) target->addCard(this);
    setDetached(false);
    restoreCardData(this, otherStack ? sourceStack : nullptr);
    if (otherStack) redrawRect(source->rect, false);
}

void CXCard::showBackgroundsOf(CXStack *target) {
    destroyList(objects);
    if (CXCard *current = target ? target->getCurrentCard() : nullptr) {
        current->resolveObjects();
        for (CXObjptr *r : ringOf(current->objects)) {
            CXObject *control = r->getObject();
            if (control && control->getType() == CT_GROUP) {
                CXObjptr *copy = new CXObjptr;
                copy->setParent(this);
                copy->setId(control->getId());
                listAppend(objects, copy);
            }
        }
        if (current->openCount == 0) current->forgetObjects();
    }
    id = target ? target->newId() : 0;
    if (target) target->addCard(this);
}

CXCard *CXCard::cloneCard(CXCard *source, bool insert, bool withContents) {
    source->resolveObjects();
    CXStack *target = defaultStack;
    CXStack *sourceStack = source->getStack();
    CXCard *card = copyForStack(source, target);
    if (withContents) {
        if (!insert) card->setDetached(true);
        card->copyControlsOf(source, target, insert);
        if (insert)
            card->joinStack(source, sourceStack, target);
        else
            card->detachGroupReferences();
    } else if (insert) {
        card->showBackgroundsOf(target);
    }
    if (source->objects && source->openCount == 0) source->forgetObjects();
    return card;
}

CXImage *CXCard::createPaintImage() {
    if (!templateImage) return nullptr;
    templateImage->setRect(rect);
    CXImage *image = new CXImage(*templateImage);
    CXStack *stack = getStack();
    image->setId(stack ? stack->newId() : 0);
    // The stack's control list holds it; the card owns it as its own control.
    if (stack) stack->appendControl(image);
    image->setOwner(this);
    mouseFocus = appendControl(image, false);
    return image;
}
