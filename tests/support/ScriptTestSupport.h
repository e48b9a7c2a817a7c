// Shared set-up of the script-engine unit tests: a fixture that installs
// fresh parse and execution error logs (and puts back the ones it found),
// a saver that restores one global when it leaves scope, and helpers that
// read a log or a global variable and evaluate an expression text.
#pragma once

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

// The codes of a log, one per line (the text before each line's first
// comma), joined by commas.
inline std::string codesOf(const CXErrorLog &log) {
    const std::string text(log.getText().view());
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const size_t comma = text.find(',', start);
        if (!out.empty()) out += ',';
        out.append(text, start, std::min(comma, end) - start);
        start = end + 1;
    }
    return out;
}

// The whole text of a log.
inline std::string logText(const CXErrorLog &log) { return std::string(log.getText().view()); }

// The value of the global variable name as text, or absent when there is
// no such variable.
inline std::string globalText(const char *name, const char *absent = "") {
    CXVarCell *cell = findGlobalVariable(CXTextSpan(name));
    if (!cell) return absent;
    CXEvalContext value;
    cell->eval(value, false);
    value.ensureText();
    return std::string(value.text.view());
}

// Parses text as one expression (itemMode as the parser takes it) and
// evaluates it; the value as text, or "parse:<codes>" / "exec:<codes>" when
// a step fails.  Clears both logs first.
inline std::string evaluateExpression(const std::string &text, CXErrorLog &parse,
                                      CXErrorLog &exec, bool itemMode = false) {
    parse.clear();
    exec.clear();
    CXScriptPoint point(nullptr, nullptr, text.c_str());
    CXExpression *root = nullptr;
    if (!point.parseExpression(false, itemMode, root)) {
        delete root;
        return "parse:" + codesOf(parse);
    }
    std::unique_ptr<CXExpression> tree(root);
    CXEvalContext context;
    if (!tree->eval(context)) return "exec:" + codesOf(exec);
    context.ensureText();
    return std::string(context.text.view());
}

// Restores a global to the value it had when the saver was made.
template <class T>
class SavedGlobal {
public:
    explicit SavedGlobal(T &global) : global(global), saved(global) {}
    SavedGlobal(T &global, T value) : global(global), saved(global) { global = std::move(value); }
    ~SavedGlobal() { global = std::move(saved); }
    SavedGlobal(const SavedGlobal &) = delete;
    SavedGlobal &operator=(const SavedGlobal &) = delete;

private:
    T &global;
    T saved;
};

// Installs fresh error logs for each test.  A fixture that adds its own
// set-up calls ScriptTest::SetUp() first and ScriptTest::TearDown() last.
class ScriptTest : public testing::Test {
protected:
    void SetUp() override {
        savedExec = execErrors;
        savedParse = parseErrors;
        execErrors = &exec;
        parseErrors = &parse;
    }
    void TearDown() override {
        execErrors = savedExec;
        parseErrors = savedParse;
    }

    CXErrorLog exec, parse;

private:
    CXErrorLog *savedExec = nullptr, *savedParse = nullptr;
};
