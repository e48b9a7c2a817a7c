// Compilation of an object's script into handlers, the handler lookup and
// the script-level variable scope.
#include "CXScriptCode.h"

#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXFactories.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cstring>
#include <memory>

CXHandlerHint handlerHint;

namespace {
// Raised before use, so the first script gets 1 and 0 is not handed out at the start. A new script
// gets a different serial even when it lies at the address of a deleted one.
uint64_t lastScriptSerial = 0;
}  // namespace

CXScriptCode::CXScriptCode() : serial(++lastScriptSerial) {}

CXScriptCode::~CXScriptCode() {
    // Each chain head is passed by reference and ends up null. Of the variables only the script
    // locals are deleted here; the cells in globals came from findOrCreateGlobalVariable and are
    // left alone.
    for (CXScriptHandler *&chain : chains) deleteHandlerChain(chain);
    while (scriptLocals) {
        CXVarCell *following = scriptLocals->next;
        delete scriptLocals;
        scriptLocals = following;
    }
}

void deleteHandlerChain(CXScriptHandler *&chain) {
    while (chain) {
        // The link lies inside the handler, so it must be read before the delete.
        CXScriptHandler *following = chain->next;
        delete chain;
        chain = following;
    }
}

void CXScriptCode::appendHandler(CXScriptHandler *&chain, CXScriptHandler *handler) {
    // link points at the pointer to fill, so an empty chain needs no special case. Handlers stay
    // in script order, and of two with the same name and kind searchHandler finds the earlier.
    CXScriptHandler **link = &chain;
    while (*link) link = &(*link)->next;
    *link = handler;
}

// script ::= { handler | declaration LF | other-line }
int CXScriptCode::parse(CXObject *o, const char *text) {
    // Nothing is cleared on failure: handlers and declarations read before the error stay in the
    // script, although the parse fails as a whole.
    object = o;
    CXScriptPoint point(o, this, text);
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOF) return 1;
        if (read == PS_ERROR) return parseFailed(148, point);
        if (read == PS_EOL) {
            if (point.skipLine() != PS_NORMAL) return parseFailed(149, point);
            continue;
        }
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_HANDLER, entry) != PS_NORMAL) {
            // Text between handlers is ignored line by line.
            if (point.skipLine() == PS_EOF) return 1;
            continue;
        }
        if (entry->type == KW_HANDLER) {
            const uint16_t kind = entry->code;
            // The unique_ptr frees the handler when its parse fails; after a good parse release()
            // passes ownership to the chain, which the destructor deletes.
            std::unique_ptr<CXScriptHandler> handler(new CXScriptHandler);
            if (!handler->parse(point, kind == HK_GETPROP || kind == HK_SETPROP)) return parseFailed(150, point);
            appendHandler(chains[kind - 1], handler.release());
            continue;
        }
        // Any keyword of this table that doesn't start a handler is taken as a declaration, its
        // code being used as the statement code.
        if (!parseDeclaration(point, entry->code)) return parseFailed(157, point);
    }
}

// declaration ::= global | local | constant
// A declaration outside any handler records itself in this script.
int CXScriptCode::parseDeclaration(CXScriptPoint &point, uint16_t commandCode) {
    // One point serves the whole script, so a handler left in it from earlier would otherwise
    // receive the declaration.
    point.setHandler(nullptr);
    // The statement is needed only for what its parse records; it is deleted on return, so nothing
    // may keep a pointer to it.
    const std::unique_ptr<CXStatement> declaration(newStatement(int16_t(commandCode)));
    return declaration->parse(point);
}

int CXScriptCode::searchHandler(uint16_t kind, CXTextSpan name, CXScriptHandler *&handler) const {
    handler = nullptr;
    // Keeps kind - 1 inside chains.
    if (kind < HK_MESSAGE || kind > HK_SETPROP) return ES_NOT_FOUND;
    for (CXScriptHandler *h = chains[kind - 1]; h; h = h->next) {
        if (namesEqual(h->getName(), name)) {
            handler = h;
            // Only hits are cached. The slot depends on the name alone, so the kind is stored too,
            // and a later hit on the same slot replaces this entry.
            LookupCache &cached = lookups[lookupSlot(name)];
            cached.handler = h;
            // Takes the name from the handler, not from the caller, whose text may be gone sooner.
            cached.name = h->getName();
            cached.kind = kind;
            return ES_NORMAL;
        }
    }
    return ES_NOT_FOUND;
}

