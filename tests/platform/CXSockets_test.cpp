// Socket names and ports, script counts, and the descriptor operations
// against peers on 127.0.0.1 made by the test itself (a listener in this
// process, or a forked child that ends by itself).  Every wait is bounded.
#include "CXSockets.h"

#include "CXLoopbackPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CXSockets, Ports) {
    struct {
        const char *text;
        bool ok;
        uint16_t port;
    } cases[] = {
        {"1", true, 1},          {"80", true, 80},       {"40000", true, 40000},
        {"65535", true, 65535},  {" 8080 ", true, 8080}, {"www", true, 80},
        {"http", true, 80},      {"echo", true, 7},  // the first of two entries wins
        {"swat", true, 901},     {"0", false, 0},        {"65536", false, 0},
        {"-1", false, 0},        {"+80", false, 0},      {"80.5", false, 0},
        {"99999999999", false, 0}, {"", false, 0},       {"WWW", false, 0},
        {"nosuchservice", false, 0}, {"8o", false, 0},
    };
    for (auto &c : cases) {
        // 12345 is no row's port, so finding it afterwards proves that a refused text leaves the
        // caller's value alone.
        uint16_t port = 12345;
        EXPECT_EQ(socketParsePort(c.text, port), c.ok) << c.text;
        EXPECT_EQ(port, c.ok ? c.port : 12345) << c.text;
    }
}

TEST(CXSockets, Names) {
    // The bar is cut off before the colon is looked for, so "host|id:99" gets the default port 80.
    // A colon with nothing after it is refused and does not fall back to that default.
    struct {
        const char *name;
        bool ok;
        const char *host;
        uint16_t port;
    } cases[] = {
        {"example.org", true, "example.org", 80},
        {"example.org:40000", true, "example.org", 40000},
        {"127.0.0.1:8080|second", true, "127.0.0.1", 8080},
        {"host|id:99", true, "host", 80},  // the colon after the bar names nothing
        {"host:www", true, "host", 80},
        {"host:-1", false, "", 0},
        {"host:", false, "", 0},
        {":80", false, "", 0},
        {"", false, "", 0},
    };
    for (auto &c : cases) {
        CXSocketName out;
        ASSERT_EQ(socketParseName(c.name, out), c.ok) << c.name;
        // After a refusal the contents of out are not specified here, so they are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(out.host, c.host) << c.name;
        EXPECT_EQ(out.port, c.port) << c.name;
    }
}

TEST(CXSockets, ScriptCounts) {
    // Counts arrive as doubles and must be whole and in range before conversion: -0.5 would
    // otherwise truncate to an acceptable 0.
    struct {
        double count;
        bool ok;
    } cases[] = {
        {0, true},     {1, true},     {double(SOCKET_READ_MAX), true}, {-1, false},
        {-0.5, false}, {2.5, false},  {double(SOCKET_READ_MAX) + 1, false},
        {4294967295.0, false}, {1e300, false}, {NAN, false}, {INFINITY, false},
    };
    for (auto &c : cases) {
        uint64_t out = 7;
        EXPECT_EQ(socketCheckCount(c.count, out), c.ok) << c.count;
        // The cast runs for accepted rows alone, since converting NAN, -1 or 1e300 to uint64_t is
        // undefined. Refused rows must leave the 7 in place.
        EXPECT_EQ(out, c.ok ? uint64_t(c.count) : 7u) << c.count;
    }
}

