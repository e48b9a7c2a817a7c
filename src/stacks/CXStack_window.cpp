// The portable half of the stack window: its title, taking the geometry the
// window manager gave it, the iconified state, and the keys, pointer and
// focus the window hands the stack.  The window itself is reached through
// `screen`; a stack without a window (no display) has nothing to draw.
#include "CXStack.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXCardHistory.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXGlobalProperties.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXField.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXSelection.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"

#include <cctype>


// Keeps a stack's own record of its window (title, rectangle, iconified state, handles) in step
// with the real one, and passes keys, pointer and focus on to the current card. A mode of 0 stands
// for a stack that is not open, and `window` or `screen` may be missing, so these are tested
// before use. Messages run scripts that can close the stack or change its card, which is why
// several methods test the same members again after sending one. State bits carry work across
// calls: SS_TITLE_CHANGED marks a title put off, SS_BUSY blocks re-entry during a resize, and
// SS_ICONIC keeps each stack counted once.
std::string CXStack::makeTitle() const {
    if (mode == 0 || getName().empty()) return "";
    const std::string &base = getFlag(SF_HAS_LABEL) && !label.empty() ? label : getName();
    if (editedBackground) return base + " (background \"" + editedBackground->getName() + "\")";
    if (getFlag(SF_HAS_LABEL) && !label.empty()) return base;
    // The cards form a ring, so a sole card is its own successor.
    const bool oneCard = cards && cards->next() == cards;
    const std::string number = std::to_string(currentCard ? cardNumber(currentCard) : 1);
    // For a stack "Notes" on its second of three cards, mode 1 gives "Notes (2) *" and mode 2
    // gives "Notes (2)"; with one card they give "Notes *" and "Notes". A label, when in use, has
    // already returned without number or star.
    if (mode == 1) return oneCard ? base + " *" : base + " (" + number + ") *";
    if (mode == 2 && !oneCard) return base + " (" + number + ")";
    return base;
}

void CXStack::updateTitle() {
    if (mode == 0 || getName().empty()) return;
    if (lockScreenCount > 0 || getStateBit(SS_OPENING)) {
        setState(true, SS_TITLE_CHANGED);
        // Emptying the remembered title makes the comparison in the next full update fail, so the
        // name is sent to the window even if it is the same as before.
        windowTitle.clear();
        return;
    }
    setState(false, SS_TITLE_CHANGED);
    std::string title = makeTitle();
    if (title == windowTitle) return;
    windowTitle = std::move(title);
    if (window != 0 && screen) screen->setWindowName(window, windowTitle.c_str());
}

void CXStack::syncWindowGeometry() {
    // SS_BUSY is set while a resizeStack handler runs, so a call from inside that handler stops
    // here instead of sending the message again.
    if (window == 0 || !screen || mode == 0 || lockScreenCount > 0 || getStateBit(SS_BUSY)) return;
    CXRect now;
    if (!screen->getWindowGeometry(window, now)) return;
    if (now.width != rect.width || now.height != rect.height) {
        // The rectangle and the card are updated before the message, so the handler already sees
        // the new size.
        rect.width = now.width;
        rect.height = now.height;
        if (currentCard) currentCard->setRect(CXRect{0, 0, rect.width, rect.height});
        setState(true, SS_BUSY);
        sendMessageWithNumbers("resizeStack", rect.width, rect.height);
        setState(false, SS_BUSY);
    }
    if (now.x != rect.x || now.y != rect.y) {
        rect.x = now.x;
        rect.y = now.y;
        setState(true, SS_POSITION_CHANGED);
        sendMessageWithNumbers("moveStack", rect.x, rect.y);
    }
}

void CXStack::iconify() {
    // The SS_ICONIC test makes a repeated call harmless to iconifiedStackCount: one stack adds
    // one, however often it is told.
    if (mode == 0 || getStateBit(SS_ICONIC)) return;
    setState(true, SS_ICONIC);
    ++iconifiedStackCount;
    sendMessage("iconifyStack");
}

void CXStack::uniconify() {
    if (!getStateBit(SS_ICONIC)) return;
    setState(false, SS_ICONIC);
    // The test keeps the count from dropping below zero.
    if (iconifiedStackCount > 0) --iconifiedStackCount;
    if (openStacks) openStacks->bringToTop(this);
    sendMessage("uniconifyStack");
    updateTitle();
}

// Undoes the bookkeeping of iconify() without raising the stack, sending a message or touching the
// title.
void CXStack::forgetIconified() {
    if (!getStateBit(SS_ICONIC)) return;
    setState(false, SS_ICONIC);
    if (iconifiedStackCount > 0) --iconifiedStackCount;
}

