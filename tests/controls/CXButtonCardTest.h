// A fixture for buttons on an open card: a dispatcher with one stack and
// card in the browse tool, no display, mouse and modifier state cleared.
#pragma once

#include "CXButton.h"
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXTools.h"
#include "ScriptTestSupport.h"

class ButtonCardTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        defaultStack = stack;
        noUiMode = true;
        card = new CXCard;
        card->setId(1002);
        stack->addCard(card);
        card->setSize(400, 300);
        savedTool = currentTool;
        currentTool = T_BROWSE;
        savedLook = lookAndFeel;
        buttonState = 0;
        modifierState = 0;
    }
    void TearDown() override {
        card->close();
        delete dispatcher;
        dispatcher = nullptr;
        defaultStack = nullptr;
        noUiMode = false;
        currentTool = savedTool;
        lookAndFeel = savedLook;
        buttonState = 0;
        modifierState = 0;
        ScriptTest::TearDown();
    }
    // Closes the card and deletes the button, for the next case.
    void discard(CXButton *b) {
        card->close();
        card->removeControl(b, false);
        stack->removeControl(b);
        delete b;
    }
    // Sets a property of the button from its text; a refusal fails the test.
    void setButtonProperty(CXButton *b, PropertyCode code, const char *value) {
        CXEvalContext v;
        v.setText(CXTextSpan(value));
        ASSERT_EQ(b->setProperty(0, code, v, CXTextSpan(), CXTextSpan()), 1) << value;
    }
    // A new menu button (of the test's own class) of the mode and text on
    // the card, which is opened.
    template <class Button> Button *addMenuButton(const char *mode, const char *text, const CXRect &rect) {
        Button *b = new Button;
        b->setId(1100 + ++made);
        b->setRect(rect);
        setButtonProperty(b, P_STYLE, "menu");
        setButtonProperty(b, P_MENUMODE, mode);
        setButtonProperty(b, P_TEXT, text);
        stack->appendControl(b);
        card->appendControl(b, false);
        card->open();
        return b;
    }
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    uint32_t savedTool = 0;
    uint16_t savedLook = 0;
    int made = 0;
};
