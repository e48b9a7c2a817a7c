// Minimal forms of what the control base needs from pieces that are built
// elsewhere: the stack window's drawing and pending area, the card's layer
// list and pointer tracking as the control base uses them.  Each keeps only the state those calls need; the full classes
// replace them.
#pragma once

#include "CXDC.h"
#include "CXObject.h"
#include "CXObject_standins.h"

#include <cstdint>
#include <vector>

class CXCard;
class CXControl;

namespace standin {

// What the minimal stack keeps for the control base.
struct StackState {
    std::vector<CXRect> pendingRects;
    CXDC *device = nullptr;  // what the stack's window draws on; none: nothing drawn
};

// The controls of a card in layer order (bottom first) and the
// control holding its mouse focus.
struct LayerState {
    std::vector<CXControl *> controls;
    CXControl *mouseFocus = nullptr;
};

StackState &stackState(CXStack *stack);
LayerState &layerState(CXObject *card);
// Forgets every kept state.
void reset();

void addPendingRect(CXStack *stack, const CXRect &rect);
// Draws the control alone on the stack's device; draws.
void updateControl(CXStack *stack, CXControl *control);
// Draws the current card's area in the rect: every control of the card in
// layer order, bracketed as one card; draws.
void updateRect(CXStack *stack, const CXRect &rect);

bool cardAppendControl(CXCard *card, CXControl *control, bool redraw);
bool cardRemoveControl(CXCard *card, CXControl *control);
// Layer numbers count from 1 at the bottom.
void cardSetControlLayer(CXCard *card, CXControl *control, uint16_t layer);
uint16_t cardControlLayer(CXCard *card, const CXControl *control);
// The card's pointer tracking: the topmost control that takes the pointer
// holds the mouse focus; a change leaves the old one and enters the new one.
// Sends messages.
void cardMouseMove(CXCard *card, int16_t x, int16_t y);

}  // namespace standin
