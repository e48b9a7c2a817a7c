// The virtual operations of the object base as every object class inherits
// them: opening and closing, keyboard focus, the key messages, popup menus,
// timers, properties of the base, clipboard and undo requests.
#include "CXObject.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXArgNode.h"
#include "CXButton.h"
#include "CXPixmapCache.h"
#include "CXSelection.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <cstdio>
#include <string>

namespace {

// X keysyms (and the OSF vendor ones) the key messages name.
constexpr uint32_t XK_BACKSPACE = 0xff08;
constexpr uint32_t XK_TAB = 0xff09;
constexpr uint32_t XK_RETURN = 0xff0d;
constexpr uint32_t XK_ESCAPE = 0xff1b;
constexpr uint32_t XK_LEFT = 0xff51;
constexpr uint32_t XK_DOWN = 0xff54;
constexpr uint32_t XK_INSERT = 0xff63;
constexpr uint32_t XK_KP_ENTER = 0xff8d;
constexpr uint32_t XK_F1 = 0xffbe;
constexpr uint32_t XK_F35 = 0xffe0;
constexpr uint32_t XK_DELETE = 0xffff;
constexpr uint32_t XK_SPACE = 0x0020;
constexpr uint32_t OSF_COPY = 0x1004ff02;
constexpr uint32_t OSF_CUT = 0x1004ff03;
constexpr uint32_t OSF_PASTE = 0x1004ff04;
constexpr uint32_t OSF_UNDO = 0x1004ff65;
constexpr uint32_t OSF_HELP = 0x1004ff6a;

// A key with its own message: plain, or another one while a modifier is
// held (the first modifier that matches wins).
struct KeyMessage {
    uint32_t keysym;
    const char *plain;
    // Tested as a bit of modifierState; a null message beside it means the row has no such
    // variant.
    uint16_t modifier1;
    const char *modified1;
    uint16_t modifier2;
    const char *modified2;
};

// A keysym found here never reaches the character branch of onKeyDown, so these keys send no
// keyDown or commandKeyDown. The plain message may be null: Insert without a modifier sends
// nothing from this table.
const KeyMessage keyMessages[] = {
    {XK_BACKSPACE, "backspaceKey", MS_ALT, "undoKey", 0, nullptr},
    {OSF_UNDO, "undoKey", 0, nullptr, 0, nullptr},
    {XK_RETURN, "returnKey", 0, nullptr, 0, nullptr},
    {XK_ESCAPE, "escapeKey", 0, nullptr, 0, nullptr},
    {XK_INSERT, nullptr, MS_CONTROL, "copyKey", MS_SHIFT, "pasteKey"},
    {OSF_PASTE, "pasteKey", 0, nullptr, 0, nullptr},
    {XK_KP_ENTER, "enterKey", 0, nullptr, 0, nullptr},
    {XK_DELETE, "deleteKey", MS_SHIFT, "cutKey", 0, nullptr},
    {OSF_CUT, "cutKey", 0, nullptr, 0, nullptr},
    {OSF_COPY, "copyKey", 0, nullptr, 0, nullptr},
    {OSF_HELP, "help", 0, nullptr, 0, nullptr},
};

// Indexed by keysym minus XK_LEFT, so the order must follow the keysyms: 0xff53 - 0xff51 = 2 gives
// "right".
const char *const arrowNames[] = {"left", "up", "right", "down"};

const KeyMessage *findKeyMessage(uint32_t keysym) {
    for (const KeyMessage &k : keyMessages)
        if (k.keysym == keysym) return &k;
    return nullptr;
}

// The message of a key of the table under the present modifiers, or null
// when that combination has none.
const char *keyMessageText(const KeyMessage &k) {
    // With Control and Shift both held (modifierState 3), Insert gives copyKey, because this test
    // comes before the one for pasteKey.
    if (k.modified1 && (modifierState & k.modifier1)) return k.modified1;
    if (k.modified2 && (modifierState & k.modifier2)) return k.modified2;
    return k.plain;
}

// Control with these letters names an editing message of its own.  The
// keysym tells the letter, since with Control held the key text is a
// control character.
const char *controlLetterMessage(CXTextSpan keyText, uint32_t keysym) {
    // Keysyms below 256 are Latin-1 codes, so Control-C is seen as 'c' (99) although its text is
    // byte 3. A larger keysym falls back to the first text byte, and empty text becomes 0, which
    // matches no case.
    int letter = keysym < 256 ? int(keysym) : keyText.empty() ? 0 : keyText.text[0];
    switch (letter) {
    case 'C': case 'c': return "copyKey";
    case 'V': case 'v': return "pasteKey";
    case 'X': case 'x': return "cutKey";
    case 'Z': case 'z': return "undoKey";
    default: return nullptr;
    }
}

// The character a key stands for in the modified key messages: the typed
// byte, the keysym itself for control characters (or with Control held),
// and the keysym in decimal beyond Latin-1.
std::string keyCharacter(CXTextSpan keyText, uint32_t keysym) {
    if (keysym >= 256) return std::to_string(keysym);
    unsigned char first = keyText.empty() ? 0 : static_cast<unsigned char>(keyText.text[0]);
    // Shift-A has the text "A" and returns it. With Control held the text is passed over and
    // keysym 97 gives "a".
    if (first >= 32 && !(modifierState & MS_CONTROL)) return std::string(1, char(first));
    // An empty result tells onKeyDown that there is no character to send.
    if (keysym == 0) return std::string();
    return std::string(1, char(keysym));
}

// An error counts as unhandled just like a missing handler, so the default action of a key still
// follows when its handler fails.
bool handled(ExecStatus status) { return status == ES_NORMAL; }

void reportBaseError(const char *what, const std::string &name) {
    std::fprintf(stderr, "Object: ERROR tried to %s %s\n", what, name.c_str());
}

// The point in the window of the stack `from` in the window of `to`;
// unchanged when either is missing.
CXPoint mapBetweenStacks(const CXStack *from, const CXStack *to, CXPoint point) {
    return from && to ? from->mapPointTo(to, point) : point;
}

}  // namespace

