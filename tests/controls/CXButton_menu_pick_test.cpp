// A menu button's built menu on an open card: opened by a press or a key,
// moved through with keys, picks reported as "menuPick" with their path,
// option labels and history, the grab and menu owner released on every
// path, and buttons that go away while their own messages run.
#include "CXButton.h"

#include "CXButtonCardTest.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXMenu.h"
#include "CXObjptr.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXTools.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t ESC = 0xff1b, RET = 0xff0d, LEFT = 0xff51, UP = 0xff52, RIGHT = 0xff53, DOWN = 0xff54;

struct MenuButton : CXButton {
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        if (line != "menuPick" && line != "mouseDown" && line != "mouseUp" && line != "mouseRelease")
            return ES_NOT_HANDLED;
        for (CXArgNode *p = parameters; p; p = p->getNext())
            line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                           : std::string(p->getText().view()));
        seen += (seen.empty() ? "" : ",") + line;
        if (onMessage) onMessage(line);
        return takesPick && line.rfind("menuPick", 0) == 0 ? ES_NORMAL : ES_NOT_HANDLED;
    }
    void pointAt(int16_t x, int16_t y) {
        lastMouseX = x;
        lastMouseY = y;
    }
    std::string seen;
    bool takesPick = false;
    std::function<void(const std::string &)> onMessage;
};

// The item of the open menu stack with the keyboard focus: its place
// among the card's items, -1 none.
int focusedItem(CXButton *b) {
    CXStack *menu = b->getBuiltMenuStack();
    CXCard *card = menu ? menu->getCurrentCard() : nullptr;
    if (!card || !card->getObjects()) return -2;
    CXObject *focused = card->getKeyFocusControl();
    int n = 0;
    for (CXObjptr *ref : ringOf(card->getObjects())) {
        if (ref->getObject() == focused) return n;
        ++n;
    }
    return -1;
}

class MenuPick : public ButtonCardTest {
protected:
    void SetUp() override {
        ButtonCardTest::SetUp();
        menuDepth = 0;
        menuObject = nullptr;
    }
    void set(CXButton *b, PropertyCode code, const char *value) { setButtonProperty(b, code, value); }
    MenuButton *add(const char *mode, const char *text) {
        return addMenuButton<MenuButton>(mode, text, CXRect{10, 10, 100, 20});
    }
    // Nothing of an open menu is left behind.
    void expectReleased(const CXButton *b) {
        EXPECT_FALSE(b->isMenuOpen());
        EXPECT_EQ(menuDepth, 0);
        EXPECT_EQ(menuObject, nullptr);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
    }
};

