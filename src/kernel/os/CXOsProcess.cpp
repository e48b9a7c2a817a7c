// Signals, child processes, time, the interval timer and the open-file and
// open-process tables.
//
// Signal handlers never touch the tables' memory management or reap: they
// count, set flags and write a byte to the wake pipe; ending children is
// noticed by osProcessesReap in the main code.  The one exception is the
// fatal path, which reads the pids from the tables to kill the children; the
// tables are therefore changed in an order that a handler interrupting at
// any point still finds valid (new storage published before the old is
// freed, a new entry written before the count covers it).
#include "CXOsProcess.h"

#include "CXGlobals.h"
#include "CXOsServices.h"
#include "CXStream.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <type_traits>
#include <unistd.h>

CXStream *stdinStream = nullptr;
CXStream *stdoutStream = nullptr;
CXStream *stderrStream = nullptr;

CXOpenEntry *openFiles = nullptr;
uint16_t openFileCount = 0;
CXOpenEntry *openProcesses = nullptr;
uint16_t openProcessCount = 0;
int32_t *externalPids = nullptr;
uint16_t externalPidCount = 0;

volatile sig_atomic_t signalCounts[2] = {0, 0};
volatile sig_atomic_t alarmFired = 0;
double positiveInfinity = std::numeric_limits<double>::infinity();
double timerInterval = 0.0;
bool timerRunning = false;
double currentTime = 0.0;

static_assert(std::is_trivially_copyable<CXOpenEntry>::value,
              "the tables move entries by copying bytes");