// --- Type

ChunkType CXObject::getType() const { return CT_UNDEFINED; }

const char *CXObject::getTypeName() const { return "control"; }

// --- Opening and closing

void CXObject::open() {
    // Opens nest: only the first one allocates, and only the close that brings the count back to 0
    // releases.
    if (openCount++ > 0) return;
    // An id of 0 means none has been given yet. Without a stack it stays 0 and is tried again at
    // the next first open.
    if (id == 0) {
        CXStack *stack = getStack();
        if (stack) id = stack->newId();
    }
    allocateColorsAndPatterns();
}

void CXObject::close() {
    // An unmatched close stops before the decrement, so the count cannot pass below zero.
    if (openCount == 0) return;
    if (--openCount > 0) return;
    if (state & OS_POPUP_MENU) closePopupMenu(false);
    releaseColorsAndPatterns();
    if (isSelected() && selection) selection->remove(this);
    // runFoundHandler raises runningCount while a handler uses scriptCode. A handler may close its
    // own object, and deleting the code then would take it away from under the running handler.
    if (runningCount == 0) {
        delete scriptCode;
        scriptCode = nullptr;
    }
}

void CXObject::allocateColorsAndPatterns() {
    if (screen)
        for (CXColor &colour : colors) screen->allocColor(colour);
    // Keeps the pixmaps parallel to patternIds. Without a cache a slot gets 0, which the release
    // skips.
    patternPixmaps.resize(patternIds.size());
    for (size_t i = 0; i < patternIds.size(); ++i) patternPixmaps[i] = pixmapCache ? pixmapCache->getPixmap(patternIds[i], this) : 0;
}

void CXObject::releaseColorsAndPatterns() {
    if (screen)
        for (CXColor &colour : colors) screen->freeColor(colour);
    // The pixmaps are shared through the cache, which counts their users.
    for (CXPixmap &pixmap : patternPixmaps) {
        // The slot is zeroed afterwards so that a second release cannot lower the cache's count
        // again.
        if (pixmap && pixmapCache) pixmapCache->release(pixmap);
        pixmap = 0;
    }
}

// --- Keyboard focus

void CXObject::takeKeyFocus() {}

bool CXObject::focusNext() {
    // Only answers whether this object can take the focus; nothing is changed here. One that
    // already has the focus answers false, and showInvisibles lets a hidden object qualify.
    if (!(flags & OF_TRAVERSAL) || (state & OS_KEY_FOCUS) || (flags & OF_DISABLED)) return false;
    return showInvisibles || isVisible();
}

// The qualified call bypasses any override of focusNext: for a single object both directions have
// the same answer.
bool CXObject::focusPrevious() { return CXObject::focusNext(); }

void CXObject::dropKeyFocus() {}

