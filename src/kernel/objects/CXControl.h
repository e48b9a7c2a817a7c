// The base of every control (buttons, fields, images, graphics, scrollbars,
// players, EPS objects, groups): keyboard focus, pointer tracking with its
// messages, tool tips, cut, copy, paste, delete and undo of one control,
// placing a new control, lookup by number, name and id, and margins.
#pragma once

#include "CXObject.h"

#include <cstddef>
#include <cstdint>

struct CXStream;
class CXCard;
class CXCardRecords;
class CXCdata;
class CXControl;
class CXDC;
class CXStack;
class CXScrollbar;

// The control that last received "mouseEnter"; null when none.
extern CXControl *controlUnderMouse;
// 1 Motif, 2 Presentation Manager, 3 Macintosh, 4 Windows 95.
extern uint16_t lookAndFeel;
// The stack the pointer is over; null when none.
extern CXStack *mouseStack;
// The unit of the default control size (16 by 4 units).
extern uint16_t sizeUnit;
// The side of a selection handle.
extern uint16_t handleSize;
constexpr uint16_t LF_MOTIF = 1;
constexpr uint16_t LF_PM = 2;
constexpr uint16_t LF_MACINTOSH = 3;
// How far a pasted copy is moved right and down (placement 11).
constexpr uint16_t pasteOffset = 32;
// The room the Motif look keeps around a focused control for its border.
constexpr int16_t focusBorderWidth = 2;
constexpr int16_t defaultMargin = 4;

// State-word bits of a control (never saved).
constexpr uint32_t CS_NO_MESSAGES = OS_NO_MESSAGES;
constexpr uint32_t CS_CREATING = 0x00000004;
constexpr uint32_t CS_SELECTED = OS_SELECTED;
constexpr uint32_t CS_KEY_FOCUS = OS_KEY_FOCUS;
constexpr uint32_t CS_PRESSED = OS_MOUSE_PRESSED;
constexpr uint32_t CS_MOVING = 0x00000080;
constexpr uint32_t CS_SIZE_LEFT = 0x00000100;
constexpr uint32_t CS_SIZE_RIGHT = 0x00000200;
constexpr uint32_t CS_SIZE_TOP = 0x00000400;
constexpr uint32_t CS_SIZE_BOTTOM = 0x00000800;
constexpr uint32_t CS_SIZING = CS_SIZE_LEFT | CS_SIZE_RIGHT | CS_SIZE_TOP | CS_SIZE_BOTTOM;
constexpr uint32_t CS_HSCROLL_MOUSE = 0x00004000;
constexpr uint32_t CS_VSCROLL_MOUSE = 0x00008000;
// The flag bits with which groups and fields show their embedded
// scrollbars (the same bits in both).
constexpr uint32_t CF_HSCROLLBAR = 0x00400000;
constexpr uint32_t CF_VSCROLLBAR = 0x00800000;
constexpr uint32_t CS_GRABBED = OS_GRABBED;
constexpr uint32_t CS_POPUP_MENU = OS_POPUP_MENU;

// Placements of a new control (attach).
constexpr uint16_t PLACE_CENTERED = 3;
constexpr uint16_t PLACE_OFFSET = 11;

// Execution errors of the control base.
constexpr uint16_t EE_CONTROL_CANT_DELETE = 313;
constexpr uint16_t EE_CONTROL_BAD_MARGIN = 317;

// The colours the Macintosh and Windows 95 looks of buttons and scrollbars
// share, and their 32 x 8 stipple (made once, 0 before).
constexpr size_t controlColorCount = 7;
extern CXColor controlColors[controlColorCount];
extern CXPixmap controlStipple;
// Directions of the arrow glyphs.
constexpr uint16_t CX_ARROW_UP = 0, CX_ARROW_DOWN = 1, CX_ARROW_LEFT = 2, CX_ARROW_RIGHT = 3;

// value + delta, kept inside the 16-bit coordinate range.
int16_t offsetCoordinate(int16_t value, int32_t delta);