namespace {

// Set by SIGCHLD; osProcessesReap looks for ended children only then.
volatile sig_atomic_t childEnded = 0;
bool handlersInstalled = false;
int wakePipe[2] = {-1, -1};
void *alternateStack = nullptr;

uint16_t openFileCapacity = 0;
uint16_t openProcessCapacity = 0;
uint16_t externalPidCapacity = 0;

// The handled signals, in the order they are installed.
constexpr int handledSignals[] = {SIGHUP, SIGINT,  SIGQUIT, SIGILL,  SIGABRT,
                                  SIGFPE, SIGBUS,  SIGSEGV, SIGPIPE, SIGALRM,
                                  SIGTERM, SIGUSR1, SIGUSR2, SIGCHLD};

// White space of command lines; the locale's classes are not used, so that
// bytes of other character sets never split a word.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void signalFence() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// Grows a table so that one more element fits.  The grown copy is published
// before the old storage is freed, so a signal handler always sees valid
// memory.
template <class T>
bool tableReserveOne(T *&table, uint16_t count, uint16_t &capacity) {
    if (count < capacity)
        return true;
    if (count == UINT16_MAX)
        return false;
    uint32_t grown = capacity < 4 ? 4u : uint32_t(capacity) * 2u;
    if (grown > UINT16_MAX)
        grown = UINT16_MAX;
    auto *storage = static_cast<T *>(std::calloc(grown, sizeof(T)));
    if (!storage)
        return false;
    if (count > 0)
        std::memcpy(static_cast<void *>(storage), table, size_t(count) * sizeof(T));
    T *old = table;
    signalFence();
    table = storage;
    signalFence();
    std::free(old);
    capacity = uint16_t(grown);
    return true;
}

// Closes a gap by moving the later elements down; a handler interrupting
// the move sees at worst one element twice.
template <class T>
void tableRemoveAt(T *table, uint16_t &count, uint16_t index) {
    if (index + 1u < count)
        std::memmove(static_cast<void *>(table + index), table + index + 1,
                     size_t(count - index - 1u) * sizeof(T));
    signalFence();
    --count;
}

char *copyName(CXTextSpan name) {
    auto *copy = static_cast<char *>(std::malloc(size_t(name.length) + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, name.text, name.length);
    copy[name.length] = '\0';
    return copy;
}

void closeEntryStreams(CXOpenEntry &entry) {
    if (entry.writeStream == entry.readStream)
        entry.writeStream = nullptr;
    osStreamClose(entry.readStream);
    osStreamClose(entry.writeStream);
}

void wakeMainCode() {
    if (wakePipe[1] < 0)
        return;
    char byte = 0;
    if (write(wakePipe[1], &byte, 1) < 0) {
        // A full pipe already wakes the wait; nothing else can be done here.
    }
}

// Async-signal-safe: only kill(2) over the pids the tables hold.
void killChildrenFromHandler() {
    const int32_t *externals = externalPids;
    uint16_t externalCount = externalPidCount;
    for (uint16_t i = 0; externals && i < externalCount; ++i)
        if (externals[i] > 0)
            kill(externals[i], SIGKILL);
    const CXOpenEntry *processes = openProcesses;
    uint16_t processCount = openProcessCount;
    for (uint16_t i = 0; processes && i < processCount; ++i)
        if (processes[i].pid > 0)
            kill(processes[i].pid, SIGKILL);
}

// Async-signal-safe: write(2), kill(2) and _exit(2) only.
[[noreturn]] void exitFromHandler(int signalNumber, bool report) {
    if (report) {
        static const char prefix[] = "Corvenax exiting on signal ";
        char text[sizeof prefix + 16];
        std::size_t length = sizeof prefix - 1;
        std::memcpy(text, prefix, length);
        char digits[12];
        int digitCount = 0;
        unsigned value = signalNumber < 0 ? 0u : unsigned(signalNumber);
        do {
            digits[digitCount++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && digitCount < int(sizeof digits));
        while (digitCount > 0)
            text[length++] = digits[--digitCount];
        text[length++] = '\n';
        if (write(STDERR_FILENO, text, length) < 0) {
            // Nothing can report a failed report.
        }
    }
    killChildrenFromHandler();
    _exit(report ? -1 : 1);
}

bool isFatalSignal(int signalNumber) {
    switch (signalNumber) {
    case SIGILL:
    case SIGBUS:
    case SIGSEGV:
    case SIGFPE:
    case SIGTERM:
        return true;
    default:
        return false;
    }
}

// Waits for a child that was sent SIGKILL; the wait is short because the
// signal cannot be caught.
void waitForKilledChild(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The engine's end of a child's pipe as a stream.  Both descriptors leave
// the caller's pair: the child's end is closed, and so is the engine's when
// no stream can be made.
CXStream *pipeStream(int ends[2], bool engineReads) {
    int engineEnd = engineReads ? ends[0] : ends[1];
    close(engineReads ? ends[1] : ends[0]);
    ends[0] = ends[1] = -1;
    if (engineReads)
        osSetNonBlocking(engineEnd);
    CXStream *stream = osStreamFromDescriptor(engineEnd, engineReads ? "r" : "w");
    if (!stream)
        close(engineEnd);
    return stream;
}

// A stream over one of the C library's standard streams, which stays theirs.
CXStream *standardFileStream(FILE *file, int descriptor) {
    auto *stream = new (std::nothrow) CXStream;
    if (stream) {
        stream->file = file;
        stream->descriptor = descriptor;
    }
    return stream;
}

// One word of a command line, starting at position; moves position past it.
std::string nextWord(const char *text, uint32_t length, uint32_t &position, bool &quoted) {
    quoted = text[position] == '"';
    uint32_t start = quoted ? position + 1 : position;
    uint32_t end = start;
    if (quoted) {
        while (end < length && text[end] != '"')
            ++end;
        position = end < length ? end + 1 : end;
    } else {
        while (end < length && !isBlank(text[end]))
            ++end;
        position = end;
    }
    return std::string(text + start, end - start);
}

} // namespace

// ---------------------------------------------------------------------------
// Start-up and signals

void osStartup() {
    if (!stdinStream)
        stdinStream = osStreamFromDescriptor(0, "r");
    // Output goes through the C library's own streams, which put and the
    // error messages use too, so that everything on descriptor 1 (and 2)
    // keeps the order it was written in.
    if (!stdoutStream)
        stdoutStream = standardFileStream(stdout, STDOUT_FILENO);
    if (!stderrStream)
        stderrStream = standardFileStream(stderr, STDERR_FILENO);

    setlocale(LC_CTYPE, "");
    setlocale(LC_COLLATE, "");
    positiveInfinity = HUGE_VAL;

    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;

    // Fatal signals run on their own stack so that a machine-stack overflow
    // still reports and kills the children.
    if (!alternateStack) {
        std::size_t size = 65536 + SIGSTKSZ;
        alternateStack = std::malloc(size);
        if (alternateStack) {
            stack_t stack{};
            stack.ss_sp = alternateStack;
            stack.ss_size = size;
            if (sigaltstack(&stack, nullptr) != 0) {
                std::free(alternateStack);
                alternateStack = nullptr;
            }
        }
    }

    for (int signalNumber : handledSignals) {
        struct sigaction action {};
        action.sa_handler = osSignalHandler;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (signalNumber == SIGCHLD)
            action.sa_flags |= SA_NOCLDSTOP;
        if (isFatalSignal(signalNumber) && alternateStack)
            action.sa_flags |= SA_ONSTACK;
        sigaction(signalNumber, &action, nullptr);
    }
    handlersInstalled = true;

    if (!isatty(STDIN_FILENO))
        osSetNonBlocking(STDIN_FILENO);
}

void osSignalHandler(int signalNumber) {
    int savedErrno = errno;
    switch (signalNumber) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGABRT:
        if (noUiMode)
            exitFromHandler(signalNumber, false);
        abortPending = 1;
        wakeMainCode();
        break;
    case SIGILL:
    case SIGBUS:
    case SIGSEGV:
    case SIGFPE:
    case SIGTERM:
        // Returning from SIGFPE or SIGSEGV would run the faulting
        // instruction again.
        exitFromHandler(signalNumber, true);
    case SIGUSR1:
    case SIGUSR2: {
        int index = signalNumber == SIGUSR1 ? 0 : 1;
        if (signalCounts[index] < SIG_ATOMIC_MAX)
            signalCounts[index] = signalCounts[index] + 1;
        wakeMainCode();
        break;
    }
    case SIGALRM:
        alarmFired = 1;
        break;
    case SIGCHLD:
        childEnded = 1;
        wakeMainCode();
        break;
    default:
        // SIGPIPE and the rest: a write to a closed pipe then fails with
        // EPIPE instead of ending the engine.
        break;
    }
    errno = savedErrno;
}

void osRestoreSignals() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    timerInterval = 0.0;
    timerRunning = false;
    for (int signalNumber : handledSignals)
        signal(signalNumber, SIG_DFL);
    handlersInstalled = false;
}

int osSignalWakeFd() { return wakePipe[0]; }

void osSignalWakeDrain() {
    if (wakePipe[0] < 0)
        return;
    char bytes[64];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool osSignalTake(int index) {
    if (index < 0 || index > 1 || signalCounts[index] <= 0)
        return false;
    sigset_t block;
    sigset_t previous;
    sigemptyset(&block);
    sigaddset(&block, index == 0 ? SIGUSR1 : SIGUSR2);
    sigprocmask(SIG_BLOCK, &block, &previous);
    bool taken = signalCounts[index] > 0;
    if (taken)
        signalCounts[index] = signalCounts[index] - 1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return taken;
}

// ---------------------------------------------------------------------------
// Time and the interval timer

double osTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    currentTime = double(now.tv_sec) + double(now.tv_nsec / 1000) / 1e6;
    return currentTime;
}

void osSetTimer(double seconds) {
    // Without the engine's handler the signal's default action would end
    // the process (an embedding program, or a library user that never ran
    // osStartup); no handler also means nobody would read alarmFired.
    if (noUiMode || !handlersInstalled)
        return;
    if (!(seconds > 0.0))
        seconds = 0.0; // negative and NaN stop the timer
    else if (seconds > 1e8)
        seconds = 1e8;
    if (seconds != timerInterval) {
        itimerval interval{};
        double whole = std::floor(seconds);
        interval.it_value.tv_sec = time_t(whole);
        interval.it_value.tv_usec = suseconds_t((seconds - whole) * 1e6);
        if (seconds > 0.0 && interval.it_value.tv_sec == 0 && interval.it_value.tv_usec == 0)
            interval.it_value.tv_usec = 1; // a zero value would disarm the timer
        interval.it_interval = interval.it_value;
        setitimer(ITIMER_REAL, &interval, nullptr);
        timerInterval = seconds;
    }
    timerRunning = seconds != 0.0;
}

void osSleep(double seconds) {
    bool wasRunning = timerRunning;
    if (wasRunning)
        osSetTimer(0.0);
    if (seconds > 0.0) {
        if (seconds > 1e8)
            seconds = 1e8;
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        double whole = std::floor(seconds);
        deadline.tv_sec += time_t(whole);
        deadline.tv_nsec += long((seconds - whole) * 1e9);
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        // Signals that only count (a child ending, SIGUSR1) resume the sleep;
        // an abort ends it.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR &&
               !abortPending) {
        }
    }
    if (wasRunning)
        osSetTimer(0.5);
}

