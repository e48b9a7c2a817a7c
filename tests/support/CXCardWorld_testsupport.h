// A message world whose stack goes from card to card: the recent and pushed
// card histories a card change fills, no found text left over from one test
// to the next, and the current card's name and the result as texts.
#pragma once

#include "CXCardHistory.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXObject_messages_testsupport.h"
#include "CXStartup.h"
#include "CXVarCell.h"

#include <string>

class CardWorld : public MessageWorld {
protected:
    void SetUp() override {
        MessageWorld::SetUp();
        CXField::forgetFound();
        recentCards = new CXCardHistory;
        pushedCards = new CXCardHistory;
    }
    void TearDown() override {
        CXField::forgetFound();
        delete recentCards;
        delete pushedCards;
        recentCards = pushedCards = nullptr;
        MessageWorld::TearDown();
    }
    std::string currentName() const {
        return stack->getCurrentCard() ? stack->getCurrentCard()->getName() : "none";
    }
    std::string resultText() const {
        CXEvalContext value;
        resultVariable->eval(value, false);
        value.ensureText();
        return std::string(value.text.view());
    }
};