class CXControl : public CXObject {
public:
    // Unplaced (x = y = -1), 16 by 4 size units, default margins.
    CXControl();
    // The object copy and the margins; a copy never keeps the focus border.
    CXControl(const CXControl &other);
    CXControl &operator=(const CXControl &) = delete;
    // Stops a move of the control the display is running, leaves the
    // selection and forgets the control as controlUnderMouse.
    ~CXControl() override;

    // --- Operations of the object the control base overrides

    // The object's open; the first one clears the transient state bits.
    void open() override;
    // Forgets the control as controlUnderMouse, then the object's close.
    void close() override;
    // The focus bit, room for the focus border, a redraw, "focusIn".
    // Sends a message.
    void takeKeyFocus() override;
    // The reverse of takeKeyFocus, with "focusOut".  Sends a message.
    void dropKeyFocus() override;
    // Space, Return and Enter left unhandled send "mouseUp" 1.  Runs scripts.
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    // Whether the control takes the pointer at x, y; sends "mouseMove" and
    // may move, resize or redraw the control.  Runs scripts.
    bool onMouseMove(int16_t x, int16_t y) override;
    bool onMouseUp(uint16_t button) override;
    // Sends "mouseLeave" when the control was controlUnderMouse.
    void onMouseLeave() override;
    // "mouseDoubleDown" and "mouseDoubleUp" by tool and button.  Run scripts.
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // Redraws the control's part of rect, at once with now, or adds it to
    // the pending area while the screen is locked.  Draws.
    void redrawRect(const CXRect &rect, bool now) override;
    // "idle" drives "mouseWithin", "mouseStillDown" and "idle"; other
    // messages go to the object's timer delivery.  Runs scripts.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;
    // Margins, then the object's properties.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    // Margins and visibility, then the object's properties.  A visibility
    // change under the pointer tracks the pointer again (sends messages).
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    void select() override;
    void deselect() override;
    // The control itself goes to the clipboard.  Sends the deletion message.
    bool cut(bool clear) override;
    // A clone goes to the clipboard.
    bool copy(bool clear) override;
    // Sends the deletion message, then unlinks the control (not destroyed).
    // Runs scripts.
    bool remove() override;
    // A clone placed on the default stack's current card.  Sends "new...".
    CXObject *paste() override;
    // Reverses the record and turns it into its own reverse.  Restoring or
    // deleting again (kinds 2, 3) runs no script: the undo log is being
    // walked.  Redraws.
    void undo(CXUndoRecord *record) override;

    // --- Operations every control class overrides as it needs

    // Impossible on the base: an error line on standard error.
    virtual void draw(CXDC &dc, const CXRect &dirty);
    // The common object record, with the rect the control has without the
    // focus border; 0 success, 2 failure.
    virtual int save(CXStream *stream);
    virtual bool setKeyFocusTo(CXControl *control);
    // A copy with the same owner, attached with the placement when asked.
    // Impossible on the base: an error line and none.
    virtual CXControl *clone(bool attachIt, uint16_t placement);
    virtual CXControl *findByNumber(ChunkType type, uint32_t &counter);
    virtual CXControl *findByName(ChunkType type, CXTextSpan name);
    virtual CXControl *findById(ChunkType type, uint32_t id, bool useAltId);
    // Counts controls of the type up to target; true at target itself.
    virtual bool countUpTo(ChunkType type, CXControl *target, uint32_t &counter);
    // Shown (or showInvisibles) and overlapping rect with some area.
    virtual bool intersects(const CXRect &rect);
    virtual void installAccelerators(CXStack *stack);
    virtual void removeAccelerators(CXStack *stack);
    // One record of this control for the card: moved out, or a copy when
    // copyIt; null for a control that keeps none.
    virtual CXCdata *takeCardData(uint32_t cardId, bool copyIt);
    // Takes over data, a single record, as the record of its card.
    virtual void restoreCardData(CXCdata *data);
    // Files the record of the card of this control (of every control of a
    // group) in records, under the control.
    virtual void takeCardRecords(uint32_t cardId, bool copyIt, CXCardRecords &records);
    // Takes this control's own record (every child's, for a group) out of
    // records as its record for the card cardId; a shared record stays
    // shared.  Records of other controls stay.
    virtual void restoreCardRecords(CXCardRecords &records, uint32_t cardId);
    virtual void purgeCardData();
    virtual void remapFromStack(CXStack *oldStack);
    // Deltas are whole offsets' differences: 32 bits, as the offsets are.
    virtual void scrollHorizontally(int32_t delta);
    virtual void scrollVertically(int32_t delta, bool redraw);
    virtual void readScrollbars();
    virtual void layoutScrollbars();
    virtual void resetScrollbars(bool positionOnly);
    virtual void flipHorizontal();
    virtual void flipVertical();

