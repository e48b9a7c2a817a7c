// The click road of a button on an open card: the messages of presses and
// releases inside and outside, the hilite while pressed by style and look,
// other mouse buttons, activation by key, and a button taken off its card
// by a handler of its own press; copy, cut and paste of buttons.
#include "CXButton.h"

#include "CXButtonCardTest.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXEvalContext.h"
#include "CXPropertyCodes.h"
#include "CXGlobals.h"
#include "CXRecordingDC.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A button that records the click road's messages sent to it, and may act
// when one arrives (as a handler of the card would).
struct Watched : CXButton {
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        for (CXArgNode *p = parameters; p; p = p->getNext())
            line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                           : std::string(p->getText().view()));
        static const char *const road[] = {"mouseDown", "mouseUp", "mouseRelease", "focusIn", "focusOut", "menuPick"};
        for (const char *m : road)
            if (line.rfind(m, 0) == 0 && (line.size() == std::strlen(m) || line[std::strlen(m)] == ' ')) {
                if (!seen.empty()) seen += ",";
                seen += line;
                if (onMessage) onMessage(line);
            }
        return ES_NOT_HANDLED;
    }
    std::string seen;
    std::function<void(const std::string &)> onMessage;
};

class ClickRoad : public ButtonCardTest {
protected:
    Watched *add(const char *style, bool hilited = false) {
        Watched *b = new Watched;
        b->setId(1100 + ++made);
        b->setRect(CXRect{10, 10, 100, 20});
        b->setFlag(false, BF_SHARED_HILITE);
        CXEvalContext value;
        value.setText(CXTextSpan(style));
        b->setProperty(0, P_STYLE, value, CXTextSpan(), CXTextSpan());
        stack->appendControl(b);
        card->appendControl(b, false);
        if (hilited) b->putCardHilite(1002, 1);
        return b;
    }
    // A press of mouse button n at the first point, moves to the others,
    // and the release at the last.
    void press(uint16_t n, std::vector<CXPoint> path) {
        card->onMouseMove(path.front().x, path.front().y);
        buttonState = uint16_t(buttonState | (1u << (n - 1)));
        card->onMouseDown(n);
        for (const CXPoint &p : path) card->onMouseMove(p.x, p.y);
        buttonState = uint16_t(buttonState & ~(1u << (n - 1)));
        card->onMouseUp(n);
    }
};

constexpr CXPoint in{20, 15};
constexpr CXPoint out{200, 200};

