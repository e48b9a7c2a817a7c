// The message-path commands (insert, remove, start and stop using) and the
// commands of activities this build has no service for yet: those parse in
// full and set the result to say so.
#include "CXLibraries.h"

#include "CXCodes.h"

#include "CXAudioClip.h"
#include "CXCard.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObjectList.h"
#include "CXOsServices.h"
#include "CXPlay.h"
#include "CXPlayer.h"
#include "CXScriptPoint.h"
#include "CXSocketCommands.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "CXVarref.h"

#include <cmath>
#include <string>

namespace {

// "with" among the connecting words; "error" and its synonyms among the
// lock words; the event word of request among the request kinds.
constexpr uint16_t WORD_WITH = 7;
constexpr uint16_t LOCK_ERRORS = 3;
constexpr uint16_t REQUEST_EVENT = 1;
constexpr uint16_t INSERT_FRONT = 1;
constexpr uint16_t ACCEPT_DATAGRAM = 1;

const CXTextSpan notSupported("not supported");

// Steps over a word of the table when the next token is one; false (with
// nothing read) otherwise.  PS_ERROR comes back as false too, after the
// tokenizer logged it.
bool skipTableWord(CXScriptPoint &point, int table, uint16_t &code) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(table, entry) != PS_NORMAL) {
        point.backup();
        return false;
    }
    code = entry->code;
    return true;
}

// The next token as a word of the table: PS_NORMAL with its code, PS_EOL or
// PS_EOF when nothing follows, PS_NO_MATCH for another token.
int readTableWord(CXScriptPoint &point, int table, uint16_t &code) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status != PS_NORMAL) return status;
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(table, entry) != PS_NORMAL) return PS_NO_MATCH;
    code = entry->code;
    return PS_NORMAL;
}

// with ::= "with" [ message-word ] expr
// Where the expression is required (accept) "with" may be left out; else
// the clause is optional as a whole.
int parseWithClause(CXScriptPoint &point, CXExpression *&expression, uint16_t code, bool required) {
    const int status = point.skipToken(KT_REPEAT, KW_WORD, WORD_WITH);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL && !required) return 1;
    if (point.skipToken(KT_MESSAGE, KW_CHUNK, 0) == PS_ERROR) return 0;
    return point.parseExpression(false, true, expression) ? 1 : parseFailed(code, point);
}

// The object a chunk names, or null (after the chunk's own errors).  Runs
// scripts.
CXObject *resolve(CXChunk *chunk, CXEvalContext &context) {
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    return chunk && chunk->getObject(context, found, cardId, true) ? found : nullptr;
}

// The stack a name expression names, found from the default stack; null
// when the expression fails or nothing has the name.  Reads stack files and
// runs scripts.
CXStack *findNamedStack(CXExpression *expression, CXEvalContext &context) {
    std::string name;
    if (!fileio::evaluateName(expression, context, name)) return nullptr;
    const CXTextSpan span = fileio::spanOf(name);
    if (defaultStack) return defaultStack->findStackByName(span);
    return dispatcher ? dispatcher->findStackByName(span) : nullptr;
}

// The player a resolved object is, or none.
CXPlayer *asPlayer(CXObject *object) {
    return object && object->getType() == CT_PLAYER ? static_cast<CXPlayer *>(object) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// insert

CXInsert::~CXInsert() { delete object; }

// insert ::= "insert" [ "the" ] "script" "of" object "into" ( "front" | "back" )
int CXInsert::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.skipToken(KT_FACTOR, KW_THE, 0) == PS_ERROR) return 0;
    if (point.skipToken(KT_FACTOR, KW_PROPERTY, P_SCRIPT) != PS_NORMAL ||
        point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF) != PS_NORMAL)
        return parseFailed(186, point);
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(183, point);
    if (point.skipToken(KT_FACTOR, KW_PREP, PREP_INTO) != PS_NORMAL) return parseFailed(184, point);
    uint16_t code = 0;
    if (readTableWord(point, KT_INSERT, code) != PS_NORMAL) return parseFailed(185, point);
    front = code == INSERT_FRONT;
    return 1;
}