void CXStack::hideWindow() {
    // A foreign window was not made by the stack, so it is neither closed nor destroyed here.
    if (window == 0 || !screen || getStateBit(SS_FOREIGN_WINDOW)) return;
    screen->closeWindow(window);
    screen->flush();
    // Without SF_DESTROY_WINDOW the handles stay, and the closed window can be shown again.
    if (getFlag(SF_DESTROY_WINDOW)) destroyOwnWindow();
}

void CXStack::destroyOwnWindow() {
    if (getStateBit(SS_FOREIGN_WINDOW)) return;
    if (screen) {
        if (window != 0) screen->destroyWindow(window);
        if (iconWindow != 0) screen->destroyWindow(iconWindow);
    }
    // The handles are zeroed even without a screen, so later tests of `window` see that there is
    // none.
    window = iconWindow = 0;
    windowCursor = 0;
    windowMode = 0;
    // With the old title forgotten, updateTitle() names the next window even when the text has not
    // changed.
    windowTitle.clear();
    freeExternals();
}

namespace {

// What a stack takes over with another's window: the bits that describe
// the window itself.  The stack keeps its own password, marking and
// editing state.
constexpr uint32_t takenStateBits = SS_POSITION_CHANGED | SS_PENDING_RECT | SS_REDRAW_PENDING | SS_REDRAW_ALL |
                                    SS_TITLE_CHANGED | SS_FOREIGN_WINDOW;
constexpr uint32_t takenFlagBits = SF_STYLE_MASK | SF_ALWAYS_BUFFER | SF_CANT_MODIFY | SF_HAS_DECORATIONS |
                                   SF_RESIZABLE;

}  // namespace

bool CXStack::takeWindow(CXStack *owner) {
    if (!owner || owner == this || owner->window == 0) return false;
    if (CXCard *card = owner->currentCard) {
        // The owner's handlers run before anything is moved, so an error in one returns false with
        // both stacks still holding their windows. The later messages go out only while the same
        // card is current, since a handler may have gone to another.
        if (card->sendMessage("closeCard") == ES_ERROR) return false;
        if (owner->currentCard == card && !card->sendBackgroundMessages("closeBackground", nullptr)) return false;
        if (owner->currentCard == card && card->sendMessage("closeStack") == ES_ERROR) return false;
    }
    // The handlers may have closed the owner and destroyed its window.
    if (owner->window == 0) return false;
    // The stack's own window goes first; once the handles below are overwritten nothing could
    // destroy it.
    destroyOwnWindow();
    window = owner->window;
    iconWindow = owner->iconWindow;
    windowCursor = owner->windowCursor;
    // Opened in a mode of its own, the stack describes the window anew
    // rather than making another.
    windowMode = 0;
    windowTitle = std::move(owner->windowTitle);
    // The owner must let go of the handles, or its own destroyOwnWindow() would destroy the window
    // this stack now uses.
    owner->window = owner->iconWindow = 0;
    owner->windowCursor = 0;
    owner->windowMode = 0;
    owner->windowTitle.clear();
    // Bits in the mask come from the owner, all others stay: a set SS_UNLOCKED here survives, and
    // SS_FOREIGN_WINDOW follows the window.
    state = (state & ~takenStateBits) | (owner->state & takenStateBits);
    // The owner loses the bits it handed over except SS_POSITION_CHANGED, which it keeps along
    // with its rectangle.
    owner->state &= ~(takenStateBits & ~SS_POSITION_CHANGED);
    flags = (flags & ~takenFlagBits) | (owner->flags & takenFlagBits);
    pendingRect = owner->pendingRect;
    decorations = owner->decorations;
    rect = owner->rect;
    minWidth = owner->minWidth;
    minHeight = owner->minHeight;
    maxWidth = owner->maxWidth;
    maxHeight = owner->maxHeight;
    if (mouseStack == owner) mouseStack = this;
    // The owner's externals ran on the window; this stack's start on it.
    owner->freeExternals();
    startExternals();
    return true;
}

bool CXStack::useWindow(CXWindow foreign) {
    CXRect placed;
    // Asking for the geometry also tests that the window can be reached, and it comes before the
    // stack gives up its own.
    if (foreign == 0 || !screen || !screen->getWindowGeometry(foreign, placed)) return false;
    destroyOwnWindow();
    rect = placed;
    window = foreign;
    setState(true, SS_FOREIGN_WINDOW);
    return true;
}

