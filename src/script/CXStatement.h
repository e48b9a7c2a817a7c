// Minimal stand-in for the statement base until handler execution lands
// with the real class (which replaces this header): the fields and
// operations the command classes use.
#pragma once

#include "CXTypes.h"

#include <cstdint>

class CXEvalContext;
class CXScriptPoint;
class CXVarref;

class CXStatement {
public:
    CXStatement() = default;
    CXStatement(const CXStatement &) = delete;
    CXStatement &operator=(const CXStatement &) = delete;
    virtual ~CXStatement();
    // Records the position and succeeds.
    virtual int parse(CXScriptPoint &point);
    // Fails: a plain statement cannot run.
    virtual ExecStatus exec(CXEvalContext &context);

    // Line from the point; the column where the token before the last one
    // read began.
    void recordPosition(const CXScriptPoint &point);
    // The variable "it" of the point's handler, declared when missing.
    static int getIt(CXScriptPoint &point, CXVarref *&it);

    uint16_t getLine() const { return line; }
    uint16_t getColumn() const { return column; }
    CXStatement *getNext() const { return next; }
    void setNext(CXStatement *statement) { next = statement; }

protected:
    uint16_t line = 0;
    uint16_t column = 0;
    CXStatement *next = nullptr;
};
