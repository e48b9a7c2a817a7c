// The base of every object of the engine (stacks, cards, groups, controls,
// clips and the dispatcher): identity, ownership, type, the script with its
// compiled form, and message sending along the message path.  The full
// object record and properties grow on top of it.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CXArgNode;
class CXCard;
class CXDC;
class CXFont;
class CXEvalContext;
class CXScriptCode;
class CXScriptHandler;
class CXStack;
class CXUndoRecord;
class CXVarCell;
class CXObjectList;
struct CXStream;

// Flag-word bits of the object base (subclasses use the others).
constexpr uint32_t OF_HAS_FONT = 0x00000008;
constexpr uint32_t OF_HAS_SCRIPT = 0x00000010;
constexpr uint32_t OF_SHOW_BORDER = 0x00000020;
constexpr uint32_t OF_OPAQUE = 0x00000040;
constexpr uint32_t OF_SHADOW = 0x00000080;
constexpr uint32_t OF_3D = 0x00000100;
constexpr uint32_t OF_ALIGN_CENTER = 0x00000200;
constexpr uint32_t OF_ALIGN_RIGHT = 0x00000400;
constexpr uint32_t OF_VISIBLE = 0x00000800;
constexpr uint32_t OF_DISABLED = 0x00001000;
constexpr uint32_t OF_TRAVERSAL = 0x00002000;
constexpr uint32_t OF_LOCK_LOCATION = 0x08000000;
// State-word bits of the object base (never saved).
constexpr uint32_t OS_NO_MESSAGES = 0x00000001;  // messages are not delivered to this object
constexpr uint32_t OS_SELECTED = 0x00000008;
constexpr uint32_t OS_KEY_FOCUS = 0x00000010;
constexpr uint32_t OS_MOUSE_PRESSED = 0x00000020; // a button went down on it and is still held
constexpr uint32_t OS_HILITED = 0x00000040;
constexpr uint32_t OS_IN_PROP_HANDLER = 0x00001000; // a getProp or setProp handler runs
constexpr uint32_t OS_GRABBED = 0x40000000;
constexpr uint32_t OS_POPUP_MENU = 0x80000000;     // a popup menu of this object shows
// extraFlags bits.
constexpr uint8_t OX_CANT_SELECT = 0x01;
// handlerBits: the compiled script has these handlers.
constexpr uint16_t HB_IDLE = 1;
constexpr uint16_t HB_MOUSE_WITHIN = 2;
constexpr uint16_t HB_MOUSE_STILL_DOWN = 4;
// Ink numbers: 3 is "srcCopy", the default; the ink-name table ends at 25.
constexpr uint8_t CX_INK_SRC_COPY = 3;
constexpr uint8_t CX_INK_MAX = 25;
// Colour and pattern slots an object has.
constexpr uint16_t CX_COLOR_SLOTS = 8;

// Machine stack the message path may use below recursionBase before a
// runaway recursion is stopped with execution error 2.
constexpr size_t CX_RECURSION_LIMIT = 1000000;

class CXObject : public CXDLlist {
public:
    CXObject() = default;
    // Copies what clone, copy and templates carry over: name, rect, flags,
    // font, colours with their names, pattern ids, script, custom property
    // sets (arrays, not scalar values), tool tip, border, shadow, altId, ink
    // and extraFlags.  The copy has id 0, is neither open, running, compiled
    // nor selected; its owner is the source's or else the default stack.
    CXObject(const CXObject &other);
    CXObject &operator=(const CXObject &) = delete;

    // --- The virtual operations, in their fixed slot order.

