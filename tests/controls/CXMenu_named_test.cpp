// A menu button whose menu is another stack (menuName), without a display:
// the stack opens in the button's menu mode below the button, the pointer
// is followed on its card, a release or a key picks the item under the
// pointer or with the focus, and the menu stack closes with the grab and
// menu owner released; and the Control keys of built pulldown menus.
#include "CXButton.h"

#include "CXButtonCardTest.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys from 0x80 up, such as these three, stand for no letter, so the tests send them with empty
// text.
constexpr uint32_t ESC = 0xff1b, RET = 0xff0d, DOWN = 0xff54;

// Every button writes its menu and click messages to one log.
struct Logged : CXButton {
    // ES_NOT_HANDLED comes back for logged messages too, so writing the log never counts as
    // handling a message and the caller goes on as if no handler existed.
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        // Messages outside this list are dropped before the log. Adding one here would change the
        // expected strings of the tests that cause it.
        if (line != "menuPick" && line != "mouseUp" && line != "mouseDown" && line != "mouseRelease" &&
            line != "keyUp")
            return ES_NOT_HANDLED;
        // Numbers are printed as integers, so a button number reads "mouseUp 1" and not "mouseUp
        // 1.000000".
        for (CXArgNode *p = parameters; p; p = p->getNext())
            line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                           : std::string(p->getText().view()));
        // Entries are joined by commas in the order they were sent, as in "M:mouseDown
        // 1,Copy:mouseUp 1", so a comparison with the log checks order as well as content.
        if (log) *log += (log->empty() ? "" : ",") + getName() + ":" + line;
        return ES_NOT_HANDLED;
    }
    // Sets the last seen pointer position without sending a movement. onMouseDown and onMouseUp
    // get only a button number, so the position has to be in place before they are called.
    void pointAt(int16_t x, int16_t y) {
        lastMouseX = x;
        lastMouseY = y;
    }
    // Borrowed from the test or the fixture and shared by several buttons; while it is null,
    // nothing is recorded.
    std::string *log = nullptr;
};

class NamedMenu : public ButtonCardTest {
protected:
    void SetUp() override {
        ButtonCardTest::SetUp();
        // menuDepth and menuObject are globals, so a test that stopped half way could leave them
        // set for the next one.
        menuDepth = 0;
        menuObject = nullptr;
        stack->setName("Main");
        // The origin is away from 0,0 so that screen and window coordinates differ; a mix-up of
        // the two would shift positions by 100 and fail the checks.
        stack->setRect(CXRect{100, 100, 400, 300});
        // The menu stack: one card of three item buttons, 20 pixels each.
        menus = new CXStack;
        menus->setName("Edit Menu");
        menus->setOwner(dispatcher);
        dispatcher->addStack(menus);
        menus->setRect(CXRect{0, 0, 80, 60});
        menuCard = new CXCard;
        menuCard->setId(2002);
        menus->addCard(menuCard);
        const char *names[] = {"Cut", "Copy", "Paste"};
        // Mnemonics count letters from 1: the 2 of "Copy" makes o its key, which
        // KeysPickFromTheMenuStack presses.
        const char *mnemonics[] = {"1", "2", "0"};
        for (int i = 0; i < 3; ++i) {
            Logged *item = new Logged;
            item->setId(2100 + uint32_t(i));
            item->setName(names[i]);
            setButtonProperty(item, P_MNEMONIC, mnemonics[i]);
            // Item i covers y from 20 * i to 20 * i + 19, so the three fill the stack's 60 pixels
            // without gaps. onItem relies on this height.
            item->setRect(CXRect{0, int16_t(20 * i), 80, 20});
            item->log = &log;
            menus->appendControl(item);
            menuCard->appendControl(item, false);
            items.push_back(item);
        }
        // The menu text is left empty, so the items can come only from the stack that menuName
        // gives.
        button = addMenuButton<Logged>("pulldown", "", CXRect{10, 10, 60, 20});
        button->setName("M");
        button->log = &log;
        // Set last, when the stack already has its name and items: naming a menu registers the
        // Control keys its items have at that moment.
        setButtonProperty(button, P_MENUNAME, "Edit Menu");
    }
    // A failed ASSERT can leave the menu open, so it is closed before the base class takes the
    // fixture apart. menus is read without a null check, so a test that deletes the stack must put
    // another in its place.
    void TearDown() override {
        if (menus->getMode() != 0) menus->close();
        ButtonCardTest::TearDown();
    }
    // A point of item n of the open menu in the main stack's window.
    CXPoint onItem(int n) const {
        // The menu's rectangle is in screen coordinates and the button wants window ones, hence
        // the 100 of the main stack's origin is taken off. With the menu at 110,130, item 1 gives
        // x = 110 - 100 + 10 = 20 and y = 130 - 100 + 20 + 10 = 60, the middle of its 20 pixels.
        const CXRect &r = menus->getRect();
        return CXPoint{int16_t(r.x - 100 + 10), int16_t(r.y - 100 + 20 * n + 10)};
    }
    // Checks each place that records an open menu: the button, the stack's mode, the dispatcher's
    // menu owner and the global depth. One left behind would spoil the next opening.
    void expectClosed() {
        EXPECT_FALSE(button->isMenuOpen());
        EXPECT_EQ(menus->getMode(), 0);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
        EXPECT_EQ(menuDepth, 0);
    }
    CXStack *menus = nullptr;
    CXCard *menuCard = nullptr;
    std::vector<Logged *> items;
    Logged *button = nullptr;
    std::string log;
};

