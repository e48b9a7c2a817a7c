// The text field control: its text on every card (per-card text records
// keyed by card id, 0 for shared text), opening and closing with the card
// shown, line layout of the open text, and the stored field record (tag 10).
#pragma once

#include "CXBlock.h"
#include "CXControl.h"
#include "CXLine.h"
#include "CXTextConv.h"

#include <cstdint>
#include <string>
#include <vector>

class CXCdata;
class CXScrollbar;
class CXUndoRecord;
struct CXEmbeddedScrollbars;
class CXEvalContext;
class CXExpression;
class CXParagraph;
struct CXStream;

constexpr uint8_t TAG_FIELD = 10;
// Flag-word bits of a field.
constexpr uint32_t FF_VGRID = 0x1;
constexpr uint32_t FF_HGRID = 0x2;
constexpr uint32_t FF_AUTO_TAB = 0x4000;
constexpr uint32_t FF_DONT_SEARCH = 0x8000;
constexpr uint32_t FF_DONT_WRAP = 0x10000;
constexpr uint32_t FF_FIXED_LINE_HEIGHT = 0x20000;
constexpr uint32_t FF_LOCK_TEXT = 0x40000;
constexpr uint32_t FF_SHOW_LINES = 0x80000;
constexpr uint32_t FF_SHARED_TEXT = 0x100000;
constexpr uint32_t FF_LIST_BEHAVIOR = 0x200000;
constexpr uint32_t FF_HSCROLLBAR = 0x400000;
constexpr uint32_t FF_VSCROLLBAR = 0x800000;
constexpr uint32_t FF_MULTIPLE_HILITES = 0x1000000;
constexpr uint32_t FF_NONCONTIGUOUS_HILITES = 0x2000000;
constexpr uint32_t FF_TAB_STOPS = 0x4000000;
constexpr uint32_t FF_NO_AUTO_HILITE = 0x10000000;
constexpr uint32_t FF_TOGGLE_HILITES = 0x20000000;
constexpr uint32_t FF_3D_HILITE = 0x40000000;
constexpr uint32_t FF_AUTO_ARM = 0x80000000;
// State-word bits of a field (never saved): the text was changed by
// editing since the focus came (chooses closeField over exitField).
constexpr uint32_t FS_CHANGED = 0x00010000;
// The pointer is inside the editable field and the stack shows the I-beam
// for it.
constexpr uint32_t FS_IBEAM = 0x00020000;
// The clipboard holds text killed by Control-K since the last line end was
// killed, and the last editing function was a kill.
constexpr uint32_t FS_TEXT_KILLED = 0x00040000;
constexpr uint32_t FS_LAST_KILL = 0x00080000;
// A mouse selection is being dragged.
constexpr uint32_t FS_DRAG_SELECTING = 0x00100000;
constexpr int16_t FIELD_MARGIN = 8;
constexpr int16_t FIELD_WIDE_MARGIN = 14;
// Execution errors of field properties.
constexpr uint16_t EE_FIELD_BAD_INDENT = 317;
constexpr uint16_t EE_FIELD_NOT_BOOLEAN = 318;
constexpr uint16_t EE_FIELD_BAD_TAB_STOP = 185;
constexpr uint16_t EE_FIELD_BAD_LINE = 182;
constexpr uint16_t EE_FIELD_NOT_RANGE_PROPERTY = 181;
constexpr uint16_t EE_FIELD_BAD_SHIFT = 184;
// Tab stops lie in 1..32767 (stored in 16 bits) and increase.
constexpr int32_t TAB_STOP_MAX = 32767;

class CXField : public CXControl {
public:
    // traversalOn and fixedLineHeight, margins 8, no text.
    CXField();
    // Tab stops, indent, label and a copy of every card's text; not open.
    CXField(const CXField &other);
    CXField &operator=(const CXField &) = delete;
    // An open field puts its text back first.
    ~CXField() override;