    // Closes until not open, forgets the object everywhere (error object,
    // selection, pending messages, front and back scripts, undo log) and
    // frees what it owns.
    ~CXObject() override;                                                    // 0
    virtual ChunkType getType() const;                                       // 1  base: CT_UNDEFINED
    virtual const char *getTypeName() const;                                 // 2  base: "control"
    // Nested: only the first open gives an id (when 0) and allocates the
    // colour pixels and pattern pixmaps; the last close releases them,
    // closes a popup menu of the object, leaves the selection and drops the
    // compiled script unless a handler of the object runs.
    virtual void open();                                                     // 3
    virtual void close();                                                    // 4
    virtual void takeKeyFocus();                                             // 5
    // Whether the object accepts the keyboard focus when it moves on.
    virtual bool focusNext();                                                // 6
    virtual bool focusPrevious();                                            // 7
    virtual void dropKeyFocus();                                             // 8
    // Sends the key messages for a key press or release; true when one was
    // handled.  Runs scripts.
    virtual bool onKeyDown(CXTextSpan keyText, uint32_t keysym);             // 9
    virtual bool onKeyUp(CXTextSpan keyText, uint32_t keysym);               // 10
    virtual bool onMouseMove(int16_t x, int16_t y);                          // 11
    virtual void giveMouseFocus(CXObject *child);                            // 12
    virtual void onMouseLeave();                                             // 13
    // Route the pointer to a popup menu of the object while one shows.
    virtual bool onMouseDown(uint16_t button);                               // 14
    virtual bool onMouseUp(uint16_t button);                                 // 15
    virtual bool onDoubleDown(uint16_t button);                              // 16
    virtual bool onDoubleUp(uint16_t button);                                // 17
    virtual bool isUncovered(CXObject *child, const CXRect &rect);           // 18
    virtual void redrawRect(const CXRect &rect, bool now);                   // 19
    // A due pending message: "idle" re-arms itself while the object is open
    // and has an idle handler; any other message is sent, and when no
    // handler takes it, run as a statement in the object.  Errors are
    // suppressed meanwhile.  Runs scripts.
    virtual ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters);   // 20
    virtual void setRect(const CXRect &rect);                                // 21
    virtual int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                            bool effective);                                 // 22  1 or 0
    virtual int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                            CXTextSpan index);                               // 23  1 or 0
    virtual void select();                                                   // 24
    virtual void deselect();                                                 // 25
    virtual bool cut(bool clear);                                            // 26
    virtual bool copy(bool clear);                                           // 27
    virtual bool remove();                                                   // 28
    virtual CXObject *paste();                                               // 29
    virtual void undo(CXUndoRecord *record);                                 // 30
    virtual void freeUndo(CXUndoRecord *record);                             // 31
    // The stack the object belongs to: found along the owner chain (stacks
    // answer themselves); an object without owner answers the default stack.
    virtual CXStack *getStack();                                             // 32
    // Runs the handler of that kind and name of this object's script, and
    // with passing set goes on to the owner when there is none or it passed.
    // Compiles the script on first use; runs scripts.
    virtual ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                                     bool includeBackgrounds);               // 33
    // Releases the pointer, hides and closes the menu stack of the popup
    // menu this object shows.  Redraws.
    virtual void closePopupMenu(bool dropFocus);                             // 34

    // handleMessage for a function call that the caller knows this object's
    // own script takes first: handler is the script's function of that
    // name, no front script is inserted, and the object is no card (a
    // card's path starts with bookkeeping of its own).  The lookup is
    // skipped.  ES_PASS when the handler passed: the caller then goes on
    // with passFunction.  Runs scripts.  Inline (CXObject_run.h).
    inline ExecStatus callOwnFunction(CXScriptHandler *handler, CXArgNode *parameters);
    // The rest of handleMessage after this object's handler passed the
    // function call.  Runs scripts.
    ExecStatus passFunction(CXTextSpan name, CXArgNode *parameters, bool includeBackgrounds);

    // Shows menuStack (already opened by the caller) as this object's popup
    // menu: grabs the pointer and routes every key and pointer event here.
    bool openPopupMenu(CXStack *menuStack);

    // --- Messages

    // Sends a message (kind 1) along the message path: front scripts, this
    // object and its owners, the dispatcher and the back scripts.  Runs
    // scripts; objects may go away meanwhile.  changeDefault makes this
    // object's stack the default stack for the time of the message;
    // explicitSend (the send command, timers) reaches disabled objects and
    // keeps the result.  An execution error is reported here.
    ExecStatus sendMessage(CXTextSpan message, CXArgNode *parameters = nullptr, bool changeDefault = true,
                           bool explicitSend = false);
    ExecStatus sendMessageWithText(CXTextSpan message, CXTextSpan text);
    ExecStatus sendMessageWithTexts(CXTextSpan message, CXTextSpan first, CXTextSpan second);
    ExecStatus sendMessageWithNumber(CXTextSpan message, int32_t number);
    ExecStatus sendMessageWithNumbers(CXTextSpan message, int32_t first, int32_t second);

    // Whether a message starting here also visits the background groups of
    // its card: it starts at a card, or at a control placed directly on one.
    bool visitsBackgrounds() const;
    // Compiles the script unless it is compiled; a failure logs parse error 1
    // with the long id and, with reportErrors, sends "scriptParsingError" to
    // the owner (which runs scripts).
    void compileScript(bool reportErrors);
    // Runs text as the body of a handler of this object.  1, or 0 with the
    // execution-error log cleared.  Runs scripts.
    int executeStatements(CXTextSpan text);
    // Evaluates text as an expression of this object into the context.  1,
    // or 0 with the value "Error parsing expression\n".  Runs scripts.
    int evaluateExpression(CXTextSpan text, CXEvalContext &context);

    // --- Script

    const std::string &getScript() const { return script; }
    bool hasScript() const { return !script.empty(); }
    // Replaces the script and discards the compiled one; refused (false)
    // while a handler of this object runs.
    bool setScript(std::string text);
    CXScriptCode *getScriptCode() const { return scriptCode; }
    uint16_t getHandlerBits() const { return handlerBits; }
    uint32_t getRunningCount() const { return runningCount; }

    // --- Names and ids

    // The text of a name or id property (codes P_NAME to P_LONG_ID, without
    // P_ALTID) into out; false for any other code.
    bool getNameProperty(PropertyCode code, std::string &out) const;
    // The long id: "<type> id <n> of " and the owner's long id, or "the
    // template<Type>" for an object without owner.
    std::string getLongId() const;
    // The next object of the message path and of inherited attributes:
    // the owner, except that a main stack's is the dispatcher (every main
    // stack but the first is owned by the first).
    CXObject *getParent() const;

    // --- Properties (CXObject_props.cpp, CXObject_custom.cpp)

    // The properties property: an array of the type's fixed list of
    // properties, read with errors suppressed.  1.
    int getPropertiesArray(CXEvalContext &context);

    // --- Colour and pattern slots (CXObject_colors.cpp)

    // Whether slot 0-7 holds a colour (a pattern), and the entry of colors
    // (patternIds) that holds it.
    bool findColorIndex(uint16_t slot, uint16_t &index) const;
    bool findPatternIndex(uint16_t slot, uint16_t &index) const;
    // Set a slot, or every slot, from a property text; empty texts and
    // empty lines clear.  A bad text records execution error 309, 310 or 326
    // with the text and leaves every slot as it was.  Setting a colour
    // removes the slot's pattern and the other way round; pixels and
    // pixmaps are taken and given back at once while the object is open.
    bool setColorFromText(uint16_t slot, CXTextSpan text);
    bool setColorsFromText(CXTextSpan text);
    bool setPatternFromText(uint16_t slot, CXTextSpan text);
    bool setPatternsFromText(CXTextSpan text);
    // The slot's effective colour (true) or pattern (false: its pixmap and
    // tile origin) for drawing into dc, inherited along the owners up to the
    // device's defaults.
    bool getColorOrPattern(uint16_t slot, bool reversed, bool lookDefaults, CXDC &dc, CXColor &colour,
                           CXPixmap &pattern, int16_t &originX, int16_t &originY);
    // Puts the slot's effective colour or pattern into dc; hilited swaps
    // background with hilite and top with bottom.
    void setDrawingColor(CXDC &dc, uint16_t slot, bool hilited, bool lookDefaults);
    // The shared frame drawings: the shadow (slot 6) at offset, count nested
    // border outlines (slot 3), and the focus outlines (slot 7, Motif only).
    void drawShadow(CXDC &dc, const CXRect &area, int16_t offset);
    void drawBorder(CXDC &dc, const CXRect &area, uint16_t count);
    void drawFocusBorder(CXDC &dc, const CXRect &area, uint16_t count);
    // The bevel of width rings (at most half the height) in the top and
    // bottom colours: styles 0 and 1 raised, 2 and 3 sunken; the
    // Presentation Manager look and other styles draw nothing.
    void draw3dBorder(CXDC &dc, const CXRect &area, uint16_t style, uint16_t width);
    // Moves the rectangle, size kept, beside, aligned with or centred on
    // reference: horizontal modes 1-5, vertical 6-10; other modes keep that
    // coordinate.
    void positionRelativeTo(const CXRect &reference, uint16_t horizontal, uint16_t vertical);

    // --- The stored record (after the tag byte the caller handles)

    // 0 or the failing primitive's status.
    int saveObjectRecord(CXStream *stream);
    // version is the stack file's three-character version text.  A partly
    // read record keeps what was read; counts that disagree with the mask
    // are made consistent.
    int loadObjectRecord(CXStream *stream, const char *version);
    // One tag-24 record per named custom property set, in list order.
    int saveCustomPropertySets(CXStream *stream);
    // Reads tag-24 records until another tag, which is left in the stream.
    int loadCustomPropertySets(CXStream *stream);

    // --- Small operations

    // Sets the property from the text through setProperty; the outcome is
    // not reported.  May run setProp handlers.
    void setPropertyFromText(PropertyCode code, CXTextSpan text);
    // Whether the object and every group enclosing it are visible.
    bool isVisible() const;
    // The help-tool click: sends "help", goes back to the previous tool and
    // has the stack show its cursor again.  Runs scripts.
    void sendHelp();
    // The card of the object's stack with that id; 0 is the current card.
    CXCard *getCard(uint32_t cardId);
    // An object that holds the keyboard focus and can no longer keep it
    // (hidden, disabled): the current card drops the focus, which sends
    // focusOut and so runs scripts.
    void giveUpKeyFocus();
    // The window of the object's stack (0 while it has none), and the
    // drawable image drawing uses: the stack's own, else its window, else
    // the root window.
    CXWindow getStackWindow();
    CXWindow getStackDrawable();
    // When the owner is a group, it fits itself around its children; true
    // when its rectangle changed.  May redraw.
    bool fitParentGroup(bool redraw);
    // Sends "editScript" with the long id to the current card of the
    // object's stack.  Runs scripts.
    void editScript();
    // Marks the element of the ring that refers to this object as removed.
    void removeFromScriptList(CXObjectList *list);

    // --- Accessors

    uint32_t getId() const { return id; }
    void setId(uint32_t newId) { id = newId; }
    const std::string &getName() const { return name; }
    void setName(const std::string &newName) { name = newName; }
    bool hasName() const { return !name.empty(); }
    CXObject *getOwner() const { return owner; }
    void setOwner(CXObject *newOwner) { owner = newOwner; }
    uint32_t getFlags() const { return flags; }
    bool getFlag(uint32_t mask) const { return (flags & mask) != 0; }
    void setFlag(bool on, uint32_t mask) { flags = on ? (flags | mask) : (flags & ~mask); }
    uint32_t getState() const { return state; }
    bool getStateBit(uint32_t mask) const { return (state & mask) != 0; }
    void setState(bool on, uint32_t mask) { state = on ? (state | mask) : (state & ~mask); }
    // Clears (true) or sets (false) the no-messages state bit.
    void allowMessages(bool allowed) { setState(!allowed, OS_NO_MESSAGES); }
    bool isSelected() const { return (state & OS_SELECTED) != 0; }
    void setSelected(bool on) { setState(on, OS_SELECTED); }
    const CXRect &getRect() const { return rect; }
    uint32_t getOpenCount() const { return openCount; }
    uint16_t getAltId() const { return altId; }
    void setAltId(uint16_t value) { altId = value; }
    uint16_t getFontIndex() const { return fontIndex; }
    uint16_t getTextHeight() const { return textHeight; }
    // The effective font (CXFontAttributes.cpp): that of the first object,
    // from this one up its owners (the default stack for one without an
    // owner), with a font of its own, else helvetica 14 plain.  The height
    // is the object's textHeight, else the size times 4 / 3.  The font
    // record loads through the dispatcher's font list (null without one);
    // the name points into the stack's font table.  No script runs.
    void getFontAttributes(CXTextSpan &fontName, uint16_t &height, uint16_t &size, uint16_t &style,
                           CXFont *&font);
    CXFont *getFont();
    // The ascent and descent of the effective font; a font the display did
    // not load (none is open) is measured from its size.
    void getFontMetrics(int16_t &ascent, int16_t &descent);
    // For importers that build objects directly: the stack's font table
    // index (the hasFont flag is the caller's) and the line height.
    void setFontIndex(uint16_t index) { fontIndex = index; }
    void setTextHeight(uint16_t height) { textHeight = height; }
    uint16_t getColorPatternMask() const { return colorPatternMask; }
    uint16_t getColorCount() const { return colorCount; }
    uint16_t getPatternCount() const { return patternCount; }
    const CXColor *getColors() const { return colors.data(); }
    // The name the colour of entry i was given by, empty when given as
    // numbers.
    const std::string &getColorName(uint16_t i) const;
    const uint32_t *getPatternIds() const { return patternIds.data(); }
    uint8_t getBorderWidth() const { return borderWidth; }
    void setBorderWidth(uint8_t value) { borderWidth = value; }
    int8_t getShadowOffset() const { return shadowOffset; }
    void setShadowOffset(int8_t value) { shadowOffset = value; }
    uint8_t getInk() const { return ink; }
    // Numbers outside the ink table become "srcCopy".
    void setInk(uint8_t value) { ink = value <= CX_INK_MAX ? value : CX_INK_SRC_COPY; }
    bool getCantSelect() const { return (extraFlags & OX_CANT_SELECT) != 0; }
    void setCantSelect(bool on) { extraFlags = on ? (extraFlags | OX_CANT_SELECT) : (extraFlags & ~OX_CANT_SELECT); }
    const std::string &getToolTip() const { return toolTip; }
    // A tip window showing the old tip shows the new one (none when empty).
    void setToolTip(std::string text);
    // Whether the tip window shows this object's tip: it points into the
    // text then.
    bool showsToolTip() const;
    CXVarCell *getCustomPropertySets() const { return customPropertySets; }