TEST_F(NamedMenu, TheStackOpensBelowTheButtonAndAReleasePicks) {
    // Inside the button, which covers 10 to 69 across and 10 to 29 down.
    button->pointAt(20, 15);
    button->onMouseDown(1);
    ASSERT_TRUE(button->isMenuOpen());
    EXPECT_EQ(menus->getMode(), 6);
    // The button's rectangle is read after the press instead of using the 10,10,60,20 it was made
    // with, because the focus border can change it.
    EXPECT_EQ(menus->getRect().x, 100 + button->getRect().x);
    EXPECT_EQ(menus->getRect().y, 100 + button->getRect().y + button->getRect().height);
    EXPECT_EQ(dispatcher->getMenuOwner(), button);
    const CXPoint p = onItem(1);
    // The stored position and the movement name the same point, so the release finds the pointer
    // over Copy whichever of them it uses.
    button->pointAt(p.x, p.y);
    button->onMouseMove(p.x, p.y);
    button->onMouseUp(1);
    // The order matters: the item hears its mouseUp first, then the button sends menuPick, then
    // its own mouseUp.
    EXPECT_EQ(log, "M:mouseDown 1,Copy:mouseUp 1,M:menuPick Copy,M:mouseUp 1");
    // The history counts from 1, so Copy, at index 1, is 2.
    EXPECT_EQ(button->getMenuHistory(), 2);
    expectClosed();
}

TEST_F(NamedMenu, ReleasedOffTheMenuPicksNothing) {
    button->pointAt(20, 15);
    button->onMouseDown(1);
    // Well outside both the button and the 80 by 60 menu below it.
    button->pointAt(300, 250);
    button->onMouseMove(300, 250);
    button->onMouseUp(1);
    // With no item under the pointer the button sends mouseRelease in place of menuPick and
    // mouseUp.
    EXPECT_EQ(log, "M:mouseDown 1,M:mouseRelease 1");
    expectClosed();
}

