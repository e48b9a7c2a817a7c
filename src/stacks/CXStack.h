// A stack: the object behind every stack window.  It owns its cards, its
// top-level controls, its audio and video clips and (for a main stack) its
// substacks; it hands out the object ids of everything in it, keeps the
// tables its record stores (fonts, stackFiles, size limits, password), reads
// and writes its record in stack files and finds objects, clips and stacks
// in itself and in its family.
#pragma once

#include "CXObject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CXArgNode;
class CXButton;
class CXCard;
class CXControl;
class CXDC;
class CXFont;
class CXGroup;
class CXEvalContext;
class CXExpression;
struct CXExternalState;
struct CXStream;

// Flag-word bits of a stack.
constexpr uint32_t SF_STYLE_MASK = 0x00000007;      // 0 toplevel, 1 modeless, 2 palette, 3 modal
constexpr uint32_t SF_VISIBLE = 0x00000800;
constexpr uint32_t SF_CANT_DELETE = 0x00004000;
constexpr uint32_t SF_ALWAYS_BUFFER = 0x00008000;
constexpr uint32_t SF_CANT_ABORT = 0x00010000;
constexpr uint32_t SF_HAS_MENUBAR = 0x00020000;
constexpr uint32_t SF_CANT_MODIFY = 0x00040000;
constexpr uint32_t SF_DYNAMIC_PATHS = 0x00080000;
constexpr uint32_t SF_WM_PLACE = 0x00100000;
constexpr uint32_t SF_HAS_DECORATIONS = 0x00200000;
constexpr uint32_t SF_HC_ADDRESSING = 0x00400000;
constexpr uint32_t SF_HC_STACK = 0x00800000;
constexpr uint32_t SF_RESIZABLE = 0x01000000;       // the size limits are stored
constexpr uint32_t SF_HAS_LABEL = 0x02000000;
constexpr uint32_t SF_START_UP_ICONIC = 0x04000000;
constexpr uint32_t SF_FORMAT_FOR_PRINTING = 0x08000000;
constexpr uint32_t SF_DESTROY_WINDOW = 0x10000000;
constexpr uint32_t SF_DESTROY_STACK = 0x20000000;   // a closed stack is deleted
constexpr uint32_t SF_SAVE_COMPRESSED = 0x40000000;
constexpr uint32_t SF_HAS_STACK_FILES = 0x80000000;
// Bits files older than 2.3 used for something else; they are cleared.
constexpr uint32_t SF_OLD_FILE_BITS = 0x08000160;

// State-word bits of a stack (never saved).
constexpr uint32_t SS_REDRAW_PENDING = 0x00000008;
constexpr uint32_t SS_KEY_FOCUS = 0x00000010;
constexpr uint32_t SS_POSITION_CHANGED = 0x00002000;
constexpr uint32_t SS_OPENING = 0x00004000;
constexpr uint32_t SS_PRE_OPENING = 0x00008000;
constexpr uint32_t SS_SUSPENDED = 0x00010000;
constexpr uint32_t SS_MARKED_ONLY = 0x00020000;
constexpr uint32_t SS_ICONIC = 0x00040000;
constexpr uint32_t SS_PENDING_RECT = 0x00080000;
constexpr uint32_t SS_UNLOCKED = 0x00100000;        // no password, or the passkey matched
constexpr uint32_t SS_FOREIGN_WINDOW = 0x00200000;
constexpr uint32_t SS_BUSY = 0x00400000;
constexpr uint32_t SS_REDRAW_ALL = 0x00800000;
constexpr uint32_t SS_DELETING = 0x01000000;
constexpr uint32_t SS_TITLE_CHANGED = 0x04000000;
constexpr uint32_t SS_EDIT_MENUS = 0x08000000;
constexpr uint32_t SS_MAC_CHARSET = 0x10000000;
constexpr uint32_t SS_EFFECTS_RUNNING = 0x20000000;

// The stack whose window has the keyboard focus, or null.
extern CXStack *focusedStack;
// How many editable texts hold the pointer of the mouse stack; the browse
// tool shows the I-beam while it is not 0.
extern uint32_t ibeamCount;

// A visual effect waiting for the next change of what a card shows (going
// to another card, showing or hiding with an effect, unlocking the screen),
// which plays the queued effects in order and empties the queue.  Codes are
// those of the visual-effect keyword table.
struct CXQueuedEffect {
    uint16_t effect = 0;
    uint16_t direction = 0;
    uint16_t speed = 31;
    uint16_t destination = 37;
    std::string sound;
};
extern std::vector<CXQueuedEffect> queuedEffects;

// Find modes of the find command.
enum FindMode : uint16_t { FIND_NORMAL = 1, FIND_WHOLE = 2, FIND_WORDS = 3, FIND_CHARS = 4, FIND_STRING = 5 };

// Record tags of a stack file that the stack reader and writer deal with.
constexpr uint8_t STACK_TAG = 3;
constexpr uint8_t STACK_PROTECTED_TAG = 22;

// One entry of a stack's font table.  The loaded font belongs to the
// dispatcher's font cache; the entry only points at it.
struct CXFontEntry {
    CXFont *font = nullptr;
    std::string name;
    uint16_t size = 0;
    uint16_t style = 0;
};

// One entry of the stackFiles table: where a stack of that name is found.
struct CXStackFileEntry {
    std::string stackName;
    std::string filePath;
};

class CXStack : public CXObject {
public:
    // A new, empty stack: id counter 1001, at 100,100 sized 256 by 256,
    // visible, resizable and unlocked.
    CXStack();
    // The stack copy (cards, controls and clips keep their ids); see the
    // .cpp for what is and is not carried over.  A stack without a name is
    // named "Stack" and the current time.
    CXStack(const CXStack &other);
    // Closes the stack, tells its menu users to forget it, deletes its
    // substacks, controls, clips and cards and leaves the dispatcher's
    // tables and the default-stack globals.
    ~CXStack() override;