TEST_F(ClickRoad, PressesAndReleasesByStyleAndLook) {
    const struct Case {
        const char *label;
        const char *style;
        uint16_t look;
        bool hilitedBefore;
        std::vector<CXPoint> path;
        const char *messages;
        bool hilitedAfter;
    } cases[] = {
        {"push, inside", "standard", LF_MOTIF, false, {in}, "focusIn,mouseDown 1,mouseUp 1", false},
        {"push, out and back", "standard", LF_MOTIF, false, {in, out, in}, "focusIn,mouseDown 1,mouseUp 1", false},
        {"push, released outside", "standard", LF_MOTIF, false, {in, out}, "focusIn,mouseDown 1,mouseRelease 1",
         false},
        {"check box, Motif", "checkbox", LF_MOTIF, false, {in}, "focusIn,mouseDown 1,mouseUp 1", true},
        {"checked box, Motif", "checkbox", LF_MOTIF, true, {in}, "focusIn,mouseDown 1,mouseUp 1", false},
        {"check box, Windows 95", "checkbox", 4, false, {in}, "focusIn,mouseDown 1,mouseUp 1", true},
        {"check box, Windows 95, released outside", "checkbox", 4, false, {in, out},
         "focusIn,mouseDown 1,mouseRelease 1", false},
        {"hilited radio, Motif", "radiobutton", LF_MOTIF, true, {in}, "focusIn,mouseDown 1,mouseUp 1", true},
        {"hilited radio dragged out, Motif", "radiobutton", LF_MOTIF, true, {in, out},
         "focusIn,mouseDown 1,mouseRelease 1", true},
        {"radio, Windows 95", "radiobutton", 4, false, {in}, "focusIn,mouseDown 1,mouseUp 1", true},
        {"radio, Macintosh: no focus", "radiobutton", LF_MACINTOSH, false, {in}, "mouseDown 1,mouseUp 1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        Watched *b = add(c.style, c.hilitedBefore);
        card->open();
        press(1, c.path);
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_EQ(b->getCardHilite(0), c.hilitedAfter);
        EXPECT_EQ(b->isHilited(), c.hilitedAfter) << "shown and stored agree after the release";
        discard(b);
    }
}

TEST_F(ClickRoad, APushButtonShowsHilitedOnlyWhileThePointerIsInside) {
    Watched *b = add("standard");
    card->open();
    card->onMouseMove(in.x, in.y);
    buttonState = 1;
    card->onMouseDown(1);
    EXPECT_TRUE(b->isHilited());
    EXPECT_TRUE(b->getStateBit(BST_ENGAGED));
    card->onMouseMove(out.x, out.y);
    EXPECT_FALSE(b->isHilited());
    card->onMouseMove(in.x, in.y);
    EXPECT_TRUE(b->isHilited());
    buttonState = 0;
    card->onMouseUp(1);
    EXPECT_FALSE(b->isHilited());
    EXPECT_FALSE(b->getStateBit(BST_ENGAGED)) << "a second press is not ignored";
}

TEST_F(ClickRoad, OtherMouseButtonsReportThemselvesAndLeaveTheHilite) {
    Watched *b = add("standard");
    card->open();
    press(3, {in});
    EXPECT_EQ(b->seen, "mouseDown 3,mouseUp 3");
    EXPECT_FALSE(b->getCardHilite(0));
    b->seen.clear();
    press(2, {in, out});
    EXPECT_EQ(b->seen, "mouseDown 2,mouseRelease 2");
}

TEST_F(ClickRoad, AButtonTakenOffItsCardWhileTakingTheFocusStopsItsPress) {
    Watched *b = add("standard");
    card->open();
    b->onMessage = [&](const std::string &m) {
        if (m == "focusIn") card->removeControl(b, false);
    };
    press(1, {in});
    EXPECT_EQ(b->seen, "focusIn") << "no mouseDown after the button left its card";
    EXPECT_EQ(b->getOpenCount(), 0u);
    EXPECT_FALSE(b->getStateBit(BST_ENGAGED)) << "closing ended the press";
    stack->removeControl(b);
    delete b;
}

TEST_F(ClickRoad, KeysActivateByStyle) {
    const struct Case {
        const char *style;
        uint16_t modifiers;
        bool handled;
        const char *messages;
        bool hilitedAfter;
    } cases[] = {
        {"standard", 0, true, "mouseUp 1", false},
        {"standard", MS_ALT, false, "", false},
        {"checkbox", 0, true, "mouseUp 1", true},
        {"radiobutton", 0, true, "mouseUp 1", true},
        // A menu button with no items has no menu to open.
        {"menu", 0, true, "mouseUp 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.style) + (c.modifiers ? " with Alt" : ""));
        Watched *b = add(c.style);
        card->open();
        modifierState = c.modifiers;
        EXPECT_EQ(b->onKeyDown(CXTextSpan(" "), ' '), c.handled);
        modifierState = 0;
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_EQ(b->getCardHilite(0), c.hilitedAfter);
        EXPECT_FALSE(b->isHilited() && !c.hilitedAfter) << "a push button's flash is over";
        discard(b);
    }
}

TEST_F(ClickRoad, ADisabledButtonIgnoresShortcuts) {
    Watched *b = add("checkbox");
    b->setFlag(true, OF_DISABLED);
    card->open();
    b->activate(true, 'k');
    EXPECT_EQ(b->seen, "");
    EXPECT_FALSE(b->getCardHilite(0));
    b->setFlag(false, OF_DISABLED);
    b->activate(true, 'k');
    EXPECT_EQ(b->seen, "mouseUp 1");
    EXPECT_TRUE(b->getCardHilite(0));
}

// Copy and cut put the button on the clipboard; each paste places a copy
// with its hilites on the current card of the default stack; a cut button
// keeps its id.
TEST_F(ClickRoad, ButtonsGoThroughTheClipboard) {
    CXClipStore clip;
    clipboard = &clip;
    stack->setMode(1);
    Watched *b = add("checkbox");
    b->setName("Box");
    b->setFlag(true, BF_SHARED_HILITE);
    b->putCardHilite(0, 1);
    card->open();
    ASSERT_TRUE(b->copy(true));
    CXObject *pasted = nullptr;
    ASSERT_TRUE(clip.paste(pasted));
    CXButton *copy = CXButton::from(pasted);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, b);
    EXPECT_EQ(copy->getName(), "Box");
    EXPECT_NE(copy->getId(), b->getId());
    EXPECT_TRUE(copy->getCardHilite(0)) << "the shared hilite came along";
    EXPECT_TRUE(card->hasControlId(copy->getId()));
    EXPECT_TRUE(copy->stillShown());

    const uint32_t id = b->getId();
    ASSERT_TRUE(b->cut(true));
    EXPECT_FALSE(card->hasControlId(id));
    EXPECT_FALSE(b->stillShown()) << "a cut button is off its card";
    ASSERT_TRUE(clip.paste(pasted));
    ASSERT_NE(CXButton::from(pasted), nullptr);
    EXPECT_EQ(pasted->getId(), id) << "a button cut from this stack keeps its id";
    EXPECT_TRUE(card->hasControlId(id));
    clip.clear();
    clipboard = nullptr;
}

// The focus brings the Motif focus border and takes over the card's default
// ring; losing it takes both off by what they added, whatever the look is
// by then.
TEST_F(ClickRoad, TheFocusBorderAndTheRingGoAsTheyCame) {
    Watched *ok = add("standard");
    ok->setFlag(true, BF_DEFAULT);
    ok->setRect(CXRect{10, 100, 100, 24});
    Watched *b = add("standard");
    const CXRect plain = b->getRect();
    lookAndFeel = LF_MOTIF;
    card->open();
    EXPECT_TRUE(ok->isRingShown());
    EXPECT_EQ(card->getActiveDefaultButton(), ok);
    card->setKeyFocus(b);
    EXPECT_EQ(b->seen, "focusIn");
    EXPECT_TRUE(b->isRingShown()) << "the focused push button shows the ring";
    EXPECT_EQ(card->getActiveDefaultButton(), b);
    EXPECT_EQ(b->getRect(), rectInset(plain, -6)) << "4 for the ring, 2 for the focus border";
    EXPECT_EQ(b->undecoratedRect(), plain);
    lookAndFeel = 4;
    b->dropKeyFocus();
    EXPECT_EQ(b->seen, "focusIn,focusOut");
    EXPECT_FALSE(b->isRingShown()) << "a button that is not the default gives the ring back";
    EXPECT_EQ(b->getRect(), plain);
}

// A click on a tab row: the tab under the pointer becomes the current one
// and "menuPick" reports it with the old one; the current tab and one shown
// unavailable (its text begins with "(") change nothing.  The recording
// device measures a character as one pixel: the tabs are 19, 19, 21 and 20
// wide from x 12 (in the Motif look).
TEST_F(ClickRoad, AClickOnATabChoosesIt) {
    CXRecordingDC dc;
    CXButton::measuringDC = &dc;
    const struct Case {
        const char *label;
        uint16_t look;
        int16_t x;
        const char *messages;
        uint16_t history;
    } cases[] = {
        {"the second tab", LF_MOTIF, 40, "mouseDown 1,menuPick Two One,mouseUp 1", 2},
        {"the last tab", LF_MOTIF, 80, "mouseDown 1,menuPick Four One,mouseUp 1", 4},
        {"the current tab", LF_MOTIF, 20, "mouseDown 1,mouseUp 1", 1},
        {"an unavailable tab", LF_MOTIF, 60, "mouseDown 1,mouseUp 1", 1},
        {"right of the tabs", LF_MOTIF, 150, "mouseDown 1,mouseUp 1", 1},
        // Tabs with slanted sides: 45 wide for a three-letter text.
        {"the second tab, Macintosh", LF_MACINTOSH, 70, "mouseDown 1,menuPick Two One,mouseUp 1", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        Watched *b = addMenuButton<Watched>("tabbed", "One\nTwo\n(Three\nFour", CXRect{10, 10, 200, 80});
        press(1, {CXPoint{c.x, 14}});
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_EQ(b->getMenuHistory(), c.history);
        discard(b);
    }
    CXButton::measuringDC = nullptr;
}

// A focused menu button opens its menu from the keyboard: Down in every
// mode but cascade, Right (and Space or Return) for option and cascade
// buttons.  An unfocused one waits for the focus.
TEST_F(ClickRoad, KeysOpenTheMenuOfAFocusedMenuButton) {
    constexpr uint32_t DOWN = 0xff54, RIGHT = 0xff53;
    const struct Case {
        const char *mode;
        uint32_t keysym;
        bool focused;
        bool opens;
    } cases[] = {
        {"option", DOWN, true, true},     {"option", RIGHT, true, true},    {"cascade", RIGHT, true, true},
        {"cascade", DOWN, true, false},   {"pulldown", DOWN, true, true},   {"pulldown", RIGHT, true, false},
        {"popup", DOWN, true, true},      {"option", DOWN, false, false},
    };
    lookAndFeel = LF_MOTIF;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.keysym) + (c.focused ? "" : " unfocused"));
        Watched *b = addMenuButton<Watched>(c.mode, "A\nB", CXRect{10, 10, 100, 20});
        if (c.focused) card->setKeyFocus(b);
        EXPECT_EQ(b->onKeyDown(CXTextSpan(), c.keysym), c.opens);
        EXPECT_EQ(b->isMenuOpen(), c.opens);
        b->closeMenu(false, true);
        discard(b);
    }
}