int32_t osGetPid() { return int32_t(getpid()); }

int osKill(int32_t pid, int signalNumber) {
    if (pid <= 0) {
        errno = ESRCH;
        return -1;
    }
    if (secureMode) {
        errno = EPERM;
        return -1;
    }
    return kill(pid_t(pid), signalNumber);
}

int osGetErrno() { return errno; }

bool osSetNonBlocking(int descriptor) {
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0)
        return false;
    return fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
}

// ---------------------------------------------------------------------------
// Child processes

bool osSplitCommandLine(CXTextSpan commandLine, std::vector<std::string> &words) {
    words.clear();
    const char *text = commandLine.text;
    uint32_t length = commandLine.length;
    uint32_t position = 0;
    while (position < length && isBlank(text[position]))
        ++position;
    while (position < length) {
        bool quoted = false;
        words.push_back(nextWord(text, length, position, quoted));
        if (quoted && position < length &&
            !isBlank(text[position]))
            continue;
        uint32_t blanksFrom = position;
        while (position < length && isBlank(text[position]))
            ++position;
        if (position == length && blanksFrom < length)
            words.emplace_back();
    }
    return !words.empty();
}

int32_t osSpawnChild(char *const argv[], int inputFd, int outputFd, bool searchPath) {
    // Signals stay blocked across fork, so that one sent to the new child
    // before its exec (a kill right after the start) waits for the default
    // action instead of running the engine's handlers in the child.
    sigset_t all;
    sigset_t saved;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &saved);
    pid_t pid = fork();
    if (pid != 0) {
        sigprocmask(SIG_SETMASK, &saved, nullptr);
        return int32_t(pid);
    }

    // The child: only async-signal-safe calls until exec.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signalNumber : handledSignals)
        sigaction(signalNumber, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int input = inputFd >= 0 ? inputFd : open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output = outputFd >= 0 ? outputFd : open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Lift both above the standard numbers first, so that placing one cannot
    // overwrite the other.
    if (input >= 0 && input <= 2)
        input = fcntl(input, F_DUPFD_CLOEXEC, 3);
    if (output >= 0 && output <= 2)
        output = fcntl(output, F_DUPFD_CLOEXEC, 3);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(output, 2) < 0)
        _exit(-1);
    if (searchPath)
        execvp(argv[0], argv);
    else
        execv(argv[0], argv);
    // _exit, not exit: the engine's buffered output must not be written a
    // second time by the child.
    _exit(-1);
}

