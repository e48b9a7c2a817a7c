// The object and screen queries that need objects built by the test: the
// n-th stack of the open-stack ring, and exists without an error.
#include "CXObjectQueries.h"

#include "CXCodes.h"
#include "CXFunctionFactory.h"
#include "CXFunction_testsupport.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ObjectQueries : public FunctionTest {
protected:
    void SetUp() override {
        FunctionTest::SetUp();
        savedOpenStacks = openStacks;
        savedScreen = screen;
        openStacks = &ring;
        screen = &plain;
        first.setName("First");
        second.setName("Second");
        ring.add(&first);
        ring.add(&second);
    }
    void TearDown() override {
        ring.remove(&first);
        ring.remove(&second);
        openStacks = savedOpenStacks;
        screen = savedScreen;
        FunctionTest::TearDown();
    }

    CXStackRing ring;
    CXUIDC plain;
    CXStack first, second;

private:
    CXStackRing *savedOpenStacks = nullptr;
    CXUIDC *savedScreen = nullptr;
};

// The stack added last is at the front.  Positions are counted in full: one past the ring, or one that a 16-bit
// count would wrap onto the front, names no stack.
TEST_F(ObjectQueries, TopStackByPositionInTheRing) {
    struct Case {
        const char *args;
        const char *answer;
    } cases[] = {
        {"(1)", "stack \"Second\""}, {"(2)", "stack \"First\""}, {"(1.6)", "stack \"First\""},
        {"(3)", ""},                 {"(65537)", ""},             {"(4294967297)", ""},
        {"(0)", ""},                 {"(-1)", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(value(F_TOPSTACK, c.args), c.answer) << c.args;
    const CallResult bad = call(F_TOPSTACK, "(\"x\")");
    EXPECT_FALSE(bad.evaluated);
    EXPECT_EQ(bad.execCodes, "569,550");
}

TEST_F(ObjectQueries, ScreenAnswersComeFromTheDisplay) {
    EXPECT_EQ(value(F_SCREENRECT, "()"), "0,0,1,1");
    EXPECT_EQ(value(F_SCREENLOC, "()"), "0,0");
    EXPECT_EQ(value(F_SCREENTYPE, "()"), "GrayScale");
    EXPECT_EQ(value(F_OPENSTACKS, "()"), "Second\nFirst");
    EXPECT_EQ(value(F_MENUS, "()"), "");
}

}  // namespace
