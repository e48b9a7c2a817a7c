// The system, time and environment queries (date and time, the clocks, the
// engine and the machine, memory, the last system error, temporary names,
// the playing media), the file and process queries (the current
// directory's files and directories, the open files and processes) and the
// shell function.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXExpression;

// A query without arguments, answered by the table entry of its code.  Only
// the process queries change anything: they first update the table of open
// processes, dropping ended ones whose output has been read.
class CXSystemQuery : public CXFunction {
public:
    // Leaves the value in the context: 0, or the execution error to log.
    using Answer = uint16_t (*)(CXEvalContext &context);
    explicit CXSystemQuery(Answer answer) : answer(answer) {}
    // Execution error 186 for files and directories in secure mode.
    int eval(CXEvalContext &context) override;

private:
    const Answer answer;
};

// The query of a code, or null when the code is none of them.
CXExpression *newSystemQuery(int16_t code);

// hasMemory(bytes): whether a block of that many bytes (rounded half away
// from zero) can be allocated by the C library's allocator now; the block is
// freed at once.  0 or less is always true, more than the address space can
// hold always false.  Execution error 222 (with 569 for a value that is no
// number).
class CXHasMemory : public CXOneArgFunction {
public:
    CXHasMemory() : CXOneArgFunction(162, 222) {}
    int eval(CXEvalContext &context) override;
};

// shell(command): the output (standard output and error together) of the
// command run by the shell; the result receives its exit status.  Waits for
// the shell through the display, so timers may run scripts.  Execution
// errors 499 secure mode, 498 argument, 497 the command could not be run or
// its output could not be read.
class CXShell : public CXOneArgFunction {
public:
    CXShell() : CXOneArgFunction(355, 498) {}
    int eval(CXEvalContext &context) override;
};