bool openProcessReserve() {
    return tableReserveOne(openProcesses, openProcessCount, openProcessCapacity);
}

void openProcessAdd(char *name, OpenMode mode, int32_t pid, CXStream *readStream,
                    CXStream *writeStream, bool held) {
    CXOpenEntry &entry = openProcesses[openProcessCount];
    entry.name = name;
    entry.mode = mode;
    entry.readStream = readStream;
    entry.writeStream = writeStream;
    entry.pid = pid;
    entry.exitStatus = 0;
    entry.textFlag = 0;
    entry.heldPid = held ? pid : 0;
    entry.pushback = CXPushback{};
    signalFence();
    ++openProcessCount;
}

bool openProcessFindHeld(int32_t pid, uint16_t &index) {
    for (uint16_t i = 0; i < openProcessCount; ++i) {
        if (pid != 0 && openProcesses[i].heldPid == pid) {
            index = i;
            return true;
        }
    }
    return false;
}

void openProcessRemove(uint16_t index) {
    if (index >= openProcessCount)
        return;
    CXOpenEntry &entry = openProcesses[index];
    closeEntryStreams(entry);
    char *name = entry.name;
    tableRemoveAt(openProcesses, openProcessCount, index);
    std::free(name);
}

bool osProcessStart(CXTextSpan commandLine, const CXTextSpan *argument, OpenMode mode) {
    static const CXTextSpan notOpened("not opened");
    if (secureMode) {
        osSetResult(notOpened);
        return false;
    }
    std::vector<std::string> words;
    if (argument) {
        words.emplace_back(commandLine.text, commandLine.length);
        words.emplace_back(argument->text, argument->length);
    } else if (!osSplitCommandLine(commandLine, words)) {
        osSetResult(notOpened);
        return false;
    }
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (std::string &word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);

    bool readsOutput = mode == OM_READ || mode == OM_UPDATE;
    bool writesInput = mode == OM_APPEND || mode == OM_WRITE || mode == OM_UPDATE;
    int outputPipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    char *name = nullptr;
    auto closeAll = [&] {
        for (int fd : {outputPipe[0], outputPipe[1], inputPipe[0], inputPipe[1]})
            if (fd >= 0)
                close(fd);
        std::free(name);
    };
    if ((readsOutput && pipe2(outputPipe, O_CLOEXEC) != 0) ||
        (writesInput && pipe2(inputPipe, O_CLOEXEC) != 0) || !openProcessReserve() ||
        !(name = copyName(commandLine))) {
        closeAll();
        osSetResult(notOpened);
        return false;
    }

    int32_t pid = osSpawnChild(argv.data(), inputPipe[0], outputPipe[1], true);
    if (pid < 0) {
        closeAll();
        osSetResult(notOpened);
        return false;
    }

    CXStream *readStream = readsOutput ? pipeStream(outputPipe, true) : nullptr;
    CXStream *writeStream = writesInput ? pipeStream(inputPipe, false) : nullptr;
    if ((readsOutput && !readStream) || (writesInput && !writeStream)) {
        kill(pid, SIGKILL);
        waitForKilledChild(pid);
        osStreamClose(readStream);
        osStreamClose(writeStream);
        closeAll();
        osSetResult(notOpened);
        return false;
    }

    openProcessAdd(name, mode, pid, readStream, writeStream, false);
    osProcessesReap();
    osSetResult(CXTextSpan());
    return true;
}