TEST_F(MenuPick, KeysThroughAnOpenMenu) {
    const struct Case {
        const char *label;
        const char *mode;
        const char *text;
        std::vector<uint32_t> keys;
        const char *messages;
    } cases[] = {
        {"down skips disabled items and separators", "pulldown", "A\n(B\n-\nC", {DOWN, RET}, "menuPick C,mouseUp 1"},
        {"up wraps to the last item", "pulldown", "A\n(B\n-\nC", {UP, RET}, "menuPick C,mouseUp 1"},
        {"down wraps to the first", "popup", "A\nB", {DOWN, DOWN, ' '}, "menuPick A,mouseUp 1"},
        {"escape picks nothing", "pulldown", "A\nB", {ESC}, ""},
        {"a mnemonic picks its item", "pulldown", "&Alpha\n&Beta", {'b'}, "menuPick Beta,mouseUp 1"},
        {"a key naming no item is swallowed", "pulldown", "&Alpha\nBeta", {'z', RET}, "menuPick Alpha,mouseUp 1"},
        {"a submenu pick is its path, once", "pulldown", "File\n\tNew\n\tOpen\nQuit", {RIGHT, DOWN, RET},
         "menuPick File|Open"},
        {"left comes back from the submenu", "pulldown", "File\n\tNew\nQuit", {RIGHT, LEFT, DOWN, RET},
         "menuPick Quit,mouseUp 1"},
        {"return on a cascade item only closes", "pulldown", "File\n\tNew", {RET}, ""},
        {"a menu of nothing pickable", "pulldown", "(A\n-", {DOWN, RET}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        MenuButton *b = add(c.mode, c.text);
        b->activate(false, ' ');
        ASSERT_TRUE(b->isMenuOpen());
        EXPECT_EQ(menuDepth, 1);
        EXPECT_EQ(menuObject, b);
        for (uint32_t key : c.keys) {
            const char letter = char(key < 0x80 ? key : 0);
            b->onKeyDown(CXTextSpan(&letter, letter ? 1 : 0), key);
        }
        EXPECT_EQ(b->seen, c.messages);
        expectReleased(b);
        discard(b);
    }
}

TEST_F(MenuPick, OptionPickSetsLabelAndHistory) {
    MenuButton *b = add("option", "Red\nGreen\nBlue");
    b->activate(false, ' ');
    b->onKeyDown(CXTextSpan(), DOWN);
    b->onKeyDown(CXTextSpan(), RET);
    EXPECT_EQ(b->seen, "menuPick Green,mouseUp 1");
    ASSERT_TRUE(b->getLabel());
    EXPECT_EQ(*b->getLabel(), "Green");
    EXPECT_EQ(b->getMenuHistory(), 2);
    size_t start = 0, end = 0;
    b->getHistoryLine(start, end);
    EXPECT_EQ(b->getText()->substr(start, end - start), "Green");

    // A handler that takes the pick leaves no "mouseUp".
    b->seen.clear();
    b->takesPick = true;
    b->activate(false, ' ');
    b->onKeyDown(CXTextSpan(), RET);
    EXPECT_EQ(b->seen, "menuPick Red");
}

TEST_F(MenuPick, HistoryLineSpans) {
    const struct Case {
        const char *text;
        int history;
        const char *line;
    } cases[] = {{"a\nbb\nccc", 3, "ccc"}, {"a\nbb\nccc", 2, "bb"}, {"a\n\nc", 2, ""}, {"a\nb", 1, "a"}};
    for (const Case &c : cases) {
        MenuButton *b = add("option", c.text);
        b->setMenuHistory(c.history);
        size_t start = 0, end = 0;
        b->getHistoryLine(start, end);
        EXPECT_EQ(b->getText()->substr(start, end - start), c.line) << c.text << " " << c.history;
        discard(b);
    }
}

// The mouse: a pulldown released over itself stays open with its first
// item focused; an option menu survives the release of a quick click; a
// release elsewhere reaching the button picks nothing.
TEST_F(MenuPick, PressAndRelease) {
    MenuButton *b = add("pulldown", "One\nTwo");
    b->pointAt(20, 15);
    buttonState = 1;
    b->onMouseDown(1);
    EXPECT_TRUE(b->isMenuOpen());
    EXPECT_EQ(focusedItem(b), -1) << "a press opens without a focused item";
    EXPECT_EQ(dispatcher->getMenuOwner(), b);
    buttonState = 0;
    b->onMouseUp(1);
    EXPECT_TRUE(b->isMenuOpen());
    EXPECT_EQ(focusedItem(b), 0);
    b->pointAt(300, 200);
    buttonState = 1;
    b->onMouseDown(1);
    buttonState = 0;
    b->onMouseUp(1);
    EXPECT_EQ(b->seen, "mouseDown 1,mouseRelease 1");
    expectReleased(b);
    discard(b);

    MenuButton *o = add("option", "One\nTwo");
    o->pointAt(300, 200);
    eventTime = 1000;
    o->onMouseDown(1);
    eventTime = 1100;
    o->onMouseUp(1);
    EXPECT_TRUE(o->isMenuOpen()) << "a quick click leaves the menu open";
    eventTime = 2000;
    o->onMouseUp(1);
    EXPECT_FALSE(o->isMenuOpen());
    expectReleased(o);
}

TEST_F(MenuPick, ButtonsThatGoAwayWhileTheirMessagesRun) {
    // Taken off its card by its own mouseDown: the menu never opens.
    MenuButton *b = add("pulldown", "One");
    b->onMessage = [&](const std::string &m) {
        if (m == "mouseDown 1") card->removeControl(b, false);
    };
    b->onMouseDown(1);
    expectReleased(b);
    stack->removeControl(b);
    delete b;

    // Taken off by its menuPick handler: nothing more is sent or drawn.
    b = add("pulldown", "One");
    b->onMessage = [&](const std::string &m) {
        if (m == "menuPick One") card->removeControl(b, false);
    };
    b->activate(false, ' ');
    b->onKeyDown(CXTextSpan(), RET);
    EXPECT_EQ(b->seen, "menuPick One");
    expectReleased(b);
    stack->removeControl(b);
    delete b;

    // Taken off by the menuPick of a submenu pick: the path arrives after
    // every level closed, and nothing more is sent.
    b = add("pulldown", "File\n\tNew");
    b->onMessage = [&](const std::string &m) {
        if (m == "menuPick File|New") card->removeControl(b, false);
    };
    b->activate(false, ' ');
    b->onKeyDown(CXTextSpan(), RIGHT);
    EXPECT_EQ(menuDepth, 2);
    b->onKeyDown(CXTextSpan(), RET);
    EXPECT_EQ(b->seen, "menuPick File|New");
    expectReleased(b);
    stack->removeControl(b);
    delete b;

    // Deleted with a submenu open: every level closes with it.
    b = add("pulldown", "File\n\tNew\n\t\tDeep");
    b->activate(false, ' ');
    b->onKeyDown(CXTextSpan(), RIGHT);
    b->onKeyDown(CXTextSpan(), RIGHT);
    EXPECT_EQ(menuDepth, 3);
    card->removeControl(b, false);
    stack->removeControl(b);
    delete b;
    EXPECT_EQ(menuDepth, 0);
    EXPECT_EQ(menuObject, nullptr);
    EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);

    // Deleted with its menu open: the owner and depth go with it.
    b = add("pulldown", "One");
    b->activate(false, ' ');
    ASSERT_EQ(dispatcher->getMenuOwner(), b);
    card->removeControl(b, false);
    stack->removeControl(b);
    delete b;
    EXPECT_EQ(menuDepth, 0);
    EXPECT_EQ(menuObject, nullptr);
    EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
}

