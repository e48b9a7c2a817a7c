// The stack's life (construction, copy, destruction), the lists it owns,
// and the minimal window forms that start-up and the dispatcher call.
#include "CXStack.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXAudioClip.h"
#include "CXCardHistory.h"
#include "CXClipStore.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXObjectList.h"
#include "CXOsProcess.h"
#include "CXScriptCode.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXPlayer.h"
#include "CXVideoClip.h"
#include "CXErrorLog.h"

#include <cctype>
#include <cstdio>

namespace {

// newId raises the counter before it answers, so the first object of a new stack gets 1002, not
// 1001.
constexpr uint32_t FIRST_ID_COUNTER = 1001;
constexpr int16_t NEW_STACK_ORIGIN = 100;
constexpr uint16_t NEW_STACK_SIZE = 256;
// Execution error: a substack named is not among the stacks.
constexpr uint16_t ERROR_NO_SUCH_STACK = 515;

// Copies every element of a ring with copyOne, appending to out.
template <typename T, typename F>
void copyRing(const T *ring, T *&out, F copyOne) {
    // Elements for which copyOne answers null are left out; the others keep their ring order,
    // because each copy goes to the end of out.
    for (const T *e : ringOf(ring))
        if (T *copy = copyOne(e)) listAppend(out, copy);
}

}  // namespace

CXStack::CXStack() {
    id = FIRST_ID_COUNTER;
    rect = CXRect{NEW_STACK_ORIGIN, NEW_STACK_ORIGIN, NEW_STACK_SIZE, NEW_STACK_SIZE};
    flags = SF_VISIBLE | SF_RESIZABLE;
    state = SS_UNLOCKED;
}

// Members missing from the initialiser list start at their in-class defaults: the copy is closed
// (mode 0) and has no windows, substacks, file name, altId, mnemonics or menu users. A main
// stack's substacks are therefore not copied with it.
CXStack::CXStack(const CXStack &other)
    : CXObject(other), salt(other.salt), digest(other.digest), label(other.label), fonts(other.fonts),
      maxWidth(other.maxWidth), maxHeight(other.maxHeight), decorations(other.decorations),
      stackFiles(other.stackFiles), externalsText(other.externalsText), menubar(other.menubar) {
    id = other.id;
    // Only the unlocked bit describes the stack itself; bits such as opening or deleting belong to
    // the original's window and life. A locked stack gives a locked copy, which the same passkey
    // opens because salt and digest came along.
    state = other.state & SS_UNLOCKED;
    if (name.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "Stack %lld", static_cast<long long>(osTimeNow()));
        name = text;
    }
    // The copy loads its own fonts on first use.
    for (CXFontEntry &entry : fonts) entry.font = nullptr;
    // The ids are set back to the original's after cloning, so a lookup by id finds the matching
    // object in the copy. This fits the id counter copied above, which goes on from where the
    // original stood.
    copyRing(other.controls, controls, [this](const CXObject *c) {
        CXControl *copy = static_cast<CXControl *>(const_cast<CXObject *>(c))->clone(false, 0);
        copy->setId(c->getId());
        copy->setOwner(this);
        return copy;
    });
    copyRing(other.cards, cards, [this](const CXCard *c) {
        CXCard *copy = new CXCard(*c);
        copy->setId(c->getId());
        copy->setOwner(this);
        return copy;
    });
    // The copy starts at its first card, whichever card the original was showing; null when there
    // are no cards.
    currentCard = cards;
    auto copyClip = [this](CXObject *copy) {
        if (copy) copy->setOwner(this);
        return copy;
    };
    copyRing(other.audioClips, audioClips,
             [&](const CXObject *c) { return copyClip(new CXAudioClip(*static_cast<const CXAudioClip *>(c))); });
    copyRing(other.videoClips, videoClips, [&](const CXObject *c) {
        CXObject *copy = new CXVideoClip(*static_cast<const CXVideoClip *>(c));
        copy->setId(c->getId());
        return copyClip(copy);
    });
}

