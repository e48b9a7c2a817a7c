// Opening and closing a stack: the mode, the current card opened, and the
// open and close messages in their order, the same with or without a
// display; with one, the stack's window is made, placed, shown and hidden.
#include "CXStack.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"

namespace {

// Sends a stack, background or card message to the card, background
// messages to the card's backgrounds.  False when a handler failed.
bool sendOpenMessage(CXCard *card, const char *message, bool toBackgrounds) {
    if (toBackgrounds) return card->sendBackgroundMessages(message, nullptr);
    return card->sendMessage(message) != ES_ERROR;
}

}  // namespace

bool CXStack::openWithMessages() {
    // A stack being deleted, closing, or inside its own pre-open messages
    // stays as it is.
    if (getStateBit(SS_DELETING) || getStateBit(SS_BUSY) || getStateBit(SS_PRE_OPENING)) return true;
    if (mode != 0) {
        if (openStacks) openStacks->add(this);
        if (window != 0 && screen && lockScreenCount == 0 && !getStateBit(SS_OPENING)) screen->raiseWindow(window);
        return true;
    }
    mode = 1;
    defaultStack = savedDefaultStack = this;
    if (!currentCard) currentCard = cards ? cards : findCard(CT_FIRST, CXTextSpan());
    // Only with an X display: nothing happens to a stack without a window.
    createWindow();
    setWindowHints();
    if (openStacks) openStacks->add(this);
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
    placeWindow();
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

// Fits the stack to the screen, brings the window to it with its title, and
// shows it; a window manager's placement then becomes the stack's
// (syncWindowGeometry, which runs scripts).  Every wait is bounded.
void CXStack::placeWindow() {
    if (window == 0 || !screen) return;
    const bool titlebar = !getFlag(SF_HAS_DECORATIONS) || (decorations & 1) != 0;
    screen->boundRect(rect, titlebar);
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
    if (openStacks) openStacks->remove(this);
    hideWindow();
    mode = 0;
    setState(false, SS_KEY_FOCUS | SS_BUSY);
}
