// Core operations of the object base: lifetime and copying, the owner chain,
// the script text, the texts of the name and id properties and the small
// operations shared by every object.
#include "CXObject.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXObjectList.h"
#include "CXSelection.h"
#include "CXHttpLoad.h"
#include "CXSocketsOpen.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTooltip.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "CXVarCell.h"

#include <cctype>

namespace {

// Marks the entries of a front- or back-script ring that name the object as
// removed (the main loop purges them), so that no message reaches it.
void forgetInScriptList(CXObjectList *ring, const CXObject *object) {
    if (!ring) return;
    // The walk goes on after a match, since an object may be named by more than one entry. Entries
    // are only marked, not unlinked, so the ring itself keeps its shape.
    for (CXObjectList *entry : ringOf(ring)) {
        if (entry->object == object) {
            entry->removed = true;
            entry->object = nullptr;
        }
    }
}

// A set with an owned copy of the other's name and a copy of its array; the
// scalar value stays behind.
CXVarCell *copyPropertySet(const CXVarCell &other) {
    CXVarCell *set = new CXVarCell(other.getName(), true);
    if (other.isArray()) set->copyArray(other);
    return set;
}

// The long name and long id of a stack: its file, or for a main stack its
// name; a named substack without file gives its name and its main stack's
// (a stack's id is its id counter, which names nothing).  False for an
// unnamed substack and for other objects.
bool stackLongForm(const CXObject &object, std::string &out) {
    // A stack without an owner is refused here, which lets getLongId treat it as a template.
    if (object.getType() != CT_STACK || !object.getOwner()) return false;
    CXStack &stack = static_cast<CXStack &>(const_cast<CXObject &>(object));
    const std::string &file = stack.getFileName();
    CXStack *main = stack.getMainStack();
    if (file.empty() && !stack.hasName()) return false;
    out = "stack \"" + (file.empty() ? stack.getName() : file) + "\"";
    std::string rest;
    // The test against the stack itself stops a main stack from recursing into itself. A substack
    // "Tools" without a file, whose main stack has the file "app", gives: stack "Tools" of stack
    // "app". If the main stack has no long form, the "of" part is left out.
    if (file.empty() && main != &stack && stackLongForm(*main, rest)) out += " of " + rest;
    return true;
}

}  // namespace

// The copy starts as a ring of one, outside the original's list, and falls back to defaultStack
// when the original has no owner. Pattern ids are copied but their pixmaps start at 0, one per id,
// so no pixmap is shared between the two objects. The selected bit is cleared because the copy is
// not in the selection. The id, scriptCode and the open and running counts are not taken over.
CXObject::CXObject(const CXObject &other)
    : CXDLlist(),
      owner(other.owner ? other.owner : defaultStack),
      name(other.name),
      flags(other.flags),
      rect(other.rect),
      colors(other.colors),
      colorNames(other.colorNames),
      patternIds(other.patternIds),
      patternPixmaps(other.patternIds.size(), 0),
      script(other.script),
      state(other.state & ~OS_SELECTED),
      fontIndex(other.fontIndex),
      textHeight(other.textHeight),
      colorPatternMask(other.colorPatternMask),
      colorCount(other.colorCount),
      patternCount(other.patternCount),
      altId(other.altId),
      borderWidth(other.borderWidth),
      shadowOffset(other.shadowOffset),
      ink(other.ink),
      extraFlags(other.extraFlags),
      toolTip(other.toolTip) {
    // Following the address of the last link appends each copied set at the end, which keeps the
    // original order without a special case for the first.
    CXVarCell **tail = &customPropertySets;
    for (const CXVarCell *set = other.customPropertySets; set; set = set->next) {
        *tail = copyPropertySet(*set);
        tail = &(*tail)->next;
    }
}

bool CXObject::showsToolTip() const {
    // The tip window's own destruction passes here too.
    return tooltipWindow && tooltipWindow != this && tooltipWindow->getTipControl() == this;
}

void CXObject::setToolTip(std::string text) {
    const bool shown = showsToolTip();
    toolTip = std::move(text);
    // The window is told only if it was showing this object's tip; an empty text is passed as
    // null.
    if (shown) tooltipWindow->setTip(toolTip.empty() ? nullptr : toolTip.c_str(), this);
}