    ChunkType getType() const override { return CT_STACK; }
    const char *getTypeName() const override { return "stack"; }
    CXStack *getStack() override { return this; }
    // The stack's own properties (CXStack_props.cpp); the others are the
    // object's.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;

    // --- Records (0 for success, otherwise the failing stream status)

    // Reads the stack record that follows its tag byte (3 or 22) and the
    // objects it holds; stops before the next stack record or the end.  A
    // partly read stack is left for the caller to delete.
    int load(CXStream *stream, const char *version, uint8_t tag);
    // Reads the substacks that follow the main stack.
    int loadSubstacks(CXStream *stream, const char *version);
    // Writes the whole record with its tag, its objects and its substacks.
    int save(CXStream *stream);

    // --- Ids

    // The next object id of the stack (the counter goes up by one; 0,
    // which means "no id", is skipped when the counter wraps).
    uint32_t newId() {
        if (++id == 0) ++id;
        return id;
    }
    // The id property: the counter only goes up; false for a lower value.
    bool setIdCounter(uint32_t value);

    // --- Lists the stack owns

    // The top-level controls ring (groups and card controls), or null.
    CXObject *getControls() const { return controls; }
    void appendControl(CXObject *control);
    void removeControl(CXObject *control);
    CXObject *getAudioClips() const { return audioClips; }
    CXObject *getVideoClips() const { return videoClips; }
    // The clip gets a new id and the stack as owner.
    void addAudioClip(CXObject *clip);
    void removeAudioClip(CXObject *clip);
    void addVideoClip(CXObject *clip);
    void removeVideoClip(CXObject *clip);

    // The card shown, or null for a stack without cards.
    CXCard *getCurrentCard() const { return currentCard; }
    CXCard *getCards() const { return cards; }
    // The stack takes the card over: it becomes the card's owner, and the
    // card joins the cards after the current one and the stack goes to it
    // (with the close and open messages of a card change when the stack is
    // open; runs scripts).  The first card of an empty stack just becomes
    // current.
    void addCard(CXCard *card);
    // Unlinks the card (not deleted); when it was current the next card
    // becomes current, and a stack that would be left without cards gets a
    // new card copied from the template card.
    void removeCard(CXCard *card);
    // Moves the card to that 1-based position (1 or less: first; past the
    // end: last).
    void moveCard(CXCard *card, int32_t number);
    // The card's 1-based position, 0 when it is not in this stack.
    uint32_t cardNumber(const CXCard *card) const;
    // Counts every change that can take a card out of the ring (removal,
    // sorting, the background-editing swap): while it stays the same, a card
    // that was in the ring still is, and the caller need not search for it.
    uint32_t getCardRemovals() const { return cardRemovals; }

    // The first substack (the head of the ring), or null.
    CXStack *getSubstacks() const { return substacks; }
    // The stack takes the substack over and becomes its owner.
    void addSubstack(CXStack *stack);
    // Unlinks a substack (not deleted).
    void removeSubstack(CXStack *stack);
    // The substacks property, lines of names: a substack of exactly that
    // name is kept, another name takes a copy of the stack the dispatcher
    // finds by it; each gets "mainStackChanged" (which runs scripts), and
    // substacks not named are deleted.  When a name finds nothing the other
    // lines are still done, then execution error 515 is recorded with the
    // last such name and the answer is false.
    bool setSubstacks(CXTextSpan names);
    // The main stack of a substack; a main stack answers itself.
    CXStack *getMainStack();

    // --- Lookups in the stack (none when nothing answers)

    CXCard *getCardById(uint32_t cardId) const;
    // The first card with that id (name) that passes the marked-only and
    // background filters; a card that has the id (name) but fails them is
    // never the answer.
    CXCard *findCardById(uint32_t cardId) const;
    CXCard *findCardByName(CXTextSpan cardName) const;
    // The n-th (1-based) card passing the filters; none for 0 or past them.
    CXCard *findCardByNumber(uint32_t number) const;
    // A control of that type (CT_LAYER: any control) in the controls ring,
    // each control answering for itself and its children.
    CXObject *getControlById(ChunkType type, uint32_t objectId) const;
    CXObject *getControlByName(ChunkType type, CXTextSpan objectName) const;
    // Clips: type CT_AUDIO_CLIP or CT_VIDEO_CLIP.  By name the bare name or
    // the type word and the quoted name; by number the n-th clip of the
    // ring, none for 0, an empty ring or a number past the count.
    CXObject *getClipById(ChunkType type, uint32_t clipId) const;
    CXObject *getClipByName(ChunkType type, CXTextSpan clipName) const;
    CXObject *getClipByNumber(ChunkType type, uint32_t number) const;
    // A clip by ordinal (counted from the first clip of the ring; last,
    // middle and any over all clips), by id (26) or by name or number (27;
    // 0 finds none).  Ordinals and numbers past the count wrap round the
    // ring.  Null when none, or for a type that is no clip type.
    CXObject *findClip(ChunkType kind, CXTextSpan text, ChunkType type) const;