CXScriptHandler *CXScriptCode::getHandlers(uint16_t kind) const {
    return kind >= HK_MESSAGE && kind <= HK_SETPROP ? chains[kind - 1] : nullptr;
}

// The first match wins: script locals, then globals, then "msg" and "each", so a script local
// named msg hides the message box variable. Each hit makes a new CXVarref, which the caller must
// delete.
int CXScriptCode::findVariable(CXTextSpan name, CXVarref *&reference) {
    reference = nullptr;
    for (CXVarCell *cell = scriptLocals; cell; cell = cell->next) {
        if (namesEqual(cell->getName(), name)) {
            reference = new CXVarref(cell);
            return PS_NORMAL;
        }
    }
    for (CXVarCell *cell : globals) {
        if (namesEqual(cell->getName(), name)) {
            reference = new CXVarref(cell);
            return PS_NORMAL;
        }
    }
    if (messageBoxVariable && namesEqual(name, CXTextSpan("msg"))) {
        reference = new CXVarref(messageBoxVariable);
        return PS_NORMAL;
    }
    if (eachVariable && namesEqual(name, CXTextSpan("each"))) {
        reference = new CXVarref(eachVariable);
        return PS_NORMAL;
    }
    // While debugdo runs, the handler that issued it lends its variables;
    // its own script level ends that search.
    if (doContext && doContext->handler && doContext->handler->getScript() != this)
        return doContext->handler->findVariable(name, reference);
    return PS_NO_MATCH;
}

// Doesn't look for an existing local of that name: a second one is appended, and findVariable
// keeps returning the first. At the limit it returns 0 with reference null.
int CXScriptCode::addLocal(CXTextSpan name, CXTextSpan initial, CXVarref *&reference) {
    reference = nullptr;
    if (scriptLocalCount >= CX_MAX_SLOTS) return 0;
    CXVarCell *cell = new CXVarCell(name, false);
    cell->setBorrowedText(initial);
    if (lastScriptLocal)
        lastScriptLocal->next = cell;
    else
        scriptLocals = cell;
    // Keeping the tail makes appending cheap and preserves declaration order, which listLocalNames
    // follows.
    lastScriptLocal = cell;
    ++scriptLocalCount;
    reference = new CXVarref(cell);
    return 1;
}

int CXScriptCode::addGlobal(CXTextSpan name) {
    if (globals.size() >= CX_MAX_SLOTS) return 0;
    // The script stores only a pointer to the cell, so scripts declaring the same global share its
    // value.
    globals.push_back(findOrCreateGlobalVariable(name));
    return 1;
}

int CXScriptCode::findConstant(CXTextSpan name, CXExpression *&expression) const {
    expression = nullptr;
    for (const CXNamedValue &constant : constants) {
        if (namesEqual(constant.name, name)) {
            // Each call makes a new literal for the caller to own; hasConstant answers the same
            // question without creating one.
            expression = new CXLiteral(constant.value);
            return PS_NORMAL;
        }
    }
    return PS_NO_MATCH;
}

bool CXScriptCode::hasConstant(CXTextSpan name) const {
    for (const CXNamedValue &constant : constants)
        if (namesEqual(constant.name, name)) return true;
    return false;
}

int CXScriptCode::addConstant(CXTextSpan name, CXTextSpan value) {
    if (constants.size() >= CX_MAX_SLOTS) return 0;
    constants.push_back({name, value});
    return 1;
}

// For locals a, b and c, concat gets true with a and false with b and c, giving "a,b,c". Without
// locals the context is left as it was.
void CXScriptCode::listLocalNames(CXEvalContext &context) const {
    bool first = true;
    for (const CXVarCell *cell = scriptLocals; cell; cell = cell->next) {
        context.concat(cell->getName(), CD_COMMA, first);
        first = false;
    }
}
