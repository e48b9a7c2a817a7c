// The combo box: its editable line made and dropped with the button's mode,
// style and opening, keys and presses on the text part going to it, the
// label following what it shows, the list its square opens and picks from,
// its drawing, and handlers that take the line away while it works.
#include "CXButton.h"

#include "CXButtonCardTest.h"

#include "CXArgNode.h"
#include "CXField.h"
#include "CXRecordingDC.h"
#include "CXScrollbar.h"
#include "../fields/FieldBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// X11 keysyms for keys that type no character. The tests pass them to onKeyDown with an empty
// text, while a printable key comes with its character as the text.
constexpr uint32_t RET = 0xff0d, UP = 0xff52, DOWN = 0xff54, BACKSPACE = 0xff08;

// A button that listens to its own messages and answers ES_NOT_HANDLED to all of them, so
// listening never counts as handling. Three kinds of message are kept in seen with their
// parameters, and onMessage hears the others too.
struct ComboButton : CXButton {
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        // The hook runs before the filter below and gets the bare name without parameters, so a
        // test can wait for messages such as keyDown or openField that never reach seen. It may
        // change the button while the message is still being sent.
        if (onMessage) onMessage(line);
        // Keeping just these three makes the expected strings short: focus and key messages also
        // arrive here and would otherwise have to be spelled out in each case.
        if (line != "menuPick" && line != "mouseDown" && line != "returnInField") return ES_NOT_HANDLED;
        // Parameters are added after a blank, numbers cut to whole ones, so a press of button 1
        // reads "mouseDown 1" and a pick reads "menuPick Large".
        for (CXArgNode *p = parameters; p; p = p->getNext())
            line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                           : std::string(p->getText().view()));
        // Entries are joined by commas in order of arrival, as in "mouseDown 1,menuPick Large", so
        // one comparison checks both the messages and their order.
        seen += (seen.empty() ? "" : ",") + line;
        return ES_NOT_HANDLED;
    }
    // onMouseDown and onMouseUp take a button number but no place, so the position has to be set
    // by hand before them. The last and the current position are set alike.
    void pointAt(int16_t x, int16_t y) {
        lastMouseX = x;
        lastMouseY = y;
        mouseX = x;
        mouseY = y;
    }
    std::string seen;
    std::function<void(const std::string &)> onMessage;
};

// The card fixture with the menu state cleared and the Motif look as the default. A case that
// needs another look sets it before it makes its button.
class ComboBox : public ButtonCardTest {
protected:
    void SetUp() override {
        ButtonCardTest::SetUp();
        // Menu state is shared between tests, so a menu left open by an earlier one must not count
        // here. Some cases compare menuDepth with 0 after closing.
        menuDepth = 0;
        menuObject = nullptr;
        // No TearDown is needed for this: the base fixture saved the look in its SetUp, which has
        // already run, and puts it back.
        lookAndFeel = LF_MOTIF;
    }
    // A combobox of 120 by 24 at 10,10: its square runs from x 106 to 130.
    ComboButton *add(const char *text) {
        // The square is as wide as the box is high: 10 + 120 - 24 = 106 is its first x and 129 its
        // last. The card is open on return, so the button already has its line.
        ComboButton *b = addMenuButton<ComboButton>("combobox", text, CXRect{10, 10, 120, 24});
        // The name stands in for an empty label, so the tests expect "Size" where the box shows
        // nothing.
        b->setName("Size");
        return b;
    }
    // Sends one key press per character, the character being both the text and the key code. The
    // cast through unsigned char keeps a byte above 127 from turning into a huge code by sign
    // extension.
    void type(CXButton *b, const std::string &keys) {
        for (const char &c : keys) b->onKeyDown(CXTextSpan(&c, 1), uint32_t(static_cast<unsigned char>(c)));
    }
    std::string property(CXButton *b, PropertyCode code) {
        CXEvalContext v;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(b->getProperty(0, code, v, CXTextSpan(), false), 1);
        // The value may come back in another form, so it is turned into text before the text is
        // read.
        v.ensureText();
        return std::string(v.text.view());
    }
    // The position comes first because the press decides from it whether the text part, the square
    // or an open list was hit.
    void press(ComboButton *b, int16_t x, int16_t y) {
        b->pointAt(x, y);
        b->onMouseDown(1);
    }
    // The open list's card origin in the coordinates of the button's card.
    CXPoint listOrigin(ComboButton *b) {
        // Both stack rectangles are in the same coordinates, so their difference is the place of
        // the menu's corner as seen from the button's card. The menu stack must have been built
        // before this is called.
        const CXRect menu = b->getBuiltMenuStack()->getRect();
        return CXPoint{int16_t(menu.x - stack->getRect().x), int16_t(menu.y - stack->getRect().y)};
    }
    // The pointer moves onto the middle of a line (from 1) of the open list.
    void pointAtLine(ComboButton *b, int32_t line) {
        CXField *list = b->getMenuListField();
        int16_t ascent = 0, descent = 0;
        b->getFontMetrics(ascent, descent);
        const int32_t height = ascent + descent;
        const CXPoint origin = listOrigin(b);
        const int32_t y = origin.y + list->getRect().y + (line - 1) * height + height / 2 - list->getVScroll();
        // The position is set besides being passed to onMouseMove, because a release that follows
        // brings no position of its own. An x of 10 stays clear of the bar at the right edge.
        b->pointAt(int16_t(origin.x + 10), int16_t(y));
        b->onMouseMove(int16_t(origin.x + 10), int16_t(y));
    }
};

