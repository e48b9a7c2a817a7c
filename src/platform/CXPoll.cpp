// poll() over the descriptors a wait serves: the display, the signal wake
// pipe, the sockets and the URL transfers (any descriptor number).
#include "CXPoll.h"

#include "CXGlobals.h"
#include "CXOsProcess.h"

#include "CXHttpLoad.h"
#include "CXSocketsOpen.h"

#include <poll.h>

#include <cmath>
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

} // namespace

int pollIO(double seconds, int displayFd) {
    openSocketsUpdate();
    std::vector<pollfd> fds;
    const int wakeFd = osSignalWakeFd();
    watch(fds, noUiMode ? -1 : displayFd);
    const size_t wakeIndex = fds.size();
    watch(fds, wakeFd);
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
    return ready;
}
