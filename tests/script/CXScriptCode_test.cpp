// Script compilation: the parse errors of scripts, handlers, declarations and
// control structures (as the codes the log receives, innermost first), the
// handler lookup, and the 16-bit limits of the per-handler and per-script
// lists.
#include "CXScriptCode.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXScriptHandler.h"
#include "CXStatement.h"
#include "CXVarCell.h"
#include "CXVarref.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The codes of the log's lines, in order.
std::vector<int> codeNumbers(const CXErrorLog &log) {
    // Each pass converts the number at the start of a line and jumps past the next line feed; stoi
    // stops at the comma after the code. A log of "569,1,1,abc\n424,1,1,abc" gives 569 and 424.
    // stoi throws if a line does not start with a number, so the entries compared this way must
    // not contain line feeds of their own.
    std::vector<int> codes;
    const std::string text(log.getText().view());
    size_t at = 0;
    while (at < text.size()) {
        codes.push_back(std::stoi(text.substr(at)));
        const size_t lf = text.find('\n', at);
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    return codes;
}

// Compiles script texts against one object and keeps the latest record for the test to query. The
// global variables and the explicitVariables flag live outside the fixture, so they are set up and
// put back around each test.
class Compile : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Creates the cells behind names such as msg and each, which the lookups and the duplicate
        // checks below rely on.
        createSpecialVariables();
    }
    void TearDown() override {
        deleteGlobalVariables();
        // Reset here as well, so that a test that turns the flag on and stops early cannot change
        // how later tests compile.
        explicitVariables = false;
        ScriptTest::TearDown();
    }
    // Compiles text (kept alive by the fixture) into a fresh record.
    CXScriptCode &compile(const std::string &text, int expected = 1) {
        texts.push_back(text);
        // Replaces the record of the previous call, so a CXScriptCode reference or a handler
        // pointer obtained earlier must not be used after another compile.
        code.reset(new CXScriptCode);
        // Leaves only this compilation's errors in the log, which lets callers compare it as a
        // whole.
        parse.clear();
        EXPECT_EQ(code->parse(&object, texts.back().c_str()), expected) << text;
        return *code;
    }
    CXObject object;
    std::vector<std::string> texts;
    // Declared after object and texts because members are destroyed in reverse order: the record
    // goes first, while the object and the text it was parsed from still exist.
    std::unique_ptr<CXScriptCode> code;
};

