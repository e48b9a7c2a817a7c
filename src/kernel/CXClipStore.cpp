// Minimal clipboard: clearing it also empties the undo log.
#include "CXClipStore.h"

#include "CXStartup.h"
#include "CXUndoLog.h"

void CXClipStore::clear() {
    if (undoLog) undoLog->clear();
}
