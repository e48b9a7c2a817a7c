// The keyboard moving between open menus, without a display: Left, Right
// and Tab through submenus and on along the card's pulldowns (skipping the
// hidden, disabled and other-button ones, going round), and Alt with a
// letter handing the menu to the menu button with that mnemonic.
#include "CXButton.h"

#include "CXButtonCardTest.h"
#include "CXMenuMessages_testsupport.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXObjptr.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// X11 keysym values, handed to onKeyDown as its second argument. These keys carry no text, so they
// are told apart by the keysym alone.
constexpr uint32_t TAB = 0xff09, RET = 0xff0d, ESC = 0xff1b, LEFT = 0xff51, RIGHT = 0xff53, DOWN = 0xff54;

// The presses and picks every menu button reports, in one log.
struct Reporter : CXButton {
    // Four message names are logged, each as "name:message parameters" with commas between, such
    // as "Edit:menuPick Undo,Edit:mouseUp 1". The entry is written before the hook runs, so a
    // mouseDown is in the log even when the hook takes the button off its card. ES_NOT_HANDLED
    // lets the button carry on as though no script had caught the message.
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        const std::string_view name = message.view();
        if (name == "menuPick" || name == "mouseDown" || name == "mouseUp" || name == "mouseRelease")
            *log += (log->empty() ? "" : ",") + getName() + ":" + menuMessageLine(message, parameters);
        if (name == "mouseDown" && onMouseDownHeard) onMouseDownHeard(this);
        return ES_NOT_HANDLED;
    }
    // Borrowed from the fixture. It has to be set before one of the logged messages arrives, since
    // handleMessage writes through it unchecked.
    std::string *log = nullptr;
    // Runs inside the mouseDown message, while the button's own code is still waiting for the
    // answer. That lets a test change the card in the middle of a menu move.
    std::function<void(Reporter *)> onMouseDownHeard;
};

// A key typed: its keysym, its text and whether Alt is held.
struct Key {
    uint32_t keysym;
    char letter = 0;
    bool alt = false;
};
Key key(uint32_t keysym) { return {keysym}; }
// A plain letter's keysym equals its character code, so 'v' gives 0x76. The cast through uint8_t
// keeps a char with its top bit set from becoming a huge value by sign extension.
Key alt(char letter) { return {uint32_t(uint8_t(letter)), letter, true}; }

class MenuKeys : public ButtonCardTest {
protected:
    // The menu depth, the menu object and the ring of open stacks are globals shared by the tests,
    // so each test starts them afresh. The base set-up comes first because the stack used here is
    // made there.
    void SetUp() override {
        ButtonCardTest::SetUp();
        menuDepth = 0;
        menuObject = nullptr;
        stack->setRect(CXRect{0, 0, 400, 300});
        openStacks = new CXStackRing;
        openStacks->add(stack);
    }
    // The ring goes while the stacks in it still exist, and the pointer is cleared so that the
    // base tear-down finds no dead ring.
    void TearDown() override {
        delete openStacks;
        openStacks = nullptr;
        ButtonCardTest::TearDown();
    }
    // Makes a 50 by 20 pulldown at the top of the card, so that steps of 50 in x give a bar
    // without overlaps. The log is attached before the button joins the stack and card, and the
    // card is opened again after each addition. The button goes to the stack as a control and to
    // the card as an entry in its object ring; a test that deletes one early has to undo both.
    Reporter *add(CXStack *in, CXCard *on, const char *name, const char *text, int16_t x) {
        Reporter *b = new Reporter;
        b->setId(1200 + uint32_t(++made));
        b->setRect(CXRect{x, 0, 50, 20});
        setButtonProperty(b, P_STYLE, "menu");
        setButtonProperty(b, P_MENUMODE, "pulldown");
        setButtonProperty(b, P_TEXT, text);
        b->setName(name);
        b->log = &log;
        in->appendControl(b);
        on->appendControl(b, false);
        on->open();
        return b;
    }
    // The keys go to the dispatcher's menu owner, as events do.
    void type(const std::vector<Key> &keys) {
        for (const Key &k : keys) {
            // The owner is looked up again for each key, because the key before may have handed
            // the menu to another button or closed it.
            CXObject *owner = dispatcher->getMenuOwner();
            ASSERT_TRUE(owner) << "no menu is open for key " << k.keysym;
            // Alt is not an argument of onKeyDown, so it has to be in the global modifier state
            // before the call.
            modifierState = k.alt ? MS_ALT : 0;
            owner->onKeyDown(k.letter ? CXTextSpan(&k.letter, 1) : CXTextSpan(), k.keysym);
        }
        modifierState = 0;
    }
    // The names of the card's buttons whose menu is open.
    std::string openMenus(CXCard *on) const {
        // Names come in the card's object order with a space between, and the text is empty when
        // no menu is open. Submenus are not seen here, as their buttons sit on the built menu's
        // card.
        std::string names;
        for (CXObjptr *ref : ringOf(on->getObjects()))
            if (CXButton *b = CXButton::from(ref->getObject()); b && b->isMenuOpen())
                names += (names.empty() ? "" : " ") + b->getName();
        return names;
    }
    // Counts from zero over the buttons of the built menu's current card, so item 1 of
    // "Undo\nFind" is Find. Other objects do not advance the count, because at++ runs after the
    // button test. The result is null when no menu has been built or the index is past the end.
    static CXButton *item(CXButton *b, size_t n) {
        CXCard *menuCard = b->getBuiltMenuStack() ? b->getBuiltMenuStack()->getCurrentCard() : nullptr;
        size_t at = 0;
        if (menuCard && menuCard->getObjects())
            for (CXObjptr *ref : ringOf(menuCard->getObjects()))
                if (CXButton *found = CXButton::from(ref->getObject()); found && at++ == n) return found;
        return nullptr;
    }
    std::string log;
};

