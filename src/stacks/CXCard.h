// A card of a stack: an ordered ring of references to the controls and
// background groups it shows (bottom layer first, which is also the tab
// order), the keyboard and mouse focus, the default button, its stored
// record, and the card-level editing operations.
#pragma once

#include "CXCdata.h"
#include "CXObject.h"
#include "CXObjptr.h"

#include <cstdint>
#include <string>
#include <vector>

class CXCdata;
class CXControl;
class CXDC;
class CXImage;

// Record tag of a card in stack files.
constexpr uint8_t TAG_CARD = 4;

// Flag-word bits of cards.
constexpr uint32_t CF_CANT_DELETE = 0x00004000;
constexpr uint32_t CF_MARKED = 0x00008000;
constexpr uint32_t CF_DONT_SEARCH = 0x00010000;
// State-word bits of cards (the object's own bits are in CXObject.h).
constexpr uint32_t CS_MARQUEE = 0x00000F00;  // all four set and cleared together
constexpr uint32_t CS_DETACHED = 0x00004000; // on the clipboard or in the undo log: owns its controls
constexpr uint32_t CS_INSIDE = 0x00008000;   // the pointer is inside the card

// The pointer tool's marquee (one at a time): where the drag began and
// the rectangle now; and whether it selects what it touches rather than
// what it encloses (the selectionMode property).
extern int16_t marqueeStartX;
extern int16_t marqueeStartY;
extern CXRect marqueeRect;
extern bool selectionModeIntersect;

// Modes of findControl beyond the ordinals (which are the ChunkType words).
constexpr ChunkType CARD_FIND_ID = ChunkType(26);         // the text is an id
constexpr ChunkType CARD_FIND_EXPRESSION = ChunkType(27); // a number or a name

class CXCard : public CXObject {
public:
    // An empty card without border.
    CXCard();
    // The object part, and one unresolved reference per reference of the
    // source, with the same control ids.  Focus, default buttons and saved
    // data start empty.
    CXCard(const CXCard &other);
    // Closes the card; a detached card deletes the controls it owns (all
    // but groups).  Frees the references and the saved per-card data.
    ~CXCard() override;

    // --- The overridden virtual operations

    ChunkType getType() const override { return CT_CARD; }
    const char *getTypeName() const override { return "card"; }
    // Opens the object part and every control, bottom to top, as children
    // of this card; the default button is the one that registered while
    // opening.  The focus references start empty.
    void open() override;
    // Drops the keyboard focus (unless the stack shows as a menu), closes
    // the controls and forgets the cached pointers.  Sends "focusOut" when
    // no control had the focus, which runs scripts.
    void close() override;
    void takeKeyFocus() override;
    // Moves the keyboard focus to the next (previous) control that takes
    // it, in layer order; fromStart begins at the bottom (top).  False when
    // the card is closed or has no references.  Controls gaining and losing
    // the focus send messages, so scripts run.
    bool focusNext(bool fromStart);
    bool focusPrevious(bool fromStart);
    bool focusNext() override { return focusNext(false); }
    bool focusPrevious() override { return focusPrevious(false); }
    void dropKeyFocus() override;
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    bool onKeyUp(CXTextSpan keyText, uint32_t keysym) override;
    // The pointer (CXCard_mouse.cpp): each goes to the control holding the
    // mouse focus, which a move finds from the top down; without one the
    // card acts by the tool in effect.  x and y are in the stack window.
    // All run handlers.
    bool onMouseMove(int16_t x, int16_t y) override;
    void giveMouseFocus(CXObject *child) override;
    void onMouseLeave() override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // "idle": "mouseStillDown" while a button is down on the card itself
    // and "idle" for an idle handler, in the browse tool, re-armed after
    // idleRate while it sends; other timers go to the object.  Runs
    // scripts.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;
    // Schedules the card's "idle" timer after idleRate (one per card).
    void armIdleTimer();
    // One control against the pointer tool's marquee moving from old to
    // new: it joins or leaves the selection when its inside-ness changed,
    // and dirty grows by its rectangle then.  Groups stand for their
    // children with selectGroupedControls.
    void selectByMarquee(CXObject *control, const CXRect &oldMarquee, const CXRect &newMarquee, CXRect &dirty);
    // False when a visible control above child overlaps the rectangle.
    bool isUncovered(CXObject *child, const CXRect &area) override;
    // Asks the stack to update the rectangle.
    void redrawRect(const CXRect &area, bool now) override;
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // Removes the card and puts it on the clipboard.
    bool cut(bool clear) override;
    // Puts a detached copy of the card with its controls on the clipboard.
    bool copy(bool clear) override;
    // Deletes the card from its stack: it becomes detached and owns its
    // card controls.  Sends "closeCard" and "deleteCard"; false (execution
    // error 313) when the card may not be deleted.
    bool remove() override;
    // Inserts a copy of this (clipboard) card into the default stack.
    CXObject *paste() override;
    // Runs the card's handler, then offers the message to its background
    // groups (top one first) and passes it to the stack.  Runs scripts.
    ExecStatus handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override;

