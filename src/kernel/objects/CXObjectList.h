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
#include <vector>

class CXArgNode;
class CXObject;
class CXStack;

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
    // order.  Only where no walk over the ring can be running (the main loop,
    // or while walksRunning is 0).
    static void purgeRemoved(CXObjectList *&ring);
    // The number of offers now running (nested messages nest them); while
    // above 0 removed entries must stay linked.
    static unsigned walksRunning;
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

// The stacks in use (the libraries of the start using command): after a
// stack's own script on the message path their scripts get the message,
// the last one added first.  A stack is in the list at most once.
extern std::vector<CXStack *> stacksInUse;
// Appends the stack, taking out an earlier entry of it first.
void stacksInUseAdd(CXStack *stack);
// Takes the stack out; answers whether it was in use.
bool stacksInUseRemove(const CXStack *stack);
// Puts the stack with in the place of old, when old is in use.
void stacksInUseReplace(const CXStack *old, CXStack *with);
// Offers the message to the stacks in use, last first, each with its own
// handlers only, until one takes it (a status other than "not handled" and
// "passed", which is answered).  The walk goes over a copy, so handlers may
// start and stop using stacks or delete them.  Runs scripts.
ExecStatus offerToStacksInUse(uint16_t kind, CXTextSpan message, CXArgNode *parameters);
