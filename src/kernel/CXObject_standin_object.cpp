// Minimal forms of the services the object base calls in modules that are
// still being written (see CXObject_standins.h).
#include "CXObject_standins.h"

#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXObject.h"

// Holds the shared input and menu globals and answers the stack, menu, button and pixmap calls
// with neutral results such as null, zero or false. Three functions give live answers: new ids
// come from a counter, the effective tool is the global current tool, and the menu owner is passed
// on to the dispatcher.
uint16_t modifierState = 0;
int16_t mouseX = 0;
int16_t mouseY = 0;
bool emacsKeyBindings = false;
bool showInvisibles = false;

CXStack *popupMenuStack = nullptr;
uint8_t menuDepth = 0;
CXObject *menuObject = nullptr;

namespace {
uint32_t nextObjectId = 1003;
}  // namespace

void openSocketsCloseForObject(CXObject *) {}
// The stack argument is ignored, so all stacks draw from one counter: the first call gives 1003,
// the next 1004, whichever stack asks.
uint32_t stackNewId(CXStack *) { return nextObjectId++; }
bool stackUsesHcAddressing(const CXStack *) { return false; }
uint16_t stackFindOrAddFont(CXStack *, const char *, uint16_t, uint16_t) { return 0; }
CXCard *stackCurrentCard(CXStack *) { return nullptr; }
uint32_t stackEffectiveTool(CXStack *) { return currentTool; }
CXCard *stackFindCardById(CXStack *, uint32_t) { return nullptr; }
void stackResetCursor(CXStack *, bool) {}
uint32_t stackDrawable(CXStack *) { return 0; }
bool groupFitToChildren(CXObject *, bool) { return false; }
CXPixmap pixmapCacheGetPixmap(uint32_t) { return 0; }
void pixmapCacheRelease(CXPixmap) {}
CXPoint stackMapPointTo(CXStack *, CXStack *, CXPoint point) { return point; }
bool stackPointInCard(CXStack *, CXPoint) { return false; }
void stackMenuKeyDown(CXStack *, CXTextSpan, uint32_t) {}
CXObject *stackFindMnemonic(CXStack *, char) { return nullptr; }
void buttonActivate(CXObject *, bool, char) {}
void stackMenuMouseRelease(CXStack *, uint16_t) {}
CXObject *menuCascadeButton(CXStack *, CXStack *&submenu) {
    // Cleared before returning so that the caller's pointer never keeps an old value.
    submenu = nullptr;
    return nullptr;
}
uint32_t stackWindow(CXStack *) { return 0; }
void dispatcherSetMenuOwner(CXObject *object) {
    // Without a dispatcher the request is dropped; otherwise a null object means clearing the
    // owner.
    if (!dispatcher) return;
    if (object)
        dispatcher->setMenuOwner(object);
    else
        dispatcher->clearMenuOwner();
}
