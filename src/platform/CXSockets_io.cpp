// Reads, writes and closes of the open sockets, and the poll's work on
// them.  Nothing here runs a script except the waits of blocking reads and
// writes; the rest only queues messages.
#include "CXSocketsOpen.h"

#include "CXGlobals.h"
#include "CXPoll.h"
#include "CXUIDC.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Largest datagram taken in one receive.
constexpr size_t datagramMax = 65536;

double timeoutSeconds() { return double(socketTimeoutInterval) / 1000.0; }

void post(CXObject *target, const std::string &message, const std::string &first,
          std::optional<std::string> second = std::nullopt) {
    if (screen && target) screen->delayMessage(target, CXTextSpan(message), first, std::move(second));
}

// One slice of a blocking read or write: the display's wait, dispatch off,
// ending early when anything was served.  Runs scripts.  True when aborted.
bool waitSlice() {
    if (screen) return screen->wait(0.25, false, true);
    pollIO(0.25, -1);
    return false;
}

std::string errorText(const char *format, int number) {
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

}  // namespace

CXSocket::~CXSocket() { closeDescriptor(); }

void CXSocket::closeDescriptor() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

size_t CXSocket::bufferLimit() const {
    if (reads.empty()) return SOCKET_BUFFER_CAP;
    // A read for more than the cap, up to a terminator, or to the end of the
    // data would otherwise wait for bytes that are never read.
    const CXReadWant &first = reads.front().want;
    const bool counted = !first.hasTerminator && !first.words && first.count > 0;
    if (counted) return size_t(std::max<uint64_t>(first.count, SOCKET_BUFFER_CAP));
    return size_t(SOCKET_READ_MAX);
}

bool CXSocket::wantsWrite() const {
    if (!isOpen() || accepting) return false;
    return !connected || !writes.empty();
}

