// Placing a control the object commands just copied.
#include "CXCreate_place.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXGeometry.h"
#include "CXGroup.h"
#include "CXStack.h"

void placeNewControl(CXControl *made, CXObject *holder, CXStack *stack, CXCard *card, bool centre) {
    if (holder && holder->getType() == CT_GROUP) {
        CXGroup *group = static_cast<CXGroup *>(holder);
        made->setOwner(group);
        if (made->getId() == 0 && stack) made->setId(stack->newId());
        group->appendControl(made);
    } else if (stack) {
        const CXRect rect = made->getRect();
        if (centre && card && rect.x == -1 && rect.y == -1) made->setRect(rectCenterIn(card->getRect(), rect));
        stack->appendControl(made);
        if (made->getId() == 0) made->setId(stack->newId());
        if (card && !card->matchesFilter(made, false)) card->appendControl(made, true);
    }
    made->sendNewMessage();
}
