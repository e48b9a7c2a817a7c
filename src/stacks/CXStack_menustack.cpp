// Menu stacks built in the engine (a button's menu made from its text): a
// stack of one card, owned by the button that shows it, known to the
// dispatcher so that events of its window find it.
#include "CXStack.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXGlobals.h"

CXStack *CXStack::makeMenuStack(CXObject *owner, uint16_t width, uint16_t height) {
    CXStack *stack = new CXStack;
    stack->setName("Menu");
    stack->setOwner(owner);
    // Its handlers are the button's: the stack, its card and its items
    // hear nothing themselves (their openStack and mouseUp would pass on
    // to the button's own script).
    stack->allowMessages(false);
    stack->flags &= ~SF_RESIZABLE;
    stack->rect = CXRect{0, 0, width, height};
    CXCard *card = new CXCard;
    card->setId(stack->newId());
    card->allowMessages(false);
    stack->addCard(card);
    card->setSize(width, height);
    if (dispatcher) dispatcher->addMenuStack(stack);
    return stack;
}

void CXStack::addMenuItem(CXControl *item) {
    item->setId(newId());
    item->allowMessages(false);
    appendControl(item);
    if (currentCard) currentCard->appendControl(item, false);
}
