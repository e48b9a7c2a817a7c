// The engine's face of the file system and the process environment: path
// resolution ("~" and one level of symbolic link), renaming and deleting,
// the current directory and its listing, permissions, environment
// variables, system information, running a text through the shell, and the
// services this platform answers with "not supported".
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <optional>
#include <string>

// The shell osShell runs with "-s" and the script on its standard input
// (the shellCommand property).
extern std::string shellCommand;

// "<node name>:<programPath>" (the address property).
const char *osGetAddress();
// The machine field of uname.
const char *osGetMachine();
const char *osGetProcessor();
// "<system name> <release>" from uname.
const char *osGetSystemVersion();

// The variable's value, or none.
const char *osGetEnv(const char *name);
// Sets the variable, replacing an old value; false for a name the system
// refuses (empty, or holding '=').
bool osSetEnv(const char *name, const char *value);
bool osUnsetEnv(const char *name);

// Opens the resolved path (close-on-exec); the descriptor or -1.
int osOpenDescriptor(const char *path, int flags);

// Gives the file the new name; fails when the new name exists already or
// lies on another file system.  Refused in secure mode.
bool osRenameFile(const char *from, const char *to);
// The stack writer's backup before a save, and its return after a failed one.
bool osBackupFile(const char *file, const char *backupName);
bool osRestoreFile(const char *file, const char *backupName);
// Refused in secure mode.
bool osDeleteFile(const char *path);
// Creates a new empty file (mode 0600) with a fresh name and returns the
// name, in a buffer that the next call overwrites; none on failure.
const char *osTempName();

// Resolves a path: none gives the current directory; "~" or "~user" at the
// start becomes that user's home directory; a symbolic link is replaced by
// its target (one level, a relative target taken from the link's
// directory).  None for an unknown user or an unreadable link.
std::optional<std::string> osResolvePath(const char *path);
// The current directory, however long; none when it cannot be found.
std::optional<std::string> osGetCurrentDirectory();
bool osSetCurrentDirectory(const char *path);
// The regular files (files set) or the directories of the current directory,
// one per line in directory order, "." left out; empty when unreadable or in
// secure mode.
std::string osListDirectory(bool files);
// The stack save check, on the path as given: a path that cannot be looked
// at counts as writable, a directory as not writable; otherwise the system
// decides (access).
bool osFileNotWritable(const char *path);
// The resolved path exists, and is a directory exactly when asFile is clear.
bool osPathExists(const char *path, bool asFile);

// Runs the script through shellCommand and leaves its output (standard
// output and error together) in the buffer: 0, or 2 on failure (the buffer
// then holds what was read).  The result receives the exit status; failures
// record execution error 497 (cannot run) or 496 (output interrupted or
// unreadable).  Input is fed while output is drained, so no size deadlocks.
// Waits through the display (timers may run scripts, which may start
// processes).  The buffer is malloc-owned and grown as needed.  Relies on
// the handlers of osStartup: a shell that stops reading its input must give
// EPIPE, not end the engine with SIGPIPE.
int32_t osShell(CXTextSpan script, char *&buffer, uint32_t &bufferSize, uint32_t &length);
// Reads a descriptor to its end, appending after length and growing the
// buffer; waits through the display while no data is there.  0 at the end,
// 2 when interrupted (abort or quit) or on a read error.
int32_t osReadAll(int descriptor, char *&buffer, uint32_t &bufferSize, uint32_t &length);

// The previous mask.
uint16_t osSetUmask(uint16_t mask);
uint16_t osGetUmask();
// On the path as given: 0, or 2 on failure (refused in secure mode).
int32_t osChmod(const char *path, uint16_t mode);
// Mode 0777 less the umask.  Refused in secure mode, like removing.
bool osCreateDirectory(const char *path);
bool osRemoveDirectory(const char *path);

// Services other platforms have.  Each sets the result to "not supported";
// the texts returned are what the caller puts into its context.
CXTextSpan osQueryRegistry();   // the empty text
CXTextSpan osSetRegistry();     // "false"
void osSendToProgram();
void osReplyAppleEvent();
const char *osRequestAppleEvent(); // none
const char *osRequestFromProgram(); // none
void osCopyResource();
void osDeleteResource();
const char *osGetResources();   // none
// Creator and type of a saved stack file: nothing at all on this platform.
void osSetFileType(const char *path, const char *fileType);