// --- Keys

bool CXObject::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    // Messages are tried in turn and the first one handled ends the key. This one carries the
    // keysym in decimal, so Return (0xff0d) arrives as "65293".
    std::string number = std::to_string(keysym);
    if (handled(sendMessageWithText("rawKeyDown", CXTextSpan(number)))) return true;

    if (const KeyMessage *k = findKeyMessage(keysym)) {
        const char *message = keyMessageText(*k);
        if (message && handled(sendMessage(message))) return true;
    } else if (keysym == XK_TAB) {
        if (handled(sendMessage("tabKey"))) return true;
        CXStack *stack = getStack();
        // An unhandled Tab moves the focus within the current card. The outcome of the move is not
        // looked at, so the key still goes on to the checks below.
        if (CXCard *card = stack ? stack->getCurrentCard() : nullptr) {
            if (modifierState & MS_SHIFT) card->focusPrevious();
            else card->focusNext();
        }
    } else if (keysym >= XK_LEFT && keysym <= XK_DOWN) {
        if (handled(sendMessageWithText("arrowKey", arrowNames[keysym - XK_LEFT]))) return true;
    } else if (keysym >= XK_F1 && keysym <= XK_F35) {
        // Numbers start at 1: 0xffbe gives 1 and 0xffe0 gives 35. This branch returns directly, so
        // a function key never reaches the Control letters or an open popup menu.
        ExecStatus status = sendMessageWithNumber("functionKey", int32_t(keysym - XK_F1 + 1));
        if (!handled(status) && keysym == XK_F1) status = sendMessageWithText("help", keyText);
        return handled(status);
    } else {
        std::string c = keyCharacter(keyText, keysym);
        if (!c.empty()) {
            ExecStatus status = ES_NOT_HANDLED;
            bool accelerator = false;
            // Control outranks Alt, and Alt outranks the next modifier: with modifierState 6 only
            // commandKeyDown is sent. Plain keyDown needs key text, so a key without any sends
            // nothing here.
            if (modifierState & MS_CONTROL) {
                status = sendMessageWithText("commandKeyDown", CXTextSpan(c));
                accelerator = true;
            } else if (modifierState & MS_ALT) {
                status = sendMessageWithText("optionKeyDown", CXTextSpan(c));
                accelerator = true;
            } else if (modifierState & MS_MOD2) {
                status = sendMessageWithText("controlKeyDown", CXTextSpan(c));
            } else if (!keyText.empty()) {
                status = sendMessageWithText("keyDown", keyText);
            }
            if (handled(status)) return true;
            // Accelerators come after the script has declined the message, and only for Control
            // and Alt.
            if (accelerator && openStacks && openStacks->handleAccelerator(keysym)) return true;
        }
    }

    // Control-C therefore sends commandKeyDown first, and copyKey only if neither a handler nor an
    // accelerator took it.
    if (!emacsKeyBindings && (modifierState & MS_CONTROL)) {
        const char *message = controlLetterMessage(keyText, keysym);
        if (message && handled(sendMessage(message))) return true;
    }

    if ((state & OS_POPUP_MENU) && popupMenuStack) return popupMenuKeyDown(keyText, keysym);
    return false;
}

bool CXObject::onKeyUp(CXTextSpan keyText, uint32_t keysym) {
    std::string number = std::to_string(keysym);
    if (handled(sendMessageWithText("rawKeyUp", CXTextSpan(number)))) return true;
    if (keyText.empty()) return false;
    unsigned char first = static_cast<unsigned char>(keyText.text[0]);
    // Only printable ASCII, 32 to 126, sends keyUp; a byte such as 233 gets rawKeyUp alone.
    if (first < 32 || first > 126) return false;
    return handled(sendMessageWithText("keyUp", keyText));
}

// --- Popup menus

bool CXObject::openPopupMenu(CXStack *menuStack) {
    // The pointer and key methods test both this global and OS_POPUP_MENU, so the two must be set
    // together. Everything set here, the pointer grab included, is undone in releasePopupMenu.
    popupMenuStack = menuStack;
    if (screen) screen->grabPointer(getStackWindow());
    if (dispatcher) dispatcher->setMenuOwner(this);
    state |= OS_POPUP_MENU;
    ++menuDepth;
    menuObject = this;
    return true;
}

void CXObject::closePopupMenu(bool dropFocus) { releasePopupMenu(dropFocus, true); }