// Virtual calls made from here reach CXObject's own versions, because the derived parts are
// already destroyed. Closing comes first, while the script and property sets still exist; after
// that the globals and registries that may refer to this object are told to let go, and the owned
// data is freed last. A new global that keeps an object pointer needs a matching line here.
CXObject::~CXObject() {
    if (state & OS_POPUP_MENU) releasePopupMenu(false, false);
    while (openCount > 0) close();
    if (errorObject == this) errorObject = nullptr;
    if (messageTarget == this) messageTarget = nullptr;
    if (menuObject == this) menuObject = nullptr;
    if (showsToolTip()) tooltipWindow->setTip(nullptr);
    if (selection) selection->forget(this);
    if (screen) screen->cancelMessages(this);
    forgetInScriptList(frontScripts, this);
    forgetInScriptList(backScripts, this);
    if (undoLog) undoLog->forget(this);
    openSocketsCloseForObject(this);
    urlCacheForgetObject(this);
    delete scriptCode;
    freeCustomPropertySets();
}

void CXObject::freeCustomPropertySets() {
    while (customPropertySets) {
        // The link is read before its set is deleted.
        CXVarCell *next = customPropertySets->next;
        delete customPropertySets;
        customPropertySets = next;
    }
}

CXVarCell *CXObject::defaultPropertySet() {
    // The default set is the one with an empty name. It is created on first request and put at the
    // front of the chain, so the result is not null and asking may change the object.
    for (CXVarCell *set = customPropertySets; set; set = set->next)
        if (set->getName().empty()) return set;
    CXVarCell *set = new CXVarCell(CXTextSpan(), true);
    set->next = customPropertySets;
    customPropertySets = set;
    return set;
}

const std::string &CXObject::getColorName(uint16_t i) const {
    // The function returns a reference, so an index past the end needs a string that outlives the
    // call.
    static const std::string none;
    return i < colorNames.size() ? colorNames[i] : none;
}

bool CXObject::setScript(std::string text) {
    // A running handler still uses scriptCode, so the script cannot be replaced under it. The
    // caller has to look at the result: on false the old script stays in place.
    if (runningCount > 0) return false;
    delete scriptCode;
    // The old code and handler bits belong to the old text and are dropped together with it.
    scriptCode = nullptr;
    handlerBits = 0;
    script = std::move(text);
    setFlag(!script.empty(), OF_HAS_SCRIPT);
    return true;
}

// --- Names and ids

std::string CXObject::typeWord(bool longForm) const {
    const char *word = getTypeName();
    // With SF_HC_ADDRESSING set on the stack, types above CT_LAYER get a prefix that depends on
    // their direct owner: "bkgnd " inside a group, "card " elsewhere.
    if (getType() > CT_LAYER && owner) {
        CXObject *self = const_cast<CXObject *>(this);
        CXStack *stack = self->getStack();
        if (stack && stack->getFlag(SF_HC_ADDRESSING))
            return std::string(owner->getType() == CT_GROUP ? "bkgnd " : "card ") + word;
    }
    // Only the long form uses this word, and only for a group owned directly by the stack rather
    // than by a card.
    if (longForm && getType() == CT_GROUP && owner && owner->getType() == CT_STACK) return "bkgnd";
    return word;
}

std::string CXObject::getLongId() const {
    // Having no owner is what marks a template. The type name is joined on and its first letter
    // raised, so a type name of "button" would give "the templateButton".
    if (!owner) {
        std::string out = "the template";
        out += getTypeName();
        // sizeof counts the terminating null, hence the minus one: the type name starts at index
        // 12. The cast below is needed because toupper is undefined for negative char values.
        const size_t first = sizeof "the template" - 1;
        if (out.size() > first) out[first] = char(std::toupper(static_cast<unsigned char>(out[first])));
        return out;
    }
    std::string out;
    if (stackLongForm(*this, out)) return out;
    out = typeWord(true) + " id " + std::to_string(id);
    // The dispatcher ends the chain: it is no object of a stack file.
    const CXObject *parent = getParent();
    // Each level adds its parent by recursion, until a stack answers with its own long form or the
    // chain ends.
    if (parent && parent->getType() != CT_UNDEFINED) out += " of " + parent->getLongId();
    return out;
}

