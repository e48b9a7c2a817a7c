// The open-stack ring: the top stack, palettes kept in front, window
// raising, listing, and the accelerator and mnemonic tables.
#include "CXStackRing.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXNames.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A display that records the windows raised, and can run something from
// inside a raise (as window-manager events would).
class RaiseRecorder : public CXUIDC {
public:
    // The window is noted before the hook runs, so the list keeps the order of the raises even
    // when the hook changes the ring. The hook runs again on each further raise while it is set.
    void raiseWindow(CXWindow window) override {
        raised.push_back(window);
        if (duringRaise) duringRaise();
    }
    std::vector<CXWindow> raised;
    void (*duringRaise)() = nullptr;
};

// Stands in for a control: the ring tests use it as the owner of a menu stack and as the holder of
// accelerators and mnemonics, where its type and its owner matter.
class TestButton : public CXObject {
public:
    ChunkType getType() const override { return CT_BUTTON; }
};

// Stacks s1, s2, ... with windows 1, 2, ... and the ring as openStacks.
struct StackRingTest : ::testing::Test {
    RaiseRecorder display;
    // The saved values are taken by these initializers before the constructor body replaces the
    // globals, so the destructor can put the old ones back.
    CXUIDC *savedScreen = screen;
    CXStackRing *savedOpen = openStacks;
    CXStack *savedTop = topStack;
    bool savedRaise = raisePalettes;
    uint16_t savedModifiers = modifierState;
    CXStackRing ring;
    // Declared after the ring and the display, so the stacks are destroyed before either of them.
    std::vector<std::unique_ptr<CXStack>> stacks;

    StackRingTest() {
        screen = &display;
        openStacks = &ring;
        raisePalettes = true;
    }
    ~StackRingTest() override {
        // The modes are reset while the test ring and display are still the global ones; the
        // stacks themselves are destroyed later, after this body has restored the old globals.
        for (auto &s : stacks) s->setMode(0);
        screen = savedScreen;
        openStacks = savedOpen;
        topStack = savedTop;
        raisePalettes = savedRaise;
        modifierState = savedModifiers;
    }
    // The number comes from the count after the push, so the first stack is "s1" with window 1 and
    // the third "s3" with window 3. A stack made here is not open until a test adds it to the
    // ring, but it uses up a number all the same.
    CXStack *stack(uint16_t mode, bool visible = true) {
        stacks.push_back(std::make_unique<CXStack>());
        CXStack *s = stacks.back().get();
        s->setName("s" + std::to_string(stacks.size()));
        s->setWindow(CXWindow(stacks.size()));
        s->setFlag(visible, OF_VISIBLE);
        s->setMode(mode);
        return s;
    }
    std::string order() {
        std::string out;
        // Starts at 1 because getNth(0) also answers the front stack and would list it twice. The
        // walk ends at the first null, so an empty ring gives an empty string.
        for (uint16_t i = 1; CXStack *s = ring.getNth(i); ++i) out += (i > 1 ? " " : "") + s->getName();
        return out;
    }
};

// duringRaise is a plain function pointer and cannot capture, so the two hooks below find their
// ring and stack here. A test sets both before it installs a hook.
CXStackRing *raisingRing = nullptr;
CXStack *intruder = nullptr;
void bringIntruderToTop() { raisingRing->bringToTop(intruder); }
void removeIntruder() { raisingRing->remove(intruder); }

}  // namespace

// Being in front is not enough to be the top stack: the palette is first in the ring, yet the
// toplevel stack behind it is chosen until it leaves. Among stacks of one mode the front one wins,
// so iconB, added last, comes before iconA.
TEST_F(StackRingTest, TopStackIsTheFrontStackOfTheLowestMode) {
    CXStack *toplevel = stack(SM_TOPLEVEL);
    CXStack *palette = stack(SM_PALETTE);
    ring.add(toplevel);
    ring.add(palette);
    EXPECT_EQ(ring.getNth(1), palette);
    EXPECT_EQ(topStack, toplevel);
    ring.remove(toplevel);
    EXPECT_EQ(topStack, palette);
    ring.remove(palette);
    EXPECT_EQ(topStack, nullptr);

    CXStack *iconA = stack(SM_ICONIC);
    CXStack *iconB = stack(SM_ICONIC);
    ring.add(iconA);
    ring.add(iconB);
    EXPECT_EQ(topStack, iconB);
    ring.remove(iconB);
    // A second removal must leave the ring and the top stack as they are.
    ring.remove(iconB);  // absent: nothing
    EXPECT_EQ(topStack, iconA);
}

