// Handlers: parsing the header and the statements, running one call with its
// own parameter and local cells, and resolving names to variables.
#include "CXScriptHandler.h"
#include "CXScriptHandler_run.h"

#include "CXArgNode.h"
#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXMemory.h"
#include "CXScriptCode.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cstring>
#include <memory>

// Turns the text of one handler into header data and a statement chain, then supplies the cells
// and name lookups its calls need. Parsing runs once, in the order name, parameters, body; the
// body's declarations arrive through newVariable, addGlobal and addConstant. A call takes the
// frame of its depth, binds arguments to parameter slots and fills local slots, and the release
// functions undo this afterwards. Locals and parameters are referred to by handler and slot
// number, so names, slots and the current frame must stay in step. Lookups that fail here continue
// in the script.
bool namesEqual(CXTextSpan a, CXTextSpan b) {
    if (a.length != b.length) return false;
    // The map is fetched once, on the first call, and kept for all later comparisons.
    static const uint8_t *const lower = scriptLowerMap();
    for (uint32_t i = 0; i < a.length; ++i) {
        const uint8_t x = uint8_t(a.text[i]), y = uint8_t(b.text[i]);
        // Equal bytes pass without the map, so only differing bytes cost two lookups: "Foo"
        // against "foo" consults it for the first letter alone.
        if (x != y && lower[x] != lower[y]) return false;
    }
    return true;
}

namespace {

// Name of the cells that hold by-value parameters.
const CXTextSpan parameterCellName(" param", 6);


// A parameter name without its leading at sign.
CXTextSpan bareParameterName(CXTextSpan name) {
    // "@list" becomes a span over "list" in the same text, and a lone "@" gives an empty name,
    // which addParameterName refuses.
    if (name.length && name.text[0] == '@') return CXTextSpan(name.text + 1, name.length - 1);
    return name;
}

}  // namespace

// Only the pools are owned here. The params vector may point at callers' cells, and the locals
// vector repeats pool cells or holds extra ones that releaseLocals deletes.
CXScriptHandler::Frame::~Frame() {
    for (CXVarCell *cell : localPool) delete cell;
    for (CXVarCell *cell : paramPool) delete cell;
}

CXScriptHandler::CXScriptHandler() = default;

CXScriptHandler::~CXScriptHandler() {
    CXStatement::deleteStatements(statements);
    // Only locals declared after compilation or during a call have an owned copy; the others
    // borrow the script text and leave this null.
    for (LocalName &local : locals) memFree(local.owned);
    for (Frame *frame : frames) delete frame;
}

// ---------------------------------------------------------------------------
// Parsing

// handler ::= name params LF statements
int CXScriptHandler::parse(CXScriptPoint &point, bool property) {
    // The line is taken before any token is read, so it is the line of the handler's header.
    firstLine = point.getLine();
    script = point.getScript();
    propertyHandler = property;
    if (!parseName(point) || !parseParameters(point)) return 0;
    if (point.skipLine() != PS_NORMAL) return parseFailed(156, point);
    // Set before the body is parsed, so that names and declarations in the statements resolve
    // against this handler; its parameters are already known by then.
    point.setHandler(this);
    const int parsed = parseStatements(point);
    // Every local declared by the body lasts as long as the handler. Calls can therefore serve
    // these slots from pooled cells.
    lastingLocals = uint32_t(locals.size());
    for (CXTextSpan parameter : parameterNames)
        if (parameter.text[0] == '@') referenceParameters = true;
    declaredParameters = uint32_t(parameterNames.size());
    // Selects the simpler binding in which each slot keeps its own cell. Reference parameters need
    // the caller's cells, and property handlers may have to skip the key argument, so both are
    // excluded.
    valueParameters = !referenceParameters && !propertyHandler;
    // Set only after the body has been parsed: until then newVariable lets locals borrow the
    // script text, from here on it copies them.
    compiled = true;
    return parsed;
}

// name ::= identifier     not a command word
int CXScriptHandler::parseName(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    // A missing name gets its own error, 160; a token that cannot serve as a name gets 154 below.
    if (read == PS_EOL || read == PS_EOF) return parseFailed(160, point);
    const CXKeywordEntry *entry = nullptr;
    // Only entries of type KW_COMMAND are refused. A word that the table lists under another type
    // is still accepted as a handler name.
    if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
        (point.lookupKeyword(KT_COMMAND, entry) == PS_NORMAL && entry->type == KW_COMMAND)) {
        return parseFailed(154, point);
    }
    name = point.getToken();
    return 1;
}

