// The select, place, undo and redo commands.
#include "CXSelect.h"

#include "CXButton.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUndoLog.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Resolves a reference in a copy of the context; null when it names
// nothing.
CXObject *resolve(CXChunk *chunk, CXEvalContext &context, uint32_t &cardId) {
    // The reference is evaluated in a scratch copy, so working out the target leaves the caller's
    // value and text as they were. The result counts only when getObject reports success; on
    // failure null is returned whatever object holds by then. cardId starts at 0 on each call.
    CXObject *object = nullptr;
    cardId = 0;
    CXEvalContext scratch(context);
    return chunk->getObject(scratch, object, cardId, true) ? object : nullptr;
}

} // namespace

// --- select

CXSelect::~CXSelect() { deleteTargets(targets); }

// Takes the words in a fixed order: "the", then "empty" or "text", then before or after, then
// "text" if it has not come yet, then "of", then the targets. So "select text before word 2 of
// field 1" and "select before text of field 1" both set text and position.
int CXSelect::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.skipToken(KT_FACTOR, KW_THE, 0) == PS_ERROR) return 0;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(342, point);
    // Leaves targets null, which is how exec recognises "select empty".
    if (point.getTokenLowercase().view() == "empty") return 1;
    if (point.getTokenLowercase().view() == "text") {
        text = true;
    } else {
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL && entry->type == KW_PREP &&
            (entry->code == PREP_BEFORE || entry->code == PREP_AFTER))
            position = entry->code;
        else
            point.backup();
    }
    if (text) {
        const CXKeywordEntry *entry = nullptr;
        if (point.nextToken(tokenClass) == PS_NORMAL && point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL &&
            entry->type == KW_PREP && (entry->code == PREP_BEFORE || entry->code == PREP_AFTER))
            position = entry->code;
        else
            point.backup();
    } else if (fileio::skipWord(point, "text")) {
        text = true;
    }
    if (point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF) == PS_ERROR) return 0;
    if (!parseTargets(point, targets, true)) return parseFailed(344, point);
    // A parse that yields no target is refused here, since exec would take a null list as "select
    // empty" and clear the selections.
    return targets ? 1 : parseFailed(344, point);
}

ExecStatus CXSelect::exec(CXEvalContext &context) {
    if (!targets) {
        if (selection) selection->clear(true);
        // The pointer is kept in a local, so the field that gave up the focus is also the one
        // unselected, even if the global changes in between.
        if (CXObject *field = selectedField) {
            field->giveUpKeyFocus();
            CXField::unselectText(field, true, true);
        }
        return ES_NORMAL;
    }
    // Targets are handled in list order and the first failure ends the command; targets selected
    // before it stay selected. With two buttons, first is true only for button 1, so button 2 is
    // added instead of replacing it.
    bool first = true;
    for (CXChunk *target = targets; target; target = target->next) {
        const ExecStatus status = selectTarget(target, context, first);
        if (status != ES_NORMAL) return status;
        first = false;
    }
    return ES_NORMAL;
}

// A text chunk of a shown field becomes its selection; an object joins the
// object selection.
ExecStatus CXSelect::selectTarget(CXChunk *target, CXEvalContext &context, bool first) {
    uint32_t cardId = 0;
    CXObject *object = resolve(target, context, cardId);
    if (!object) return execFailed(483, getLine(), getColumn());
    // Either a chunk such as "word 2 of" or the word "text" asks for text; a bare object reference
    // goes to the object selection below.
    if (target->hasTextClause() || text) {
        CXButton *button = CXButton::from(object);
        // A combo box's text is its entry field's; the lines of another
        // button's text are its menu items, and selecting one makes it the
        // current item.
        if (button && button->getComboField()) object = button->getComboField();
        else if (button) return selectMenuLine(*button, target, context, cardId);
        if (object->getType() != CT_FIELD) return execFailed(483, getLine(), getColumn());
        auto *field = static_cast<CXField *>(object);
        const std::string all = field->getText(cardId);
        // getTextRange works on the text held in the context, so the field's text is copied into a
        // scratch context first.
        CXEvalContext scratch(context);
        if (!scratch.copyText(all.data(), uint32_t(all.size()))) return execFailed(483, getLine(), getColumn());
        uint32_t start = 0, end = uint32_t(all.size());
        if (target->hasTextClause() && !target->getTextRange(scratch, start, end, false, false))
            return execFailed(483, getLine(), getColumn());
        // The range is half open. For word 2 of "hello world" it is 6 to 11; before collapses it
        // to 6, 6 and after to 11, 11, which leaves a caret.
        if (position == PREP_BEFORE) end = start;
        if (position == PREP_AFTER) start = end;
        return field->selectRange(start, end) ? ES_NORMAL : execFailed(483, getLine(), getColumn());
    }
    if (!selection) return ES_NORMAL;
    if (first) selection->clear(true);
    selection->add(object);
    return ES_NORMAL;
}

