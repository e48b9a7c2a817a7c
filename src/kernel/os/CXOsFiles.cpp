// Files, directories, environment, system information and the shell.
#include "CXOsFiles.h"

#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

std::string shellCommand = "/bin/sh";

namespace {

const CXTextSpan notSupported("not supported");

// Growth limits for the buffers whose size the system does not announce.
constexpr std::size_t maxPathBuffer = std::size_t(1) << 24;
constexpr std::size_t maxPasswdBuffer = std::size_t(1) << 20;

// Room for at least `needed` more bytes after `length`; doubles so that a
// large output is copied only a few times.
bool bufferReserve(char *&buffer, uint32_t &size, uint32_t length, uint64_t needed) {
    uint64_t wanted = uint64_t(length) + needed;
    if (wanted <= size && buffer)
        return true;
    if (wanted > UINT32_MAX)
        return false;
    uint64_t grown = std::max<uint64_t>(wanted, uint64_t(size) * 2);
    if (grown > UINT32_MAX)
        grown = UINT32_MAX;
    auto *storage = static_cast<char *>(std::realloc(buffer, std::size_t(grown)));
    if (!storage)
        return false;
    buffer = storage;
    size = uint32_t(grown);
    return true;
}

// The home directory of the named user, or of the current user for "".
std::optional<std::string> homeDirectory(const std::string &user) {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? std::size_t(suggested) : 1024;
    std::vector<char> scratch;
    for (;;) {
        scratch.resize(size);
        passwd record{};
        passwd *found = nullptr;
        int error = user.empty()
                        ? getpwuid_r(getuid(), &record, scratch.data(), size, &found)
                        : getpwnam_r(user.c_str(), &record, scratch.data(), size, &found);
        if (error == ERANGE && size < maxPasswdBuffer) {
            size *= 2;
            continue;
        }
        if (error != 0 || !found || !found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }
}

// The target of a symbolic link, however long.
std::optional<std::string> readLink(const std::string &path, off_t sizeHint) {
    std::size_t size = sizeHint > 0 ? std::size_t(sizeHint) + 1 : 256;
    std::string target;
    while (size <= maxPathBuffer) {
        target.resize(size);
        ssize_t length = readlink(path.c_str(), &target[0], size);
        if (length < 0)
            return std::nullopt;
        if (std::size_t(length) < size) {
            target.resize(std::size_t(length));
            return target;
        }
        size *= 2; // it filled the buffer: it may have been cut
    }
    return std::nullopt;
}

std::string numberText(int32_t value) {
    char text[16];
    int length = std::snprintf(text, sizeof text, "%d", value);
    return std::string(text, std::size_t(length));
}

const utsname &systemName() {
    static utsname name;
    static bool known = false;
    if (!known) {
        if (uname(&name) != 0)
            std::memset(&name, 0, sizeof name);
        known = true;
    }
    return name;
}

// Reads what the descriptor has now: 0 when more may come, 1 at its end,
// 2 on an error.
int readAvailable(int descriptor, char *&buffer, uint32_t &size, uint32_t &length) {
    for (;;) {
        int available = 0;
        if (ioctl(descriptor, FIONREAD, &available) != 0 || available < 0)
            available = 0;
        if (!bufferReserve(buffer, size, length, uint64_t(available) + 16384))
            return 2;
        ssize_t count = read(descriptor, buffer + length, size - length);
        if (count > 0) {
            length += uint32_t(count);
            continue;
        }
        if (count == 0)
            return 1;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : 2;
    }
}

// Writes the script and a line feed to the shell while reading its output,
// so that neither side can fill its pipe and wait for the other.  Closes the
// input descriptor.  0 when the input is in (or the shell stopped reading
// it), 2 when interrupted or on a read error; outputEnded tells whether the
// output reached its end meanwhile.
int32_t shellExchange(int inputFd, int outputFd, CXTextSpan script, char *&buffer,
                      uint32_t &size, uint32_t &length, bool &outputEnded) {
    const CXTextSpan parts[2] = {script, CXTextSpan("\n", 1)};
    int part = 0;
    uint32_t offset = 0;
    int32_t status = 0;
    outputEnded = false;
    while (part < 2 && status == 0) {
        if (offset == parts[part].length) {
            ++part;
            offset = 0;
            continue;
        }
        if (abortPending) {
            status = 2;
            break;
        }
        pollfd fds[2] = {{inputFd, POLLOUT, 0}, {outputFd, POLLIN, 0}};
        int ready = poll(fds, outputEnded ? 1 : 2, 250);
        if (ready <= 0) {
            // Nothing moved for a while: let the display run its timers.
            if ((ready < 0 && errno != EINTR) || osWaitSlice(0.0))
                status = 2;
            continue;
        }
        if (!outputEnded && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            int outcome = readAvailable(outputFd, buffer, size, length);
            if (outcome == 2)
                status = 2;
            outputEnded = outcome == 1;
        }
        if (status == 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            std::size_t chunk = std::min<std::size_t>(parts[part].length - offset, 65536);
            ssize_t written = write(inputFd, parts[part].text + offset, chunk);
            if (written > 0)
                offset += uint32_t(written);
            else if (written < 0 && errno == EPIPE)
                break; // the shell ended or closed its input: the rest is not wanted
            else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
        }
    }
    close(inputFd);
    return status;
}

// Ends the shell's table entry: kills the shell first when asked (or when it
// is still running) and reaps it.  The exit status, -1 for a killed shell.
int32_t finishShell(int32_t pid, bool killIt) {
    uint16_t index = 0;
    if (!openProcessFindHeld(pid, index))
        return -1; // the table was emptied meanwhile (the children were killed)
    CXOpenEntry &entry = openProcesses[index];
    int32_t exitStatus = entry.exitStatus;
    if (entry.pid != 0 && killIt) {
        kill(entry.pid, SIGKILL);
        while (waitpid(entry.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        entry.pid = 0;
        exitStatus = -1;
    }
    openProcessRemove(index);
    return exitStatus;
}

// Waits up to 20 times 0.1 second for the shell to end.  False when the
// wait was interrupted; ended tells whether it ended.
bool waitForShell(int32_t pid, bool &ended) {
    ended = false;
    for (int attempt = 0; attempt <= 20; ++attempt) {
        osProcessesReap();
        uint16_t index = 0;
        if (!openProcessFindHeld(pid, index) || openProcesses[index].pid == 0) {
            ended = true;
            return true;
        }
        if (attempt == 20)
            return true;
        if (osWaitSlice(0.1))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// System information and environment

const char *osGetAddress() {
    static std::string address;
    address = systemName().nodename;
    address += ':';
    address += programPath ? programPath : "";
    return address.c_str();
}

const char *osGetMachine() { return systemName().machine; }

const char *osGetProcessor() { return "unknown"; }

const char *osGetSystemVersion() {
    static std::string version;
    version = systemName().sysname;
    version += ' ';
    version += systemName().release;
    return version.c_str();
}

const char *osGetEnv(const char *name) { return name ? getenv(name) : nullptr; }

bool osSetEnv(const char *name, const char *value) {
    return name && value && setenv(name, value, 1) == 0;
}

bool osUnsetEnv(const char *name) { return name && unsetenv(name) == 0; }

int osOpenDescriptor(const char *path, int flags) {
    std::optional<std::string> resolved = osResolvePath(path);
    if (!resolved)
        return -1;
    return open(resolved->c_str(), flags | O_CLOEXEC, 0666);
}

// ---------------------------------------------------------------------------
// Files and directories

bool osRenameFile(const char *from, const char *to) {
    if (secureMode || !from || !to)
        return false;
    std::optional<std::string> source = osResolvePath(from);
    std::optional<std::string> target = osResolvePath(to);
    if (!source || !target)
        return false;
    // One atomic step that refuses an existing name; directories too.
    if (renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name, then the old one
    // goes (and the new one again when it cannot).
    if (link(source->c_str(), target->c_str()) != 0)
        return false;
    if (unlink(source->c_str()) != 0) {
        unlink(target->c_str());
        return false;
    }
    return true;
}

bool osBackupFile(const char *file, const char *backupName) { return osRenameFile(file, backupName); }

bool osRestoreFile(const char *file, const char *backupName) {
    return osRenameFile(backupName, file);
}

bool osDeleteFile(const char *path) {
    if (secureMode || !path)
        return false;
    std::optional<std::string> resolved = osResolvePath(path);
    return resolved && unlink(resolved->c_str()) == 0;
}

const char *osTempName() {
    static std::string name;
    const char *directory = getenv("TMPDIR");
    if (!directory || directory[0] != '/')
        directory = "/tmp";
    std::string pattern = directory;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "cxXXXXXX";
    int descriptor = mkostemp(&pattern[0], O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    close(descriptor);
    name = pattern;
    return name.c_str();
}

std::optional<std::string> osResolvePath(const char *path) {
    if (!path)
        return osGetCurrentDirectory();
    std::string resolved;
    if (path[0] == '~') {
        const char *slash = std::strchr(path, '/');
        std::string user = slash ? std::string(path + 1, slash) : std::string(path + 1);
        std::optional<std::string> home = homeDirectory(user);
        if (!home)
            return std::nullopt;
        resolved = *home;
        if (slash && slash[1] != '\0') {
            resolved += '/';
            resolved += slash + 1;
        }
    } else {
        resolved = path;
    }

    struct stat status {};
    if (lstat(resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return resolved;
    std::optional<std::string> target = readLink(resolved, status.st_size);
    if (!target)
        return std::nullopt;
    if (!target->empty() && (*target)[0] == '/')
        return target;
    std::size_t lastSlash = resolved.rfind('/');
    if (lastSlash == std::string::npos)
        return target;
    resolved.resize(lastSlash + 1);
    resolved += *target;
    return resolved;
}

std::optional<std::string> osGetCurrentDirectory() {
    std::string directory;
    for (std::size_t size = 4097; size <= maxPathBuffer; size *= 2) {
        directory.resize(size);
        if (getcwd(&directory[0], size)) {
            directory.resize(std::strlen(directory.c_str()));
            return directory;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

bool osSetCurrentDirectory(const char *path) {
    std::optional<std::string> resolved = osResolvePath(path);
    return resolved && chdir(resolved->c_str()) == 0;
}

std::string osListDirectory(bool files) {
    std::string names;
    if (secureMode)
        return names;
    DIR *directory = opendir(".");
    if (!directory)
        return names;
    int descriptor = dirfd(directory);
    while (dirent *entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0)
            continue;
        struct stat status {};
        if (fstatat(descriptor, entry->d_name, &status, 0) != 0)
            continue;
        // Whole type tests: sockets and devices share bits with both kinds.
        if (files ? !S_ISREG(status.st_mode) : !S_ISDIR(status.st_mode))
            continue;
        if (!names.empty())
            names += '\n';
        names += entry->d_name;
    }
    closedir(directory);
    return names;
}

bool osFileNotWritable(const char *path) {
    struct stat status {};
    if (!path || stat(path, &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode))
        return true;
    // The system knows about root, supplementary groups, ACLs and read-only
    // mounts; the mode bits alone do not.
    return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0;
}

bool osPathExists(const char *path, bool asFile) {
    std::optional<std::string> resolved = osResolvePath(path);
    struct stat status {};
    if (!resolved || stat(resolved->c_str(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) != asFile;
}

uint16_t osSetUmask(uint16_t mask) { return uint16_t(umask(mode_t(mask))); }

uint16_t osGetUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return uint16_t(mask);
}

int32_t osChmod(const char *path, uint16_t mode) {
    if (secureMode || !path)
        return 2;
    return chmod(path, mode_t(mode)) == 0 ? 0 : 2;
}

bool osCreateDirectory(const char *path) {
    if (secureMode)
        return false;
    std::optional<std::string> resolved = osResolvePath(path);
    return resolved && mkdir(resolved->c_str(), 0777) == 0;
}

bool osRemoveDirectory(const char *path) {
    if (secureMode)
        return false;
    std::optional<std::string> resolved = osResolvePath(path);
    return resolved && rmdir(resolved->c_str()) == 0;
}

// ---------------------------------------------------------------------------
// The shell

int32_t osReadAll(int descriptor, char *&buffer, uint32_t &bufferSize, uint32_t &length) {
    int32_t outerFd = blockingReadFd; // reads nest through the waits
    blockingReadFd = descriptor;
    int32_t status = 0;
    bool interrupted = false;
    for (;;) {
        // After an interruption this pass still takes what has arrived.
        int outcome = readAvailable(descriptor, buffer, bufferSize, length);
        if (outcome == 1)
            break;
        if (outcome == 2 || interrupted) {
            status = 2;
            break;
        }
        interrupted = abortPending || osWaitSlice(0.25);
    }
    blockingReadFd = outerFd;
    return status;
}

int32_t osShell(CXTextSpan script, char *&buffer, uint32_t &bufferSize, uint32_t &length) {
    length = 0;
    if (secureMode) {
        osRecordExecError(497, script);
        return 2;
    }
    openProcessesUpdate();

    int toShell[2] = {-1, -1};
    int fromShell[2] = {-1, -1};
    char *name = nullptr;
    auto fail = [&] {
        for (int fd : {toShell[0], toShell[1], fromShell[0], fromShell[1]})
            if (fd >= 0)
                close(fd);
        std::free(name);
        osRecordExecError(497, script);
        return 2;
    };
    if (pipe2(toShell, O_CLOEXEC) != 0 || pipe2(fromShell, O_CLOEXEC) != 0 ||
        !openProcessReserve() || !(name = strdup("shell")))
        return fail();

    std::string program = shellCommand;
    char option[] = "-s";
    char *argv[] = {&program[0], option, nullptr};
    int32_t pid = osSpawnChild(argv, toShell[0], fromShell[1], false);
    if (pid < 0)
        return fail();
    openProcessAdd(name, OM_NEITHER, pid, nullptr, nullptr, true);
    close(toShell[0]);
    close(fromShell[1]);
    osProcessesReap();

    osSetNonBlocking(toShell[1]);
    osSetNonBlocking(fromShell[0]);
    bool outputEnded = false;
    int32_t status =
        shellExchange(toShell[1], fromShell[0], script, buffer, bufferSize, length, outputEnded);
    if (status == 0 && !outputEnded)
        status = osReadAll(fromShell[0], buffer, bufferSize, length);
    else if (status != 0)
        readAvailable(fromShell[0], buffer, bufferSize, length); // keep what is there
    close(fromShell[0]);
    if (status != 0) {
        osRecordExecError(496, CXTextSpan());
        finishShell(pid, true);
        return 2;
    }

    bool ended = false;
    if (!waitForShell(pid, ended)) {
        finishShell(pid, true);
        return 2;
    }
    int32_t exitStatus = finishShell(pid, !ended);
    std::string statusText = numberText(exitStatus);
    osSetResult(CXTextSpan(statusText.data(), uint32_t(statusText.size())));
    return 0;
}

// ---------------------------------------------------------------------------
// Services this platform does not have

CXTextSpan osQueryRegistry() {
    osSetResult(notSupported);
    return CXTextSpan("", 0);
}

CXTextSpan osSetRegistry() {
    osSetResult(notSupported);
    return CXTextSpan("false", 5);
}

void osSendToProgram() { osSetResult(notSupported); }

void osReplyAppleEvent() { osSetResult(notSupported); }

const char *osRequestAppleEvent() {
    osSetResult(notSupported);
    return nullptr;
}

const char *osRequestFromProgram() {
    osSetResult(notSupported);
    return nullptr;
}

void osCopyResource() { osSetResult(notSupported); }

void osDeleteResource() { osSetResult(notSupported); }

const char *osGetResources() {
    osSetResult(notSupported);
    return nullptr;
}

void osSetFileType(const char *, const char *) {}
