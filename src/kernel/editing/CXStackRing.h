// The open stacks in window stacking order, front first (openStacks), also
// used for the closed stacks the main loop destroys (stacksToDestroy).  The
// open-stack ring decides the top stack, keeps palettes and modal dialogs
// above the others, redraws pending areas, lists the open stacks, and holds
// the accelerator keys of buttons and the menu mnemonics.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXEvalContext;
class CXObject;
class CXStack;

// Stack modes the ring looks at by number.
constexpr uint16_t SM_TOPLEVEL = 1;
constexpr uint16_t SM_PALETTE = 4;
constexpr uint16_t SM_MODAL = 5;
constexpr uint16_t SM_ICONIC = 12;

// The front stack of the lowest mode (toplevel first); null when none.
extern CXStack *topStack;
// The raisePalettes property: palettes stay above the stack brought to the
// front.
extern bool raisePalettes;

class CXStacknode : public CXDLlist {
public:
    explicit CXStacknode(CXStack *s) : stack(s) {}
    CXStack *stack;  // not owned
};

// A button's accelerator key: key lower-cased when a letter, modifiers in
// modifierState bits (1 Shift, 2 Control, 4 Alt).
struct CXAccelerator {
    uint16_t key;
    uint16_t modifiers;
    CXObject *button;
    CXStack *stack;
};

struct CXMnemonic {
    char letter;  // lower-cased
    CXObject *button;
};

class CXStackRing {
public:
    CXStackRing() = default;
    ~CXStackRing();
    CXStackRing(const CXStackRing &) = delete;
    CXStackRing &operator=(const CXStackRing &) = delete;

    // Appends the stack at the end of the ring; the open-stack ring then
    // brings it to the top.
    void add(CXStack *stack);
    // Takes the stack's node out (nothing when it is absent); the open-stack
    // ring then recomputes the top stack.
    void remove(CXStack *stack);
    bool isEmpty() const { return head == nullptr; }
    bool contains(const CXStack *stack) const;
    // The first stack that holds the keyboard focus; null when none does.
    CXStack *getFocused() const;
    // Moves the stack (when given and present) to the front, restacks the
    // palettes above it, and recomputes topStack.  Raises windows.  Does
    // nothing while the ring raises windows itself.
    void bringToTop(CXStack *stack);
    // Raises every visible palette and modal dialog, keeping their order,
    // above the stack (none: a toplevel stack), unless raisePalettes is off
    // or the stack is itself a palette or modal dialog.  The window of the
    // first stack raised, else the front palette's window, else 0.
    CXWindow restackPalettes(CXStack *stack);
    // Raises every window but the iconic ones, back to front, so that the
    // ring's order is the screen's; the window of the first raised, or 0.
    CXWindow raiseWindows();
    void installColormaps();
    // Redraws the pending area of every stack, or with all the whole card of
    // every stack.
    void redrawAll(bool all);
    // Closes the front stack until none is left (shutdown).  Closing may send
    // messages and so run scripts.
    void closeAll();
    // Deletes every stack of the ring through the dispatcher, with messages
    // locked, after clearing the clipboard.
    void destroyAll();
    // The n-th stack from the front counting from 1 (0 also gives the
    // front); null past the end.
    CXStack *getNth(uint16_t n) const;
    // The property of every stack in ring order, one per line, skipping
    // stacks shown as a button's menu (the openStacks text).  May run getProp
    // handlers.
    void listProperty(CXEvalContext &context, PropertyCode code);
    // Cancels and reschedules the "idle" messages of every stack and its
    // current card (after a tool change).
    void restartIdleTimers();

    // Activates the first button whose accelerator is the key with the
    // modifiers held now (Shift ignored), looking at the stacks in ring
    // order.  Runs scripts.  False when none matches.
    bool handleAccelerator(uint32_t key);
    void addAccelerator(CXObject *button, CXStack *stack, uint16_t key, uint16_t modifiers);
    // Changes the button's first record, or adds one for its stack.
    void setAccelerator(CXObject *button, uint16_t key, uint16_t modifiers);
    // Removes the button's records, or with a stack only its first record
    // of that stack.
    void removeAccelerators(CXObject *button, CXStack *stack);
    void addMnemonic(CXObject *button, char letter);
    // Removes the button's first mnemonic.
    void removeMnemonic(CXObject *button);
    // The button of the first mnemonic of the letter (any case) that belongs
    // to a stack of the ring, looking at the stacks in ring order; null when
    // none.
    CXObject *findMnemonic(char letter) const;
    // Drops every accelerator and mnemonic of a button that goes away.
    void forgetButton(const CXObject *button);

    const std::vector<CXAccelerator> &getAccelerators() const { return accelerators; }
    const std::vector<CXMnemonic> &getMnemonics() const { return mnemonics; }

private:
    CXStacknode *find(const CXStack *stack) const;
    void findTopStack();

    CXStacknode *head = nullptr;
    std::vector<CXMnemonic> mnemonics;
    std::vector<CXAccelerator> accelerators;
    bool lock = false;  // set while raiseWindows raises windows
};