bool CXScriptHandler::addParameterName(CXTextSpan parameter) {
    // Refusing empty bare names guarantees that every stored name has a first character, which the
    // tests for "@" read without checking the length.
    if (parameterNames.size() >= CX_MAX_SLOTS || bareParameterName(parameter).length == 0) return false;
    parameterNames.push_back(parameter);
    return true;
}

// params ::= [ "[" key "]" ] { [","] identifier }     up to the line end
int CXScriptHandler::parseParameters(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (propertyHandler) {
        const int read = point.nextToken(tokenClass);
        if (read == PS_NORMAL && tokenClass == TC_LBRACKET) {
            // The bracketed key is stored like any parameter and, being read first, takes slot 0.
            // In "[k] v" the key is slot 0 and v is slot 1.
            if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
                !addParameterName(point.getToken()) || point.nextToken(tokenClass) != PS_NORMAL ||
                tokenClass != TC_RBRACKET) {
                return parseFailed(155, point);
            }
            keyParameter = true;
        } else if (read == PS_NORMAL) {
            // The token already belongs to the plain parameter list, so it is handed back for the
            // loop below.
            point.backup();
        }
    }
    for (;;) {
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL) return 1;
        if (read == PS_EOF) return parseFailed(156, point);
        // Commas are simply skipped, so "a b", "a, b" and "a,,b" all declare the same two
        // parameters.
        if (read == PS_NORMAL && tokenClass == TC_COMMA) continue;
        if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER || !addParameterName(point.getToken())) {
            return parseFailed(155, point);
        }
    }
}

// statements ::= { statement LF } "end" name
int CXScriptHandler::parseStatements(CXScriptPoint &point) {
    // The end of the statement chain, passed to each parseBodyStatement call along with the head,
    // so that statements are added in source order.
    CXStatement *tail = nullptr;
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL) {
            // An empty line is passed over; if no further line follows, the handler lacks its end
            // and error 153 results.
            if (point.skipLine() != PS_NORMAL) return parseFailed(153, point);
            continue;
        }
        if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER) return parseFailed(158, point);
        const CXKeywordEntry *entry = nullptr;
        // A word outside the command table is no error: it goes to parseBodyStatement with a null
        // entry.
        if (point.lookupKeyword(KT_COMMAND, entry) != PS_NORMAL) entry = nullptr;
        if (entry && entry->type == KW_END) return parseEnd(point);
        // Table words that are neither commands nor "end" cannot start a statement here.
        if (entry && entry->type != KW_COMMAND) return parseFailed(161, point);
        if (!CXStatement::parseBodyStatement(point, entry, 151, statements, tail)) return 0;
    }
}

// end ::= "end" name     the handler's own name
int CXScriptHandler::parseEnd(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(159, point);
    // The comparison ignores case, so "end MOUSEUP" closes a handler named mouseUp; any other name
    // is error 152.
    if (!namesEqual(point.getToken(), name)) return parseFailed(152, point);
    endLine = point.getLine();
    point.skipLine();
    return 1;
}

// ---------------------------------------------------------------------------
// Running a call

CXScriptHandler::Frame &CXScriptHandler::frameFor(uint32_t level) {
    while (frames.size() <= level) frames.push_back(new Frame);
    // Frames are held by pointer, so adding deeper ones may move the vector but leaves references
    // to the frames of outer calls valid.
    frameCount = uint32_t(frames.size());
    return *frames[level];
}

bool CXScriptHandler::isReferenceSlot(uint32_t slot) const {
    // The flag comes first so that handlers without reference parameters skip the name test. Slots
    // past the declared names take extra arguments and are by value.
    return referenceParameters && slot < parameterNames.size() && parameterNames[slot].text[0] == '@';
}

// With 2 declared parameters and capacity 4, a call needing 5 slots gets 8. A call needing no more
// than the declared count gets exactly that many. Doubling stops at CX_MAX_SLOTS.
void CXScriptHandler::growParameterSlots(Frame &frame, uint32_t slots) {
    // Extra arguments grow the slots one at a time: doubling keeps that
    // linear.
    if (slots > declaredParameters && slots < 2 * frame.slotCapacity)
        slots = 2 * frame.slotCapacity < CX_MAX_SLOTS ? 2 * frame.slotCapacity : CX_MAX_SLOTS;
    if (frame.params.size() < slots) frame.params.resize(slots);
    while (frame.paramPool.size() < slots) frame.paramPool.push_back(new CXVarCell(parameterCellName, false));
    // The capacity counts slots usable in both vectors, so one comparison in the binding code
    // covers the two.
    frame.slotCapacity = uint32_t(frame.params.size() < frame.paramPool.size() ? frame.params.size()
                                                                                : frame.paramPool.size());
    // A handler without reference parameters binds every slot to its own
    // cell, so the slots are set once here (bindValues relies on it).
    if (valueParameters)
        for (uint32_t i = 0; i < frame.slotCapacity; ++i) frame.params[i] = frame.paramPool[i];
}

