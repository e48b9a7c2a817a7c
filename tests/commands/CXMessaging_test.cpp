// The send, call and cancel commands: splitting a message text into a name
// and parameters, sending now or later, the default stack while the message
// runs, the lock on messages, and the errors of each command.
#include "CXMessaging.h"

#include "CXArgNode.h"
#include "CXObject_messages_testsupport.h"
#include "CXOsProcess.h"
#include "CXScriptCode.h"
#include "CXScriptHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs short scripts through the real message path and checks what they leave behind. Most tests
// build a handler "trigger" with run, which places it in a new object, sends it, and hands back
// the status. The scripts answer through globals, chiefly trail, and errors are read as code lists
// from the logs parse and exec. The helper handlers follow trigger in the same script, so a
// message sent without a target can find them there. Logs and globals outlive a single run, so a
// test that loops over cases must clear whatever it compares.
class Messaging : public MessageWorld {
protected:
    // Runs the lines as the handler "trigger" of a new object on the card.
    ExecStatus run(const std::string &lines, CXObject **made = nullptr) {
        // The object is handed out through made before the message goes out, so the caller has it
        // whatever status comes back.
        CXObject *o = scripted("on trigger\n" + lines + "\nend trigger\n" + helpers);
        if (made) *made = o;
        return sendCapturing(o, "trigger", reported);
    }
    // The parse error codes of the lines as a handler's body.
    std::string parseCodes(const std::string &lines) {
        // Clearing first ties the codes to these lines alone. The helpers are left out here, so an
        // error in them cannot mix in.
        parse.clear();
        scripted("on trigger\n" + lines + "\nend trigger\n")->compileScript(false);
        return codesOf(parse);
    }
    // With "record 1, 2" this adds "[1|2]" to trail. It appends, so repeated or unexpected runs
    // show up as extra brackets.
    std::string helpers = "on record a, b\n  global trail\n  put \"[\" & a & \"|\" & b & \"]\" after trail\n"
                          "end record\n";
    std::string reported;
};

