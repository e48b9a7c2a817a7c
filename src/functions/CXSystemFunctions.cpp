// The system, time, environment, file and process queries and the shell
// function, each a thin face of a kernel service: the clock and date texts,
// uname, the process table, the directory listing, the temporary-name
// service and the shell runner.
#include "CXSystemFunctions.h"

#include "CXAudioClip.h"
#include "CXCodes.h"
#include "CXDateTime.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXNames.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"
#include "CXPlayer.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The value a query computed into a string.
uint16_t answerText(CXEvalContext &context, const std::string &text) {
    if (text.size() > UINT32_MAX - 256 || !context.copyText(text.data(), uint32_t(text.size())))
        context.clear();
    return 0;
}

uint16_t answerConstant(CXEvalContext &context, const char *text) {
    context.setText(CXTextSpan(text));
    return 0;
}

// --- Time

uint16_t answerDate(CXEvalContext &context) {
    std::string text;
    if (!dateCurrent(DF_SHORT, text)) text.clear();
    return answerText(context, text);
}

uint16_t answerTime(CXEvalContext &context) {
    std::string text;
    if (!timeCurrent(DF_SHORT, text)) text.clear();
    return answerText(context, text);
}

uint16_t answerClock(CXEvalContext &context, double perSecond) {
    context.setNumber(std::floor(osTimeNow() * perSecond));
    return 0;
}

uint16_t answerSeconds(CXEvalContext &context) { return answerClock(context, 1.0); }
uint16_t answerTicks(CXEvalContext &context) { return answerClock(context, 60.0); }
uint16_t answerMilliseconds(CXEvalContext &context) { return answerClock(context, 1000.0); }

// --- The engine and the machine

uint16_t answerEnvironment(CXEvalContext &context) {
    if (!isStandalone()) return answerConstant(context, "Corvenax Development");
    return answerConstant(context, secureMode ? "Corvenax Helper Application" : "Corvenax Player");
}

uint16_t answerVersion(CXEvalContext &context) {
    context.setTextAndNumber(CXTextSpan("2.3"), 2.3);
    return 0;
}

uint16_t answerBuildNumber(CXEvalContext &context) {
    context.setInteger(1);
    return 0;
}

uint16_t answerPlatform(CXEvalContext &context) { return answerConstant(context, "Linux"); }
uint16_t answerProcessor(CXEvalContext &context) { return answerConstant(context, osGetProcessor()); }
uint16_t answerMachine(CXEvalContext &context) { return answerConstant(context, osGetMachine()); }

uint16_t answerSystemVersion(CXEvalContext &context) {
    return answerConstant(context, osGetSystemVersion());
}

uint16_t answerQtVersion(CXEvalContext &context) { return answerConstant(context, "2.0"); }

uint16_t answerProcessId(CXEvalContext &context) {
    context.setInteger(osGetPid());
    return 0;
}

uint16_t answerSpace(CXEvalContext &context) { return answerConstant(context, "1000000"); }

uint16_t answerSysError(CXEvalContext &context) {
    context.setInteger(osGetErrno());
    return 0;
}

// A new file of mode 0600 that nobody else can have taken; the empty text
// when none could be made.
uint16_t answerTempName(CXEvalContext &context) {
    const char *name = osTempName();
    return answerText(context, name ? std::string(name) : std::string());
}

// The playing clip is stepped first, so that one that has just ended
// (which sends "playStopped" and runs scripts) answers "done".
uint16_t answerSound(CXEvalContext &context) {
    soundPoll();
    if (!playingAudioClip) return answerConstant(context, "done");
    return answerText(context, playingAudioClip->getName());
}

// Nothing plays until players exist; the process table is still updated,
// as players rely on it to notice that their movie ended.
uint16_t answerMovie(CXEvalContext &context) {
    openProcessesUpdate();
    const std::string names = playingMovieNames();
    return names.empty() ? answerConstant(context, "done") : answerText(context, names);
}

// --- Files and processes

uint16_t answerListing(CXEvalContext &context, bool files) {
    if (secureMode) return 186;
    return answerText(context, osListDirectory(files));
}

uint16_t answerFiles(CXEvalContext &context) { return answerListing(context, true); }
uint16_t answerDirectories(CXEvalContext &context) { return answerListing(context, false); }

// The names of the table's entries, one per line; movie players left out
// when asked.
std::string entryNames(const CXOpenEntry *entries, uint16_t count, bool withPlayers) {
    std::string names;
    bool first = true;
    for (uint16_t i = 0; i < count; ++i) {
        if (!withPlayers && entries[i].mode == OM_MOVIE_PLAYER) continue;
        if (!first) names += '\n';
        first = false;
        if (entries[i].name) names += entries[i].name;
    }
    return names;
}

