// Background URL transfers and the URL cache.
#include "CXHttpLoad.h"

#include "CXEvalContext.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXHttpClient.h"
#include "CXHttpRequest.h"
#include "CXSockets.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cerrno>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

// Owns the entries: erasing one destroys it and closes its socket. The entries stay where they are
// when the vector grows, so raw pointers to them hold until their own entry is erased.
std::vector<std::unique_ptr<CXURLbuffer>> urlCache;

namespace {

// socketTimeoutInterval is in milliseconds, 30000 giving 30.0, and is read anew at each use.
double idleSeconds() { return double(socketTimeoutInterval) / 1000.0; }

// The request of a GET of url and where to send it; the failure text or "".
std::string prepare(CXTextSpan url, std::string &request, std::string &host, uint16_t &port) {
    CXEvalContext address;
    address.setText(url);
    uint16_t scheme = URL_NONE;
    char *urlHost = nullptr, *path = nullptr, *user = nullptr;
    address.splitURL(scheme, urlHost, path, port, user);
    if (scheme != URL_HTTP) return "not loaded";
    if (port == 0) return "can't connect to host";
    CXHttpRequestParts parts;
    parts.method = "GET";
    parts.host = CXTextSpan(urlHost);
    parts.port = port;
    parts.path = CXTextSpan(path);
    parts.user = CXTextSpan(user);
    parts.headers = CXTextSpan(std::string_view(httpHeaders));
    parts.viaProxy = !httpProxy.host.empty();
    if (!httpBuildRequest(parts, request)) return "can't find host";
    // Through a proxy the socket goes to the proxy, with port 80 when none is set, while parts
    // keep the host and port of the URL.
    host = parts.viaProxy ? httpProxy.host : std::string(parts.host.view());
    if (parts.viaProxy) port = httpProxy.port ? httpProxy.port : 80;
    return "";
}

// The sockets of the entries urlsPollSet appended; no script runs between
// the two calls.
std::vector<CXURLbuffer *> polled;

}  // namespace

CXURLbuffer::~CXURLbuffer() { closeDescriptor(); }

void CXURLbuffer::closeDescriptor() {
    if (fd >= 0) close(fd);
    // Marks the entry as having no socket: urlsPollSet skips it, and the destructor's later call
    // closes nothing twice.
    fd = -1;
}

std::string CXURLbuffer::getStatus() const {
    if (done) return "cached";
    if (failed) return "error";
    // With 1500 bytes in and 20000 announced this reads "loading,1500,20000"; the first number
    // counts every byte received.
    if (reader.lengthKnown())
        return "loading," + std::to_string(data.size()) + "," + std::to_string(reader.contentLength());
    return "requested";
}

// The entry stays in the cache and reports "error" until urlsPollSet or a new urlLoad removes it;
// its message is dropped unsent.
void CXURLbuffer::fail() {
    failed = true;
    message.reset();
    closeDescriptor();
}

void CXURLbuffer::finish() {
    done = true;
    closeDescriptor();
    // load without a message has an empty name: nothing to send.
    if (message && !message->empty() && screen && target)
        screen->delayMessage(target, CXTextSpan(*message), url, std::string("cached"));
    message.reset();
}

void CXURLbuffer::onWritable() {
    // Writability is also how a connect reports its outcome. Once it has succeeded, sending starts
    // in the same call.
    if (!connected) {
        int number = 0;
        const SocketConnectState state = socketConnectResult(fd, number);
        if (state == SC_PENDING) return;
        if (state == SC_FAILED) return fail();
        connected = true;
    }
    // Sends until the socket takes no more; sent keeps the place, so a 300-byte request with 120
    // accepted goes on at byte 120 next time. MSG_NOSIGNAL turns a closed peer into an error
    // return instead of a SIGPIPE.
    while (sent < request.size()) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) return fail();
        sent += size_t(n);
        deadline = socketClock() + idleSeconds();
    }
}

void CXURLbuffer::onReadable() {
    if (data.size() >= HTTP_REPLY_MAX) return fail();
    const size_t old = data.size();
    const size_t want = std::min<size_t>(65536, HTTP_REPLY_MAX - old);
    data.resize(old + want);
    size_t got = 0;
    int error = 0;
    const SocketReadResult r = socketReadSome(fd, &data[old], want, got, error);
    data.resize(old + got);
    if (r == SR_ERROR) return fail();
    if (r == SR_DATA) {
        deadline = socketClock() + idleSeconds();
        reader.scan(data.data(), data.size());
    }
    if (r == SR_END || reader.complete(data.size())) finish();
}

