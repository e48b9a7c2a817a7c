// An open built menu followed by the pointer, without a display: where each
// level opens, the item under the pointer lighting, cascades opening as
// the pointer reaches their item, releases picking the item under the
// pointer, and the pulldown hand-over along a menu bar.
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

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

// Records the messages a menu sends, but not the movements and the focus.
struct Recorder : CXButton {
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        static const std::set<std::string> quiet = {"mouseMove", "focusIn",   "focusOut", "rawKeyDown",
                                                    "keyDown",   "arrowKey",  "tabKey",   "returnKey",
                                                    "enterKey",  "escapeKey", "rawKeyUp", "keyUp"};
        if (quiet.count(line)) return ES_NOT_HANDLED;
        for (CXArgNode *p = parameters; p; p = p->getNext())
            line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                           : std::string(p->getText().view()));
        (log ? *log : seen) += ((log ? *log : seen).empty() ? "" : ",") + getName() + ":" + line;
        return ES_NOT_HANDLED;
    }
    // Where the pointer was last seen, as a movement before the press
    // leaves it.
    void pointAt(int16_t x, int16_t y) {
        lastMouseX = x;
        lastMouseY = y;
    }
    std::string seen;
    std::string *log = nullptr;
};

// A pointer step: to a point of the window, or to the middle of an item of
// a shown level, or a press or release of button 1.
struct Step {
    enum Kind { MOVE, TO_ITEM, PRESS, RELEASE } kind;
    int32_t a = 0, b = 0;  // x, y; or shown level, item
};

Step move(int32_t x, int32_t y) { return {Step::MOVE, x, y}; }
Step toItem(int32_t shown, int32_t item) { return {Step::TO_ITEM, shown, item}; }
Step press() { return {Step::PRESS}; }
Step release() { return {Step::RELEASE}; }

// The buttons of the menu stack's card, in order.
std::vector<CXButton *> itemsOf(CXStack *menu) {
    std::vector<CXButton *> items;
    CXCard *card = menu ? menu->getCurrentCard() : nullptr;
    if (card && card->getObjects())
        for (CXObjptr *ref : ringOf(card->getObjects()))
            if (CXButton *item = CXButton::from(ref->getObject())) items.push_back(item);
    return items;
}

class MenuTrack : public ButtonCardTest {
protected:
    // The stack of the open level: the button's menu stack, then the
    // submenu of the open cascade item of the level above.
    static CXStack *openLevel(CXButton *b, size_t level) {
        CXStack *menu = b->getBuiltMenuStack();
        for (size_t at = 0; at < level && menu; ++at) {
            CXStack *below = nullptr;
            for (CXButton *item : itemsOf(menu))
                if (item->getMenuMode() == MM_CASCADE && item->isMenuOpen()) below = item->getBuiltMenuStack();
            menu = below;
        }
        return menu && menu->getMode() != 0 ? menu : nullptr;
    }
    // The middle of item n of an open level, in the window of the button's
    // stack.
    CXPoint itemPoint(CXButton *b, size_t level, size_t n) {
        CXStack *menu = openLevel(b, level);
        EXPECT_TRUE(menu) << "level " << level << " is not open";
        if (!menu) return CXPoint{0, 0};
        const CXRect item = itemsOf(menu).at(n)->getRect();
        return CXPoint{int16_t(menu->getRect().x - stack->getRect().x + item.x + 3),
                       int16_t(menu->getRect().y - stack->getRect().y + item.y + item.height / 2)};
    }
    // The levels of the button's menu that show: its menu stack and the
    // stacks of its open submenus.
    static size_t shownLevels(CXButton *b) {
        size_t levels = 0;
        while (openLevel(b, levels)) ++levels;
        return levels;
    }
    void SetUp() override {
        ButtonCardTest::SetUp();
        menuDepth = 0;
        menuObject = nullptr;
        stack->setRect(CXRect{0, 0, 400, 300});
    }
    void set(CXButton *b, PropertyCode code, const char *value) { setButtonProperty(b, code, value); }
    Recorder *add(const char *name, const char *mode, const char *text, CXRect rect) {
        Recorder *b = addMenuButton<Recorder>(mode, text, rect);
        b->setName(name);
        return b;
    }
    // Runs the steps on whichever button has the menu open (the pointer
    // and the buttons go to the dispatcher's menu owner, as events do).
    void run(Recorder *first, const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            CXObject *owner = dispatcher->getMenuOwner();
            Recorder *b = owner ? static_cast<Recorder *>(CXButton::from(owner)) : first;
            switch (s.kind) {
            case Step::MOVE:
                b->pointAt(int16_t(s.a), int16_t(s.b));
                b->onMouseMove(int16_t(s.a), int16_t(s.b));
                break;
            case Step::TO_ITEM: {
                const CXPoint p = itemPoint(b, size_t(s.a), size_t(s.b));
                b->onMouseMove(p.x, p.y);
                break;
            }
            case Step::PRESS: b->onMouseDown(1); break;
            case Step::RELEASE: b->onMouseUp(1); break;
            }
        }
    }
};

