// What the object commands (create, clone, copy, paste) do with an object
// they just made before and after the control base attaches it: new ids,
// the "newCard" message, its long id in "it".
#pragma once

#include "CXTypes.h"

class CXCard;
class CXControl;
class CXEvalContext;
class CXObject;
class CXStack;
class CXVarref;

// A card the command made joins its stack without messages: it is told it
// is new here.  Runs scripts, which may delete it; null then.
CXCard *announceNewCard(CXCard *card);

// Puts the object's long id into "it".
ExecStatus putLongId(CXObject *object, CXVarref *it, CXEvalContext &context);

// A copy without an id takes a new one in the stack it joins, and so does
// every control inside it, so that no two controls of the stack share one.
// Before attach: its message may already ask for the ids.
void giveNewIds(CXControl *made, CXStack *stack);
