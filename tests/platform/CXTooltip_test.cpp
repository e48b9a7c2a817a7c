// The tool-tip window: its timers on a plain device (what each step leaves
// pending), its own copy of the text, and under Xvfb a tip window that
// appears over a control once the pointer has rested on it.
#include "CXTooltip.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobalProperties.h"
#include "CXOsProcess.h"
#include "CXStartup.h"
#include "CXObject_messages_testsupport.h"
#include "CXUIDC.h"
#include "CXWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TooltipTimers : public MessageWorld {
protected:
    void SetUp() override {
        MessageWorld::SetUp();
        savedScreen = screen;
        screen = &plain;
        tip = std::make_unique<CXTooltip>();
        a = scripted("");
        b = scripted("");
    }
    void TearDown() override {
        tip.reset();
        screen = savedScreen;
        tooltipDelay = 500;
        MessageWorld::TearDown();
    }
    // The names of the tip's pending messages with their delays rounded to
    // 100 ms, in queue order: "internal@500".
    std::string pendingOfTip() {
        std::string out;
        const double now = osTimeNow();
        for (size_t i = 0; i < plain.pendingCount(); ++i) {
            const CXPendingMessage &m = plain.pendingAt(i);
            if (m.target != tip.get()) continue;
            const long ms = long((m.due - now) * 10.0 + 0.5) * 100;
            out += std::string(out.empty() ? "" : " ") + m.message + "@" + std::to_string(ms);
        }
        return out;
    }
    // Fires the tip's pending message of that name as the queue does: out of
    // the queue first, then to the tip.
    void fire(const char *name) {
        for (size_t i = 0; i < plain.pendingCount(); ++i)
            if (plain.pendingAt(i).target == tip.get() && std::string(plain.pendingAt(i).message) == name) {
                plain.removePendingMessage(i);
                tip->onTimer(CXTextSpan(name), nullptr);
                return;
            }
        ADD_FAILURE() << name << " was not pending";
    }
    CXUIDC plain;
    CXUIDC *savedScreen = nullptr;
    std::unique_ptr<CXTooltip> tip;
    CXObject *a = nullptr;
    CXObject *b = nullptr;
};

