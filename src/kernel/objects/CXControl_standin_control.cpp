// Minimal forms of the card and stack services the control base
// calls (see CXControl_standin.h).  State is kept per
// object in side tables.
#include "CXControl.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace standin {

namespace {

// Entries in both tables are keyed by object address, appear on the first lookup and stay until
// reset() clears them.
std::unordered_map<const CXStack *, StackState> stacks;
std::unordered_map<const CXObject *, LayerState> layers;

void eraseFrom(std::vector<CXControl *> &list, const CXControl *control) {
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

}  // namespace

// Looking up an unknown stack creates an empty state, so the reference is valid at once. It
// survives later insertions into the table, but not reset().
StackState &stackState(CXStack *stack) { return stacks[stack]; }
LayerState &layerState(CXObject *card) { return layers[card]; }

void reset() {
    if (undoLog) undoLog->clear();
    stacks.clear();
    layers.clear();
}

void addPendingRect(CXStack *stack, const CXRect &rect) { stackState(stack).pendingRects.push_back(rect); }

void updateControl(CXStack *stack, CXControl *control) {
    // Without a device this does nothing; with one, the control's own rectangle is the clip.
    CXDC *dc = stackState(stack).device;
    if (dc) control->drawClipped(*dc, control->getRect());
}

void updateRect(CXStack *stack, const CXRect &rect) {
    StackState &s = stackState(stack);
    if (!s.device) return;
    s.device->beginCard(rect);
    if (CXCard *card = stack->getCurrentCard()) {
        // The list is copied because drawing a control may change the card's layers, which would
        // invalidate a loop over the live vector. The card bracket is opened and closed even when
        // the stack has no current card.
        const std::vector<CXControl *> onCard = layerState(card).controls;
        for (CXControl *control : onCard) control->drawClipped(*s.device, rect);
    }
    s.device->endCard();
}

bool cardAppendControl(CXCard *card, CXControl *control, bool redraw) {
    if (!card) return false;
    layerState(card).controls.push_back(control);
    // The control is in the list and has its owner before open() and the redraw run, so both can
    // reach the card through it.
    control->setOwner(card);
    CXStack *stack = card->getStack();
    if (stack && stack->getMode() != 0) control->open();
    if (redraw) control->redrawRect(control->getRect(), false);
    return true;
}

bool cardRemoveControl(CXCard *card, CXControl *control) {
    LayerState &l = layerState(card);
    auto at = std::find(l.controls.begin(), l.controls.end(), control);
    // A control that is not on this card is left alone: it gets no close() and the result is
    // false.
    if (at == l.controls.end()) return false;
    l.controls.erase(at);
    // Focus is dropped without an onMouseLeave call, and before close() runs.
    if (l.mouseFocus == control) l.mouseFocus = nullptr;
    CXStack *stack = card->getStack();
    if (stack && stack->getMode() != 0) control->close();
    return true;
}

void cardSetControlLayer(CXCard *card, CXControl *control, uint16_t layer) {
    std::vector<CXControl *> &list = layerState(card).controls;
    eraseFrom(list, control);
    // The position is worked out after the control has left the list. With A B C, moving A to
    // layer 3 leaves B C, gives min(2, 2) = 2 and ends as B C A. Layer 0 acts like 1, and a number
    // past the top lands on top.
    const size_t at = layer == 0 ? 0 : std::min<size_t>(layer - 1, list.size());
    list.insert(list.begin() + std::ptrdiff_t(at), control);
}

uint16_t cardControlLayer(CXCard *card, const CXControl *control) {
    const std::vector<CXControl *> &list = layerState(card).controls;
    auto at = std::find(list.begin(), list.end(), control);
    // 0 means the control is not on this card, since real layers start at 1.
    return at == list.end() ? 0 : uint16_t(at - list.begin() + 1);
}

void cardMouseMove(CXCard *card, int16_t x, int16_t y) {
    LayerState &l = layerState(card);
    CXControl *taker = nullptr;
    // A copy is walked from the top down, so handlers may change the layers meanwhile. The walk
    // stops at the first taker, and controls below it do not see the move.
    const std::vector<CXControl *> onCard = l.controls;
    for (auto it = onCard.rbegin(); it != onCard.rend() && !taker; ++it)
        if ((*it)->onMouseMove(x, y)) taker = *it;
    if (taker == l.mouseFocus) return;
    CXControl *previous = l.mouseFocus;
    // The new holder is stored before the leave and enter calls, so code they run already finds
    // the focus moved.
    l.mouseFocus = taker;
    if (previous) previous->onMouseLeave();
    if (taker) taker->onMouseEnter();
}

}  // namespace standin
