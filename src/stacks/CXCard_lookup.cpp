// The card's lookups: matching the card itself, counting and finding its
// controls by ordinal, number, id or name within a scope, the hilited
// button of a radio family, and moving a control to another layer.
#include "CXCard.h"

#include "CXButton.h"
#include "CXControl.h"
#include "CXRandom.h"
#include "CXStack.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cstdio>

// Answers questions about the card by walking its ring of control references, whose order is the
// layer order. A scope is settled first by hcScope, inScope then decides which references take
// part, and each control that takes part searches or counts within itself. findControl reduces
// ordinals and numbers to a zero-based index, using countControls for those that depend on the
// total, and getFamilyHilite is built on both. setControlLayer differs from the rest in that it
// reorders the ring, and it needs an open card.
CXCard *CXCard::matchesName(ChunkType type, CXTextSpan text) {
    if (type != CT_CARD) return nullptr;
    return textNamesObject(text, CT_CARD, CXTextSpan(name)) ? this : nullptr;
}

// altId counts only when the caller asks for it, so a plain id lookup cannot land on a card
// through its second id.
CXCard *CXCard::matchesId(ChunkType type, uint32_t cardId, bool useAltId) {
    if (type != CT_CARD) return nullptr;
    return cardId == id || (useAltId && cardId == altId) ? this : nullptr;
}

// The marked test comes first and applies with or without a background. A null background puts no
// further limit on the card.
bool CXCard::matchesFilter(CXObject *background, bool markedOnly) {
    if (markedOnly && !isMarked()) return false;
    if (!background) return true;
    return hasControlId(background->getId());
}

CXControl *CXCard::asControl(CXObject *object) { return dynamic_cast<CXControl *>(object); }

// Judges a direct reference of the card, not the controls inside a group. A group asked for as a
// group passes under either scope. For other types, card scope takes the references that are not
// groups and background scope takes the groups, so a field inside a group counts as a background
// field.
bool CXCard::inScope(CXObject *control, ChunkType type, ChunkType scope) {
    if (!control) return false;
    const bool group = control->getType() == CT_GROUP;
    if (type == CT_GROUP && group) return true;
    if (scope == CT_CARD) return !group;
    if (scope == CT_BACKGROUND) return group;
    return true;
}

// Under HyperCard addressing a bare "field" means a background field and
// any other control a card control.
ChunkType CXCard::hcScope(ChunkType type, ChunkType scope, bool) {
    // A scope the caller gave is kept, so resolving the same scope twice gives the same answer.
    // findControl relies on this when it hands its settled scope to countControls with hcDefaults
    // on.
    if (type == CT_LAYER || type == CT_MENU || scope != CT_UNDEFINED) return scope;
    CXStack *stack = getStack();
    if (!stack || !stack->getFlag(SF_HC_ADDRESSING)) return scope;
    return type == CT_FIELD ? CT_BACKGROUND : CT_CARD;
}

// The count runs on from one reference to the next and stops at the reference that holds upTo. The
// result tells whether upTo was met; count is set to 0 even when the card has no controls.
bool CXCard::countControls(ChunkType type, ChunkType scope, CXObject *upTo, uint32_t &count, bool hcDefaults) {
    count = 0;
    if (!objects) return false;
    if (hcDefaults) scope = hcScope(type, scope, false);
    const bool closed = openCount == 0;
    if (closed) resolveObjects();
    bool met = false;
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        CXControl *held = asControl(control);
        met = held && inScope(control, type, scope) && held->countUpTo(type, asControl(upTo), count);
        if (met) break;
    }
    if (closed) forgetObjects();
    return met;
}

CXObject *CXCard::findControl(ChunkType mode, CXTextSpan text, ChunkType type, ChunkType scope) {
    if (type <= CT_CARD || !objects) return nullptr;
    scope = hcScope(type, scope, mode == CARD_FIND_ID);
    uint32_t index = 0;
    if (mode >= CT_FIRST && mode <= CT_TENTH) {
        index = uint32_t(mode - CT_FIRST);
    } else if (mode == CT_LAST || mode == CT_MIDDLE || mode == CT_ANY) {
        uint32_t n = 0;
        countControls(type, scope, nullptr, n, true);
        // With no match there is nothing to pick, and n - 1 below would wrap round to a huge
        // index. Otherwise the middle is n / 2 from zero: the third control of five, and also the
        // third of four.
        if (n == 0) return nullptr;
        if (mode == CT_LAST) index = n - 1;
        else if (mode == CT_MIDDLE) index = n / 2;
        else index = uint32_t(randomInteger(int32_t(std::min<uint32_t>(n, INT32_MAX))));
    } else if (mode == CARD_FIND_ID || mode == CARD_FIND_EXPRESSION) {
        uint32_t wanted = 0;
        uint32_t number = 0;
        // Text that reads as a number is taken as a number before any name is tried, so "3" gives
        // index 2 even if a control is named "3". Controls are numbered from 1, so 0 finds
        // nothing.
        if (mode == CARD_FIND_EXPRESSION && textToUint32(text, number)) {
            if (number == 0) return nullptr;
            index = number - 1;
        } else if (mode == CARD_FIND_ID && !textToUint32(text, wanted)) {
            return nullptr;
        } else {
            const bool closed = openCount == 0;
            CXObject *found = nullptr;
            for (CXObjptr *r : ringOf(objects)) {
                CXObject *control = r->getObject();
                CXControl *held = asControl(control);
                // The first match in layer order wins, so of two controls with the same name the
                // lower one is found.
                if (held && inScope(control, type, scope))
                    found = mode == CARD_FIND_ID ? held->findById(type, wanted, true) : held->findByName(type, text);
                if (found) break;
            }
            if (closed) forgetObjects();
            return found;
        }
    } else {
        return nullptr;
    }

    const bool closed = openCount == 0;
    CXObject *found = nullptr;
    for (CXObjptr *r : ringOf(objects)) {
        CXObject *control = r->getObject();
        CXControl *held = asControl(control);
        if (held && inScope(control, type, scope)) found = held->findByNumber(type, index);
        if (found) break;
    }
    if (closed) forgetObjects();
    return found;
}

