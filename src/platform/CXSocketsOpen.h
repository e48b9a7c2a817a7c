// The open sockets of scripts: one record per socket with its queued reads
// and writes, the open-socket list, and the work the poll does on them.
// Progress reaches scripts as messages queued due now on the display.
#pragma once

#include "CXSockets.h"
#include "CXSocketsRead.h"
#include "CXTypes.h"

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

class CXObject;

// A queued read.  Without a message it belongs to a script blocked in
// CXSocket::read, which alone removes it.
struct CXSocketRead {
    CXReadWant want;
    double deadline = 0;  // socketClock seconds, renewed by every byte received
    CXObject *target = nullptr;
    std::optional<std::string> message;
    bool cancelled = false;  // the socket was closed under a blocked reader
};

// A queued write; its data is its own.  Without a message it belongs to a
// script blocked in CXSocket::write.
struct CXSocketWrite {
    double deadline = 0;  // renewed after every successful write
    CXObject *target = nullptr;
    std::optional<std::string> message;
    std::string data;
    size_t written = 0;
};

class CXSocket {
public:
    ~CXSocket();

    // Queues a read.  With a message the call returns at once (result empty)
    // and the message brings the data.  Without one it waits in slices of
    // the display's wait (which runs scripts and may nest) until the read
    // completes: out gets the data and the answer is the result text: ""
    // or "eof", else the error text, "eof" on a closed socket, "timeout" or
    // "interrupted".  A blocking read also ends with "timeout" at latest
    // (socketClock seconds), however often bytes renew its deadline.
    std::string read(const CXReadWant &want, CXObject *readTarget, std::optional<std::string> readMessage,
                     std::string &out, double latest = HUGE_VAL);
    // Queues a write (stream) or sends a datagram.  address names the
    // destination of a datagram written on an accepting UDP socket.  Waits
    // as read does when there is no message; the answer is the result text:
    // "", "error sending datagram", the error text, "socket closed",
    // "timeout" or "interrupted".
    std::string write(CXTextSpan data, CXObject *writeTarget, std::optional<std::string> writeMessage,
                      const std::string &address);
    // Drops queued reads and buffered data; the descriptor closes now, or
    // once the queued writes are written.  No message is sent.
    void close();

    // The poll's work, and each other's; they queue messages but run no
    // script.
    void onReadable();
    void onWritable();
    void onClosed();

    bool isOpen() const { return fd >= 0; }
    // Still connecting, or writes are queued.
    bool wantsWrite() const;
    // How much the buffer may hold for the first queued read to complete.
    size_t bufferLimit() const;
    int descriptor() const { return fd; }

    std::string name;
    bool closing = false;
    uint32_t busy = 0;  // scripts blocked on it (they may nest)
    bool datagram = false;
    bool accepting = false;
    bool connected = false;
    bool readPending = false;
    bool dropped = false;  // its object went away while a script was blocked on it
    CXObject *target = nullptr;
    std::optional<std::string> message;
    std::list<CXSocketRead> reads;
    std::list<CXSocketWrite> writes;
    CXSocketBuffer buffer;
    std::optional<std::string> error;

private:
    friend CXSocket *socketAdopt(int fd, std::string name);
    void closeDescriptor();
    std::optional<std::string> waitBlocked(double deadline, const char *closedText);
    void deliverReads();
    void reportClosed();
    void readDatagram();
    void acceptConnection();
    std::string sendDatagram(CXTextSpan data, const std::string &address);

    int fd = -1;  // -1 once closed; 0 is a valid socket
    bool closedReported = false;
    // Source ports of the senders of an accepting UDP socket, by address:
    // replies go back to the port each sender used.
    std::vector<std::pair<std::string, uint16_t>> senders;
};

// The open-socket list; new sockets are appended.
extern std::vector<std::unique_ptr<CXSocket>> openSockets;

// Adds a record for an open descriptor to the list.
CXSocket *socketAdopt(int fd, std::string name);

// open socket: name is host [":" port] ["|" identifier].  Starts the
// connect and appends the socket; null with the result text in result.
CXSocket *socketOpen(CXTextSpan name, bool datagram, CXObject *target, std::optional<std::string> message,
                     std::string &result);
// accept: a socket listening (TCP) or bound (UDP) on the port of every
// address, or of the given one.  Appended; null with the result text.
CXSocket *socketListen(uint16_t port, CXObject *target, std::optional<std::string> message, bool datagram,
                       std::string &result, uint32_t address = INADDR_ANY);

// Deletes closed, drained sockets nobody is blocked on, and sends
// "socketTimeout" for each first queued read or write with a message past
// its deadline (renewing both; a blocked script's own read or write ends
// with the result "timeout" instead).  A closing socket whose writes pass their deadline is
// dropped quietly.  Queues messages.
void openSocketsUpdate();
// The index of the socket named name, else of the one whose descriptor is
// the number after a "|" in name.
bool openSocketFind(CXTextSpan name, size_t &index);
// Closes the sockets whose target is the object and drops queued reads and
// writes of other sockets that would message it.  A socket a script is
// blocked on is only closed and marked: the script removes it.
void openSocketsCloseForObject(CXObject *object);

// The poll: appends a pollfd per socket to watch, then serves the entries
// it appended (from index first on) once poll has filled them in.
void socketsPollSet(std::vector<pollfd> &fds);
void socketsServe(const std::vector<pollfd> &fds, size_t first);
