// The button control: push buttons, check boxes, radio buttons and menu
// buttons, with their hilite on every card, radio families, the default
// ring, icons, mnemonics, accelerators and the stored record (tag 8).
#pragma once

#include "CXControl.h"
#include "CXMenu.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CXCard;
class CXCdata;
class CXGroup;
class CXDC;
class CXField;
class CXFont;
class CXImage;
class CXMenu;
class CXStack;
class CXEvalContext;
struct CXStream;

constexpr uint8_t TAG_BUTTON = 8;

// Flag-word bits of a button (the object's own bits are CXObject's).
constexpr uint32_t BF_STYLE_MASK = 0x7;
constexpr uint32_t BF_AUTO_ARM = 0x4000;
constexpr uint32_t BF_AUTO_HILITE = 0x8000;
constexpr uint32_t BF_SHARED_HILITE = 0x10000;
constexpr uint32_t BF_SHOW_ICON = 0x20000;
constexpr uint32_t BF_SHOW_NAME = 0x40000;
constexpr uint32_t BF_DEFAULT = 0x80000;
constexpr uint32_t BF_SHOW_HILITE = 0x100000;
constexpr uint32_t BF_HAS_LABEL = 0x200000;
constexpr uint32_t BF_DEFAULT_MARGINS = 0x400000;
constexpr uint32_t BF_HAS_TEXT = 0x800000;
constexpr uint32_t BF_HAS_LABEL_WIDTH = 0x1000000;
constexpr uint32_t BF_HAS_HILITE_ICON = 0x2000000;
constexpr uint32_t BF_HAS_MENU_LINES = 0x4000000;
constexpr uint32_t BF_ARM_FILL = 0x10000000;
constexpr uint32_t BF_ARM_BORDER = 0x20000000;
constexpr uint32_t BF_HILITE_FILL = 0x40000000;
constexpr uint32_t BF_HILITE_BORDER = 0x80000000;
// The bits a new button adds to the object's defaults, and the whole word
// of a button made as a "menu".
constexpr uint32_t BF_NEW_BUTTON = 0xe005a200;
constexpr uint32_t BF_NEW_MENU = 0x20142947;

// Styles (flag bits 0x7); 0 and 2 are standard, transparent, opaque or
// shadow, told apart by the object bits.
constexpr uint32_t BS_STANDARD = 0;
constexpr uint32_t BS_ROUNDRECT = 1;
constexpr uint32_t BS_CHECKBOX = 3;
constexpr uint32_t BS_RADIO = 4;
constexpr uint32_t BS_MENU = 5;
constexpr uint32_t BS_OVAL = 6;
constexpr uint32_t BS_RECTANGLE = 7;

// Menu modes.
constexpr uint8_t MM_NONE = 0;
constexpr uint8_t MM_TABBED = 1;
constexpr uint8_t MM_PULLDOWN = 6;
constexpr uint8_t MM_POPUP = 7;
constexpr uint8_t MM_OPTION = 8;
constexpr uint8_t MM_CASCADE = 9;
constexpr uint8_t MM_COMBOBOX = 10;

// State-word bits of a button (never saved).
constexpr uint32_t BST_MIXED = 0x00010000;
constexpr uint32_t BST_ARMED = 0x00020000;
// The mouse went down on it and is still held, or the pointer rests on an
// autoArm button.
constexpr uint32_t BST_ENGAGED = 0x00040000;
// A press went to the combo field or the menu list instead.
constexpr uint32_t BST_PASSED_ON = 0x00200000;
// The button's menu is open.
constexpr uint32_t BST_MENU_OPEN = 0x00080000;
// A pick from a submenu already reached the top button.
constexpr uint32_t BST_PICK_DELIVERED = 0x00100000;

// A release this soon (ms) after the press that opened an option or
// combobox menu is the end of a click: the menu stays open.
constexpr uint32_t QUICK_MENU_CLICK_MS = 250;

// Family numbers and menu mouse buttons share one byte of the record, a
// nibble each: larger values are refused, never cut.
constexpr uint16_t BUTTON_FAMILY_MAX = 15;
constexpr uint16_t BUTTON_MENU_MOUSE_MAX = 15;
// The width of the default ring on each side, by look.
int16_t defaultRingWidth();
// The lines of a label or a menu text (an empty text is one empty line).
std::vector<std::string> splitButtonLines(const std::string &text);
// The width of one tab of a tabbed button, from its text's width and the
// font's ascent, by look.
int32_t buttonTabWidth(int32_t textWidth, int16_t ascent);

