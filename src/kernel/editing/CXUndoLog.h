// The undo log: the entries of the last editing step, each an object with the
// record that tells it how to reverse its part of the step.  Undoing runs
// every entry, and each record turns into its own reverse, so the next undo
// redoes the step.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXObject;

// Kinds of undo records.
enum UndoKind : uint32_t {
    UK_MOVED = 0,         // dx, dy: the amount moved
    UK_RESIZED = 1,       // rect: the rect before the change
    UK_DELETED = 2,       // layer: where the control lay; the entry owns the control
    UK_RESTORED = 3,      // layer: deleted, then put back by an undo
    UK_TEXT_DELETED = 4,  // start, length, text: field text that was deleted
    UK_TEXT_INSERTED = 5, // start, length, text: field text that can be removed again
    UK_PAINTED = 6,       // no data: the image keeps what it needs itself
};

// One object's part of an editing step.  The recorder allocates it with new;
// the log entry owns it from then on.  Only the members of the kind are used.
class CXUndoRecord {
public:
    explicit CXUndoRecord(uint32_t recordKind) : kind(recordKind) {}
    CXUndoRecord(const CXUndoRecord &) = delete;
    CXUndoRecord &operator=(const CXUndoRecord &) = delete;

    static CXUndoRecord *moved(int16_t dx, int16_t dy);
    static CXUndoRecord *resized(const CXRect &before);
    static CXUndoRecord *deleted(uint16_t layer);
    static CXUndoRecord *fieldText(uint32_t kind, uint32_t start, std::string text);

    uint32_t kind;
    int16_t dx = 0;
    int16_t dy = 0;
    CXRect rect;
    uint16_t layer = 0;
    uint32_t start = 0;
    uint32_t length = 0;
    std::string text;
    uint32_t cardId = 0;   // field text: the card whose text it is
};

// An entry of the log: an object and its record.
class CXUndonode : public CXDLlist {
public:
    CXUndonode(CXObject *entryObject, CXUndoRecord *entryRecord) : object(entryObject), record(entryRecord) {}
    // Lets the object release what the record holds for it (freeUndo), then
    // deletes the object of a deletion record (it is in no stack any more)
    // and the record.  Unlink the entry first: the object's destructor looks
    // for its entries in the log.
    ~CXUndonode() override;

    CXObject *getObject() const { return object; }
    CXUndoRecord *getRecord() const { return record; }
    // For an object being destroyed: it releases what the record holds, and
    // the entry lets go of it, so that deleting the entry touches the object
    // no more.
    void releaseObject();

private:
    CXObject *object;
    CXUndoRecord *record;
};

class CXUndoLog {
public:
    CXUndoLog() = default;
    ~CXUndoLog();
    CXUndoLog(const CXUndoLog &) = delete;
    CXUndoLog &operator=(const CXUndoLog &) = delete;

    // Appends an entry; the log owns the record from now on.  A recorder
    // that starts a new step clears the log first.
    void add(CXObject *object, CXUndoRecord *record);
    // Deletes every entry, which destroys the controls of deletion records
    // for good.  While an undo runs, the entries being undone stay (the
    // objects' own undo operations clear the selection, and with it the
    // log, as a side effect); only entries added meanwhile go.
    void clear();
    // Deletes every entry of an object that is being destroyed, without
    // deleting the object itself.  Safe while an undo runs.
    void forget(CXObject *object);
    // Runs the undo operation of every entry, first to last; false when the
    // log is empty or an undo is already running.  The entries stay, so the
    // next undo reverses this one.  The objects' undo operations may send
    // messages and so run scripts, which may change the log: entries of
    // objects destroyed meanwhile are dropped, and when the scripts record a
    // new step (a clear, then new entries), that step replaces this one.
    bool undo();

    bool isEmpty() const { return !entries && !pending && !done; }
    // Number of entries, including those of an undo in progress.
    unsigned count() const;
    // The first entry (null when empty); entries follow in ring order.
    // While an undo runs, only the entries added meanwhile are here.
    CXUndonode *getEntries() const { return entries; }

private:
    // Deletes the entries of object in one ring; true when one of them was
    // the entry whose undo is running (unlinked, deleted when it returns).
    bool dropEntries(CXUndonode *&ring, CXObject *object);
    void finishWalk();

    CXUndonode *entries = nullptr;
    // While an undo runs, its entries move one by one from pending to done,
    // so that anything the objects do to the log meanwhile never pulls an
    // entry from under the walk.
    CXUndonode *pending = nullptr;
    CXUndonode *done = nullptr;
    CXUndonode *running = nullptr;   // the entry whose undo is running
    bool runningDropped = false;     // ... and its object was destroyed meanwhile
    bool clearedDuringWalk = false;
    bool walking = false;
};