protected:
    // The recursion guard: true (after execution error 2, with errorObject
    // := culprit) when the machine stack below recursionBase exceeds the
    // budget.
    static bool recursionTooDeep(CXObject *culprit);
    // The same, with the common case decided inline (CXObject_run.h).
    static inline bool stackTooDeep(CXObject *culprit);
    // Runs the handler of this object's compiled script for one call.
    ExecStatus runHandler(uint16_t kind, CXTextSpan name, CXArgNode *parameters);
    // Runs that handler of this object's compiled script for one call.
    // Inline (CXObject_run.h).
    inline ExecStatus runFoundHandler(CXScriptHandler *handler, CXArgNode *parameters);
    // The path after this object's script: the stacks in use (for a
    // stack), then the parent, for a message not handled or passed.
    ExecStatus continuePath(uint16_t kind, CXTextSpan name, CXArgNode *parameters, ExecStatus status,
                            bool includeBackgrounds);
    ExecStatus runTraced(CXEvalContext &context, CXArgNode *parameters);

    // The word naming the type in names and ids: "bkgnd" for a background
    // in the long forms, "card button" style under HyperCard addressing.
    std::string typeWord(bool longForm) const;
    // Pixels for every colour, pixmaps for every pattern (first open), and
    // their release (last close).
    void allocateColorsAndPatterns();
    void releaseColorsAndPatterns();
    // closePopupMenu's work; the destructor's call does not redraw, since
    // the subclass that draws is gone by then.
    void releasePopupMenu(bool dropFocus, bool redraw);
    // The key step of a popup menu of this object that shows.
    bool popupMenuKeyDown(CXTextSpan keyText, uint32_t keysym);
    // The name property written from the context's text; "nameChanged" is
    // sent when it changes.  Runs scripts.
    int setNameFromContext(CXEvalContext &context);
    // The rows of the property table reach the fields through this.
    friend struct CXObjectProps;
    friend struct CXObjectColors;
    // A new slot entry (components 0) at its place among the set slots, and
    // its removal (the pixel or pixmap given back while open); the mask and
    // counts follow.
    uint16_t addColorSlot(uint16_t slot);
    void removeColorSlot(uint16_t slot, uint16_t index);
    uint16_t addPatternSlot(uint16_t slot);
    void removePatternSlot(uint16_t slot, uint16_t index);
    // Redraws the area while the object is open (stacks draw nothing).
    void redrawIfOpen(const CXRect &area);
    // A rectangle property's change: the new rectangle, the enclosing group
    // refitted, the old and new area redrawn.  May redraw.
    void applyRect(const CXRect &newRect);
    // The object's own font (its font-table entry), the parent's effective
    // font (the dispatcher's defaults at the top), and the one of them that
    // applies.  The parent's may run getProp handlers.
    void ownFont(std::string &fontName, uint16_t &size, uint16_t &style);
    void parentFont(std::string &fontName, uint16_t &size, uint16_t &style);
    void effectiveFont(std::string &fontName, uint16_t &size, uint16_t &style);
    // Custom properties and their sets.  Reading and writing a custom
    // property sends getProp and setProp, which run scripts.
    int getCustomProperty(CXEvalContext &context, CXTextSpan key);
    int setCustomProperty(CXEvalContext &context, CXTextSpan propertyName, CXTextSpan key);
    int getPropertyByName(uint32_t cardId, CXEvalContext &context, CXTextSpan key);
    int setPropertyByName(uint32_t cardId, CXEvalContext &context, CXTextSpan propertyName, CXTextSpan key);
    int getCustomKeys(CXEvalContext &context, CXTextSpan setName);
    int setCustomKeys(CXEvalContext &context, CXTextSpan setName);
    int getCustomArray(CXEvalContext &context, CXTextSpan setName);
    int setCustomArray(CXEvalContext &context, CXTextSpan setName);
    int getCurrentSetName(CXEvalContext &context);
    int setCurrentSet(CXEvalContext &context);
    int getSetNames(CXEvalContext &context);
    int setSetNames(CXEvalContext &context);
    // Sets the properties the array's keys name, in the type's fixed order,
    // skipping keys that cannot be set from an array.  Runs scripts.
    int setPropertiesFromArray(CXEvalContext &context);
    // The named set (any case; the empty name is the default set), or null;
    // and the same, made when missing (after the first set).
    CXVarCell *findPropertySet(CXTextSpan setName) const;
    CXVarCell *makePropertySet(CXTextSpan setName);
    // Sends getProp (kind 3) or setProp (kind 4) for a custom property
    // unless one runs for this object or messages are locked; ES_NOT_HANDLED
    // when nothing was sent.  Runs scripts.
    ExecStatus sendPropertyMessage(uint16_t kind, CXTextSpan propertyName, CXTextSpan key, CXEvalContext *value);
    // Parts of loadObjectRecord: the font reference (by index, or by name
    // in old files), and the colour and pattern entries with the extras
    // word, after which mask and counts agree.
    StreamStatus loadFontReference(CXStream *stream, const char *version);
    StreamStatus loadColorsAndPatterns(CXStream *stream, uint16_t &extras);
    void makeSlotsConsistent();
    // Drops the custom property sets.
    void freeCustomPropertySets();
    // The default (empty-named) set, created first in the chain when absent.
    CXVarCell *defaultPropertySet();

    uint32_t id = 0;
    CXObject *owner = nullptr;
    // Empty when the object has no name.
    std::string name;
    uint32_t flags = 0x960; // visible, threeD, opaque, showBorder
    CXRect rect;
    // One entry per set colour slot, in slot order; colorNames parallel,
    // empty when the colour was given as numbers.
    std::vector<CXColor> colors;
    std::vector<std::string> colorNames;
    // One id per set pattern slot, in slot order; the pixmaps are filled
    // while the object is open (0 when none could be made).
    std::vector<uint32_t> patternIds;
    std::vector<CXPixmap> patternPixmaps;
    // The script text; the compiled script borrows it, so it changes only
    // together with discarding scriptCode.
    std::string script;
    CXScriptCode *scriptCode = nullptr;
    // The custom property sets, owned, chained by CXVarCell::next; the first
    // is the current set.
    CXVarCell *customPropertySets = nullptr;
    uint32_t state = 0;
    uint16_t fontIndex = 0;
    uint16_t textHeight = 0;
    // Bits 0-7: colour slots set; bits 8-15: pattern slots set.  colorCount
    // and patternCount always agree with it.
    uint16_t colorPatternMask = 0;
    uint16_t colorCount = 0;
    // Set by objects whose colour list is a whole colour table (images):
    // loading keeps every entry, not only as many as slot bits are set.
    bool keepAllColors = false;
    uint16_t patternCount = 0;
    uint16_t handlerBits = 0;
    uint16_t altId = 0;
    // Open calls not yet balanced by close.  Wider than needed so that
    // unbalanced nesting cannot wrap it.
    uint32_t openCount = 0;
    // Handlers of this object now running; scriptCode is kept while above 0.
    // Wider than a byte so deep recursion cannot wrap it.
    uint32_t runningCount = 0;
    uint8_t borderWidth = 2;
    int8_t shadowOffset = 4;
    uint8_t ink = CX_INK_SRC_COPY;
    uint8_t extraFlags = 0;
    std::string toolTip;
};

// Offers a message to each front script not marked removed, in ring order,
// each with its own handlers only; the first status other than "not handled"
// and "passed" ends the offer.  Runs scripts.
ExecStatus offerToFrontScripts(uint16_t kind, CXTextSpan message, CXArgNode *parameters);

// The object the running message was sent to (the target function).
extern CXObject *messageTarget;
// Set while a message follows the dynamic path of dynamicPathCard.
extern bool dynamicPathActive;
// The "Execution Error" stack while it is open, and the object whose
// "errorDialog" handler decides on showing it.
extern CXStack *errorDialogStack;
extern CXObject *errorDialogObject;
