// Minimal forms of the control, button, stack and clipboard operations the
// card uses (see CXCard_standin_card.h).  Controls answer as the control
// base does for a control without children; stacks keep no card or control
// lists of their own yet, so those entries do nothing.
#include "CXCard_standin_card.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXObject_standins.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXTooltip.h"

#include <algorithm>
#include <climits>

namespace {

bool typeMatches(const CXObject *control, ChunkType type) {
    return type == CT_LAYER || control->getType() == type;
}

bool countUpTo(CXObject *control, ChunkType type, CXObject *target, uint16_t &count) {
    if (typeMatches(control, type)) ++count;
    return control == target;
}

CXObject *findById(CXObject *control, ChunkType type, uint32_t id, bool useAltId) {
    if (!typeMatches(control, type)) return nullptr;
    if (control->getId() == id || (useAltId && control->getAltId() == id)) return control;
    return nullptr;
}

CXObject *findByName(CXObject *control, ChunkType type, CXTextSpan name) {
    if (!typeMatches(control, type)) return nullptr;
    return textNamesObject(name, control->getType(), CXTextSpan(control->getName())) ? control : nullptr;
}

CXObject *findByNumber(CXObject *control, ChunkType type, uint16_t &index) {
    if (!typeMatches(control, type)) return nullptr;
    if (index == 0) return control;
    --index;
    return nullptr;
}

bool setKeyFocusTo(CXObject *control, CXObject *target) { return control == target; }
CXCdata *takeCardData(CXObject *, uint32_t, bool) { return nullptr; }
void restoreCardData(CXObject *, CXCdata *) {}
CXObject *clone(CXObject *) { return nullptr; }
void remapFromStack(CXObject *, CXStack *) {}
CXObject *focusedChild(CXObject *group) { return group; }
void installAccelerators(CXObject *, CXStack *) {}
void removeAccelerators(CXObject *, CXStack *) {}
bool findInField(CXObject *, uint32_t) { return false; }
void releaseFieldSelection(CXObject *) {}

uint16_t getFamily(CXObject *) { return 0; }
bool getCardHilite(CXObject *control, uint32_t) { return control->getStateBit(OS_HILITED); }
void setDefault(CXObject *, bool) {}

// The stack's card list and the clipboard exist: these forward to them.
void removeCard(CXStack *stack, CXCard *card) {
    if (stack) stack->removeCard(card);
}
uint32_t cardNumber(CXStack *stack, CXCard *card) { return stack ? stack->cardNumber(card) : 0; }
uint32_t cardCount(CXStack *stack) { return stack ? listCount(stack->getCards()) : 0; }
void moveCard(CXStack *stack, CXCard *card, uint32_t number) {
    if (stack) stack->moveCard(card, int32_t(std::min<uint32_t>(number, INT32_MAX)));
}
void appendControl(CXStack *, CXObject *) {}
void removeControl(CXStack *, CXObject *) {}
bool isCantModify(CXStack *stack) { return stack && stack->getCantModify(); }
bool isEditingBackground(CXStack *stack) { return stack && stack->isEditingBackground(); }
CXCard *currentCard(CXStack *stack) { return stack ? stack->getCurrentCard() : nullptr; }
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
    s.countUpTo = countUpTo;
    s.findById = findById;
    s.findByName = findByName;
    s.findByNumber = findByNumber;
    s.setKeyFocusTo = setKeyFocusTo;
    s.takeCardData = takeCardData;
    s.restoreCardData = restoreCardData;
    s.clone = clone;
    s.remapFromStack = remapFromStack;
    s.focusedChild = focusedChild;
    s.installAccelerators = installAccelerators;
    s.removeAccelerators = removeAccelerators;
    s.findInField = findInField;
    s.releaseFieldSelection = releaseFieldSelection;
    s.getFamily = getFamily;
    s.getCardHilite = getCardHilite;
    s.setDefault = setDefault;
    s.removeCard = removeCard;
    s.cardNumber = cardNumber;
    s.cardCount = cardCount;
    s.moveCard = moveCard;
    s.appendControl = appendControl;
    s.removeControl = removeControl;
    s.isCantModify = isCantModify;
    s.isEditingBackground = isEditingBackground;
    s.currentCard = currentCard;
    s.effectiveFont = effectiveFont;
    s.findOrAddFont = stackFindOrAddFont;
    s.updateRect = updateRect;
    s.dismissTooltip = dismissTooltip;
    s.putCard = putCard;
    return s;
}

}  // namespace

const CXCardStandins cardStandinDefaults = makeDefaults();
CXCardStandins cardStandins = cardStandinDefaults;
