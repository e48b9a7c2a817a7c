// The statement base, the parsing operations commands share, user handler
// calls and the declarations.
#include "CXStatement.h"

#include "CXArgNode.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXFactories.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObject.h"
#include "CXObjectList.h"
#include "CXScriptCode.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cstdio>
#include <memory>

// Parses command lines into statement objects and runs calls of user handlers. parseOne makes a
// statement for the current token and lets it read the rest of its text; the shared operations
// read one token ahead and push it back when it belongs to someone else, such as the else of a
// surrounding if. Parsing returns 1, or 0 once an error code has been logged. Declarations take
// effect on the handler or script during parsing. A call evaluates its arguments, then offers the
// message to the front scripts and the running object's path, with currentContext pointing at its
// own context meanwhile.
CXEvalContext *currentContext = nullptr;

namespace {

// Whether the last token read is the word (lowercase).
bool tokenIs(const CXScriptPoint &point, const char *word) {
    return point.getTokenLowercase().view() == word;
}

}  // namespace

CXStatement::~CXStatement() = default;

// statement ::= command-word     the base reads nothing more; it records the position
int CXStatement::parse(CXScriptPoint &point) {
    recordPosition(point);
    return 1;
}

// Reached by a class that does not override exec; it reports failure so that the running script
// does not go on as if a command had been carried out.
ExecStatus CXStatement::exec(CXEvalContext &) {
    std::fputs("ERROR: tried to exec a statement\n", stderr);
    return ES_ERROR;
}

// Both values come from the point's present state, so a parse calls this before it reads further
// tokens.
void CXStatement::recordPosition(const CXScriptPoint &point) {
    line = point.getLine();
    column = point.getTokenColumn();
}

void CXStatement::deleteStatements(CXStatement *chain) {
    while (chain) {
        // The link is read before the delete, because it lives in the statement that goes away.
        CXStatement *following = chain->next;
        delete chain;
        chain = following;
    }
}

// The caller's own pointer serves as the loop variable, so it ends null and a later cleanup of the
// same chain finds nothing to delete twice.
void CXStatement::deleteTargets(CXChunk *&chain) {
    while (chain) {
        CXChunk *following = chain->next;
        delete chain;
        chain = following;
    }
}

// While head is null, tail is ignored and may hold anything. Otherwise it must be the last
// element, and statement must be a single one: tail is set to it, not to the end of a chain
// hanging from it.
void appendStatement(CXStatement *&head, CXStatement *&tail, CXStatement *statement) {
    if (!head)
        head = statement;
    else
        tail->setNext(statement);
    tail = statement;
}

ExecStatus CXStatement::retryTraced(CXStatement *statement, CXEvalContext &context, uint16_t code) {
    // Starting from ES_ERROR enters the loop without a first run, since the caller has already
    // seen the statement fail. The loop ends when a run gives another status or traceActive goes
    // off; a run's side effects before its failure are repeated.
    ExecStatus result = ES_ERROR;
    while (result == ES_ERROR && traceActive) {
        sendTraceError(context, statement->line, statement->column, code);
        result = statement->exec(context);
    }
    return result;
}

// statement ::= command-word ... | handler-name arguments
CXStatement *CXStatement::parseOne(CXScriptPoint &point, const CXKeywordEntry *entry) {
    // The pointer owns the statement until its parse succeeds, so a failed parse deletes it
    // together with what it has gathered. A word without a table entry is taken as the name of a
    // user handler.
    std::unique_ptr<CXStatement> statement(entry ? newStatement(int16_t(entry->code))
                                                 : new CXComref(point.getToken()));
    return statement->parse(point) ? statement.release() : nullptr;
}

// ---------------------------------------------------------------------------
// Shared parsing operations

