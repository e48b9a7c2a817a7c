// Minimal forms of the services that start-up, the main loop and shutdown
// call in modules that are still being written: the X11 display, the front
// and back script lists and the socket housekeeping.  Each does only what
// start-up needs, under the name the full module will use; the full modules
// replace them one by one.
#pragma once

#include "CXDLlist.h"
#include "CXUIDC.h"

class CXObject;

// X11 display (minimal form): no connection yet, so it behaves as the
// device without a display.
class CXScreenDC : public CXUIDC {};

// Message path: one entry of the front-script or back-script ring; an entry
// marked removed stays in its ring until the main loop purges it.
class CXObjectList : public CXDLlist {
public:
    explicit CXObjectList(CXObject *o) : object(o) {}
    CXObject *object;
    bool removed = false;
};
extern CXObjectList *frontScripts;
extern CXObjectList *backScripts;

// Sockets: drops closed sockets and reports overdue ones.
void openSocketsUpdate();
