// The regular-expression functions: matchText and matchChunk test a text
// against a pattern and put each group's text or position into variables,
// replaceText replaces every match.  They share one cache of compiled
// patterns, and match case-insensitively unless caseSensitive is set.
#pragma once

#include "CXFunction.h"

class CXArgNode;

// matchText and matchChunk (text, pattern, variable...): "true" or "false".
class CXMatch : public CXFunction {
public:
    ~CXMatch() override;
    // match ::= "(" text "," pattern { "," variable } ")"
    // Quoted literals keep their backslashes for the pattern.  Parse error
    // 221 at the function's position with fewer than two arguments.
    int parse(CXScriptPoint &point, bool theForm) override;
    // Execution errors 278 (the pattern does not evaluate, compile or
    // match, with the engine's message), 279 (the text), 276 (an argument
    // that should receive a group is no variable; the ones before it are
    // set).  May run scripts, both while evaluating and while setting the
    // variables.
    int eval(CXEvalContext &context) override;

protected:
    explicit CXMatch(bool positions) : positions(positions) {}

    CXArgNode *arguments = nullptr;
    // matchChunk: each group fills a pair of variables with its first and
    // last character position instead of one with its text.
    const bool positions;
};

class CXMatchText : public CXMatch {
public:
    CXMatchText() : CXMatch(false) {}
};

class CXMatchChunk : public CXMatch {
public:
    CXMatchChunk() : CXMatch(true) {}
};

// replaceText(text, pattern, replacement): the text with every match of the
// pattern replaced by the replacement as it stands.
class CXReplaceText : public CXFunction {
public:
    ~CXReplaceText() override;
    // replace ::= "(" text "," pattern "," replacement ")"     parse error 322
    int parse(CXScriptPoint &point, bool theForm) override;
    // Execution errors 465 (the pattern does not evaluate, compile or
    // match, with the engine's message), 466 (the text or the replacement
    // does not evaluate, or the result would be too long).  May run scripts.
    int eval(CXEvalContext &context) override;

protected:
    CXExpression *text = nullptr;
    CXExpression *pattern = nullptr;
    CXExpression *replacement = nullptr;
};