// targets ::= chunk { "and" chunk }
int CXStatement::parseTargets(CXScriptPoint &point, CXChunk *&chain, bool destination) {
    chain = nullptr;
    TokenClass tokenClass;
    const int first = point.nextToken(tokenClass);
    if (first == PS_EOL || first == PS_EOF) return 1;
    if (first == PS_ERROR) return parseFailed(367, point);
    // An else here belongs to an enclosing if, which must be able to read it again.
    if (tokenIs(point, "else")) {
        point.backup();
        return 1;
    }
    // The token just looked at is the first of the chunk, which parses it itself.
    point.backup();
    CXChunk *tail = nullptr;
    for (;;) {
        // For "a and b to c" the loop links a, then b, and stops with the point in front of "to",
        // which the command reads next.
        std::unique_ptr<CXChunk> parsed(new CXChunk(destination));
        if (!parsed->parse(point, false)) {
            // A failure leaves the caller an empty chain, not the targets that did parse.
            deleteTargets(chain);
            return parseFailed(367, point);
        }
        CXChunk *target = parsed.release();
        if (tail)
            tail->next = target;
        else
            chain = target;
        tail = target;

        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL || read == PS_EOF) return 1;
        if (read == PS_NORMAL && (tokenIs(point, "else") || tokenIs(point, "to"))) {
            point.backup();
            return 1;
        }
        if (read == PS_NORMAL && tokenIs(point, "and")) {
            // Looks one token past the "and", so that a line ending there is reported as a missing
            // target; the token is then pushed back for the next chunk.
            const int after = point.nextToken(tokenClass);
            if (after != PS_NORMAL) {
                deleteTargets(chain);
                return parseFailed(367, point);
            }
            point.backup();
            continue;
        }
        deleteTargets(chain);
        return parseFailed(374, point);
    }
}

// arguments ::= [ arg { "," arg } ]
int CXStatement::parseArguments(CXScriptPoint &point, CXArgNode *&chain) {
    // Arguments are added to whatever chain already holds, and on failure those parsed so far stay
    // in it. The owner of the chain deletes them; for a call that is the destructor of CXComref.
    TokenClass tokenClass;
    const int first = point.nextToken(tokenClass);
    if (first == PS_EOL || first == PS_EOF) return 1;
    if (first == PS_ERROR) return parseFailed(375, point);
    // Tested before the push back, while the word is still the point's last token.
    const bool atElse = tokenIs(point, "else");
    point.backup();
    if (atElse) return 1;
    for (;;) {
        std::unique_ptr<CXArgNode> argument(new CXArgNode);
        if (!argument->parse(point)) return parseFailed(370, point);
        CXArgNode::appendToChain(chain, argument.release());

        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL || read == PS_EOF) return 1;
        if (read == PS_ERROR) return parseFailed(375, point);
        if (tokenClass == TC_COMMA) {
            // A comma promises another argument, so the line may not end after it: "foo 1," fails
            // with 370, while "foo 1, 2" goes round again for the 2.
            const int after = point.nextToken(tokenClass);
            if (after != PS_NORMAL) return parseFailed(370, point);
            point.backup();
            continue;
        }
        if (tokenIs(point, "else")) {
            point.backup();
            return 1;
        }
        return parseFailed(372, point);
    }
}