TEST_F(StackRingTest, PalettesStayInFrontOfAStackBroughtToTheFront) {
    CXStack *t1 = stack(SM_TOPLEVEL);
    CXStack *p1 = stack(SM_PALETTE);
    CXStack *hidden = stack(SM_PALETTE, false);
    CXStack *m1 = stack(SM_MODAL);
    for (CXStack *s : {t1, p1, hidden, m1}) ring.add(s);
    EXPECT_EQ(order(), "s4 s3 s2 s1");  // each palette came to the front as it opened
    // Opening the first four stacks may have raised windows too; only the raises set off by t2 are
    // to be compared.
    display.raised.clear();
    CXStack *t2 = stack(SM_TOPLEVEL);
    ring.add(t2);
    // s5 first goes to the front of s4 s3 s2 s1, then the visible s2 and s4 move ahead of it and
    // keep their order between themselves.
    EXPECT_EQ(order(), "s4 s2 s5 s3 s1");  // the hidden palette stays behind
    EXPECT_EQ(display.raised, (std::vector<CXWindow>{2, 4}));  // back to front: the modal ends on top
    EXPECT_EQ(topStack, t2);

    // Bringing a palette itself to the front restacks nothing.
    display.raised.clear();
    ring.bringToTop(p1);
    EXPECT_EQ(order(), "s2 s4 s5 s3 s1");
    EXPECT_TRUE(display.raised.empty());

    // With the switch off the toplevel stack really ends in front: s1 moves from last to first and
    // nothing is put before it. A direct call to restack then answers 0, the same as for no window
    // raised.
    raisePalettes = false;
    ring.bringToTop(t1);
    EXPECT_EQ(order(), "s1 s2 s4 s5 s3");
    EXPECT_EQ(ring.restackPalettes(t1), 0u);
}

// The answer is a window number, with 0 for none, as on the empty ring here. Bringing t1 to the
// front for a moment gives t1 p1, and the restack turns that back into p1 t1.
TEST_F(StackRingTest, RestackingAnswersTheFirstWindowRaised) {
    EXPECT_EQ(ring.restackPalettes(nullptr), 0u);
    CXStack *t1 = stack(SM_TOPLEVEL);
    CXStack *p1 = stack(SM_PALETTE);
    ring.add(t1);
    ring.add(p1);
    ring.bringToTop(t1);
    EXPECT_EQ(ring.getNth(1), p1);
    // With the palette in front and nothing behind to raise, its own window.
    EXPECT_EQ(ring.restackPalettes(nullptr), p1->getWindow());
}

// The raise goes through the ring from the back: s1 first, s2 passed over as iconic, s3 last and
// so on top. The result is the first window raised, which is that of the rearmost stack that is
// not iconic.
TEST_F(StackRingTest, RaisesWindowsBackToFrontSkippingIconicStacks) {
    CXStack *a = stack(SM_TOPLEVEL);
    CXStack *b = stack(SM_ICONIC);
    CXStack *c = stack(SM_TOPLEVEL);
    for (CXStack *s : {a, b, c}) ring.add(s);
    EXPECT_EQ(order(), "s3 s2 s1");
    display.raised.clear();
    raisingRing = &ring;
    intruder = a;
    // The hook asks for a to come to the front in the middle of the walk. If the ring obeyed, the
    // order being walked would change under it, so the request has to be ignored until the raise
    // is over.
    display.duringRaise = bringIntruderToTop;
    EXPECT_EQ(ring.raiseWindows(), a->getWindow());
    display.duringRaise = nullptr;
    EXPECT_EQ(display.raised, (std::vector<CXWindow>{1, 3}));
    EXPECT_EQ(order(), "s3 s2 s1");  // the bring-to-top during the raise did nothing
    // The same request made outside a raise is carried out, which shows that the block ends with
    // the raise.
    ring.bringToTop(a);
    EXPECT_EQ(order(), "s1 s3 s2");

    // A stack that leaves during the raise is no longer the top stack.
    EXPECT_EQ(topStack, a);
    display.duringRaise = removeIntruder;
    // The order is now s1 s3 s2, so raising s3 already runs the hook and removes s1. Should the
    // hook run again, it removes an absent stack, which does nothing. The top stack must then be
    // chosen anew from what is left, which gives c.
    ring.raiseWindows();
    display.duringRaise = nullptr;
    EXPECT_EQ(topStack, c);

    // A ring with nothing but an iconic stack has no window to raise and answers 0.
    CXStackRing icons;
    icons.add(b);
    EXPECT_EQ(icons.raiseWindows(), 0u);
}

