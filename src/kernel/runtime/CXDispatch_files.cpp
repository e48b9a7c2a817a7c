// The stack file operations of the dispatcher: the search for a stack file
// by name, the reader with its checks and its two fallbacks (HyperCard
// import and script files), the writer, which replaces a file only once the
// new one is safely on disk, and the read of the stack appended to a
// standalone executable.
#include "CXDispatch.h"

#include "CXDispatch_files.h"
#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXHcConvert.h"
#include "CXNames.h"
#include "CXOsFiles.h"
#include "CXOsServices.h"
#include "CXScreenDC.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

const char stackFileHeader[] = "#!/bin/sh\n# Corvenax 2.3 stack\n# The following is not ASCII text,\n"
                               "# so now would be a good time to q out of more\f\nexec cx $0 \"$@\"\n";
static_assert(sizeof stackFileHeader - 1 == 130, "the stack file header is 130 characters");
static_assert(sizeof stackFileHeader - 1 < STACK_HEADER_LENGTH, "the header must leave NUL padding");

uint16_t stackFileMode(uint16_t umask) {
    uint16_t mode = uint16_t(0777 & ~umask);
    // A class that cannot read the file has no use for executing it.
    for (unsigned shift : {6u, 3u, 0u})
        if (umask & (04u << shift)) mode = uint16_t(mode & ~(01u << shift));
    return mode;
}

std::string stackSaveTempName(const std::string &path, uint32_t attempt) {
    // The directory of the stack file, and a name that does not grow with
    // the stack file's own, so long names still save.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name += ".cxsave-";
    name += std::to_string(long(getpid()));
    name += '-';
    name += std::to_string(attempt);
    return name;
}

