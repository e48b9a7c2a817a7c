// The kill and filter commands.  Kill reaches processes only through the
// kernel's process table and its kill service, which refuses process groups.
#include "CXProcessCommands.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"
#include "CXScriptPoint.h"
#include "CXTextConv.h"
#include "CXWildcard.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// The "process" word of kill, an entry of the open kinds.
constexpr uint16_t KIND_PROCESS = 6;
// "with" among the connecting words.
constexpr uint16_t WORD_WITH = 7;

// The signal names, searched from the last row to the first.
const struct SignalName {
    const char *name;
    int number;
} signalNames[] = {
    {"abrt", 6},    {"alrm", 14},  {"bus", 7},     {"chld", 17},   {"cld", 17},
    {"cont", 18},   {"emt", 100},  {"fpe", 8},     {"hup", 1},     {"ill", 4},
    {"info", 100},  {"int", 2},    {"io", 29},     {"iot", 6},     {"kill", 9},
    {"lwp", 100},   {"phone", 100}, {"pipe", 13},  {"poll", 29},   {"prof", 27},
    {"pwr", 30},    {"quit", 3},   {"segv", 11},   {"stop", 19},   {"sys", 100},
    {"term", 15},   {"trap", 5},   {"tstp", 20},   {"ttin", 21},   {"ttou", 22},
    {"urg", 23},    {"usr1", 10},  {"usr2", 12},   {"vtalrm", 26}, {"waiting", 100},
    {"winch", 28},  {"xcpu", 24},  {"xfsz", 25},
};

bool ends(int signalNumber) { return signalNumber == 15 || signalNumber == 9; }

// The open-process entry of a running process; a handler run during a wait
// may have removed the entry or moved it in the table.
CXOpenEntry *openEntryOfPid(int32_t pid) {
    for (uint16_t i = 0; i < openProcessCount; ++i)
        if (openProcesses[i].pid == pid) return &openProcesses[i];
    return nullptr;
}

// Waits for the process to end, in slices of 0.05 s for 0.95 s at most,
// reaping on each pass.  False when an abort or quit interrupted the wait.
bool waitForEnd(int32_t pid, bool &ended) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(950);
    for (;;) {
        osProcessesReap();
        ended = !openEntryOfPid(pid);
        if (ended) return true;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return true;
        if (osWaitSlice(left < 0.05 ? left : 0.05)) return false;
    }
}

// A process that outlived its kill leaves the table of open processes for
// the list of external programs, which reaps it when it ends and kills it at
// shutdown.  Kept in the table when the list cannot take it.
void giveUpOn(int32_t pid) {
    CXOpenEntry *entry = openEntryOfPid(pid);
    if (entry && externalPidAdd(pid)) entry->pid = 0;
    osSetResult(CXTextSpan("Process didn't die."));
}

// A number as a signal: rounded half away from zero, its absolute value; one
// beyond any signal stays beyond (kill then refuses it).
int signalOfNumber(double value) {
    const double magnitude = std::fabs(std::round(value));
    return magnitude <= double(INT32_MAX) ? int(magnitude) : INT32_MAX;
}

}  // namespace

// ---------------------------------------------------------------------------
// kill

CXKill::~CXKill() {
    delete signal;
    delete process;
}

int CXKill::signalByName(CXTextSpan name) {
    for (size_t i = sizeof signalNames / sizeof signalNames[0]; i > 0; --i) {
        const SignalName &row = signalNames[i - 1];
        if (textIsWord(name, row.name)) return row.number;
    }
    return 15;
}

// kill ::= "kill" [ signal ] "process" expr
int CXKill::parse(CXScriptPoint &point) {
    recordPosition(point);
    int status = point.skipToken(KT_OPEN_KIND, KW_WORD, KIND_PROCESS);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) {
        if (!point.parseExpression(false, true, signal)) return parseFailed(196, point);
        status = point.skipToken(KT_OPEN_KIND, KW_WORD, KIND_PROCESS);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) return parseFailed(196, point);
    }
    if (!point.parseExpression(false, true, process)) return parseFailed(195, point);
    return 1;
}

