// Minimal forms of pieces the display's moves and menu bar need before the
// object base and groups provide them: the base object's placing and
// redrawing operations and the two menu bar globals.  The object base and
// the group module replace these definitions.
#include "CXObject.h"
#include "CXUIDC.h"

#include <cstdio>

CXGroup *menubar = nullptr;
CXGroup *defaultMenubar = nullptr;

// Minimal form: the base object does not keep its rectangle yet.
void CXObject::setRect(const CXRect &) {}

// Objects that can be seen draw themselves; reaching the base is a fault.
void CXObject::redrawRect(const CXRect &, bool) {
    std::fprintf(stderr, "Object: ERROR tried to redraw object %s\n", name.c_str());
}