// Each level that fails adds its own code after that of the part inside it. In the row ending in
// "then next", 236 comes from next, 171 from the if around it, then 151 and 150 from the handler's
// levels. Failures in a handler end in 150, those in script-level declarations in 157. When adding
// a row, list the whole chain, as the complete sequence is compared.
TEST_F(Compile, ParseErrorsNameTheFailureAndEachEnclosingPart) {
    const struct Case {
        const char *script;
        std::vector<int> codes;
    } cases[] = {
        // Handler headers and ends.
        {"on put\nend put\n", {154, 150}},
        {"on\nend x\n", {160, 150}},
        {"on 12\nend 12\n", {154, 150}},
        {"on f a, 1\nend f\n", {155, 150}},
        {"on f @\nend f\n", {155, 150}},
        {"getprop f [k\nend f\n", {155, 150}},
        {"setprop f [\nend f\n", {155, 150}},
        {"on f", {156, 150}},
        {"on f\n  put 1\nend g\n", {152, 150}},
        {"on f\n  put 1\nend\n", {159, 150}},
        {"on f\n  put 1\n", {158, 150}},
        {"on f\n  123\nend f\n", {158, 150}},
        {"on f\n  then\nend f\n", {161, 150}},
        {"on f\n  else\nend f\n", {161, 150}},
        // Script-level declarations.
        {"constant c\n", {53, 157}},
        {"constant c =\n", {52, 157}},
        {"constant c = 1\nconstant c = 2\n", {205, 157}},
        {"local x =\n", {203, 157}},
        {"local length\n", {204, 157}},
        {"local x\nlocal x\n", {205, 157}},
        {"local msg\n", {205, 157}},
        {"local x y\n", {375, 157}},
        {"global the\n", {133, 157}},
        {"global a b\n", {375, 157}},
        // Declarations inside a handler.
        {"on f\n  local x\n  local x\nend f\n", {205, 151, 150}},
        {"on f a\n  local a\nend f\n", {205, 151, 150}},
        {"on f\n  local $home\nend f\n", {205, 151, 150}},
        {"constant c = 1\non f\n  constant c = 2\nend f\n", {205, 151, 150}},
        // if
        {"on f\n  if \"true\" then\n    put 1\n  end repeat\nend f\n", {175, 151, 150}},
        {"on f\n  if \"true\"\n  put 1\nend f\n", {174, 151, 150}},
        {"on f\n  if \"true\" then 12\nend f\n", {173, 151, 150}},
        {"on f\n  if \"true\" then next\nend f\n", {236, 171, 151, 150}},
        // repeat
        {"on f\n  repeat\n    put 1\nend f\n", {319, 151, 150}},
        {"on f\n  repeat 3\n", {306, 151, 150}},
        {"on f\n  repeat\n    case\n  end repeat\nend f\n", {305, 151, 150}},
        {"on f\n  repeat\n    12\n  end repeat\nend f\n", {314, 151, 150}},
        {"on f\n  repeat\n    exit\n  end repeat\nend f\n", {86, 299, 151, 150}},
        {"on f\n  repeat with\n", {318, 151, 150}},
        {"on f\n  repeat with i\n", {312, 151, 150}},
        {"on f\n  repeat with i to 3\n", {315, 151, 150}},
        {"on f\n  repeat with i = 1 upto 3\n", {317, 151, 150}},
        {"on f\n  repeat with i = 1 of 3\n", {316, 151, 150}},
        {"on f\n  repeat with i = 1 down 3\n", {311, 151, 150}},
        {"on f\n  repeat for each thing x in y\n", {300, 151, 150}},
        {"on f\n  repeat for each item x of y\n", {313, 151, 150}},
        // exit, next, pass
        {"on f\n  exit\nend f\n", {86, 151, 150}},
        {"on f\n  exit to\nend f\n", {87, 151, 150}},
        {"on f\n  exit to repeat\nend f\n", {86, 151, 150}},
        {"on f\n  exit g\nend f\n", {86, 151, 150}},
        {"on f\n  next lap\nend f\n", {237, 151, 150}},
        {"on f\n  pass\nend f\n", {250, 151, 150}},
        {"on f\n  pass f to\nend f\n", {250, 151, 150}},
        // switch, try
        {"on f\n  switch\n  then\n  end switch\nend f\n", {384, 151, 150}},
        {"on f\n  switch\n  12\n  end switch\nend f\n", {388, 151, 150}},
        {"on f\n  switch\n  end repeat\nend f\n", {389, 151, 150}},
        {"on f\n  try\n  case\n  end try\nend f\n", {399, 151, 150}},
        {"on f\n  try\n  catch\n  end try\nend f\n", {204, 151, 150}},
        {"on f\n  try\n  catch e\n  catch e\n  end try\nend f\n", {204, 151, 150}},
        {"on f\n  try\n  12\n  end try\nend f\n", {401, 151, 150}},
        {"on f\n  try\n  end if\nend f\n", {402, 151, 150}},
    };
    for (const Case &c : cases) {
        compile(c.script, 0);
        EXPECT_EQ(codeNumbers(parse), c.codes) << c.script << "log:\n" << parse.getText().view();
    }
}

