// Minimal form of the object base's undo operations, until the object base
// defines them: what every object without an undo of its own answers.
#include "CXObject.h"

#include <cstdio>

void CXObject::undo(CXUndoRecord *) { std::fprintf(stderr, "Object: ERROR tried to undo %s\n", name.c_str()); }

void CXObject::freeUndo(CXUndoRecord *) {}
