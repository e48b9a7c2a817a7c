// Commands that extend the message path or start and stop long-running
// activities: insert and remove (front and back scripts), start and stop
// (stacks in use, background editing, moves, players), accept (listening
// sockets), and reply and request (messages between programs, which this
// platform does not carry).
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXObject;
class CXScriptPoint;
class CXVarref;

// The kinds of start and stop (the start table), in its numbering.
enum StartKind : uint16_t {
    SK_NONE = 0,
    SK_DRAG = 1,
    SK_EDITING = 2,
    SK_MOVING = 3,
    SK_PLAYER = 4,
    SK_PLAYING = 5,
    SK_USING = 6,
};

class CXInsert : public CXStatement {
public:
    ~CXInsert() override;
    // insert ::= "insert" [ "the" ] "script" "of" object "into" ( "front" | "back" )
    // Parse errors 186 "script" or "of", 183 object, 184 "into", 185
    // neither front nor back.
    int parse(CXScriptPoint &point) override;
    // The object's script sees messages first among the front scripts, or
    // first among the back scripts; an earlier entry of it goes.  Execution
    // error 243 object.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
    bool front = false;
};

class CXRemove : public CXStatement {
public:
    ~CXRemove() override;
    // remove ::= "remove" [ "the" ] ( "script" [ "of" ] object | "all" word )
    //                "from" ( "front" | "back" )
    //          | "remove" group { "from" } card
    // Parse errors 295 object, group or card, 296 "from", 297 neither front
    // nor back.
    int parse(CXScriptPoint &point) override;
    // The object's entry (or every entry) of the front or back scripts is
    // marked removed, or the card stops showing the group.  Execution
    // errors 447 object, group or card, 448 not a group, 449 not a card.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseRing(CXScriptPoint &point);
    ExecStatus removeGroup(CXEvalContext &context);

    CXChunk *object = nullptr;
    CXChunk *card = nullptr;
    bool scriptForm = false;
    bool all = false;
    bool front = false;
};

class CXStart : public CXStatement {
public:
    CXStart() : kind(SK_NONE) {}
    ~CXStart() override;
    // start ::= "start" kind ( [ "stack" ] expr | object )
    // Parse errors 366 nothing after start, 365 not a kind, 364 the stack
    // name or the object.
    int parse(CXScriptPoint &point) override;
    // using: the stack (found from the default stack) goes to the end of
    // the stacks in use and is sent "libraryStack" (runs scripts).  Other
    // kinds: players and background editing are not available here; the
    // result says so.  Execution errors 524 stack or object not found, 525
    // the stack cannot be modified, 526 neither player nor group.
    ExecStatus exec(CXEvalContext &context) override;

protected:
    explicit CXStart(StartKind preset) : kind(preset) {}

private:
    ExecStatus startObject(CXEvalContext &context);

    CXChunk *object = nullptr;
    CXExpression *stackName = nullptr;
    StartKind kind;
};

// library ::= "library" [ "stack" ] expr: start using.
class CXLibrary : public CXStart {
public:
    CXLibrary() : CXStart(SK_USING) {}
};

class CXStop : public CXStatement {
public:
    ~CXStop() override;
    // stop ::= ("stop" | "release") kind [ [ "stack" ] expr | object ]
    // Parse errors 378 nothing after stop, 377 not a kind, 364 the stack
    // name, 376 no object where one is needed.
    int parse(CXScriptPoint &point) override;
    // editing ends background editing, moving stops a move where it is,
    // using takes the stack out of the stacks in use and sends it
    // "releaseStack" (runs scripts).  player and playing without a player
    // stop the sound ("playStopped" runs scripts); players are not built: a
    // player named sets the result "not supported".  Execution errors 530
    // object or stack not found, 531 not a group.
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus stopUsing(CXEvalContext &context);

    CXChunk *object = nullptr;
    CXExpression *stackName = nullptr;
    StartKind kind = SK_NONE;
};

class CXAccept : public CXStatement {
public:
    ~CXAccept() override;
    // accept ::= "accept" [ "datagram" | "datagrams" ] { "connections" | "on" | "port" }
    //                expr [ "with" ] [ message-word ] expr
    // Parse error 3 port or message.
    int parse(CXScriptPoint &point) override;
    // Listens on the port of every address, the messages going to the
    // object running the handler.  A port outside 1 to 65535 ("invalid
    // port") or one that cannot be bound opens nothing and sets the result.
    // Execution error 4 port or message.
    ExecStatus exec(CXEvalContext &context) override;

    // The port a number names, rounded half away from zero; false outside
    // 0 to 65535 (and for NaN).
    static bool portOf(double number, uint16_t &port);

private:
    CXExpression *port = nullptr;
    CXExpression *message = nullptr;
    bool datagram = false;
};

class CXReply : public CXStatement {
public:
    ~CXReply() override;
    // reply ::= "reply" [ "error" ] expr [ "with" [ "keyword" ] expr ]
    // Parse errors 323 value, 324 keyword.
    int parse(CXScriptPoint &point) override;
    // The result "not supported".  Execution errors 467 keyword, 468 value.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *value = nullptr;
    CXExpression *keyword = nullptr;
    bool error = false;
};

class CXRequest : public CXStatement {
public:
    ~CXRequest() override;
    // request ::= "request" expr [ "from" ] [ "of" ] [ "program" ] expr
    //           | "request" ( "ae" | "appleevent" ) kind [ "with" [ "keyword" ] expr ]
    // Parse errors 325 expression, 326 program, 327 nothing after the event
    // word, 328 not a request kind.
    int parse(CXScriptPoint &point) override;
    // It becomes empty and the result "not supported".  Execution errors
    // 469 keyword, 470 expression, 471 program.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseEvent(CXScriptPoint &point);

    CXExpression *value = nullptr;
    CXExpression *program = nullptr;
    CXVarref *it = nullptr;
    uint16_t requestKind = 0;
};
