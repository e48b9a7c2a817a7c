// The network functions: name and address lookups (in a network namespace
// of their own, so a lookup that must fail never asks a name server), the
// addresses of open sockets against a peer on loopback, the open-socket
// list, and the URL cache's listing and status texts.
#include "CXNetworkFunctions.h"

#include "CXCodes.h"
#include "CXFunction_testsupport.h"
#include "CXHttpLoad.h"
#include "CXLoopbackPeer.h"
#include "CXOsServices.h"
#include "CXSocketsOpen.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The open-socket list and the URL cache are shared by the whole test program. They are emptied
// after each test, or the records of one test would turn up in the listings of the next.
class NetworkFunctions : public FunctionTest {
protected:
    // The records go first, while the base fixture's set-up still stands, and the base is taken
    // down last.
    void TearDown() override {
        openSockets.clear();
        urlCache.clear();
        FunctionTest::TearDown();
    }

    // The value and the result of one call, as "value|result".
    std::string valueAndResult(int16_t code, const std::string &args) {
        osSetResult(CXTextSpan("stale"));
        // The call has a statement of its own because the operands of + may be evaluated in either
        // order, and the result must be read after the call.
        const std::string v = value(code, args);
        return v + "|" + osResultText();
    }
};

// The argument is script source with its own quotes, so a row can pass a number as well: 127
// without quotes is a numeric literal.
struct LookupCase {
    int16_t code;
    const char *argument;
    const char *answer;  // value|result
};