    // --- Lookups in the family (the main stack, then its substacks in
    // ring order) and everywhere (this stack, its family, then every stack
    // the dispatcher knows).  Controls by their ChunkType, clips by 39 and
    // 40; an id of 0 finds nothing.
    CXObject *findObjectByIdInFamily(ChunkType type, uint32_t objectId);
    CXObject *findObjectByNameInFamily(ChunkType type, CXTextSpan objectName);
    CXObject *findObjectById(ChunkType type, uint32_t objectId);
    CXObject *findObjectByName(ChunkType type, CXTextSpan objectName);
    // This stack when the name is its short name or its file name (any
    // case); a number n this stack's n-th substack (none for 0 or past the
    // count); another name the main stack's substack of that name.
    CXStack *findSubstack(CXTextSpan name);
    // findSubstack, else the dispatcher's lookup by name (which may read
    // stack files).
    CXStack *findStackByName(CXTextSpan name);
    // This stack when the altId is its own, else a substack of the main
    // stack with it, else the dispatcher's lookup; 0 finds nothing.
    CXStack *findStackById(uint32_t stackAltId);
    CXStack *findSubstackById(uint32_t stackAltId);
    // The stack of that name found through the stackFiles table, reading
    // its file; none when there is no entry or the file cannot be read.
    CXStack *loadFromStackFiles(CXTextSpan name);
    using CXObject::hasName;
    bool hasName(CXTextSpan text) const;
    // Whether the card of that id (the current card when none has it)
    // shows the object.
    bool cardHasObject(uint32_t cardId, uint32_t objectId) const;
    bool hasId(uint32_t stackAltId) const { return stackAltId != 0 && altId == stackAltId; }

    // --- Tables

    // The stackFiles text: each entry as name, comma, path and a line feed.
    std::string getStackFilesText() const;
    // Replaces the table from lines of "name,path" (lines without a comma
    // are skipped); flag bit 31 is set exactly when entries remain.
    void setStackFiles(CXTextSpan text);
    // The path of the stack of that name (any case), or null.
    const std::string *findStackFile(CXTextSpan stackName) const;
    const std::vector<CXStackFileEntry> &getStackFiles() const { return stackFiles; }

    // The index of the font entry with that name (any case), size and
    // style, appended when missing.
    uint16_t findOrAddFont(CXTextSpan fontName, uint16_t size, uint16_t style);
    // The loaded font of an entry (loaded on first use through the
    // dispatcher's font cache); an index past the table gives helvetica 14
    // plain.  Null without a font cache.
    CXFont *getFont(uint16_t index);
    // Name, size, style and loaded font of an entry; past the table
    // helvetica 14 plain.
    void getFontInfo(uint16_t index, CXTextSpan &fontName, uint16_t &size, uint16_t &style, CXFont *&font);
    const std::vector<CXFontEntry> &getFonts() const { return fonts; }

    // Dissolves a top-level group of the current card: its children take
    // its place in the controls ring and on the card, a child whose id
    // another control of its type has gets a new id (reported on standard
    // error), and the empty group is queued for deletion by the main loop.
    // False, with nothing changed, when the card does not show the group.
    bool ungroup(CXObject *group);

    // --- Password

    // Sets (non-empty text) or clears the password: the salt becomes the
    // engine's salt text and the digest that of the password under it.
    // Refused (false) while the stack is locked.
    bool setPassword(CXTextSpan password);
    bool hasPassword() const { return !digest.empty(); }
    const std::string &getPasswordDigest() const { return digest; }
    const std::string &getSalt() const { return salt; }
    bool isUnlocked() const { return getStateBit(SS_UNLOCKED); }
    // Whether objects and text of the stack may not be changed (no caret,
    // no paste): the cantModify flag.
    bool getCantModify() const { return getFlag(SF_CANT_MODIFY); }
    // Unlocks the stack when the passkey's digest under its salt matches.
    bool unlock(CXTextSpan passkey);

    // --- Stored properties

    const std::string &getLabel() const { return label; }
    void setLabel(const std::string &text);
    const std::string &getExternalsText() const { return externalsText; }
    void setExternalsText(std::string text) { externalsText = std::move(text); }
    const std::string &getMenubar() const { return menubar; }
    void setMenubar(const std::string &text);
    uint32_t getIcon() const { return icon; }
    void setIcon(uint32_t imageId) { icon = imageId; }
    uint16_t getDecorations() const { return decorations; }
    void setDecorations(uint16_t bits);
    uint16_t getMinWidth() const { return minWidth; }
    uint16_t getMinHeight() const { return minHeight; }
    uint16_t getMaxWidth() const { return maxWidth; }
    uint16_t getMaxHeight() const { return maxHeight; }
    void setSizeLimits(uint16_t minW, uint16_t minH, uint16_t maxW, uint16_t maxH);
    uint32_t getBackgroundFilter() const { return backgroundFilter; }
    void setBackgroundFilter(uint32_t groupId) { backgroundFilter = groupId; }
    bool isMarkedOnly() const { return getStateBit(SS_MARKED_ONLY); }
    void setMarkedOnly(bool on) { setState(on, SS_MARKED_ONLY); }

    // --- Copies and removal

    // A copy of the stack added to the main stacks (owned by the first
    // main stack), placed over the default stack 32 pixels right and down;
    // "newStack" is sent to it (which runs scripts).
    CXStack *cloneStack();
    // Takes the stack out of the main stacks or its main stack's
    // substacks, closed; "deleteStack" goes to its current card (which
    // runs scripts) and the default stacks move off it.  Refused (false)
    // for a stack without owner, one whose handler runs, and the first main
    // stack.  The caller deletes the stack.
    bool remove() override;

    // --- Files and geometry

    // The path of the stack file, with backslashes turned into slashes.
    void setFileName(const char *path);
    // Sends "saveStackRequest" to the current card and, unless a handler
    // takes it, writes the main stack through the dispatcher's stack file
    // writer (to path, or to its file name when path is empty).  0 when
    // saved or taken by a handler, 2 with the reason in the result.  Runs
    // scripts.
    int saveToFile(CXTextSpan path);
    // Stops editing a background; every control of the stack and of its
    // substacks drops the per-card data of cards that no longer exist.
    void purgeCardData();
    const std::string &getFileName() const { return fileName; }
    // Takes an X geometry text (the -g option) into the rectangle, against
    // the screen's size; a text that parses marks the position as given by
    // the user.  False (the rectangle unchanged) when it does not parse;
    // the text is kept either way.
    bool setGeometry(const char *geometry);
    const std::string &getGeometry() const { return geometryText; }
    // The point given in this stack's window in other's window.
    CXPoint mapPointTo(const CXStack *other, CXPoint point) const;

