// The blocking HTTP/1.0 transfer over the socket operations.
#include "CXHttpClient.h"

#include "CXSockets.h"

#include <poll.h>
#include <unistd.h>

namespace {

// Closes the descriptor however the transfer ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Gives back false so that a caller can record the text and end the transfer in one return
// statement.
bool fail(CXHttpTransfer &transfer, const char *text) {
    transfer.result = text;
    return false;
}

// Reads until the end of data or the announced length; a pause longer than
// idleSeconds ends it as "timeout".
bool readReply(int fd, double idleSeconds, CXHttpTransfer &transfer) {
    // The limit is on silence, not on the whole reply: only received data moves it, so a wakeup
    // without data leaves it standing.
    double deadline = socketClock() + idleSeconds;
    for (;;) {
        if (transfer.reader.complete(transfer.reply.size())) return true;
        const double left = deadline - socketClock();
        if (left <= 0) return fail(transfer, "timeout");
        pollfd entry{fd, POLLIN, 0};
        // The wait is rounded up: with 0.4 ms left the cast gives 0, and the added 1 keeps poll
        // from spinning at a zero timeout. A failed poll goes round again, where the time left is
        // measured anew.
        if (poll(&entry, 1, int(left * 1000) + 1) < 0) continue;
        if (entry.revents == 0) continue;
        if (transfer.reply.size() >= HTTP_REPLY_MAX) return fail(transfer, "reply too large");
        const size_t old = transfer.reply.size();
        // Asks for at most 65536 bytes and never past the cap: 1000 bytes below HTTP_REPLY_MAX it
        // asks for 1000. The check above keeps this over zero.
        const size_t want = 65536 < HTTP_REPLY_MAX - old ? 65536 : HTTP_REPLY_MAX - old;
        transfer.reply.resize(old + want);
        size_t got = 0;
        int error = 0;
        const SocketReadResult r = socketReadSome(fd, &transfer.reply[old], want, got, error);
        // Cuts off the unfilled tail before the size is used again.
        transfer.reply.resize(old + got);
        if (r == SR_END) return true;
        if (r == SR_ERROR) return fail(transfer, "error reading from host");
        if (r == SR_DATA) {
            transfer.reader.scan(transfer.reply.data(), transfer.reply.size());
            deadline = socketClock() + idleSeconds;
        }
    }
}

}  // namespace

bool httpTransfer(const std::string &host, uint16_t port, const std::string &request,
                  double idleSeconds, CXHttpTransfer &transfer) {
    transfer.reply.clear();
    transfer.reader = CXHttpReply();
    transfer.result.clear();
    sockaddr_in to{};
    if (!socketResolve(host, port, to)) return fail(transfer, "can't find host");
    std::string error;
    Descriptor socket{socketStartConnect(to, false, error)};
    if (socket.fd < 0)
        return fail(transfer, error == "can't create socket" ? "can't create socket" : "can't connect to host");
    int connectError = 0;
    // Connect and write each take a fresh deadline, so a slow connect takes no time from the
    // write.
    if (socketWaitConnected(socket.fd, socketClock() + idleSeconds, connectError) != SC_CONNECTED)
        return fail(transfer, "can't connect to host");
    int writeError = 0;
    if (!socketWriteAll(socket.fd, request.data(), request.size(), socketClock() + idleSeconds, writeError))
        return fail(transfer, "can't write to host");
    return readReply(socket.fd, idleSeconds, transfer);
}