TEST_F(MenuTrack, ThePointerPicksWhatItReleasesOn) {
    const struct Case {
        const char *label;
        const char *mode;
        const char *text;
        std::vector<Step> steps;
        const char *messages;
        size_t shownAtEnd;  // levels shown before the last step
    } cases[] = {
        {"drag to the second item", "pulldown", "Alpha\nBeta\nGamma",
         {move(20, 15), press(), toItem(0, 1), release()}, "M:mouseDown 1,M:menuPick Beta,M:mouseUp 1", 1},
        {"released off the menu", "pulldown", "Alpha\nBeta",
         {move(20, 15), press(), toItem(0, 1), move(300, 250), release()}, "M:mouseDown 1,M:mouseRelease 1", 1},
        {"released on a disabled item", "pulldown", "Alpha\n(Beta",
         {move(20, 15), press(), toItem(0, 1), release()}, "M:mouseDown 1,M:mouseRelease 1", 1},
        {"released on a separator", "pulldown", "Alpha\n-\nBeta",
         {move(20, 15), press(), toItem(0, 1), release()}, "M:mouseDown 1,M:mouseRelease 1", 1},
        {"a cascade opens as the pointer reaches it", "pulldown", "File\n\tNew\n\tOpen\nQuit",
         {move(20, 15), press(), toItem(0, 0), toItem(1, 1), release()}, "M:mouseDown 1,M:menuPick File|Open", 2},
        {"a cascade closes as the pointer moves on", "pulldown", "File\n\tNew\nQuit",
         {move(20, 15), press(), toItem(0, 0), toItem(0, 1), release()},
         "M:mouseDown 1,M:menuPick Quit,M:mouseUp 1", 1},
        {"a release on a cascade item leaves it open", "pulldown", "File\n\tNew\nQuit",
         {move(20, 15), press(), toItem(0, 0), release(), toItem(1, 0), release()},
         "M:mouseDown 1,M:menuPick File|New", 2},
        {"released on the pulldown itself, then picked", "pulldown", "Alpha\nBeta",
         {move(20, 15), press(), release(), toItem(0, 0), press(), release()},
         "M:mouseDown 1,M:menuPick Alpha,M:mouseUp 1", 1},
        {"a popup opens at the pointer", "popup", "Alpha\nBeta",
         {move(50, 22), press(), toItem(0, 1), release()}, "M:mouseDown 1,M:menuPick Beta,M:mouseUp 1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Recorder *b = add("M", c.mode, c.text, CXRect{10, 10, 100, 20});
        std::vector<Step> steps = c.steps;
        const Step last = steps.back();
        steps.pop_back();
        run(b, steps);
        EXPECT_EQ(shownLevels(b), c.shownAtEnd);
        run(b, {last});
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_FALSE(b->isMenuOpen());
        EXPECT_EQ(shownLevels(b), 0u);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
        EXPECT_EQ(menuDepth, 0);
        discard(b);
    }
}

// What a user sees of one item of a built menu's stack.
std::string describeItem(CXButton *item) {
    std::string d = item->getName();
    const uint32_t style = item->getFlags() & BF_STYLE_MASK;
    if (item->getRect().height == 2) d += " separator";
    if (item->getFlag(OF_DISABLED)) d += " disabled";
    if (style == BS_CHECKBOX) d += " check";
    if (style == BS_RADIO) d += " radio" + std::to_string(item->getFamily());
    if (item->isHilited()) d += " hilited";
    if (item->getMnemonic() != 0) d += " &" + std::to_string(item->getMnemonic());
    if (item->getAccelKey() != 0) d += " ^" + std::string(1, char(item->getAccelKey()));
    return d;
}

TEST_F(MenuTrack, TheMenuStackHoldsAButtonPerItem) {
    const struct Case {
        const char *mode;
        const char *text;
        bool disabled;
        std::vector<std::string> items;
    } cases[] = {
        {"pulldown", "Alpha\n(Beta\n-\nGamma", false, {"Alpha", "Beta disabled", "- separator disabled", "Gamma"}},
        {"pulldown", "(-\nA&&B\nS&ave/s\nKeep//it", false,
         {"(- separator disabled", "A&B", "Save &2 ^s", "Keep/it"}},
        {"popup", "Save/s", false, {"Save/s"}},
        {"pulldown", "!cBold\nPlain\n-\n!rLeft\n!uRight", false,
         {"Bold check hilited", "Plain check", "- separator disabled", "Left radio2 hilited", "Right radio2"}},
        {"option", "One\nTwo", true, {"One disabled", "Two disabled"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Recorder *b = add("M", c.mode, c.text, CXRect{10, 10, 100, 20});
        if (c.disabled) set(b, P_DISABLED, "true");
        ASSERT_TRUE(b->findMenu());
        CXStack *menu = b->getBuiltMenuStack();
        ASSERT_TRUE(menu);
        std::vector<std::string> seen;
        int32_t bottom = 0;
        for (CXButton *item : itemsOf(menu)) {
            seen.push_back(describeItem(item));
            // Each item lies below the one before, inside the stack.
            EXPECT_GE(item->getRect().y, bottom) << item->getName();
            bottom = item->getRect().y + item->getRect().height;
            EXPECT_LE(item->getRect().x + item->getRect().width, menu->getRect().width);
        }
        EXPECT_EQ(seen, c.items);
        EXPECT_LE(bottom, menu->getRect().height);
        // A change of the text builds the menu anew: at once for a
        // pulldown (its Control keys), else when it is next used.
        set(b, P_TEXT, "Other");
        EXPECT_EQ(b->getBuiltMenuStack() != nullptr, std::string(c.mode) == "pulldown");
        ASSERT_TRUE(b->findMenu());
        ASSERT_EQ(itemsOf(b->getBuiltMenuStack()).size(), 1u);
        EXPECT_EQ(itemsOf(b->getBuiltMenuStack())[0]->getName(), "Other");
        discard(b);
    }
}

TEST_F(MenuTrack, TheMenuStackOpensWhereItsModeSays) {
    stack->setRect(CXRect{100, 50, 400, 300});
    const int16_t savedX = mouseX, savedY = mouseY;
    enum Where { BELOW, AT_POINTER, CURRENT_OVER_MIDDLE };
    const struct Case {
        const char *mode;
        uint16_t look;
        int16_t pointerX, pointerY;
        Where where;
        // What the option menu is centred over: the button less its
        // indicator, moved right by this.
        int32_t indicator, shift;
    } cases[] = {
        {"pulldown", LF_MOTIF, 20, 15, BELOW, 0, 0},
        {"popup", LF_MOTIF, 40, 25, AT_POINTER, 0, 0},
        {"option", LF_MOTIF, 20, 15, CURRENT_OVER_MIDDLE, 24, 0},
        {"option", LF_MACINTOSH, 20, 15, CURRENT_OVER_MIDDLE, -1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.look));
        lookAndFeel = c.look;
        Recorder *b = add("M", c.mode, "One\nTwo\nThree", CXRect{10, 10, 100, 20});
        if (c.where == CURRENT_OVER_MIDDLE) set(b, P_MENUHISTORY, "2");
        b->pointAt(c.pointerX, c.pointerY);
        // Without a display the pointer is the dispatcher's.
        mouseX = int16_t(100 + c.pointerX);
        mouseY = int16_t(50 + c.pointerY);
        b->onMouseDown(1);
        CXStack *menu = b->getBuiltMenuStack();
        ASSERT_TRUE(menu);
        ASSERT_NE(menu->getMode(), 0);
        // The button's rectangle as it is while its menu shows (with the
        // focus border the press gave it).
        const CXRect button = b->getRect();
        const CXRect place = menu->getRect();
        const std::vector<CXButton *> items = itemsOf(menu);
        ASSERT_EQ(items.size(), 3u);
        const CXRect current = items[1]->getRect();
        switch (c.where) {
        case BELOW:
            EXPECT_EQ(place.x, 100 + button.x);
            EXPECT_EQ(place.y, 50 + button.y + button.height);
            break;
        case AT_POINTER:
            EXPECT_EQ(place.x, 100 + c.pointerX);
            EXPECT_EQ(place.y, 50 + c.pointerY);
            break;
        case CURRENT_OVER_MIDDLE: {
            const int32_t face = button.width - (c.indicator < 0 ? button.height : c.indicator);
            EXPECT_EQ(place.x, 100 + button.x + c.shift + (face - place.width) / 2);
            EXPECT_EQ(place.y + current.y + current.height / 2, 50 + button.y + button.height / 2);
            break;
        }
        }
        EXPECT_EQ(place.width, b->getBuiltMenu()->level(0).width);
        EXPECT_EQ(place.height, b->getBuiltMenu()->level(0).height);
        b->closeMenu(true, true);
        EXPECT_EQ(menu->getMode(), 0);
        discard(b);
    }
    mouseX = savedX;
    mouseY = savedY;
}

TEST_F(MenuTrack, PulldownsHandOverAlongTheMenuBar) {
    std::string log;
    Recorder *file = add("File", "pulldown", "Open\nSave", CXRect{0, 0, 50, 20});
    Recorder *edit = add("Edit", "pulldown", "Cut\nCopy", CXRect{50, 0, 50, 20});
    Recorder *other = add("Other", "pulldown", "X", CXRect{100, 0, 50, 20});
    file->log = edit->log = other->log = &log;
    set(other, P_MENUMOUSEBUTTON, "3");
    run(file, {move(10, 10), press(), move(60, 10)});
    EXPECT_FALSE(file->isMenuOpen());
    ASSERT_TRUE(edit->isMenuOpen());
    EXPECT_EQ(dispatcher->getMenuOwner(), edit);
    EXPECT_EQ(menuDepth, 1);
    // Another menuMouseButton takes nothing over; the menu stays.
    run(file, {move(110, 10)});
    EXPECT_TRUE(edit->isMenuOpen());
    EXPECT_FALSE(other->isMenuOpen());
    run(file, {toItem(0, 1), release()});
    EXPECT_EQ(log, "File:mouseDown 1,Edit:mouseDown 1,Edit:menuPick Copy,Edit:mouseUp 1");
    EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
    EXPECT_EQ(menuDepth, 0);
}

TEST_F(MenuTrack, ThePointedItemIsArmedAndACascadeOwnsItsSubmenu) {
    Recorder *b = add("M", "pulldown", "Alpha\n(Beta\n-\nGamma\nSub\n\tDeep\n\tDeeper", CXRect{10, 10, 100, 20});
    run(b, {move(20, 15), press()});
    EXPECT_EQ(menuDepth, 1);
    const struct Step {
        size_t item;
        const char *armed;  // the armed items of the top level
        size_t levels;      // the levels open after the move
    } steps[] = {
        {3, "Gamma", 1},
        {1, "", 1},  // a disabled item does not arm
        {4, "Sub", 2},
        {0, "Alpha", 1},
        {4, "Sub", 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.item);
        run(b, {toItem(0, int32_t(step.item))});
        std::string armed;
        for (CXButton *item : itemsOf(b->getBuiltMenuStack()))
            if (item->getStateBit(BST_ARMED)) armed += item->getName();
        EXPECT_EQ(armed, step.armed);
        EXPECT_EQ(shownLevels(b), step.levels);
        // Every open level counts.
        EXPECT_EQ(menuDepth, int(step.levels));
    }
    // The cascade item is a menu button of its own holding the submenu.
    CXButton *sub = itemsOf(b->getBuiltMenuStack()).at(4);
    EXPECT_EQ(sub->getMenuMode(), MM_CASCADE);
    EXPECT_EQ(sub->getStyle(), BS_MENU);
    ASSERT_TRUE(sub->getBuiltMenuStack());
    std::vector<std::string> names;
    for (CXButton *item : itemsOf(sub->getBuiltMenuStack())) names.push_back(item->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"Deep", "Deeper"}));
    // The submenu opens beside its item.
    const CXRect place = sub->getBuiltMenuStack()->getRect();
    const CXRect top = b->getBuiltMenuStack()->getRect();
    EXPECT_GT(place.x, top.x + sub->getRect().x + sub->getRect().width / 2);
    EXPECT_NEAR(place.y, top.y + sub->getRect().y, 4);
    // Closing the top closes every level.
    b->closeMenu(true, true);
    EXPECT_EQ(menuDepth, 0);
    EXPECT_EQ(shownLevels(b), 0u);
    EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
}