    // --- Opening and closing (minimal forms of the window code)

    // Opens the stack as a toplevel stack over its own rectangle
    // (openInMode with mode 1).  Runs scripts.
    void open() override;
    // Closes the stack with its messages (closeWithMessages).  Runs scripts.
    void close() override;
    // Opens (or re-opens) the stack in the window mode (13: the one it has,
    // 1 when closed) over the rectangle, in screen coordinates, that
    // dialogs centre on and menus drop from; a stack of another style than
    // toplevel takes its style's mode.  Open in the same mode: it only comes
    // to the front; in another: it closes first.  Dialogs and menus open
    // with fresh locks.  A modal stack with a window keeps the caller here
    // until it closes, dispatching events and timers.  False when an open
    // message failed while its card was current (the window then shows).
    // Runs scripts.
    bool openInMode(const CXRect &rect, int32_t mode);
    // The stack takes over the window of owner (open): the owner's card
    // hears "closeCard", "closeBackground" and "closeStack" (false, nothing
    // taken, when one fails or the owner has no window left); this stack's
    // own window goes, and the owner's window, icon window, cursor, title,
    // geometry, size limits, style, decorations and window state become
    // this stack's, whose externals start on it.  The owner keeps no
    // window; the caller opens this stack and closes the owner.  Runs
    // scripts.
    bool takeWindow(CXStack *owner);
    // Adopts a window of another program (its geometry becomes the
    // stack's); it is never hidden or destroyed by the stack.  False when
    // its geometry cannot be read.
    bool useWindow(CXWindow foreign);
    // After a change of style, decorations or resizability of an open
    // stack: its window, icon window and back buffer go (and with them its
    // externals' registrations), a non-toplevel style gives the mode, and
    // a new window is made, described, placed, titled and shown.  Nothing
    // for a closed stack or a window of another program.
    void recreateWindow();
    // Draws the current card's area of the window (with any area still
    // pending) and shows it; under a locked screen or while the stack opens
    // the area only joins the pending area.
    void updateRect(const CXRect &area);
    // A stack has no drawing of its own: its window redraws the whole card
    // (the stack's colours and patterns are the card's defaults).
    void redrawRect(const CXRect &area, bool now) override;
    // Draws the control's area of the card and shows it.
    void updateControl(CXControl *control);
    // The pending area: kept while drawing is deferred and drawn by the
    // next update.  getPendingRect answers the whole card after a new
    // rectangle, nothing for a closed or iconified stack.
    void addPendingRect(const CXRect &area);
    bool getPendingRect(CXRect &area);
    void clearPendingRect();
    // 0 closed, 1 toplevel ... 4 palette, 5 modal, 12 iconic.  The window
    // code sets the mode it shows the stack in.
    static constexpr uint16_t modeModal = 5;
    static constexpr uint16_t modeIconic = 12;
    uint16_t getMode() const { return mode; }
    void setMode(uint16_t newMode) { mode = newMode; }

    // Opening as toplevel (CXStack_open.cpp): a closed stack becomes the
    // default and saved default stack, and its current card (the first
    // when none) opens, hearing "preOpenStack", "preOpenBackground",
    // "preOpenCard", "openStack", "openBackground" and "openCard", with or
    // without a window.  False when one of them failed while its card was
    // current.  Runs scripts.
    bool openWithMessages();
    // Headless closing: "closeCard", "closeBackground" and "closeStack" to
    // the current card, which closes; the stack leaves the open stacks.
    void closeWithMessages();

    // A stack with substacks keeps its colours while it is closed, for the
    // substacks that take theirs from it: they are allocated here once (the
    // object open step, its count taken back) and opening and closing the
    // stack then only count.
    void allocateColorsForSubstacks();

    // --- The stack window.  The X11 half (createWindow, setWindowHints,
    // updateWindowGeometry, showWindow) is in the platform folder; each does
    // nothing without an open X display or before the stack has a window.

    // Creates the stack's top-level window at its rectangle (a zero width
    // becomes 128, a zero height 64) unless it has one.
    void createWindow();
    // Tells the window manager the size limits, transient parent, input and
    // initial state, class, protocols and decorations of the window.
    void setWindowHints();
    // Moves and resizes the window to the stack's rectangle.
    void updateWindowGeometry();
    // A new rectangle: a move marks the position as given; pulldown and
    // option menus keep their place and take the height as their limits;
    // the current card takes the size; the window follows at once, or
    // under a locked screen at the next redraw (geometryChangedWhileLocked).
    void setRect(const CXRect &newRect) override;
    bool geometryChangedWhileLocked() const { return getStateBit(SS_REDRAW_ALL); }
    // What drawing into the stack's window goes to: its back buffer, else
    // the window, else the root window.
    CXWindow getDrawable();
    // Maps and raises the window, waiting a bounded time for it to show.
    void showWindow();
    // Gives the window the title of the stack's label, or of its name with
    // the mode's marks; only when it changed.  Deferred under a locked
    // screen or while the stack opens.
    void updateTitle();
    // The title updateTitle gives (empty for a closed or nameless stack).
    std::string makeTitle() const;
    // The window's place (a menu kept on the screen, beside over), title
    // and showing after the pre-open messages.
    void placeWindow(const CXRect &over);
    // The window manager iconified the window, or showed it again: the
    // stack is counted as iconified (or no longer) and hears
    // "iconifyStack" ("uniconifyStack").  Each acts only when the iconified
    // state really changes, since managers report the normal state at every
    // first map.  Runs scripts.
    void iconify();
    void uniconify();
    // A closing stack stops counting as iconified.
    void forgetIconified();
    // The iconic property: an open stack's window is iconified (or shown
    // again) and counted at once; the manager's later WM_STATE is then no
    // change.  A closed stack has no window and nothing changes.
    void setIconic(bool on);
    // Withdraws the stack's own window (and destroys it with destroyWindow).
    void hideWindow();
    // The mode the window was made and described for (0: none yet).
    uint16_t getWindowMode() const { return windowMode; }

