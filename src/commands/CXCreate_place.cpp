// Placing a control the object commands just copied.
#include "CXCreate_place.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXGeometry.h"
#include "CXGroup.h"
#include "CXStack.h"

namespace {

// The children of a copied group are copies too: each takes a new id, so
// that no two controls of the stack share one.
void renumberChildren(CXControl *made, CXStack *stack) {
    if (!stack || made->getType() != CT_GROUP) return;
    CXControl *first = static_cast<CXGroup *>(made)->getControls();
    if (!first) return;
    CXControl *child = first;
    do {
        child->setId(stack->newId());
        renumberChildren(child, stack);
        child = listNext(child);
    } while (child != first);
}

}  // namespace

void placeNewControl(CXControl *made, CXObject *holder, CXStack *stack, CXCard *card, bool centre) {
    if (holder && holder->getType() == CT_GROUP) {
        CXGroup *group = static_cast<CXGroup *>(holder);
        made->setOwner(group);
        if (made->getId() == 0 && stack) {
            made->setId(stack->newId());
            renumberChildren(made, stack);
        }
        group->appendControl(made);
    } else if (stack) {
        const CXRect rect = made->getRect();
        if (centre && card && rect.x == -1 && rect.y == -1) made->setRect(rectCenterIn(card->getRect(), rect));
        stack->appendControl(made);
        if (made->getId() == 0) {
            made->setId(stack->newId());
            renumberChildren(made, stack);
        }
        if (card && !card->matchesFilter(made, false)) card->appendControl(made, true);
    }
    made->sendNewMessage();
}
