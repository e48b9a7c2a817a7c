// The button's data: construction and copying, opening and closing with
// its decorations, the per-card hilites, radio families, the default ring,
// the shown icon, the mnemonic and the accelerator.
#include "CXButton.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXMenu.h"
#include "CXObjptr.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"

#include <cctype>

bool buttonPressFlag = false;

namespace {

constexpr uint16_t LF_WIN95 = 4;

}  // namespace

std::vector<std::string> splitButtonLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

int16_t defaultRingWidth() { return lookAndFeel == LF_WIN95 ? 1 : 4; }

int32_t buttonTabWidth(int32_t textWidth, int16_t ascent) {
    // The Macintosh look's tabs have slanted sides as wide as the row is high.
    return lookAndFeel == LF_MACINTOSH ? textWidth + 2 + 2 * (8 + ascent) : textWidth + 16;
}

CXButton::CXButton() { flags |= BF_NEW_BUTTON; }

CXButton::CXButton(const CXButton &other)
    : CXControl(other), icon(other.icon), hiliteIcon(other.hiliteIcon), label(other.label),
      menuName(other.menuName), text(other.text), acceleratorText(other.acceleratorText),
      menuHistory(other.menuHistory), menuLines(other.menuLines), accelKey(other.accelKey),
      labelWidth(other.labelWidth), family(other.family), menuMouseButton(other.menuMouseButton),
      menuMode(other.menuMode), accelMods(other.accelMods), mnemonic(other.mnemonic) {
    // The copy starts undecorated: the rect loses what the source shows.
    rect = other.undecoratedRect();
    // It starts with no focus, press or menu of its own either.
    state &= ~(CS_KEY_FOCUS | OS_HILITED | BST_MIXED | BST_ARMED | BST_ENGAGED | BST_PASSED_ON | BST_MENU_OPEN |
               BST_PICK_DELIVERED);
    for (CXCdata *d : ringOf(other.cardHilites)) listAppend(cardHilites, new CXCdata(*d));
    if (&other == templateButton && name.empty()) name = "New Button";
}

CXButton::~CXButton() {
    // An open menu gives back its grab and menu owner before anything goes.
    endMenu(true);
    freeMenu(true);
    // The control's close would not reach this class's: close here first.
    while (openCount > 0) close();
    destroyComboBox();
    if (openStacks) openStacks->forgetButton(this);
    destroyList(cardHilites);
}

CXControl *CXButton::clone(bool attachIt, uint16_t placement) {
    CXButton *copy = new CXButton(*this);
    copy->setOwner(owner);
    if (attachIt) copy->attach(placement);
    return copy;
}

CXRect CXButton::undecoratedRect() const {
    const int16_t width = int16_t(ringWidth + focusWidth);
    return width ? rectInset(rect, width) : rect;
}

std::string CXButton::shownText() const { return label ? *label : name; }

// --- Opening and closing

void CXButton::open() {
    CXControl::open();
    showHilite(getCardHilite(0) ? 1 : 0);
    if (openCount > 1) return;
    updateIcon();
    if (flags & BF_DEFAULT) {
        if (CXCard *card = shownCard()) card->setActiveDefaultButton(this);
        ringWidth = defaultRingWidth();
        rect = rectInset(rect, int16_t(-ringWidth));
    }
    registerMnemonic();
    addOwnAccelerator();
    // A pulldown's Control keys work before its menu first opens.
    if (menuMode == MM_PULLDOWN && text && !builtMenu) findMenu();
    else if (builtMenu) addMenuAccelerators();
    // A menu named by menuName registers the keys of its items.
    if (menuName && findMenu()) addMenuAccelerators();
    if (getStyle() == BS_MENU && menuMode == MM_COMBOBOX) createComboBox();
}

void CXButton::close() {
    if (openCount == 0) return;
    CXControl::close();
    if (openCount > 0) return;
    // A button leaving its card takes its open menu and grab with it.
    endMenu(true);
    forgetIcon();
    // Undone by what was applied, not by the look in force now.
    rect = undecoratedRect();
    focusWidth = ringWidth = 0;
    if (CXCard *card = shownCard()) card->forgetDefaultButton(this);
    unregisterMnemonic();
    removeMenuAccelerators();
    removeOwnAccelerator();
    destroyComboBox();
    state &= ~(CS_KEY_FOCUS | BST_ARMED | BST_ENGAGED | BST_PASSED_ON);
}