// Counts the handlers that land in the message and function lists. Words outside handlers are
// skipped without an error, two handlers of one name are both kept, and getprop and setprop
// handlers appear in neither count, which is why their row expects 0 and 0.
TEST_F(Compile, ScriptsThatCompile) {
    const struct Case {
        const char *script;
        size_t messageHandlers;
        size_t functionHandlers;
    } cases[] = {
        {"", 0, 0},
        {"-- only a comment\n\n# and another\n", 0, 0},
        {"stray words between handlers\non a\nend a\nmore words\nfunction b\nend b\n", 1, 1},
        {"on a x, y z\nend a\non a\nend a\n", 2, 0},
        {"getprop p [key] v\nend p\nsetprop p v\nend p\n", 0, 0},
        {"on a\n  repeat\n    if \"true\" then exit repeat\n  end repeat\nend a\n", 1, 0},
        {"on a\n  exit to corvenax\n  exit a\n  pass a to top\nend a\n", 1, 0},
    };
    for (const Case &c : cases) {
        CXScriptCode &script = compile(c.script);
        size_t messages = 0, functions = 0;
        // Handlers of one kind form a chain through next that ends in null, so a kind without
        // handlers gives a count of 0.
        for (CXScriptHandler *h = script.getHandlers(HK_MESSAGE); h; h = h->next) ++messages;
        for (CXScriptHandler *h = script.getHandlers(HK_FUNCTION); h; h = h->next) ++functions;
        EXPECT_EQ(messages, c.messageHandlers) << c.script;
        EXPECT_EQ(functions, c.functionHandlers) << c.script;
        EXPECT_EQ(script.hasMessageHandlers(), c.messageHandlers > 0) << c.script;
    }
}

TEST_F(Compile, HandlersAreFoundByKindAndNameIgnoringCase) {
    CXScriptCode &script = compile("on mouseUp\nend mouseUp\n"
                                   "function mouseUp\nend mouseUp\n"
                                   "on MOUSEUP\nend MOUSEUP\n"
                                   "getprop size [k]\nend size\n");
    CXScriptHandler *message = nullptr, *function = nullptr, *found = nullptr;
    ASSERT_EQ(script.findHandler(HK_MESSAGE, "mouseup", message), ES_NORMAL);
    EXPECT_EQ(message->getFirstLine(), 1) << "the first of two handlers of one name";
    ASSERT_EQ(script.findHandler(HK_FUNCTION, "MouseUp", function), ES_NORMAL);
    // The same name in two kinds must lead to two different handlers.
    EXPECT_NE(function, message);
    // Names must match over their full length: neither a longer name nor, in the next check, a
    // mere beginning of one may find mouseUp.
    EXPECT_EQ(script.findHandler(HK_MESSAGE, "mouseUpX", found), ES_NOT_FOUND);
    EXPECT_EQ(script.findHandler(HK_MESSAGE, "mouse", found), ES_NOT_FOUND);
    // size exists only as a getprop handler, and a lookup for setprop must not fall back to it.
    EXPECT_EQ(script.findHandler(HK_SETPROP, "size", found), ES_NOT_FOUND);
    ASSERT_EQ(script.findHandler(HK_GETPROP, "size", found), ES_NORMAL);
    EXPECT_TRUE(found->isPropertyHandler());
    EXPECT_TRUE(found->hasKeyParameter());
    // Kind numbers such as 0 and 5 must be answered with ES_NOT_FOUND, even though the name itself
    // exists in the script.
    EXPECT_EQ(script.findHandler(0, "mouseUp", found), ES_NOT_FOUND);
    EXPECT_EQ(script.findHandler(5, "mouseUp", found), ES_NOT_FOUND);
}

// Looks names up in one compiled script: its own locals and globals first, then special globals
// such as msg and each that it never declares. The caller owns each reference or constant
// expression handed back and has to delete it.
TEST_F(Compile, ScriptLevelNamesResolveBeforeTheSpecialGlobals) {
    CXScriptCode &script = compile("local s1 = \"one\"\nglobal g1\nconstant k = \"fixed\"\n");
    CXVarref *reference = nullptr;
    ASSERT_EQ(script.findVariable("S1", reference), 1);
    CXEvalContext value;
    reference->eval(value);
    EXPECT_EQ(value.text.view(), "one");
    delete reference;
    ASSERT_EQ(script.findVariable("g1", reference), 1);
    // Comparing cell addresses shows that the script's declaration refers to the one shared global
    // and not to a copy of it.
    EXPECT_EQ(reference->getVar(), findGlobalVariable("g1"));
    delete reference;
    ASSERT_EQ(script.findVariable("msg", reference), 1);
    EXPECT_EQ(reference->getVar(), messageBoxVariable);
    delete reference;
    ASSERT_EQ(script.findVariable("each", reference), 1);
    EXPECT_EQ(reference->getVar(), eachVariable);
    delete reference;
    // 4 is the result for a name that nothing declares. The pointer still holds the reference
    // deleted just above, so the null check that follows proves that findVariable overwrites it on
    // failure.
    EXPECT_EQ(script.findVariable("other", reference), 4);
    EXPECT_EQ(reference, nullptr);

    CXExpression *constant = nullptr;
    ASSERT_EQ(script.findConstant("K", constant), 1);
    constant->eval(value);
    EXPECT_EQ(value.text.view(), "fixed");
    delete constant;
}

