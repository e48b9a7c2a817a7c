// The save command (writes a stack to its file) and the compact command
// (drops per-card data that belongs to no card).
#pragma once

#include "CXStatement.h"

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

class CXSave : public CXStatement {
public:
    CXSave() = default;
    ~CXSave() override;
    // save ::= "save" chunk [ "as" expr ]    parse errors 333 and 334
    int parse(CXScriptPoint &point) override;
    // Execution errors 477 (secure mode), 478 (no object), 479 (not a
    // stack) and 476 (the path).  Sends "saveStackRequest", which runs
    // scripts; a failed write sets the result.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *stack = nullptr;
    CXExpression *path = nullptr;
};

class CXCompact : public CXStatement {
public:
    CXCompact() = default;
    ~CXCompact() override;
    // compact ::= "compact" chunk    parse error 49
    int parse(CXScriptPoint &point) override;
    // Execution errors 104 (no object) and 105 (not a stack).
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *stack = nullptr;
};
