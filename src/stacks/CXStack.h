// A stack: the window of cards that a stack file holds.  This is the minimal
// form that start-up, the main loop and shutdown need (file name, geometry,
// opening and closing, the record entry points, a script file as the stack's
// script, and the narrow forms of the cards, substacks, windows, lookups
// and events the dispatcher calls); the stack data model, its windows and
// its records replace it.
#pragma once

#include "CXDC.h"
#include "CXObject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CXButton;
class CXCard;
class CXControl;
class CXEvalContext;
class CXExpression;
struct CXStream;

// Flag-word bit: a closed stack is deleted (the destroyStack property).
constexpr uint32_t SF_DESTROY_STACK = 0x20000000;

class CXStack : public CXObject {
public:
    CXStack() = default;
    // Closes the stack when it is open, takes it off the dispatcher's menu
    // stacks, deletes its cards and substacks.
    ~CXStack() override;

    ChunkType getType() const override { return CT_STACK; }
    const char *getTypeName() const override { return "stack"; }
    CXStack *getStack() override { return this; }

    // Reads the stack record that follows its tag byte (3 or 22); 0 on
    // success, else the failing read's status.  Minimal form until the
    // stack data model exists: a plain record holds the common object
    // record and the (null) salt and digest, and must end there (at a
    // substack's tag or the final 0); password-protected records and
    // records with cards, controls or clips are refused.
    int load(CXStream *stream, const char *version, uint8_t tag);
    // Reads the substacks that follow the main stack (each a tag 3 or 22
    // and a record) up to the first other byte, which is left in the
    // stream; 0 on success.
    int loadSubstacks(CXStream *stream, const char *version);
    // Writes the tag and the record, then every substack's; 0 or the
    // failing write's status.  Minimal form: the record is what the
    // minimal load reads.
    int save(CXStream *stream);

    void setFileName(const char *path) { fileName = path ? path : ""; }
    const std::string &getFileName() const { return fileName; }
    // Takes an X geometry text (the -g option) for the window's position.
    void setGeometry(const char *geometry) { geometryText = geometry ? geometry : ""; }
    const std::string &getGeometry() const { return geometryText; }

    // Opens the stack as a toplevel stack: it joins the open stacks.
    void open() override;
    // Closes the stack: it leaves the open stacks.
    void close() override;
    // 0 closed, 1 toplevel.
    uint16_t getMode() const { return mode; }

    void allocateColorsForSubstacks() {}

    // The text of a script file becomes the stack's script and is compiled
    // at once.  True when it compiled and has at least one message handler;
    // otherwise the parse errors are logged (or the compiled script has no
    // message handlers).
    bool loadScriptFile(std::string text);

    // Sends along the message path (CXObject::sendMessage) and keeps the
    // names of the messages sent through the stack itself, which start-up
    // checks look at while stacks have no cards to show what they received.
    ExecStatus sendMessage(CXTextSpan message, CXArgNode *parameters = nullptr, bool changeDefault = true,
                           bool explicitSend = false);
    const std::vector<std::string> &getReceivedMessages() const { return receivedMessages; }

    // --- Minimal forms of the stack data model the dispatcher uses

    // The card shown, or null for a stack without cards.
    CXCard *getCurrentCard() const { return currentCard; }
    // The stack takes the card over: it becomes the card's owner, and the
    // card joins the cards after the current one and becomes current.  No
    // messages are sent (the full stack goes to the new card).
    void addCard(CXCard *card);

    // The first substack (the head of the ring), or null.
    CXStack *getSubstacks() const { return substacks; }
    // The stack takes the substack over and becomes its owner.
    void addSubstack(CXStack *stack);
    // The main stack of a substack; a main stack answers itself.
    CXStack *getMainStack();
    // This stack when the name is its short name or its file name (any
    // case); otherwise a number n gives the n-th substack of this stack,
    // counting round the ring, and another name the main stack's substack
    // of that name.  Null when none has it.
    CXStack *findSubstack(CXTextSpan name);
    // The stack of that name found through the stackFiles list, loading its
    // file.  Minimal form: there is no stackFiles list yet, so none.
    CXStack *loadFromStackFiles(CXTextSpan name);
    // The control or clip of that type with that id or name in the stack's
    // family.  Minimal form: stacks hold no controls or clips yet, so none.
    CXObject *findObjectByIdInFamily(ChunkType type, uint32_t objectId);
    CXObject *findObjectByNameInFamily(ChunkType type, CXTextSpan objectName);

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

