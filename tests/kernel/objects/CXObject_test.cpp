// Message sending and the message path: what stops a message, front and back
// scripts, passing along the owners, the default stack and target while a
// message runs, the result variable, compilation on demand and its failures,
// the execution-error report, and running text in an object.
#include "CXObject.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXObjectList.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An object whose message handling only records what it saw.
struct Probe : CXObject {
    // The globals are copied before action runs, so a test whose action changes defaultStack still
    // sees the value that sendMessage had set up. The handler argument types are ignored, and
    // answer becomes the status of the delivery.
    ExecStatus handleMessage(uint16_t, CXTextSpan, CXArgNode *, bool, bool includeBackgrounds) override {
        seenDefault = defaultStack;
        seenTarget = messageTarget;
        seenBackgrounds = includeBackgrounds;
        if (action) action();
        return answer;
    }
    CXStack *seenDefault = nullptr;
    CXObject *seenTarget = nullptr;
    bool seenBackgrounds = false;
    std::function<void()> action;
    ExecStatus answer = ES_NORMAL;
};

// Builds the owner chain dispatcher, stack, card, and gives each test script objects that hang
// from it. Most tests let the scripts write into global variables and then read which of them ran,
// and in what order.
class Messages : public ScriptTest {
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
        // Both globals point to the same stack, so each test starts with a known default to
        // compare against after a message.
        defaultStack = savedDefaultStack = stack;
        noUiMode = true;
    }
    void TearDown() override {
        // The order matters. Card and extras go before the dispatcher that heads their owner
        // chain, and the stack is left to the dispatcher it was added to. The script lists are
        // emptied last, because deleting an object marks its list entry as removed and the entry
        // must still exist then.
        delete card;
        for (CXObject *o : extras) delete o;
        delete dispatcher;
        dispatcher = nullptr;
        while (frontScripts) delete listRemove(frontScripts, frontScripts);
        while (backScripts) delete listRemove(backScripts, backScripts);
        deleteGlobalVariables();
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        // These globals outlive the fixture. A lock or tool left behind by a failed check would
        // otherwise stop messages in later tests.
        lockMessages = exitToTop = false;
        currentTool = 1;
        errorSuppressCount = 0;
        messageTarget = nullptr;
        ScriptTest::TearDown();
    }
    // An object with a script, owned by the fixture.
    CXObject *scripted(const char *script, CXObject *owner) {
        CXObject *o = new CXObject;
        o->setOwner(owner);
        o->setScript(script);
        extras.push_back(o);
        return o;
    }
    static const char *recordingScript() {
        // Appends a fixed mark to the global trail, enough to show that the target itself was
        // reached.
        return "on hello\n  global trail\n  put \"[obj]\" after trail\nend hello\n";
    }
    CXStack *stack = nullptr;
    CXCard *card = nullptr;
    std::vector<CXObject *> extras;
};

