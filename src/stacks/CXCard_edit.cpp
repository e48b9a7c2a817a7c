// Card-level editing: deleting a card (it becomes detached and owns its
// controls), cut, copy and paste through the clipboard, cloning a card
// within a stack or into another one, and the per-card data of controls
// that travels with a detached card.
#include "CXCard.h"

#include "CXControl.h"
#include "CXCdata.h"
#include "CXClipStore.h"
#include "CXErrorLog.h"
#include "CXFontList_standin.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUndoLog.h"

namespace {

// Execution error: the card may not be deleted.
constexpr uint16_t ERROR_CANT_DELETE = 313;

}  // namespace

bool CXCard::controlRunning() {
    if (!objects) return false;
    CXObjptr *r = objects;
    do {
        CXObject *control = r->getObject();
        if (control && control->getRunningCount() > 0) return true;
        r = listNext(r);
    } while (r != objects);
    return false;
}

void CXCard::detachGroupReferences() {
    if (!objects) return;
    CXObjptr *r = objects;
    do {
        CXObject *control = r->getObject();
        if (!control || control->getType() == CT_GROUP) {
            r->clearObject();
            r->setParent(nullptr);
        }
        r = listNext(r);
    } while (r != objects);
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
        if (execErrors) execErrors->add(ERROR_CANT_DELETE, 0, 0);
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

    if (objects) {
        CXObjptr *r = objects;
        do {
            if (CXObject *control = r->getObject()) {
                if (control->getType() == CT_GROUP) {
                    // It stays a background of the stack.
                    if (control->getOpenCount() == 0) control->setOwner(stack);
                } else {
                    stack->removeControl(control);
                    control->setOwner(this);
                }
                CXControl *held = asControl(control);
                if (CXCdata *data = held ? held->takeCardData(id, false) : nullptr) listAppend(savedCardData, data);
            }
            r = listNext(r);
        } while (r != objects);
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
    if (source->savedCardData) {
        const CXCdata *d = source->savedCardData;
        do {
            listAppend(newCard->savedCardData, new CXCdata(*d));
            d = listNext(d);
        } while (d != source->savedCardData);
        return;
    }
    if (!source->objects) return;
    CXObjptr *r = source->objects;
    do {
        CXControl *control = asControl(source->isDetached() ? source->detachedControl(r) : r->getObject());
        if (control)
            if (CXCdata *data = control->takeCardData(source->id, true)) listAppend(newCard->savedCardData, data);
        r = listNext(r);
    } while (r != source->objects);
}

void CXCard::restoreCardData(CXCard *card, CXStack *sourceStack) {
    if (card->objects) {
        CXObjptr *r = card->objects;
        do {
            if (CXControl *control = asControl(r->getObject())) {
                if (card->savedCardData) control->restoreCardData(card->savedCardData);
                if (sourceStack) control->remapFromStack(sourceStack);
            }
            r = listNext(r);
        } while (r != card->objects);
    }
    destroyList(card->savedCardData);
}

namespace {

// A copy of the control, not attached; none for anything else.
CXObject *cloneControl(CXObject *object) {
    CXControl *control = dynamic_cast<CXControl *>(object);
    return control ? control->clone(false, 0) : nullptr;
}

}  // namespace

CXCard *CXCard::cloneCard(CXCard *source, bool insert, bool withContents) {
    source->resolveObjects();
    CXStack *target = defaultStack;
    CXStack *sourceStack = source->getStack();
    const bool otherStack = sourceStack != target;
    CXCard *card = new CXCard(*source);
    card->setOwner(target);
    // The font entry is an index into a stack's font table, so a card from
    // another stack takes the matching entry of this one.
    std::string fontName;
    uint16_t fontSize = 0, fontStyle = 0;
    if (otherStack && target && fontListStandin.effectiveFont(source, fontName, fontSize, fontStyle)) {
        card->fontIndex = target->findOrAddFont(CXTextSpan(fontName), fontSize, fontStyle);
        card->flags |= OF_HAS_FONT;
    }

    if (withContents) {
        if (!insert) card->setDetached(true);
        if (source->objects) {
            copyCardData(card, source);
            CXObjptr *from = source->objects;
            CXObjptr *to = card->objects;
            for (unsigned n = source->countReferences(); n > 0; --n) {
                CXObjptr *nextFrom = listNext(from);
                CXObjptr *nextTo = listNext(to);
                CXObject *control = source->isDetached() ? source->detachedControl(from) : from->getObject();
                CXObject *copy = nullptr;
                if (control && control->getType() == CT_GROUP) {
                    if (!otherStack) {
                        to->setId(control->getId());
                    } else if ((copy = cloneControl(control)) != nullptr) {
                        copy->setId((target ? target->newId() : 0));
                        if (target) target->appendControl(copy);
                        copy->setOwner(card);
                        to->setObject(copy);
                    }
                } else if (control && (copy = cloneControl(control)) != nullptr) {
                    if (otherStack) copy->setOwner(card);
                    if (insert) {
                        if (source->isDetached() && control->getId() != 0) {
                            copy->setId(control->getId());
                            control->setId(0);
                        } else {
                            copy->setId((target ? target->newId() : 0));
                        }
                        if (target) target->appendControl(copy);
                        if (otherStack) copy->setOwner(card);
                    }
                    to->setObject(copy);
                }
                // A control that could not be found or copied leaves no
                // reference behind.
                if (!control || (!copy && (control->getType() != CT_GROUP || otherStack)))
                    card->deleteReference(to);
                from = nextFrom;
                to = nextTo;
            }
        }
        if (insert) {
            if (source->isDetached() && source->id != 0) {
                card->id = source->id;
                source->id = 0;
            } else {
                card->id = (target ? target->newId() : 0);
            }
            if (target) target->addCard(card);
            card->setDetached(false);
            restoreCardData(card, otherStack ? sourceStack : nullptr);
            if (otherStack) card->redrawRect(source->rect, false);
        } else {
            card->detachGroupReferences();
        }
    } else if (insert) {
        // A new card of the current background: the groups of the current
        // card, in their order.
        while (card->objects) delete listRemove(card->objects, card->objects);
        if (CXCard *current = target ? target->getCurrentCard() : nullptr) {
            current->resolveObjects();
            if (current->objects) {
                CXObjptr *r = current->objects;
                do {
                    CXObject *control = r->getObject();
                    if (control && control->getType() == CT_GROUP) {
                        CXObjptr *copy = new CXObjptr;
                        copy->setParent(card);
                        copy->setId(control->getId());
                        listAppend(card->objects, copy);
                    }
                    r = listNext(r);
                } while (r != current->objects);
            }
            if (current->openCount == 0) current->forgetObjects();
        }
        card->id = (target ? target->newId() : 0);
        if (target) target->addCard(card);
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
