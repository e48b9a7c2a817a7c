// The pulldown hand-over along a menu bar: by the pointer reaching another
// pulldown of the card, by Left, Right and Tab, and by Alt with a mnemonic.
#include "CXButton.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXObjptr.h"
#include "CXStack.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

CXButton *CXButton::pulldownAt(int16_t x, int16_t y) {
    CXCard *card = shownCard();
    if (!card || !rectContainsPoint(card->getRect(), x, y) || !card->getObjects()) return nullptr;
    CXButton *found = nullptr;
    // Searched from the last to the first, as the topmost is hit first.
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *other = CXButton::from(ref->getObject());
        if (!other || other == this || other->menuMode != MM_PULLDOWN || other->owner != owner) continue;
        if (other->menuMouseButton != menuMouseButton || !other->isVisible() || other->getFlag(OF_DISABLED)) continue;
        if (!rectContainsPoint(other->getRect(), x, y) || !other->hasMenu()) continue;
        found = other;
    }
    return found;
}

bool CXButton::handOverPulldown(int16_t x, int16_t y) {
    CXButton *other = pulldownAt(x, y);
    if (!other) return false;
    takeOverMenu(other);
    return true;
}

void CXButton::takeOverMenu(CXButton *other, bool byPointer) {
    // The grab goes with this menu: a mouseDown handler of the other button
    // may open a dialog, which must not find the pointer held.
    closeMenu(true, true);
    setState(false, BST_ENGAGED | CS_PRESSED);
    // Closing a named menu ran its stack's handlers.
    if (!stillShown() || !other->stillShown()) return;
    if (byPointer) {
        other->lastMouseX = lastMouseX;
        other->lastMouseY = lastMouseY;
    }
    // Not engaged, the menu opens with its first item focused.
    other->setState(byPointer, BST_ENGAGED);
    other->sendMessageWithNumber("mouseDown", other->menuMouseButton);
    if (other->stillShown()) other->openMenu(true);
}

CXButton *CXButton::pulldownBeside(bool backwards) {
    CXCard *card = shownCard();
    if (!card || !card->getObjects()) return nullptr;
    // The bar in card order; this button stands in it whatever it is.
    std::vector<CXButton *> bar;
    size_t self = SIZE_MAX;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        CXButton *other = CXButton::from(ref->getObject());
        if (other == this) {
            self = bar.size();
        } else if (!other || other->menuMode != MM_PULLDOWN || !other->hasMenu() ||
                   other->menuMouseButton != menuMouseButton || !other->isVisible() ||
                   other->getFlag(OF_DISABLED)) {
            continue;
        }
        bar.push_back(other);
    }
    if (self == SIZE_MAX || bar.size() < 2) return nullptr;
    return bar[(self + (backwards ? bar.size() - 1 : 1)) % bar.size()];
}

bool CXButton::moveAlongMenuBar(bool backwards) {
    if (menuMode != MM_PULLDOWN) return false;
    if (CXButton *other = pulldownBeside(backwards)) takeOverMenu(other, false);
    return true;
}

bool CXButton::takeOverByMnemonic(CXTextSpan keyText) {
    if (!(modifierState & MS_ALT) || keyText.empty()) return false;
    // The mnemonics the open stacks' buttons registered, the front first.
    CXButton *other = findOpenStackMnemonic(keyText.text[0]);
    if (!other || other == this || !other->hasMenu() || !other->isVisible() || other->getFlag(OF_DISABLED) ||
        !other->stillShown())
        return false;
    takeOverMenu(other, false);
    return true;
}