// Runs the lookups in a child that has a network namespace of its own (no
// interface but a loopback that is down: no name server can be reached),
// and gives back each answer; "skip" when no namespace can be made here.
template <class Lookup>
std::vector<std::string> inPrivateNetwork(size_t count, Lookup lookup) {
    // The child writes its answers to end 1 and the parent reads them from end 0.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {"skip"};
    const pid_t child = fork();
    if (child == 0) {
        // A lookup that hangs is ended by SIGALRM after 20 seconds. The pipe then closes, the
        // parent's read loop ends and the exit check fails, so the test run does not hang.
        alarm(20);
        close(pipeEnds[0]);
        std::string out;
        // unshare changes the calling process only. Done after the fork, it leaves the network of
        // the test program as it was.
        if (unshare(CLONE_NEWNET) != 0)
            out = "skip\n";
        else
            for (size_t i = 0; i < count; ++i) out += lookup(i) + "\n";
        // The answers go out in one piece once the lookups are done; a short write gives exit
        // status 1, which the parent reports.
        const ssize_t written = write(pipeEnds[1], out.data(), out.size());
        // _exit leaves without running exit handlers or flushing stdio buffers copied from the
        // parent, and keeps the child from returning into the test runner.
        _exit(written == ssize_t(out.size()) ? 0 : 1);
    }
    // The parent must give up its own copy of the write end, or read would wait for more data even
    // after the child has gone.
    close(pipeEnds[1]);
    std::string text;
    char piece[4096];
    // Reads until the child closes its end. This comes before waitpid because a child blocked on a
    // full pipe could not exit.
    for (ssize_t n; (n = read(pipeEnds[0], piece, sizeof piece)) > 0;) text.append(piece, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> answers;
    // Cuts the text at each newline: "a|\nb|\n" gives "a|" and "b|". Empty answers keep their
    // place, and text without a closing newline is dropped. An answer must hold no newline itself,
    // or it would count as two.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        answers.push_back(text.substr(start, end - start));
    return answers;
}

// The lambda runs in the child, where a failed check would not reach this test's outcome. It
// therefore only returns texts, and the parent compares them.
TEST_F(NetworkFunctions, LookupsOfNamesAndAddresses) {
    const LookupCase cases[] = {
        {F_HOSTNAMETOADDRESS, "\"localhost\"", "127.0.0.1|"},
        {F_HOSTNAMETOADDRESS, "\"127.0.0.1\"", "127.0.0.1|"},
        {F_HOSTNAMETOADDRESS, "\"no-such-host.invalid\"", "|invalid host address"},
        {F_HOSTNAMETOADDRESS, "\"\"", "|invalid host address"},
        {F_HOSTNAMETOADDRESS, "\"local host\"", "|invalid host address"},
        {F_HOSTADDRESSTONAME, "\"300.1.1.1\"", "|invalid host address"},
        {F_HOSTADDRESSTONAME, "\"localhost\"", "|invalid host address"},  // a name, not an address
        {F_HOSTADDRESSTONAME, "127", "|invalid host address"},
        {F_HOSTADDRESSTONAME, "\"10.0.0.1\"", "|invalid host address"},   // no name known for it
    };
    const size_t count = sizeof cases / sizeof cases[0];
    // Last: the name of 127.0.0.1 leads back to it.
    const std::vector<std::string> answers = inPrivateNetwork(count + 1, [&](size_t i) {
        if (i < count) return valueAndResult(cases[i].code, std::string("(") + cases[i].argument + ")");
        const std::string name = valueAndResult(F_HOSTADDRESSTONAME, "(\"127.0.0.1\")");
        return valueAndResult(F_HOSTNAMETOADDRESS, "(\"" + name.substr(0, name.find('|')) + "\")");
    });
    if (!answers.empty() && answers[0] == "skip") GTEST_SKIP() << "no network namespace can be made here";
    // A child that ended early gives fewer answers; stopping here keeps the indexing below within
    // the vector.
    ASSERT_EQ(answers.size(), count + 1);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(answers[i], cases[i].answer) << cases[i].argument;
    EXPECT_EQ(answers[count], "127.0.0.1|");
}

// Empty parentheses must not parse. Only the first three characters of the code list are compared,
// so further codes may follow the function's own.
TEST_F(NetworkFunctions, ArgumentsAreRequired) {
    const struct {
        int16_t code;
        const char *parseCode;
    } cases[] = {
        {F_HOSTADDRESS, "165"},       {F_PEERADDRESS, "252"},       {F_HOSTADDRESSTONAME, "166"},
        {F_HOSTNAMETOADDRESS, "168"}, {F_URLSTATUS, "413"},
    };
    for (const auto &c : cases) {
        const CallResult r = call(c.code, "()");
        EXPECT_FALSE(r.parsed) << c.code;
        EXPECT_EQ(r.parseCodes.substr(0, 3), c.parseCode) << c.code;
    }
}

TEST_F(NetworkFunctions, HostNameIsTheSystemsName) {
    // gethostname need not terminate a name it cuts short. The array starts out zeroed and the
    // call may fill all but its last byte, so the text ends in any case.
    char name[256] = "";
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    // Unlike the lookups, hostName must leave the result alone.
    osSetResult(CXTextSpan("kept"));
    EXPECT_EQ(value(F_HOSTNAME, "()"), name);
    EXPECT_EQ(osResultText(), "kept");
}

// A socket is found by its name or by the descriptor number after the bar: "x|" and the number
// finds it although nothing is named x, while 99999 belongs to no open socket.
TEST_F(NetworkFunctions, AddressesOfOpenSockets) {
    Pair pair;
    ASSERT_GE(pair.client, 0);
    const std::string name = "127.0.0.1:" + std::to_string(pair.listener.port) + "|mine";
    CXSocket *s = socketAdopt(pair.client, name);
    s->connected = true;
    // Built before the next line overwrites the descriptor.
    const std::string byDescriptor = "x|" + std::to_string(pair.client);
    pair.client = -1;  // the record owns it now
    const struct {
        int16_t code;
        std::string argument;
        const char *answer;
    } cases[] = {
        {F_HOSTADDRESS, name, "127.0.0.1"},
        {F_PEERADDRESS, name, "127.0.0.1"},
        {F_PEERADDRESS, byDescriptor, "127.0.0.1"},
        {F_HOSTADDRESS, "127.0.0.1:1", "not an open socket"},
        {F_PEERADDRESS, "", "not an open socket"},
        {F_HOSTADDRESS, "x|99999", "not an open socket"},
    };
    for (const auto &c : cases) EXPECT_EQ(value(c.code, "(\"" + c.argument + "\")"), c.answer) << c.argument;
    s->close();
    // The name that answered in the table finds nothing once the socket is closed.
    EXPECT_EQ(value(F_HOSTADDRESS, "(\"" + name + "\")"), "not an open socket");
}

// Three sockets are adopted, one is listed and two stay in the record list. The closing one is
// hidden but kept for its unsent data, the closed one has nothing left to send and goes.
TEST_F(NetworkFunctions, OpenSocketsLeaveOutClosingAndGoneOnes) {
    Pair first, second, third;
    for (Pair *p : {&first, &second, &third}) ASSERT_GE(p->client, 0);
    socketAdopt(first.client, "first:1");
    CXSocket *closing = socketAdopt(second.client, "second:2");
    CXSocket *gone = socketAdopt(third.client, "third:3");
    first.client = second.client = third.client = -1;
    closing->closing = true;
    // Without a pending write the closing socket would have nothing to hold it in the list, and
    // the count of 2 would not show the difference.
    CXSocketWrite pending;
    pending.data = "unsent";
    closing->writes.push_back(pending);
    gone->close();
    EXPECT_EQ(value(F_OPENSOCKETS, "()"), "first:1");
    EXPECT_EQ(openSockets.size(), 2u) << "the closed, drained socket left the list";
}

TEST_F(NetworkFunctions, TheCacheListsAndStatuses) {
    // The cache owns the buffer and the caller gets a plain pointer. Later additions move the
    // owning pointers at most, not the buffers, so the pointer stays good until the cache is
    // cleared.
    auto add = [](const char *url) {
        urlCache.push_back(std::make_unique<CXURLbuffer>());
        urlCache.back()->url = url;
        return urlCache.back().get();
    };
    add("http://h/done")->done = true;
    add("http://h/failed")->failed = true;
    // With neither flag set and no data received, an entry counts as requested.
    add("http://h/requested");
    CXURLbuffer *loading = add("http://h/loading");
    loading->data = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc";
    // The reader takes the announced length from the header, so the scan comes after the data is
    // set. The status is then "loading,42,10": 42 bytes received, header included, and 10
    // announced for the body.
    loading->reader.scan(loading->data.data(), loading->data.size());
    EXPECT_EQ(value(F_CACHEDURLS, "()"), "http://h/done\nhttp://h/failed\nhttp://h/requested\nhttp://h/loading");
    const struct {
        const char *url;
        std::string status;
    } cases[] = {
        {"http://h/done", "cached"},
        {"HTTP://H/DONE", "cached"},
        {"http://h/failed", "error"},
        {"http://h/requested", "requested"},
        {"http://h/loading", "loading," + std::to_string(loading->data.size()) + ",10"},
        {"http://h/other", "not found"},
        {"http://h/done/", "not found"},
    };
    // Letter case does not matter when a URL is looked up, but a slash at the end makes it another
    // URL.
    for (const auto &c : cases)
        EXPECT_EQ(value(F_URLSTATUS, std::string("(\"") + c.url + "\")"), c.status) << c.url;
    urlCache.clear();
    EXPECT_EQ(value(F_CACHEDURLS, "()"), "");
}

}  // namespace