TEST_F(MenuPick, TheMenuFollowsTextAndMode) {
    MenuButton *b = add("pulldown", "Save/s");
    ASSERT_TRUE(b->findMenu());
    EXPECT_EQ(b->getBuiltMenu()->level(0).items[0].accelKey, 's');
    set(b, P_MENUMODE, "popup");
    EXPECT_EQ(b->getBuiltMenu(), nullptr);
    ASSERT_TRUE(b->findMenu());
    EXPECT_EQ(b->getBuiltMenu()->level(0).items[0].name, "Save/s");
    set(b, P_TEXT, "A\nB");
    ASSERT_TRUE(b->findMenu());
    EXPECT_EQ(b->getBuiltMenu()->level(0).items.size(), 2u);
    // A tabbed button has tabs, not a menu.
    set(b, P_MENUMODE, "tabbed");
    EXPECT_FALSE(b->findMenu());
}

TEST_F(MenuPick, NamedMenuStackAndItsDeletion) {
    CXStack *tools = new CXStack;
    tools->setName("Tools");
    tools->setOwner(dispatcher);
    dispatcher->addStack(tools);
    MenuButton *b = add("pulldown", "");
    set(b, P_MENUNAME, "Tools");
    ASSERT_TRUE(b->findMenu());
    EXPECT_EQ(b->getNamedMenu(), tools);
    ASSERT_EQ(tools->getMenuUsers().size(), 1u);
    dispatcher->removeStack(tools);
    delete tools;
    EXPECT_EQ(b->getNamedMenu(), nullptr) << "the button forgot the deleted stack";
    set(b, P_MENUNAME, "Nowhere");
    EXPECT_FALSE(b->findMenu());
}

} // namespace
