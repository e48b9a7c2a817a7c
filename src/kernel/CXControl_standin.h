// Minimal forms of what the control base needs from pieces that are built
// elsewhere: the object fields the object base does not carry yet (rect,
// open count, altId, toolTip, ink), the undo record, and the card, stack,
// group, selection, clipboard and undo-log services a control calls.  Each
// keeps only the state those calls need; the full classes replace them.
#pragma once

#include "CXDC.h"
#include "CXObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CXCard;
class CXControl;
class CXGroup;

// Pointer position and invisible-object display, shared with the object
// operations.
extern int16_t mouseX;
extern int16_t mouseY;
extern bool showInvisibles;

// Flag-word bits of the object base the control base reads.
constexpr uint32_t OF_OWN_FONT = 0x00000008;
constexpr uint32_t OF_OPAQUE = 0x00000040;
constexpr uint32_t OF_VISIBLE = 0x00000800;
constexpr uint32_t OF_TRAVERSAL_ON = 0x00002000;
constexpr uint32_t OF_LOCK_LOCATION = 0x08000000;

// One step that undo reverses: the kind, then its data (kind 0 moved by
// dx, dy; 1 resized from rect; 2 deleted from layer; 3 deleted, then
// restored by undo).
class CXUndoRecord {
public:
    uint32_t kind = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    CXRect rect;
    uint16_t layer = 0;
};

// The object fields and the object open and close the control base uses,
// until the object base carries them.
class CXControlObjectBase : public CXObject {
public:
    const CXRect &getRect() const { return rect; }
    void setRect(const CXRect &newRect) override { rect = newRect; }
    uint8_t getOpenCount() const { return openCount; }
    uint16_t getAltId() const { return altId; }
    void setAltId(uint16_t value) { altId = value; }
    const std::string &getToolTip() const { return toolTip; }
    void setToolTip(std::string text) { toolTip = std::move(text); }
    uint8_t getInk() const { return ink; }
    void setInk(uint8_t value) { ink = value; }
    bool isVisible() const;

protected:
    CXControlObjectBase() = default;
    // Leaves the minimal selection.
    ~CXControlObjectBase() override;
    // The object copy: name, rect, flags, script, altId, toolTip and ink; the
    // owner is the source's (or the default stack), the state loses the
    // selected bit, the id is 0.
    CXControlObjectBase(const CXControlObjectBase &other);
    // The open count; the first open gives an id of 0 a new one.
    void openObject();
    void closeObject();

    CXRect rect;
    uint8_t openCount = 0;
    uint16_t altId = 0;
    std::string toolTip;
    uint8_t ink = 3;
};

namespace standin {

// What the minimal stack keeps for the control base.
struct StackState {
    CXCard *currentCard = nullptr;
    bool cantModify = false;
    bool convertedHyperCard = false;
    CXWindow window = 0;
    std::vector<CXControl *> controls;
    uint32_t lastId = 1000;
    std::vector<CXRect> pendingRects;
    CXDC *device = nullptr;  // what the stack's window draws on; none: nothing drawn
};

// The controls of a card or group in layer order (bottom first), the card's
// rect and the control holding its mouse focus.
struct LayerState {
    std::vector<CXControl *> controls;
    CXRect rect{0, 0, 640, 480};
    CXControl *mouseFocus = nullptr;
};

StackState &stackState(CXStack *stack);
LayerState &layerState(CXObject *cardOrGroup);
// Forgets every kept state; the undo log and clipboard delete what they own.
void reset();

uint32_t effectiveTool(CXStack *stack);
uint32_t newId(CXStack *stack);
void stackAppendControl(CXStack *stack, CXControl *control);
void stackRemoveControl(CXStack *stack, CXControl *control);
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

void groupAppendControl(CXGroup *group, CXControl *control);
void groupRemoveControl(CXGroup *group, CXControl *control);

// The selection: adding, clearing (which empties the undo log), dragging.
extern std::vector<CXObject *> selected;
extern uint32_t dragCount;
void selectionAdd(CXObject *object);
void selectionClear(bool sendMessage);
void selectionDragTo(int16_t x, int16_t y);

// The clipboard's object clips, which it owns.
extern std::vector<CXObject *> clips;
// Deletes every clip, then empties the undo log.
void clipboardClear();
void clipboardCopyObject(CXObject *object, CXWindow window);
// Clears the clipboard when its first clip is the object or is owned by it.
void clipboardForgetObject(CXObject *object);

// The undo log: entries of object and record, owned; a kind 2 entry owns
// its object.  undoLogUndo walks them first to last.
struct UndoEntry {
    CXObject *object;
    CXUndoRecord *record;
};
extern std::vector<UndoEntry> undoEntries;
// Times the log was emptied while undoLogUndo walked it.
extern uint32_t clearsWhileWalking;
void undoLogAdd(CXObject *object, CXUndoRecord *record);
bool undoLogUndo();
void undoLogClear();

}  // namespace standin
