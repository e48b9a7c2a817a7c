// The open sockets of scripts through the display's wait, as the engine
// runs them: messages for connects, reads, writes, accepts, datagrams,
// closes and time-outs, blocking reads and writes, and records that go
// away under a blocked script.  Peers are on 127.0.0.1 only, made here.
#include "CXSocketsOpen.h"

#include "CXArgNode.h"
#include "CXGlobals.h"
#include "CXLoopbackDisplay.h"
#include "CXLoopbackPeer.h"
#include "CXLockState.h"
#include "CXObject.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Delivery {
    std::string message;
    std::vector<std::string> parameters;
};

// Records the socket messages it receives; an optional action runs inside
// the delivery, as a handler would.
class Recorder : public CXObject {
public:
    Recorder() { setId(1); }
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override {
        Delivery d{std::string(message.view()), {}};
        for (; parameters; parameters = parameters->getNext()) d.parameters.emplace_back(parameters->getText().view());
        calls.push_back(d);
        if (action) action(d);
        return ES_NORMAL;
    }
    size_t count(const std::string &message) const {
        size_t n = 0;
        for (const Delivery &d : calls) n += d.message == message;
        return n;
    }
    const Delivery *find(const std::string &message) const {
        for (const Delivery &d : calls)
            if (d.message == message) return &d;
        return nullptr;
    }
    std::vector<Delivery> calls;
    std::function<void(const Delivery &)> action;
};

class SocketsOpen : public LoopbackDisplayTest {
protected:
    void TearDown() override {
        openSockets.clear();
        LoopbackDisplayTest::TearDown();
    }
    // The record of the pair's client end, connected, messaging r.
    CXSocket *adopt(Pair &pair, const char *name) {
        CXSocket *s = socketAdopt(pair.client, name);
        pair.client = -1;
        s->connected = true;
        s->target = &r;
        return s;
    }
    std::string nameOf(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

    Recorder r;
};

// A span over a string that outlives the call.
CXTextSpan span(const std::string &text) { return CXTextSpan(std::string_view(text)); }

CXReadWant line(uint64_t repeat = 1) {
    CXReadWant w;
    w.hasTerminator = true;
    w.terminator = "\n";
    w.repeat = repeat;
    return w;
}

TEST_F(SocketsOpen, ConnectMessageAndRefusedConnect) {
    Listener listener;
    std::string result;
    CXSocket *s = socketOpen(span(nameOf(listener.port)), false, &r, std::string("connected"), result);
    ASSERT_NE(s, nullptr) << result;
    ASSERT_TRUE(waitFor([&] { return r.count("connected") == 1; }));
    EXPECT_EQ(r.find("connected")->parameters, std::vector<std::string>{nameOf(listener.port)});

    const uint16_t gone = unusedPort();
    CXSocket *refused = socketOpen(span(nameOf(gone) + "|second"), false, &r, std::string("never"), result);
    ASSERT_NE(refused, nullptr) << result;
    ASSERT_TRUE(waitFor([&] { return r.count("socketError") == 1; }));
    EXPECT_EQ(r.count("never"), 0u);
    EXPECT_EQ(r.find("socketError")->parameters,
              (std::vector<std::string>{nameOf(gone) + "|second", "Error 111 on socket"}));
}

TEST_F(SocketsOpen, OpenFailures) {
    std::string result;
    EXPECT_EQ(socketOpen("127.0.0.1:-1", false, &r, std::nullopt, result), nullptr);
    EXPECT_EQ(result, "not a valid port");
    EXPECT_EQ(socketOpen("127.0.0.1:65536", false, &r, std::nullopt, result), nullptr);
    EXPECT_EQ(result, "not a valid port");
    EXPECT_TRUE(openSockets.empty());
}

// Reads with messages get the data line by line; the peer's close after
// its data ends the last read with what is left, then "socketClosed" comes
// once.
TEST_F(SocketsOpen, QueuedReadsAndThePeersClose) {
    Listener listener;
    std::string result;
    CXSocket *s = socketOpen(span(nameOf(listener.port)), false, &r, std::nullopt, result);
    ASSERT_NE(s, nullptr);
    std::string peer;
    const int server = listener.accept(peer);
    ASSERT_GE(server, 0);
    std::string out;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->read(line(), &r, std::string("gotLine"), out), "");
    ASSERT_EQ(write(server, "one\r\ntwo\nthr", 12), 12);
    close(server);
    ASSERT_TRUE(waitFor([&] { return r.count("socketClosed") == 1; }));
    std::vector<std::string> lines;
    for (const Delivery &d : r.calls)
        if (d.message == "gotLine") lines.push_back(d.parameters.at(1));
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "thr"}));
    display.wait(0.05, true, false);
    EXPECT_EQ(r.count("socketClosed"), 1u);
    EXPECT_TRUE(openSockets.empty()) << "a closed, drained socket leaves the list";
}

