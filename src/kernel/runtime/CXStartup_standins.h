// Minimal forms of the services that start-up, the main loop and shutdown
// call in modules that are still being written: the X11 display and the
// socket housekeeping.  Each does only what start-up needs, under the name
// the full module will use; the full modules replace them one by one.
// Includers also get the front and back script rings (CXObjectList.h).
#pragma once

#include "CXObjectList.h"
#include "CXUIDC.h"

class CXObject;

// X11 display (minimal form): no connection yet, so it behaves as the
// device without a display.
class CXScreenDC : public CXUIDC {};

// Sockets: drops closed sockets and reports overdue ones.
void openSocketsUpdate();
