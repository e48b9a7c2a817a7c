// Commands that act like the user: click and drag feed mouse events through
// the entry points real X events take, type feeds keys to the default
// stack, focus moves the keyboard focus, beep rings the bell and move
// slides an object along a path.  Their waits go through the display, so
// timers keep running.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

class CXClickCmd : public CXStatement {
public:
    ~CXClickCmd() override;
    // click ::= "click" [ "with" ] [ "button" expr ] "at" expr [ "with" keys ]
    // Parse errors 41 button, 43 no "at", 42 point.
    int parse(CXScriptPoint &point) override;
    // Execution errors 94 button, 95 point, 96 point not two numbers, 93
    // aborted.  Runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *buttonExpression = nullptr;
    CXExpression *where = nullptr;
    uint16_t modifiers = 0;
    uint16_t button = 1;
};

class CXDrag : public CXStatement {
public:
    ~CXDrag() override;
    // drag ::= "drag" [ "with" ] [ "button" expr ] "from" expr "to" expr
    //          [ "with" keys ]
    // Parse errors 77 button, 80 no "from", 79 start, 81 no "to", 78 end.
    int parse(CXScriptPoint &point) override;
    // Execution errors 156 button, 159/160 start, 157/158 end, 155
    // aborted.  Runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *buttonExpression = nullptr;
    CXExpression *from = nullptr;
    CXExpression *to = nullptr;
    uint16_t modifiers = 0;
    uint16_t button = 1;
};

class CXType : public CXStatement {
public:
    ~CXType() override;
    // type ::= "type" expr [ "with" keys ]      parse error 403
    int parse(CXScriptPoint &point) override;
    // Execution errors 555 text, 554 aborted.  Runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *text = nullptr;
    uint16_t modifiers = 0;
};

class CXFocus : public CXStatement {
public:
    ~CXFocus() override;
    // focus ::= "focus" [ "on" ] chunk      parse error 121
    int parse(CXScriptPoint &point) override;
    // Execution error 192 when the object is no control (or a group).
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
};

class CXBeep : public CXStatement {
public:
    ~CXBeep() override;
    // beep ::= "beep" [ expr ]      never fails
    int parse(CXScriptPoint &point) override;
    // Execution error 40 for a count that is no number.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *count = nullptr;
};

class CXMove : public CXStatement {
public:
    ~CXMove() override;
    // move ::= "move" chunk [ "from" expr ] ( "to" | "rel" | "relative" ) expr
    //          [ "in" expr [ unit ] ] [ "without" ( "messages" | "waiting" ) ]
    // Parse errors 228 object, 230 start, 232 neither "to" nor "relative",
    // 229 destination, 368 duration, 231 "without" another word.
    int parse(CXScriptPoint &point) override;
    // Execution errors 293 object, 294 destination, 297/299 not a point,
    // 298 start, 295 duration, 296 duration no number, 292 aborted.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
    CXExpression *from = nullptr;
    CXExpression *destination = nullptr;
    CXExpression *duration = nullptr;
    uint16_t unit = 0;
    bool relative = false;
    bool messages = true;
    bool waiting = true;
};
