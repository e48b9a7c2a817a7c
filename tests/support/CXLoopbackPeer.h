// Peers on 127.0.0.1 for the socket and HTTP tests: a listener in the test
// process, a connected pair, and a forked child serving the other end that
// ends by itself.  Every wait is bounded.
#pragma once

#include "CXSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr double kBound = 5.0;  // seconds any single wait may take

struct Listener {
    int fd = -1;
    uint16_t port = 0;
    Listener() {
        std::string error;
        fd = socketListenOn(INADDR_LOOPBACK, 0, false, error);
        sockaddr_in at{};
        socklen_t size = sizeof at;
        if (fd >= 0 && getsockname(fd, reinterpret_cast<sockaddr *>(&at), &size) == 0)
            port = ntohs(at.sin_port);
    }
    ~Listener() {
        if (fd >= 0) close(fd);
    }
    // Waits (bounded) for the next connection.
    int accept(std::string &peer) const {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, int(kBound * 1000)) != 1) return -1;
        return socketAccept(fd, peer);
    }
};

// A loopback port nothing listens on now (it was free a moment ago).
inline uint16_t unusedPort() {
    Listener gone;
    return gone.port;
}

inline sockaddr_in loopback(uint16_t port) {
    sockaddr_in to{};
    EXPECT_TRUE(socketResolve("127.0.0.1", port, to));
    return to;
}

// A connected pair: client made by the functions under test, server end
// accepted from the listener.
struct Pair {
    Listener listener;
    int client = -1;
    int server = -1;
    Pair() {
        std::string error;
        client = socketStartConnect(loopback(listener.port), false, error);
        int connectError = 0;
        if (client >= 0 && socketWaitConnected(client, socketClock() + kBound, connectError) != SC_CONNECTED)
            ADD_FAILURE() << "connect failed: " << connectError;
        std::string peer;
        server = listener.accept(peer);
    }
    ~Pair() {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }
};

// Forks a child that runs peer(server descriptor) with plain blocking calls
// and exits 0 when it answers true; its alarm ends it if the test stalls.
// The parent keeps only the client end.
template <class Peer>
pid_t forkPeer(Pair &pair, Peer peer) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        close(pair.client);
        fcntl(pair.server, F_SETFL, fcntl(pair.server, F_GETFL) & ~O_NONBLOCK);
        _exit(peer(pair.server) ? 0 : 1);
    }
    close(pair.server);
    pair.server = -1;
    return child;
}

// Forks a child that accepts one connection on the listener and runs
// peer(descriptor) on it with blocking calls, as forkPeer does; for clients
// that block the test process themselves.
template <class Peer>
pid_t forkServer(const Listener &listener, Peer peer) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        std::string from;
        const int fd = listener.accept(from);
        if (fd < 0) _exit(2);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        _exit(peer(fd) ? 0 : 1);
    }
    return child;
}

// Ends a forked child: bounded by its own alarm, reaped here.
inline void reap(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
