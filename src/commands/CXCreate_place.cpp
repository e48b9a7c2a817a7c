// What the object commands do with an object they just made.
#include "CXCreate_place.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGroup.h"
#include "CXStack.h"
#include "CXVarref.h"

#include <string>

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

CXCard *announceNewCard(CXCard *card) {
    if (!card) return nullptr;
    CXStack *stack = card->getStack();
    card->sendMessage("newCard");
    return stack && stack->cardNumber(card) != 0 ? card : nullptr;
}

ExecStatus putLongId(CXObject *object, CXVarref *it, CXEvalContext &context) {
    const std::string id = object->getLongId();
    CXEvalContext value(context);
    if (!value.copyText(id.data(), uint32_t(id.size()))) return ES_ERROR;
    return it->set(value, false) ? ES_NORMAL : ES_ERROR;
}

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
