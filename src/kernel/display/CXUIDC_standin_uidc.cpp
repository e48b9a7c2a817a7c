// Minimal form of what the display's menu bar needs before groups provide
// it: the two menu bar globals.  The group module replaces these
// definitions.
#include "CXUIDC.h"

CXGroup *menubar = nullptr;
CXGroup *defaultMenubar = nullptr;
