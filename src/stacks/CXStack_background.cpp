// Background editing: while a group is edited its children are the stack's
// top-level controls, shown on a temporary card that is the only card.
#include "CXStack.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXObjptr.h"
#include "CXUIDC.h"

#include <algorithm>
#include <unordered_set>

namespace {

const char *const temporaryCardScript =
    "This is not the card script, and all changes to this script\n"
    "will be discarded when you stop editing this background.";

} // namespace

bool CXStack::isBackground(const CXObject *group) const {
    const std::vector<CXObject *> groups = backgroundGroups();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool CXStack::startEditingBackground(CXGroup *group) {
    if (mode == 0 || !group || editSwitching) return false;
    stopEditingBackground();
    CXCard *card = findCard(CT_THIS, CXTextSpan());
    if (!card || !isBackground(group)) return false;

    editSwitching = true;
    card->close();
    editSwitching = false;
    // The close may have run scripts that changed the stack.
    if (mode == 0 || isEditingBackground() || currentCard != card || !isBackground(group)) {
        if (mode != 0 && currentCard == card) card->open();
        return false;
    }
    if (screen) screen->cancelMessages(card);
    editSavedCards = cards;
    editSavedCurrent = card;
    editSavedControls = controls;
    editedBackground = group;
    controls = group->releaseControls();

    CXCard *temporary = new CXCard;
    temporary->setOwner(this);
    temporary->setId(card->getId());
    temporary->setScript(temporaryCardScript);
    cards = nullptr;
    ++cardRemovals;
    listAppend(cards, temporary);
    currentCard = temporary;
    for (CXObject *child : ringSnapshot(controls)) {
        child->setOwner(this);
        temporary->appendControl(child, false);
    }
    temporary->setRect(CXRect{0, 0, rect.width, rect.height});
    temporary->open();
    return true;
}

// The stack's controls in the card's layer order; controls the card does
// not show follow in their ring order, so that none is lost.
static CXControl *ringInLayerOrder(CXObject *&controls, CXCard *card) {
    std::unordered_set<CXObject *> members;
    for (CXObject *c : ringOf(controls)) members.insert(c);
    CXControl *ring = nullptr;
    auto take = [&](CXObject *c) {
        if (members.erase(c) == 0) return;
        listRemove(controls, c);
        CXControl *control = static_cast<CXControl *>(c);
        listAppend(ring, control);
    };
    if (card)
        for (CXObjptr *reference : ringSnapshot(card->getObjects())) take(reference->getObject());
    while (controls) take(controls);
    return ring;
}

void CXStack::stopEditingBackground() {
    if (!isEditingBackground() || editSwitching) return;
    CXCard *temporary = currentCard;
    editSwitching = true;
    if (temporary) temporary->close();
    editSwitching = false;
    CXControl *children = ringInLayerOrder(controls, temporary);

    CXCard *temporaryCards = cards;
    CXGroup *group = editedBackground;
    controls = editSavedControls;
    cards = editSavedCards;
    ++cardRemovals;
    currentCard = editSavedCurrent;
    editedBackground = nullptr;
    editSavedControls = nullptr;
    editSavedCards = editSavedCurrent = nullptr;
    group->restoreControls(children);
    // A card made while editing is as temporary as the first one.
    destroyList(temporaryCards);

    if (currentCard && mode != 0) {
        currentCard->setRect(CXRect{0, 0, rect.width, rect.height});
        currentCard->open();
    }
}
