// What the object commands do with an object they just made.
#include "CXCreate_place.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXEvalContext.h"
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

}  // namespace

void giveNewIds(CXControl *made, CXStack *stack) {
    if (!stack || made->getId() != 0) return;
    made->setId(stack->newId());
    renumberChildren(made, stack);
}

CXCard *announceNewCard(CXCard *card) {
    if (!card) return nullptr;
    CXStack *stack = card->getStack();
    if (!stack) return nullptr;
    const uint32_t removals = stack->getCardRemovals();
    card->sendMessage("newCard");
    // A handler of newCard may delete or cut the card; only then is it
    // looked for (a search per new card makes building a stack quadratic).
    if (stack->getCardRemovals() == removals) return card;
    return stack->cardNumber(card) != 0 ? card : nullptr;
}

ExecStatus putLongId(CXObject *object, CXVarref *it, CXEvalContext &context) {
    const std::string id = object->getLongId();
    CXEvalContext value(context);
    if (!value.copyText(id.data(), uint32_t(id.size()))) return ES_ERROR;
    return it->set(value, false) ? ES_NORMAL : ES_ERROR;
}