bool CXKill::evalSignal(CXEvalContext &context, int &signalNumber) const {
    signalNumber = 15;
    if (!signal) return true;
    if (!signal->eval(context)) return false;
    if (context.kind == VK_NUMBER) {
        signalNumber = signalOfNumber(context.number);
        return true;
    }
    context.ensureText();
    const CXTextSpan text = context.kind == VK_ARRAY ? CXTextSpan() : context.text;
    double number = 0.0;
    signalNumber = textToDouble(text, number, context.convertOctals) ? signalOfNumber(number)
                                                                     : signalByName(text);
    return true;
}

// An ended process whose output is still unread keeps its entry with pid 0:
// it is not signalled (pid 0 is the engine's own process group), only its
// pipes are closed.  The shell's entry belongs to the shell function, which
// waits for it itself.
ExecStatus CXKill::killOpenProcess(uint16_t index, int signalNumber) const {
    const CXOpenEntry &entry = openProcesses[index];
    const int32_t pid = entry.pid;
    const bool ownEntry = entry.heldPid == 0;
    if (ends(signalNumber) && ownEntry) osProcessClose(index);
    if (pid > 0) osKill(pid, signalNumber);
    if (pid > 0 && ends(signalNumber) && ownEntry) {
        bool ended = false;
        if (!waitForEnd(pid, ended)) return execFailed(496, getLine(), getColumn(), CXTextSpan());
        if (!ended) giveUpOn(pid);
    }
    openProcessesUpdate();
    return ES_NORMAL;
}

ExecStatus CXKill::exec(CXEvalContext &context) {
    if (secureMode) return execFailed(256, getLine(), getColumn());
    int signalNumber = 15;
    if (!evalSignal(context, signalNumber)) return execFailed(257, getLine(), getColumn());
    if (!process->eval(context)) return execFailed(256, getLine(), getColumn());
    context.ensureText();
    const std::string name = context.kind == VK_ARRAY ? std::string() : std::string(context.text.view());
    const CXTextSpan nameSpan(name.data(), uint32_t(name.size()));

    uint16_t index = 0;
    if (openProcessFind(nameSpan, index)) return killOpenProcess(index, signalNumber);
    // Any other process by its id.  Ids from 2^31 on would turn negative
    // and name process groups.
    uint32_t pid = 0;
    if (textToUint32(nameSpan, pid) && pid != 0 && pid <= uint32_t(INT32_MAX) &&
        int32_t(pid) != osGetPid())
        osKill(int32_t(pid), signalNumber);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// filter

CXFilter::~CXFilter() {
    delete container;
    delete pattern;
}

// filter ::= "filter" container [ "with" ] expr
int CXFilter::parse(CXScriptPoint &point) {
    recordPosition(point);
    container = new CXChunk(true);
    if (!container->parse(point, false)) return parseFailed(115, point);
    if (point.skipToken(KT_REPEAT, KW_WORD, WORD_WITH) == PS_ERROR) return 0;
    if (!point.parseExpression(false, true, pattern)) return parseFailed(116, point);
    return 1;
}

std::string CXFilter::filterLines(CXTextSpan text, CXTextSpan pattern, bool caseSensitive) {
    std::string kept;
    const char *cursor = text.text;
    const char *end = text.text + text.length;
    while (cursor < end) {
        const void *found = std::memchr(cursor, '\n', size_t(end - cursor));
        const char *lineEnd = found ? static_cast<const char *>(found) : end;
        const CXTextSpan line(cursor, uint32_t(lineEnd - cursor));
        if (line.length > 0 && wildcardMatch(line, pattern, caseSensitive)) {
            if (!kept.empty()) kept += '\n';
            kept.append(line.text, line.length);
        }
        cursor = lineEnd + (found ? 1 : 0);
    }
    return kept;
}

ExecStatus CXFilter::exec(CXEvalContext &context) {
    if (!container->eval(context)) return execFailed(187, getLine(), getColumn());
    context.ensureText();
    const std::string text = context.kind == VK_ARRAY ? std::string() : std::string(context.text.view());
    if (!pattern->eval(context)) return execFailed(188, getLine(), getColumn());
    context.ensureText();
    const std::string wildcard =
        context.kind == VK_ARRAY ? std::string() : std::string(context.text.view());
    const std::string kept = filterLines(CXTextSpan(text), CXTextSpan(wildcard), context.caseSensitive);
    if (!context.copyText(kept.data(), uint32_t(kept.size())) || !container->set(context, PREP_INTO))
        return execFailed(189, getLine(), getColumn());
    return ES_NORMAL;
}
