// A group of controls: an ordered ring of children it owns (bottom layer
// first, which is also their tab order), a background when several cards
// carry it.  It fits its rectangle around its children, scrolls them,
// keeps the keyboard focus among them, gives its buttons radio behaviour,
// and stores its record with the children's records nested inside.
#pragma once

#include "CXControl.h"

#include <cstdint>
#include <string>

class CXCard;
class CXScrollbar;
struct CXEmbeddedScrollbars;

// Record tags a group reads and writes.
constexpr uint8_t TAG_GROUP = 5;
constexpr uint8_t TAG_GROUP_END = 6;

// Flag-word bits of groups (the object's and control's own are elsewhere).
constexpr uint32_t GF_RADIO_BEHAVIOR = 0x00004000;
constexpr uint32_t GF_TAB_GROUP_BEHAVIOR = 0x00008000;
constexpr uint32_t GF_CANT_DELETE = 0x00010000;
constexpr uint32_t GF_DONT_SEARCH = 0x00020000;
constexpr uint32_t GF_SHOW_NAME = 0x00040000;
constexpr uint32_t GF_MARGINS = 0x00080000;  // margins differ from the default: saved
constexpr uint32_t GF_LABEL = 0x00200000;    // has a label: saved
constexpr uint32_t GF_HSCROLLBAR = 0x00400000;
constexpr uint32_t GF_VSCROLLBAR = 0x00800000;

constexpr uint16_t defaultScrollbarWidth = 20;
// Deepest nesting of group records a file may hold; deeper ones are refused
// so that a crafted file cannot exhaust the machine stack.
constexpr unsigned groupNestingLimit = 64;

// Whether a click of the pointer tool on a grouped control selects that
// control (true) or the whole group.
extern bool selectGroupedControls;

// Execution errors of groups.
constexpr uint16_t EE_GROUP_NOT_BOOLEAN = 318;
constexpr uint16_t EE_GROUP_BAD_BACKSIZE = 214;
constexpr uint16_t EE_GROUP_BAD_HILITE = 215;
constexpr uint16_t EE_GROUP_BAD_SCROLLBAR_WIDTH = 183;

class CXGroup : public CXControl {
public:
    // traversalOn and radioBehavior set, no border, transparent.
    CXGroup();
    // The control part, label, bounds, scroll state, and a clone of every
    // child (owned by the copy, not attached).  Focus references empty.
    CXGroup(const CXGroup &other);
    // Deletes every child and both scrollbars.
    ~CXGroup() override;

    ChunkType getType() const override { return CT_GROUP; }
    const char *getTypeName() const override { return "group"; }

    // --- Lifecycle

    // Opens the children and the scrollbars, forgets the focus references
    // and fits the bounds (no redraw).
    void open() override;
    // Only while open: closes the children and scrollbars, then the control.
    void close() override;

    // --- Keyboard focus and keys (the group is one stop of its card's tab
    // order and cycles its children inside).  Children taking and losing
    // the focus send messages: scripts run.

    void takeKeyFocus() override;
    bool focusNext(bool fromStart);
    bool focusPrevious(bool fromStart);
    bool focusNext() override { return focusNext(false); }
    bool focusPrevious() override { return focusPrevious(false); }
    void dropKeyFocus() override;
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    bool onKeyUp(CXTextSpan keyText, uint32_t keysym) override;
    bool setKeyFocusTo(CXControl *target) override;

    // --- The pointer: passed to the child under it (the mouse focus); a
    // release on a child of a radio group updates the family.  Children's
    // handlers run.

    bool onMouseMove(int16_t x, int16_t y) override;
    // A child of the group takes the pointer from the group's mouse focus
    // (a copy dragged by the pointer tool); other objects ask the owner.
    void giveMouseFocus(CXObject *child) override;
    void onMouseLeave() override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;

    // --- Geometry and drawing