// Counting starts at 1, and 0 means the front stack as well. Past the end the answer is null
// instead of a wrap to the front, even for 65535, the largest number the parameter holds.
TEST_F(StackRingTest, CountsStacksFromTheFront) {
    EXPECT_EQ(ring.getNth(0), nullptr);
    CXStack *a = stack(SM_TOPLEVEL);
    CXStack *b = stack(SM_TOPLEVEL);
    ring.add(a);
    ring.add(b);
    struct Case {
        uint16_t n;
        CXStack *expected;
    };
    for (const Case &c : {Case{0, b}, Case{1, b}, Case{2, a}, Case{3, nullptr}, Case{65535, nullptr}})
        EXPECT_EQ(ring.getNth(c.n), c.expected) << c.n;
}

// The names run from front to back with a newline between them and none at the end. The ring holds
// s3 s2 s1, and s2 is left out because a button owns it, which gives "s3\ns1".
TEST_F(StackRingTest, ListsOpenStacksButNotButtonMenus) {
    CXEvalContext context;
    ring.listProperty(context, P_SHORT_NAME);
    context.ensureText();
    EXPECT_EQ(context.text.view(), "");
    TestButton button;
    CXStack *a = stack(SM_TOPLEVEL);
    CXStack *menu = stack(SM_TOPLEVEL);
    CXStack *b = stack(SM_TOPLEVEL);
    menu->setOwner(&button);
    for (CXStack *s : {a, menu, b}) ring.add(s);
    ring.listProperty(context, P_SHORT_NAME);
    // The listing has to be turned into text before the view is read.
    context.ensureText();
    EXPECT_EQ(context.text.view(), "s3\ns1");
}

TEST_F(StackRingTest, AcceleratorsMatchTheModifiersIgnoringShift) {
    CXStack *s = stack(SM_TOPLEVEL);
    CXStack *closed = stack(SM_TOPLEVEL);
    ring.add(s);
    TestButton button;
    TestButton elsewhere;
    // Given as 'Q' but matched by both 'q' and 'Q' below, because the case of the letter does not
    // count. The Shift that a capital needs is ignored for the same reason.
    ring.addAccelerator(&button, s, 'Q', MS_CONTROL);
    ring.addAccelerator(&elsewhere, closed, 'w', 0);
    struct Case {
        uint32_t key;
        uint16_t held;
        bool expected;
    };
    // Alt held besides Control spoils the match, while Shift and the bit 0x80 do not. The key 'q'
    // + 0x10000 has the same low 16 bits as 'q', so it would match if the key were cut to 16 bits.
    const Case cases[] = {
        {'q', MS_CONTROL, true},
        {'Q', MS_CONTROL, true},
        {'q', MS_CONTROL | MS_SHIFT, true},
        {'q', MS_CONTROL | 0x80, true},
        {'q', MS_CONTROL | MS_ALT, false},
        {'q', 0, false},
        {'r', MS_CONTROL, false},
        {'q' + 0x10000, MS_CONTROL, false},
        {'w', 0, false},  // its stack is not open
    };
    for (const Case &c : cases) {
        // The held modifiers are not a parameter: the ring reads them from this global, which the
        // fixture restores.
        modifierState = c.held;
        EXPECT_EQ(ring.handleAccelerator(c.key), c.expected) << c.key << " with " << c.held;
    }
}

