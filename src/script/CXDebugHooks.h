// The engine's side of the message box and of the script debugger: values put
// into msg go to the "Message Box" stack (to standard output without a user
// interface), and while a traced stack's handlers run, statements report to
// the "Script Debugger" stack and wait while it holds them.
#pragma once

#include "CXGlobals.h"
#include "CXTypes.h"

#include <cstdint>

class CXArgNode;
class CXCard;
class CXEvalContext;
class CXObject;
class CXStack;
class CXVarCell;

// The two stacks are found by name and kept; a kept one is checked to be
// still loaded under its name before it is used, and found again otherwise.
extern CXStack *messageBoxStack;   // the "Message Box" stack
extern CXStack *debuggerStack;     // the "Script Debugger" stack
extern CXObject *debuggerCard;     // what receives the trace messages
extern int16_t debugDepth;         // debugger waits now nested
extern CXStack *traceStack;        // the traced stack; null when tracing is off
extern bool traceReturn;           // the debugger lets the held handler go on
extern bool traceAbort;            // tracing stays off when the debugger returns
extern CXEvalContext *debugContext; // context of the handler the debugger holds
extern CXEvalContext *doContext;    // the issuer's context while debugdo runs
extern uint32_t traceWindow;       // the traced stack's window while it is held

// Installs messageBoxPut and sendUpdateVariable as the variables' hooks.
void installScriptHooks();

// Shows the context's value (a number made text): without a user interface
// on standard output, with one LF added unless it ends with one.
void messageBoxPut(CXEvalContext &context);

// The trace messages.  Each may run the debugger's scripts and wait for
// events, so handlers run and objects may go away meanwhile.
void sendTrace(CXEvalContext &context, uint16_t line, uint16_t column);
void sendTraceBreak(CXEvalContext &context, uint16_t line, uint16_t column);
void sendTraceError(CXEvalContext &context, uint16_t line, uint16_t column, uint16_t code);
void sendTraceDone(CXEvalContext &context);
void sendUpdateVariable(CXEvalContext &context, CXVarCell &variable);
// Builds the arguments of trace, traceBreak and traceError (trace id,
// handler name, line, column and, when code is not 0, the error log after
// code was added) and sends them to the debugger.
void sendDebugMessage(CXEvalContext &context, const char *message, uint16_t line, uint16_t column,
                      uint16_t code);
// Delivers a message to the debugger and waits (running the display's wait,
// so scripts run and objects may go away) until it sets traceReturn, quit
// is requested or the debugger stack is gone.
void sendToDebugger(CXEvalContext &context, const char *message, CXArgNode *arguments);

// True when a running script is to stop: the abort key, or memory that ran
// out (abortPending).  Cheap: the display polls only after its alarm fired.
// The display's abort-key poll, out of line.
bool abortKeyPressed();
inline bool scriptAbortRequested() { return abortPending || (screen && abortKeyPressed()); }
