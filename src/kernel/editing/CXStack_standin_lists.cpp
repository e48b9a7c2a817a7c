// Minimal forms of the stack, card, field and image services the lists use
// (see CXStack_standin_lists.h).
#include "CXStack_standin_lists.h"

#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <unordered_map>

namespace {
// Modes given by stackSetMode, until stacks keep their full mode.
std::unordered_map<const CXStack *, uint16_t> &modeTable() {
    // Created on first use, so it is ready even for calls made during static initialisation. Keys
    // are bare addresses and do not keep a stack alive.
    static std::unordered_map<const CXStack *, uint16_t> table;
    return table;
}
}  // namespace

// The table is private to this file, so a mode set by stackSetMode shows only through this
// function.
uint16_t stackGetMode(const CXStack *stack) {
    if (!stack) return 0;
    auto found = modeTable().find(stack);
    return found != modeTable().end() ? found->second : stack->getMode();
}

void stackSetMode(const CXStack *stack, uint16_t mode) {
    // Zero erases the entry instead of storing it, so stackGetMode falls back to the stack's own
    // mode; a stored 0 would make an open stack look closed.
    if (mode == 0)
        modeTable().erase(stack);
    else
        modeTable()[stack] = mode;
}


ExecStatus stackOpenInMode(CXStack *stack, uint16_t) {
    // Asks the stack itself, not the override table, so a closed stack with an override of 4 is
    // still opened. The stack must not be null.
    if (stack->getMode() == 0) stack->open();
    return ES_NORMAL;
}

bool stackGetPendingRect(CXStack *, CXRect &) { return false; }
void stackUpdateRect(CXStack *, const CXRect &) {}
bool stackGeometryChangedWhileLocked(const CXStack *) { return false; }
void stackUpdateWindowGeometry(CXStack *) {}

CXObject *selectedField = nullptr;
void fieldUnselectText(CXObject *field) {
    // Another field's selection is left alone.
    if (selectedField == field) selectedField = nullptr;
}
void fieldDeleteSelection(CXObject *) {}
void fieldPasteText(CXObject *, const char *, uint32_t) {}
void fieldPasteParagraphs(CXObject *, CXParagraph *) {}
CXObject *paragraphGetField(CXParagraph *) { return nullptr; }

CXImage *selectionImage = nullptr;
void imageDropSelection(CXImage *) {}
void imagePasteImage(CXImage *, CXImage *) {}
CXImage *cardTopImageOrNew(CXCard *) { return nullptr; }

CXObject *keptGroups = nullptr;
void deleteKeptGroups() { destroyList(keptGroups); }

bool imageMakePatternPixmap(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours) {
    // Emptied before the checks, so a failed call leaves no old colours behind; pixmap is
    // untouched when the screen or image is null.
    colours.clear();
    if (!screen || !image) return false;
    const CXRect &rect = image->getRect();
    // Each side is at least 1: a 0 by 20 image gives a 1 by 20 pixmap.
    pixmap = screen->createPixmap(rect.width ? rect.width : 1, rect.height ? rect.height : 1, screen->getDepth());
    return pixmap != 0;
}

void objectFitParentGroup(CXObject *, bool) {}
void groupRemoveControl(CXObject *group, CXObject *control) {
    // The casts are unchecked, so callers must pass a real CXGroup and CXControl.
    static_cast<CXGroup *>(group)->removeControl(static_cast<CXControl *>(control));
}

void groupAdoptControls(CXObject *group, CXObject *const *controls, uint32_t count, CXObject *owner) {
    group->setOwner(owner);
    // Only the owner pointers are set, and no entry may be null.
    for (uint32_t i = 0; i < count; ++i) controls[i]->setOwner(group);
}

// Without a template the result is a default group. Either way it is newly allocated and belongs
// to the caller.
CXObject *groupCloneTemplate() { return templateGroup ? new CXGroup(*templateGroup) : new CXGroup; }