ExecStatus CXInsert::exec(CXEvalContext &context) {
    CXObject *found = resolve(object, context);
    if (!found) return execFailed(243, line, column);
    CXObjectList::insertAtHead(front ? frontScripts : backScripts, found);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// remove

CXRemove::~CXRemove() {
    delete object;
    delete card;
}

// ring ::= "from" ( "front" | "back" )
int CXRemove::parseRing(CXScriptPoint &point) {
    if (point.skipToken(KT_FACTOR, KW_PREP_FROM, PREP_FROM) != PS_NORMAL) return parseFailed(296, point);
    uint16_t code = 0;
    if (readTableWord(point, KT_INSERT, code) != PS_NORMAL) return parseFailed(297, point);
    front = code == INSERT_FRONT;
    return 1;
}

// remove ::= "remove" [ "the" ] ( "script" [ "of" ] object | "all" word ) ring
//          | "remove" group { "from" } card
int CXRemove::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.skipToken(KT_FACTOR, KW_THE, 0) == PS_ERROR) return 0;
    if (point.skipToken(KT_FACTOR, KW_PROPERTY, P_SCRIPT) == PS_NORMAL) {
        scriptForm = true;
        if (point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF) == PS_ERROR) return 0;
        object = new CXChunk(false);
        if (!object->parse(point, false)) return parseFailed(295, point);
        return parseRing(point);
    }
    if (fileio::skipWord(point, "all")) {
        all = true;
        TokenClass tokenClass;
        if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(295, point);
        return parseRing(point);
    }
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(295, point);
    int status;
    while ((status = point.skipToken(KT_FACTOR, KW_PREP_FROM, PREP_FROM)) == PS_NORMAL) {}
    if (status == PS_ERROR) return 0;
    card = new CXChunk(false);
    if (!card->parse(point, false)) return parseFailed(295, point);
    return 1;
}

ExecStatus CXRemove::removeGroup(CXEvalContext &context) {
    CXObject *group = resolve(object, context);
    if (!group) return execFailed(447, line, column);
    if (group->getType() != CT_GROUP) return execFailed(448, line, column);
    CXObject *holder = resolve(card, context);
    if (!holder) return execFailed(447, line, column);
    if (holder->getType() != CT_CARD) return execFailed(449, line, column);
    static_cast<CXCard *>(holder)->removeControl(group, true);
    return ES_NORMAL;
}

ExecStatus CXRemove::exec(CXEvalContext &context) {
    if (!scriptForm && !all) return removeGroup(context);
    CXObjectList *const ring = front ? frontScripts : backScripts;
    if (all) {
        for (CXObjectList *entry : ringOf(ring)) entry->removed = true;
        return ES_NORMAL;
    }
    CXObject *found = resolve(object, context);
    if (!found) return execFailed(447, line, column);
    found->removeFromScriptList(ring);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// start, library

CXStart::~CXStart() {
    delete object;
    delete stackName;
}

// start ::= "start" kind ( [ "stack" ] expr | object )    library ::= "library" [ "stack" ] expr
int CXStart::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (kind == SK_NONE) {
        uint16_t code = 0;
        const int status = readTableWord(point, KT_START, code);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL && status != PS_NO_MATCH) return parseFailed(366, point);
        if (status == PS_NO_MATCH) return parseFailed(365, point);
        kind = StartKind(code);
    }
    if (kind == SK_USING) {
        if (point.skipToken(KT_FACTOR, KW_CHUNK, CT_STACK) == PS_ERROR) return 0;
        if (!point.parseExpression(false, true, stackName)) return parseFailed(364, point);
        return 1;
    }
    // "player" begins the object reference.
    if (kind == SK_PLAYER) point.backup();
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(364, point);
    return 1;
}

