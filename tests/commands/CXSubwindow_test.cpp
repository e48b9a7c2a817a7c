// The window mode commands on stacks built in code: the parse errors, the
// mode each word opens in, and a popup position that fails leaving the
// pointer and the menu owner untouched.
#include "CXSubwindow.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXObject.h"
#include "CXObject_messages_testsupport.h"
#include "CXStartup.h"
#include "CommandParseCases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SubwindowCommand : public MessageWorld {
protected:
    void SetUp() override {
        MessageWorld::SetUp();
        stack->setName("Main");
        menu = new CXStack;
        menu->setName("Menu");
        menu->setOwner(dispatcher);
        dispatcher->addStack(menu);
        CXCard *menuCard = new CXCard;
        menu->addCard(menuCard);
        menu->setCurrentCard(menuCard, false, false);
    }
    // Runs the line as the handler "trigger" of an object on the card, so
    // that the object is the message target.
    ExecStatus run(const std::string &line) {
        target = scripted("on trigger\n" + line + "\nend trigger\n");
        std::string reported;
        return sendCapturing(target, "trigger", reported);
    }
    // The plain object of the test has nothing to redraw when its menu goes.
    void closeMenu() {
        testing::internal::CaptureStderr();
        if (target->getStateBit(OS_POPUP_MENU)) target->closePopupMenu(false);
        menu->close();
        testing::internal::GetCapturedStderr();
    }
    CXStack *menu = nullptr;
    CXObject *target = nullptr;
};

TEST_F(SubwindowCommand, ParseErrors) {
    const CommandParseCase cases[] = {
        {CMD_TOPLEVEL, "stack \"Tools\"", ""},
        {CMD_MODELESS, "window \"Tools\"", ""},
        {CMD_PALETTE, "\"Too\" & \"ls\"", ""},
        {CMD_MODAL, "stack", "382"},
        {CMD_MODAL, "", "382"},
        {CMD_POPUP, "stack \"Menu\" at 10,20", ""},
        {CMD_POPUP, "stack \"Menu\" at", "382"},
        {CMD_PULLDOWN, "stack \"Menu\" at )", "382"},
        {CMD_OPTION, "stack (", "382"},
    };
    expectParseCodes(parse, cases);
}

TEST_F(SubwindowCommand, EachWordOpensItsModeAndLeavesTheDefaultStack) {
    const struct Case {
        const char *word;
        int mode;
    } cases[] = {{"toplevel", 1}, {"modeless", 3}, {"palette", 4}, {"pulldown", 6}, {"popup", 7}, {"option", 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        exec.clear();
        ASSERT_EQ(run(std::string(c.word) + " stack \"Menu\""), ES_NORMAL) << codesOf(exec);
        EXPECT_EQ(menu->getMode(), c.mode);
        EXPECT_EQ(defaultStack, stack);
        EXPECT_EQ(dispatcher->getMenuOwner(), c.mode >= 6 ? target : nullptr);
        closeMenu();
        EXPECT_EQ(menu->getMode(), 0);
    }
}

// The popup's position is read before the pointer is grabbed: a failing or
// malformed one leaves no menu owner behind, a good one becomes the mouse
// position the menu is placed from.
TEST_F(SubwindowCommand, PopupPositionIsEvaluatedBeforeAnyGrab) {
    const struct Case {
        const char *at;
        const char *codes;
        int x, y;
    } cases[] = {
        {"\"100,200\"", "", 100, 200},
        {"\" 7 , 9 \"", "", 7, 9},
        {"\"abc\"", "535", -1, -1},
        {"\"1,2,3\"", "535", -1, -1},
        {"noSuchFunction()", "535", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        exec.clear();
        mouseX = mouseY = -1;
        const ExecStatus status = run(std::string("popup stack \"Menu\" at ") + c.at);
        const bool ok = *c.codes == 0;
        EXPECT_EQ(status, ok ? ES_NORMAL : ES_ERROR);
        const std::string codes = codesOf(exec);
        if (ok) {
            EXPECT_EQ(codes, "");
        } else {
            EXPECT_NE(codes.find(c.codes), std::string::npos) << codes;
        }
        EXPECT_EQ(mouseX, c.x);
        EXPECT_EQ(mouseY, c.y);
        EXPECT_EQ(dispatcher->getMenuOwner(), ok ? target : nullptr);
        EXPECT_EQ(target->getStateBit(OS_POPUP_MENU), ok);
        EXPECT_EQ(menu->getMode(), ok ? 7 : 0);
        closeMenu();
    }
}

TEST_F(SubwindowCommand, AStackThatDoesNotExistIsNamedInTheError) {
    ASSERT_EQ(run("palette stack \"Nowhere\""), ES_ERROR);
    EXPECT_NE(logText(exec).find("536"), std::string::npos) << logText(exec);
    EXPECT_NE(logText(exec).find("Nowhere"), std::string::npos) << logText(exec);
    EXPECT_FALSE(cursorBusy);
}

}  // namespace
