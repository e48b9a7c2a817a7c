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
struct CXStream;

// Flag-word bit: a closed stack is deleted (the destroyStack property).
constexpr uint32_t SF_DESTROY_STACK = 0x20000000;

class CXStack : public CXObject {
public:
    CXStack() = default;
    // Closes the stack when it is open; deletes its cards and substacks.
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
};