TEST_F(MenuKeys, SideKeysMoveThroughSubmenusAndAlongThePulldowns) {
    // The bar: File, Edit and View take part; the hidden one, the one
    // answering the right button and the disabled one are passed over.
    Reporter *file = add(stack, card, "File", "&Open\nSave", 0);
    Reporter *hidden = add(stack, card, "Hidden", "H", 50);
    Reporter *edit = add(stack, card, "Edit", "Undo\nFind\n\tAgain\n\tReplace", 100);
    Reporter *right = add(stack, card, "Right", "R", 150);
    Reporter *off = add(stack, card, "Off", "X", 200);
    Reporter *view = add(stack, card, "View", "Zoom", 250);
    // One button for each reason to be passed over. Going right from Edit at 100 must skip those
    // at 150 and 200 to reach View at 250.
    setButtonProperty(hidden, P_VISIBLE, "false");
    setButtonProperty(right, P_MENUMOUSEBUTTON, "3");
    setButtonProperty(off, P_DISABLED, "true");
    // Mnemonic 1 is the first character of the name: O for Off and V for View. O is also the
    // marked letter of File's Open item, so Alt+O shows whether a disabled button still claims its
    // letter.
    setButtonProperty(off, P_MNEMONIC, "1");
    setButtonProperty(view, P_MNEMONIC, "1");
    const struct Case {
        const char *label;
        Reporter *first;  // opened from the keyboard
        std::vector<Key> keys;
        const char *open;  // the buttons with their menu open at the end
        // Counts submenus too, so Find's submenu open inside Edit gives depth 2 while the open
        // names are still just "Edit".
        int depth;
        const char *messages;  // after the first button's own mouseDown
    } cases[] = {
        {"right goes to the next pulldown", file, {key(RIGHT)}, "Edit", 1, "Edit:mouseDown 1"},
        {"tab as right", file, {key(TAB)}, "Edit", 1, "Edit:mouseDown 1"},
        {"right passes over the others and goes round", edit, {key(RIGHT), key(RIGHT)}, "File", 1,
         "View:mouseDown 1,File:mouseDown 1"},
        {"left passes over the hidden one", edit, {key(LEFT)}, "File", 1, "File:mouseDown 1"},
        {"left from the first goes round to the last", file, {key(LEFT)}, "View", 1, "View:mouseDown 1"},
        {"left then right comes back", view, {key(LEFT), key(RIGHT)}, "View", 1,
         "Edit:mouseDown 1,View:mouseDown 1"},
        {"the menu moved to has its first item focused", file, {key(RIGHT), key(RET)}, "", 0,
         "Edit:mouseDown 1,Edit:menuPick Undo,Edit:mouseUp 1"},
        {"right into a submenu", edit, {key(DOWN), key(RIGHT)}, "Edit", 2, ""},
        {"left out of the submenu stays in the menu", edit, {key(DOWN), key(RIGHT), key(LEFT)}, "Edit", 1, ""},
        {"right in a submenu goes on to the next pulldown", edit, {key(DOWN), key(RIGHT), key(RIGHT)}, "View", 1,
         "View:mouseDown 1"},
        {"the submenu still picks after going back into it", edit,
         {key(DOWN), key(RIGHT), key(LEFT), key(RIGHT), key(DOWN), key(RET)}, "", 0, "Edit:menuPick Find|Replace"},
        {"alt and the letter of a pulldown on the card", file, {alt('v')}, "View", 1, "View:mouseDown 1"},
        {"alt and the letter of a disabled one: the item letter picks", file, {alt('o')}, "", 0,
         "File:menuPick Open,File:mouseUp 1"},
        {"escape after moving closes without a pick", file, {key(RIGHT), key(ESC)}, "", 0, "Edit:mouseDown 1"},
    };
    // The cases share one set of buttons, so each has to end with its menu closed and the depth
    // back at 0. For the "Find|Replace" case, Down goes from Undo to Find, Right opens the submenu
    // on Again, Left and Right close and reopen it, Down reaches Replace and Return picks it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        c.first->activate(false, ' ');
        ASSERT_TRUE(c.first->isMenuOpen());
        log.clear();
        type(c.keys);
        EXPECT_EQ(openMenus(card), c.open);
        EXPECT_EQ(menuDepth, c.depth);
        EXPECT_EQ(log, c.messages);
        // The open menu owns the events; a closed one leaves nothing held.
        CXObject *owner = dispatcher->getMenuOwner();
        // The owner is the button on the card even while a submenu is open, so its name can be
        // compared with the open names.
        EXPECT_EQ(owner ? owner->getName() : std::string(), c.open);
        if (owner) static_cast<CXButton *>(CXButton::from(owner))->closeMenu(true, true);
        EXPECT_EQ(menuDepth, 0);
    }
}