    // --- Services

    // Places a new control (its clone) on its owner and sends "new...".
    void attach(uint16_t placement);
    void sendNewMessage();
    // Draws the control's part of dirty when it is open and shown.  Draws.
    void drawClipped(CXDC &dc, const CXRect &dirty);
    bool isMovable() const { return (flags & OF_LOCK_LOCATION) == 0; }
    // Leaves controlUnderMouse, enters this one.  Sends messages.
    void onMouseEnter();
    // The card's pointer tracking: the topmost control of the card that
    // takes the pointer becomes controlUnderMouse; a change leaves the old
    // one and enters the new one.  Sends messages, so scripts run.
    static void trackPointerOn(CXCard *card, int16_t x, int16_t y);

    int16_t getLastMouseX() const { return lastMouseX; }
    int16_t getLastMouseY() const { return lastMouseY; }
    int16_t getLeftMargin() const { return leftMargin; }
    int16_t getRightMargin() const { return rightMargin; }
    int16_t getTopMargin() const { return topMargin; }
    int16_t getBottomMargin() const { return bottomMargin; }

protected:
    // True when the type is this control's or any control (45).
    bool matchesType(ChunkType type) const { return type == CT_LAYER || type == getType(); }
    // The pointer tool's press: "mouseDown" 1, then (unless a handler took
    // it or the control cannot be selected) the selection changes by the
    // modifiers, and a drag starts: a resize on a handle, a move, or with
    // the copy key a move of a fresh copy of the selection.  Without
    // dragAllowed only the selection changes.  Runs scripts.
    void beginSelect(bool dragAllowed = true);
    // The edge bits of the handle under the last pointer position (0 none,
    // or when the location is locked); sets the grab offsets for it.
    uint32_t handleAt();
    // Resizes by the held edges to the pointer at x, y: grid, minimum size,
    // Shift for a square, drawCentered, handles flipping across the
    // opposite side.  Redraws.
    void resizeTo(int16_t x, int16_t y);
    // The release: "moveControl" after a real move, the new-control message
    // for a control being drawn out, "resizeControl" after a press on a
    // handle; then "mouseUp" 1.  Runs scripts.
    void endSelect();

    int16_t lastMouseX = -1;
    int16_t lastMouseY = -1;
    int16_t leftMargin = defaultMargin;
    int16_t rightMargin = defaultMargin;
    int16_t topMargin = defaultMargin;
    int16_t bottomMargin = defaultMargin;
    // Where the pointer holds a grabbed control.
    int16_t grabOffsetX = 0;
    int16_t grabOffsetY = 0;

public:
    // The control follows the pointer until the button is released, when
    // the pointer is inside it now (the grab command).
    void startGrab();
    // Ends the grab at the release of the button: the control is drawn
    // where it was left and hears "mouseUp" with the button.  Runs scripts.
    void endGrab(uint16_t button);
    // The eight selection handles, top-left to bottom-right row by row:
    // handleSize square, smaller on small controls.
    void getHandleRects(CXRect handles[8]) const;
    // Fills the handles in selectionHandleColor (stippled when the location
    // is locked); nothing while a script drags.  Draws.
    void drawSelectionHandles(CXDC &dc);
    // A control just made by an object tool on a card: a one-unit square at
    // the grid point of x, y, selected and resized by its bottom-right
    // handle as the pointer moves.  Runs scripts.
    void beginCreateByDrag(int16_t x, int16_t y);