TEST_F(Messages, WhatStopsAMessage) {
    // Each row disturbs one condition for delivery and gives the status expected. The disabled
    // rows differ only in the tool and in whether the send is explicit: disabling blocks a message
    // only in tool 1 and only when it is not explicit.
    const struct Case {
        const char *label;
        std::function<void(CXObject &)> arrange;
        bool explicitSend;
        ExecStatus status;
    } cases[] = {
        {"delivered", [](CXObject &) {}, false, ES_NORMAL},
        {"locked messages", [](CXObject &) { lockMessages = true; }, false, ES_NOT_HANDLED},
        {"exit to top", [](CXObject &) { exitToTop = true; }, false, ES_NOT_HANDLED},
        {"messages off", [](CXObject &o) { o.allowMessages(false); }, false, ES_NOT_HANDLED},
        {"no owner", [](CXObject &o) { o.setOwner(nullptr); }, false, ES_NOT_HANDLED},
        {"disabled in the browse tool", [](CXObject &o) { o.setFlag(true, OF_DISABLED); }, false, ES_NOT_HANDLED},
        {"disabled, sent explicitly", [](CXObject &o) { o.setFlag(true, OF_DISABLED); }, true, ES_NORMAL},
        {"disabled in another tool",
         [](CXObject &o) {
             o.setFlag(true, OF_DISABLED);
             currentTool = 2;
         },
         false, ES_NORMAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new target per row, since arrange may switch off its messages, remove its owner or set
        // its disabled flag.
        CXObject *target = scripted("on hello\n  global ran\n  put \"yes\" into ran\nend hello\n", card);
        // The variable is emptied first, so that "yes" can only come from this row's message.
        findOrCreateGlobalVariable("ran")->clear();
        c.arrange(*target);
        EXPECT_EQ(target->sendMessage("hello", nullptr, true, c.explicitSend), c.status);
        EXPECT_EQ(globalText("ran"), c.status == ES_NORMAL ? "yes" : "");
        // Undoes what arrange may have done to the globals; the locked row would otherwise block
        // every row after it.
        lockMessages = exitToTop = false;
        currentTool = 1;
    }
}

TEST_F(Messages, UnhandledAndPassedMessagesTravelUpTheOwners) {
    // The trail gives the order of handling: "TS" means that the target ran, passed, and the stack
    // ran next. A message passed to the end returns ES_PASS, while one that met no handler returns
    // ES_NOT_HANDLED, so callers can tell the two apart.
    const struct Case {
        const char *label;
        const char *targetScript;
        const char *stackScript;
        ExecStatus status;
        const char *trail;
    } cases[] = {
        {"handled by the target", "on hello\n  global trail\n  put \"T\" after trail\nend hello\n", "", ES_NORMAL,
         "T"},
        {"no handler in the target", "on other\nend other\n",
         "on hello\n  global trail\n  put \"S\" after trail\nend hello\n", ES_NORMAL, "S"},
        {"passed to the stack",
         "on hello\n  global trail\n  put \"T\" after trail\n  pass hello\nend hello\n",
         "on hello\n  global trail\n  put \"S\" after trail\nend hello\n", ES_NORMAL, "TS"},
        {"passed by everyone", "on hello\n  pass hello\nend hello\n", "on hello\n  pass hello\nend hello\n",
         ES_PASS, ""},
        {"handled nowhere", "", "", ES_NOT_HANDLED, ""},
        {"a function handler does not take a message", "function hello\n  return 1\nend hello\n", "",
         ES_NOT_HANDLED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        findOrCreateGlobalVariable("trail")->clear();
        // The stack is shared by all rows, so its script is replaced each time, with an empty one
        // where the stack should not answer. The card between target and stack has no script and
        // lets the message through.
        stack->setScript(c.stackScript);
        CXObject *target = scripted(c.targetScript, card);
        EXPECT_EQ(target->sendMessage("hello"), c.status);
        EXPECT_EQ(globalText("trail"), c.trail);
    }
}

TEST_F(Messages, FrontScriptsComeFirstAndBackScriptsLast) {
    CXObject *front = scripted("on hello\n  global trail\n  put \"F\" after trail\n  pass hello\nend hello\n"
                               "on taken\n  global trail\n  put \"F\" after trail\nend taken\n",
                               dispatcher);
    // This handler does not pass the message. If the entry were visited in spite of its mark, the
    // trail would read "R" and nothing else would run.
    CXObject *removed = scripted("on hello\n  global trail\n  put \"R\" after trail\nend hello\n", dispatcher);
    CXObject *back = scripted("on hello\n  global trail\n  put \"B\" after trail\nend hello\n"
                              "on taken\n  global trail\n  put \"B\" after trail\nend taken\n",
                              dispatcher);
    CXObjectList *removedEntry = new CXObjectList(removed);
    removedEntry->removed = true;
    // The removed entry stands ahead of the live one, so the walk has to step over it and carry
    // on, not stop there.
    listAppend(frontScripts, removedEntry);
    listAppend(frontScripts, new CXObjectList(front));
    listAppend(backScripts, new CXObjectList(back));
    // The target handles only taken. For hello nothing on the path answers, which leaves the
    // message to the back script.
    CXObject *target = scripted("on taken\n  global trail\n  put \"T\" after trail\nend taken\n", card);

    EXPECT_EQ(target->sendMessage("hello"), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "FB") << "passed by the front script, no handler on the path, then the back script";
    findOrCreateGlobalVariable("trail")->clear();
    // The front script handles taken without passing it, so neither the target nor the back
    // script, which both have a handler for it, may run.
    EXPECT_EQ(target->sendMessage("taken"), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "F") << "a front script that handles keeps it from the target";
}

TEST_F(Messages, ADeletedFrontScriptIsPassedOver) {
    // Created by hand and not through scripted, because the test deletes it itself and the fixture
    // would delete it a second time.
    CXObject *front = new CXObject;
    front->setOwner(dispatcher);
    front->setScript("on hello\n  global trail\n  put \"F\" after trail\nend hello\n");
    CXObjectList *entry = new CXObjectList(front);
    listAppend(frontScripts, entry);
    delete front;
    // The destructor marks the entry and does not unlink it, so the list keeps its shape and a
    // walk has to check the mark before using the object.
    EXPECT_TRUE(entry->removed);
    CXObject *target = scripted(recordingScript(), card);
    // The entry is still in frontScripts here; following it would reach a deleted object.
    EXPECT_EQ(target->sendMessage("hello"), ES_NORMAL);
    EXPECT_EQ(globalText("trail"), "[obj]");
}

TEST_F(Messages, DefaultStackAndTargetWhileAMessageRuns) {
    // other owns the probe and is therefore the stack that a message makes the default. chosen is
    // the one a handler may switch to. Both are left to the dispatcher, while the probe goes into
    // extras.
    CXStack *other = new CXStack;
    other->setOwner(dispatcher);
    dispatcher->addStack(other);
    CXStack *chosen = new CXStack;
    chosen->setOwner(dispatcher);
    dispatcher->addStack(chosen);
    Probe *probe = new Probe;
    probe->setOwner(other);
    extras.push_back(probe);

    // The rule in the rows: without changeDefault neither the default stack nor the target is
    // touched. With it, both are set for the duration and put back afterwards. The one exception
    // is an explicit send whose handler picked another stack; the last row shows that an explicit
    // send without such a choice restores as usual.
    const struct Case {
        bool changeDefault;
        bool explicitSend;
        bool handlerChoosesStack;
        CXStack *during;
        CXObject *target;
        CXStack *after;
    } cases[] = {
        {true, false, false, other, probe, stack},
        {false, false, false, stack, nullptr, stack},
        {true, false, true, other, probe, stack},
        {true, true, true, other, probe, chosen}, // an explicit send keeps the handler's choice
        {true, true, false, other, probe, stack},
    };
    for (const Case &c : cases) {
        defaultStack = stack;
        messageTarget = nullptr;
        // The lambda holds a reference to this row, so it is replaced in each pass before the
        // probe is used again.
        probe->action = [&] {
            if (c.handlerChoosesStack) defaultStack = chosen;
        };
        probe->sendMessage("hello", nullptr, c.changeDefault, c.explicitSend);
        EXPECT_EQ(probe->seenDefault, c.during);
        EXPECT_EQ(probe->seenTarget, c.target);
        EXPECT_EQ(defaultStack, c.after);
        // The target is put back in every row, including the one that keeps the handler's stack.
        EXPECT_EQ(messageTarget, nullptr);
    }
}

TEST_F(Messages, BackgroundGroupsAreVisitedFromCardsAndTheirControls) {
    CXGroup *group = new CXGroup;
    group->setOwner(card);
    extras.push_back(group);
    // What counts is the direct owner. The group sits on the card, yet a control inside it does
    // not ask for the backgrounds, and neither does an object owned by the stack.
    const struct Case {
        const char *label;
        CXObject *owner;
        bool backgrounds;
    } cases[] = {
        {"a control on a card", card, true},
        {"a control in a group", group, false},
        {"a stack's own object", stack, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Probe *probe = new Probe;
        probe->setOwner(c.owner);
        extras.push_back(probe);
        probe->sendMessage("hello");
        EXPECT_EQ(probe->seenBackgrounds, c.backgrounds);
    }
    // The same question asked of the owners themselves: the card says yes and the group says no,
    // matching the first two rows.
    EXPECT_TRUE(card->visitsBackgrounds());
    EXPECT_FALSE(group->visitsBackgrounds());
}

TEST_F(Messages, TheResultIsClearedAfterAnOrdinaryMessageOnly) {
    CXObject *target = scripted("on hello\n  return \"kept\"\nend hello\n", card);
    // The fourth argument marks the send as explicit. Without it the returned "kept" is wiped once
    // the message has finished; with it the sender can still read the result.
    EXPECT_EQ(target->sendMessage("hello", nullptr, true, false), ES_NORMAL);
    EXPECT_EQ(resultVariable->getText().view(), "");
    EXPECT_EQ(target->sendMessage("hello", nullptr, true, true), ES_NORMAL);
    EXPECT_EQ(resultVariable->getText().view(), "kept");
}

TEST_F(Messages, AScriptThatDoesNotCompileIsTriedAgainOnEveryMessage) {
    // The handler sits on the stack, so it is reached through the failing target's owners. Each
    // "!" in told stands for one reported failure.
    stack->setScript("on scriptParsingError\n  global told\n  put \"!\" after told\nend scriptParsingError\n");
    // A put with nothing to put is what keeps this script from compiling.
    CXObject *target = scripted("on hello\n  put\nend hello\n", card);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        parse.clear();
        EXPECT_EQ(target->sendMessage("hello"), ES_NOT_HANDLED);
        // No half-built code is kept. The null pointer is what makes the next message compile the
        // script again, so the second pass repeats the whole report.
        EXPECT_EQ(target->getScriptCode(), nullptr);
        const std::string log(parse.getText().view());
        // Takes the text after the last line break. If there is none, rfind returns npos and
        // adding 1 wraps to 0, which selects the whole log.
        const std::string last = log.substr(log.rfind('\n') + 1);
        EXPECT_EQ(last, "1,0,0," + target->getLongId());
        // One mark after the first attempt and two after the second: the failure is announced each
        // time, not just once per script.
        EXPECT_EQ(globalText("told"), std::string(size_t(attempt), '!'));
    }
}

TEST_F(Messages, CompiledHandlersSetTheHandlerBits) {
    CXObject *target = scripted("on idle\nend idle\non mouseStillDown\nend mouseStillDown\n", card);
    target->compileScript(false);
    ASSERT_NE(target->getScriptCode(), nullptr);
    // The bits summarise which of certain messages the script handles. They are filled in by
    // compiling, so they are read only after compileScript.
    EXPECT_EQ(target->getHandlerBits(), HB_IDLE | HB_MOUSE_STILL_DOWN);
    EXPECT_TRUE(target->setScript("on mouseWithin\nend mouseWithin\n"));
    EXPECT_EQ(target->getScriptCode(), nullptr) << "a new script discards the compiled one";
    target->compileScript(false);
    // The idle and mouseStillDown bits are gone, so compiling replaces the old set and does not
    // add to it.
    EXPECT_EQ(target->getHandlerBits(), HB_MOUSE_WITHIN);
}

TEST_F(Messages, AnExecutionErrorIsReportedOnceByTheOutermostSend) {
    CXObject *target = scripted("on hello\n  inner\nend hello\non inner\n  noSuchHandler\nend inner\n", card);
    programPath = "cx";
    testing::internal::CaptureStderr();
    EXPECT_EQ(target->sendMessage("hello"), ES_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cx: Script execution error at line 5, column 1\n");
    // The log runs from the inside out: the failing statement at 5,1, the handler inner around it,
    // the call at 2,1, then hello. Reading down the lines retraces the calls outward.
    EXPECT_EQ(exec.getText().view(), "529,5,1,noSuchHandler\n219,0,0,inner\n529,2,1,inner\n219,0,0,hello");

    exec.clear();
    // A non-zero count silences the output only; the status is still ES_ERROR, so the sender
    // learns of the failure. TearDown sets the count back to 0.
    ++errorSuppressCount;
    testing::internal::CaptureStderr();
    EXPECT_EQ(target->sendMessage("hello"), ES_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Messages, StatementsRunInAnObjectAsTheBodyOfAHandler) {
    CXObject *target = scripted("on helper\n  global trail\n  put \"H\" after trail\nend helper\n", card);
    // The result is 1 when all statements ran and 0 otherwise. In the second row the first helper
    // leaves its "H", the unknown handler stops the run, and the second helper is not reached. A
    // bare exit or end runs nothing.
    const struct Case {
        const char *text;
        int result;
        const char *trail;
    } cases[] = {
        {"global trail\nput \"S\" after trail\nhelper", 1, "SH"},
        {"helper\nnoSuchHandler\nhelper", 0, "H"},
        {"exit", 0, ""},
        {"end", 0, ""},
    };
    for (const Case &c : cases) {
        findOrCreateGlobalVariable("trail")->clear();
        EXPECT_EQ(target->executeStatements(c.text), c.result) << c.text;
        EXPECT_EQ(globalText("trail"), c.trail) << c.text;
        // Failed statements leave the execution log empty as well, so the result is the caller's
        // only sign of failure here.
        EXPECT_EQ(exec.getText().view(), "") << c.text;
    }
}

TEST_F(Messages, ExpressionsEvaluateInAnObject) {
    // The function belongs to the target, so the second expression succeeds only if names are
    // looked up through the object that evaluates it.
    CXObject *target = scripted("function twice v\n  return v\nend twice\n", card);
    CXEvalContext value;
    EXPECT_EQ(target->evaluateExpression("\"plain\"", value), 1);
    EXPECT_EQ(value.text.view(), "plain");
    EXPECT_EQ(target->evaluateExpression("twice(\"called\")", value), 1);
    EXPECT_EQ(value.text.view(), "called");
    // On failure the value is overwritten with an error text, so the result must be checked before
    // the text is used as an answer. The same context is reused throughout, and nothing of the
    // previous value remains.
    EXPECT_EQ(target->evaluateExpression("(", value), 0);
    EXPECT_EQ(value.text.view(), "Error parsing expression\n");
    // A call to an unknown function gives the same result and the same text as a syntax error;
    // callers cannot tell them apart.
    EXPECT_EQ(target->evaluateExpression("missing(1)", value), 0);
    EXPECT_EQ(value.text.view(), "Error parsing expression\n");
}

}  // namespace