void CXObject::releasePopupMenu(bool dropFocus, bool redraw) {
    if (screen) screen->ungrabPointer();
    state &= ~OS_POPUP_MENU;
    if (dispatcher) dispatcher->clearMenuOwner();
    if (redraw) redrawRect(rect, false);
    // The global is cleared before the menu is touched, so code reached from dropKeyFocus or close
    // no longer finds a popup menu showing. The local copy keeps the menu reachable.
    CXStack *menu = popupMenuStack;
    popupMenuStack = nullptr;
    if (menu) {
        // While OS_MOUSE_PRESSED is set the menu keeps its keyboard focus even if the caller asks
        // to drop it.
        if (dropFocus && !(state & OS_MOUSE_PRESSED)) menu->dropKeyFocus();
        menu->close();
    }
    // menuDepth is unsigned, so a release without a matching open would otherwise wrap 0 to 255.
    if (menuDepth > 0) --menuDepth;
    // Another object may have opened a menu since; its claim is left alone.
    if (menuObject == this) menuObject = nullptr;
}

bool CXObject::popupMenuKeyDown(CXTextSpan keyText, uint32_t keysym) {
    // Copied first, because closePopupMenu clears the global.
    CXStack *menu = popupMenuStack;
    if (keysym == XK_SPACE || keysym == XK_RETURN || keysym == XK_KP_ENTER) {
        // Closing first releases the pointer grab before the item acts. Passing false skips
        // dropKeyFocus, since the focus is what identifies the chosen item.
        closePopupMenu(false);
        std::string label;
        uint16_t number = 0;
        // The item with the keyboard focus is the one chosen.
        if (menu && menu->menuKeyDown(label, number) && menu->getCurrentCard())
            CXStack::activateMenuItem(menu->getCurrentCard()->getKeyFocusControl(),
                                      keyText.empty() ? char(0) : keyText.text[0]);
        // Sent even when no item could be activated.
        sendMessageWithNumber("mouseUp", 1);
        return true;
    }
    if (keysym == XK_ESCAPE) {
        closePopupMenu(true);
        return true;
    }
    if (keyText.empty()) return false;
    // A character that matches no mnemonic leaves the menu open and the key unhandled.
    CXObject *button = menu ? menu->findMnemonic(keyText.text[0]) : nullptr;
    if (!button) return false;
    closePopupMenu(false);
    CXStack::activateMenuItem(button, keyText.text[0]);
    sendMessageWithNumber("mouseUp", 1);
    return true;
}

// --- Pointer

bool CXObject::onMouseMove(int16_t x, int16_t y) {
    // The flag belongs to this object while the menu pointer is shared by all, so both are needed
    // to know that the open menu is this object's.
    if (!(state & OS_POPUP_MENU) || !popupMenuStack) return false;
    CXPoint p = mapBetweenStacks(getStack(), popupMenuStack, CXPoint{x, y});
    popupMenuStack->onMouseMove(p.x, p.y);
    return true;
}

void CXObject::giveMouseFocus(CXObject *child) {
    // Climbs the owner chain until a class overrides this; without an owner the request is
    // dropped.
    if (owner) owner->giveMouseFocus(child);
}

void CXObject::onMouseLeave() {}

bool CXObject::onMouseDown(uint16_t button) {
    if (!(state & OS_POPUP_MENU) || !popupMenuStack) return false;
    CXStack *menu = popupMenuStack;
    CXPoint p = mapBetweenStacks(getStack(), menu, CXPoint{mouseX, mouseY});
    if (menu->pointInCard(CXPoint{int16_t(p.x - 1), int16_t(p.y - 1)})) {
        // Remembers that the press began in the menu, which releasePopupMenu consults before
        // dropping the focus.
        state |= OS_MOUSE_PRESSED;
        menu->onMouseDown(button);
        return true;
    }
    CXStack *submenu = nullptr;
    // A press inside the open submenu counts as handled here and leaves both menus open.
    if (menu->menuCascadeButton(submenu) && submenu &&
        submenu->pointInCard(mapBetweenStacks(getStack(), submenu, CXPoint{mouseX, mouseY})))
        return true;
    // A press elsewhere dismisses the menu but returns false, so the caller still sees the press
    // as unhandled.
    closePopupMenu(false);
    state &= ~OS_MOUSE_PRESSED;
    return false;
}