class CXButton : public CXControl {
public:
    // The object as a button; null when it is none.
    static CXButton *from(CXObject *object) { return dynamic_cast<CXButton *>(object); }

    // The object defaults plus hiliteBorder, hiliteFill, armBorder,
    // showName, sharedHilite, autoHilite, traversalOn and centred text.
    CXButton();
    // Everything stored, with every card hilite; no open state, no
    // decorations (the rectangle loses the ring and focus border the source
    // shows).  A nameless copy of the template is named "New Button".
    CXButton(const CXButton &other);
    CXButton &operator=(const CXButton &) = delete;
    // Closes itself first (mnemonic, accelerators, default ring), then the
    // control goes.
    ~CXButton() override;

    ChunkType getType() const override { return CT_BUTTON; }
    const char *getTypeName() const override { return "button"; }

    // The first open shows the current card's hilite, the default ring and
    // registers the mnemonic and accelerator.
    void open() override;
    // The last close takes off the decorations by the amount applied and
    // unregisters the mnemonic and accelerator.
    void close() override;

    CXControl *clone(bool attachIt, uint16_t placement) override;
    CXCdata *takeCardData(uint32_t cardId, bool copyIt) override;
    void restoreCardData(CXCdata *data) override;
    void purgeCardData() override;
    void remapFromStack(CXStack *oldStack) override;
    void installAccelerators(CXStack *stack) override;
    void removeAccelerators(CXStack *stack) override;

    // Tag 8 and the record, with the rect without the default ring and the
    // focus border; 0 success, 2 failure.
    int save(CXStream *stream) override;
    // The record after tag 8 and the hilite records (tag 9) after it; the
    // first byte of another tag is pushed back.  0 or the stream status.
    int load(CXStream *stream, const char *version);

    // --- Properties (CXButton_props.cpp)

    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // Sets the accelerator key and modifiers, and the open button's record
    // in the open-stack ring with them (none for key 0).
    void setAccelerator(uint16_t key, uint8_t modifiers);
    // The menu history clamped to 1 .. the number of lines of the text;
    // a change sends "menuPick" with the new and the old item.  Runs
    // scripts.
    void setMenuHistory(int32_t line);
    // The width and height the shown text (and icon) need.
    int32_t formattedWidth();
    int32_t formattedHeight();
    // The width of a text in the button's font.
    int32_t textWidthOf(std::string_view shown);
    // The device that measures text (tests set their own); null: the
    // display.
    static CXDC *measuringDC;

    // --- Drawing (CXButton_draw.cpp)

    // The face, the default ring and focus border, the label, the check box
    // or radio mark and the border, in the look in force.  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The Macintosh look's list box: the text part's bevel, the round box
    // around the area and the up and down arrows in its right square.
    void drawMacListBox(CXDC &dc, const CXRect &area);

    // --- The Macintosh look's radio pictures (CXButton_draw_radio.cpp)

    // Makes and opens the four built-in pictures once; freeing closes and
    // deletes them.  The look-and-feel property calls these when the look
    // changes to or from the Macintosh look, shutdown frees them.
    static void createRadioImages();
    static void freeRadioImages();
    // The picture for the state (made when missing); null when none could
    // be made.
    static CXImage *radioImage(bool hilited, bool pressed);
    // Whether the pictures exist now.
    static bool hasRadioImages();

    // --- Events (CXButton_events.cpp).  All may run scripts; the button may
    // be gone from its card afterwards.