TEST_F(NamedMenu, KeysPickFromTheMenuStack) {
    const struct Case {
        const char *label;
        std::vector<uint32_t> keys;
        const char *messages;
    } cases[] = {
        {"return on the first item", {RET}, "M:menuPick Cut,M:mouseUp 1"},
        {"down, then return", {DOWN, RET}, "M:menuPick Copy,M:mouseUp 1"},
        {"a mnemonic activates its item", {'o'}, "Copy:mouseUp 1,M:menuPick Copy,M:mouseUp 1"},
        {"escape picks nothing", {ESC}, ""},
    };
    // The cases share one button, so each must end closed. An earlier pick must not move the
    // starting item either: after Cut was picked, one Down still leads to Copy.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        // Opens the menu as the keyboard does, without a press, which is why no mouseDown appears
        // in the expected logs.
        button->activate(false, ' ');
        ASSERT_TRUE(button->isMenuOpen());
        for (uint32_t key : c.keys) {
            // 'o' is 0x6f and becomes the text "o"; DOWN is 0xff54 and becomes 0, which gives an
            // empty span. The span points at this variable, so it has to live until onKeyDown
            // returns.
            const char letter = char(key < 0x80 ? key : 0);
            button->onKeyDown(CXTextSpan(&letter, letter ? 1 : 0), key);
        }
        // Return makes only the button report, while a mnemonic activates the item as well, so
        // only that case has "Copy:mouseUp 1" in front.
        EXPECT_EQ(log, c.messages);
        expectClosed();
    }
}

// Key releases while the menu is open reach the menu button and then the
// item with the focus in the menu stack.
TEST_F(NamedMenu, KeyReleasesGoToTheMenuStack) {
    log.clear();
    button->activate(false, ' ');
    ASSERT_TRUE(button->isMenuOpen());
    // Moves the focus from Cut to Copy, so the log can show which item received the release.
    button->onKeyDown(CXTextSpan(), DOWN);
    button->onKeyUp(CXTextSpan("x", 1), 'x');
    EXPECT_EQ(log, "M:keyUp x,Copy:keyUp x");
    button->onKeyDown(CXTextSpan(), ESC);
    expectClosed();
    // Closed, the button hears its own.
    log.clear();
    button->onKeyUp(CXTextSpan("x", 1), 'x');
    EXPECT_EQ(log, "M:keyUp x");
}

