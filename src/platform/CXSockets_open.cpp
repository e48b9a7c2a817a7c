// The open-socket list: opening, listening, housekeeping and lookup.
#include "CXSocketsOpen.h"

#include "CXGlobals.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

// Owns the records. Each sits behind its own pointer, so a CXSocket * stays valid while the vector
// grows or shifts, until that record is erased; an index does not.
std::vector<std::unique_ptr<CXSocket>> openSockets;

namespace {

double timeoutSeconds() { return double(socketTimeoutInterval) / 1000.0; }

void post(CXObject *target, const char *message, const std::string &name) {
    if (screen && target) screen->delayMessage(target, message, name, std::nullopt);
}

// A closing socket whose peer reads nothing would keep its writes forever.
bool closingStalled(const CXSocket &s, double now) {
    return s.closing && !s.writes.empty() && s.writes.front().deadline < now && s.busy == 0;
}

// A blocked script's read or write (one without a message) ends with the
// result "timeout" itself; renewing its deadline here would keep it waiting.
template <class Entry>
bool overdue(const std::list<Entry> &queue, double now) {
    return !queue.empty() && queue.front().message && queue.front().deadline < now;
}

// Drops the queued work on s that would message object.
template <class Queue>
void dropFor(Queue &queue, CXObject *object) {
    for (auto it = queue.begin(); it != queue.end();)
        it = it->message && it->target == object ? queue.erase(it) : std::next(it);
}

}  // namespace

CXSocket *socketAdopt(int fd, std::string name) {
    auto record = std::make_unique<CXSocket>();
    record->fd = fd;
    record->name = std::move(name);
    openSockets.push_back(std::move(record));
    return openSockets.back().get();
}

// The record is adopted only after the steps that can fail, so a failure leaves the list
// unchanged. The pointer returned stays owned by openSockets.
CXSocket *socketOpen(CXTextSpan name, bool datagram, CXObject *target, std::optional<std::string> message,
                     std::string &result) {
    CXSocketName parts;
    if (!socketParseName(name, parts)) {
        result = "not a valid port";
        return nullptr;
    }
    sockaddr_in to{};
    if (!socketResolve(parts.host, parts.port, to)) {
        result = "can't find host";
        return nullptr;
    }
    const int fd = socketStartConnect(to, datagram, result);
    if (fd < 0) return nullptr;
    // The whole name is kept, including any part from the bar on, since openSocketFind compares it
    // exactly.
    CXSocket *s = socketAdopt(fd, std::string(name.view()));
    s->datagram = datagram;
    s->target = target;
    s->message = std::move(message);
    // A datagram socket has nothing to wait for.
    s->connected = datagram;
    return s;
}

CXSocket *socketListen(uint16_t port, CXObject *target, std::optional<std::string> message, bool datagram,
                       std::string &result, uint32_t address) {
    const int fd = socketListenOn(address, port, datagram, result);
    if (fd < 0) return nullptr;
    CXSocket *s = socketAdopt(fd, std::to_string(port));
    s->datagram = datagram;
    s->accepting = true;
    s->connected = true;
    s->target = target;
    s->message = std::move(message);
    return s;
}

void openSocketsUpdate() {
    const double now = socketClock();
    auto gone = [](const std::unique_ptr<CXSocket> &s) {
        // A closed socket stays while it holds unread bytes, unless it was dropped, and a busy one
        // is not erased.
        return s->busy == 0 && !s->isOpen() && (s->buffer.size() == 0 || s->dropped);
    };
    openSockets.erase(std::remove_if(openSockets.begin(), openSockets.end(), gone), openSockets.end());
    for (size_t i = 0; i < openSockets.size(); ++i) {
        CXSocket &s = *openSockets[i];
        // The removal pass has already run, so a record closed here leaves the list at a later
        // call.
        if (closingStalled(s, now)) {
            s.writes.clear();
            s.close();
            continue;
        }
        if (!overdue(s.writes, now) && !overdue(s.reads, now)) continue;
        // Both front entries are renewed together, so a stalled socket reports once per interval:
        // at 50 seconds with an interval of 10000 the next deadline is 60.
        const double renewed = now + timeoutSeconds();
        if (!s.writes.empty() && s.writes.front().message) s.writes.front().deadline = renewed;
        if (!s.reads.empty() && s.reads.front().message) s.reads.front().deadline = renewed;
        post(s.target, "socketTimeout", s.name);
    }
}

// Updates first because erasing shifts the indexes; the index found holds only until the next
// change of the list. An exact name wins over the number behind the bar.
bool openSocketFind(CXTextSpan name, size_t &index) {
    openSocketsUpdate();
    for (size_t i = 0; i < openSockets.size(); ++i) {
        if (openSockets[i]->name == name.view()) {
            index = i;
            return true;
        }
    }
    const char *bar = static_cast<const char *>(std::memchr(name.text, '|', name.length));
    if (!bar) return false;
    const std::string number(bar + 1, size_t(name.text + name.length - bar - 1));
    // Nine digits at most fit an int, so std::stoi cannot throw.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return false;
    const int fd = std::stoi(number);
    for (size_t i = 0; i < openSockets.size(); ++i) {
        // A closed record may still be listed for its unread bytes, so being open is checked
        // first.
        if (openSockets[i]->isOpen() && openSockets[i]->descriptor() == fd) {
            index = i;
            return true;
        }
    }
    return false;
}

void openSocketsCloseForObject(CXObject *object) {
    // A null object would otherwise match each socket without a target and close it.
    if (!object) return;
    for (auto &s : openSockets) {
        // Runs on every socket, since one with another target may still hold work that messages
        // object.
        dropFor(s->reads, object);
        dropFor(s->writes, object);
        if (s->target != object) continue;
        // Without a target, openSocketsUpdate posts nothing for this socket, and dropped lets it
        // go with bytes unread.
        s->target = nullptr;
        s->dropped = true;
        s->writes.remove_if([](const CXSocketWrite &w) { return bool(w.message); });
        s->close();
    }
    openSocketsUpdate();
}