// Only numeric addresses: no lookup leaves the machine.
TEST(CXSockets, HostNamesAndAddresses) {
    char expected[256] = "";
    // Passing one byte less than the size keeps the final zero, so even a truncated name is
    // terminated.
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(hostGetName(), expected);
    // The old text shows whether a call writes its result: success replaces it and failure must
    // clear it.
    std::string out = "old";
    EXPECT_TRUE(hostNameToAddress("127.0.0.1", out));
    EXPECT_EQ(out, "127.0.0.1");
    EXPECT_FALSE(hostNameToAddress("", out));
    EXPECT_EQ(out, "");
    // "1.2.3" is a short form that inet_aton accepts; here all four parts are required.
    const char *notAddresses[] = {"", "not an address", "256.1.1.1", "1.2.3"};
    for (const char *text : notAddresses) {
        out = "old";
        EXPECT_FALSE(hostAddressToName(text, out)) << text;
        EXPECT_EQ(out, "") << text;
    }
}

// ---------------------------------------------------------------------------
// Against peers on loopback


TEST(CXSocketsLoopback, ConnectAcceptAndAddresses) {
    Listener listener;
    ASSERT_GE(listener.fd, 0);
    EXPECT_TRUE(fcntl(listener.fd, F_GETFD) & FD_CLOEXEC);
    std::string error;
    const int client = socketStartConnect(loopback(listener.port), false, error);
    ASSERT_GE(client, 0) << error;
    EXPECT_TRUE(fcntl(client, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(client, F_GETFL) & O_NONBLOCK);
    int connectError = 0;
    // The deadline is a point on socketClock, in seconds, not a duration. The wait can succeed
    // before accept is called because the kernel completes the handshake for a listening socket,
    // which lets one thread play both sides.
    EXPECT_EQ(socketWaitConnected(client, socketClock() + kBound, connectError), SC_CONNECTED);
    std::string peer;
    const int server = listener.accept(peer);
    ASSERT_GE(server, 0);
    EXPECT_EQ(peer, "127.0.0.1");
    EXPECT_TRUE(fcntl(server, F_GETFD) & FD_CLOEXEC);
    std::string local, remote;
    EXPECT_TRUE(socketLocalAddress(client, local));
    EXPECT_TRUE(socketPeerAddress(client, remote));
    EXPECT_EQ(local, "127.0.0.1");
    EXPECT_EQ(remote, "127.0.0.1");
    close(server);
    close(client);
}

// Nothing listens on the port: the connect fails through SO_ERROR, not as
// a connected socket.
TEST(CXSocketsLoopback, RefusedConnect) {
    const uint16_t port = unusedPort();
    std::string error;
    const int fd = socketStartConnect(loopback(port), false, error);
    // A refusal on loopback may be known at once, in which case there is no descriptor and the
    // error text must name the step. Otherwise it shows up in the wait below.
    if (fd < 0) {
        EXPECT_NE(error.find("when connecting"), std::string::npos);
        return;
    }
    int connectError = 0;
    EXPECT_EQ(socketWaitConnected(fd, socketClock() + kBound, connectError), SC_FAILED);
    EXPECT_EQ(connectError, ECONNREFUSED);
    close(fd);
}

TEST(CXSocketsLoopback, EmptyHostDoesNotResolve) {
    sockaddr_in to{};
    EXPECT_FALSE(socketResolve("", 80, to));
}

// A read of 0 is the end of the data, whatever errno an earlier call left.
TEST(CXSocketsLoopback, EndOfData) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    ASSERT_EQ(write(pair.server, "abc", 3), 3);
    close(pair.server);
    // Marks the descriptor as gone, because its number may be reused after the close.
    pair.server = -1;
    char buffer[16];
    size_t got = 0;
    int error = 0;
    pollfd entry{pair.client, POLLIN, 0};
    // The client socket does not block, so wait for data first; otherwise the read could give
    // SR_AGAIN.
    ASSERT_EQ(poll(&entry, 1, int(kBound * 1000)), 1);
    EXPECT_EQ(socketReadSome(pair.client, buffer, sizeof buffer, got, error), SR_DATA);
    EXPECT_EQ(std::string(buffer, got), "abc");
    // A read that returns 0 does not set errno, so code that looked at errno first would take this
    // stale EAGAIN for "nothing yet".
    errno = EAGAIN;
    EXPECT_EQ(socketReadSome(pair.client, buffer, sizeof buffer, got, error), SR_END);
    EXPECT_EQ(got, 0u);
}