void CXStack::recreateWindow() {
    if (mode == 0 || getStateBit(SS_FOREIGN_WINDOW)) return;
    if (window != 0 && screen) screen->closeWindow(window);
    destroyOwnWindow();
    const uint32_t style = flags & SF_STYLE_MASK;
    // A style of 1 becomes mode 3 and a style of 3 becomes mode 5; a style of 0 leaves the mode as
    // it is.
    if (style != 0) mode = uint16_t(style + 2);
    createWindow();
    setWindowHints();
    updateWindowGeometry();
    // destroyOwnWindow() emptied windowTitle, so this sends the name to the new window.
    updateTitle();
    if (window == 0) return;
    if (getFlag(SF_VISIBLE)) showWindow();
    updateRect(CXRect{0, 0, rect.width, rect.height});
}

void CXStack::setRect(const CXRect &newRect) {
    // A menu given a new rectangle shows its items from the top again, and
    // the new height is all they have.
    if (fullMenuHeight != 0) resetMenuScroll(false);
    CXRect placed = newRect;
    // A menu dropped from a button stays under it.
    if (mode == 6 || mode == 8) {
        placed.x = rect.x;
        placed.y = rect.y;
        // Equal limits pin the menu to exactly the height it was given.
        minHeight = maxHeight = placed.height;
    }
    // Both comparisons must come before CXObject::setRect() stores the new rectangle, after which
    // nothing would differ.
    const bool moved = placed.x != rect.x || placed.y != rect.y;
    const bool resized = placed.width != rect.width || placed.height != rect.height;
    CXObject::setRect(placed);
    // Set for a closed stack too, so the move is on record before it is opened.
    if (moved) setState(true, SS_POSITION_CHANGED);
    if (mode == 0 || (!moved && !resized)) return;
    if (resized && currentCard) currentCard->setRect(CXRect{0, 0, rect.width, rect.height});
    if (window == 0) return;
    if (lockScreenCount > 0) {
        setState(true, SS_REDRAW_ALL);
        return;
    }
    updateWindowGeometry();
    if (resized) updateRect(CXRect{0, 0, rect.width, rect.height});
}

CXWindow CXStack::getDrawable() {
    if (window != 0 && screen) {
        if (CXWindow buffer = screen->getBackBuffer(window)) return buffer;
        return window;
    }
    return screen ? screen->getRootWindow() : 0;
}

void CXStack::setKeyFocus(CXControl *control) {
    if (selectedField) {
        CXStack *holder = selectedField->getStack();
        // A text selection in some other stack is dropped unless that stack holds the focus.
        if (holder != this && holder != focusedStack) CXField::unselectText(selectedField, false, true);
    }
    if (window != 0 && screen && mode != 0 && getFlag(SF_VISIBLE) && focusedStack != this &&
        !getStateBit(SS_OPENING | SS_ICONIC | SS_BUSY))
        screen->setInputFocus(window);
    // The card learns of the control even when the window was not asked to take the input focus.
    if (control && currentCard) currentCard->setKeyFocus(control);
}

void CXStack::drawIcon() {
    // The window itself shows the icon only while iconified: otherwise it
    // shows the card.
    const CXWindow target = iconWindow != 0 ? iconWindow : getStateBit(SS_ICONIC) ? window : 0;
    CXRect area;
    if (mode == 0 || target == 0 || !screen || !screen->getWindowGeometry(target, area)) return;
    screen->setDrawable(target, 0);
    setDrawingColor(*screen, 1, false, false);
    // The whole area is painted first, so a missing image leaves a plain icon instead of old
    // contents.
    screen->fillRect(CXRect{0, 0, area.width, area.height});
    CXObject *image = icon != 0 ? findObjectByIdInFamily(CT_IMAGE, icon) : nullptr;
    if (image && image->getType() == CT_IMAGE)
        static_cast<CXImage *>(image)->drawCentered(*screen, int16_t(area.width / 2), int16_t(area.height / 2));
    screen->flush();
}

void CXStack::setIconic(bool on) {
    if (mode == 0 || on == getStateBit(SS_ICONIC)) return;
    if (on) {
        // The hints are set before the window manager is asked to iconify, so it acts on current
        // ones.
        setWindowHints();
        if (window != 0 && screen) screen->iconifyWindow(window);
        // Sets SS_ICONIC at once; a later iconify() for the same change then returns without a
        // second message.
        iconify();
    } else {
        if (window != 0 && screen) screen->uniconifyWindow(window);
        uniconify();
    }
}