// Left closes the submenu but stays in Edit, where Find is still the current item. Right and Tab
// leave Edit for View, so Find must not stay armed in a menu that is closed.
TEST_F(MenuKeys, LeftKeepsTheCascadeItemArmedAndRightDisarmsIt) {
    Reporter *edit = add(stack, card, "Edit", "Undo\nFind\n\tAgain\n\tReplace", 0);
    Reporter *view = add(stack, card, "View", "Zoom", 50);
    const struct Case {
        uint32_t back;
        bool armed;
        const char *open;
    } cases[] = {{LEFT, true, "Edit"}, {RIGHT, false, "View"}, {TAB, false, "View"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.back);
        edit->activate(false, ' ');
        type({key(DOWN), key(RIGHT)});
        // The item is read again after the key, when Edit's own menu may have closed, so the built
        // menu has to outlive its closing.
        CXButton *find = item(edit, 1);
        ASSERT_TRUE(find);
        ASSERT_TRUE(find->isMenuOpen());
        type({key(c.back)});
        EXPECT_FALSE(find->isMenuOpen());
        EXPECT_EQ(find->getStateBit(BST_ARMED), c.armed);
        EXPECT_EQ(openMenus(card), c.open);
        static_cast<CXButton *>(CXButton::from(dispatcher->getMenuOwner()))->closeMenu(true, true);
    }
    EXPECT_FALSE(view->isMenuOpen());
}

TEST_F(MenuKeys, ALonePulldownKeepsItsMenuAndOtherModesLeaveTheKey) {
    Reporter *file = add(stack, card, "File", "Open\nSave", 0);
    file->activate(false, ' ');
    // With no other pulldown to go to, the key still counts as handled and the same menu stays
    // open without a second mouseDown.
    EXPECT_TRUE(file->onKeyDown(CXTextSpan(), RIGHT));
    EXPECT_TRUE(file->isMenuOpen());
    EXPECT_EQ(menuDepth, 1);
    file->closeMenu(true, true);
    setButtonProperty(file, P_MENUMODE, "popup");
    file->activate(false, ' ');
    ASSERT_TRUE(file->isMenuOpen());
    // A popup has no neighbours in a bar, so it returns false and leaves the key to the caller.
    EXPECT_FALSE(file->onKeyDown(CXTextSpan(), RIGHT));
    EXPECT_TRUE(file->isMenuOpen());
    file->closeMenu(true, true);
    // The log is not cleared in this test, so an empty one shows that opening with activate, the
    // side keys and closeMenu reported none of the logged messages.
    EXPECT_EQ(log, "");
}

