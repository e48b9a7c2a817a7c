// Reading URL containers.
#include "CXHttpURL.h"

#include "CXEvalContext.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXHttpClient.h"
#include "CXHttpLoad.h"
#include "CXHttpRequest.h"
#include "CXOsFiles.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The parts splitURL cut out, as spans over the context's buffer.
struct URLParts {
    uint16_t scheme = URL_NONE;
    char *host = nullptr;
    char *path = nullptr;
    uint16_t port = 80;
    char *user = nullptr;
};

// An HTTP request of the method with the body to the URL; data gets the
// reply's body.  The failure text, or "".
std::string httpRequest(const URLParts &url, const char *method, CXTextSpan body, std::string &data) {
    CXHttpRequestParts parts;
    parts.method = method;
    parts.body = body;
    parts.host = CXTextSpan(url.host);
    parts.port = url.port;
    parts.path = CXTextSpan(url.path);
    parts.user = CXTextSpan(url.user);
    parts.headers = CXTextSpan(std::string_view(httpHeaders));
    parts.viaProxy = !httpProxy.host.empty();
    // splitURL gives port 0 for one beyond 65535.
    if (url.port == 0) return "can't connect to host";
    std::string request;
    if (!httpBuildRequest(parts, request)) return "can't find host";
    const std::string host = parts.viaProxy ? httpProxy.host : std::string(parts.host.view());
    const uint16_t port = parts.viaProxy ? (httpProxy.port ? httpProxy.port : 80) : url.port;
    CXHttpTransfer transfer;
    if (!httpTransfer(host, port, request, double(socketTimeoutInterval) / 1000.0, transfer))
        return transfer.result;
    const CXTextSpan replyBody = transfer.reader.body(transfer.reply.data(), transfer.reply.size());
    data.assign(replyBody.text, replyBody.length);
    return "";
}

std::string writeFile(const char *path, CXTextSpan data) {
    if (secureMode || !path) return "can't open file";
    const std::optional<std::string> resolved = osResolvePath(path);
    if (!resolved) return "can't open file";
    const int fd = open(resolved->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return "can't open file";
    size_t done = 0;
    while (done < data.length) {
        const ssize_t n = write(fd, data.text + done, data.length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool closed = close(fd) == 0;
    return done == data.length && closed ? "" : "error writing file";
}

void setResult(const std::string &text) {
    if (resultVariable) resultVariable->setText(CXTextSpan(std::string_view(text)));
}

}  // namespace

std::string urlReadFile(const char *path, std::string &data) {
    data.clear();
    if (secureMode || !path) return "can't open file";
    const std::optional<std::string> resolved = osResolvePath(path);
    if (!resolved) return "can't open file";
    const int fd = open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "can't open file";
    char piece[65536];
    std::string result;
    for (;;) {
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        // A value's length is 32 bits: a larger file cannot be one.
        if (n < 0 || (n > 0 && data.size() > UINT32_MAX - sizeof piece)) {
            result = "error reading file";
            break;
        }
        if (n == 0) break;
        data.append(piece, size_t(n));
    }
    close(fd);
    if (!result.empty()) data.clear();
    return result;
}

// The common start of get and put: the result cleared, and the URL (a
// number first formatted) cut into its parts within the context's buffer.
static URLParts startURL(CXEvalContext &address) {
    setResult("");
    address.ensureText();
    URLParts url;
    address.splitURL(url.scheme, url.host, url.path, url.port, url.user);
    return url;
}

namespace {

enum CacheAnswer { CACHE_NONE, CACHE_DONE, CACHE_INTERRUPTED };

// A URL still loading in the background is waited for rather than fetched a
// second time.  The wait serves the poll with script messages held back;
// the transfer's own deadline bounds it, and the entry is looked up again
// after every slice (a handler may unload it).  Runs scripts.
CacheAnswer waitForCache(const std::string &url, const CXURLbuffer *&entry) {
    const CXTextSpan key(url.data(), uint32_t(url.size()));
    for (;;) {
        entry = urlCacheFind(key);
        if (!entry || entry->failed || (!entry->done && entry->fd < 0)) return CACHE_NONE;
        if (entry->done) return CACHE_DONE;
        if (!screen) return CACHE_NONE;
        if (screen->wait(0.25, false, true)) return CACHE_INTERRUPTED;
    }
}

}  // namespace

void urlGet(CXEvalContext &context) {
    context.ensureText();
    // The body of a URL loaded in the background is copied: a handler may
    // unload it while the value is still in use.
    const CXURLbuffer *cached = nullptr;
    switch (waitForCache(std::string(context.text.view()), cached)) {
    case CACHE_DONE: {
        setResult("");
        const CXTextSpan body = cached->getBody();
        context.copyText(body.text, body.length);
        return;
    }
    case CACHE_INTERRUPTED:
        setResult("interrupted");
        context.clear();
        return;
    case CACHE_NONE:
        break;
    }
    const URLParts url = startURL(context);
    std::string data, result;
    switch (url.scheme) {
    case URL_FILE:
    case URL_BINFILE: result = urlReadFile(url.path, data); break;
    case URL_HTTP: result = httpRequest(url, "GET", CXTextSpan(), data); break;
    default: break;
    }
    if (!result.empty()) {
        data.clear();
        setResult(result);
    }
    context.copyText(data.data(), uint32_t(data.size()));
}

void urlPut(CXTextSpan data, CXEvalContext &address) {
    const URLParts url = startURL(address);
    std::string reply, result;
    switch (url.scheme) {
    case URL_FILE:
    case URL_BINFILE: result = writeFile(url.path, data); break;
    case URL_HTTP: result = httpRequest(url, "PUT", data, reply); break;
    default: break;
    }
    setResult(result);
}

void urlPost(CXTextSpan data, CXEvalContext &context) {
    // The data may lie in the context's buffer, which the URL is cut in.
    const std::string body(data.text, data.length);
    const URLParts url = startURL(context);
    std::string reply, result;
    if (url.scheme == URL_HTTP)
        result = httpRequest(url, "POST", CXTextSpan(body.data(), uint32_t(body.size())), reply);
    else
        result = "not posted";
    if (!result.empty()) {
        reply.clear();
        setResult(result);
    }
    context.copyText(reply.data(), uint32_t(reply.size()));
}