// Checks when the line exists and that its text outlives it. Each case starts from a focused box
// labelled "Medium", does its step, and then compares the label property whether or not a line is
// left.
TEST_F(ComboBox, TheFieldComesAndGoesWithModeStyleAndOpening) {
    const struct Case {
        const char *label;
        std::function<void(CXButton *)> step;
        bool hasField;
        const char *labelAfter;
    } cases[] = {
        {"an open combobox has its line, showing the label",
         [](CXButton *) {}, true, "Medium"},
        {"another menu mode takes it away, keeping what it showed",
         [this](CXButton *b) {
             // The focus has selected "Medium", so typing replaces it. "Big" is at first only in
             // the line and must be carried into the label when the mode takes the line away.
             type(b, "Big");
             setButtonProperty(b, P_MENUMODE, "option");
         },
         false, "Big"},
        {"another style takes it away", [this](CXButton *b) { setButtonProperty(b, P_STYLE, "standard"); },
         false, "Medium"},
        {"combobox set on a standard button makes one all the same",
         [this](CXButton *b) {
             // The style takes the line away first, so the line found afterwards was made by
             // setting the mode, with no return to the menu style in between.
             setButtonProperty(b, P_STYLE, "standard");
             setButtonProperty(b, P_MENUMODE, "combobox");
         },
         true, "Medium"},
        {"closing the card takes it away with its text as the label",
         [this](CXButton *b) {
             type(b, "Tiny");
             card->close();
         },
         false, "Tiny"},
        {"opening again makes it anew from the label",
         [this](CXButton *b) {
             // The text typed into the first line has to pass through the label to reach the
             // second one, as closing the card drops the line.
             type(b, "Tiny");
             card->close();
             card->open();
         },
         true, "Tiny"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nMedium\nLarge");
        setButtonProperty(b, P_LABEL, "Medium");
        // Gives the line the focus and selects its text. Without this the cases that type would
        // not replace the label.
        card->setKeyFocus(b);
        c.step(b);
        // Must stop the test on failure, since the next check uses the field when one is expected.
        ASSERT_EQ(b->getComboField() != nullptr, c.hasField);
        if (c.hasField) {
            EXPECT_EQ(b->getComboField()->getText(0), c.labelAfter);
        }
        EXPECT_EQ(property(b, P_LABEL), c.labelAfter);
        // Closes the card and deletes the button, so the next case opens the card afresh with one
        // button on it.
        discard(b);
    }
}

// Follows typed text into three readings: the selected text, the label property and the stored
// label with its flag. The first two fall back to the name when the box is empty; the stored label
// does not.
TEST_F(ComboBox, WhatIsTypedBecomesTheLabelAndTheSelectedText) {
    const struct Case {
        const char *label;
        const char *before;
        std::vector<std::string> keys;
        const char *labelAfter;
        const char *selected;
    } cases[] = {
        {"typing into an empty box", "", {"abc"}, "abc", "abc"},
        {"the focus selects the whole label, so typing replaces it", "Old", {"new"}, "new", "new"},
        {"backspace deletes the selected label", "Old", {"\b"}, "", "Size"},
        {"nothing typed keeps the label", "Old", {}, "Old", "Old"},
        {"an empty box reads as its name", "", {}, "", "Size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nLarge");
        setButtonProperty(b, P_LABEL, c.before);
        card->setKeyFocus(b);
        ASSERT_TRUE(b->getComboField());
        // The button holds the card's focus, but its line must have the focus bit too, or it would
        // not act as the field being typed in.
        EXPECT_TRUE(b->getComboField()->getStateBit(CS_KEY_FOCUS));
        for (const std::string &k : c.keys) {
            // A key string of exactly "\b" stands for the Backspace key, sent by its key code with
            // no text. Any other string is typed character by character.
            if (k == "\b") b->onKeyDown(CXTextSpan(), BACKSPACE);
            else type(b, k);
        }
        EXPECT_EQ(b->getSelectedText(), c.selected);
        // The plain label is empty for none; the effective one is the name.
        CXEvalContext v;
        ASSERT_EQ(b->getProperty(0, P_LABEL, v, CXTextSpan(), false), 1);
        v.ensureText();
        EXPECT_EQ(std::string(v.text.view()), *c.labelAfter ? c.labelAfter : "Size");
        // Copies the line's text into the stored label before getLabel reads it. The checks above
        // ran without this call, so they must not depend on it.
        b->updateLabelFromField();
        EXPECT_EQ(b->getLabel().value_or(""), c.labelAfter);
        // The flag follows the text: deleting "Old" leaves an empty line and must clear it, not
        // leave a label of no characters.
        EXPECT_EQ(b->getFlag(BF_HAS_LABEL), *c.labelAfter != 0);
        discard(b);
    }
}

// Saves while the line is still open. Nothing here copies the text into the label first, so save
// has to do that itself before it writes the flags.
TEST_F(ComboBox, TheSavedRecordHoldsWhatTheLineShows) {
    const struct Case {
        const char *label;
        const char *before;
        const char *typed;
        const char *loaded;
    } cases[] = {
        {"typed over the label", "Old", "New", "New"},
        {"the label untouched", "Old", "", "Old"},
        {"typed into an empty box", "", "Tall", "Tall"},
        {"nothing at all saves no label", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nLarge");
        setButtonProperty(b, P_LABEL, c.before);
        // Typing after the focus replaces the old label, so "Old" and "New" end as "New" and not
        // as both together.
        card->setKeyFocus(b);
        type(b, c.typed);
        // The lambda hands back the result of save, and the bytes written are kept for searching.
        const Bytes bytes = bytesWritten([&](CXStream *s) { return b->save(s); });
        // The flag word the record holds says whether a label follows, and
        // the label is the line's text.
        EXPECT_EQ(b->getFlag(BF_HAS_LABEL), *c.loaded != 0);
        // With no label there is no text to search for, and the flag alone tells.
        if (*c.loaded) {
            EXPECT_NE(bytes.find(str2(c.loaded)), Bytes::npos) << c.loaded;
        }
        if (*c.before) {
            // The old label must be in the record exactly when it was kept: "Old" left untouched
            // is found, while "Old" typed over with "New" must be gone.
            EXPECT_EQ(bytes.find(str2(c.before)) != Bytes::npos, std::string(c.before) == c.loaded) << c.before;
        }
        discard(b);
    }
}

// Checks that a change of text or menuHistory moves the label to the current line in the combobox
// and option modes, while a popup changes its history but keeps its label.
TEST_F(ComboBox, TheCurrentLineOfTheTextShowsInTheLine) {
    const struct Case {
        const char *label;
        const char *mode;
        std::function<void(ComboButton *)> change;
        const char *shown;
        uint16_t history;
    } cases[] = {
        {"a new text shows its first line", "combobox",
         [this](ComboButton *b) { setButtonProperty(b, P_TEXT, "Red\nGreen"); }, "Red", 1},
        {"a new menuHistory shows its line", "combobox",
         [this](ComboButton *b) { setButtonProperty(b, P_MENUHISTORY, "3"); }, "Large", 3},
        {"past the last line: the last", "combobox",
         [this](ComboButton *b) { setButtonProperty(b, P_MENUHISTORY, "9"); }, "Large", 3},
        {"an empty line leaves no label", "combobox",
         [this](ComboButton *b) {
             setButtonProperty(b, P_TEXT, "Red\n\nBlue");
             setButtonProperty(b, P_MENUHISTORY, "2");
         },
         "", 2},
        {"an option button's label follows too", "option",
         [this](ComboButton *b) { setButtonProperty(b, P_MENUHISTORY, "2"); }, "Medium", 2},
        {"a popup's label stays", "popup", [this](ComboButton *b) { setButtonProperty(b, P_MENUHISTORY, "2"); },
         "Typed", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nMedium\nLarge");
        setButtonProperty(b, P_MENUMODE, c.mode);
        // Set after the mode and before the change, so "Typed" can only give way through the
        // change under test.
        setButtonProperty(b, P_LABEL, "Typed");
        c.change(b);
        EXPECT_EQ(b->getMenuHistory(), c.history);
        EXPECT_EQ(b->getLabel().value_or(""), c.shown);
        // Of the modes used here only combobox has a line; there it has to agree with the stored
        // label.
        if (b->getComboField()) {
            EXPECT_EQ(b->getComboField()->getText(0), c.shown);
        }
        discard(b);
    }
}

// The line gets the box less the border on all sides and less a square as wide as the box is high:
// 120 - 24 - 2 * 2 = 92 wide and 24 - 4 = 20 high. In the Macintosh look it is 5 narrower, 87. A
// negative width becomes 0, as for 20 - 30 - 4.
TEST_F(ComboBox, ThePlaceOfTheLineLeavesTheSquareFree) {
    const struct Case {
        uint16_t look;
        int16_t border;
        CXRect rect;
        CXRect field;
    } cases[] = {
        {LF_MOTIF, 2, {10, 10, 120, 24}, {12, 12, 92, 20}},
        {LF_MOTIF, 0, {10, 10, 120, 24}, {10, 10, 96, 24}},
        {LF_MACINTOSH, 2, {10, 10, 120, 24}, {12, 12, 87, 20}},
        {4, 1, {0, 0, 60, 30}, {1, 1, 28, 28}},
        // A box narrower than its height leaves the line no width at all.
        {LF_MOTIF, 2, {0, 0, 20, 30}, {2, 2, 0, 26}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.look << " border " << c.border);
        lookAndFeel = c.look;
        ComboButton *b = add("A");
        b->setBorderWidth(uint8_t(c.border));
        // The button already has its line, made for the box given by add, so this also checks that
        // a later change of rectangle moves the line along.
        b->setRect(c.rect);
        ASSERT_TRUE(b->getComboField());
        const CXRect got = b->getComboField()->getRect();
        EXPECT_EQ(got.x, c.field.x);
        EXPECT_EQ(got.y, c.field.y);
        EXPECT_EQ(got.width, c.field.width);
        EXPECT_EQ(got.height, c.field.height);
        discard(b);
    }
}

// Tries both sides of the edge at x 106. A press on the text part goes to the line and sends the
// button no mouseDown; one on the square sends it and opens the list.
TEST_F(ComboBox, PressesOnTheTextGoToTheLineAndTheSquareOpensTheList) {
    const struct Case {
        const char *label;
        int16_t x;
        bool passedOn;
        bool menuOpen;
        const char *messages;
    } cases[] = {
        {"the text part", 30, true, false, ""},
        {"just left of the square", 105, true, false, ""},
        {"the square", 106, false, true, "mouseDown 1"},
        {"the square's far edge", 129, false, true, "mouseDown 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nLarge");
        press(b, c.x, 20);
        // The bit marks a press handed on to an inner control. It has to last until the release,
        // so that the release goes to the same place.
        EXPECT_EQ(b->getStateBit(BST_PASSED_ON), c.passedOn);
        EXPECT_EQ(b->isMenuOpen(), c.menuOpen);
        EXPECT_EQ(b->seen, c.messages);
        if (c.passedOn) {
            // The focus came with the press, so keys reach the line.
            EXPECT_TRUE(b->getStateBit(CS_KEY_FOCUS));
            EXPECT_TRUE(b->getComboField()->getStateBit(CS_KEY_FOCUS));
        }
        b->onMouseUp(1);
        EXPECT_FALSE(b->getStateBit(BST_PASSED_ON));
        // Runs for all cases, also those where no menu was opened, so that the button is never
        // deleted with its list open.
        b->closeMenu(true, true);
        discard(b);
    }
}

// A double click on the text part selects a word of the line, as in any
// field, and the key releases that follow go to the line, not the button.
TEST_F(ComboBox, DoubleClicksAndKeyReleasesGoToTheLine) {
    ComboButton *b = add("Small\nLarge");
    setButtonProperty(b, P_LABEL, "Medium Large");
    std::vector<std::string> heard;
    // Collects the name of every message, because seen would drop mouseDoubleDown and keyUp.
    b->onMessage = [&heard](const std::string &m) { heard.push_back(m); };
    // The line starts at x 12, so x 14 falls on the first word of "Medium Large", and the double
    // click must select that word alone.
    press(b, 14, 20);
    b->onMouseUp(1);
    b->onDoubleDown(1);
    EXPECT_TRUE(b->getStateBit(BST_PASSED_ON));
    b->onDoubleUp(1);
    EXPECT_FALSE(b->getStateBit(BST_PASSED_ON));
    EXPECT_EQ(b->getComboField()->getSelectedText(), "Medium");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "mouseDoubleDown"), 0) << "the line took the double click";
    heard.clear();
    b->onKeyUp(CXTextSpan("x", 1), 'x');
    // Heard once, from the line on its way up to the button.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "keyUp"), 1);
    // Off the text part the button has the double click itself.
    press(b, 120, 20);
    // The press on the square opened the list. It is closed before the double click so that the
    // button and not the list gets it, and heard is then cleared of what came before.
    b->closeMenu(true, true);
    heard.clear();
    b->onDoubleDown(1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "mouseDoubleDown"), 1);
    discard(b);
}