CXStack::~CXStack() {
    // With this flag down, checkDestroy returns early for this stack, so closing it below cannot
    // queue an object for deletion that is already being destroyed.
    flags &= ~SF_DESTROY_STACK;
    state |= SS_DELETING;
    soundForgetStack(this);
    stacksInUseRemove(this);
    // The movies played for its clips belong to no card of it.
    stopPlayersOf(this);
    // The cards and controls an edit set aside are the stack's to free.
    stopEditingBackground();
    while (mode != 0) close();
    // The server would keep the windows until the engine exits.
    if (screen && window != 0 && !getStateBit(SS_FOREIGN_WINDOW)) screen->destroyWindow(window);
    // The foreign-window bit protects only the main window; the icon window is destroyed either
    // way.
    if (screen && iconWindow != 0) screen->destroyWindow(iconWindow);
    // The window went, and with it its externals' registrations.
    freeExternals();
    // Buttons that show this stack as their menu forget it (and close it
    // with its grab when open).
    const std::vector<CXButton *> users = std::move(menuUsers);
    // The loop below walks the local list, so a button that answers by calling removeMenuUser
    // finds nothing here and cannot disturb the iteration.
    menuUsers.clear();
    for (CXButton *user : users) user->menuStackGone(this);
    // A menu stack is not owned by the dispatcher, which must not keep it.
    if (dispatcher) dispatcher->removeMenuStack(this);
    // The histories lose the stack's cards before the cards go.
    if (recentCards) recentCards->removeStack(this);
    if (pushedCards) pushedCards->removeStack(this);
    // Cards go first: while they close they may still reach the controls
    // they show, which the stack owns.
    currentCard = nullptr;
    destroyList(cards);
    destroyList(substacks);
    destroyList(controls);
    destroyList(audioClips);
    destroyList(videoClips);
    if (stacksToDestroy) stacksToDestroy->remove(this);
    // The saved default must be cleared before the next line reads it. When both globals name this
    // stack, both end null; in the other order defaultStack would keep pointing at the destroyed
    // stack.
    if (savedDefaultStack == this) savedDefaultStack = nullptr;
    if (defaultStack == this) defaultStack = savedDefaultStack;
}

// --- Lists

void CXStack::appendControl(CXObject *control) {
    control->setOwner(this);
    listAppend(controls, control);
}

void CXStack::removeControl(CXObject *control) {
    // Only a member of the top-level ring is unlinked. A control inside a group is not in this
    // ring and is left alone.
    if (isTopLevelControl(control)) listRemove(controls, control);
}

bool CXStack::isTopLevelControl(const CXObject *control) const {
    for (const CXObject *c : ringOf(controls))
        if (c == control) return true;
    return false;
}

void CXStack::addAudioClip(CXObject *clip) {
    clip->setId(newId());
    clip->setOwner(this);
    listAppend(audioClips, clip);
}

// There is no membership test as in removeControl, so the clip must be in this stack's ring. It is
// unlinked, not deleted.
void CXStack::removeAudioClip(CXObject *clip) { listRemove(audioClips, clip); }

void CXStack::addVideoClip(CXObject *clip) {
    clip->setId(newId());
    clip->setOwner(this);
    listAppend(videoClips, clip);
}

void CXStack::removeVideoClip(CXObject *clip) { listRemove(videoClips, clip); }

void CXStack::addCard(CXCard *card) {
    card->setOwner(this);
    if (!currentCard) {
        listAppend(cards, card);
        currentCard = card;
        return;
    }
    // With cards A B C and B current, a new card X gives A B X C; the head of the ring stays the
    // same.
    currentCard->insertRingAfter(card);
    // A card made while a background is edited stays behind the edit (the
    // edit's end deletes it); only outside an edit does the stack go to it.
    if (isEditingBackground()) {
        currentCard = card;
        return;
    }
    // The card was linked just above, so the search setCurrentCard makes for it can be skipped. It
    // joins the recent cards and leaves the dynamic path alone. Scripts may run here, so nothing
    // may rely on the card or the stack's state afterwards.
    goToHeldCard(card, true, false);
}

