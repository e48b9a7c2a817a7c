// Handlers: parsing the header and the statements, running one call with its
// own parameter and local cells, and resolving names to variables.
#include "CXScriptHandler.h"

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

bool namesEqual(CXTextSpan a, CXTextSpan b) {
    if (a.length != b.length) return false;
    const uint8_t *lower = scriptLowerMap();
    for (uint32_t i = 0; i < a.length; ++i)
        if (lower[uint8_t(a.text[i])] != lower[uint8_t(b.text[i])]) return false;
    return true;
}

namespace {

// Name of the cells that hold by-value parameters.
const CXTextSpan parameterCellName(" param", 6);

void logAt(uint16_t code, const CXScriptPoint &point) {
    if (parseErrors) parseErrors->addAtPoint(code, point);
}

// A parameter name without its leading at sign.
CXTextSpan bareParameterName(CXTextSpan name) {
    if (name.length && name.text[0] == '@') return CXTextSpan(name.text + 1, name.length - 1);
    return name;
}

}  // namespace

CXScriptHandler::Frame::~Frame() {
    for (CXVarCell *cell : localPool) delete cell;
    for (CXVarCell *cell : paramPool) delete cell;
}

CXScriptHandler::CXScriptHandler() = default;

CXScriptHandler::~CXScriptHandler() {
    CXStatement::deleteStatements(statements);
    for (LocalName &local : locals) memFree(local.owned);
    for (Frame *frame : frames) delete frame;
}

// ---------------------------------------------------------------------------
// Parsing

int CXScriptHandler::parse(CXScriptPoint &point, bool property) {
    firstLine = point.getLine();
    script = point.getScript();
    propertyHandler = property;
    if (!parseName(point) || !parseParameters(point)) return 0;
    if (point.skipLine() != PS_NORMAL) {
        logAt(156, point);
        return 0;
    }
    point.setHandler(this);
    const int parsed = parseStatements(point);
    lastingLocals = uint32_t(locals.size());
    compiled = true;
    return parsed;
}

// name ::= identifier     not a command word
int CXScriptHandler::parseName(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read == PS_EOL || read == PS_EOF) {
        logAt(160, point);
        return 0;
    }
    const CXKeywordEntry *entry = nullptr;
    if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
        (point.lookupKeyword(KT_COMMAND, entry) == PS_NORMAL && entry->type == KW_COMMAND)) {
        logAt(154, point);
        return 0;
    }
    name = point.getToken();
    return 1;
}

bool CXScriptHandler::addParameterName(CXTextSpan parameter) {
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
            if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
                !addParameterName(point.getToken()) || point.nextToken(tokenClass) != PS_NORMAL ||
                tokenClass != TC_RBRACKET) {
                logAt(155, point);
                return 0;
            }
            keyParameter = true;
        } else if (read == PS_NORMAL) {
            point.backup();
        }
    }
    for (;;) {
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL) return 1;
        if (read == PS_EOF) {
            logAt(156, point);
            return 0;
        }
        if (read == PS_NORMAL && tokenClass == TC_COMMA) continue;
        if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER || !addParameterName(point.getToken())) {
            logAt(155, point);
            return 0;
        }
    }
}

// statements ::= { statement LF } "end" name
int CXScriptHandler::parseStatements(CXScriptPoint &point) {
    CXStatement *tail = nullptr;
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL) {
            if (point.skipLine() != PS_NORMAL) {
                logAt(153, point);
                return 0;
            }
            continue;
        }
        if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER) {
            logAt(158, point);
            return 0;
        }
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_COMMAND, entry) != PS_NORMAL) entry = nullptr;
        if (entry && entry->type == KW_END) return parseEnd(point);
        if (entry && entry->type != KW_COMMAND) {
            logAt(161, point);
            return 0;
        }
        CXStatement *statement = CXStatement::parseOne(point, entry);
        if (!statement) {
            logAt(151, point);
            return 0;
        }
        appendStatement(statements, tail, statement);
    }
}

int CXScriptHandler::parseEnd(CXScriptPoint &point) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) {
        logAt(159, point);
        return 0;
    }
    if (!namesEqual(point.getToken(), name)) {
        logAt(152, point);
        return 0;
    }
    endLine = point.getLine();
    point.skipLine();
    return 1;
}

// ---------------------------------------------------------------------------
// Running a call

CXScriptHandler::Frame &CXScriptHandler::frameFor(uint32_t level) {
    while (frames.size() <= level) frames.push_back(new Frame);
    return *frames[level];
}

