// The card's keyboard focus: moving it along the tab order (the layer
// order), giving it to a given control, and the default button that shows
// while no other button acts as default.
#include "CXCard.h"

#include "CXButton.h"
#include "CXControl.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGroup.h"

namespace {

// The control of a reference that may be none.
CXObject *controlOf(CXObjptr *reference) { return reference ? reference->getObject() : nullptr; }

bool asksFocus(CXObject *control, bool forward) {
    if (!control) return false;
    return forward ? control->focusNext() : control->focusPrevious();
}

}  // namespace

bool CXCard::holdsReference(const CXObjptr *reference) const {
    if (!reference) return false;
    for (const CXObjptr *r : ringOf(objects))
        if (r == reference) return true;
    return false;
}

void CXCard::takeKeyFocus() {
    if (oldKeyFocus && !keyFocus) {
        keyFocus = oldKeyFocus;
        if (CXObject *control = controlOf(keyFocus)) control->takeKeyFocus();
    }
    if (!keyFocus) focusNext(true);
}

void CXCard::dropKeyFocus() {
    if (keyFocus) {
        oldKeyFocus = keyFocus;
        CXObject *control = controlOf(keyFocus);
        keyFocus = nullptr;
        if (control) control->dropKeyFocus();
        return;
    }
    sendMessage("focusOut");
    oldKeyFocus = nullptr;
}

bool CXCard::moveFocusTo(CXObjptr *reference) {
    if (reference != keyFocus) {
        if (CXObjptr *old = keyFocus) {
            oldKeyFocus = old;
            keyFocus = nullptr;
            if (CXObject *control = controlOf(old)) {
                if (control == selectedField) CXField::unselectText(control, false, true);
                control->dropKeyFocus();
            }
            // The control's handlers took it off the card meanwhile.
            if (!oldKeyFocus) return false;
        }
        // Handlers run while the old control let go may have moved the
        // focus themselves or taken the new control off the card.
        if (!keyFocus && holdsReference(reference)) keyFocus = reference;
    }
    if (CXObject *control = controlOf(keyFocus)) control->takeKeyFocus();
    return true;
}

void CXCard::showDefaultButton() {
    if (defaultButton == activeDefaultButton) return;
    if (CXButton *button = CXButton::from(defaultButton)) button->setDefault(activeDefaultButton == nullptr);
}

bool CXCard::walkFocus(bool forward, bool fromStart) {
    if (openCount == 0) return false;
    if (!objects) {
        keyFocus = oldKeyFocus = nullptr;
        return false;
    }
    CXObjptr *r = keyFocus;
    if (fromStart || !keyFocus) r = forward ? objects : listPrev(objects);
    activeDefaultButton = nullptr;
    bool landed = false;
    for (unsigned n = countReferences(); n > 0 && !landed; --n) {
        if (asksFocus(r->getObject(), forward)) {
            if (!moveFocusTo(r)) return false;
            landed = true;
        }
        r = forward ? listNext(r) : listPrev(r);
    }
    // A group that has the focus moves it round among its own children.
    if (!landed && keyFocus) landed = asksFocus(keyFocus->getObject(), forward);
    if (landed) showDefaultButton();
    if (forward && !keyFocus) sendMessage("focusIn");
    return true;
}

bool CXCard::focusNext(bool fromStart) { return walkFocus(true, fromStart); }

bool CXCard::focusPrevious(bool fromStart) { return walkFocus(false, fromStart); }

void CXCard::setKeyFocus(CXObject *control) {
    if (!objects) return;
    if (CXObjptr *old = keyFocus) {
        CXObject *focused = controlOf(old);
        CXControl *focusedControl = asControl(focused);
        if (!focusedControl || !focusedControl->setKeyFocusTo(asControl(control))) {
            keyFocus = nullptr;
            if (focused) focused->dropKeyFocus();
        }
    }
    if (keyFocus || !objects) return;
    activeDefaultButton = nullptr;
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *candidate = r->getObject();
        CXControl *candidateControl = asControl(candidate);
        if (candidateControl && candidateControl->setKeyFocusTo(asControl(control))) {
            keyFocus = r;
            candidate->takeKeyFocus();
            if (candidate != defaultButton) showDefaultButton();
            return;
        }
    }
}

namespace {

// Down through the groups to the innermost focused control; a group
// without a focused child answers itself.
CXObject *innermostFocus(CXObject *control, CXControl *(CXGroup::*focusChild)() const) {
    while (control && control->getType() == CT_GROUP) {
        CXGroup *group = dynamic_cast<CXGroup *>(control);
        CXControl *child = group ? (group->*focusChild)() : nullptr;
        if (!child) break;
        control = child;
    }
    return control;
}

}  // namespace

CXObject *CXCard::getKeyFocusControl() { return innermostFocus(controlOf(keyFocus), &CXGroup::getKeyFocusChild); }

CXObject *CXCard::getMouseFocusControl() {
    return innermostFocus(controlOf(mouseFocus), &CXGroup::getMouseFocusChild);
}
