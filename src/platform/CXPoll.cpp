// poll() over the descriptors a wait serves: the display, the signal wake
// pipe, the script input of -i, the sockets and the URL transfers (any
// descriptor number).
#include "CXPoll.h"

#include "CXCard.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXStack.h"
#include "CXStartup.h"

#include "CXHttpLoad.h"
#include "CXSocketsOpen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Longest single block; the wait polls again when its time is not up, so a
// cap is invisible.
constexpr double maximumBlock = 86400.0;

int milliseconds(double seconds) {
    if (!(seconds > 0.0)) return 0;
    if (seconds > maximumBlock) seconds = maximumBlock;
    return int(std::ceil(seconds * 1000.0));
}

// A descriptor below 0 is left out (poll would ignore it anyway).
void watch(std::vector<pollfd> &fds, int fd) {
    if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
}

bool isReady(const pollfd &entry) { return entry.revents != 0 && !(entry.revents & POLLNVAL); }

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
    openSocketsUpdate();
    std::vector<pollfd> fds;
    const int wakeFd = osSignalWakeFd();
    watch(fds, noUiMode ? -1 : displayFd);
    const size_t wakeIndex = fds.size();
    watch(fds, wakeFd);
    const int inputFd = scriptInputFd;
    const size_t inputIndex = fds.size();
    watch(fds, inputFd);
    const size_t socketsFirst = fds.size();
    socketsPollSet(fds);
    const size_t urlsFirst = fds.size();
    urlsPollSet(fds);

    if (poll(fds.data(), nfds_t(fds.size()), milliseconds(seconds)) < 1) return 0;
    int ready = 0;
    for (const pollfd &entry : fds) ready += isReady(entry);
    if (wakeFd >= 0 && wakeIndex < fds.size() && isReady(fds[wakeIndex])) {
        osSignalWakeDrain();
        --ready;
    }
    socketsServe(fds, socketsFirst);
    urlsServe(fds, urlsFirst);
    // Last: the statements it runs may open or close sockets.
    if (inputFd >= 0 && inputIndex < fds.size() && isReady(fds[inputIndex])) serveScriptInput();
    return ready;
}