// Each step of a pointer's visit, and what the tip then has pending and
// whether it is open.
TEST_F(TooltipTimers, TheDelayOpensAndTheDurationCloses) {
    enum Step { ENTER_A, ENTER_A_AGAIN, ENTER_B, LEAVE, MOVE, SHOW, CLOSE, KEY };
    const struct Case {
        uint16_t delay;
        std::vector<Step> steps;
        const char *pending;
        int mode;
    } cases[] = {
        {500, {ENTER_A}, "internal@500", 0},
        {0, {ENTER_A}, "", 0},
        {0, {ENTER_A, MOVE}, "", 0},
        {500, {ENTER_A, ENTER_A_AGAIN}, "internal@500", 0},
        {500, {ENTER_A, LEAVE}, "", 0},
        {500, {LEAVE, MOVE}, "", 0},
        {500, {ENTER_A, MOVE}, "internal@500", 0},
        {500, {ENTER_A, SHOW}, "internal2@5000", 6},
        // Every move while the tip shows counts the duration again.
        {500, {ENTER_A, SHOW, MOVE}, "internal2@5000", 6},
        // Closed by its duration: moving within the control does not bring
        // it back, another control's tip does.
        {500, {ENTER_A, SHOW, CLOSE, MOVE}, "", 0},
        {500, {ENTER_A, SHOW, CLOSE, ENTER_B}, "internal@500", 0},
        // Another control while the tip shows: its text shows at once.
        {500, {ENTER_A, SHOW, ENTER_B}, "internal2@5000", 6},
        {500, {ENTER_A, SHOW, KEY}, "", 0},
        {500, {ENTER_A, KEY}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        tip = std::make_unique<CXTooltip>();
        tooltipDelay = c.delay;
        for (Step step : c.steps) {
            switch (step) {
            case ENTER_A: tip->setTip("tip of A", a); break;
            case ENTER_A_AGAIN: tip->setTip(std::string("tip of A").c_str(), a); break;
            case ENTER_B: tip->setTip("tip of A", b); break;
            case LEAVE: tip->setTip(nullptr); break;
            case MOVE: tip->trackPointer(20, 30, card); break;
            case SHOW: fire("internal"); break;
            case CLOSE: fire("internal2"); break;
            case KEY: tip->dismiss(); break;
            }
        }
        EXPECT_EQ(pendingOfTip(), c.pending);
        EXPECT_EQ(tip->getMode(), c.mode);
        tip->close();
    }
}

// The tip keeps its own copy: the control's buffer may change or go while
// the tip is assigned, and the same text of another control is another tip.
TEST_F(TooltipTimers, TheTipOwnsItsTextAndKnowsItsControl) {
    auto text = std::make_unique<std::string>("first tip");
    tip->setTip(text->c_str(), a);
    text->assign("other words");
    text.reset();
    ASSERT_NE(tip->getTip(), nullptr);
    EXPECT_STREQ(tip->getTip(), "first tip");
    EXPECT_EQ(tip->getTipControl(), a);
    tip->setTip("first tip", b);
    EXPECT_EQ(tip->getTipControl(), b);
    tip->setTip(nullptr, b);
    EXPECT_EQ(tip->getTip(), nullptr);
    EXPECT_EQ(tip->getTipControl(), nullptr);

    // The card the pointer last moved over goes before the tip shows: the
    // tip opens without it.
    SavedGlobal<CXTooltip *> installed(tooltipWindow, tip.get());
    CXCard *gone = new CXCard;
    gone->setOwner(stack);
    tip->setTip("late", a);
    tip->trackPointer(5, 5, gone);
    delete gone;
    fire("internal");
    EXPECT_EQ(tip->getMode(), 6);
    tip->close();
}

TEST(CXTooltipWindow, ATipWindowAppearsOverAControlAfterItsDelay) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed";
    if (std::system("command -v xwininfo >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "x11-utils or xdotool not installed";
    CXXvfb server("800x600x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxtip");
    ASSERT_TRUE(makeStack(dir.path, "Tips",
                          {"set the rect of stack \"Tips\" to \"100,100,400,300\"", "go stack \"Tips\"", "create button \"B\"",
                           "set the rect of button \"B\" to \"20,20,120,60\"",
                           "set the toolTip of button \"B\" to \"Press me\""}))
        << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Tips.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Tips *").empty()) << readFile(dir.path + "/engine.err");
    const std::string xdotool = "env DISPLAY=" + server.display + " xdotool ";
    // Off the button first, so that moving onto it is an entry.
    ASSERT_EQ(runCommandIn(dir.path, xdotool + "mousemove 300 250"), 0);
    usleep(100000);
    ASSERT_EQ(runCommandIn(dir.path, xdotool + "mousemove 150 140"), 0);
    const double moved = xvfbSecondsNow();
    const std::string info = waitForWindow(server.display, "Tool Tip");
    ASSERT_FALSE(info.empty()) << capture("xwininfo -display " + server.display + " -root -tree");
    // Not before the default delay of 500 ms.
    EXPECT_GE(xvfbSecondsNow() - moved, 0.4);
    // Just below the 16-pixel square at the pointer, one line high.
    EXPECT_EQ(infoNumber(info, "Absolute upper-left X:"), 150);
    EXPECT_EQ(infoNumber(info, "Absolute upper-left Y:"), 156);
    EXPECT_EQ(infoNumber(info, "Height:"), 18);
    EXPECT_GT(infoNumber(info, "Width:"), 8);
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    const std::string tree = capture("xwininfo -display " + server.display + " -root -tree");
    EXPECT_NE(tree.find("\"Tool Tip\""), std::string::npos) << tree;
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

}  // namespace
