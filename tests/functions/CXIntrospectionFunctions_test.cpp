// The introspection functions seen from running handlers: parameters and
// variable names, value, me and the target on fields, buttons and cards, the
// front and back script lists, and the argument errors of each.
#include "CXIntrospectionFunctions.h"

#include "CXArgNode.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXField.h"
#include "CXFunction_testsupport.h"
#include "CXKeywords.h"
#include "CXObjectList.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <string>

namespace {

// A field or button whose text property answers a fixed text; its other
// properties are the object base's.
template <class Base>
class TextControl : public Base {
public:
    explicit TextControl(std::string text) : text(std::move(text)) {}
    // Only the text is replaced. Names and ids still come from the real object, so a test can tell
    // whether a function gave a control's text or its name.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override {
        if (code != P_TEXT) return Base::getProperty(cardId, code, context, index, effective);
        context.copyText(text.data(), uint32_t(text.size()));
        return 1;
    }

private:
    std::string text;
};

// Runs handlers of a stack (with a card holding a field and a button) and
// reads what they put into the global "out".
class Introspection : public FunctionTest {
protected:
    // The owners form the chain field or button, card, stack, dispatcher, along which an unhandled
    // message travels; a message sent to the field can thus be handled by the card. The objects
    // get ids but no names, so their ids show up in the expected values.
    void SetUp() override {
        FunctionTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setId(1);
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        defaultStack = stack;
        card.setId(1002);
        card.setOwner(stack);
        field.setId(3);
        field.setOwner(&card);
        button.setId(4);
        button.setOwner(&card);
    }
    // defaultStack is cleared before the dispatcher is deleted, so that it never refers to a stack
    // whose dispatcher is gone. The card, field and button are members of the fixture and outlive
    // this call.
    void TearDown() override {
        defaultStack = nullptr;
        delete dispatcher;
        dispatcher = nullptr;
        deleteGlobalVariables();
        FunctionTest::TearDown();
    }

    // Gives object one handler "probe" with the parameters a and b that
    // puts the expression into out, and sends probe to receiver with the
    // arguments.  The value of out, "error:<codes>" with the execution
    // errors logged before the put's, or "parse:<codes>".
    std::string probe(CXObject &object, CXObject &receiver, const std::string &expression,
                      std::initializer_list<const char *> arguments = {}) {
        exec.clear();
        parse.clear();
        object.setScript("on probe a, b\n  global out\n  put " + expression + " into out\nend probe\n");
        // The array holds three nodes, so a caller may pass at most three arguments.
        CXArgNode nodes[3];
        uint32_t count = 0;
        for (const char *argument : arguments) {
            nodes[count].setText(CXTextSpan(argument));
            // The nodes are chained in the order of the arguments, and the first one then stands
            // for the whole list.
            if (count) nodes[count - 1].setNext(&nodes[count]);
            ++count;
        }
        // Emptying the global first keeps a value of an earlier probe from passing for this one's
        // result.
        findOrCreateGlobalVariable("out")->clear();
        const ExecStatus status = receiver.sendMessage("probe", count ? &nodes[0] : nullptr);
        // The nodes live in a local array, so the links are cut before the array is destroyed.
        for (uint32_t i = 0; i < count; ++i) nodes[i].setNext(nullptr);
        // A script left behind would catch later messages: after a probe on the field, one meant
        // for the card's handler but sent to the field would run the old handler instead.
        object.setScript("");
        if (status == ES_NORMAL) return globalText("out");
        // The codes up to the put command's own (432), or the parse errors
        // when the handler did not compile.
        const std::string codes = codesOf(exec);
        // Inner errors are logged before the put's 432, so the codes "221,346,432" are returned as
        // "error:221,346". With nothing in front of 432, or no execution error at all, the parse
        // log is returned instead.
        if (codes.compare(0, 3, "432") == 0 || codes.empty()) return "parse:" + codesOf(parse);
        return "error:" + codes.substr(0, codes.find(",432"));
    }
    std::string probe(const std::string &expression, std::initializer_list<const char *> arguments = {}) {
        return probe(*stack, *stack, expression, arguments);
    }

    CXStack *stack = nullptr;
    CXCard card;
    TextControl<CXField> field{"field text"};
    TextControl<CXButton> button{"button text"};
};

