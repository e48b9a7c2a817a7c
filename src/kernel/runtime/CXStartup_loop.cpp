// The main loop and the bookkeeping it does between waits.
#include "CXStartup.h"

#include "CXGlobals.h"
#include "CXMemory.h"
#include "CXObjectList.h"
#include "CXOsProcess.h"
#include "CXSocketsOpen.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXTooltip.h"
#include "CXLockState.h"
#include "CXUIDC.h"

namespace {

bool nothingToWaitFor() {
    return watchWindow == 0 && iconifiedStackCount == 0 && (!openStacks || openStacks->isEmpty());
}

void deleteQueuedObjects() {
    if ((!stacksToDestroy || stacksToDestroy->isEmpty()) && !objectsToDelete) return;
    if (tooltipWindow) tooltipWindow->setTip(nullptr);
    // A destructor may queue further objects; they go in the same pass.
    while (objectsToDelete) delete listRemove(objectsToDelete, objectsToDelete);
    if (stacksToDestroy) stacksToDestroy->destroyAll();
}

}  // namespace

void mainLoopHousekeeping() {
    lockStateReset();
    abortPending = false;
    memMakeReserves();
    deleteQueuedObjects();
    CXObjectList::purgeRemoved(frontScripts);
    CXObjectList::purgeRemoved(backScripts);
    if (screen) screen->handleSignals();
    defaultStack = savedDefaultStack;
    osSetTimer(0);
    openSocketsUpdate();
}

void runMainLoop() {
    while (!quitRequested && !noUiMode) {
        if (nothingToWaitFor() || !screen) {
            // Without a display device nothing could ever wake the wait.
            if (defaultStack) defaultStack->sendMessage("quitCX");
            quitRequested = true;
            break;
        }
        if (!idleCallback) {
            screen->wait(socketTimeoutInterval / 1000.0, true, true);
        } else {
            screen->wait(idleRate / 1000.0, true, false);
            idleCallback();
        }
        mainLoopHousekeeping();
    }
}
