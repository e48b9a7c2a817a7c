// What the object commands (create, clone, copy, paste) do with an object
// they just made: place it, tell it it is new, name it in "it".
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

// Puts the copy where it goes and tells it it is new: into the holding
// group when there is one, else into the stack's control list with a new
// id and onto the card (centred there when asked and it has no position).
// A card that carries the control already is left as it is.  The control
// base places its own clones the same way once it works on the real card;
// until then the commands place them here.  Runs scripts.
void placeNewControl(CXControl *made, CXObject *holder, CXStack *stack, CXCard *card, bool centre);
