// Minimal stand-in for the statement base and the command factory until
// statements land: there are no command classes yet, so every code gives
// the plain statement.  Delete this file then; newStatement moves to
// CXFactories.cpp as a switch over the command codes whose default is
// `new CXStatement`.
#include "CXFactories.h"

// The minimal form of the statement base: a node that is owned and deleted
// like the real one.  Nothing can execute it yet.
class CXStatement {
public:
    virtual ~CXStatement() = default;
};

CXStatement *newStatement(int16_t) { return new CXStatement; }
