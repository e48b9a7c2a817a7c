// Minimal stand-in for chunk expressions until they land: a chunk is a plain
// variable name (found, or declared as a local with an empty value); it
// evaluates to the variable's value.  No clauses, objects or text ranges.
// Delete this file then.
#include "CXChunk.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarref.h"

CXChunkClause::~CXChunkClause() {
    delete start;
    delete end;
}

CXChunk::CXChunk(bool destination) : sourceKind(destination ? CS_DESTINATION : CS_PARSED) {}

CXChunk::~CXChunk() {
    delete source;
    delete variable;
}

int CXChunk::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
        !CXStatement::findOrDeclareLocal(point, point.getToken(), variable)) {
        if (parseErrors) parseErrors->addAtPoint(106, point);
        return 0;
    }
    return 1;
}

int CXChunk::eval(CXEvalContext &context) { return variable ? variable->eval(context) : 0; }

CXVarCell *CXChunk::getVar() { return variable ? variable->getVar() : nullptr; }