namespace {

// The marker a stack file's header holds; compared ignoring case.
constexpr char stackMarker[] = "# corvenax ";
constexpr uint32_t stackMarkerLength = sizeof stackMarker - 1;
// How many taken names a save passes over before it gives up.
constexpr uint32_t tempNameAttempts = 100;

// The offset of the stack marker in the header text (up to its first NUL),
// or -1.
int32_t findStackMarker(const char *header) {
    const size_t length = std::strlen(header);
    for (size_t i = 0; i + stackMarkerLength <= length; ++i)
        if (strncasecmp(header + i, stackMarker, stackMarkerLength) == 0) return int32_t(i);
    return -1;
}

// A marker on its own line after a plain line feed.  A carriage return
// before that line feed is what a text-mode transfer leaves; a marker at
// the first or second byte has no line before it to check.
bool markerLineIntact(const char *header, int32_t at) {
    return at >= 2 && header[at - 1] == '\n' && header[at - 2] != '\r';
}

// Creates the display device stacks are read for when there is none: the
// plain interface without a user interface, else the X11 display, which must
// open and then shows "loading".
bool ensureDisplay() {
    if (screen) return true;
    if (noUiMode) {
        screen = new CXUIDC;
        return true;
    }
    CXUIDC *display = newScreenDevice();
    if (!display->openDisplay()) {
        delete display;
        return false;
    }
    screen = display;
    screen->setStatus("loading");
    return true;
}

// Reads what follows a stack file's header: the character set byte (which
// sets the Mac character-set mode), the kind byte, a discarded string, the
// main stack's tag and record, its substacks and the final 0.  The new stack
// has the owner and path as its file name.  On any failure the scramble key
// is cleared, the half-read stack is destroyed and the answer is null.
CXStack *readStackBody(CXDispatch &dispatcher, CXStream *stream, const char *version, const char *path,
                       CXObject *owner) {
    uint8_t charset = 0, kind = 0;
    char *discarded = nullptr;
    bool read = streamReadUint8(charset, stream) == IO_NORMAL && streamReadUint8(kind, stream) == IO_NORMAL;
    macCharsetInput = read && charset != 0;
    read = read && streamReadString(discarded, stream, 2) == IO_NORMAL;
    std::free(discarded);
    if (!read) {
        stringScrambleKey = nullptr;
        return nullptr;
    }

    CXStack *stack = new CXStack;
    stack->setOwner(owner);
    stack->setFileName(path);
    uint8_t tag = 0, end = 1;
    read = streamReadUint8(tag, stream) == IO_NORMAL && (tag == STACK_TAG || tag == STACK_PROTECTED_TAG) &&
                      stack->load(stream, version, tag) == 0 && stack->loadSubstacks(stream, version) == 0 &&
                      streamReadUint8(end, stream) == IO_NORMAL && end == 0;
    if (read) return stack;
    stringScrambleKey = nullptr;
    dispatcher.destroyStack(stack, false);
    return nullptr;
}

// The main stack of exactly that name (two unnamed stacks count as equal).
CXStack *findMainStackNamed(CXStack *mainStacks, const std::string &name) {
    if (!mainStacks) return nullptr;
    for (CXStack *stack : ringOf(mainStacks)) {
        if (stack->getName() == name) return stack;
    }
    return nullptr;
}

// Opens a search candidate for reading.  Only a regular file can hold a
// stack: a directory, FIFO or device is passed over like a missing file.
CXStream *openCandidate(const std::string &path) {
    if (!isRegularFile(path.c_str())) return nullptr;
    return osStreamOpen(path.c_str(), "r", true, false, 0);
}

// Opens dir "/" leaf, unless dir is empty (an empty directory would mean
// the root, which no search step names).
CXStream *openIn(const std::string &dir, const char *leaf, std::string &path) {
    if (dir.empty()) return nullptr;
    path = dir;
    path += '/';
    path += leaf;
    return openCandidate(path);
}

// The search for a stack file by name: the first candidate that opens wins,
// and path is its full path.
CXStream *openStackByName(CXDispatch &dispatcher, const char *name, std::string &path) {
    const std::optional<std::string> cwd = osGetCurrentDirectory();
    if (std::optional<std::string> resolved = osResolvePath(name)) {
        if (!resolved->empty()) {
            if (CXStream *stream = openCandidate(*resolved)) {
                const bool absolute = (*resolved)[0] == '/' || (resolved->size() > 1 && (*resolved)[1] == ':');
                path = absolute || !cwd ? *resolved : *cwd + "/" + *resolved;
                return stream;
            }
        }
    }
    const char *slash = std::strrchr(name, '/');
    const char *leaf = slash ? slash + 1 : name;
    if (!*leaf) return nullptr;
    CXStream *stream = nullptr;
    if (cwd && (stream = openCandidate(leaf))) {
        path = *cwd + "/" + leaf;
        return stream;
    }
    if (dispatcher.openInStartupDirectories(leaf, path, stream)) return stream;
    if (dispatcher.openFromPathList(leaf, "CXPATH", 0, path, stream)) return stream;
    if (dispatcher.openFromPathList(leaf, "PATH", 0, path, stream)) return stream;
    if (const char *home = std::getenv("HOME")) {
        if ((stream = openIn(home, leaf, path))) return stream;
        if (*home && (stream = openIn(std::string(home) + "/stacks", leaf, path))) return stream;
    }
    if ((stream = openIn("/usr/local/corvenax", leaf, path))) return stream;
    path.clear();
    return nullptr;
}

// What readMarkedStack answers for a file without the stack marker.
constexpr int MARKER_MISSING = 1;

// Checks the header of a stack file and reads the stack that follows, owned
// by owner but in no list: 0 with the stack, MARKER_MISSING for a file that
// is no stack file of this engine, 2 with the reason in the result.
int readMarkedStack(CXDispatch &dispatcher, const char *path, CXStream *stream, CXObject *owner,
                    CXStack *&loaded) {
    loaded = nullptr;
    char header[STACK_HEADER_LENGTH + 1] = {};
    uint32_t count = STACK_HEADER_LENGTH;
    if (streamRead(header, 1, count, stream) == IO_ERROR) count = 0;
    const int32_t at = count == STACK_HEADER_LENGTH ? findStackMarker(header) : -1;
    if (at < 0) return MARKER_MISSING;
    if (!markerLineIntact(header, at)) {
        osSetResult("stack was corrupted by a non-binary file transfer");
        return 2;
    }
    if (!ensureDisplay()) return 2;
    // The version follows the marker; a marker at the very end of the
    // header leaves fewer than three characters (or none) to read.
    char version[4] = {};
    const size_t versionAt = size_t(at) + stackMarkerLength;
    if (versionAt < sizeof header)
        std::memcpy(version, header + versionAt, strnlen(header + versionAt, std::min<size_t>(3, sizeof header - versionAt)));
    if (std::strncmp(version, nameText(NE_VERSION), 3) > 0) {
        osSetResult("stack was produced by a newer version");
        return 2;
    }
    {
        // Over before any message below can run a script.
        // The Mac character-set mode lasts for the one file that set it.
        CXScopedGlobal<bool> charset(macCharsetInput);
        loaded = readStackBody(dispatcher, stream, version, path, owner);
    }
    if (!loaded) {
        osSetResult("stack is corrupted, check for ~ backup file");
        return 2;
    }
    return 0;
}

void reportAppendedReadError() { std::fprintf(stderr, "%s: Error reading file %s\n", programPath, programPath); }

}  // namespace

