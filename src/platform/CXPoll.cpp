// select() over the descriptors a wait serves.
#include "CXPoll.h"

#include "CXGlobals.h"
#include "CXOsProcess.h"

#include <sys/select.h>

#include <cmath>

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

} // namespace

int pollIO(double seconds, int displayFd) {
    ReadSet readable;
    if (!noUiMode) readable.add(displayFd);
    int wakeFd = osSignalWakeFd();
    readable.add(wakeFd);

    struct timeval tv = splitTimeout(seconds);
    int ready = select(readable.highest + 1, readable.highest >= 0 ? &readable.fds : nullptr,
                       nullptr, nullptr, &tv);
    if (ready < 1) return 0;

    if (readable.has(wakeFd)) {
        osSignalWakeDrain();
        --ready;
    }
    return ready;
}