// Builds the list without opening it and measures it. Its height in lines is the number of text
// lines, at most menuLines and at least 1; a bar appears when not all of them fit.
TEST_F(ComboBox, TheListIsAMenuStackOfOneListField) {
    const struct Case {
        const char *label;
        const char *text;
        const char *menuLines;
        const char *lines;  // what the list field holds
        int32_t shown;      // lines the list is high
        bool scrolls;
        const char *mode = "combobox";
        uint16_t look = LF_MOTIF;
        int16_t inset = 2;  // of the field in the stack
    } cases[] = {
        {"marks are text in a list", "(Red\n-\n!cBlue\nA&B", "5", "(Red\n-\n!cBlue\nA&B", 4, false},
        {"a closing line end makes no empty line", "One\nTwo\n", "5", "One\nTwo", 2, false},
        {"an empty last line written out stays", "One\n\n", "5", "One\n", 2, false},
        {"more lines than shown scroll", "1\n2\n3\n4", "2", "1\n2\n3\n4", 2, true},
        {"as many lines as shown fit", "1\n2", "2", "1\n2", 2, false},
        {"no line shown counts as one", "1\n2", "0", "1\n2", 1, true},
        {"outside the Motif look the inset is 1", "1\n2", "5", "1\n2", 2, false, "combobox", LF_MACINTOSH, 1},
        {"an option menu in the Windows 95 look", "1\n2\n3", "2", "1\n2\n3", 2, true, "option", 4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        ComboButton *b = add("x");
        setButtonProperty(b, P_MENUMODE, c.mode);
        setButtonProperty(b, P_MENULINES, c.menuLines);
        setButtonProperty(b, P_TEXT, c.text);
        // findMenu builds the menu without showing it, so its contents and size can be read with
        // no press and nothing to close.
        ASSERT_TRUE(b->findMenu());
        CXStack *menu = b->getBuiltMenuStack();
        CXField *list = b->getMenuListField();
        ASSERT_TRUE(menu && list);
        // The list is a stack of its own, so the button must not have built a menu of the other
        // kind beside it.
        EXPECT_EQ(b->getBuiltMenu(), nullptr);
        // The list is the only control of the stack's one card.
        ASSERT_TRUE(menu->getCurrentCard());
        // A list that is merely built has no focus. Opening it from the keyboard is what gives it
        // one.
        EXPECT_EQ(menu->getCurrentCard()->getKeyFocusControl(), nullptr);
        EXPECT_EQ(list->getStack(), menu);
        EXPECT_EQ(list->getText(0), c.lines);
        EXPECT_EQ((list->getFlags() & FF_VSCROLLBAR) != 0, c.scrolls);
        EXPECT_TRUE((list->getFlags() & FF_AUTO_ARM) && (list->getFlags() & FF_LIST_BEHAVIOR));
        int16_t ascent = 0, descent = 0;
        b->getFontMetrics(ascent, descent);
        const int32_t lineHeight = ascent + descent;
        // As wide as the button, the lines shown and 6 high; the field
        // inset by 2 in the Motif look.
        EXPECT_EQ(menu->getRect().width, 120);
        EXPECT_EQ(menu->getRect().height, c.shown * lineHeight + 6);
        // Two lines of 14 make a stack 2 * 14 + 6 = 34 high. The field is then 28 high with an
        // inset of 2, and 30 with an inset of 1.
        EXPECT_EQ(list->getRect(), (CXRect{c.inset, c.inset, uint16_t(120 - 2 * c.inset),
                                           uint16_t(c.shown * lineHeight + 4 - 2 * c.inset)}));
        discard(b);
    }
}

// Compares ways of picking with ways that must not pick. A pick has to show in the line, the
// label, the history and one menuPick; otherwise "Old" and history 1 stay.
TEST_F(ComboBox, APickFromTheListIsTheLabelAndTheLinesText) {
    const struct Case {
        const char *label;
        std::function<void(ComboButton *)> pick;
        const char *shown;
        const char *messages;
        uint16_t history;
    } cases[] = {
        {"a release on the second line",
         [this](ComboButton *b) {
             // The clock moves on because a release right after the press counts as a click that
             // leaves the list open, as a later case shows.
             eventTime += 1000;
             pointAtLine(b, 2);
             b->onMouseUp(1);
         },
         "Large", "mouseDown 1,menuPick Large", 2},
        {"Down twice and Return from the keyboard",
         [](ComboButton *b) {
             b->onKeyDown(CXTextSpan(), DOWN);
             b->onKeyDown(CXTextSpan(), DOWN);
             b->onKeyDown(CXTextSpan(), RET);
         },
         "Large", "mouseDown 1,menuPick Large", 2},
        {"Down past the last line stops there",
         [](ComboButton *b) {
             // Five Downs on three lines stop at 3 and Up goes to 2, "Large". If Down went round
             // to the top, they would end on 2 and Up would pick "Small".
             for (int i = 0; i < 5; ++i) b->onKeyDown(CXTextSpan(), DOWN);
             b->onKeyDown(CXTextSpan(), UP);
             b->onKeyDown(CXTextSpan(), RET);
         },
         "Large", "mouseDown 1,menuPick Large", 2},
        {"a quick release leaves the list open and the label alone",
         [](ComboButton *b) { b->onMouseUp(1); }, "Old", "mouseDown 1", 1},
        {"Return with no line lit picks nothing", [](ComboButton *b) { b->onKeyDown(CXTextSpan(), RET); }, "Old",
         "mouseDown 1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nLarge\nHuge");
        setButtonProperty(b, P_LABEL, "Old");
        eventTime = 5000;
        press(b, 120, 20);
        ASSERT_TRUE(b->isMenuOpen());
        // A mode other than 0 shows that the menu stack is really open, not just built; after
        // closing it must be 0 again.
        ASSERT_TRUE(b->getMenuListField() && b->getBuiltMenuStack()->getMode() != 0);
        c.pick(b);
        EXPECT_EQ(b->seen, c.messages);
        EXPECT_EQ(b->getComboField()->getText(0), c.shown);
        EXPECT_EQ(property(b, P_LABEL), c.shown);
        EXPECT_EQ(b->getMenuHistory(), c.history);
        // After a pick the list is already closed, and this second close must leave the same
        // state: no depth counted and no menu owner in the dispatcher.
        b->closeMenu(true, true);
        EXPECT_EQ(b->getBuiltMenuStack()->getMode(), 0);
        EXPECT_EQ(menuDepth, 0);
        EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
        discard(b);
    }
}

TEST_F(ComboBox, TheThumbOfALongListDragsAndALineBeyondTheFirstPagePicks) {
    // Five lines shown leave the bar room for its arrows and thumb.
    ComboButton *b = add("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    setButtonProperty(b, P_MENULINES, "5");
    eventTime = 5000;
    press(b, 120, 20);
    // A click: the quick release leaves the list open.
    b->onMouseUp(1);
    ASSERT_TRUE(b->isMenuOpen());
    CXField *list = b->getMenuListField();
    ASSERT_TRUE(list && list->getVScrollbar());
    // The thumb's rectangle is in the coordinates of the menu's card, so the list's origin is
    // added to get the pointer's place on the button's card.
    CXScrollbar *bar = list->getVScrollbar();
    const CXPoint origin = listOrigin(b);
    const CXRect thumb = bar->getThumbRect(bar->getThumbPosition());
    const int16_t barX = int16_t(origin.x + thumb.x + thumb.width / 2);
    const int16_t thumbY = int16_t(origin.y + thumb.y + thumb.height / 2);
    const int32_t most = list->getMaxVScroll();
    // With nothing to scroll, the top would also be the end and the checks of atEnd would prove
    // nothing.
    ASSERT_GT(most, 0);
    // The steps are one gesture on one open list, so each goes on from the state the last one left
    // and their order matters.
    const struct Step {
        const char *label;
        std::function<void()> act;
        bool scrolledSome;  // the list scrolled from the top
        bool atEnd;         // to its end
    } steps[] = {
        {"a press on the thumb goes to the list", [&] {
             eventTime += 1000;
             b->pointAt(barX, thumbY);
             // The button is held while the thumb drags.
             buttonState = 1;
             b->onMouseDown(1);
         }, false, false},
        {"a drag moves the thumb and the list", [&] { b->onMouseMove(barX, int16_t(thumbY + 8)); }, true, false},
        {"far below the list the thumb stops at the end",
         [&] { b->onMouseMove(int16_t(barX + 300), int16_t(thumbY + 2000)); }, true, true},
        {"the release goes back to the list, which stays open", [&] {
             buttonState = 0;
             b->onMouseUp(1);
         }, true, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        ASSERT_TRUE(b->isMenuOpen());
        EXPECT_EQ(list->getVScroll() > 0, step.scrolledSome);
        EXPECT_EQ(list->getVScroll() == most, step.atEnd);
    }
    EXPECT_FALSE(b->getStateBit(BST_PASSED_ON));
    // The opening press is still the one message: neither the press on the thumb nor its release
    // may reach the button as a mouseDown or a pick.
    EXPECT_EQ(b->seen, "mouseDown 1");
    // The last lines show now; a release on one of them picks it.
    pointAtLine(b, 11);
    b->onMouseUp(1);
    EXPECT_FALSE(b->isMenuOpen());
    EXPECT_EQ(b->seen, "mouseDown 1,menuPick 11");
    EXPECT_EQ(b->getMenuHistory(), 11);
    EXPECT_EQ(property(b, P_LABEL), "11");
    discard(b);
}

// Only a press on a bar that is there is handed on to the list. The same place in a list that does
// not scroll is part of a line.
TEST_F(ComboBox, PressesOffTheBarOfALongListAreNoDrag) {
    const struct Case {
        const char *label;
        const char *menuLines;
        int16_t fromRight;  // pixels left of the list's right edge
        bool passedOn;
    } cases[] = {
        {"on the bar of a scrolling list", "2", 5, true},
        {"just left of the bar", "2", 21, false},
        {"a list that does not scroll", "9", 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("1\n2\n3\n4");
        setButtonProperty(b, P_MENULINES, c.menuLines);
        eventTime = 5000;
        press(b, 120, 20);
        b->onMouseUp(1);
        ASSERT_TRUE(b->isMenuOpen());
        const CXPoint origin = listOrigin(b);
        // Puts time between the opening press and the next release, so the release can pick and is
        // not taken for the quick one that leaves the list open.
        eventTime += 1000;
        b->pointAt(int16_t(origin.x + 120 - c.fromRight), int16_t(origin.y + 8));
        b->onMouseDown(1);
        EXPECT_EQ(b->getStateBit(BST_PASSED_ON), c.passedOn);
        b->onMouseUp(1);
        // A release on the bar keeps the list; elsewhere it picks line 1.
        EXPECT_EQ(b->isMenuOpen(), c.passedOn);
        b->closeMenu(true, true);
        discard(b);
    }
}

// The line is taken away by a handler it set off itself, while its own key or focus handling is
// still under way. The button must come back from that call without using the line again.
TEST_F(ComboBox, HandlersThatTakeTheLineAwayWhileItWorks) {
    const auto otherMode = [this](ComboButton *b) { setButtonProperty(b, P_MENUMODE, "option"); };
    const auto otherStyle = [this](ComboButton *b) { setButtonProperty(b, P_STYLE, "standard"); };
    const auto closeCard = [this](ComboButton *) { card->close(); };
    const struct Case {
        const char *label;
        const char *message;
        bool focused;
        std::function<void(ComboButton *)> react;
        std::function<void(ComboButton *)> act;
    } cases[] = {
        {"a key handler sets another mode", "keyDown", true, otherMode, [this](ComboButton *b) { type(b, "x"); }},
        {"a returnInField handler sets another style", "returnInField", true, otherStyle,
         [](ComboButton *b) { b->onKeyDown(CXTextSpan(), RET); }},
        {"the focus a press gives sets another mode", "openField", false, otherMode,
         [this](ComboButton *b) { press(b, 30, 20); }},
        {"the focus a press gives closes the card", "openField", false, closeCard,
         [this](ComboButton *b) { press(b, 30, 20); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("Small\nLarge");
        // In the other cases the focus has to come from the press itself, since openField is the
        // message they wait for.
        if (c.focused) card->setKeyFocus(b);
        bool heard = false;
        const std::string wanted = c.message;
        b->onMessage = [&](const std::string &line) {
            if (line != wanted || heard) return;
            // Set before the reaction, because the reaction may send messages of its own and must
            // not run a second time from inside itself.
            heard = true;
            c.react(b);
        };
        c.act(b);
        EXPECT_TRUE(heard);
        // Also shows that the rest of the press or key handling did not make the line anew after
        // the handler took it away.
        EXPECT_EQ(b->getComboField(), nullptr);
        // The button goes on working without its line.
        b->onKeyDown(CXTextSpan("y"), 'y');
        // In the press cases this is the release of a press whose line is gone, so there is
        // nothing left to hand it on to.
        b->onMouseUp(1);
        discard(b);
    }
}

// Compares recorded drawing calls as whole lines. The square from 106,10, 24 on a side, less a
// border of 2 gives the fill 108,12,20,20. The Macintosh arrows are centred on x 118, the middle
// of 106 to 130.
TEST_F(ComboBox, DrawingShowsTheLineTheSquareAndItsArrow) {
    const struct Case {
        uint16_t look;
        std::vector<std::string> present;
    } cases[] = {
        {LF_MOTIF, {"fillRect 108,12,20,20"}},
        {4, {"fillRect 108,12,20,20"}},
        // The Macintosh look's arrow box: its dividing line and two arrows.
        {LF_MACINTOSH, {"drawLine 106,11,106,31", "fillPolygon 115,20 118,17 121,20", "fillPolygon 115,24 118,27 121,24"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.look);
        lookAndFeel = c.look;
        ComboButton *b = add("Small\nLarge");
        setButtonProperty(b, P_LABEL, "Medium");
        CXRecordingDC dc;
        b->draw(dc, b->getRect());
        for (const std::string &line : c.present)
            EXPECT_NE(std::find(dc.lines.begin(), dc.lines.end(), line), dc.lines.end()) << line << "\n" << dc.text();
        // The line's own text is drawn by the field, and the button's label
        // is not drawn over it a second time.
        const auto texts = std::count_if(dc.lines.begin(), dc.lines.end(), [](const std::string &line) {
            return line.rfind("drawText", 0) == 0 && line.find("Medium") != std::string::npos;
        });
        EXPECT_EQ(texts, 1) << dc.text();
        // A box too low for an arrow draws the square without one.
        CXRecordingDC tall, low;
        b->drawComboMark(tall, CXRect{10, 10, 120, 24});
        b->drawComboMark(low, CXRect{10, 10, 120, 10});
        // The two boxes differ only in height, 24 against 10, so fewer recorded calls for the low
        // one mean that its arrow was left out.
        EXPECT_GT(tall.lines.size(), low.lines.size()) << tall.text() << "\n--\n" << low.text();
        discard(b);
    }
}

}  // namespace

// A press off the bar takes the focus from the list but leaves it open with its line lit, and on a
// line it moves the light there like a pointer move. A press on the bar changes neither.
TEST_F(ComboBox, APressOffTheBarTakesTheFocusFromTheListAndIsAMove) {
    const struct Case {
        const char *label;
        std::function<void(ComboButton *)> press;
        bool focusStays;  // the list keeps the keyboard focus
        uint32_t lit;     // the lit line after the press (the focus lit the first)
    } cases[] = {
        {"on a line of the list", [this](ComboButton *b) {
             const CXPoint origin = listOrigin(b);
             int16_t ascent = 0, descent = 0;
             b->getFontMetrics(ascent, descent);
             const CXRect list = b->getMenuListField()->getRect();
             // The middle of the second line.
             b->pointAt(int16_t(origin.x + 10), int16_t(origin.y + list.y + (ascent + descent) * 3 / 2));
             b->onMouseDown(1);
         }, false, 2},
        {"on the bar of the list", [this](ComboButton *b) {
             const CXPoint origin = listOrigin(b);
             // The menu is 120 wide, so x 115 is on the bar: six lines with three shown need one.
             b->pointAt(int16_t(origin.x + 115), int16_t(origin.y + 8));
             b->onMouseDown(1);
         }, true, 1},
        {"outside the menu", [this](ComboButton *b) { press(b, 300, 300); }, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ComboButton *b = add("1\n2\n3\n4\n5\n6");
        setButtonProperty(b, P_MENULINES, "3");
        // Opened from the keyboard, the list takes the focus.
        ASSERT_TRUE(b->openMenu(true));
        ASSERT_TRUE(b->isMenuOpen());
        // This card is the menu stack's own and hides the fixture's member of the same name for
        // the rest of the loop. The focus checked below is the one inside the menu.
        CXCard *card = b->getBuiltMenuStack()->getCurrentCard();
        ASSERT_EQ(card->getKeyFocusControl(), b->getMenuListField());
        eventTime = 9000;
        c.press(b);
        ASSERT_TRUE(b->isMenuOpen());
        EXPECT_EQ(card->getKeyFocusControl() == b->getMenuListField(), c.focusStays);
        std::string line;
        uint16_t number = 0;
        // Returns false when no line is lit, and number then says nothing, so the comparison uses
        // 0 for that case.
        const bool lit = b->getMenuListField()->menuListPick(line, number);
        EXPECT_EQ(lit ? number : 0u, c.lit);
        buttonState = 0;
        b->onMouseUp(1);
        b->closeMenu(true, true);
        discard(b);
    }
}

// One long list goes through all the steps, so the lit line has to stay right across many keys, a
// pick, a reopening, the pointer and a script.
TEST_F(ComboBox, TheLitLineOfALongListAfterKeysPicksAndReopening) {
    std::string text;
    constexpr int LINES = 3000;
    for (int i = 1; i <= LINES; ++i) text += std::to_string(i) + (i < LINES ? "\n" : "");
    ComboButton *b = add("x");
    setButtonProperty(b, P_MENULINES, "5");
    setButtonProperty(b, P_TEXT, text.c_str());
    // Opens the list with a click on the square: the release follows at the same event time, so it
    // leaves the list open with nothing lit.
    const auto open = [&] {
        eventTime += 1000;
        press(b, 120, 20);
        b->onMouseUp(1);
        ASSERT_TRUE(b->isMenuOpen());
    };
    const auto keys = [&](uint32_t key, int times) {
        for (int i = 0; i < times; ++i) b->onKeyDown(CXTextSpan(), key);
    };
    // Each number follows from the step before: 1 and 41 Downs give 42, and 2 Ups give 40, which
    // Return then picks.
    const struct Step {
        const char *label;
        std::function<void()> act;
        uint32_t lit;  // the lit line, 0 for none
    } steps[] = {
        {"Down on an opened list lights the first line", [&] { open(); keys(DOWN, 1); }, 1},
        {"Up at the first line stays there", [&] { keys(UP, 3); }, 1},
        {"Down runs through the lines", [&] { keys(DOWN, 41); }, 42},
        {"and Up comes back", [&] { keys(UP, 2); }, 40},
        {"a pick closes the list; reopened, nothing is lit", [&] { keys(RET, 1); open(); }, 0},
        {"Up on an opened list lights the last line", [&] { keys(UP, 1); }, LINES},
        {"Down at the last line stays there", [&] { keys(DOWN, 4); }, LINES},
        {"Up from the last line", [&] { keys(UP, 1); }, LINES - 1},
        {"the pointer lights a line, the keys go on from it", [&] {
             pointAtLine(b, LINES - 3);
             keys(UP, 1);
         }, LINES - 4},
        {"a script that lights a line is followed", [&] {
             CXField *list = b->getMenuListField();
             CXEvalContext v;
             v.setText(CXTextSpan("7", 1));
             list->setProperty(0, P_HILITEDLINES, v, CXTextSpan(), CXTextSpan());
             keys(DOWN, 1);
         }, 8},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        ASSERT_TRUE(b->isMenuOpen());
        std::string line;
        uint16_t number = 0;
        const bool lit = b->getMenuListField()->menuListPick(line, number);
        EXPECT_EQ(lit ? uint32_t(number) : 0u, step.lit);
        if (lit) {
            // The text of each line is its number, so this catches a number and a text taken from
            // different lines.
            EXPECT_EQ(line, std::to_string(step.lit));
        }
    }
    // One pick among all these steps: the second mouseDown is the reopening, and lighting lines
    // afterwards sends no menuPick and leaves the history at 40.
    EXPECT_EQ(b->seen, "mouseDown 1,menuPick 40,mouseDown 1");
    EXPECT_EQ(b->getMenuHistory(), 40);
    b->closeMenu(true, true);
    discard(b);
}