// Opened without blocking, since opening a FIFO waits for a writer and a
// device may never answer.
bool isRegularFile(const char *path) {
    const std::optional<std::string> resolved = osResolvePath(path);
    if (!resolved) return false;
    const int descriptor = open(resolved->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return false;
    struct stat status {};
    const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    close(descriptor);
    return regular;
}

// --- Finding and reading

bool CXDispatch::openInStartupDirectories(const char *name, std::string &path, CXStream *&stream) {
    stream = nullptr;
    if (name && *name) {
        if ((stream = openIn(startDirectory, name, path))) return true;
        if ((stream = openIn(programDirectory, name, path))) return true;
    }
    path.clear();
    return false;
}

int CXDispatch::loadStackFile(const char *name, CXStack *&stack) {
    stack = nullptr;
    if (!name || !*name) return 2;
    std::string path;
    CXStream *stream = openStackByName(*this, name, path);
    if (!stream) return 2;
    const int status = readStackFile(path.c_str(), name, stream, stack);
    osStreamClose(stream);
    return status;
}

int CXDispatch::readDetachedStackFile(const char *path, CXStack *&stack) {
    stack = nullptr;
    CXStream *stream = path && *path ? openCandidate(path) : nullptr;
    if (!stream) {
        osSetResult("can't open stack file");
        return 2;
    }
    CXObject *owner = mainStacks ? static_cast<CXObject *>(mainStacks) : this;
    const int status = readMarkedStack(*this, path, stream, owner, stack);
    osStreamClose(stream);
    if (status == MARKER_MISSING) osSetResult("file is not a stack");
    return status == 0 ? 0 : 2;
}

CXStack *CXDispatch::adoptImportedStack(CXStack *imported) {
    if (!imported) return nullptr;
    // As for a stack file of this engine, the display opens for the first
    // stack read.
    if (!ensureDisplay()) {
        destroyStack(imported, false);
        return nullptr;
    }
    CXStack *open = findMainStackNamed(mainStacks, imported->getName());
    if (open && open->getFlag(SF_HC_STACK) && open->getFileName().empty()) {
        destroyStack(imported, false);
        return open;
    }
    imported->setOwner(mainStacks ? static_cast<CXObject *>(mainStacks) : this);
    addStack(imported);
    imported->allocateColorsForSubstacks();
    return imported;
}

int CXDispatch::readStackFile(const char *path, const char *requestedName, CXStream *stream, CXStack *&stack) {
    stack = nullptr;
    if (!stream) return 2;
    if (!path) path = "";
    CXObject *owner = mainStacks ? static_cast<CXObject *>(mainStacks) : this;
    CXStack *loaded = nullptr;
    const int status = readMarkedStack(*this, path, stream, owner, loaded);
    if (status == MARKER_MISSING) {
        // No stack file of this engine.
        if (osStreamSeek(stream, 0) != IO_NORMAL) return 2;
        // A HyperCard stack becomes a new stack without a file name, so that
        // saving it never writes over the HyperCard file; opening the file
        // again finds the stack it made.
        CXStack *imported = nullptr;
        if (hcImportStack(stream, requestedName, imported) == 0) {
            stack = adoptImportedStack(imported);
            return stack ? 0 : 2;
        }
        // The first file at start-up may also be a script.
        if (!mainStacks) return osStreamSeek(stream, 0) == IO_NORMAL ? readScriptFile(stream, stack) : 2;
        osSetResult("file is not a stack");
        return 2;
    }
    if (status != 0) return 2;

    const std::string name = loaded->getName();
    if (CXStack *open = findMainStackNamed(mainStacks, name)) {
        destroyStack(loaded, false);
        if (open->getFileName() == path) {
            stack = open;
            return 0;
        }
        // Another file of an open stack's name: its handler decides which
        // stack of that name stays.
        if (defaultStack) defaultStack->sendMessageWithTexts("reloadStack", CXTextSpan(name), CXTextSpan(path));
        stack = findMainStackNamed(mainStacks, name);
        return 0;
    }
    addStack(loaded);
    loaded->allocateColorsForSubstacks();
    stack = loaded;
    return 0;
}

// The first file at start-up is a script: it becomes the script of an empty
// first main stack, compiled at once.  Prints why it cannot run.
int CXDispatch::readScriptFile(CXStream *stream, CXStack *&stack) {
    noUiMode = true;
    if (!screen) screen = new CXUIDC;
    CXStack *scriptStack = new CXStack;
    scriptStack->setOwner(this);
    addStack(scriptStack);
    defaultStack = savedDefaultStack = scriptStack;

    std::string text;
    if (streamReadToEnd(stream, text) != IO_NORMAL) return 2;
    text.push_back('\n');
    if (!scriptStack->loadScriptFile(std::move(text))) {
        if (scriptStack->getScriptCode()) {
            std::fprintf(stderr, "%s: Script has no handlers\n", programPath);
        } else {
            uint16_t line = 0, column = 0;
            if (parseErrors) parseErrors->getFirstPosition(line, column);
            std::fprintf(stderr, "%s: Script parsing error at line %d, column %d\n", programPath, int(line),
                         int(column));
        }
        return 2;
    }
    stack = scriptStack;
    return 0;
}

// Reads what follows the appended file's header, with the engine's own
// version text.  Closes the stream; on success the stack is the first main
// stack and the default stack.
int CXDispatch::readAppendedStack(CXStream *&stream, const std::string &path) {
    // The Mac character-set mode lasts for the one file that set it.
    CXScopedGlobal<bool> charset(macCharsetInput);
    CXStack *stack = readStackBody(*this, stream, nameText(NE_VERSION), path.c_str(), this);
    osStreamClose(stream);
    if (!stack) {
        reportAppendedReadError();
        return 2;
    }
    addStack(stack);
    defaultStack = savedDefaultStack = stack;
    return 0;
}

// --- Writing

namespace {

// The header, the character set and kind bytes, the empty string, the stack
// with everything it carries and the final 0.
bool writeStackFile(CXStream *stream, CXStack *stack) {
    char header[STACK_HEADER_LENGTH] = {};
    std::memcpy(header, stackFileHeader, sizeof stackFileHeader - 1);
    return streamWrite(header, 1, STACK_HEADER_LENGTH, stream) == IO_NORMAL &&
           streamWriteUint8(0, stream) == IO_NORMAL && streamWriteUint8(STACK_FILE_KIND, stream) == IO_NORMAL &&
           streamWriteString(nullptr, stream, 2) == IO_NORMAL && stack->save(stream) == 0 &&
           streamWriteUint8(0, stream) == IO_NORMAL;
}

// Puts the written file on the disk and closes it; false when any of it
// failed (a full disk often shows only here).
bool finishNewFile(CXStackSave &save) {
    const bool flushed = osStreamFlush(save.stream) == IO_NORMAL && fsync(fileno(save.stream->file)) == 0;
    const bool closed = osStreamClose(save.stream) == IO_NORMAL;
    return flushed && closed;
}

// Creates the new file beside the stack file, never through a link or over
// a file already there; the descriptor, or -1.
int createNewFile(CXStackSave &save, uint16_t mode) {
    for (uint32_t attempt = 0; attempt < tempNameAttempts; ++attempt) {
        const std::string name = stackSaveTempName(save.path, attempt);
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            save.newFile = name;
            if (fchmod(descriptor, mode_t(mode)) != 0) {
                close(descriptor);
                unlink(name.c_str());
                save.newFile.clear();
                return -1;
            }
            return descriptor;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Keeps the old file under the backup name while the new one takes its
// place: a second name when the file system has them, else a rename.
bool makeBackup(CXStackSave &save) {
    unlink(save.backup.c_str());
    if (link(save.path.c_str(), save.backup.c_str()) == 0) {
        save.backupLinked = true;
        return true;
    }
    if (osRenameFile(save.path.c_str(), save.backup.c_str())) {
        save.backupMoved = true;
        return true;
    }
    return false;
}

// Makes the rename durable: the directory entry is on disk too.
void syncDirectoryOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int descriptor = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

void CXDispatch::abortStackSave(CXStackSave &save) {
    if (save.stream) osStreamClose(save.stream);
    if (!save.newFile.empty()) unlink(save.newFile.c_str());
    save.newFile.clear();
    if (save.backupMoved) osRenameFile(save.backup.c_str(), save.path.c_str());
    if (save.backupLinked) unlink(save.backup.c_str());
    save.backupMoved = save.backupLinked = false;
}

int CXDispatch::saveStackFile(CXStack *stack, const char *newPath) {
    if (!stack) return 2;
    stack = stack->getMainStack();
    if (isStandalone() && stack == mainStacks) {
        osSetResult("Can't save into standalone");
        return 2;
    }
    const std::string target = newPath && *newPath ? std::string(newPath) : stack->getFileName();
    if (target.empty()) {
        osSetResult("Stack does not have a filename");
        return 2;
    }
    const std::optional<std::string> resolved = osResolvePath(target.c_str());
    if (!resolved || resolved->empty()) {
        osSetResult("Can't open stack file, bad path");
        return 2;
    }
    CXStackSave save;
    save.path = *resolved;
    save.backup = save.path + "~";
    struct stat old {};
    const bool exists = stat(save.path.c_str(), &old) == 0;
    // Only a regular file is replaced: a device or a pipe under the name is
    // no stack file to save over.  Secure mode writes no files.
    if (secureMode || (exists && (!S_ISREG(old.st_mode) || osFileNotWritable(save.path.c_str())))) {
        osSetResult("Can't open stack file, no permission");
        return 2;
    }
    // Saving over a file keeps its permissions; a new file gets the umask's.
    const uint16_t mode = exists ? uint16_t(old.st_mode & 0777) : stackFileMode(osGetUmask());

    int descriptor;
    {
        CXScopedGlobal<char *> type(fileType, stackFileType);
        descriptor = createNewFile(save, mode);
    }
    if (descriptor < 0) {
        osSetResult("Can't open stack file");
        return 2;
    }
    // The group too, where the system lets us; the owner is whoever saves.
    if (exists && fchown(descriptor, uid_t(-1), old.st_gid) != 0) {
        // The file keeps the saver's group.
    }
    save.stream = osStreamFromDescriptor(descriptor, "w");
    if (!save.stream) {
        ::close(descriptor);
        osSetResult("Can't open stack file");
        abortStackSave(save);
        return 2;
    }
    if (!writeStackFile(save.stream, stack) || !finishNewFile(save)) {
        stringScrambleKey = nullptr;
        osSetResult("Error writing stack (disk full?)");
        abortStackSave(save);
        return 2;
    }
    if (exists && !makeBackup(save)) {
        osSetResult("Can't open stack backup file");
        abortStackSave(save);
        return 2;
    }
    if (std::rename(save.newFile.c_str(), save.path.c_str()) != 0) {
        osSetResult("Can't open stack file");
        abortStackSave(save);
        return 2;
    }
    save.newFile.clear();
    syncDirectoryOf(save.path);
    if (save.backupLinked || save.backupMoved) unlink(save.backup.c_str());
    if (stack->getFileName() != save.path) osSetFileType(save.path.c_str(), stackFileType);
    stack->setFileName(save.path.c_str());
    return 0;
}