// The Control keys of a named menu's items pick them through the menu
// button (menuPick with the item's name) while the button shows; a
// disabled item takes its key and does nothing, and another menuName
// takes the keys away.
TEST_F(NamedMenu, TheItemsControlKeysPickThroughTheButton) {
    // Control keys are looked up through this global ring, so the main stack has to be in it
    // before a key is sent.
    openStacks = new CXStackRing;
    openStacks->add(stack);
    setButtonProperty(items[1], P_ACCELERATORKEY, "c");
    setButtonProperty(items[1], P_ACCELERATORMODIFIERS, "control");
    setButtonProperty(items[2], P_ACCELERATORKEY, "v");
    setButtonProperty(items[2], P_ACCELERATORMODIFIERS, "control");
    setButtonProperty(items[2], P_DISABLED, "true");
    // Named again, so that the keys the items have now are registered.
    setButtonProperty(button, P_MENUNAME, "Edit Menu");
    const struct Case {
        const char *label;
        char key;
        // What handleAccelerator returns. A disabled item's key is taken with an empty log, unlike
        // a key of no item, which is refused.
        bool taken;
        const char *messages;
    } cases[] = {
        {"an item's key", 'c', true, "M:menuPick Copy,M:mouseUp 1"},
        {"in either case", 'C', true, "M:menuPick Copy,M:mouseUp 1"},
        {"a disabled item's key", 'v', true, ""},
        {"no item's key", 'q', false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        // The modifiers are global state read during the call, so they are set just before it and
        // cleared right after, before anything else can see Control held.
        modifierState = MS_CONTROL;
        EXPECT_EQ(openStacks->handleAccelerator(uint32_t(uint8_t(c.key))), c.taken);
        modifierState = 0;
        EXPECT_EQ(log, c.messages);
        // The pick must leave no menu open behind it.
        EXPECT_FALSE(button->isMenuOpen());
    }
    setButtonProperty(button, P_MENUNAME, "");
    log.clear();
    modifierState = MS_CONTROL;
    EXPECT_FALSE(openStacks->handleAccelerator('c'));
    modifierState = 0;
    EXPECT_EQ(log, "");
    // The card closes while the ring still exists, and the global is cleared after the delete so
    // that the base TearDown finds no dangling pointer.
    card->close();
    delete openStacks;
    openStacks = nullptr;
}

TEST_F(NamedMenu, TheMenuStackGoingClosesTheMenu) {
    button->pointAt(20, 15);
    button->onMouseDown(1);
    ASSERT_TRUE(button->isMenuOpen());
    // Nothing calls closeMenu here: the button has to let go of its menu by itself when the stack
    // is taken away and deleted.
    dispatcher->removeStack(menus);
    delete menus;
    menus = nullptr;
    EXPECT_FALSE(button->isMenuOpen());
    // The button must forget the stack and not merely close it, or the next openMenu would use
    // freed memory.
    EXPECT_EQ(button->getNamedMenu(), nullptr);
    EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
    EXPECT_EQ(menuDepth, 0);
    // Opening again finds no menu.
    EXPECT_FALSE(button->openMenu(true));
    menus = new CXStack;  // for TearDown
    menus->setOwner(dispatcher);
    dispatcher->addStack(menus);
}

// Fixture for Control and Alt keys: it puts the main stack into a fresh ring of open stacks, since
// only stacks in the ring are asked for keys.
class MenuKeys : public ButtonCardTest {
protected:
    void SetUp() override {
        ButtonCardTest::SetUp();
        openStacks = new CXStackRing;
        openStacks->add(stack);
    }
    void TearDown() override {
        // Closed before the ring is deleted, while openStacks can still be used.
        card->close();
        delete openStacks;
        openStacks = nullptr;
        ButtonCardTest::TearDown();
    }
};

TEST_F(MenuKeys, ControlKeysPickBuiltPulldownItems) {
    std::string log;
    // "(" disables Close, the part after "/" is the Control key, and the tab puts Save into a
    // submenu of File. Save's key is a capital S and is found with 's', so case does not count.
    Logged *b = addMenuButton<Logged>("pulldown", "Open/o\n(Close/w\nFile\n\tSave/S", CXRect{10, 10, 60, 20});
    b->setName("M");
    b->log = &log;
    ASSERT_TRUE(b->findMenu());
    const struct Case {
        const char *label;
        char key;
        uint16_t modifiers;
        bool activated;
        const char *messages;
    } cases[] = {
        {"control o", 'o', MS_CONTROL, true, "M:menuPick Open,M:mouseUp 1"},
        {"control with shift", 'O', MS_CONTROL | 1, true, "M:menuPick Open,M:mouseUp 1"},
        {"in a submenu: its path", 's', MS_CONTROL, true, "M:menuPick File|Save,M:mouseUp 1"},
        {"a disabled item: nothing", 'w', MS_CONTROL, true, ""},
        {"no item has it", 'q', MS_CONTROL, false, ""},
        {"without control", 'o', 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        modifierState = c.modifiers;
        EXPECT_EQ(openStacks->handleAccelerator(uint32_t(uint8_t(c.key))), c.activated);
        EXPECT_EQ(log, c.messages);
        EXPECT_FALSE(b->isMenuOpen());
    }
    modifierState = 0;
    // A new text takes the old keys away and gives its own at once.
    setButtonProperty(b, P_TEXT, "Quit/q");
    modifierState = MS_CONTROL;
    EXPECT_FALSE(openStacks->handleAccelerator('o'));
    EXPECT_TRUE(openStacks->handleAccelerator('q'));
    modifierState = 0;
}

TEST_F(MenuKeys, AltWithALetterAsksTheOpenStacksFrontFirst) {
    std::string log;
    CXStack *other = new CXStack;
    other->setName("Other");
    other->setOwner(dispatcher);
    dispatcher->addStack(other);
    Logged *here = new Logged, *there = new Logged;
    here->setName("Here");
    there->setName("There");
    here->log = there->log = &log;
    // These buttons get an owner but are put on no card, so the test deletes them itself at the
    // end.
    here->setOwner(stack);
    there->setOwner(other);
    // One letter is registered as 'F' and the other as 'f'; the same 'f' key has to find both.
    stack->addMnemonic(here, 'F');
    other->addMnemonic(there, 'f');
    const struct Case {
        const char *label;
        CXStack *front;  // brought to the front first; null: other leaves the ring
        const char *messages;
    } cases[] = {
        {"the first stack in front", stack, "Here:mouseUp 1"},
        {"the other in front", other, "There:mouseUp 1"},
        {"only open stacks count", nullptr, "Here:mouseUp 1"},
    };
    openStacks->add(other);
    modifierState = MS_ALT;
    // The cases depend on their order: the last takes the other stack out of the ring, so no later
    // case could bring it to the front.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        if (c.front) openStacks->bringToTop(c.front);
        else openStacks->remove(other);
        EXPECT_TRUE(dispatcher->onKeyDown(0, CXTextSpan("f"), 'f'));
        EXPECT_EQ(log, c.messages);
    }
    EXPECT_FALSE(dispatcher->onKeyDown(0, CXTextSpan("z"), 'z'));
    modifierState = 0;
    // The stacks hold pointers to these buttons, so the mnemonics go before the buttons are
    // deleted.
    stack->removeMnemonic(here);
    other->removeMnemonic(there);
    delete here;
    delete there;
}

TEST_F(MenuKeys, APulldownsControlKeysOutliveANewRect) {
    std::string log;
    Logged *b = addMenuButton<Logged>("pulldown", "Open/o\nSave/s", CXRect{10, 10, 60, 20});
    b->setName("M");
    b->log = &log;
    const struct Case {
        const char *label;
        CXRect rect;
    } cases[] = {{"moved", {40, 10, 60, 20}}, {"widened", {40, 10, 200, 20}}, {"the same", {40, 10, 200, 20}}};
    modifierState = MS_CONTROL;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        // No press or findMenu follows, so the menu and its keys must already be back when setRect
        // returns, even for an unchanged rectangle.
        b->setRect(c.rect);
        ASSERT_TRUE(b->getBuiltMenu());
        EXPECT_TRUE(openStacks->handleAccelerator('s'));
        EXPECT_EQ(log, "M:menuPick Save,M:mouseUp 1");
    }
    modifierState = 0;
}