    // The text of a script file becomes the stack's script and is compiled
    // at once.  True when it compiled and has at least one message handler;
    // otherwise the parse errors are logged (or the compiled script has no
    // message handlers).
    bool loadScriptFile(std::string text);

    uint32_t getAltId() const { return altId; }
    void setAltId(uint32_t newAltId) { altId = newAltId; }

    // The stack window and the window showing its icon; 0 for none.  The
    // window code of the full stack sets them.
    CXWindow getWindow() const { return window; }
    void setWindow(CXWindow newWindow) { window = newWindow; }
    CXWindow getIconWindow() const { return iconWindow; }
    void setIconWindow(CXWindow newWindow) { iconWindow = newWindow; }
    // This stack or the first substack whose window (icon window) it is; a
    // window of 0 is nobody's.
    CXStack *findByWindow(CXWindow w);
    CXStack *findByIconWindow(CXWindow w);

    // Queues a closed main stack that is to be deleted (destroyStack set,
    // not the first main stack, no substack open) for the main loop to
    // delete; a substack asks its main stack.
    void checkDestroy();

    // Takes the keyboard focus into the current card for the control: a
    // text selection in another stack that does not hold the focus goes, a
    // shown window not yet focused (nor opening, iconified or busy) takes
    // the X input focus, and the card gives the control the focus.  With
    // no control the card's focus stays where it is.  May run scripts
    // (focus messages).
    void setKeyFocus(CXControl *control);
    // The window took the keyboard focus: the stack comes to the front,
    // a suspended one hears "resumeStack", and the card takes the focus in
    // the browse tool.  Dropping it: "suspendStack", and the card drops it.
    // Both run scripts.
    void takeKeyFocus() override;
    void dropKeyFocus() override;
    // Keys and the pointer from the window go to the current card while
    // the stack is open (false when closed).  A key the card leaves: the
    // arrows move between cards (Left, Right) and through the recent cards
    // (Up, Down) with navigationArrows, Return and Enter activate the
    // default button, the editing keys (BackSpace, Delete, Insert, the OSF
    // keys, Control-C, V, X and Z outside the Motif look) copy, cut, paste,
    // delete or undo the selected objects, and a button whose mnemonic it
    // is acts.  After a release the card sees the pointer's
    // place again.  All run handlers.
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    bool onKeyUp(CXTextSpan keyText, uint32_t keysym) override;
    bool onMouseMove(int16_t x, int16_t y) override;
    void giveMouseFocus(CXObject *child) override;
    void onMouseLeave() override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // The pointer came into the window: the cursor is reset and
    // "mouseEnter" goes to the current card, which runs scripts.
    void pointerEntered();

    // --- The window's cursor

    // The tool that counts in this stack: the chosen tool in an editable
    // toplevel stack, elsewhere browse (the help tool stays help).
    uint32_t getEffectiveTool() const;
    // The cursor number of the tool in effect (the I-beam over editable
    // text with the browse tool).
    uint32_t getToolCursor() const;
    // Shows cursor number n in the window, unless the busy cursor or the
    // cursor property overrides it; an unchanged cursor is sent again only
    // when forced.
    void setCursor(uint32_t n, bool force);
    // Shows the tool's cursor (setCursor with getToolCursor).
    void resetCursor(bool force);
    // Hides the pointer while the user types.
    void hideCursor();
    // The pointer entered or left editable text.
    void pushIbeamCursor();
    void popIbeamCursor();
    // Installs the cursor resets that the tool change and the locks ask
    // of the stacks.
    static void installCursorHooks();

    // Plays the queued effects over the area of the card and empties the
    // queue; the area then shows the card as it is now.  False when the
    // abort key stopped it.  Without a window to draw in the final picture
    // shows at once.  Waits (timers run, input is held back); may play a
    // sound, which sends "playStopped".
    bool runEffects(const CXRect &area);
    // The vertical scroll offset of the window over the card.
    int32_t getScroll() const;
    // Gives the window a back buffer holding the current card, unless it
    // has one: the start picture of an effect, the picture a drag shows
    // between its steps.  Draws into the buffer only.
    void createBackBuffer();
    // Takes the window's geometry after the window manager placed it: a new
    // size or position becomes the stack's, with "resizeStack" (width,
    // height) or "moveStack" (x, y).  Runs scripts.
    void syncWindowGeometry();
    // Shows the area of the current card in the stack's window: from the
    // back buffer when it holds the card, else drawn afresh (an exposure).
    void copyToWindow(const CXRect &area);
    // Fills the icon window (the window of an iconified stack that has
    // none) with the
    // stack's background and draws the icon image (by the icon id, in the
    // stack's family) centred on it.  Draws.
    void drawIcon();

    // --- Externals: helper programs talking over X properties of the
    // stack window (platform half, CXExternal.cpp).