    // --- The stored record

    // Reads the record after its tag byte: the object record, the custom
    // property sets and the references up to the first byte that is not 7,
    // which is pushed back.  0, or the status of the read that failed (the
    // references read before it stay).
    int load(CXStream *stream, const char *version);
    // Writes the tag byte 4 and the record.  0 or the failing status.
    int save(CXStream *stream);

    // --- References

    // Resolves every reference through the stack; references to controls
    // that no longer exist, and repeated references to one control, are
    // deleted.  Nothing for a detached card.
    void resolveObjects();
    // Forgets every cached pointer (not for a detached card).
    void forgetObjects();
    void cacheObjects() { resolveObjects(); }
    // The first (bottom) reference, or null.
    CXObjptr *getObjects() const { return objects; }
    unsigned countReferences() const;
    // Puts the control on top of the card (opened with the card).  Redraws
    // with redraw.  Returns the new reference.
    CXObjptr *appendControl(CXObject *control, bool redraw);
    // Takes the control off the card; false when no reference holds it.
    bool removeControl(CXObject *control, bool redraw);
    void changeControlId(uint32_t oldId, uint32_t newId);
    // Whether a resolved reference holds a control of that id / whether a
    // reference holds the id.
    bool holdsControlId(uint32_t controlId);
    bool hasControlId(uint32_t controlId) const;
    // Moves the control's reference so the control lies at that layer
    // (1 = bottom; groups count as one control followed by their children).
    // False when the card is closed.
    bool setControlLayer(CXObject *control, uint16_t layer);

    // --- Focus

    // Gives the keyboard focus to the control (or the group holding it).
    // Controls losing and taking the focus send messages: scripts run.
    void setKeyFocus(CXObject *control);
    CXObject *getKeyFocusControl();
    CXObject *getMouseFocusControl();
    CXObjptr *getKeyFocus() const { return keyFocus; }
    CXObjptr *getOldKeyFocus() const { return oldKeyFocus; }
    CXObjptr *getMouseFocus() const { return mouseFocus; }
    CXObject *getActiveDefaultButton() const { return activeDefaultButton; }
    void setActiveDefaultButton(CXObject *button) { activeDefaultButton = button; }
    CXObject *getDefaultButton() const { return defaultButton; }
    // Called by a button that closes or goes away.
    void forgetDefaultButton(CXObject *button);

    // Whether the card is tracking a press of a mouse button on it.
    bool isMouseHeld() const { return mouseHeld != 0; }
    void setMouseHeld(bool held) { mouseHeld = held ? 1 : 0; }

    // --- Lookups

    CXCard *matchesName(ChunkType type, CXTextSpan text);
    CXCard *matchesId(ChunkType type, uint32_t cardId, bool useAltId);
    bool matchesFilter(CXObject *background, bool markedOnly);
    // Counts the controls of the type in scope (none, card 42 or
    // background 41) up to and including upTo; true when upTo was met.
    bool countControls(ChunkType type, ChunkType scope, CXObject *upTo, uint32_t &count, bool hcDefaults);
    // A control by ordinal, id or name or number (the chunk modes 10-20,
    // 23, 24, 26 and 27), or none.
    CXObject *findControl(ChunkType mode, CXTextSpan text, ChunkType type, ChunkType scope);
    // "bkgnd button n" or "card button n" for the hilited button of the
    // family on this card; empty when none.
    void getFamilyHilite(uint16_t family, bool background, std::string &result);
    // The bounds of the visible controls.
    CXRect getFormattedRect();

    // --- Drawing (CXCard_draw.cpp)

    // Draws the dirty area of the card: its background colour or pattern,
    // every control bottom to top, the border where the area reaches it,
    // and the marquee while one is in progress.
    void draw(CXDC &dc, const CXRect &dirty);
    // Sends the message for every background group not on otherCard, with
    // the group id.  False when a send failed.  Runs scripts.
    bool sendBackgroundMessages(CXTextSpan message, CXCard *otherCard);

    // --- Editing

    // A new card copied from source into the default stack.  With contents
    // and insert: a copy with copies of the card controls (and, from
    // another stack, of its groups) joins the stack after its current card;
    // with contents only: a detached copy for the clipboard; with insert
    // only: a new card of the current card's backgrounds joins the stack.
    static CXCard *cloneCard(CXCard *source, bool insert, bool withContents);
    // Collects the per-card data of source's controls into newCard, filed
    // under source's controls.
    static void copyCardData(CXCard *newCard, CXCard *source);
    // Gives every control of card its own saved record back, as its record
    // for card; records no control claimed are freed.
    static void restoreCardData(CXCard *card, CXStack *sourceStack);

