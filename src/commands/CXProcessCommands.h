// The kill command, which signals a process the scripts opened or any other
// process by its id, and the filter command, which keeps the lines of a
// container that match a wildcard pattern.
#pragma once

#include "CXStatement.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

// Signal numbers that stand for names with no signal on this system.
constexpr int SIGNAL_NONE_HERE = 100;

class CXKill : public CXStatement {
public:
    ~CXKill() override;
    // kill ::= "kill" [ signal ] "process" expr
    // Parse errors 196 no "process" after the signal, 195 the process name.
    int parse(CXScriptPoint &point) override;
    // Signals the open process of that name, or else the process whose id
    // the name is.  For 15 and 9 an open process's pipes are closed first
    // and the command waits up to about a second for it to end; the wait
    // goes through the display without dispatching, so the engine's timers
    // may run scripts meanwhile.  One still running is given to the list of
    // external programs (reaped later, killed at shutdown) and the result
    // becomes "Process didn't die.".  Never signals pid 0 or a negative pid
    // (process groups) nor the engine itself.  Execution errors 256 secure
    // mode or the name, 257 the signal, 496 the wait was aborted.
    ExecStatus exec(CXEvalContext &context) override;

    // The signal of a name such as "hup" or "KILL"; 15 for a name not known.
    static int signalByName(CXTextSpan name);

private:
    bool evalSignal(CXEvalContext &context, int &signalNumber) const;
    ExecStatus killOpenProcess(uint16_t index, int signalNumber) const;

    CXExpression *signal = nullptr;  // none: 15
    CXExpression *process = nullptr;
};

class CXFilter : public CXStatement {
public:
    ~CXFilter() override;
    // filter ::= "filter" container [ "with" ] expr
    // Parse errors 115 container, 116 pattern.
    int parse(CXScriptPoint &point) override;
    // The container keeps its matching lines; empty lines go.  Literal bytes
    // of the pattern ignore case unless the context's caseSensitive is set.
    // Execution errors 187 container, 188 pattern, 189 storing.  May run
    // scripts (the container and the pattern are evaluated).
    ExecStatus exec(CXEvalContext &context) override;

    // The non-empty lines of text that match the pattern, joined by LF.
    static std::string filterLines(CXTextSpan text, CXTextSpan pattern, bool caseSensitive);

private:
    CXChunk *container = nullptr;
    CXExpression *pattern = nullptr;
};