TEST_F(SocketsOpen, BlockingReads) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    CXSocket *s = adopt(pair, "blocking");
    socketTimeoutInterval = 300;

    std::string out;
    double start = socketClock();
    // Polls that start past the deadline must not renew it.
    static const char tick[] = "tick";
    display.addTimer(&r, tick, 280);
    r.action = [&](const Delivery &d) {
        if (d.message == tick) display.addTimer(&r, tick, 5);
    };
    EXPECT_EQ(s->read(line(), nullptr, std::nullopt, out), "timeout");
    EXPECT_GE(socketClock() - start, 0.29);
    EXPECT_LT(socketClock() - start, 1.0);
    r.action = nullptr;
    display.cancelMessages(&r);
    display.wait(0.05, true, false);
    EXPECT_EQ(r.count("socketTimeout"), 0u) << "the blocked read's time-out is its result";

    ASSERT_EQ(write(pair.server, "a\r\nb\r\nc\r\nrest", 13), 13);
    socketTimeoutInterval = 5000;
    EXPECT_EQ(s->read(line(2), nullptr, std::nullopt, out), "");
    EXPECT_EQ(out, "a\nb\n");
    CXReadWant three;
    three.count = 3;
    EXPECT_EQ(s->read(three, nullptr, std::nullopt, out), "");
    EXPECT_EQ(out, "c\r\n");
    close(pair.server);
    pair.server = -1;
    three.count = 100;
    EXPECT_EQ(s->read(three, nullptr, std::nullopt, out), "eof");
    EXPECT_EQ(out, "rest");
}

// Something running during a blocking read (an internal timer, the only
// kind a blocking read's wait sends) closes the socket and tidies the list:
// the read ends with "eof" and the record stays until the reader is done.
TEST_F(SocketsOpen, CloseDuringABlockingRead) {
    static const char closeIt[] = "closeIt";
    Pair pair;
    CXSocket *s = adopt(pair, "closing");
    r.action = [&](const Delivery &d) {
        if (d.message != closeIt) return;
        s->close();
        openSocketsUpdate();
        EXPECT_EQ(openSockets.size(), 1u) << "a socket a script is blocked on stays";
    };
    display.addTimer(&r, closeIt, 50);
    std::string out;
    EXPECT_EQ(s->read(line(), nullptr, std::nullopt, out), "eof");
    EXPECT_EQ(r.count(closeIt), 1u);
    openSocketsUpdate();
    EXPECT_TRUE(openSockets.empty());
}

// Deleting the object of a socket a script is blocked on: the read ends,
// and so does the socket once the script is done with it.
TEST_F(SocketsOpen, ObjectGoneDuringABlockingRead) {
    static const char dropIt[] = "dropIt";
    Pair pair;
    CXSocket *s = adopt(pair, "dropped");
    r.action = [&](const Delivery &d) {
        if (d.message == dropIt) openSocketsCloseForObject(&r);
    };
    display.addTimer(&r, dropIt, 50);
    std::string out;
    EXPECT_EQ(s->read(line(), nullptr, std::nullopt, out), "eof");
    openSocketsUpdate();
    EXPECT_TRUE(openSockets.empty());
}

TEST_F(SocketsOpen, WritesWithMessagesAndCloseAfterThem) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    const std::string big(size_t(3) << 20, 'w');
    const pid_t child = forkPeer(pair, [&](int fd) {
        std::string got;
        char piece[65536];
        ssize_t n;
        while ((n = read(fd, piece, sizeof piece)) > 0) got.append(piece, size_t(n));
        return got == "first" + big;
    });
    ASSERT_GT(child, 0);
    // Adopted after the fork, so that the child holds no copy of it.
    CXSocket *s = adopt(pair, "writer");
    EXPECT_EQ(s->write("first", &r, std::string("sent"), ""), "");
    EXPECT_EQ(s->write(CXTextSpan(big), &r, std::string("sentBig"), ""), "");
    s->close();  // the queued writes go first
    ASSERT_TRUE(waitFor([&] { return openSockets.empty(); }));
    EXPECT_EQ(r.count("sent"), 1u);
    EXPECT_EQ(r.count("sentBig"), 1u);
    EXPECT_EQ(r.count("socketClosed"), 0u) << "a close asked for is quiet";
    reap(child);
}

// A closing socket whose peer reads nothing is dropped, quietly, once its
// writes pass their deadline.
TEST_F(SocketsOpen, ClosingSocketWithAStalledPeer) {
    Pair pair;
    CXSocket *s = adopt(pair, "stalled");
    socketTimeoutInterval = 300;
    const std::string big(size_t(64) << 20, 'z');
    EXPECT_EQ(s->write(CXTextSpan(big), &r, std::string("neverSent"), ""), "");
    s->close();
    const double start = socketClock();
    ASSERT_TRUE(waitFor([&] { return openSockets.empty(); }));
    EXPECT_GE(socketClock() - start, 0.25);
    EXPECT_TRUE(r.calls.empty());
}