    // A copy of the image template the size of the card, on top of the
    // card and in the stack's controls, holding the mouse focus (painting
    // on a card without an image).  None without a template.
    CXImage *createPaintImage();
    // Each control's own accelerator set-up; a closed card resolves its
    // references for it and forgets them after.
    void installAccelerators(CXStack *stack);
    void removeAccelerators(CXStack *stack);
    // The find command on this card: asks its fields in number order (only
    // onlyField, when not null; never those in a group with dontSearch) to
    // find the pattern; with resumeField on the card the search starts in it
    // at offset resumeFrom, the fields before it passed over.  The field
    // that found it, the range in start and length; null for a card with
    // dontSearch or without references.
    CXObject *findText(uint16_t mode, CXTextSpan pattern, bool caseSensitive, CXObject *onlyField,
                      CXObject *resumeField, uint32_t resumeFrom, uint32_t &start, uint32_t &length);

    bool isDetached() const { return getStateBit(CS_DETACHED); }
    void setDetached(bool on) { setState(on, CS_DETACHED); }
    bool isMarked() const { return getFlag(CF_MARKED); }
    void setMarked(bool on) { setFlag(on, CF_MARKED); }
    void setSize(uint16_t width, uint16_t height);
    const CXCardRecords &getSavedCardData() const { return savedCardData; }

private:
    // The reference that holds the control, or null.
    CXObjptr *findReference(const CXObject *control) const;
    // Deletes a reference, clearing the focus references that point at it.
    void deleteReference(CXObjptr *reference);
    // The marquee's dashed outline.
    void drawMarquee(CXDC &dc);
    // Whether a reference is searched for that type in that scope.
    static bool inScope(CXObject *control, ChunkType type, ChunkType scope);
    // The object a reference holds as a control; null for anything else.
    static CXControl *asControl(CXObject *object);
    ChunkType hcScope(ChunkType type, ChunkType scope, bool idMode);
    // The focus step when a control accepted: moves the focus to it.
    // False when the old control's dropping the focus cleared oldKeyFocus.
    bool moveFocusTo(CXObjptr *reference);
    // The walk of focusNext (forward) and focusPrevious.
    bool walkFocus(bool forward, bool fromStart);
    bool holdsReference(const CXObjptr *reference) const;
    void showDefaultButton();
    // The rows of the card's property table (CXCard_props.cpp).
    friend struct CXCardProps;
    // The pointer steps of CXCard_mouse.cpp.
    std::vector<CXObject *> controlsBottomUp();
    bool hitTest(int16_t x, int16_t y, bool again = false);
    void extendMarquee(int16_t x, int16_t y);
    bool pressOnCard(uint32_t tool, uint16_t button);
    // A copy of the template control of an object tool, in the card's stack
    // and owned by the card, not yet on it (CXCard_tools.cpp); null for
    // other tools, without a template, or when the stack may not change.
    CXControl *newToolControl(uint32_t tool);
    // Whether a handler of a control on the card runs.
    bool controlRunning();
    // A detached card keeps only the ids of its groups, which the stack
    // owns and may delete: the references lose their pointer and parent,
    // so they never resolve (and the destructor never touches them).
    void detachGroupReferences();
    // The control of a reference of a detached card, groups included.
    CXObject *detachedControl(CXObjptr *reference);
    // The steps of cloneCard.  The copy constructor's copy of source, owned
    // by target, with target's entry for source's font.
    static CXCard *copyForStack(CXCard *source, CXStack *target);
    // Copies the controls each reference of source holds into this copy's
    // references (the per-card data with them); a reference whose control
    // is missing or cannot be copied is dropped.
    void copyControlsOf(CXCard *source, CXStack *target, bool insert);
    // The copy joins target after its current card with its id and its
    // controls' per-card data.
    void joinStack(CXCard *source, CXStack *sourceStack, CXStack *target);
    // A new card of target with references to the groups of its current
    // card, in their order, after that card.
    void showBackgroundsOf(CXStack *target);
    // The clipboard takes the card (detached) as its content; without a
    // clipboard the card is deleted.
    void putOnClipboard(CXCard *card);

    CXObjptr *objects = nullptr;
    CXObjptr *keyFocus = nullptr;
    CXObjptr *oldKeyFocus = nullptr;
    CXObjptr *mouseFocus = nullptr;
    CXObject *activeDefaultButton = nullptr;
    CXObject *defaultButton = nullptr;
    uint8_t mouseHeld = 0;
    // Per-card records of the controls, by control, while the card is
    // detached or being copied.
    CXCardRecords savedCardData;
};