bool CXButton::stillShown() const {
    // A deleted button waits for the main loop closed and off its card;
    // leaving the card or closing the stack closes the button too.
    if (openCount == 0 || !owner) return false;
    if (owner->getType() == CT_GROUP) return true;
    CXCard *card = const_cast<CXButton *>(this)->getCard(0);
    return card && card->hasControlId(id);
}

CXCard *CXButton::shownCard() { return getCard(0); }

uint32_t CXButton::currentCardId() {
    CXCard *card = shownCard();
    return card ? card->getId() : 0;
}

// --- Hilites

CXCdata *CXButton::hiliteRecord(uint32_t cardId) {
    if (flags & BF_SHARED_HILITE) cardId = 0;
    for (CXCdata *d : ringOf(cardHilites))
        if (d->getId() == cardId) {
            listMoveToFront(cardHilites, d);
            return d;
        }
    CXCdata *d = new CXCdata(cardId);
    listPrepend(cardHilites, d);
    return d;
}

bool CXButton::getCardHilite(uint32_t cardId) {
    if (cardId == 0) cardId = currentCardId();
    return hiliteRecord(cardId)->getHilite();
}

bool CXButton::showHilite(uint8_t value) {
    const uint32_t before = state & (OS_HILITED | BST_MIXED);
    setState(value == 1, OS_HILITED);
    setState(value == 2, BST_MIXED);
    return (state & (OS_HILITED | BST_MIXED)) != before;
}

bool CXButton::putCardHilite(uint32_t cardId, uint8_t value) {
    const uint32_t current = currentCardId();
    if (cardId == 0) cardId = current;
    hiliteRecord(cardId)->setHilite(value != 0);
    const bool shown = (flags & BF_SHARED_HILITE) || cardId == current;
    if (openCount == 0 || !shown) return false;
    return showHilite(value);
}

void CXButton::addNewCardHilite(uint32_t cardId, bool value) {
    auto *d = new CXCdata(cardId);
    d->setHilite(value);
    listPrepend(cardHilites, d);
}

bool CXButton::setCardHilite(uint32_t cardId, uint8_t value) {
    if (!putCardHilite(cardId, value)) return false;
    updateIcon();
    redraw(false);
    return true;
}

bool CXButton::setFamily(uint32_t number) {
    if (number > BUTTON_FAMILY_MAX) return false;
    family = uint16_t(number);
    return true;
}

void CXButton::unhiliteFamily(uint32_t cardId) {
    if (family == 0 || !owner) return;
    // The family is the buttons of one owner with one number: walk the
    // owner's own children rather than every control of the card.
    std::vector<CXButton *> members;
    auto consider = [&](CXObject *o) {
        if (o && o != this && o->getType() == CT_BUTTON && o->getOwner() == owner &&
            static_cast<CXButton *>(o)->family == family)
            members.push_back(static_cast<CXButton *>(o));
    };
    // Buttons placed on a card belong to the stack, which the card's
    // references name.
    if (owner->getType() == CT_GROUP) {
        for (CXControl *c : ringOf(static_cast<CXGroup *>(owner)->getControls())) consider(c);
    } else if (CXCard *card = getCard(cardId)) {
        for (CXObjptr *r : ringOf(card->getObjects())) consider(r->getObject());
    }
    if (cardId == 0) cardId = currentCardId();
    for (auto it = members.rbegin(); it != members.rend(); ++it) (*it)->setCardHilite(cardId, 0);
}

// --- Per-card data

CXCdata *CXButton::takeCardData(uint32_t cardId, bool copyIt) {
    if (flags & BF_SHARED_HILITE) cardId = 0;
    for (CXCdata *d : ringOf(cardHilites)) {
        if (d->getId() != cardId) continue;
        if (!copyIt && cardId != 0) return listRemove(cardHilites, d);
        return new CXCdata(*d);
    }
    return new CXCdata(cardId);
}

