// Handler calls as callers outside scripts make them: binding of property
// handler arguments, the argument limit, reference parameters that cannot
// bind, the parameter accessors and the variable-name listing.
#include "CXScriptHandler.h"

#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptCode.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An argument chain of texts; deleted with the fixture.
struct Arguments {
    // tail keeps the last node, so the chain has the order of texts. With no texts the loop does
    // not run and head stays null, which is how the tests make a call without arguments.
    explicit Arguments(const std::vector<std::string> &texts) {
        CXArgNode *tail = nullptr;
        for (const std::string &t : texts) {
            CXArgNode *node = new CXArgNode(CXTextSpan(t));
            if (tail)
                tail->setNext(node);
            else
                head = node;
            tail = node;
        }
    }
    ~Arguments() { CXArgNode::deleteChain(head); }
    CXArgNode *head = nullptr;
};

class Handler : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
    }
    void TearDown() override {
        deleteGlobalVariables();
        ScriptTest::TearDown();
    }
    // The first handler of kind in the compiled text.
    CXScriptHandler *compile(const char *text, uint16_t kind, const char *name) {
        // reset destroys the script of an earlier compile, so tests that loop take the new handler
        // pointer in each round and do not keep the old one.
        code.reset(new CXScriptCode);
        EXPECT_EQ(code->parse(nullptr, text), 1) << parse.getText().view();
        CXScriptHandler *handler = nullptr;
        EXPECT_EQ(code->findHandler(kind, name, handler), ES_NORMAL);
        return handler;
    }
    ExecStatus run(CXScriptHandler *handler, CXArgNode *arguments) {
        CXEvalContext context;
        context.script = code.get();
        context.handler = handler;
        return handler->exec(context, arguments);
    }
    std::unique_ptr<CXScriptCode> code;
};

TEST_F(Handler, PropertyHandlersBindTheFirstArgumentOnlyToAKeyParameter) {
    // A getprop call passes the property name first. Without [key] that name is dropped, so {prop,
    // val} binds val to "val"; with [key] it lands in key. A message handler drops nothing, so val
    // is "first". With {prop} alone nothing is left for val and it reads as empty.
    const struct Case {
        const char *script;
        uint16_t kind;
        std::vector<std::string> arguments;
        const char *key;   // global "k" afterwards
        const char *value; // global "v" afterwards
    } cases[] = {
        {"getprop p val\n  global k, v\n  put val into v\nend p\n", HK_GETPROP, {"prop", "val"}, "", "val"},
        {"getprop p [key] val\n  global k, v\n  put key into k\n  put val into v\nend p\n", HK_GETPROP,
         {"prop", "val"}, "prop", "val"},
        {"setprop p val\n  global k, v\n  put val into v\nend p\n", HK_SETPROP, {"prop"}, "", ""},
        {"on p val\n  global k, v\n  put val into v\nend p\n", HK_MESSAGE, {"first", "second"}, "", "first"},
    };
    for (const Case &c : cases) {
        // Globals outlive a call. Without clearing, the "prop" that the second case puts into k
        // would still be there in the third, which expects it empty.
        findOrCreateGlobalVariable("k")->clear();
        findOrCreateGlobalVariable("v")->clear();
        CXScriptHandler *handler = compile(c.script, c.kind, "p");
        ASSERT_NE(handler, nullptr);
        Arguments arguments(c.arguments);
        EXPECT_EQ(run(handler, arguments.head), ES_NORMAL) << c.script;
        EXPECT_EQ(globalText("k", "<none>"), c.key) << c.script;
        EXPECT_EQ(globalText("v", "<none>"), c.value) << c.script;
    }
}

