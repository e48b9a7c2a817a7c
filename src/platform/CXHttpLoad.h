// URLs loaded in the background (the load command) and the URL cache they
// stay in: each transfer connects, sends and reads without blocking, served
// by the poll, and its message comes when the whole reply is in.
#pragma once

#include "CXHttpReply.h"
#include "CXTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

class CXObject;

class CXURLbuffer {
public:
    ~CXURLbuffer();

    // "cached" when done, "error" when failed, "loading,received,length"
    // once the length is known, else "requested".
    std::string getStatus() const;
    // The reply's body (the whole data without the "HTTP" prefix).
    CXTextSpan getBody() const { return reader.body(data.data(), data.size()); }

    void onWritable();
    void onReadable();
    void fail();
    void finish();
    void closeDescriptor();

    bool done = false;
    bool failed = false;
    std::string url;  // the cache key
    CXObject *target = nullptr;
    std::optional<std::string> message;  // forgotten once sent
    std::string data;                    // the raw reply, headers included
    CXHttpReply reader;
    int fd = -1;
    bool connected = false;
    std::string request;
    size_t sent = 0;
    double deadline = 0;  // socketClock seconds; renewed by every byte moved
};

// Transfers with a message, oldest first; they stay after completion until
// unloaded.  A failed one leaves at the next poll, so a later load tries
// again.
extern std::vector<std::unique_ptr<CXURLbuffer>> urlCache;

// load url with message: a cached URL sends the message at once with the URL
// and "cached"; otherwise the transfer starts and the message follows when
// it is done.  Only "http:" URLs; the answer is the result text ("" when it
// started or was cached, or "can't find host", "can't create socket",
// "can't connect to host", "not loaded" for another scheme).  Queues
// messages.
std::string urlLoad(CXTextSpan url, CXObject *target, const std::string &message);
// The URL's entry in the cache (compared without regard to case), or null.
CXURLbuffer *urlCacheFind(CXTextSpan url);
// unload url: drops the entry (and its transfer), found as urlCacheFind
// does; false when not cached.
bool urlUnload(CXTextSpan url);
// Forgets transfers that would message the object (it is going away).
void urlCacheForgetObject(CXObject *object);

// The poll: appends a pollfd per running transfer (after dropping failed
// ones and failing those past their deadline), then serves the entries it
// appended from index first on.
void urlsPollSet(std::vector<pollfd> &fds);
void urlsServe(const std::vector<pollfd> &fds, size_t first);