    // Takes the keyboard focus into the current card for the control (or
    // none).  Minimal form: the stack's window gets the X input focus.
    void setKeyFocus(CXControl *control);
    // The pointer came into the window: "mouseEnter" goes to the current
    // card, which runs scripts.
    void pointerEntered();
    // Minimal forms of the window operations, which need the stack window
    // code: reading the window geometry after a configure event, copying
    // the back buffer to an exposed area, drawing the icon, and serving an
    // externals request on the window.  They do nothing yet.
    void syncWindowGeometry() {}
    void copyToWindow(const CXRect &) {}
    void drawIcon() {}
    void handleExternalProperty(uint32_t) {}

    // Menu mnemonics of the stack's buttons, keys lower-cased.
    void addMnemonic(CXButton *button, char key);
    void removeMnemonic(CXButton *button);
    CXButton *findMnemonic(char key) const;

private:
    bool hasSubstack(const CXStack *stack) const;
    bool hasOpenSubstack() const;

    CXCard *cards = nullptr;
    CXCard *currentCard = nullptr;
    CXStack *substacks = nullptr;
    std::vector<std::pair<char, CXButton *>> mnemonics;
    uint32_t altId = 0;
    CXWindow window = 0;
    CXWindow iconWindow = 0;
    std::string fileName;
    std::string geometryText;
    std::vector<std::string> receivedMessages;
    uint16_t mode = 0;

    // ===== Card navigation, find, sort and mark =====================
    // (CXStack_navigation.cpp, CXStack_find.cpp, CXStack_sort.cpp)
public:
    // Stack state-word bits the navigation reads and writes.
    static constexpr uint32_t STATE_HAS_FOCUS = 0x00000010;
    static constexpr uint32_t STATE_OPENING = 0x00004000;
    static constexpr uint32_t STATE_PRE_OPENING = 0x00008000;
    static constexpr uint32_t STATE_MARKED_ONLY = 0x00020000;
    static constexpr uint32_t STATE_TITLE_STALE = 0x04000000;
    // Flag-word bit: messages follow the dynamic path of the card gone to.
    static constexpr uint32_t FLAG_DYNAMIC_PATHS = 0x00080000;

    // Counts the objects of the type up to and including upTo (all of them
    // when upTo is null or not met): substacks, cards that pass the
    // filters, the stack's backgrounds, and controls on the current card.
    void countObjects(ChunkType type, CXObject *upTo, uint16_t &count);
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

    void setMarkedOnly() { setState(true, STATE_MARKED_ONLY); }
    void clearMarkedOnly() { setState(false, STATE_MARKED_ONLY); }
    bool isMarkedOnly() const { return getStateBit(STATE_MARKED_ONLY); }
    void setBackgroundFilter(CXObject *group) { backgroundFilter = group ? group->getId() : 0; }
    void clearBackgroundFilter() { backgroundFilter = 0; }
    uint32_t getBackgroundFilter() const { return backgroundFilter; }
    // Whether the card passes the marked-only and background filters.
    bool cardPassesFilters(CXCard *card);

    // Count 0 redraws the current card; otherwise moves count times to the
    // next card (every card counts).  An abort key stops it with execution
    // error 452.  Runs scripts.
    void showCards(uint32_t count);

    // Background editing.  Nothing starts an edit yet (that needs the
    // group's children as the stack's controls), so no edit is ever in
    // progress and stopping one does nothing.
    bool isEditingBackground() const { return editedBackground != nullptr; }
    void stopEditingBackground();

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
    bool findOnCard(CXCard *card, uint16_t mode, const std::vector<CXTextSpan> &pieces, CXObject *field);
    // Goes to the next card (from the current one round the ring) that holds
    // the text and shows it; the result "not found" when no card does.
    // Runs scripts.
    void findText(CXEvalContext &context, uint16_t mode, CXTextSpan text, CXExpression *fieldExpression);
    // Marks (or unmarks) every card holding the text.
    void markCardsByFind(CXEvalContext &context, uint16_t mode, CXTextSpan text,
                         CXExpression *fieldExpression, bool mark);
    // Marks (or unmarks) every card, or those for which the condition
    // evaluated with the card current gives "true".  Runs scripts.
    void markCards(CXEvalContext &context, CXExpression *condition, bool mark);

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
    // The cards in ring order from the given one (the first when null);
    // scripts that run later may take cards out, so walks that run
    // scripts go over such a list.
    void collectCards(CXCard *from, std::vector<CXCard *> &out) const;
    bool holdsCard(const CXCard *card) const;
    // The field an expression of find or mark names, or null.
    CXObject *resolveFindField(CXEvalContext &context, CXExpression *fieldExpression);

    uint32_t backgroundFilter = 0;
    CXObject *editedBackground = nullptr;
    // ===== end of card navigation =====================================
};