bool CXObject::onMouseUp(uint16_t button) {
    if (!(state & OS_POPUP_MENU) || !popupMenuStack) return false;
    CXStack *menu = popupMenuStack;
    // The right and bottom edges are excluded: x 10 with width 20 covers 10 to 29.
    bool inOwnRect = mouseX >= rect.x && mouseY >= rect.y && mouseX < rect.x + rect.width &&
                     mouseY < rect.y + rect.height;
    // Releasing over the object itself, outside the menu, leaves the menu open, so a click on the
    // object can open it and let go.
    if (inOwnRect && !menu->pointInCard(mapBetweenStacks(getStack(), menu, CXPoint{mouseX, mouseY})))
        return true;
    // Must come before closePopupMenu(true): with the bit still set, the focus would not be
    // dropped.
    state &= ~OS_MOUSE_PRESSED;
    CXStack *submenu = nullptr;
    // The cascade button gets the release while the menu is still open. Otherwise the menu is
    // closed first and then receives the release through the saved pointer.
    if (CXObject *cascade = menu->menuCascadeButton(submenu)) {
        cascade->onMouseUp(button);
        closePopupMenu(true);
    } else {
        closePopupMenu(true);
        std::string label;
        uint16_t number = 0;
        menu->menuMouseRelease(button, label, number);
    }
    return true;
}

bool CXObject::onDoubleDown(uint16_t) { return false; }

bool CXObject::onDoubleUp(uint16_t) { return false; }

// --- Geometry and drawing

bool CXObject::isUncovered(CXObject *child, const CXRect &area) {
    // Each owner is asked in turn; an object without one has nothing to cover it.
    return owner ? owner->isUncovered(child, area) : true;
}

void CXObject::redrawRect(const CXRect &, bool) {
    std::fprintf(stderr, "Object: ERROR tried to redraw object %s\n", name.c_str());
}

void CXObject::setRect(const CXRect &newRect) { rect = newRect; }

// --- Timers

ExecStatus CXObject::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.view() == "idle") {
        // Returning here does not queue the timer again, so idling ends once the object is closed
        // or has no idle handler.
        if (openCount == 0 || !(handlerBits & HB_IDLE)) return ES_NOT_HANDLED;
        ExecStatus status = ES_NORMAL;
        // With any other tool the message is left out, but the timer is still queued again and
        // ES_NORMAL returned.
        if (stackEffectiveTool(getStack()) == 1) status = sendMessage(message, parameters, true, true);
        // Internal timers are matched by their name entry, so the entry
        // that fired is the one to queue again.
        if (screen) screen->addTimer(this, message.text, idleRate);
        return status;
    }
    // Lifts the message lock so that a timer's message is delivered even while messages are
    // locked. The lock and the suppress count are both put back below.
    bool savedLock = lockMessages;
    lockMessages = false;
    ++errorSuppressCount;
    ExecStatus status = sendMessage(message, parameters, true, true);
    // Without a handler the message is run as a statement, with the parameter's value appended:
    // "beep" with 3 runs "beep 3". If the evaluation fails, the message runs alone. The returned
    // status remains ES_NOT_HANDLED either way.
    if (status == ES_NOT_HANDLED) {
        std::string statement(message.view());
        if (parameters) {
            CXEvalContext value;
            value.object = this;
            if (parameters->eval(value)) {
                statement += ' ';
                statement += value.text.view();
            }
        }
        executeStatements(CXTextSpan(statement));
    }
    --errorSuppressCount;
    lockMessages = savedLock;
    return status;
}

// --- Selection, clipboard and undo

void CXObject::select() { state |= OS_SELECTED; }

void CXObject::deselect() {}

// The base supports none of the editing requests from here to undo: each reports the object's name
// on stderr and, where it has a result, returns false or null. A class that can do them overrides
// them.
bool CXObject::cut(bool) {
    reportBaseError("cut", name);
    return false;
}

bool CXObject::copy(bool) {
    reportBaseError("copy", name);
    return false;
}

bool CXObject::remove() {
    reportBaseError("delete", name);
    return false;
}

CXObject *CXObject::paste() {
    reportBaseError("paste", name);
    return nullptr;
}

void CXObject::undo(CXUndoRecord *) { reportBaseError("undo", name); }

// Silent, unlike undo: the base operations above create no undo record, so there is nothing to
// free.
void CXObject::freeUndo(CXUndoRecord *) {}

// --- Owner chain

CXStack *CXObject::getStack() { return owner ? owner->getStack() : defaultStack; }