// Walks slots and arguments side by side. By-value slots receive the argument in a pooled cell,
// reference slots point at the caller's own variable. False means no parameters stay bound.
bool CXScriptHandler::bindParameters(Frame &frame, CXEvalContext &context, CXArgNode *arguments) {
    uint32_t argumentCount = 0;
    for (const CXArgNode *a = arguments; a; a = a->getNext()) ++argumentCount;
    if (argumentCount > CX_MAX_SLOTS) return false;
    CXArgNode *argument = arguments;
    uint32_t bindable = argumentCount;
    // A property handler that declares no key still receives it as first argument. It is skipped,
    // so the next argument lands in slot 0.
    if (propertyHandler && !keyParameter && argument) {
        argument = argument->getNext();
        --bindable;
    }
    const uint32_t declared = uint32_t(parameterNames.size());
    // With 2 declared names, 3 arguments use 3 slots, the last reachable only by number, while 1
    // argument leaves the second slot present but empty.
    const uint32_t slots = bindable > declared ? bindable : declared;
    // Counts a skipped key too, so for such property handlers this number can exceed the arguments
    // actually placed in slots.
    frame.argumentCount = uint16_t(argumentCount);
    // Stays 0 until every slot is bound, so a failed binding exposes no half-filled parameters.
    frame.paramCount = 0;
    if (frame.slotCapacity < slots) growParameterSlots(frame, slots);
    // The raw pointers are taken after growing, because growth can reallocate both vectors.
    CXVarCell **const pool = frame.paramPool.data();
    CXVarCell **const params = frame.params.data();

    for (uint32_t slot = 0; slot < slots; ++slot) {
        CXVarCell *cell;
        if (isReferenceSlot(slot)) {
            // A reference parameter needs a variable: a missing argument, or one for which getVar
            // gives null, fails the whole binding.
            cell = argument ? argument->getVar() : nullptr;
        } else {
            cell = pool[slot];
            if (!argument)
                cell->clear();
            else if (!cxBindArgument(*cell, *argument, context))
                cell = nullptr;
        }
        if (!cell) {
            // Empties the value cells filled so far. Reference slots are passed over, since their
            // pool cells were not used and the caller's variables must keep their values.
            for (uint32_t i = 0; i < slot; ++i)
                if (!isReferenceSlot(i)) pool[i]->clear();
            return false;
        }
        params[slot] = cell;
        if (argument) argument = argument->getNext();
    }
    frame.paramCount = slots;
    return true;
}

// Always returns false, so a failed binding can return this call's result directly.
bool CXScriptHandler::unbindValues(Frame &frame, uint32_t bound) {
    CXVarCell *const *const pool = frame.paramPool.data();
    for (uint32_t i = 0; i < bound; ++i) pool[i]->clear();
    frame.paramCount = 0;
    return false;
}

// Expects localCount and pooledLocals to be set for this call. With 5 and 3, slots 0 to 2 reuse
// pooled cells, and slots 3 and 4 get new ones.
void CXScriptHandler::fillLocals(Frame &frame) {
    const uint32_t count = frame.localCount;
    const uint32_t pooled = frame.pooledLocals;
    if (frame.locals.size() < count) frame.locals.resize(count);
    while (frame.localPool.size() < pooled)
        frame.localPool.push_back(new CXVarCell(locals[frame.localPool.size()].name, false));
    for (uint32_t slot = 0; slot < count; ++slot) {
        // Locals made while an outer call runs last only as long as it does;
        // they get cells of their own.
        CXVarCell *cell = slot < pooled ? frame.localPool[slot] : new CXVarCell(locals[slot].name, false);
        // Done on every call, since a pooled cell may still hold the value from the previous call
        // at this depth.
        cell->setBorrowedText(locals[slot].initial);
        frame.locals[slot] = cell;
    }
}

void CXScriptHandler::releaseLocals(Frame &frame) {
    // Pooled cells keep their buffers for the next call at this depth, which
    // sets them before use; only arrays are freed now.
    for (uint32_t slot = 0; slot < frame.localCount; ++slot) {
        CXVarCell *cell = frame.locals[slot];
        if (slot >= frame.pooledLocals)
            delete cell;
        else if (cell->isArray())
            cell->clear();
    }
    frame.localCount = 0;
}

