// Descriptor operations of the sockets: connecting without blocking,
// reading, complete writes, listening and accepting.  Every socket made here
// is non-blocking and close-on-exec, so a launched process keeps none open.
#include "CXSockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <climits>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds left until the deadline, for poll: 0 once passed.
int msUntil(double deadline) {
    // Deadlines are absolute socketClock seconds, so each call works out afresh what is left.
    // Rounding up matters: with 0.3 ms left, a truncated 0 would make poll return at once and
    // callers report a time-out early.
    const double left = (deadline - socketClock()) * 1000.0;
    // Written as a negated test so that a NaN also ends the wait, where "left <= 0" would let it
    // through to the int conversion.
    if (!(left > 0)) return 0;
    return left > 2147483647.0 ? 2147483647 : int(std::ceil(left));
}

// Waits for the events on fd until the deadline; the revents, 0 on time-out.
short pollUntil(int fd, short events, double deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int n = poll(&entry, 1, msUntil(deadline));
        if (n > 0) return entry.revents;
        if (n == 0) return 0;
        // A failing poll is passed on as POLLERR, not 0, since callers take 0 to mean that the
        // deadline passed.
        if (errno != EINTR) return POLLERR;
        // After a signal the poll starts again with the time that remains, so repeated signals
        // can't stretch the wait past the deadline.
        if (socketClock() >= deadline) return 0;
    }
}

// Out-of-band bytes arrive as ordinary data: they must not look like an
// error or a close to the poll.
void keepUrgentDataInline(int fd, bool datagram) {
    const int on = 1;
    if (!datagram) setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
}

bool dotted(const sockaddr_in &address, std::string &out) {
    char text[INET_ADDRSTRLEN];
    // On failure out keeps its old value; callers that need it empty clear it themselves.
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return false;
    out = text;
    return true;
}

}  // namespace

double socketClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool socketResolve(const std::string &host, uint16_t port, sockaddr_in &out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The cast holds because the hints admit only AF_INET results. No service was passed to the
    // lookup, so the port is filled in afterwards.
    out = *reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    out.sin_port = htons(port);
    freeaddrinfo(found);
    return true;
}

int socketStartConnect(const sockaddr_in &to, bool datagram, std::string &error) {
    const int type = (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) {
        error = "can't create socket";
        return -1;
    }
    keepUrgentDataInline(fd, datagram);
    // EINPROGRESS is the normal answer of a non-blocking connect. An interrupted connect also
    // carries on in the background, so both hand back the descriptor and leave the outcome to
    // socketConnectResult.
    if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0 || errno == EINPROGRESS ||
        errno == EINTR)
        return fd;
    // The text is built before close, which may overwrite errno.
    error = "Got error " + std::to_string(errno) + " when connecting";
    close(fd);
    return -1;
}

SocketConnectState socketConnectResult(int fd, int &error) {
    int value = 0;
    socklen_t size = sizeof value;
    // Reading SO_ERROR also clears it, so a failure shows only once and the caller must keep the
    // errno it gets. A connect still under way can read as 0 too, which is why a poll has to
    // report the socket first.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &size) != 0) value = errno;
    if (value == 0) return SC_CONNECTED;
    if (value == EINPROGRESS || value == EALREADY) return SC_PENDING;
    error = value;
    return SC_FAILED;
}

SocketConnectState socketWaitConnected(int fd, double deadline, int &error) {
    for (;;) {
        // Only a time-out gives 0. Error and hang-up events go on to socketConnectResult, which
        // finds the errno.
        if (pollUntil(fd, POLLOUT, deadline) == 0) return SC_PENDING;
        const SocketConnectState state = socketConnectResult(fd, error);
        if (state != SC_PENDING) return state;
        if (socketClock() >= deadline) return SC_PENDING;
    }
}

SocketReadResult socketReadSome(int fd, char *into, size_t room, size_t &got, int &error) {
    got = 0;
    const ssize_t n = read(fd, into, room);
    if (n > 0) {
        got = size_t(n);
        return SR_DATA;
    }
    // A read into no room returns 0 as well, and must not be mistaken for the peer's end of data.
    if (n == 0) return room == 0 ? SR_AGAIN : SR_END;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return SR_AGAIN;
    error = errno;
    return SR_ERROR;
}

// On failure part of the data may already have been sent, and the count is not reported, so
// calling again with the same data could repeat bytes. A length of 0 succeeds without touching the
// socket.
bool socketWriteAll(int fd, const char *data, size_t length, double deadline, int &error) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return false;
        }
        // Reached when the socket takes nothing for now; waiting here keeps the loop from spinning
        // on EAGAIN.
        const short ready = pollUntil(fd, POLLOUT, deadline);
        if (ready == 0) {
            error = ETIMEDOUT;
            return false;
        }
        if (!(ready & POLLOUT)) {
            // EPIPE stands unless the socket holds an error of its own, because
            // socketConnectResult sets its argument only for SC_FAILED.
            int connectError = EPIPE;
            socketConnectResult(fd, connectError);
            error = connectError;
            return false;
        }
    }
    return true;
}