    // The focus comes: armed, the Motif focus border, the default ring
    // taken over, "focusIn".
    void takeKeyFocus() override;
    bool focusNext() override;
    bool focusPrevious() override;
    // The focus goes: the border and a ring not its own go, "focusOut".
    void dropKeyFocus() override;
    // Space, and Return or Enter on an armed or shared-hilite button,
    // activate it.
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    // A key's release goes to the combo field, else the button hears it and
    // then the open menu's stack.
    bool onKeyUp(CXTextSpan keyText, uint32_t keysym) override;
    // In the browse tool a double click on a combo box's text goes to its
    // field.
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // autoArm arming, and the hilite following the pointer during a press.
    bool onMouseMove(int16_t x, int16_t y) override;
    void onMouseLeave() override;
    // The click road: "mouseDown", then "mouseUp" released inside or
    // "mouseRelease" outside, with the hilite, check box and radio
    // behaviour between.
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    // A tabbed button counts its tab row only.
    bool intersects(const CXRect &area) override;
    // A click made from the keyboard (its own keys, an accelerator or a
    // mnemonic): nothing when disabled; else the hilite flashes or toggles
    // as the style asks and "mouseUp" 1 is sent.
    void activate(bool viaShortcut, char key);
    // Whether the button is still open on its card: a handler that ran may
    // have deleted it, gone to another card or closed its stack.  Every
    // step after a message asks this before touching the button again.
    bool stillShown() const;

    // --- Menus (CXButton_menu.cpp).  Picks and key moves may run scripts;
    // the button may be gone from its card afterwards.

    // Makes sure the menu exists: the stack named by menuName (registered
    // as its user), or the menu built from the text of a menu button.
    // True when the button has a menu.
    bool findMenu();
    // A pulldown button also answers lookups of menus (type 47), so that
    // the pulldowns of a menu bar group are its menus.
    CXControl *findByNumber(ChunkType type, uint32_t &counter) override;
    CXControl *findByName(ChunkType type, CXTextSpan name) override;
    CXControl *findById(ChunkType type, uint32_t id, bool useAltId) override;
    bool countUpTo(ChunkType type, CXControl *target, uint32_t &counter) override;
    // Forgets a named menu; a built one goes (closed first when open) when
    // the button has a text or with force.
    void freeMenu(bool force);
    // The stack of the named menu is being deleted.
    void menuStackGone(CXStack *stack);
    const CXMenu *getBuiltMenu() const { return builtMenu.get(); }
    CXStack *getNamedMenu() const { return namedMenu; }
    // The menu stack built from the text (one card of item buttons), null
    // while there is none.
    CXStack *getBuiltMenuStack() const { return builtStack; }
    // The list field of a list menu's stack, null for other menus.
    CXField *getMenuListField() const { return listField; }
    // The stack the menu shows in: the named one, else the built one.
    CXStack *menuStack() const { return namedMenu ? namedMenu : builtStack; }
    // Opens the built menu: menu-open and armed, menuObject and menuDepth,
    // the pointer grabbed for the stack's window when asked (a cascade item
    // with autoArm leaves the grab to its parent).  Opened from the
    // keyboard, the first item takes the focus.  False without a menu.
    // May send focus messages.  Draws.
    bool openMenu(bool grab);
    // Closes the open menu: the grab and the menu owner go on every path.
    // Draws.
    void closeMenu(bool dropFocus, bool disarm);
    void closePopupMenu(bool dropFocus) override;
    bool isMenuOpen() const { return getStateBit(BST_MENU_OPEN); }
    // "menuPick" with the pick, then "mouseUp" with the menuMouseButton
    // when no handler took it.  Runs scripts.
    void sendMenuPick(const std::string &pick);
    // The span of line menuHistory of the text (empty at its start when
    // the text has fewer lines).
    void getHistoryLine(size_t &start, size_t &end) const;

    // --- The open menu, accelerators, the menu bar (CXButton_menu_track.cpp)

    // The pointer, a release and keys while the menu's stack shows.
    // Run scripts.
    bool menuMouseMove(int16_t x, int16_t y);
    bool menuMouseUp(uint16_t button);
    bool menuKeyDown(CXTextSpan keyText, uint32_t keysym);
    // An accelerator key of the built menu: its item is picked ("menuPick"
    // with its path).  False when no item has the key.  Runs scripts.
    bool pickByAccelerator(char key);
    // The selectedText, selectedLine and selectedChunk of a menu button:
    // the combobox's label (else its name) or the menuHistory line; "line
    // N of button M"; "char A to B of button M" (an empty line ends one
    // before it starts).  M is the button's number on its card.
    std::string getSelectedText() const;
    std::string getSelectedLine();
    std::string getSelectedChunk();
    // The menu bar's update: each button of the group builds its menu anew.
    static void rebuildMenusOf(CXGroup *group);

    // --- The combo box (CXButton_combo.cpp)