    // False when hidden, outside the content, or under a visible child
    // above the given one; else the owner's answer for the group.
    bool isUncovered(CXObject *child, const CXRect &area) override;
    // Moving carries the children along; resizing only moves the scroll
    // origin.  Draws nothing while moving.
    void setRect(const CXRect &newRect) override;
    // The background when opaque, the children inside the content
    // rectangle, the embedded scrollbars and the title or border
    // (CXGroup_draw.cpp).  The title's font may run getProp handlers.
    void draw(CXDC &dc, const CXRect &dirty) override;
    bool intersects(const CXRect &area) override;

    // --- Properties

    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    // May redraw; setting disabled sets it on every child too.
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;

    // --- Editing

    // Refused (error 313) with cantDelete or a child's handler running.
    // Sends the deletion message; runs scripts.
    bool remove() override;
    // A copy; with attachIt placed like any new control, then
    // "newBackground" goes to the current card.  Runs scripts.
    CXControl *clone(bool attachIt, uint16_t placement) override;

    // --- The stored record

    // Writes tag 5, the record, the scrollbars and every child, tag 6.
    // Scrolls the children back to the origin first.  0, or 2 on failure.
    int save(CXStream *stream) override;
    // Reads the record after its tag byte, children included, up to tag 6.
    // Another tag is left in the stream and ends the group.  0, or the
    // failing status (children read before stay in the group).
    int load(CXStream *stream, const char *version);

    // --- Lookups

    CXControl *findByNumber(ChunkType type, uint32_t &counter) override;
    CXControl *findByName(ChunkType type, CXTextSpan text) override;
    CXControl *findById(ChunkType type, uint32_t wanted, bool useAltId) override;
    bool countUpTo(ChunkType type, CXControl *target, uint32_t &counter) override;
    // A child by ordinal (10-20, 23, 24), id (26) or number or name (27),
    // or none.
    CXControl *findControl(ChunkType mode, CXTextSpan text, ChunkType type);

    // --- What the children need done to all of them

    void installAccelerators(CXStack *stack) override;
    void removeAccelerators(CXStack *stack) override;
    // The children's data, joined into one list.
    void takeCardRecords(uint32_t cardId, bool copyIt, CXCardRecords &records) override;
    void restoreCardRecords(CXCardRecords &records, uint32_t cardId) override;
    void purgeCardData() override;
    void remapFromStack(CXStack *oldStack) override;

    // --- Scrolling

    // Moves the children by the clamped change of the offset; sends
    // "scrollbarDrag" when it moved (runs scripts) and may redraw.
    void scrollHorizontally(int32_t delta) override;
    void scrollVertically(int32_t delta, bool redraw) override;
    void readScrollbars() override;
    void layoutScrollbars() override;
    void resetScrollbars(bool positionOnly) override;

    // --- Children

    // Takes the ring of controls as children and places the group on the
    // owner (a card puts it at layerCache).  Sends "newBackground".
    void adoptControls(CXControl *ring, CXObject *newOwner);
    // layerCache := the group's layer on the current card; the children.
    CXControl *refreshLayer();
    // On top; opened and redrawn when the group is open.
    void appendControl(CXControl *child);
    // Unlinks the child (not deleted): its owner becomes the stack.
    void removeControl(CXControl *child);
    CXControl *getControls() const { return controls; }
    // Background editing: the group gives up its children (their owner is
    // not changed) and keeps none, then takes a ring back and refits.
    CXControl *releaseControls();
    void restoreControls(CXControl *ring);
    unsigned countChildren() const;

    // Radio behaviour: a hilited radio button of the group unhilites every
    // other button of the group on that card (0: the current card).
    void updateRadioFamily(uint32_t cardId, CXControl *button);

    // The group rectangle without border, title and scrollbars.
    CXRect contentRect();
    // formattedRect := the union of the visible children's rectangles.
    void childrenBounds();
    // Fits the rectangle around the children grown by the margins; true
    // when it changed.  An enclosing group refits too.  May redraw.
    bool computeBounds(bool redraw);