void CXButton::restoreCardData(CXCdata *data) {
    if (!data) return;
    if (flags & BF_SHARED_HILITE) data->setId(0);
    const uint32_t cardId = data->getId();
    for (CXCdata *d : ringSnapshot(cardHilites))
        if (d->getId() == cardId) delete listRemove(cardHilites, d);
    listPrepend(cardHilites, data);
    if (openCount > 0) {
        showHilite(getCardHilite(0) ? 1 : 0);
        redraw(false);
    }
}

void CXButton::purgeCardData() {
    CXStack *stack = getStack();
    // The outermost group decides which cards show the button.
    CXObject *top = this;
    while (top->getOwner() && top->getOwner()->getType() == CT_GROUP) top = top->getOwner();
    for (CXCdata *d : ringSnapshot(cardHilites)) {
        if (d->getId() == 0) continue;
        if ((flags & BF_SHARED_HILITE) || !stack || !stack->cardHasObject(d->getId(), top->getId()))
            delete listRemove(cardHilites, d);
    }
}

void CXButton::remapFromStack(CXStack *oldStack) {
    if (cardHilites) {
        for (CXCdata *d : ringSnapshot(cardHilites))
            if (d != cardHilites) delete listRemove(cardHilites, d);
        CXStack *stack = getStack();
        if (!(flags & BF_SHARED_HILITE) && stack && stack->getCurrentCard())
            cardHilites->setId(stack->getCurrentCard()->getId());
    }
    CXControl::remapFromStack(oldStack);
}

// --- Decorations

void CXButton::setDefault(bool on) {
    if (on == isRingShown()) return;
    const CXRect old = rect;
    if (on) {
        ringWidth = defaultRingWidth();
        rect = rectInset(rect, int16_t(-ringWidth));
    } else {
        rect = rectInset(rect, ringWidth);
        ringWidth = 0;
    }
    if (openCount == 0) return;
    CXStack *stack = getStack();
    if (!stack) return;
    stack->updateRect(old);
    if (rect.x != old.x) stack->updateRect(rect);
}

bool CXButton::takesFocusBorder() const {
    if (lookAndFeel != LF_MOTIF) return false;
    if ((flags & BF_AUTO_ARM) && !(flags & OF_SHOW_BORDER)) return false;
    return !(getStyle() == BS_MENU && menuMode == MM_TABBED);
}

void CXButton::applyFocusBorder() {
    if (focusWidth || !takesFocusBorder()) return;
    focusWidth = focusBorderWidth;
    rect = rectInset(rect, int16_t(-focusWidth));
}

void CXButton::removeFocusBorder() {
    if (!focusWidth) return;
    rect = rectInset(rect, focusWidth);
    focusWidth = 0;
}

void CXButton::redraw(bool withCard) {
    if (openCount == 0) return;
    if (!withCard) redrawRect(rect, false);
    else if (CXStack *stack = getStack()) stack->updateRect(rect);
}

// --- Mnemonic and accelerator

void CXButton::registerMnemonic() {
    unregisterMnemonic();
    if (mnemonic == 0 || openCount == 0) return;
    const std::string shown = shownText();
    if (mnemonic > shown.size()) return;
    CXStack *stack = getStack();
    if (!stack) return;
    registeredMnemonic = char(std::tolower(static_cast<unsigned char>(shown[mnemonic - 1])));
    mnemonicStack = stack;
    stack->addMnemonic(this, registeredMnemonic);
}

void CXButton::unregisterMnemonic() {
    if (!mnemonicStack) return;
    mnemonicStack->removeMnemonic(this);
    mnemonicStack = nullptr;
    registeredMnemonic = 0;
}

void CXButton::addOwnAccelerator() {
    if (accelKey == 0 || !openStacks || acceleratorAdded) return;
    openStacks->addAccelerator(this, getStack(), accelKey, accelMods);
    acceleratorAdded = true;
}

void CXButton::removeOwnAccelerator() {
    if (!acceleratorAdded) return;
    if (openStacks) openStacks->removeAccelerators(this, nullptr);
    acceleratorAdded = false;
}

void CXButton::installAccelerators(CXStack *stack) {
    if (accelKey != 0 && openStacks) openStacks->addAccelerator(this, stack, accelKey, accelMods);
}

void CXButton::removeAccelerators(CXStack *stack) {
    if (accelKey != 0 && openStacks) openStacks->removeAccelerators(this, stack);
}