// The item is found by its line number, so position plays no part: before and after a line pick
// that same line.
ExecStatus CXSelect::selectMenuLine(CXButton &button, CXChunk *target, CXEvalContext &context, uint32_t cardId) {
    CXEvalContext scratch(context);
    if (!button.getProperty(cardId, P_TEXT, scratch, CXTextSpan(), false))
        return execFailed(483, getLine(), getColumn());
    scratch.ensureText();
    uint32_t start = 0, end = scratch.text.length;
    // Without a chunk the start stays 0, so "select text of button 1" picks the first line.
    if (target->hasTextClause() && !target->getTextRange(scratch, start, end, true, true))
        return execFailed(483, getLine(), getColumn());
    // The range can lie in padding past the end of the text.
    const uint32_t through = std::min(start, scratch.text.length);
    const int32_t line = 1 + int32_t(std::count(scratch.text.text, scratch.text.text + through, '\n'));
    button.setMenuHistory(line);
    return ES_NORMAL;
}

// --- place

CXPlace::~CXPlace() {
    delete group;
    delete card;
}

int CXPlace::parse(CXScriptPoint &point) {
    recordPosition(point);
    // The chunk is stored in the member before it is parsed, so the destructor frees it after a
    // failed parse too.
    group = new CXChunk(false);
    if (!group->parse(point, false)) return parseFailed(253, point);
    // "onto", "on", "in" ...
    int status;
    // Takes any number of prepositions from the four keyword types, none included, and stops when
    // no type matches the next token.
    while ((status = point.skipToken(KT_FACTOR, KW_PREP, 0)) == PS_NORMAL ||
           (status = point.skipToken(KT_FACTOR, KW_PREP_OF, 0)) == PS_NORMAL ||
           (status = point.skipToken(KT_FACTOR, KW_PREP_IN, 0)) == PS_NORMAL ||
           (status = point.skipToken(KT_FACTOR, KW_PREP_TO, 0)) == PS_NORMAL) {
    }
    if (status == PS_ERROR) return 0;
    card = new CXChunk(false);
    return card->parse(point, false) ? 1 : parseFailed(254, point);
}

// Both references are resolved and their types checked before anything changes, so a failed place
// leaves the card as it was.
ExecStatus CXPlace::exec(CXEvalContext &context) {
    uint32_t cardId = 0;
    CXObject *shown = resolve(group, context, cardId);
    if (!shown) return execFailed(352, getLine(), getColumn());
    if (shown->getType() != CT_GROUP) return execFailed(354, getLine(), getColumn());
    CXObject *where = resolve(card, context, cardId);
    if (!where) return execFailed(353, getLine(), getColumn());
    if (where->getType() != CT_CARD) return execFailed(355, getLine(), getColumn());
    auto *target = static_cast<CXCard *>(where);
    // Only a background of the card's own stack (no group inside another),
    // and only once.
    const CXObject *owner = shown->getOwner();
    if (target->getStack() != shown->getStack() || (owner && owner->getType() == CT_GROUP) ||
        target->hasControlId(shown->getId()))
        return execFailed(351, getLine(), getColumn());
    target->appendControl(shown, true);
    return ES_NORMAL;
}

// --- undo and redo

ExecStatus CXUndoCmd::exec(CXEvalContext &) {
    // Without an undo log the command succeeds and does nothing.
    if (undoLog) undoLog->undo();
    return ES_NORMAL;
}

ExecStatus CXRedo::exec(CXEvalContext &) { return ES_NORMAL; }
