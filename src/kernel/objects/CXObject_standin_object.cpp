// Minimal forms of the services the object base calls in modules that are
// still being written (see CXObject_standins.h).
#include "CXObject_standins.h"

#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXObject.h"

// Holds the input and popup-menu state as globals that start at zero, false or null, and gives
// most of the services bodies that do nothing or answer none. Two of them do more: the tool query
// returns the global current tool whatever stack is passed, and the menu owner call forwards to
// the dispatcher once one exists.
uint16_t modifierState = 0;
int16_t mouseX = 0;
int16_t mouseY = 0;
bool emacsKeyBindings = false;
bool showInvisibles = false;

CXStack *popupMenuStack = nullptr;
uint8_t menuDepth = 0;
CXObject *menuObject = nullptr;

void openSocketsCloseForObject(CXObject *) {}
uint32_t stackEffectiveTool(CXStack *) { return currentTool; }
void stackResetCursor(CXStack *, bool) {}
uint32_t stackDrawable(CXStack *) { return 0; }
bool stackPointInCard(CXStack *, CXPoint) { return false; }
void stackMenuKeyDown(CXStack *, CXTextSpan, uint32_t) {}
void buttonActivate(CXObject *, bool, char) {}
void stackMenuMouseRelease(CXStack *, uint16_t) {}
CXObject *menuCascadeButton(CXStack *, CXStack *&submenu) {
    submenu = nullptr;
    return nullptr;
}
void dispatcherSetMenuOwner(CXObject *object) {
    if (!dispatcher) return;
    if (object)
        dispatcher->setMenuOwner(object);
    else
        dispatcher->clearMenuOwner();
}
