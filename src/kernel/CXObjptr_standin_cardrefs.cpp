// Minimal lookup of a stack's control by id (see the header).
#include "CXObjptr_standin_cardrefs.h"

CXControlLookup controlLookup = nullptr;

CXObject *stackControlById(CXStack *stack, uint32_t id) { return controlLookup ? controlLookup(stack, id) : nullptr; }