ExecStatus CXStart::startObject(CXEvalContext &context) {
    CXObject *found = resolve(object, context);
    if (!found) return execFailed(524, line, column);
    if (CXPlayer *player = asPlayer(found)) {
        player->play(CXTextSpan());
        return ES_NORMAL;
    }
    if (found->getType() != CT_GROUP) return execFailed(526, line, column);
    CXStack *stack = found->getStack();
    if (stack && stack->getCantModify()) return execFailed(525, line, column);
    // Background editing needs the group's controls as the stack's own,
    // which stacks cannot do yet.
    osSetResult(notSupported);
    return ES_NORMAL;
}

ExecStatus CXStart::exec(CXEvalContext &context) {
    if (kind != SK_USING) return startObject(context);
    CXStack *stack = findNamedStack(stackName, context);
    if (!stack) return execFailed(524, line, column);
    stacksInUseAdd(stack);
    stack->sendMessage("libraryStack");
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// stop, release

CXStop::~CXStop() {
    delete object;
    delete stackName;
}

// stop ::= ("stop" | "release") kind [ [ "stack" ] expr | object ]
int CXStop::parse(CXScriptPoint &point) {
    recordPosition(point);
    uint16_t code = 0;
    const int status = readTableWord(point, KT_START, code);
    if (status == PS_ERROR) return 0;
    if (status == PS_NO_MATCH) return parseFailed(377, point);
    if (status != PS_NORMAL) return parseFailed(378, point);
    kind = StartKind(code);
    if (kind == SK_USING) {
        if (point.skipToken(KT_FACTOR, KW_CHUNK, CT_STACK) == PS_ERROR) return 0;
        if (!point.parseExpression(false, true, stackName)) return parseFailed(364, point);
        return 1;
    }
    if (kind == SK_PLAYER) point.backup();
    // The object is tried quietly: only editing may go without one.
    const CXScriptPoint before(point);
    object = new CXChunk(false);
    ++errorSuppressCount;
    const bool parsed = object->parse(point, false) != 0;
    --errorSuppressCount;
    if (parsed) return 1;
    delete object;
    object = nullptr;
    point = before;
    return kind == SK_EDITING ? 1 : parseFailed(376, point);
}

ExecStatus CXStop::stopUsing(CXEvalContext &context) {
    CXStack *stack = findNamedStack(stackName, context);
    if (!stack) return execFailed(530, line, column);
    stacksInUseRemove(stack);
    stack->sendMessage("releaseStack");
    return ES_NORMAL;
}

ExecStatus CXStop::exec(CXEvalContext &context) {
    if (kind == SK_USING) return stopUsing(context);
    CXObject *found = nullptr;
    if (object && !(found = resolve(object, context))) return execFailed(530, line, column);
    if (CXPlayer *player = asPlayer(found)) {
        // A clip's temporary player stops; a player object only pauses.
        if (player->isTemporary()) player->stop();
        else player->setPaused(true);
        return ES_NORMAL;
    }
    switch (kind) {
    case SK_EDITING: {
        if (found && found->getType() != CT_GROUP) return execFailed(531, line, column);
        CXStack *stack = found ? found->getStack() : defaultStack;
        if (stack) stack->stopEditingBackground();
        break;
    }
    case SK_MOVING:
        if (screen) screen->stopMoving(found, false);
        break;
    case SK_PLAYER:
    case SK_PLAYING:
        // Without a player the sound stops.
        stopPlaying();
        break;
    default:
        // drag: nothing.
        break;
    }
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// accept

CXAccept::~CXAccept() {
    delete port;
    delete message;
}

// accept ::= "accept" [ "datagram" | "datagrams" ] { "connections" | "on" | "port" }
//                expr [ "with" ] [ message-word ] expr
int CXAccept::parse(CXScriptPoint &point) {
    recordPosition(point);
    uint16_t code = 0;
    for (int words = 0; words < 4 && skipTableWord(point, KT_ACCEPT, code); ++words)
        if (code == ACCEPT_DATAGRAM) datagram = true;
    if (!point.parseExpression(false, true, port)) return parseFailed(3, point);
    return parseWithClause(point, message, 3, true);
}

bool CXAccept::portOf(double number, uint16_t &port) {
    const double rounded = std::round(number);
    if (!(rounded >= 0.0 && rounded <= 65535.0)) return false;
    port = uint16_t(rounded);
    return true;
}

ExecStatus CXAccept::exec(CXEvalContext &context) {
    double number = 0.0;
    {
        CXEvalContext value(context);
        if (!port->eval(value)) return execFailed(4, line, column);
        if (!value.getReal(number, line, column, 4)) return ES_ERROR;
    }
    std::string name;
    if (!fileio::evaluateName(message, context, name)) return execFailed(4, line, column);
    uint16_t portNumber = 0;
    // A port beyond 16 bits must not wrap round to another one; 0 names none.
    if (!portOf(number, portNumber) || portNumber == 0) {
        osSetResult(CXTextSpan("invalid port"));
        return ES_NORMAL;
    }
    socketCommandAccept(portNumber, datagram, context.object, name);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// reply, request

CXReply::~CXReply() {
    delete value;
    delete keyword;
}

// reply ::= "reply" [ "error" ] expr [ "with" [ "keyword" ] expr ]
int CXReply::parse(CXScriptPoint &point) {
    recordPosition(point);
    uint16_t code = 0;
    if (skipTableWord(point, KT_LOCK, code)) {
        error = code == LOCK_ERRORS;
        if (!error) point.backup();
    }
    if (!point.parseExpression(false, true, value)) return parseFailed(323, point);
    return parseWithClause(point, keyword, 324, false);
}

ExecStatus CXReply::exec(CXEvalContext &context) {
    std::string text;
    if (keyword && !fileio::evaluateName(keyword, context, text)) return execFailed(467, line, column);
    if (!fileio::evaluateName(value, context, text)) return execFailed(468, line, column);
    osSetResult(notSupported);
    return ES_NORMAL;
}

CXRequest::~CXRequest() {
    delete value;
    delete program;
    delete it;
}

// event ::= kind [ "with" [ "keyword" ] expr ]
int CXRequest::parseEvent(CXScriptPoint &point) {
    const int status = readTableWord(point, KT_APPLEEVENT, requestKind);
    if (status == PS_ERROR) return 0;
    if (status == PS_NO_MATCH) return parseFailed(328, point);
    if (status != PS_NORMAL) return parseFailed(327, point);
    return parseWithClause(point, value, 325, false);
}

// request ::= "request" expr [ "from" ] [ "of" ] [ "program" ] expr
//           | "request" ( "ae" | "appleevent" ) event
int CXRequest::parse(CXScriptPoint &point) {
    recordPosition(point);
    uint16_t code = 0;
    if (skipTableWord(point, KT_APPLEEVENT, code)) {
        if (code == REQUEST_EVENT) return parseEvent(point) ? getIt(point, it) : 0;
        point.backup();
    }
    if (!point.parseExpression(false, true, value)) return parseFailed(325, point);
    if (point.skipToken(KT_FACTOR, KW_PREP_FROM, PREP_FROM) == PS_ERROR ||
        point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF) == PS_ERROR)
        return 0;
    fileio::skipWord(point, "program");
    if (!point.parseExpression(false, true, program)) return parseFailed(326, point);
    return getIt(point, it);
}

ExecStatus CXRequest::exec(CXEvalContext &context) {
    std::string text;
    if (requestKind != 0) {
        if (value && !fileio::evaluateName(value, context, text)) return execFailed(469, line, column);
    } else {
        if (!fileio::evaluateName(program, context, text)) return execFailed(471, line, column);
        if (!fileio::evaluateName(value, context, text)) return execFailed(470, line, column);
    }
    // Messages between programs have no carrier on this platform.
    CXEvalContext nothing(context, CXEvalContext::EmptyValue{});
    nothing.setEmpty();
    if (!it->set(nothing, false)) return execFailed(470, line, column);
    osSetResult(notSupported);
    return ES_NORMAL;
}
