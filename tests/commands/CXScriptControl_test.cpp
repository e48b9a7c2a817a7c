// The do, wait, return, quit and breakpoint commands: what a do text may
// hold and how it ends, the forms of wait and its holding back of delayed
// messages, the result of return, and quit's exit code and unwinding.
#include "CXScriptControl.h"

#include "CXObject_messages_testsupport.h"
#include "CXOsProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Each test wraps a few script lines in a handler, runs or only compiles them, and reads the
// outcome from the error logs and from the global variable "trail". The helper handler "record"
// appends its argument to the trail, so its text shows which statements ran and in what order. run
// empties the execution log and the trail first, and parseCodes empties the parse log, so several
// cases can follow one another in a single test.
class ScriptControl : public MessageWorld {
protected:
    // Runs the lines as the handler "trigger" of a new object on the card.
    ExecStatus run(const std::string &lines) {
        exec.clear();
        findOrCreateGlobalVariable("trail")->clear();
        // Both handlers declare the global, since the lines under test may write to the trail
        // directly as well as through "record".
        CXObject *o = scripted("on trigger\n  global trail\n" + lines + "\nend trigger\n" +
                               "on record v\n  global trail\n  put v after trail\nend record\n");
        return sendCapturing(o, "trigger", reported);
    }
    std::string parseCodes(const std::string &lines) {
        parse.clear();
        // Compiles without sending a message, so only parse errors are gathered and none of the
        // lines run.
        scripted("on trigger\n" + lines + "\nend trigger\n")->compileScript(false);
        return codesOf(parse);
    }
    std::string reported;
};