void osProcessesReap() {
    // Without the SIGCHLD handler nothing tells when to look, so look always.
    bool look = childEnded != 0 || !handlersInstalled;
    childEnded = 0;

    for (uint16_t i = 0; i < externalPidCount;) {
        int32_t pid = externalPids[i];
        bool ended = pid == 0 || pid == -1;
        if (!ended && look) {
            pid_t reaped = waitpid(pid, nullptr, WNOHANG);
            ended = reaped == pid || (reaped < 0 && errno == ECHILD);
        }
        if (ended)
            tableRemoveAt(externalPids, externalPidCount, i);
        else
            ++i;
    }

    if (!look)
        return;
    for (uint16_t i = 0; i < openProcessCount; ++i) {
        CXOpenEntry &entry = openProcesses[i];
        if (entry.pid == 0 || entry.pid == -1)
            continue;
        int status = 0;
        pid_t reaped = waitpid(entry.pid, &status, WNOHANG);
        if (reaped == entry.pid) {
            entry.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        } else if (reaped < 0 && errno == ECHILD) {
            entry.exitStatus = -1; // not our child any more: nothing to wait for
        } else {
            continue;
        }
        // The rest of its output can still be read.
        if (entry.readStream && entry.readStream->file)
            clearerr(entry.readStream->file);
        entry.pid = 0;
    }
}