// Urgent data is ordinary data on these sockets: it neither ends the data
// nor goes missing.
TEST(CXSocketsLoopback, UrgentDataInline) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    ASSERT_EQ(send(pair.server, "ab", 2, 0), 2);
    // By default TCP keeps an urgent byte out of the normal stream, and the reader would then get
    // "abcd".
    ASSERT_EQ(send(pair.server, "!", 1, MSG_OOB), 1);
    ASSERT_EQ(send(pair.server, "cd", 2, 0), 2);
    std::string got;
    char buffer[16];
    int error = 0;
    const double end = socketClock() + kBound;
    // A read stops at the urgent mark even when more data is waiting, so the five bytes can need
    // several reads.
    while (got.size() < 5 && socketClock() < end) {
        pollfd entry{pair.client, POLLIN, 0};
        poll(&entry, 1, 100);
        // Reset on each pass so that SR_AGAIN appends nothing.
        size_t n = 0;
        const SocketReadResult r = socketReadSome(pair.client, buffer, sizeof buffer, n, error);
        ASSERT_TRUE(r == SR_DATA || r == SR_AGAIN) << int(r);
        got.append(buffer, n);
    }
    EXPECT_EQ(got, "ab!cd");
}

// The peer is open but silent, which must be told apart from SR_END, or a read would finish early
// with no data.
TEST(CXSocketsLoopback, NothingYetIsNotTheEnd) {
    Pair pair;
    char buffer[16];
    size_t got = 0;
    int error = 0;
    EXPECT_EQ(socketReadSome(pair.client, buffer, sizeof buffer, got, error), SR_AGAIN);
}

// A child reads slowly in small pieces, so the socket fills and the writer
// meets short writes and EAGAIN; every byte must arrive, in order.
TEST(CXSocketsLoopback, CompleteWrites) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    const size_t total = size_t(8) << 20;
    std::string data(total, '\0');
    // The i / 7 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
    // 36. Lost or swapped pieces therefore show up as mismatches.
    for (size_t i = 0; i < total; ++i) data[i] = char((i * 131 + i / 7) & 0xff);
    const pid_t child = forkPeer(pair, [&](int fd) {
        char piece[1500];
        size_t at = 0;
        bool same = true;
        for (;;) {
            const ssize_t n = read(fd, piece, sizeof piece);
            if (n <= 0) break;
            // at advances even after a mismatch, so the final comparison with total still counts
            // all bytes read.
            for (ssize_t i = 0; i < n; ++i, ++at) same = same && piece[i] == char((at * 131 + at / 7) & 0xff);
            // Sleeps during the first 256 KiB, about 175 full pieces, to let the socket fill, then
            // reads at full speed to keep the test short.
            if (at < 256 * 1024) usleep(200);
        }
        return same && at == total;
    });
    ASSERT_GE(child, 0);
    int error = 0;
    EXPECT_TRUE(socketWriteAll(pair.client, data.data(), total, socketClock() + 15, error)) << error;
    // The child reads until the end of the data, so this end must close before reap waits for it.
    close(pair.client);
    pair.client = -1;
    reap(child);
}

// A peer that never reads: the write gives up at its deadline.
TEST(CXSocketsLoopback, WriteDeadline) {
    Pair pair;
    // 64 MiB is more than the socket buffers are expected to hold, so the writer has to wait for
    // room that never comes.
    const std::string data(size_t(64) << 20, 'x');
    int error = 0;
    const double start = socketClock();
    EXPECT_FALSE(socketWriteAll(pair.client, data.data(), data.size(), start + 0.3, error));
    EXPECT_EQ(error, ETIMEDOUT);
    const double took = socketClock() - start;
    // The lower bound shows that the call really waited, with 0.05 seconds of tolerance on the 0.3
    // asked for.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, kBound);
}

