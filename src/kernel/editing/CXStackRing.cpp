// The ring of open stacks with its keyboard tables.
#include "CXStackRing.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXNames.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <algorithm>

// Keeps the open stacks in a circular list, front first, and derives topStack and the keyboard
// lookups from that order. Reordering goes through bringToTop, which moves a node to the front,
// lets restackPalettes lift palettes and modal dialogs over it, and then has findTopStack choose
// again. Only the ring that openStacks points to brings added stacks to the top and recomputes
// topStack on removal. Loops that may let other code change the ring walk a copied vector and
// check membership again before touching a stack. Accelerators and mnemonics sit in flat vectors,
// and ring order decides which stack's record wins.
CXStack *topStack = nullptr;
bool raisePalettes = true;

namespace {

// Only A to Z change, so 'A' (65) becomes 97 while digits and function keys pass through. The
// result is cut to 16 bits, so callers must have bounded the key first.
uint16_t lowerKey(uint32_t key) {
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    return uint16_t(key);
}

char lowerLetter(char letter) { return letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter; }

bool isRaisedAbove(uint16_t mode) { return mode == SM_PALETTE || mode == SM_MODAL; }

// Shift and bit 0x80 do not tell accelerators apart.
constexpr uint16_t IGNORED_MODIFIERS = 0x81;

}  // namespace

CXStackRing::~CXStackRing() {
    if (topStack && this == openStacks) topStack = nullptr;
    // Frees the nodes only; the stacks are not owned and live on.
    destroyList(head);
}

// Compares addresses without reading through the argument, so it can be asked about a stack that
// may already be gone.
CXStacknode *CXStackRing::find(const CXStack *stack) const {
    if (!head) return nullptr;
    for (CXStacknode *node : ringOf(head)) {
        if (node->stack == stack) return node;
    }
    return nullptr;
}

bool CXStackRing::contains(const CXStack *stack) const { return find(stack) != nullptr; }

CXStack *CXStackRing::getFocused() const {
    if (!head) return nullptr;
    for (const CXStacknode *node : ringOf<const CXStacknode>(head))
        if (node->stack->getStateBit(SS_KEY_FOCUS)) return node->stack;
    return nullptr;
}

void CXStackRing::add(CXStack *stack) {
    if (!stack) return;
    listAppend(head, new CXStacknode(stack));
    // While raiseWindows holds the lock this call returns at once, so a stack added then stays at
    // the back and topStack is unchanged.
    if (this == openStacks) bringToTop(stack);
}

void CXStackRing::remove(CXStack *stack) {
    if (CXStacknode *node = find(stack)) delete listRemove(head, node);
    // Recomputed even while the ring raises windows (when bringToTop does
    // nothing), so that topStack never names a stack that left.
    if (this == openStacks) findTopStack();
}

void CXStackRing::findTopStack() {
    topStack = nullptr;
    if (!head) return;
    // One past the iconic mode, so an iconic stack can still win when nothing lower is open.
    uint16_t best = SM_ICONIC + 1;
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        const uint16_t mode = node->stack->getMode();
        // Mode 0, a closed stack, is passed over. The strict comparison keeps the frontmost stack
        // of equal mode: with modes 4, 1, 1 from the front, the second stack becomes topStack.
        if (mode >= 1 && mode < best) {
            best = mode;
            topStack = node->stack;
        }
    }
}

void CXStackRing::bringToTop(CXStack *stack) {
    if (!head || lock) return;
    if (stack) {
        if (CXStacknode *node = find(stack)) {
            // The move comes first because restackPalettes treats the current head as the stack to
            // be covered.
            listMoveToFront(head, node);
            restackPalettes(stack);
        }
    }
    findTopStack();
}

CXWindow CXStackRing::restackPalettes(CXStack *stack) {
    // A null stack counts as toplevel, so the palettes are still raised.
    const uint16_t mode = stack ? stack->getMode() : SM_TOPLEVEL;
    if (!head || !raisePalettes || isRaisedAbove(mode)) return 0;
    // The walk goes from the back towards this node and stops there. Palettes moved to the front
    // land before it, so they are not visited twice.
    CXStacknode *const oldHead = head;
    CXStacknode *node = listPrev(head);
    CXWindow firstRaised = 0;
    while (node != oldHead) {
        // Read before the move below, which relinks node and would lose its place in the walk.
        CXStacknode *before = listPrev(node);
        CXStack *s = node->stack;
        if (isRaisedAbove(s->getMode()) && s->isVisible()) {
            if (screen) screen->raiseWindow(s->getWindow());
            if (!firstRaised) firstRaised = s->getWindow();
            // Moving the rearmost first keeps the palettes' own order. From T, P1, P2 with T in
            // front, P2 moves to give P2, T, P1, then P1 moves to give P1, P2, T; firstRaised is
            // P2's window, the lowest of the raised ones.
            listMoveToFront(head, node);
        }
        node = before;
    }
    // The loop never visits the old head. When no stack was given, the head can itself be a
    // palette, and the palettes moved in the loop now precede it, so it is put back in front.
    if (oldHead->stack->getMode() == SM_PALETTE) {
        listMoveToFront(head, oldHead);
        if (!firstRaised) firstRaised = oldHead->stack->getWindow();
    }
    return firstRaised;
}

