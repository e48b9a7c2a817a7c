// The group and ungroup commands.
#include "CXGroupCmd.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXControl.h"
#include "CXCopy.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGroup.h"
#include "CXScriptPoint.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXVarCell.h"

#include <algorithm>
#include <vector>

namespace {

bool isControlType(ChunkType type) { return type >= CT_GROUP && type <= CT_FIELD; }

void setResult(const char *text) {
    if (resultVariable) resultVariable->setText(CXTextSpan(text));
}

// The card the controls lie on: the owner itself when it is a card (an open
// card owns what it shows), else the current card of the stack that owns
// them.  Null when they do not all lie on it, or lie inside a group.
CXCard *commonCard(const std::vector<CXObject *> &controls) {
    CXObject *owner = controls.front()->getOwner();
    if (!owner || owner->getType() == CT_GROUP) return nullptr;
    CXStack *stack = controls.front()->getStack();
    CXCard *card = owner->getType() == CT_CARD ? static_cast<CXCard *>(owner) : stack ? stack->getCurrentCard() : nullptr;
    if (!card) return nullptr;
    for (CXObject *control : controls)
        if (control->getOwner() != owner || control->getStack() != stack || !card->hasControlId(control->getId()))
            return nullptr;
    return card;
}

} // namespace

// --- group

CXMakeGroup::~CXMakeGroup() { deleteTargets(targets); }

int CXMakeGroup::parse(CXScriptPoint &point) {
    recordPosition(point);
    parseOptionalTargets(*this, point, targets, false);
    return 1;
}

ExecStatus CXMakeGroup::exec(CXEvalContext &context) {
    if (!targets) {
        if (selection) selection->group();
        return ES_NORMAL;
    }
    std::vector<CXObject *> controls;
    for (CXChunk *target = targets; target; target = target->next) {
        CXObject *control = nullptr;
        uint32_t cardId = 0;
        CXEvalContext scratch(context);
        if (!target->getObject(scratch, control, cardId, true) || !control || !isControlType(control->getType()))
            return execFailed(216, getLine(), getColumn());
        // A control named twice is grouped once.
        if (std::find(controls.begin(), controls.end(), control) == controls.end()) controls.push_back(control);
    }
    if (resultVariable) resultVariable->clear();
    CXCard *card = commonCard(controls);
    if (!card) {
        setResult("Controls don't have the same owner.");
        return ES_NORMAL;
    }
    CXObject *owner = controls.front()->getOwner();
    CXStack *stack = controls.front()->getStack();
    CXControl *ring = nullptr;
    for (CXObject *control : controls) {
        if (selection) selection->forget(control);
        card->removeControl(control, false);
        stack->removeControl(control);
        listAppend(ring, static_cast<CXControl *>(control));
    }
    CXGroup *group = nullptr;
    if (keptGroups) {
        group = keptGroups;
        listRemove(keptGroups, group);
        // Its id was given by whichever stack kept it, and cards of that
        // stack may still name it: here it is a new group.
        group->setId(0);
    } else {
        group = templateGroup ? new CXGroup(*templateGroup) : new CXGroup;
    }
    group->adoptControls(ring, owner);
    return ES_NORMAL;
}

// --- ungroup

CXUngroup::~CXUngroup() { delete group; }

int CXUngroup::parse(CXScriptPoint &point) {
    recordPosition(point);
    CXScriptPoint before(point);
    group = new CXChunk(false);
    ++errorSuppressCount;
    const bool parsed = group->parse(point, false);
    --errorSuppressCount;
    if (!parsed) {
        delete group;
        group = nullptr;
        point = before;
    }
    return 1;
}

ExecStatus CXUngroup::exec(CXEvalContext &context) {
    CXObject *target = nullptr;
    if (group) {
        uint32_t cardId = 0;
        CXEvalContext scratch(context);
        if (!group->getObject(scratch, target, cardId, true) || !target) return execFailed(556, getLine(), getColumn());
    } else if (selection) {
        target = selection->getFirst();
    }
    if (!target || target->getType() != CT_GROUP) return execFailed(557, getLine(), getColumn());
    CXStack *stack = target->getStack();
    if (!stack) return execFailed(557, getLine(), getColumn());
    auto *dissolved = static_cast<CXGroup *>(target);
    // The other cards that show the group get its controls too.
    std::vector<CXCard *> others;
    for (CXCard *card : ringSnapshot(stack->getCards()))
        if (card != stack->getCurrentCard() && card->hasControlId(dissolved->getId())) others.push_back(card);
    const std::vector<CXControl *> children = ringSnapshot(dissolved->getControls());
    if (!stack->ungroup(target)) return execFailed(557, getLine(), getColumn());
    for (CXCard *card : others) {
        card->removeControl(target, false);
        for (CXControl *child : children) card->appendControl(child, false);
    }
    return ES_NORMAL;
}