// Builds "<head> n0<sep>n1<sep>...<sep>n<count-1>".
std::string nameList(const char *head, uint32_t count, const char *separator) {
    // head has to bring its own trailing space: "on f " with count 3 and separator " " gives "on f
    // n0 n1 n2". Numbering keeps the names distinct, so no duplicate can cause the error instead
    // of the limit.
    std::string text = head;
    for (uint32_t i = 0; i < count; ++i) {
        if (i) text += separator;
        text += "n" + std::to_string(i);
    }
    return text;
}

TEST_F(Compile, ListsStopAtTheirSixteenBitLimitWithAnError) {
    std::string sameGlobal = "global g";
    // Starts at 1 because the text already names g once, which makes 65536 mentions in all.
    // Repeating a global is no error in itself, but each mention takes an entry, so the list
    // overflows with a single name.
    for (uint32_t i = 1; i < 65536; ++i) sameGlobal += ", g";
    const struct Case {
        std::string script;
        std::vector<int> codes; // empty: compiles
    } cases[] = {
        {nameList("on f ", 65535, " ") + "\nend f\n", {}},
        {nameList("on f ", 65536, " ") + "\nend f\n", {155, 150}},
        {sameGlobal + "\n", {133, 157}},
    };
    for (const Case &c : cases) {
        // The expected result follows from the codes: a row without codes must compile, the others
        // must fail.
        compile(c.script, c.codes.empty() ? 1 : 0);
        // Only the first 40 characters are printed, since these scripts run to hundreds of
        // thousands of characters.
        EXPECT_EQ(codeNumbers(parse), c.codes) << c.script.substr(0, 40);
    }
}

// Fills the lists through direct calls instead of a huge script. The same names can be added again
// and again because these calls do not reject duplicates; compiling a script does, with 205.
TEST_F(Compile, DeclarationListsRefuseTheEntryBeyondTheLimit) {
    CXScriptCode script;
    CXScriptHandler handler;
    CXVarref *reference = nullptr;
    for (uint32_t i = 0; i < CX_MAX_SLOTS; ++i) {
        ASSERT_EQ(handler.newVariable("v", CXTextSpan(), reference), 1);
        // Deleting the reference does not give its slot back, so the list still reaches
        // CX_MAX_SLOTS.
        delete reference;
        ASSERT_EQ(handler.addConstant("c", "1"), 1);
        ASSERT_EQ(script.addLocal("v", CXTextSpan(), reference), 1);
        delete reference;
        ASSERT_EQ(script.addConstant("c", "1"), 1);
    }
    EXPECT_EQ(handler.newVariable("v", CXTextSpan(), reference), 0);
    // The last successful call left a pointer that has since been deleted; a refused call has to
    // replace it with null.
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(handler.addConstant("c", "1"), 0);
    EXPECT_EQ(script.addLocal("v", CXTextSpan(), reference), 0);
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(script.addConstant("c", "1"), 0);
    // A "$" name is a global, not a local, and still declares.
    ASSERT_EQ(handler.newVariable("$NEWVAR", CXTextSpan(), reference), 1);
    EXPECT_EQ(reference->getVar(), findGlobalVariable("$NEWVAR"));
    delete reference;
}

// With explicitVariables on, a local that shares a global's name fails with 205, the code also
// used for duplicate declarations. The same text compiles once the flag is off, which shows that
// the flag and not the name causes the error.
TEST_F(Compile, ExplicitVariablesForbidDeclaringAGlobalsName) {
    addGlobalVariable("taken", CXTextSpan());
    explicitVariables = true;
    compile("local taken\n", 0);
    EXPECT_EQ(codeNumbers(parse), (std::vector<int>{205, 157}));
    explicitVariables = false;
    compile("local taken\n");
}

}  // namespace