// A menu is built with the button's font, state and lines: changing any of
// them lets the next use build it anew.  An open pulldown builds it at
// once, so that its items' Control keys keep working.
TEST_F(ClickRoad, MenusFollowTheFontStateAndLinesTheyWereBuiltWith) {
    openStacks = new CXStackRing;
    openStacks->add(stack);
    Watched *b = addMenuButton<Watched>("pulldown", "Open/O\nQuit/Q", CXRect{10, 10, 100, 20});
    auto controlKey = [&](char key) {
        b->seen.clear();
        modifierState = MS_CONTROL;
        const bool taken = openStacks->handleAccelerator(uint8_t(key));
        modifierState = 0;
        // An unhandled pick goes on as "mouseUp".
        return taken ? b->seen : std::string("not taken");
    };
    ASSERT_EQ(controlKey('o'), "menuPick Open,mouseUp 1");
    setButtonProperty(b, P_TEXTSIZE, "18");
    EXPECT_EQ(controlKey('q'), "menuPick Quit,mouseUp 1") << "the keys work on after the change";
    const struct Step {
        PropertyCode code;
        const char *value;
        bool disabledBefore;
    } steps[] = {
        {P_DISABLED, "true", false}, {P_ENABLED, "true", true},     {P_TEXTSIZE, "18", true},
        {P_TEXTFONT, "Courier", false}, {P_TEXTSTYLE, "bold", true}, {P_TEXTHEIGHT, "20", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.value);
        b->setFlag(s.disabledBefore, OF_DISABLED);
        setButtonProperty(b, s.code, s.value);
        ASSERT_NE(b->getBuiltMenu(), nullptr) << "an open pulldown's menu is built again at once";
        EXPECT_EQ(b->getBuiltMenu()->level(0).items[0].isDisabled(), b->getFlag(OF_DISABLED));
    }
    discard(b);

    // A combobox's list is made with menuLines lines showing.
    Watched *combo = addMenuButton<Watched>("combobox", "A\nB\nC", CXRect{10, 10, 100, 20});
    ASSERT_TRUE(combo->findMenu());
    ASSERT_NE(combo->getBuiltMenuStack(), nullptr);
    setButtonProperty(combo, P_MENULINES, "2");
    EXPECT_EQ(combo->getBuiltMenuStack(), nullptr) << "the list goes, to be made with 2 lines";
    discard(combo);
    delete openStacks;
    openStacks = nullptr;
}