bool CXScriptHandler::isReferenceSlot(uint32_t slot) const {
    return slot < parameterNames.size() && parameterNames[slot].text[0] == '@';
}

bool CXScriptHandler::bindParameters(Frame &frame, CXEvalContext &context, CXArgNode *arguments) {
    const uint32_t argumentCount = CXArgNode::chainLength(arguments);
    if (argumentCount > CX_MAX_SLOTS) return false;
    CXArgNode *argument = arguments;
    uint32_t bindable = argumentCount;
    if (propertyHandler && !keyParameter && argument) {
        argument = argument->getNext();
        --bindable;
    }
    const uint32_t slots = bindable > parameterNames.size() ? bindable : uint32_t(parameterNames.size());
    frame.argumentCount = uint16_t(argumentCount);
    frame.params.assign(slots, nullptr);
    while (frame.paramPool.size() < slots) frame.paramPool.push_back(new CXVarCell(parameterCellName, false));

    for (uint32_t slot = 0; slot < slots; ++slot) {
        const bool reference = isReferenceSlot(slot);
        CXVarCell *cell = nullptr;
        if (reference) {
            cell = argument ? argument->getVar() : nullptr;
        } else {
            cell = frame.paramPool[slot];
            cell->clear();
            if (argument) {
                context.clear();
                if (!argument->eval(context) || !cell->set(context, CXTextSpan(), false, false, false))
                    cell = nullptr;
            }
        }
        if (!cell) {
            for (uint32_t i = 0; i < slot; ++i)
                if (!isReferenceSlot(i)) frame.paramPool[i]->clear();
            frame.params.clear();
            return false;
        }
        frame.params[slot] = cell;
        if (argument) argument = argument->getNext();
    }
    return true;
}

void CXScriptHandler::makeLocals(Frame &frame) {
    const uint32_t count = uint32_t(locals.size());
    const uint32_t pooled = count < lastingLocals ? count : lastingLocals;
    frame.localNamesAtStart = count;
    frame.constantsAtStart = uint32_t(constants.size());
    frame.pooledLocals = pooled;
    frame.locals.resize(count);
    while (frame.localPool.size() < pooled)
        frame.localPool.push_back(new CXVarCell(locals[frame.localPool.size()].name, false));
    for (uint32_t slot = 0; slot < count; ++slot) {
        // Locals made while an outer call runs last only as long as it does;
        // they get cells of their own.
        CXVarCell *cell = slot < pooled ? frame.localPool[slot] : new CXVarCell(locals[slot].name, false);
        cell->setBorrowedText(locals[slot].initial);
        frame.locals[slot] = cell;
    }
}

void CXScriptHandler::endCall(Frame &frame) {
    for (size_t slot = 0; slot < frame.locals.size(); ++slot) {
        if (slot < frame.pooledLocals)
            frame.locals[slot]->clear();
        else
            delete frame.locals[slot];
    }
    frame.locals.clear();
    for (size_t slot = 0; slot < frame.params.size(); ++slot)
        if (!isReferenceSlot(uint32_t(slot))) frame.paramPool[slot]->clear();
    frame.params.clear();
    // Locals and constants declared while the call ran are forgotten.
    while (locals.size() > frame.localNamesAtStart) {
        memFree(locals.back().owned);
        locals.pop_back();
    }
    constants.resize(frame.constantsAtStart);
}

ExecStatus CXScriptHandler::exec(CXEvalContext &context, CXArgNode *arguments) {
    Frame &frame = frameFor(depth);
    // The depth counts this call from here on, so that a script run while the
    // arguments are read takes a frame of its own; the arguments still read
    // the caller's variables, as current is not switched yet.
    ++depth;
    if (!bindParameters(frame, context, arguments)) {
        --depth;
        if (execErrors)
            execErrors->addWithText(220, uint16_t(firstLine > 0 ? firstLine - 1 : 0), 1, name);
        return ES_ERROR;
    }
    Frame *const outer = current;
    makeLocals(frame);
    current = &frame;
    if (resultVariable) resultVariable->clear();
    context.clear();

    const ExecStatus status = runStatements(context);

    if (traceActive) sendTrace(context, endLine, 0);
    endCall(frame);
    current = outer;
    --depth;
    return status;
}