    // The editable line of a combobox button: made with the label as its
    // text, opened and placed beside the drop-down square.  Nothing when
    // the button is closed or already has one.
    void createComboBox();
    // Its text becomes the label; it is closed and goes.  A field whose
    // own key or press is still being handled goes once that returns.
    void destroyComboBox();
    CXField *getComboField() const { return comboField; }
    // The field's text becomes the label (none when it is empty).
    void updateLabelFromField();
    // The field shows the text (the label after a pick).
    void showComboText(const std::string &shown);
    // The rect given to the field: the button's inset by its border,
    // without the square at the right (5 more in the Macintosh look).
    CXRect comboFieldRect() const;
    // The rect is set, the field follows and a built menu goes, to be
    // built again at the new size.
    void setRect(const CXRect &r) override;
    // Draws the field, the drop-down square with its arrow and the sunken
    // bevel around them.  Draws.
    void drawComboBox(CXDC &dc, const CXRect &dirty);
    void drawComboMark(CXDC &dc, const CXRect &area);
    // An option or combobox button's label (and line) become its
    // menuHistory line of the text; none for an empty line or without a
    // text.  Whether the label changed.
    bool resetLabel();
    // A menu built as a list (combobox, and option in the Windows 95 look).
    bool buildsListMenu() const;

    // --- Hilite and families

    // The hilite on a card (0: the current card; the shared one with
    // sharedHilite).  Moves the card's record to the front of the ring.
    bool getCardHilite(uint32_t cardId);
    // value 0 false, 1 true, 2 mixed.  Stores true or false; when the card
    // is the one shown, the shown state follows.  Whether it changed.
    bool putCardHilite(uint32_t cardId, uint8_t value);
    // putCardHilite, and a redraw when the shown state changed.  Draws.
    bool setCardHilite(uint32_t cardId, uint8_t value);
    // Adds the hilite of a card the button holds no record for yet (the
    // caller knows), without searching the records: for building a closed
    // button of many cards.
    void addNewCardHilite(uint32_t cardId, bool value);
    uint16_t getFamily() const { return family; }
    // False, changing nothing, for a number the record cannot hold.
    bool setFamily(uint32_t number);
    // Unhilites the other buttons of the same owner and family on the card
    // (0: the current card).  Draws.
    void unhiliteFamily(uint32_t cardId = 0);
    bool isHilited() const { return getStateBit(OS_HILITED); }
    bool isMixed() const { return getStateBit(BST_MIXED); }
    uint32_t getStyle() const { return flags & BF_STYLE_MASK; }

    // --- Decorations

    // Shows or hides the default ring; the rect grows or shrinks by the
    // width applied.  Draws.
    void setDefault(bool on);
    bool isRingShown() const { return ringWidth != 0; }
    // The rect without the decorations now applied.
    CXRect undecoratedRect() const;
    // The create command's "menu" word: the whole flag word of a menu.
    void setMenuFlags() { flags = BF_NEW_MENU; }
    // Follows the hilite: the id of the image that should show.
    void updateIcon();
    // The id of the image the button's state asks for (0 none).
    uint32_t wantedIconId() const;
    uint32_t getShownIconId() const { return shownIcon; }

    // --- Accessors

    uint32_t getIcon() const { return icon; }
    uint32_t getHiliteIcon() const { return hiliteIcon; }
    const std::optional<std::string> &getLabel() const { return label; }
    const std::optional<std::string> &getText() const { return text; }
    const std::optional<std::string> &getMenuName() const { return menuName; }
    uint8_t getMenuMode() const { return menuMode; }
    uint8_t getMenuMouseButton() const { return menuMouseButton; }
    uint16_t getMenuHistory() const { return menuHistory; }
    uint16_t getAccelKey() const { return accelKey; }
    uint8_t getAccelMods() const { return accelMods; }
    uint8_t getMnemonic() const { return mnemonic; }
    CXCdata *getCardHilites() const { return cardHilites; }
    // The text shown on the button: the label, else the name.
    std::string shownText() const;

private:
    friend struct CXButtonProps;
    friend struct CXButtonDraw;