    // Starts the programs of the externals text (one path a line, empty
    // lines skipped) with the window and the display; not without a
    // display, a window or in secure mode.
    void startExternals();
    // Serves a property change on the window (the stack's or the one given
    // with -w): a request of an external (answered at once; it may run
    // scripts), a registration, or the answer to a call.
    void handleExternalProperty(CXWindow window, uint32_t atom);
    // Calls the externals registered under the name (any case) for the kind
    // (1 command, 2 function) with the arguments' values, waiting for each
    // answer while the display serves other requests (scripts may run).
    // ES_NOT_HANDLED when none is registered; ES_ERROR when the call fails,
    // an external fails it or none of the stack's externals is left to
    // answer; ES_PASS when the last one passed.  The answer's text becomes
    // the result, and for a function the value of the calling context.
    ExecStatus callExternal(uint16_t kind, CXTextSpan name, CXArgNode *arguments, bool isFunction);
    // A message still unhandled at the stack: after waiting (10 seconds at
    // most) for started externals to register, the externals are called.
    // A closed stack with externals first makes its window, which starts
    // them (for any message but startUp, and not while it is deleted).
    ExecStatus offerToExternals(uint16_t kind, CXTextSpan name, CXArgNode *arguments);
    // Forgets the registrations and the counts.
    void freeExternals();

    // --- Mnemonics and menu users

    // Menu mnemonics of the stack's buttons, keys lower-cased.
    void addMnemonic(CXButton *button, char key);
    void removeMnemonic(CXButton *button);
    CXButton *findMnemonic(char key) const;
    // Buttons that use this stack as their menu; told to forget it when the
    // stack is deleted.
    void addMenuUser(CXButton *button);
    void removeMenuUser(CXButton *button);
    const std::vector<CXButton *> &getMenuUsers() const { return menuUsers; }

    // --- Stacks shown as menus (CXStack_menu.cpp)

    // A transient menu stack of one card, width by height, owned by the
    // button (or item) that shows it and registered with the dispatcher so
    // that its window's events find it.  Neither the stack nor its card
    // sends messages.  The caller deletes it.
    static CXStack *makeMenuStack(CXObject *owner, uint16_t width, uint16_t height);
    // The control joins the card of a menu stack made so, after the others.
    void addMenuItem(CXControl *item);

    // Whether the point (in this stack's window) lies on its current card.
    bool pointInCard(CXPoint point) const;
    // A release over the menu: the control under the pointer, else the one
    // with the keyboard focus, is the pick, answered as its label and its
    // number among the card's buttons (tabbed buttons left out); then the
    // card takes the release.  False when there is no pick.  Runs scripts.
    bool menuMouseRelease(uint16_t button, std::string &label, uint16_t &number);
    // The same by key, for the control with the keyboard focus.
    bool menuKeyDown(std::string &label, uint16_t &number);
    // The control under the pointer when it is a cascade button, and the
    // stack it shows as its submenu (null when none).
    CXButton *menuCascadeButton(CXStack *&submenu);
    // The vertical centre of the card's button of that number, else
    // fallback: an option menu opens with that item over its button.
    int32_t menuItemOffset(uint16_t item, int32_t fallback);
    // The button of the current card whose accelerator key is the key (any
    // case), null when none.
    CXButton *getAcceleratorItem(uint16_t key) const;
    // A menu item chosen by key or accelerator: a button activates.  Runs
    // scripts.
    static void activateMenuItem(CXObject *item, char key);

    // --- Menus taller than the screen (CXStack_menuscroll.cpp)

    // Menu scroll states: none, scrolling up or down by the item, or fast.
    enum MenuScrollState : uint8_t { MENU_SCROLL_NONE = 0, MENU_SCROLL_UP = 3, MENU_SCROLL_DOWN = 4,
                                     MENU_SCROLL_FAST_UP = 5, MENU_SCROLL_FAST_DOWN = 6 };
    // The height of the strips at the top and bottom of a cut menu that
    // show its scroll arrows.
    static constexpr int32_t menuArrowStrip = 16;
    // Keeps a stack opened as a menu (pulldown, popup and cascade; an
    // option menu in the Windows 95 look, or one whose current item would
    // put its top off the screen or that is taller than the screen less
    // its margins) on a
    // screen of that size: its full height remembered, its top at least 8,
    // its bottom at most 8 above the screen's bottom edge (a pulldown cut
    // there, a taller menu placed at 8 with the screen's height less 16, a
    // shorter one moved up); the items scroll by as much as the top moved
    // down, and a cascade pushed sideways opens to the left of over (the
    // rectangle it was opened beside) instead.  False, with nothing done,
    // for the other modes: the display's bound then keeps them on the
    // screen.
    bool fitMenuToScreen(const CXRect &over, uint16_t screenWidth, uint16_t screenHeight);
    // Whether the stack shows as a menu cut shorter than its items need.
    bool isMenuCut() const { return mode != 0 && fullMenuHeight > rect.height; }
    int32_t getMenuScroll() const { return menuScrollOffset; }
    uint16_t getFullMenuHeight() const { return fullMenuHeight; }
    uint8_t getMenuScrollState() const { return menuScrollState; }
    // Scrolls a cut menu by n pixels (positive: towards its end), kept
    // within its top and its end: every control of the card moves, the
    // window's picture shifts and the uncovered part is drawn.  Answers
    // how far it scrolled.
    int32_t scrollMenu(int32_t n);
    // Scrolls a cut menu just enough that its focused item lies between
    // the arrow strips.
    void scrollMenuToFocus();
    // Paints the arrow strips of a cut menu on the device: at the top when
    // it is scrolled, at the bottom when more of it lies below.
    void drawMenuScrollArrows(CXDC &dc);
    // A focus walk of the card (browse tool, not in a cantModify stack),
    // which scrolls a cut menu to the newly focused item.  Runs scripts.
    bool focusNext() override;
    bool focusPrevious() override;
    // "internal" steps a scrolling menu; other timers as the object's,
    // and none outside the browse tool.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;

private:
    friend struct CXStackProps;
    bool stackKeyDown(CXTextSpan keyText, uint32_t keysym);
    // The steps of openInMode.
    uint16_t modeFor(int32_t requested) const;
    void reopen();
    void placeForMode(const CXRect &over);
    bool sendOpeningMessages(const CXRect &over);
    // Menu scrolling: the zone of a cut menu the point lies in (a scroll
    // state), the controls moved by the scroll (clamped; answers the
    // change), the window's picture shifted by it, and the scroll given
    // back when the menu closes or takes a new rectangle.
    uint8_t menuScrollZone(CXPoint point) const;
    int32_t moveMenuItems(int32_t n);
    void shiftMenuPicture(int32_t n);
    void resetMenuScroll(bool restoreHeight);
    void stopMenuScrolling();
    // One step of a scrolling menu by its first item's height; it goes on
    // with the timer until the pointer leaves the zone or an end shows.
    void stepMenuScroll();
    // Menu scroll members: how far the items are scrolled up, the height
    // they need (0 until the stack opens as a menu), the scroll state, and
    // where the pointer last was in the window.
    int16_t menuScrollOffset = 0;
    uint16_t fullMenuHeight = 0;
    uint8_t menuScrollState = MENU_SCROLL_NONE;
    CXPoint menuPointer{0, 0};
    void runModalLoop();
    bool hasSubstack(const CXStack *stack) const;
    bool hasOpenSubstack() const;
    bool isTopLevelControl(const CXObject *control) const;
    // The steps of load and save.
    int loadHeader(CXStream *stream, const char *version, uint8_t tag);
    int loadTables(CXStream *stream, const char *version);
    int loadObjects(CXStream *stream, const char *version);
    int saveTables(CXStream *stream);
    int saveObjects(CXStream *stream);
    // After a load: the id counter is raised above every id in the stack so
    // that new ids never collide with stored ones.
    void raiseIdCounter();
    // Whether a card passes the marked-only and background filters.
    bool cardPassesFilters(CXCard *card) const;
    // A new card copied from the template card (a plain card when there is
    // none), owned by the stack and with an id of it, not yet in the ring.
    CXCard *newCardFromTemplate();
    // The background groups of the stack, in the order of its controls.
    std::vector<CXObject *> backgroundGroups() const;