ExecStatus CXScriptHandler::runStatements(CXEvalContext &context) {
    if (traceActive && statements)
        sendTrace(context, uint16_t(statements->getLine() > 0 ? statements->getLine() - 1 : 0), 0);
    for (CXStatement *statement = statements; statement; statement = statement->getNext()) {
        if (traceActive) sendTrace(context, statement->getLine(), statement->getColumn());
        ExecStatus result = statement->exec(context);
        while (traceActive && (result == ES_ERROR || result == ES_NEXT_REPEAT || result == ES_EXIT_REPEAT)) {
            sendTraceError(context, statement->getLine(), statement->getColumn(), 219);
            result = statement->exec(context);
        }
        switch (result) {
        case ES_NORMAL:
            if (exitToTop) return ES_NORMAL;
            break;
        case ES_NEXT_REPEAT:
        case ES_EXIT_REPEAT:
            // Outside any loop these are ignored.
            break;
        case ES_EXIT_HANDLER:
        case ES_EXIT_SWITCH:
            return ES_NORMAL;
        case ES_ERROR:
            if (execErrors) execErrors->addWithText(219, 0, 0, name);
            return ES_ERROR;
        default:
            return result;
        }
    }
    return ES_NORMAL;
}

uint16_t CXScriptHandler::getParamCount() const { return current ? current->argumentCount : 0; }

int CXScriptHandler::getParam(uint32_t n, CXEvalContext &context) {
    if (n == 0) {
        context.setText(name);
        return 1;
    }
    if (!current || n > current->params.size()) {
        if (execErrors) execErrors->add(221, 0, 0);
        return 0;
    }
    if (!current->params[n - 1]->eval(context, false)) {
        if (execErrors) execErrors->add(220, 0, 0);
        return 0;
    }
    return 1;
}

CXVarCell *CXScriptHandler::getLocalCell(uint16_t slot) const {
    return current && slot < current->locals.size() ? current->locals[slot] : nullptr;
}

CXVarCell *CXScriptHandler::getParameterCell(uint16_t slot) const {
    return current && slot < current->params.size() ? current->params[slot] : nullptr;
}

// ---------------------------------------------------------------------------
// Names

int CXScriptHandler::findVariable(CXTextSpan variableName, CXVarref *&reference) {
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
        reference = new CXVarref(findOrCreateGlobalVariable(variableName));
        return PS_NORMAL;
    }
    return script ? script->findVariable(variableName, reference) : PS_NO_MATCH;
}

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
    if (locals.size() >= CX_MAX_SLOTS) return 0;
    // Once compiled, the declaring text (a do command's, an evaluated value)
    // may go away before the handler does: the names are copied.
    LocalName local{variableName, initial, nullptr};
    if (compiled || depth > 0) {
        local = ownedLocal(variableName, initial);
        if (!local.owned) return 0;
    }
    locals.push_back(local);
    const uint16_t slot = uint16_t(locals.size() - 1);
    if (depth > 0 && current) {
        CXVarCell *cell = new CXVarCell(local.name, false);
        cell->setBorrowedText(local.initial);
        current->locals.push_back(cell);
    } else if (compiled) {
        lastingLocals = uint32_t(locals.size());
    }
    reference = new CXVarref(this, slot, false);
    return 1;
}

int CXScriptHandler::addGlobal(CXTextSpan globalName) {
    for (CXVarCell *cell : globals)
        if (namesEqual(cell->getName(), globalName)) return 1;
    if (globals.size() >= CX_MAX_SLOTS) return 0;
    globals.push_back(findOrCreateGlobalVariable(globalName));
    return 1;
}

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

int CXScriptHandler::addConstant(CXTextSpan constantName, CXTextSpan value) {
    if (constants.size() >= CX_MAX_SLOTS) return 0;
    constants.push_back({constantName, value});
    return 1;
}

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

int CXScriptHandler::evalExpression(CXEvalContext &context) {
    CXScriptPoint point(context);
    point.setHandler(this);
    point.setScript(script);
    CXExpression *expression = nullptr;
    if (!point.parseExpression(false, true, expression)) {
        delete expression;
        return 0;
    }
    const int evaluated = expression->eval(context);
    if (evaluated) context.copyToBuffer();
    delete expression;
    return evaluated;
}

int CXScriptHandler::getVariableValue(CXEvalContext &context) {
    context.ensureText();
    CXVarref *reference = nullptr;
    if (findVariable(context.text, reference) != PS_NORMAL) return 0;
    const int evaluated = reference->eval(context);
    delete reference;
    if (evaluated) context.ensureText();
    return evaluated;
}

int CXScriptHandler::setVariableValue(CXTextSpan variableName, CXEvalContext &context) {
    CXVarref *reference = nullptr;
    if (findVariable(variableName, reference) != PS_NORMAL) return 0;
    const int assigned = reference->set(context, false);
    delete reference;
    return assigned;
}
