// Minimal form of the stack's lookup of a control by id, for object
// references, until stacks keep their control list
// (CXStack::getControlById with type 45, any control, replaces it).
#pragma once

#include <cstdint>

class CXObject;
class CXStack;

// A lookup that replaces the stack's own (CXStack::getControlById) for
// tests with stacks of their own making; none (the default) uses the stack.
using CXControlLookup = CXObject *(*)(CXStack *stack, uint32_t id);
extern CXControlLookup controlLookup;

// The control or group of that id among all controls of the stack, or null.
CXObject *stackControlById(CXStack *stack, uint32_t id);