    CXControl *getKeyFocusChild() const { return keyFocus; }
    CXControl *getMouseFocusChild() const { return mouseFocus; }
    const CXRect &getFormattedRect() const { return formattedRect; }
    int32_t getHScroll() const { return hScroll; }
    int32_t getVScroll() const { return vScroll; }
    uint16_t getScrollbarWidth() const { return scrollbarWidth; }
    CXScrollbar *getHScrollbar() const { return hScrollbarObject; }
    CXScrollbar *getVScrollbar() const { return vScrollbarObject; }
    int16_t getLayerCache() const { return layerCache; }
    const std::string &getLabel() const { return label; }

private:
    // The rows of the group's property table reach the fields through this.
    friend struct CXGroupProps;
    // One child record: the tag was read.  depth counts enclosing groups.
    int loadChild(CXStream *stream, const char *version, uint8_t tag, unsigned depth);
    int loadNested(CXStream *stream, const char *version, unsigned depth);
    int loadScrollbar(CXStream *stream, const char *version);
    // The hilited-button number, id and name answers, and their setters.
    CXControl *hilitedButton(uint32_t cardId, uint16_t &number);
    void hiliteOnly(uint32_t cardId, CXControl *chosen);
    // The short names of the cards that carry the group, one a line.
    int getCardNames(CXEvalContext &context);
    // The head of the ring of the stack's cards (in card order), or null.
    CXCard *cardsOfStack();
    int getHilitedButtonProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context);
    int setHilitedButtonProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context);
    int setFlagProperty(CXEvalContext &context, uint32_t mask, bool inverted);
    int setDisabledProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                            CXTextSpan index);
    // The walk of focusNext (forward) and focusPrevious.
    bool walkFocus(bool forward, bool fromStart);
    // Moves the keyboard focus to the next (previous) child, wrapping.
    void cycleFocus(bool forward);
    // The title's ascent and descent in the group's font.
    void titleMetrics(int16_t &ascent, int16_t &descent);
    // The decorations of draw: the titled frame, or the plain border.
    void drawTitledFrame(CXDC &dc, const std::string &title);
    void drawFrame(CXDC &dc);
    // The scrolling itself: offsets reach 65535, beyond what the 16-bit
    // delta of the virtual operations carries.
    void scrollHorizontallyBy(int32_t delta);
    void scrollVerticallyBy(int32_t delta, bool redraw);
    // Shows the content area after the children moved d pixels (the offset
    // grew by d): the drawn pixels shift and only the uncovered strip is
    // drawn, where that gives the same picture; else the area is redrawn.
    void shiftContent(int32_t d, bool vertical);
    bool contentMovesWhole();
    // Moves every child by dx, dy.
    void moveChildren(int32_t dx, int32_t dy);
    void damage(const CXRect &area);
    bool childRunning() const;
    // The current card of the group's stack, null when none.
    CXCard *currentCard();
    // The pointer tool working on the group as a whole.
    bool selectsWhole() const;
    void clearFocusReferences();
    // The embedded scrollbars that show.
    CXEmbeddedScrollbars shownScrollbars();
    // Pointer events on the embedded scrollbars; false when none takes
    // them.  The group scrolls to the thumbs afterwards (may redraw and
    // send "scrollbarDrag").
    bool scrollbarMouseMove(int16_t x, int16_t y);
    bool scrollbarMouseDown(uint16_t button);
    bool scrollbarMouseUp(uint16_t button);
    bool scrollbarDoubleClick(uint16_t button, bool down);

    CXControl *controls = nullptr;
    CXControl *keyFocus = nullptr;
    CXControl *oldKeyFocus = nullptr;
    CXControl *eventChild = nullptr;
    CXControl *mouseFocus = nullptr;
    // The embedded scrollbars (owned; they send no messages).
    CXScrollbar *vScrollbarObject = nullptr;
    CXScrollbar *hScrollbarObject = nullptr;
    int32_t hScroll = 0;
    int32_t vScroll = 0;
    uint16_t scrollbarWidth = defaultScrollbarWidth;
    uint8_t mouseHeld = 0;
    // Empty when the group has no label (flag GF_LABEL clear).
    std::string label;
    CXRect formattedRect;
    int16_t layerCache = -1;
};

template <class T> class CXPropertyTable;
// The group's property table, which tests read for its rows and defaults.
const CXPropertyTable<CXGroup> &groupPropertyTable();