CXWindow CXStackRing::raiseWindows() {
    if (!head) return 0;
    // Makes bringToTop return early, so events handled during the loop cannot reorder the ring.
    lock = true;
    CXWindow firstRaised = 0;
    // Snapshot the order: raising may let the window manager's events in.
    std::vector<CXStack *> backToFront;
    for (const CXStacknode *node : ringBackwards<const CXStacknode>(head)) backToFront.push_back(node->stack);
    for (CXStack *s : backToFront) {
        // The membership test must precede getMode, since a stack in the snapshot may have left
        // the ring meanwhile.
        if (!contains(s) || s->getMode() == SM_ICONIC) continue;
        if (screen) screen->raiseWindow(s->getWindow());
        // The walk starts at the back, so this is the rearmost window that is not iconic.
        if (!firstRaised) firstRaised = s->getWindow();
    }
    lock = false;
    return firstRaised;
}

void CXStackRing::installColormaps() {
    if (!head || !screen) return;
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        screen->setColormap(node->stack);
    }
}

void CXStackRing::redrawAll(bool all) {
    if (!head) return;
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        CXStack *s = node->stack;
        CXRect area;
        const bool pending = s->getPendingRect(area);
        if (pending || all) {
            // The window takes its new geometry before anything is painted into it.
            if (s->geometryChangedWhileLocked()) s->updateWindowGeometry();
            if (all) {
                CXCard *card = s->getCurrentCard();
                // Replaces the pending area; a stack without a current card is redrawn over its
                // own rectangle.
                area = card ? card->getRect() : s->getRect();
            }
            s->updateRect(area);
            s->drawIcon();
        }
    }
}

void CXStackRing::closeAll() {
    while (head) {
        CXStacknode *front = head;
        front->stack->close();
        // A stack that failed to leave the ring must not stall shutdown.
        if (head == front) delete listRemove(head, front);
    }
    // The forced unlinking above bypasses remove, so topStack is not recomputed there and has to
    // be cleared here.
    if (this == openStacks) topStack = nullptr;
}

void CXStackRing::destroyAll() {
    if (!head) return;
    // Saved and restored, so a caller that already had messages locked keeps them locked.
    bool wasLocked = lockMessages;
    lockMessages = true;
    if (clipboard) clipboard->clear();
    while (head) {
        // Unlinked before the stack is destroyed, so a call to remove from its teardown finds no
        // node and cannot free it twice.
        CXStacknode *node = listRemove(head, head);
        CXStack *stack = node->stack;
        delete node;
        if (dispatcher) dispatcher->destroyStack(stack, true);
        else delete stack;
    }
    lockMessages = wasLocked;
}

CXStack *CXStackRing::getNth(uint16_t n) const {
    if (!head) return nullptr;
    const CXStacknode *node = head;
    for (uint16_t i = 1; i < n; ++i) {
        node = listNext(node);
        // Coming back to the head means n exceeds the count: with two stacks and n = 3, the second
        // step wraps and gives null. For n of 0 or 1 the loop does not run.
        if (node == head) return nullptr;
    }
    return node->stack;
}

void CXStackRing::listProperty(CXEvalContext &context, PropertyCode code) {
    context.clear();
    context.setText(CXTextSpan());
    if (!head) return;
    // Snapshot the ring: getProp handlers may open or close stacks.
    std::vector<CXStack *> stacks;
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        const CXObject *owner = node->stack->getOwner();
        if (!owner || owner->getType() != CT_BUTTON) stacks.push_back(node->stack);
    }
    bool first = true;
    CXEvalContext value;
    for (CXStack *s : stacks) {
        // A handler run for an earlier stack may have taken this one out of the ring.
        if (!contains(s)) continue;
        value.clear();
        s->getProperty(0, code, value, CXTextSpan(), true);
        value.ensureText();
        context.concat(value.text, CD_LF, first);
        // Cleared only once a value was added, so stacks skipped above do not count as the first
        // entry.
        first = false;
    }
}