// A peer that closed: EPIPE, and no SIGPIPE ends the process.
TEST(CXSocketsLoopback, WriteToClosedPeer) {
    Pair pair;
    close(pair.server);
    pair.server = -1;
    const std::string data(size_t(1) << 20, 'x');
    int error = 0;
    bool ok = true;
    // The first writes may still succeed, because the kernel accepts data before the peer's reset
    // arrives. Whether the failure is then ECONNRESET or EPIPE depends on that timing.
    for (int i = 0; i < 20 && ok; ++i) ok = socketWriteAll(pair.client, data.data(), data.size(), socketClock() + kBound, error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
}

// A peer sending more than the cap: the buffer stops at the cap, and reads
// resume once data is taken out.
TEST(CXSocketsLoopback, BufferCap) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    const size_t total = SOCKET_BUFFER_CAP + 100000;
    const pid_t child = forkPeer(pair, [&](int fd) {
        const std::string data(total, 'y');
        size_t done = 0;
        while (done < total) {
            // This write may take part of the data, so done tracks the position; it stalls while
            // the parent's buffer is full.
            const ssize_t n = write(fd, data.data() + done, total - done);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    });
    ASSERT_GE(child, 0);
    CXSocketBuffer buffer;
    int error = 0;
    const double deadline = socketClock() + 15;
    while (!buffer.full() && socketClock() < deadline) {
        pollfd entry{pair.client, POLLIN, 0};
        poll(&entry, 1, 100);
        ASSERT_NE(buffer.readFrom(pair.client, 65536, error), SR_ERROR) << error;
    }
    EXPECT_EQ(buffer.size(), SOCKET_BUFFER_CAP);
    EXPECT_EQ(buffer.room(65536), 0u);
    // A full buffer must answer SR_AGAIN. A read with no room would return 0 bytes, which looks
    // like the end of the data.
    EXPECT_EQ(buffer.readFrom(pair.client, 65536, error), SR_AGAIN);
    EXPECT_EQ(buffer.size(), SOCKET_BUFFER_CAP);

    // Ten bytes stay behind, to be counted with the first new data below: (cap - 10) + 10 + 100000
    // equals total, so any lost or doubled byte shows.
    size_t taken = SOCKET_BUFFER_CAP - 10;
    buffer.consume(taken);
    SocketReadResult last = SR_AGAIN;
    while (last != SR_END && socketClock() < deadline) {
        pollfd entry{pair.client, POLLIN, 0};
        poll(&entry, 1, 100);
        last = buffer.readFrom(pair.client, 65536, error);
        ASSERT_NE(last, SR_ERROR) << error;
        taken += buffer.size();
        buffer.consume(buffer.size());
    }
    EXPECT_EQ(last, SR_END);
    EXPECT_EQ(taken, total);
    reap(child);
}

TEST(CXSocketsLoopback, BufferConsume) {
    CXSocketBuffer buffer;
    Pair pair;
    ASSERT_GE(pair.server, 0);
    ASSERT_EQ(write(pair.server, "0123456789", 10), 10);
    int error = 0;
    pollfd entry{pair.client, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, int(kBound * 1000)), 1);
    // The limit of 4 leaves six bytes in the socket; the next read must append them after the
    // first four.
    ASSERT_EQ(buffer.readFrom(pair.client, 4, error), SR_DATA);
    EXPECT_EQ(std::string(buffer.bytes(), buffer.size()), "0123");
    ASSERT_EQ(buffer.readFrom(pair.client, 100, error), SR_DATA);
    buffer.consume(3);
    EXPECT_EQ(std::string(buffer.bytes(), buffer.size()), "3456789");
    // Seven bytes are held here, so asking for 100 empties the buffer and the size does not wrap
    // below 0.
    buffer.consume(100);
    EXPECT_EQ(buffer.size(), 0u);
}

}  // namespace
