// The dispatcher's window event entry points: each event goes to the stack
// that owns the window, or, for keys and the pointer while a popup menu is
// open, to the object whose menu it is.
#include "CXDispatch.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXClipStore.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTooltip.h"
#include "CXUIDC.h"

#include <cctype>

namespace {

// Modifier bit of the Alt key.
constexpr uint16_t altModifier = 4;

// The modifier keys held now.  The display answers what the X event
// dispatch last saw (modifierState).
uint16_t heldModifiers() { return modifierState; }

}  // namespace

// Walks the ring from the front, so when two open stacks answer to the same letter the one nearer
// the front wins. Null means no stack is open or none has such a button.
CXButton *findOpenStackMnemonic(char letter) {
    if (!openStacks || openStacks->isEmpty()) return nullptr;
    // getNth counts from the front; the ring holds a handful of stacks.
    for (uint16_t n = 1; n < UINT16_MAX; ++n) {
        // A null from getNth marks the end of the ring; the loop bound keeps n from wrapping back
        // to 0.
        CXStack *stack = openStacks->getNth(n);
        if (!stack) break;
        if (CXButton *button = stack->findMnemonic(letter)) return button;
    }
    return nullptr;
}

// Only keysyms up to 0xff pass on as a character: 0x61 arrives as 'a', while 0xffc1 arrives as 0.
// A null button is ignored.
void activateButtonFromKey(CXButton *button, uint32_t keysym) {
    if (button) button->activate(true, char(keysym <= 0xff ? keysym : 0));
}

// A closeStackRequest handler can keep the window open: the close goes on only when the message
// was not handled or was passed on. A stack without a current card counts as not handled.
void CXDispatch::onCloseRequest(CXWindow w) {
    CXStack *stack = stackOf(w);
    if (!stack) return;
    CXCard *card = stack->getCurrentCard();
    const ExecStatus status = card ? card->sendMessage("closeStackRequest") : ES_NOT_HANDLED;
    if (status != ES_NOT_HANDLED && status != ES_PASS) return;
    stack->dropKeyFocus();
    stack->close();
    // Comes last, since the stack pointer is not used after this check.
    stack->checkDestroy();
}

void CXDispatch::onFocusIn(CXWindow w) {
    if (CXStack *stack = stackOf(w)) stack->takeKeyFocus();
}

void CXDispatch::onFocusOut(CXWindow w) {
    if (CXStack *stack = stackOf(w)) stack->dropKeyFocus();
}

// True means the key was used. An open menu's owner has the final say, even when it answers false;
// otherwise the window's own stack comes first, and only a key it declines is tried as an Alt
// mnemonic across all open stacks.
bool CXDispatch::onKeyDown(CXWindow w, CXTextSpan keyText, uint32_t keysym) {
    if (menuOwner) return menuOwner->onKeyDown(keyText, keysym);
    CXStack *stack = stackOf(w);
    if (stack && stack->onKeyDown(keyText, keysym)) return true;
    // The empty test must come before text[0] is read below.
    if (keyText.empty() || !(heldModifiers() & altModifier)) return false;
    CXButton *button = findOpenStackMnemonic(keyText.text[0]);
    if (!button) return false;
    activateButtonFromKey(button, keysym);
    return true;
}

void CXDispatch::onKeyUp(CXWindow w, CXTextSpan keyText, uint32_t keysym) {
    if (menuOwner) {
        menuOwner->onKeyUp(keyText, keysym);
    } else if (CXStack *stack = stackOf(w)) {
        stack->onKeyUp(keyText, keysym);
    }
}

void CXDispatch::onMouseMove(CXWindow w, int32_t x, int32_t y) {
    const int16_t x16 = int16_t(x), y16 = int16_t(y);
    if (menuOwner) {
        menuOwner->onMouseMove(x16, y16);
    } else if (CXStack *stack = stackOf(w)) {
        stack->onMouseMove(x16, y16);
    }
}

// Goes to the window's stack even while a menu is open, unlike moves and clicks.
void CXDispatch::onMouseLeave(CXWindow w) {
    if (CXStack *stack = stackOf(w)) stack->onMouseLeave();
}

void CXDispatch::onMouseDown(CXWindow w, uint16_t button) {
    if (menuOwner) {
        menuOwner->onMouseDown(button);
    } else if (CXStack *stack = stackOf(w)) {
        stack->onMouseDown(button);
    }
}

// The receiver is chosen anew for each event, so a press that opens a menu in one stack has its
// release sent to the menu's owner.
void CXDispatch::onMouseUp(CXWindow w, uint16_t button) {
    if (menuOwner) {
        menuOwner->onMouseUp(button);
    } else if (CXStack *stack = stackOf(w)) {
        stack->onMouseUp(button);
    }
}

void CXDispatch::onDoubleDown(CXWindow w, uint16_t button) {
    if (menuOwner) {
        menuOwner->onDoubleDown(button);
    } else if (CXStack *stack = stackOf(w)) {
        stack->onDoubleDown(button);
    }
}

void CXDispatch::onDoubleUp(CXWindow w, uint16_t button) {
    if (menuOwner) {
        menuOwner->onDoubleUp(button);
    } else if (CXStack *stack = stackOf(w)) {
        stack->onDoubleUp(button);
    }
}

void CXDispatch::onTakeFocus(CXWindow w) {
    if (CXStack *stack = stackOf(w)) stack->setKeyFocus(nullptr);
}

void CXDispatch::onPropertyChange(CXWindow w, uint32_t atom) {
    CXStack *stack = stackOf(w);
    // The watch window belongs to no stack, so its changes go to the default stack. The zero test
    // keeps an unset watchWindow from matching window 0.
    if (!stack && w != 0 && w == watchWindow) stack = defaultStack;
    if (stack) stack->handleExternalProperty(w, atom);
}

void CXDispatch::onConfigure(CXWindow w) {
    if (CXStack *stack = stackOf(w)) stack->syncWindowGeometry();
}

void CXDispatch::onMouseEnter(CXWindow w) {
    if (CXStack *stack = stackOf(w)) stack->pointerEntered();
}

void CXDispatch::onExpose(CXWindow w, const CXRect &rect) {
    if (CXStack *stack = stackOf(w)) {
        // The tooltip redraws without using the exposed rectangle; other stacks copy just that
        // part.
        if (tooltipWindow && stack == tooltipWindow)
            tooltipWindow->drawExposed();
        else
            stack->copyToWindow(rect);
    } else if (CXStack *iconified = findStackByIconWindow(w)) {
        iconified->drawIcon();
    }
}

// Losing the clipboard empties it; losing the other selection only deselects the field's text.
void CXDispatch::onSelectionLost(bool clipboardSelection) {
    if (!clipboardSelection) {
        if (selectedField) CXField::unselectText(selectedField, false, false);
    } else if (clipboard) {
        clipboard->clear();
    }
}

// False, with text untouched, means there is no clipboard; a clipboard that yields no text still
// gives true and an empty string. The selected field is deselected in either case.
bool CXDispatch::clipboardTextForRequest(std::string &text) {
    if (selectedField) CXField::unselectText(selectedField, false, false);
    if (!clipboard) return false;
    uint32_t length = 0;
    std::unique_ptr<char[]> clip = clipboard->getText(length);
    // The explicit length keeps any NUL bytes inside the text.
    text.assign(clip ? clip.get() : "", clip ? length : 0);
    return true;
}