    ChunkType getType() const override { return CT_FIELD; }
    const char *getTypeName() const override { return "field"; }
    // Opens with the text of the current card (card 0 with sharedText), laid
    // out; a nested open keeps the outer text aside.
    void open() override;
    // Puts the open text back into its card's record.
    void close() override;
    // The focus comes: a list field sends "focusIn"; another field becomes
    // the selected field and sends "openField" (editable) or "focusIn".
    // Sends a message.
    void takeKeyFocus() override;
    // The focus goes: "focusOut" from list and locked fields, else
    // "closeField" after the text was changed, "exitField" otherwise.
    // Sends a message.
    void dropKeyFocus() override;
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // Tag 10 and the field record; 0 success, 2 failure.
    int save(CXStream *stream) override;
    CXControl *clone(bool attachIt, uint16_t placement) override;
    CXCdata *takeCardData(uint32_t cardId, bool copyIt) override;
    void restoreCardData(CXCdata *data) override;
    // restoreCardData for a closed field that holds no record of the card
    // yet (the caller knows), without searching the records: for building
    // a field of many cards.
    void addNewCardData(CXCdata *data);
    void purgeCardData() override;
    void remapFromStack(CXStack *oldStack) override;
    // The pointer (CXField_mouse.cpp): events on the embedded scrollbars go
    // to them; over an unlocked field in the browse tool the I-beam shows;
    // button 1 in the browse tool makes this the click field and the
    // pointer the click location.  Run scripts.
    bool onMouseMove(int16_t x, int16_t y) override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    void onMouseLeave() override;
    // The stack stops showing the I-beam for this field.
    void dropIbeam();
    // Double clicks select words (CXField_select.cpp).  Run scripts.
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // "internal" blinks the caret, "internal2" scrolls a drag selection
    // that left the text.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override;

    // --- Editing from the keyboard (CXField_keys.cpp, CXField_edit.cpp)

    // The key goes to the scripts first (rawKeyDown, returnInField,
    // enterInField, keyDown and the named keys), then to the editing
    // function its binding names.  False when neither took it.  Runs
    // scripts, which may delete the field: the caller holds no pointer
    // into its text across the call.
    bool onKeyDown(CXTextSpan keyText, uint32_t keysym) override;
    // The editing function code (0 to 37) a key has in the standard or the
    // emacs table under the modifier state; 0 for a key in neither.
    static uint8_t lookupKeyBinding(uint32_t keysym, uint16_t modifiers, bool emacs);
    // Runs one editing function on the open text.  May send messages.
    void runEditFunction(uint8_t code, CXTextSpan keyText);
    // Replaces [start, end) of the open text with text (line feeds making
    // paragraphs) and leaves the caret after it; only the paragraphs it
    // touches are laid out again and redrawn.  Records no undo.
    void replaceText(uint32_t start, uint32_t end, CXTextSpan text);
    // The caret as an offset of the open text.
    uint32_t getCaretOffset() const { return caretOffset; }
    // Copies the selection into the clipboard (false when there is none);
    // cut deletes it after, recording the undo.
    bool copySelection();
    void cutSelection();
    // Undoes a deletion (kind 4) or an insertion (kind 5) of the text on
    // the card the record holds; other kinds go to the control.
    void undo(CXUndoRecord *record) override;

    // --- Caret and mouse selection (CXField_select.cpp)

    // The caret goes to the text position nearest the card point; with
    // extend the selection runs from its anchor to there.  Redraws.
    void setCaretAtPoint(int32_t x, int32_t y, bool extend);
    // A press, drag and release selecting text; mode 0 characters, 1 words,
    // 2 whole lines.
    void beginSelection(int32_t x, int32_t y, int mode);
    void extendSelection(int32_t x, int32_t y);
    void endSelection();
    // An autoArm list under the moving pointer: the line at the card point
    // (inside the text) becomes the only hilited line and the caret line;
    // only the lines whose hilite changed are redrawn.
    void trackMenuHilite(int32_t x, int32_t y);
    // The first lit line of a list, its number and top (0 and null when
    // none is).
    CXParagraph *menuListLit(uint32_t &number, int32_t &top);
    // The middle button over an unlocked field: the X primary selection
    // goes in at the card point, as a paste.  False, changing nothing,
    // when the field is locked, not in the browse tool, in a stack that may
    // not be changed, or there is no selection text.
    bool pasteSelectionAt(int32_t x, int32_t y);
    // Shows the caret (scrolling it into view) and restarts its blinking.
    void showCaret(bool scrollIntoView, bool rememberX);
    void hideCaret();
    // The caret stops blinking (the focus went); other pending messages of
    // the field stay.
    void stopBlinking();
    // Whether the blinking caret is in its drawn phase.
    bool caretBlinkOn() const { return !caretOff; }
    // The caret's top left in card coordinates and its line height, for the
    // offset given; false when the text is not open.
    bool locateCaret(uint32_t offset, int64_t &x, int64_t &top, int32_t &height);
    // The offset nearest a card point (-1 above the text, 1 below it, else
    // 0 in where).
    int offsetAtPoint(int32_t x, int32_t y, uint32_t &offset);

