// Reading URL containers: the request a get sends, directly and through
// the httpProxy, recorded by a forked peer on 127.0.0.1 (the URL's own host
// is never contacted through a proxy), and file: URLs.
#include "CXHttpURL.h"

#include "CXEvalContext.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXLoopbackPeer.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

std::string resultText() { return std::string(resultVariable->getText().view()); }

class HttpURL : public ::testing::Test {
protected:
    void SetUp() override {
        if (!resultVariable) createSpecialVariables();
        secureMode = false;
        socketTimeoutInterval = 5000;
    }
    void TearDown() override {
        httpProxy = CXProxy();
        httpHeaders.clear();
        socketTimeoutInterval = 10000;
    }

    // Runs call against a peer that records the request (up to its blank
    // line, and the body its Content-Length announces) and answers reply.
    template <class Call>
    std::string exchange(const Listener &listener, const std::string &reply, Call call) {
        int record[2];
        EXPECT_EQ(pipe(record), 0);
        const pid_t child = forkServer(listener, [&](int fd) {
            close(record[0]);
            std::string got;
            char c;
            while (got.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1) got += c;
            const size_t at = got.find("Content-Length: ");
            for (size_t n = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16)); n > 0; --n)
                if (read(fd, &c, 1) == 1) got += c;
            ssize_t ignored = write(record[1], got.data(), got.size());
            close(record[1]);
            ignored = write(fd, reply.data(), reply.size());
            (void)ignored;
            return true;
        });
        close(record[1]);
        call();
        std::string request;
        char buffer[4096];
        ssize_t n;
        while ((n = read(record[0], buffer, sizeof buffer)) > 0) request.append(buffer, size_t(n));
        close(record[0]);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return request;
    }

    // Gets url from the peer: the value the get gave.
    std::string get(const Listener &listener, const std::string &url, const std::string &reply,
                    std::string &request) {
        std::string value;
        request = exchange(listener, reply, [&] {
            CXEvalContext context;
            context.setText(CXTextSpan(std::string_view(url)));
            urlGet(context);
            value = std::string(context.text.view());
        });
        return value;
    }
};

const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody";

TEST_F(HttpURL, DirectRequest) {
    Listener listener;
    std::string request;
    const std::string url = "http://me:secret@127.0.0.1:" + std::to_string(listener.port) + "/a b?q=1";
    EXPECT_EQ(get(listener, url, reply, request), "body");
    EXPECT_EQ(resultText(), "");
    EXPECT_EQ(request, "GET /a%20b?q=1 HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(listener.port) +
                           "\r\nAuthorization: Basic bWU6c2VjcmV0\r\n\r\n");
}

TEST_F(HttpURL, ThroughTheProxy) {
    Listener listener;
    httpProxy.host = "127.0.0.1";
    httpProxy.port = listener.port;
    httpHeaders = "Host: chosen.example\r\nAccept: */*\r\n";
    std::string request;
    EXPECT_EQ(get(listener, "http://user:pw@example.org:8080/p", reply, request), "body");
    EXPECT_EQ(request,
              "GET http://example.org:8080/p HTTP/1.0\r\nHost: chosen.example\r\nAccept: */*\r\n"
              "Authorization: Basic dXNlcjpwdw==\r\n\r\n");
}

TEST_F(HttpURL, PutSendsTheDataAsItsBody) {
    Listener listener;
    const std::string request = exchange(listener, "HTTP/1.0 201 Created\r\n\r\n", [&] {
        const std::string url = "http://127.0.0.1:" + std::to_string(listener.port) + "/f";
        CXEvalContext address;
        address.setText(CXTextSpan(std::string_view(url)));
        urlPut(CXTextSpan("da\0ta", 5), address);
    });
    EXPECT_EQ(request, "PUT /f HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(listener.port) +
                           "\r\nContent-Length: 5\r\n\r\nda" + std::string(1, '\0') + "ta");
    EXPECT_EQ(resultText(), "");
}

TEST_F(HttpURL, Failures) {
    struct {
        std::string url;
        const char *result;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(unusedPort()) + "/", "can't connect to host"},
        {"http://127.0.0.1:99999/", "can't connect to host"},
        {"http://bad\x01host/", "can't find host"},
        {"file:/no/such/file", "can't open file"},
    };
    for (auto &c : cases) {
        CXEvalContext context;
        context.setText(CXTextSpan(std::string_view(c.url)));
        urlGet(context);
        EXPECT_EQ(std::string(context.text.view()), "") << c.url;
        EXPECT_EQ(resultText(), c.result) << c.url;
    }
}

TEST_F(HttpURL, SecureModeRefusesFiles) {
    secureMode = true;
    std::string data;
    EXPECT_EQ(urlReadFile("/proc/self/status", data), "can't open file");
    secureMode = false;
    EXPECT_EQ(urlReadFile("/proc/self/status", data), "");
    EXPECT_EQ(data.compare(0, 5, "Name:"), 0) << "a file whose stat size is 0 reads to its end";
}

}  // namespace