namespace {

// The modifier bit of a key function word, or 0.
uint16_t modifierBit(const CXScriptPoint &point) {
    const CXKeywordEntry *entry = nullptr;
    // The word has to be a function in the factor table; other factor words give 0, which the
    // caller reports as a bad key name.
    if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_FUNCTION) return 0;
    switch (entry->code) {
    case F_SHIFTKEY:
        return 1;
    case F_COMMANDKEY:
    case F_CONTROLKEY:
        return 2;
    case F_OPTIONKEY:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

// keys ::= key { "," key }
int CXStatement::parseModifierKeys(CXScriptPoint &point, uint16_t &mask) {
    mask = 0;
    TokenClass tokenClass;
    const int first = point.nextToken(tokenClass);
    if (first != PS_NORMAL || tokenIs(point, "else")) {
        // A token was read in this case alone, so there is something to push back for the
        // enclosing if.
        if (first == PS_NORMAL) point.backup();
        return parseFailed(373, point);
    }
    for (;;) {
        const uint16_t bit = modifierBit(point);
        if (!bit) return parseFailed(369, point);
        // Bits are combined, so shiftKey, optionKey gives 1 | 4 = 5 and naming a key twice changes
        // nothing.
        mask |= bit;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL || read == PS_EOF) return 1;
        if (read == PS_NORMAL && tokenIs(point, "else")) {
            point.backup();
            return 1;
        }
        if (read != PS_NORMAL || tokenClass != TC_COMMA) return parseFailed(372, point);
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(369, point);
    }
}

namespace {

// Function codes of the duration units.
constexpr uint16_t unitMilliseconds = F_MILLISECONDS;
constexpr uint16_t unitSeconds = F_SECONDS;
constexpr uint16_t unitTicks = F_TICKS;

// 0 means that the word is no unit, which works because the three unit codes are not 0.
uint16_t durationUnit(const CXScriptPoint &point) {
    static const struct {
        const char *word;
        uint16_t unit;
    } units[] = {
        {"milliseconds", unitMilliseconds}, {"millisecond", unitMilliseconds}, {"millisecs", unitMilliseconds},
        {"millisec", unitMilliseconds},     {"seconds", unitSeconds},          {"secs", unitSeconds},
        {"sec", unitSeconds},               {"second", unitSeconds},           {"ticks", unitTicks},
        {"tick", unitTicks},
    };
    for (const auto &u : units)
        if (tokenIs(point, u.word)) return u.unit;
    return 0;
}

}  // namespace

// duration ::= [ "in" expr [ unit ] ]
int CXStatement::parseDuration(CXScriptPoint &point, CXExpression *&expression, uint16_t &unit) {
    expression = nullptr;
    // Ticks apply when no unit follows: "in 30" means 30 ticks, "in 2 seconds" sets the unit to
    // seconds. The unit is set even when there is no "in".
    unit = unitTicks;
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
    if (!tokenIs(point, "in")) {
        point.backup();
        return 1;
    }
    if (!point.parseExpression(false, true, expression)) return parseFailed(368, point);
    // The word after the expression is consumed if it names a unit; otherwise it is pushed back
    // for whoever parses the rest of the line.
    if (point.nextToken(tokenClass) == PS_NORMAL) {
        const uint16_t named = durationUnit(point);
        if (named)
            unit = named;
        else
            point.backup();
    }
    return 1;
}

int CXStatement::findOrDeclareLocal(CXScriptPoint &point, CXTextSpan name, CXVarref *&reference) {
    reference = nullptr;
    CXScriptHandler *handler = point.getHandler();
    // Outside a handler there is no place to declare a local, so the call fails without logging;
    // reporting is left to the caller.
    if (!handler) return 0;
    if (handler->findVariable(name, reference) == PS_NORMAL) return 1;
    return handler->newVariable(name, CXTextSpan(), reference);
}

int CXStatement::getIt(CXScriptPoint &point, CXVarref *&reference) {
    return findOrDeclareLocal(point, CXTextSpan("it", 2), reference);
}

// ---------------------------------------------------------------------------
// User handler calls

CXComref::~CXComref() { CXArgNode::deleteChain(arguments); }

// call ::= handler-name arguments
int CXComref::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (parseArguments(point, arguments)) return 1;
    // Adds the general code of a failed call to the more exact one parseArguments has logged.
    return parseFailed(371, point);
}

bool finishCallArgument(CXArgNode &argument, CXEvalContext &context, bool evaluated, uint16_t line,
                        uint16_t column, uint16_t code) {
    if (!evaluated) {
        // Evaluated again below, not read from the previous call's value.
        argument.clearValue();
        // The failure is logged twice at different places: 345 where the argument stands, and code
        // at the call if the retries do not help.
        execFailed(345, argument.line, argument.column);
    }
    // The debugger is told before each retry; leaving trace mode ends the loop and the call fails.
    while (!evaluated && traceActive) {
        sendTraceError(context, line, column, code);
        evaluated = argument.eval(context);
    }
    if (!evaluated) return execFailed(code, line, column);
    // The value may borrow a variable's storage, which evaluating a later
    // argument or running a front script before the target's handler binds
    // it could change; the node then keeps its own copy.
    if ((argument.getNext() || frontScripts) && (context.kind == VK_TEXT || context.kind == VK_BOTH))
        context.copyToBuffer();
    argument.setValue(context);
    return true;
}

