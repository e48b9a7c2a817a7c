// Minimal forms of the field, button, stack and clipboard operations the
// card uses (see CXCard_standin_card.h).  Fields find nothing and buttons
// have no family; the stack's control list entries do nothing.
#include "CXCard_standin_card.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTooltip.h"

#include <algorithm>

namespace {

bool findInField(CXObject *, uint32_t) { return false; }
void releaseFieldSelection(CXObject *) {}

uint16_t getFamily(CXObject *) { return 0; }
bool getCardHilite(CXObject *control, uint32_t) { return control->getStateBit(OS_HILITED); }
void setDefault(CXObject *, bool) {}

void appendControl(CXStack *, CXObject *) {}
void removeControl(CXStack *, CXObject *) {}
bool effectiveFont(CXObject *, std::string &, uint16_t &, uint16_t &) { return false; }
void updateRect(CXStack *, const CXRect &) {}
void dismissTooltip() {
    if (tooltipWindow) tooltipWindow->setTip(nullptr);
}

// The clipboard's card: the last one put there, deleted by the next.
void putCard(CXCard *card, uint32_t window) {
    if (!card) return;
    if (clipboard)
        clipboard->copyObject(card, CXWindow(window));
    else
        delete card;
}

// Filled by name, so entries of the same type cannot trade places.
CXCardStandins makeDefaults() {
    CXCardStandins s{};
    s.findInField = findInField;
    s.releaseFieldSelection = releaseFieldSelection;
    s.getFamily = getFamily;
    s.getCardHilite = getCardHilite;
    s.setDefault = setDefault;
    s.appendControl = appendControl;
    s.removeControl = removeControl;
    s.effectiveFont = effectiveFont;
    s.updateRect = updateRect;
    s.dismissTooltip = dismissTooltip;
    s.putCard = putCard;
    return s;
}

}  // namespace

const CXCardStandins cardStandinDefaults = makeDefaults();
CXCardStandins cardStandins = cardStandinDefaults;
