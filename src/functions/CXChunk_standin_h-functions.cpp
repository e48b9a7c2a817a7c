// Minimal stand-in for the chunk expression until its own implementation
// lands: parse reads one object word of the factor table and one factor
// after it ("field 2", "button \"OK\"") into the object clause and fails on
// anything else; evaluation fails.  It exists only so that the functions'
// object-parameter parser can be built and tested.  Delete this file then.
#include "CXChunk.h"

#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

CXChunkClause::~CXChunkClause() {
    delete start;
    delete end;
}

CXChunk::CXChunk(bool destination) : sourceKind(destination ? CS_DESTINATION : CS_PARSED) {}

CXChunk::~CXChunk() {
    delete object;
    delete source;
    delete variable;
}

int CXChunk::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER) return 0;
    const CXKeywordEntry *entry;
    if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_CHUNK ||
        entry->code < CT_STACK || entry->code > CT_FIELD)
        return 0;
    CXExpression *factor = nullptr;
    if (!point.parseExpression(true, false, factor)) {
        delete factor;
        return 0;
    }
    object = new CXChunkClause;
    object->mode = CM_EXPRESSION;
    object->type = entry->code;
    object->start = factor;
    return 1;
}

int CXChunk::eval(CXEvalContext &) { return 0; }

CXVarCell *CXChunk::getVar() { return nullptr; }

int CXChunk::getObject(CXEvalContext &, CXObject *&found, uint32_t &cardId, bool) {
    found = nullptr;
    cardId = 0;
    return 0;
}