CXCard *CXStack::newCardFromTemplate() {
    CXCard *card = templateCard ? new CXCard(*templateCard) : new CXCard;
    card->setOwner(this);
    // Every card has an id of its stack: 0 would name no card.
    card->setId(newId());
    return card;
}

// Only groups directly in the controls ring are collected; a group nested in another is not
// visited. The vector is a snapshot of pointers the stack still owns, so it goes stale when the
// ring changes.
std::vector<CXObject *> CXStack::backgroundGroups() const {
    std::vector<CXObject *> groups;
    for (CXObject *c : ringOf(controls))
        if (c->getType() == CT_GROUP) groups.push_back(c);
    return groups;
}

void CXStack::removeCard(CXCard *card) {
    if (card == currentCard) {
        // The ring wraps: removing C from A B C while it is current makes A current. A next card
        // equal to the card itself means the ring holds just one. No card messages are sent for
        // this change.
        CXCard *next = listNext(card);
        if (next == card) {
            // The only card: a stack is never left without one.
            next = newCardFromTemplate();
            // The replacement joins before the old card leaves, so the ring is not empty at any
            // point.
            listAppend(cards, next);
        }
        currentCard = next;
    }
    ++cardRemovals;
    listRemove(cards, card);
    // The histories point at cards, and the caller may delete this one, so both must drop it here.
    if (recentCards) recentCards->removeCard(card);
    if (pushedCards) pushedCards->removeCard(card);
}

bool CXStack::setIdCounter(uint32_t value) {
    // The present value is accepted as well. With the counter at 1010, 1009 is refused, while 1010
    // succeeds and the next new id is 1011.
    if (value < id) return false;
    id = value;
    return true;
}

bool CXStack::setSubstacks(CXTextSpan names) {
    // The old ring is set aside and the new one built from nothing in the order of the lines. With
    // substacks A and B and the text "B" then "C", B moves back, C is added as a copy, and A is
    // still set aside at the end and is deleted.
    CXStack *setAside = substacks;
    substacks = nullptr;
    std::string missing;
    const std::string_view all = names.view();
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        // For a last line without a line feed, end is the text's size, so start passes it and the
        // loop stops.
        start = end + 1;
        if (line.empty()) continue;
        CXStack *kept = nullptr;
        for (CXStack *s : ringOf(setAside)) {
            if (s->getName() == line) {
                kept = s;
                break;
            }
        }
        // A stack already moved back is no longer set aside, so a second line with the same name
        // goes to the dispatcher's lookup instead.
        if (kept) {
            // The links are part of the stack itself, so it must leave one ring before addSubstack
            // puts it in the other.
            listRemove(setAside, kept);
        } else {
            CXStack *found = dispatcher ? dispatcher->findStackByName(CXTextSpan(line)) : nullptr;
            if (!found) {
                missing.assign(line);
                continue;
            }
            // A copy is taken so that the stack found stays where it is, with its own owner.
            kept = new CXStack(*found);
        }
        addSubstack(kept);
        // Sent after addSubstack, so the handler already sees this stack as the main stack.
        kept->sendMessage("mainStackChanged");
    }
    // Stacks not named go even when another name was missing; the error below undoes nothing.
    destroyList(setAside);
    if (missing.empty()) return true;
    execFailed(ERROR_NO_SUCH_STACK, 0, 0, CXTextSpan(missing));
    return false;
}

void CXStack::moveCard(CXCard *card, int32_t number) {
    // Counted although the card comes back, because it is out of the ring for a moment. The
    // current card does not change.
    ++cardRemovals;
    listRemove(cards, card);
    // The count leaves out the card being moved, so a number one past it already means the end.
    const int32_t count = int32_t(listCount(cards));
    if (number <= 1 && cards) {
        listPrepend(cards, card);
        return;
    }
    if (number > count) {
        listAppend(cards, card);
        return;
    }
    // Before the card that holds position number now.
    CXCard *at = cards;
    // Moving A to position 3 in A B C D leaves B C D; two steps from B reach D, and A goes before
    // it: B C A D, where A is third.
    for (int32_t i = 1; i < number; ++i) at = listNext(at);
    listPrev(at)->insertRingAfter(card);
}