uint16_t answerOpenFiles(CXEvalContext &context) {
    return answerText(context, entryNames(openFiles, openFileCount, true));
}

uint16_t answerOpenProcesses(CXEvalContext &context) {
    openProcessesUpdate();
    return answerText(context, entryNames(openProcesses, openProcessCount, false));
}

uint16_t answerOpenProcessIds(CXEvalContext &context) {
    openProcessesUpdate();
    std::string ids;
    for (uint16_t i = 0; i < openProcessCount; ++i) {
        if (i > 0) ids += '\n';
        ids += std::to_string(openProcesses[i].pid);
    }
    return answerText(context, ids);
}

const struct QueryEntry {
    int16_t code;
    CXSystemQuery::Answer answer;
} queries[] = {
    {F_DATE, answerDate},
    {F_TIME, answerTime},
    {F_SECONDS, answerSeconds},
    {F_TICKS, answerTicks},
    {F_MILLISECONDS, answerMilliseconds},
    {F_ENVIRONMENT, answerEnvironment},
    {F_VERSION, answerVersion},
    {F_BUILDNUMBER, answerBuildNumber},
    {F_PLATFORM, answerPlatform},
    {F_PROCESSOR, answerProcessor},
    {F_MACHINE, answerMachine},
    {F_SYSTEMVERSION, answerSystemVersion},
    {F_QTVERSION, answerQtVersion},
    {F_PROCESSID, answerProcessId},
    {F_HEAPSPACE, answerSpace},
    {F_STACKSPACE, answerSpace},
    {F_DISKSPACE, answerSpace},
    {F_SYSERROR, answerSysError},
    {F_TEMPNAME, answerTempName},
    {F_SOUND, answerSound},
    {F_MOVIE, answerMovie},
    {F_FILES, answerFiles},
    {F_DIRECTORIES, answerDirectories},
    {F_OPENFILES, answerOpenFiles},
    {F_OPENPROCESSES, answerOpenProcesses},
    {F_OPENPROCESSIDS, answerOpenProcessIds},
};

// The most bytes one block could ever take: the user half of a 64-bit
// address space (47 bits), or half of a 32-bit one, and no more than the
// process's address-space limit.  Asking the allocator for more only
// wastes a system call (or, under a sanitizer, ends the run).
double largestBlock() {
    double largest = sizeof(void *) >= 8 ? std::ldexp(1.0, 47) : double(SIZE_MAX / 2);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        double(limit.rlim_cur) < largest)
        largest = double(limit.rlim_cur);
    return largest;
}

// Reached through a volatile pointer, so the compiler cannot drop the pair
// of calls as it may for a malloc whose block is never used.
void *(*volatile cAllocate)(size_t) = std::malloc;

}  // namespace

int CXSystemQuery::eval(CXEvalContext &context) {
    const uint16_t code = answer(context);
    if (code == 0) return 1;
    execError(code);
    return 0;
}

CXExpression *newSystemQuery(int16_t code) {
    for (const QueryEntry &entry : queries)
        if (entry.code == code) return new CXSystemQuery(entry.answer);
    return nullptr;
}

int CXHasMemory::eval(CXEvalContext &context) {
    double bytes = 0.0;
    if (!evalReal(operand, context, argumentCode, bytes)) return 0;
    bytes = std::round(bytes);
    bool available = bytes <= 0.0;
    if (!available && bytes <= largestBlock()) {
        void *block = cAllocate(size_t(bytes));
        available = block != nullptr;
        std::free(block);
    }
    context.setText(available ? CXTextSpan("true", 4) : CXTextSpan("false", 5));
    return 1;
}

int CXShell::eval(CXEvalContext &context) {
    if (secureMode) {
        execError(499);
        return 0;
    }
    if (!evalArgumentText(context)) return 0;
    // The shell's wait may run handlers that reuse the context: the command
    // is kept apart.
    const std::string command(context.text.view());
    char *output = nullptr;
    uint32_t size = 0;
    uint32_t length = 0;
    const int32_t status = osShell(CXTextSpan(command.data(), uint32_t(command.size())), output, size, length);
    const bool stored = status == 0 && context.copyText(output ? output : "", length);
    std::free(output);
    if (stored) return 1;
    execError(497, CXTextSpan(command.data(), uint32_t(command.size())));
    return 0;
}