ExecStatus CXComref::exec(CXEvalContext &context) {
    if (scriptAbortRequested()) return execFailed(218, 0, 0);
    // Arguments are evaluated before currentContext is set, as their evaluation may itself run
    // calls that use it.
    if (!evaluateCallArguments(arguments, context, line, column, 528)) return ES_ERROR;

    CXEvalContext *const savedContext = currentContext;
    currentContext = &context;
    // Front scripts see the message first. Without them the status starts as ES_NOT_HANDLED, which
    // sends the message straight on to the object's path.
    ExecStatus status = !frontScripts ? ES_NOT_HANDLED : offerToFrontScripts(HK_MESSAGE, name, arguments);
    const bool savedDynamic = dynamicPathActive;
    dynamicPathActive = dynamicPathCard != nullptr;
    if ((status == ES_PASS || status == ES_NOT_HANDLED) && context.object)
        status = context.object->handleMessage(HK_MESSAGE, name, arguments, true,
                                               context.object->visitsBackgrounds());
    // Restored before the status is looked at, so that the error exits below leave the caller's
    // state behind too.
    currentContext = savedContext;
    dynamicPathActive = savedDynamic;

    switch (status) {
    case ES_ERROR:
    case ES_NOT_HANDLED:
    case ES_NOT_FOUND:
        return execFailed(529, line, column, name);
    // Leaving the called handler, or passing a message that nobody further took, must not stop the
    // calling handler, so both count as normal completion here.
    case ES_EXIT_HANDLER:
    case ES_PASS:
        return ES_NORMAL;
    default:
        return status;
    }
}

// ---------------------------------------------------------------------------
// Declarations

namespace {

// An identifier that the factor table does not hold: a name a script may
// declare.
bool isDeclarableName(const CXScriptPoint &point, int read, TokenClass tokenClass) {
    const CXKeywordEntry *entry = nullptr;
    // The order matters: the table is asked about the last token, which is a name only after the
    // first two tests.
    return read == PS_NORMAL && tokenClass == TC_IDENTIFIER &&
           point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL;
}

// After a declared name: 1 for a comma, 2 at the line end, 0 after 375.
int afterDeclaredName(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    if (read == PS_EOL || read == PS_EOF) return 2;
    if (read == PS_NORMAL && tokenClass == TC_COMMA) return 1;
    return parseFailed(375, point);
}

}  // namespace

// global ::= "global" [ name { "," name } ]
int CXGlobal::parse(CXScriptPoint &point) {
    recordPosition(point);
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOL || read == PS_EOF) return 1;
        if (read == PS_ERROR) return parseFailed(375, point);
        if (!isDeclarableName(point, read, tokenClass)) return parseFailed(133, point);
        CXScriptHandler *handler = point.getHandler();
        CXScriptCode *script = point.getScript();
        const CXTextSpan globalName = point.getToken();
        // Inside a handler the name is declared there, outside one in the script itself; with
        // neither, nothing is added and the statement fails.
        const int added = handler ? handler->addGlobal(globalName) : script ? script->addGlobal(globalName) : 0;
        if (!added) return parseFailed(133, point);
        const int after = afterDeclaredName(point);
        // 1 means a comma, so another name is read; 2 at the line end becomes success and 0 stays
        // failure.
        if (after != 1) return after == 2;
    }
}

ExecStatus CXGlobal::exec(CXEvalContext &) { return ES_NORMAL; }

bool CXLocaltoken::isVisible(CXScriptPoint &point, CXTextSpan name) const {
    CXScriptHandler *handler = point.getHandler();
    CXScriptCode *script = point.getScript();
    if (constant)
        return (handler && handler->hasOwnConstant(name)) || (script && script->hasConstant(name));
    // Names beginning with $ count as already visible, so declaring one as a local fails with 205.
    if (name.length && name.text[0] == '$') return true;
    CXVarref *reference = nullptr;
    const bool found = handler ? handler->findVariable(name, reference) == PS_NORMAL
                               : script && script->findVariable(name, reference) == PS_NORMAL;
    // The lookup hands out a new reference, of which only the existence matters here.
    delete reference;
    return found;
}