// Counts all cards in ring order; the marked-only and background filters play no part.
uint32_t CXStack::cardNumber(const CXCard *card) const {
    uint32_t n = 1;
    for (const CXCard *c : ringOf(cards)) {
        if (c == card) return n;
        ++n;
    }
    return 0;
}

void CXStack::addSubstack(CXStack *stack) {
    stack->setOwner(this);
    listAppend(substacks, stack);
}

void CXStack::removeSubstack(CXStack *stack) {
    if (hasSubstack(stack)) listRemove(substacks, stack);
}

bool CXStack::hasSubstack(const CXStack *stack) const {
    for (const CXStack *s : ringOf(substacks))
        if (s == stack) return true;
    return false;
}

// Looks one level down only: substacks of substacks are not asked.
bool CXStack::hasOpenSubstack() const {
    for (const CXStack *s : ringOf(substacks))
        if (s->getMode() != 0) return true;
    return false;
}

// An owner that is a stack does not prove this is a substack, since cloneStack makes the first
// main stack the owner of a new main stack. Only membership in the owner's substacks ring decides.
CXStack *CXStack::getMainStack() {
    CXObject *up = getOwner();
    if (up && up->getType() == CT_STACK) {
        CXStack *parent = static_cast<CXStack *>(up);
        if (parent->hasSubstack(this)) return parent;
    }
    return this;
}

// --- Copies and removal

CXStack *CXStack::cloneStack() {
    CXStack *copy = new CXStack(*this);
    if (dispatcher) {
        CXStack *first = dispatcher->getStacks();
        // Without any main stack yet, the dispatcher itself becomes the owner.
        copy->setOwner(first ? static_cast<CXObject *>(first) : dispatcher);
        dispatcher->addStack(copy);
    }
    if (defaultStack) {
        const CXRect &over = defaultStack->getRect();
        constexpr int32_t OFFSET = 32;
        // Centred over the default stack, then shifted. A default at x 100, 400 wide, and a copy
        // 200 wide give 100 + 100 + 32 = 232. Without a default stack the copy keeps its
        // rectangle.
        copy->rect.x = int16_t(over.x + (int32_t(over.width) - copy->rect.width) / 2 + OFFSET);
        copy->rect.y = int16_t(over.y + (int32_t(over.height) - copy->rect.height) / 2 + OFFSET);
    }
    copy->sendMessage("newStack");
    return copy;
}

bool CXStack::remove() {
    if (!getOwner() || getRunningCount() > 0) return false;
    // Settled before closing, because close runs scripts and the branch below must still know
    // which list to leave.
    const bool isMain = dispatcher && dispatcher->isMainStack(this);
    if (isMain && dispatcher->getStacks() == this) return false;
    if (clipboard) clipboard->forgetObject(this);
    while (mode != 0) close();
    if (isMain) {
        dispatcher->removeStack(this);
    } else if (getOwner()->getType() == CT_STACK) {
        static_cast<CXStack *>(getOwner())->removeSubstack(this);
    }
    if (clipboard) clipboard->clear();
    // The stack is already closed and out of its list when this handler runs.
    if (CXCard *card = currentCard ? currentCard : cards) card->sendMessage("deleteStack");
    // Read after the handler, so the default stacks move to whichever main stack is first by then,
    // or to null without a dispatcher.
    CXStack *fallback = dispatcher ? dispatcher->getStacks() : nullptr;
    if (savedDefaultStack == this) savedDefaultStack = fallback;
    if (defaultStack == this) defaultStack = fallback;
    return true;
}

// --- Opening, closing, messages

void CXStack::open() { openInMode(rect, 1); }

void CXStack::close() { closeWithMessages(); }

bool CXStack::loadScriptFile(std::string text) {
    setScript(std::move(text));
    compileScript(false);
    return scriptCode && scriptCode->hasMessageHandlers();
}

// --- Windows (minimal forms)

