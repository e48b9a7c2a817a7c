// Placing a control the object commands just copied.
#pragma once

class CXCard;
class CXControl;
class CXObject;
class CXStack;

// Puts the copy where it goes and tells it it is new: into the holding
// group when there is one, else into the stack's control list with a new
// id and onto the card (centred there when asked and it has no position).
// A card that carries the control already is left as it is.  The control
// base places its own clones the same way once it works on the real card;
// until then the commands place them here.  Runs scripts.
void placeNewControl(CXControl *made, CXObject *holder, CXStack *stack, CXCard *card, bool centre);