void CXCard::getFamilyHilite(uint16_t family, bool background, std::string &result) {
    result.clear();
    const ChunkType scope = background ? CT_BACKGROUND : CT_CARD;
    // Buttons are tried by number from 1, and the first number without a button ends the search
    // with an empty result. The counter is wider than 16 bits, since a 16-bit one would wrap at
    // 0xffff and never end the loop.
    for (uint32_t i = 1; i <= 0xffff; ++i) {
        char number[8];
        int n = std::snprintf(number, sizeof number, "%u", unsigned(i));
        CXObject *button = findControl(CARD_FIND_EXPRESSION, CXTextSpan(number, uint32_t(n)), CT_BUTTON, scope);
        if (!button) return;
        CXButton *b = CXButton::from(button);
        if (!b || b->getFamily() != family || !b->getCardHilite(id)) continue;
        CXStack *stack = getStack();
        // The hilite is read for this card, but the button number is counted on the stack's
        // current card, with this card standing in when there is none. The result reads like "card
        // button 3".
        CXCard *current = stack ? stack->getCurrentCard() : nullptr;
        if (!current) current = this;
        uint32_t count = 0;
        current->countControls(CT_BUTTON, scope, button, count, true);
        char text[32];
        n = std::snprintf(text, sizeof text, background ? "bkgnd button %u" : "card button %u", unsigned(count));
        result.assign(text, size_t(n));
        return;
    }
}

// False means only that the card is closed. A card with at most one reference, a control that is
// not found and a control already on the layer all answer true with nothing moved.
bool CXCard::setControlLayer(CXObject *control, uint16_t layer) {
    if (openCount == 0) return false;
    if (countReferences() <= 1) return true;

    // The control's layer, and the count of controls below its reference.
    uint32_t count = 0;
    // Stays at the total before the reference that holds the control, while count goes on to the
    // control itself.
    uint32_t below = 0;
    CXObjptr *moved = nullptr;
    for (CXObjptr *r : ringOf(objects)) {
        below = count;
        CXControl *heldControl = asControl(r->getObject());
        if (heldControl && heldControl->countUpTo(CT_LAYER, asControl(control), count)) {
            moved = r;
            break;
        }
    }
    if (!moved || count == layer) return true;

    const bool up = layer > count;
    // A control inside a group moves with its group: aim the group so that
    // the control lands on the layer.
    const int offset = int(count) - int(below) - 1;
    // Example: with 1 control below the group and the wanted control at layer 3, offset is 3 - 1 -
    // 1 = 1, so layer 5 aims the group at 4. A negative target is held at 0.
    const int target = int(layer) - offset < 0 ? 0 : int(layer) - offset;

    listRemove(objects, moved);
    // Moving up, position is the layer at which r starts; moving down, the layer at which it ends.
    // Of A B C D, B moved to 3 stops at D and gives A C B D, while D moved to 2 stops at B and
    // gives A D B C.
    int position = up ? 1 : 0;
    for (CXObjptr *r : ringOf(objects)) {
        uint32_t n = 0;
        if (CXControl *held = asControl(r->getObject())) held->countUpTo(CT_LAYER, nullptr, n);
        if (!up) position += n;
        if (position >= target) {
            // Going in ahead of the first reference has to change the head of the ring, which a
            // plain insertion after the previous one would leave as it was.
            if (r == objects) listPrepend(objects, moved);
            else listPrev(r)->insertRingAfter(moved);
            return true;
        }
        if (up) position += n;
    }
    // No remaining reference reached the target, so the layer is at or past the top and the
    // control goes last.
    listAppend(objects, moved);
    return true;
}