bool CXStack::setGeometry(const char *geometry) {
    if (!geometry) return false;
    geometryText = geometry;
    // Parsing works on a copy, so text that cannot be parsed leaves `rect` alone, though
    // geometryText has already taken it.
    CXRect placed = rect;
    const uint16_t width = screen ? screen->getWidth() : 0;
    const uint16_t height = screen ? screen->getHeight() : 0;
    if (!parseGeometry(CXTextSpan(geometry), placed, width, height)) return false;
    rect = placed;
    setState(true, SS_POSITION_CHANGED);
    return true;
}

// --- Events from the window: each goes to the current card while the stack
// is open; keys the card leaves are the stack's own.

CXStack *focusedStack = nullptr;

namespace {

// X11 keysym values, as are the Return and keypad Enter values below.
constexpr uint32_t keyLeft = 0xff51, keyUp = 0xff52, keyRight = 0xff53, keyDown = 0xff54;
constexpr uint32_t keyReturn = 0xff0d, keyEnter = 0xff8d;

// The card the arrow keys go to with navigationArrows: Left and Right step
// through the cards (to the first or last with Control).
CXCard *arrowTarget(CXStack *stack, uint32_t keysym, bool control) {
    if (keysym == keyLeft) return stack->findCard(control ? CT_FIRST : CT_PREV, CXTextSpan(""));
    if (keysym == keyRight) return stack->findCard(control ? CT_LAST : CT_NEXT, CXTextSpan(""));
    // Up and Down have no target here; stackKeyDown sends them to the recent cards.
    return nullptr;
}

// The editing keys the stack answers for the selected objects.
enum class EditKey { none, copy, cut, paste, undo, remove };

constexpr uint32_t keyBackSpace = 0xff08, keyInsert = 0xff63, keyDelete = 0xffff;
constexpr uint32_t osfCopy = 0x1004ff02, osfCut = 0x1004ff03, osfPaste = 0x1004ff04, osfUndo = 0x1004ff65;
constexpr uint16_t lookMotif = 1;

EditKey editKeyFor(CXTextSpan keyText, uint32_t keysym, uint16_t modifiers) {
    const bool shift = modifiers & MS_SHIFT, alt = modifiers & MS_ALT;
    switch (keysym) {
    case keyBackSpace: return alt ? EditKey::undo : EditKey::remove;
    case keyInsert: return shift ? EditKey::paste : EditKey::copy;
    // Alt is looked at before Shift, so Delete with both held means undo.
    case keyDelete: return alt ? EditKey::undo : shift ? EditKey::cut : EditKey::remove;
    case osfCopy: return EditKey::copy;
    case osfCut: return EditKey::cut;
    case osfPaste: return EditKey::paste;
    case osfUndo: return EditKey::undo;
    default: break;
    }
    // Control with C, V, X or Z, in every look but Motif.
    if (lookAndFeel == lookMotif || !(modifiers & MS_CONTROL) || keyText.empty()) return EditKey::none;
    // With Control held the text may be a control character (Control-C yields 3), so a Latin-1
    // keysym is preferred: 0x63 and 0x43 both end as 'c'. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    switch (std::tolower(static_cast<unsigned char>(keysym <= 0xff ? char(keysym) : keyText.text[0]))) {
    case 'c': return EditKey::copy;
    case 'v': return EditKey::paste;
    case 'x': return EditKey::cut;
    case 'z': return EditKey::undo;
    default: return EditKey::none;
    }
}

// Runs scripts: copying, pasting and deleting send messages.
void runEditKey(EditKey key) {
    switch (key) {
    case EditKey::copy:
        if (selection) selection->copy();
        break;
    case EditKey::cut:
        if (selection) selection->cut();
        break;
    case EditKey::remove:
        if (selection) selection->deleteObjects();
        break;
    case EditKey::paste:
        // Set before pasting, so that the paste works with the top stack as the default one.
        if (topStack) defaultStack = topStack;
        if (clipboard) {
            CXObject *pasted = nullptr;
            clipboard->paste(pasted);
        }
        break;
    case EditKey::undo:
        if (undoLog) undoLog->undo();
        break;
    case EditKey::none: break;
    }
}

}  // namespace

