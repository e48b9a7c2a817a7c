// Opening and closing a stack: the mode, the current card opened, and the
// open and close messages in their order, the same with or without a
// display; with one, the stack's window is made, placed, shown and hidden.
#include "CXStack.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <algorithm>

namespace {

constexpr double modalWaitSeconds = 10.0;

// Sends a stack, background or card message to the card, background
// messages to the card's backgrounds.  False when a handler failed.
bool sendOpenMessage(CXCard *card, const char *message, bool toBackgrounds) {
    if (toBackgrounds) return card->sendBackgroundMessages(message, nullptr);
    return card->sendMessage(message) != ES_ERROR;
}

}  // namespace

// The mode a request opens the stack in: a stack of another style than
// toplevel always opens in its style's mode; 13 keeps the mode of an open
// stack; a cantModify stack asked for toplevel shows as mode 2.
uint16_t CXStack::modeFor(int32_t requested) const {
    const uint32_t style = flags & SF_STYLE_MASK;
    if (style != 0) return uint16_t(style + 2);
    if (requested == 13) return mode != 0 ? (mode == modeIconic ? 1 : mode) : 1;
    if (requested < 1 || requested > 11) requested = 1;
    if (requested == 1 && getCantModify()) return 2;
    return uint16_t(requested);
}

// A second open in the same mode shows the stack again and brings it to
// the front.
void CXStack::reopen() {
    if (getStateBit(SS_ICONIC)) {
        if (window != 0 && screen) screen->uniconifyWindow(window);
        uniconify();
    } else if (window != 0 && screen && !getStateBit(SS_OPENING) && lockScreenCount == 0) {
        screen->raiseWindow(window);
        if (mode <= 5 && mode != 4) setKeyFocus(nullptr);
    }
    if (openStacks) openStacks->bringToTop(this);
}

// Where a dialog or menu goes for the rectangle it opens over (in screen
// coordinates).
void CXStack::placeForMode(const CXRect &over) {
    const int32_t centreX = over.x + (int32_t(over.width) - rect.width) / 2;
    const int32_t centreY = over.y + (int32_t(over.height) - rect.height) / 2;
    const int32_t screenHeight = screen ? screen->getHeight() : 0;
    auto put = [this](int32_t x, int32_t y) {
        rect.x = int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
        rect.y = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
    };
    switch (mode) {
    case 5: case 11: put(centreX, centreY); break;
    case 6: case 10: {
        // Below the rectangle, or above it when it would pass the bottom and
        // there is room above.
        const int32_t below = over.y + over.height;
        const int32_t above = over.y - rect.height;
        put(over.x, screenHeight > 0 && below + rect.height > screenHeight && above > 8 ? above : below);
        break;
    }
    case 7: {
        int16_t x = mouseX, y = mouseY;
        if (screen) screen->queryMouse(x, y);
        put(x, y);
        break;
    }
    case 8: put(centreX, over.y); break;
    case 9: put(int32_t(over.x) + over.width - 4, int32_t(over.y) - 4); break;
    default: break;
    }
}

bool CXStack::openWithMessages() {
    // The start-up open also makes the stack the default one at once, so
    // that its open handlers run with it.
    if (mode == 0 && !getStateBit(SS_DELETING) && !getStateBit(SS_BUSY)) defaultStack = this;
    return openInMode(rect, 1);
}

bool CXStack::openInMode(const CXRect &over, int32_t requested) {
    // A stack being deleted, closing, or inside its own pre-open messages
    // stays as it is.
    if (getStateBit(SS_DELETING) || getStateBit(SS_BUSY) || getStateBit(SS_PRE_OPENING)) return true;
    const uint16_t wanted = modeFor(requested);
    if (mode != 0 && (mode == wanted || (mode == modeIconic && wanted <= 2))) {
        reopen();
        return true;
    }
    if (mode != 0) {
        closeWithMessages();
        if (mode != 0) return true;
    }
    mode = wanted;
    // What a menu's items need is taken before anything cuts it to the
    // screen.
    if (mode >= 6 && mode <= 9 && fullMenuHeight == 0) fullMenuHeight = rect.height;
    // A window made for another mode (override-redirect, transient,
    // decorations) is made afresh.
    if (window != 0 && windowMode != 0 && windowMode != mode && !getStateBit(SS_FOREIGN_WINDOW)) destroyOwnWindow();
    if (coloursKept)
        ++openCount;
    else
        CXObject::open();
    if (mode <= 2) savedDefaultStack = this;
    if (!currentCard) currentCard = cards ? cards : findCard(CT_FIRST, CXTextSpan());
    // Only with an X display: nothing happens to a stack without a window.
    createWindow();
    placeForMode(over);
    setWindowHints();
    if (openStacks) openStacks->add(this);
    // Dialogs and menus run with the locks of their own, put back however
    // the opening ends.
    struct SavedLocks {
        explicit SavedLocks(bool active) : active(active) {
            if (!active) return;
            lockStateSave(state);
            lockStateReset();
        }
        ~SavedLocks() {
            if (active) lockStateRestore(state);
        }
        bool active;
        CXLockState state;
    } locks(mode > 2);
    if (!sendOpeningMessages(over)) return false;
    runModalLoop();
    return true;
}

