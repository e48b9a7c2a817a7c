// A fixture for buttons on an open card: a dispatcher with one stack and
// card in the browse tool, no display, mouse and modifier state cleared.
#pragma once

#include "CXButton.h"
#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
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
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    uint32_t savedTool = 0;
    uint16_t savedLook = 0;
    int made = 0;
};