TEST_F(MenuTrack, KeysGoThroughCascades) {
    constexpr uint32_t RIGHT = 0xff53, LEFT = 0xff51, DOWN = 0xff54, RET = 0xff0d, ESC = 0xff1b;
    const struct Case {
        const char *label;
        std::vector<uint32_t> keys;
        const char *messages;
        int depthBeforeLast;
    } cases[] = {
        {"right into the submenu", {RIGHT, RET}, "M:menuPick File|New", 2},
        {"down in the submenu", {RIGHT, DOWN, RET}, "M:menuPick File|Open", 2},
        {"left goes back", {RIGHT, LEFT, DOWN, RET}, "M:menuPick Quit,M:mouseUp 1", 1},
        {"escape closes one level at a time", {RIGHT, ESC, ESC}, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Recorder *b = add("M", "pulldown", "File\n\tNew\n\tOpen\nQuit", CXRect{10, 10, 100, 20});
        b->activate(false, ' ');
        ASSERT_TRUE(b->isMenuOpen());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (i + 1 == c.keys.size()) {
                EXPECT_EQ(menuDepth, c.depthBeforeLast);
            }
            b->onKeyDown(CXTextSpan(), c.keys[i]);
        }
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_FALSE(b->isMenuOpen());
        EXPECT_EQ(menuDepth, 0);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
        discard(b);
    }
}

