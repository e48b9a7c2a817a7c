// URLs loaded in the background through the display's wait, against peers
// on 127.0.0.1 forked here: the message when done, the cache, failures that
// leave the cache, a stalled server, and unloading.
#include "CXHttpLoad.h"

#include "CXArgNode.h"
#include "CXEvalContext.h"
#include "CXHttpURL.h"
#include "CXLoopbackDisplay.h"
#include "CXLoopbackPeer.h"
#include "CXObject.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

class Recorder : public CXObject {
public:
    Recorder() { setId(1); }
    ExecStatus onTimer(CXTextSpan message, CXArgNode *parameters) override {
        std::vector<std::string> texts{std::string(message.view())};
        for (; parameters; parameters = parameters->getNext()) texts.emplace_back(parameters->getText().view());
        calls.push_back(texts);
        return ES_NORMAL;
    }
    std::vector<std::vector<std::string>> calls;
};

class HttpLoad : public LoopbackDisplayTest {
protected:
    void SetUp() override {
        LoopbackDisplayTest::SetUp();
        socketTimeoutInterval = 5000;
    }
    void TearDown() override {
        urlCache.clear();
        LoopbackDisplayTest::TearDown();
    }
    Recorder r;
};

CXTextSpan span(const std::string &text) { return CXTextSpan(std::string_view(text)); }

// A peer answering one request with reply in two pieces, then holding the
// connection for holdMs.
pid_t answer(const Listener &listener, const std::string &reply, int holdMs) {
    return forkServer(listener, [&](int fd) {
        std::string got;
        char c;
        while (got.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1) got += c;
        const size_t half = reply.size() / 2;
        ssize_t ignored = write(fd, reply.data(), half);
        usleep(50000);
        ignored = write(fd, reply.data() + half, reply.size() - half);
        (void)ignored;
        usleep(useconds_t(holdMs) * 1000);
        return true;
    });
}

void stop(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST_F(HttpLoad, LoadedThenCached) {
    Listener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port) + "/page";
    const pid_t child = answer(listener, "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nloaded", 3000);
    EXPECT_EQ(urlLoad(span(url), &r, "done"), "");
    ASSERT_NE(urlCacheFind(span(url)), nullptr);
    EXPECT_EQ(urlCacheFind(span(url))->getStatus(), "requested");
    ASSERT_TRUE(waitFor([&] { return !r.calls.empty(); }));
    stop(child);
    EXPECT_EQ(r.calls[0], (std::vector<std::string>{"done", url, "cached"}));
    CXURLbuffer *entry = urlCacheFind(span(url));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getStatus(), "cached");
    const CXTextSpan body = entry->getBody();
    EXPECT_EQ(std::string(body.text, body.length), "loaded");

    // Again: the message comes at once, and no request is made.
    EXPECT_EQ(urlLoad(span(url), &r, "again"), "");
    ASSERT_TRUE(waitFor([&] { return r.calls.size() == 2; }));
    EXPECT_EQ(r.calls[1], (std::vector<std::string>{"again", url, "cached"}));
    EXPECT_EQ(urlCache.size(), 1u);

    // A get answers from the cache with a copy that outlives an unload.
    CXEvalContext context;
    context.setText(span(url));
    urlGet(context);
    EXPECT_TRUE(urlUnload(span(url)));
    EXPECT_EQ(std::string(context.text.view()), "loaded");
    EXPECT_FALSE(urlUnload(span(url)));
    EXPECT_EQ(urlCacheFind(span(url)), nullptr);
}

TEST_F(HttpLoad, StatusWhileLoading) {
    Listener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port) + "/";
    const pid_t child = forkServer(listener, [&](int fd) {
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc";
        ssize_t ignored = write(fd, head.data(), head.size());
        (void)ignored;
        usleep(3000000);
        return true;
    });
    EXPECT_EQ(urlLoad(span(url), &r, "done"), "");
    ASSERT_TRUE(waitFor([&] { return urlCacheFind(span(url))->getStatus() != "requested"; }));
    const CXURLbuffer *entry = urlCacheFind(span(url));
    EXPECT_EQ(entry->getStatus(), "loading," + std::to_string(entry->data.size()) + ",100");
    stop(child);
}

// A refused connect and a stalled server fail; the failed entry leaves the
// cache (no message), so a later load tries again.
TEST_F(HttpLoad, FailuresLeaveTheCache) {
    socketTimeoutInterval = 300;
    const std::string refused = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/";
    EXPECT_EQ(urlLoad(span(refused), &r, "done"), "");
    ASSERT_TRUE(waitFor([&] { return urlCacheFind(span(refused)) == nullptr; }));

    Listener listener;
    const std::string stalled = "http://127.0.0.1:" + std::to_string(listener.port) + "/";
    const pid_t child = forkServer(listener, [&](int) {
        usleep(3000000);
        return true;
    });
    const double start = socketClock();
    EXPECT_EQ(urlLoad(span(stalled), &r, "done"), "");
    ASSERT_TRUE(waitFor([&] { return urlCacheFind(span(stalled)) == nullptr; }));
    EXPECT_LT(socketClock() - start, 2.0);
    stop(child);
    EXPECT_TRUE(r.calls.empty());

    EXPECT_EQ(urlLoad(span("file:/etc/hostname"), &r, "done"), "not loaded");
    EXPECT_EQ(urlLoad(span("http://bad host/"), &r, "done"), "can't find host");
}

TEST_F(HttpLoad, DeletedObjectDropsItsTransfer) {
    Listener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port) + "/";
    {
        Recorder gone;
        EXPECT_EQ(urlLoad(span(url), &gone, "done"), "");
        EXPECT_EQ(urlCache.size(), 1u);
    }
    EXPECT_TRUE(urlCache.empty());
}

}  // namespace
