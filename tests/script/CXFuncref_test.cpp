// Calls of script functions from one call node while the scripts change: the
// node remembers the handler it found in its object's script, and must not
// use it once that script has been compiled anew.
#include "CXFuncref.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class FunctionCalls : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        card = new CXCard;
        card->setOwner(stack);
        button = new CXObject;
        button->setOwner(card);
        noUiMode = true;
    }
    void TearDown() override {
        call.reset();
        delete button;
        delete card;
        delete dispatcher;
        dispatcher = nullptr;
        deleteGlobalVariables();
        noUiMode = false;
        ScriptTest::TearDown();
    }
    // Parses "f()" as a call made from the button's script.
    void parseCall() {
        CXScriptPoint point(button, nullptr, "f()");
        CXExpression *root = nullptr;
        ASSERT_TRUE(point.parseExpression(false, false, root));
        call.reset(root);
    }
    // The value of the call, or "failed".
    std::string value() {
        CXEvalContext context;
        if (!call->eval(context)) return "failed";
        context.ensureText();
        return std::string(context.text.view());
    }
    static std::string function(const char *result) {
        return std::string("function f\n  return \"") + result + "\"\nend f\n";
    }

    CXDispatch *dispatcher = nullptr;
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    CXObject *button = nullptr;
    std::unique_ptr<CXExpression> call;
};

TEST_F(FunctionCalls, FollowTheScriptsAsTheyChange) {
    parseCall();
    // Each step sets the scripts, then the same node calls f twice.
    const struct Step {
        const char *buttonScript;  // null: none
        const char *cardScript;
        const char *expected;
    } steps[] = {
        {"first", nullptr, "first"},
        {"second", nullptr, "second"},   // compiled anew, maybe at the same address
        {nullptr, "card", "card"},       // the button has no f any more
        {"button", "card", "button"},    // the button's own f comes first again
        {"", "card", "card"},            // a script without f
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(button->setScript(s.buttonScript ? (*s.buttonScript ? function(s.buttonScript)
                                                                          : std::string("on other\nend other\n"))
                                                     : std::string()));
        ASSERT_TRUE(card->setScript(s.cardScript ? function(s.cardScript) : std::string()));
        EXPECT_EQ(value(), s.expected) << s.expected;
        EXPECT_EQ(value(), s.expected) << s.expected;
    }
    ASSERT_TRUE(card->setScript(""));
    EXPECT_EQ(value(), "failed");
}

}  // namespace