TEST_F(Messaging, AMessageTextSplitsIntoANameAndEvaluatedParameters) {
    CXObject *owner = scripted("on h\n  local v\nend h\n");
    // The lookup below wants h from the script's code, so the script is compiled first; h then
    // gives the parameter expressions a handler to be evaluated in.
    owner->compileScript(false);
    CXScriptHandler *handler = nullptr;
    ASSERT_EQ(owner->getScriptCode()->findHandler(HK_MESSAGE, "h", handler), ES_NORMAL);
    // The name ends at the first blank or tab, and commas outside quotes part the rest. In "hello
    // 1+1, 2*3" the pieces evaluate to "2" and "6". A piece that does not evaluate, such as a b c
    // or (1, stays as its text. A trailing comma yields one more, empty parameter, and an unclosed
    // quote hides the comma after it.
    const struct Case {
        const char *text;
        const char *name;
        std::vector<std::string> parameters;
    } cases[] = {
        {"hello", "hello", {}},
        {"hello 1+1, 2*3", "hello", {"2", "6"}},
        {"hello \"a,b\", 3", "hello", {"a,b", "3"}},
        {"hello a b c", "hello", {"a b c"}},
        {"hello 1,", "hello", {"1", ""}},
        {"hello \"open, x", "hello", {"\"open, x"}},
        {"hello\t(1", "hello", {"(1"}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXEvalContext context;
        context.object = owner;
        CXTextSpan name;
        CXArgNode *chain = splitMessageText(CXTextSpan(c.text), name, context, handler);
        EXPECT_EQ(name.view(), c.name);
        std::vector<std::string> got;
        // The texts are copied into strings, so got does not depend on the chain, which the test
        // itself has to delete.
        for (CXArgNode *node = chain; node; node = node->getNext()) got.emplace_back(node->getText().view());
        EXPECT_EQ(got, c.parameters);
        CXArgNode::deleteChain(chain);
        // Neither log is cleared between cases, so an entry left by an earlier case would show
        // here too.
        EXPECT_EQ(logText(parse), "") << "tentative evaluations log nothing";
        EXPECT_EQ(logText(exec), "");
    }
}

TEST_F(Messaging, ADelayedMessageIsQueuedWithItsIdInTheResultAndCancelWithdrawsIt) {
    ScopedDisplay display;
    // A number without a unit counts ticks, sixty to the second: "in 3" is 3/60 = 0.05 seconds,
    // and 30 ticks are 0.5.
    const struct Case {
        const char *clause;
        double seconds;
    } cases[] = {
        {"in 30 ticks", 0.5}, {"in 3", 0.05}, {"in 2 seconds", 2.0}, {"in 250 milliseconds", 0.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clause);
        // Taken before the send, this gives the lower bound for the due time; the clock read after
        // the run gives the upper one. The 0.01 allows for rounding.
        const double before = osTimeNow();
        CXObject *sender = nullptr;
        // The id goes into a global because the cancel further down runs in another object's
        // handler and has to read it there.
        EXPECT_EQ(run(std::string("  send \"record 5\" ") + c.clause + "\n  global queuedId\n  put the result into queuedId",
                      &sender),
                  ES_NORMAL);
        EXPECT_EQ(globalText("trail"), "") << "nothing runs before its time";
        ASSERT_EQ(screen->pendingCount(), 1u);
        // This refers to the entry inside the queue, so the checks through it must come before the
        // cancel that removes it.
        const CXPendingMessage &queued = screen->pendingAt(0);
        EXPECT_EQ(std::to_string(queued.id), globalText("queuedId"));
        EXPECT_STREQ(queued.message, "record");
        EXPECT_EQ(queued.target, sender);
        ASSERT_NE(queued.parameters, nullptr);
        // The text was already split when it was queued: the entry holds "record" as its message
        // and "5" as its parameter.
        EXPECT_EQ(queued.parameters->getText().view(), "5");
        EXPECT_GE(queued.due, before + c.seconds - 0.01);
        EXPECT_LE(queued.due, osTimeNow() + c.seconds + 0.01);

        // An id that is not queued is no error, and a fraction does not spoil a match: for id 7
        // the script asks for 7.4 and still withdraws 7. The emptied queue also lets the next case
        // expect exactly one entry.
        EXPECT_EQ(run("  global queuedId\n  cancel 99999\n  cancel queuedId + 0.4"), ES_NORMAL);
        EXPECT_EQ(screen->pendingCount(), 0u);
    }
}

// Records the default stack and the target it is handed a message with.
struct Watcher : CXObject {
    // Samples both globals while the message is being delivered, since the command has restored
    // them by the time the test regains control. Returning ES_NORMAL marks "watch" as handled;
    // other names take the usual path.
    ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                             bool backgrounds) override {
        if (name.view() == "watch") {
            seenDefault = defaultStack;
            seenLock = lockMessages;
            return ES_NORMAL;
        }
        return CXObject::handleMessage(kind, name, parameters, passing, backgrounds);
    }
    CXStack *seenDefault = nullptr;
    // Starts true, so the false expected in the first case can come only from a delivered message.
    bool seenLock = true;
};

TEST_F(Messaging, SendMakesTheTargetsStackTheDefaultCallDoesNot) {
    CXStack *other = new CXStack;
    other->setOwner(dispatcher);
    dispatcher->addStack(other);
    Watcher *watcher = new Watcher;
    watcher->setOwner(card);
    extras.push_back(watcher);
    // The watcher sits on a card of stack while other is the default. So send must switch to stack
    // for the duration, and call must leave other in place. Because the two expectations differ, a
    // value left over from the first case cannot satisfy the second.
    const struct Case {
        const char *command;
        CXStack *during;
    } cases[] = {{"send", stack}, {"call", other}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // Both globals are set anew for each case, as the checks below compare them with these
        // values after the command.
        defaultStack = other;
        lockMessages = true;
        EXPECT_EQ(watcher->executeStatements(CXTextSpan(std::string(c.command) + " \"watch\"")), 1);
        EXPECT_EQ(watcher->seenDefault, c.during);
        EXPECT_FALSE(watcher->seenLock) << "a script's message goes out while messages are locked";
        EXPECT_TRUE(lockMessages) << "and the lock is back afterwards";
        EXPECT_EQ(defaultStack, other);
        lockMessages = false;
    }
}