    // Destroys the stack's own window and icon window (not a window of
    // another program); the title and the externals' registrations go too.
    void destroyOwnWindow();

    CXWindow window = 0;
    CXCursor windowCursor = 0;  // the cursor last set on the window
    uint16_t windowMode = 0;    // see getWindowMode
    CXWindow iconWindow = 0;
    // The externals' registrations and calls; null until an external
    // registers or is started.
    CXExternalState *externals = nullptr;
    ExecStatus callExternalEntry(unsigned long callAtom, const std::string &value);
    CXPixmap backBuffer = 0;
    CXStack *substacks = nullptr;
    CXCard *cards = nullptr;
    CXCard *currentCard = nullptr;
    uint32_t cardRemovals = 0;
    bool coloursKept = false;
    CXObject *controls = nullptr;
    CXObject *audioClips = nullptr;
    CXObject *videoClips = nullptr;
    CXRect pendingRect;
    uint32_t backgroundFilter = 0;
    // Empty when there is none; the digest is the key of a protected stack.
    std::string salt;
    std::string digest;
    std::vector<std::pair<char, CXButton *>> mnemonics;
    std::vector<CXButton *> menuUsers;
    std::string label;
    std::string windowTitle;
    uint32_t icon = 0;
    std::vector<CXFontEntry> fonts;
    uint16_t minWidth = 32;
    uint16_t minHeight = 32;
    uint16_t maxWidth = 65535;
    uint16_t maxHeight = 65535;
    uint16_t decorations = 0;
    std::vector<CXStackFileEntry> stackFiles;
    std::string externalsText;
    std::string fileName;
    std::string menubar;
    uint32_t altId = 0;
    std::string geometryText;
    uint16_t mode = 0;

    // ===== Card navigation, find, sort and mark =====================
    // (CXStack_navigation.cpp, CXStack_find.cpp, CXStack_sort.cpp)
public:
    // Stack state-word bits the navigation reads and writes.
    static constexpr uint32_t STATE_HAS_FOCUS = 0x00000010;
    static constexpr uint32_t STATE_OPENING = 0x00004000;
    static constexpr uint32_t STATE_PRE_OPENING = 0x00008000;
    static constexpr uint32_t STATE_TITLE_STALE = 0x04000000;
    // Flag-word bit: messages follow the dynamic path of the card gone to.
    static constexpr uint32_t FLAG_DYNAMIC_PATHS = 0x00080000;

    // Counts the objects of the type up to and including upTo (all of them
    // when upTo is null or not met): substacks, cards that pass the
    // filters, the stack's backgrounds, and controls on the current card.
    void countObjects(ChunkType type, CXObject *upTo, uint32_t &count);
    // The card by ordinal (this, first to tenth, last, next, previous,
    // middle, any), by id (26) or by name or number (27), honouring the
    // marked-only and background filters; null when none.  A stack
    // without cards first gets one copied from the template card.
    CXCard *findCard(ChunkType kind, CXTextSpan text);
    // The background group by ordinal, id or name or number; null when
    // none.
    CXObject *findBackground(ChunkType kind, CXTextSpan text);
    // Makes the card current, sending closeCard, closeBackground,
    // preOpenBackground, preOpenCard, openBackground and openCard in that
    // order (background messages only to backgrounds not shared by both
    // cards).  Runs scripts: the cards and the stack may change meanwhile.
    // True unless a message failed while the old card was still current
    // (or an open message failed while the new card is current); false for
    // a card that is not one of this stack's.
    bool setCurrentCard(CXCard *card, bool addToRecent, bool setDynamicPath);


