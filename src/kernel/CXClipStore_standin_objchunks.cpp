// Minimal forms of the clipboard's object clips (copy, cut and paste of
// cards); the full clipboard replaces them.
#include "CXClipStore.h"

#include "CXGlobals.h"
#include "CXObject.h"
#include "CXStack.h"

CXClipStore::~CXClipStore() {
    const bool wasLocked = lockMessages;
    lockMessages = true;
    destroyList(objects);
    lockMessages = wasLocked;
}

void CXClipStore::copyObject(CXObject *object, CXWindow) {
    if (!object) return;
    object->setOwner(object->getStack());
    listAppend(objects, object);
}

bool CXClipStore::paste(CXObject *&pasted) {
    pasted = nullptr;
    if (!objects) return false;
    CXObject *o = objects;
    const unsigned n = listCount(objects);
    // A paste may run scripts that clear the clipboard (and fill it again):
    // the walk stops as soon as the clips it walks are gone.
    const uint32_t clearsBefore = clears;
    for (unsigned i = 0; i < n && clears == clearsBefore; ++i) {
        CXObject *next = listNext(o);
        if (CXObject *made = o->paste()) pasted = made;
        o = next;
    }
    return pasted != nullptr;
}
