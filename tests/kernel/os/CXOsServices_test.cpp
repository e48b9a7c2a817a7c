// The result variable, the execution error log and the display's wait as the
// process, file and shell code reach them.
#include "CXOsServices.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXOsProcess.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the timer messages it receives.
class Counter : public CXObject {
public:
    Counter() { setId(1); }
    // The message is copied into a string, so the test can compare it after the span's own storage
    // has gone.
    ExecStatus onTimer(CXTextSpan message, CXArgNode *) override {
        received.emplace_back(message.view());
        return ES_NORMAL;
    }
    std::vector<std::string> received;
};

class OsServicesTest : public ::testing::Test {
protected:
    // Runs once for the suite, before the first test's SetUp, so the saved globals below are taken
    // after start-up.
    static void SetUpTestSuite() { osStartup(); }
    void SetUp() override {
        abortPending = false;
        quitRequested = false;
        noUiMode = true;
        savedScreen = screen;
        savedErrors = execErrors;
        savedResult = resultVariable;
    }
    // Tests point screen, execErrors and resultVariable at the fixture's display or at their own
    // locals. Those locals are already gone when this runs, so the globals must be put back here
    // before other code reads them.
    void TearDown() override {
        abortPending = false;
        quitRequested = false;
        screen = savedScreen;
        execErrors = savedErrors;
        resultVariable = savedResult;
        // Cleared before the pipe is closed, so the global does not go on naming a closed
        // descriptor that a later open could reuse.
        blockingReadFd = -1;
        for (int fd : pipeEnds)
            if (fd >= 0) close(fd);
    }

    CXUIDC display;
    Counter target;
    // -1 marks an end that was not opened; TearDown closes just those that are 0 or above.
    int pipeEnds[2] = {-1, -1};
    CXUIDC *savedScreen = nullptr;
    CXErrorLog *savedErrors = nullptr;
    CXVarCell *savedResult = nullptr;
};

TEST_F(OsServicesTest, ResultGoesToTheResultVariableOnceItExists) {
    // With no variable to write to, the text must be kept elsewhere, and osResultText must still
    // find it.
    resultVariable = nullptr;
    osSetResult(CXTextSpan("early"));
    EXPECT_EQ(osResultText(), "early");

    CXVarCell cell(CXTextSpan("CXresult"), true);
    resultVariable = &cell;
    osSetResult(CXTextSpan("not opened"));
    CXTextSpan text = cell.getText();
    EXPECT_EQ(std::string(text.text, text.length), "not opened");
    EXPECT_EQ(osResultText(), "not opened");
    // An empty span is stored as an empty result; it does not leave "not opened" in place.
    osSetResult(CXTextSpan());
    EXPECT_EQ(cell.getText().length, 0u);
}

TEST_F(OsServicesTest, ExecErrorsGoToTheLog) {
    CXErrorLog log;
    execErrors = &log;
    // Only the text up to the first line break is kept, so "ls\nrm" is logged as "ls". The empty
    // text below adds no fourth item and no trailing comma.
    osRecordExecError(497, CXTextSpan("ls\nrm"));
    osRecordExecError(496, CXTextSpan());
    // While this count is above zero the call adds no line, so the third error is missing from the
    // log. The decrement must match, as the count is a global that TearDown does not reset.
    ++errorSuppressCount;
    osRecordExecError(497, CXTextSpan("dropped"));
    --errorSuppressCount;
    CXTextSpan text = log.getText();
    EXPECT_EQ(std::string(text.text, text.length), "497,0,0,ls\n496,0,0");

    execErrors = nullptr;  // before start-up: nowhere to record, and no crash
    osRecordExecError(497, CXTextSpan("lost"));
}

TEST_F(OsServicesTest, SliceWithADisplaySendsDueTimers) {
    screen = &display;
    // With a delay of 0 the timer is due at once, but sending it does not end the slice: the wait
    // still has to last its 0.05 seconds, with a millisecond of tolerance.
    display.addTimer(&target, "internal", 0);
    double start = osTimeNow();
    EXPECT_FALSE(osWaitSlice(0.05));
    EXPECT_GE(osTimeNow() - start, 0.05 - 1e-3);
    EXPECT_EQ(target.received, std::vector<std::string>{"internal"});
}

TEST_F(OsServicesTest, SliceEndsEarlyForReadDataOrAnEndedChild) {
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    // The byte is never read, so the read end stays ready for both passes of the outer loop.
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    int32_t child = -1;
    struct Case {
        const char *label;
        std::function<void()> arrange;
    } cases[] = {
        {"the blocked read has data", [this] { blockingReadFd = pipeEnds[0]; }},
        {"a child ended",
         [&child] {
             // The pipe still holds its byte. If the descriptor stayed set, the slice would end
             // for that reason and the child would not be tested.
             blockingReadFd = -1;
             char program[] = "/bin/true";
             char *argv[] = {program, nullptr};
             child = osSpawnChild(argv, -1, -1, false);
         }},
    };
    // The loop variable hides the member of the same name, hence this->display. The null pass
    // covers the wait without a display.
    for (CXUIDC *display : {static_cast<CXUIDC *>(nullptr), &this->display}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (display ? ", with a display" : ""));
            screen = display;
            if (display) display->addTimer(&target, "internal", 0);
            child = -1;
            c.arrange();
            double start = osTimeNow();
            // False means neither abort nor quit. The early end shows in the time alone: under 1
            // second out of the 2 allowed.
            EXPECT_FALSE(osWaitSlice(2.0));
            EXPECT_LT(osTimeNow() - start, 1.0);
            // Reaps the child so that no ended child is left over to cut a later slice short.
            // After a failed spawn child is not positive and there is nothing to wait for.
            if (child > 0) {
                EXPECT_EQ(waitpid(child, nullptr, 0), child);
            }
        }
    }
    // Timers still run during the slices.
    EXPECT_EQ(target.received, (std::vector<std::string>{"internal", "internal"}));
}

TEST_F(OsServicesTest, AbortOrQuitEndsTheSliceAtOnce) {
    struct Case {
        const char *label;
        int abort;
        bool quit;
    } cases[] = {{"abort", 1, false}, {"quit", 0, true}};
    // The flags are set before the call, so the wait has to look at them on entry, with and
    // without a display. True tells the caller to stop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        for (CXUIDC *display : {static_cast<CXUIDC *>(nullptr), &this->display}) {
            screen = display;
            abortPending = c.abort;
            quitRequested = c.quit;
            double start = osTimeNow();
            EXPECT_TRUE(osWaitSlice(2.0));
            EXPECT_LT(osTimeNow() - start, 1.0);
        }
    }
    abortPending = false;
    quitRequested = false;
    // An abort that arrives during the slice (the handler sets the flag)
    // also ends it, though the display's own wait only reports a quit.
    screen = &display;
    // Sets the flag from inside the display's timer delivery, so osWaitSlice must look at
    // abortPending again after the display's wait returns.
    struct Aborter : CXObject {
        Aborter() { setId(2); }
        ExecStatus onTimer(CXTextSpan, CXArgNode *) override {
            abortPending = 1;
            return ES_NORMAL;
        }
    } aborter;
    display.addTimer(&aborter, "internal", 0);
    EXPECT_TRUE(osWaitSlice(0.05));
}

} // namespace