// decl ::= name [ "=" token ]
int CXLocaltoken::parseOneName(CXScriptPoint &point) {
    TokenClass tokenClass;
    int read = point.nextToken(tokenClass);
    if (!isDeclarableName(point, read, tokenClass)) return parseFailed(204, point);
    const CXTextSpan name = point.getToken();
    // With explicitVariables on, the name of an existing global is refused as well, so a local
    // cannot hide it.
    if (isVisible(point, name) || (explicitVariables && findGlobalVariable(name))) {
        return parseFailed(205, point);
    }
    CXTextSpan initial;
    // Kept apart from initial, since an empty initial text looks the same as none, and a constant
    // must tell the two apart.
    bool hasValue = false;
    read = point.nextToken(tokenClass);
    if (read == PS_NORMAL && tokenIs(point, "=")) {
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(constant ? 52 : 203, point);
        initial = point.getToken();
        hasValue = true;
    } else if (read == PS_NORMAL) {
        // Usually the comma before the next name, which afterDeclaredName has to see.
        point.backup();
    }
    if (constant && !hasValue) return parseFailed(53, point);

    CXScriptHandler *handler = point.getHandler();
    CXScriptCode *script = point.getScript();
    int declared = 0;
    if (constant) {
        declared = handler ? handler->addConstant(name, initial) : script ? script->addConstant(name, initial) : 0;
    } else {
        CXVarref *reference = nullptr;
        declared = handler ? handler->newVariable(name, initial, reference)
                           : script ? script->addLocal(name, initial, reference) : 0;
        delete reference;
    }
    if (!declared) parseFailed(204, point);
    return declared;
}

// local ::= "local" decl { "," decl }  |  "constant" decl { "," decl }
int CXLocaltoken::parse(CXScriptPoint &point) {
    recordPosition(point);
    for (;;) {
        // For "local a = 1, b" the first round declares a with 1, the comma starts a second round,
        // and b is declared with an empty value.
        if (!parseOneName(point)) return 0;
        const int after = afterDeclaredName(point);
        if (after != 1) return after == 2;
    }
}

ExecStatus CXLocaltoken::exec(CXEvalContext &) { return ES_NORMAL; }

// body-token ::= word | LF | end of text
CXStatement::BodyToken CXStatement::readBodyToken(CXScriptPoint &point, const BodyErrorCodes &codes,
                                                  const CXKeywordEntry *&entry) {
    entry = nullptr;
    TokenClass tokenClass;
    const int read = point.nextToken(tokenClass);
    uint16_t error = 0;
    if (read == PS_EOF) return BODY_END;
    if (read == PS_ERROR) {
        error = codes.tokenError;
    } else if (read == PS_EOL) {
        if (point.skipLine() == PS_NORMAL) return BODY_BLANK;
        error = codes.lineEnd;
    } else if (tokenClass != TC_IDENTIFIER) {
        error = codes.notWord;
    }
    // No code has been chosen when the token is a word, as 0 stands for no error.
    if (error) {
        parseFailed(error, point);
        return BODY_ERROR;
    }
    if (point.lookupKeyword(KT_COMMAND, entry) != PS_NORMAL) entry = nullptr;
    return BODY_WORD;
}


// end ::= "end" word
int CXStatement::parseEndOf(CXScriptPoint &point, const char *word, uint16_t code) {
    TokenClass tokenClass;
    // A line end right after "end" fails like a wrong word, with the same code.
    if (point.nextToken(tokenClass) != PS_NORMAL || !tokenIs(point, word)) return parseFailed(code, point);
    return 1;
}

// body-statement ::= statement
CXStatement *CXStatement::parseBodyStatement(CXScriptPoint &point, const CXKeywordEntry *entry, uint16_t code,
                                             CXStatement *&head, CXStatement *&tail) {
    // On failure the chain stays as it was, because parseOne has already deleted the statement;
    // the earlier statements remain with the chain's owner.
    CXStatement *statement = parseOne(point, entry);
    if (!statement) {
        parseFailed(code, point);
        return nullptr;
    }
    appendStatement(head, tail, statement);
    return statement;
}
