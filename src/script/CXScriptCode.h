// A compiled object script: its handlers grouped by kind, and the script-level
// declarations (locals, globals, constants) that form the outermost variable
// scope of those handlers.  Names and values borrow the script text, which
// must stay unchanged while the compiled script exists.
#pragma once

#include "CXScriptHandler.h"
#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXExpression;
class CXEvalContext;
class CXObject;
class CXScriptPoint;
class CXVarCell;
class CXVarref;

class CXScriptCode {
public:
    CXScriptCode();
    // Deletes the handlers and the script-local cells.
    ~CXScriptCode();
    CXScriptCode(const CXScriptCode &) = delete;
    CXScriptCode &operator=(const CXScriptCode &) = delete;

    // script ::= { handler | declaration LF | other-line }
    // Compiles the NUL-terminated text for object.  1, or 0 after logging
    // parse errors (148-150, 157 behind the failing part's own); the record
    // may then hold handlers parsed before the failure.
    int parse(CXObject *object, const char *text);

    // The first handler of that kind named name (case-insensitive): 1 with it,
    // or ES_NOT_FOUND.
    int findHandler(uint16_t kind, CXTextSpan name, CXScriptHandler *&handler) const {
        // A repeated lookup of the same spelling is answered from the cache.
        const LookupCache &cached = lookups[lookupSlot(name)];
        if (cached.handler && cached.kind == kind && sameBytes(cached.name, name)) {
            handler = cached.handler;
            return ES_NORMAL;
        }
        return searchHandler(kind, name, handler);
    }
    bool hasMessageHandlers() const { return chains[0] != nullptr; }
    // A number no other compiled script of this run has had, so that a
    // record of this one is not taken for a later one at the same address.
    uint64_t getSerial() const { return serial; }
    CXObject *getObject() const { return object; }
    // The first handler of a kind (1 to 4), or null.
    CXScriptHandler *getHandlers(uint16_t kind) const;

    // Script level of the variable lookup: script locals, script globals,
    // msg, each, then the handler of a running debugdo of another script.
    // 1 with a new reference, or 4.
    int findVariable(CXTextSpan name, CXVarref *&reference);
    // Appends a script local borrowing name and initial text; 1 with a new
    // reference, or 0 when the script has the most locals.
    int addLocal(CXTextSpan name, CXTextSpan initial, CXVarref *&reference);
    // Lists the global of that name (found or created) among the script
    // globals; 0 when the list is full.
    int addGlobal(CXTextSpan name);
    // 1 with a new CXLiteral of the constant's value, or 4.
    int findConstant(CXTextSpan name, CXExpression *&expression) const;
    bool hasConstant(CXTextSpan name) const;
    // 1, or 0 when the script has the most constants.
    int addConstant(CXTextSpan name, CXTextSpan value);
    // Appends the script-local names to the context's text, comma-separated.
    void listLocalNames(CXEvalContext &context) const;
    const std::vector<CXVarCell *> &getGlobals() const { return globals; }

    // Appends a handler at the end of a chain.
    static void appendHandler(CXScriptHandler *&chain, CXScriptHandler *handler);

private:
    int parseDeclaration(CXScriptPoint &point, uint16_t commandCode);

    // Recent lookups, so that a call site does not scan the chain on every
    // call.  An entry is used only when the name matches its handler's name
    // byte for byte, so any text may be looked up through it.
    struct LookupCache {
        CXScriptHandler *handler = nullptr;
        CXTextSpan name;  // the handler's own name
        uint16_t kind = 0;
    };
    static constexpr uint32_t lookupCacheSize = 8;
    static uint32_t lookupSlot(CXTextSpan name) {
        return (name.length + (name.length ? uint8_t(name.text[0]) : 0u)) & (lookupCacheSize - 1);
    }
    static bool sameBytes(CXTextSpan a, CXTextSpan b) {
        if (a.length != b.length) return false;
        for (uint32_t i = 0; i < a.length; ++i)
            if (a.text[i] != b.text[i]) return false;
        return true;
    }
    // findHandler past the cache: the chain is searched and the cache filled.
    int searchHandler(uint16_t kind, CXTextSpan name, CXScriptHandler *&handler) const;

    const uint64_t serial;
    // One chain per kind, indexed by kind - 1.
    CXScriptHandler *chains[4] = {nullptr, nullptr, nullptr, nullptr};
    mutable LookupCache lookups[lookupCacheSize];
    CXObject *object = nullptr;
    CXVarCell *scriptLocals = nullptr; // owned chain, in declaration order
    CXVarCell *lastScriptLocal = nullptr;
    uint32_t scriptLocalCount = 0;
    std::vector<CXVarCell *> globals;  // cells live in the global chain
    std::vector<CXNamedValue> constants;
};

// The handler a function call found in its object's own script before it
// sent the function message, so that the object's runHandler need not look
// the name up again.  The call sets it only when nothing can run between
// setting and sending (no front scripts) and clears it afterwards; it
// applies to a function message whose name is that very text of the call.
struct CXHandlerHint {
    const CXScriptCode *code = nullptr;
    const char *name = nullptr;
    CXScriptHandler *handler = nullptr;
};
extern CXHandlerHint handlerHint;

// Deletes each handler of the chain and empties the head.
void deleteHandlerChain(CXScriptHandler *&chain);
