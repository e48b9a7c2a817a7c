// One HTTP/1.0 transfer from start to end: connect, send the whole request,
// read the reply until the peer ends it, its announced length arrives, or it
// stays silent too long.  The blocking half of the URL client.
#pragma once

#include "CXHttpReply.h"

#include <cstdint>
#include <string>

// Largest reply kept; a longer one fails rather than taking the memory.
constexpr size_t HTTP_REPLY_MAX = size_t(256) << 20;

struct CXHttpTransfer {
    std::string reply;   // every byte received, headers included
    CXHttpReply reader;  // what the reply says of itself
    std::string result;  // the failure text; empty on success
};

// Sends request to host and port and reads the reply into transfer.  The
// connect, every write and every pause in the reply may each last at most
// idleSeconds; the pause deadline is renewed by every byte received.
// Failure texts: "can't find host", "can't create socket", "can't connect to
// host", "can't write to host", "timeout" (a silent or stalled server),
// "error reading from host" and "reply too large" (beyond HTTP_REPLY_MAX).
// Blocks the engine (no event is served meanwhile).
bool httpTransfer(const std::string &host, uint16_t port, const std::string &request,
                  double idleSeconds, CXHttpTransfer &transfer);