void CXStackRing::restartIdleTimers() {
    if (!head || !screen) return;
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        CXObject *targets[2] = {node->stack, node->stack->getCurrentCard()};
        // Timers are matched by the name's pointer: the shared "idle" entry.
        for (CXObject *target : targets) {
            if (!target) continue;
            // Cancelling first keeps repeated calls from piling up idle timers on the same target.
            screen->cancelMessages(target, idleMessage);
            screen->addTimer(target, idleMessage, idleRate);
        }
    }
}

// --- Keyboard tables

bool CXStackRing::handleAccelerator(uint32_t key) {
    // Records hold 16-bit keys, so a larger key is refused rather than cut down to one that might
    // match.
    if (!head || key > UINT16_MAX) return false;
    if (key <= 255) key = lowerKey(key);
    // With Shift (1) and Control (2) held, 3 & ~0x81 leaves 2, which matches a record made for
    // Control alone.
    const uint16_t held = modifierState & ~IGNORED_MODIFIERS;
    // The stacks form the outer loop, so the front stack's record wins over an earlier record of a
    // stack behind it. Within one stack the oldest record wins.
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        for (const CXAccelerator &a : accelerators) {
            if (a.stack != node->stack || a.key != key || (a.modifiers & ~IGNORED_MODIFIERS) != held) continue;
            // Activation runs scripts, which may change the table and the
            // ring: nothing of either is used after it.
            CXStack::activateMenuItem(a.button, char(key));
            return true;
        }
    }
    return false;
}

void CXStackRing::addAccelerator(CXObject *button, CXStack *stack, uint16_t key, uint16_t modifiers) {
    if (!button) return;
    // Duplicates are not checked for; a button may have several records, also under different
    // stacks.
    accelerators.push_back(CXAccelerator{lowerKey(key), modifiers, button, stack});
}

void CXStackRing::setAccelerator(CXObject *button, uint16_t key, uint16_t modifiers) {
    if (!button) return;
    for (CXAccelerator &a : accelerators)
        if (a.button == button) {
            // Only key and modifiers change; the record keeps its stack and its place in the
            // table, and so its precedence.
            a.key = lowerKey(key);
            a.modifiers = modifiers;
            return;
        }
    addAccelerator(button, button->getStack(), key, modifiers);
}

void CXStackRing::removeAccelerators(CXObject *button, CXStack *stack) {
    if (stack) {
        auto found = std::find_if(accelerators.begin(), accelerators.end(), [&](const CXAccelerator &a) {
            return a.button == button && a.stack == stack;
        });
        if (found != accelerators.end()) accelerators.erase(found);
        return;
    }
    // The remaining records keep their relative order, which handleAccelerator relies on for
    // precedence.
    accelerators.erase(std::remove_if(accelerators.begin(), accelerators.end(),
                                      [&](const CXAccelerator &a) { return a.button == button; }),
                       accelerators.end());
}

void CXStackRing::addMnemonic(CXObject *button, char letter) {
    if (button) mnemonics.push_back(CXMnemonic{lowerLetter(letter), button});
}

void CXStackRing::removeMnemonic(CXObject *button) {
    auto found = std::find_if(mnemonics.begin(), mnemonics.end(),
                              [&](const CXMnemonic &m) { return m.button == button; });
    if (found != mnemonics.end()) mnemonics.erase(found);
}

CXObject *CXStackRing::findMnemonic(char letter) const {
    if (!head) return nullptr;
    letter = lowerLetter(letter);
    // Each record's button is asked for its stack, so a mnemonic must not outlive its button;
    // forgetButton has to be called before the button is freed.
    for (const CXStacknode *node : ringOf<const CXStacknode>(head)) {
        for (const CXMnemonic &m : mnemonics)
            if (m.letter == letter && m.button->getStack() == node->stack) return m.button;
    }
    return nullptr;
}

void CXStackRing::forgetButton(const CXObject *button) {
    // Clears both tables, because handleAccelerator and findMnemonic use the stored button
    // pointers without checking them.
    accelerators.erase(std::remove_if(accelerators.begin(), accelerators.end(),
                                      [&](const CXAccelerator &a) { return a.button == button; }),
                       accelerators.end());
    mnemonics.erase(std::remove_if(mnemonics.begin(), mnemonics.end(),
                                   [&](const CXMnemonic &m) { return m.button == button; }),
                    mnemonics.end());
}