CXStack *CXStack::findByWindow(CXWindow w) {
    // A stack without a window also holds 0, so without this test a 0 would match the first such
    // stack.
    if (w == 0) return nullptr;
    if (window == w) return this;
    for (CXStack *s : ringOf(substacks))
        if (s->window == w) return s;
    return nullptr;
}

CXStack *CXStack::findByIconWindow(CXWindow w) {
    if (w == 0) return nullptr;
    if (iconWindow == w) return this;
    for (CXStack *s : ringOf(substacks))
        if (s->iconWindow == w) return s;
    return nullptr;
}

void CXStack::checkDestroy() {
    // The main stack is what gets deleted, and an open substack holds that back, so a closing
    // substack passes the question up.
    CXStack *main = getMainStack();
    if (main != this) {
        main->checkDestroy();
        return;
    }
    if (mode != 0 || !(flags & SF_DESTROY_STACK) || hasOpenSubstack()) return;
    if (!dispatcher || !dispatcher->isMainStack(this) || dispatcher->getStacks() == this) return;
    // The test for an existing entry keeps a stack closed several times from being queued, and so
    // deleted, twice.
    if (stacksToDestroy && !stacksToDestroy->contains(this)) stacksToDestroy->add(this);
}


void CXStack::pointerEntered() {
    resetCursor(true);
    if (currentCard) currentCard->sendMessage("mouseEnter");
}

// Goes through screen coordinates. From a stack at 100,100 to one at 150,120, the point 10,30
// becomes -40,10; a negative value lies left of or above the other window.
CXPoint CXStack::mapPointTo(const CXStack *other, CXPoint point) const {
    const int32_t x = int32_t(point.x) + rect.x - other->rect.x;
    const int32_t y = int32_t(point.y) + rect.y - other->rect.y;
    return CXPoint{int16_t(x), int16_t(y)};
}

void CXStack::setFileName(const char *path) {
    // A null path clears the name.
    fileName = path ? path : "";
    for (char &c : fileName)
        if (c == '\\') c = '/';
}

void CXStack::setLabel(const std::string &text) {
    label = text;
    // The flag follows the text, so an empty label counts as no label; setMenubar keeps the same
    // rule.
    setFlag(!label.empty(), SF_HAS_LABEL);
}

void CXStack::setMenubar(const std::string &text) {
    menubar = text;
    setFlag(!menubar.empty(), SF_HAS_MENUBAR);
}

void CXStack::setDecorations(uint16_t bits) {
    decorations = bits;
    // Set even when bits is 0: decorations given as none differ from decorations never given.
    setFlag(true, SF_HAS_DECORATIONS);
}

void CXStack::setSizeLimits(uint16_t minW, uint16_t minH, uint16_t maxW, uint16_t maxH) {
    minWidth = minW;
    minHeight = minH;
    maxWidth = maxW;
    maxHeight = maxH;
}

// --- Mnemonics and menu users

void CXStack::addMnemonic(CXButton *button, char key) {
    // The cast matters for characters above 127: where char is signed they are negative, and
    // tolower is undefined for such values.
    mnemonics.emplace_back(char(std::tolower(static_cast<unsigned char>(key))), button);
}

void CXStack::removeMnemonic(CXButton *button) {
    for (auto it = mnemonics.begin(); it != mnemonics.end(); ++it) {
        if (it->second == button) {
            // Erasing invalidates the iterator, so the walk ends here. One call removes one entry;
            // a button added twice needs two calls.
            mnemonics.erase(it);
            return;
        }
    }
}

CXButton *CXStack::findMnemonic(char key) const {
    const char lower = char(std::tolower(static_cast<unsigned char>(key)));
    // When two buttons share a key, the one added first answers.
    for (const auto &entry : mnemonics)
        if (entry.first == lower) return entry.second;
    return nullptr;
}

void CXStack::addMenuUser(CXButton *button) { menuUsers.push_back(button); }

// Undoes one addMenuUser; the list may hold a button more than once, and a button not in it
// changes nothing.
void CXStack::removeMenuUser(CXButton *button) {
    for (auto it = menuUsers.begin(); it != menuUsers.end(); ++it) {
        if (*it == button) {
            menuUsers.erase(it);
            return;
        }
    }
}