// The handler declares a and b, whatever number of arguments is sent. variableNames gives four
// lines, the parameters, the locals, the script's locals and the globals, so "a,b", two empty
// lines and "out"; localNames leaves the last one off.
TEST_F(Introspection, TheRunningCallsParametersAndNames) {
    const struct Case {
        const char *expression;
        std::initializer_list<const char *> arguments;
        const char *value;
    } cases[] = {
        {"paramCount()", {"x"}, "1"},
        {"the paramCount", {"x", "y", "z"}, "3"},
        {"param(0)", {"x"}, "probe"},
        {"param(1) & param(2)", {"x"}, "x"},          // a declared slot without argument is empty
        {"param(3)", {"x", "y", "z"}, "z"},           // beyond the declared parameters
        {"param(1.5)", {"x", "y"}, "y"},              // rounded half away from zero
        {"the param of 1", {"x"}, "x"},
        {"params()", {}, "probe"},
        {"the params", {"x", "two words"}, "probe \"x\",\"two words\""},
        {"params()", {"", "z"}, "probe \"\",\"z\""},
        {"variableNames()", {}, "a,b\n\n\nout"},
        {"the localNames", {}, "a,b\n\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(probe(c.expression, c.arguments), c.value) << c.expression;
}

TEST_F(Introspection, VariableNamesListLocalsAndDeclaredGlobals) {
    // This script needs a script local and several statements, so it is set directly instead of
    // through probe. Putting 1 into x creates the handler local that the second line must list.
    // Both results are collected in out, the second appended after a return.
    stack->setScript("local s1\n"
                     "on probe a\n"
                     "  global g1, out\n"
                     "  put 1 into x\n"
                     "  put variableNames() into out\n"
                     "  put return & localNames() after out\n"
                     "end probe\n");
    ASSERT_EQ(stack->sendMessage("probe"), ES_NORMAL) << logText(exec) << logText(parse);
    EXPECT_EQ(globalText("out"), "a\nx\ns1\ng1,out\na\nx\ns1");
}

// Each refusal logs two codes, the cause first. With two slots, 4 and -1 are out of range and give
// 221, then 346; "x" is no number and gives 569, then 347. A missing argument is already refused
// by the parser, so the handler never runs.
TEST_F(Introspection, ParameterErrors) {
    const struct Case {
        const char *expression;
        const char *outcome;
    } cases[] = {
        {"param(4)", "error:221,346"},    // beyond the slots: the handler's, then the number's
        {"param(-1)", "error:221,346"},
        {"param(\"x\")", "error:569,347"},
        {"param()", "parse:247,158,150,1"},
    };
    for (const Case &c : cases) EXPECT_EQ(probe(c.expression, {"x"}), c.outcome) << c.expression;
    probe("param(4)", {"x"});
    EXPECT_NE(logText(exec).find("346,3,3,4"), std::string::npos) << "the number's text: " << logText(exec);
}

// "me" gives the text of a field or button but the name of a card. Bare "target" gives the text of
// a field alone: a button answers with its name. "the target" and "target()" give the name in
// every row. In the third row the field's message is handled by the card, so me and the target
// differ.
TEST_F(Introspection, MeAndTheTargetNameTheObjectsOrGiveATextControlsText) {
    // Unnamed objects: the name property is the abbreviated id.
    const std::string fieldName = "field id " + std::to_string(field.getId());
    const std::string buttonName = "button id " + std::to_string(button.getId());
    const std::string cardName = "card id " + std::to_string(card.getId());
    const struct Case {
        const char *label;
        CXObject *scripted;
        CXObject *receiver;
        std::string value;  // me | the target | target | target()
    } cases[] = {
        {"field's own handler", &field, &field, "field text|" + fieldName + "|field text|" + fieldName},
        {"button's own handler", &button, &button, "button text|" + buttonName + "|" + buttonName + "|" + buttonName},
        {"card handler of the field's message", &card, &field,
         cardName + "|" + fieldName + "|field text|" + fieldName},
        {"card's own handler", &card, &card, cardName + "|" + cardName + "|" + cardName + "|" + cardName},
    };
    for (const Case &c : cases)
        EXPECT_EQ(probe(*c.scripted, *c.receiver, "me & \"|\" & the target & \"|\" & target & \"|\" & target()"),
                  c.value)
            << c.label;
}

TEST_F(Introspection, TheWordsParseOnlyInTheirForms) {
    // "me" is a word of its own: with "the" in front it is refused with 225, and without it the
    // same empty text parses.
    EXPECT_EQ(call(F_ME, "", true).parseCodes, "225");
    EXPECT_TRUE(call(F_ME, "", false).parsed);
    EXPECT_EQ(call(F_TARGET, "(1)").parseCodes, "113");
    // Outside a message there is no target and no running object.
    EXPECT_EQ(value(F_TARGET, ""), "");
    EXPECT_EQ(value(F_ME, ""), "");
}

// In the third row the-form takes "2*3" alone, giving 6, and joins "4" to it for "64"; had it
// taken the joined text "2*34", the result would be 68. In the next rows a, b and param(2) resolve
// to the arguments x and y of the handler that calls value. The last row evaluates a text that
// itself calls value.
TEST_F(Introspection, ValueEvaluatesTextInTheHandlersScope) {
    const struct Case {
        const char *expression;
        const char *value;
    } cases[] = {
        {"value(\"1+2\")", "3"},
        {"value(empty)", ""},
        {"the value of \"2*3\" & \"4\"", "64"},                     // the-form takes one factor
        {"value(\"a & b\")", "xy"},                                 // the handler's parameters
        {"value(\"param(2)\")", "y"},
        {"value(\"value(\" & quote & \"4-1\" & quote & \")\")", "3"},
    };
    for (const Case &c : cases) EXPECT_EQ(probe(c.expression, {"x", "y"}), c.value) << c.expression;
}

TEST_F(Introspection, ValueFailures) {
    const struct Case {
        const char *args;
        bool theForm;
        const char *parseCodes;
    } parseCases[] = {
        {"\"1\"", false, "112"},
        {"(", false, "103,414"},
        {"(\"1\"", false, "113"},
        {"(\"1\" \"2\")", false, "113"},
        {"(\"1\", +)", false, "415"},
        {"(\"1\",)", false, "415"},
        {"", true, "111,414"},
    };
    for (const auto &c : parseCases) {
        const CallResult r = call(F_VALUE, c.args, c.theForm);
        EXPECT_FALSE(r.parsed) << c.args;
        // The end of the log is compared, since the expression parser may log codes of its own
        // before those of the function.
        EXPECT_EQ(r.parseCodes.substr(r.parseCodes.size() - std::string(c.parseCodes).size()), c.parseCodes)
            << c.args << ": " << r.parseCodes;
    }
    EXPECT_TRUE(call(F_VALUE, "(\"1\", me)").parsed);
    EXPECT_TRUE(call(F_VALUE, "(\"1\", me,").parsed) << "a comma may close";

    // The argument itself evaluates well; it is its text "1 +" that is not an expression, which
    // gives 566. An argument that fails to evaluate ends with 565 instead, as the abs call below
    // shows.
    EXPECT_EQ(probe("value(\"1 +\")"), "error:566");
    EXPECT_NE(logText(exec).find("566,3,3,1 +"), std::string::npos) << "the text is reported: " << logText(exec);
    // The expression is evaluated in the object the reference names.
    EXPECT_EQ(probe("value(\"1\", me)"), "1");
    const std::string failing = call(F_VALUE, "(abs(\"x\"))").execCodes;
    // The last four characters are the comma and the last code, so this also demands that the
    // inner errors come before it.
    EXPECT_EQ(failing.substr(failing.size() - 4), ",565") << failing;
}

// A variable without elements gives empty, with or without a value in it, and each key of an array
// is followed by a line break, hence "k1\n". Anything that is not a variable, a literal or a sum,
// is refused with 255.
TEST_F(Introspection, KeysOfVariables) {
    const struct Case {
        const char *expression;
        const char *value;
    } cases[] = {
        {"keys(x)", ""},
        {"the keys of a", ""},
        {"keys(arr)", "k1\n"},
        {"keys(\"lit\")", "error:255"},
        {"keys(1 + 1)", "error:255"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(probe("\"\"\n  put 1 into x\n  put 2 into arr[\"k1\"]\n  put " + std::string(c.expression)),
                  c.value)
            << c.expression;
}

TEST_F(Introspection, GlobalNamesFollowTheChain) {
    // The special variables that SetUp created are globals too and would appear in the list, so
    // everything is deleted first. The newest variable comes first in the result. The special
    // variables are created again at the end.
    deleteGlobalVariables();
    findOrCreateGlobalVariable("first");
    findOrCreateGlobalVariable("second");
    EXPECT_EQ(value(F_GLOBALNAMES, "()"), "second,first");
    deleteGlobalVariables();
    EXPECT_EQ(value(F_GLOBALNAMES, "()"), "");
    createSpecialVariables();
}

TEST_F(Introspection, VocabularyListsComeFromTheirTables) {
    const struct Case {
        int16_t code;
        int table;
        uint32_t type;
    } cases[] = {
        {F_COMMANDNAMES, KT_COMMAND, KW_COMMAND},
        {F_FUNCTIONNAMES, KT_FACTOR, KW_FUNCTION},
        {F_PROPERTYNAMES, KT_FACTOR, KW_PROPERTY},
    };
    for (const Case &c : cases) {
        std::string expected;
        for (uint16_t i = 0; i < keywordCounts[c.table]; ++i) {
            const CXKeywordEntry &entry = keywordTables[c.table][i];
            // One table can serve two functions: functions and properties both stand in the factor
            // table and are told apart by the entry's type.
            if (entry.type != c.type) continue;
            if (!expected.empty()) expected += '\n';
            expected += entry.name;
        }
        // If the type matched no entry, an empty list would equal an empty result and the
        // comparison below would prove nothing.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(value(c.code, "()"), expected) << c.code;
    }
}

TEST_F(Introspection, FrontAndBackScriptsLeaveOutRemovedEntries) {
    SavedGlobal<CXObjectList *> savedFront(frontScripts, nullptr);
    SavedGlobal<CXObjectList *> savedBack(backScripts, nullptr);
    EXPECT_EQ(value(F_FRONTSCRIPTS, "()"), "");
    CXObjectList first(&field), removed(&button), last(&card);
    // The entry stays in the chain but is marked, as the list must skip it by its flag; field and
    // card remain, in the order they were appended.
    removed.removed = true;
    listAppend(frontScripts, &first);
    listAppend(frontScripts, &removed);
    listAppend(frontScripts, &last);
    EXPECT_EQ(value(F_FRONTSCRIPTS, "()"), field.getLongId() + "\n" + card.getLongId());
    EXPECT_EQ(value(F_BACKSCRIPTS, "()"), "");
    // The entries are local objects, so they are taken out of the global list before they are
    // destroyed.
    listRemove(frontScripts, &first);
    listRemove(frontScripts, &removed);
    listRemove(frontScripts, &last);
}

TEST_F(Introspection, PendingMessagesOfScriptsOnly) {
    EXPECT_EQ(value(F_PENDINGMESSAGES, "()"), "") << "no display";
    CXUIDC display;
    SavedGlobal<CXUIDC *> savedScreen(screen, &display);
    // Both kinds of entry belong to the same field, so what keeps this one off the list is its
    // kind, not its owner.
    display.addTimer(&field, "idle", 1000);
    EXPECT_EQ(value(F_PENDINGMESSAGES, "()"), "") << "internal timers are not listed";
    // The time 12.5 comes back unchanged as the second item, between the id returned here and the
    // message name; the field's long id closes the line.
    const uint32_t id = display.addMessage(&field, CXTextSpan("hello"), 12.5, nullptr);
    EXPECT_EQ(value(F_PENDINGMESSAGES, "()"), std::to_string(id) + ",12.5,hello," + field.getLongId());
    display.cancelMessages(&field);
}

TEST_F(Introspection, FontArgumentErrors) {
    const struct Case {
        int16_t code;
        const char *args;
        const char *parseCodes;
        const char *execCodes;
    } cases[] = {
        {F_FONTSIZES, "()", "122", ""},
        {F_FONTSTYLES, "(\"x\")", "123", ""},
        {F_FONTSTYLES, "(\"x\", \"big\")", "", "569,195"},
        {F_FONTSTYLES, "(\"x\", 12)", "", ""},
        {F_FONTSIZES, "(\"x\")", "", ""},
        {F_FONTNAMES, "(1)", "126", ""},
        {F_COLORNAMES, "()", "", ""},
    };
    for (const Case &c : cases) {
        const CallResult r = call(c.code, c.args);
        const std::string parseCodes(c.parseCodes);
        // Taking the smaller length keeps substr within the string when the log is shorter than
        // expected. For rows that expect no code the compared part is empty, so it is the check of
        // parsed below that counts there.
        EXPECT_EQ(r.parseCodes.substr(r.parseCodes.size() - std::min(parseCodes.size(), r.parseCodes.size())),
                  parseCodes)
            << c.args << ": " << r.parseCodes;
        EXPECT_EQ(r.parsed, parseCodes.empty()) << c.args;
        EXPECT_EQ(r.execCodes, c.execCodes) << c.args;
    }
    // The two arguments have codes of their own: a family that can't be evaluated ends with 194,
    // while the size "big" in the table ends with 195.
    const std::string failingFamily = call(F_FONTSTYLES, "(abs(\"x\"), 12)").execCodes;
    EXPECT_EQ(failingFamily.substr(failingFamily.size() - 4), ",194") << failingFamily;
}

}  // namespace
