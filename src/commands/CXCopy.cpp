// The copy, cut and paste commands.
#include "CXCopy.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXClipStore.h"
#include "CXCreate_place.h"
#include "CXGroup.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXSelection.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A copy of the card after the current card of the stack (a stack without
// cards gets one first), announced.  Null when a handler deleted it.  Runs
// scripts.
CXCard *copyCardTo(CXCard *source, CXStack *stack) {
    // cloneCard is given no stack, so the destination reaches it through defaultStack. The scope
    // lasts until the return, so newCard handlers also run with this default stack, and the former
    // one comes back afterwards.
    CXScopedGlobal<CXStack *> keepDefault(defaultStack, stack);
    stack->findCard(CT_THIS, CXTextSpan());
    return announceNewCard(CXCard::cloneCard(source, true, true));
}

// The vector is separate from the stack's ring, so a loop over it survives scripts that add or
// remove cards. Its pointers may then be stale, and a caller must check each card before using it.
// A null stack gives an empty list.
std::vector<CXCard *> cardsOf(const CXStack *stack) {
    return stack ? ringSnapshot(stack->getCards()) : std::vector<CXCard *>();
}

}  // namespace

// The first kind of selection found decides the answer. If its edit fails, false is returned and
// the later kinds are not tried, so false does not prove that nothing was selected.
bool editSelection(CXSelectionEdit edit) {
    // The type is checked first because the cast to CXField holds only for CT_FIELD.
    if (selectedField && selectedField->getType() == CT_FIELD) {
        CXField *field = static_cast<CXField *>(selectedField);
        if (field->hasSelection()) {
            switch (edit) {
            case CXSelectionEdit::copy: return field->copySelection();
            case CXSelectionEdit::cut: field->cutSelection(); return true;
            case CXSelectionEdit::clear: return field->deleteSelection(false);
            }
        }
    }
    // A set selectionImage is not enough: without the IS_SELECTION bit the selected objects get
    // their turn.
    if (CXImage *image = selectionImage; image && image->getStateBit(IS_SELECTION)) {
        switch (edit) {
        case CXSelectionEdit::copy: return image->copySelection() != nullptr;
        case CXSelectionEdit::cut: return image->cutSelection() != nullptr;
        case CXSelectionEdit::clear: image->clearSelection(); return true;
        }
    }
    if (!selection) return false;
    switch (edit) {
    case CXSelectionEdit::copy: return selection->copy();
    case CXSelectionEdit::cut: return selection->cut();
    case CXSelectionEdit::clear: return selection->deleteObjects();
    }
    return false;
}

// optional-targets ::= [ targets ]
// Targets are optional: what does not parse as a target chain is left
// where it was, and no error remains.
void parseOptionalTargets(CXStatement &statement, CXScriptPoint &point, CXChunk *&chain,
                          bool destination) {
    // This copy of the parse position is what a failed attempt returns to. Suppression is a
    // counter, not a flag, so it nests inside an outer attempt, and each increment needs its
    // decrement.
    CXScriptPoint before(point);
    ++errorSuppressCount;
    const int parsed = statement.parseTargets(point, chain, destination);
    --errorSuppressCount;
    if (!parsed) {
        // exec reads a null chain as a request to use the selection, so no half-parsed targets may
        // stay behind.
        CXStatement::deleteTargets(chain);
        // In "copy to card 2" the word "to" starts no target. Going back to it lets the caller
        // still find its own clause.
        point = before;
    }
}

// ---------------------------------------------------------------------------
// copy

CXCopyCmd::~CXCopyCmd() {
    deleteTargets(targets);
    delete destination;
    delete it;
}

// copy ::= "copy" [ targets ] [ "to" chunk ]
int CXCopyCmd::parse(CXScriptPoint &point) {
    recordPosition(point);
    parseOptionalTargets(*this, point, targets, false);
    // Three outcomes: an error ends the parse, a found "to" requires a chunk, and anything else
    // leaves destination null, which sends exec to the clipboard.
    const int status = point.skipToken(KT_FACTOR, KW_PREP_TO, 0);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        destination = new CXChunk(false);
        if (!destination->parse(point, false)) return parseFailed(59, point);
    }
    return getIt(point, it);
}

