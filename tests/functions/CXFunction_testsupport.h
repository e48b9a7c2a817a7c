// Shared fixture of the function tests: on top of the fresh error logs, parses a
// call text as if the function word had just been read, and evaluates the
// node into a context.  Arguments are numbers and quoted literals (negative
// numbers quoted), which every expression parser reads without a handler.
#pragma once

#include "CXFunctionFactory.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// An operand that puts a fixed value: a text (its own copy, zero bytes
// allowed), a number alone, or nothing at all (it fails).
class FixedValue : public CXExpression {
public:
    static FixedValue *text(std::string t) {
        FixedValue *v = new FixedValue;
        v->bytes = std::move(t);
        return v;
    }
    static FixedValue *number(double n) {
        FixedValue *v = new FixedValue;
        v->isNumber = true;
        v->value = n;
        return v;
    }
    static FixedValue *failing() {
        FixedValue *v = new FixedValue;
        v->fails = true;
        return v;
    }
    int eval(CXEvalContext &context) override {
        if (fails) return 0;
        if (isNumber)
            context.setNumber(value);
        else
            context.setText(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
        return 1;
    }

private:
    std::string bytes;
    double value = 0.0;
    bool isNumber = false;
    bool fails = false;
};

// What one call did.
struct CallResult {
    bool parsed = false;
    bool evaluated = false;
    ValueKind kind = VK_NONE;  // as the function left it
    std::string text;          // the value as text (a number formatted)
    double number = 0.0;
    std::string parseCodes;
    std::string execCodes;
};

class FunctionTest : public ScriptTest {
protected:

    // Parses args (the text after the function word: "(...)", or "of ..."
    // with theForm) and, when that succeeds, evaluates the node into a fresh
    // context that settings may adjust first.
    CallResult call(int16_t code, const std::string &args, bool theForm = false,
                    const std::function<void(CXEvalContext &)> &settings = nullptr) {
        exec.clear();
        parse.clear();
        CallResult r;
        std::unique_ptr<CXExpression> node(newBuiltinFunction(code));
        if (!node) {
            ADD_FAILURE() << "no class for function code " << code;
            return r;
        }
        CXScriptPoint point(nullptr, nullptr, args.c_str());
        r.parsed = node->parse(point, theForm) == 1;
        r.parseCodes = codesOf(parse);
        if (r.parsed) evaluate(*node, r, settings);
        r.execCodes = codesOf(exec);
        return r;
    }

    // Evaluates a node built by the test itself.
    CallResult evaluate(CXExpression &node,
                        const std::function<void(CXEvalContext &)> &settings = nullptr) {
        exec.clear();
        CallResult r;
        r.parsed = true;
        evaluate(node, r, settings);
        r.execCodes = codesOf(exec);
        return r;
    }

    // The value of a call that must parse and evaluate without errors.
    std::string value(int16_t code, const std::string &args) {
        const CallResult r = call(code, args);
        EXPECT_TRUE(r.parsed && r.evaluated) << args << " parse " << r.parseCodes << " exec "
                                             << r.execCodes;
        return r.text;
    }

private:
    static void evaluate(CXExpression &node, CallResult &r,
                         const std::function<void(CXEvalContext &)> &settings) {
        CXEvalContext context;
        if (settings) settings(context);
        r.evaluated = node.eval(context) == 1;
        r.kind = context.kind;
        r.number = context.number;
        context.ensureText();
        if (context.kind != VK_ARRAY) r.text.assign(context.text.text, context.text.length);
    }
};

// A one-operand function with its operand put in by the test.
template <class F>
struct WithOperand : F {
    explicit WithOperand(CXExpression *e) { this->operand = e; }
};
