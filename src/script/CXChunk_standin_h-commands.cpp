// Minimal stand-in for chunk expressions until they land: a chunk is a
// destination variable (a name with an optional [key]) and nothing else.
// Text clauses, objects and URLs fail to parse.  Deleted then.
#include "CXChunk.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

#include <string>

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
    CXScriptHandler *handler = point.getHandler();
    if (sourceKind != CS_DESTINATION || point.nextToken(tokenClass) != PS_NORMAL ||
        tokenClass != TC_IDENTIFIER || !handler) {
        if (parseErrors) parseErrors->addAtPoint(37, point);
        return 0;
    }
    if (handler->findVariable(point.getToken(), variable) != 1 &&
        handler->newVariable(point.getToken(), CXTextSpan(), variable) != 1) {
        if (parseErrors) parseErrors->addAtPoint(40, point);
        return 0;
    }
    sourceKind = CS_VARIABLE;
    return variable->parseKey(point);
}

int CXChunk::eval(CXEvalContext &context) {
    if (variable && variable->eval(context)) return 1;
    if (execErrors) execErrors->add(75, CXExpression::line, column);
    return 0;
}

CXVarCell *CXChunk::getVar() { return variable ? variable->getVar() : nullptr; }

int CXChunk::set(CXEvalContext &context, int preposition) {
    if (!variable) return 0;
    if (preposition != 4) return variable->set(context, preposition == 1);
    context.ensureText();
    std::string joined(context.text.view());
    CXEvalContext old(context);
    if (!variable->eval(old)) return 0;
    old.ensureText();
    joined.append(old.text.view());
    context.copyText(joined.data(), uint32_t(joined.size()));
    return variable->set(context, false);
}

int CXChunk::count(int, int, CXEvalContext &) { return 0; }