ExecStatus CXCopyCmd::exec(CXEvalContext &context) {
    if (!targets) {
        // The answer is dropped on purpose: copying with nothing selected completes without an
        // error.
        editSelection(CXSelectionEdit::copy);
        return ES_NORMAL;
    }
    if (!destination) {
        // Emptied once before the loop, so that one target does not wipe out the one before it.
        if (clipboard) clipboard->clear();
        for (CXChunk *target = targets; target; target = target->next) {
            if (!target->copy(context)) return execFailed(121, getLine(), getColumn());
        }
        return ES_NORMAL;
    }
    CXObject *to = nullptr;
    uint32_t toCard = 0;
    if (!destination->getObject(context, to, toCard, true)) return execFailed(119, getLine(), getColumn());
    // Targets are handled one at a time with no rollback: if the third fails, the first two copies
    // remain.
    for (CXChunk *target = targets; target; target = target->next) {
        CXObject *source = nullptr;
        uint32_t cardId = 0;
        if (!target->getObject(context, source, cardId, true)) return execFailed(121, getLine(), getColumn());
        CXStack *from = source->getStack();
        if (from && !from->isUnlocked()) return execFailed(122, getLine(), getColumn());
        if (source->getType() == CT_GROUP || source->getType() == CT_GRAPHIC) {
            // copyGroup reports its own error code, so the failure is only passed on.
            if (copyGroup(static_cast<CXControl *>(source), to, context) != ES_NORMAL) return ES_ERROR;
            continue;
        }
        if (source->getType() != CT_CARD) {
            // Stacks cannot be copied to a place; other controls cannot
            // copy themselves yet.
            return execFailed(120, getLine(), getColumn(), CXTextSpan(source->getTypeName()));
        }
        // A card fits only into a stack: copying card 1 to card 2 ends here with error 118.
        if (to->getType() != CT_STACK) return execFailed(118, getLine(), getColumn());
        CXCard *made = copyCardTo(static_cast<CXCard *>(source), static_cast<CXStack *>(to));
        // made is null when a newCard handler deleted the copy. There is then no long id to store,
        // and the command fails.
        if (!made || putLongId(made, it, context) != ES_NORMAL) return ES_ERROR;
    }
    return ES_NORMAL;
}

// A group or graphic goes onto a card (a stack means its current card) or
// into a group, at the same position.
ExecStatus CXCopyCmd::copyGroup(CXControl *source, CXObject *to, CXEvalContext &context) {
    CXStack *toStack = to->getStack();
    CXCard *card = nullptr;
    CXObject *holder = nullptr;
    if (to->getType() == CT_STACK) {
        toStack = static_cast<CXStack *>(to);
        card = toStack->findCard(CT_THIS, CXTextSpan());
    } else if (to->getType() == CT_CARD) {
        card = static_cast<CXCard *>(to);
    } else if (to->getType() == CT_GROUP && to != source) {
        holder = to;
    }
    if (!toStack || (!card && !holder)) return execFailed(118, getLine(), getColumn());
    CXObject *const savedOwner = source->getOwner();
    CXStack *const fromStack = source->getStack();
    // clone takes no destination, so the source is lent the new owner while it is copied. The old
    // owner is put back before the result is tested, so a failed clone leaves the source where it
    // was.
    source->setOwner(holder ? holder : toStack);
    CXControl *made = source->clone(false, 0);
    source->setOwner(savedOwner);
    if (!made) return execFailed(118, getLine(), getColumn());
    // The copy takes new ids in the stack it joins.
    made->setId(0);
    // Needed only between different stacks; a copy from card 1 to card 2 of one stack skips it.
    if (fromStack != toStack) made->remapFromStack(fromStack);
    // The clone was made under the stack, so the card becomes its owner before attach. A group
    // destination was already the owner during cloning.
    if (card) made->setOwner(card);
    // giveNewIds does nothing unless the id is 0, so it depends on the reset above.
    giveNewIds(made, toStack);
    made->attach(0);
    return putLongId(made, it, context);
}

// ---------------------------------------------------------------------------
// cut

CXCutCmd::~CXCutCmd() { deleteTargets(targets); }

// cut ::= "cut" [ targets ]
int CXCutCmd::parse(CXScriptPoint &point) {
    recordPosition(point);
    parseOptionalTargets(*this, point, targets, false);
    return 1;
}

ExecStatus CXCutCmd::exec(CXEvalContext &context) {
    if (!targets) {
        editSelection(CXSelectionEdit::cut);
        return ES_NORMAL;
    }
    if (clipboard) clipboard->clear();
    for (CXChunk *target = targets; target; target = target->next) {
        // Targets already cut stay cut when a later one fails.
        if (!target->cut(context)) return execFailed(128, getLine(), getColumn());
    }
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// paste

CXPasteCmd::~CXPasteCmd() { delete it; }

// paste ::= "paste"
int CXPasteCmd::parse(CXScriptPoint &point) {
    recordPosition(point);
    return getIt(point, it);
}

ExecStatus CXPasteCmd::exec(CXEvalContext &context) {
    CXObject *pasted = nullptr;
    CXStack *const stack = defaultStack;
    // A stack without cards gets its first card now, before the list is taken, so that card is not
    // mistaken for a pasted one.
    if (stack) stack->findCard(CT_THIS, CXTextSpan());
    std::vector<CXCard *> before = cardsOf(stack);
    // Sorted by pointer because binary_search below requires it; stack order is not needed here.
    std::sort(before.begin(), before.end());
    if (!clipboard || !clipboard->paste(pasted)) {
        if (resultVariable)
            resultVariable->setText(CXTextSpan("Can't paste (empty clipboard or locked destination)"));
        return ES_NORMAL;
    }
    // The pasted cards, in stack order; the messages run scripts, so each
    // card is checked to be still in the stack before it is told.
    if (stack == defaultStack) {
        for (CXCard *card : cardsOf(stack)) {
            // With cards A and B before and A, P, B after, only P is announced.
            if (std::binary_search(before.begin(), before.end(), card) || stack->cardNumber(card) == 0) continue;
            // A null answer means the handler removed the card. If it was the pasted object, the
            // pointer is dropped so that putLongId does not use it.
            if (!announceNewCard(card) && card == pasted) pasted = nullptr;
        }
    }
    if (pasted) putLongId(pasted, it, context);
    return ES_NORMAL;
}
