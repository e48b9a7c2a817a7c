// The keyboard focus inside a group: the group is one stop of its card's
// tab order and cycles the focus among its children; a tab group moves it
// with the arrow keys and leaves it on Tab.  Children taking and dropping
// the focus send messages, so handlers run during every step here and may
// move the focus themselves: each step checks what they left.
#include "CXGroup.h"

#include "CXCard.h"
#include "CXGlobals.h"

namespace {

constexpr uint32_t KEY_TAB = 0xff09;
constexpr uint32_t KEY_LEFT = 0xff51;
constexpr uint32_t KEY_UP = 0xff52;
constexpr uint32_t KEY_RIGHT = 0xff53;
constexpr uint32_t KEY_DOWN = 0xff54;

// A nested group walks its own children from the start or from its focus.
bool asksFocus(CXControl *child, bool forward, bool fromStart) {
    if (CXGroup *group = child->getType() == CT_GROUP ? dynamic_cast<CXGroup *>(child) : nullptr)
        return forward ? group->focusNext(fromStart) : group->focusPrevious(fromStart);
    return forward ? child->focusNext() : child->focusPrevious();
}

}  // namespace

void CXGroup::takeKeyFocus() {
    if (state & CS_KEY_FOCUS) return;
    if (oldKeyFocus) {
        keyFocus = oldKeyFocus;
        keyFocus->takeKeyFocus();
        setState(true, CS_KEY_FOCUS);
        return;
    }
    if (focusNext(true)) return;
    if (CXCard *card = currentCard()) card->focusNext(false);
}

bool CXGroup::focusNext(bool fromStart) { return walkFocus(true, fromStart); }

bool CXGroup::focusPrevious(bool fromStart) { return walkFocus(false, fromStart); }

bool CXGroup::walkFocus(bool forward, bool fromStart) {
    // Tab leaves a tab group that holds the focus.
    if ((state & CS_KEY_FOCUS) && (flags & GF_TAB_GROUP_BEHAVIOR)) return false;
    if (!(flags & OF_TRAVERSAL)) return false;
    if (!getFlag(OF_VISIBLE) && !showInvisibles) return false;
    if (eventChild) {
        keyFocus = eventChild;
        return true;
    }
    if (controls) {
        // The walk stops at the last child: the focus leaves the group
        // there (the arrow keys of a tab group wrap round explicitly).
        CXControl *c = (fromStart || !keyFocus) ? (forward ? controls : listPrev(controls)) : keyFocus;
        CXControl *const last = forward ? listPrev(controls) : controls;
        for (;;) {
            if (asksFocus(c, forward, fromStart)) {
                if (!keyFocus) {
                    // The group itself takes the focus later (takeKeyFocus).
                    oldKeyFocus = c;
                } else if (c != keyFocus) {
                    CXControl *old = keyFocus;
                    keyFocus = nullptr;
                    old->dropKeyFocus();
                    if (!keyFocus) {
                        keyFocus = c;
                        c->takeKeyFocus();
                    }
                }
                return true;
            }
            if (c == last) break;
            c = forward ? listNext(c) : listPrev(c);
        }
    }
    if ((state & CS_KEY_FOCUS) && keyFocus) {
        CXControl *old = keyFocus;
        keyFocus = nullptr;
        old->dropKeyFocus();
        if (keyFocus) return true;
        keyFocus = old;
    }
    return false;
}

void CXGroup::dropKeyFocus() {
    if (!keyFocus) {
        oldKeyFocus = nullptr;
        setState(false, CS_KEY_FOCUS);
        return;
    }
    CXControl *old = keyFocus;
    keyFocus = nullptr;
    old->dropKeyFocus();
    // A handler that gave the focus to another child keeps the group focused.
    if (keyFocus) return;
    oldKeyFocus = old;
    setState(false, CS_KEY_FOCUS);
}

bool CXGroup::setKeyFocusTo(CXControl *target) {
    for (CXControl *c : ringOf(controls)) {
        if (c->setKeyFocusTo(target)) {
            oldKeyFocus = c;
            return true;
        }
    }
    if (controls) dropKeyFocus();
    return false;
}

void CXGroup::cycleFocus(bool forward) {
    setState(false, CS_KEY_FOCUS);
    if (!(forward ? focusNext(false) : focusPrevious(false))) forward ? focusNext(true) : focusPrevious(true);
    setState(true, CS_KEY_FOCUS);
}

bool CXGroup::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (!keyFocus) keyFocus = oldKeyFocus;
    if (!keyFocus) return false;
    if (!(flags & GF_TAB_GROUP_BEHAVIOR)) return keyFocus->onKeyDown(keyText, keysym);
    switch (keysym) {
    case KEY_TAB:
        if (CXCard *card = currentCard()) {
            if (modifierState & MS_SHIFT) card->focusPrevious(false);
            else card->focusNext(false);
        }
        return true;
    case KEY_LEFT:
    case KEY_UP: cycleFocus(false); return true;
    case KEY_RIGHT:
    case KEY_DOWN: cycleFocus(true); return true;
    default: break;
    }
    CXControl *child = keyFocus;
    eventChild = child;
    const bool handled = child->onKeyDown(keyText, keysym);
    if (handled) updateRadioFamily(0, child);
    eventChild = nullptr;
    return handled;
}

bool CXGroup::onKeyUp(CXTextSpan keyText, uint32_t keysym) {
    return keyFocus ? keyFocus->onKeyUp(keyText, keysym) : false;
}