// While the card has a default button, the focus gives its ring to a push
// button of the standard style only.
TEST_F(ClickRoad, OnlyAStandardPushButtonTakesOverTheDefaultRing) {
    const struct Case {
        const char *style;
        bool ringed;
    } cases[] = {{"standard", true}, {"shadow", false}, {"opaque", false}, {"rectangle", false}};
    lookAndFeel = LF_MOTIF;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        Watched *ok = add("standard");
        ok->setFlag(true, BF_DEFAULT);
        ok->setRect(CXRect{10, 100, 100, 24});
        Watched *b = add(c.style);
        card->open();
        card->setKeyFocus(b);
        EXPECT_EQ(b->isRingShown(), c.ringed);
        EXPECT_EQ(card->getActiveDefaultButton() == b, c.ringed);
        discard(b);
        discard(ok);
    }
}

// A copy of a button whose menu is open starts with no menu: its end does
// not close the source's.
TEST_F(ClickRoad, ACopyMadeWhileTheMenuIsOpenHasNoMenu) {
    Watched *b = addMenuButton<Watched>("pulldown", "A\nB", CXRect{10, 10, 100, 20});
    ASSERT_TRUE(b->openMenu(false));
    const auto depth = menuDepth;
    {
        CXButton copy(*b);
        EXPECT_FALSE(copy.isMenuOpen());
    }
    EXPECT_EQ(menuDepth, depth) << "the copy's end left the open menu's depth alone";
    EXPECT_TRUE(b->isMenuOpen());
    b->closeMenu(false, true);
    discard(b);
}

}  // namespace