int socketListenOn(uint32_t address, uint16_t port, bool datagram, std::string &error) {
    const int type = (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) {
        error = "can't create socket";
        return -1;
    }
    const int on = 1;
    // Lets a listener bind its port again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    // The address comes in host byte order, like the port.
    at.sin_addr.s_addr = htonl(address);
    at.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 ||
        (!datagram && listen(fd, 128) != 0)) {
        error = "Error binding socket";
        close(fd);
        return -1;
    }
    return fd;
}

int socketAccept(int listener, std::string &peer) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    // The flags are given here because on Linux an accepted socket does not inherit non-blocking
    // mode from its listener.
    const int fd = accept4(listener, reinterpret_cast<sockaddr *>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return -1;
    keepUrgentDataInline(fd, false);
    // The connection is kept even when its address can't be written out; peer is then empty.
    if (!dotted(from, peer)) peer.clear();
    return fd;
}

bool socketLocalAddress(int fd, std::string &out) {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    // The family is checked before the address is read as IPv4, and out changes only when every
    // step succeeds.
    return getsockname(fd, reinterpret_cast<sockaddr *>(&at), &size) == 0 && at.sin_family == AF_INET &&
           dotted(at, out);
}

bool socketPeerAddress(int fd, std::string &out) {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    return getpeername(fd, reinterpret_cast<sockaddr *>(&at), &size) == 0 && at.sin_family == AF_INET &&
           dotted(at, out);
}

std::string hostGetName() {
    char name[HOST_NAME_MAX + 1] = "";
    if (gethostname(name, sizeof name) != 0) return "";
    name[HOST_NAME_MAX] = '\0';
    return name;
}

bool hostNameToAddress(const std::string &name, std::string &out) {
    out.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not per socket type
    addrinfo *found = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return false;
    std::vector<std::string> seen;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        std::string text;
        if (!dotted(*reinterpret_cast<const sockaddr_in *>(a->ai_addr), text)) continue;
        // Results A, B, A give "A\nB": the repeat is skipped before the separator is added.
        if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
        if (!seen.empty()) out += '\n';
        out += text;
        seen.push_back(text);
    }
    freeaddrinfo(found);
    return !seen.empty();
}

bool hostAddressToName(const std::string &address, std::string &out) {
    out.clear();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) return false;
    char name[NI_MAXHOST];
    // NI_NAMEREQD makes a missing name a failure; otherwise the call would return the digits
    // themselves as the name.
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&at), sizeof at, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return false;
    out = name;
    return true;
}

// ---------------------------------------------------------------------------
// Receive buffer

size_t CXSocketBuffer::room(size_t want) const {
    const size_t held = size();
    // setLimit can lower the limit below what is already held, and the unsigned subtraction would
    // then wrap. With a limit of 1000 and 900 held, a want of 300 gets 100.
    if (held >= limit) return 0;
    const size_t left = limit - held;
    return want < left ? want : left;
}

SocketReadResult CXSocketBuffer::readFrom(int fd, size_t want, int &error) {
    const size_t n = room(want);
    // A full buffer answers SR_AGAIN without reading, so it never looks like the end of the data.
    if (n == 0) return SR_AGAIN;
    const size_t old = data.size();
    data.resize(old + n);
    size_t got = 0;
    const SocketReadResult result = socketReadSome(fd, &data[old], n, got, error);
    // Cuts off the unused part of the enlarged block. got is 0 for every result but SR_DATA, which
    // leaves the held bytes as they were.
    data.resize(old + got);
    return result;
}

void CXSocketBuffer::consume(size_t n) {
    // Taking more than is held empties the buffer, so start never passes the end of data. Pointers
    // from bytes() may be stale afterwards; copy the data out first.
    start += n < size() ? n : size();
    // Drop the delivered front once it is most of the block, so consuming
    // in small steps costs in proportion to the bytes taken.
    if (start == data.size()) {
        clear();
    } else if (start > 4096 && start > data.size() / 2) {
        // With start at 5000 of 9000 bytes, 4000 are moved down; at 5000 of 20000 nothing moves
        // yet. A move thus never shifts more bytes than it drops.
        data.erase(0, start);
        start = 0;
    }
}

void CXSocketBuffer::clear() {
    data.clear();
    // start must go back with the data, or size() would wrap below zero.
    start = 0;
}
