// The descriptor-level work behind the sockets of scripts and the URL
// client: socket names and ports, connecting without blocking, reads that
// tell the end of data from a pause, complete writes, listening, accepting,
// and the limits on what a script or a peer can make the engine hold.
#pragma once

#include "CXTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <netinet/in.h>

// Largest count a script may ask one read for; larger ones are refused.
constexpr uint64_t SOCKET_READ_MAX = uint64_t(64) << 20;
// Received data a socket holds before it stops reading from the peer (the
// peer is then held back by TCP's flow control until reads drain it).
constexpr size_t SOCKET_BUFFER_CAP = size_t(4) << 20;

// A socket's name cut into its parts: host [":" port] ["|" identifier].
struct CXSocketName {
    std::string host;
    uint16_t port = 80;
};

// The port of a service name (exact, case-sensitive); 0 when unknown.
uint16_t socketServicePort(CXTextSpan name);

// port: digits (1 to 65535) | service-name
// Blanks around digits are allowed; 0, signs, fractions and numbers beyond
// 65535 are refused.  false: "not a valid port".
bool socketParsePort(CXTextSpan text, uint16_t &port);

// name: host [":" port] ["|" identifier]; without a port, 80.  false when
// the port is not valid or the host is empty.
bool socketParseName(CXTextSpan name, CXSocketName &out);

// A count of bytes (or lines) from a script: a whole number from 0 up to
// SOCKET_READ_MAX.  Negative, fractional, huge and NaN counts are refused.
bool socketCheckCount(double count, uint64_t &out);

// Seconds on a clock that never steps back, for deadlines.
double socketClock();

// The first IPv4 address of host (a name or dotted quad) with the port.
// false: "can't find host".
bool socketResolve(const std::string &host, uint16_t port, sockaddr_in &out);

// A new non-blocking, close-on-exec socket that has started to connect to
// the address; -1 with the result text in error.  The connect usually ends
// later: see socketConnectResult.
int socketStartConnect(const sockaddr_in &to, bool datagram, std::string &error);

enum SocketConnectState : uint8_t { SC_PENDING, SC_CONNECTED, SC_FAILED };

// To be called when a connecting socket first polls writable (or with an
// error or hang-up): a refused connect shows as writable too, and only
// SO_ERROR tells the two apart.  error gets the errno of a failure.
SocketConnectState socketConnectResult(int fd, int &error);

// Polls the connecting socket until it is connected, fails, or the deadline
// (socketClock seconds) passes (then SC_PENDING).  Blocks the engine.
SocketConnectState socketWaitConnected(int fd, double deadline, int &error);

enum SocketReadResult : uint8_t {
    SR_DATA,   // got holds the bytes read
    SR_AGAIN,  // nothing now (EAGAIN or EINTR); try at the next readable event
    SR_END,    // the peer ended the data (a read of 0, whatever errno holds)
    SR_ERROR,  // error holds errno
};

// One read of at most room bytes into into.
SocketReadResult socketReadSome(int fd, char *into, size_t room, size_t &got, int &error);

// Writes all length bytes, retrying short writes and EINTR and waiting while
// the socket is full, until the deadline.  A closed peer gives EPIPE in
// error, never SIGPIPE.  false on failure or when the deadline passes
// (error ETIMEDOUT).  Blocks the engine.
bool socketWriteAll(int fd, const char *data, size_t length, double deadline, int &error);

// A non-blocking, close-on-exec socket bound to the address and port
// (TCP sockets listen with a backlog of 128); -1 with the result text in
// error ("can't create socket", "Error binding socket").
int socketListenOn(uint32_t address, uint16_t port, bool datagram, std::string &error);

// Accepts one connection as a non-blocking, close-on-exec socket; peer gets
// its dotted address.  -1 when there is none now or on error (descriptor 0
// is a valid socket).
int socketAccept(int listener, std::string &peer);

// The dotted address of the socket's own end or of its peer; false on error.
bool socketLocalAddress(int fd, std::string &out);
bool socketPeerAddress(int fd, std::string &out);

// This host's name (gethostname into room for the longest name, ended
// whatever the call left).
std::string hostGetName();
// Every IPv4 address of the name or dotted address, one per line, in the
// resolver's order without repeats; false ("invalid host address") when it
// has none.
bool hostNameToAddress(const std::string &name, std::string &out);
// The host name of a dotted IPv4 address; false ("invalid host address")
// when the text is not one or the address has no name.
bool hostAddressToName(const std::string &address, std::string &out);

// Received data not yet delivered to reads.  Sizes are size_t, and it never
// grows past its limit by reading: a socket whose buffer is full is not
// read until reads take data out.  The limit is SOCKET_BUFFER_CAP, raised
// (up to SOCKET_READ_MAX) while a queued read needs more to complete.
class CXSocketBuffer {
public:
    size_t size() const { return data.size() - start; }
    const char *bytes() const { return data.data() + start; }
    bool full() const { return size() >= limit; }
    void setLimit(size_t bytes) { limit = bytes; }
    // Room for the next read: up to want bytes, never past the limit.
    size_t room(size_t want) const;
    // Reads once from fd into the buffer (at most room(want) bytes).
    SocketReadResult readFrom(int fd, size_t want, int &error);
    // Adds bytes received some other way (a datagram); the caller keeps to
    // room().
    void append(const char *bytes, size_t n) { data.append(bytes, n); }
    // Takes the first n bytes out (n is at most size()).
    void consume(size_t n);
    void clear();

private:
    std::string data;
    size_t start = 0;  // delivered bytes at the front, dropped when worth it
    size_t limit = SOCKET_BUFFER_CAP;
};
