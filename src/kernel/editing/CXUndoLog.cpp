// The undo log of the last editing step, and the walk that undoes it even
// while the objects' own undo operations change the log.
#include "CXUndoLog.h"

#include "CXObject.h"

#include <cstdio>
#include <utility>

namespace {

// The first entry of object in a ring, or null.
CXUndonode *findEntry(CXUndonode *ring, const CXObject *object) {
    if (!ring) return nullptr;
    for (CXUndonode *e : ringOf(ring)) {
        if (e->getObject() == object) return e;
    }
    return nullptr;
}

}  // namespace

CXUndoRecord *CXUndoRecord::moved(int16_t dx, int16_t dy) {
    CXUndoRecord *r = new CXUndoRecord(UK_MOVED);
    r->dx = dx;
    r->dy = dy;
    return r;
}

CXUndoRecord *CXUndoRecord::resized(const CXRect &before) {
    CXUndoRecord *r = new CXUndoRecord(UK_RESIZED);
    r->rect = before;
    return r;
}

CXUndoRecord *CXUndoRecord::deleted(uint16_t layer) {
    CXUndoRecord *r = new CXUndoRecord(UK_DELETED);
    r->layer = layer;
    return r;
}

CXUndoRecord *CXUndoRecord::fieldText(uint32_t kind, uint32_t start, std::string text) {
    CXUndoRecord *r = new CXUndoRecord(kind);
    r->start = start;
    r->length = uint32_t(text.size());
    r->text = std::move(text);
    return r;
}

CXUndonode::~CXUndonode() {
    if (object) {
        object->freeUndo(record);
        if (record && record->kind == UK_DELETED) delete object;
    }
    delete record;
}

void CXUndonode::releaseObject() {
    if (!object) return;
    object->freeUndo(record);
    object = nullptr;
}

CXUndoLog::~CXUndoLog() {
    destroyList(entries);
    destroyList(pending);
    destroyList(done);
}

void CXUndoLog::add(CXObject *object, CXUndoRecord *record) {
    if (!record) return;
    if (!object) {
        std::fprintf(stderr, "Undo: ERROR tried to record a step without an object\n");
        delete record;
        return;
    }
    listAppend(entries, new CXUndonode(object, record));
}

void CXUndoLog::clear() {
    if (walking) clearedDuringWalk = true;
    // destroyList reads the head afresh for every entry, so an object that
    // a deletion record destroys may itself call forget or clear.
    destroyList(entries);
}

bool CXUndoLog::dropEntries(CXUndonode *&ring, CXObject *object) {
    bool hitRunning = false;
    while (CXUndonode *e = findEntry(ring, object)) {
        listRemove(ring, e);
        e->releaseObject();
        if (e == running)
            hitRunning = true;
        else
            delete e;
    }
    return hitRunning;
}

void CXUndoLog::forget(CXObject *object) {
    if (!object) return;
    dropEntries(entries, object);
    dropEntries(pending, object);
    if (dropEntries(done, object)) runningDropped = true;
}

unsigned CXUndoLog::count() const { return listCount(entries) + listCount(pending) + listCount(done); }

bool CXUndoLog::undo() {
    if (walking || !entries) return false;
    walking = true;
    clearedDuringWalk = false;
    pending = entries;
    entries = nullptr;
    while (pending) {
        CXUndonode *e = listRemove(pending, pending);
        listAppend(done, e);
        running = e;
        runningDropped = false;
        e->getObject()->undo(e->getRecord());
        running = nullptr;
        // Its object was destroyed during its own undo: forget has already
        // unlinked the entry and let go of the object.
        if (runningDropped) delete e;
    }
    finishWalk();
    return true;
}

void CXUndoLog::finishWalk() {
    walking = false;
    if (clearedDuringWalk && entries) {
        // The scripts recorded a new step: it replaces the one undone.  The
        // old entries stay reachable in done while they go, so that objects
        // destroyed with them can still forget their own entries.
        destroyList(done);
        return;
    }
    if (!done) return;
    CXUndonode *added = entries;
    entries = done;
    done = nullptr;
    if (added) listAppend(entries, added);
}