    // Moves count times to the next card: every card counts, or only the
    // marked ones while the marked-only filter is on.  An abort key stops
    // it with execution error 452.  Runs scripts.
    void showCards(uint32_t count);

    void setMarkedOnly() { setMarkedOnly(true); }
    void clearMarkedOnly() { setMarkedOnly(false); }
    void setBackgroundFilter(CXObject *group) { setBackgroundFilter(group ? group->getId() : 0u); }
    void clearBackgroundFilter() { setBackgroundFilter(0u); }

    // Background editing: the group's children become the stack's
    // controls, shown on a temporary card that stands in for the whole card
    // list.  Only in an open stack and for one of its backgrounds; an edit
    // in progress ends first.  Closes the current card (which may send
    // "focusOut" and so run scripts) and cancels its pending messages.
    // False when nothing started.
    bool startEditingBackground(CXGroup *group);
    bool isEditingBackground() const { return editedBackground != nullptr; }
    // Gives the children back to the group in the temporary card's layer
    // order, restores the cards and opens the current one; the temporary
    // cards are deleted.  Closing the temporary card may send "focusOut".
    void stopEditingBackground();
    // Ends the edits of this stack and of its substacks.
    void stopAllBackgroundEdits();

    // Sorts the cards by the key expression evaluated with each card
    // current (kind 7 text, 8 numeric, 9 international, 10 dateTime;
    // direction SORT_ASCENDING or SORT_DESCENDING).  Cards whose key fails,
    // and unmarked cards when markedOnly, sort first ascending.  Ends on the
    // first card of the new order.  False for an unknown kind or direction.
    // Runs scripts.
    bool sortCards(CXEvalContext &context, uint16_t direction, uint16_t kind, CXExpression *key,
                   bool markedOnly);
    // Splits find text into the pieces every one of which a matching card
    // must hold: words for modes 1, 3 and 4; the whole text for 2 and 5.
    static void splitFindText(uint16_t mode, CXTextSpan text, std::vector<CXTextSpan> &pieces);
    // Whether every piece is found on the card (in the field only, when
    // one is given).
    bool findOnCard(CXCard *card, uint16_t mode, const std::vector<CXTextSpan> &pieces, CXObject *field,
                    bool caseSensitive);
    // Goes to the next card (from the current one round the ring; only
    // marked cards when markedOnly) that holds the text and shows it, case
    // as the context's caseSensitive; the result "not found" when no card
    // does.  Runs scripts.
    void findText(CXEvalContext &context, uint16_t mode, CXTextSpan text, CXExpression *fieldExpression,
                  bool markedOnly = false);
    // Marks (or unmarks) every card holding the text.
    void markCardsByFind(CXEvalContext &context, uint16_t mode, CXTextSpan text,
                         CXExpression *fieldExpression, bool mark);
    // Marks (or unmarks) every card, or those for which the condition
    // evaluated with the card current gives "true".  Runs scripts.
    void markCards(CXEvalContext &context, CXExpression *condition, bool mark);

    // Printing kinds of printCards.
    enum PrintKind : uint16_t { PRINT_ALL = 1, PRINT_ONE = 3, PRINT_MARKED = 4, PRINT_COUNT = 5 };
    // Prints cards on the printer's open job with messages locked: every
    // card, the given card (the current one when null), the marked cards or
    // count cards from the current one (at most every card once).  Only the
    // area of each card when given (card coordinates), scaled into the page
    // rectangle when given.  Each card becomes current while it prints and
    // the current card comes back at the end.  0 when printed; -1 for an
    // unknown kind, a job that failed or was aborted.  Platform half
    // (CXStack_print.cpp).
    int printCards(uint16_t kind, uint32_t count, CXCard *card, const CXRect *area, const CXRect *page);

private:
    // The n-th card (from 0) among those that pass the filters, and their
    // count.
    CXCard *passingCard(uint32_t n);
    uint32_t passingCount();
    // The first card after (before) the current one round the ring that
    // passes the filters, the current card tried last.
    CXCard *stepFromCurrent(bool forward);
    // Sends a card message while the card is current and the stack open;
    // false when it failed.
    bool sendCardMessage(CXCard *card, const char *message);
    bool holdsCard(const CXCard *card) const;
    // setCurrentCard for a card known to be in the ring (a new card goes
    // there without a search of every card).
    bool goToHeldCard(CXCard *card, bool addToRecent, bool setDynamicPath);
    // What one find searches for: the mode, the pieces of its text, the
    // field it is limited to (or null) and the case rule.
    struct FindSearch {
        uint16_t mode;
        const std::vector<CXTextSpan> *pieces;
        CXObject *field;
        bool caseSensitive;
    };
    // Shows the find text on the card when every piece is on it (the first
    // piece searched from resumeField at resumeFrom, when not null), going
    // to the card; false when it is not there.  Runs scripts.
    bool showFoundOn(CXCard *card, const FindSearch &search, CXObject *resumeField, uint32_t resumeFrom);
    // The field an expression of find or mark names, or null.
    CXObject *resolveFindField(CXEvalContext &context, CXExpression *fieldExpression);

    // Whether the group is one of the stack's backgrounds.
    bool isBackground(const CXObject *group) const;
    // What an edit sets aside, restored when it stops.
    CXGroup *editedBackground = nullptr;
    CXCard *editSavedCards = nullptr;
    CXCard *editSavedCurrent = nullptr;
    CXObject *editSavedControls = nullptr;
    // Set while a card closes for a start or stop: the "focusOut" it may
    // send must not start or stop another edit halfway.
    bool editSwitching = false;
    // ===== end of card navigation =====================================
};

// The engine's salt text, given to every password set (8 characters), and
// the key that hides a 9-character salt in its stored form.
extern const char *const stackSaltText;
extern const char *const stackSaltKey;