bool CXStack::sendOpeningMessages(const CXRect &over) {
    CXCard *card = currentCard;
    if (!card) {
        // Nothing to show: the stack itself hears its messages.
        for (const char *message : {"preOpenStack", "openStack"})
            if (sendMessage(message) == ES_ERROR) return false;
        return true;
    }
    setState(true, SS_OPENING);
    card->setRect(CXRect{0, 0, rect.width, rect.height});
    card->open();

    // Each message goes only while the card it was meant for is current.
    struct Step {
        const char *message;
        bool toBackgrounds;
    };
    static const Step preOpen[] = {{"preOpenStack", false}, {"preOpenBackground", true}, {"preOpenCard", false}};
    static const Step opened[] = {{"openStack", false}, {"openBackground", true}, {"openCard", false}};
    setState(true, SS_PRE_OPENING);
    for (const Step &step : preOpen) {
        if (currentCard != card || mode == 0) break;
        if (!sendOpenMessage(card, step.message, step.toBackgrounds) && currentCard == card) {
            setState(false, SS_KEY_FOCUS | SS_OPENING | SS_PRE_OPENING);
            // The window shows, so that the error can be seen.
            showWindow();
            return false;
        }
    }
    setState(false, SS_OPENING);
    placeWindow(over);
    card = currentCard;
    for (const Step &step : opened) {
        if (!card || currentCard != card || mode == 0) break;
        if (!sendOpenMessage(card, step.message, step.toBackgrounds) && currentCard == card) {
            setState(false, SS_PRE_OPENING);
            return false;
        }
    }
    setState(false, SS_PRE_OPENING);
    return true;
}

// A modal stack keeps its opener waiting, dispatching events and timers,
// until it closes, leaves the modal mode or a quit is asked.  A stack
// without a window (no display) cannot be answered and does not wait.
void CXStack::runModalLoop() {
    if (mode != modeModal || window == 0 || !screen || quitRequested) return;
    while (mode == modeModal && !quitRequested) {
        lockStateReset();
        screen->handleSignals();
        screen->wait(modalWaitSeconds, true, false);
    }
    if (quitRequested) abortPending = 0;
}

// Fits the stack to the screen, brings the window to it with its title, and
// shows it; a window manager's placement then becomes the stack's
// (syncWindowGeometry, which runs scripts).  Every wait is bounded.
void CXStack::placeWindow(const CXRect &over) {
    if (window == 0 || !screen) return;
    const bool titlebar = !getFlag(SF_HAS_DECORATIONS) || (decorations & 1) != 0;
    if (!fitMenuToScreen(over, screen->getWidth(), screen->getHeight())) screen->boundRect(rect, titlebar);
    updateWindowGeometry();
    updateTitle();
    if (!getFlag(SF_VISIBLE)) return;
    showWindow();
    if (mode <= 5) {
        screen->waitConfigure(window);
        screen->waitReparent(window);
        syncWindowGeometry();
    }
}

void CXStack::closeWithMessages() {
    if (mode == 0) return;
    // A menu cut to the screen takes back the height its items need.
    if (fullMenuHeight != 0) resetMenuScroll(true);
    // A close from inside the close messages ends here; the outer one goes on.
    if (getStateBit(SS_BUSY)) {
        setState(false, SS_BUSY);
        return;
    }
    stopEditingBackground();
    setState(true, SS_BUSY);
    if (CXCard *card = currentCard) {
        card->sendMessage("closeCard");
        card->sendBackgroundMessages("closeBackground", nullptr);
        card->sendMessage("closeStack");
        setState(false, SS_SUSPENDED);
        if (currentCard) currentCard->close();
    } else {
        sendMessage("closeStack");
    }
    forgetIconified();
    if (mouseStack == this) {
        mouseStack = nullptr;
        ibeamCount = 0;
    }
    if (clickStack == this) clickStack = nullptr;
    if (focusedStack == this) focusedStack = nullptr;
    if (openStacks) openStacks->remove(this);
    hideWindow();
    // Closing a modal stack ends the wait of its modal loop at once.
    if (mode == modeModal && screen) screen->setWaitBreak();
    mode = 0;
    if (!coloursKept)
        CXObject::close();
    else if (openCount > 0)
        --openCount;
    setState(false, SS_KEY_FOCUS | SS_BUSY);
}

void CXStack::allocateColorsForSubstacks() {
    if (!substacks || coloursKept || openCount > 0) return;
    CXObject::open();
    --openCount;
    coloursKept = true;
}