TEST_F(SocketsOpen, BlockingWriteToAPeerThatNeverReads) {
    Pair pair;
    CXSocket *s = adopt(pair, "stuck");
    socketTimeoutInterval = 300;
    const std::string big(size_t(64) << 20, 'x');
    const double start = socketClock();
    EXPECT_EQ(s->write(CXTextSpan(big), nullptr, std::nullopt, ""), "timeout");
    EXPECT_LT(socketClock() - start, kBound);
    EXPECT_TRUE(s->writes.empty());
}

TEST_F(SocketsOpen, AcceptAndFind) {
    const uint16_t port = unusedPort();
    std::string result;
    CXSocket *listener = socketListen(port, &r, std::string("newConnection"), false, result, INADDR_LOOPBACK);
    ASSERT_NE(listener, nullptr) << result;
    EXPECT_EQ(listener->name, std::to_string(port));
    const int client = socketStartConnect(loopback(port), false, result);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(waitFor([&] { return r.count("newConnection") == 1; }));
    const std::string name = r.find("newConnection")->parameters.at(0);
    EXPECT_EQ(name.rfind("127.0.0.1|", 0), 0u) << name;
    size_t index = 99;
    ASSERT_TRUE(openSocketFind(span(name), index));
    EXPECT_EQ(openSockets[index]->name, name);
    EXPECT_TRUE(openSocketFind(span("other|" + std::to_string(openSockets[index]->descriptor())), index));
    EXPECT_FALSE(openSocketFind("nothing", index));
    EXPECT_FALSE(openSocketFind("x|-3", index));
    close(client);

    openSocketsCloseForObject(&r);
    EXPECT_TRUE(openSockets.empty());
}

// Deleting an object closes its sockets and drops the queued reads that
// would message it on the sockets of others.
TEST_F(SocketsOpen, DeletingTheObjectClosesItsSockets) {
    Pair mine, other;
    auto owner = std::make_unique<Recorder>();
    CXSocket *s = socketAdopt(mine.client, "mine");
    mine.client = -1;
    s->target = owner.get();
    CXSocket *o = socketAdopt(other.client, "other");
    other.client = -1;
    o->target = &r;
    std::string out;
    EXPECT_EQ(o->read(line(), owner.get(), std::string("forOwner"), out), "");
    owner.reset();
    ASSERT_EQ(openSockets.size(), 1u);
    EXPECT_EQ(openSockets[0]->name, "other");
    EXPECT_TRUE(o->reads.empty());
}

// Datagrams: the sender's address and this socket's descriptor name it, and
// a reply goes to the port the sender used.
TEST_F(SocketsOpen, DatagramsAndReplies) {
    const uint16_t port = unusedPort();
    std::string result;
    CXSocket *bound = socketListen(port, &r, std::string("datagram"), true, result, INADDR_LOOPBACK);
    ASSERT_NE(bound, nullptr) << result;
    CXSocket *client = socketOpen(span(nameOf(port)), true, &r, std::nullopt, result);
    ASSERT_NE(client, nullptr) << result;
    EXPECT_EQ(client->write("ping", &r, std::string("pinged"), ""), "");
    ASSERT_TRUE(waitFor([&] { return r.count("datagram") == 1; }));
    const Delivery &d = *r.find("datagram");
    EXPECT_EQ(d.parameters, (std::vector<std::string>{"127.0.0.1|" + std::to_string(bound->descriptor()), "ping"}));
    EXPECT_EQ(r.count("pinged"), 1u);

    EXPECT_EQ(bound->write("pong", nullptr, std::nullopt, "127.0.0.1"), "");
    std::string out;
    CXReadWant anything;
    EXPECT_EQ(client->read(anything, &r, std::string("reply"), out), "");
    ASSERT_TRUE(waitFor([&] { return r.count("reply") == 1; }));
    EXPECT_EQ(r.find("reply")->parameters.at(1), "pong");
    EXPECT_EQ(bound->write("x", nullptr, std::nullopt, "not an address"), "error sending datagram");
}

// A peer that sends and never reads: "socketTimeout" comes once per
// deadline for the read queued with a message.
TEST_F(SocketsOpen, TimeoutOfAQueuedRead) {
    Pair pair;
    CXSocket *s = adopt(pair, "slow");
    socketTimeoutInterval = 100;
    std::string out;
    EXPECT_EQ(s->read(line(), &r, std::string("never"), out), "");
    ASSERT_TRUE(waitFor([&] { return r.count("socketTimeout") >= 2; }));
    EXPECT_EQ(r.find("socketTimeout")->parameters, std::vector<std::string>{"slow"});
    EXPECT_EQ(r.count("never"), 0u);
}

}  // namespace