    // The card record of the id (0 under sharedHilite), moved to the front;
    // made when missing.
    CXCdata *hiliteRecord(uint32_t cardId);
    uint32_t currentCardId();
    // The card that shows the button, when open.
    CXCard *shownCard();
    // The shown state from a hilite value (0, 1 or 2).
    bool showHilite(uint8_t value);
    bool hasMenu() const;
    // Check boxes and radio buttons drawn by their mark (not Motif, no
    // icon): their hilite changes on release only.
    bool drawsByMark() const;
    bool isTabbed() const;
    bool acceptsFocus() const;
    // Shows and stores the hilite for the current card.  Draws.
    void showPressed(bool on);
    void trackPress(bool inside);
    // A tabbed button's press: the tab under x becomes the current one and
    // "menuPick" reports it with the old one.  Runs scripts.
    void pickTab(int16_t x);
    // The release of button 1 in the browse tool.  Sends a message.
    void releaseInBrowseTool(bool inside);
    // The image shown as icon, or else the icon's; null when none.
    CXImage *findIconImage();
    // Stops showing an icon (CXButton_icon.cpp).
    void forgetIcon();
    // The image the state asks for, looked up in the stack, its family,
    // then every open stack; null when there is none.
    CXImage *stateIconImage();
    // The hook an image calls after a frame change (see imageIconUsers).
    static bool redrawIconUsers(CXImage &image, bool redraw);
    // A menu laid out for the old text, font, state or lines goes; an open
    // pulldown builds its menu again at once, as its Control keys work
    // before it first opens.
    void releaseMenu(bool force);
    // An open pulldown builds its menu at once, so that the Control keys of
    // its items work without a first opening.
    void rebuildPulldownMenu();
    // The conversions of records from files of version 2.0 and older.
    void convertOldRecord();
    void registerMnemonic();
    void unregisterMnemonic();
    void addOwnAccelerator();
    void removeOwnAccelerator();
    // The Motif focus border, applied and taken off by its own width.
    void applyFocusBorder();
    void removeFocusBorder();
    bool takesFocusBorder() const;
    // Redraws the button, the card behind it when the shape may have
    // shrunk.  Draws.
    void redraw(bool withCard);

