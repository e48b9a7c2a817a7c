// select() over the descriptors a wait serves.
#include "CXPoll.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXStack.h"
#include "CXStartup.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cmath>
#include <string>

namespace {

// Longest single block; the wait polls again when its time is not up, so a
// cap is invisible and keeps the time-out inside what select() accepts.
constexpr double maximumBlock = 86400.0;

struct ReadSet {
    fd_set fds;
    int highest = -1;

    ReadSet() { FD_ZERO(&fds); }
    // Descriptors that do not fit in an fd_set are left out rather than
    // written past its end.
    void add(int fd) {
        if (fd < 0 || fd >= FD_SETSIZE) return;
        FD_SET(fd, &fds);
        if (fd > highest) highest = fd;
    }
    bool has(int fd) const { return fd >= 0 && fd < FD_SETSIZE && FD_ISSET(fd, &fds); }
};

struct timeval splitTimeout(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;
    if (seconds > maximumBlock) seconds = maximumBlock;
    struct timeval tv;
    double whole = std::floor(seconds);
    tv.tv_sec = time_t(whole);
    tv.tv_usec = suseconds_t((seconds - whole) * 1e6);
    if (tv.tv_usec >= 1000000) tv.tv_usec = 999999;
    return tv;
}

// Script text read so far that does not end a line yet.
std::string scriptInputPending;

// Runs the statements on the current card of the default stack.
void runScriptInput(const std::string &text) {
    if (text.empty() || !defaultStack) return;
    CXObject *target = defaultStack->getCurrentCard();
    if (!target) target = defaultStack;
    target->executeStatements(CXTextSpan(text.data(), uint32_t(text.size())));
}

// Reads what arrived on the script input and runs its complete lines.  At
// the end of the input the rest runs and the descriptor leaves the poll set
// (it would be readable for ever).  Runs scripts.
void serveScriptInput() {
    int available = 0;
    if (ioctl(scriptInputFd, FIONREAD, &available) != 0) available = 0;
    std::string chunk(size_t(available > 0 ? available : 4096), '\0');
    const ssize_t n = read(scriptInputFd, &chunk[0], chunk.size());
    if (n < 0) return;  // nothing after all (a non-blocking pipe), or interrupted
    if (n == 0) {
        scriptInputFd = -1;
        std::string rest;
        rest.swap(scriptInputPending);
        runScriptInput(rest);
        return;
    }
    scriptInputPending.append(chunk, 0, size_t(n));
    const size_t end = scriptInputPending.rfind('\n');
    if (end == std::string::npos) return;
    std::string lines = scriptInputPending.substr(0, end + 1);
    scriptInputPending.erase(0, end + 1);
    runScriptInput(lines);
}

} // namespace

int pollIO(double seconds, int displayFd) {
    ReadSet readable;
    if (!noUiMode) readable.add(displayFd);
    int wakeFd = osSignalWakeFd();
    readable.add(wakeFd);
    const int inputFd = scriptInputFd;
    readable.add(inputFd);

    struct timeval tv = splitTimeout(seconds);
    int ready = select(readable.highest + 1, readable.highest >= 0 ? &readable.fds : nullptr,
                       nullptr, nullptr, &tv);
    if (ready < 1) return 0;

    if (readable.has(wakeFd)) {
        osSignalWakeDrain();
        --ready;
    }
    if (inputFd >= 0 && readable.has(inputFd)) serveScriptInput();
    return ready;
}