bool osProcessClose(uint16_t index) {
    if (index >= openProcessCount)
        return false;
    CXOpenEntry &entry = openProcesses[index];
    closeEntryStreams(entry);
    entry.mode = OM_NEITHER;
    return true;
}

void (*moviePlayerEndedHook)(const char *processName) = nullptr;

void openProcessesUpdate() {
    osProcessesReap();
    for (uint16_t i = 0; i < openProcessCount;) {
        const CXOpenEntry &entry = openProcesses[i];
        bool drained = !entry.readStream || osStreamAtEnd(entry.readStream);
        if (entry.pid == 0 && entry.heldPid == 0 && drained) {
            const bool player = entry.mode == OM_MOVIE_PLAYER && entry.name && moviePlayerEndedHook;
            const std::string name = player ? entry.name : "";
            openProcessRemove(i);
            if (player) moviePlayerEndedHook(name.c_str());
        } else {
            ++i;
        }
    }
}

void osKillChildProcesses() {
    while (externalPidCount > 0) {
        int32_t pid = externalPids[externalPidCount - 1];
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitForKilledChild(pid);
        }
        --externalPidCount;
    }
    while (openProcessCount > 0) {
        uint16_t last = uint16_t(openProcessCount - 1);
        CXOpenEntry &entry = openProcesses[last];
        if (entry.pid > 0) {
            kill(entry.pid, SIGKILL);
            waitForKilledChild(entry.pid);
            entry.pid = 0;
        }
        openProcessRemove(last);
    }
}

bool externalPidAdd(int32_t pid) {
    if (!tableReserveOne(externalPids, externalPidCount, externalPidCapacity))
        return false;
    externalPids[externalPidCount] = pid;
    signalFence();
    ++externalPidCount;
    return true;
}

// ---------------------------------------------------------------------------
// Lookups and open files

bool openEntryFind(const CXOpenEntry *entries, uint16_t count, CXTextSpan name, uint16_t &index) {
    for (uint16_t i = count; i > 0; --i) {
        const char *entryName = entries[i - 1].name;
        if (entryName && std::strlen(entryName) == name.length &&
            std::memcmp(entryName, name.text, name.length) == 0) {
            index = uint16_t(i - 1);
            return true;
        }
    }
    return false;
}

bool openProcessFind(CXTextSpan name, uint16_t &index) {
    openProcessesUpdate();
    return openEntryFind(openProcesses, openProcessCount, name, index);
}

bool openFileFind(CXTextSpan name, uint16_t &index) {
    return openEntryFind(openFiles, openFileCount, name, index);
}

bool openFileAdd(CXTextSpan name, OpenMode mode, CXStream *readStream, CXStream *writeStream,
                 uint8_t textFlag) {
    char *copy = nullptr;
    if (!tableReserveOne(openFiles, openFileCount, openFileCapacity) || !(copy = copyName(name)))
        return false;
    CXOpenEntry &entry = openFiles[openFileCount];
    entry = CXOpenEntry{copy, mode, readStream, writeStream, 0, 0, textFlag, 0};
    ++openFileCount;
    return true;
}

bool openFileClose(CXTextSpan name) {
    uint16_t index = 0;
    if (!openFileFind(name, index))
        return false;
    CXOpenEntry &entry = openFiles[index];
    // Rewriting a file from where it was opened leaves no old tail behind.
    if (!entry.readStream && entry.writeStream && (entry.writeStream->flags & STREAM_WRITTEN) != 0 &&
        (entry.writeStream->flags & STREAM_POSITIONED) == 0)
        osStreamTruncate(entry.writeStream);
    closeEntryStreams(entry);
    char *entryName = entry.name;
    tableRemoveAt(openFiles, openFileCount, index);
    std::free(entryName);
    return true;
}
