// The main loop and the bookkeeping it does between waits.
#include "CXStartup.h"

#include "CXAudioClip.h"
#include "CXGlobals.h"
#include "CXHttpLoad.h"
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

// A socket is open or a URL is still loading.
bool networkBusy() {
    if (!openSockets.empty()) return true;
    for (const auto &entry : urlCache)
        if (entry->fd >= 0) return true;
    return false;
}

// A process a script opened has not ended (an ended one is reaped by the
// wait and can wake nothing).
bool processRunning() {
    for (uint16_t i = 0; i < openProcessCount; ++i)
        if (openProcesses[i].pid != 0) return true;
    return false;
}

bool scriptMessagePending() {
    for (size_t i = 0; i < screen->pendingCount(); ++i)
        if (screen->pendingAt(i).id != 0) return true;
    return false;
}

// A script run without a display ends after its start-up handler, unless
// it left network work going or a sound playing: then the loop serves the
// sockets and URL transfers and delivers messages until no socket is open,
// no transfer runs, no sound plays and no message is queued (or the script
// quits).
void serveNetworkHeadless() {
    if (!screen || (!networkBusy() && urlCache.empty() && !soundPending())) return;
    while (!quitRequested && (networkBusy() || soundPending() || scriptMessagePending())) {
        screen->wait(0.25, true, true);
        mainLoopHousekeeping();
    }
}

}  // namespace

void queueForDeletion(CXObject *object) {
    if (object) listAppend(objectsToDelete, object);
}

bool headlessWorkPending() {
    if (!screen) return false;
    return scriptInputFd >= 0 || processRunning() || networkBusy() || scriptMessagePending() ||
           screen->hasMovingObjects();
}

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
    if (noUiMode) serveNetworkHeadless();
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