    CXCdata *cardHilites = nullptr;
    uint32_t icon = 0;
    uint32_t hiliteIcon = 0;
    uint32_t shownIcon = 0;
    // The images last found for icon and hiliteIcon, each valid while no
    // image was made, opened, removed or deleted since (imageGeneration):
    // a deleted image is never reached through them.
    struct IconLookup {
        CXImage *image = nullptr;
        CXStack *stack = nullptr;
        uint32_t id = 0;
        uint32_t generation = 0;
    } iconLookups[2];
    CXImage *lookUpIcon(uint32_t id);
    std::optional<std::string> label;
    std::optional<std::string> menuName;
    std::optional<std::string> text;
    std::optional<std::string> acceleratorText;
    uint16_t menuHistory = 1;
    uint16_t menuLines = 5;
    uint16_t accelKey = 0;
    uint16_t labelWidth = 0;
    uint16_t family = 0;
    uint8_t menuMouseButton = 1;
    uint8_t menuMode = MM_NONE;
    uint8_t accelMods = 0;
    uint8_t mnemonic = 0;
    // The widths the default ring and the focus border added to the rect on
    // each side (0 when not shown): undone by what was applied, whatever
    // the look is by then.
    int16_t ringWidth = 0;
    int16_t focusWidth = 0;
    // The letter registered as mnemonic with stack (0 none).
    char registeredMnemonic = 0;
    CXStack *mnemonicStack = nullptr;
    bool acceleratorAdded = false;
    // The menu: built from the text and owned, or a stack found by name.
    std::unique_ptr<CXMenu> builtMenu;
    CXStack *namedMenu = nullptr;
    CXStack *builtStack = nullptr;
    std::string pendingPick;
    // While the menu is open: menuDepth after it opened, whether this
    // button holds the pointer grab, and when it opened.
    uint8_t ownMenuDepth = 0;
    bool pointerGrabbed = false;
    uint32_t menuOpenTime = 0;
    bool menuAcceleratorsAdded = false;
    // The combo box's editable line; while its own handling runs (busy),
    // a destroyed field waits in retired.
    CXField *comboField = nullptr;
    CXField *retiredCombo = nullptr;
    int comboBusy = 0;
    friend struct CXComboCall;
    // Presses, releases, moves and keys handed to the field, each answering
    // for the button.  Run scripts.
    bool comboMouseDown(uint16_t button);
    bool comboMouseUp(uint16_t button);
    bool comboMouseMove(int16_t x, int16_t y);
    void comboMouseLeave();
    bool comboKeyDown(CXTextSpan keyText, uint32_t keysym);
    bool comboKeyUp(CXTextSpan keyText, uint32_t keysym);
    bool inComboText(int16_t x, int16_t y) const;
    // The field takes or loses the focus with the button.  Runs scripts.
    void focusComboField(bool on);
    // --- List menus as menu stacks (CXButton_menu_list.cpp)
    // The menu stack of a list menu: one list field of the text's lines
    // (listField), with a scroll bar when there are more than menuLines.
    void makeListStack();
    void forgetListMenu();
    // A press on the scroll bar of a scrolling list goes to the menu stack
    // (press passed on); its moves and its release follow it there.  Each
    // answers whether it took the event.  Run scripts.
    bool passPressToList(uint16_t button);
    bool passMoveToList(int16_t x, int16_t y);
    bool passReleaseToList(uint16_t button);
    // Any other press with the menu open: the menu's focused item loses
    // the focus and the press is a move to where it is.  Runs scripts.
    void pressWhileOpen();
    // Up and Down move the lit line, space and Return pick it.  False for
    // other keys and menus that are no lists.  Runs scripts.
    bool listMenuKeyDown(uint32_t keysym);
    CXField *listField = nullptr;
    bool listScrolls = false;
    bool openMenuStack(bool grab);
    // The menu stack of level 0 of the built menu: an item button for each
    // item, as the layout placed it.
    void makeItemStack();
    // The stack of one level, owned by stackOwner; a cascade item of it
    // owns the stack of its submenu.
    CXStack *makeLevelStack(size_t levelIndex, CXObject *stackOwner) const;
    // The cascade item of the open menu stack whose submenu is open, null
    // when none.
    CXButton *openCascade() const;
    // A pick reported up the cascade items above it: "menuPick" with the
    // path of names joined by "|" reaches the top button once.
    void deliverMenuPick(const std::string &pick);
    // The path a submenu left for this top button, reported as "menuPick"
    // (queued when there is a display).
    void sendPendingPick();
    CXButton *makeMenuItem(const CXMenuItem &item) const;
    void closeMenuStack();
    void takePick(const std::string &label, uint16_t number);
    void addMenuAccelerators();
    void removeMenuAccelerators();
    // The screen position of the button's stack window.
    void menuScreenOrigin(int32_t &x, int32_t &y) const;
    // The other pulldown of the card (same owner and menuMouseButton,
    // visible, enabled, with a menu) under the point, the topmost.
    CXButton *pulldownAt(int16_t x, int16_t y);
    bool handOverPulldown(int16_t x, int16_t y);
    // This menu closes and the other button gets "mouseDown" and opens its
    // menu, engaged when the pointer brought it there (its item under the
    // pointer lights), else with its first item focused.  Runs scripts.
    void takeOverMenu(CXButton *other, bool byPointer = true);
    // The pulldown before (backwards) or after this one among the card's
    // pulldowns with this menuMouseButton that show and are enabled, going
    // round; null when there is no other.
    CXButton *pulldownBeside(bool backwards);
    // Left, Right or Tab that no submenu took: a pulldown hands its menu
    // to the pulldown beside it.  Whether the key was taken.  Runs scripts.
    bool moveAlongMenuBar(bool backwards);
    // Alt with a letter: the menu button of an open stack with that
    // mnemonic (visible, enabled, not this one) takes the menu over.
    // Whether it did.  Runs scripts.
    bool takeOverByMnemonic(CXTextSpan keyText);
    // Left, Right and Tab in an open menu stack.  Runs scripts.
    bool menuSideKey(CXTextSpan keyText, uint32_t keysym);
    // closeMenu's work without the redraw (the destructor's too).
    void endMenu(bool disarm);
    // The type a lookup of that type matches this button as.
    ChunkType lookupType(ChunkType type) const;
};

// The press flag: during a press, the hilite the press chose, or for a
// check box or radio button drawn by its mark, whether the pointer is in.
extern bool buttonPressFlag;

template <class T> class CXPropertyTable;
// The rows of the properties a button answers itself, which tests read.
const CXPropertyTable<CXButton> &buttonPropertyTable();