    // --- Scrolling, arrows and shared colours (CXControl_scroll.cpp)
    // Shifts the area's pixels by delta (negative moves them right or down)
    // and redraws only the strip uncovered; without a window, or with a
    // locked screen, the whole area.  Redraws.
    void scrollAreaHorizontally(const CXRect &area, int16_t delta);
    void scrollAreaVertically(const CXRect &area, int16_t delta);
    // The strip of the area a shift by delta uncovers (empty for 0), kept
    // inside 0 and limit along the shift.
    static CXRect uncoveredStrip(const CXRect &area, int16_t delta, bool vertical, int32_t limit);
    // An arrow glyph in the square (x, y, size) in the current look; boxed
    // draws the square's fill and border too.  Nothing in the Presentation
    // Manager look.
    void drawArrow(CXDC &dc, int16_t x, int16_t y, uint16_t size, uint16_t direction, bool boxed, bool pressed);
    // Takes the display's system colours (when it has some) into the shared
    // colours, allocates all seven and makes the stipple once; and frees them.
    static void allocateDefaultColors();
    static void freeDefaultColors();

    // --- Embedded scrollbars (CXScrollbar_embedded.cpp)
    // Pointer events on the control's shown scrollbars h and v (null for
    // one that does not show).  A move goes to the scrollbar holding the
    // mouse; otherwise, in the browse tool and unselected, one over a
    // scrollbar records the position.  A press makes the scrollbar under
    // the last position hold the mouse; the release (and the double
    // click's) goes to the holder.  Each answers whether a scrollbar took
    // the event; the control then reads its scrollbars, which may scroll
    // it and run its scripts.
    bool scrollbarMouseMove(int16_t x, int16_t y, CXScrollbar *h, CXScrollbar *v);
    bool scrollbarMouseDown(uint16_t button, CXScrollbar *h, CXScrollbar *v);
    bool scrollbarMouseUp(uint16_t button, CXScrollbar *h, CXScrollbar *v);
    bool scrollbarDoubleDown(uint16_t button, CXScrollbar *h, CXScrollbar *v);
    bool scrollbarDoubleUp(uint16_t button, CXScrollbar *h, CXScrollbar *v);
    // The hScroll, vScroll, hScrollbar, vScrollbar and scrollbarWidth step
    // groups and fields share, on their offsets, width and two slots.
    // Showing a scrollbar fills its slot with a copy of templateScrollbar,
    // hiding it empties the slot; an open control lays them out again.
    // changed says whether the flag or width changed (an offset never
    // reports a change).  0 with an error recorded for a bad flag (318) or
    // width (183); a bad offset is 0 with nothing recorded.
    int setScrollbarProperty(PropertyCode code, CXEvalContext &context, int32_t hScroll, int32_t vScroll,
                             uint16_t &width, CXScrollbar *&h, CXScrollbar *&v, bool &changed);

protected:

private:
    void beginCopyDrag();
    void scrollArea(const CXRect &area, int16_t delta, bool vertical);
    void drawMotifArrow(CXDC &dc, int16_t x, int16_t y, uint16_t size, uint16_t direction, bool pressed);
    // Whether the control may be deleted; records error 313 when not.
    bool mayRemove();
    // For a field, drops it from the clipboard first.  Runs scripts.
    void sendDeleteMessage();
    // The unlinking step of remove; false when the card refuses.
    bool unlink();
    void restoreDeleted(CXUndoRecord *record);
    void deleteAgain(CXUndoRecord *record);
    int getMarginProperty(PropertyCode code, CXEvalContext &context);
    int setMarginProperty(PropertyCode code, CXEvalContext &context);
    int setVisibleProperty(PropertyCode code, CXEvalContext &context);
    void trackVisibilityChange(uint32_t oldFlags);
};