// A call that started with 3 local names and declared 2 more finds 5 against 3 and drops the last
// two; names known at its start remain.
void CXScriptHandler::forgetDeclarations(Frame &frame) {
    // Counts only grow while a call runs (an inner call forgets down to its
    // own start), so the sums differ only when one of them grew.
    if (localNameCount > frame.localNamesAtStart) forgetLocals(frame.localNamesAtStart);
    if (constantCount > frame.constantsAtStart) {
        constants.resize(frame.constantsAtStart);
        constantCount = frame.constantsAtStart;
    }
}

void CXScriptHandler::forgetLocals(uint32_t count) {
    while (locals.size() > count) {
        // The copy is freed before its entry goes, as the entry holds the only pointer for freeing
        // it.
        memFree(locals.back().owned);
        locals.pop_back();
    }
    localNameCount = uint32_t(locals.size());
}

ExecStatus CXScriptHandler::exec(CXEvalContext &context, CXArgNode *arguments) { return run(context, arguments); }

// With no call running, current is the idle frame and the result is 0.
uint16_t CXScriptHandler::getParamCount() const { return current->argumentCount; }

int CXScriptHandler::getParam(uint32_t n, CXEvalContext &context) {
    if (n == 0) {
        context.setText(name);
        return 1;
    }
    // The bound is the slot count, not the argument count: a declared parameter without an
    // argument reads as empty instead of failing.
    if (n > current->paramCount) return execFailed(221, 0, 0);
    if (!current->params[n - 1]->eval(context, false)) return execFailed(220, 0, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Names

int CXScriptHandler::findVariable(CXTextSpan variableName, CXVarref *&reference) {
    // Locals hide parameters, which hide handler globals. The first two yield a slot reference, a
    // global yields a reference to its cell.
    reference = nullptr;
    for (size_t slot = 0; slot < locals.size(); ++slot) {
        if (namesEqual(locals[slot].name, variableName)) {
            reference = new CXVarref(this, uint16_t(slot), false);
            return PS_NORMAL;
        }
    }
    for (size_t slot = 0; slot < parameterNames.size(); ++slot) {
        if (namesEqual(bareParameterName(parameterNames[slot]), variableName)) {
            reference = new CXVarref(this, uint16_t(slot), true);
            return PS_NORMAL;
        }
    }
    for (CXVarCell *cell : globals) {
        if (namesEqual(cell->getName(), variableName)) {
            reference = new CXVarref(cell);
            return PS_NORMAL;
        }
    }
    if (variableName.length && variableName.text[0] == '$') {
        // Names starting with "$" need no declaration: the lookup creates the global if necessary,
        // so it does not reach the script level.
        reference = new CXVarref(findOrCreateGlobalVariable(variableName));
        return PS_NORMAL;
    }
    return script ? script->findVariable(variableName, reference) : PS_NO_MATCH;
}

// Name and initial text share one block, so one free releases both. Name "x" with initial "12"
// fills 4 bytes, "x12" and a zero, with the initial text starting at offset 1. A null owned
// pointer reports failed allocation.
CXScriptHandler::LocalName CXScriptHandler::ownedLocal(CXTextSpan localName, CXTextSpan initial) {
    char *owned = static_cast<char *>(memAlloc(size_t(localName.length) + initial.length + 1));
    if (!owned) return {CXTextSpan(), CXTextSpan(), nullptr};
    std::memcpy(owned, localName.text, localName.length);
    std::memcpy(owned + localName.length, initial.text, initial.length);
    owned[localName.length + initial.length] = '\0';
    return {CXTextSpan(owned, localName.length), CXTextSpan(owned + localName.length, initial.length), owned};
}

int CXScriptHandler::newVariable(CXTextSpan variableName, CXTextSpan initial, CXVarref *&reference) {
    reference = nullptr;
    if (variableName.length && variableName.text[0] == '$') {
        reference = new CXVarref(addGlobalVariable(variableName, CXTextSpan()));
        return 1;
    }
    // The limit keeps the slot number below within 16 bits.
    if (locals.size() >= CX_MAX_SLOTS) return 0;
    // Once compiled, the declaring text (a do command's, an evaluated value)
    // may go away before the handler does: the names are copied.
    LocalName local{variableName, initial, nullptr};
    if (compiled || depth > 0) {
        local = ownedLocal(variableName, initial);
        if (!local.owned) return 0;
    }
    locals.push_back(local);
    localNameCount = uint32_t(locals.size());
    const uint16_t slot = uint16_t(locals.size() - 1);
    // A local declared during a call needs a cell at once, because fillLocals has already run. It
    // is appended at localCount, which must equal the new name's slot, and releaseLocals deletes
    // it.
    if (depth > 0 && current != &idle) {
        CXVarCell *cell = new CXVarCell(local.name, false);
        cell->setBorrowedText(local.initial);
        if (current->locals.size() <= current->localCount) current->locals.resize(current->localCount + 1);
        current->locals[current->localCount++] = cell;
    } else if (compiled) {
        // Declared between calls, the local stays for good, and later calls can give it a pooled
        // cell.
        lastingLocals = uint32_t(locals.size());
    }
    reference = new CXVarref(this, slot, false);
    return 1;
}

int CXScriptHandler::addGlobal(CXTextSpan globalName) {
    // A name already listed succeeds even when the list is full.
    for (CXVarCell *cell : globals)
        if (namesEqual(cell->getName(), globalName)) return 1;
    if (globals.size() >= CX_MAX_SLOTS) return 0;
    globals.push_back(findOrCreateGlobalVariable(globalName));
    return 1;
}

// Handler constants are searched first and so hide script constants of the same name. The caller
// owns the new literal.
int CXScriptHandler::findConstant(CXTextSpan constantName, CXExpression *&expression) const {
    expression = nullptr;
    for (const CXNamedValue &constant : constants) {
        if (namesEqual(constant.name, constantName)) {
            expression = new CXLiteral(constant.value);
            return PS_NORMAL;
        }
    }
    return script ? script->findConstant(constantName, expression) : PS_NO_MATCH;
}

bool CXScriptHandler::hasOwnConstant(CXTextSpan constantName) const {
    for (const CXNamedValue &constant : constants)
        if (namesEqual(constant.name, constantName)) return true;
    return false;
}

// Duplicates are not checked here; findConstant returns the earliest entry, so callers that must
// refuse a repeated name need hasOwnConstant first.
int CXScriptHandler::addConstant(CXTextSpan constantName, CXTextSpan value) {
    if (constants.size() >= CX_MAX_SLOTS) return 0;
    constants.push_back({constantName, value});
    constantCount = uint32_t(constants.size());
    return 1;
}

// Parameters "@a" and "b" with local "x" give the lines "a,b" and "x", then the script locals.
// Empty groups still keep their line, so a group's position identifies it.
void CXScriptHandler::listVariableNames(CXEvalContext &context, bool withGlobals) const {
    context.clear();
    bool first = true;
    for (CXTextSpan parameter : parameterNames) {
        context.concat(bareParameterName(parameter), CD_COMMA, first);
        first = false;
    }
    first = true;
    context.appendChars('\n', 1);
    for (const LocalName &local : locals) {
        context.concat(local.name, CD_COMMA, first);
        first = false;
    }
    context.appendChars('\n', 1);
    if (script) script->listLocalNames(context);
    if (!withGlobals) return;
    context.appendChars('\n', 1);
    first = true;
    for (const CXVarCell *cell : globals) {
        context.concat(cell->getName(), CD_COMMA, first);
        first = false;
    }
}

int evalExpressionText(CXEvalContext &context, CXScriptHandler *handler, CXScriptCode *script) {
    CXScriptPoint point(context);
    point.setHandler(handler);
    point.setScript(script);
    CXExpression *parsed = nullptr;
    const int ok = point.parseExpression(false, true, parsed);
    // Takes ownership before the result is tested, so whatever a failed parse left behind is
    // deleted too.
    const std::unique_ptr<CXExpression> expression(parsed);
    if (!ok) return 0;
    const int evaluated = expression->eval(context);
    // The result is copied while the expression still exists, so the text does not depend on nodes
    // deleted on return.
    if (evaluated) context.copyToBuffer();
    return evaluated;
}

int CXScriptHandler::evalExpression(CXEvalContext &context) { return evalExpressionText(context, this, script); }

int CXScriptHandler::getVariableValue(CXEvalContext &context) {
    // The context carries the name in and the value out, so the name must be in text form before
    // the lookup and is replaced by eval.
    context.ensureText();
    CXVarref *reference = nullptr;
    if (findVariable(context.text, reference) != PS_NORMAL) return 0;
    const int evaluated = reference->eval(context);
    delete reference;
    if (evaluated) context.ensureText();
    return evaluated;
}

// Creates no local for an unknown name, though a "$" name is created as a global by the lookup. A
// failing assignment's result is passed through.
int CXScriptHandler::setVariableValue(CXTextSpan variableName, CXEvalContext &context) {
    CXVarref *reference = nullptr;
    if (findVariable(variableName, reference) != PS_NORMAL) return 0;
    const int assigned = reference->set(context, false);
    delete reference;
    return assigned;
}
