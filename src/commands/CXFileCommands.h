// The commands scripts use on files, processes and the standard streams:
// open and close (also of print jobs and, in the stack form, of stacks),
// read, write and seek.  They work on the kernel's open-file and
// open-process tables and find their entries there by name.
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXGo;
class CXScriptPoint;
class CXVarref;
struct CXReadWant;

// Resource kinds of the open/close keyword table.
enum ResourceKind : int32_t {
    RK_NONE = 0,
    RK_DIRECTORY = 1,
    RK_DRIVER = 2,
    RK_FILE = 3,
    RK_STACK = 4, // close: no kind word, a stack chunk follows
    RK_PRINTING = 5,
    RK_PROCESS = 6,
    RK_SOCKET = 7,
    RK_STDERR = 8,
    RK_STDIN = 9,
    RK_STDOUT = 10,
};

// Read and write units of the unit keyword table.
enum TransferUnit : int32_t {
    TU_CHARS = 1,
    TU_INT1 = 2,
    TU_INT2 = 3,
    TU_INT4 = 4,
    TU_INT8 = 5,
    TU_ITEMS = 6,
    TU_LINES = 7,
    TU_REAL4 = 8,
    TU_REAL8 = 9,
    TU_TOKENS = 10,
    TU_WORDS = 11,
    TU_UINT1 = 12,
    TU_UINT2 = 13,
    TU_UINT4 = 14,
    TU_UINT8 = 15,
};

// open ::= "open" [ "datagram" ] kind [ "to" ] expr [ "for" [ "text" | "binary" ] mode ]
//          [ "with" [ "message" ] expr ]  |  "open" "printing" [ "with" "dialog" ]  |  "open" go-form
class CXOpen : public CXStatement {
public:
    ~CXOpen() override;
    // Parse errors 240 to 245.
    int parse(CXScriptPoint &point) override;
    // Execution errors 334, 335, 336.  Soft failures set the result.  The
    // stack form goes to the stack: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus openFile(const char *path);
    ExecStatus openProcess(CXTextSpan commandLine);
    ExecStatus openSocket(CXEvalContext &context, const std::string &socketName);  // CXSocketCommands.cpp

    CXExpression *name = nullptr;
    CXExpression *message = nullptr;
    CXGo *stackForm = nullptr;
    int32_t kind = RK_NONE;
    int32_t mode = 5; // OM_UPDATE
    bool text = true;
    bool withDialog = false;
    bool datagram = false;
};

// close ::= "close" kind expr  |  "close" "printing"  |  "close" chunk
class CXClose : public CXStatement {
public:
    ~CXClose() override;
    // Parse errors 46, 47, 48.
    int parse(CXScriptPoint &point) override;
    // Execution errors 101 (name), 102 (not a stack).  Closing a stack sends
    // its close messages: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus closeStack(CXEvalContext &context);

    CXExpression *name = nullptr;
    CXChunk *stack = nullptr;
    int32_t kind = RK_STACK;
};

// read ::= "read" "from" kind [ expr ] [ "at" expr ]
//          ( "for" expr [ unit ] | "until" expr | "with" "message" expr )
//          [ "in" expr [ time-unit ] ] [ "with" "message" expr ]
class CXRead : public CXStatement {
public:
    ~CXRead() override;
    // Parse errors 286 to 294, 423.
    int parse(CXScriptPoint &point) override;
    // Execution errors 335, 437, 438, 439, 440, 442, 443, 445.  The result
    // tells "eof", "timed out" or a failure.  Waiting for a process or
    // standard input lets timer messages run: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseAmount(CXScriptPoint &point);
    int parseTail(CXScriptPoint &point);
    // CXSocketCommands.cpp
    ExecStatus readSocket(CXEvalContext &context, const std::string &socketName, double seconds);
    ExecStatus socketWant(CXEvalContext &context, CXReadWant &want);

    CXExpression *name = nullptr;
    CXExpression *amount = nullptr;
    CXExpression *timeout = nullptr;
    CXExpression *positionOrMessage = nullptr;
    CXVarref *it = nullptr;
    int32_t kind = RK_NONE;
    int32_t form = 0; // 2 for, 5 until, 0 only a message
    int32_t unit = TU_CHARS;
    uint16_t timeoutUnit = 0;
    bool hasPosition = false;
};

// write ::= "write" expr "to" kind [ expr ] [ "at" expr | "with" "message" expr ]
//           [ [ preposition ] unit ]
class CXWrite : public CXStatement {
public:
    ~CXWrite() override;
    // Parse errors 427 to 432.
    int parse(CXScriptPoint &point) override;
    // Execution errors 200 (a piece that is no number), 576.  Writing to a
    // process whose input is full waits and lets timer messages run: runs
    // scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseTail(CXScriptPoint &point);
    ExecStatus writeSocket(CXEvalContext &context, const std::string &socketName);  // CXSocketCommands.cpp

    CXExpression *data = nullptr;
    CXExpression *name = nullptr;
    CXExpression *positionOrMessage = nullptr;
    int32_t kind = RK_NONE;
    int32_t unit = TU_CHARS;
    bool hasPosition = false;
};

// seek ::= "seek" ( "to" | "rel" | "relative" | "from" ) expr "in" "file" expr
class CXSeek : public CXStatement {
public:
    ~CXSeek() override;
    // Parse errors 335 to 341.
    int parse(CXScriptPoint &point) override;
    // Execution errors 480, 481, 482.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *position = nullptr;
    CXExpression *file = nullptr;
    bool relative = false;
};