// One round of a blocked read or write that has not completed: the error
// text, closedText on a closed socket, "timeout" past the deadline, else a
// slice of waiting ("interrupted" when aborted).  Nothing: go on.  Runs
// scripts.
std::optional<std::string> CXSocket::waitBlocked(double deadline, const char *closedText) {
    if (error) return *error;
    if (!isOpen()) return std::string(closedText);
    if (socketClock() > deadline) return std::string("timeout");
    if (waitSlice()) return std::string("interrupted");
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Reads

std::string CXSocket::read(const CXReadWant &want, CXObject *readTarget, std::optional<std::string> readMessage,
                           std::string &out, double latest) {
    out.clear();
    CXSocketRead entry;
    entry.want = want;
    entry.deadline = socketClock() + timeoutSeconds();
    entry.target = readTarget;
    entry.message = std::move(readMessage);
    const bool blocking = !entry.message;
    reads.push_back(std::move(entry));
    if (!blocking) {
        readPending = true;
        return "";
    }
    const auto mine = std::prev(reads.end());
    ++busy;
    std::string result;
    for (;;) {
        if (mine->cancelled) {
            result = "eof";
            break;
        }
        // Reads with messages queued before this one go first; delivering
        // them only queues their messages.
        if (mine != reads.begin()) deliverReads();
        if (mine == reads.begin()) {
            const CXReadCheck check =
                socketCheckRead(mine->want, CXTextSpan(buffer.bytes(), uint32_t(buffer.size())), !isOpen(),
                                bool(error));
            if (check.complete) {
                out.assign(buffer.bytes(), check.length);
                buffer.consume(check.length);
                socketDeliverLines(mine->want, out);
                if (check.eof) result = "eof";
                break;
            }
        }
        if (auto end = waitBlocked(std::min(mine->deadline, latest), "eof")) {
            result = *end;
            break;
        }
    }
    reads.erase(mine);
    --busy;
    // Reads queued behind this one may be complete already.
    if (!reads.empty()) readPending = true;
    return result;
}

void CXSocket::deliverReads() {
    while (!reads.empty() && reads.front().message) {
        CXSocketRead &first = reads.front();
        const CXReadCheck check =
            socketCheckRead(first.want, CXTextSpan(buffer.bytes(), uint32_t(buffer.size())), !isOpen(), bool(error));
        if (!check.complete) return;
        std::string data(buffer.bytes(), check.length);
        buffer.consume(check.length);
        socketDeliverLines(first.want, data);
        post(first.target, *first.message, name, std::move(data));
        reads.pop_front();
        if (buffer.size() == 0 && !isOpen()) reportClosed();
    }
}

void CXSocket::reportClosed() {
    if (closedReported || busy > 0) return;
    closedReported = true;
    if (error)
        post(target, "socketError", name, *error);
    else
        post(target, "socketClosed", name);
}

void CXSocket::readDatagram() {
    int pending = 0;
    if (ioctl(fd, FIONREAD, &pending) != 0 || pending < 0) pending = 0;
    std::string data(size_t(pending) < datagramMax ? datagramMax : size_t(pending), '\0');
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = recvfrom(fd, &data[0], data.size(), 0, reinterpret_cast<sockaddr *>(&from), &size);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        error = errorText("Error %d reading socket", errno);
        onClosed();
        return;
    }
    data.resize(size_t(n));
    if (!accepting) {
        // A client's replies wait in its buffer for its reads.
        if (buffer.room(data.size()) >= data.size()) buffer.append(data.data(), data.size());
        deliverReads();
        return;
    }
    char address[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    bool known = false;
    for (auto &sender : senders)
        if (sender.first == address) {
            sender.second = ntohs(from.sin_port);
            known = true;
        }
    if (!known) senders.emplace_back(address, ntohs(from.sin_port));
    if (message) post(target, *message, std::string(address) + "|" + std::to_string(fd), std::move(data));
}

void CXSocket::acceptConnection() {
    std::string peer;
    const int connection = socketAccept(fd, peer);
    if (connection < 0) return;
    CXSocket *s = socketAdopt(connection, peer + "|" + std::to_string(connection));
    s->target = target;
    s->connected = true;
    if (message) post(target, *message, s->name);
}

void CXSocket::onReadable() {
    if (!isOpen()) {
        // Data that arrived before the close still serves reads queued since.
        readPending = false;
        if (busy == 0) deliverReads();
        return;
    }
    if (datagram) return readDatagram();
    if (accepting) return acceptConnection();
    int number = 0;
    const SocketReadResult r = buffer.readFrom(fd, 65536, number);
    if (r == SR_DATA && !reads.empty()) reads.front().deadline = socketClock() + timeoutSeconds();
    if (r == SR_ERROR) error = errorText("Error %d reading socket", number);
    if (r == SR_END || r == SR_ERROR) onClosed();
    readPending = false;
    if (busy == 0) deliverReads();
}

// ---------------------------------------------------------------------------
// Writes

std::string CXSocket::sendDatagram(CXTextSpan data, const std::string &address) {
    ssize_t n = -1;
    if (!accepting) {
        n = send(fd, data.text, data.length, MSG_NOSIGNAL);
    } else {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(std::stoul(name)));
        for (const auto &sender : senders)
            if (sender.first == address) to.sin_port = htons(sender.second);
        if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1)
            n = sendto(fd, data.text, data.length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
    return n == ssize_t(data.length) ? "" : "error sending datagram";
}

std::string CXSocket::write(CXTextSpan data, CXObject *writeTarget, std::optional<std::string> writeMessage,
                            const std::string &address) {
    if (!isOpen()) return "socket closed";
    if (datagram) {
        std::string result = sendDatagram(data, address);
        if (result.empty() && writeMessage)
            post(writeTarget, *writeMessage, accepting ? address + "|" + std::to_string(fd) : name);
        return result;
    }
    CXSocketWrite entry;
    entry.deadline = socketClock() + timeoutSeconds();
    entry.target = writeTarget;
    entry.message = std::move(writeMessage);
    entry.data.assign(data.text, data.length);
    const bool blocking = !entry.message;
    writes.push_back(std::move(entry));
    const auto mine = std::prev(writes.end());
    if (connected) onWritable();
    if (!blocking) return "";
    ++busy;
    std::string result;
    for (;;) {
        if (mine == writes.begin() && mine->written == mine->data.size()) break;
        if (auto end = waitBlocked(mine->deadline, "socket closed")) {
            result = *end;
            break;
        }
        if (connected) onWritable();
    }
    // Entries without a message are removed by their writer only.
    writes.erase(mine);
    --busy;
    if (busy == 0 && closing && writes.empty()) closeDescriptor();
    return result;
}

void CXSocket::onWritable() {
    if (!isOpen()) return;
    if (!connected) {
        int number = 0;
        const SocketConnectState state = socketConnectResult(fd, number);
        if (state == SC_PENDING) return;
        if (state == SC_FAILED) {
            // A refused connect polls writable too: it is an error, not the
            // connect message.
            error = errorText("Error %d on socket", number);
            onClosed();
            return;
        }
        connected = true;
        if (message && !datagram) post(target, *message, name);
        message.reset();
    }
    while (!writes.empty()) {
        CXSocketWrite &first = writes.front();
        if (first.written < first.data.size()) {
            const ssize_t n = send(fd, first.data.data() + first.written, first.data.size() - first.written,
                                   MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                error = errorText("Error %d on socket", errno);
                onClosed();
                return;
            }
            first.written += size_t(n);
            first.deadline = socketClock() + timeoutSeconds();
        }
        if (first.written < first.data.size() || !first.message) break;
        post(first.target, *first.message, name);
        writes.pop_front();
    }
    if (closing && writes.empty() && busy == 0) {
        closedReported = true;
        closeDescriptor();
    }
}

void CXSocket::onClosed() {
    // A blocked writer's entry stays for it to remove; the rest go.
    for (auto it = writes.begin(); it != writes.end();)
        it = it->message || busy == 0 ? writes.erase(it) : std::next(it);
    closeDescriptor();
    if (busy > 0) return;
    if (error || buffer.size() == 0) reportClosed();
}

void CXSocket::close() {
    for (auto it = reads.begin(); it != reads.end();) {
        if (it->message) {
            it = reads.erase(it);
        } else {
            it->cancelled = true;
            ++it;
        }
    }
    buffer.clear();
    closedReported = true;
    if (writes.empty() || !isOpen()) {
        closeDescriptor();
        return;
    }
    closing = true;
}

// ---------------------------------------------------------------------------
// The poll

namespace {
// The sockets of the entries socketsPollSet appended, in order; no script
// runs between the two calls, so none of them goes away meanwhile.
std::vector<CXSocket *> polled;
}  // namespace

void socketsPollSet(std::vector<pollfd> &fds) {
    polled.clear();
    // By index: serving a pending read on a listener accepts a connection,
    // which appends to the list.
    for (size_t i = 0; i < openSockets.size(); ++i) {
        CXSocket *socket = openSockets[i].get();
        if (socket->readPending && socket->busy == 0) socket->onReadable();
        if (!socket->isOpen()) continue;
        socket->buffer.setLimit(socket->bufferLimit());
        short events = 0;
        // A full buffer is not read: the peer waits until reads drain it.
        if (!socket->buffer.full()) events |= POLLIN;
        if (socket->wantsWrite()) events |= POLLOUT;
        // Unwatched, or a hang-up would be reported over and over.
        if (events == 0) continue;
        fds.push_back(pollfd{socket->descriptor(), events, 0});
        polled.push_back(socket);
    }
}

void socketsServe(const std::vector<pollfd> &fds, size_t first) {
    for (size_t i = 0; i < polled.size() && first + i < fds.size(); ++i) {
        CXSocket *s = polled[i];
        const short ready = fds[first + i].revents;
        if (ready == 0 || ready & POLLNVAL) continue;
        if (ready & (POLLOUT | POLLERR | POLLHUP) && s->wantsWrite()) s->onWritable();
        if (ready & (POLLIN | POLLERR | POLLHUP) && s->isOpen()) s->onReadable();
    }
    polled.clear();
}
