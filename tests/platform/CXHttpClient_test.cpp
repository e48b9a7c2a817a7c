// Whole HTTP transfers against servers on 127.0.0.1 started here: a forked
// peer that records the request's bytes and answers with crafted replies
// (in pieces, a trickle, a stall, an early close, nothing), and python3's
// http.server.  Every wait is bounded and every server ends by itself or by
// its pid.
#include "CXHttpClient.h"
#include "CXHttpRequest.h"

#include "CXLoopbackPeer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Step {
    std::string bytes;
    int pauseMs;  // before these bytes
};

struct Case {
    const char *what;
    std::vector<Step> reply;
    int holdMs;  // the peer keeps the connection this long after its reply
    double idle;
    const char *result;
    std::string body;
};

// Reads a request: up to the blank line, then the body its Content-Length
// announces.
std::string readRequest(int fd) {
    std::string got;
    char c;
    while (got.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1) got += c;
    const size_t at = got.find("Content-Length: ");
    if (at == std::string::npos) return got;
    size_t length = std::stoul(got.substr(at + 16));
    while (length > 0 && read(fd, &c, 1) == 1) {
        got += c;
        --length;
    }
    return got;
}

void sendAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// Runs one transfer against a peer that writes the request it got into
// record and then plays the reply.
void run(const Case &c, const std::string &request, CXHttpTransfer &transfer, std::string &recorded,
         double &took) {
    Listener listener;
    int record[2];
    ASSERT_EQ(pipe(record), 0);
    const pid_t child = forkServer(listener, [&](int fd) {
        close(record[0]);
        sendAll(record[1], readRequest(fd));
        close(record[1]);
        for (const Step &step : c.reply) {
            usleep(useconds_t(step.pauseMs) * 1000);
            sendAll(fd, step.bytes);
        }
        usleep(useconds_t(c.holdMs) * 1000);
        return true;
    });
    ASSERT_GT(child, 0);
    close(record[1]);
    const double start = socketClock();
    httpTransfer("127.0.0.1", listener.port, request, c.idle, transfer);
    took = socketClock() - start;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    char buffer[4096];
    ssize_t n;
    while ((n = read(record[0], buffer, sizeof buffer)) > 0) recorded.append(buffer, size_t(n));
    close(record[0]);
}

std::vector<Step> trickle(const std::string &text, size_t piece, int pauseMs) {
    std::vector<Step> steps;
    for (size_t at = 0; at < text.size(); at += piece) steps.push_back({text.substr(at, piece), pauseMs});
    return steps;
}

const std::string ok5 = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";

TEST(CXHttpClient, CraftedReplies) {
    const Case cases[] = {
        {"whole reply, then close", {{ok5, 0}}, 0, 5, "", "hello"},
        {"no Content-Length: until the close", {{"HTTP/1.0 200 OK\r\n\r\nuntil close", 0}}, 0, 5, "",
         "until close"},
        {"LF-only line ends", {{"HTTP/1.0 200 OK\nContent-Length: 2\n\nhi", 0}}, 0, 5, "", "hi"},
        {"in pieces", trickle(ok5, 4, 20), 0, 5, "", "hello"},
        {"a trickle, each byte within the idle time", trickle(ok5, 1, 15), 0, 0.5, "", "hello"},
        {"announced length reached while the peer stays", {{ok5, 0}}, 4000, 3, "", "hello"},
        {"huge Content-Length is not an allocation",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999\r\n\r\nab", 0}}, 0, 5, "", "ab"},
        {"negative Content-Length", {{"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nab", 0}}, 0, 5, "", "ab"},
        {"early close", {{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort", 0}}, 0, 5, "", "short"},
        {"empty reply", {}, 0, 5, "", ""},
        {"a stall after the headers", {{"HTTP/1.0 200 OK\r\n\r\npart", 0}}, 4000, 0.3, "timeout", "part"},
        {"a server that never answers", {}, 4000, 0.3, "timeout", ""},
    };
    CXHttpRequestParts parts;
    parts.method = "POST";
    parts.host = "127.0.0.1";
    parts.path = "a b";
    parts.body = "x=1";
    std::string request;
    ASSERT_TRUE(httpBuildRequest(parts, request));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXHttpTransfer transfer;
        std::string recorded;
        double took = 0;
        run(c, request, transfer, recorded, took);
        EXPECT_EQ(recorded, "POST /a%20b HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nx=1");
        EXPECT_EQ(transfer.result, c.result);
        const CXTextSpan body = transfer.reader.body(transfer.reply.data(), transfer.reply.size());
        EXPECT_EQ(std::string(body.text, body.length), c.body);
        EXPECT_LT(took, c.idle + 1.5);
    }
}

TEST(CXHttpClient, RefusedConnect) {
    const uint16_t port = unusedPort();
    CXHttpTransfer transfer;
    EXPECT_FALSE(httpTransfer("127.0.0.1", port, "GET / HTTP/1.0\r\n\r\n", 2, transfer));
    EXPECT_EQ(transfer.result, "can't connect to host");
}

// A directory removed with what it holds at the end of the test.
struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/cxhttpXXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

// python3's http.server, on a free loopback port it reports itself.
struct PythonServer {
    pid_t pid = -1;
    uint16_t port = 0;
    FILE *out = nullptr;
    explicit PythonServer(const std::string &directory) {
        int lines[2];
        if (pipe(lines) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(lines[1], 1);
            close(lines[0]);
            execlp("timeout", "timeout", "30", "python3", "-u", "-m", "http.server", "--bind", "127.0.0.1",
                   "--directory", directory.c_str(), "0", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(lines[1]);
        pollfd entry{lines[0], POLLIN, 0};
        if (poll(&entry, 1, 10000) == 1) {
            out = fdopen(lines[0], "r");
            char line[256];
            unsigned value = 0;
            if (out && std::fgets(line, sizeof line, out) && std::sscanf(line, "Serving HTTP on %*s port %u", &value) == 1)
                port = uint16_t(value);
        } else {
            close(lines[0]);
        }
    }
    ~PythonServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out) std::fclose(out);
    }
};

TEST(CXHttpClient, PythonHttpServer) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string content;
    for (int i = 0; i < 200000; ++i) content += char((i * 7) & 0xff);
    std::ofstream(dir.path + "/data.bin", std::ios::binary) << content;
    PythonServer server(dir.path);
    ASSERT_NE(server.port, 0) << "python3 http.server did not start";

    struct {
        const char *path;
        uint16_t status;
        bool same;
    } cases[] = {{"data.bin", 200, true}, {"missing file", 404, false}};
    for (auto &c : cases) {
        CXHttpRequestParts parts;
        parts.method = "GET";
        parts.host = "127.0.0.1";
        parts.port = server.port;
        parts.path = c.path;
        std::string request;
        ASSERT_TRUE(httpBuildRequest(parts, request));
        CXHttpTransfer transfer;
        ASSERT_TRUE(httpTransfer("127.0.0.1", server.port, request, 5, transfer)) << transfer.result;
        EXPECT_EQ(transfer.reader.status(), c.status) << c.path;
        const CXTextSpan body = transfer.reader.body(transfer.reply.data(), transfer.reply.size());
        EXPECT_EQ(std::string(body.text, body.length) == content, c.same) << c.path;
        if (c.status == 404) {
            EXPECT_GT(body.length, 0u) << "the error page is the body";
        }
    }
}

}  // namespace