    // Reads the record after tag 10: the object record, margins, indent,
    // tab stops, custom properties, then per-card text records.  0, or the
    // failing status.
    int load(CXStream *stream, const char *version);

    // Removes the text selection of field (any control may be passed; only
    // a field has one); it stops being selectedField with forget, or when
    // it is the selected field.
    static void unselectText(CXObject *field, bool forget, bool release);
    // Whether the open text holds a selection.
    bool hasSelection() const;

    // --- Text

    // The record of a card's text (card 0 with sharedText), made when asked.
    CXCdata *findCardData(uint32_t cardId, bool create);
    // The text on a card (0: the current card) as lines joined by LFs.
    std::string getText(uint32_t cardId);
    // Replaces the text on a card; split at line feeds (formatted: soft
    // breaks are line feeds too, and go).
    void setText(uint32_t cardId, CXTextSpan text, bool formatted);
    // Replaces the text on a card with a ring of paragraphs, which the
    // field takes.  Redraws when that text is shown.
    void replaceCardText(uint32_t cardId, CXParagraph *ring);
    // Replaces the characters [start, end) of a card's text (offsets count
    // a line end after each paragraph but the last, and are clamped to the
    // text's length) with text, line feeds making paragraphs.  Redraws.
    void setRangeText(uint32_t cardId, uint32_t start, uint32_t end, CXTextSpan text);
    // A text property (textFont, textSize, textStyle, textShift,
    // foregroundColor, backgroundColor) of the characters [start, end) of a
    // card's text: "mixed" where they differ.  0 for other properties (error
    // 181 logged).
    int getRangeProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, bool effective,
                         uint32_t start, uint32_t end);
    // Sets one of those properties over the range; 0 after a bad value or
    // another property (error logged).  Lays out and redraws.
    int setRangeProperty(uint32_t cardId, PropertyCode code, CXTextSpan value, uint32_t start, uint32_t end);
    // The htmlText of the characters [start, end) of a card's text (offsets
    // as setRangeText's); a range that takes a line end ends in "<P>".
    std::string getRangeHtmlText(uint32_t cardId, uint32_t start, uint32_t end);
    // Replaces [start, end) with the paragraphs read from html, the first
    // and last joined to the text around them.  Redraws.
    void setRangeHtmlText(uint32_t cardId, uint32_t start, uint32_t end, CXTextSpan html);
    // Adds text at the end of a card's text.  Redraws.
    void appendText(uint32_t cardId, CXTextSpan text);
    // The paragraphs of a card's text (the open ones for the card shown).
    CXParagraph *getParagraphs(uint32_t cardId);
    bool isOpen() const { return paragraphs != nullptr; }
    // The ring of per-card text records.
    CXCdata *getCardTexts() const { return cardTexts; }

    // --- Ranges of the shown text (offsets as setRangeText's)

    // The end offset of the shown text: its characters and one per line end.
    uint32_t getTextSize();
    // The characters [start, end) of the shown text, or of a card's text.
    std::string getRangeText(uint32_t start, uint32_t end);
    std::string getCardRangeText(uint32_t cardId, uint32_t start, uint32_t end);
    // Selects [start, end) of the open text; the field becomes the selected
    // field.  False when the field is not open.  Redraws.
    bool selectRange(uint32_t start, uint32_t end);
    // The selection's offsets (the caret twice when nothing is selected);
    // false when the field is not the selected field.
    bool getSelectionRange(uint32_t &start, uint32_t &end);
    // Deletes the selected text; false when nothing is selected and force
    // is clear.  Redraws.
    bool deleteSelection(bool force);
    // Puts text in place of the selection, or at the caret.  Redraws.
    void pasteText(CXTextSpan text);
    // Puts copies of a ring of paragraphs, with their styles, in place of
    // the selection; the ring stays the caller's.  Redraws.
    void pasteParagraphs(CXParagraph *ring);
    // The number (from 1) of the first hilited line of the open text; the
    // number of lines when none is.
    uint32_t getHilitedLine();

    // --- Finding

    // Searches a card's text (card 0: the shown one) for pattern from the
    // offset from (offsets as setRangeText's) to the end, without wrapping.
    // Modes of the find command: normal (the found text runs to the end of
    // the word the match starts), whole and words (the match stands between
    // white space or paragraph ends), chars and string (any match).  False
    // for a field with dontSearch or an empty pattern; otherwise whether
    // found, with the found range in start and length.
    bool find(uint32_t cardId, uint16_t mode, CXTextSpan pattern, bool caseSensitive, uint32_t from,
              uint32_t &start, uint32_t &length);
    // The same search within one paragraph's text, from index from.
    static bool findInText(CXTextSpan text, uint32_t from, uint16_t mode, CXTextSpan pattern, bool caseSensitive,
                           uint32_t &start, uint32_t &length);
    // The text the last find shows: its field (null when none), the card
    // whose text it is and the range in that text.
    struct Found {
        CXField *field = nullptr;
        uint32_t cardId = 0;
        uint32_t start = 0;
        uint32_t length = 0;
    };
    static const Found &getFound() { return found; }
    // Shows [start, start + length) of the card's text as the found text,
    // the text found before cleared.
    void showFoundText(uint32_t cardId, uint32_t start, uint32_t length);
    // The found text is cleared (its box goes) and forgotten.
    static void forgetFound();

    // --- What the click, found and selected queries read (CXField_queries.cpp)

    // The range of the shown text at a point of the card: the character, in
    // word mode the word there (a point on white space hits nothing: an
    // empty range at the paragraph's start), with wholeLine or in a list
    // field the whole paragraph (with its line end, except in list fields
    // and for the last paragraph).  False when the point is below the text
    // or the field is not shown.
    bool findRangeAtLoc(int32_t x, int32_t y, bool wholeLine, bool wordMode, uint32_t &start, uint32_t &end);
    // The found text (with wholeLine its paragraph) and the card whose text
    // holds it; false when this is not the found field.
    bool getFoundRange(bool wholeLine, uint32_t &cardId, uint32_t &start, uint32_t &end);
    // A list field's first run of hilited lines (without the last line
    // end), else the text selection or the caret of the selected field
    // (with wholeLine whole paragraphs); false when there is none.
    bool getSelectedRange(bool wholeLine, uint32_t &start, uint32_t &end);
    // The selected text: a list field's hilited lines joined by line feeds,
    // else the text of getSelectedRange.
    std::string getSelectedText();
    // How the field is named in the answers: "card field n" or "bkgnd field
    // n", numbered among the fields of its kind on its card, so that the
    // text resolves to this field again.
    std::string getReference();
    // "char a to b of <reference>" (a is start + 1).
    std::string formatCharChunk(uint32_t start, uint32_t end);
    // "line a of <reference>", or "line a to b of <reference>" when the
    // range of a card's text (0: the shown one) runs into a later paragraph.
    std::string formatLineChunk(uint32_t cardId, uint32_t start, uint32_t end);
    // "x,y": where the character at offset of the shown text is drawn on
    // the card; empty when the field is not shown.
    std::string formatLoc(uint32_t offset);

    // --- Sorting

    // The order of a sort of pieces (lines or items), stably: order[i] is
    // the index of the piece that goes i-th.  A last empty line stays last.
    // False for another chunk type or a bad direction or kind.  May run
    // scripts (the key), so the caller fetches what it sorts again after.
    static bool sortOrder(CXEvalContext &context, const std::vector<std::string> &pieces, uint16_t chunk,
                          uint16_t direction, uint16_t kind, CXExpression *key, std::vector<uint32_t> &order);
    // Puts a card's lines (CT_LINE: the paragraphs with their styles) or
    // items (CT_ITEM, split at delimiter, set back as plain text) in the
    // order sortOrder gave for the text before; false, changing nothing,
    // when the text is no longer that text.
    bool applySortOrder(uint32_t cardId, uint16_t chunk, char delimiter, const std::string &before,
                        const std::vector<uint32_t> &order);
    // The key of one line or item: with a key expression "each" holds the
    // piece and the expression's value is the key (empty when it fails).
    static void makeSortKey(CXEvalContext &context, CXTextSpan piece, uint16_t kind, CXExpression *key,
                            CXSortKey &out);
    // Sorts the lines or items of a text the same way, without a field: no
    // line is cut, whatever its length.  False as sortOrder is.
    static bool sortText(CXEvalContext &context, CXTextSpan text, uint16_t chunk, uint16_t direction,
                         uint16_t kind, CXExpression *key, std::string &sorted);
    // The pieces of a text between separators (an empty text is one piece).
    static std::vector<std::string> splitPieces(CXTextSpan text, char separator);

    // --- The lists of buttons

    // A button's menu list: a locked list field of shared text with lines
    // lineHeight high (a vertical scrollbar when asked).
    void initMenuList(CXTextSpan text, uint16_t lineHeight, bool withScrollbar);
    // The editable line of a combo box button, which becomes its owner and
    // lends it its id and name.
    void initComboBox(CXControl *button, CXTextSpan text);
    // A button's menu list: the lit line and its number (from 1); false
    // when no line is lit.
    bool menuListPick(std::string &line, uint16_t &number);
    // The lit line moves one line down (step > 0) or up, stopping at the
    // ends (nothing lit: Down lights the first line, Up the last), and
    // comes into view.  Redraws.
    void moveMenuListHilite(int32_t step);
    // No line of the list is lit.  Redraws the lines that were.
    void clearMenuListHilite();

    // --- Layout

    // Lays out the paragraphs that need it and sums the text height and
    // the widest line.
    void layout();
    // layout() unless the sums are current (every edit keeps them so).
    void ensureLayout() {
        if (!layoutCurrent) layout();
    }
    // What the paragraphs' layout needs of this field, with dc measuring.
    CXLayoutContext layoutContext(CXDC *dc);
    // The font unstyled text takes, and the stack of font indexes.
    CXTextFont textFont();
    int32_t getContentWidth() const;
    int32_t getContentHeight() const;
    // Sum of the paragraph heights of the open text.
    int32_t getTotalHeight() const { return totalHeight; }
    int32_t getWidestLine() const { return widestLine; }
    int32_t getFixedLineHeight() const { return fixedLineHeight; }
    const std::vector<int16_t> &getTabStops() const { return tabStops; }
    int16_t getFirstIndent() const { return firstIndent; }
    // The device layout measures with (tests set their own); null: the
    // stack's display.
    static CXDC *measuringDC;

    // --- Drawing and scrolling (CXField_draw.cpp)

    // Background, the lines of text that meet dirty (styles, colours,
    // selection, found box), the caret, then border, focus border and shadow.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // Only the area asked for is drawn again, with the card under it: a
    // caret blink or the strip a scroll uncovers costs its own pixels, not
    // the whole field's.
    void redrawRect(const CXRect &area, bool now) override;
    // Where the text's pixels lie: the text rectangle grown by 2 without a
    // border, within the field and clear of its scrollbars and shadow (what
    // a scroll may shift).
    CXRect getScrollArea() const;
    // Where the text shows: the rect less the focus border, the border, the
    // shadow and the scrollbars.
    CXRect getTextRect() const;
    // The largest scroll offsets the text allows; 0 when it fits.
    int32_t getMaxHScroll() const;
    int32_t getMaxVScroll() const;
    int32_t getHScroll() const { return hScroll; }
    int32_t getVScroll() const { return vScroll; }
    // Move the text by delta, kept within 0 and the largest offset; a change
    // redraws and sends "scrollbarDrag".
    void scrollHorizontally(int32_t delta) override;
    void scrollVertically(int32_t delta, bool redraw) override;
    // Sets an offset within its limits (the 32-bit form of the two above).
    void setScroll(bool vertical, int32_t value);
    // The same, sending "scrollbarDrag" only when notify is set; whether the
    // offset changed.  The pixels already drawn are shifted where they can
    // be, and only the strip they uncover is drawn.
    bool scrollTo(bool vertical, int32_t value, bool notify);
    // The embedded scrollbars: the text follows their thumbs, they lie along
    // the right and bottom edges of the text, and their values show the
    // offsets (positionOnly: the thumbs move, the ranges stay).
    void readScrollbars() override;
    void layoutScrollbars() override;
    void resetScrollbars(bool positionOnly) override;
    CXScrollbar *getVScrollbar() const { return vScrollbarObject; }
    CXScrollbar *getHScrollbar() const { return hScrollbarObject; }
    // The found text, framed when drawn: [start, start + length) of the
    // shown text (offsets as setRangeText's).  Both redraw.
    void setFound(uint32_t start, uint32_t length);
    void clearFound();
    // The caret in card coordinates; false when no caret shows (no focus,
    // locked, a selection, a stack that may not be changed).
    bool getCaretRect(CXRect &out);