// A cascade item that loses the keyboard focus closes its submenu first.
TEST_F(MenuTrack, ACascadeItemLosingTheFocusClosesItsSubmenu) {
    constexpr uint32_t RIGHT = 0xff53, ESC = 0xff1b;
    Recorder *b = add("M", "pulldown", "File\n\tNew\n\tOpen\nQuit", CXRect{10, 10, 100, 20});
    b->activate(false, ' ');
    b->onKeyDown(CXTextSpan(), RIGHT);
    ASSERT_EQ(shownLevels(b), 2u);
    ASSERT_EQ(menuDepth, 2);
    CXStack *menu = openLevel(b, 0);
    ASSERT_TRUE(menu);
    menu->getCurrentCard()->setKeyFocus(itemsOf(menu).at(1));
    EXPECT_EQ(shownLevels(b), 1u);
    EXPECT_EQ(menuDepth, 1);
    EXPECT_FALSE(itemsOf(menu).at(0)->isMenuOpen());
    b->onKeyDown(CXTextSpan(), ESC);
    EXPECT_FALSE(b->isMenuOpen());
    EXPECT_EQ(menuDepth, 0);
    EXPECT_EQ(b->seen, "");
    discard(b);
}

// A release picks only inside an item: on its first and its last pixel,
// not on the border beside it, a separator or a disabled item.
TEST_F(MenuTrack, AReleasePicksOnlyInsideAnItem) {
    enum Edge { TOP_LEFT, BOTTOM_RIGHT, RIGHT_OF, LEFT_OF, MIDDLE };
    const char *const none = "M:mouseDown 1,M:mouseRelease 1";
    const struct Case {
        const char *label;
        size_t item;
        Edge edge;
        const char *messages;
    } cases[] = {
        {"the first pixel of an item", 0, TOP_LEFT, "M:mouseDown 1,M:menuPick Open,M:mouseUp 1"},
        {"the last pixel of an item", 0, BOTTOM_RIGHT, "M:mouseDown 1,M:menuPick Open,M:mouseUp 1"},
        {"just right of it", 0, RIGHT_OF, none},
        {"just left of it", 0, LEFT_OF, none},
        {"a separator", 1, MIDDLE, none},
        {"a disabled item", 2, MIDDLE, none},
        {"the item after them", 3, MIDDLE, "M:mouseDown 1,M:menuPick Quit,M:mouseUp 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Recorder *b = add("M", "pulldown", "Open\n-\n(Gone\nQuit", CXRect{10, 10, 100, 20});
        run(b, {move(20, 15), press()});
        CXStack *menu = openLevel(b, 0);
        ASSERT_TRUE(menu);
        const CXRect item = itemsOf(menu).at(c.item)->getRect();
        int32_t x = item.x, y = item.y;
        switch (c.edge) {
        case TOP_LEFT: break;
        case BOTTOM_RIGHT: x += item.width - 1; y += item.height - 1; break;
        case RIGHT_OF: x += item.width; break;
        case LEFT_OF: x -= 1; break;
        case MIDDLE: x += item.width / 2; y += item.height / 2; break;
        }
        run(b, {move(menu->getRect().x - stack->getRect().x + x, menu->getRect().y - stack->getRect().y + y),
                release()});
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_FALSE(b->isMenuOpen());
        EXPECT_EQ(menuDepth, 0);
        discard(b);
    }
}

TEST_F(MenuTrack, ALetterPicksTheItemOfItsMnemonic) {
    constexpr uint32_t RIGHT = 0xff53, DOWN = 0xff54, ESC = 0xff1b;
    struct Key {
        const char *text;
        uint32_t sym;
    };
    const struct Case {
        const char *label;
        std::vector<Key> keys;
        const char *messages;
    } cases[] = {
        {"a letter", {{"e", 'e'}}, "M:menuPick Edit,M:mouseUp 1"},
        {"in either case", {{"F", 'F'}}, "M:menuPick File,M:mouseUp 1"},
        {"a disabled item's letter is swallowed", {{"g", 'g'}, {"", ESC}}, ""},
        {"a letter of no item is swallowed", {{"x", 'x'}, {"", ESC}}, ""},
        {"a submenu's letter is not the menu's", {{"d", 'd'}, {"", ESC}}, ""},
        {"in the submenu", {{"", DOWN}, {"", DOWN}, {"", RIGHT}, {"D", 'D'}}, "M:menuPick Sub|Deep"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Recorder *b = add("M", "pulldown", "&File\n&Edit\n(&Gone\nSub\n\t&Deep/d", CXRect{10, 10, 100, 20});
        b->activate(false, ' ');
        for (const Key &k : c.keys) {
            ASSERT_TRUE(b->isMenuOpen()) << "before " << k.sym;
            b->onKeyDown(CXTextSpan(k.text, uint32_t(std::string(k.text).size())), k.sym);
        }
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_FALSE(b->isMenuOpen());
        EXPECT_EQ(menuDepth, 0);
        discard(b);
    }
}

// An option menu opens with its current item over the button: the offset
// its menu stack gives for menuHistory is the middle of the item picked
// last, separators counted as the lines they are.
TEST_F(MenuTrack, TheCurrentItemIsTheOnePickedLast) {
    constexpr uint32_t DOWN = 0xff54, RET = 0xff0d;
    Recorder *b = add("M", "option", "One\nTwo\n-\nThree", CXRect{10, 10, 100, 20});
    const struct Case {
        int downs;
        const char *name;
    } cases[] = {{0, "One"}, {1, "Two"}, {2, "Three"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        b->activate(false, ' ');
        ASSERT_TRUE(b->isMenuOpen());
        for (int i = 0; i < c.downs; ++i) b->onKeyDown(CXTextSpan(), DOWN);
        b->onKeyDown(CXTextSpan(), RET);
        ASSERT_FALSE(b->isMenuOpen());
        CXStack *menu = b->getBuiltMenuStack();
        ASSERT_TRUE(menu);
        const std::vector<CXButton *> items = itemsOf(menu);
        ASSERT_LE(b->getMenuHistory(), items.size());
        ASSERT_GE(b->getMenuHistory(), 1);
        CXButton *current = items[b->getMenuHistory() - 1];
        EXPECT_EQ(current->getName(), c.name);
        EXPECT_EQ(menu->menuItemOffset(b->getMenuHistory(), -1), current->getRect().y + current->getRect().height / 2);
    }
    CXStack *menu = b->getBuiltMenuStack();
    EXPECT_EQ(menu->menuItemOffset(0, -1), -1);
    EXPECT_EQ(menu->menuItemOffset(5, -1), -1);
    discard(b);
}

// Items that would lie beyond 16-bit coordinates get no button: the menu
// stack of a 3000-line menu holds the items that fit, none wrapped.
TEST_F(MenuTrack, ATallMenuStackHoldsTheItemsThatFit) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "Item" + std::to_string(i) + "\n";
    Recorder *b = add("M", "pulldown", text.c_str(), CXRect{10, 10, 100, 20});
    ASSERT_TRUE(b->findMenu());
    size_t placed = 0;
    for (const CXMenuItem &item : b->getBuiltMenu()->level(0).items) placed += item.height > 0;
    const std::vector<CXButton *> items = itemsOf(b->getBuiltMenuStack());
    ASSERT_EQ(items.size(), placed);
    ASSERT_LT(placed, 3000u);
    int32_t bottom = 0;
    for (CXButton *item : items) {
        EXPECT_GE(item->getRect().y, bottom) << item->getName();
        bottom = item->getRect().y + item->getRect().height;
    }
    EXPECT_LE(bottom, INT16_MAX);
    EXPECT_EQ(items.back()->getName(), "Item" + std::to_string(placed - 1));
    discard(b);
}

}  // namespace