TEST_F(MenuKeys, RaiseMenusBringsTheMenusStackToTheFront) {
    CXStack *other = new CXStack;
    other->setName("Other");
    other->setOwner(dispatcher);
    dispatcher->addStack(other);
    openStacks->add(other);
    CXButton *b = addMenuButton<CXButton>("pulldown", "Open\nSave", CXRect{10, 10, 60, 20});
    const bool saved = raiseMenus;
    const struct Case {
        bool raise;
        CXStack *front;
    } cases[] = {{false, other}, {true, stack}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raise ? "raiseMenus" : "not raiseMenus");
        // Both cases start with the other stack in front, so a main stack found ahead of it can
        // only have been raised by openMenu.
        openStacks->bringToTop(other);
        ASSERT_EQ(openStacks->getNth(1), other);
        raiseMenus = c.raise;
        ASSERT_TRUE(b->openMenu(true));
        // The menu's own stack opens above both.
        const auto place = [](CXStack *s) {
            // Positions count from 1, and getNth gives null past the end, which stops the loop; 0
            // stands for a stack that is not in the ring.
            for (uint16_t n = 1; openStacks->getNth(n); ++n)
                if (openStacks->getNth(n) == s) return uint32_t(n);
            return 0u;
        };
        CXStack *back = c.front == stack ? other : stack;
        EXPECT_LT(place(c.front), place(back));
        b->closeMenu(true, true);
    }
    // raiseMenus is global, so the value from before the test is put back for the tests that
    // follow.
    raiseMenus = saved;
    openStacks->remove(other);
}

}  // namespace
