// The base of every object of the engine (stacks, cards, groups, controls,
// clips and the dispatcher): identity, ownership, type, the script with its
// compiled form, and message sending along the message path.  The full
// object record and properties grow on top of it.
#pragma once

#include "CXCodes.h"
#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXArgNode;
class CXEvalContext;
class CXScriptCode;
class CXStack;
class CXUndoRecord;

// Flag-word bits the message path reads.
constexpr uint32_t OF_HAS_SCRIPT = 0x00000010;
constexpr uint32_t OF_DISABLED = 0x00001000;
// State-word bit: messages are not delivered to this object.
constexpr uint32_t OS_NO_MESSAGES = 0x00000001;
// handlerBits: the compiled script has these handlers.
constexpr uint16_t HB_IDLE = 1;
constexpr uint16_t HB_MOUSE_WITHIN = 2;
constexpr uint16_t HB_MOUSE_STILL_DOWN = 4;

// Machine stack the message path may use below recursionBase before a
// runaway recursion is stopped with execution error 2.
constexpr size_t CX_RECURSION_LIMIT = 1000000;

class CXObject : public CXDLlist {
public:
    CXObject() = default;
    // Deletes the compiled script and forgets the object as errorObject.
    ~CXObject() override;

    virtual ChunkType getType() const { return CT_UNDEFINED; }
    virtual const char *getTypeName() const { return "object"; }
    // The stack the object belongs to: found along the owner chain (stacks
    // answer themselves); an object without owner answers the default stack.
    virtual CXStack *getStack();

    // Called by the display's wait when a pending message of this object is
    // due.  Sends the message along the message path, so it may run a script.
    virtual void onTimer(const char *message, CXArgNode *parameters);

    virtual void takeKeyFocus();                                             // 5
    virtual void dropKeyFocus();                                             // 8
    virtual bool onKeyDown(CXTextSpan keyText, uint32_t keysym);             // 9
    virtual bool onMouseMove(int16_t x, int16_t y);                          // 11
    virtual void onMouseLeave();                                             // 13
    virtual bool onDoubleDown(uint16_t button);                              // 16
    virtual bool onDoubleUp(uint16_t button);                                // 17
    virtual bool isUncovered(CXObject *child, const CXRect &rect);           // 18
    virtual void redrawRect(const CXRect &rect, bool now);                   // 19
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

    // Runs the handler of that kind and name of this object's script, and
    // with passing set goes on to the owner when there is none or it passed.
    // Compiles the script on first use; runs scripts.
    virtual ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                                     bool includeBackgrounds);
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

    // "<type> id <n>" followed by " of " and the owner's long id where there
    // is one.
    virtual std::string getLongId() const;

    uint32_t getId() const { return id; }
    void setId(uint32_t newId) { id = newId; }
    const std::string &getName() const { return name; }
    void setName(const std::string &newName) { name = newName; }
    CXObject *getOwner() const { return owner; }
    void setOwner(CXObject *newOwner) { owner = newOwner; }
    uint32_t getFlags() const { return flags; }
    void setFlag(bool on, uint32_t mask) { flags = on ? (flags | mask) : (flags & ~mask); }
    uint32_t getState() const { return state; }
    void setState(bool on, uint32_t mask) { state = on ? (state | mask) : (state & ~mask); }
    // Clears (true) or sets (false) the no-messages state bit.
    void allowMessages(bool allowed) { setState(!allowed, OS_NO_MESSAGES); }

protected:
    // The recursion guard: true (after execution error 2, with errorObject
    // := culprit) when the machine stack below recursionBase exceeds the
    // budget.
    static bool recursionTooDeep(CXObject *culprit);
    // Runs the handler of this object's compiled script for one call.
    ExecStatus runHandler(uint16_t kind, CXTextSpan name, CXArgNode *parameters);
    ExecStatus runTraced(CXEvalContext &context, CXArgNode *parameters);

    uint32_t id = 0;
    std::string name;
    CXObject *owner = nullptr;
    uint32_t flags = 0x960; // visible, threeD, opaque, showBorder
    uint32_t state = 0;
    // The script text; the compiled script borrows it, so it changes only
    // together with discarding scriptCode.
    std::string script;
    CXScriptCode *scriptCode = nullptr;
    // Handlers of this object now running; scriptCode is kept while above 0.
    // Wider than the stored byte so deep recursion cannot wrap it.
    uint32_t runningCount = 0;
    uint16_t handlerBits = 0;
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
