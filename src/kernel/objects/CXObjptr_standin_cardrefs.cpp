// The lookup behind object references: the stack's own control list, unless
// a test installs a lookup of its own (see the header).
#include "CXObjptr_standin_cardrefs.h"

#include "CXStack.h"

CXControlLookup controlLookup = nullptr;

CXObject *stackControlById(CXStack *stack, uint32_t id) {
    if (controlLookup) return controlLookup(stack, id);
    return stack ? stack->getControlById(CT_LAYER, id) : nullptr;
}
