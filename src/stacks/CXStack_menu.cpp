// A stack shown as a menu (a button's menuName, or a popup menu of any
// object): where the pointer is on its card, which control a release or a
// key picks and what it answers, its cascade buttons, and the item offset
// option menus open with.
#include "CXStack.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXObjptr.h"

#include <cctype>

namespace {

bool countsAsItem(const CXButton *button) { return button && button->getMenuMode() != MM_TABBED; }

// The number of the button among the card's buttons that count as items,
// 0 when it is none of them.
uint16_t itemNumber(CXCard *card, const CXObject *target) {
    if (!card || !card->getObjects()) return 0;
    uint16_t number = 0;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *button = CXButton::from(ref->getObject());
        if (!countsAsItem(button)) continue;
        if (number < UINT16_MAX) ++number;
        if (button == target) return number;
    }
    return 0;
}

bool describePick(CXCard *card, CXObject *control, std::string &label, uint16_t &number) {
    // A list menu answers its lit line.
    if (CXField *list = dynamic_cast<CXField *>(control)) return list->menuListPick(label, number);
    CXButton *button = CXButton::from(control);
    // A disabled item (a separator too) is no pick.
    if (!countsAsItem(button) || button->getFlag(OF_DISABLED)) return false;
    label = button->shownText();
    number = itemNumber(card, button);
    return true;
}

}  // namespace

bool CXStack::pointInCard(CXPoint point) const {
    return currentCard && rectContainsPoint(currentCard->getRect(), point.x, point.y);
}

bool CXStack::menuMouseRelease(uint16_t button, std::string &label, uint16_t &number) {
    CXCard *card = currentCard;
    if (!card) return false;
    CXObject *control = card->getMouseFocusControl();
    if (!control) control = card->getKeyFocusControl();
    const bool picked = describePick(card, control, label, number);
    // The item hears its own release (its mouseUp handler runs).
    card->onMouseUp(button);
    return picked;
}

bool CXStack::menuKeyDown(std::string &label, uint16_t &number) {
    CXCard *card = currentCard;
    return card && describePick(card, card->getKeyFocusControl(), label, number);
}

CXButton *CXStack::menuCascadeButton(CXStack *&submenu) {
    submenu = nullptr;
    CXButton *button = currentCard ? CXButton::from(currentCard->getMouseFocusControl()) : nullptr;
    if (!button || button->getMenuMode() != MM_CASCADE) return nullptr;
    if (button->findMenu()) submenu = button->getNamedMenu();
    return button;
}

int32_t CXStack::menuItemOffset(uint16_t item, int32_t fallback) {
    CXCard *card = currentCard;
    if (!card || !card->getObjects() || item == 0) return fallback;
    uint16_t number = 0;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *button = CXButton::from(ref->getObject());
        if (!countsAsItem(button)) continue;
        if (++number == item) return button->getRect().y + button->getRect().height / 2;
    }
    return fallback;
}

CXButton *CXStack::getAcceleratorItem(uint16_t key) const {
    CXCard *card = currentCard;
    if (!card || !card->getObjects() || key == 0) return nullptr;
    const auto lower = [](uint16_t k) { return k < 0x80 ? uint16_t(std::tolower(k)) : k; };
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *button = CXButton::from(ref->getObject());
        if (button && button->getAccelKey() != 0 && lower(button->getAccelKey()) == lower(key)) return button;
    }
    return nullptr;
}

void CXStack::activateMenuItem(CXObject *item, char key) {
    if (CXButton *button = CXButton::from(item)) button->activate(true, key);
}