namespace {

// A read queued after the peer has closed, while data sent before the close
// is still buffered, gets that data and then "socketClosed".
TEST_F(SocketsOpen, ReadQueuedAfterThePeersClose) {
    Pair pair;
    CXSocket *s = adopt(pair, "late");
    std::string out;
    EXPECT_EQ(s->read(line(), &r, std::string("first"), out), "");
    ASSERT_EQ(write(pair.server, "one\ntwo", 7), 7);
    close(pair.server);
    pair.server = -1;
    ASSERT_TRUE(waitFor([&] { return r.count("first") == 1 && !s->isOpen(); }));
    EXPECT_EQ(r.count("socketClosed"), 0u) << "data is still buffered";
    EXPECT_EQ(s->read(line(), &r, std::string("second"), out), "");
    ASSERT_TRUE(waitFor([&] { return r.count("socketClosed") == 1; }));
    ASSERT_NE(r.find("second"), nullptr);
    EXPECT_EQ(r.find("second")->parameters, (std::vector<std::string>{"late", "two"}));
}

// Without a read the buffer stops at the cap; a read that needs more (a
// count beyond it, or the end of the data) raises the limit and gets it all.
TEST_F(SocketsOpen, ReadsBeyondTheReceiveCap) {
    const size_t total = SOCKET_BUFFER_CAP + SOCKET_BUFFER_CAP / 2;
    struct Case {
        const char *what;
        CXReadWant want;
    } cases[2];
    cases[0].what = "a count beyond the cap";
    cases[0].want.count = total;
    cases[1].what = "up to the end of the data";
    cases[1].want.hasTerminator = true;
    cases[1].want.terminator = "\4";
    for (const Case &c : cases) {
        Pair pair;
        CXSocket *s = adopt(pair, "big");
        const pid_t child = forkPeer(pair, [&](int fd) {
            const std::string block(65536, 'x');
            for (size_t sent = 0; sent < total; sent += block.size())
                if (send(fd, block.data(), std::min(block.size(), total - sent), MSG_NOSIGNAL) <= 0) return false;
            return close(fd) == 0;
        });
        // The peer is held back once the cap is reached.
        ASSERT_TRUE(waitFor([&] { return s->buffer.full(); })) << c.what;
        display.wait(0.1, true, false);
        EXPECT_EQ(s->buffer.size(), SOCKET_BUFFER_CAP) << c.what;
        std::string out;
        EXPECT_EQ(s->read(c.want, &r, std::nullopt, out), c.want.hasTerminator ? "eof" : "") << c.what;
        EXPECT_EQ(out.size(), total) << c.what;
        reap(child);
        openSockets.clear();
    }
}

// A read with a message queued on a listener is served at the next poll,
// which accepts a waiting connection and so adds to the list being walked.
TEST_F(SocketsOpen, PendingReadOnAListenerAcceptsSafely) {
    const uint16_t port = unusedPort();
    std::string result;
    CXSocket *listener = socketListen(port, &r, std::string("newConnection"), false, result, INADDR_LOOPBACK);
    ASSERT_NE(listener, nullptr) << result;
    std::vector<int> clients;
    for (int i = 0; i < 8; ++i) clients.push_back(socketStartConnect(loopback(port), false, result));
    std::string out;
    for (int i = 0; i < 8; ++i) {
        // Let the connection arrive before the poll serves the pending read.
        usleep(20000);
        listener->read(CXReadWant(), &r, std::string("never"), out);
        display.wait(0.05, true, false);
    }
    ASSERT_TRUE(waitFor([&] { return r.count("newConnection") == 8; }));
    EXPECT_EQ(openSockets.size(), 9u);
    for (int fd : clients) close(fd);
}

}  // namespace

namespace {

// A blocking read queued behind a read with a message waits for that one
// to be delivered first, then takes what follows.
TEST_F(SocketsOpen, BlockingReadBehindAQueuedOne) {
    Pair pair;
    CXSocket *s = adopt(pair, "behind");
    std::string out;
    EXPECT_EQ(s->read(line(), &r, std::string("first"), out), "");
    ASSERT_EQ(write(pair.server, "one\ntwo\n", 8), 8);
    const double start = socketClock();
    EXPECT_EQ(s->read(line(), nullptr, std::nullopt, out), "");
    EXPECT_LT(socketClock() - start, 2.0);
    EXPECT_EQ(out, "two\n");
    ASSERT_TRUE(waitFor([&] { return r.count("first") == 1; }));
    EXPECT_EQ(r.find("first")->parameters, (std::vector<std::string>{"behind", "one\n"}));
}

}  // namespace