void CXStack::takeKeyFocus() {
    if (mode == 0) return;
    if (openStacks) openStacks->bringToTop(this);
    focusedStack = this;
    // Only modes 1 and 2 enter the recent cards, and not while a background is being edited.
    if (mode <= 2 && !lockRecent && !editedBackground && recentCards && currentCard) recentCards->addCard(currentCard);
    // dropKeyFocus() sets this bit, so resumeStack answers an earlier suspendStack and is not sent
    // on a first focus.
    if (getStateBit(SS_SUSPENDED)) {
        setState(false, SS_SUSPENDED);
        if (currentCard) currentCard->sendMessage("resumeStack");
    }
    // The mode is tested again because the resumeStack handler may have closed the stack. A stack
    // that already has the focus has still been raised above.
    if (getStateBit(SS_KEY_FOCUS) || mode == 0) return;
    setState(true, SS_KEY_FOCUS);
    if (currentCard && stackEffectiveTool(this) == T_BROWSE) currentCard->takeKeyFocus();
    if (currentCard && (currentCard->getHandlerBits() & HB_IDLE)) currentCard->armIdleTimer();
}

void CXStack::dropKeyFocus() {
    if (!getStateBit(SS_KEY_FOCUS)) return;
    // Another stack may have taken the focus first, and its claim must stand.
    if (focusedStack == this) focusedStack = nullptr;
    setState(false, SS_KEY_FOCUS);
    if (currentCard) currentCard->sendMessage("suspendStack");
    setState(true, SS_SUSPENDED);
    // currentCard is read afresh, as the suspendStack handler may have changed it.
    if (currentCard) currentCard->dropKeyFocus();
}

bool CXStack::stackKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (navigationArrows && mode <= 5 && (keysym == keyLeft || keysym == keyRight)) {
        CXCard *target = arrowTarget(this, keysym, (modifierState & MS_CONTROL) != 0);
        if (target && target != currentCard) setCurrentCard(target, true, true);
        // The key counts as used even when there is no target or it is the card already shown.
        return true;
    }
    if (keysym == keyUp || keysym == keyDown) {
        if (!navigationArrows || mode > 5) return false;
        // Back and forth in the recent cards; with Control to either end.
        if (recentCards && (modifierState & MS_CONTROL))
            recentCards->goToEnd(keysym == keyUp);
        else if (recentCards)
            recentCards->goRelative(keysym == keyUp ? -1 : 1);
        return true;
    }
    if ((keysym == keyReturn || keysym == keyEnter) && !(modifierState & (MS_CONTROL | MS_ALT))) {
        CXObject *button = currentCard ? currentCard->getActiveDefaultButton() : nullptr;
        // The active default button comes before the card's ordinary one. A disabled button does
        // not pass the key on to the other; the answer is simply false.
        if (!button && currentCard) button = currentCard->getDefaultButton();
        if (!button || button->getFlag(OF_DISABLED)) return false;
        button->sendMessageWithText("mouseUp", "1");
        return true;
    }
    // Editing keys come before mnemonics, so Control-C copies even when a button has the mnemonic
    // c.
    const EditKey edit = editKeyFor(keyText, keysym, modifierState);
    if (edit != EditKey::none) {
        runEditKey(edit);
        return true;
    }
    if (keyText.empty()) return false;
    CXButton *button = findMnemonic(keyText.text[0]);
    if (!button) return false;
    activateButtonFromKey(button, keysym);
    return true;
}

bool CXStack::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (mode == 0 || !currentCard) return false;
    // The card has first claim; the stack's own keys apply only to what it leaves.
    if (currentCard->onKeyDown(keyText, keysym)) return true;
    return stackKeyDown(keyText, keysym);
}

void CXStack::giveMouseFocus(CXObject *child) {
    if (mode != 0 && currentCard) currentCard->giveMouseFocus(child);
}

void CXStack::onMouseLeave() {
    if (mode == 0) return;
    if (mouseStack == this) mouseStack = nullptr;
    // The card is not told while the select tool is in effect, though mouseStack is cleared either
    // way.
    if (currentCard && stackEffectiveTool(this) != T_SELECT) currentCard->onMouseLeave();
}

bool CXStack::onMouseDown(uint16_t button) {
    return mode != 0 && currentCard && currentCard->onMouseDown(button);
}

bool CXStack::onMouseUp(uint16_t button) {
    if (mode == 0 || !currentCard) return false;
    const bool handled = currentCard->onMouseUp(button);
    // The pointer may stand over another control now that the press ended.
    if (mode != 0 && mode <= 5 && currentCard && window != 0) currentCard->onMouseMove(mouseX, mouseY);
    return handled;
}

bool CXStack::onDoubleDown(uint16_t button) {
    return mode != 0 && currentCard && currentCard->onDoubleDown(button);
}

bool CXStack::onDoubleUp(uint16_t button) {
    // A closed stack or one without a card answers false, leaving the event unhandled.
    return mode != 0 && currentCard && currentCard->onDoubleUp(button);
}