// Cache keys compare without regard to case.
static bool sameURL(const std::string &key, CXTextSpan url) {
    // The length is compared first, since strncasecmp alone would also accept a url that merely
    // begins with the key.
    return key.size() == url.length && strncasecmp(key.data(), url.text, key.size()) == 0;
}

CXURLbuffer *urlCacheFind(CXTextSpan url) {
    for (auto &entry : urlCache)
        if (sameURL(entry->url, url)) return entry.get();
    return nullptr;
}

std::string urlLoad(CXTextSpan url, CXObject *target, const std::string &message) {
    // An entry still loading also gives "" and keeps the target and message of its first load; no
    // second transfer starts.
    if (CXURLbuffer *cached = urlCacheFind(url); cached && !cached->failed) {
        if (cached->done && !message.empty() && screen && target)
            screen->delayMessage(target, CXTextSpan(message), std::string(url.view()), std::string("cached"));
        return "";
    }
    urlUnload(url);  // a failed entry is tried again
    std::string request, host;
    uint16_t port = 80;
    if (std::string failure = prepare(url, request, host, port); !failure.empty()) return failure;
    sockaddr_in to{};
    // The entry joins the cache only after the connect has started, so a failure up to then leaves
    // no entry behind.
    if (!socketResolve(host, port, to)) return "can't find host";
    std::string error;
    const int fd = socketStartConnect(to, false, error);
    if (fd < 0) return error == "can't create socket" ? error : "can't connect to host";
    auto entry = std::make_unique<CXURLbuffer>();
    entry->url.assign(url.text, url.length);
    entry->target = target;
    entry->message = message;
    entry->fd = fd;
    entry->request = std::move(request);
    entry->deadline = socketClock() + idleSeconds();
    urlCache.push_back(std::move(entry));
    return "";
}

// Unloading a running transfer closes its socket, and its message is never sent.
bool urlUnload(CXTextSpan url) {
    const auto it = std::find_if(urlCache.begin(), urlCache.end(),
                                 [&](const std::unique_ptr<CXURLbuffer> &e) { return sameURL(e->url, url); });
    if (it == urlCache.end()) return false;
    urlCache.erase(it);
    return true;
}

// Unfinished loads go with their object; finished ones keep their data and lose only the pointer.
void urlCacheForgetObject(CXObject *object) {
    urlCache.erase(std::remove_if(urlCache.begin(), urlCache.end(),
                                  [&](const std::unique_ptr<CXURLbuffer> &e) { return !e->done && e->target == object; }),
                   urlCache.end());
    for (auto &entry : urlCache)
        if (entry->target == object) entry->target = nullptr;
}

// Timed-out entries are failed and erased before pointers are gathered, so polled holds none that
// is about to be destroyed here.
void urlsPollSet(std::vector<pollfd> &fds) {
    polled.clear();
    const double now = socketClock();
    for (auto &entry : urlCache)
        if (entry->fd >= 0 && now > entry->deadline) entry->fail();
    urlCache.erase(std::remove_if(urlCache.begin(), urlCache.end(),
                                  [](const std::unique_ptr<CXURLbuffer> &e) { return e->failed; }),
                   urlCache.end());
    for (auto &entry : urlCache) {
        if (entry->fd < 0) continue;
        const bool writing = !entry->connected || entry->sent < entry->request.size();
        fds.push_back(pollfd{entry->fd, short(writing ? POLLOUT : POLLIN), 0});
        polled.push_back(entry.get());
    }
}

// first is the size fds had before urlsPollSet appended: with 3 there, polled[1] answers to
// fds[4]. Nothing is erased here; a failed entry waits for the next urlsPollSet.
void urlsServe(const std::vector<pollfd> &fds, size_t first) {
    for (size_t i = 0; i < polled.size() && first + i < fds.size(); ++i) {
        CXURLbuffer *entry = polled[i];
        const short ready = fds[first + i].revents;
        if (ready == 0 || ready & POLLNVAL || entry->fd < 0) continue;
        const bool writing = !entry->connected || entry->sent < entry->request.size();
        if (writing)
            entry->onWritable();
        else
            entry->onReadable();
    }
    polled.clear();
}