TEST_F(ScriptControl, DoRunsItsTextAsStatementsOfTheHandler) {
    // The text shares the handler's variables: v set to 5 outside gives w as 10 afterwards. An
    // exit or return in it ends only the text, so "record 3" still runs and the trail is "13". A
    // statement that can't be parsed keeps the whole text from running, which leaves the trail
    // empty, while one that fails as it runs leaves the work before it, here "1".
    const struct Case {
        const char *lines;
        ExecStatus status;
        const char *trail;
        const char *code; // the do's own error, among those logged
    } cases[] = {
        {"  do \"record 1\" & return & return & \"record 2\"", ES_NORMAL, "12", ""},
        {"  put 5 into v\n  do \"put v * 2 into w\"\n  put w after trail", ES_NORMAL, "10", ""},
        {"  do \"record 1\" & return & \"exit trigger\" & return & \"record 2\"\n  record 3", ES_NORMAL, "13", ""},
        {"  do \"return 4\"\n  put the result after trail", ES_NORMAL, "4", ""},
        {"  do \"end if\"", ES_ERROR, "", "151"},
        {"  do \"record 1\" & return & \"3\"", ES_ERROR, "", "150"},
        {"  do \"record 1\" & return & \"put\"", ES_ERROR, "", "146"},
        {"  do \"record 1\" & return & \"record nothing()\" & return & \"record 2\"", ES_ERROR, "1", "147"},
        {"  do nothing()", ES_ERROR, "", "148"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(run(c.lines), c.status);
        EXPECT_EQ(globalText("trail"), c.trail);
        // The commas at both ends let a code be found as a whole entry, so that "47" would not
        // match inside "147". An empty log becomes ",,", which is what the cases without an error
        // expect.
        const std::string codes = "," + codesOf(exec) + ",";
        if (*c.code) {
            EXPECT_NE(codes.find(std::string(",") + c.code + ","), std::string::npos) << codes;
        } else {
            EXPECT_EQ(codes, ",,");
        }
    }
}

TEST_F(ScriptControl, ADoTextMayUseUndeclaredNamesWhileExplicitVariablesIsOn) {
    const SavedGlobal<bool> strict(explicitVariables, true);
    EXPECT_EQ(run("  do \"put 3 into fresh\" & return & \"record fresh\""), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "3");
    // The leniency towards undeclared names must not outlast the do, so the setting has to be on
    // again afterwards.
    EXPECT_TRUE(explicitVariables);
}

TEST_F(ScriptControl, TheFormsOfWait) {
    ScopedDisplay display;
    const struct Case {
        const char *lines;
        ExecStatus status;
        const char *code;
    } cases[] = {
        {"  wait 0", ES_NORMAL, ""},
        {"  wait 10 milliseconds", ES_NORMAL, ""},
        {"  wait for 1 tick", ES_NORMAL, ""},
        {"  wait 0.01 seconds", ES_NORMAL, ""},
        {"  wait until \"TRUE\"", ES_NORMAL, ""},
        {"  wait while \"False\"", ES_NORMAL, ""},
        {"  wait \"soon\"", ES_ERROR, "569,573"},
        {"  wait until nothing()", ES_ERROR, "197,572"},
        {"  wait forever 1", ES_ERROR, ""},
        {"  wait each 1", ES_ERROR, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(run(c.lines), c.status);
        // Only the start of the log is compared, as long as the expected codes are. "569,573"
        // therefore allows further codes after it, and an empty entry puts no demand on the log,
        // leaving the status to decide.
        EXPECT_EQ(codesOf(exec).substr(0, std::string(c.code).size()), c.code) << codesOf(exec);
    }
    EXPECT_NE(("," + parseCodes("  wait") + ",").find(",424,"), std::string::npos);
    EXPECT_NE(("," + parseCodes("  wait until") + ",").find(",423,"), std::string::npos);
}

TEST_F(ScriptControl, WaitHoldsBackDelayedMessages) {
    ScopedDisplay display;
    const double start = osTimeNow();
    EXPECT_EQ(run("  send \"record late\" in 0 ticks\n  wait 3 ticks"), ES_NORMAL);
    // Only a lower bound is checked, because a busy machine can stretch the wait.
    EXPECT_GE(osTimeNow() - start, 0.04) << "the wait lasted its time";
    EXPECT_EQ(globalText("trail"), "") << "the due message was not delivered during the wait";
    // Still pending shows that the message was held back rather than dropped.
    EXPECT_EQ(screen->pendingCount(), 1u);
    // Takes the message off the queue, so that it isn't left waiting for an object of this test.
    screen->cancelMessages(screen->pendingAt(0).target);
}

TEST_F(ScriptControl, ReturnEndsTheHandlerWithItsValue) {
    CXObject *o = scripted("on compute\n  global trail\n  return 6 * 7\n  put \"wrong\" into trail\nend compute\n");
    EXPECT_EQ(o->sendMessage("compute", nullptr, true, true), ES_NORMAL);
    CXEvalContext result;
    resultVariable->eval(result, false);
    // The product 6 * 7 may be held as a number, so it is turned into text before the text is
    // read.
    result.ensureText();
    EXPECT_EQ(result.text.view(), "42");
    // The statement after return would have put "wrong" here.
    EXPECT_EQ(globalText("trail"), "");
    EXPECT_NE(("," + parseCodes("  return") + ",").find(",331,"), std::string::npos);
    EXPECT_EQ(run("  return nothing()"), ES_ERROR);
    EXPECT_NE(("," + codesOf(exec) + ",").find(",473,"), std::string::npos);
}

TEST_F(ScriptControl, QuitSendsQuitCXTakesTheExitCodeAndUnwinds) {
    // Appends rather than replaces, so a second quitCX for the same quit would give "QQ".
    stack->setScript("on quitCX\n  global trail\n  put \"Q\" after trail\nend quitCX\n");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. 1e12 is too large for the exit
    // code and is held at INT32_MAX. Words that give no number, an unfinished expression and
    // surplus words after a code that can't be used as a whole all give 0, as "quit 3 now" shows.
    const struct Case {
        const char *command;
        int32_t code;
    } cases[] = {
        {"quit", 0},         {"quit 3", 3},          {"quit 1 + 1", 2},        {"quit \"7\"", 7},
        {"quit 2.5", 3},     {"quit -2.5", -3},      {"quit soon", 0},         {"quit 3 now", 0},
        {"quit 1e12", INT32_MAX}, {"quit (", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(parseCodes(std::string("  ") + c.command), "") << "quit never fails to parse";
        // The previous case left these set, and without the reset its values could satisfy the
        // checks of this one.
        exitCode = 0;
        quitRequested = exitToTop = false;
        EXPECT_EQ(run(std::string("  ") + c.command + "\n  record \"wrong\""), ES_NORMAL);
        EXPECT_EQ(globalText("trail"), "Q") << "quitCX ran and nothing after quit";
        EXPECT_EQ(exitCode, c.code);
        EXPECT_TRUE(quitRequested);
        EXPECT_TRUE(exitToTop);
    }
    exitToTop = false;
    // Surplus words are accepted after quit, but an else must stay unread, or the one-line if
    // would lose its second branch.
    EXPECT_EQ(parseCodes("  if true then quit 3 else record 2"), "") << "quit leaves the else to the if";
}

TEST_F(ScriptControl, ABreakpointOutsideTheDebuggerDoesNothing) {
    // The record after the breakpoint shows that the handler carried on.
    EXPECT_EQ(run("  breakpoint\n  record 1"), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "1");
}

}  // namespace
