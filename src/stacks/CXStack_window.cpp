// The portable half of the stack window: its title and taking the geometry
// the window manager gave it.  Both reach the window through `screen`; a
// stack without a window (no display) has nothing to do here.
#include "CXStack.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"


std::string CXStack::makeTitle() const {
    if (mode == 0 || getName().empty()) return "";
    const std::string &base = getFlag(SF_HAS_LABEL) && !label.empty() ? label : getName();
    if (editedBackground) return base + " (background \"" + editedBackground->getName() + "\")";
    if (getFlag(SF_HAS_LABEL) && !label.empty()) return base;
    const bool oneCard = cards && cards->next() == cards;
    const std::string number = std::to_string(currentCard ? cardNumber(currentCard) : 1);
    if (mode == 1) return oneCard ? base + " *" : base + " (" + number + ") *";
    if (mode == 2 && !oneCard) return base + " (" + number + ")";
    return base;
}

void CXStack::updateTitle() {
    if (mode == 0 || getName().empty()) return;
    if (lockScreenCount > 0 || getStateBit(SS_OPENING)) {
        setState(true, SS_TITLE_CHANGED);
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
    if (window == 0 || !screen || mode == 0 || lockScreenCount > 0 || getStateBit(SS_BUSY)) return;
    CXRect now;
    if (!screen->getWindowGeometry(window, now)) return;
    if (now.width != rect.width || now.height != rect.height) {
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
    if (mode == 0 || getStateBit(SS_ICONIC)) return;
    setState(true, SS_ICONIC);
    ++iconifiedStackCount;
    sendMessage("iconifyStack");
}

void CXStack::uniconify() {
    if (!getStateBit(SS_ICONIC)) return;
    setState(false, SS_ICONIC);
    if (iconifiedStackCount > 0) --iconifiedStackCount;
    if (openStacks) openStacks->bringToTop(this);
    sendMessage("uniconifyStack");
    updateTitle();
}

void CXStack::forgetIconified() {
    if (!getStateBit(SS_ICONIC)) return;
    setState(false, SS_ICONIC);
    if (iconifiedStackCount > 0) --iconifiedStackCount;
}

void CXStack::hideWindow() {
    if (window == 0 || !screen || getStateBit(SS_FOREIGN_WINDOW)) return;
    screen->closeWindow(window);
    screen->flush();
    if (getFlag(SF_DESTROY_WINDOW)) {
        screen->destroyWindow(window);
        windowTitle.clear();
    }
}
