// Signals, child processes, the clock and the interval timer, and the two
// tables of open resources that the file and process commands share: the
// files and the processes that scripts have open.
#pragma once

#include "CXTypes.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

struct CXStream;

// The process's standard input, output and error, made by osStartup.
extern CXStream *stdinStream;
extern CXStream *stdoutStream;
extern CXStream *stderrStream;

// How a file or process was opened by a script.
enum OpenMode : int32_t {
    OM_APPEND = 0,
    OM_NEITHER = 1,
    OM_MOVIE_PLAYER = 2,
    OM_READ = 3,
    OM_WRITE = 4,
    OM_UPDATE = 5,
};

// A byte a line read took too many (the one after a CR), kept for the next
// read of the same resource: pipes and devices cannot seek back to it.
struct CXPushback {
    uint8_t state; // PUSHBACK_NONE, _BYTE (byte waits), _SKIP_LF (drop a LF that comes next)
    uint8_t byte;
};
enum : uint8_t { PUSHBACK_NONE = 0, PUSHBACK_BYTE = 1, PUSHBACK_SKIP_LF = 2 };

// One open file or process.  Entries are plain records that the tables move
// around by copying; the name is owned (malloc) and the streams belong to
// the entry.
struct CXOpenEntry {
    char *name;               // file name, or the command line as the script wrote it
    OpenMode mode;
    CXStream *readStream;     // a file, or the process's standard output; or none
    CXStream *writeStream;    // a file, or the process's standard input; or none
    int32_t pid;              // 0 once the process has ended (files: 0)
    int32_t exitStatus;       // exit status of the ended process, -1 when it had to be killed
    uint8_t textFlag;         // text (1) or binary (0) mode of the open command
    int32_t heldPid;          // non-zero while its starter waits for the process itself
                              // (the shell): updates then leave the entry in place
    CXPushback pushback{};    // none in a new entry
};

extern CXOpenEntry *openFiles;
extern uint16_t openFileCount;
extern CXOpenEntry *openProcesses;
extern uint16_t openProcessCount;
// Process ids of the running external programs.
extern int32_t *externalPids;
extern uint16_t externalPidCount;

// SIGUSR1 and SIGUSR2 received and not yet turned into messages.
extern volatile sig_atomic_t signalCounts[2];
// Set by the periodic alarm; the abort check clears it.
extern volatile sig_atomic_t alarmFired;
extern double positiveInfinity;
extern double timerInterval; // seconds of the armed interval timer, 0 when off
extern bool timerRunning;
extern double currentTime;   // the last time read by osTimeNow

// Makes the standard streams, sets the locale for character classes and
// collation, creates the signal wake pipe and installs the signal handlers.
void osStartup();
// Handlers only count, set flags and wake the wait; fatal signals print
// "Corvenax exiting on signal %d\n", kill the children and end the process.
void osSignalHandler(int signalNumber);
// Stops the interval timer and gives every handled signal its default action.
void osRestoreSignals();

// Read end of the pipe that the handlers write a byte to when a signal needs
// the main code (a child ended, SIGUSR1/2, an abort); -1 when none.  A wait
// that blocks should watch it and call osSignalWakeDrain when it is readable.
int osSignalWakeFd();
void osSignalWakeDrain();
// Takes one counted SIGUSR1 (index 0) or SIGUSR2 (index 1): true when there
// was one.  The count is changed with the signal blocked, so none is lost.
bool osSignalTake(int index);

// Kills and waits for every external program and every open process and
// empties both tables (closing the process streams).
void osKillChildProcesses();
// Arms the periodic real-time interval timer (0 stops it); nothing without
// user interface.
void osSetTimer(double seconds);
// Sleeps for the time with the interval timer suspended.
void osSleep(double seconds);
// Seconds since the epoch with microseconds; also stored in currentTime.
double osTimeNow();
int32_t osGetPid();
// kill(2) for one process: pids of 0 or below (process groups) and secure
// mode are refused with -1.
int osKill(int32_t pid, int signalNumber);
// Inline: the arithmetic commands clear errno on every pass of a loop.
inline void osSetErrno(int value) { errno = value; }
// Where the calling thread's errno lies, for a caller that sets it often.
inline int *osErrnoLocation() { return &errno; }
int osGetErrno();

// Splits a command line into the words of an argument list: white space
// separates words; a word beginning with a double quote runs to the next one
// (quotes dropped; without a closing quote to the end); characters right
// after a closing quote start a new word; white space at the end gives a
// final empty word.  False when there is no word.
bool osSplitCommandLine(CXTextSpan commandLine, std::vector<std::string> &words);
// Starts a child process (the command line split into words, or the command
// line and the argument as the two words) with pipes by mode and adds its
// entry to openProcesses.  Clears the result, or sets it to "not opened".
bool osProcessStart(CXTextSpan commandLine, const CXTextSpan *argument, OpenMode mode);
// Collects ended children: the ended externals leave their table; ended
// open processes get pid 0 and their exit status.  Call it from the main
// code (the waits do); the SIGCHLD handler only notes that one ended.
void osProcessesReap();
// Closes both streams of an open process and sets its mode to neither;
// false for an index out of range.
bool osProcessClose(uint16_t index);
// Reaps and drops the entries of ended processes whose output is drained.
// A movie player's entry is reported, after it left the table, to the hook
// (the player control that started it stops then).
void openProcessesUpdate();
extern void (*moviePlayerEndedHook)(const char *processName);

// Shared search by name, from the last entry backwards.
bool openEntryFind(const CXOpenEntry *entries, uint16_t count, CXTextSpan name, uint16_t &index);
// Updates the process table first.
bool openProcessFind(CXTextSpan name, uint16_t &index);
bool openFileFind(CXTextSpan name, uint16_t &index);
// Adds an open file (the streams are given to the table); false when the
// table is full or memory ran out.
bool openFileAdd(CXTextSpan name, OpenMode mode, CXStream *readStream, CXStream *writeStream,
                 uint8_t textFlag);
// Closes and removes an open file; a file only written from where it was
// opened, never repositioned, is cut at its position.  False when not open.
bool openFileClose(CXTextSpan name);
// Makes room for one more open process, so that adding the entry of a child
// after fork cannot fail; false when the table is full or memory ran out.
bool openProcessReserve();
// Adds the entry of a started child in the room made by openProcessReserve;
// the name (malloc) and the streams are given to the table.  A held entry
// (the shell's) stays until its starter removes it.
void openProcessAdd(char *name, OpenMode mode, int32_t pid, CXStream *readStream,
                    CXStream *writeStream, bool held);
// Finds the entry held for the process that was started with this pid.
bool openProcessFindHeld(int32_t pid, uint16_t &index);
// Closes the streams of an entry, frees its name and removes it.
void openProcessRemove(uint16_t index);
// Records a started external program; false when the table is full.
bool externalPidAdd(int32_t pid);

// Makes the descriptor non-blocking, keeping its other status flags.
bool osSetNonBlocking(int descriptor);

// Forks a child that takes its standard input from inputFd and sends its
// standard output and error to outputFd (/dev/null for -1) and runs the
// program (on PATH when searchPath is set).  A child whose program cannot
// run ends at once with -1 through _exit.  The pid, or -1 when fork failed.
int32_t osSpawnChild(char *const argv[], int inputFd, int outputFd, bool searchPath);