TEST_F(StackRingTest, AcceleratorRecordsAreSetAndRemovedPerButton) {
    CXStack *s = stack(SM_TOPLEVEL);
    CXStack *t = stack(SM_TOPLEVEL);
    TestButton button;
    // setAccelerator takes no stack, so a new record gets its stack from the owner of the button.
    button.setOwner(s);
    ring.setAccelerator(&button, 'A', MS_ALT);  // none yet: one for its stack
    ASSERT_EQ(ring.getAccelerators().size(), 1u);
    EXPECT_EQ(ring.getAccelerators()[0].stack, s);
    EXPECT_EQ(ring.getAccelerators()[0].key, 'a');
    ring.addAccelerator(&button, t, 'b', 0);
    ring.addAccelerator(&button, t, 'c', 0);
    // With records present, the first one of the button is changed and none is added: a, b, c
    // becomes z, b, c. Removing for t then drops b and leaves z, c, and a null stack removes all
    // that the button still has.
    ring.setAccelerator(&button, 'z', MS_CONTROL);
    EXPECT_EQ(ring.getAccelerators()[0].key, 'z');
    EXPECT_EQ(ring.getAccelerators()[0].modifiers, MS_CONTROL);
    ring.removeAccelerators(&button, t);  // only the first of that stack
    ASSERT_EQ(ring.getAccelerators().size(), 2u);
    EXPECT_EQ(ring.getAccelerators()[1].key, 'c');
    ring.removeAccelerators(&button, nullptr);
    EXPECT_TRUE(ring.getAccelerators().empty());
}

// The order in the table does not decide: inFront is added last but found first because its stack
// is in front. The button of the closed stack is not found at any point, though its letter matches
// and it stays in the table.
TEST_F(StackRingTest, MnemonicsAreFoundInRingOrderAndForgotten) {
    CXStack *back = stack(SM_TOPLEVEL);
    CXStack *front = stack(SM_TOPLEVEL);
    CXStack *closed = stack(SM_TOPLEVEL);
    TestButton inBack, inFront, inClosed;
    inBack.setOwner(back);
    inFront.setOwner(front);
    inClosed.setOwner(closed);
    EXPECT_EQ(ring.findMnemonic('f'), nullptr);
    ring.add(back);
    ring.add(front);
    ring.addMnemonic(&inClosed, 'F');
    ring.addMnemonic(&inBack, 'F');
    ring.addMnemonic(&inFront, 'f');
    EXPECT_EQ(ring.getMnemonics()[0].letter, 'f');
    EXPECT_EQ(ring.findMnemonic('F'), &inFront);
    ring.removeMnemonic(&inFront);
    EXPECT_EQ(ring.findMnemonic('f'), &inBack);
    EXPECT_EQ(ring.findMnemonic('x'), nullptr);
    ring.addAccelerator(&inBack, back, 'k', 0);
    // Forgetting a button clears both tables of it, so neither keeps a pointer to a button about
    // to go away.
    ring.forgetButton(&inBack);
    EXPECT_EQ(ring.findMnemonic('f'), nullptr);
    EXPECT_TRUE(ring.getAccelerators().empty());
}

TEST_F(StackRingTest, RestartsOneIdleTimerPerStackAndCurrentCard) {
    CXStack *a = stack(SM_TOPLEVEL);
    CXCard *card = new CXCard;
    a->addCard(card);
    ring.add(a);
    display.addTimer(a, idleMessage, 5000);
    display.addTimer(a, idleMessage, 5000);
    display.addTimer(a, "other", 5000);
    // The two idle messages of the stack shrink to one, the current card gets one although it had
    // none, and the message of another name is left alone.
    ring.restartIdleTimers();
    int stackIdles = 0, cardIdles = 0, others = 0;
    for (size_t i = 0; i < display.pendingCount(); ++i) {
        const CXPendingMessage &m = display.pendingAt(i);
        const bool idle = m.message == idleMessage;
        stackIdles += idle && m.target == a;
        cardIdles += idle && m.target == card;
        others += !idle;
    }
    EXPECT_EQ(stackIdles, 1);
    EXPECT_EQ(cardIdles, 1);
    EXPECT_EQ(others, 1);
    // The display outlives the stacks, so the messages that name the stack and its card are
    // cancelled while both still exist.
    display.cancelMessages(a);
    display.cancelMessages(card);
}
