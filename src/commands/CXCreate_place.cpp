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

// The controls of a copied group are copies too: each takes a new id.
void renumberChildren(CXControl *made, CXStack *stack) {
    if (made->getType() != CT_GROUP) return;
    for (CXControl *child : ringOf(static_cast<CXGroup *>(made)->getControls())) {
        child->setId(stack->newId());
        renumberChildren(child, stack);
    }
}

// A copy without an id takes a new one in the stack it joins, and so does
// every control inside it, so that no two controls of the stack share one.
void giveNewIds(CXControl *made, CXStack *stack) {
    if (!stack || made->getId() != 0) return;
    made->setId(stack->newId());
    renumberChildren(made, stack);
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
    giveNewIds(made, stack);
    if (holder && holder->getType() == CT_GROUP) {
        static_cast<CXGroup *>(holder)->appendControl(made);
    } else if (stack) {
        const CXRect rect = made->getRect();
        if (centre && card && rect.x == -1 && rect.y == -1) made->setRect(rectCenterIn(card->getRect(), rect));
        stack->appendControl(made);
        if (card && !card->matchesFilter(made, false)) card->appendControl(made, true);
    }
    made->sendNewMessage();
}
