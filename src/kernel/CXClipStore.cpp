// Minimal clipboard: clearing it deletes the clips (with messages locked)
// and empties the undo log.
#include "CXClipStore.h"

#include "CXGlobals.h"
#include "CXObject.h"
#include "CXStartup.h"
#include "CXUndoLog.h"

void CXClipStore::clear() {
    const bool wasLocked = lockMessages;
    lockMessages = true;
    destroyList(objects);
    ++clears;
    lockMessages = wasLocked;
    if (undoLog) undoLog->clear();
}
