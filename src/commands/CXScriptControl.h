// The commands that steer script execution: do and debugdo (run a text as
// statements), wait (for a time or a condition), return (end a handler with
// a value), quit (end the program) and breakpoint (stop in the debugger).
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXEvalContext;
class CXExpression;
class CXScriptPoint;

// The seconds of an amount in a duration unit (F_TICKS, F_SECONDS or
// F_MILLISECONDS), as wait and a delayed send read them.
double durationSeconds(double amount, uint16_t unit);

// do ::= "do" expr          debugdo ::= "debugdo" expr
class CXDo : public CXStatement {
public:
    ~CXDo() override;
    // Parse error 75.
    int parse(CXScriptPoint &point) override;
    // Compiles the value anew and runs it in a copy of the context.
    // Execution errors 148 value, 149 a line end not passed, 150 not a word,
    // 151 a control word, 146 a statement's parse failed, 147 a statement
    // failed, 145 the abort key.  Runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

protected:
    explicit CXDo(bool isDebug) : debug(isDebug) {}

private:
    // The statement chain of the text at the point; null after an error
    // was logged.
    CXStatement *compile(CXScriptPoint &point, CXTextSpan text);
    ExecStatus run(CXStatement *chain, CXEvalContext &context, CXTextSpan text);

    CXExpression *text = nullptr;
    uint8_t debug;
};

class CXRegularDo : public CXDo {
public:
    CXRegularDo() : CXDo(false) {}
};

// While the debugger holds a handler, debugdo runs in that handler's context.
class CXDebugDo : public CXDo {
public:
    CXDebugDo() : CXDo(true) {}
};

// wait ::= "wait" [ "for" ] expr [unit] | "wait" ("until" | "while") expr
class CXWait : public CXStatement {
public:
    ~CXWait() override;
    // Parse errors 424 nothing follows, 423 expression.
    int parse(CXScriptPoint &point) override;
    // Waits through the display with dispatching off: delayed script
    // messages and idle messages are not delivered meanwhile; the engine's
    // own timers go on and may run scripts.  Execution errors 572 value, 573
    // a duration that is no number, 571 an aborted wait; the forms each,
    // forever, step and with fail without an entry.
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus waitFor(CXEvalContext &context);

    uint16_t form = 0; // repeat-form code: 2 duration, 5 until, 6 while
    CXExpression *value = nullptr;
    uint16_t unit = 0;
};

// return ::= "return" expr
class CXReturn : public CXStatement {
public:
    ~CXReturn() override;
    // Parse error 331.
    int parse(CXScriptPoint &point) override;
    // The value goes whole into the result variable; ends the handler.
    // Execution error 473.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *value = nullptr;
    // The value is a function call, whose value the result holds already.
    bool returnsCall = false;
};

// quit ::= "quit" [ expr ]
class CXQuit : public CXStatement {
public:
    ~CXQuit() override;
    // Never fails: a missing or malformed exit code is ignored.
    int parse(CXScriptPoint &point) override;
    // Sends "quitCX" to the default stack (runs scripts), takes a numeric
    // exit code for the process, ends the main loop and unwinds every
    // running handler.  Fails only when the quitCX handler failed.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *exitCodeValue = nullptr;
};

// breakpoint ::= "breakpoint"
class CXBreakPoint : public CXStatement {
public:
    // While the debugger traces it is sent "traceBreak" (runs its scripts
    // and waits); otherwise nothing.  Always 1.
    ExecStatus exec(CXEvalContext &context) override;
};