// Moving to Edit sends it a mouseDown before its menu opens. If the button is off the card when
// that message returns, the move ends there: File's menu is closed, Edit's stays shut, and the
// depth, menu owner and menu object are all cleared.
TEST_F(MenuKeys, APulldownTakenOffTheCardByItsMouseDownOpensNothing) {
    Reporter *file = add(stack, card, "File", "Open", 0);
    const struct Case {
        const char *label;
        Key key;
    } cases[] = {{"right", key(RIGHT)}, {"alt and its letter", alt('e')}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, as the handler takes it off the card and the end of the loop
        // deletes it.
        Reporter *edit = add(stack, card, "Edit", "Cut", 50);
        setButtonProperty(edit, P_MNEMONIC, "1");
        // The handler leaves the button off the card, as deleting it does
        // until the main loop frees it.
        edit->onMouseDownHeard = [this](Reporter *b) { card->removeControl(b, false); };
        file->activate(false, ' ');
        log.clear();
        type({c.key});
        EXPECT_EQ(log, "Edit:mouseDown 1");
        EXPECT_FALSE(file->isMenuOpen());
        EXPECT_FALSE(edit->isMenuOpen());
        EXPECT_EQ(menuDepth, 0);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
        EXPECT_EQ(menuObject, nullptr);
        // The handler took the button off the card but not out of the stack's controls, so this
        // has to come before the delete or the stack would keep a dangling pointer.
        stack->removeControl(edit);
        delete edit;
    }
}

TEST_F(MenuKeys, AltWithALetterTakesOverAMenuButtonOfAnotherStack) {
    CXStack *palette = new CXStack;
    palette->setName("Palette");
    palette->setOwner(dispatcher);
    dispatcher->addStack(palette);
    palette->setRect(CXRect{300, 0, 200, 100});
    CXCard *paletteCard = new CXCard;
    paletteCard->setId(3002);
    palette->addCard(paletteCard);
    paletteCard->setSize(200, 100);
    Reporter *tools = add(palette, paletteCard, "Tools", "Pen\nBrush", 0);
    setButtonProperty(tools, P_MNEMONIC, "1");
    // Puts the palette in the same ring of open stacks as the fixture's stack, which makes it a
    // second open stack for the letter to reach.
    openStacks->add(palette);
    // Tidy begins with T but has no "&" mark, so Alt+T does not pick it. With Tools hidden, File
    // stays open and Return picks Open.
    Reporter *file = add(stack, card, "File", "Open\nTidy", 0);
    const struct Case {
        const char *label;
        bool toolsShown;
        const char *openHere, *openThere;
        const char *messages;  // Return picking the first item included
    } cases[] = {
        {"a shown button takes over", true, "", "Tools", "Tools:mouseDown 1,Tools:menuPick Pen,Tools:mouseUp 1"},
        // The letter then picks the item of this menu with it, or nothing.
        {"a hidden one is passed over", false, "File", "", "File:menuPick Open,File:mouseUp 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        setButtonProperty(tools, P_VISIBLE, c.toolsShown ? "true" : "false");
        file->activate(false, ' ');
        log.clear();
        type({alt('t')});
        EXPECT_EQ(openMenus(card), c.openHere);
        EXPECT_EQ(openMenus(paletteCard), c.openThere);
        // The depth is 1 in both cases: the menu taking over replaces File's and does not stack on
        // top of it.
        EXPECT_EQ(menuDepth, 1);
        // Opened from the keyboard: Return picks the first item.
        type({key(RET)});
        EXPECT_EQ(log, c.messages);
        EXPECT_EQ(menuDepth, 0);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
    }
    // Undoes the open that add() did on this card, before the tear-down.
    paletteCard->close();
}

}  // namespace