TEST_F(Messaging, AnUnhandledMessageRunsAsAStatementInTheTarget) {
    // The first row finds the handler record; the next three have no such handler, so their text
    // runs as statements. In the second, x has no value in the caller and yields its own name. In
    // the third, the sent text does not share the caller's global declaration, so the global trail
    // stays empty.
    const struct Case {
        const char *lines;
        ExecStatus status;
        const char *trail;
        const char *codes;
    } cases[] = {
        {"  send \"record 1, 2\"", ES_NORMAL, "[1|2]", ""},
        // The statements run as a handler of their own: x stays the caller's.
        {"  send \"put 1+1 into x\"\n  global trail\n  put x after trail", ES_NORMAL, "x", ""},
        {"  global trail\n  send \"put 2+2 into trail\"", ES_NORMAL, "", ""},
        {"  send \"put (((\"", ES_ERROR, "", "529,219"},
        {"  send \"broken\"", ES_ERROR, "", "197,473,219,488,219"},
    };
    // This handler exists but fails while running, so its error arises inside the message and not
    // from reading the text as a statement. It must be added before the loop, because run copies
    // helpers into each script.
    helpers += "on broken\n  return nothing()\nend broken\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        exec.clear();
        // No script may have made trail yet in the first round, hence find or create. Without the
        // clearing, record's output would pile up from case to case.
        findOrCreateGlobalVariable("trail")->clear();
        EXPECT_EQ(run(c.lines), c.status);
        EXPECT_EQ(globalText("trail"), c.trail);
        EXPECT_EQ(codesOf(exec), c.codes);
    }
}

TEST_F(Messaging, ParseAndExecutionErrors) {
    const struct Case {
        const char *lines;
        const char *parseCode; // among the codes of the parse log
        const char *execCodes; // the first code of the log after running
    } cases[] = {
        {"  send", "347", ""},
        {"  send \"x\" beyond", "349", ""},
        {"  send \"x\" to", "349", ""},
        {"  send \"x\" in", "368", ""},
        {"  send \"x\" in \"soon\"", "", "569"},
        {"  send \"x\" to program \"p\" with \"short\"", "", "488"},
        {"  cancel", "25", ""},
        {"  cancel \"abc\"", "", "569"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        // The commas at both ends let a code match only as a whole: looking for ",25," does not
        // hit 125.
        const std::string codes = "," + parseCodes(c.lines) + ",";
        if (*c.parseCode) {
            EXPECT_NE(codes.find(std::string(",") + c.parseCode + ","), std::string::npos) << codes;
            // Lines with a parse error are not run.
            continue;
        }
        EXPECT_EQ(codes, ",,");
        exec.clear();
        EXPECT_EQ(run(c.lines), ES_ERROR);
        // The codes expected here have three digits, so three characters are the first code; what
        // follows it is left open.
        EXPECT_EQ(codesOf(exec).substr(0, 3), c.execCodes) << codesOf(exec);
    }
}

TEST_F(Messaging, AMessageToAnotherProgramIsNotSupported) {
    // The command itself succeeds and the refusal arrives in the result, so a script has to look
    // there. The eight-character text after "with" passes, whereas "short" ends in error 488 in
    // the test above.
    EXPECT_EQ(run("  send \"hello\" to program \"editor\" with \"abcdefgh\" without reply\n"
                  "  global trail\n  put the result into trail"),
              ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "not supported");
}

}  // namespace