bool CXObject::getNameProperty(PropertyCode code, std::string &out) const {
    switch (code) {
    case P_NAME:
    case P_ABBREV_NAME:
        // An object without a name answers with its id form, so callers still get usable text.
        if (!hasName()) return getNameProperty(P_ABBREV_ID, out);
        out = typeWord(false) + " \"" + name + "\"";
        return true;
    case P_SHORT_NAME:
        if (!hasName()) return getNameProperty(P_ABBREV_ID, out);
        out = name;
        return true;
    case P_LONG_NAME:
        // A stack's long form comes before the name check, since a stack with a file but no name
        // still has one.
        if (stackLongForm(*this, out)) return true;
        if (!hasName()) return getNameProperty(P_LONG_ID, out);
        out = typeWord(true) + " \"" + name + "\"";
        if (const CXObject *parent = getParent(); parent && parent->getType() != CT_UNDEFINED) {
            std::string rest;
            // An unnamed parent answers with its long id, so one long name can mix names and ids
            // along the chain.
            parent->getNameProperty(P_LONG_NAME, rest);
            out += " of " + rest;
        }
        return true;
    case P_ID:
    case P_SHORT_ID:
        out = std::to_string(id);
        return true;
    case P_ABBREV_ID:
        out = typeWord(false) + " id " + std::to_string(id);
        return true;
    case P_LONG_ID:
        out = getLongId();
        return true;
    default:
        // False tells the caller that the code is not a name or id property; out is then left
        // untouched.
        return false;
    }
}

// --- Small operations

void CXObject::setPropertyFromText(PropertyCode code, CXTextSpan text) {
    CXEvalContext context;
    context.object = this;
    context.setText(text);
    setProperty(0, code, context, CXTextSpan(), CXTextSpan());
}

bool CXObject::isVisible() const {
    for (const CXObject *o = this; o; o = o->owner) {
        // Hidden groups hide what they contain, so the walk climbs through nested groups and ends
        // at the first object whose owner is not a group. The visible flag of the card or stack
        // above does not count.
        if (!(o->flags & OF_VISIBLE)) return false;
        if (o->owner && o->owner->getType() != CT_GROUP) break;
    }
    return true;
}

void CXObject::sendHelp() {
    sendMessage("help");
    // The tool is switched back after the help message has been sent, and the cursor is reset
    // after that so that it matches the restored tool.
    currentTool = previousTool;
    if (CXStack *stack = getStack()) stack->resetCursor(true);
}

CXCard *CXObject::getCard(uint32_t cardId) {
    CXStack *stack = getStack();
    if (!stack) return nullptr;
    // An id of 0 stands for the current card.
    return cardId == 0 ? stack->getCurrentCard() : stack->getCardById(cardId);
}

void CXObject::giveUpKeyFocus() {
    // The state bit is tested first, so an object without the focus cannot take it from another
    // one.
    if (!(state & OS_KEY_FOCUS)) return;
    if (CXCard *card = getCard(0)) card->dropKeyFocus();
}

CXWindow CXObject::getStackWindow() {
    CXStack *stack = getStack();
    return stack ? stack->getWindow() : 0;
}

CXWindow CXObject::getStackDrawable() {
    CXStack *stack = getStack();
    if (stack) return stack->getDrawable();
    // An object outside any stack draws on the root window, unlike getStackWindow, which gives 0
    // then. Without a screen the result is 0 here too.
    return screen ? screen->getRootWindow() : 0;
}

bool CXObject::fitParentGroup(bool redraw) {
    CXGroup *group = owner && owner->getType() == CT_GROUP ? dynamic_cast<CXGroup *>(owner) : nullptr;
    // The result is false when the owner is not a group; otherwise it is what computeBounds
    // reports.
    return group && group->computeBounds(redraw);
}

void CXObject::editScript() {
    std::string longId = getLongId();
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    // The message goes to the current card, not to this object, and the long id tells the handler
    // whose script is meant. Without a stack or current card nothing is sent.
    if (card) card->sendMessageWithText("editScript", CXTextSpan(longId));
}

void CXObject::removeFromScriptList(CXObjectList *list) { forgetInScriptList(list, this); }