TEST_F(Handler, ArgumentsThatCannotBindFailTheCallBeforeAnyStatement) {
    const char *script = "on p @ref\n  global ran\n  put \"yes\" into ran\nend p\n";
    // All three cases give the same log entry. 65536 is one more than 16 bits can hold and would
    // become 0 if it were cut to that size, so the length must be checked before it is narrowed.
    const struct Case {
        const char *label;
        size_t count; // text arguments
    } cases[] = {
        {"a literal for a reference parameter", 1},
        {"no argument for a reference parameter", 0},
        {"more arguments than the 16-bit count", 65536},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXScriptHandler *handler = compile(script, HK_MESSAGE, "p");
        Arguments arguments(std::vector<std::string>(c.count, "x"));
        exec.clear();
        EXPECT_EQ(run(handler, arguments.head), ES_ERROR);
        EXPECT_EQ(exec.getText().view(), "220,0,1,p");
        // The put did not run, so ran is still empty. The refused call must also not leave the
        // handler marked as running.
        EXPECT_EQ(globalText("ran", "<none>"), "");
        EXPECT_FALSE(handler->isRunning());
    }
}

TEST_F(Handler, TheLargestArgumentCountStillBinds) {
    CXScriptHandler *handler = compile("on p a\n  global seen\n  put a into seen\nend p\n", HK_MESSAGE, "p");
    std::vector<std::string> texts(65535, "x");
    // Only the first text differs, so binding a to a wrong node would show "x".
    texts[0] = "first";
    Arguments arguments(texts);
    EXPECT_EQ(run(handler, arguments.head), ES_NORMAL);
    EXPECT_EQ(globalText("seen", "<none>"), "first");
}

TEST_F(Handler, ParametersOutsideACallAndOutOfRange) {
    CXScriptHandler *handler = compile("on greet who\nend greet\n", HK_MESSAGE, "greet");
    CXEvalContext value;
    // Index 0 is the handler's name and works without a call. The count is 0 although the handler
    // declares who, because no call is running, and index 1 fails with the single 221 entry.
    EXPECT_EQ(handler->getParam(0, value), 1);
    EXPECT_EQ(value.text.view(), "greet");
    EXPECT_EQ(handler->getParamCount(), 0);
    EXPECT_EQ(handler->getParam(1, value), 0);
    EXPECT_EQ(exec.getText().view(), "221,0,0");
    EXPECT_EQ(handler->getLocalCell(0), nullptr);
    EXPECT_EQ(handler->getParameterCell(0), nullptr);
}

TEST_F(Handler, VariableNamesListParametersLocalsAndScriptLocals) {
    CXScriptHandler *handler =
        compile("local s1, s2\non f a, @b\n  local l1\n  global g1\n  put 1 into l2\nend f\n", HK_MESSAGE, "f");
    CXEvalContext names;
    // The lines are parameters, locals and script locals. l2 has no declaration and becomes a
    // local through the put; b is listed without its @. The second call adds globals on a line of
    // their own and replaces the earlier text.
    handler->listVariableNames(names, false);
    EXPECT_EQ(names.text.view(), "a,b\nl1,l2\ns1,s2");
    handler->listVariableNames(names, true);
    EXPECT_EQ(names.text.view(), "a,b\nl1,l2\ns1,s2\ng1");
}

TEST_F(Handler, ExpressionsEvaluateInTheHandlersScope) {
    CXScriptHandler *handler = compile("constant k = \"seven\"\non f\nend f\n", HK_MESSAGE, "f");
    CXEvalContext value;
    // + binds tighter than &, so 1 + 2 gives 3 and is then joined to the script constant k:
    // "seven" & 3 is "seven3".
    value.copyText("k & 1 + 2", 9);
    EXPECT_EQ(handler->evalExpression(value), 1);
    EXPECT_EQ(value.text.view(), "seven3");
    EXPECT_TRUE(value.isTextInBuffer());
    value.copyText("(", 1);
    EXPECT_EQ(handler->evalExpression(value), 0);
}

TEST_F(Handler, NamesDeclaredAfterCompilationOutliveTheTextThatNamedThem) {
    CXScriptHandler *handler = compile("on f\nend f\n", HK_MESSAGE, "f");
    {
        // The block destroys value, and with it the text that held the name, before the names are
        // listed. The handler must keep its own copy of freshName.
        CXEvalContext value;
        value.copyText("freshName", 9);
        // No call runs, so the new local has no cell and the value fails; the
        // declaration stays.
        EXPECT_EQ(handler->evalExpression(value), 0);
    }
    CXEvalContext names;
    handler->listVariableNames(names, false);
    EXPECT_EQ(names.text.view(), "\nfreshName\n");
}

}  // namespace