private:
    static Found found;
    // Editing steps (CXField_edit.cpp).
    void typeChar(CXTextSpan text);
    void deleteText(int code);
    void returnKey();
    void tabKey(CXTextSpan text);
    void moveFocus(int code);
    void killLine();
    void moveCaretByFunction(int code);
    void recenter();
    void scrollByKey(bool forward);
    // Puts the caret at offset, extending the selection from its anchor
    // when extend is set, else dropping it.  Redraws what changed.
    void placeCaret(uint32_t offset, bool extend);
    // The paragraph holding offset (clamped to the text), the offset where
    // it starts and its y from the first paragraph's top; found from the
    // last one asked for, so nearby offsets cost little.
    CXParagraph *paragraphOf(uint32_t offset, uint32_t &start, int32_t &top);
    // The paragraph whose lines span y (from the first paragraph's top; the
    // first above the text, the last below it), its start offset and its
    // top; found from the nearer of the positions kept for the view and the
    // caret, so drawing a scrolled field costs the paragraphs it shows.
    CXParagraph *paragraphAtY(int64_t y, uint32_t &start, int32_t &top);
    // Gives the paragraphs from the one holding from to the one holding to
    // the marks selectRange(start, end) sets (mode 1; 2 list hilites; 0 no
    // marks at all); answers their top and bottom.
    void markParagraphs(uint32_t from, uint32_t to, uint32_t start, uint32_t end, int mode, int32_t &top,
                        int32_t &bottom);
    // Whether the marks kept in marksStart and marksEnd are those of the
    // open text (a text selection of a field that is not a list).
    bool marksKnown() const { return marksStamp == textStamp && !(flags & FF_LIST_BEHAVIOR); }
    // The open text changed outside the editing steps: positions kept for
    // the caret are stale.
    void forgetPositions() { ++textStamp; }
    void rememberSpot(CXParagraph *p, uint32_t start, int32_t top);
    bool positionsValid() const { return spotParagraph && spotStamp == textStamp; }
    // The text of [start, end) of the open text, read from the paragraph
    // holding start on.
    std::string textOfRange(uint32_t start, uint32_t end);
    // Redraws the text from paragraph top y (from the first paragraph's
    // top) down, or only height pixels of it.
    void redrawTextFrom(int32_t top, int32_t height);
    void selectByPress();
    // What the drag selection covers around offset in its mode.
    void selectionUnit(uint32_t offset, uint32_t &start, uint32_t &end);
    // Redraws the caret's place.
    void redrawCaret();
    // The x where the text of the alignment's lines starts, in card
    // coordinates.
    int64_t textOriginX(const CXLayoutContext &context) const;
    // setRangeText on the open text, through replaceText; false when the
    // card's text is not the open one.
    bool replaceShownText(uint32_t cardId, uint32_t start, uint32_t end, CXTextSpan text);
    // The field is still open on the card it was on; after a message.
    bool stillOn(const CXObject *card) const;

    friend struct CXFieldDraw;
    uint32_t foundStart = 0;
    uint32_t foundLength = 0;   // 0: no found text

    friend struct CXFieldProps;
    // The paragraph of ring holding an offset (a line end after each
    // paragraph but the last) and the offset within it; past the end, the
    // end of the last paragraph (never the start of the first).
    static CXParagraph *locateOffset(CXParagraph *ring, uint32_t offset, uint32_t &inside);
    // Moves the card's record to the front and opens its paragraphs.
    void openText();
    // The outer open's text goes with its record: closed and forgotten.
    void forgetSaved(const CXCdata *record);
    // Closes the open paragraphs and stores them back.
    void storeText();
    // After a change of layout-relevant properties: a fresh layout.
    void relayout();
    // After an edit of a card's text: the shown text is laid out again and
    // redrawn.
    void textChanged(uint32_t cardId);
    int setFlagProperty(CXEvalContext &context, uint32_t mask, bool inverted);
    CXEmbeddedScrollbars shownScrollbars();
    // The tag-15 records after the card texts.
    int loadScrollbars(CXStream *stream, const char *version);
    // Parses "a,b,c" into increasing stops; false (error 185) on a bad one.
    static bool parseTabStops(CXTextSpan text, std::vector<int16_t> &stops);

    CXCdata *cardTexts = nullptr;
    CXCdata *savedText = nullptr;        // the outer open's record
    CXParagraph *paragraphs = nullptr;   // the open text (the front record's)
    CXParagraph *savedParagraphs = nullptr;
    int32_t hScroll = 0;
    int32_t vScroll = 0;
    int32_t totalHeight = 0;
    int32_t widestLine = 0;
    int32_t widestCount = 0;   // how many paragraphs hold a line that wide
    int32_t fixedAscent = 0;
    int32_t largestDescent = 0;
    int32_t fixedLineHeight = 0;
    int16_t firstIndent = 0;
    uint16_t scrollbarWidth = 20;
    // The embedded scrollbars (owned; they send no messages).
    CXScrollbar *vScrollbarObject = nullptr;
    CXScrollbar *hScrollbarObject = nullptr;
    std::vector<int16_t> tabStops;
    std::string label;
    bool hasLabel = false;
    bool focusEnlarged = false;  // the rect holds the Motif focus border
    uint32_t caretOffset = 0;    // the caret in the open text, as an offset
    // The anchor of the text selection (the end that stays while it is
    // extended), and whether a text selection may exist at all.
    uint32_t selectionAnchor = 0;
    uint32_t selectionAnchorEnd = 0;   // a word or line drag: the end of the first word or line
    bool textSelected = false;
    // The caret x up and down movement keeps, from the text origin.
    int64_t rememberedX = -1;
    bool caretOff = false;       // the blinking caret is in its hidden phase
    int selectMode = 0;          // of the drag selection: 0 chars, 1 words, 2 lines
    double lastDoubleClick = -1; // when the last double click came (a third makes lines)
    // The paragraph paragraphOf answered last, valid while textStamp is.
    CXParagraph *spotParagraph = nullptr;
    uint32_t spotStart = 0;
    int32_t spotTop = 0;
    uint32_t spotStamp = 0;
    uint32_t textStamp = 1;
    // The paragraph at the top of the view drawn last, as the spot above.
    CXParagraph *viewParagraph = nullptr;
    uint32_t viewStart = 0;
    int32_t viewTop = 0;
    uint32_t viewStamp = 0;
    // The text selection the paragraph marks hold, valid while marksStamp
    // is textStamp: [marksStart, marksEnd), none when marksNone (no
    // paragraph holds a mark).  Lets a selection change touch only the
    // paragraphs whose marks change.
    uint32_t marksStamp = 0;
    uint32_t marksStart = 0;
    uint32_t marksEnd = 0;
    bool marksNone = true;
    // Counts the changes of line hilites made elsewhere than by the armed
    // line of an autoArm list, which is kept with the count it saw.
    uint32_t hiliteChanges = 0;
    CXParagraph *armedParagraph = nullptr;
    uint32_t armedStart = 0;
    uint32_t armedStamp = 0;
    uint32_t armedChanges = 0;
    // The lit line of a button's menu list, its number, top and first
    // character, kept by the moves that light it so a key or an open need
    // not look through the lines; valid while textStamp and hiliteChanges
    // are those it saw (menuLitStamp 0: not known).
    CXParagraph *menuLitParagraph = nullptr;
    uint32_t menuLitNumber = 0;
    int32_t menuLitTop = 0;
    uint32_t menuLitStart = 0;
    uint32_t menuLitStamp = 0;
    uint32_t menuLitChanges = 0;
    void keepMenuLit(CXParagraph *lit, uint32_t number, int32_t top, uint32_t start);
    // The number of lines and characters of the list, counted once for
    // each textStamp.
    uint32_t menuListLines = 0;
    uint32_t menuListSize = 0;
    uint32_t menuListSizeStamp = 0;
    void countMenuList();
    // The text height and widest line are those of the open paragraphs.
    bool layoutCurrent = false;
};
