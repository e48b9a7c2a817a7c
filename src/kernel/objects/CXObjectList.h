// The front-script and back-script rings: objects whose scripts see every
// message before its target (front) or after the dispatcher (back).  An entry
// is never unlinked while messages run; it is marked removed instead and the
// main loop purges it, so a walk over a ring survives handlers that insert,
// remove or delete the objects it refers to.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXArgNode;
class CXObject;

class CXObjectList : public CXDLlist {
public:
    explicit CXObjectList(CXObject *o) : object(o) {}

    // Links a new entry for object at the end of the ring and makes it the
    // head, after marking any earlier entry of the object removed: the
    // object inserted last sees messages first, and only once.
    static void insertAtHead(CXObjectList *&ring, CXObject *object);
    // Marks every entry of the ring that refers to object removed (the
    // object also drops out of the entry, so a deleted object is never
    // reached through it).  Answers whether there was one.
    static bool markRemoved(CXObjectList *ring, const CXObject *object);
    // Unlinks and deletes the entries marked removed; the others keep their
    // order.  Only where no walk over the ring can be running (the main loop).
    static void purgeRemoved(CXObjectList *&ring);
    // Offers the message to the object of each entry not marked removed,
    // from the head in ring order, each with its own handlers only (no
    // passing along its owners); the first status other than "not handled"
    // and "passed" ends the offer and is answered.  Runs scripts.
    static ExecStatus offer(CXObjectList *ring, uint16_t kind, CXTextSpan message, CXArgNode *parameters);
    // The long ids of the objects of the entries not marked removed, one per
    // line in ring order, without a line end after the last.
    static void listLongIds(const CXObjectList *ring, std::string &out);

    CXObject *object;
    bool removed = false;
};

// The rings themselves; null while empty.
extern CXObjectList *frontScripts;
extern CXObjectList *backScripts;
